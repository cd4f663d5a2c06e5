#include "common/launch/reverseconnectrequestready.h"
#include "common/portal/messagepipe.h"
#include "common/remote/frontendlocalportal.h"
#include "common/remote/remoteportal.h"
#include "common/remote/tcpserverconnector.h"
#include "common/remote/tests/reversebackend.h"
#include "common/remote/tests/testtool.h"
#include "common/remote/tunnelconnector.h"
#include "common/startup/zorvanetool.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using reversebackend::AnswerBound;
using reversebackend::freePort;
using reversebackend::recorded;
using reversebackend::request;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int fileMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A connector that only describes itself, to carry tunnels in the tests of
// their texts.
class DescribedConnector : public RemoteConnector
{
public:
    QStringList paramsAsList() const override
    {
        return {QStringLiteral("ssh"), QStringLiteral("login1, node7")};
    }
    QString hostInfo(HostFormat) const override { return QStringLiteral("login1, node7"); }
    bool start(bool) override { return true; }
    void finish() override {}
};

TcpServerConnector *tcpConnector(RemotePortal *portal)
{
    return qobject_cast<TcpServerConnector *>(portal->connector());
}

// The back end of these tests is the stand-in daemon built beside them.
struct BackEnd : reversebackend::BackEnd
{
    bool start(const QTemporaryDir &dir, const QString &name, quint16 port, const QString &cookie)
    {
        return reversebackend::BackEnd::start(QStringLiteral(TEST_REMOTED), dir, name, port, cookie);
    }
};

} // namespace

class TestTcpConnectors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        ZorvaneTool::setCurrentTool(&m_tool);
    }
    void cleanupTestCase() { ZorvaneTool::setCurrentTool(nullptr); }

    void tcpServerTexts_data();
    void tcpServerTexts();
    void tunnelTexts_data();
    void tunnelTexts();
    void tunnelOverUnconnectedCarrier();

    void connectBack_data();
    void connectBack();
    void listenFailureFailsTheConnection_data();
    void listenFailureFailsTheConnection();
    void removedReadyFileFailsTheConnection();

    void tunnelThroughConnection_data();
    void tunnelThroughConnection();

private:
    // A portal over a TCP server connector to which the test daemon has
    // connected back; null (after a failed check) when it did not.
    std::unique_ptr<RemotePortal> connectedBack(const QTemporaryDir &dir, BackEnd *backEnd);

    TestTool m_tool;
    FrontendLocalPortal m_local;
};

void TestTcpConnectors::tcpServerTexts_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<bool>("listen");
    QTest::addColumn<QString>("expected"); // %1: the port listened on

    QTest::newRow("before start") << QStringList{QStringLiteral("cn042")} << false
                                  << QStringLiteral("cn042");
    QTest::newRow("no host, before start") << QStringList() << false << QString();
    QTest::newRow("listening") << QStringList{QStringLiteral("cn042"), QStringLiteral("cn043")}
                               << true << QStringLiteral(":%1 -> cn042");
    QTest::newRow("no host, listening") << QStringList() << true << QStringLiteral(":%1 -> ");
}

void TestTcpConnectors::tcpServerTexts()
{
    QFETCH(QStringList, hosts);
    QFETCH(bool, listen);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const int port = freePort();
    QVERIFY(port > 0);
    TcpServerConnector connector(
        request(hosts, QString::number(port), dir.filePath(QStringLiteral("req"))));
    QCOMPARE(connector.id(), 1);
    QVERIFY(!connector.terminal());
    if (listen) {
        QCOMPARE(connector.start(false), false);
        QCOMPARE(int(connector.endpoint().port), port);
        expected = expected.arg(port);
        QCOMPARE(connector.paramsAsList(), connector.endpoint().asList());
        QCOMPARE(connector.paramsAsList().first(), QStringLiteral("tcp"));
        QCOMPARE(connector.paramsAsList().last(), QString::number(port));
    } else {
        QCOMPARE(connector.paramsAsList(), (QStringList{QStringLiteral("tcp"), QStringLiteral("0")}));
    }
    QCOMPARE(connector.hostInfo(RemoteConnector::Description), expected);
    QCOMPARE(connector.hostInfo(RemoteConnector::Chain), expected);
    connector.finish();
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("req.ready"))));
}

void TestTcpConnectors::tunnelTexts_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QStringList>("params");

    const QStringList carrier{QStringLiteral("ssh"), QStringLiteral("login1, node7")};
    const QStringList empty{QStringLiteral("tcp"), QStringLiteral("0")};
    QTest::newRow("tunnel") << 1 << 2 << QStringLiteral("login1, node7 -> cn042")
                            << empty + carrier;
    QTest::newRow("tunnel over a tunnel")
        << 2 << 3 << QStringLiteral("login1, node7 -> cn042 -> cn042") << empty + empty + carrier;
}

void TestTcpConnectors::tunnelTexts()
{
    QFETCH(int, depth);
    QFETCH(int, id);
    QFETCH(QString, chain);
    QFETCH(QStringList, params);

    DescribedConnector carrier;
    carrier.initPipe();
    std::vector<std::unique_ptr<TunnelConnector>> tunnels;
    RemoteConnector *through = &carrier;
    for (int i = 0; i < depth; ++i) {
        tunnels.push_back(std::make_unique<TunnelConnector>(
            request({QStringLiteral("cn042")}, QString(), QStringLiteral("/tmp/req")), through));
        through = tunnels.back().get();
    }
    TunnelConnector *tunnel = tunnels.back().get();
    QCOMPARE(tunnel->id(), id);
    QCOMPARE(tunnel->pipe(), carrier.pipe());
    QVERIFY(!tunnel->terminal());
    QCOMPARE(tunnel->hostInfo(RemoteConnector::Chain), chain);
    QCOMPARE(tunnel->hostInfo(RemoteConnector::Description), QStringLiteral("(via tunnel) cn042"));
    QCOMPARE(tunnel->paramsAsList(), params);
}

// A carrier whose portal is not connected sends nothing: no endpoint, and
// only the requested host is shown.
void TestTcpConnectors::tunnelOverUnconnectedCarrier()
{
    auto *carrier = new DescribedConnector;
    carrier->initPipe();
    RemotePortal carrierPortal(carrier);
    std::unique_ptr<RemotePortal> portal(
        carrierPortal.forward(request({QStringLiteral("cn042")}, QString(), QStringLiteral("/tmp/req"))));
    QVERIFY(portal);
    QCOMPARE(portal->tunnel(), &carrierPortal);
    QCOMPARE(carrierPortal.tunnel(), nullptr);
    auto *tunnel = qobject_cast<TunnelConnector *>(portal->connector());
    QVERIFY(tunnel);
    QCOMPARE(tunnel->start(false), false);
    QVERIFY(!tunnel->endpoint().isValid());
    QCOMPARE(portal->hostInfo(), QStringLiteral("(via tunnel) cn042"));
    QCOMPARE(portal->getRemoteHost(), QStringLiteral("cn042"));
}

std::unique_ptr<RemotePortal> TestTcpConnectors::connectedBack(const QTemporaryDir &dir,
                                                               BackEnd *backEnd)
{
    const int port = freePort();
    const QString requestFile = dir.filePath(QStringLiteral("req"));
    std::unique_ptr<RemotePortal> portal(m_local.forward(
        request({QStringLiteral("cn042")}, QString::number(port), requestFile)));
    if (!portal)
        return nullptr;
    QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
    portal->start();
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(requestFile + QStringLiteral(".ready"));
    if (!ready.getTcpParams().isValid() || !backEnd->start(dir, QStringLiteral("back"), quint16(port),
                                                           ready.getTcpParams().cookie))
        return nullptr;
    if (!succeeded.wait(AnswerBound))
        return nullptr;
    return portal;
}

void TestTcpConnectors::connectBack_data()
{
    QTest::addColumn<bool>("intruderFirst");
    QTest::newRow("right cookie") << false;
    QTest::newRow("wrong cookie refused, then the right one") << true;
}

void TestTcpConnectors::connectBack()
{
    QFETCH(bool, intruderFirst);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int port = freePort();
    QVERIFY(port > 0);
    const QString requestFile = dir.filePath(QStringLiteral("req"));
    const QString readyFile = requestFile + QStringLiteral(".ready");
    std::unique_ptr<RemotePortal> portal(m_local.forward(
        request({QStringLiteral("cn042")}, QString::number(port), requestFile)));
    QVERIFY(portal);
    QVERIFY(!portal->tunnel());
    QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    portal->start();

    // The ready file names this port and holds the cookie: its owner alone
    // may read it.
    QCOMPARE(fileMode(readyFile), 0600);
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(readyFile);
    QCOMPARE(int(ready.getTcpParams().port), port);
    QCOMPARE(ready.getTcpParams().cookie, tcpConnector(portal.get())->endpoint().cookie);
    QVERIFY(!ready.getTcpParams().cookie.isEmpty());
    QCOMPARE(portal->hostInfo(), QStringLiteral(":%1 -> cn042").arg(port));
    QCOMPARE(portal->getRemoteHost(), QStringLiteral("cn042"));
    QCOMPARE(portal->isSameConnection(tcpConnector(portal.get())->endpoint().asList()), true);

    if (intruderFirst) {
        BackEnd intruder;
        QVERIFY(intruder.start(dir, QStringLiteral("intruder"), quint16(port),
                               QString(ready.getTcpParams().cookie.size(), QLatin1Char('0'))));
        // Refused: it never gets to run, and the listening goes on.
        QVERIFY(intruder.waitForEnd());
        QVERIFY(intruder.process.exitCode() != 0);
        QVERIFY(readAll(intruder.record).isEmpty());
        QCOMPARE(succeeded.count(), 0);
        QCOMPARE(failed.count(), 0);
        QVERIFY(QFile::exists(readyFile));
    }

    BackEnd backEnd;
    QVERIFY(backEnd.start(dir, QStringLiteral("back"), quint16(port), ready.getTcpParams().cookie));
    QVERIFY(succeeded.wait(AnswerBound));
    QVERIFY(portal->isConnected());
    QCOMPARE(failed.count(), 0);
    // Taken: nobody else can use the notice.
    QVERIFY(!QFile::exists(readyFile));
    QCOMPARE(portal->echo(QStringLiteral("hello")), QStringLiteral("hello"));

    portal.reset();
    QVERIFY(backEnd.waitForEnd());
    QCOMPARE(backEnd.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(backEnd.process.exitCode(), 0);
    const QStringList words = recorded(backEnd.record);
    QVERIFY2(words.contains(QStringLiteral("init")), qPrintable(words.join(QLatin1Char(' '))));
    QVERIFY(words.contains(QStringLiteral("echo")));
    QCOMPARE(words.last(), QStringLiteral("quit"));
}

void TestTcpConnectors::listenFailureFailsTheConnection_data()
{
    QTest::addColumn<bool>("portBusy");
    QTest::addColumn<QString>("reason"); // %1: the port, %2: the ready file
    QTest::newRow("no free port") << true
                                  << QStringLiteral("Unable to listen on port(s) %1.\nYou can change "
                                                    "the ports with STRIX_REMOTED_PORTS=range (e.g. "
                                                    "4100-4200)");
    // Someone put a file at the ready file's name first: it is neither
    // written into nor replaced.
    QTest::newRow("ready file name taken")
        << false << QStringLiteral("Unable to write request ready file '%2'");
}

void TestTcpConnectors::listenFailureFailsTheConnection()
{
    QFETCH(bool, portBusy);
    QFETCH(QString, reason);

    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_"})
        qunsetenv(QByteArray(QByteArray(prefix) + "REMOTED_PORTS").constData());
    QTemporaryDir dir;
    const QString requestFile = dir.filePath(QStringLiteral("req"));
    const QString readyFile = requestFile + QStringLiteral(".ready");
    QTcpServer busy;
    int port;
    if (portBusy) {
        QVERIFY(busy.listen(QHostAddress::Any));
        port = busy.serverPort();
    } else {
        port = freePort();
        QFile planted(readyFile);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("planted\n");
    }
    reason.replace(QLatin1String("%1"), QString::number(port));
    reason.replace(QLatin1String("%2"), readyFile);

    std::unique_ptr<RemotePortal> portal(m_local.forward(
        request({QStringLiteral("cn042")}, QString::number(port), requestFile)));
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to ")));
    portal->start();
    QVERIFY(failed.wait(AnswerBound));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), reason);
    QVERIFY(portal->isConnectionLost());
    QVERIFY(!tcpConnector(portal.get())->endpoint().isValid());
    QCOMPARE(portal->hostInfo(), QStringLiteral("cn042"));
    if (portBusy) {
        QVERIFY(!QFile::exists(readyFile));
    } else {
        QCOMPARE(readAll(readyFile), QStringLiteral("planted\n"));
        // Nothing listens behind the failure.
        QTcpServer again;
        QVERIFY(again.listen(QHostAddress::Any, quint16(port)));
    }
    // Reported once: nothing more comes from the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
}

// Without the ready file no back end can find the front end: waiting on
// would never end.
void TestTcpConnectors::removedReadyFileFailsTheConnection()
{
    QTemporaryDir dir;
    const int port = freePort();
    QVERIFY(port > 0);
    const QString requestFile = dir.filePath(QStringLiteral("req"));
    std::unique_ptr<RemotePortal> portal(m_local.forward(
        request({QStringLiteral("cn042")}, QString::number(port), requestFile)));
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    portal->start();
    QVERIFY(QFile::remove(requestFile + QStringLiteral(".ready")));
    QTest::ignoreMessage(QtWarningMsg, "The reverse connect request ready has been deleted.");
    QVERIFY(failed.wait(AnswerBound));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("The reverse connect request ready has been deleted."));
    QVERIFY(portal->isConnectionLost());
}

void TestTcpConnectors::tunnelThroughConnection_data()
{
    QTest::addColumn<bool>("carrierGoesFirst");
    QTest::newRow("tunnel closed first") << false;
    QTest::newRow("carrier closed first") << true;
}

// The carrier: the test daemon connected back. The tunnel: that daemon
// listens for a second back end and relays it inside the carrier's stream.
void TestTcpConnectors::tunnelThroughConnection()
{
    QFETCH(bool, carrierGoesFirst);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BackEnd carrierEnd;
    std::unique_ptr<RemotePortal> carrier = connectedBack(dir, &carrierEnd);
    QVERIFY(carrier);

    const int port = freePort();
    QVERIFY(port > 0);
    const QString requestFile = dir.filePath(QStringLiteral("further"));
    std::unique_ptr<RemotePortal> portal(carrier->forward(
        request({QStringLiteral("cn042")}, QString::number(port), requestFile)));
    QVERIFY(portal);
    QCOMPARE(portal->tunnel(), carrier.get());
    QCOMPARE(portal->connector()->id(), 2);
    QCOMPARE(portal->connector()->pipe(), carrier->connector()->pipe());
    QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    portal->start();
    QCOMPARE(portal->hostInfo(), QStringLiteral("(via tunnel) localhost:%1 -> cn042").arg(port));
    QCOMPARE(portal->getRemoteHost(), QStringLiteral("cn042"));
    QCOMPARE(portal->connector()->hostInfo(RemoteConnector::Chain),
             QStringLiteral(":%1 -> cn042 -> cn042").arg(carrier->connector()->paramsAsList().last()));

    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(requestFile + QStringLiteral(".ready"));
    QCOMPARE(int(ready.getTcpParams().port), port);
    BackEnd further;
    QVERIFY(further.start(dir, QStringLiteral("further"), quint16(port), ready.getTcpParams().cookie));
    QVERIFY(succeeded.wait(AnswerBound));
    QCOMPARE(failed.count(), 0);
    QVERIFY(carrier->isConnected());

    // Each portal reaches its own daemon.
    QCOMPARE(portal->echo(QStringLiteral("through the tunnel")), QStringLiteral("through the tunnel"));
    QCOMPARE(carrier->echo(QStringLiteral("direct")), QStringLiteral("direct"));
    QVERIFY(recorded(further.record).contains(QStringLiteral("echo")));
    QVERIFY(!recorded(further.record).contains(QStringLiteral("forward")));
    const QStringList carrierWords = recorded(carrierEnd.record);
    QVERIFY(carrierWords.contains(QStringLiteral("forward")));
    QCOMPARE(carrierWords.count(QStringLiteral("echo")), 1);
    QCOMPARE(carrierWords.count(QStringLiteral("init")), 1);

    if (carrierGoesFirst) {
        QSignalSpy lost(portal.get(), &Portal::connectionLost);
        carrier.reset();
        QVERIFY(carrierEnd.waitForEnd());
        // The tunnel went with it: reported once, then no traffic.
        QCOMPARE(lost.count(), 1);
        QVERIFY(portal->isConnectionLost());
        QCOMPARE(portal->echo(QStringLiteral("anyone?")), QString());
        portal.reset();
        // The relay ended with the carrier's daemon.
        QVERIFY(further.waitForEnd());
        QVERIFY(!recorded(further.record).contains(QStringLiteral("quit")));
        return;
    }

    portal.reset();
    QVERIFY(further.waitForEnd());
    QCOMPARE(further.process.exitCode(), 0);
    QCOMPARE(recorded(further.record).last(), QStringLiteral("quit"));
    QVERIFY(recorded(carrierEnd.record).contains(QStringLiteral("force-forward-reset")));
    QVERIFY(carrier->isConnected());
    QCOMPARE(carrier->echo(QStringLiteral("still here")), QStringLiteral("still here"));
    carrier.reset();
    QVERIFY(carrierEnd.waitForEnd());
    QCOMPARE(recorded(carrierEnd.record).last(), QStringLiteral("quit"));
}

QTEST_GUILESS_MAIN(TestTcpConnectors)
#include "tst_tcpconnectors.moc"
