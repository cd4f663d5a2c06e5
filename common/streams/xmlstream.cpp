/*
 * Stores the close reason and the quiesced flag for message streams; setting either has no further
 * effect here.
 */
#include "xmlstream.h"

const QString XmlStream::CloseReasonIgnore = QStringLiteral("ignore");

XmlStream::XmlStream(const QString &name, QObject *parent)
    : QObject(parent)
    , XmlLog(name)
{
}

XmlStream::~XmlStream() = default;

// The default, for streams without a queue; others override it.
bool XmlStream::hasQueuedMessages() const
{
    return false;
}

void XmlStream::setCloseReason(const QString &reason)
{
    m_closeReason = reason;
}

QString XmlStream::closeReason() const
{
    return m_closeReason;
}

void XmlStream::setQuiesced(bool quiesced)
{
    m_quiesced = quiesced;
}

bool XmlStream::isQuieseced() const
{
    return m_quiesced;
}
