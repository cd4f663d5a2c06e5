/*
 * Checks the debugger's File menu: the text and order of its entries, which of them are enabled or
 * visible in which situation, and what triggering them brings about. The tests work on a window
 * and controller from WindowFixture, which stand on a scripted launch host; build() makes both,
 * and the host has to come first and go last. No real session is run: the tests emit the
 * controller's session signals in their natural order and then read the actions. The configuration
 * is filled in before those signals, so that it is in place when the menu updates.
 */
#include "windowlogic.h"

#include "common/run/kivrun.h"
#include "common/vcs/ui/manager.h"
#include "debugger/mainwindow/filemenu.h"
#include "testing/scriptedlaunchhost.h"

#include <QtTest>

namespace {

// Separators are written as "|", so that their position is compared along with the texts.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *action : actions)
        list << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return list;
}

// One character per entry: '1' enabled, '0' disabled.
QString enabledEntries(FileMenu *menu)
{
    // The first four characters are the ways to begin a session, the other five act on one.
    // "111111101", for example, means that everything but Change Attached is enabled.
    QString text;
    for (const QAction *action : {menu->runAction(), menu->manualLaunchAction(),
                                  menu->attachAction(), menu->openCoreAction(),
                                  menu->loadSessionAction(), menu->saveSessionAction(),
                                  menu->restartSessionAction(), menu->changeAttachedAction(),
                                  menu->endSessionAction()})
        text += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// Only the rank is set: the tests need entries in the attach list, not real processes.
ProcessListItem process(int rank)
{
    ProcessListItem item;
    item.setRank(rank);
    return item;
}

} // namespace

// The debugger's File menu: its entries, and which of them are usable as
// sessions start and end and as the run dialog opens and closes.
class TestFileMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries();
    void enabling_data();
    void enabling();
    void entriesReachTheController();
    void allowances();

private:
    void build(bool backend);
    // Declared before the window, so it is also destroyed after it, the same order that build()
    // and cleanup() keep.
    std::unique_ptr<ScriptedLaunchHost> mHost;
    std::unique_ptr<WindowFixture> mWindow;
};

void TestFileMenu::init()
{
    build(true);
}

// The host answers whether it runs back ends once: a host without one is
// one from the start.
void TestFileMenu::build(bool backend)
{
    // The old host leaves the portal before the new one takes it.
    mWindow.reset();
    mHost.reset();
    mHost = std::make_unique<ScriptedLaunchHost>();
    // Has to come before the window is made, because the answer is asked for only once.
    mHost->setBackendSupport(backend);
    mWindow = std::make_unique<WindowFixture>();
}

void TestFileMenu::cleanup()
{
    mWindow.reset();
    mHost.reset();
}

void TestFileMenu::entries()
{
    QMenu *file = WindowFixture::menu(QStringLiteral("&File"));
    QVERIFY(file);
    FileMenu *controller = mWindow->logic->getFileMenu();
    QVERIFY(controller);
    // The controller object is itself not shown; its entries appear in the window's own File menu.
    QVERIFY(!controller->isVisible());
    QCOMPARE(controller->newSessionMenu()->objectName(), QStringLiteral("NewMenu"));
    QCOMPARE(texts(controller->newSessionMenu()->actions()),
             (QStringList {"&Run...", "&Manual Launch...", "&Attach...", "&Open Core..."}));

    const QStringList all = texts(file->actions());
    const QStringList head = {"&New Session...",
                              "&Load Session...",
                              "&Save Session...",
                              "&Restart Session...",
                              "&Change Attached Processes...",
                              "&End Session",
                              "|",
                              "&Open Source File...",
                              "&Save Source File",
                              "Save Source File &As...",
                              "Rever&t to Saved Source File",
                              "&Close Source File",
                              "Close All Source Files",
                              "|",
                              "&Build",
                              "Configure Build...",
                              "|"};
    const QStringList tail = {"|", "&Options...", "&Import Configuration File...", "|", "&Quit"};
    // The fixed parts are compared from the front and from the back. Together with the
    // version-control part and the total count, this leaves no room for an extra entry.
    QCOMPARE(all.mid(0, head.size()), head);
    QCOMPARE(all.mid(all.size() - tail.size()), tail);
    // Between them, the version-control file actions.
    const QStringList versionControl
        = texts(mWindow->logic->getVersionControlManager()->fileActions());
    QCOMPARE(all.mid(head.size(), versionControl.size()), versionControl);
    QCOMPARE(all.size(), head.size() + versionControl.size() + tail.size());

    // Only Build and the entries about source files may have a keyboard shortcut.
    for (QAction *action : controller->newSessionMenu()->actions() + file->actions()) {
        if (!action->isSeparator() && action->text() != QLatin1String("&Build")
            && !action->text().contains(QLatin1String("Source File")))
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }
}

void TestFileMenu::enabling_data()
{
    // 0 no session yet, 1 starting, 2 started, 3 ended after it started.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("runDialog");
    QTest::addColumn<bool>("backend");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<int>("attachEntries");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("once");
    QTest::addColumn<bool>("brisk");
    // Run, Manual Launch, Attach, Open Core; Load, Save, Restart, Change
    // Attached, End.
    QTest::addColumn<QString>("expected");

    // The two literals join into one string of nine characters, split to separate the ways to
    // begin a session from the rest. Without a session only those and Load are enabled.
    QTest::newRow("no session")
        << 0 << false << true << false << 0 << false << false << false << false << "1111" "10000";
    QTest::newRow("starting")
        << 1 << false << true << false << 0 << false << false << false << false << "0000" "10000";
    QTest::newRow("started")
        << 2 << false << true << false << 0 << false << false << false << false << "1111" "11101";
    QTest::newRow("ended")
        << 3 << false << true << false << 0 << false << false << false << false << "1111" "10000";
    QTest::newRow("run dialog open")
        << 0 << true << true << false << 0 << false << false << false << false << "0000" "10000";
    QTest::newRow("run dialog open in a session")
        << 2 << true << true << false << 0 << false << false << false << false << "0000" "11101";
    // Attaching swaps two entries: Restart is disabled, and Change Attached is enabled, but only
    // while the attach list has entries, as the next row shows.
    QTest::newRow("attached")
        << 2 << false << true << true << 3 << false << false << false << false << "1111" "11011";
    QTest::newRow("attached to nothing")
        << 2 << false << true << true << 0 << false << false << false << false << "1111" "11001";
    QTest::newRow("manual launch")
        << 2 << false << true << false << 0 << true << false << false << false << "1111" "11001";
    QTest::newRow("core file")
        << 2 << false << true << false << 0 << false << true << false << false << "1111" "11001";
    // Run once blocks new sessions and Restart, but the running session can still be ended.
    QTest::newRow("run once")
        << 2 << false << true << false << 0 << false << false << true << false << "0000" "11001";
    QTest::newRow("run once, no session")
        << 0 << false << true << false << 0 << false << false << true << false << "0000" "10000";
    // Not forwarding: the remote side ends the session.
    QTest::newRow("Brisk Launch")
        << 2 << false << true << false << 0 << false << false << false << true << "0000" "11100";
    // Without a back end no new session can be started from here, while the entries for the
    // current one behave as in an ordinary started session.
    QTest::newRow("host without a back end")
        << 2 << false << false << false << 0 << false << false << false << false << "0000" "11101";
    QTest::newRow("host without a back end, no session")
        << 0 << false << false << false << 0 << false << false << false << false << "0000" "10000";
}

void TestFileMenu::enabling()
{
    QFETCH(int, state);
    QFETCH(bool, runDialog);
    QFETCH(bool, backend);
    QFETCH(bool, attach);
    QFETCH(int, attachEntries);
    QFETCH(bool, manual);
    QFETCH(bool, core);
    QFETCH(bool, once);
    QFETCH(bool, brisk);
    QFETCH(QString, expected);

    // Comes first because build() replaces the window together with its configuration; settings
    // made earlier would be lost.
    if (!backend)
        build(false);
    KIVConfig *config = mWindow->config.get();
    config->attachModeEnabled = attach;
    for (int rank = 0; rank < attachEntries; ++rank)
        config->attachList.append(process(rank));
    config->manualLaunchModeEnabled = manual;
    config->setRunOnce(once);
    if (brisk)
        config->setBriskLaunchMode();
    // Set through a static call and not part of the configuration object, so it is written for
    // each row, false included, to keep a row from inheriting the value of the one before.
    Morphable::setCoreMode(core);

    WindowLogic *logic = mWindow->logic.get();
    FileMenu *menu = logic->getFileMenu();
    // The states build on each other: state 3 sends all three signals, state 1 only the first.
    if (state >= 1)
        emit logic->sessionInitiating();
    if (state >= 2)
        emit logic->sessionStartupComplete(nullptr);
    if (state == 3)
        emit logic->sessionTerminated();
    // The showing signal makes the menu update itself. Without it the update is asked for
    // directly, since the configuration was changed after the menu had been built.
    if (runDialog)
        emit logic->runDialog()->showing();
    else
        menu->updateNewSessionMenuItems();
    QCOMPARE(enabledEntries(menu), expected);

    // Closing the run dialog gives the entries back.
    if (runDialog) {
        emit logic->runDialog()->hiding();
        // Only the first four characters depend on the run dialog. They return to "1111" unless
        // something else blocks new sessions: no back end, a session just starting, run once or
        // Brisk Launch.
        QCOMPARE(enabledEntries(menu).left(4),
                 QString(4, backend && state != 1 && !once && !brisk ? QLatin1Char('1')
                                                                     : QLatin1Char('0')));
    }
}

void TestFileMenu::entriesReachTheController()
{
    WindowLogic *logic = mWindow->logic.get();
    FileMenu *menu = logic->getFileMenu();
    menu->loadSessionAction()->trigger();
    QCOMPARE(logic->loadAsked, 1);
    // Save is disabled until a session has started, and a disabled QAction ignores trigger(), so
    // the signal has to come first.
    emit logic->sessionStartupComplete(nullptr);
    menu->saveSessionAction()->trigger();
    QCOMPARE(logic->saveAsked, 1);
    emit logic->sessionTerminated();

    KIVRun *run = logic->runDialog();
    // Set to true beforehand so that Run can be seen to clear it; Manual Launch sets it again
    // below.
    mWindow->config->manualLaunchModeEnabled = true;
    menu->runAction()->trigger();
    QVERIFY(run->isVisible());
    QVERIFY(!mWindow->config->manualLaunchModeEnabled);
    // The dialog must be closed before the next entry is triggered, because the entries that begin
    // a session are disabled while it is open.
    run->hide();
    menu->manualLaunchAction()->trigger();
    QVERIFY(run->isVisible());
    QVERIFY(mWindow->config->manualLaunchModeEnabled);
    run->hide();

    MainWindow *window = MainWindow::getWindow();
    // Shown first, so that its being invisible afterwards can only come from Quit.
    window->show();
    QAction *quit = WindowFixture::entry(WindowFixture::menu(QStringLiteral("&File")),
                                         QStringLiteral("&Quit"));
    quit->trigger();
    QVERIFY(!window->isVisible());
}

void TestFileMenu::allowances()
{
    FileMenu *menu = mWindow->logic->getFileMenu();
    // Withdrawn entries are hidden, not merely disabled. Save and Load are not affected, as they
    // have a switch of their own.
    menu->setAllowSessionControls(false);
    for (QAction *action :
         {menu->restartSessionAction(), menu->endSessionAction(), menu->changeAttachedAction()})
        QVERIFY(!action->isVisible());
    QVERIFY(menu->saveSessionAction()->isVisible());
    // Allowed again before the next switch is tried, so that the check on Restart below tells
    // whether that switch leaves it alone.
    menu->setAllowSessionControls(true);
    QVERIFY(menu->endSessionAction()->isVisible());

    menu->setAllowSessionSaveLoad(false);
    QVERIFY(!menu->loadSessionAction()->isVisible());
    QVERIFY(!menu->saveSessionAction()->isVisible());
    QVERIFY(menu->restartSessionAction()->isVisible());

    menu->setAllowOpenCoreFile(false);
    QVERIFY(!menu->openCoreAction()->isVisible());
    QVERIFY(menu->attachAction()->isVisible());

    // Unlike the other switches, this one acts on the New Session submenu as a whole and disables
    // it instead of hiding it.
    menu->setAllowNewSessionControls(false);
    QVERIFY(!menu->newSessionMenu()->isEnabled());
    menu->setAllowNewSessionControls(true);
    QVERIFY(menu->newSessionMenu()->isEnabled());
}

// The moc code for the class defined above is included after it, since no header declares the
// class.
QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
