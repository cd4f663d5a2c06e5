#include "xmlframe.h"

#include "platform/kiv-util/kivringbuffer.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace XmlFrame {

QByteArray frame(const QString &message)
{
    const QByteArray body = message.toUtf8();
    QByteArray out;
    out.reserve(StartTagSize + body.size() + EndTagSize);
    out.append(StartTag, StartTagSize);
    out.append(body);
    out.append(EndTag, EndTagSize);
    return out;
}

// The end tag holds its '<' only as its first byte, so no end tag starts
// inside a part of one: a part that does not go on as the tag goes on leaves
// nothing to remember, and the only part that the end of the bytes can hold
// begins at their last '<'.
int EndTagSearch::find(const char *data, int size)
{
    if (size < m_seen) {
        // Not a buffer that grew: start over rather than read past its end.
        reset();
    }
    int from = m_seen;
    if (m_partial > 0) {
        const int wanted = EndTagSize - m_partial;
        const int n = std::min(wanted, size - from);
        if (std::memcmp(data + from, EndTag + m_partial, size_t(n)) == 0) {
            if (n == wanted) {
                m_seen = from - m_partial;
                m_partial = 0;
                return m_seen;
            }
            m_partial += n;
            m_seen = size;
            return -1;
        }
        m_partial = 0;
    }
    if (size - from >= EndTagSize) {
        const void *hit =
            memmem(data + from, size_t(size - from), EndTag, size_t(EndTagSize));
        if (hit) {
            m_seen = int(static_cast<const char *>(hit) - data);
            return m_seen;
        }
    }
    const int tail = std::min(EndTagSize - 1, size - from);
    const char *tailStart = data + size - tail;
    if (const void *lt = memrchr(tailStart, '<', size_t(tail))) {
        const int length = int(data + size - static_cast<const char *>(lt));
        if (std::memcmp(lt, EndTag, size_t(length)) == 0)
            m_partial = length;
    }
    m_seen = size;
    return -1;
}

namespace {

// Widens ASCII bytes into UTF-16 code units; false when a byte is not ASCII,
// and then the output holds nothing of use.
bool widenAscii(const char *in, int length, QChar *out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(in);
    auto *units = reinterpret_cast<char16_t *>(out);
    unsigned char seen = 0;
    for (int i = 0; i < length; ++i) {
        seen |= bytes[i];
        units[i] = bytes[i];
    }
    return seen < 0x80;
}

QString decode(const char *body, int length, QString *storage)
{
    if (!storage)
        return QString::fromUtf8(body, length);
    if (storage->isDetached() && storage->capacity() >= length
        && qint64(storage->capacity()) <= 2 * qint64(length)) {
        // Writing over memory in use already is several times faster than
        // first touching fresh pages; a message is nearly always ASCII.
        storage->resize(length);
        if (widenAscii(body, length, storage->data()))
            return *storage;
    }
    *storage = QString::fromUtf8(body, length);
    return *storage;
}

} // namespace

QString takeMessage(KIVRingBuffer &buffer, int endTag, bool reportJunk, QString *storage)
{
    // The message is read where it lies in the buffer. The start tag is
    // looked for only in front of this end tag, so that a stray end tag
    // cannot make us cut into the next frame.
    const char *chunk = buffer.constData();
    int bodyStart = 0;
    if (const void *start = memmem(chunk, size_t(endTag), StartTag, size_t(StartTagSize))) {
        const int at = int(static_cast<const char *>(start) - chunk);
        bodyStart = at + StartTagSize;
        if (reportJunk && at >= EndTagSize)
            qDebug("Junk in input: %s", QByteArray(chunk, bodyStart).constData());
    } else {
        qDebug("Junk in input: %s", QByteArray(chunk, endTag).constData());
    }

    const char *body = chunk + bodyStart;
    int length = endTag - bodyStart;
    if (length > 0) {
        if (const void *nul = std::memchr(body, 0, size_t(length)))
            length = int(static_cast<const char *>(nul) - body);
    }
    QString message = length > 0 ? decode(body, length, storage) : QString(QLatin1String(""));
    buffer.skip(endTag + EndTagSize);
    return message;
}

} // namespace XmlFrame
