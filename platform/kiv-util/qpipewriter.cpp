#include "qpipewriter.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// A write to a pipe whose reader is gone must fail with EPIPE rather than end
// the process, whatever SIGPIPE handler the program (or a test harness) has
// installed: SIGPIPE is blocked on this thread while writing, and one that the
// write raised is taken off the queue again before the mask is restored.
class SigpipeBlocker
{
public:
    SigpipeBlocker()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    }
    ~SigpipeBlocker()
    {
        if (m_raised && !m_wasPending) {
            const timespec none = {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &none) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    void raised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

// How long close() keeps waiting for a reader that takes no bytes at all.
constexpr int closeStallMsecs = 2000;

} // namespace

QPipeWriter::QPipeWriter(QObject *parent)
    : QIODevice(parent)
{
}

QPipeWriter::~QPipeWriter()
{
    close();
}

bool QPipeWriter::open(int fd, QIODevice::OpenMode mode)
{
    if (isOpen() || m_pipe.isOpen()) {
        setErrorString(QStringLiteral("The pipe writer is already open"));
        return false;
    }
    if ((mode & QIODevice::ReadWrite) != QIODevice::WriteOnly) {
        setErrorString(QStringLiteral("A pipe writer can only be opened for writing"));
        return false;
    }
    QString error;
    if (!m_pipe.open(fd, QSocketNotifier::Write, this, &error)) {
        setErrorString(error);
        return false;
    }
    m_state = Writing;
    m_pending.clear();
    m_pendingHead = 0;
    m_pipe.notifier()->setEnabled(false);
    connect(m_pipe.notifier(), &QSocketNotifier::activated, this, &QPipeWriter::descriptorWritable);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

void QPipeWriter::close()
{
    if (m_pipe.isOpen() && m_state == Writing) {
        // Keep going while the reader makes progress; give up on one that
        // has stopped taking bytes.
        while (bytesToWrite() > 0 && m_state == Writing) {
            if (!waitForBytesWritten(closeStallMsecs))
                break;
        }
    }
    if (isOpen())
        QIODevice::close();
    m_pipe.close();
    m_pending.clear();
    m_pendingHead = 0;
}

qint64 QPipeWriter::bytesToWrite() const
{
    return m_pending.size() - m_pendingHead;
}

void QPipeWriter::fail(int error)
{
    m_state = error == EPIPE ? ReaderGone : Failed;
    setErrorString(PipeDescriptor::errorText(error));
    m_pending.clear();
    m_pendingHead = 0;
    if (m_pipe.notifier())
        m_pipe.notifier()->setEnabled(false);
    const State state = m_state;
    QMetaObject::invokeMethod(
        this,
        [this, state] {
            if (state == ReaderGone)
                emit eof();
            else
                emit writeError();
        },
        Qt::QueuedConnection);
}

// Writes bytes until they are all written or the descriptor would block;
// returns how many went. A failure ends the writer (fail()).
qint64 QPipeWriter::writeSome(const char *data, qint64 length)
{
    qint64 written = 0;
    SigpipeBlocker sigpipe;
    while (m_state == Writing && written < length) {
        const ssize_t n = ::write(m_pipe.fd(), data + written, size_t(length - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n == -1 && errno == EPIPE)
            sigpipe.raised();
        fail(n == -1 ? errno : EIO);
    }
    return written;
}

// Writes queued bytes until the descriptor would block; returns how many went.
qint64 QPipeWriter::writePending()
{
    qint64 written = 0;
    if (m_state == Writing && bytesToWrite() > 0) {
        written = writeSome(m_pending.constData() + m_pendingHead, bytesToWrite());
        m_pendingHead += int(written);
    }
    if (bytesToWrite() == 0) {
        m_pending.clear();
        m_pendingHead = 0;
    } else if (m_pendingHead > 0 && m_pendingHead >= m_pending.size() / 2) {
        m_pending.remove(0, m_pendingHead);
        m_pendingHead = 0;
    }
    updateNotifier();
    return written;
}

void QPipeWriter::updateNotifier()
{
    if (m_pipe.notifier())
        m_pipe.notifier()->setEnabled(m_state == Writing && bytesToWrite() > 0);
}

void QPipeWriter::descriptorWritable()
{
    const qint64 written = writePending();
    if (written > 0)
        emit bytesWritten(written);
}

bool QPipeWriter::flush()
{
    if (!m_pipe.isOpen() || m_state != Writing)
        return false;
    writePending();
    return m_state == Writing;
}

bool QPipeWriter::waitForBytesWritten(int msecs)
{
    if (!m_pipe.isOpen() || m_state != Writing || bytesToWrite() == 0)
        return false;
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    qint64 total = 0;
    while (m_state == Writing && bytesToWrite() > 0) {
        QString error;
        const int ready = m_pipe.wait(POLLOUT, deadline, &error);
        if (ready == -1) {
            setErrorString(error);
            break;
        }
        if (ready == 0)
            break;
        total += writePending();
    }
    if (total > 0)
        emit bytesWritten(total);
    return total > 0;
}

qint64 QPipeWriter::readData(char *, qint64)
{
    return -1;
}

qint64 QPipeWriter::writeData(const char *data, qint64 maxSize)
{
    if (!m_pipe.isOpen() || m_state != Writing)
        return -1;
    if (maxSize <= 0)
        return 0;
    if (bytesToWrite() > 0) {
        m_pending.append(data, int(maxSize));
        writePending();
    } else {
        // Nothing queued: hand the bytes straight to the descriptor and queue
        // only what it does not take.
        const qint64 written = writeSome(data, maxSize);
        if (m_state == Writing && written < maxSize) {
            m_pending = QByteArray(data + written, int(maxSize - written));
            m_pendingHead = 0;
            updateNotifier();
        }
    }
    return m_state == Writing ? maxSize : -1;
}
