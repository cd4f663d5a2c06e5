#pragma once

#include "common/streams/qiodevicexmlstream.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QPointer>

class QTcpSocket;

// Framed messages over a TCP connection: binds a socket to the framing layer,
// turns socket errors into close reasons and reports a lost connection once,
// however many error and disconnect signals the socket gives.
//
// Streams are made by the factories of the client and server-client
// subclasses, which authenticate the peer before the socket becomes the
// stream's device.
class TcpXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    static const QString CloseReasonRemoteHostClosed;
    static const QString CloseReasonConnectionRefused;
    static const QString CloseReasonHostNotFound;
    static const QString CloseReasonUnknownSocketError;

    // How long an authentication handshake may take, by default.
    static constexpr int DefaultHandshakeTimeout = 30000;

    explicit TcpXmlStream(const QString &name, QObject *parent = nullptr);
    // Closes a healthy open connection in the orderly way.
    ~TcpXmlStream() override;

    // Makes the socket the stream's device and links its signals.
    bool open(QTcpSocket *socket);

    bool isOpen() const override;

    // The name the peer announced in the handshake, else the socket's own
    // peer name, else empty.
    QString peerName() const;
    QHostAddress peerAddress() const;
    void setPeerName(const QString &name);

    // Milliseconds an authentication handshake may take before it fails.
    void setHandshakeTimeout(int msecs);
    int handshakeTimeout() const;

public slots:
    void flush() override;

protected:
    // The connection's socket, also before it becomes the stream's device.
    QTcpSocket *socket() const;
    void setSocket(QTcpSocket *socket);

    void setNoDelay(bool noDelay) override;
    void setCork(bool cork) override;

    // The close reason for a socket error.
    static QString reasonForError(QAbstractSocket::SocketError error, const QTcpSocket *socket);

protected slots:
    void streamError(QAbstractSocket::SocketError error);
    void streamDisconnected();
    void resetDisconnectedFlag();

private:
    QPointer<QTcpSocket> m_socket;
    QString m_peerName;
    bool m_disconnected = false;
    int m_handshakeTimeout = DefaultHandshakeTimeout;
};
