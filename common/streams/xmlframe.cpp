#include "xmlframe.h"

#include "platform/kiv-util/kivringbuffer.h"

#include <QtDebug>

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

QString takeMessage(KIVRingBuffer &buffer, int endTag, bool reportJunk)
{
    // Everything up to the end tag leaves the buffer in one piece; the start
    // tag is looked for only in front of this end tag, so that a stray end
    // tag cannot make us cut into the next frame.
    const QByteArray chunk = buffer.read(endTag);
    buffer.skip(EndTagSize);

    int bodyStart = 0;
    const int start = chunk.indexOf(QByteArray::fromRawData(StartTag, StartTagSize));
    if (start >= 0) {
        bodyStart = start + StartTagSize;
        if (reportJunk && start >= EndTagSize)
            qDebug("Junk in input: %s", chunk.left(bodyStart).constData());
    } else {
        qDebug("Junk in input: %s", chunk.constData());
    }

    const char *body = chunk.constData() + bodyStart;
    int length = chunk.size() - bodyStart;
    if (length <= 0)
        return QString(QLatin1String(""));
    if (const void *nul = std::memchr(body, 0, size_t(length)))
        length = int(static_cast<const char *>(nul) - body);
    if (length == 0)
        return QString(QLatin1String(""));
    return QString::fromUtf8(body, length);
}

} // namespace XmlFrame
