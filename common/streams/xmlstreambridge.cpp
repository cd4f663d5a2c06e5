/*
 * Passes sending calls down to the stream behind the bridge and relays that stream's signals
 * upwards. Calls go through m_stream, a guarded pointer that becomes null when the stream is
 * destroyed, so it is tested before each use. Signals need no handler: setStream connects them
 * directly to the bridge's own.
 */
#include "xmlstreambridge.h"

XmlStreamBridge::XmlStreamBridge(const QString &name, XmlStream *stream, QObject *parent)
    : XmlStream(name, parent)
{
    setStream(stream);
}

XmlStreamBridge::XmlStreamBridge(const QString &name, QObject *parent)
    : XmlStream(name, parent)
{
}

XmlStreamBridge::~XmlStreamBridge() = default;

void XmlStreamBridge::setStream(XmlStream *stream)
{
    // Null is accepted and leaves the bridge with nowhere to send.
    m_stream = stream;
    if (!stream)
        return;
    connect(stream, &XmlStream::firstMessageReceived, this, &XmlStream::firstMessageReceived);
    connect(stream, &XmlStream::receiveMessage, this, &XmlStream::receiveMessage);
    connect(stream, &XmlStream::sentAllQueuedMessages, this, &XmlStream::sentAllQueuedMessages);
    connect(stream, &XmlStream::quotaExceeded, this, &XmlStream::quotaExceeded);
    connect(stream, &XmlStream::quotaNeedsReplenishing, this, &XmlStream::quotaNeedsReplenishing);
    connect(stream, &XmlStream::quotaReplenished, this, &XmlStream::quotaReplenished);
    connect(stream, &XmlStream::connected, this, &XmlStream::connected);
    connect(stream, &XmlStream::disconnected, this, &XmlStream::disconnected);
    connect(stream, &XmlStream::disconnectedEarly, this, &XmlStream::disconnectedEarly);
    connect(stream, &XmlStream::error, this, &XmlStream::error);
}

XmlStream *XmlStreamBridge::stream() const
{
    return m_stream;
}

QString XmlStreamBridge::closeReason() const
{
    // A reason that is empty but not null counts as recorded and hides the stream's own; only a
    // null one falls through.
    const QString own = XmlStream::closeReason();
    if (!own.isNull() || !m_stream)
        return own;
    return m_stream->closeReason();
}

void XmlStreamBridge::sendMessage(const QString &message, bool flush)
{
    if (m_stream)
        m_stream->sendMessage(message, flush);
}

void XmlStreamBridge::sendMessage(const QString &message, bool flush, const QString &logText)
{
    if (m_stream)
        m_stream->sendMessage(message, flush, logText);
}

bool XmlStreamBridge::sync()
{
    // Without a stream there is nothing to synchronise, which counts as success.
    return m_stream ? m_stream->sync() : true;
}

void XmlStreamBridge::flush()
{
    if (m_stream)
        m_stream->flush();
}

void XmlStreamBridge::setQuota(int quota)
{
    if (m_stream)
        m_stream->setQuota(quota);
}

void XmlStreamBridge::setQuantum(int quantum)
{
    if (m_stream)
        m_stream->setQuantum(quantum);
}

void XmlStreamBridge::sendQuotaLimitedMessage(const QString &message, bool limited)
{
    if (m_stream)
        m_stream->sendQuotaLimitedMessage(message, limited);
}

void XmlStreamBridge::close()
{
    // m_stream stays set, so closeReason() can still ask the stream for as long as it exists.
    if (m_stream)
        m_stream->close();
}
