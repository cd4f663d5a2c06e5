/*
 * Stamps outgoing messages with this connector's id, hands them to the pipe, and sorts what comes
 * back into signals by name and receiver. initPipe has to run before anything can be sent; without
 * a pipe, or without a connected portal, the send functions return at once. The portal is simply
 * the QObject parent, so there is no second pointer to keep in step.
 */
#include "common/remote/remoteconnector.h"

#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/remote/remoteportal.h"
#include "common/streams/logger.h"

RemoteConnector::RemoteConnector(RemotePortal *portal)
    : QObject(portal)
{
}

RemoteConnector::~RemoteConnector() = default;

void RemoteConnector::setPortal(RemotePortal *portal)
{
    // This also moves ownership: the new portal deletes the connector along with its other
    // children.
    setParent(portal);
}

RemotePortal *RemoteConnector::portal() const
{
    // Also null while the parent's QObject destructor deletes its children, since the cast no
    // longer finds a RemotePortal by then; the send functions test for it.
    return qobject_cast<RemotePortal *>(parent());
}

void RemoteConnector::initPipe(MessagePipe *pipe)
{
    if (pipe) {
        mPipe = pipe;
    } else {
        mPipe = new MessagePipe(this);
        mPipe->setDebugLogFile(Logger::logFileName("REMOTE_DEBUG_LOG", QStringLiteral("remote"), QString()));
    }
    connect(mPipe, &MessagePipe::ready, this, &RemoteConnector::messageReady);
    connect(mPipe, &MessagePipe::disconnected, this, &RemoteConnector::disconnected);
    connect(mPipe, &MessagePipe::answered, this, &RemoteConnector::answered);
}

MessagePipe *RemoteConnector::pipe() const
{
    return mPipe.data();
}

ClientMessage RemoteConnector::sendAndReceive(const ClientMessage &message, int timeoutMs)
{
    RemotePortal *p = portal();
    if (!mPipe || !p || !p->isConnected())
        return ClientMessage();
    ClientMessage copy = message;
    copy.insert(MessagePipe::RECEIVER_ID, id());
    return mPipe->sendAndReceive(copy, timeoutMs);
}

int RemoteConnector::sendRequest(const ClientMessage &message)
{
    RemotePortal *p = portal();
    if (!mPipe || !p || !p->isConnected())
        return -1;
    ClientMessage copy = message;
    copy.insert(MessagePipe::RECEIVER_ID, id());
    return mPipe->sendRequest(copy);
}

void RemoteConnector::dropRequest(int commandId)
{
    if (mPipe)
        mPipe->dropRequest(commandId);
}

QString RemoteConnector::closeReason() const
{
    // A reason that came in a "disconnected" message wins over the pipe's own.
    if (!mCloseReason.isEmpty())
        return mCloseReason;
    return mPipe ? mPipe->closeReason() : QString();
}

int RemoteConnector::id() const
{
    return 1;
}

Terminal *RemoteConnector::terminal() const
{
    return nullptr;
}

void RemoteConnector::setShouldProxyThroughLoginNode(bool)
{
}

void RemoteConnector::messageReady(const ClientMessage &message)
{
    const QString name = message.name();
    if (name == QLatin1String("hand shake")) {
        emit handshake(message);
        return;
    }
    const int receiver = message.value(MessagePipe::RECEIVER_ID).toInt();
    // A disconnect ends its receiver and the connectors with higher ids: receiver 1 ends ids 1 and
    // 2, receiver 2 leaves id 1 alone. A receiver that is no number reads as 0 and so ends id 1
    // too.
    if (name == QLatin1String(RCMD_DISCONNECTED) && id() >= receiver) {
        // Stored before the signal, so that a slot asking for closeReason() already gets it.
        mCloseReason = message.value(QStringLiteral("close reason")).toString();
        emit disconnected();
    }
    // There is no return after the disconnect above: one addressed to this very id is emitted as
    // message() as well.
    if (receiver == id())
        emit this->message(message);
}
