// Attach and core-file sessions from the debugger window: the two dialogs
// it keeps, how they follow the run dialog, and what an accepted one writes
// before the session starts.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/attachdialog.h"
#include "common/dialogs/coredialog.h"
#include "common/dialogs/tests/sessiondialogfixture.h"
#include "common/mainwindow/mainwindow.h"
#include "common/run/kivrun.h"
#include "common/utils/processlistitem.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/scriptedscanhosts.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A controller whose starts are recorded with what the configuration and
// the run dialog hold at that moment, instead of launching.
class Logic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // A copy of the values at the moment of the start. The tests compare these, not the live
    // configuration, so a value written after startSession() was called shows up as a failure.
    struct Start
    {
        int requested = 0;
        int configured = 0;
        int inRunDialog = 0;
        bool attachMode = false;
        bool coreMode = false;
        int attachList = 0;
        QString application;
    };
    // Overrides the virtual start, so the controller's own accept handling runs up to this point
    // and ends here. The number of entries in starts is then the number of sessions that would
    // have been launched.
    void startSession(int numProcesses, bool) override
    {
        KIVConfig *config = KIVConfig::getInstance();
        Start start;
        start.requested = numProcesses;
        start.configured = config->getNumProcesses();
        // Without a run dialog the count is -1, which no real process count can be mistaken for.
        start.inRunDialog = runDialog() ? runDialog()->getNumProcesses() : -1;
        start.attachMode = config->attachModeEnabled;
        start.coreMode = config->coreModeEnabled;
        start.attachList = config->attachList.size();
        start.application = config->application;
        starts << start;
    }
    QList<Start> starts;
};

// Makes size processes of one job on a single host, numbered from 200 and sharing 199: jobOf(8)
// gives 200 to 207. They all name the same executable, the path that the attach test expects back
// as the application.
AttachList jobOf(int size)
{
    AttachList list;
    for (int i = 0; i < size; ++i)
        list << ProcessListItem(200 + i, 199, QStringLiteral("solver"),
                                QStringLiteral("/opt/bin/solver"), QStringLiteral("n1"),
                                QStringLiteral("n1:199"), ProcessListItem::noRank);
    return list;
}

} // namespace

class TestKIVMainGUIAttach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dialogsKeptForTheWindow();
    void acceptedAttachSetsBothCountsBeforeTheStart();
    void acceptedCoresAreStoredJoined();
    void configuredCoresReopenTheDialog_data();
    void configuredCoresReopenTheDialog();
    void dialogsFollowTheRunDialog();
    void runningStateFollowsTheSession();
    void dialogsMadeDuringASessionStartRunning();

private:
    // Members are destroyed in reverse order, so the controller goes before the hosts and the
    // fixture that it works with. cleanupTestCase() keeps the same order.
    std::unique_ptr<SessionDialogFixture> mFixture;
    std::unique_ptr<ScriptedScanHosts> mHosts;
    std::unique_ptr<Logic> mLogic;
};

void TestKIVMainGUIAttach::initTestCase()
{
    // One portal for the whole run: the task manager outlives a test.
    mFixture = std::make_unique<SessionDialogFixture>();
    // The script directory comes from the fixture's resources path, so the fixture has to exist
    // first.
    mHosts = std::make_unique<ScriptedScanHosts>(
            mFixture->globals.globals()->resourcesPath() + QStringLiteral("/scripts"));
    QVERIFY(mHosts->isValid());
}

void TestKIVMainGUIAttach::cleanupTestCase()
{
    mHosts.reset();
    mFixture.reset();
}

void TestKIVMainGUIAttach::init()
{
    // The fixture and its configuration are shared by all tests here, so whatever one test wrote
    // is cleared before the next controller is built.
    mFixture->asked.clear();
    mFixture->onModal = nullptr;
    mFixture->config->nodeMap.clear();
    mFixture->config->setAttachModeEnabled(false);
    mFixture->config->setCoreModeEnabled(false);
    mFixture->config->setCoreFile(QString());
    mFixture->config->setNumProcesses(0);
    mFixture->config->application.clear();
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), nullptr);
    mLogic->init();
    // Asking for the dialogs creates them, so every test begins with both already made for its
    // window. A test that needs them absent has to build a new window and controller.
    mFixture->answer(mLogic->getAttachDialog()->questions());
    mFixture->answer(mLogic->getCoreDialog()->questions());
}

void TestKIVMainGUIAttach::cleanup()
{
    // The controller holds a reference to the main window, so it goes first and the window last.
    mLogic.reset();
    VProcessGroup::destroy();
    MainWindow::destroyWindow();
}

void TestKIVMainGUIAttach::dialogsKeptForTheWindow()
{
    AttachDialog *attach = mLogic->getAttachDialog();
    CoreDialog *cores = mLogic->getCoreDialog();
    QVERIFY(attach && cores);
    QCOMPARE(attach->objectName(), QStringLiteral("AttachDialog"));
    QCOMPARE(attach->parent(), MainWindow::getWindow());
    QCOMPARE(cores->parent(), MainWindow::getWindow());
    QVERIFY(!attach->isModal());
    QVERIFY(attach->isHidden() && cores->isHidden());
    // Idle until a session initiates.
    QVERIFY(cores->buttonBox->isEnabled());
}

void TestKIVMainGUIAttach::acceptedAttachSetsBothCountsBeforeTheStart()
{
    AttachDialog *dialog = mLogic->getAttachDialog();
    mLogic->showAttachDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isScanning());
    // The spy is connected before the result is delivered; a completion signalled during
    // nodeComplete() would otherwise be missed.
    QSignalSpy done(dialog, &AttachDialog::scanCompleted);
    dialog->nodeComplete(QVariant::fromValue(jobOf(8)));
    // Completion may come later through the event loop, so this waits for it, for at most ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    QPushButton *attachButton = dialog->form().mAttachButton;
    QVERIFY(attachButton->isEnabled());
    attachButton->click();

    QCOMPARE(mLogic->starts.size(), 1);
    const Logic::Start start = mLogic->starts.first();
    // One job of eight processes must give the same 8 in four places: the argument of the start,
    // the configuration, the run dialog and the attach list.
    QCOMPARE(start.requested, 8);
    QCOMPARE(start.configured, 8);
    QCOMPARE(start.inRunDialog, 8);
    QCOMPARE(start.attachList, 8);
    QVERIFY(start.attachMode);
    QCOMPARE(start.application, QStringLiteral("/opt/bin/solver"));
    QCOMPARE(mLogic->getRunDialog()->getAppName(), QStringLiteral("/opt/bin/solver"));
}

void TestKIVMainGUIAttach::acceptedCoresAreStoredJoined()
{
    CoreDialog *dialog = mLogic->getCoreDialog();
    const QStringList cores {QStringLiteral("/tmp/core.1"), QStringLiteral("/tmp/core.2")};
    // Emits the dialog's own signal in place of a click, so what is tested is the controller's
    // handling of the signal and not the dialog's checks before it.
    emit dialog->openCores(QStringLiteral("/opt/bin/solver"), cores);

    // The names are joined with a colon, in the order given.
    QCOMPARE(mFixture->config->getCoreFile(false), QStringLiteral("/tmp/core.1:/tmp/core.2"));
    QCOMPARE(mLogic->starts.size(), 1);
    const Logic::Start start = mLogic->starts.first();
    QVERIFY(start.coreMode);
    QVERIFY(!start.attachMode);
    // The process count follows from the number of core files: two files, two processes.
    QCOMPARE(start.inRunDialog, 2);
    QCOMPARE(start.requested, 2);
    QCOMPARE(start.application, QStringLiteral("/opt/bin/solver"));
    QCOMPARE(dialog->cores->count(), 2);
    QCOMPARE(mLogic->getRunDialog()->getAppName(), QStringLiteral("/opt/bin/solver"));
}

void TestKIVMainGUIAttach::configuredCoresReopenTheDialog_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("entries");
    // The configured string is cut at each colon, the reverse of the joining done when cores are
    // accepted.
    QTest::newRow("two") << "/tmp/core.1:/tmp/core.2"
                         << QStringList {"/tmp/core.1", "/tmp/core.2"};
    // The empty middle part reaches the dialog, which lists no empty name.
    QTest::newRow("empty part") << "a::b" << QStringList {"a", "b"};
    QTest::newRow("none") << "" << QStringList();
}

void TestKIVMainGUIAttach::configuredCoresReopenTheDialog()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, entries);
    mFixture->config->setCoreFile(configured);
    mFixture->config->application = QStringLiteral("/opt/bin/solver");
    CoreDialog *dialog = mLogic->getCoreDialog();
    // A leftover entry shows that opening the dialog replaces its list. Without it the "none" row
    // would pass even if the list were never touched.
    dialog->setCoreNames({QStringLiteral("/old/core")});
    mLogic->showCoreDialog();
    QVERIFY(dialog->isVisible());
    QStringList shown;
    for (int i = 0; i < dialog->cores->count(); ++i)
        shown << dialog->cores->item(i)->text();
    QCOMPARE(shown, entries);
    QCOMPARE(dialog->appName->text(), QStringLiteral("/opt/bin/solver"));
    // Opening the dialog only fills it in; a start needs the user to accept.
    QVERIFY(mLogic->starts.isEmpty());
}

void TestKIVMainGUIAttach::dialogsFollowTheRunDialog()
{
    // Made on first use, as the shell makes it.
    KIVRun *run = mLogic->runDialog();
    QVERIFY(run);
    // These spies watch the run dialog alone. The other two dialogs are seen through them, because
    // showing or closing one makes the run dialog emit its own signals.
    QSignalSpy showing(run, &KIVRun::showing);
    QSignalSpy hiding(run, &KIVRun::hiding);
    QSignalSpy rejected(run, &QDialog::rejected);

    // The core-file dialog leaves an open run dialog open.
    run->show();
    mLogic->showCoreDialog();
    CoreDialog *cores = mLogic->getCoreDialog();
    QVERIFY(run->isVisible());
    QVERIFY(cores->isVisible());
    // At least two: one for the run dialog's own show and one for the core-file dialog opening
    // while it stays visible.
    QVERIFY(showing.size() >= 2);

    // Hiding the run dialog hides it.
    run->hide();
    QVERIFY(!cores->isVisible());
    const int hidden = hiding.size();
    QVERIFY(hidden >= 1);

    // The attach dialog closes the run dialog.
    run->show();
    mLogic->showAttachDialog();
    AttachDialog *attach = mLogic->getAttachDialog();
    QVERIFY(!run->isVisible());
    QVERIFY(attach->isVisible());
    // Emptied so that the exact counts below cover just the attach dialog's own closing and
    // showing.
    showing.clear();
    hiding.clear();
    // Closing the run dialog rejected it.
    rejected.clear();
    attach->reject();
    QVERIFY(!attach->isVisible());
    // The run dialog is already hidden here, yet rejecting the attach dialog still makes it emit
    // one rejected and one hiding, so listeners to the run dialog learn of it.
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(hiding.size(), 1);
    attach->show();
    QCOMPARE(showing.size(), 1);
    run->show();
    run->hide();
    QVERIFY(!attach->isVisible());
    // showAttachDialog() started a scan, and hiding the dialog is not relied on to end it, so it
    // is cancelled before the teardown.
    attach->cancelScan();
}

void TestKIVMainGUIAttach::runningStateFollowsTheSession()
{
    CoreDialog *cores = mLogic->getCoreDialog();
    // The signals are emitted by hand and no session starts. The button box serves as the visible
    // sign of the running state: disabled from initiating until terminated.
    emit mLogic->sessionInitiating();
    QVERIFY(!cores->buttonBox->isEnabled());
    emit mLogic->sessionTerminated();
    QVERIFY(cores->buttonBox->isEnabled());
}

void TestKIVMainGUIAttach::dialogsMadeDuringASessionStartRunning()
{
    // A window whose dialogs nobody asked for yet.
    mLogic.reset();
    // init() has already created both dialogs on the old window, so window and controller are both
    // replaced. The controller was reset first because it refers to the window.
    MainWindow::destroyWindow();
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), nullptr);
    mLogic->init();
    emit mLogic->sessionInitiating();
    // This dialog is created after sessionInitiating was emitted, so it cannot have received that
    // signal. The controller must remember the state and apply it on creation.
    CoreDialog *cores = mLogic->getCoreDialog();
    QVERIFY(cores);
    QVERIFY(!cores->buttonBox->isEnabled());
    emit mLogic->sessionTerminated();
    QVERIFY(cores->buttonBox->isEnabled());
    // Asking again returns the same dialog, not a second one.
    QCOMPARE(mLogic->getCoreDialog(), cores);
}

QTEST_MAIN(TestKIVMainGUIAttach)
#include "tst_kivmainguiattach.moc"
