#pragma once

#include <QString>

// The boolean codec shared by the profiler's and the code editor's settings.
// (The debugger's blocks read their flags more strictly, see Saveable.)
class Config
{
public:
    static QString boolToYesNo(bool value);
    // True for "yes" or "true" in any case; everything else, an absent value
    // included, is false.
    static bool strToBool(const QString &value);
};
