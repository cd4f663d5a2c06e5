#include "qpipereader.h"

#include "pipedescriptor.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {
// Bytes taken from the descriptor per read call, and at most per wake-up, so
// that a fast writer cannot keep the event loop inside one notification.
constexpr int chunkSize = 65536;
constexpr qint64 maxPerWakeUp = 16 * chunkSize;
} // namespace

QPipeReader::QPipeReader(QObject *parent)
    : QIODevice(parent)
{
}

QPipeReader::~QPipeReader()
{
    close();
}

bool QPipeReader::open(int fd, QIODevice::OpenMode mode)
{
    if (isOpen() || m_fd != -1) {
        setErrorString(QStringLiteral("The pipe reader is already open"));
        return false;
    }
    if ((mode & QIODevice::ReadWrite) != QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("A pipe reader can only be opened for reading"));
        return false;
    }
    QString error;
    if (!pipedescriptor::takeOver(fd, false, &m_oldFlags, &error)) {
        setErrorString(error);
        return false;
    }
    m_fd = fd;
    m_atEof = false;
    m_buffer = KIVRingBuffer();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(m_enabled);
    connect(m_notifier, &QSocketNotifier::activated, this, &QPipeReader::readDescriptor);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

void QPipeReader::close()
{
    if (isOpen())
        QIODevice::close();
    stopNotifier();
    if (m_fd != -1) {
        pipedescriptor::release(m_fd, m_oldFlags);
        m_fd = -1;
    }
    m_buffer = KIVRingBuffer();
    m_chunk = QByteArray();
    m_atEof = false;
}

void QPipeReader::stopNotifier()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
}

void QPipeReader::setEnabled(bool enabled)
{
    const bool wasEnabled = m_enabled;
    m_enabled = enabled;
    if (m_notifier)
        m_notifier->setEnabled(enabled);
    // Bytes read while delivery was off (by waitForReadyRead) are announced
    // once it is back on.
    if (enabled && !wasEnabled && m_buffer.size() > 0) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_enabled && m_buffer.size() > 0)
                    emit readyRead();
            },
            Qt::QueuedConnection);
    }
}

qint64 QPipeReader::bytesAvailable() const
{
    return m_buffer.size() + QIODevice::bytesAvailable();
}

bool QPipeReader::canReadLine() const
{
    return m_buffer.indexOf("\n") != -1 || QIODevice::canReadLine();
}

bool QPipeReader::atEnd() const
{
    return m_buffer.size() == 0 && (!m_notifier || !isOpen());
}

QPipeReader::ReadResult QPipeReader::drain(qint64 *total)
{
    *total = 0;
    while (*total < maxPerWakeUp) {
        if (m_chunk.size() != chunkSize)
            m_chunk.resize(chunkSize);
        const ssize_t n = ::read(m_fd, m_chunk.data(), size_t(m_chunk.size()));
        if (n > 0) {
            // Keep only what was read; the chunk is reused for the next read.
            m_buffer.append(QByteArray(m_chunk.constData(), int(n)));
            *total += n;
            if (n < chunkSize)
                break;
            continue;
        }
        if (n == 0)
            return ReadEnd;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        setErrorString(pipedescriptor::errorText(errno));
        return ReadFailed;
    }
    return *total > 0 ? ReadSome : ReadNothing;
}

void QPipeReader::readDescriptor()
{
    readAvailable();
}

qint64 QPipeReader::readAvailable()
{
    if (m_fd == -1 || m_atEof || !m_notifier)
        return 0;
    qint64 total = 0;
    const ReadResult result = drain(&total);
    if (result == ReadEnd || result == ReadFailed) {
        m_atEof = result == ReadEnd;
        stopNotifier();
    }
    if (total > 0 && m_enabled)
        emit readyRead();
    if (result == ReadEnd)
        emit eof();
    else if (result == ReadFailed)
        emit readError();
    return total;
}

bool QPipeReader::waitForReadyRead(int msecs)
{
    if (m_fd == -1 || m_atEof || !m_notifier)
        return false;
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    for (;;) {
        pollfd pfd = {m_fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&pfd, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready == -1 && errno == EINTR)
            continue;
        if (ready == -1) {
            setErrorString(pipedescriptor::errorText(errno));
            return false;
        }
        if (ready == 0) {
            setErrorString(QStringLiteral("Pipe operation timed out"));
            return false;
        }
        if (readAvailable() > 0)
            return true;
        if (m_fd == -1 || m_atEof || !m_notifier)
            return false;
        if (deadline.hasExpired())
            return false;
    }
}

qint64 QPipeReader::readData(char *data, qint64 maxSize)
{
    const int n = int(qMin<qint64>(maxSize, m_buffer.size()));
    if (n == 0)
        return m_notifier ? 0 : -1; // -1 once nothing more can come
    const QByteArray bytes = m_buffer.read(n);
    memcpy(data, bytes.constData(), size_t(n));
    return n;
}

qint64 QPipeReader::writeData(const char *, qint64)
{
    return -1;
}
