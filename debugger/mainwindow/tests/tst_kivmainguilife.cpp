// The debugger window through a session's life on the scripted back end:
// what the end of start-up restores and groups, processes that join later,
// the clean-up at the end, the mode hooks, restarts, the change of the
// attached processes and a failure to apply traced changes.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/saveable.h"
#include "common/dialogs/changeattachedprocesses.h"
#include "common/mainwindow/autosavewriter.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/tests/sessionteardown.h"
#include "common/plist/plistrow.h"
#include "common/portal/portal.h"
#include "common/run/kivrun.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/widgets/rankswidget.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/relabelranksdialog.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/mainwindow/creategroupdialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocessgroup.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include "debugger/memory/pointerdetailsdialog.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivvariableui.h"
#include <QtTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Counts as initialised from the start, so code that asks the current tool does not have to wait
// for one. init() installs it and cleanup() takes it out again.
class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
};

// The controller on a test's session; it records the ends it is asked for
// instead of ending the program.
class LifeLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // The session is lent by the fixture; the controller does not create one of its own in these
    // tests.
    void setSession(VSystem2 *session) { mVSystem2 = session; }
    void setStarted(bool started) { mSessionStarted = started; }
    void setPendingText(const QString &text) { mInitialSessionText = text; }
    QString pendingText() const { return mInitialSessionText; }
    QSet<QString> targets() const { return mSessionTargets; }
    using KIVMainGUI::morphToCore;
    using KIVMainGUI::sessionAboutToStart;
    using KIVMainGUI::sessionEnding;
    using KIVMainGUI::sessionStarting;
    using KIVMainGUI::endSessionDueToTraceChangesFailure;
    using KIVMainGUI::killSession;
    // The session object belongs to the test: a kill is only recorded.
    void killSession(bool returnToWelcomePage) override { kills << returnToWelcomePage; }
    // Replaces the modal run: the call is counted and answered as acceptDialog says, with the
    // dialog left as the controller prepared it.
    int execChangeAttachedProcesses(ChangeAttachedProcesses &dialog) override
    {
        // Unchanged: the dialog's own choice, as the user found it.
        dialogsRun += 1;
        return acceptDialog ? QDialog::Accepted : QDialog::Rejected;
        Q_UNUSED(dialog)
    }
    void quitWithExitCode(int status) const override { exitCodes << status; }

    QList<bool> kills;
    // Mutable because quitWithExitCode() is const and still has to record its status.
    mutable QList<int> exitCodes;
    int dialogsRun = 0;
    bool acceptDialog = true;
};

// The logbook's messages, as texts.
class RecordingLog : public OfflineLog
{
public:
    // Copies the text out and keeps no pointer to the message.
    void handleMessage(const LogMessage *message) override { texts << message->text(); }
    QString toString() const override { return texts.join(QLatin1Char('\n')); }
    QStringList texts;
};

// An object saved with sessions, auto-saved or not, that records what it
// was given.
class Probe : public Saveable
{
public:
    // The last argument decides whether the object takes part in auto-saved sessions; a probe
    // without it is loaded only from a full session text.
    Probe(const QString &key, LoadOrder order, bool autoSave)
        : Saveable(key, order, autoSave)
    {
    }
    // Each call adds one entry to loads and groupsAtLoad, so their lengths also count the loads.
    // watchedThere grows only when a file is watched.
    bool loadFromXml(const QDomElement &, bool onlyAutoSave) override
    {
        loads << onlyAutoSave;
        if (!watched.isEmpty())
            watchedThere << QFile::exists(watched);
        groupsAtLoad << VProcessGroup::getTotal();
        return true;
    }
    // A fixed character is enough, as loading looks at the circumstances of the call and never at
    // the content.
    void saveToXml(QXmlStreamWriter &writer, bool) override { writer.writeCharacters("x"); }
    QList<bool> loads;
    // A file whose presence each load records.
    QString watched;
    QList<bool> watchedThere;
    // The session's groups when each load came.
    QList<int> groupsAtLoad;
};

// Programs of their own for each of the ranks.
QStringList programsEach(int ranks)
{
    QStringList targets;
    // For three ranks this gives /bin/prog0, /bin/prog1 and /bin/prog2, so each rank has a program
    // no other rank runs.
    for (int i = 0; i < ranks; ++i)
        targets << QStringLiteral("/bin/prog%1").arg(i);
    return targets;
}

// Looks the group up by name among the session's groups, not in the panel's rows. "(none)" keeps a
// missing group apart from one without ranks.
QString rowRanks(KIVProcessGroupWidget *groups, const QString &name)
{
    const VProcessGroup *group = VProcessGroup::getGroup(name);
    Q_UNUSED(groups)
    return group ? group->getMemberRanks().toString(false) : QStringLiteral("(none)");
}

// The session's groups with their ranks ("All 0-3").
QStringList sessionGroups()
{
    QStringList names;
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        // An index without a group is passed over, so the list can be shorter than the total.
        if (const VProcessGroup *group = VProcessGroup::getVProcessGroup(i))
            names << group->getName() + QLatin1Char(' ') + group->getMemberRanks().toString(false);
    }
    return names;
}

// The groups the Current Group box and the Control > Current Group menu list.
QStringList groupsInTheBox(KIVGroupDockWindow *dock)
{
    QStringList names;
    for (int i = 0; i < dock->groupSelector()->count(); ++i)
        names << dock->groupSelector()->itemText(i);
    return names;
}

// Lists the actions in the menu's order, so comparing the result with groupsInTheBox() checks the
// order as well as the names.
QStringList groupsInTheMenu(KIVGroupDockWindow *dock)
{
    QStringList names;
    for (QAction *action : dock->groupMenu()->actions())
        names << action->text();
    return names;
}

} // namespace

// A test calls build() for a session and its controller, then finishStartup() or one of the
// session hooks, and reads the effect from the session's groups, the panel, the probes, the log
// texts or the requests recorded by the scripted back end. Configuration that start-up reads has
// to be set before finishStartup().
class TestKIVMainGUILife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startupCompleteIsLogged();
    void automaticGroups_data();
    void automaticGroups();
    void readableGroupsFileWins();
    void singleProcessMakesNoGroups();
    void groupMadeInThePanelIsListed();
    void panelChangesRedrawTheMarks_data();
    void panelChangesRedrawTheMarks();
    void autoSaveFileIsReadOnceForAutoSaveObjects();
    void changedRanksWaitForTheRelabelDialog();
    void pendingSessionLoadsBothPhases();
    void offlineRunRestoresNothing();
    void offlineEndNamesTheLog_data();
    void offlineEndNamesTheLog();
    void offlineContinuationWaitsForTracedChanges();
    void configuredExpressionsGoToEvaluate();
    void endingReturnsTheWindow();
    void coreModeChangesTheDocksOnce();
    void laterExecutableSplitsTheJob();
    void singleExecutableIsRemembered();
    void manyExecutablesStartOverSeveralTurns();
    void joiningProcessesFindTheStartDone();
    void restartAsks_data();
    void restartAsks();
    void changeAttachedUnchangedRestartsInAttachMode();
    void changeAttachedRejectedDoesNothing();
    void traceChangesFailureEndsWithFailureStatus();
    void memoryDebuggerOptions_data();
    void memoryDebuggerOptions();
    void memoryDebuggerTellsEachRankOnce();
    void variableViewsAskForAllocationDetails();

private:
    // A session of the ranks, their programs named by the list (one per
    // rank, the last repeated), and the controller on it.
    void build(int ranks, const QStringList &targets = {QStringLiteral("a.out")},
               const ArgParser *parser = nullptr);
    // Goes through the current controller, so it may be called only after build() and has to be
    // asked again after a second build().
    KIVProcessGroupWidget *groups() const { return mLogic->getGroupDockWindow()->getViewer(); }
    QString autoSaveFile() const;

    ReadyTool mTool;
    QTemporaryDir mDir;
    // Created once in initTestCase() and kept for all tests, unlike the configuration, the session
    // and the controller below.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<LifeLogic> mLogic;
    // Receives the process events in these tests; build() installs it before the controller is
    // made.
    RecordingListener mListener;
    RecordingLog mLog;
};

void TestKIVMainGUILife::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Auto-saved sessions go to a configuration directory of the test's own.
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // The tests show and close windows. With Qt's default, closing the last one would ask the
    // application to quit in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Auto-saved sessions and group files go through the local portal.
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
}

void TestKIVMainGUILife::init()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // The log is a member of the test object, so it is registered without changing its parent and
    // cleanup() has to remove it again.
    Singleton<OfflineSupport>::instance()->addLogNoReparent(&mLog);
    mLog.texts.clear();
    // A value inherited from the environment must not decide whether these tests find auto-saved
    // sessions.
    qunsetenv("STRIX_DISABLE_AUTO_SESSIONS");
}

// Controller and session end before the configuration they use is released, and the tool is taken
// out last.
void TestKIVMainGUILife::cleanup()
{
    Singleton<OfflineSupport>::instance()->removeNoReparentedLog(&mLog);
    endSessionTest(mLogic, mFixture);
    mConfig.reset();
    // Both modes are static and would carry over: a session with one process, for example, leaves
    // group mode off for the next test.
    Morphable::setCoreMode(false);
    Morphable::setGroupMode(true);
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

// The programs are set before the controller exists, so its start-up finds them in place. targets
// must not be empty, because its last entry fills up the rest: two names on four ranks give the
// first to rank 0 and the second to ranks 1-3. A failed check returns only from this helper, and
// the caller then goes on without a controller.
void TestKIVMainGUILife::build(int ranks, const QStringList &targets, const ArgParser *parser)
{
    mFixture = std::make_unique<SessionFixture>(ranks);
    VProcess::setVProcessListener(&mListener);
    for (int i = 0; i < ranks; ++i) {
        VProcess *process = VProcess::getVProcessByRank(i);
        QVERIFY(process && process->getVMaster());
        process->getVMaster()->setTarget(targets.value(i, targets.last()));
    }
    mLogic = std::make_unique<LifeLogic>(*MainWindow::getWindow(), parser);
    mLogic->init();
    mLogic->setSession(mFixture->session.get());
    // Drops what the set-up sent, so a test counts only requests it caused itself.
    mFixture->backend.clearSent();
}

// The name is derived from the session's programs, so this one fits only sessions built with the
// default "a.out".
QString TestKIVMainGUILife::autoSaveFile() const
{
    return mLogic->autoSaveSessionFileName(QStringList(QStringLiteral("a.out")));
}

void TestKIVMainGUILife::startupCompleteIsLogged()
{
    build(1);
    mLogic->finishStartup();
    QVERIFY(mLog.texts.contains(QStringLiteral("Startup complete.")));
    // Editing is allowed once start-up is complete.
    QVERIFY(mLogic->isEditingAllowed());
}

void TestKIVMainGUILife::automaticGroups_data()
{
    QTest::addColumn<bool>("rootAndWorkers");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("root and workers")
            << true << QStringList {"a.out"}
            << QStringList {"All 0-3", "Root 0", "Workers 1-3"};
    // The option for root and workers is on here as well, yet the groups follow the two programs.
    // Rank 0 runs master and ranks 1-3 share the repeated last entry, worker.
    QTest::newRow("two programs, one group each")
            << true << QStringList {"/bin/master", "/bin/worker"}
            << QStringList {"All 0-3", "master 0", "worker 1-3"};
    QTest::newRow("one program, option off") << false << QStringList {"a.out"}
                                              << QStringList {"All 0-3"};
}

void TestKIVMainGUILife::automaticGroups()
{
    QFETCH(bool, rootAndWorkers);
    QFETCH(QStringList, targets);
    // Set before the session starts, as the groups are made during finishStartup().
    mConfig->setRootWorkersGroupsEnabled(rootAndWorkers);
    build(4, targets);
    mLogic->finishStartup();
    QStringList made;
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        made << group->getName() + QLatin1Char(' ') + group->getMemberRanks().toString(false);
    }
    QTEST(made, "groups");
    // The panel has one row per group.
    QCOMPARE(groups()->getRow(0)->getName(), QStringLiteral("All"));
    QVERIFY(groups()->getRow(made.size() - 1));
    QVERIFY(Morphable::isGroupMode());
    // A group made for a program shows the file name but keeps the full path as its key.
    if (targets.size() == 2)
        QCOMPARE(VProcessGroup::getGroup(QStringLiteral("worker"))->key(),
                 QStringLiteral("/bin/worker"));
}

// The first session writes the file that the second one is configured to read. The second runs two
// programs, which without a groups file would give the groups master and worker.
void TestKIVMainGUILife::readableGroupsFileWins()
{
    const QString file = mDir.filePath(QStringLiteral("groups.kgf"));
    {
        // A file the panel wrote itself, with one group of ranks 1 and 3.
        build(4);
        mLogic->finishStartup();
        // "Odd" matches no group that start-up makes by itself, so finding it later proves that
        // the file was read.
        groups()->addGroup(QStringLiteral("Odd"), ranks("1,3"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(groups()->save().toUtf8());
        // The first session has to be gone before build() sets up the second.
        endSessionTest(mLogic, mFixture);
    }
    mConfig->setGroupsFile(file);
    build(4, {QStringLiteral("/bin/master"), QStringLiteral("/bin/worker")});
    mLogic->finishStartup();
    // The groups file is still being read when finishStartup() returns, so the panel is polled
    // until it is done.
    QTRY_VERIFY(!groups()->isLoading());
    QCOMPARE(rowRanks(groups(), QStringLiteral("Odd")), QStringLiteral("1,3"));
    QVERIFY(!VProcessGroup::getGroup(QStringLiteral("worker")));
}

// The option for root and workers is on, but one process can't be divided: only one group exists
// and group mode is off. Start-up still has to reach its end, which the logged message shows.
void TestKIVMainGUILife::singleProcessMakesNoGroups()
{
    mConfig->setRootWorkersGroupsEnabled(true);
    build(1);
    mLogic->finishStartup();
    QCOMPARE(VProcessGroup::getTotal(), 1);
    QVERIFY(!Morphable::isGroupMode());
    QVERIFY(mLog.texts.contains(QStringLiteral("Startup complete.")));
}

// A group made with the panel's Create Group button joins the Current Group
// box and the Control menu's Current Group entries.
void TestKIVMainGUILife::groupMadeInThePanelIsListed()
{
    build(4);
    mLogic->finishStartup();
    KIVGroupDockWindow *dock = mLogic->getGroupDockWindow();
    // As the session's list of files enables it.
    dock->setEnabled(true);
    auto *create = dock->findChild<QAbstractButton *>(QStringLiteral("create_group_button"));
    QVERIFY(create);
    QVERIFY(create->isEnabled());
    // Armed before the button is clicked, because click() runs the modal dialog and returns only
    // after the handler has accepted it.
    answerNextModal<CreateGroupDialog>(this, [](CreateGroupDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("mGroupNameEdit"))
                ->setText(QStringLiteral("Mine"));
        dialog->findChild<RanksWidget *>(QStringLiteral("mRanksWidget"))
                ->findChild<QLineEdit *>()
                ->setText(QStringLiteral("1-2"));
        // Pressing the dialog's own button sends name and ranks through its normal acceptance
        // instead of calling accept() directly.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("mAcceptButton")),
                          Qt::LeftButton);
    });
    create->click();
    QVERIFY(VProcessGroup::getGroup(QStringLiteral("Mine")));

    const QStringList boxed = groupsInTheBox(dock);
    const QStringList menued = groupsInTheMenu(dock);
    QVERIFY2(boxed.contains(QStringLiteral("Mine")), qPrintable(boxed.join(',')));
    // The whole lists are compared, so box and menu have to agree in their order too.
    QCOMPARE(menued, boxed);
}

// "groupsAtLastRedraw" is what the session holds when the code view is last told to draw, and
// "listed" is what box and menu offer afterwards. The group starts as ranks 1-2 with rank 2
// selected, so removing a process leaves "Mine 1" and editing it to 1-3 leaves "Mine 1-3".
void TestKIVMainGUILife::panelChangesRedrawTheMarks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("groupsAtLastRedraw");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("delete the current group")
            << QStringLiteral("Delete group") << QStringList {QStringLiteral("All 0-3")}
            << QStringList {QStringLiteral("All")};
    QTest::newRow("remove a process")
            << QStringLiteral("Remove process")
            << QStringList {QStringLiteral("All 0-3"), QStringLiteral("Mine 1")}
            << QStringList {QStringLiteral("All"), QStringLiteral("Mine")};
    QTest::newRow("edit the group to one more process")
            << QStringLiteral("Edit group")
            << QStringList {QStringLiteral("All 0-3"), QStringLiteral("Mine 1-3")}
            << QStringList {QStringLiteral("All"), QStringLiteral("Mine")};
}

// A change made with the panel's menu draws the code view's marks again
// once the session's groups have it, and a deleted group leaves the Current
// Group box and the Control menu's Current Group entries.
void TestKIVMainGUILife::panelChangesRedrawTheMarks()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, groupsAtLastRedraw);
    QFETCH(QStringList, listed);
    build(4);
    mLogic->finishStartup();
    // The tested group is made the focus, so a change to it affects what the code view marks.
    Morphable::setFocusMode(FocusGroup);
    KIVGroupDockWindow *dock = mLogic->getGroupDockWindow();
    dock->setEnabled(true);
    groups()->addGroup(QStringLiteral("Mine"), ranks("1-2"));
    // Chosen in the Current Group box.
    const int mine = dock->groupSelector()->findText(QStringLiteral("Mine"));
    // findText() gives -1 for a missing name, and index 0 belongs to All, so a usable result is
    // above zero.
    QVERIFY(mine > 0);
    mLogic->groupSelected(mine);
    QCOMPARE(VProcessGroup::getCurrent(), VProcessGroup::getGroup(QStringLiteral("Mine")));

    PListRow *row = groups()->getRow(QStringLiteral("Mine"));
    QVERIFY(row);
    // Selects rank 2 within the group; this is the process that "Remove process" takes out.
    groups()->updateSelectionNew(row, 2);
    // The session's groups each time the code view is told to draw again.
    QStringList seen;
    // Declared after seen, so it is destroyed first and ends the connection before the list that
    // the handler writes to is gone.
    QObject context;
    // Each redraw overwrites the list, so the last one counts. A redraw that came only before the
    // group changed would leave the old ranks here and fail the check.
    connect(mLogic.get(), &MainGUI::refreshDocs, &context, [&seen] { seen = sessionGroups(); });
    // Only this entry opens a dialog; for the others an armed answer would be left waiting.
    if (entry == QLatin1String("Edit group")) {
        answerNextModal<CreateGroupDialog>(this, [](CreateGroupDialog *dialog) {
            dialog->findChild<RanksWidget *>(QStringLiteral("mRanksWidget"))
                    ->findChild<QLineEdit *>()
                    ->setText(QStringLiteral("1-3"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("mAcceptButton")),
                              Qt::LeftButton);
        });
    }
    // The menu is shown without blocking, so it can be picked up as the active popup and searched
    // by the entry's text.
    groups()->displayMenu(row, 2, QPoint(20, 20));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == entry)
            chosen = action;
    }
    QVERIFY(chosen && chosen->isEnabled());
    // The popup is closed before the action runs, so it is not still open when "Edit group" brings
    // up its modal dialog.
    menu->hide();
    chosen->trigger();

    // Polled, because the redraw need not have come when trigger() returns.
    QTRY_COMPARE(seen, groupsAtLastRedraw);
    const QStringList boxed = groupsInTheBox(dock);
    const QStringList menued = groupsInTheMenu(dock);
    QCOMPARE(boxed, listed);
    QCOMPARE(menued, listed);
}

// Three probes tell the cases apart: early and late take part in auto-saved sessions, the manual
// one does not. Each probe that takes part has to be loaded exactly once.
void TestKIVMainGUILife::autoSaveFileIsReadOnceForAutoSaveObjects()
{
    Probe early(QStringLiteral("ProbeEarly"), Saveable::LoadEarly, true);
    Probe late(QStringLiteral("ProbeLate"), Saveable::LoadLate, true);
    Probe manual(QStringLiteral("ProbeManual"), Saveable::LoadEarly, false);
    build(4);
    const QString name = autoSaveFile();
    QVERIFY(!name.isEmpty());
    // What an earlier session saved is on the disk first.
    QTRY_VERIFY(!AutoSaveWriter::isPending(name));
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The full text is written, with the manual probe in it, so that probe stays unloaded because
    // of the way the file is read and not because its element is absent.
    out.write(Saveable::saveSettings(false).toUtf8());
    // Closed here so that the bytes are in the file before start-up looks for it.
    out.close();
    // Set only now, after the file exists; each load then records whether it is still there.
    early.watched = name;
    late.watched = name;

    mLogic->finishStartup();
    // One entry means one load, and its value true means that only auto-saved objects were asked
    // for.
    QCOMPARE(early.loads, QList<bool> {true});
    QCOMPARE(late.loads, QList<bool> {true});
    QVERIFY(manual.loads.isEmpty());
    // Gone before anything of it was loaded: a session that fails while it
    // loads does not meet the file again.
    QCOMPARE(early.watchedThere, QList<bool> {false});
    QCOMPARE(late.watchedThere, QList<bool> {false});
    // The session's own auto-save at the end of start-up writes it anew.
    QTRY_VERIFY(QFile::exists(name) && QFile(name).size() > 0);
}

// The ranks are marked as changed before the session starts with a text waiting. No object may be
// loaded until the user has dealt with the dialog, so the text has to stay exactly as it was; only
// the mark is cleared.
void TestKIVMainGUILife::changedRanksWaitForTheRelabelDialog()
{
    Probe late(QStringLiteral("ProbeLate"), Saveable::LoadLate, false);
    build(4);
    const QString text = Saveable::saveSettings(false);
    mLogic->setPendingText(text);
    groups()->setRanksChanged(true, QStringLiteral("$rank"));
    mLogic->sessionStarting();
    QVERIFY(late.loads.isEmpty());
    QCOMPARE(mLogic->pendingText(), text);
    QVERIFY(!groups()->isRanksChanged());
    auto *dialog = MainWindow::getWindow()->findChild<RelabelRanksDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
}

// Neither probe takes part in auto-saving, so both can be reached only by a full load.
void TestKIVMainGUILife::pendingSessionLoadsBothPhases()
{
    Probe early(QStringLiteral("ProbeEarly"), Saveable::LoadEarly, false);
    Probe late(QStringLiteral("ProbeLate"), Saveable::LoadLate, false);
    build(4);
    mLogic->setPendingText(Saveable::saveSettings(false));
    mLogic->sessionStarting();
    // The value false marks a full load. Both phases run within sessionStarting(), which also uses
    // up the waiting text.
    QCOMPARE(early.loads, QList<bool> {false});
    QCOMPARE(late.loads, QList<bool> {false});
    QVERIFY(mLogic->pendingText().isEmpty());
}

// A text is waiting and the probe would accept it, but a parser given --offline is not
// interactive, and then neither auto-saved nor waiting sessions are loaded.
void TestKIVMainGUILife::offlineRunRestoresNothing()
{
    Probe early(QStringLiteral("ProbeEarly"), Saveable::LoadEarly, true);
    KIVArgParser parser({QStringLiteral("strix"), QStringLiteral("--offline"),
                         QStringLiteral("prog")},
                        Platform::Other);
    parser.parseAll();
    QVERIFY(!parser.isInteractive());
    build(4, {QStringLiteral("a.out")}, &parser);
    QVERIFY(!mLogic->autoSessionsEnabled());
    mLogic->setPendingText(Saveable::saveSettings(false));
    mLogic->sessionStarting();
    QVERIFY(early.loads.isEmpty());
}

// The line is expected in just one of the three cases: offline and not silent.
void TestKIVMainGUILife::offlineEndNamesTheLog_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("named");
    QTest::newRow("offline") << false << true << true;
    QTest::newRow("offline, silent") << true << true << false;
    QTest::newRow("with a user") << false << false << false;
}

void TestKIVMainGUILife::offlineEndNamesTheLog()
{
    QFETCH(bool, silent);
    QFETCH(bool, offline);
    QStringList args {QStringLiteral("strix")};
    if (offline)
        args << QStringLiteral("--offline");
    KIVArgParser parser(args << QStringLiteral("prog"), Platform::Other);
    parser.parseAll();
    build(2, {QStringLiteral("a.out")}, &parser);
    mLogic->finishStartup();
    // The session is marked as over before its end is handled.
    mLogic->setStarted(false);
    // As the command line leaves them.
    mConfig->setOffline(offline);
    mConfig->setIsSilent(silent);
    const QString report = mDir.filePath(QStringLiteral("report.html"));
    mConfig->setOfflineOutputFile(report);

    // Standard error into a file while the session ends.
    const QString errors = mDir.filePath(QStringLiteral("stderr.txt"));
    // Text still in the buffer has to leave before the switch, or it would end up in the captured
    // file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, since descriptor 2 is about to be
    // pointed at the file. Without it the output of later tests could not be given back its
    // destination.
    const int saved = ::dup(2);
    FILE *file = std::fopen(qPrintable(errors), "w");
    QVERIFY(file);
    ::dup2(::fileno(file), 2);
    mLogic->sessionEnding();
    // Flushed before descriptor 2 is switched back; what was still buffered would otherwise go to
    // the real standard error and be missing from the file.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);

    QFile captured(errors);
    QVERIFY(captured.open(QIODevice::ReadOnly));
    const QByteArray text = captured.readAll();
    // The empty lines around the message are part of the comparison, and the path is encoded as
    // the local 8-bit text that is written.
    const QByteArray line = "\nOffline log written to: '" + report.toLocal8Bit() + "'\n\n";
    QTEST(text.contains(line), "named");
}

// The configuration asks for traced changes, so the run may not go on by itself:
// continueInOfflineMode() returns without a play request.
void TestKIVMainGUILife::offlineContinuationWaitsForTracedChanges()
{
    mConfig->setNeedsTraceChanges(true);
    build(2);
    mLogic->finishStartup();
    mFixture->backend.clearSent();
    mLogic->continueInOfflineMode();
    // Nothing plays until the version control has applied the changes.
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
    QVERIFY(!mLogic->isTraceChangesDone());
    // Sent by hand in place of the version control manager's own work; the controller takes this
    // signal as the end of the waiting.
    emit qobject_cast<KIVVersionControlManager *>(mLogic->getVersionControlManager())
            ->doneTraceChanges();
    QVERIFY(mLogic->isTraceChangesDone());
}

// The configured expressions are handed over and not copied: after start-up the configuration's
// list is empty, so a second start would not add them again.
void TestKIVMainGUILife::configuredExpressionsGoToEvaluate()
{
    mConfig->addExpression(QStringLiteral("i"));
    mConfig->addExpression(QStringLiteral("a[2]"));
    build(2);
    mLogic->finishStartup();
    QVERIFY(mConfig->getExpressions().isEmpty());
    QDockWidget *evaluate = MainWindow::getWindow()->findChild<QDockWidget *>(
            QStringLiteral("mEvaluateDock"));
    QVERIFY(evaluate && evaluate->isEnabled());
}

void TestKIVMainGUILife::endingReturnsTheWindow()
{
    build(4);
    // The memory debugger exists from this hook on, before start-up is finished.
    mLogic->sessionAboutToStart();
    QVERIFY(mLogic->getMemoryDebugger());
    mLogic->finishStartup();
    QVERIFY(mLogic->getPluginManager());
    // The docks that have to be enabled with a session and disabled without one; the same list is
    // checked at both ends.
    const QStringList docks {"mBreakpointDock", "mTracepointDock", "mLogbookDockWidget",
                             "StackDockWidget", "LocalVariableDockWidget", "mEvaluateDock",
                             "Registers", "mPSVDock"};
    for (const QString &name : docks)
        QVERIFY2(MainWindow::getWindow()->findChild<QDockWidget *>(name)->isEnabled(),
                 qPrintable(name));
    // Gives the clean-up something to remove, so the empty model at the end means that it was
    // really cleared.
    mLogic->getBreakpointModel()->addValidBreakpoint(
            Breakpoint::create(QStringLiteral("main"), SimpleBreakpoint::BREAKPOINT, nullptr));

    // Marked as over first, then ended: docks off, plugin manager and memory debugger gone,
    // breakpoints and open file paths dropped.
    mLogic->setStarted(false);
    mLogic->sessionEnding();
    for (const QString &name : docks)
        QVERIFY2(!MainWindow::getWindow()->findChild<QDockWidget *>(name)->isEnabled(),
                 qPrintable(name));
    QVERIFY(!mLogic->getPluginManager());
    QVERIFY(!mLogic->getMemoryDebugger());
    QVERIFY(mLogic->getBreakpointModel()->getBreakpoints().isEmpty());
    QVERIFY(mLogic->lineBufferPaths().isEmpty());
}

void TestKIVMainGUILife::coreModeChangesTheDocksOnce()
{
    build(1);
    MainWindow *window = MainWindow::getWindow();
    // A dock counts as visible only while its window is shown, so the window has to be on screen
    // before the first check.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *breakpoints = window->findChild<FeatureDockWidget *>(QStringLiteral("mBreakpointDock"));
    QVERIFY(breakpoints);
    QVERIFY(breakpoints->isVisible());
    mLogic->morphToCore(true);
    QVERIFY(!breakpoints->isVisible());
    // The same mode again changes nothing: a dock shown meanwhile stays.
    breakpoints->setFeatureEnabled(true);
    QVERIFY(breakpoints->isVisible());
    mLogic->morphToCore(true);
    QVERIFY(breakpoints->isVisible());
    // Leaving the mode finds the dock already shown and must keep it visible.
    mLogic->morphToCore(false);
    QVERIFY(breakpoints->isVisible());
}

void TestKIVMainGUILife::laterExecutableSplitsTheJob()
{
    build(4, {QStringLiteral("/bin/a"), QStringLiteral("/bin/a"), QStringLiteral("/bin/b")});
    // The first two ranks started the job; the exec of the others comes later.
    VProcess::getVProcessByRank(2)->getVMaster()->setTarget(QStringLiteral("/bin/a"));
    VProcess::getVProcessByRank(3)->getVMaster()->setTarget(QStringLiteral("/bin/a"));
    mLogic->finishStartup();
    // Two ranks of "/bin/b" have been set back to "/bin/a", so one program is known and All is the
    // only group.
    QCOMPARE(mLogic->targets(), QSet<QString> {QStringLiteral("/bin/a")});
    QCOMPARE(VProcessGroup::getTotal(), 1);

    VProcess::getVProcessByRank(2)->getVMaster()->setTarget(QStringLiteral("/bin/b"));
    VProcess::getVProcessByRank(3)->getVMaster()->setTarget(QStringLiteral("/bin/b"));
    // Only the ranks that changed are passed on. The second program makes the split necessary, and
    // the ranks already known then get a group as well: a with 0-1, b with 2-3.
    mLogic->finishStartup(ranks("2-3"));
    QCOMPARE(rowRanks(groups(), QStringLiteral("a")), QStringLiteral("0-1"));
    QCOMPARE(rowRanks(groups(), QStringLiteral("b")), QStringLiteral("2-3"));
    QCOMPARE(VProcessGroup::getGroup(QStringLiteral("a"))->key(), QStringLiteral("/bin/a"));
    QCOMPARE(VProcessGroup::getGroup(QStringLiteral("b"))->key(), QStringLiteral("/bin/b"));
    QCOMPARE(mLogic->targets().size(), 2);
}

// Eighty programs need eighty groups, enough for start-up to return before they are all made and
// to go on from the event loop.
void TestKIVMainGUILife::manyExecutablesStartOverSeveralTurns()
{
    Probe late(QStringLiteral("ProbeLate"), Saveable::LoadLate, true);
    const int ranks = 80;
    build(ranks, programsEach(ranks));
    // Computed from the same list of programs as the session, since the name depends on them;
    // autoSaveFile() would name another file.
    const QString name = mLogic->autoSaveSessionFileName(programsEach(ranks));
    QVERIFY(!name.isEmpty());
    QTRY_VERIFY(!AutoSaveWriter::isPending(name));
    {
        // The inner block closes the file, so its content is complete before start-up reads it.
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(Saveable::saveSettings(false).toUtf8());
    }
    QSignalSpy complete(mLogic.get(), &MainGUI::sessionStartupComplete);
    mLogic->finishStartup();
    // The window is handed back before the groups are made.
    QVERIFY(mLogic->isStartStepPending());
    // One group for each program plus All makes 81 in the end; fewer than that have to exist at
    // this point.
    QVERIFY(VProcessGroup::getTotal() < ranks + 1);
    QVERIFY(late.loads.isEmpty());
    QCOMPARE(complete.count(), 0);

    QTRY_VERIFY(!mLogic->isStartStepPending());
    QCOMPARE(VProcessGroup::getTotal(), ranks + 1);
    QCOMPARE(groups()->getNumRows(), ranks + 1);
    QCOMPARE(rowRanks(groups(), QStringLiteral("prog17")), QStringLiteral("17"));
    // What refers to the groups came once they were all there.
    QCOMPARE(late.groupsAtLoad, QList<int> {ranks + 1});
    // The signal comes once for the whole start, however many turns it took.
    QCOMPARE(complete.count(), 1);
    QTRY_VERIFY(QFile::exists(name));
}

// Processes join while groups are still being made. The second call has to finish the outstanding
// steps before it goes on, so all 81 groups exist when it returns, with no turn of the event loop
// in between. The empty set shows that this does not depend on who joins.
void TestKIVMainGUILife::joiningProcessesFindTheStartDone()
{
    const int ranks = 80;
    build(ranks, programsEach(ranks));
    mLogic->finishStartup();
    QVERIFY(mLogic->isStartStepPending());
    mLogic->finishStartup(CompactSet<int>());
    QVERIFY(!mLogic->isStartStepPending());
    QCOMPARE(VProcessGroup::getTotal(), ranks + 1);
}

// The program is noted so that a later, different one can be recognised, but a single program gets
// no group of its own.
void TestKIVMainGUILife::singleExecutableIsRemembered()
{
    build(2);
    mLogic->finishStartup(ranks("0-1"));
    QCOMPARE(mLogic->targets(), QSet<QString> {QStringLiteral("a.out")});
    QCOMPARE(rowRanks(groups(), QStringLiteral("a.out")), QStringLiteral("(none)"));
}

// In "kills" an empty list means that the session goes on, false that it ends without going to the
// Welcome page, and true that it returns there.
void TestKIVMainGUILife::restartAsks_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<bool>>("kills");
    QTest::addColumn<bool>("restart");
    const QString again = "Would you like to restart this session from the beginning?";
    const QString welcome = "Would you like to return to the Welcome screen?";
    QTest::newRow("restart") << true << int(QMessageBox::Yes) << again << QList<bool> {false}
                             << true;
    QTest::newRow("declined") << true << int(QMessageBox::No) << again << QList<bool> {} << false;
    QTest::newRow("no session: welcome page")
            << false << int(QMessageBox::Yes) << welcome << QList<bool> {true} << false;
}

void TestKIVMainGUILife::restartAsks()
{
    QFETCH(bool, withSession);
    QFETCH(int, answer);
    if (withSession) {
        build(2);
        mLogic->finishStartup();
    } else {
        // No fixture here: the controller stands alone, which is what turns the question into the
        // one about the Welcome screen.
        mLogic = std::make_unique<LifeLogic>(*MainWindow::getWindow(), nullptr);
        mLogic->init();
    }
    QString asked;
    clickNextMessageBox(this, QMessageBox::StandardButton(answer), &asked);
    mLogic->restartSession();
    QTEST(asked, "question");
    QTEST(mLogic->kills, "kills");
    // The run dialog need not exist, for instance after a refusal; a missing one counts as no
    // restart.
    const KIVRun *run = mLogic->getRunDialog();
    QTEST(run && run->isAutoRestart(), "restart");
}

void TestKIVMainGUILife::changeAttachedUnchangedRestartsInAttachMode()
{
    build(2);
    mLogic->finishStartup();
    mLogic->showChangeAttachedProcessesDialog();
    QCOMPARE(mLogic->dialogsRun, 1);
    // Accepting switches the configuration to attach mode, ends the session without the Welcome
    // page and leaves the run dialog set to start again by itself.
    QVERIFY(mConfig->attachModeEnabled);
    QCOMPARE(mLogic->kills, QList<bool> {false});
    QVERIFY(mLogic->getRunDialog() && mLogic->getRunDialog()->isAutoRestart());
    // Unchanged: nothing is let go.
    for (const ScriptedBackend::Sent &sent :
         mFixture->backend.sentNamed(QStringLiteral("set continue on detach")))
        QVERIFY(sent.parameters.value(QStringLiteral("continue")).toString() != "yes"
                || sent.nodes.isEmpty());
}

void TestKIVMainGUILife::changeAttachedRejectedDoesNothing()
{
    build(2);
    mLogic->finishStartup();
    // Has to be set before the call, which asks for the dialog's result at once.
    mLogic->acceptDialog = false;
    mLogic->showChangeAttachedProcessesDialog();
    QVERIFY(mLogic->kills.isEmpty());
    QVERIFY(!mConfig->attachModeEnabled);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("set continue on detach")).isEmpty());
}

// The session ends towards the Welcome page and the program is told to quit with status 1. Both
// are only recorded here, so the test can go on.
void TestKIVMainGUILife::traceChangesFailureEndsWithFailureStatus()
{
    build(2);
    mLogic->finishStartup();
    mLogic->endSessionDueToTraceChangesFailure(QStringLiteral("no such revision"));
    QCOMPARE(mLogic->kills, QList<bool> {true});
    QCOMPARE(mLogic->exitCodes, QList<int> {1});
}

// A threshold below zero stands for a disabled one and is expected as "threshold=-1". The "high"
// row uses 2147483648, one more than a signed 32-bit number can hold, so a narrower type on the
// way would change the text. It also fixes the order: level options, interval, guard options, then
// backtrace and threshold options.
void TestKIVMainGUILife::memoryDebuggerOptions_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<qlonglong>("threshold");
    QTest::addColumn<QString>("options");
    QTest::newRow("default") << "none" << -1 << "" << true << -1LL
                             << "basic,stack-depth=50,cumulative-totals,threshold=-1";
    QTest::newRow("high")
            << "high" << 100 << "check-guard-bottom,guard-pages=2" << true << 2147483648LL
            << "check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,"
               "free-blank,alloc-blank,inter=100,check-guard-bottom,guard-pages=2,"
               "stack-depth=50,cumulative-totals,threshold=2147483648";
    // Without a level or backtraces only the threshold is left, with no stray comma in front of
    // it.
    QTest::newRow("empty custom") << "custom:" << -1 << "" << false << -1LL << "threshold=-1";
    // A depth given in the custom options stays at 9 and no second stack-depth=50 is added, while
    // cumulative-totals still is.
    QTest::newRow("custom keeps its depth")
            << "custom:basic,stack-depth=9" << -1 << "" << true << -1LL
            << "basic,stack-depth=9,cumulative-totals,threshold=-1";
}

void TestKIVMainGUILife::memoryDebuggerOptions()
{
    QFETCH(QString, level);
    QFETCH(int, interval);
    QFETCH(QString, guard);
    QFETCH(bool, backtraces);
    QFETCH(qlonglong, threshold);
    mConfig->setMemoryDebuggingSetting(level);
    mConfig->setMemoryDebuggingInterval(interval);
    mConfig->setMemoryDebuggingGuardPageOptions(guard);
    mConfig->setMemoryDebuggingBacktracesEnabled(backtraces);
    // The sign of the column decides whether the threshold is enabled; the value is stored only
    // when it is not negative.
    mConfig->setMemoryDebuggingThresholdEnabled(threshold >= 0);
    if (threshold >= 0)
        mConfig->setMemoryDebuggingThreshold(threshold);
    // Declared before the debugger that takes it as parent, so it is destroyed after it.
    QWidget parent;
    MemoryDebugger memory(&parent);
    QTEST(memory.dmallocOptions(), "options");
}

void TestKIVMainGUILife::memoryDebuggerTellsEachRankOnce()
{
    build(4);
    mLogic->sessionAboutToStart();
    mLogic->finishStartup();
    const QList<ScriptedBackend::Sent> first =
            mFixture->backend.sentNamed(QStringLiteral("set memory debugging settings"));
    // The settings may go out in several requests, so their ranks are united before the comparison
    // with 0-3.
    CompactSet<int> told;
    for (const ScriptedBackend::Sent &sent : first)
        told.unite(sent.nodes);
    QCOMPARE(told, ranks("0-3"));
    mFixture->backend.clearSent();
    // Repeats the process count without any new process. Ranks that already have the settings must
    // not be sent them again.
    emit mLogic->numProcsChanged(4, 4);
    CompactSet<int> again;
    for (const ScriptedBackend::Sent &sent :
         mFixture->backend.sentNamed(QStringLiteral("set memory debugging settings")))
        again.unite(sent.nodes);
    QVERIFY(again.isEmpty());
    QCOMPARE(mLogic->getMemoryDebugger()->sentRanks(), ranks("0-3"));
}

void TestKIVMainGUILife::variableViewsAskForAllocationDetails()
{
    build(4);
    mConfig->setMemoryDebuggingEnabled(true);
    mLogic->sessionAboutToStart();
    KIVLocalsView *locals = mLogic->getLocalsView();
    QVERIFY(locals);
    // Sent as the view would send it for a variable, which has to reach the memory debugger and
    // open one dialog.
    emit locals->controller()->ui()->showAllocationStack(QStringLiteral("p"));
    QList<PointerDetailsDialog *> dialogs =
            MainWindow::getWindow()->findChildren<PointerDetailsDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    // Deleted, so the last search can find only a dialog opened while memory debugging is off.
    qDeleteAll(dialogs);
    // Memory debugging off: nothing opens.
    mConfig->setMemoryDebuggingEnabled(false);
    emit locals->controller()->ui()->showAllocationStack(QStringLiteral("p"));
    QVERIFY(MainWindow::getWindow()->findChildren<PointerDetailsDialog *>().isEmpty());
}

QTEST_MAIN(TestKIVMainGUILife)
#include "tst_kivmainguilife.moc"
