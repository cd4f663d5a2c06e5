/*
 * Tries the process's own executable path first and turns to argv[0] only when that path is empty
 * or does not exist.
 */
#include "selfexe.h"

#include "common/utils/procinfo.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QFileInfo>

QString programToRestart(int argc, char **argv)
{
    const QString exe = ProcInfo::getExe(sc_getpid());
    if (!exe.isEmpty() && QFileInfo::exists(exe))
        return exe;
    // argc can be 0 and argv[0] null.
    const QString named = argc > 0 && argv[0] ? QFile::decodeName(argv[0]) : QString();
    if (!named.isEmpty() && QFileInfo::exists(named))
        return named;
    return QString();
}
