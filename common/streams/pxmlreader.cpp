#include "pxmlreader.h"

#include "xmlframe.h"

PXmlReader::PXmlReader()
    : m_buffer(4096)
{
}

void PXmlReader::putData(const QByteArray &data)
{
    static const QByteArray endTag =
        QByteArray::fromRawData(XmlFrame::EndTag, XmlFrame::EndTagSize);
    m_buffer.append(data);
    for (;;) {
        const int end = m_buffer.indexOf(endTag, m_searchStart);
        if (end < 0)
            break;
        m_searchStart = 0;
        emit getXml(XmlFrame::takeMessage(m_buffer, end, true));
    }
    m_searchStart = XmlFrame::resumeSearchAt(m_buffer.size());
}
