#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a version-control program to its end and collects its output.
//
// The back ends run git, hg or svn for every question, and for sources on
// this host they do so on the GUI thread. Starting a program by fork copies
// the page tables of the whole front end, which costs more than the program
// itself; this starts it with posix_spawn, which shares them until the
// program is loaded. Standard input is /dev/null; the program is looked up
// on PATH as the shell would. Safe on any thread.
namespace version_control::system_common {

struct ProgramRun
{
    // The program was started (it exists and the working directory too).
    bool started = false;
    // It ended by itself within the time-out; otherwise it was killed.
    bool finished = false;
    // It exited (not killed by a signal) with this code.
    bool normalExit = false;
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// A null or empty working directory leaves the caller's own; a negative
// time-out waits without limit. A program that outlives the time-out is
// killed and reaped before this returns, after at most graceMs more.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory, int timeoutMs, int graceMs);

} // namespace version_control::system_common
