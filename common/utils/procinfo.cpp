/*
 * Builds the process queries from small readers of /proc entries. A process can end between two
 * reads, so the readers report failure as false, and the queries turn that into a null string, -1
 * or a skipped entry. Parent, child and liveness queries take their fields from readProcStat,
 * while the user filter reads the status file and the name comes from the argument area.
 */
#include "procinfo.h"

#include "common/utils/procstat_p.h"
#include "common/utils/syscalls.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray procPath(int pid, const char *entry)
{
    return QByteArray("/proc/") + QByteArray::number(pid) + '/' + entry;
}

// Reads a whole file of /proc (their sizes are not known in advance).
bool readProcFile(int pid, const char *entry, QByteArray *content)
{
    if (pid <= 0)
        return false;
    const int fd = ::open(procPath(pid, entry).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content->clear();
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content->append(buffer, int(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // What was read so far stays in content, but the false result tells callers not to use
            // it. An interrupted read (EINTR) is simply tried again.
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

bool readProcLink(int pid, const char *entry, QByteArray *target)
{
    if (pid <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::readlink(procPath(pid, entry).constData(), buffer, sizeof buffer);
    // readlink neither adds a terminating zero nor reports truncation, so a result that fills the
    // whole buffer may be cut and counts as a failure.
    if (n < 1 || size_t(n) >= sizeof buffer)
        return false;
    *target = QByteArray(buffer, int(n));
    return true;
}

// The effective user id from the "Uid:" line (real, effective, saved, fs).
bool readEffectiveUid(int pid, uint *uid)
{
    QByteArray text;
    if (!readProcFile(pid, "status", &text))
        return false;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // simplified() turns the tabs into single blanks: "Uid:", 1000, 1001, 1001, 1001 becomes
        // "1000 1001 1001 1001", and index 1 gives the effective id 1001.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        if (ids.size() >= 2)
            *uid = ids.at(1).toUInt(&ok);
        return ok;
    }
    return false;
}

QList<int> allPids()
{
    QList<int> pids;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return pids;
    while (const struct dirent *entry = ::readdir(dir)) {
        bool ok = false;
        // Process directories have purely numeric names; entries such as "self" or "meminfo" fail
        // the conversion and are skipped.
        const int pid = QByteArray(entry->d_name).toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    ::closedir(dir);
    // readdir promises no order; getList() and the choice made by getChild() depend on this sort.
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

QList<int> ProcInfo::getList(int uid)
{
    const QList<int> pids = allPids();
    if (uid == 0)
        return pids;
    QList<int> owned;
    for (int pid : pids) {
        uint effective;
        // A process that ended after the listing has no readable status and is left out.
        if (readEffectiveUid(pid, &effective) && effective == uint(uid))
            owned.append(pid);
    }
    return owned;
}

int ProcInfo::getParent(int pid)
{
    ProcStat fields;
    if (!readProcStat(pid, &fields) || fields.parent == pid)
        return -1;
    return fields.parent;
}

QString ProcInfo::getName(int pid)
{
    QByteArray arguments;
    if (!readProcFile(pid, "cmdline", &arguments))
        return QString();
    if (arguments.isEmpty()) {
        // Kernel threads and zombies have no argument area: fall back to
        // the short command name.
        QByteArray command;
        if (!readProcFile(pid, "comm", &command) || command.isEmpty())
            return QString();
        if (command.endsWith('\n'))
            command.chop(1);
        return QString::fromLocal8Bit(command);
    }
    // Every argument ends with a zero byte; empty ones keep their place.
    if (arguments.endsWith('\0'))
        arguments.chop(1);
    // After the last zero byte is cut, the arguments "ls", "" and "-l" split into three words and
    // join to "ls  -l", with two blanks where the empty one stood.
    QStringList words;
    for (const QByteArray &word : arguments.split('\0'))
        words.append(QString::fromLocal8Bit(word));
    return words.join(QLatin1Char(' '));
}

int ProcInfo::getChild(int pid)
{
    // Pids come in ascending order, so among several children the one with the lowest pid is
    // returned.
    for (int candidate : allPids()) {
        ProcStat fields;
        if (readProcStat(candidate, &fields) && fields.parent == pid && candidate != pid)
            return candidate;
    }
    return pid;
}

bool ProcInfo::exists(int pid)
{
    // 0 and negative ids name process groups, never one process.
    return pid > 0 && sc_kill(pid, 0) == 0;
}

bool ProcInfo::alive(int pid)
{
    if (!exists(pid))
        return false;
    ProcStat fields;
    // A zombie still accepts signal 0, so its state has to be read as well; a process that
    // vanishes after the first test fails the read and counts as not alive.
    return readProcStat(pid, &fields) && fields.state != 'Z' && fields.state != 'X';
}

QString ProcInfo::getExe(int pid)
{
    QByteArray target;
    if (!readProcLink(pid, "exe", &target))
        return QString();
    return QFile::decodeName(target);
}

QString ProcInfo::getCwd(int pid)
{
    QByteArray target;
    if (!readProcLink(pid, "cwd", &target))
        return QString();
    return QString::fromUtf8(target);
}
