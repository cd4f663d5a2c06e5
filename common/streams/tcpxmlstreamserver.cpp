#include "tcpxmlstreamserver.h"

#include "common/streams/tcpserverclientxmlstream.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

// The listening socket: holds the authentication settings and turns
// connections away before any handshake when they cannot be served.
class MyTcpServer : public QTcpServer
{
public:
    explicit MyTcpServer(TcpXmlStreamServer *owner)
        : QTcpServer(owner)
        , m_owner(owner)
    {
    }

    TcpAuth auth;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (auth.mode() == TcpAuth::TlsPsk) {
            ::close(int(descriptor));
            qWarning("%s", qUtf8Printable(TcpAuth::TlsPskUnavailable));
            m_owner->refuseConnection(TcpAuth::TlsPskUnavailable);
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                         QIODevice::ReadWrite)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        addPendingConnection(socket);
    }

private:
    TcpXmlStreamServer *m_owner;
};

TcpXmlStreamServer::TcpXmlStreamServer(const QString &name, QObject *parent)
    : XmlStreamServer(name, parent)
    , m_localHostName(QStringLiteral(""))
    , m_server(new MyTcpServer(this))
    , m_handshakeTimeout(TcpXmlStream::DefaultHandshakeTimeout)
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpXmlStreamServer::newConnection);
}

TcpXmlStreamServer::~TcpXmlStreamServer()
{
    setAcceptConnections(false);
    m_server->close();
    // Streams still authenticating must not reach this half-destroyed server.
    const QList<TcpServerClientXmlStream *> streams =
        findChildren<TcpServerClientXmlStream *>(QString(), Qt::FindDirectChildrenOnly);
    for (TcpServerClientXmlStream *s : streams)
        disconnect(s, nullptr, this, nullptr);
}

void TcpXmlStreamServer::setAuth(const TcpAuth &auth)
{
    m_server->auth = auth;
}

TcpAuth TcpXmlStreamServer::auth() const
{
    return m_server->auth;
}

bool TcpXmlStreamServer::listen(int port)
{
    if (port < 0 || port > 65535)
        return false;
    if (!m_server->listen(QHostAddress::Any, quint16(port)))
        return false;
    // Qt listens with a queue of 50; the back ends of a large job connect in
    // bursts, and a connection that finds the queue full waits a second or
    // more before it tries again. Listening again only lengthens the queue.
    ::listen(int(m_server->socketDescriptor()), SOMAXCONN);
    return true;
}

int TcpXmlStreamServer::serverPort() const
{
    return m_server->serverPort();
}

QString TcpXmlStreamServer::errorString() const
{
    return m_server->errorString();
}

void TcpXmlStreamServer::setLocalHostName(const QString &name)
{
    m_localHostName = name;
}

QString TcpXmlStreamServer::localHostName() const
{
    return m_localHostName;
}

void TcpXmlStreamServer::setHandshakeTimeout(int msecs)
{
    m_handshakeTimeout = msecs;
}

QString TcpXmlStreamServer::getHostName(int id)
{
    ServerClientXmlStream *s = stream(id);
    auto *tcp = s ? qobject_cast<TcpXmlStream *>(s->stream()) : nullptr;
    return tcp ? tcp->peerName() : QStringLiteral("");
}

QHostAddress TcpXmlStreamServer::getAddressOf(int id)
{
    ServerClientXmlStream *s = stream(id);
    auto *tcp = s ? qobject_cast<TcpXmlStream *>(s->stream()) : nullptr;
    return tcp ? tcp->peerAddress() : QHostAddress();
}

void TcpXmlStreamServer::newConnection()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        if (!isAcceptConnections() || isQuieseced()) {
            socket->close();
            socket->deleteLater();
            continue;
        }
        TcpServerClientXmlStream *stream =
            TcpServerClientXmlStream::create(m_server->auth, trafficLog().suiteName(), socket, this);
        stream->setLocalHostName(m_localHostName);
        stream->setHandshakeTimeout(m_handshakeTimeout);
        socket->setParent(stream);
        connect(stream, &TcpServerClientXmlStream::accepted, this,
                &TcpXmlStreamServer::serverClientAccepted);
        connect(stream, &TcpServerClientXmlStream::rejected, this,
                &TcpXmlStreamServer::serverClientRejected);
    }
}

void TcpXmlStreamServer::serverClientAccepted()
{
    auto *stream = qobject_cast<TcpServerClientXmlStream *>(sender());
    if (!stream)
        return;
    acceptClient(stream);
    // After the client record has heard of the end.
    connect(stream, &XmlStream::disconnected, this, &TcpXmlStreamServer::releaseStream);
    connect(stream, &XmlStream::disconnectedEarly, this, &TcpXmlStreamServer::releaseStream);
}

// A stream that has ended is deleted, with its socket, unless its user has
// taken it over (made it the child of another object): a server that serves
// many short clients must not keep every one of them.
void TcpXmlStreamServer::releaseStream()
{
    QObject *stream = sender();
    if (stream && stream->parent() == this)
        stream->deleteLater();
}

void TcpXmlStreamServer::serverClientRejected()
{
    if (auto *stream = qobject_cast<TcpServerClientXmlStream *>(sender()))
        rejectClient(stream, stream->closeReason());
}

void TcpXmlStreamServer::refuseConnection(const QString &reason)
{
    emit connectionClosed(-1, QString(), reason, false);
}
