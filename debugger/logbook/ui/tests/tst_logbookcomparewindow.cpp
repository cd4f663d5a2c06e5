// The window of one saved logbook or two compared: its modes and tool bar,
// the locked scrolling of the panes, the session's logbook in the left pane
// (registered once, and only in an interactive session), files that are no
// logbook, and the jumps and the close passed on.
#include "debugger/logbook/ui/logbookcomparewindow.h"

#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/pathfield.h"

#include "common/config/tests/configstoretest.h"
#include "common/utils/singleton.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using configstoretest::CommandLine;
using configstoretest::writeText;

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for the test named before it. Every test builds its own window, as modes, offsets and
// registrations would otherwise carry over from one test to the next. The static helpers reach the
// scroll bars through a pane's tree and find the actions by their text, so the tests need no
// access to the window's private members.
class TestLogbookCompareWindow : public QObject
{
    Q_OBJECT
private slots:
    void constructionShowsBothPanesUntilAModeIsSet();
    void modes_data();
    void modes();
    void verticalScrollingFollowsAtTheLockedOffset();
    void panesReportTheirOwnScrolling();
    void horizontalScrollingIsCopied();
    void unlockedPanesScrollAlone();
    void comparingTwiceRegistersTheLeftPaneOnce();
    void offlineTheLeftPaneIsNotRegistered();
    void aFileThatIsNoLogbookLeavesThePane();
    void aPanesPathShowsItsFileName_data();
    void aPanesPathShowsItsFileName();
    void theSessionsLogbookComparesWithASavedOne();
    void jumpsOfEitherSidePassOn();
    void closingTellsTheOwner();
    void viewsGoWithTheWindow();

private:
    // The bar itself, not the window's slot: setValue() on it moves the pane and emits the bar's
    // signals, while calling a slot such as leftLogbookVerticalScrollBarMoved() just tells the
    // window of a move.
    static QScrollBar *vertical(LogbookView *view)
    {
        return view->getLogbookWidget()->tree()->verticalScrollBar();
    }
    static QScrollBar *horizontal(LogbookView *view)
    {
        return view->getLogbookWidget()->tree()->horizontalScrollBar();
    }
    // Enough long entries in both panes to scroll either way.
    static void fill(LogbookCompareWindow &window)
    {
        // QVERIFY leaves the function with a plain return when it fails, so this helper has to
        // stay void.
        for (LogbookView *view : {window.leftView(), window.rightView()}) {
            QTreeWidget *tree = view->getLogbookWidget()->tree();
            for (int i = 0; i < 300; ++i) {
                auto *item = new QTreeWidgetItem;
                // Two hundred wide letters make a row far broader than the 500 pixel window set
                // below, which gives the horizontal bars a range. The row number keeps the entries
                // apart.
                item->setText(3, QStringLiteral("entry %1 ").arg(i) + QString(200, QLatin1Char('w')));
                tree->addTopLevelItem(item);
            }
        }
        // The window is small against the 300 rows, and it has to be shown: the scroll bars get
        // their ranges when the trees are laid out. Without the wait for exposure the maxima could
        // still be 0.
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The tests expect vertical positions up to 55 and horizontal ones up to 40. A bar with a
        // shorter range would clamp the value, and the test would fail for a reason that has
        // nothing to do with the lock.
        QVERIFY(vertical(window.leftView())->maximum() > 100);
        QVERIFY(vertical(window.rightView())->maximum() > 100);
        QVERIFY(horizontal(window.leftView())->maximum() > 50);
        QVERIFY(horizontal(window.rightView())->maximum() > 50);
    }
    static QToolBar *sideToolBar(const LogbookCompareWindow &window)
    {
        // No object name is given, so the first tool bar found counts. findChild() looks at the
        // direct children before it goes deeper, hence a tool bar right under the window comes
        // before one inside a pane.
        return window.findChild<QToolBar *>();
    }
    static QList<QAction *> toolBarActions(const LogbookCompareWindow &window)
    {
        // The tests compare this list as a whole, so the order of the actions matters, and an
        // added separator would count as an entry too.
        return sideToolBar(window)->actions();
    }
    static QAction *action(const LogbookCompareWindow &window, const QString &text)
    {
        // The search covers the window's children at any depth, not the tool bar. That is how
        // modes() can still reach an action that the current mode has taken off the tool bar.
        for (QAction *action : window.findChildren<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        // No match gives null. constructionShowsBothPanesUntilAModeIsSet() checks for that, while
        // the other tests use the pointer directly.
        return nullptr;
    }
    static QAction *lockAction(const LogbookCompareWindow &window)
    {
        // The ampersand that marks the shortcut letter is part of QAction::text(). Moving it in
        // the window's code makes this lookup return null.
        return action(window, QStringLiteral("&Lock"));
    }
    static QAction *compareAction(const LogbookCompareWindow &window)
    {
        return action(window, QStringLiteral("&Compare"));
    }
};

void TestLogbookCompareWindow::constructionShowsBothPanesUntilAModeIsSet()
{
    LogbookCompareWindow window(nullptr, "compare");
    QCOMPARE(window.objectName(), QStringLiteral("compare"));
    QVERIFY(window.windowFlags() & Qt::Window);
    // With CustomizeWindowHint the default title bar buttons are off, and each wanted one must be
    // asked for. Hence the close hint has to be present and the minimize hint absent.
    QVERIFY(window.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(window.leftView() && window.rightView());
    QCOMPARE(window.leftView()->role(), CompareLeft);
    QCOMPARE(window.rightView()->role(), CompareRight);
    // Before any call that sets a mode the tool bar holds both actions, lock first. A mode then
    // leaves one of them, as modes() checks.
    QCOMPARE(toolBarActions(window), (QList<QAction *>{lockAction(window), compareAction(window)}));
    // isHidden() is used because this window is not shown: isVisible() would be false for both
    // panes, while isHidden() is true just for a widget that was hidden itself.
    QVERIFY(!window.rightView()->getLogbookWidget()->isHidden());
    QVERIFY(!window.isScrollLocked());
    QVERIFY(lockAction(window));
    QVERIFY(compareAction(window));
    QCOMPARE(lockAction(window)->toolTip(), QStringLiteral("Scroll logbooks together"));
    QVERIFY(lockAction(window)->isCheckable());
    QCOMPARE(compareAction(window)->toolTip(),
             QStringLiteral("Compare logbook with another logbook file"));
    QVERIFY(compareAction(window)->isCheckable());
    QCOMPARE(sideToolBar(window)->orientation(), Qt::Vertical);
    QCOMPARE(sideToolBar(window)->iconSize(), QSize(32, 32));
    QCOMPARE(sideToolBar(window)->maximumWidth(), 42);
}

void TestLogbookCompareWindow::modes_data()
{
    // The arguments passed to showRHSLogbook(), in order. The last one decides the mode. The rows
    // that repeat a value check that a second call changes nothing, for instance that it does not
    // put the same action on the tool bar twice.
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<bool>("comparison");
    QTest::newRow("single") << QList<bool>{false} << false;
    QTest::newRow("comparison") << QList<bool>{true} << true;
    QTest::newRow("comparison, then single") << QList<bool>{true, false} << false;
    QTest::newRow("single twice") << QList<bool>{false, false} << false;
    QTest::newRow("comparison twice") << QList<bool>{true, true} << true;
    QTest::newRow("single, then comparison") << QList<bool>{false, true} << true;
}

void TestLogbookCompareWindow::modes()
{
    QFETCH(QList<bool>, calls);
    QFETCH(bool, comparison);
    LogbookCompareWindow window(nullptr, "compare");
    // Checked before the first mode call, and in the single rows as well, where the lock action
    // leaves the tool bar. This lets the end of the test tell whether a mode switch resets a
    // checked state.
    lockAction(window)->setChecked(true);
    for (bool show : calls)
        window.showRHSLogbook(show);
    QCOMPARE(window.isSingleWindowMode(), !comparison);
    QCOMPARE(window.windowTitle(), comparison ? QStringLiteral("Logbook Files Comparison")
                                              : QStringLiteral("Logbook View"));
    // Exactly one action is left: the lock when two panes can scroll together, the compare action
    // when there is one pane to start a comparison from.
    QCOMPARE(toolBarActions(window),
             QList<QAction *>{comparison ? lockAction(window) : compareAction(window)});
    QCOMPARE(window.rightView()->getLogbookWidget()->isHidden(), !comparison);
    QVERIFY(!window.leftView()->getLogbookWidget()->isHidden());
    // The switch leaves the checked states alone.
    QVERIFY(lockAction(window)->isChecked());
    QVERIFY(!compareAction(window)->isChecked());
}

void TestLogbookCompareWindow::verticalScrollingFollowsAtTheLockedOffset()
{
    // The lock keeps the distance between the panes, not equal positions. Left stands at 10 and
    // right at 25 when the lock is set, so right stays 15 ahead. Each position is set on the bar
    // and also reported through the window's slot, so bar and window agree before the lock.
    LogbookCompareWindow window(nullptr, "compare");
    window.setCompareWindowMode();
    fill(window);
    LogbookView *left = window.leftView();
    LogbookView *right = window.rightView();
    vertical(left)->setValue(10);
    window.leftLogbookVerticalScrollBarMoved(10);
    vertical(right)->setValue(25);
    window.rightLogbookVerticalScrollBarMoved(25);

    // The lock action switches the lock.
    lockAction(window)->trigger();
    QVERIFY(window.isScrollLocked());
    // Only the report is made, the left bar is not moved here. The right pane must go to 40 + 15 =
    // 55. In the other direction a report of 35 puts the left pane at 35 - 15 = 20.
    window.leftLogbookVerticalScrollBarMoved(40);
    QCOMPARE(vertical(right)->value(), 55);
    window.rightLogbookVerticalScrollBarMoved(35);
    QCOMPARE(vertical(left)->value(), 20);
    // The scroll bar's range limits the other pane.
    window.rightLogbookVerticalScrollBarMoved(5);
    // The offset asks for 5 - 15 = -10, which QScrollBar clamps to its minimum of 0.
    QCOMPARE(vertical(left)->value(), 0);
}

// The panes' scroll bars report to the window themselves.
void TestLogbookCompareWindow::panesReportTheirOwnScrolling()
{
    // No slot of the window is called in this test. The panes can follow each other only if the
    // window is connected to their scroll bars, so a lost connection shows up here and not in the
    // tests that call the slots.
    LogbookCompareWindow window(nullptr, "compare");
    window.setCompareWindowMode();
    fill(window);
    vertical(window.leftView())->setValue(10);
    vertical(window.rightView())->setValue(25);
    // Locked after both bars are placed, so that the offset is 25 - 10 = 15. With the lock set
    // earlier, the first setValue() would already pull the other pane along.
    window.syncComparedLogbooks(true);
    vertical(window.leftView())->setValue(40);
    QCOMPARE(vertical(window.rightView())->value(), 55);
    vertical(window.rightView())->setValue(35);
    QCOMPARE(vertical(window.leftView())->value(), 20);
    // Sideways there is no offset: 12 on the left gives 12 on the right.
    horizontal(window.leftView())->setValue(12);
    QCOMPARE(horizontal(window.rightView())->value(), 12);
}

void TestLogbookCompareWindow::horizontalScrollingIsCopied()
{
    LogbookCompareWindow window(nullptr, "compare");
    window.setCompareWindowMode();
    fill(window);
    // The right pane starts 30 ahead of the left one on purpose. If the window kept a horizontal
    // offset as it does vertically, a left position of 10 would send the right pane to 40. The
    // expected 10 shows that the value is copied.
    horizontal(window.rightView())->setValue(30);
    window.rightLogbookHorizontalScrollBarMoved(30);
    window.syncComparedLogbooks(true);
    window.leftLogbookHorizontalScrollBarMoved(10);
    QCOMPARE(horizontal(window.rightView())->value(), 10);
    window.rightLogbookHorizontalScrollBarMoved(20);
    QCOMPARE(horizontal(window.leftView())->value(), 20);
}

void TestLogbookCompareWindow::unlockedPanesScrollAlone()
{
    LogbookCompareWindow window(nullptr, "compare");
    window.setCompareWindowMode();
    fill(window);
    // The lock is set and released again, so the test also covers what is left over from an
    // earlier lock, not just a window that was never locked.
    window.syncComparedLogbooks(true);
    window.syncComparedLogbooks(false);
    QVERIFY(!window.isScrollLocked());
    // The bars all stand at 0 and the reports carry values within their ranges. A pane that still
    // followed would therefore leave 0 and be seen below.
    window.leftLogbookVerticalScrollBarMoved(40);
    window.leftLogbookHorizontalScrollBarMoved(40);
    window.rightLogbookVerticalScrollBarMoved(30);
    window.rightLogbookHorizontalScrollBarMoved(30);
    QCOMPARE(vertical(window.leftView())->value(), 0);
    QCOMPARE(vertical(window.rightView())->value(), 0);
    QCOMPARE(horizontal(window.leftView())->value(), 0);
    QCOMPARE(horizontal(window.rightView())->value(), 0);
}

void TestLogbookCompareWindow::comparingTwiceRegistersTheLeftPaneOnce()
{
    CommandLine commandLine;
    // Set before the model is handed over, because the session's mode decides whether
    // setLeftWindowModel() registers the pane. offlineTheLeftPaneIsNotRegistered() is the
    // counterpart with false.
    commandLine.parser.setInteractive(true);
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    LogbookModel session;
    session.addEvent(new LogMessage(QStringLiteral("first"), CompactSet<int>()));
    // Held by pointer so that the window can be destroyed in the middle of the test, while the
    // registry is still there to be looked at.
    auto window = std::make_unique<LogbookCompareWindow>(nullptr, "compare");
    // After window.reset() this is just an address to look for in the registry. It must not be
    // dereferenced there, as the view is destroyed with the window.
    LogbookView *left = window->leftView();
    window->setLeftWindowModel(&session);
    // The second call must neither add another registry entry nor append the session's events
    // again: the pane still holds one event, not two.
    window->setLeftWindowModel(&session);
    QCOMPARE(support->logs().count(left), 1);
    QCOMPARE(left->getLogbookModel()->events().size(), 1);

    // A new event of the session reaches the pane once.
    const int entries = left->getLogbookWidget()->tree()->topLevelItemCount();
    // log() is given no target. The message gets to the pane through its registration, so the
    // count goes from 1 to 2. A pane registered twice would receive it twice and hold 3.
    LogMessage(QStringLiteral("second"), CompactSet<int>()).log();
    QCOMPARE(left->getLogbookModel()->events().size(), 2);
    QCOMPARE(left->getLogbookWidget()->tree()->topLevelItemCount(), entries + 1);

    // The pane leaves the registry with the window.
    window.reset();
    QVERIFY(!support->logs().contains(left));
}

void TestLogbookCompareWindow::offlineTheLeftPaneIsNotRegistered()
{
    CommandLine commandLine;
    commandLine.parser.setInteractive(false);
    LogbookModel session;
    session.addEvent(new LogMessage(QStringLiteral("first"), CompactSet<int>()));
    LogbookCompareWindow window(nullptr, "compare");
    window.setLeftWindowModel(&session);
    // The pane still takes over the session's event. What an offline session lacks is the
    // registration, and with it the later messages.
    QCOMPARE(window.leftView()->getLogbookModel()->events().size(), 1);
    QVERIFY(!Singleton<OfflineSupport>::instance()->logs().contains(window.leftView()));
}

void TestLogbookCompareWindow::aFileThatIsNoLogbookLeavesThePane()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    QVERIFY(writeText(path, QStringLiteral("<html><body><p>plain</body></html>")));
    LogbookCompareWindow window(nullptr, "compare");
    QString warning;
    // Arranged before the call that opens the message box: the box is modal, and
    // setRightWindowFile() would not return until someone answered it.
    clickNextMessageBox(this, QMessageBox::Ok, &warning);
    QVERIFY(!window.setRightWindowFile(path));
    QCOMPARE(warning, QStringLiteral("Sorry, this file is not a valid logbook file.\n\"%1\": "
                                     "it is not well-formed XML (line 1: Opening and ending tag "
                                     "mismatch.).")
                          .arg(path));
    QVERIFY(window.rightView()->getFilename().isEmpty());
    // Emptied so that the comparison for the left pane cannot succeed with the text of the right
    // pane's warning, which is the same.
    warning.clear();
    clickNextMessageBox(this, QMessageBox::Ok, &warning);
    QVERIFY(!window.setLeftWindowFile(path));
    QCOMPARE(warning, QStringLiteral("Sorry, this file is not a valid logbook file.\n\"%1\": "
                                     "it is not well-formed XML (line 1: Opening and ending tag "
                                     "mismatch.).")
                          .arg(path));
}

void TestLogbookCompareWindow::aPanesPathShowsItsFileName_data()
{
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("name");
    // Tells whether the file name is expected to survive whole when the path is too long for the
    // field. It is not looked at when the full path fits, which for the short row depends on the
    // length of the temporary directory's path.
    QTest::addColumn<bool>("whole");
    QTest::newRow("short path") << QString() << QStringLiteral("old.html") << true;
    QTest::newRow("deep folders")
        << QStringLiteral("opt/tavrel/strix/examples/logbooks/of/last/week/compared/runs")
        << QStringLiteral("logbook-compare-example-left.html") << true;
    QTest::newRow("name longer than the field")
        << QStringLiteral("runs") << QString(80, QLatin1Char('n')) + QStringLiteral(".html")
        << false;
}

// The pane's file name field as the user reads it: the path's end, never
// cut at its start mid-word without a mark, and the whole path as its tip
// and as the text the user selects and copies.
void TestLogbookCompareWindow::aPanesPathShowsItsFileName()
{
    QFETCH(QString, folders);
    QFETCH(QString, name);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    QVERIFY(folders.isEmpty() || QDir(dir.path()).mkpath(folders));
    const QString file = QDir(dir.filePath(folders)).filePath(name);
    // The file is written by a real view's export, so it is a logbook that the window accepts, and
    // the test holds no copy of the format.
    LogbookView saved(MainLogbook, nullptr, nullptr);
    const LogMessage old(QStringLiteral("old run"), CompactSet<int>());
    saved.log(&old);
    QVERIFY(saved.exportHtml(file, false));

    LogbookCompareWindow window(nullptr, "compare");
    window.setCompareWindowMode();
    window.resize(1000, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.setRightWindowFile(file));
    // The lookup asks for any line edit, and the cast gives null if the one found is no PathField.
    // The check that follows stops the test in that case.
    auto *field = qobject_cast<PathField *>(
        window.rightView()->getLogbookWidget()->findChild<QLineEdit *>());
    QVERIFY(field);
    QCOMPARE(field->toolTip(), file);
    QCOMPARE(field->text(), file);
    // The field draws a shortened text, but selecting and copying must work on text(), the full
    // path.
    field->selectAll();
    field->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), file);
    field->deselect();

    // Works out how many pixels the style leaves for the text inside the frame. initFrom() does
    // not fill in lineWidth, which the style needs to take the frame off the rectangle, so it is
    // set by hand.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const int room
        = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width();
    const auto fits = [field, room](const QString &text) {
        return field->fontMetrics().horizontalAdvance(text) <= room;
    };
    // The shown text may not be there until the event loop has laid out the field, so the test
    // waits for it rather than reading it at once.
    QTRY_VERIFY(!field->shownText().isEmpty());
    const QString shown = field->shownText();
    QVERIFY2(fits(shown), qPrintable(shown));
    const QChar ellipsis(0x2026);
    // Three outcomes are possible. A path that fits is shown as it is. Otherwise folders are
    // dropped from the front at a slash, as in "…/runs/logbook-compare-example-left.html". If the
    // name alone is too long, the cut falls inside it and the mark stands directly before its
    // tail.
    if (fits(file))
        QCOMPARE(shown, file);
    else if (whole)
        QVERIFY2(shown.startsWith(QString(ellipsis) + QLatin1Char('/'))
                     && shown.endsWith(QLatin1Char('/') + name),
                 qPrintable(shown));
    else
        QVERIFY2(shown.startsWith(ellipsis) && shown.endsWith(QStringLiteral(".html")),
                 qPrintable(shown));
    QCOMPARE(field->text(), file);
    // Given the room, the field shows the whole path again: the two panes
    // share what the window grows by.
    const int missing = std::max(0, field->fontMetrics().horizontalAdvance(file) - room);
    window.resize(window.width() + 2 * missing + 200, 400);
    QTRY_COMPARE(field->shownText(), file);
}

// From the session's logbook: the window its owner gives, in comparison
// mode, the file on the right and the session's logbook on the left.
void TestLogbookCompareWindow::theSessionsLogbookComparesWithASavedOne()
{
    CommandLine commandLine;
    commandLine.parser.setInteractive(true);
    QTemporaryDir dir;
    LogbookView saved(MainLogbook, nullptr, nullptr);
    const LogMessage old(QStringLiteral("old run"), CompactSet<int>());
    saved.log(&old);
    const QString file = dir.filePath("old.html");
    QVERIFY(saved.exportHtml(file, false));

    LogbookView session(MainLogbook, nullptr, nullptr);
    const LogMessage now(QStringLiteral("this run"), CompactSet<int>());
    session.log(&now);
    // Logged twice so that the two sides differ: one event in the saved file, two in the session.
    // Panes filled the wrong way round would then show in the counts.
    session.log(&now);
    auto window = std::make_unique<LogbookCompareWindow>(nullptr, "compare");
    // Starting from single mode makes the switch to comparison visible in the checks below.
    window->setSingleWindowMode();
    // The function refers to the local variable and asks it anew at each call. It is stored
    // statically and would outlive this test, hence the reset to null at the end.
    LogbookView::setCompareWindowProvider([&window] { return window.get(); });

    // A file that is no logbook: the window changes mode but stays hidden.
    const QString page = dir.filePath("page.html");
    QVERIFY(writeText(page, QStringLiteral("<html><body>plain</body></html>")));
    clickNextMessageBox(this, QMessageBox::Ok);
    session.openCompareWindow(page);
    QVERIFY(!window->isSingleWindowMode());
    QVERIFY(!window->isVisible());

    session.openCompareWindow(file);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Logbook Files Comparison"));
    QCOMPARE(window->rightView()->getFilename(), file);
    QCOMPARE(window->rightView()->getLogbookModel()->events().size(), 1);
    QCOMPARE(window->leftView()->getLogbookModel()->events().size(), 2);
    // The left pane stays live: the session's next event reaches it, once,
    // even after a second comparison.
    session.openCompareWindow(file);
    // Two events become three. A second registration by the repeated comparison would make four.
    // The right pane keeps its single event because it shows a file and does not follow the
    // session.
    LogMessage(QStringLiteral("later"), CompactSet<int>()).log();
    QCOMPARE(window->leftView()->getLogbookModel()->events().size(), 3);
    QCOMPARE(window->rightView()->getLogbookModel()->events().size(), 1);
    window.reset();
    LogbookView::setCompareWindowProvider(nullptr);
}

void TestLogbookCompareWindow::jumpsOfEitherSidePassOn()
{
    LogbookCompareWindow window(nullptr, "compare");
    // A spy records from its construction on, so both are set up before the first signal is
    // emitted.
    QSignalSpy lines(&window, &LogbookCompareWindow::jumpTo);
    QSignalSpy functions(&window, &LogbookCompareWindow::jumpToFunction);
    emit window.leftView()->jumpToFileLine(QStringLiteral("a.c"), 3);
    emit window.rightView()->jumpToFileLine(QStringLiteral("b.c"), 9);
    emit window.rightView()->jumpToFunction(QStringLiteral("solve"));
    QCOMPARE(lines.size(), 2);
    // Entry 1 is the second signal, the one from the right pane, as a spy keeps the order of
    // arrival. The size of 2 covers the left pane's jump.
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("b.c"));
    QCOMPARE(lines.at(1).at(1).toInt(), 9);
    QCOMPARE(functions.size(), 1);
    QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("solve"));
}

void TestLogbookCompareWindow::closingTellsTheOwner()
{
    LogbookCompareWindow window(nullptr, "compare");
    QSignalSpy closed(&window, &LogbookCompareWindow::closed);
    // Shown first, because a window that was never shown counts as hidden and the last check would
    // prove nothing.
    window.show();
    // The window lives on the stack and is used after this call, so closing may hide it but must
    // not delete it.
    QVERIFY(window.close());
    QCOMPARE(closed.size(), 1);
    QVERIFY(window.isHidden());
}

void TestLogbookCompareWindow::viewsGoWithTheWindow()
{
    auto window = std::make_unique<LogbookCompareWindow>(nullptr, "compare");
    // A QPointer turns null when its object is destroyed, which lets the test ask about the views
    // after the window is gone.
    QPointer<LogbookView> left = window->leftView();
    QPointer<LogbookView> right = window->rightView();
    QPointer<LogbookWidget> widget = window->rightView()->getLogbookWidget();
    // The left view has no parent, so Qt's object tree does not delete it. The window has to do
    // that itself.
    QVERIFY(!left->parent());
    QCOMPARE(left->compareWindow(), window.get());
    window.reset();
    QVERIFY(!left);
    QVERIFY(!right);
    QVERIFY(!widget);
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLogbookCompareWindow)
#include "tst_logbookcomparewindow.moc"
