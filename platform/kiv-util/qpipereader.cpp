/*
 * Data goes from the descriptor through m_chunk into m_buffer, and from there to the caller
 * through readData(). Both the notifier and waitForReadyRead() lead to readAvailable(), which lets
 * drain() read until the pipe has no more for now, then stops watching on end or failure and emits
 * the signals. A null notifier thus means that no more bytes will come, while those in m_buffer
 * can still be read.
 */
#include "qpipereader.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace {
// Bytes taken from the descriptor per read call, and at most per wake-up, so
// that a fast writer cannot keep the event loop inside one notification.
constexpr int chunkSize = 65536;
// That is 1 MiB; the notifier fires again while data is left, so the rest follows in later
// wake-ups.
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
    if (isOpen() || m_pipe.isOpen()) {
        setErrorString(QStringLiteral("The pipe reader is already open"));
        return false;
    }
    if ((mode & QIODevice::ReadWrite) != QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("A pipe reader can only be opened for reading"));
        return false;
    }
    QString error;
    if (!m_pipe.open(fd, QSocketNotifier::Read, this, &error)) {
        setErrorString(error);
        return false;
    }
    m_atEof = false;
    m_buffer = KIVRingBuffer();
    // A new notifier starts enabled, so a setEnabled(false) made before open() is applied here.
    m_pipe.notifier()->setEnabled(m_enabled);
    connect(m_pipe.notifier(), &QSocketNotifier::activated, this, &QPipeReader::readDescriptor);
    // Unbuffered keeps QIODevice from holding a second buffer beside m_buffer.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

void QPipeReader::close()
{
    if (isOpen())
        QIODevice::close();
    m_pipe.close();
    m_buffer = KIVRingBuffer();
    m_chunk = QByteArray();
    m_atEof = false;
}

void QPipeReader::setEnabled(bool enabled)
{
    const bool wasEnabled = m_enabled;
    m_enabled = enabled;
    if (m_pipe.notifier())
        m_pipe.notifier()->setEnabled(enabled);
    // Bytes read while delivery was off (by waitForReadyRead) are announced
    // once it is back on.
    if (enabled && !wasEnabled && m_buffer.size() > 0) {
        // Queued, so that no slot runs inside setEnabled(). By then the bytes may have been read
        // or delivery switched off again, hence the second test.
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
    // An empty buffer is not the end while the notifier exists, as the writer may still send more.
    return m_buffer.size() == 0 && (!m_pipe.notifier() || !isOpen());
}

QPipeReader::ReadResult QPipeReader::drain(qint64 *total)
{
    *total = 0;
    while (*total < maxPerWakeUp) {
        if (m_chunk.size() != chunkSize)
            m_chunk.resize(chunkSize);
        const ssize_t n = ::read(m_pipe.fd(), m_chunk.data(), size_t(m_chunk.size()));
        if (n > 0) {
            // Keep only what was read; the chunk is reused for the next read.
            m_buffer.append(QByteArray(m_chunk.constData(), int(n)));
            *total += n;
            // A short read means the pipe was emptied, which saves a call that would find nothing:
            // of 70000 waiting bytes the first read takes 65536, the second 4464, and the loop
            // ends.
            if (n < chunkSize)
                break;
            continue;
        }
        // Bytes may have come before the end in the same call, so *total can be above 0 here;
        // readAvailable() looks at both.
        if (n == 0)
            return ReadEnd;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        setErrorString(PipeDescriptor::errorText(errno));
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
    if (m_atEof || !m_pipe.notifier())
        return 0;
    qint64 total = 0;
    const ReadResult result = drain(&total);
    if (result == ReadEnd || result == ReadFailed) {
        m_atEof = result == ReadEnd;
        // At end of file the descriptor stays readable, so a live notifier would fire without
        // pause. Stopping before the signals also lets slots see the final state in atEnd().
        m_pipe.stopWatching();
    }
    // Emitted ahead of eof() and readError(), so receivers hear of the last bytes before they
    // learn that no more follow.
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
    if (m_atEof || !m_pipe.notifier())
        return false;
    // A negative msecs waits without limit. One deadline spans all rounds of the loop, so wake-ups
    // without data do not start the time again.
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    for (;;) {
        QString error;
        const int ready = m_pipe.wait(POLLIN, deadline, &error);
        if (ready == -1) {
            setErrorString(error);
            return false;
        }
        if (ready == 0) {
            setErrorString(QStringLiteral("Pipe operation timed out"));
            return false;
        }
        // Counts bytes rather than signals, so waiting also succeeds while delivery is switched
        // off.
        if (readAvailable() > 0)
            return true;
        if (m_atEof || !m_pipe.notifier())
            return false;
        if (deadline.hasExpired())
            return false;
    }
}

qint64 QPipeReader::readData(char *data, qint64 maxSize)
{
    // The buffer counts in int, so a larger request is cut to INT_MAX instead of wrapping.
    const int n = m_buffer.read(data, int(qMin<qint64>(maxSize, INT_MAX)));
    if (n == 0)
        return m_pipe.notifier() ? 0 : -1; // -1 once nothing more can come
    return n;
}

qint64 QPipeReader::writeData(const char *, qint64)
{
    return -1;
}
