/*
 * Wraps each incoming connection in a CramTcpSocket that carries this server's cookie, mode and
 * time-out, and offers it through nextPendingConnection() once the socket reports authenticated.
 * Settings are handed over on arrival, so a later change reaches only new connections.
 */
#include "cramtcpserver.h"

#include "cramtcpsocket.h"

#include <unistd.h>

CramTcpServer::CramTcpServer(QObject *parent)
    : QTcpServer(parent)
{
}

CramTcpServer::~CramTcpServer() = default;

void CramTcpServer::setSessionCookie(const QByteArray &cookie)
{
    m_sessionCookie = cookie;
}

QByteArray CramTcpServer::sessionCookie() const
{
    return m_sessionCookie;
}

void CramTcpServer::setUseSessionCookies(bool use)
{
    m_useSessionCookies = use;
}

bool CramTcpServer::useSessionCookies() const
{
    return m_useSessionCookies;
}

void CramTcpServer::setHandshakeTimeout(int msecs)
{
    m_handshakeTimeout = msecs;
}

void CramTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new CramTcpSocket(this);
    // Configured before it receives the descriptor, so it does not hold a live connection with
    // default settings.
    socket->setHandshakeTimeout(m_handshakeTimeout);
    socket->setEndpoint(CramTcpSocket::Server);
    socket->setUseSessionCookies(m_useSessionCookies);
    socket->setSessionCookie(m_sessionCookie);
    if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    // One loss may raise both signals; a second deleteLater() does no harm.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    connect(socket, &CramTcpSocket::authenticated, this, &CramTcpServer::connectionAuthenticated);
}

void CramTcpServer::connectionAuthenticated()
{
    auto *socket = qobject_cast<CramTcpSocket *>(sender());
    if (!socket)
        return;
    // Queued before the signal, so that a handler calling nextPendingConnection() finds it.
    addPendingConnection(socket);
    emit newConnection();
}
