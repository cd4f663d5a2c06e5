#pragma once

#include "common/portal/clientmessage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class MessagePipe;
class RemotePortal;
class Terminal;

// How a remote portal reaches its daemon: owns (or shares, for a tunnel)
// the message pipe to one daemon, routes what arrives on it and hides how
// the link is made. Every connector on a shared pipe hears every message
// and keeps those addressed to its own id:
//   "hand shake"                      -> handshake(), whatever its receiver
//   "disconnected", receiver <= id()  -> disconnected() (and close reason)
//   receiver == id()                  -> message()
class RemoteConnector : public QObject
{
    Q_OBJECT

public:
    enum HostFormat {
        // A short description of the connection, shown while connecting.
        Description = 0,
        // The hosts from here to the daemon joined with " -> ".
        Chain = 1
    };

    explicit RemoteConnector(RemotePortal *portal = nullptr);
    ~RemoteConnector() override;

    void setPortal(RemotePortal *portal);
    RemotePortal *portal() const;

    // Uses the given pipe (shared with the connector tunnelled through), or
    // makes one of our own when null.
    void initPipe(MessagePipe *pipe = nullptr);
    MessagePipe *pipe() const;

    // Sends only while the portal is connected; an empty message otherwise
    // and whenever no answer came in time.
    ClientMessage sendAndReceive(const ClientMessage &message, int timeoutMs);
    // Sends without waiting, on the same terms; the request's number, or -1
    // when nothing was sent. Its answer comes through answered().
    int sendRequest(const ClientMessage &message);
    // A later answer to that request is dropped.
    void dropRequest(int commandId);
    QString closeReason() const;

    virtual int id() const;
    virtual QStringList paramsAsList() const = 0;
    virtual QString hostInfo(HostFormat format) const = 0;
    // The pseudo-terminal the link's prompts and messages go to; null for
    // a link without one.
    virtual Terminal *terminal() const;
    // Only a link made by ssh can reach its last hops through the login
    // node; the others ignore it.
    virtual void setShouldProxyThroughLoginNode(bool proxy);
    // When synchronous, tells whether the link process started.
    virtual bool start(bool synchronous) = 0;
    virtual void finish() = 0;

signals:
    void message(const ClientMessage &message);
    void handshake(const ClientMessage &message);
    void disconnected();
    // An answer to a request of sendRequest (on a shared pipe, of any
    // connector on it: the number tells whose).
    void answered(int commandId, const ClientMessage &answer);

public slots:
    void messageReady(const ClientMessage &message);

private:
    // Guarded: a shared pipe goes with the connector that made it.
    QPointer<MessagePipe> mPipe;
    QString mCloseReason;
};
