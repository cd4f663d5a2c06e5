/*
 * Drives the thread list widget and the dock that holds it against a scripted process, and reads
 * back rows, state sets, labels, tool tips and heights. A test normally hands threads to the
 * session first and then has the widget populate itself, since the widget shows what the session
 * held at that moment. The dock tests go one level up: they emit main window signals or change the
 * shared focus, group and hiding modes, and check that the dock passes these on to its widget.
 * Tests with a data partner run once for each data row, with a new session every time.
 */
#include "debugger/mainwindow/threaddockwindow.h"
#include "debugger/mainwindow/threadgroupwidget.h"
#include "threadsession.h"

#include "common/mainwindow/maingui.h"
#include "common/plist/plistrow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"

#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

// Lets the test tables carry these types: addColumn() and QFETCH store values as QVariant. The
// declarations have to stand outside any namespace and before the first use of the types.
Q_DECLARE_METATYPE(ScriptedThread)
Q_DECLARE_METATYPE(QList<ScriptedThread>)

namespace {

// A tool whose logic is initialised: the mode broadcasts reach the views.
class ReadyTool : public ZorvaneTool
{
public:
    // Installed by dockFollowsTheModes() for the length of that test.
    bool isLogicInitialised() const override { return true; }
};

// With the default id of -2 the thread is numbered by its place, so the first one in a list
// becomes item 1. Other negative ids behave differently: listedThreads() gives -1 and -7 to host
// threads that must not be listed.
ScriptedThread scriptedThread(const QString &stack, int displayId = -2)
{
    ScriptedThread t;
    t.stack = stack;
    t.displayId = displayId;
    return t;
}

// Flattens a menu into one string per action so that a test can compare order, separators and
// ticks in one go. A ticked "Automatic" comes out as "Automatic [x]", a separator as "-".
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
    }
    return texts;
}

} // namespace

// QtTest calls the private slots as tests, apart from init() and cleanup(), which it runs around
// every test and every data row, and the slots ending in _data, which fill the table for the test
// of the same name.
class TestThreadGroupWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lookAndStateNames();
    void viewModeRoundTrips();
    void loadingTheViewMode_data();
    void loadingTheViewMode();
    void label_data();
    void label();
    void noCurrentProcessOnlyRelabels();
    void listedThreads_data();
    void listedThreads();
    void runningProcess_data();
    void runningProcess();
    void statesFollowTheProcess();
    void clickMakesThreadCurrent();
    void toolTips_data();
    void toolTips();
    void gpuToolTipIsEscaped();
    void sizesChangedIsQueuedAndOnlyOnChange();
    void menuSetsThreadHiding();
    void dockFollowsTheMainWindow();
    void dockFollowsTheModes();
    void hiddenDockGrowsAsItShows();
    void wordsFollowTheNomenclature();

private:
    // Held by pointer so that init() and cleanup() can build and destroy it around each run. The
    // widgets are locals of the tests and so go before the session does.
    std::unique_ptr<ThreadSession> mSession;
};

void TestThreadGroupWidget::init()
{
    // QSignalSpy looks up argument types by name, so the index type is registered under its
    // written-out template name. The threadClicked spy in clickMakesThreadCurrent() reads its
    // argument back as a ThreadIndex. Registering again for each test does no harm.
    qRegisterMetaType<ThreadIndex>("TypesafeIndex<ThreadIndexTag>");
    mSession = std::make_unique<ThreadSession>();
}

void TestThreadGroupWidget::cleanup()
{
    mSession.reset();
}

void TestThreadGroupWidget::lookAndStateNames()
{
    ThreadGroupWidget widget;
    // Nothing has been populated yet, so these are the answers of a widget without threads. The
    // one row exists from the start.
    QCOMPARE(widget.getNumRows(), 1);
    QCOMPARE(widget.mainRow()->getName(), QStringLiteral("Threads"));
    QCOMPARE(widget.getItemText(2), QStringLiteral("2 threads"));
    QCOMPARE(widget.getStateName(0), QStringLiteral("Paused"));
    QCOMPARE(widget.getStateName(1), QStringLiteral("Playing"));
    QCOMPARE(widget.getStateName(2), QStringLiteral("Finished"));
    // Just 0 to 2 name a state; a number past the end and a negative one both fall back to
    // "Unknown".
    QCOMPARE(widget.getStateName(3), QStringLiteral("Unknown"));
    QCOMPARE(widget.getStateName(-1), QStringLiteral("Unknown"));
    QCOMPARE(widget.getItemColor(5, false), QColor(240, 180, 180));
    QCOMPARE(widget.mainRow()->getRowColor(), QColor(160, 180, 200));
    QVERIFY(!widget.isMultipleSelectEnabled());
    QVERIFY(!widget.isDragAndDropEnabled());
    QCOMPARE(widget.getItemShape(), EllipseShape);
    // A fixed policy makes layouts take the height from the size hint, so the widget doesn't
    // stretch to fill spare room.
    QCOMPARE(widget.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestThreadGroupWidget::viewModeRoundTrips()
{
    const QString element = QStringLiteral("<threads><viewmode>SummaryView</viewmode></threads>");
    QString saved;
    {
        // The first widget is gone before the second is made, so the view can reach the second one
        // through the saved string alone.
        ThreadGroupWidget widget;
        QVERIFY(widget.load(element));
        QCOMPARE(widget.getCurrentView(), SummaryView);
        saved = widget.save();
    }
    QVERIFY2(saved.contains(QStringLiteral("<threads>"))
                 && saved.contains(QStringLiteral("<viewmode>SummaryView</viewmode>")),
             qPrintable(saved));
    ThreadGroupWidget again;
    // The starting view differs from the saved one; otherwise the load below could do nothing and
    // still pass.
    QCOMPARE(again.getCurrentView(), AutomaticView);
    QVERIFY(again.load(saved));
    QCOMPARE(again.getCurrentView(), SummaryView);
    QCOMPARE(again.save(), saved);
}

void TestThreadGroupWidget::loadingTheViewMode_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("view");
    // The text is a valid view name but sits under another tag, so it must be ignored. Rows that
    // expect DetailedView mean "unchanged", because the test sets that view before it loads.
    QTest::newRow("no viewmode keeps the view")
        << "<threads><other>SummaryView</other></threads>" << int(DetailedView);
    QTest::newRow("tag in any case")
        << "<threads><ViewMode>summaryview</ViewMode></threads>" << int(SummaryView);
    // Both elements are applied in order: SummaryView first, then AutomaticView, which stays.
    QTest::newRow("the last one counts")
        << "<threads><viewmode>SummaryView</viewmode><viewmode>AutomaticView</viewmode>"
           "</threads>"
        << int(AutomaticView);
    QTest::newRow("unknown name changes nothing")
        << "<threads><viewmode>Sideways</viewmode></threads>" << int(DetailedView);
    QTest::newRow("empty text changes nothing")
        << "<threads><viewmode/></threads>" << int(DetailedView);
}

void TestThreadGroupWidget::loadingTheViewMode()
{
    QFETCH(QString, element);
    ThreadGroupWidget widget;
    // Set away from the default AutomaticView, so that the row ending in AutomaticView shows a
    // real change and the rows ending in DetailedView show that nothing was touched.
    widget.setCurrentView(DetailedView);
    // Loading succeeds for every row, even with an unknown or empty view name; such text is
    // skipped and not reported as a failure.
    QVERIFY(widget.load(element));
    QTEST(int(widget.getCurrentView()), "view");
}

void TestThreadGroupWidget::label_data()
{
    QTest::addColumn<bool>("rank");
    // Views travel as int and are cast back in the test, which spares the enum a metatype
    // declaration.
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("label");
    // The label has two independent parts: the rank prefix, when asked for, and the hidden count,
    // which is dropped in the summary view or when it is zero. The scripted process has rank 3, so
    // two hidden threads give "Rank 3's threads (2 hidden)".
    QTest::newRow("rank, hidden") << true << int(AutomaticView) << 2
                                  << "Rank 3's threads (2 hidden)";
    QTest::newRow("summary view: no suffix") << true << int(SummaryView) << 2 << "Rank 3's threads";
    QTest::newRow("no rank") << false << int(DetailedView) << 2 << "Threads (2 hidden)";
    QTest::newRow("none hidden") << true << int(AutomaticView) << 0 << "Rank 3's threads";
}

void TestThreadGroupWidget::label()
{
    QFETCH(bool, rank);
    QFETCH(int, view);
    QFETCH(int, hidden);
    // The second argument is the zero-based index of the active thread, the third the number of
    // threads reported as hidden. The hidden ones come on top of the two given here.
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;solve", "main"}), 0,
                                  hidden));
    ThreadGroupWidget widget;
    widget.useProcessRankInLabel(rank);
    widget.setCurrentView(GroupDisplayView(view));
    widget.populateWithCurrentThreads();
    QTEST(widget.mainRow()->getName(), "label");
}

// Without a process the label loses both rank and hidden count, "Rank 3's threads (1 hidden)"
// becoming "Threads", while the items listed before stay in place. The test takes away first the
// current process, then the whole current group.
void TestThreadGroupWidget::noCurrentProcessOnlyRelabels()
{
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main"}), 0, 1));
    ThreadGroupWidget widget;
    widget.useProcessRankInLabel(true);
    widget.populateWithCurrentThreads();
    QCOMPARE(widget.mainRow()->getItems(), ranks("1-2"));
    mSession->all->setCurrentProcessByIndex(-1);
    widget.populateWithCurrentThreads();
    QCOMPARE(widget.mainRow()->getName(), QStringLiteral("Threads"));
    QCOMPARE(widget.mainRow()->getItems(), ranks("1-2"));
    VProcessGroup::setCurrent(nullptr);
    widget.populateWithCurrentThreads();
    QCOMPARE(widget.mainRow()->getName(), QStringLiteral("Threads"));
    QCOMPARE(widget.mainRow()->getItems(), ranks("1-2"));
}

void TestThreadGroupWidget::listedThreads_data()
{
    QTest::addColumn<QList<ScriptedThread>>("threads");
    QTest::addColumn<int>("active");
    QTest::addColumn<QList<int>>("items");
    // A value of -1 means that no particular item is expected to be selected; the test then
    // accepts none or one.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("names");

    QTest::newRow("plain") << ScriptedBackend::threadsFromStacks({"main", "main;work", "main"}) << 1
                           << QList<int> {1, 2, 3} << 2 << "1 2 3";
    // The kernel thread comes in two forms, without an id and with id 7, because a missing id is
    // treated differently for kernels and for host threads.
    ScriptedThread gpu = scriptedThread("main;kern", -1);
    gpu.gpu = true;
    gpu.kernel = QStringLiteral("kern");
    ScriptedThread gpuNumbered = gpu;
    gpuNumbered.displayId = 7;
    // The host thread with id -1 disappears, the kernel keeps its id as item number and gets a "K"
    // before its name. Hence items 1 and 7, shown as "1 K7".
    QTest::newRow("host thread without id is left out, kernel is shown")
        << QList<ScriptedThread> {scriptedThread("main"), scriptedThread("main", -1), gpuNumbered}
        << 0 << QList<int> {1, 7} << 1 << "1 K7";
    // Unlike a host thread, a kernel with id -1 is still listed, as item -1. The names column
    // holds just "1" because the test doesn't ask for names of negative items.
    QTest::newRow("kernel without id") << QList<ScriptedThread> {scriptedThread("main"), gpu} << 1
                                       << QList<int> {-1, 1} << -1 << "1";
    QTest::newRow("missing stacks")
        << QList<ScriptedThread> {scriptedThread(""), scriptedThread("")} << 1 << QList<int> {1, 2}
        << 2 << "1 2";
    // The active index 0 points at the thread that is left out, so no definite selection can be
    // expected.
    QTest::newRow("negative ids") << QList<ScriptedThread> {scriptedThread("main", -7),
                                                            scriptedThread("main", 4)}
                                  << 0 << QList<int> {4} << -1 << "4";
    QTest::newRow("no threads") << QList<ScriptedThread>() << 0 << QList<int>() << -1 << "";
    // Index 9 lies beyond a list of two; the selection falls back to the first thread, item 1.
    QTest::newRow("active past the list") << ScriptedBackend::threadsFromStacks({"main", "main"})
                                          << 9 << QList<int> {1, 2} << 1 << "1 2";
}

void TestThreadGroupWidget::listedThreads()
{
    QFETCH(QList<ScriptedThread>, threads);
    QFETCH(int, active);
    QFETCH(QList<int>, items);
    QFETCH(int, selected);
    QFETCH(QString, names);
    QVERIFY(mSession->giveThreads(threads, active));
    ThreadGroupWidget widget;
    widget.resize(600, 100);
    widget.show();
    widget.populateWithCurrentThreads();
    PListRow *row = widget.mainRow();
    QList<int> listed;
    // Items are kept as half-open ranges, so 1 to 3 is stored with first 1 and end 4. Unrolling
    // them gives a plain list to compare with the table.
    for (const Range<int> &range : row->getItems()) {
        for (int item = range.first; item < range.end; ++item)
            listed << item;
    }
    QCOMPARE(listed, items);
    // The state set is cut down to the listed items before the comparison, since it may cover more
    // than the row shows. Equality then means that each listed thread is paused.
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Paused).intersected(row->getItems()),
             row->getItems());
    if (selected >= 0) {
        QCOMPARE(row->getSelectedList(), CompactSet<int>(selected));
        QCOMPARE(widget.getLastItem(), selected);
    } else {
        QVERIFY(row->getNumSelected() <= 1);
    }
    QStringList shown;
    for (const Range<int> &range : row->getItems()) {
        // Starts at zero so that a kernel listed as -1 is not asked for its name.
        for (int item = std::max(0, range.first); item < range.end; ++item)
            shown << widget.getItemName(item);
    }
    QCOMPARE(shown.join(QLatin1Char(' ')), names);
    // Painting and tool tips hold up whatever the ids.
    QImage image(row->size(), QImage::Format_ARGB32);
    // Rendering into an image runs the row's paint code at once, without waiting for the window
    // system. The test passes here if nothing breaks, with item -1 included.
    row->render(&image);
    for (const Range<int> &range : row->getItems()) {
        for (int item = range.first; item < range.end; ++item)
            widget.getExtraInfoText(item);
    }
}

void TestThreadGroupWidget::runningProcess_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("playing");
    QTest::addColumn<QString>("paused");
    QTest::newRow("process focus") << int(FocusProcess) << "1-3"
                                   << "";
    // With thread focus just the active thread runs: index 1 is item 2, so 1 and 3 stay paused.
    // With process focus all three play.
    QTest::newRow("thread focus") << int(FocusThread) << "2"
                                  << "1,3";
}

void TestThreadGroupWidget::runningProcess()
{
    QFETCH(int, focus);
    QFETCH(QString, playing);
    QFETCH(QString, paused);
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main", "main"}), 1));
    Morphable::setFocusMode(FocusMode(focus));
    // Rank 3 is the session's process. It is set running after the threads were given and before
    // the widget exists, so the widget meets a process that is already playing.
    VProcess::setRunning(ranks("3"), true);
    // The process has no thread list to peek at while it runs, yet the widget must still show
    // items 1 to 3 with item 2 selected.
    QVERIFY(!mSession->process()->peekThreads());
    ThreadGroupWidget widget;
    widget.populateWithCurrentThreads();
    PListRow *row = widget.mainRow();
    QCOMPARE(row->getItems(), ranks("1-3"));
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Playing).intersected(row->getItems()),
             ranks(playing));
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Paused).intersected(row->getItems()),
             ranks(paused));
    QCOMPARE(row->getSelectedList(), CompactSet<int>(2));
    QCOMPARE(widget.getItemName(3), QStringLiteral("3"));
}

void TestThreadGroupWidget::statesFollowTheProcess()
{
    // The active thread is index 2, which is item 3; this is the one that plays alone under thread
    // focus below.
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main", "main"}), 2));
    ThreadGroupWidget widget;
    widget.populateWithCurrentThreads();
    const CompactSet<int> all = ranks("1-3");
    widget.processPlayed();
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Playing).intersected(all), all);
    widget.processStopped();
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Paused).intersected(all), all);
    Morphable::setFocusMode(FocusThread);
    // All three were paused by processStopped(), so marking item 3 as playing leaves 1 and 2
    // paused.
    widget.processPlayed();
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Playing).intersected(all), CompactSet<int>(3));
    QCOMPARE(widget.getStateItems(ThreadGroupWidget::Paused).intersected(all), ranks("1-2"));
    widget.processFinished();
    QVERIFY(widget.mainRow()->getItems().isEmpty());
    widget.populateWithCurrentThreads();
    widget.setCurrentView(SummaryView);
    // A reset clears more than processFinished() needs to show: the list is emptied and the chosen
    // SummaryView goes back to AutomaticView as well.
    widget.reset();
    QVERIFY(widget.mainRow()->getItems().isEmpty());
    QCOMPARE(widget.getCurrentView(), AutomaticView);
}

void TestThreadGroupWidget::clickMakesThreadCurrent()
{
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main", "main"})));
    ThreadGroupWidget widget;
    widget.setCurrentView(DetailedView);
    widget.resize(600, 100);
    widget.show();
    // The click and its item rectangle need a window that is really on screen, so the test waits
    // for it before it fills the list.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.populateWithCurrentThreads();
    QSignalSpy clicked(&widget, &ThreadGroupWidget::threadClicked);
    PListRow *row = widget.mainRow();
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->getItemRect(3).center());
    QCOMPARE(clicked.count(), 1);
    // Items count from 1 and thread indexes from 0, so a click on item 3 must ask for index 2.
    QCOMPARE(clicked.first().first().value<ThreadIndex>(), ThreadIndex(2));
    // An id that the process does not have asks for nothing.
    widget.singleItemSelected(row->getName(), 9);
    widget.singleItemSelected(row->getName(), -1);
    QCOMPARE(clicked.count(), 1);
}

void TestThreadGroupWidget::toolTips_data()
{
    QTest::addColumn<ScriptedThread>("scripted");
    QTest::addColumn<bool>("mpc");
    QTest::addColumn<QString>("text");

    // Each row describes the second of two threads; the first is a plain one. The expected text is
    // one description list, with an entry for each thing worth saying, and empty for a plain
    // thread.
    ScriptedThread system = scriptedThread("main");
    system.system = true;
    QTest::newRow("system thread") << system << false << "<dl><dt>System thread</dt></dl>";
    ScriptedThread control = scriptedThread("main");
    control.ompControl = true;
    QTest::newRow("OpenMP control thread")
        << control << false << "<dl><dt>OpenMP control thread</dt></dl>";
    QTest::newRow("plain thread") << scriptedThread("main") << false << QString();
    ScriptedThread extra = scriptedThread("main");
    extra.extra = QStringLiteral("<b>worker</b> & \"pool\"");
    QTest::newRow("extra text is escaped")
        << extra << false << "<dl><dt>&lt;b&gt;worker&lt;/b&gt; &amp; &quot;pool&quot;</dt></dl>";
    ScriptedThread task = scriptedThread("main");
    task.modelId = 4;
    task.extra = QStringLiteral("idle");
    // The model id is worded as a rank just when the MPC words are in force. The same thread
    // without them, in the next row, keeps its extra text and loses the rank.
    QTest::newRow("MPC task") << task << true << "<dl><dt>MPC rank 4</dt> <dt>idle</dt></dl>";
    QTest::newRow("model id, no OpenMP") << task << false << "<dl><dt>idle</dt></dl>";
}

void TestThreadGroupWidget::toolTips()
{
    QFETCH(ScriptedThread, scripted);
    QFETCH(bool, mpc);
    QFETCH(QString, text);
    // Set up before the widget and kept until the test returns, so that both the direct query and
    // the shown tool tip use the same words.
    ParadigmWords words(mpc);
    QVERIFY(mSession->giveThreads({scriptedThread("main"), scripted}));
    ThreadGroupWidget widget;
    QCOMPARE(widget.getExtraInfoText(2), text);
    // An item that no thread has gives a null string, not merely an empty one.
    QVERIFY(widget.getExtraInfoText(8).isNull());

    // What the detailed view's tool tip shows.
    widget.setCurrentView(DetailedView);
    widget.resize(600, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.populateWithCurrentThreads();
    PListRow *row = widget.mainRow();
    const QPoint at = row->getItemRect(2).center();
    // Sending the help event directly avoids the hover delay and gives the tip for item 2 at once.
    QHelpEvent help(QEvent::ToolTip, at, row->mapToGlobal(at));
    QApplication::sendEvent(row, &help);
    // A thread with nothing to say shows no tip, which is compared as an empty string.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), text);
    // The tip belongs to the whole application, so it is dismissed before the next row looks at
    // it.
    QToolTip::hideText();
}

void TestThreadGroupWidget::gpuToolTipIsEscaped()
{
    ScriptedThread gpu = scriptedThread("main;k");
    gpu.gpu = true;
    gpu.kernel = QStringLiteral("k<float>&");
    QVERIFY(mSession->giveThreads({scriptedThread("main"), gpu}));
    ThreadGroupWidget widget;
    const QString text = widget.getExtraInfoText(2);
    // Beginning and end are compared apart; the value under "Current thread" between them is left
    // unchecked. The kernel name must arrive escaped, as the tip is rich text and "<float>" would
    // otherwise be read as a tag.
    QVERIFY2(text.startsWith(
                 QStringLiteral("<dl><dt>Kernel name</dt><dd><tt>k&lt;float&gt;&amp;</tt></dd>"
                                "<dt>Status</dt><dd><tt>Active</tt></dd><dt>Current thread</dt>")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("<dt>Active threads</dt><dd><tt>64</tt></dd>"
                                          "<dt>GPU device</dt><dd><tt>0</tt></dd></dl>")),
             qPrintable(text));
}

void TestThreadGroupWidget::sizesChangedIsQueuedAndOnlyOnChange()
{
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main"})));
    ThreadGroupWidget widget;
    widget.resize(400, 100);
    // Clears whatever construction and resizing have queued, so that the spy starts from a settled
    // widget.
    QCoreApplication::processEvents();
    QSignalSpy sizes(&widget, &ThreadGroupWidget::sizesChanged);
    widget.setSizes(true);
    QCoreApplication::processEvents();
    QCOMPARE(sizes.count(), 0);
    // Many threads need more lines.
    QList<ScriptedThread> many;
    // A hundred threads don't fit on one line at a width of 400, so the needed height must change.
    for (int i = 0; i < 100; ++i)
        many << scriptedThread("main");
    QVERIFY(mSession->giveThreads(many));
    widget.setCurrentView(DetailedView);
    QCoreApplication::processEvents();
    // Changing the view may already have sent a signal, so the count from here on is taken
    // relative to this value.
    const int before = sizes.count();
    widget.populateWithCurrentThreads();
    // Unchanged right after populating and one higher once events are processed: the signal is
    // queued, not sent from within the call. Setting the same sizes again adds nothing.
    QCOMPARE(sizes.count(), before);
    QCoreApplication::processEvents();
    QCOMPARE(sizes.count(), before + 1);
    widget.setSizes(true);
    QCoreApplication::processEvents();
    QCOMPARE(sizes.count(), before + 1);
}

void TestThreadGroupWidget::menuSetsThreadHiding()
{
    ThreadGroupWidget widget;
    widget.populateWithCurrentThreads();
    widget.resize(400, 100);
    widget.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            widget.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget.viewport(), &event);
    QVERIFY(event.isAccepted());
    QMenu *menu = widget.contextMenu();
    QCOMPARE(menuTexts(menu),
             (QStringList {"Show all threads [x]", "Hide only OpenMP control threads",
                           "Hide all system/inactive threads", "-", "Detailed View", "Summary View",
                           "Automatic [x]"}));
    // Indexes follow the text list above: 0 to 2 are the hiding choices, 3 is the separator.
    menu->actions().at(2)->trigger();
    QCOMPARE(Morphable::getThreadsHidden(), HideSystem);
    menu->close();
    // Opened without a row or an item, the menu still works. The same QMenu object is refilled, so
    // the pointer taken earlier shows the tick moved to the new choice.
    widget.displayMenu(nullptr, -1, QPoint());
    QCOMPARE(menuTexts(menu).mid(0, 3),
             (QStringList {"Show all threads", "Hide only OpenMP control threads",
                           "Hide all system/inactive threads [x]"}));
    menu->actions().at(1)->trigger();
    QCOMPARE(Morphable::getThreadsHidden(), HideOpenMpControl);
    menu->actions().at(0)->trigger();
    QCOMPARE(Morphable::getThreadsHidden(), HideNone);
    menu->close();
}

void TestThreadGroupWidget::dockFollowsTheMainWindow()
{
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main;a", "main"})));
    MainGUI gui(*MainWindow::getWindow(), nullptr);
    auto *dock = new ThreadDockWindow(&gui, MainWindow::getWindow());
    ThreadGroupWidget *widget = dock->threadGroupWidget();
    QCOMPARE(dock->objectName(), QStringLiteral("Thread DockWindow"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Threads"));
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
    QCOMPARE(dock->widget(), widget);
    // The session has threads already, but the dock lists none until the main window says that the
    // thread changed.
    QVERIFY(widget->mainRow()->getItems().isEmpty());

    emit gui.threadChanged();
    QCOMPARE(widget->mainRow()->getItems(), ranks("1-3"));
    emit gui.currentProcessJustPlayed();
    QCOMPARE(widget->getStateItems(ThreadGroupWidget::Playing).intersected(ranks("1-3")),
             ranks("1-3"));
    emit gui.currentProcessStopped();
    QCOMPARE(widget->getStateItems(ThreadGroupWidget::Paused).intersected(ranks("1-3")),
             ranks("1-3"));

    // A click makes the thread current through the main window.
    mSession->fixture->backend.clearSent();
    widget->singleItemSelected(widget->mainRow()->getName(), 2);
    QCOMPARE(mSession->process()->getCurrentThread(), ThreadIndex(1));
    QCOMPARE(mSession->fixture->backend.sentNamed(QStringLiteral("set thread")).size(), 1);

    emit gui.currentProcessFinished();
    QVERIFY(widget->mainRow()->getItems().isEmpty());

    // The sizes the list needs reach the dock after the event.
    dock->autoResize();
    QCOMPARE(dock->maximumHeight(),
             widget->maximumSizeHint().height() + dock->contentsMargins().top()
                 + dock->contentsMargins().bottom());
    // Deleted by hand while the MainGUI it was given still exists; left to its parent window, the
    // dock would outlive that local object.
    delete dock;
}

void TestThreadGroupWidget::dockFollowsTheModes()
{
    ReadyTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    // Declared after the tool, the guard runs before the tool is destroyed, also when a check
    // fails and returns early. The global pointer is thus cleared in time.
    const auto restore = qScopeGuard(
        [] { ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr); });
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main", "main"}), 0, 1));
    MainWindow *window = MainWindow::getWindow();
    MainGUI gui(*window, nullptr);
    auto *dock = new ThreadDockWindow(&gui, window);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    window->show();
    ThreadGroupWidget *widget = dock->threadGroupWidget();

    Morphable::setFocusMode(FocusThread);
    Morphable::setGroupMode(true);
    // The setters above are followed by an explicit update, so the dock and its widget have taken
    // over the new modes before the checks.
    Morphable::updateNow();
    QVERIFY(dock->isVisibleTo(window));
    QVERIFY(widget->isFadedMode());
    // Group mode brings the rank into the label; without it, the same threads are labelled
    // "Threads (1 hidden)" below.
    QCOMPARE(widget->mainRow()->getName(), QStringLiteral("Rank 3's threads (1 hidden)"));

    Morphable::setFocusMode(FocusProcess);
    Morphable::setGroupMode(false);
    Morphable::updateNow();
    QVERIFY(dock->isVisibleTo(window));
    QVERIFY(!widget->isFadedMode());
    QCOMPARE(widget->mainRow()->getName(), QStringLiteral("Threads (1 hidden)"));

    Morphable::setFocusMode(FocusGroup);
    Morphable::updateNow();
    QVERIFY(!dock->isVisibleTo(window));

    // A change of the hidden threads lists them afresh.
    widget->clearThreads();
    QVERIFY(widget->mainRow()->getItems().isEmpty());
    Morphable::setThreadsHidden(HideSystem);
    Morphable::updateNow();
    QCOMPARE(widget->mainRow()->getItems(), ranks("1-2"));

    // A dock lower than the list needs grows at once.
    dock->setFocus();
    // Group focus has hidden the dock; going back to process focus shows it again, which the
    // resizing checked here relies on.
    Morphable::setFocusMode(FocusProcess);
    Morphable::updateNow();
    // Squeezed to less than the list needs, so that autoResize() has to raise the height and not
    // just set the bounds.
    dock->resize(dock->width(), 1);
    dock->autoResize();
    const int margins = dock->contentsMargins().top() + dock->contentsMargins().bottom();
    QCOMPARE(dock->minimumHeight(), widget->minimumSizeHint().height() + margins);
    QCOMPARE(dock->maximumHeight(), widget->maximumSizeHint().height() + margins);
    QVERIFY(dock->height() >= widget->minimumSizeHint().height() + margins);
    delete dock;
}

void TestThreadGroupWidget::hiddenDockGrowsAsItShows()
{
    MainWindow *window = MainWindow::getWindow();
    auto *dock = new ThreadDockWindow(nullptr, window);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    window->show();
    window->setDockWidgetVisible(dock, false);
    QVERIFY(dock->isHidden());
    dock->resize(dock->width(), 1);
    // Hidden, the dock takes its bounds but leaves the window's layout
    // alone; shown, it is as high as the list needs.
    dock->autoResize();
    const int margins = dock->contentsMargins().top() + dock->contentsMargins().bottom();
    // The dock's bounds include its own margins, so these are added to the height the list asks
    // for.
    const int wanted = dock->threadGroupWidget()->minimumSizeHint().height() + margins;
    QCOMPARE(dock->minimumHeight(), wanted);
    window->setDockWidgetVisible(dock, true);
    // The layout may settle over several passes of the event loop, so visibility and height are
    // polled and not read once.
    QTRY_VERIFY(dock->isVisible());
    QTRY_VERIFY(dock->height() >= wanted);
    delete dock;
}

void TestThreadGroupWidget::wordsFollowTheNomenclature()
{
    ThreadDockWindow dock(nullptr);
    ThreadGroupWidget *widget = dock.threadGroupWidget();
    QCOMPARE(dock.windowTitle(), QStringLiteral("Threads"));
    ParadigmWords upc(false, true);
    // The signal is emitted by hand to make the open dock and its widget fetch their words again;
    // title, row name and item text must all follow.
    emit Singleton<Nomenclature>::instance()->changed();
    QCOMPARE(dock.windowTitle(), QStringLiteral("Native Threads"));
    QCOMPARE(widget->mainRow()->getName(), QStringLiteral("Native Threads"));
    QCOMPARE(widget->getItemText(2), QStringLiteral("2 native threads"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestThreadGroupWidget)
#include "tst_threadgroupwidget.moc"
