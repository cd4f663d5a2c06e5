#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QProcess;

// Small tests of the machine and of files, for preparing launches.

// A Cray system: one of its marker files exists.
bool sc_isCray();
// False when the Cray CUDA proxy is on (a session may then not start); the
// name of the deciding variable goes to *variable when it is given.
bool checkForCrayCudaProxy(const char **variable);
// The file can be read and begins with "#!".
bool sc_isScript(const QString &path);
// The interpreter and its arguments from a script's first line; empty for
// anything else.
QStringList sc_getScriptBinaryPathAndArguments(const QString &path);
// The name of the options dialog on this platform.
QString sc_optionsName();
bool sc_isFileDescriptorOpen(int fd, QIODevice::OpenMode mode);
// The root of another architecture's installation (found through its
// back-end program in libexec), or `file` taken relative to that root; null
// when there is none.
QString sc_findArch(const QString &arch, const QString &file);
bool sc_setModifiedTime(const QString &path, const QDateTime &time);
// No effect on this platform.
void removeZorvaneLibsFromLinuxEnvironment(QProcess &process);
