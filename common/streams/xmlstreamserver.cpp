/*
 * Keeps client records in a list whose index is the client's number and routes traffic between
 * them and the server's signals. acceptClient adds a record and announces or holds it,
 * dataReceived passes its messages on, and socketClosed empties its slot and reports the end.
 * Slots are set to null rather than removed, so numbers stay valid and code walking the list must
 * expect nulls. Receivers of a signal may end clients, so the loops that announce, broadcast or
 * grant credit walk a copy and look each record up again.
 */
#include "xmlstreamserver.h"

#include "common/streams/serverclientxmlstream.h"
#include "common/streams/xmlstream.h"
#include "common/streams/xmlstreamserverclient.h"

#include <QPointer>

const QString XmlStreamServer::CloseReasonRejectConnections =
    QStringLiteral("the server rejected the connection");

namespace {

const QString treeserverType = QStringLiteral("treeserver");

} // namespace

XmlStreamServer::XmlStreamServer(const QString &name, QObject *parent)
    : QObject(parent)
    , m_log(name)
{
}

XmlStreamServer::~XmlStreamServer()
{
    m_acceptConnections = false;
    // The lists are emptied before the records are deleted, so a record that reports its end while
    // being destroyed is not found by client() and socketClosed returns at once.
    const QList<XmlStreamServerClient *> clients = m_clients;
    m_clients.clear();
    m_heldClients.clear();
    qDeleteAll(clients);
}

void XmlStreamServer::setAcceptConnections(bool accept)
{
    m_acceptConnections = accept;
}

bool XmlStreamServer::isAcceptConnections() const
{
    return m_acceptConnections;
}

void XmlStreamServer::setHoldConnections(bool hold)
{
    m_holdConnections = hold;
    if (hold)
        return;
    // Guarded pointers, since a receiver of one announcement may cause a later client in the list
    // to be ended or deleted.
    QList<QPointer<XmlStreamServerClient>> held;
    for (XmlStreamServerClient *c : qAsConst(m_heldClients))
        held.append(c);
    // Emptied before the first announcement, so a client that is held during the loop goes into a
    // fresh list and is not lost.
    m_heldClients.clear();
    for (const QPointer<XmlStreamServerClient> &c : qAsConst(held)) {
        // One that ended while held is no longer in the list.
        if (!c || client(c->getId()) != c)
            continue;
        c->setEstablished(true);
        emit connectionEstablished(c->getId());
    }
}

void XmlStreamServer::setQuiesced(bool quiesced)
{
    m_quiesced = quiesced;
}

bool XmlStreamServer::isQuieseced() const
{
    return m_quiesced;
}

void XmlStreamServer::setQuantum(int quantum)
{
    // Kept for clients admitted later as well as applied to the present ones.
    m_quantum = quantum;
    for (XmlStreamServerClient *c : qAsConst(m_clients)) {
        if (c)
            c->setQuantum(quantum);
    }
}

void XmlStreamServer::setReplenishQuotas(bool replenish)
{
    m_replenishQuotas = replenish;
    if (!replenish)
        return;
    const QList<XmlStreamServerClient *> clients = m_clients;
    for (XmlStreamServerClient *c : clients) {
        if (c && client(c->getId()) == c && c->needsReplenishQuota())
            c->replenishQuota();
    }
}

bool XmlStreamServer::replenishQuotas() const
{
    return m_replenishQuotas;
}

void XmlStreamServer::acceptClient(ServerClientXmlStream *stream)
{
    if (!stream || !stream->stream())
        return;
    if (!m_acceptConnections || m_quiesced) {
        rejectClient(stream, CloseReasonRejectConnections);
        return;
    }
    if (m_quantum != 0)
        stream->stream()->setQuantum(m_quantum);
    // Ended clients keep their slot, so the size is always an unused number: after three
    // admissions and one end, the next client gets 3.
    const int id = m_clients.size();
    auto *record = new XmlStreamServerClient(this, id, stream, this);
    m_clients.append(record);
    // socketClosed takes this back by the same test, so the count relies on a client's type
    // staying the same.
    if (record->getClientType() != treeserverType)
        ++m_nonTreeserverClients;
    if (m_holdConnections) {
        // A held client is already in m_clients, so it can be sent messages and takes part in
        // broadcasts before it is announced.
        m_heldClients.append(record);
    } else {
        // Set before the signal, so that if a receiver ends the client at once, its end is
        // reported as that of an established one.
        record->setEstablished(true);
        emit connectionEstablished(id);
    }
    // Happens once per server, after connectionEstablished, and also when the first client is only
    // held.
    if (m_firstClientPending) {
        m_firstClientPending = false;
        emit firstClientConnected();
    }
}

void XmlStreamServer::rejectClient(ServerClientXmlStream *stream, const QString &reason)
{
    if (!stream)
        return;
    const QString type = stream->clientType();
    // The underlying stream is closed and scheduled for deletion here, so the caller must not go
    // on using it.
    if (XmlStream *s = stream->stream()) {
        s->close();
        s->deleteLater();
    }
    emit connectionClosed(-1, type, reason, false);
}

void XmlStreamServer::sendMessage(int id, const QString &message)
{
    XmlStreamServerClient *c = client(id);
    if (!c || !c->stream())
        return;
    // The client number takes the place of the descriptor: a command sent to client 3 is logged
    // with fd="3".
    m_log.writeToLog(message, id);
    c->writeClient(message);
}

void XmlStreamServer::broadcastMessage(const QString &message)
{
    m_log.writeToLog(message, -1);
    const QList<XmlStreamServerClient *> clients = m_clients;
    for (XmlStreamServerClient *c : clients) {
        // A receiver may end clients while the broadcast is under way.
        if (c && client(c->getId()) == c)
            c->writeClient(message);
    }
}

void XmlStreamServer::close(int id, const QString &reason)
{
    if (XmlStreamServerClient *c = client(id))
        c->close(reason);
}

void XmlStreamServer::dataReceived(int id, const QString &message)
{
    // Logged even while quiesced; only the signal is withheld.
    m_log.writeToLog(message, id);
    if (!m_quiesced)
        emit receiveMessage(id, message);
}

void XmlStreamServer::socketClosed(int id, const QString &reason)
{
    // A second report of the same end says nothing new.
    XmlStreamServerClient *record = client(id);
    if (!record)
        return;
    const QString type = record->getClientType();
    if (type != treeserverType)
        --m_nonTreeserverClients;
    // Cleared before the signal, so receivers already find the client gone, and a repeated report
    // stops at the test above.
    m_clients[id] = nullptr;
    m_heldClients.removeAll(record);
    const bool established = record->isEstablished();
    // Deferred, because the call can come from the record itself and because a loop over a copied
    // list may still ask this record for its number.
    record->deleteLater();
    if (!m_quiesced)
        emit connectionClosed(id, type, reason, established);
}

XmlStreamServerClient *XmlStreamServer::client(int id)
{
    return id >= 0 && id < m_clients.size() ? m_clients.at(id) : nullptr;
}

const XmlStreamServerClient *XmlStreamServer::client(int id) const
{
    return id >= 0 && id < m_clients.size() ? m_clients.at(id) : nullptr;
}

ServerClientXmlStream *XmlStreamServer::stream(int id)
{
    XmlStreamServerClient *c = client(id);
    return c ? c->stream() : nullptr;
}

QString XmlStreamServer::getClientType(int id) const
{
    const XmlStreamServerClient *c = client(id);
    // An ended client gives an empty string too, which is why connectionClosed carries the type
    // itself.
    return c ? c->getClientType() : QStringLiteral("");
}

QList<int> XmlStreamServer::getClients(const QString &type) const
{
    QList<int> ids;
    for (const XmlStreamServerClient *c : m_clients) {
        if (c && c->getClientType() == type)
            ids.append(c->getId());
    }
    return ids;
}

int XmlStreamServer::clientCount() const
{
    return m_clients.size();
}

int XmlStreamServer::firstClient() const
{
    return !m_clients.isEmpty() && m_clients.first() ? 0 : -1;
}

bool XmlStreamServer::hasNonTreeserverClient() const
{
    // Held clients count as well.
    return m_nonTreeserverClients > 0;
}

XmlLog &XmlStreamServer::trafficLog()
{
    return m_log;
}
