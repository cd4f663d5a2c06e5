#pragma once

#include <QByteArray>
#include <QTcpServer>

// A TCP server whose connections are offered to its users only once the
// client has passed the socket-level handshake (see CramTcpSocket). Every
// handed-out socket deletes itself when its connection ends.
//
// QTcpServer also signals newConnection() when a connection merely arrives;
// at that point nextPendingConnection() gives null until it is
// authenticated.
class CramTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit CramTcpServer(QObject *parent = nullptr);
    ~CramTcpServer() override;

    void setSessionCookie(const QByteArray &cookie);
    QByteArray sessionCookie() const;
    void setUseSessionCookies(bool use);
    bool useSessionCookies() const;
    // Handed to each connection's socket; 0 or less: no limit.
    void setHandshakeTimeout(int msecs);

protected:
    void incomingConnection(qintptr descriptor) override;

private slots:
    void connectionAuthenticated();

private:
    QByteArray m_sessionCookie;
    bool m_useSessionCookies = true;
    int m_handshakeTimeout = 30000;
};
