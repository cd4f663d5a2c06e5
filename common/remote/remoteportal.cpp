#include "common/remote/remoteportal.h"

#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/protocol/exception.h"
#include "common/remote/remotepasswordprompt.h"
#include "common/remote/tunnelconnector.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QDataStream>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QString kHandShake = QStringLiteral("hand shake");
const QString kDaemonName = QStringLiteral("kiv-remoted");

// Error codes of a link lost after initialisation.
constexpr int NoAnswerCode = 18001;
constexpr int DisconnectedCode = 18002;

RemotePortal::SshConnectorFactory &sshConnectorFactory()
{
    static RemotePortal::SshConnectorFactory factory;
    return factory;
}

// Stands in for the ssh connector when none was installed (a program or a
// test without the connection folder): it keeps the route's texts, and every
// start fails through the portal's usual connection error.
class NoSshConnector : public RemoteConnector
{
public:
    NoSshConnector(const RemoteParams::Ssh &params, RemotePortal *portal)
        : RemoteConnector(portal),
          mParams(params)
    {
    }

    QStringList paramsAsList() const override { return mParams.asList(); }
    QString hostInfo(HostFormat) const override { return mParams.hostnames; }
    bool start(bool) override
    {
        if (RemotePortal *p = portal())
            p->queueConnectionFailedError(
                RemotePortal::tr("Cannot connect to %1: this program has no SSH connector.")
                    .arg(mParams.hostnames),
                RemotePortal::PriorityProcessError);
        return false;
    }
    void finish() override {}

private:
    RemoteParams::Ssh mParams;
};

} // namespace

void RemotePortal::setSshConnectorFactory(SshConnectorFactory factory)
{
    sshConnectorFactory() = std::move(factory);
}

RemotePortal::RemotePortal(const QString &hostnames, const QString &remoteInstallPath,
                           const QString &privateKeyPath, const QString &userScript,
                           const QStringList &sshArguments)
    : mKeepAliveTimer(this)
{
    RemoteParams::Ssh params;
    params.hostnames = hostnames;
    params.remoteInstallPath = remoteInstallPath;
    params.privateKeyPath = privateKeyPath;
    params.userScript = userScript;
    params.sshArguments = sshArguments;
    const SshConnectorFactory &factory = sshConnectorFactory();
    RemoteConnector *connector = factory ? factory(params, this) : nullptr;
    init(connector ? connector : new NoSshConnector(params, this));
    mKivPath = remoteInstallPath;
}

RemotePortal::RemotePortal(RemoteConnector *connector)
    : mKeepAliveTimer(this)
{
    connector->setPortal(this);
    init(connector);
}

void RemotePortal::init(RemoteConnector *connector)
{
    mConnector = connector;
    mKeepAliveInterval = 0;
    mQueuedErrorPriority = PriorityNone;
    mStarted = mConnected = mShuttingDown = mConnectionLost = false;
    connect(mConnector, &RemoteConnector::message, this, &RemotePortal::emitMessage);
    connect(mConnector, &RemoteConnector::disconnected, this, &RemotePortal::onDisconnected);
    // The standard proxies must exist before anyone else hears of success.
    connect(this, &RemotePortal::connectionSucceeded, this, &RemotePortal::initObjects,
            Qt::DirectConnection);
    connect(&mKeepAliveTimer, &QTimer::timeout, this, &RemotePortal::sendKeepAlivePacket);
    connect(mConnector, &RemoteConnector::answered, this, &RemotePortal::keepAliveAnswered);
    mPasswordPrompt = new RemotePasswordPrompt(this);
    connect(mPasswordPrompt, &RemotePasswordPrompt::answered, this,
            &RemotePortal::askPassFinished);
}

RemotePortal::~RemotePortal()
{
    mShuttingDown = true;
    mKeepAliveTimer.stop();
    // The service proxies go first, while the portal is whole: their Impls
    // on the remote host are destroyed through it.
    cleanupObjects();
    try {
        sendSync(ClientMessage(QLatin1String(RCMD_QUIT)), nullptr, QuitTimeoutMs);
    } catch (Exception *e) {
        delete e;
    }
    mConnector->finish();
}

void RemotePortal::start()
{
    if (!mStarted) {
        mHandshakeConnection = connect(mConnector, &RemoteConnector::handshake, this,
                [this](const ClientMessage &m) {
                    // Nothing may be thrown back into the event loop: an
                    // error answer to "init" ends the connection here.
                    try {
                        initDaemon(m, false);
                    } catch (Exception *e) {
                        std::unique_ptr<Exception> owned(e);
                        emit reportException(owned.get());
                        notifyConnectionLost();
                    }
                });
        mConnector->setShouldProxyThroughLoginNode(mProxyThroughLogin);
        mConnector->start(false);
    } else if (mConnected) {
        emit connectionSucceeded();
    } else {
        emit connectionFailed(tr("The remote connection to %1 was lost. This could be caused by "
                                 "a network issue, or termination by a batch system.")
                                  .arg(getRemoteHost()));
    }
}

QPair<RemotePortal::StartStatus, QString> RemotePortal::startSync()
{
    if (!mStarted && !mConnector->start(true))
        return qMakePair(StartConnectorFailed, QString());
    ClientMessage handshake;
    if (MessagePipe *pipe = mConnector->pipe()) {
        const ClientMessagePredicate isHandshake{ClientMessage(kHandShake)};
        handshake = pipe->waitForX(isHandshake, HandshakeTimeoutMs, isHandshake);
    }
    return initDaemon(handshake, true);
}

ClientMessage RemotePortal::sendSync(const ClientMessage &message, bool *timeout, int timeoutMs)
{
    if (mConnectionLost) {
        if (timeout)
            *timeout = false;
        return ClientMessage();
    }
    // A daemon that no longer answers must not hold up the shutdown.
    if (mShuttingDown && (timeoutMs < 0 || timeoutMs > QuitTimeoutMs))
        timeoutMs = QuitTimeoutMs;
    const ClientMessage reply = mConnector->sendAndReceive(message, timeoutMs);
    if (timeout)
        *timeout = reply.isEmpty();
    if (reply.isEmpty()) {
        reportNoAnswer();
        return reply;
    }
    if (reply.isException())
        throw createExceptionFromMessage(reply);
    return reply;
}

void RemotePortal::reportNoAnswer()
{
    const QString reason = mConnector->closeReason();
    const QString where = mConnector->hostInfo(RemoteConnector::Chain);
    const QString text = reason.isNull()
        ? tr("The connection to %1:%2/libexec/%3 timed out.").arg(where, mKivPath, kDaemonName)
        : tr("The connection to %1:%2/libexec/%3 timed out:\n%4")
              .arg(where, mKivPath, kDaemonName, reason);
    if (mShuttingDown) {
        // Nobody is left to hear of it; the rest of the shutdown is
        // only spared further waits.
        mConnectionLost = true;
        mConnected = false;
    } else if (mConnected) {
        Exception e(NoAnswerCode, text);
        notifyConnectionLost();
        emit reportException(&e);
    } else if (mQueuedError.isNull()) {
        emit connectionFailed(text);
    } else {
        mConnectionLost = true;
        mConnected = false;
        const QString queued = mQueuedError;
        mQueuedError.clear();
        emit connectionFailed(queued);
    }
}

void RemotePortal::emitMessage(const ClientMessage &message)
{
    const QString name = message.name();
    if (name == QLatin1String(RCMD_OBJECT_EMIT)) {
        QByteArray emission;
        {
            QDataStream out(&emission, QIODevice::WriteOnly);
            out << qint32(message.value(QStringLiteral("id")).toInt())
                << message.value(QStringLiteral("signal")).toString()
                << message.value(QStringLiteral("arguments")).toList();
        }
        objectEmit(emission);
    } else if (name == QLatin1String(RCMD_ASKPASS_REQUEST)) {
        mPasswordPrompt->askForPassword(message);
    } else if (name == QLatin1String("ping")) {
        try {
            sendSync(ClientMessage(QStringLiteral("pong")), nullptr, -1);
        } catch (Exception *e) {
            emit reportException(e);
            delete e;
        }
    } else if (message.isException()) {
        std::unique_ptr<Exception> e(createExceptionFromMessage(message));
        emit reportException(e.get());
    }
    // Anything else sent unasked is not for us.
}

void RemotePortal::askPassFinished(const ClientMessage &response)
{
    try {
        sendSync(response, nullptr, -1);
    } catch (Exception *e) {
        delete e;
    }
}

void RemotePortal::onDisconnected()
{
    if (mShuttingDown)
        return;
    QString reason;
    const QString closeReason = mConnector->closeReason();
    if (!closeReason.isEmpty())
        reason = tr("Reason: %1").arg(closeReason);
    if (mConnected) {
        if (!reason.isEmpty())
            reason.prepend(QLatin1String("\n\n"));
        Exception e(DisconnectedCode,
                    tr("The remote connection to %1 was lost. This could be caused by a network "
                       "issue, or termination by a batch system.%2")
                        .arg(getRemoteHost(), reason));
        emit reportException(&e);
        notifyConnectionLost();
    } else if (!hasQueuedConnectionFailedError()) {
        // A failure already queued for this attempt (the end of the
        // connection process comes before the end of its stream) says
        // more, and is reported once on its own.
        emit connectionFailed(reason);
    }
}

void RemotePortal::queueConnectionFailedError(const QString &text,
                                              ConnectionFailedPriority priority)
{
    if (priority <= mQueuedErrorPriority)
        return;
    if (mQueuedError.isNull())
        QMetaObject::invokeMethod(this, &RemotePortal::reportQueuedConnectionFailedError,
                                  Qt::QueuedConnection);
    mQueuedErrorPriority = priority;
    // Never null, so that an empty text still counts as queued.
    mQueuedError = text.isNull() ? QLatin1String("") : text;
}

void RemotePortal::reportQueuedConnectionFailedError()
{
    if (mQueuedError.isNull())
        return;
    mConnectionLost = true;
    mConnected = false;
    mKeepAliveTimer.stop();
    const QString text = mQueuedError;
    mQueuedError = QString();
    emit connectionFailed(text);
}

void RemotePortal::notifyConnectionLost()
{
    mConnectionLost = true;
    mConnected = false;
    mKeepAliveTimer.stop();
    emit connectionLost();
}

QString RemotePortal::hostInfo() const
{
    return mConnector->hostInfo(RemoteConnector::Description);
}

QString RemotePortal::getRemoteHost() const
{
    return mConnector->hostInfo(RemoteConnector::Chain).split(QStringLiteral(" -> ")).last();
}

QStringList RemotePortal::reverseConnectArgs()
{
    QStringList args;
    args.swap(mReverseConnectArgs);
    return args;
}

bool RemotePortal::isSameConnection(const QStringList &params) const
{
    return mConnector->paramsAsList() == params;
}

Terminal *RemotePortal::terminal() const
{
    return mConnector->terminal();
}

RemotePortal *RemotePortal::forward(const RemoteParams::PreTcp &params)
{
    return new RemotePortal(new TunnelConnector(params, mConnector));
}

RemotePortal *RemotePortal::tunnel() const
{
    const auto *through = qobject_cast<TunnelConnector *>(mConnector);
    if (!through || !through->carrier())
        return nullptr;
    return through->carrier()->portal();
}

void RemotePortal::setKeepAliveInterval(int seconds)
{
    mKeepAliveInterval = seconds;
    startKeepAliveTimer();
}

int RemotePortal::keepAliveWaitMs(int seconds)
{
    // The period comes from a settings file: in 64 bits, and one too long
    // for a timer waits as long as a timer can.
    const qint64 ms = std::max<qint64>(MinKeepAliveWaitMs, qint64(seconds) * 1000);
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

void RemotePortal::startKeepAliveTimer()
{
    if (mKeepAliveInterval <= 0) {
        mKeepAliveTimer.stop();
        return;
    }
    const qint64 ms = qint64(mKeepAliveInterval) * 1000;
    mKeepAliveTimer.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void RemotePortal::sendKeepAlivePacket()
{
    // The answer to the last echo still has time; its wait decides.
    if (mConnectionLost || mPendingEcho >= 0)
        return;
    const int id = mConnector->sendRequest(
        ClientMessage::command(QLatin1String(RCMD_ECHO), QStringLiteral("Keep me alive.")));
    if (id < 0) {
        // Not connected: it fails as any request would.
        reportNoAnswer();
        return;
    }
    // One period without an answer means the link is gone even though
    // nothing closed it (a half-open link): it is then a lost connection.
    // The window goes on meanwhile: nothing here waits.
    mPendingEcho = id;
    QTimer::singleShot(keepAliveWaitMs(mKeepAliveInterval), this, [this, id] {
        if (mPendingEcho != id)
            return;
        mPendingEcho = -1;
        mConnector->dropRequest(id);
        if (!mConnectionLost)
            reportNoAnswer();
    });
}

void RemotePortal::keepAliveAnswered(int commandId)
{
    if (commandId == mPendingEcho)
        mPendingEcho = -1;
}

Exception *RemotePortal::createExceptionFromMessage(const ClientMessage &message)
{
    return new Exception(message.value(QStringLiteral("trace")).toString(),
                         message.value(QStringLiteral("msgs")).toStringList());
}
