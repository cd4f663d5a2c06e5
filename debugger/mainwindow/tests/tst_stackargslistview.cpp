/*
 * Checks the list of stack frames: its rows and their order, the tidied frame texts, the selected
 * frame, logging, clicks and copying. Stacks get in by two ways: straight through update() with a
 * response made by stackOf(), or through updateStackCombo() after a ScriptedThread was given to
 * the session. Before every test init() starts a new session and collects what the logbook
 * reports, and cleanup() ends that connection before the session goes. Stacks are given to
 * update() innermost frame first, while the list shows the outermost at the top, so expected rows
 * read in reverse.
 */
#include "debugger/mainwindow/stackargslistview.h"
#include "threadsession.h"

#include "common/mainwindow/tests/mainguifixture.h"

#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Reads the rows from top to bottom, which gives the outermost frame first.
QStringList shownLines(const StackArgsListView &list)
{
    QStringList lines;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        lines << list.topLevelItem(i)->text(0);
    return lines;
}

// A stack of the given frame texts, innermost first, each frame's function
// the text's last word.
std::unique_ptr<StackResponse> stackOf(const QStringList &lines, int selected = 0)
{
    auto stack = std::make_unique<StackResponse>();
    QList<PositionResponse *> positions;
    // The last word is what follows the last blank: "#0 epoll_wait" gives "epoll_wait", but "#0
    // 0x9 in leaf ()" gives "()". Tests that care about the function name use simpler texts or
    // build the position themselves.
    for (const QString &line : lines)
        positions << new PositionResponse(QStringLiteral("f.c"), 1,
                                          line.section(QLatin1Char(' '), -1));
    // The selected index is passed on unchecked, so a test can ask for a frame the stack does not
    // have.
    stack->setContent(selected, lines, positions);
    return stack;
}

} // namespace

class TestStackArgsListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void look();
    void tidyAddress_data();
    void tidyAddress();
    void showsTheCurrentStack();
    void offlineRunLogsOnceStarted();
    void emptyStacks();
    void sameStackTwice_data();
    void sameStackTwice();
    void selectedFrameOutsideTheStack();
    void framesOfAnyShape();
    void currentFrame_data();
    void currentFrame();
    void clickThatDeliversAStackKeepsTheList();
    void upDownBottom();
    void copyAll();

private:
    // Replaced for every test, so threads and session flags set by one test do not reach the next.
    std::unique_ptr<ThreadSession> mSession;
    // What the logbook reported since init(), in order.
    QList<LogData> mLogged;
};

void TestStackArgsListView::init()
{
    mSession = std::make_unique<ThreadSession>();
    mLogged.clear();
    // The logbook is shared by all the tests of the run. Without the disconnect in cleanup() every
    // init() would add another connection, and one stack would be counted several times.
    connect(Logbook::instance(), &Logbook::dataLogged, this,
            [this](const LogData &data) { mLogged << data; });
}

void TestStackArgsListView::cleanup()
{
    // Comes before the session is destroyed, so nothing logged during its teardown ends up in the
    // list.
    disconnect(Logbook::instance(), nullptr, this, nullptr);
    mSession.reset();
}

void TestStackArgsListView::look()
{
    StackArgsListView list(nullptr, "stack");
    QCOMPARE(list.objectName(), QStringLiteral("stack"));
    QCOMPARE(list.columnCount(), 1);
    QCOMPARE(list.headerItem()->text(0), QStringLiteral("Stack Arguments"));
    QVERIFY(!list.rootIsDecorated());
    QVERIFY(list.isSortingEnabled());
    // Descending order puts the highest frame number, the outermost call, at the top and frame 0
    // at the bottom.
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(!list.header()->stretchLastSection());
    // With equal colours the selected frame stands out just as much while another window has the
    // focus.
    QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::Highlight),
             list.palette().color(QPalette::Active, QPalette::Highlight));
}

void TestStackArgsListView::tidyAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tidied");
    // The address and the "in" after it leave the front, and the address returns in brackets at
    // the end, so the function name comes right after the frame number.
    QTest::newRow("native frame") << "#4 0x4a2 in compute (n=3) at solver.c:88"
                                  << "#4 compute (n=3) at solver.c:88 (at 0x4a2)";
    // In an interpreted frame the address to move is the one after "interpreted by"; the script's
    // own position before it stays where it is.
    QTest::newRow("interpreted frame")
        << "#1 step.py:12 interpreted by 0x7f3 in eval_frame (f=...)"
        << "#1 step.py:12 interpreted by eval_frame (f=...) (at 0x7f3)";
    QTest::newRow("no address") << "#0 main () at main.c:10"
                                << "#0 main () at main.c:10";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("interpreted, address before it only") << "#2 0x10 in run interpreted by nothing"
                                                         << "#2 0x10 in run interpreted by  (at )";
    // The text itself can hold "%1". Put together with chained QString::arg() calls, such a mark
    // could be filled with the address, so the row checks that it comes through unchanged.
    QTest::newRow("placeholders stay") << "#3 0x1 in f%1 (%2)"
                                       << "#3 f%1 (%2) (at 0x1)";
    QTest::newRow("address first") << "0x12 in "
                                   << "0x12  (at )";
    QTest::newRow("separator at the first blank") << "x interpreted by 0x5 in g"
                                                  << "x interpreted by g (at 0x5)";
}

void TestStackArgsListView::tidyAddress()
{
    QFETCH(QString, text);
    QTEST(StackArgsListView::tidyAddress(text), "tidied");
}

void TestStackArgsListView::showsTheCurrentStack()
{
    ScriptedThread thread;
    // Written from the outermost call inwards, while frames are numbered from the innermost:
    // MPI_Recv is 0, solve is 1 and main is 2.
    thread.stack = QStringLiteral("main;solve;MPI_Recv");
    thread.frame = 1;
    QVERIFY(mSession->giveThreads({thread}));
    StackArgsListView list;
    QSignalSpy clicked(&list, &StackArgsListView::stackClicked);
    list.updateStackCombo();
    QCOMPARE(shownLines(list),
             (QStringList {"#2 main () at main.c:12 (at 0x400020)",
                           "#1 solve () at solve.c:11 (at 0x400010)",
                           "#0 MPI_Recv () at MPI_Recv.c:10 (at 0x400000)"}));
    QCOMPARE(list.getSelectedFrameNumber(), 1);
    // Only the number and the function, without arguments, source position or address.
    QCOMPARE(list.getCurrentFrame(), QStringLiteral("#1 solve"));
    // Selecting it reported no click.
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(mLogged.size(), 1);
    QCOMPARE(mLogged.first().type(), LogData::CurrentStack);
    // The entry holds the same text that copying gives, with tidied addresses and the outermost
    // frame first.
    QCOMPARE(mLogged.first().data().toString(), list.toString());
    QVERIFY(mLogged.first().ranks().isEmpty());
}

// A run without a user writes stacks to its logs only once its start-up
// is over.
void TestStackArgsListView::offlineRunLogsOnceStarted()
{
    TestParser offline({}, false);
    // The command line is a global pointer, now aimed at a local object. The old one is kept so it
    // can be put back before that object goes out of scope.
    ArgParser *saved = std::exchange(ArgParser::commandLine, &offline);
    mSession->fixture->session->setStartupFinished(false);
    StackArgsListView list;
    list.update(stackOf({"#0 main"}).get());
    QVERIFY(mLogged.isEmpty());
    mSession->fixture->session->setStartupFinished(true);
    list.update(stackOf({"#0 main"}).get());
    // One entry, not two: the stack shown during start-up is not logged afterwards.
    QCOMPARE(mLogged.size(), 1);
    ArgParser::commandLine = saved;
}

void TestStackArgsListView::sameStackTwice_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one frame") << QStringList {QStringLiteral("#0 main")};
    QTest::newRow("ten frames") << QStringList {
        QStringLiteral("#0 epoll_wait"), QStringLiteral("#1 epoll_dispatch"),
        QStringLiteral("#2 opal_event_base_loop"), QStringLiteral("#3 opal_progress"),
        QStringLiteral("#4 orte_grpcomm_bad_get_proc_attr"),
        QStringLiteral("#5 ompi_modex_recv_key_value"), QStringLiteral("#6 ompi_proc_set_arch"),
        QStringLiteral("#7 ompi_mpi_init"), QStringLiteral("#8 PMPI_Init"),
        QStringLiteral("#9 main")};
}

// A stack shown again replaces the rows it showed: every frame once.
void TestStackArgsListView::sameStackTwice()
{
    QFETCH(QStringList, lines);
    StackArgsListView list;
    list.update(stackOf(lines).get());
    list.update(stackOf(lines).get());
    QCOMPARE(list.topLevelItemCount(), lines.size());
    // The tree's own count and the list's count have to agree, so rows left over from the first
    // update would show in either.
    QCOMPARE(list.itemCount(), lines.size());
}

void TestStackArgsListView::emptyStacks()
{
    StackArgsListView list;
    // Filled first, so that the null stack below has a row to remove.
    list.update(stackOf({"#0 main"}).get());
    QCOMPARE(list.topLevelItemCount(), 1);
    list.update(nullptr);
    QCOMPARE(list.topLevelItemCount(), 0);
    list.update(stackOf({}).get());
    QCOMPARE(list.topLevelItemCount(), 0);
    QCOMPARE(list.getSelectedFrameNumber(), -1);
    // A null string, not just an empty one, tells that no frame is selected.
    QVERIFY(list.getCurrentFrame().isNull());
    // A process without threads, and no current process at all.
    list.updateStackCombo();
    QCOMPARE(list.topLevelItemCount(), 0);
    VProcessGroup::setCurrent(nullptr);
    list.updateStackCombo();
    QCOMPARE(list.topLevelItemCount(), 0);
}

void TestStackArgsListView::selectedFrameOutsideTheStack()
{
    StackArgsListView list;
    // Index 7 of three frames: the rows are still shown, but none is selected, and the number
    // reads -1. An index of -1 ends the same way.
    list.update(stackOf({"#0 a", "#1 b", "#2 main"}, 7).get());
    QCOMPARE(list.topLevelItemCount(), 3);
    QCOMPARE(list.getSelectedFrameNumber(), -1);
    list.update(stackOf({"#0 a", "#1 main"}, -1).get());
    QCOMPARE(list.getSelectedFrameNumber(), -1);
}

// Through the real protocol: fewer texts than frames, texts of any shape.
void TestStackArgsListView::framesOfAnyShape()
{
    ScriptedThread thread;
    thread.stack = QStringLiteral("main;a;b");
    // Two texts for three frames. They are handed out from the innermost: b gets the first, a the
    // blanks, and main is left with an empty row. The first text stays as it is, since "0x"
    // without digits does not count as an address.
    thread.lines = QStringList {QStringLiteral("0x in in 0x"), QStringLiteral("  ")};
    QVERIFY(mSession->giveThreads({thread}));
    StackArgsListView list;
    list.updateStackCombo();
    QCOMPARE(shownLines(list), (QStringList {"", "  ", "0x in in 0x"}));
    // The index is the frame number, not the row: 2 is main, shown in the top row. Its text is
    // empty, so the result is the function from its position, without a number.
    list.setCurrentItemByIndex(2);
    QCOMPARE(list.getCurrentFrame(), QStringLiteral("main"));
}

void TestStackArgsListView::currentFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("frame");
    // The number is read past a bracket, a hash or blanks at the front, and is written with a hash
    // whatever the text used.
    QTest::newRow("bracketed number") << "[12] compute at a.c:3"
                                      << "compute"
                                      << "#12 compute";
    QTest::newRow("hash and blanks") << "  #7 x"
                                     << "x"
                                     << "#7 x";
    QTest::newRow("bare number") << "3 y"
                                 << "y"
                                 << "#3 y";
    // Without a function the number stands alone, with no blank after it, and the address is not
    // used in its place.
    QTest::newRow("no function") << "#5 0x40"
                                 << ""
                                 << "#5";
    QTest::newRow("no number") << "main () at m.c:1"
                               << "main"
                               << "main";
}

void TestStackArgsListView::currentFrame()
{
    QFETCH(QString, text);
    QFETCH(QString, function);
    auto stack = std::make_unique<StackResponse>();
    // The function comes with the position and not from the text, so the two can be set apart
    // here.
    stack->setContent(0, {text}, {new PositionResponse(QStringLiteral("f.c"), 1, function)});
    StackArgsListView list;
    list.update(stack.get());
    QTEST(list.getCurrentFrame(), "frame");
}

void TestStackArgsListView::clickThatDeliversAStackKeepsTheList()
{
    StackArgsListView list;
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto first = stackOf({"#0 a", "#1 b", "#2 main"});
    const auto other = stackOf({"#0 z", "#1 main"});
    list.update(first.get());
    QList<int> frames;
    // This slot runs while the list is still reporting the click. Clearing or refilling the rows
    // now would delete the item being clicked, so the list has to ignore both calls until the
    // signal has returned.
    connect(&list, &StackArgsListView::stackClicked, this, [&](int frame) {
        frames << frame;
        // The main window answers with the new stack at once.
        list.clear();
        list.update(other.get());
    });
    QTreeWidgetItem *item = list.itemAt(1);
    // The click goes to the viewport because that is where a scroll area's mouse events arrive,
    // and visualItemRect() is in its coordinates.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualItemRect(item).center());
    QCOMPARE(frames, QList<int> {1});
    // Neither the clear() nor the update() in the slot took effect; the rows are those of the
    // first stack.
    QCOMPARE(shownLines(list), (QStringList {"#2 main", "#1 b", "#0 a"}));
    QCOMPARE(list.itemCount(), 3);
    // Once the click is reported, stacks come in again.
    list.update(other.get());
    QCOMPARE(shownLines(list), (QStringList {"#1 main", "#0 z"}));
}

void TestStackArgsListView::upDownBottom()
{
    StackArgsListView list;
    list.update(stackOf({"#0 a", "#1 b", "#2 main"}).get());
    QCOMPARE(list.getSelectedFrameNumber(), 0);
    // One up the stack is one higher in number, towards main.
    list.setCurrentItemByIndex(list.getSelectedFrameNumber() + 1);
    QCOMPARE(list.getSelectedFrameNumber(), 1);
    list.setCurrentItemByIndex(2);
    // 3 is past the end and -1 before the start. Both are ignored, so frame 2 stays selected
    // instead of being dropped.
    list.setCurrentItemByIndex(3);
    list.setCurrentItemByIndex(-1);
    QCOMPARE(list.getSelectedFrameNumber(), 2);
    list.setCurrentItemByIndex(0);
    QCOMPARE(list.getSelectedFrameNumber(), 0);
}

void TestStackArgsListView::copyAll()
{
    StackArgsListView list;
    list.show();
    list.update(stackOf({"#0 0x9 in leaf ()", "#1 main"}).get());
    const QString text = QStringLiteral("#1 main\n#0 leaf () (at 0x9)\n");
    QCOMPARE(list.toString(), text);
    // Emptied before each way of copying, so a text left from before cannot pass for a new copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);

    QApplication::clipboard()->clear();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list.viewport(), &event);
    // The event returns with the menu still open, so the menu does not block and can be looked up
    // as a child of the list.
    QMenu *menu = list.findChild<QMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Copy all"));
    // Ctrl+C already works on the list without the menu; a shortcut on the entry as well could
    // compete for the same key.
    QVERIFY(menu->actions().first()->shortcut().isEmpty());
    menu->actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), text);
    menu->close();
    // The menu is deleted some time after it closes, hence the wait. Otherwise every right-click
    // would leave another menu behind as a child of the list.
    QTRY_VERIFY(!list.findChild<QMenu *>());
}

QTEST_MAIN(TestStackArgsListView)
#include "tst_stackargslistview.moc"
