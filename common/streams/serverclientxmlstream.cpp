#include "serverclientxmlstream.h"

ServerClientXmlStream::ServerClientXmlStream(XmlStream *stream)
    : m_stream(stream)
{
}

ServerClientXmlStream::~ServerClientXmlStream() = default;

void ServerClientXmlStream::setClientType(const QString &type)
{
    m_clientType = type;
}

QString ServerClientXmlStream::clientType() const
{
    return m_clientType;
}

XmlStream *ServerClientXmlStream::stream() const
{
    return m_stream;
}
