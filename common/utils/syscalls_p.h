// Internals of the system call wrappers, open to their tests.
#pragma once

#include <QString>
#include <QStringList>

namespace SysCallsInternal {

// How long sc_helper_exec waits for a started helper to finish.
constexpr int helperExecTimeoutMs = 60000;

// sc_helper_exec with an explicit limit on the wait for the helper to end.
QStringList helperExec(const QString &commandLine, bool mergeChannels, bool quiet,
                       const QString &stdinFile, int finishTimeoutMs);

// The text of sc_uname for the given identification of the running system;
// root is prepended to every file looked at ("" for the real system).
QString describeSystem(const QString &sysName, const QString &release, const QString &machine,
                       const QString &root);

} // namespace SysCallsInternal
