#pragma once

#include "common/streams/tcpserverclientxmlstream.h"

#include <QByteArray>

class QTimer;

// The server end of the challenge-response handshake (see cramhandshake_p.h
// for the wire form). Answers the client's challenge, checks its response,
// then opens on the socket and emits accepted() before it delivers the
// client's first bytes. Every failure (wrong response, junk or an oversized
// line, silence past the time-out, a vanished client, tls-psk, no cookie)
// records the reason, reports the loss once and emits rejected().
class CramTcpServerClientXmlStream : public TcpServerClientXmlStream
{
    Q_OBJECT

public:
    static const QString CloseReasonServerTimedOut;
    static const QString CloseReasonServerOversizedLine;
    static const QString CloseReasonServerNoCookie;

    enum HandshakeState {
        WaitingForChallenge = 0,
        WaitingForResponse = 1,
        Authenticated = 2,
        BadResponse = 3,
        JunkFromClient = 4,
    };

    CramTcpServerClientXmlStream(const QString &name, QTcpSocket *socket, QObject *parent = nullptr);
    ~CramTcpServerClientXmlStream() override;

    int handshakeState() const;

protected:
    bool respondToClientChallenge(QTcpSocket *socket, const QString &line);
    bool checkClientResponse(QTcpSocket *socket, const QString &line);

private slots:
    void socketReadyRead();
    void armHandshake();
    void handshakeTimedOut();
    void handshakeSocketLost();
    void handshakeSocketError(QAbstractSocket::SocketError error);

private:
    void failHandshake(int state, const QString &reason);

    QByteArray m_buffer;
    QString m_clientChallenge;
    QString m_serverChallenge;
    int m_state = WaitingForChallenge;
    QTimer *m_timer;
};
