#pragma once

#include <QString>

// Tells from the object file of a native stack frame whether the frame
// belongs to the Python interpreter's own machinery, so stack views can hide
// it between the frames of the Python code.
class PythonPSVEditingUtils
{
public:
    static bool isPythonInterpreterObjectForDebugging(const QString &objectPath);
    static bool isPythonInterpreterObjectForProfiling(const QString &objectPath);
};
