/*
 * Drives a KIVParallelStackView against a scripted back end and checks the requests it sends, the
 * trees it builds from the answers, and the titles, menus, exports and log entries that result.
 * Process, group, focus and start-up state is global and set before a view exists, since the view
 * reads it for its first request. Most tests then wait for the tree to settle and inspect the
 * recorded requests; a few hand answers to the view directly to control their order and content.
 * Setup and teardown run around every test and data row, so no global state passes from one to the
 * next.
 */
#include "debugger/mainwindow/kivparallelstackview.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/command.h"
#include "common/utils/intprocessmap.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/stacktext.h"

#include <QBuffer>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// Must equal the command name the view sends, as requests() filters the recorded traffic by it.
const QString kGet = QStringLiteral("get parallel stack model");

// Registers itself globally for as long as it lives. Only one may exist at a time, because the
// destructor sets the global pointer to null whichever instance was registered.
class MpiWords : public Nomenclature::Session
{
public:
    MpiWords() { Nomenclature::setSession(this); }
    ~MpiWords() override { Nomenclature::setSession(nullptr); }
    MPIVersionInfo getMPIVersionInfo() const override { return MPIVersionInfo(); }
    bool isNoMPI() const override { return false; }
    bool isUpc(bool) const override { return false; }
    bool isMpcApplication() const override { return false; }
};

// The first node of the function, depth first.
QModelIndex findFunction(const QAbstractItemModel *model, const QString &function,
                         const QModelIndex &start = QModelIndex())
{
    // The cast is unchecked, so callers must pass the view's own model and not a proxy around it.
    const auto *psv = static_cast<const ParallelStackViewModel *>(model);
    for (int row = 0; row < model->rowCount(start); ++row) {
        const QModelIndex child = model->index(row, 0, start);
        // A node is tested before its children, so of two nested calls to one function the outer
        // one is returned.
        if (psv->modelItem(child)->position().function == function)
            return child;
        const QModelIndex below = findFunction(model, function, child);
        if (below.isValid())
            return below;
    }
    // The invalid index means "not found" to the caller and also tells the recursion to go on with
    // the next row.
    return QModelIndex();
}

} // namespace

// The debugger's stack pane over a session of six ranks on the scripted
// back end, group "All" current with rank 0 its current process.
class TestKIVParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stoppedRankIsAskedAloneAndMerged();
    void rankThatRanMeanwhileGivesAFullRequest();
    void updatesInOneTurnGiveOneRequest();
    void currentThreadModeSendsNothing();
    void newGroupOnAPartialTreeAsksEveryRank();
    void tabTitle_data();
    void tabTitle();
    void unrecognisedPreferredMode();
    void incrementalAnswerWithNothingShown();
    void badAnswers();
    void exportedRowsCountProcesses();
    void rankTextIsTheSetsText_data();
    void rankTextIsTheSetsText();
    void clickOnAnotherProcessSwitchesLater();
    void answersFasterThanTreesAreShownAsCopies();
    void treesShownInOneTurnAreLoggedOnce();
    void destroyedWhileAsking();
    void contextMenu_data();
    void contextMenu();

private:
    // Holds what was sent since the last clearSent(), or since init() if a test never clears.
    QList<ScriptedBackend::Sent> requests() const { return mFixture->backend.sentNamed(kGet); }
    // All three conditions are needed. In rankThatRanMeanwhileGivesAFullRequest() the old and the
    // new tree both hold 4 processes, so the count alone would accept the old one; isBusy() makes
    // the wait last until the new answer is in.
    bool waitForRoot(KIVParallelStackView &view, int processes)
    {
        return QTest::qWaitFor(
                [&] {
                    return view.getKIVPsvData()
                            && view.getKIVPsvData()->totalProcesses() == processes
                            && !view.isBusy();
                },
                10000);
    }
    static QString text(const ScriptedBackend::Sent &sent)
    {
        // The expected texts have "#" as uid, so they do not depend on how many commands went out
        // before.
        return SessionFixture::canonical(sent.text);
    }

    // A plain member, so it outlives each fixture; cleanup() still unregisters it before the
    // processes are destroyed.
    RecordingListener mListener;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<MpiWords> mWords;
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    // Not owned here: cleanup() gives the groups up through VProcessGroup::destroy(), after which
    // this pointer is stale until init() assigns the next one.
    VProcessGroup *mAll = nullptr;
};

void TestKIVParallelStackView::init()
{
    registerDebuggerResponses();
    mDir = std::make_unique<QTemporaryDir>();
    // Both configuration files lie in the temporary directory, so tests start from empty settings
    // and leave the user's own alone. The directory therefore has to be created first.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
    mWords = std::make_unique<MpiWords>();
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(6);
    // With the start-up unfinished the view asks nothing, so tests that feed answers by hand set
    // this back to false.
    mFixture->session->setStartupFinished(true);
    mAll = new VProcessGroup(QStringLiteral("All"), QColor());
    mAll->addProcesses(ranks("0-5"));
    VProcessGroup::setCurrent(mAll);
    mAll->setCurrentProcessByIndex(0);
    // Two stacks per process stand for two threads: both pass through main, then one is in solve
    // and the other in io. Five processes thus give 10 threads.
    mFixture->backend.setParallelStacks({"main@a.c:3;solve@a.c:20", "main@a.c:3;io@b.c:7"});
}

void TestKIVParallelStackView::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so modes changed by contextMenu() are put
    // back here and not at the end of that test.
    Morphable::setFocusMode(FocusGroup);
    Morphable::setGroupMode(false);
    // Has to come while the processes still exist, so before VProcess::destroy().
    VProcess::setRunning(ranks("0-5"), false);
    VProcessGroup::destroy();
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
    MainWindow::destroyWindow();
    mWords.reset();
    // The configuration goes before the directory its files are in.
    mConfig.reset();
    mDir.reset();
}

void TestKIVParallelStackView::stoppedRankIsAskedAloneAndMerged()
{
    // Ranks 4 and 5 are running and cannot give a stack. The request therefore goes to nodes 0-3,
    // while currentGroupRanks still names the whole group, 0-5.
    VProcess::setRunning(ranks("4-5"), true);
    KIVParallelStackView view;
    view.setMode(ParallelStackAllProcesses, false);
    QVERIFY(waitForRoot(view, 4));
    QCOMPARE(requests().size(), 1);
    QCOMPARE(text(requests().last()),
             QStringLiteral("<command target=\"debugger\" name=\"get parallel stack model\" nodes=\"0-3\" uid=\"#\" response=\"yes\">"
                            "<parameter name=\"currentGroupRanks\" type=\"QString\">0-5</parameter>"
                            "<parameter name=\"focus\" type=\"QString\">group</parameter>"
                            "<parameter name=\"full\" type=\"QString\">no</parameter></command>"));
    QVERIFY(view.isDataValid());
    // This is not about ranks 4 and 5 being absent: newGroupOnAPartialTreeAsksEveryRank() finds it
    // false with all six processes in the tree, and true once a request with full="yes" has been
    // answered.
    QVERIFY(!view.hasAllRanks());

    // The running state must change before the view is told, as the view picks the ranks to ask
    // from it. Rank 5 still runs, so only rank 4 is asked and the tree grows from 4 to 5
    // processes.
    VProcess::setRunning(ranks("4"), false);
    view.processesJustStopped(ranks("4"));
    QVERIFY(waitForRoot(view, 5));
    QCOMPARE(requests().size(), 2);
    QCOMPARE(text(requests().last()),
             QStringLiteral("<command target=\"debugger\" name=\"get parallel stack model\" nodes=\"4\" uid=\"#\" response=\"yes\">"
                            "<parameter name=\"currentGroupRanks\" type=\"QString\">0-5</parameter>"
                            "<parameter name=\"focus\" type=\"QString\">group</parameter>"
                            "<parameter name=\"full\" type=\"QString\">no</parameter></command>"));
    // Merged into the tree already shown: one answer object throughout.
    QCOMPARE(view.getKIVPsvData()->totalThreads(), 10);
    QCOMPARE(view.lastRanks().toString(false), QStringLiteral("0-4"));
}

void TestKIVParallelStackView::rankThatRanMeanwhileGivesAFullRequest()
{
    VProcess::setRunning(ranks("4-5"), true);
    KIVParallelStackView view;
    view.setMode(ParallelStackAllProcesses, false);
    QVERIFY(waitForRoot(view, 4));
    // Rank 2 is in the shown tree but has run on since, so its stack there is out of date. Adding
    // rank 4 to that tree would keep the stale part; the view asks every stopped rank again
    // instead: 0-5 without 2 and 5 is 0-1,3-4.
    VProcess::setRunning(ranks("2"), true);
    VProcess::setRunning(ranks("4"), false);
    view.processesJustStopped(ranks("4"));
    QVERIFY(waitForRoot(view, 4));
    QCOMPARE(requests().size(), 2);
    const ScriptedBackend::Sent full = requests().last();
    QCOMPARE(full.nodes.toString(false), QStringLiteral("0-1,3-4"));
    // Asking all stopped ranks is not what the parameter expresses: it stays "no" here and is
    // "yes" when a group is created from a node.
    QCOMPARE(full.parameters.value(QStringLiteral("full")).toString(), QStringLiteral("no"));
    // The tree is the new answer alone, not the old one with rank 4 added.
    QCOMPARE(view.getKIVPsvData()->processes().toString(false), QStringLiteral("0-1,3-4"));
}

void TestKIVParallelStackView::updatesInOneTurnGiveOneRequest()
{
    KIVParallelStackView view;
    QVERIFY(waitForRoot(view, 6));
    mFixture->backend.clearSent();
    view.processChanged();
    view.processesJustPlayed(ranks("5"));
    view.updateModel();
    view.updateModel(true);
    // qWaitFor tests its condition before it runs the event loop. The tree already has 6
    // processes, so this relies on isBusy() being true as soon as an update is due, not only once
    // the request is out.
    QVERIFY(waitForRoot(view, 6));
    QCOMPARE(requests().size(), 1);
    // Stops in the group modes send at once, each its own request.
    view.processesJustStopped(ranks("1"));
    view.processesJustStopped(ranks("2"));
    // One request from the combined updates plus one for each of the two stops.
    QCOMPARE(requests().size(), 3);
    // Lets the two answers arrive first, since destroying the view with a request out gives a
    // warning, as destroyedWhileAsking() shows.
    QVERIFY(QTest::qWaitFor([&] { return !view.isBusy(); }, 10000));
}

void TestKIVParallelStackView::currentThreadModeSendsNothing()
{
    mFixture->backend.setThreads(ScriptedBackend::threadsFromStacks({"main;solve;MPI_Recv"}));
    VProcess *process = VProcess::getVProcessByRank(0);
    // Only starts the fetch; the threads are there once peekThreads() returns something. They must
    // be loaded beforehand because the current thread mode builds its tree from them without a
    // request.
    process->getThreads();
    QVERIFY(QTest::qWaitFor([&] { return process->peekThreads() != nullptr; }, 10000));
    KIVParallelStackView view;
    QVERIFY(waitForRoot(view, 6));
    const int threads = KIVParallelStackViewModel::THREADS_COLUMN;
    QVERIFY(!view.isColumnHidden(threads)); // two threads per process
    // Hidden here in a group mode, to be checked again after a visit to the thread mode.
    view.setColumnHidden(threads, true);
    mFixture->backend.clearSent();
    view.setMode(ParallelStackCurrentThread, false);
    QVERIFY(QTest::qWaitFor([&] { return view.getKIVPsvData() != nullptr; }, 10000));
    // Runs whatever the mode change has queued, so that a request sent late would still be seen by
    // the next check.
    QCoreApplication::processEvents();
    QVERIFY(requests().isEmpty());
    QVERIFY(view.isColumnHidden(KIVParallelStackViewModel::PROCS_COLUMN));
    QVERIFY(view.isColumnHidden(threads));
    // With the processes and threads columns hidden only the function column is written, the
    // outermost call first and two spaces of indent per level.
    QCOMPARE(view.toString(),
             QStringLiteral("Function\nmain (main.c:12)\n  solve (solve.c:11)\n    MPI_Recv (MPI_Recv.c:10)\n"));
    QVERIFY(!view.isDataValid());
    // Showing the column in the thread mode must not reach the group modes, where it was hidden
    // before: it is hidden again right after the switch.
    view.setColumnHidden(threads, false);
    view.setMode(ParallelStackCurrentGroup, false);
    QVERIFY(view.isColumnHidden(threads));
    QVERIFY(!view.isColumnHidden(KIVParallelStackViewModel::PROCS_COLUMN));
    QVERIFY(waitForRoot(view, 6));
    // Counted since clearSent(), so the one request comes from the return to the group mode and
    // none from the thread mode.
    QCOMPARE(requests().size(), 1);
}

void TestKIVParallelStackView::newGroupOnAPartialTreeAsksEveryRank()
{
    KIVParallelStackView view;
    QSignalSpy groups(&view, &KIVParallelStackView::addGroupAndSetCurrent);
    QVERIFY(waitForRoot(view, 6));
    QVERIFY(!view.hasAllRanks());
    const QModelIndex solve = findFunction(view.psvModel(), QStringLiteral("solve"));
    view.setCurrentIndex(solve);
    // The group needs the ranks from a full request, so the signal follows only when that answer
    // is in. Creation has to remember the chosen node until then.
    view.createGroupFromCurrentItem();
    QVERIFY(QTest::qWaitFor([&] { return groups.count() == 1; }, 10000));
    QCOMPARE(requests().last().parameters.value(QStringLiteral("full")).toString(),
             QStringLiteral("yes"));
    QCOMPARE(groups.first().at(0).toString(), QStringLiteral("solve"));
    // Every process has a thread in solve, so the group covers all six ranks.
    QCOMPARE(groups.first().at(1).value<ProcessSet>().toString(false), QStringLiteral("0-5"));
    QVERIFY(view.hasAllRanks());
    // Now with every rank in, at once; a second group of the same function
    // is named by its position.
    new VProcessGroup(QStringLiteral("solve"), QColor());
    // Looked up again, because an index from before the full answer does not survive the new tree.
    view.setCurrentIndex(findFunction(view.psvModel(), QStringLiteral("solve")));
    const int sent = requests().size();
    view.createGroupFromCurrentItem();
    // Checked without waiting: with all ranks known the signal is emitted inside the call, and no
    // further request goes out.
    QCOMPARE(groups.count(), 2);
    QCOMPARE(requests().size(), sent);
    QCOMPARE(groups.last().at(0).toString(), QStringLiteral("solve (a.c:20)"));
}

void TestKIVParallelStackView::tabTitle_data()
{
    // The numbers are cast to ParallelStackMode in tabTitle(): 0 to 3 stand for all processes,
    // current group, current process and current thread.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("all") << 0 << "Stacks (All)";
    // Same title as the row before, because the current group happens to be "All".
    QTest::newRow("group") << 1 << "Stacks (All)";
    QTest::newRow("process") << 2 << "Stacks (Process 0)";
    QTest::newRow("thread") << 3 << "Stack (Thread 3)";
}

void TestKIVParallelStackView::tabTitle()
{
    QFETCH(int, mode);
    const auto threads = ScriptedBackend::threadsFromStacks({"main", "main", "main"});
    // Three threads with 2 given as the current one, which the last row expects to see as "Thread
    // 3".
    mFixture->backend.setThreads(threads, 2);
    VProcess *process = VProcess::getVProcessByRank(0);
    process->getThreads();
    QVERIFY(QTest::qWaitFor([&] { return process->peekThreads() != nullptr; }, 10000));
    KIVParallelStackView view;
    view.setMode(ParallelStackMode(mode), false);
    QTEST(view.getTabTitle(), "title");
}

void TestKIVParallelStackView::unrecognisedPreferredMode()
{
    // Outside the known modes 0 to 3. It must be stored before the view is created, as the view
    // takes its first mode from the configuration.
    mConfig->setParallelStackPreferredMode(ParallelStackMode(7));
    // Each call swallows one message, and the test fails if an announced message never comes. Two
    // calls therefore demand that the warning is given at least twice.
    QTest::ignoreMessage(QtWarningMsg, "Internal error: 7 is an unrecognised stack mode");
    QTest::ignoreMessage(QtWarningMsg, "Internal error: 7 is an unrecognised stack mode");
    KIVParallelStackView view;
    QCOMPARE(int(view.mode()), 7);
    // Gives the queued first update time to run; without it the loop below might have nothing to
    // look at.
    QTest::qWait(50);
    // The request covers no ranks: nothing is asked of any back end.
    for (const ScriptedBackend::Sent &sent : requests()) {
        QVERIFY(sent.nodes.isEmpty());
        // An empty node set alone would not show that nobody is asked, since a broadcast could go
        // out without naming nodes.
        QVERIFY(!sent.broadcast);
    }
    QCOMPARE(view.getTabTitle(), QStringLiteral("Stacks"));
    // Its own place in the configuration is not overwritten by another mode.
    QCOMPARE(int(mConfig->getParallelStackPreferredMode()), 7);
}

// An incremental answer may arrive while nothing is shown (a full request
// for the same data is still out): it becomes the shown answer.
void TestKIVParallelStackView::incrementalAnswerWithNothingShown()
{
    KIVParallelStackView view;
    // Lets the view's own first update run, so that clear() comes after it and not before.
    QTest::qWait(20);
    view.clear();
    QVERIFY(!view.currentResponse());
    auto *action = new PSVActorAction(&view);
    // Marks the answer as one to be merged into the shown tree, of which there is none here.
    action->merge = true;
    // The shared pointer keeps the answer alive for the comparisons below, whatever the view does
    // with its own reference.
    QExplicitlySharedDataPointer<PSVResponse> answer(new PSVResponse);
    StackText::addToTree(*answer, ranks("4"), {"main@a.c:3"});
    int changed = 0;
    // One sum checks both the number of signals and their argument: only a single signal with the
    // right answer gives 1. Two right ones give 2, and one with another object gives 100.
    connect(&view, &KIVParallelStackView::psvModelChangedByResponse, this,
            [&](PSVResponseBase *shown) { changed += shown == answer.data() ? 1 : 100; });
    view.psvResponseReceived(action, nullptr, answer.data());
    QCOMPARE(view.currentResponse(), static_cast<PSVResponseBase *>(answer.data()));
    QCOMPARE(view.getKIVPsvData()->processes().toString(false), QStringLiteral("4"));
    QCOMPARE(changed, 1);
    delete action;
}

void TestKIVParallelStackView::badAnswers()
{
    // Answers also from a rank nobody has.
    mFixture->backend.setExtraRanks(ranks("77"));
    KIVParallelStackView view;
    QVERIFY(waitForRoot(view, 6));
    view.itemSelected(view.psvModel()->index(0, 0));
    QTest::qWait(20);
    // An answer with no tree, and none at all.
    QExplicitlySharedDataPointer<PSVResponse> empty(new PSVResponse);
    // A null action counts as a plain answer that replaces what is shown, so an answer without a
    // tree empties the model.
    view.psvResponseReceived(nullptr, nullptr, empty.data());
    QCOMPARE(view.psvModel()->rowCount(), 0);
    view.psvResponseReceived(nullptr, nullptr, nullptr);
    QCOMPARE(view.psvModel()->rowCount(), 0);
    view.clear();
    QVERIFY(!view.currentResponse());
}

void TestKIVParallelStackView::exportedRowsCountProcesses()
{
    KIVParallelStackView view;
    QVERIFY(waitForRoot(view, 6));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    view.writeXml(writer, false);
    const QString xml = QString::fromUtf8(buffer.data());
    // main holds 6 x 2 = 12 threads, yet threadcount is 6: the exported number is that of the
    // processes.
    QVERIFY2(xml.contains(QStringLiteral("<frame processes=\"0-5\" threadcount=\"6\">")),
             qPrintable(xml));
    const QModelIndex main = view.psvModel()->index(0, 0);
    QCOMPARE(view.rankString(main), QStringLiteral("0-5"));
}

// A node's ranks as the logbook writes them: the text of the map's keys as
// a set, whatever the runs and their values.
void TestKIVParallelStackView::rankTextIsTheSetsText_data()
{
    // In the map notation "0-3=2" gives each of the ranks 0 to 3 the value 2. Only the keys matter
    // for the text.
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one rank") << "7=1" << "7";
    // The runs end at 3 and 5 and the next ones start at 4 and 6, so the keys have no gap although
    // the values differ.
    QTest::newRow("touching runs of other values are one item") << "0-3=2,4-5=1,6=3" << "0-6";
    QTest::newRow("gaps") << "0-1=1,3=1,5-9=2" << "0-1,3,5-9";
    // Reads as -3 to -1, then 2: the first minus is a sign, the second the range dash and the
    // third a sign again.
    QTest::newRow("negative ranks") << "-3--1=1,2=1" << "-3--1,2";
    QTest::newRow("large ranks") << "99998-99999=1,2147483645=1" << "99998-99999,2147483645";
    QTest::newRow("brief map keeps its total") << "0-3=2,5=1,.../100=230" << "";
}

void TestKIVParallelStackView::rankTextIsTheSetsText()
{
    QFETCH(QString, map);
    QFETCH(QString, text);
    const IntProcessMap counts(map);
    const QString expected = counts.keys().toString(true);
    // Skips the literal comparison only for the brief map, whose text column is left empty. There
    // just the agreement of rankText() with the set's own text is checked, while the empty map is
    // compared with the empty text as usual.
    if (!text.isEmpty() || map.isEmpty())
        QCOMPARE(expected, text);
    QCOMPARE(KIVParallelStackView::rankText(counts), expected);
}

void TestKIVParallelStackView::clickOnAnotherProcessSwitchesLater()
{
    // Only rank 3 gets into solve, so that node does not contain the current process, rank 0, and
    // selecting it calls for a switch.
    mFixture->backend.setParallelStacks({"main@a.c:3"}, {{3, {"main@a.c:3;solve@a.c:20"}}});
    KIVParallelStackView view;
    QSignalSpy switched(&view, &ParallelStackView::changeProcess);
    QVERIFY(waitForRoot(view, 6));
    const QModelIndex solve = findFunction(view.psvModel(), QStringLiteral("solve"));
    QVERIFY(solve.isValid());
    mFixture->backend.clearSent();
    view.itemSelected(solve);
    // The signal must not be emitted from inside the selection call; it comes from the event loop
    // afterwards.
    QCOMPARE(switched.count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return switched.count() == 1; }, 10000));
    QCOMPARE(switched.first().at(0).toString(), QStringLiteral("All"));
    // The second argument is the process's index, which need not equal its rank.
    QCOMPARE(switched.first().at(1).toInt(), VProcess::getVProcessByRank(3)->getIndex());
}

// A full request's answers go into the action's template one by one; the
// tree on screen is a copy that is renewed at most every 250 ms, and the
// complete tree is shown itself with the last answer.
void TestKIVParallelStackView::answersFasterThanTreesAreShownAsCopies()
{
    // The view asks nothing itself: only this request's answers arrive.
    mFixture->session->setStartupFinished(false);
    KIVParallelStackView view;
    view.resize(400, 300);
    view.show();
    auto *action = new PSVActorAction(&view);
    auto *merged = new PSVResponse;
    action->setTemplateResponse(merged);
    // The request is built by hand, so its merged answers are wired to the view here. The
    // overloads are named because both the signal and the slot have several.
    connect(action, qOverload<Command *, Response *>(&Action::mergedResponse), &view,
            qOverload<Command *, Response *>(&KIVParallelStackView::psvResponseReceived));
    // Three ranks are expected, which makes answer(2) the last one and so the one that completes
    // the request.
    action->addRanks(ranks("0-2"));
    auto answer = [&](int rank) {
        QExplicitlySharedDataPointer<PSVResponse> part(new PSVResponse);
        StackText::addToTree(*part, CompactSet<int>(rank), {"main@a.c:3;solve@a.c:20"});
        // Tells the action which rank this part comes from, so that it can see when none is left.
        part->setNodeIds(CompactSet<int>(rank));
        action->responseReceived(nullptr, part.data());
    };
    answer(0);
    QCOMPARE(view.getKIVPsvData()->totalProcesses(), 1);
    // The first answer is shown at once, but as a copy: the template's own tree will be changed by
    // the next answers.
    QVERIFY(view.getPsvData() != merged->root());
    answer(1);
    // Still the first copy, painted while the answer grows underneath.
    QCOMPARE(view.getKIVPsvData()->totalProcesses(), 1);
    // Forces a paint now, while the template already holds two processes and the copy one.
    // Painting must not touch the growing tree.
    view.grab();
    QVERIFY(QTest::qWaitFor([&] { return view.getKIVPsvData()->totalProcesses() == 2; }, 2000));
    answer(2);
    // Compares the pointers, not the content: with nothing more to come, the merged tree itself is
    // put on screen without waiting for the next renewal.
    QCOMPARE(view.getPsvData(), static_cast<PSVModelItem *>(merged->root()));
    QCOMPARE(view.getKIVPsvData()->totalProcesses(), 3);
    view.grab();
    // Comes last because merged, the action's template, is used up to here.
    delete action;
}

// The log lists each node's ranks where the pane shows a count.
void TestKIVParallelStackView::treesShownInOneTurnAreLoggedOnce()
{
    mFixture->session->setStartupFinished(false);
    KIVParallelStackView view;
    // Its own first update finds the start-up unfinished and asks nothing.
    QCoreApplication::processEvents();
    QList<LogData> logged;
    connect(Logbook::instance(), &Logbook::dataLogged, this,
            [&](const LogData &data) { logged << data; });
    mFixture->session->setStartupFinished(true);
    // Both trees arrive without the event loop running in between, and the second covers more
    // ranks, so the ranks in the log tell which of them was written.
    for (const QString &set : {QStringLiteral("0-1"), QStringLiteral("0-3")}) {
        QExplicitlySharedDataPointer<PSVResponse> answer(new PSVResponse);
        StackText::addToTree(*answer, ranks(set), {"main@a.c:3"});
        view.psvResponseReceived(nullptr, nullptr, answer.data());
    }
    QVERIFY(logged.isEmpty());
    QCoreApplication::processEvents();
    // The lambda refers to the local list while the receiver is the test object, which lives on.
    // Left connected, a message logged during cleanup() would be appended to a destroyed list.
    disconnect(Logbook::instance(), nullptr, this, nullptr);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().type(), LogData::Stacks);
    const QList<QVariant> lines = logged.first().data().toList();
    QCOMPARE(lines.size(), 2);
    // The tree's only node is in the second line, and it has the ranks of the later answer: the
    // log is written from what is shown at the end of the turn.
    QCOMPARE(lines.at(1).toStringList().first(), QStringLiteral("0-3"));
}

// The request still out is cancelled as the pane goes; its last answer
// must not reach the pane being destroyed.
void TestKIVParallelStackView::destroyedWhileAsking()
{
    {
        KIVParallelStackView view;
        QVERIFY(waitForRoot(view, 6));
        // Held answers keep the next request open for certain when the view goes out of scope.
        mFixture->backend.setHoldAnswers(true);
        const int sent = requests().size();
        view.ranksChanged();
        QVERIFY(QTest::qWaitFor([&] { return requests().size() > sent; }, 10000));
        QVERIFY(view.isBusy());
        // The warning is given by the view's destruction at the end of this block, so it has to be
        // announced before that.
        QTest::ignoreMessage(QtWarningMsg,
                             "Internal Error: Action was deleted, but it has pending responses.");
    }
    mFixture->backend.setHoldAnswers(false);
    // The held answer is let go only after the view is gone, and the wait lets it arrive. It must
    // find no receiver.
    mFixture->backend.release();
    QTest::qWait(20);
}

void TestKIVParallelStackView::contextMenu_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("mode");
    // In the expected entries "-" stands for a separator and the prefix "[x] " for a checked
    // action.
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("group mode, group focus")
            << true << int(FocusGroup) << 0
            << QStringList {"-", "New Group (6 processes)", "-", "Show Threads Column",
                            "[x] Show Processes Column", "-", "[x] Display: All Processes",
                            "Display: Current Group"};
    // No node is passed for this row, so no new group is offered. The processes column entry is
    // absent too, as only one process is shown.
    QTest::newRow("group mode, process focus")
            << true << int(FocusProcess) << 2
            << QStringList {"Show Threads Column", "-", "Display: All Processes",
                            "Display: Current Group", "[x] Display: Current Process"};
    // The thread focus leaves just the two thread modes, with no column entries.
    QTest::newRow("thread focus without group mode")
            << false << int(FocusThread) << 3
            << QStringList {"Display: All Threads", "[x] Display: Current Thread"};
}

void TestKIVParallelStackView::contextMenu()
{
    QFETCH(bool, groupMode);
    QFETCH(int, focus);
    QFETCH(int, mode);
    Morphable::setGroupMode(groupMode);
    Morphable::setFocusMode(FocusMode(focus));
    // Applies the focus and group mode at once, so that the view finds them in force when it is
    // built.
    Morphable::updateNow();
    KIVParallelStackView view;
    // Always starts with all processes, whichever mode the row asks for, so that a tree with a
    // node to pass exists.
    view.setMode(ParallelStackAllProcesses, false);
    QVERIFY(waitForRoot(view, 6));
    view.setColumnHidden(KIVParallelStackViewModel::THREADS_COLUMN, true);
    // The shown answer keeps the node until the next one arrives.
    const PSVModelItem *node = mode == 0 ? view.getKIVPsvData()->childAt(0) : nullptr;
    view.setMode(ParallelStackMode(mode), false);
    QMenu menu;
    view.populateContextMenu(menu, node);
    QStringList entries;
    for (const QAction *action : menu.actions()) {
        // Turns the menu into plain text, so that order, separators and check marks are compared
        // in one go.
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << (action->isChecked() ? QStringLiteral("[x] ") : QString()) + action->text();
    }
    QTEST(entries, "entries");
}

// Creates the application object the widgets need. The moc output has to be included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKIVParallelStackView)
#include "tst_kivparallelstackview.moc"
