/*
 * Keeps the authentication settings and announced host name of a connection that a server
 * accepted. create() builds the concrete stream around the socket and hands it the settings, which
 * the subclass reaches through authRef().
 */
#include "tcpserverclientxmlstream.h"

#include "common/streams/cramtcpserverclientxmlstream.h"

const QString TcpServerClientXmlStream::CloseReasonServerBadClientResponse =
    QStringLiteral("server failed to authenticate client: bad client response");
const QString TcpServerClientXmlStream::CloseReasonServerJunkFromClient =
    QStringLiteral("server failed to authenticate client: junk from client during authentication");

TcpServerClientXmlStream *TcpServerClientXmlStream::create(const TcpAuth &auth, const QString &name,
                                                           QTcpSocket *socket, QObject *parent)
{
    auto *stream = new CramTcpServerClientXmlStream(name, socket, parent);
    // Until this call the stream has the default settings, cram-port with an empty cookie, so the
    // subclass constructor cannot rely on the cookie.
    stream->setAuth(auth);
    return stream;
}

TcpServerClientXmlStream::TcpServerClientXmlStream(const QString &name, QObject *parent)
    : TcpXmlStream(name, parent)
    , ServerClientXmlStream(this)
    , m_localHostName(QStringLiteral(""))
{
}

TcpServerClientXmlStream::~TcpServerClientXmlStream() = default;

void TcpServerClientXmlStream::setAuth(const TcpAuth &auth)
{
    m_auth = auth;
}

TcpAuth TcpServerClientXmlStream::auth() const
{
    return m_auth;
}

// Gives access to the stored object itself; clearing the cookie on the copy from auth() would
// leave the secret here.
TcpAuth &TcpServerClientXmlStream::authRef()
{
    return m_auth;
}

void TcpServerClientXmlStream::setLocalHostName(const QString &name)
{
    m_localHostName = name;
}

QString TcpServerClientXmlStream::localHostName() const
{
    return m_localHostName;
}
