#pragma once

#include "common/launch/remoteparams.h"
#include "common/portal/clientmessage.h"
#include "common/portal/portal.h"
#include "common/remote/remoteconnector.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class Exception;
class RemotePasswordPrompt;
class Terminal;

// The portal protocol spoken with the remote daemon; the daemon's
// compatibility version must end in "$" and this number.
inline constexpr int STRIX_PORTAL_RPC_VERSION = 9;

// The portal whose far end is the remote daemon, reached through a
// connector. Its life:
//   created -> connecting (start/startSync) -> connected (handshake
//   answered with "init") -> failed (queued failure reported, or link lost)
// A failed portal is never revived. Before the daemon is initialised a
// failure is reported once through connectionFailed() with the weightiest
// queued reason; afterwards a lost link is reported once through
// reportException() (codes 18001, 18002) with connectionLost(), and every
// operation then returns its default without traffic.
//
// Every operation is one message answered by one reply (sendSync), sent
// and waited for on the GUI thread as the Portal interface is synchronous.
// The closing "quit" waits only a bounded time; the keep-alive echo waits
// for nothing: one left unanswered for a period (keepAliveWaitMs) turns a
// half-open link into a lost connection, never into a frozen window.
class RemotePortal : public Portal
{
    Q_OBJECT

public:
    enum StartStatus {
        StartOk = 0,
        StartConnectorFailed = 1,
        StartNoDaemonOutput = 2,
        StartVersionMismatch = 3
    };
    // The weight of a queued failure; a weightier one replaces a lighter.
    enum ConnectionFailedPriority {
        PriorityNone = 0,
        PriorityNoDaemonOutput = 1,
        PriorityProcessError = 2,
        PriorityProcessExit = 3,
        PriorityVersionMismatch = 4
    };

    // How long startSync waits for the daemon's handshake.
    static constexpr int HandshakeTimeoutMs = 60000;
    // How long the closing "quit" (and any request made while the portal
    // is being destroyed) waits for its answer.
    static constexpr int QuitTimeoutMs = 5000;
    // The shortest wait of a keep-alive echo; otherwise one period.
    static constexpr int MinKeepAliveWaitMs = 1000;
    // How long a keep-alive echo of a period of that many seconds has for
    // its answer, at most what a timer can wait.
    static int keepAliveWaitMs(int seconds);

    // Makes the connector of an ssh route, a Qt child of the portal. The
    // ssh client runs on a pseudo-terminal, a class of the windows'
    // libraries, so the connection folder sets this at start-up.
    using SshConnectorFactory
        = std::function<RemoteConnector *(const RemoteParams::Ssh &params, RemotePortal *portal)>;
    static void setSshConnectorFactory(SshConnectorFactory factory);

    // Starts the daemon over ssh (the factory's connector, of its own) on
    // the route of one or more hosts, from the installation directory
    // there. Without a factory the portal is made all the same, and every
    // start fails with a connection error that says why.
    RemotePortal(const QString &hostnames, const QString &remoteInstallPath,
                 const QString &privateKeyPath, const QString &userScript,
                 const QStringList &sshArguments);
    // Takes the connector as its Qt child.
    explicit RemotePortal(RemoteConnector *connector);
    ~RemotePortal() override;

    void start();
    QPair<StartStatus, QString> startSync();

    // Sends and waits for the answer; timeoutMs -1 waits without limit.
    // Throws the Exception* an answer carries (the catcher owns it).
    ClientMessage classMessage(const ClientMessage &message, bool *timeout, int timeoutMs = -1)
    {
        return sendSync(message, timeout, timeoutMs);
    }

    void queueConnectionFailedError(const QString &text, ConnectionFailedPriority priority);
    bool hasQueuedConnectionFailedError() const { return !mQueuedError.isNull(); }
    void notifyConnectionLost();

    bool isConnected() const override { return mConnected; }
    bool isConnectionLost() const override { return mConnectionLost; }
    bool isShuttingDown() const { return mShuttingDown; }

    QString hostInfo() const override;
    QString getRemoteHost() const;
    QString kivPath() override { return mKivPath; }
    // Handed out once: a second call returns an empty list.
    QStringList reverseConnectArgs();
    bool isSameConnection(const QStringList &params) const;
    Terminal *terminal() const;
    RemoteConnector *connector() const { return mConnector; }

    // A portal to a further host reached through this one's daemon (a
    // tunnel); the caller owns it.
    RemotePortal *forward(const RemoteParams::PreTcp &params) override;
    // For a tunnel, the portal it goes through; otherwise null.
    RemotePortal *tunnel() const override;

    void setKeepAliveInterval(int seconds);
    int keepAliveInterval() const { return mKeepAliveInterval; }
    void setProxyThroughLoginNode(bool proxy) { mProxyThroughLogin = proxy; }
    bool proxyThroughLogin() const { return mProxyThroughLogin; }

    // Built from an answer's "trace" and "msgs"; the caller owns it.
    static Exception *createExceptionFromMessage(const ClientMessage &message);

signals:
    void connectionSucceeded();
    void connectionFailed(const QString &reason);
    // The exception lives only while the signal is emitted.
    void reportException(Exception *exception);

public slots:
    void emitMessage(const ClientMessage &message);
    QPair<RemotePortal::StartStatus, QString> initDaemon(const ClientMessage &handshake,
                                                         bool synchronousStartup = false);
    void onDisconnected();
    // Sends an answered password prompt to the daemon.
    void askPassFinished(const ClientMessage &response);
    void sendKeepAlivePacket();
    void startKeepAliveTimer();
    ClientMessage sendSync(const ClientMessage &message, bool *timeout, int timeoutMs = -1);
    void reportQueuedConnectionFailedError();

    int createObject(const QString &className, PortalObject *proxy) override;
    void destroyObject(int id) override;
    void objectEmit(QByteArray emission) override;
    bool rebuildIndex(const QString &target, const QString &tagsFilename,
                      const QStringList &tagFiles, const QStringList &localPaths) override;
    QString echo(const QString &msg) override;
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override;
    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override;
    RemoteFileInfo getFileInfo(const QString &filename) override;
    bool fileExists(const QString &filename) override;
    QStringList helper_exec(const QString &cmdline, bool showErr = false,
                            bool ignoreErrors = false,
                            const QString &inputFile = QString()) override;
    QString testRemoteLaunch() override;
    QString expandVariables(const QString &s) override;
    QString getEnvironmentVariable(const QString &s) override;
    RemotePathChecker getPathChecker(QString filename) override;
    bool boolMessageNoArgs(const QString &commandName);

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    void init(RemoteConnector *connector);
    // The "environment" of the "init" message: the forwarded debug settings.
    static QVariantMap forwardedSettings();
    // Sends a one-key "param" command and returns the answer, or an empty
    // message without traffic when the link is lost.
    ClientMessage request(const char *command, const QVariant &param);
    // An empty reply: a connected portal has lost its link (18001), one not
    // yet connected has failed to connect.
    void reportNoAnswer();
    void keepAliveAnswered(int commandId);

    RemoteConnector *mConnector = nullptr;
    RemotePasswordPrompt *mPasswordPrompt = nullptr;
    QString mKivPath;
    QStringList mReverseConnectArgs;
    QString mQueuedError;
    int mQueuedErrorPriority = PriorityNone;
    bool mStarted = false;
    bool mConnected = false;
    bool mShuttingDown = false;
    bool mConnectionLost = false;
    bool mProxyThroughLogin = false;
    QTimer mKeepAliveTimer;
    int mKeepAliveInterval = 0;
    // The number of the keep-alive echo awaiting its answer; -1 for none.
    int mPendingEcho = -1;
    // Only the first handshake after an asynchronous start is answered.
    QMetaObject::Connection mHandshakeConnection;
};
