/*
 * A descriptor is checked, made non-blocking and given a notifier in open(), and its old flags are
 * kept until close() restores them. Watching can end earlier than ownership: after stopWatching()
 * the notifier is null while the descriptor is still held.
 */
#include "pipedescriptor.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

QString PipeDescriptor::errorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

bool PipeDescriptor::open(int fd, QSocketNotifier::Type type, QObject *owner, QString *error)
{
    if (fd < 0) {
        *error = QStringLiteral("Invalid file descriptor %1").arg(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1) {
        *error = errorText(errno);
        return false;
    }
    const bool forWriting = type == QSocketNotifier::Write;
    // The access modes are values of one masked field, not separate flags, so they are compared
    // whole.
    const int access = flags & O_ACCMODE;
    const bool usable = forWriting ? (access == O_WRONLY || access == O_RDWR)
                                   : (access == O_RDONLY || access == O_RDWR);
    if (!usable) {
        *error = forWriting ? QStringLiteral("File descriptor %1 is not open for writing").arg(fd)
                            : QStringLiteral("File descriptor %1 is not open for reading").arg(fd);
        return false;
    }
    if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        *error = errorText(errno);
        return false;
    }
    // The members are set after the last check, so a failed open() leaves the object as it was.
    m_fd = fd;
    m_oldFlags = flags;
    m_notifier = new QSocketNotifier(fd, type, owner);
    return true;
}

void PipeDescriptor::stopWatching()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // The call may come from a slot of this notifier's own signal, where deleting it at once
        // would pull it from under its caller.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
}

void PipeDescriptor::close()
{
    stopWatching();
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared first, so that another close() returns early.
    m_fd = -1;
    // Status flags belong to the open file description, which other processes may share.
    fcntl(fd, F_SETFL, m_oldFlags);
    if (fd <= 2) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null != -1) {
            // dup2() closes the old file and puts /dev/null under the same number in one step.
            while (dup2(null, fd) == -1 && errno == EINTR) {
            }
            ::close(null);
            return;
        }
    }
    ::close(fd);
}

int PipeDescriptor::wait(short events, const QDeadlineTimer &deadline, QString *error) const
{
    for (;;) {
        pollfd pfd = {m_fd, events, 0};
        // Worked out anew on each round, so interrupting signals do not lengthen the wait. A
        // deadline without end gives -1, which poll() takes as no limit.
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&pfd, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready >= 0)
            return ready;
        if (errno != EINTR) {
            *error = errorText(errno);
            return -1;
        }
    }
}
