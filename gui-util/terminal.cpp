#include "terminal.h"

#include "pushbuffer_p.h"
#include "terminal_p.h"

#include <QPointer>

#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Closes the descriptor it holds when it goes out of scope, unless the
// descriptor has been released to a new owner.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int fd) : fd(fd) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ScopedDescriptor(const ScopedDescriptor &) = delete;
    ScopedDescriptor &operator=(const ScopedDescriptor &) = delete;

    int get() const { return fd; }
    int release()
    {
        const int released = fd;
        fd = -1;
        return released;
    }

private:
    int fd;
};

// Gives the terminal behind fd its window size. Pixel sizes assume a
// nominal cell of 10 x 10 pixels.
void applyWindowSize(int fd, int columns, int rows)
{
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(columns * 10);
    size.ws_ypixel = static_cast<unsigned short>(rows * 10);
    ::ioctl(fd, TIOCSWINSZ, &size);
}

} // namespace

terminal_internal::PtsnameFunction terminal_internal::ptsnameFunction = ::ptsname_r;

class TerminalPrivate
{
public:
    // The manager descriptor, once the socket layer has taken it (and so
    // closes it); -1 before.
    int managerFd = -1;
    // A subordinate descriptor the terminal itself keeps open, so that the
    // manager side does not report a hang-up before the child has opened
    // its end or after it has gone.
    int keepAliveFd = -1;
    // Fixed storage: the child reads it between fork and exec.
    char subordinatePath[128] = {};
    QPointer<QProcess> process;
    TerminalPushBuffer pushBuffer{4096};
    int columns = 80;
    int rows = 12;
};

Terminal::Terminal(QObject *parent)
    : QLocalSocket(parent), d(new TerminalPrivate)
{
}

Terminal::~Terminal()
{
    if (d->keepAliveFd != -1)
        ::close(d->keepAliveFd);
    d->subordinatePath[0] = '\0';
}

bool Terminal::openManager()
{
    if (d->managerFd != -1)
        return false;
    // Every step that fails leaves nothing open: the descriptors pass to the
    // terminal only once all of them have succeeded.
    ScopedDescriptor manager(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (manager.get() < 0)
        return false;
    applyWindowSize(manager.get(), d->columns, d->rows);
    if (::grantpt(manager.get()) != 0 || ::unlockpt(manager.get()) != 0)
        return false;
    const int flags = ::fcntl(manager.get(), F_GETFD);
    if (flags != -1 && !(flags & FD_CLOEXEC))
        ::fcntl(manager.get(), F_SETFD, flags | FD_CLOEXEC);
    char path[sizeof d->subordinatePath];
    if (terminal_internal::ptsnameFunction(manager.get(), path, sizeof path) != 0)
        return false;
    ScopedDescriptor keepAlive(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    ::memcpy(d->subordinatePath, path, sizeof path);
    // The socket layer leaves the descriptor alone when it refuses it.
    if (!setSocketDescriptor(manager.get(), QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        d->subordinatePath[0] = '\0';
        return false;
    }
    d->managerFd = manager.release();
    d->keepAliveFd = keepAlive.release();
    return true;
}

int Terminal::openSubordinate()
{
    if (d->subordinatePath[0] == '\0')
        return -1;
    return ::open(d->subordinatePath, O_RDWR | O_CLOEXEC);
}

void Terminal::setWindowSize(int columns, int rows)
{
    d->columns = columns;
    d->rows = rows;
    emit windowSizeChanged(columns, rows);
    winch();
}

int Terminal::columns() const
{
    return d->columns;
}

int Terminal::rows() const
{
    return d->rows;
}

void Terminal::winch()
{
    if (d->managerFd != -1)
        applyWindowSize(d->managerFd, d->columns, d->rows);
}

void Terminal::setProcess(QProcess *process)
{
    d->process = process;
}

void Terminal::emitProcessStarted(const QString &commandLine)
{
    emit processStarted(commandLine);
}

void Terminal::emitProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    emit processFinished(exitCode, exitStatus);
}

void Terminal::pushBytes(const QByteArray &bytes)
{
    d->pushBuffer.append(bytes);
    emit readyRead();
}

bool Terminal::isSequential() const
{
    return true;
}

bool Terminal::atEnd() const
{
    return d->pushBuffer.isEmpty() && QLocalSocket::atEnd();
}

qint64 Terminal::bytesAvailable() const
{
    return QLocalSocket::bytesAvailable() + d->pushBuffer.size();
}

// Pushed bytes come first, and one read never mixes them with terminal
// output.
qint64 Terminal::readData(char *data, qint64 maxSize)
{
    if (!d->pushBuffer.isEmpty())
        return d->pushBuffer.readData(data, maxSize);
    return QLocalSocket::readData(data, maxSize);
}
