#include "pxmlreader.h"

#include "xmlframe.h"

PXmlReader::PXmlReader()
    : m_buffer(4096)
{
}

void PXmlReader::putData(const QByteArray &data)
{
    m_buffer.append(data);
    for (;;) {
        const int end = m_endTagSearch.find(m_buffer.constData(), m_buffer.size());
        if (end < 0)
            break;
        m_endTagSearch.reset();
        emit getXml(XmlFrame::takeMessage(m_buffer, end, true));
    }
}
