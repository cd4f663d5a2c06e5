/*
 * Takes a RemoteLaunchManager through connecting, cancelling, timing out, going back and turning
 * off, with daemon processes on this host as the far end. A test mostly calls forward(), which
 * leaves a request and makes the portal, then startBackEnd(), which reads the answer in the .ready
 * file and starts the daemon that connects back; connectBack() does both and waits for the
 * announcement. Signal spies give the order of states, and the daemon's record shows what it was
 * asked. The manager is new for each test, but the tool, the configuration, the environment and
 * the current portal outlive it. The last test forks a child to check the restart after a crash.
 */
#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/launch/reverseconnectrequestready.h"
#include "common/portal/portal.h"
#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/connection/connectingtoremotehostdialog.h"
#include "common/remote/connection/connectingtoremotehostview.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/frontendlocalportal.h"
#include "common/remote/remoteportal.h"
#include "common/remote/tests/reversebackend.h"
#include "common/remote/tests/testtool.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/terminalwidget.h"

#include <QDir>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace reversebackend;

namespace {

// Takes the first argument of each recorded signal as an int, so that a whole sequence of states
// can be compared with a list at once.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.at(0).value<RemoteConnectionState::Enum>();
    return list;
}

// The prefix is joined to a fixed name: "STRIX_" sets STRIX_REMOTE_CONNECTION_TIMEOUT. Set it
// before forward(), which starts the timer.
void setTimeoutVariable(const char *prefix, const QByteArray &value)
{
    qputenv((QByteArray(prefix) + "REMOTE_CONNECTION_TIMEOUT").constData(), value);
}

// All four prefixes have to go: KIV_ takes precedence over STRIX_, so a value left in the
// developer's shell could override the one a test sets.
void clearTimeoutVariables()
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv((QByteArray(prefix) + "REMOTE_CONNECTION_TIMEOUT").constData());
}

} // namespace

// The manager connects through reverse connections: the in-process portal
// makes a portal that waits for the stand-in daemon to connect back, and a
// connected remote portal makes one tunnelled through it. So every state of
// a connection is reached with real daemons on this host.
class TestRemoteLaunchManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Shared by all tests, so a test that sets argumentError has to clear it again.
    TestTool m_tool;
    std::unique_ptr<KIVConfig> m_config;
    std::unique_ptr<RemoteLaunchManager> m_manager;
    // Never reset between tests, because m_dir lasts for all of them: each request gets a file
    // name of its own, and no test can pick up the .ready file of an earlier one.
    int m_requests = 0;

    // The connecting dialog of the manager's attempt, or null.
    ConnectingToRemoteHostDialog *dialog() const
    {
        return ConnectingToRemoteHostView::dialogOf(m_manager.get());
    }

    // What startBackEnd() needs to play the far end of one request.
    struct Attempt
    {
        QString requestFile;
        int port = 0;
    };

    // Asks the manager to accept a reverse-connect request through the
    // current portal; the request file exists, as a remote job leaves it.
    Attempt forward()
    {
        Attempt attempt;
        // The same number goes into the request as text and later to the daemon, so both ends
        // agree on the port.
        attempt.port = freePort();
        attempt.requestFile = m_dir.filePath(QStringLiteral("request%1").arg(++m_requests));
        QFile file(attempt.requestFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("request\n");
        // Closed before the manager is asked, so that the contents are on disk when the request is
        // handled.
        file.close();
        m_manager->doForward(request({QStringLiteral("cn042")}, QString::number(attempt.port),
                                     attempt.requestFile),
                             false);
        return attempt;
    }

    bool startBackEnd(const Attempt &attempt, BackEnd *backEnd)
    {
        ReverseConnectRequestReady ready;
        // For request3 this reads request3.ready. It is read once, without waiting, so the answer
        // must be there when forward() returns. Without valid TCP parameters no daemon is started;
        // with them, their cookie is handed to the daemon.
        ready.unsafeLocalRead(attempt.requestFile + QStringLiteral(".ready"));
        if (!ready.getTcpParams().isValid())
            return false;
        return backEnd->start(QStringLiteral(TEST_REMOTED), m_dir,
                              QFileInfo(attempt.requestFile).fileName(), quint16(attempt.port),
                              ready.getTcpParams().cookie);
    }

    // A reverse connection made and announced.
    bool connectBack(BackEnd *backEnd)
    {
        // The spy has to exist before the request is made, or an early announcement would be
        // missed. If none comes within AnswerBound the result is false.
        QSignalSpy changed(m_manager.get(), &RemoteLaunchManager::connectionChanged);
        const Attempt attempt = forward();
        if (!startBackEnd(attempt, backEnd))
            return false;
        return QTest::qWaitFor([&] { return !changed.isEmpty(); }, AnswerBound);
    }

private slots:
    void initTestCase()
    {
        ConnectingToRemoteHostView::install();
        QVERIFY(m_dir.isValid());
        // Lets the type be carried by queued signals and recorded by signal spies.
        qRegisterMetaType<QProcess::ExitStatus>();
        ZorvaneTool::setCurrentTool(&m_tool);
        QVERIFY(FrontendLocalPortal::createFrontendLocalPortal());
        // The test daemon reports no configuration directory, so the system
        // file it is asked to write lands in its working directory: keep that
        // inside the temporary directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Both files lie in the temporary directory, so the tests do not work on the configuration
        // of the user who runs them.
        m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system.config")),
                                               m_dir.filePath(QStringLiteral("user.config")));
        clearTimeoutVariables();
        qunsetenv("STRIX_KEEP_REMOTE_TERMINAL");
    }
    // The tool is a member of this object, so the global pointer to it is cleared before the
    // object goes.
    void cleanupTestCase() { ZorvaneTool::setCurrentTool(nullptr); }

    void init()
    {
        // Making the manager is enough to register it as the instance, as the next line checks.
        m_manager = std::make_unique<RemoteLaunchManager>(QStringLiteral("localhost"));
        QCOMPARE(RemoteLaunchManager::getInstance(), m_manager.get());
        // The main-window logic's part: the reverse connection's arguments
        // are taken.
        QObject::connect(m_manager.get(), &RemoteLaunchManager::applyReverseConnectArgs, this,
                         [] { return true; });
    }
    void cleanup()
    {
        // A test that failed halfway may still have a connection, which is ended here while its
        // manager exists. For a test that is already local the call does nothing.
        m_manager->turnOff();
        m_manager.reset();
        Portal::setLocal(true);
        clearTimeoutVariables();
        // Comes after the variables are cleared, so that the next test does not see values cached
        // from this one.
        discardEnvCache();
    }

    void timeoutFromEnvironment_data()
    {
        // A null value leaves the variable unset, while "" sets it to nothing; both must give the
        // default of 60000 ms.
        QTest::addColumn<QByteArray>("kiv");
        QTest::addColumn<QByteArray>("strix");
        QTest::addColumn<int>("timeout");
        QTest::newRow("unset") << QByteArray() << QByteArray() << 60000;
        QTest::newRow("set") << QByteArray() << QByteArray("1500") << 1500;
        QTest::newRow("not a number") << QByteArray() << QByteArray("soon") << 60000;
        QTest::newRow("empty") << QByteArray() << QByteArray("") << 60000;
        // The whole value has to be a number: "10s" is not read as 10.
        QTest::newRow("trailing junk") << QByteArray() << QByteArray("10s") << 60000;
        QTest::newRow("negative") << QByteArray() << QByteArray("-5") << 60000;
        // Larger than 2147483647, the greatest 32-bit int: it must fall back to the default and
        // not wrap round to some other limit.
        QTest::newRow("beyond an int") << QByteArray() << QByteArray("99999999999") << 60000;
        // With KIV_ at 2500 and STRIX_ at 1500 the result is 2500.
        QTest::newRow("first prefix wins") << QByteArray("2500") << QByteArray("1500") << 2500;
    }
    void timeoutFromEnvironment()
    {
        QFETCH(QByteArray, kiv);
        QFETCH(QByteArray, strix);
        QFETCH(int, timeout);
        if (!kiv.isNull())
            setTimeoutVariable("KIV_", kiv);
        if (!strix.isNull())
            setTimeoutVariable("STRIX_", strix);
        QCOMPARE(RemoteLaunchManager::connectionTimeoutMs(), timeout);
        // The limit is read when the timer starts. The manager was made in init(), before this
        // row's variables were set, and must still use their value.
        m_manager->timerStart();
        QCOMPARE(m_manager->connectionTimer().interval(), timeout);
        QVERIFY(m_manager->connectionTimer().isSingleShot());
    }

    void remoteLaunchOffGoesLocal()
    {
        // m_config is shared and cleanup() does not undo this, so a later test that calls
        // doConnect() without a portal would have to switch it on again.
        m_config->setRemoteLaunchEnabled(false);
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        m_manager->doConnect();
        // Compared without waiting: going local is finished when doConnect() returns. The extra
        // parentheses keep the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(states(spy), (QList<int>{RemoteConnectionState::AboutToChange,
                                          RemoteConnectionState::Changed}));
        QVERIFY(!m_manager->portal());
        QCOMPARE(Portal::getLocation(), int(Portal::Local));
    }

    // Not even AboutToChange may be sent, as a listener may drop its portal on it. cleanup()
    // depends on this, since it calls turnOff() after every test.
    void turnOffWithoutRemoteDoesNothing()
    {
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        m_manager->turnOff();
        QCOMPARE(spy.count(), 0);
    }

    void connectsAndTurnsOff()
    {
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        const Attempt attempt = forward();
        // The new portal is current as soon as the request is made, before there is a daemon to
        // talk to. Until the daemon answers, only AboutToChange has been sent, and the dialog and
        // the timer cover the wait.
        QVERIFY(m_manager->portal());
        QCOMPARE(Portal::getInstance(), static_cast<Portal *>(m_manager->portal()));
        QVERIFY(dialog());
        QCOMPARE(dialog()->messageLabel()->text(),
                 QStringLiteral("Connecting to %1 ...").arg(m_manager->hostInfo()));
        QVERIFY(m_manager->connectionTimer().isActive());
        QCOMPARE(states(spy), QList<int>{RemoteConnectionState::AboutToChange});

        BackEnd backEnd;
        QVERIFY(startBackEnd(attempt, &backEnd));
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() == 2, AnswerBound);
        QCOMPARE(states(spy).last(), int(RemoteConnectionState::Changed));
        QVERIFY(!dialog());
        QVERIFY(!m_manager->connectionTimer().isActive());
        // Once connected, the manager forgets the request file.
        QVERIFY(m_manager->requestFile().isEmpty());
        QVERIFY(m_manager->portal()->isConnected());
        QVERIFY(RemoteLaunchManager::isAnyRemote());
        QVERIFY(m_manager->isForwarding());

        // Turning off is finished when the call returns, so the states are compared at once;
        // mid(2) skips the two that belong to connecting.
        m_manager->turnOff();
        QCOMPARE(states(spy).mid(2), (QList<int>{RemoteConnectionState::AboutToChange,
                                                 RemoteConnectionState::Changed}));
        QVERIFY(!m_manager->portal());
        QVERIFY(!RemoteLaunchManager::isAnyRemote());
        QVERIFY(backEnd.waitForEnd());
    }

    void cancelThenLateSuccessIsIgnored()
    {
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        const Attempt attempt = forward();
        QVERIFY(dialog());
        // Cancelling only changes the dialog. No state is sent until the user dismisses it with Ok
        // further down.
        dialog()->cancelButton()->click();
        QVERIFY(m_manager->isCancelled());
        QCOMPARE(dialog()->messageLabel()->text(),
                 QStringLiteral("Connection to %1 cancelled.").arg(m_manager->hostInfo()));
        // A reverse-connect request: the dialog offers to discard it.
        QVERIFY(dialog()->discardRequestCheckBox()->isVisibleTo(dialog()));
        QVERIFY(dialog()->isDiscardRequest());

        BackEnd backEnd;
        QVERIFY(startBackEnd(attempt, &backEnd));
        // The daemon is served and answered, but the success is not taken.
        QTRY_VERIFY_WITH_TIMEOUT(recorded(backEnd.record).contains(QStringLiteral("init")),
                                 AnswerBound);
        // The absence of a signal cannot be waited for. The daemon has recorded its init by now,
        // so this gives the answer time to travel back and be wrongly taken as a success.
        QTest::qWait(200);
        QCOMPARE(states(spy), QList<int>{RemoteConnectionState::AboutToChange});

        // The file must be gone when the click returns, as discarding was still ticked. The states
        // follow: one was sent before the click, and Failed, AboutToChange and Changed bring the
        // count to four as the manager goes local.
        dialog()->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!QFile::exists(attempt.requestFile));
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() == 4, AnswerBound);
        QCOMPARE(states(spy), (QList<int>{RemoteConnectionState::AboutToChange,
                                          RemoteConnectionState::Failed,
                                          RemoteConnectionState::AboutToChange,
                                          RemoteConnectionState::Changed}));
        QVERIFY(!m_manager->portal());
        QCOMPARE(Portal::getLocation(), int(Portal::Local));
        QVERIFY(backEnd.waitForEnd());
    }

    void silentDaemonTimesOut()
    {
        // Must come before forward(), which starts the timer. No daemon is started, so nothing can
        // answer within the 300 ms.
        setTimeoutVariable("STRIX_", "300");
        forward();
        QVERIFY(dialog());
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->messageLabel()->text().endsWith(
                                     QStringLiteral("Connection Timed Out")),
                                 AnswerBound);
        // button() gives null for a button the box does not have, so this checks that the user can
        // dismiss the failure.
        QVERIFY(dialog()->buttonBox()->button(QDialogButtonBox::Ok));
    }

    void promptStopsTheTimer()
    {
        // Ten minutes, so that the timer cannot run out during the test and its remaining time can
        // be told from the default.
        setTimeoutVariable("STRIX_", "600000");
        forward();
        // The local variable hides the member function of the same name, hence this->.
        ConnectingToRemoteHostDialog *dialog = this->dialog();
        QVERIFY(dialog);
        QVERIFY(m_manager->connectionTimer().isActive());
        TerminalWidget *view = dialog->terminalWidget()->terminalView();
        // Text put into the view plays the part of terminal output. The timer must stop within
        // this call, so that the user is not timed out while typing a password.
        view->insertPlainText(QStringLiteral("Password: "));
        QVERIFY(!m_manager->connectionTimer().isActive());
        // Return ends the prompt, and the wait for the host counts again.
        emit view->returnPressed();
        QVERIFY(m_manager->connectionTimer().isActive());
        // More than 500000 of the 600000 ms left shows that the timer runs with the configured
        // limit and not with the default of 60000.
        QCOMPARE(m_manager->connectionTimer().remainingTime() > 500000, true);
    }

    void goingBackOverConnectedCarrier()
    {
        BackEnd carrierEnd;
        QVERIFY(connectBack(&carrierEnd));
        // Kept to compare with later: the carrier stays alive as the tunnel of the next portal,
        // and going back must return this same object.
        RemotePortal *carrier = m_manager->portal();
        QVERIFY(carrier);

        BackEnd furtherEnd;
        // The request goes through the current portal, which is now the carrier, so the new portal
        // is tunnelled through it.
        QVERIFY(connectBack(&furtherEnd));
        QCOMPARE(m_manager->portal()->tunnel(), carrier);

        // Made only now, so that it counts the states of going back and not those of the two
        // connections.
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        m_manager->goBack(true);
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() == 2, AnswerBound);
        QCOMPARE(states(spy), (QList<int>{RemoteConnectionState::AboutToChange,
                                          RemoteConnectionState::Changed}));
        QCOMPARE(m_manager->portal(), carrier);
        QCOMPARE(Portal::getInstance(), static_cast<Portal *>(carrier));
        QVERIFY(carrier->isConnected());
        // Not reconnected: the carrier's daemon was initialised once.
        QCOMPARE(recorded(carrierEnd.record).count(QStringLiteral("init")), 1);
        // Going back ends only the further daemon; the carrier's runs on until turnOff() below.
        QVERIFY(furtherEnd.waitForEnd());

        m_manager->turnOff();
        QVERIFY(carrierEnd.waitForEnd());
    }

    // The menu of a tunnelled portal offers the way back to its carrier;
    // taking it makes the carrier current, whose menu then offers Off.
    void menuGoesBackThroughTheTunnel()
    {
        // Lives only within this test, while the manager goes on to cleanup(). As the context
        // object of both connections it ends them when it is destroyed, so no lambda is called
        // with a dangling reference.
        RemoteLaunchUiLogic logic;
        // As the main-window logic keeps it: no portal while one changes.
        QObject::connect(m_manager.get(), &RemoteLaunchManager::connectionAboutToChange, &logic,
                         [&logic] { logic.setPortal(nullptr); });
        QObject::connect(m_manager.get(), &RemoteLaunchManager::connectionChanged, &logic,
                         [&logic] { logic.setPortal(Portal::getInstance()); });

        BackEnd carrierEnd;
        QVERIFY(connectBack(&carrierEnd));
        RemotePortal *carrier = m_manager->portal();
        BackEnd furtherEnd;
        QVERIFY(connectBack(&furtherEnd));
        RemotePortal *further = m_manager->portal();
        QCOMPARE(further->tunnel(), carrier);

        // The empty string is the separator. The entries are 0 Off, 1 the way back, 2 the
        // separator and 3 the present host, so the current item is 3.
        QCOMPARE(logic.items(), (QStringList{"Off", "Go back to " + carrier->hostInfo(),
                                             QString(), further->hostInfo()}));
        QCOMPARE(logic.currentItem(), 3);

        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        // index() gives an action's present place in the menu, here 1 for going back, or -1 when
        // the action is not offered. Places shift with the state, so an action is looked up each
        // time.
        logic.clicked(logic.index(RemoteLaunchUiLogic::IndexGoBack));
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() == 2, AnswerBound);
        QCOMPARE(m_manager->portal(), carrier);
        QVERIFY(furtherEnd.waitForEnd());
        QCOMPARE(logic.items(), (QStringList{"Off", QString(), carrier->hostInfo()}));
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexGoBack), -1);

        logic.clicked(logic.index(RemoteLaunchUiLogic::IndexOff));
        QVERIFY(!RemoteLaunchManager::isAnyRemote());
        QVERIFY(carrierEnd.waitForEnd());
        // Configure... is offered once there is no remote portal.
        QCOMPARE(logic.items(), (QStringList{"Off", "Configure..."}));
    }

    void turnOffEndsTheWholeChain()
    {
        BackEnd carrierEnd;
        QVERIFY(connectBack(&carrierEnd));
        BackEnd furtherEnd;
        QVERIFY(connectBack(&furtherEnd));
        // One call has to end both daemons: unlike goBack(), it must not stop at the carrier.
        m_manager->turnOff();
        QVERIFY(!RemoteLaunchManager::isAnyRemote());
        QVERIFY(furtherEnd.waitForEnd());
        QVERIFY(carrierEnd.waitForEnd());
    }

    void replacingAChainEndsEveryCarrier()
    {
        BackEnd carrierEnd;
        QVERIFY(connectBack(&carrierEnd));
        BackEnd furtherEnd;
        QVERIFY(connectBack(&furtherEnd));

        // A connection made apart from the chain replaces it whole.
        FrontendLocalPortal elsewhere;
        // Made by a local portal of its own and not by the manager's current one, so it is not
        // tunnelled through the chain. No daemon answers it; the manager must still make it
        // current at once and let the old chain go.
        RemotePortal *other = elsewhere.forward(
            request({QStringLiteral("cn043")}, QString::number(freePort()),
                    m_dir.filePath(QStringLiteral("other"))));
        QVERIFY(other);
        m_manager->doConnect(other, true);
        QCOMPARE(m_manager->portal(), other);
        QVERIFY(furtherEnd.waitForEnd());
        QVERIFY(carrierEnd.waitForEnd());
    }

    // The session that asked to be connected may name its host's system
    // configuration; the portal keeps the name and the store reads it.
    void reverseConnectionKeepsTheNamedSystemConfig_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("named") << true;
        QTest::newRow("not named") << false;
    }
    void reverseConnectionKeepsTheNamedSystemConfig()
    {
        QFETCH(bool, named);
        configstoretest::CommandLine commandLine;
        // The test does not create this file: only names are compared.
        const QString file = m_dir.filePath(QStringLiteral("named.config"));
        // The option has to be in place before the connection is made, since the portal is asked
        // for the path right after it.
        if (named)
            commandLine.parser.setOption(QStringLiteral("systemconfig"), file);

        BackEnd backEnd;
        QVERIFY(connectBack(&backEnd));
        RemotePortal *forwarded = m_manager->portal();
        QVERIFY(RemoteLaunchManager::isForwarding(forwarded));
        QCOMPARE(forwarded->systemConfigPath(), named ? file : QString());
        // Without the option only the difference matters here; which name the store then uses is
        // left open.
        if (named)
            QCOMPARE(m_config->systemConfigFileName(), file);
        else
            QVERIFY(m_config->systemConfigFileName() != file);

        m_manager->turnOff();
        QVERIFY(backEnd.waitForEnd());
    }

    void rejectedArgumentsFailTheConnection()
    {
        // The daemon itself connects properly in this test, so the failure comes from the
        // arguments alone.
        m_tool.argumentError = QStringLiteral("unknown option --frobnicate");
        QSignalSpy spy(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        const Attempt attempt = forward();
        BackEnd backEnd;
        QVERIFY(startBackEnd(attempt, &backEnd));
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->messageLabel()->text().endsWith(
                                     QStringLiteral("Argument error: unknown option --frobnicate")),
                                 AnswerBound);
        // The tool is shared, and an error left in it would make the reverse connections of later
        // tests fail too.
        m_tool.argumentError.clear();
        // Nothing is announced before the user dismisses the dialog.
        QCOMPARE(states(spy), QList<int>{RemoteConnectionState::AboutToChange});
        dialog()->buttonBox()->button(QDialogButtonBox::Ok)->click();
        // The same course as after a cancelled attempt: Failed, then the pair that announces the
        // change to local.
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() == 4, AnswerBound);
        QCOMPARE(states(spy).at(1), int(RemoteConnectionState::Failed));
        QVERIFY(backEnd.waitForEnd());
    }

    // A host reached by forwarding is listed alone, and its launcher is
    // asked to look for further requests only when that is allowed.
    void forwardedHostListensOnlyWhenUnlimited_data()
    {
        QTest::addColumn<QByteArray>("unlimited"); // null: unset
        QTest::addColumn<int>("switchedOn");
        QTest::newRow("unset") << QByteArray() << 0;
        QTest::newRow("off") << QByteArray("no") << 0;
        QTest::newRow("on") << QByteArray("yes") << 1;
    }
    void forwardedHostListensOnlyWhenUnlimited()
    {
        QFETCH(QByteArray, unlimited);
        QFETCH(int, switchedOn);
        configstoretest::CommandLine interactive;
        configstoretest::EnvGuard env;
        // Any of the prefixes may be set in the shell that runs the tests, so all are removed
        // before the row's value is set.
        for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
            env.unset(QByteArray(prefix) + "ENABLE_UNLIMITED_FORWARDING");
        if (!unlimited.isNull())
            env.set("STRIX_ENABLE_UNLIMITED_FORWARDING", unlimited);
        // Values already read are cached, so without this the row's setting might not be seen.
        discardEnvCache();

        BackEnd backEnd;
        QVERIFY(connectBack(&backEnd));
        RemotePortal *forwarded = m_manager->portal();
        QVERIFY(RemoteLaunchManager::isForwarding(forwarded));
        QVERIFY(forwarded->sessionLaunch());

        // An echo answered means every call made before it was heard.
        QVERIFY(!forwarded->echo(QStringLiteral("before")).isNull());
        // Connecting may leave invoke records of its own, so only the difference counts:
        // setPortal() adds one with "yes" and none with "no" or unset. The echoes on both sides
        // make sure that the record is complete when it is read.
        const int before = recorded(backEnd.record).count(QStringLiteral("invoke"));
        RemoteLaunchUiLogic logic;
        logic.setPortal(forwarded);
        QVERIFY(logic.isReverseConnectEnabled());
        QVERIFY(!forwarded->echo(QStringLiteral("after")).isNull());
        QCOMPARE(recorded(backEnd.record).count(QStringLiteral("invoke")) - before, switchedOn);

        // Although the host is remote, no way back is offered. The entries are 0 Off, 1 the
        // separator and 2 the host, so the current item is 2.
        QCOMPARE(logic.items(), (QStringList{"Off", QString(), forwarded->hostInfo()}));
        QCOMPARE(logic.currentItem(), 2);
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexConfigure), -1);
        // The separator and the forwarded host do nothing.
        QSignalSpy states(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        logic.clicked(1);
        logic.clicked(2);
        // Here states is the local spy, which hides the helper function of that name.
        QCOMPARE(states.count(), 0);
        logic.setPortal(nullptr);
        discardEnvCache();
    }

    // The program a restart runs stands in for this one: it records that it
    // ran. A restart soon after a restart must not run it again.
    void restartDoesNotLoop_data()
    {
        // The markers are seconds since the epoch, taken when the table is built: one is a moment
        // old when its row runs, the other an hour.
        QTest::addColumn<QByteArray>("restartedAt"); // null: not restarted
        QTest::addColumn<bool>("runs");
        QTest::newRow("first crash") << QByteArray() << true;
        QTest::newRow("crash soon after a restart")
            << QByteArray::number(QDateTime::currentSecsSinceEpoch()) << false;
        QTest::newRow("crash long after a restart")
            << QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) << true;
        // A marker that is not a number counts as no earlier restart.
        QTest::newRow("bad marker") << QByteArray("soon") << true;
    }
    void restartDoesNotLoop()
    {
        QFETCH(QByteArray, restartedAt);
        QFETCH(bool, runs);
        QTemporaryDir libexec;
        QVERIFY(libexec.isValid());
        const QString ran = libexec.filePath(QStringLiteral("ran"));
        const QString program = libexec.filePath(QLatin1String(FileName::suiteExecutable));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes the marker it was given into the file "ran". That the file exists
        // shows that the program ran, and its contents show what the restart passed on.
        script.write("#!/bin/sh\necho \"$STRIX_RESTARTED_AT\" > '" + ran.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Has to precede prepareRestart(), so that the script is the program found under the
        // suite's executable name.
        Singleton<ZorvaneGlobals>::instance()->setLocationsAsFlatPath(libexec.path());

        // Prepared before the crash, as the crash handler's installer does,
        // so that the child runs only what a signal handler may.
        const QByteArray saved = qgetenv("STRIX_RESTARTED_AT");
        // Tells a variable that was unset from one that was set but empty, so that each is put
        // back as it was.
        const bool wasSet = qEnvironmentVariableIsSet("STRIX_RESTARTED_AT");
        if (restartedAt.isNull())
            qunsetenv("STRIX_RESTARTED_AT");
        else
            qputenv("STRIX_RESTARTED_AT", restartedAt);
        prepareRestart();
        // Put back before the fork, so the child must go by what prepareRestart() took from the
        // environment and not by what is there now.
        if (wasSet)
            qputenv("STRIX_RESTARTED_AT", saved);
        else
            qunsetenv("STRIX_RESTARTED_AT");

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit(), which skips the exit handlers and the flushing of
        // buffers that it shares with the test process.
        if (child == 0) {
            restart(SIGSEGV);
            ::_exit(3); // the restart returned: the program ends
        }
        int status = 0;
        // Waiting for the child also makes sure that the script is done before its file is looked
        // for.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Status 3 comes from the _exit() after restart() has returned, so it means that no
        // restart took place; 0 means that one did.
        QCOMPARE(WEXITSTATUS(status), runs ? 0 : 3);
        QCOMPARE(QFile::exists(ran), runs);
        if (runs) {
            // toLongLong() gives 0 for text that is not a number, so an empty marker, or the old
            // "soon" handed on unchanged, fails the check below.
            QFile record(ran);
            QVERIFY(record.open(QIODevice::ReadOnly));
            // The restarted program knows when it was restarted.
            QVERIFY(record.readAll().trimmed().toLongLong() > 0);
        }
    }
};

QTEST_MAIN(TestRemoteLaunchManager)
#include "tst_remotelaunchmanager.moc"
