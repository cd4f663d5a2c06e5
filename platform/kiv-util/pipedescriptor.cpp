#include "pipedescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pipedescriptor {

QString errorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

bool takeOver(int fd, bool forWriting, int *oldFlags, QString *error)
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
    *oldFlags = flags;
    return true;
}

void release(int fd, int oldFlags)
{
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, oldFlags);
    if (fd <= 2) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null != -1) {
            while (dup2(null, fd) == -1 && errno == EINTR) {
            }
            ::close(null);
            return;
        }
    }
    ::close(fd);
}

} // namespace pipedescriptor
