#pragma once

#include "common/streams/serverclientxmlstream.h"
#include "common/streams/tcpauth.h"
#include "common/streams/tcpxmlstream.h"

class QTcpSocket;

// The end of a TCP message stream that a server made for one accepted
// connection. Made by create(), which returns a stream that authenticates
// the client: accepted() once it has, rejected() when it has not (the owner
// then deletes the stream, which ends the connection).
class TcpServerClientXmlStream : public TcpXmlStream, public ServerClientXmlStream
{
    Q_OBJECT

public:
    static const QString CloseReasonServerBadClientResponse;
    static const QString CloseReasonServerJunkFromClient;

    // Never null; socket becomes the stream's device once the client has
    // proved itself.
    static TcpServerClientXmlStream *create(const TcpAuth &auth, const QString &name,
                                            QTcpSocket *socket, QObject *parent = nullptr);

    explicit TcpServerClientXmlStream(const QString &name, QObject *parent = nullptr);
    ~TcpServerClientXmlStream() override;

    void setAuth(const TcpAuth &auth);
    // The cookie is cleared once the client's response has been checked.
    TcpAuth auth() const;

    // What the server announces in the handshake.
    void setLocalHostName(const QString &name);
    QString localHostName() const;

signals:
    void accepted();
    void rejected();

protected:
    TcpAuth &authRef();

private:
    TcpAuth m_auth;
    QString m_localHostName;
};
