#pragma once

#include "common/streams/clientxmlstream.h"
#include "common/streams/tcpauth.h"
#include "common/streams/tcpxmlstream.h"

class QObject;

// The end of a TCP message stream that dials out to a listening peer. Made by
// create(), which returns a stream that authenticates the server before any
// message passes.
class TcpClientXmlStream : public TcpXmlStream, public ClientXmlStream
{
    Q_OBJECT

public:
    // Never null. A tls-psk stream is refused: it never connects, and
    // connectToHost() returns false with TcpAuth::TlsPskUnavailable as the
    // close reason.
    static TcpClientXmlStream *create(const TcpAuth &auth, const QString &name,
                                      QObject *parent = nullptr);

    explicit TcpClientXmlStream(const QString &name, QObject *parent = nullptr);
    ~TcpClientXmlStream() override;

    void setAuth(const TcpAuth &auth);
    TcpAuth auth() const;

    // What the client announces in the handshake. The client type here is
    // the stream's own, apart from that of the ClientXmlStream base.
    void setLocalHostName(const QString &name);
    QString localHostName() const;
    void setClientType(const QString &type);
    QString clientType() const;

    QHostAddress localAddress() const;
    QString getHost() const;
    bool ignoresProxy() const;

    bool connectToHost(const QHostAddress &address, unsigned short port);
    // Returns at once; the outcome arrives through signals. False when the
    // stream refuses to connect at all.
    virtual bool connectToHost(const QString &host, unsigned short port) = 0;
    virtual void abort() = 0;

signals:
    // The TCP connection is up; authentication has not happened yet.
    void socketConnected();

protected:
    unsigned short port() const;
    void setPort(unsigned short port);

private:
    TcpAuth m_auth;
    QString m_clientType;
    QString m_localHostName;
    unsigned short m_port = 0;
};
