/*
 * Ties a QTcpSocket to the framed stream of the base class. open() stores the socket, links its
 * signals and makes it the device for both directions. Socket errors and disconnects then meet in
 * streamDisconnected(), which passes only the first on to the base until the stream reports
 * connected again.
 */
#include "tcpxmlstream.h"

#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

const QString TcpXmlStream::CloseReasonRemoteHostClosed =
    QStringLiteral("remote host closed the connection");
const QString TcpXmlStream::CloseReasonConnectionRefused =
    QStringLiteral("the server refused the connection");
const QString TcpXmlStream::CloseReasonHostNotFound =
    QStringLiteral("the host name / address was not found");
const QString TcpXmlStream::CloseReasonUnknownSocketError = QStringLiteral("unknown socket error");

TcpXmlStream::TcpXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
    // Rearms the report of a lost connection, so a stream that connects again can announce its
    // next loss too.
    connect(this, &XmlStream::connected, this, &TcpXmlStream::resetDisconnectedFlag);
}

TcpXmlStream::~TcpXmlStream()
{
    QTcpSocket *s = m_socket;
    // UnknownSocketError is what a socket returns before any error has occurred, so here it means
    // a healthy connection.
    if (s && s->state() == QAbstractSocket::ConnectedState
        && s->error() == QAbstractSocket::UnknownSocketError && QIODeviceXmlStream::isOpen()) {
        // Nobody may hear from a stream that is being destroyed.
        disconnect(s, nullptr, this, nullptr);
        close();
    }
    setDevices(nullptr, nullptr);
}

bool TcpXmlStream::open(QTcpSocket *socket)
{
    if (!socket)
        return false;
    m_socket = socket;
    // Unique connections keep a second open() with the same socket from doubling every signal.
    connect(socket, &QAbstractSocket::connected, this, &TcpXmlStream::streamConnected,
            Qt::UniqueConnection);
    connect(socket, &QAbstractSocket::disconnected, this, &TcpXmlStream::streamDisconnected,
            Qt::UniqueConnection);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpXmlStream::streamError,
            Qt::UniqueConnection);
    setDevices(socket, socket);
    // A socket that is already connected will not emit connected() again, so the step is made by
    // hand.
    if (socket->state() == QAbstractSocket::ConnectedState)
        streamConnected();
    return true;
}

bool TcpXmlStream::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->error() == QAbstractSocket::UnknownSocketError && QIODeviceXmlStream::isOpen();
}

QTcpSocket *TcpXmlStream::socket() const
{
    return m_socket;
}

// Only remembers the socket; linking signals and setting the devices is left to open().
void TcpXmlStream::setSocket(QTcpSocket *socket)
{
    m_socket = socket;
}

QString TcpXmlStream::peerName() const
{
    // An announced name that is empty but not null still takes precedence over the socket's name.
    if (!m_peerName.isNull())
        return m_peerName;
    const QString name = m_socket ? m_socket->peerName() : QString();
    return name.isNull() ? QStringLiteral("") : name;
}

QHostAddress TcpXmlStream::peerAddress() const
{
    return m_socket ? m_socket->peerAddress() : QHostAddress();
}

void TcpXmlStream::setPeerName(const QString &name)
{
    m_peerName = name;
}

void TcpXmlStream::setHandshakeTimeout(int msecs)
{
    m_handshakeTimeout = msecs;
}

int TcpXmlStream::handshakeTimeout() const
{
    return m_handshakeTimeout;
}

void TcpXmlStream::flush()
{
    if (m_socket)
        m_socket->flush();
}

void TcpXmlStream::setNoDelay(bool noDelay)
{
    if (!m_socket)
        return;
    const int fd = int(m_socket->socketDescriptor());
    // The descriptor is -1 while the socket has no native handle, and there is nothing to set the
    // option on.
    if (fd < 0)
        return;
    const int value = noDelay ? 1 : 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

// Corking is ignored for TCP streams.
void TcpXmlStream::setCork(bool)
{
}

QString TcpXmlStream::reasonForError(QAbstractSocket::SocketError error, const QTcpSocket *socket)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return CloseReasonConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
        return CloseReasonRemoteHostClosed;
    case QAbstractSocket::HostNotFoundError:
        return CloseReasonHostNotFound;
    default:
        return socket ? socket->errorString() : CloseReasonUnknownSocketError;
    }
}

void TcpXmlStream::streamError(QAbstractSocket::SocketError error)
{
    // The first reason stays: one set before the error, for instance by a failed handshake, tells
    // more than the socket error that follows.
    if (closeReason().isNull())
        setCloseReason(reasonForError(error, m_socket));
    // An error may come with or without a disconnected() signal, so the loss is reported from here
    // as well.
    streamDisconnected();
}

void TcpXmlStream::streamDisconnected()
{
    if (m_disconnected)
        return;
    // Set before the base is called, so a socket signal raised during that call returns at the
    // check above.
    m_disconnected = true;
    AbstractXmlStream::streamDisconnected();
}

void TcpXmlStream::resetDisconnectedFlag()
{
    m_disconnected = false;
}
