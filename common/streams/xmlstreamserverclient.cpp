/*
 * Links one numbered client to its stream: signals of the stream become calls on the server that
 * carry the client's id, and orders to write, close or set a quantum go down to the stream. The
 * stream is held through a weak pointer, so these orders do nothing once it is deleted. Credit
 * takes two steps: a request is granted at once if the server agrees, or else kept as a flag until
 * replenishQuota() is called.
 */
#include "xmlstreamserverclient.h"

#include "common/streams/serverclientxmlstream.h"
#include "common/streams/xmlstream.h"
#include "common/streams/xmlstreamserver.h"

XmlStreamServerClient::XmlStreamServerClient(XmlStreamServer *server, int id,
                                             ServerClientXmlStream *stream, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_stream(stream)
    , m_streamObject(stream ? stream->stream() : nullptr)
    , m_clientType(stream ? stream->clientType() : QString())
    , m_id(id)
{
    XmlStream *s = m_streamObject;
    // Without a stream nothing is connected, so such a client reports neither messages nor an end.
    if (!s)
        return;
    connect(s, &XmlStream::receiveMessage, this, &XmlStreamServerClient::receiveMessage);
    connect(s, &XmlStream::disconnected, this, &XmlStreamServerClient::myConnectionClosed);
    // A client that ends before its first message has ended all the same.
    connect(s, &XmlStream::disconnectedEarly, this, &XmlStreamServerClient::myConnectionClosed);
    connect(s, &XmlStream::quotaNeedsReplenishing, this,
            &XmlStreamServerClient::maybeReplenishQuota);
    // So is one whose stream is deleted under it.
    connect(s, &QObject::destroyed, this, &XmlStreamServerClient::streamDestroyed);
}

XmlStreamServerClient::~XmlStreamServerClient() = default;

int XmlStreamServerClient::getId() const
{
    return m_id;
}

XmlStream *XmlStreamServerClient::xmlStream() const
{
    return m_streamObject;
}

ServerClientXmlStream *XmlStreamServerClient::stream() const
{
    // The plain pointer does not clear itself, so the weak one decides whether it may still be
    // handed out.
    return m_streamObject ? m_stream : nullptr;
}

QString XmlStreamServerClient::getClientType() const
{
    return m_clientType;
}

void XmlStreamServerClient::setEstablished(bool established)
{
    m_established = established;
}

bool XmlStreamServerClient::isEstablished() const
{
    return m_established;
}

bool XmlStreamServerClient::needsReplenishQuota() const
{
    return m_needsReplenishQuota;
}

void XmlStreamServerClient::receiveMessage(const QString &message)
{
    m_server->dataReceived(m_id, message);
}

void XmlStreamServerClient::myConnectionClosed()
{
    XmlStream *s = xmlStream();
    m_server->socketClosed(m_id, s ? s->closeReason() : QString());
}

void XmlStreamServerClient::streamDestroyed()
{
    // Nothing of the stream can be read any more.
    m_server->socketClosed(m_id, QString());
}

void XmlStreamServerClient::maybeReplenishQuota()
{
    if (m_server->replenishQuotas())
        replenishQuota();
    else
        m_needsReplenishQuota = true;
}

void XmlStreamServerClient::replenishQuota()
{
    // Cleared before the grant, so that a new request raised during the grant is not wiped out.
    m_needsReplenishQuota = false;
    if (XmlStream *s = xmlStream())
        s->replenishQuota(0);
}

void XmlStreamServerClient::setQuantum(int quantum)
{
    if (XmlStream *s = xmlStream())
        s->setQuantum(quantum);
}

void XmlStreamServerClient::writeClient(const QString &message)
{
    if (XmlStream *s = xmlStream())
        s->sendMessage(message, true);
}

void XmlStreamServerClient::close(const QString &reason)
{
    if (XmlStream *s = xmlStream()) {
        // Set before closing, because myConnectionClosed() reads the reason back from the stream.
        s->setCloseReason(reason);
        s->close();
    }
}
