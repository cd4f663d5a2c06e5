#include "internalxmlstream.h"

InternalXmlStream::InternalXmlStream(const QString &name, QObject *parent)
    : AbstractXmlStream(name, parent)
{
}

InternalXmlStream::~InternalXmlStream()
{
    // The peer must not keep a pointer to a dead stream: it is told that the
    // pair is gone, this side says nothing more.
    if (InternalXmlStream *peer = m_peer) {
        unpair();
        peer->m_peer = nullptr;
        if (peer->closeReason().isNull())
            peer->setCloseReason(closeReason());
        peer->streamDisconnected();
    }
}

bool InternalXmlStream::open(InternalXmlStream *peer)
{
    if (!peer)
        return false;
    m_peer = peer;
    peer->m_peer = this;
    // Running out of credit on one side is heard on the other, as the
    // quotaExceeded control message would be between processes.
    connect(this, &XmlStream::quotaExceeded, peer, &XmlStream::quotaNeedsReplenishing);
    connect(peer, &XmlStream::quotaExceeded, this, &XmlStream::quotaNeedsReplenishing);
    streamConnected();
    return true;
}

bool InternalXmlStream::isOpen() const
{
    return m_peer != nullptr;
}

void InternalXmlStream::unpair()
{
    disconnect(this, &XmlStream::quotaExceeded, m_peer, &XmlStream::quotaNeedsReplenishing);
    disconnect(m_peer, &XmlStream::quotaExceeded, this, &XmlStream::quotaNeedsReplenishing);
    m_peer = nullptr;
}

void InternalXmlStream::close()
{
    InternalXmlStream *peer = m_peer;
    if (!peer)
        return;
    unpair();
    if (peer->closeReason().isNull())
        peer->setCloseReason(closeReason());
    // The peer closes in turn, hands its reason back if this side has none,
    // and makes this side emit its disconnect signal before its own.
    peer->streamDisconnected();
}

void InternalXmlStream::sendMessageImpl(const QString &message)
{
    if (m_peer)
        m_peer->streamMessageReceived(message);
}

void InternalXmlStream::replenishQuota(int quota)
{
    if (m_peer)
        m_peer->setQuota(quota != 0 ? quota : quantum());
}
