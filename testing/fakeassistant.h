#pragma once

#include <QByteArray>
#include <QStringList>

// A stand-in for the help viewer, "Assistant", in a directory of auxiliary
// programs. It records its arguments, one a line, in "Assistant.args" and
// everything written to its standard input in "Assistant.input", both
// beside itself, and runs until its input is closed or it is killed.
class FakeAssistant
{
public:
    // Writes the program into the directory; false when it cannot.
    static bool install(const QString &libexecDir);
    // The recorded arguments and input of the program in the directory.
    static QStringList arguments(const QString &libexecDir);
    static QByteArray input(const QString &libexecDir);
};
