#pragma once

#include "common/streams/tcpclientxmlstream.h"

#include <QByteArray>

class MyTcpSocket;
class QTimer;

// The client end of the challenge-response handshake (see cramhandshake_p.h
// for the wire form). The stream opens, and emits connected(), when the
// first bytes after the server's answer arrive; bytes that came with the
// answer are delivered, not lost.
//
// On a failed handshake the close reason says why, the loss is reported once
// and the connection is dropped.
class CramTcpClientXmlStream : public TcpClientXmlStream
{
    Q_OBJECT

public:
    static const QString CloseReasonClientBadServerResponse;
    static const QString CloseReasonClientTimedOut;
    static const QString CloseReasonClientOversizedLine;
    static const QString CloseReasonClientNoCookie;

    explicit CramTcpClientXmlStream(const QString &name, QObject *parent = nullptr);
    ~CramTcpClientXmlStream() override;

    using TcpClientXmlStream::connectToHost;
    // Refused (false, with the reason recorded and the loss reported) in
    // tls-psk mode and in a checking mode without a cookie.
    bool connectToHost(const QString &host, unsigned short port) override;
    // Drops the connection and clears the socket's error, so that a later
    // connection starts clean.
    void abort() override;

protected:
    void startHandshake(QTcpSocket *socket);
    bool checkServerResponse(QTcpSocket *socket, const QString &line);
    void firstMessage(const QByteArray &bytes);

protected slots:
    void startHandshake();
    void socketReadyRead();
    void socketReadyReadFirstMessage();
    void resetHandshake();

private slots:
    void handshakeTimedOut();

private:
    void linkHandshakeSignals();
    void failHandshake(const QString &reason);
    void refuse(const QString &reason);

    QString m_clientChallenge;
    QByteArray m_buffer;
    MyTcpSocket *m_socket;
    QTimer *m_timer;
};
