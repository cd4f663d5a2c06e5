#include "xmlreader.h"

#include "xmlframe.h"

namespace {

const QByteArray startTag = QByteArray::fromRawData(XmlFrame::StartTag, XmlFrame::StartTagSize);

} // namespace

XmlReader::XmlReader(QObject *parent)
    : QObject(parent)
    , m_buffer(4096)
{
}

void XmlReader::putBytes(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    if (m_firstMessageRead)
        return;

    // Bytes handed out as initial data leave the buffer: they are never part
    // of a message (not even when they hold an end tag), and a program that
    // prints much before it speaks frames does not make the buffer grow.
    const int size = m_buffer.size();
    int start = m_buffer.indexOf(startTag, 0);
    if (start < 0) {
        // Hold back a tail that may be the beginning of a start tag.
        start = size;
        for (int tail = qMin(XmlFrame::StartTagSize - 1, size); tail > 0; --tail) {
            if (m_buffer.mid(size - tail, tail) == startTag.left(tail)) {
                start = size - tail;
                break;
            }
        }
    }
    if (start > 0) {
        const QByteArray data = m_buffer.read(start);
        m_endTagSearch.reset();
        m_endTag = -1;
        emit initialData(data);
    }
}

bool XmlReader::canReadMessage() const
{
    if (m_endTag < 0)
        m_endTag = m_endTagSearch.find(m_buffer.constData(), m_buffer.size());
    return m_endTag >= 0;
}

void XmlReader::clear()
{
    m_buffer = KIVRingBuffer(4096);
    m_message = QString();
    m_endTagSearch.reset();
    m_endTag = -1;
    m_firstMessageRead = false;
}

QString XmlReader::readMessage()
{
    if (!canReadMessage())
        return QString();
    const QString message =
        XmlFrame::takeMessage(m_buffer, m_endTag, m_firstMessageRead, &m_message);
    m_endTagSearch.reset();
    m_endTag = -1;
    m_firstMessageRead = true;
    return message;
}
