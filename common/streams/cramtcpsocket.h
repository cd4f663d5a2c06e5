#pragma once

#include <QByteArray>
#include <QTcpSocket>

class QTimer;

// A plain TCP socket that authenticates its peer with the challenge-response
// handshake before its user sees any data. The socket-level lines are
// simpler than those of the streams:
//   client: <client challenge>
//   server: H(server challenge, client challenge) <server challenge>
//   client: H(client challenge, server challenge)
// with the session cookie alone as the secret. authenticated() is emitted
// once the peer has proved itself; bytes that came with the last line are
// then already waiting in the socket (check bytesAvailable()). A failed
// handshake disconnects.
class CramTcpSocket : public QTcpSocket
{
    Q_OBJECT

public:
    enum Endpoint {
        Server = 0,
        Client = 1,
    };

    enum HandshakeState {
        ClientWaitingForAnswer = 0,
        ServerWaitingForChallenge = 1,
        ServerWaitingForResponse = 2,
        Authenticated = 3,
        Failed = 4,
    };

    // The longest handshake line accepted, line feed included.
    static constexpr int MaxLineLength = 256;

    explicit CramTcpSocket(QObject *parent = nullptr);
    ~CramTcpSocket() override;

    void setEndpoint(Endpoint endpoint);
    Endpoint endpoint() const;
    int handshakeState() const;

    void setSessionCookie(const QByteArray &cookie);
    QByteArray sessionCookie() const;
    // false: answers are not compared.
    void setUseSessionCookies(bool use);
    bool useSessionCookies() const;

    // Milliseconds the handshake may take from connection (client) or
    // from setEndpoint(Server); 0 or less: no limit.
    void setHandshakeTimeout(int msecs);

    bool checkServerResponse(const QByteArray &line);
    bool respondToClientChallenge(const QByteArray &line);
    bool checkClientResponse(const QByteArray &line);

signals:
    void authenticated();

protected:
    void emitAuthenticated();

private slots:
    void socketReadyRead();
    void startHandshake();
    void handshakeTimedOut();

private:
    void finishCheck(bool passed);
    void fail();
    void startTimer();

    Endpoint m_endpoint = Client;
    int m_state = ClientWaitingForAnswer;
    QByteArray m_sessionCookie;
    QByteArray m_serverChallenge;
    QByteArray m_clientChallenge;
    bool m_useSessionCookies = true;
    int m_handshakeTimeout = 30000;
    QTimer *m_timer;
};
