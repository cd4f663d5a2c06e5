#include "terminal.h"

#include "pushbuffer_p.h"

#include <QPointer>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

class TerminalPrivate
{
public:
    int managerFd = -1;
    bool socketOwnsManager = false;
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
    if (d->managerFd != -1 && !d->socketOwnsManager)
        ::close(d->managerFd); // the socket layer closes what it was given
    if (d->keepAliveFd != -1)
        ::close(d->keepAliveFd);
    d->subordinatePath[0] = '\0';
}

bool Terminal::openManager()
{
    if (d->managerFd != -1)
        return false;
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    d->managerFd = fd;
    winch();
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        ::close(fd);
        d->managerFd = -1;
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags != -1 && !(flags & FD_CLOEXEC))
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    if (::ptsname_r(fd, d->subordinatePath, sizeof d->subordinatePath) != 0) {
        d->subordinatePath[0] = '\0';
        return false;
    }
    d->keepAliveFd = ::open(d->subordinatePath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    d->socketOwnsManager = setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    return d->socketOwnsManager;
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
    // Pixel sizes assume a nominal cell of 10 x 10 pixels.
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(d->rows);
    size.ws_col = static_cast<unsigned short>(d->columns);
    size.ws_xpixel = static_cast<unsigned short>(d->columns * 10);
    size.ws_ypixel = static_cast<unsigned short>(d->rows * 10);
    if (d->managerFd != -1)
        ::ioctl(d->managerFd, TIOCSWINSZ, &size);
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
