#include "procstat_p.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Moves past one field and the blank after it; false at the end of the text.
bool skipField(const char *&p, const char *end)
{
    while (p < end && *p != ' ')
        ++p;
    if (p >= end)
        return false;
    ++p;
    return true;
}

bool parseNumber(const char *&p, const char *end, qint64 *value)
{
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    const char *start = p;
    quint64 number = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        number = number * 10 + quint64(*p - '0');
        ++p;
    }
    if (p == start)
        return false;
    *value = negative ? -qint64(number) : qint64(number);
    return true;
}

} // namespace

bool readProcStat(int pid, ProcStat *stat)
{
    if (pid <= 0)
        return false;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The line is far shorter than this; a longer one is not a stat line.
    char buffer[4096];
    size_t size = 0;
    while (size < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n > 0)
            size += size_t(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return parseProcStat(buffer, size, stat);
}

quint64 processStartTime(int pid)
{
    ProcStat stat;
    return readProcStat(pid, &stat) ? stat.startTime : 0;
}

bool parseProcStat(const char *buffer, size_t size, ProcStat *stat)
{
    // "pid (comm) state ppid ...": the name may itself hold blanks and
    // parentheses, so the fields start after the last ")".
    const char *close = static_cast<const char *>(::memrchr(buffer, ')', size));
    if (!close)
        return false;
    const char *p = close + 1;
    const char *end = buffer + size;
    if (p >= end || *p != ' ')
        return false;
    ++p;
    // Field 3, the state: one character.
    if (end - p < 2 || p[1] != ' ')
        return false;
    const char state = *p;
    p += 2;
    qint64 parent = 0;
    if (!parseNumber(p, end, &parent))
        return false;
    stat->state = state;
    stat->parent = int(parent);
    // Fields 5 to 21, then the start time (field 22).
    stat->startTime = 0;
    for (int field = 4; field < 22; ++field) {
        if (!skipField(p, end))
            return true;
    }
    qint64 startTime = 0;
    if (parseNumber(p, end, &startTime) && startTime > 0)
        stat->startTime = quint64(startTime);
    return true;
}
