/*
 * Holds what a dialling stream needs before and during its handshake: authentication settings,
 * announced names and the port. create() picks the concrete class, which supplies the actual
 * connecting; the address queries here go through the socket of the TcpXmlStream base and give
 * empty answers while there is none.
 */
#include "tcpclientxmlstream.h"

#include "common/streams/cramtcpclientxmlstream.h"

#include <QNetworkProxy>
#include <QTcpSocket>

TcpClientXmlStream *TcpClientXmlStream::create(const TcpAuth &auth, const QString &name,
                                               QObject *parent)
{
    auto *stream = new CramTcpClientXmlStream(name, parent);
    // The constructor does not take the settings, so they must be in place before the caller can
    // connect.
    stream->setAuth(auth);
    return stream;
}

TcpClientXmlStream::TcpClientXmlStream(const QString &name, QObject *parent)
    : TcpXmlStream(name, parent)
    , ClientXmlStream(this)
    , m_clientType(QStringLiteral(""))
    , m_localHostName(QStringLiteral(""))
{
}

TcpClientXmlStream::~TcpClientXmlStream()
{
    // Before the orderly close of the base: what that close logs must not be
    // sent on this stream any more.
    setRemoteLogging(false);
}

void TcpClientXmlStream::setAuth(const TcpAuth &auth)
{
    m_auth = auth;
}

TcpAuth TcpClientXmlStream::auth() const
{
    return m_auth;
}

void TcpClientXmlStream::setLocalHostName(const QString &name)
{
    m_localHostName = name;
}

QString TcpClientXmlStream::localHostName() const
{
    return m_localHostName;
}

void TcpClientXmlStream::setClientType(const QString &type)
{
    m_clientType = type;
}

QString TcpClientXmlStream::clientType() const
{
    return m_clientType;
}

QHostAddress TcpClientXmlStream::localAddress() const
{
    return socket() ? socket()->localAddress() : QHostAddress();
}

QString TcpClientXmlStream::getHost() const
{
    return socket() ? socket()->peerName() : QStringLiteral("");
}

bool TcpClientXmlStream::ignoresProxy() const
{
    // Without a socket the answer is false, even if no proxy would be used later.
    return socket() && socket()->proxy().type() == QNetworkProxy::NoProxy;
}

bool TcpClientXmlStream::connectToHost(const QHostAddress &address, unsigned short port)
{
    // Forwards to the virtual overload, so a subclass implements connecting once, for text hosts.
    return connectToHost(address.toString(), port);
}

unsigned short TcpClientXmlStream::port() const
{
    return m_port;
}

void TcpClientXmlStream::setPort(unsigned short port)
{
    m_port = port;
}
