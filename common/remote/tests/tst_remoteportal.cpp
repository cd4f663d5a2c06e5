/*
 * Exercises RemotePortal against a daemon that runs as a thread in the same process, joined to it
 * by two pipes. The daemon records each message and answers by rules that a test can change, so a
 * test compares what the portal sent with what it returned or signalled. The daemon is up before
 * the portal is made, and its handshake is sent before a synchronous start waits for it. The
 * portal owns its connector, and the connector owns the daemon: a test that reads the daemon after
 * the portal's end first moves it out of the connector.
 */
#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/portal/portalobject.h"
#include "common/protocol/exception.h"
#include "common/remote/remoteconnector.h"
#include "common/remote/remoteportal.h"
#include "common/remote/tests/testtool.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/threadhandoff.h"
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kHandShake = QStringLiteral("hand shake");

// A pipe carries data one way only, so the stream gets two devices: `in` is the read end of one
// pipe and `out` the write end of the other.
void attach(QIODeviceXmlStream *stream, int in, int out)
{
    auto *reader = new QPipeReader(stream);
    auto *writer = new QPipeWriter(stream);
    reader->open(in, QIODevice::ReadOnly);
    writer->open(out, QIODevice::WriteOnly);
    stream->setDevices(reader, writer);
}

// Strips what the message pipe adds, leaving what the portal wrote.
ClientMessage portalPart(ClientMessage m)
{
    m.remove(MessagePipe::COMMAND_ID);
    m.remove(MessagePipe::RECEIVER_ID);
    return m;
}

// The daemon's side, scripted: a thread with its own stream and pipe that
// records every message and answers by a rule the test may change. By
// default "echo" answers its parameter and every other numbered command
// {"return": true}; a silent peer answers nothing.
class ScriptedDaemon : public QThread
{
public:
    using Rule = std::function<ClientMessage(const ClientMessage &request)>;

    // Only stores the descriptors. The stream and the pipe are built in run(), so that they belong
    // to the thread whose event loop serves them.
    ScriptedDaemon(int in, int out)
        : m_in(in)
        , m_out(out)
    {
    }

    // Returns once run() has set m_pipe and m_context. Before that, post() would have no object to
    // send its call to.
    void startAndWait()
    {
        start();
        m_up.acquire();
        ThreadHandOff::acquire(this);
    }

    // Ends the daemon's event loop and waits for its thread, whose work is
    // then this thread's to read.
    void stopAndWait()
    {
        quit();
        wait();
        ThreadHandOff::acquire(this);
    }

    // Runs `f` in the daemon's thread, where m_context lives, and returns without waiting for it.
    // The daemon's pipe is used through this function because it belongs to that thread.
    void post(std::function<void()> f)
    {
        ThreadHandOff::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
    }

    // Sends a message as the daemon would send it unasked.
    void sendUnasked(const ClientMessage &m)
    {
        // The message is captured by value: the caller's copy may be gone by the time the daemon's
        // loop gets here.
        post([this, m] { m_pipe->rawSend(m); });
    }

    // A null version leaves its key out, which is how a daemon with no usable greeting is played.
    // The extra keys are inserted last and so replace a key of the same name.
    void sendHandshake(const QString &version, const QVariantMap &extra = QVariantMap())
    {
        ClientMessage m(kHandShake);
        if (!version.isNull())
            m.insert(QStringLiteral("kiv-remoted version"), version);
        m.insert(QStringLiteral("kiv path"), QStringLiteral("/opt/strix"));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            m.insert(it.key(), it.value());
        sendUnasked(m);
    }

    // Replaces an earlier rule for the same command and holds from the next message that serve()
    // takes up. The lock is needed because the tests call this from their own thread.
    void setRule(const QString &command, Rule rule)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_rules.insert(command, std::move(rule));
    }
    // A silent daemon still records what it receives; only the answers stop.
    void setSilent(bool silent)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_silent = silent;
    }

    // Returns a copy made under the lock, so the caller can go through it while the daemon's
    // thread appends more.
    QList<ClientMessage> received() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // The names of what was received, less the creation of the portal's
    // standard proxies that every connection makes.
    QStringList receivedNames() const
    {
        QStringList names;
        for (const ClientMessage &m : received()) {
            if (m.name() != QLatin1String(RCMD_CREATE_OBJECT))
                names.append(m.name());
        }
        return names;
    }
    // Returns the most recent message of that name, or an empty one if there is none. The empty
    // result lets a test poll until a message has arrived.
    ClientMessage lastNamed(const QString &name) const
    {
        const QList<ClientMessage> all = received();
        for (int i = all.size() - 1; i >= 0; --i) {
            if (all.at(i).name() == name)
                return all.at(i);
        }
        return ClientMessage();
    }
    // Tests call this after connecting, to drop the "create object" and "init" traffic of the
    // start and see only what they cause themselves.
    void clearReceived()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
    }

protected:
    // The objects live in an inner block, so they are destroyed before the final hand-off mark.
    // Whoever waited for the thread therefore finds their work finished too.
    void run() override
    {
        {
            QIODeviceXmlStream stream(QStringLiteral("daemon"));
            attach(&stream, m_in, m_out);
            MessagePipe pipe;
            pipe.init(&stream);
            // An object of this thread: calls connected or posted through it run in this thread's
            // event loop.
            QObject context;
            QObject::connect(&pipe, &MessagePipe::ready, &context,
                             [this, &pipe](const ClientMessage &m) { serve(&pipe, m); });
            m_pipe = &pipe;
            m_context = &context;
            // The semaphore and the end of the thread hand over through Qt,
            // where the thread sanitizer does not see them.
            ThreadHandOff::release(this);
            // Released only after both pointers are set, since startAndWait() returns on it and
            // the test may post at once.
            m_up.release();
            exec();
            pipe.resetStream();
        }
        ThreadHandOff::release(this);
    }

private:
    // Records a message before deciding anything else, so messages that get no answer can be seen
    // by the tests as well.
    void serve(MessagePipe *pipe, const ClientMessage &m)
    {
        Rule rule;
        bool silent;
        {
            // The rule is copied under the lock and run after it has been given up. A slow rule
            // does not block the test's thread, and a rule may call the daemon's own locked
            // functions.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(m);
            rule = m_rules.value(m.name());
            silent = m_silent;
        }
        // A message without a command id has no sender waiting for a reply, so it is recorded and
        // nothing more.
        if (silent || !m.contains(MessagePipe::COMMAND_ID))
            return;
        ClientMessage answer;
        if (rule) {
            answer = rule(m);
            // An empty answer from a rule: that command is never answered.
            if (answer.isEmpty())
                return;
        }
        else if (m.name() == QLatin1String(RCMD_ECHO))
            answer = ClientMessage::response(m.param());
        else
            answer.insert(QStringLiteral("return"), true);
        // The request goes along so that the answer can be matched to the command it belongs to.
        pipe->sendResponse(m, answer);
    }

    int m_in;
    int m_out;
    QSemaphore m_up;
    // This and m_context point to local objects of run(). They are valid between startAndWait()
    // and stopAndWait() only.
    MessagePipe *m_pipe = nullptr;
    QObject *m_context = nullptr;
    // A standard mutex, which the thread sanitizer sees, unlike QMutex.
    mutable std::mutex m_mutex;
    QList<ClientMessage> m_received;
    QHash<QString, Rule> m_rules;
    bool m_silent = false;
};

// A connector over an in-process pair of pipes to a scripted daemon.
class PipeConnector : public RemoteConnector
{
public:
    // The id decides which messages on a pipe are for this connector. The tests address their
    // hand-made messages to 1 for that reason.
    explicit PipeConnector(int receiverId = 1)
        : m_id(receiverId)
    {
    }

    // Joins the connector to a fresh daemon thread.
    void connectDaemon()
    {
        // In each pair, [0] is the read end and [1] the write end. The front end reads
        // fromDaemon[0] and writes toDaemon[1]; the daemon gets the other two ends.
        int toDaemon[2];
        int fromDaemon[2];
        if (::pipe2(toDaemon, O_CLOEXEC) != 0 || ::pipe2(fromDaemon, O_CLOEXEC) != 0)
            qFatal("pipe failed");
        stream = std::make_unique<QIODeviceXmlStream>(QStringLiteral("front"));
        attach(stream.get(), fromDaemon[0], toDaemon[1]);
        daemon = std::make_unique<ScriptedDaemon>(toDaemon[0], fromDaemon[1]);
        // The daemon's pipe is up when this returns, so a test may send a handshake as soon as
        // connectDaemon() is done.
        daemon->startAndWait();
        initPipe();
        pipe()->init(stream.get());
    }

    ~PipeConnector() override { stop(); }

    void stop()
    {
        // There is no daemon if connectDaemon() was not called, if stop() ran before, or if a test
        // has swapped the daemon out. In the last case the test must end the thread itself.
        if (!daemon)
            return;
        // The pipe lets go of the stream before the stream is destroyed, and the thread has ended
        // before its object is deleted, since Qt does not allow a running QThread to be destroyed.
        pipe()->resetStream();
        stream.reset();
        daemon->stopAndWait();
        daemon.reset();
    }

    int id() const override { return m_id; }
    QStringList paramsAsList() const override
    {
        return {QStringLiteral("pipe"), QStringLiteral("testhost")};
    }
    // The two texts differ on purpose: the message about a timeout shows the chain, the one about
    // a lost connection the host alone, and the tests can tell which was used.
    QString hostInfo(HostFormat format) const override
    {
        return format == Chain ? QStringLiteral("front -> testhost") : QStringLiteral("testhost");
    }
    // The pipes are joined already, so there is nothing to open. The count shows how often the
    // portal asked, and startResult lets a test play a connector that cannot start.
    bool start(bool) override
    {
        ++starts;
        return startResult;
    }
    void finish() override { ++finishes; }

    std::unique_ptr<QIODeviceXmlStream> stream;
    std::unique_ptr<ScriptedDaemon> daemon;
    int starts = 0;
    int finishes = 0;
    bool startResult = true;

private:
    int m_id;
};

// What an installed ssh connector factory is handed, and what the portal
// then tells the connector.
class RecordingSshConnector : public RemoteConnector
{
public:
    // Keeps a copy of the parameters, so they can be compared after the portal's constructor has
    // returned.
    RecordingSshConnector(const RemoteParams::Ssh &made, RemotePortal *portal)
        : RemoteConnector(portal),
          params(made)
    {
    }

    QStringList paramsAsList() const override { return params.asList(); }
    QString hostInfo(HostFormat) const override { return params.hostnames; }
    // Reports that it did not start, so the portal gets no daemon; the tests look only at what the
    // connector was told.
    bool start(bool) override
    {
        ++starts;
        return false;
    }
    void finish() override {}
    void setShouldProxyThroughLoginNode(bool value) override { proxy = value; }

    RemoteParams::Ssh params;
    int starts = 0;
    bool proxy = false;
};

// Leaves no ssh connector factory behind, whatever the test's outcome.
struct SshFactoryScope
{
    // The factory is static and would stay for later tests. One that captured a local variable by
    // reference would then write through a dangling reference.
    ~SshFactoryScope() { RemotePortal::setSshConnectorFactory(nullptr); }
};

class TestProxy : public PortalObject
{
public:
    TestProxy(Portal *portal, const QString &implClass)
        : PortalObject(portal, nullptr)
    {
        // Sends "create object" with the class name and takes the object's id from the answer. A
        // rule for that command therefore has to be set before the proxy is made.
        bindToImpl(implClass);
    }
    // Called with what the daemon's object emitted. All signatures are collected, but just the
    // arguments of the latest signal are kept.
    void relaySignal(const QString &signature, const QVariantList &arguments) override
    {
        relayed.append(signature);
        relayedArguments = arguments;
    }
    QStringList relayed;
    QVariantList relayedArguments;
};

// The version text that the portal accepts from a daemon. The handshake tests replace the part
// after "$" to get one that it refuses.
QString compatibleVersion()
{
    return sc_versionForCompatibility(STRIX_PORTAL_RPC_VERSION);
}

// A portal joined to a scripted daemon and connected through the handshake.
struct Connected
{
    // The order matters: the daemon runs before the portal takes the connector, and the handshake
    // is on its way before startSync() waits for it. The outcome is only stored, so a test that
    // depends on it compares status itself.
    Connected()
    {
        connector = new PipeConnector;
        connector->connectDaemon();
        portal = std::make_unique<RemotePortal>(connector);
        connector->daemon->sendHandshake(compatibleVersion());
        status = portal->startSync();
    }

    // Null once a test has swapped the daemon out, and not to be called after the portal is gone,
    // because the connector goes with it.
    ScriptedDaemon *daemon() const { return connector->daemon.get(); }

    // Borrowed: the portal is the connector's parent and deletes it.
    PipeConnector *connector = nullptr;
    std::unique_ptr<RemotePortal> portal;
    QPair<RemotePortal::StartStatus, QString> status;
};

// Names without their prefix; clearSuiteVariables() adds each known prefix in turn. A row holds 48
// bytes, so a name may have at most 47 characters to keep its terminating NUL.
const char kSettingVariables[][48] = {
    "REMOTE_DAEMON_DEBUG_LOG", "REMOTE_DEBUG_KIVCLIENT", "REMOTE_DEBUG_WAIT",
    "REMOTE_DAEMON_CONNECTION_LOST_TIMEOUT", "REMOTE_DAEMON_PING_TIMEOUT",
    "REMOTE_DAEMON_DISABLE_RENDEZVOUS_TEST_ONLY"};

// Runs before and after each test function, so that neither the caller's environment nor a test
// that stopped halfway changes what the next portal forwards.
void clearSuiteVariables()
{
    for (int i = 0; i < suiteenv::prefixCount; ++i) {
        const QByteArray prefix(suiteenv::prefix(i));
        qunsetenv(QByteArray(prefix + "IGNORE_VERSION_MISMATCH").constData());
        for (const char *name : kSettingVariables)
            qunsetenv(QByteArray(prefix + name).constData());
    }
    // Values read earlier are cached, so a change of the environment is not noticed until the
    // cache is dropped.
    discardEnvCache();
}

} // namespace

class TestRemotePortal : public QObject
{
    Q_OBJECT

private slots:
    // The text about incompatible versions contains the current tool's friendly name, so a tool
    // has to be set before a portal can produce it. It is unset again at the end because m_tool
    // goes away with this object.
    void initTestCase() { ZorvaneTool::setCurrentTool(&m_tool); }
    void cleanupTestCase() { ZorvaneTool::setCurrentTool(nullptr); }
    void init() { clearSuiteVariables(); }
    void cleanup() { clearSuiteVariables(); }

    void connectorRouting_data();
    void connectorRouting();
    void connectorSendsOnlyWhenConnected();

    void handshake_data();
    void handshake();
    void asyncStartAnswersFirstHandshakeOnly();
    void initCarriesForwardedSettings_data();
    void initCarriesForwardedSettings();
    void startSyncConnectorFailed();
    void sshPortalUsesTheInstalledFactory();
    void sshPortalWithoutFactoryFails();
    void sshPortalWithoutFactoryFailsSync();

    void echoRoundTrip();
    void operations_data();
    void operations();
    void expandVariablesWithoutVariablesSendsNothing();
    void objectCalls();
    void asyncInvokeReturnsAtOnce();
    void returnInvokeFalseLeavesValue();
    void relayedSignalReachesProxy();
    void exceptionReplyIsThrown();
    void unaskedExceptionIsReported();
    void pingIsAnsweredPong();

    void queuedFailureReportedOnceWithHighestPriority();
    void disconnectBeforeInitIsConnectionFailed();
    void disconnectAfterInitIsLostOnce();
    void silentPeerBecomesLostConnection();
    void halfOpenLinkLeavesTheEventLoopRunning();
    void answeredKeepAliveKeepsTheLink();
    void keepAliveWait_data();
    void keepAliveWait();
    void quitIsSentAndBoundedOnDestruction();
    void lostPortalSendsNoQuit();
    void reverseConnectArgsHandedOutOnce();
    void keepAliveInterval();

private:
    TestTool m_tool;
};

// ---------------------------------------------------------------- connector

void TestRemotePortal::connectorRouting_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("receiver");
    QTest::addColumn<QString>("closeReason");
    // For the connectors with ids 1 and 2 on one pipe: what each emits,
    // as "h" (handshake), "d" (disconnected), "m" (message).
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // A handshake is for everyone: receiver 5 belongs to neither connector, yet both emit it.
    QTest::newRow("handshake to anyone") << kHandShake << 5 << QString() << "h" << "h";
    // A loss addressed to 1 is emitted as disconnected by both connectors, while one addressed to
    // 2 leaves connector 1 alone. Only the connector that is addressed also passes the message
    // itself on, after the signal, hence "dm" against "d".
    QTest::newRow("disconnected 1") << "disconnected" << 1 << "gone" << "dm" << "d";
    QTest::newRow("disconnected 2") << "disconnected" << 2 << "gone" << "" << "dm";
    QTest::newRow("message 1") << "object emit" << 1 << QString() << "m" << "";
    QTest::newRow("message 2") << "object emit" << 2 << QString() << "" << "m";
    QTest::newRow("message 3 dropped") << "object emit" << 3 << QString() << "" << "";
}

void TestRemotePortal::connectorRouting()
{
    QFETCH(QString, command);
    QFETCH(int, receiver);
    QFETCH(QString, closeReason);
    QFETCH(QString, first);
    QFETCH(QString, second);

    // This pipe has no stream: the test emits ready() by hand to play an arriving message. It is
    // declared before the connectors and so outlives them.
    MessagePipe shared;
    PipeConnector one(1);
    PipeConnector two(2);
    one.initPipe(&shared);
    two.initPipe(&shared);
    QString heard[2];
    PipeConnector *connectors[2] = {&one, &two};
    for (int i = 0; i < 2; ++i) {
        // The address is taken for each round, because the lambdas run after the loop variable is
        // gone. The heard array itself lasts until the end of the test.
        QString *log = &heard[i];
        connect(connectors[i], &RemoteConnector::handshake, this, [log] { log->append('h'); });
        connect(connectors[i], &RemoteConnector::disconnected, this, [log] { log->append('d'); });
        connect(connectors[i], &RemoteConnector::message, this, [log] { log->append('m'); });
    }

    ClientMessage m(command);
    m.insert(MessagePipe::RECEIVER_ID, receiver);
    if (!closeReason.isNull())
        m.insert(QStringLiteral("close reason"), closeReason);
    // A direct emission: the connectors' signals have fired when it returns, so the logs can be
    // compared without waiting.
    emit shared.ready(m);

    QCOMPARE(heard[0], first);
    QCOMPARE(heard[1], second);
    if (first.contains('d'))
        QCOMPARE(one.closeReason(), closeReason);
}

void TestRemotePortal::connectorSendsOnlyWhenConnected()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    // The portal adopts the connector as its child. That is why the tests create connectors with
    // new and never delete them.
    QCOMPARE(connector->portal(), &portal);
    QCOMPARE(connector->parent(), &portal);

    ClientMessage m = ClientMessage::command(QLatin1String(RCMD_ECHO), QStringLiteral("x"));
    // The pipe works, but no handshake has been taken, so the call returns an empty message and
    // the daemon sees nothing. The same holds for the portal's echo below.
    QVERIFY(connector->sendAndReceive(m, 1000).isEmpty());
    QVERIFY(connector->daemon->received().isEmpty());
    // Neither the connector nor the portal may have sent anything.
    QVERIFY(portal.echo(QStringLiteral("x")).isNull());
    QVERIFY(connector->daemon->received().isEmpty());
}

// ---------------------------------------------------------------- handshake

void TestRemotePortal::handshake_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QString>("ignoreMismatch");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("failure");

    const QString incompatible = QStringLiteral(
        "The local version of Strix Debugger (%1) is not compatible with the remote version "
        "(%2).\n\nPlease ensure you have the same version installed on the local and remote "
        "hosts.");
    // Keeps everything before the first "$" and puts 8 after it, so the two versions differ in
    // that last part only.
    const QString other = compatibleVersion().section('$', 0, 0) + QStringLiteral("$8");

    QTest::newRow("compatible") << compatibleVersion() << QVariantMap() << QString()
                                << int(RemotePortal::StartOk) << QString();
    QTest::newRow("other protocol")
        << other << QVariantMap() << QString() << int(RemotePortal::StartVersionMismatch)
        << incompatible.arg(sc_version(), other);
    // When the daemon also sends its full version, the text shows that one, here 99.1.2, in place
    // of the version used for the comparison.
    QTest::newRow("other protocol, full version shown")
        << other << QVariantMap{{QStringLiteral("kiv-remoted full version"), "99.1.2"}}
        << QString() << int(RemotePortal::StartVersionMismatch)
        << incompatible.arg(sc_version(), QStringLiteral("99.1.2"));
    // What counts is that the variable is set, not its value: even "0" lets a mismatch pass.
    QTest::newRow("mismatch ignored with 0")
        << other << QVariantMap() << "0" << int(RemotePortal::StartOk) << QString();
    QTest::newRow("no version")
        << QString() << QVariantMap() << QString() << int(RemotePortal::StartNoDaemonOutput)
        << "The kiv-remoted daemon did not produce the expected output.";
}

void TestRemotePortal::handshake()
{
    QFETCH(QString, version);
    QFETCH(QVariantMap, extra);
    QFETCH(QString, ignoreMismatch);
    QFETCH(int, status);
    QFETCH(QString, failure);
    // A null string means that the variable stays unset. After setting it the cache has to be
    // dropped, or the portal could still see the old state.
    if (!ignoreMismatch.isNull()) {
        qputenv("KIV_IGNORE_VERSION_MISMATCH", ignoreMismatch.toUtf8());
        discardEnvCache();
    }

    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    QSignalSpy succeeded(&portal, &RemotePortal::connectionSucceeded);
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    // Sent before the start: the message waits in the pipe until startSync() reads it.
    connector->daemon->sendHandshake(version, extra);

    const auto result = portal.startSync();
    QCOMPARE(int(result.first), status);
    QCOMPARE(connector->starts, 1);
    if (status == RemotePortal::StartOk) {
        QVERIFY(result.second.isNull());
        QCOMPARE(succeeded.count(), 1);
        QVERIFY(portal.isConnected());
        QCOMPARE(portal.kivPath(), QStringLiteral("/opt/strix"));
        // "init" is the only message besides the creation of the standard proxies, so a successful
        // start asks the daemon for nothing else.
        QCOMPARE(connector->daemon->receivedNames(), QStringList{QStringLiteral("init")});
        QVERIFY(portal.utils());
        return;
    }
    QCOMPARE(result.second, failure);
    // Reported once, after the call, and the portal then counts as lost.
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), failure);
    QVERIFY(portal.isConnectionLost());
    QVERIFY(!portal.isConnected());
    QCOMPARE(succeeded.count(), 0);
    QVERIFY(connector->daemon->received().isEmpty());
    // A portal that failed to start answers with the default value and sends nothing, as the
    // unchanged daemon log shows further down.
    QVERIFY(portal.echo(QStringLiteral("x")).isNull());
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
    QVERIFY(connector->daemon->received().isEmpty());
}

void TestRemotePortal::asyncStartAnswersFirstHandshakeOnly()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    QSignalSpy succeeded(&portal, &RemotePortal::connectionSucceeded);
    portal.start();
    // Comes after start() has returned, so the connection is completed from the event loop rather
    // than inside the call.
    connector->daemon->sendHandshake(compatibleVersion());
    QTRY_COMPARE(succeeded.count(), 1);
    QVERIFY(portal.isConnected());

    connector->daemon->sendHandshake(compatibleVersion());
    // The answer to the echo travels behind the second handshake through the same pipe. Once the
    // echo has returned, a second "init" would have been caused already and would show in the
    // names.
    QCOMPARE(portal.echo(QStringLiteral("after")), QStringLiteral("after"));
    QCoreApplication::processEvents();
    QCOMPARE(connector->daemon->receivedNames(),
             (QStringList{QStringLiteral("init"), QStringLiteral("echo")}));
    QCOMPARE(succeeded.count(), 1);

    // Starting again only repeats the outcome.
    portal.start();
    QCOMPARE(succeeded.count(), 2);
    QCOMPARE(connector->starts, 1);
}

void TestRemotePortal::initCarriesForwardedSettings_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QVariantMap>("environment");

    QTest::newRow("none") << QByteArray() << QByteArray() << QVariantMap();
    // A setting may be given under any of the prefixes, but the daemon gets it under STRIX_:
    // KIV_REMOTE_DEBUG_WAIT arrives as STRIX_REMOTE_DEBUG_WAIT.
    QTest::newRow("KIV_ prefix")
        << QByteArray("KIV_REMOTE_DEBUG_WAIT") << QByteArray("1")
        << QVariantMap{{QStringLiteral("STRIX_REMOTE_DEBUG_WAIT"), QStringLiteral("1")}};
    // A variable that is set but empty is forwarded with an empty value; it is not treated as
    // unset.
    QTest::newRow("empty value kept")
        << QByteArray("LUM_REMOTE_DAEMON_PING_TIMEOUT") << QByteArray("")
        << QVariantMap{{QStringLiteral("STRIX_REMOTE_DAEMON_PING_TIMEOUT"), QString("")}};
    QTest::newRow("file name")
        << QByteArray("STRIX_REMOTE_DAEMON_DEBUG_LOG") << QByteArray("/tmp/d\xc3\xa9mon.log")
        << QVariantMap{{QStringLiteral("STRIX_REMOTE_DAEMON_DEBUG_LOG"),
                        QString::fromUtf8("/tmp/d\xc3\xa9mon.log")}};
    // On Linux the composed and the decomposed spelling name two files: the
    // daemon gets the very bytes it was given.
    QTest::newRow("file name, decomposed")
        << QByteArray("STRIX_REMOTE_DAEMON_DEBUG_LOG") << QByteArray("/tmp/cafe\xcc\x81/d.log")
        << QVariantMap{{QStringLiteral("STRIX_REMOTE_DAEMON_DEBUG_LOG"),
                        QString::fromUtf8("/tmp/cafe\xcc\x81/d.log")}};
    QTest::newRow("client file name, composed")
        << QByteArray("STRIX_REMOTE_DEBUG_KIVCLIENT") << QByteArray("/tmp/caf\xc3\xa9/c.log")
        << QVariantMap{{QStringLiteral("STRIX_REMOTE_DEBUG_KIVCLIENT"),
                        QString::fromUtf8("/tmp/caf\xc3\xa9/c.log")}};
    // Only known settings are sent. A variable that merely has the right prefix stays out of the
    // map.
    QTest::newRow("not forwarded")
        << QByteArray("STRIX_REMOTE_OTHER") << QByteArray("1") << QVariantMap();
}

void TestRemotePortal::initCarriesForwardedSettings()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QVariantMap, environment);
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);

    Connected c;
    // The settings went out with "init" while Connected was being made. Unsetting the variable
    // before the checks matters for STRIX_REMOTE_OTHER, which clearSuiteVariables() does not know
    // and a failing check would leave behind.
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    QCOMPARE(int(c.status.first), int(RemotePortal::StartOk));
    const ClientMessage init = portalPart(c.daemon()->lastNamed(QStringLiteral("init")));
    // The "environment" key is present even when there is nothing to forward; its map is then
    // empty.
    QCOMPARE(init.keys(),
             (QStringList{QStringLiteral("command name"), QStringLiteral("environment")}));
    QCOMPARE(init.value(QStringLiteral("environment")).toMap(), environment);
}

void TestRemotePortal::startSyncConnectorFailed()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    connector->startResult = false;
    RemotePortal portal(connector);
    // No handshake was sent, so this also shows that startSync() does not wait for one after the
    // connector has refused. It gives no text of its own, hence the null message.
    const auto result = portal.startSync();
    QCOMPARE(int(result.first), int(RemotePortal::StartConnectorFailed));
    QVERIFY(result.second.isNull());
}

void TestRemotePortal::sshPortalUsesTheInstalledFactory()
{
    // Declared before the portal, so it is destroyed after it, and the factory stays installed for
    // the portal's whole life.
    SshFactoryScope scope;
    RecordingSshConnector *made = nullptr;
    RemotePortal::setSshConnectorFactory(
        [&made](const RemoteParams::Ssh &params, RemotePortal *portal) {
            made = new RecordingSshConnector(params, portal);
            return made;
        });
    // The factory is called from within this constructor, so `made` is set when it returns. Each
    // argument has to arrive in its own field of the parameters, which the comparisons below check
    // one by one.
    RemotePortal portal(QStringLiteral("login1, node7"), QStringLiteral("/opt/strix"),
                        QStringLiteral("/keys/id"), QStringLiteral("/home/jo/setup.sh"),
                        {QStringLiteral("-C")});
    QVERIFY(made);
    QCOMPARE(portal.connector(), made);
    QCOMPARE(made->parent(), &portal);
    QCOMPARE(made->params.hostnames, QStringLiteral("login1, node7"));
    QCOMPARE(made->params.remoteInstallPath, QStringLiteral("/opt/strix"));
    QCOMPARE(made->params.privateKeyPath, QStringLiteral("/keys/id"));
    QCOMPARE(made->params.userScript, QStringLiteral("/home/jo/setup.sh"));
    QCOMPARE(made->params.sshArguments, QStringList{QStringLiteral("-C")});
    // There has been no handshake, so this path is the install path given to the constructor.
    QCOMPARE(portal.kivPath(), QStringLiteral("/opt/strix"));
    // Set ahead of start(): by the time the connector has been started it must have been told.
    portal.setProxyThroughLoginNode(true);
    portal.start();
    QCOMPARE(made->starts, 1);
    QVERIFY(made->proxy);
}

void TestRemotePortal::sshPortalWithoutFactoryFails()
{
    RemotePortal portal(QStringLiteral("login1"), QStringLiteral("/opt/strix"), QString(),
                        QString(), {});
    // The portal has a connector even without a factory. It can therefore still name its host and
    // be compared with other connections by its parameters.
    QVERIFY(portal.connector());
    QVERIFY(!portal.terminal());
    QCOMPARE(portal.hostInfo(), QStringLiteral("login1"));
    QCOMPARE(portal.getRemoteHost(), QStringLiteral("login1"));
    QCOMPARE(portal.kivPath(), QStringLiteral("/opt/strix"));
    RemoteParams::Ssh params;
    params.hostnames = QStringLiteral("login1");
    params.remoteInstallPath = QStringLiteral("/opt/strix");
    QVERIFY(portal.isSameConnection(params.asList()));

    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    QSignalSpy succeeded(&portal, &RemotePortal::connectionSucceeded);
    portal.start();
    // The failure is queued and comes out of the event loop, so callers can connect to the signal
    // after the portal has been constructed.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Cannot connect to login1: this program has no SSH connector."));
    QVERIFY(portal.isConnectionLost());
    QVERIFY(!portal.isConnected());
    QVERIFY(portal.echo(QStringLiteral("x")).isNull());
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(succeeded.count(), 0);
}

void TestRemotePortal::sshPortalWithoutFactoryFailsSync()
{
    RemotePortal portal(QStringLiteral("login1"), QStringLiteral("/opt/strix"), QString(),
                        QString(), {});
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    // The return value tells only that the connector failed. The reason follows as a signal once
    // the event loop runs.
    QCOMPARE(int(portal.startSync().first), int(RemotePortal::StartConnectorFailed));
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Cannot connect to login1: this program has no SSH connector."));
}

// ---------------------------------------------------------------- operations

void TestRemotePortal::echoRoundTrip()
{
    Connected c;
    QCOMPARE(c.portal->echo(QStringLiteral("hello")), QStringLiteral("hello"));
    const ClientMessage sent = portalPart(c.daemon()->lastNamed(QStringLiteral("echo")));
    // Apart from the ids that the pipe adds, the message holds nothing but the command name and
    // its parameter.
    QCOMPARE(sent, ClientMessage::command(QStringLiteral("echo"), QStringLiteral("hello")));
}

void TestRemotePortal::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariantMap>("expected");

    // Builds the message that a row expects, from the command word and the other keys. The pipe's
    // ids are missing here because they are stripped before the comparison.
    auto msg = [](const char *word, const QVariantMap &keys) {
        QVariantMap m = keys;
        m.insert(QStringLiteral("command name"), QString::fromLatin1(word));
        return m;
    };
    const QString path = QStringLiteral("/home/u/a.c");
    QTest::newRow("probe") << "probe"
                           << msg("probe application properties",
                                  {{"app", "/bin/prog"}, {"types", 3}});
    QTest::newRow("rebuildIndex")
        << "rebuildIndex"
        << msg("rebuild index", {{"target", "t"},
                                 {"filename", "tags"},
                                 {"tagFiles", QStringList{"a"}},
                                 {"localPaths", QStringList{"b", "c"}}});
    QTest::newRow("getDirectoryInfo") << "getDirectoryInfo"
                                      << msg("get directory info", {{"param", "/home/u"}});
    QTest::newRow("getFileInfo") << "getFileInfo" << msg("get file info", {{"param", path}});
    QTest::newRow("fileExists") << "fileExists" << msg("file exists", {{"param", path}});
    QTest::newRow("helper_exec") << "helper_exec"
                                 << msg("helper exec", {{"cmdline", "ls -l"},
                                                        {"showErr", true},
                                                        {"ignoreErrors", false},
                                                        {"inputFile", "/tmp/in"}});
    QTest::newRow("testRemoteLaunch") << "testRemoteLaunch" << msg("test remote launch", {});
    QTest::newRow("expandVariables") << "expandVariables"
                                     << msg("expand variables", {{"param", "~/x"}});
    QTest::newRow("getEnvironmentVariable")
        << "getEnvironmentVariable" << msg("get environment variable", {{"param", "HOME"}});
    QTest::newRow("getPathChecker") << "getPathChecker"
                                    << msg("get path checker", {{"param", "gdb"}});
    QTest::newRow("boolMessageNoArgs") << "boolMessageNoArgs" << msg("some question", {});
    QTest::newRow("destroyObject") << "destroyObject" << msg("destroy object", {{"param", 7}});
}

void TestRemotePortal::operations()
{
    QFETCH(QString, operation);
    QFETCH(QVariantMap, expected);

    Connected c;
    QCOMPARE(int(c.status.first), int(RemotePortal::StartOk));
    // Removes the traffic of the start, so that the count of one message below belongs to the
    // operation alone.
    c.daemon()->clearReceived();
    RemotePortal *p = c.portal.get();
    if (operation == "probe")
        p->probeApplicationProperties(QStringLiteral("/bin/prog"), ApplicationProperties::Types(3));
    else if (operation == "rebuildIndex")
        QVERIFY(p->rebuildIndex("t", "tags", {"a"}, {"b", "c"}));
    else if (operation == "getDirectoryInfo")
        p->getDirectoryInfo("/home/u");
    else if (operation == "getFileInfo")
        p->getFileInfo("/home/u/a.c");
    else if (operation == "fileExists")
        QVERIFY(p->fileExists("/home/u/a.c"));
    else if (operation == "helper_exec")
        p->helper_exec("ls -l", true, false, "/tmp/in");
    else if (operation == "testRemoteLaunch")
        p->testRemoteLaunch();
    else if (operation == "expandVariables")
        p->expandVariables("~/x");
    else if (operation == "getEnvironmentVariable")
        p->getEnvironmentVariable("HOME");
    else if (operation == "getPathChecker")
        p->getPathChecker("gdb");
    else if (operation == "boolMessageNoArgs")
        QVERIFY(p->boolMessageNoArgs("some question"));
    else if (operation == "destroyObject")
        p->destroyObject(7);
    else
        QFAIL("unknown operation");

    const QList<ClientMessage> received = c.daemon()->received();
    // Each operation costs exactly one message. Its receiver id is that of the connector, 1.
    QCOMPARE(received.size(), 1);
    QCOMPARE(QVariantMap(portalPart(received.at(0))), expected);
    QCOMPARE(received.at(0).value(MessagePipe::RECEIVER_ID).toInt(), 1);

    // On a lost link: the default, and nothing sent.
    c.portal->notifyConnectionLost();
    c.daemon()->clearReceived();
    // These operations have a default value that can be checked on a lost link. A row without a
    // branch here is covered by the echo after the chain.
    if (operation == "fileExists")
        QVERIFY(!p->fileExists("/x"));
    else if (operation == "testRemoteLaunch")
        QVERIFY(p->testRemoteLaunch().isNull());
    else if (operation == "helper_exec")
        QVERIFY(p->helper_exec("ls").isEmpty());
    else if (operation == "expandVariables")
        QVERIFY(p->expandVariables("$HOME").isNull());
    else if (operation == "boolMessageNoArgs")
        QVERIFY(!p->boolMessageNoArgs("q"));
    else if (operation == "destroyObject")
        p->destroyObject(7);
    QVERIFY(p->echo("x").isNull());
    QVERIFY(c.daemon()->received().isEmpty());
}

void TestRemotePortal::expandVariablesWithoutVariablesSendsNothing()
{
    Connected c;
    c.daemon()->clearReceived();
    // There is nothing to expand in this path, so it is returned without asking the daemon. A path
    // such as "~/x" does go out, as the operations test shows.
    QCOMPARE(c.portal->expandVariables(QStringLiteral("/plain/path")),
             QStringLiteral("/plain/path"));
    QVERIFY(c.daemon()->received().isEmpty());
}

void TestRemotePortal::objectCalls()
{
    Connected c;
    // Set after connecting, so only the proxy made below gets the id 42; the standard proxies were
    // created under the default rule.
    c.daemon()->setRule(QStringLiteral("create object"), [](const ClientMessage &) {
        ClientMessage a;
        a.insert(QStringLiteral("return"), 42);
        return a;
    });
    // Plays the invoked object: every call succeeds, and a call that names a return type in "ret"
    // also gets a packed string under "r".
    c.daemon()->setRule(QStringLiteral("invoke"), [](const ClientMessage &request) {
        ClientMessage a;
        a.insert(QStringLiteral("return"), true);
        if (request.contains(QStringLiteral("ret"))) {
            QByteArray pack;
            const QString value = QStringLiteral("answered");
            // Q_RETURN_ARG takes a non-const reference, so the constant has to be cast.
            ClientMessage::packReturn(Q_RETURN_ARG(QString, const_cast<QString &>(value)), &pack);
            a.insert(QStringLiteral("r"), pack);
        }
        return a;
    });
    TestProxy proxy(c.portal.get(), QStringLiteral("PortalUtilsImpl"));
    QCOMPARE(proxy.objectId(), 42);
    const ClientMessage created = portalPart(c.daemon()->lastNamed(QStringLiteral("create object")));
    QCOMPARE(created,
             ClientMessage::command(QStringLiteral("create object"), QStringLiteral("PortalUtilsImpl")));

    QString result;
    // The portal unpacks "r" into `result` and returns the daemon's "return" value as its own
    // result.
    QVERIFY(c.portal->invoke(42, QLatin1String("readFile"), Q_RETURN_ARG(QString, result),
                             Q_ARG(QString, QStringLiteral("/a")), Q_ARG(int, 5)));
    QCOMPARE(result, QStringLiteral("answered"));
    const ClientMessage invoke = portalPart(c.daemon()->lastNamed(QStringLiteral("invoke")));
    // A call that wants a value carries "ret" and no "async" key. The call without a value further
    // down is the reverse: it has "async" and no "ret".
    QCOMPARE(invoke.keys(),
             (QStringList{"args", "command name", "id", "impl class", "ret", "slot"}));
    QCOMPARE(invoke.value("id").toInt(), 42);
    // The caller passes just the id 42; the portal adds the class name that the proxy was bound
    // with.
    QCOMPARE(invoke.value("impl class").toString(), QStringLiteral("PortalUtilsImpl"));
    QCOMPARE(invoke.value("slot").toString(), QStringLiteral("readFile"));
    QCOMPARE(invoke.value("ret").toString(), QStringLiteral("QString"));
    QStringList types;
    // The arguments are packed together with their type names, so both the values and the types
    // can be recovered.
    const QVariantList values = ClientMessage::unpackArguments(invoke.value("args").toByteArray(), &types);
    QCOMPARE(types, (QStringList{"QString", "int"}));
    QCOMPARE(values, (QVariantList{QStringLiteral("/a"), 5}));

    QVERIFY(c.portal->invoke(42, QLatin1String("touch"), false));
    const ClientMessage sync = portalPart(c.daemon()->lastNamed(QStringLiteral("invoke")));
    QCOMPARE(sync.value("async").toBool(), false);
    QVERIFY(!sync.contains("ret"));
}

void TestRemotePortal::asyncInvokeReturnsAtOnce()
{
    Connected c;
    // The daemon never answers an invoke: only an asynchronous one can return.
    c.daemon()->setSilent(true);
    QVERIFY(c.portal->invoke(3, QLatin1String("slowSlot"), true, Q_ARG(int, 1)));
    QVERIFY(c.portal->isConnected());
    // Nothing waited for the daemon, so the message may still be on its way and has to be polled
    // for.
    QTRY_COMPARE(c.daemon()->lastNamed(QStringLiteral("invoke")).value("async").toBool(), true);
    // Destroying the portal sends further commands to the daemon, so it is made to answer again
    // first.
    c.daemon()->setSilent(false);
}

void TestRemotePortal::returnInvokeFalseLeavesValue()
{
    Connected c;
    c.daemon()->setRule(QStringLiteral("invoke"), [](const ClientMessage &) {
        ClientMessage a;
        a.insert(QStringLiteral("return"), false);
        return a;
    });
    int value = 17;
    QVERIFY(!c.portal->invoke(1, QLatin1String("count"), Q_RETURN_ARG(int, value)));
    // When the call reports false, the caller's variable is not touched: it keeps the 17 it had.
    QCOMPARE(value, 17);
}

void TestRemotePortal::relayedSignalReachesProxy()
{
    Connected c;
    c.daemon()->setRule(QStringLiteral("create object"), [](const ClientMessage &) {
        ClientMessage a;
        a.insert(QStringLiteral("return"), 9);
        return a;
    });
    TestProxy proxy(c.portal.get(), QStringLiteral("PortalUtilsImpl"));
    // Two ids lead to the proxy: receiver 1 selects the connector, and "id" 9 selects the object,
    // because the rule above gave the proxy that number.
    ClientMessage emission{QLatin1String(RCMD_OBJECT_EMIT)};
    emission.insert(MessagePipe::RECEIVER_ID, 1);
    emission.insert(QStringLiteral("id"), 9);
    emission.insert(QStringLiteral("signal"), QStringLiteral("changed(QString)"));
    emission.insert(QStringLiteral("arguments"), QVariantList{QStringLiteral("/a")});
    c.daemon()->sendUnasked(emission);
    QTRY_COMPARE(proxy.relayed, QStringList{QStringLiteral("changed(QString)")});
    QCOMPARE(proxy.relayedArguments, QVariantList{QStringLiteral("/a")});
}

void TestRemotePortal::exceptionReplyIsThrown()
{
    Connected c;
    c.daemon()->setRule(QStringLiteral("file exists"), [](const ClientMessage &) {
        return ClientMessage::exception(QStringLiteral("5, 6"), {QStringLiteral("no access")});
    });
    // Exceptions are thrown as pointers, so whoever catches one has to delete it. It is kept
    // outside the try block and handed to a unique_ptr, so a failing check does not leak it.
    Exception *thrown = nullptr;
    try {
        c.portal->fileExists(QStringLiteral("/root/x"));
    } catch (Exception *e) {
        thrown = e;
    }
    std::unique_ptr<Exception> owned(thrown);
    QVERIFY(owned);
    QCOMPARE(owned->getTrace(), QStringLiteral("5, 6"));
    QCOMPARE(owned->getMessages(), QStringList{QStringLiteral("no access")});
    // An exception in an answer concerns that one request; the link stays up.
    QVERIFY(c.portal->isConnected());
}

void TestRemotePortal::unaskedExceptionIsReported()
{
    Connected c;
    QStringList messages;
    connect(c.portal.get(), &RemotePortal::reportException, this,
            [&messages](Exception *e) { messages += e->getMessages(); });
    // There is no command id, so no call is waiting that could throw this. The portal reports it
    // through a signal instead, and the made-up command name does not change that.
    ClientMessage m = ClientMessage::exception(QStringLiteral("3"), {QStringLiteral("oops")});
    m.insert(QStringLiteral("command name"), QStringLiteral("anything"));
    m.insert(MessagePipe::RECEIVER_ID, 1);
    c.daemon()->sendUnasked(m);
    QTRY_COMPARE(messages, QStringList{QStringLiteral("oops")});
}

void TestRemotePortal::pingIsAnsweredPong()
{
    Connected c;
    c.daemon()->clearReceived();
    ClientMessage ping(QStringLiteral("ping"));
    ping.insert(MessagePipe::RECEIVER_ID, 1);
    ping.insert(MessagePipe::COMMAND_ID, 1000);
    c.daemon()->sendUnasked(ping);
    // The reply is a message of its own named "pong", which the daemon records like any other. It
    // arrives through the event loop, hence the polling.
    QTRY_COMPARE(c.daemon()->receivedNames(), QStringList{QStringLiteral("pong")});
    QVERIFY(c.portal->isConnected());
}

// ---------------------------------------------------------------- failures

void TestRemotePortal::queuedFailureReportedOnceWithHighestPriority()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    // All three are queued before the event loop runs. The second has the highest priority and
    // wins over both the earlier and the later one, so neither order nor number of failures
    // matters.
    portal.queueConnectionFailedError(QStringLiteral("exit"), RemotePortal::PriorityProcessError);
    portal.queueConnectionFailedError(QStringLiteral("version"), RemotePortal::PriorityVersionMismatch);
    portal.queueConnectionFailedError(QStringLiteral("exit again"), RemotePortal::PriorityProcessExit);
    QVERIFY(portal.hasQueuedConnectionFailedError());
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("version"));
    QVERIFY(portal.isConnectionLost());

    // Once a failure has been reported, another one is not even queued, whatever its priority.
    portal.queueConnectionFailedError(QStringLiteral("late"), RemotePortal::PriorityNoDaemonOutput);
    QVERIFY(!portal.hasQueuedConnectionFailedError());
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
    // No traffic afterwards, and no "quit" when the portal goes.
    QVERIFY(portal.echo(QStringLiteral("x")).isNull());
    QVERIFY(connector->daemon->received().isEmpty());
}

void TestRemotePortal::disconnectBeforeInitIsConnectionFailed()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    portal.start();
    // Emitted directly, so the failure is reported before the next line runs. The daemon gave no
    // reason, and the text is empty.
    emit connector->disconnected();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString());
}

void TestRemotePortal::disconnectAfterInitIsLostOnce()
{
    Connected c;
    QSignalSpy lost(c.portal.get(), &Portal::connectionLost);
    QList<int> codes;
    QString text;
    connect(c.portal.get(), &RemotePortal::reportException, this, [&](Exception *e) {
        codes.append(e->getTraceAsNum());
        text = e->getMessages().join('\n');
    });
    // Played into the pipe by hand instead of being sent by the daemon, so the whole reaction is
    // over when the emission returns and needs no waiting.
    ClientMessage gone{QLatin1String(RCMD_DISCONNECTED)};
    gone.insert(MessagePipe::RECEIVER_ID, 1);
    gone.insert(QStringLiteral("close reason"), QStringLiteral("host down"));
    emit c.connector->pipe()->ready(gone);
    // 18002 goes with a connection reported as lost. A peer that stops answering gives 18001 in
    // the next tests.
    QCOMPARE(codes, QList<int>{18002});
    QVERIFY(text.contains(QStringLiteral(
        "The remote connection to testhost was lost. This could be caused by a network issue, "
        "or termination by a batch system.\n\nReason: host down")));
    QCOMPARE(lost.count(), 1);
    QVERIFY(c.portal->isConnectionLost());
}

void TestRemotePortal::silentPeerBecomesLostConnection()
{
    Connected c;
    QCOMPARE(int(c.status.first), int(RemotePortal::StartOk));
    QSignalSpy lost(c.portal.get(), &Portal::connectionLost);
    QList<int> codes;
    QString text;
    connect(c.portal.get(), &RemotePortal::reportException, this, [&](Exception *e) {
        codes.append(e->getTraceAsNum());
        text = e->getMessages().join('\n');
    });
    // A half-open link: the daemon hears but never answers again.
    c.daemon()->setSilent(true);
    c.daemon()->clearReceived();
    // With a period of one second the first echo goes out after a second, and the link is given up
    // when a further second has passed without an answer. The 20 seconds below are only an upper
    // bound.
    c.portal->setKeepAliveInterval(1);
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 20000);
    QCOMPARE(codes, QList<int>{18001});
    QVERIFY(text.contains(
        QStringLiteral("The connection to front -> testhost:/opt/strix/libexec/kiv-remoted timed out")));
    QCOMPARE(portalPart(c.daemon()->lastNamed(QStringLiteral("echo"))),
             ClientMessage::command(QStringLiteral("echo"), QStringLiteral("Keep me alive.")));

    // Lost for good: no more traffic, and no "quit" on the way out.
    c.daemon()->clearReceived();
    // Neither the keep-alive nor an ordinary request may reach the daemon any more; the daemon's
    // log is checked after the portal has gone.
    c.portal->sendKeepAlivePacket();
    QVERIFY(c.portal->getEnvironmentVariable(QStringLiteral("HOME")).isNull());
    std::unique_ptr<ScriptedDaemon> daemon;
    // Takes the daemon out of the connector, which is deleted with the portal. The thread lives on
    // and can show whether anything was sent during the destruction, and the test has to stop it
    // itself.
    c.connector->daemon.swap(daemon);
    c.portal.reset();
    // Gives a message that should not have been sent the time to arrive before the log is read.
    QTest::qWait(50);
    QVERIFY(daemon->received().isEmpty());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(codes.size(), 1);
    daemon->stopAndWait();
}

// A peer that takes the echo and never answers: the window's event loop goes
// on while the echo is out, and the link is lost once its period is over.
void TestRemotePortal::halfOpenLinkLeavesTheEventLoopRunning()
{
    Connected c;
    QCOMPARE(int(c.status.first), int(RemotePortal::StartOk));
    QSignalSpy lost(c.portal.get(), &Portal::connectionLost);
    QList<int> codes;
    connect(c.portal.get(), &RemotePortal::reportException, this,
            [&](Exception *e) { codes.append(e->getTraceAsNum()); });
    c.daemon()->setSilent(true);
    c.daemon()->clearReceived();

    int ticks = 0;
    int ticksWhileEchoOut = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    // Measures the longest pause between two ticks and counts the ticks while an echo is
    // unanswered, that is, after the daemon has recorded one and before the loss is signalled.
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
        if (!c.daemon()->lastNamed(QStringLiteral("echo")).isEmpty() && lost.isEmpty())
            ++ticksWhileEchoOut;
    });
    QElapsedTimer sinceStart;
    sinceStart.start();
    sinceTick.start();
    ticker.start();
    c.portal->setKeepAliveInterval(1);
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 20000);
    const qint64 untilLost = sinceStart.elapsed();
    // A few more ticks, so that a stall just before the loss is measured.
    QTest::qWait(200);
    ticker.stop();

    // The timer ticks every 10 ms. If the portal blocked while waiting for its echo, the pause
    // would be close to the full second, far above the 100 ms allowed.
    QVERIFY2(longestGap <= 100, qPrintable(QStringLiteral("%1 ms without a tick").arg(longestGap)));
    // Not a speed check: the loop went on while the echo was out.
    QVERIFY2(ticksWhileEchoOut > 10, qPrintable(QString::number(ticksWhileEchoOut)));
    // There must also have been ticks outside that span, as in the first second, before any echo
    // was sent.
    QVERIFY(ticks > ticksWhileEchoOut);
    // The first echo goes after one period and has one more for its answer.
    QVERIFY2(untilLost >= 1900, qPrintable(QString::number(untilLost)));
    QCOMPARE(codes, QList<int>{18001});
    QVERIFY(c.portal->isConnectionLost());
    // No second echo is sent while the first is still waiting for its answer.
    QCOMPARE(c.daemon()->receivedNames().count(QStringLiteral("echo")), 1);
}

void TestRemotePortal::answeredKeepAliveKeepsTheLink()
{
    Connected c;
    QCOMPARE(int(c.status.first), int(RemotePortal::StartOk));
    QSignalSpy lost(c.portal.get(), &Portal::connectionLost);
    QSignalSpy reported(c.portal.get(), &RemotePortal::reportException);
    c.daemon()->clearReceived();
    c.portal->setKeepAliveInterval(1);
    // Three echoes take about three periods. A link that was judged by its first echo alone would
    // have been reported as lost by then, if the answers were not noticed.
    QTRY_VERIFY_WITH_TIMEOUT(c.daemon()->receivedNames().count(QStringLiteral("echo")) >= 3,
                             20000);
    QVERIFY(lost.isEmpty());
    QVERIFY(reported.isEmpty());
    QVERIFY(c.portal->isConnected());
    // Requests still get their own answers, not an echo's.
    c.daemon()->setRule(QStringLiteral("get environment variable"), [](const ClientMessage &) {
        ClientMessage answer;
        answer.insert(QStringLiteral("return"), QStringLiteral("/home/u"));
        return answer;
    });
    QCOMPARE(c.portal->getEnvironmentVariable(QStringLiteral("HOME")), QStringLiteral("/home/u"));
}

void TestRemotePortal::keepAliveWait_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("expected");
    // The result is an int in milliseconds, so the longest possible wait is 2147483647 ms.
    const int longest = std::numeric_limits<int>::max();
    // Zero and negative periods switch the keep-alive off, but an echo sent by hand still needs a
    // wait, and gets one second.
    QTest::newRow("off") << 0 << 1000;
    QTest::newRow("negative") << -30 << 1000;
    QTest::newRow("one second") << 1 << 1000;
    QTest::newRow("default") << 30 << 30000;
    // 2147483 s is 2147483000 ms, which still fits. One second more would be 2147484000 ms, above
    // the limit of 2147483647, so the wait stays at that limit.
    QTest::newRow("last that fits") << 2147483 << 2147483000;
    QTest::newRow("first past int") << 2147484 << longest;
    QTest::newRow("a day past") << 2147483 + 86400 << longest;
    QTest::newRow("largest") << longest << longest;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 1000;
}

// The wait of an echo never wraps to a short or negative one.
void TestRemotePortal::keepAliveWait()
{
    QFETCH(int, seconds);
    QFETCH(int, expected);
    QCOMPARE(RemotePortal::keepAliveWaitMs(seconds), expected);
}

void TestRemotePortal::quitIsSentAndBoundedOnDestruction()
{
    Connected c;
    // A daemon that never answers "quit" must not hold the window.
    c.daemon()->setRule(QStringLiteral("quit"), [](const ClientMessage &) { return ClientMessage(); });
    c.daemon()->clearReceived();
    // The daemon thread outlives the portal, to tell what it got.
    std::unique_ptr<ScriptedDaemon> daemon;
    // After the swap the connector has no daemon to stop, so deleting the portal leaves the thread
    // running.
    c.connector->daemon.swap(daemon);
    c.portal.reset();
    QTRY_VERIFY(daemon->receivedNames().contains(QStringLiteral("quit")));
    // The standard proxies' objects were destroyed before it.
    QCOMPARE(daemon->receivedNames().last(), QStringLiteral("quit"));
    // One for each of the standard proxies. They have to go first, since "quit" is the last
    // message that the daemon gets.
    QCOMPARE(daemon->receivedNames().count(QStringLiteral("destroy object")), 3);
    daemon->stopAndWait();
}

void TestRemotePortal::lostPortalSendsNoQuit()
{
    Connected c;
    // Marks the link as lost while the daemon is still able to answer, so the silence afterwards
    // is the portal's own doing.
    c.portal->notifyConnectionLost();
    c.daemon()->clearReceived();
    std::unique_ptr<ScriptedDaemon> daemon;
    c.connector->daemon.swap(daemon);
    c.portal.reset();
    QTest::qWait(50);
    QVERIFY(daemon->received().isEmpty());
    daemon->stopAndWait();
}

void TestRemotePortal::reverseConnectArgsHandedOutOnce()
{
    auto *connector = new PipeConnector;
    connector->connectDaemon();
    RemotePortal portal(connector);
    connector->daemon->sendHandshake(
        compatibleVersion(),
        {{QStringLiteral("reverse connect args"), QStringList{"-a", "b"}}});
    QCOMPARE(int(portal.startSync().first), int(RemotePortal::StartOk));
    // The first call hands the arguments over and clears them, so the same reverse connection
    // cannot be started twice from one handshake.
    QCOMPARE(portal.reverseConnectArgs(), (QStringList{"-a", "b"}));
    QVERIFY(portal.reverseConnectArgs().isEmpty());
    QCOMPARE(portal.getRemoteHost(), QStringLiteral("testhost"));
    QCOMPARE(portal.hostInfo(), QStringLiteral("testhost"));
    // The whole list has to match: a list that is merely the beginning of the parameters names a
    // different connection.
    QVERIFY(portal.isSameConnection({"pipe", "testhost"}));
    QVERIFY(!portal.isSameConnection({"pipe"}));
}

void TestRemotePortal::keepAliveInterval()
{
    // Not joined to a daemon: only the timer's settings are looked at, and no event loop runs that
    // could fire it.
    auto *connector = new PipeConnector;
    RemotePortal portal(connector);
    // The portal's timer is private, so it is found as a child object. This relies on the
    // keep-alive timer being the first QTimer that the search meets.
    auto *timer = portal.findChild<QTimer *>();
    QVERIFY(timer);
    portal.setKeepAliveInterval(30);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 30000);
    // A negative period stops the timer, but the value is kept as it was given and can be read
    // back.
    portal.setKeepAliveInterval(-30);
    QVERIFY(!timer->isActive());
    QCOMPARE(portal.keepAliveInterval(), -30);
    // A period from a settings file that no timer can hold waits the longest.
    portal.setKeepAliveInterval(std::numeric_limits<int>::max());
    QVERIFY(timer->isActive());
    // The multiplication by 1000 would overflow here; the interval is held at the largest int
    // instead, the same limit as in keepAliveWait().
    QCOMPARE(timer->interval(), std::numeric_limits<int>::max());
}

QTEST_GUILESS_MAIN(TestRemotePortal)
#include "tst_remoteportal.moc"
