#pragma once

#include "common/streams/xmllog.h"

#include <QList>
#include <QObject>
#include <QString>

class ServerClientXmlStream;
class XmlStreamServerClient;

// The clients of one listening end, whatever the transport: numbers them
// from 0 in order of admission (a number is never reused), admits, holds or
// turns them away, passes their messages on tagged with their number, sends
// to one or all, grants them credit and reports each client's end once.
// Every message sent or received goes to the server's traffic log with the
// client number (-1 for a broadcast).
class XmlStreamServer : public QObject
{
    Q_OBJECT

public:
    static const QString CloseReasonRejectConnections;

    explicit XmlStreamServer(const QString &name, QObject *parent = nullptr);
    ~XmlStreamServer() override;

    void setAcceptConnections(bool accept);
    bool isAcceptConnections() const;
    // While on, admitted clients are not announced; switching it off
    // announces them in order of admission.
    void setHoldConnections(bool hold);
    // A quiet server refuses clients, passes no messages on and reports no
    // ends; existing clients stay.
    void setQuiesced(bool quiesced);
    bool isQuieseced() const;
    // Set on every client's stream; 0 leaves the stream's own.
    void setQuantum(int quantum);
    // While off, requests for credit wait; switching it on grants them.
    void setReplenishQuotas(bool replenish);
    bool replenishQuotas() const;

    void acceptClient(ServerClientXmlStream *stream);
    void rejectClient(ServerClientXmlStream *stream, const QString &reason);

    void sendMessage(int id, const QString &message);
    void broadcastMessage(const QString &message);
    void close(int id, const QString &reason);

    // Called by the client records.
    void dataReceived(int id, const QString &message);
    void socketClosed(int id, const QString &reason);

    // Null for a closed client or a number never given.
    XmlStreamServerClient *client(int id);
    const XmlStreamServerClient *client(int id) const;
    ServerClientXmlStream *stream(int id);
    QString getClientType(int id) const;
    QList<int> getClients(const QString &type) const;
    // Every client ever admitted, closed ones included.
    int clientCount() const;
    // 0, or -1 when there has been no client or client 0 has ended.
    int firstClient() const;
    bool hasNonTreeserverClient() const;

    XmlLog &trafficLog();

signals:
    void receiveMessage(int id, QString message);
    void connectionEstablished(int id);
    // id -1: a client turned away before it got a number.
    void connectionClosed(int id, QString clientType, QString reason, bool established);
    void firstClientConnected();

private:
    XmlLog m_log;
    QList<XmlStreamServerClient *> m_clients;
    QList<XmlStreamServerClient *> m_heldClients;
    int m_quantum = 0;
    bool m_acceptConnections = false;
    bool m_holdConnections = false;
    bool m_quiesced = false;
    bool m_replenishQuotas = true;
    int m_nonTreeserverClients = 0;
    bool m_firstClientPending = true;
};
