#pragma once

#include "common/streams/tcpauth.h"
#include "common/streams/xmlstreamserver.h"

#include <QHostAddress>

class MyTcpServer;

// An XmlStreamServer that listens on a TCP port. Each connection gets a
// stream that authenticates the client with the server's settings; only the
// authenticated ones are admitted. Connections that come while the server
// does not accept clients, or is quiet, are closed at once. In tls-psk mode
// every connection is refused (connectionClosed with -1 and
// TcpAuth::TlsPskUnavailable): there is no TLS transport here. The server
// deletes the streams it made once they end, unless a user has re-parented
// one to keep it.
class TcpXmlStreamServer : public XmlStreamServer
{
    Q_OBJECT

public:
    explicit TcpXmlStreamServer(const QString &name, QObject *parent = nullptr);
    ~TcpXmlStreamServer() override;

    void setAuth(const TcpAuth &auth);
    TcpAuth auth() const;

    // On every local address.
    bool listen(int port);
    int serverPort() const;
    QString errorString() const;

    // The name announced to clients in the handshake.
    void setLocalHostName(const QString &name);
    QString localHostName() const;
    // Given to the stream of each new connection.
    void setHandshakeTimeout(int msecs);

    QString getHostName(int id);
    QHostAddress getAddressOf(int id);

private slots:
    void newConnection();
    void serverClientAccepted();
    void serverClientRejected();
    void releaseStream();

private:
    friend class MyTcpServer;
    void refuseConnection(const QString &reason);

    QString m_localHostName;
    MyTcpServer *m_server;
    int m_handshakeTimeout;
};
