/*
 * Drives the three breakpoint views (breakpoints, watchpoints and tracepoints) through real widget
 * events and checks the cells, the signals and the breakpoints in the model behind them. QtTest
 * builds a new fixture before each test function or data row and drops it afterwards, so no focus,
 * filter or row carries over. Edits made in a cell travel from the table item to the model, while
 * additions and removals travel from the model to the three views. The views fill and filter rows
 * partly from the event loop, so a test that goes to the model directly must settle, or ask for a
 * row, before it reads the final state.
 */
#include "breakpointviewfixture.h"

#include "common/config/nomenclature.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/ui/kivbreakpointviewitems.h"
#include "debugger/variables/variabledrag.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

// The two enums need a metatype so that they can be test data columns and be read back from the
// QVariants a QSignalSpy records.
Q_DECLARE_METATYPE(SimpleBreakpoint::Type)
Q_DECLARE_METATYPE(SimpleBreakpoint::WatchpointType)

using View = KIVBreakpointView;

// QtTest runs the private slots as tests in the order they are declared. init() and cleanup() run
// around each test, and a slot ending in _data supplies the rows for the test of the same name.
class tst_KIVBreakpointView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kindsShowTheirColumns_data();
    void kindsShowTheirColumns();
    void everyViewHoldsEveryRowButShowsItsKind();
    void rowsFollowTheFocusUnlessShowAll();
    void rowsWaitingForTheFilterAreNotPainted();
    void manyAddedAtOnceFillFromTheEventLoop();
    void removedWhileQueuedIsNeverFilled();
    void lookupsFillTheQueueFirst();
    void loadThenDeleteAllAtOnce();
    void cellsShowTheBreakpoint();
    void editedCounts_data();
    void editedCounts();
    void checkBoxAndConditionEdit();
    void actualLineColumnFollowsEveryKind();
    void deleteVisibleAsksForManyRows_data();
    void deleteVisibleAsksForManyRows();
    void deleteKeyDeletesTheSelection();
    void doubleClicks();
    void jumpUsesTheFileIndex();
    void dropOnWatchpointsAddsAWriteWatchpoint();
    void dropOnConditionReplacesIt();
    void foreignDropIsRefused();
    void resizedColumnKeepsItsWidth();
    void watchedExpressionKeepsItsWidth();
    void dockShowsNoMenuOfItsOwn();
    void numericCellsSortByValue();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void editEntryNamesTheBreakpoint();
    void pinAndWiden();

private:
    // Owns the model, docks and views used by the running test. Pointers taken from it are void
    // after cleanup().
    std::unique_ptr<BreakpointViewFixture> f;
};

namespace {

// One menu entry reduced to what the tests compare. A separator has the text "-".
struct Entry
{
    QString text;
    bool enabled;
};

// Keeps menu order and includes separators, so that joining the texts also checks how the entries
// are grouped.
QList<Entry> entriesOf(const QMenu *menu)
{
    QList<Entry> entries;
    for (const QAction *action : menu->actions())
        entries.append({action->isSeparator() ? QStringLiteral("-") : action->text(),
                        action->isEnabled()});
    return entries;
}

// Matches the full text including the "&" mnemonic and trailing dots, so "&Edit..." is found but
// "Edit" is not. Returns null when nothing matches.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the view's menu with the pointer at a viewport point.
void openMenuAt(View *view, const QPoint &point)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                            view->viewport()->mapToGlobal(point));
    // sendEvent delivers the event before it returns, so the menu is already filled here. Hiding
    // it closes the popup but leaves its actions in place for the caller to read and trigger.
    QCoreApplication::sendEvent(view->viewport(), &event);
    view->contextMenu()->hide();
}

// The result is in viewport coordinates, which is what the mouse, menu and drop events here
// expect. The row is a row of the table as currently sorted.
QPoint cellCentre(View *view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}

// Plays a drag in the order Qt delivers it: enter, move, drop. A refusal at any stage ends it, so
// false can mean that the drop event was never sent. Only the final event makes the view act on
// the data.
bool sendDrop(View *view, const QPoint &point, const QMimeData &data)
{
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    return drop.isAccepted();
}

// Builds the payload of a variable dragged inside the debugger. The drag events merely point to
// the data, so the caller's unique_ptr has to outlive the sendDrop() call; a temporary in the same
// expression does.
std::unique_ptr<QMimeData> variable(const QString &expression)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(VariableDrag::VariableMimeType, VariableDrag::encodedData(expression));
    return data;
}

} // namespace

void tst_KIVBreakpointView::init()
{
    // QSignalSpy looks up argument types at run time, so both enums must be registered before a
    // test attaches a spy to a signal that carries them.
    qRegisterMetaType<SimpleBreakpoint::Type>();
    qRegisterMetaType<SimpleBreakpoint::WatchpointType>();
    f = std::make_unique<BreakpointViewFixture>();
}

void tst_KIVBreakpointView::cleanup()
{
    // QtTest calls this after a failed check too, so the widgets are gone before the next test
    // begins.
    f.reset();
}

// The numbers are column indexes from 0 to 15. Breakpoints and tracepoints differ in column 6, the
// logged variables, which tracepoints show. Column 5, the actual line, starts hidden in all three
// kinds.
void tst_KIVBreakpointView::kindsShowTheirColumns_data()
{
    QTest::addColumn<SimpleBreakpoint::Type>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("functionHeader");
    QTest::addColumn<QString>("conditionHeader");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("breakpoints") << SimpleBreakpoint::BREAKPOINT << "Breakpoints" << "Function"
                                 << "Condition" << QList<int>{5, 6, 9, 14, 15};
    QTest::newRow("watchpoints") << SimpleBreakpoint::WATCHPOINT << "Watchpoints" << "Scope"
                                 << "Expression" << QList<int>{2, 3, 4, 5, 6, 10, 11, 12, 13, 14};
    QTest::newRow("tracepoints") << SimpleBreakpoint::TRACEPOINT << "Tracepoints" << "Function"
                                 << "Condition" << QList<int>{5, 9, 14, 15};
}

void tst_KIVBreakpointView::kindsShowTheirColumns()
{
    QFETCH(SimpleBreakpoint::Type, type);
    QFETCH(QString, title);
    QFETCH(QString, functionHeader);
    QFETCH(QString, conditionHeader);
    QFETCH(QList<int>, hidden);
    View *view = f->view(type);
    QCOMPARE(view->parentWidget()->windowTitle(), title);
    QCOMPARE(view->columnCount(), 16);
    QCOMPARE(view->horizontalHeaderItem(View::FunctionColumn)->text(), functionHeader);
    QCOMPARE(view->horizontalHeaderItem(View::ConditionColumn)->text(), conditionHeader);
    // The header wording comes from Nomenclature, so the test follows that class instead of fixing
    // the word for a process here.
    QCOMPARE(view->horizontalHeaderItem(View::ProcessesColumn)->text(),
             Nomenclature::process(true, true, false, true));
    // Gathers the indexes of the hidden columns in ascending order. Comparing the whole list
    // catches a column hidden by mistake as well as one left showing.
    QList<int> shown;
    for (int column = 0; column < view->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            shown << column;
    }
    QCOMPARE(shown, hidden);

    // Out of group mode the processes column goes.
    Morphable::setGroupMode(false);
    // No event loop runs between this call and the check below, so the column must be hidden by
    // the time it returns.
    Morphable::updateNow();
    QVERIFY(view->isColumnHidden(View::ProcessesColumn));
}

void tst_KIVBreakpointView::everyViewHoldsEveryRowButShowsItsKind()
{
    f->addBreakpoint(QStringLiteral("/src/solver.c"), 42);
    f->addWatchpoint(QStringLiteral("total"));
    f->addTracepoint(QStringLiteral("/src/io.c"), 7);
    // Row counts include hidden rows: three breakpoints of different kinds give three rows in each
    // view, of which one is visible.
    for (View *view : f->views)
        QCOMPARE(view->rowCount(), 3);
    QCOMPARE(f->visibleTexts(f->view(SimpleBreakpoint::BREAKPOINT), View::FileColumn),
             QStringList{QStringLiteral("solver.c")});
    QCOMPARE(f->visibleTexts(f->view(SimpleBreakpoint::WATCHPOINT), View::ConditionColumn),
             QStringList{QStringLiteral("total")});
    QCOMPARE(f->visibleTexts(f->view(SimpleBreakpoint::TRACEPOINT), View::FileColumn),
             QStringList{QStringLiteral("io.c")});
}

void tst_KIVBreakpointView::rowsFollowTheFocusUnlessShowAll()
{
    // The focus is on the first process, so a breakpoint set on "Process 2" is filtered out, while
    // one set on "All" applies to the focused process and stays.
    f->setFocus(f->processes.front(), FocusProcess);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    Breakpoint *onTwo = f->addBreakpoint(QStringLiteral("a.c"), 1, QStringLiteral("Process 2"));
    QVERIFY(onTwo->isValid());
    f->addBreakpoint(QStringLiteral("b.c"), 2, QStringLiteral("All"));
    QCOMPARE(f->visibleTexts(view, View::FileColumn), QStringList{QStringLiteral("b.c")});

    view->toggleShowAll();
    // Both line breakpoints show now, including the one outside the focus.
    QCOMPARE(f->visibleTexts(view, View::FileColumn).size(), 2);
    // Show all stays within the view's kind, and belongs to this view only.
    QCOMPARE(f->visibleTexts(f->view(SimpleBreakpoint::WATCHPOINT), View::FileColumn).size(), 0);
    view->toggleShowAll();
    QCOMPARE(f->visibleTexts(view, View::FileColumn), QStringList{QStringLiteral("b.c")});

    // The main window runs filter() when the current process changes.
    f->session.setFocus(f->all, f->processes.at(2), FocusProcess);
    // Changing the session's focus does not by itself refilter this view here, so the test makes
    // the call. With the third process current, "Process 2" matches and both rows show.
    view->filter();
    QCOMPARE(f->visibleTexts(view, View::FileColumn).size(), 2);
}

void tst_KIVBreakpointView::rowsWaitingForTheFilterAreNotPainted()
{
    View *watches = f->view(SimpleBreakpoint::WATCHPOINT);
    // Goes straight to the model without settling, to catch the moment between adding the row and
    // filtering it. A watchpoints view painted now could flash a line breakpoint that is about to
    // be hidden.
    f->model->addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("a.c"), 1, QString(),
                                                         QString(), QStringLiteral("All"),
                                                         LanguageAuto, false, true),
                            false);
    // The new row waits for the filter with the rest of its run, unpainted.
    QVERIFY(!watches->viewport()->updatesEnabled());
    f->settle();
    QVERIFY(watches->viewport()->updatesEnabled());
    // The row exists in the watchpoints view but is of another kind, so the filter hides it.
    QVERIFY(watches->isRowHidden(0));
}

namespace {

// Many line breakpoints added in one call, as a file load adds them.
QList<Breakpoint *> addMany(BreakpointModel *model, int count)
{
    // The breakpoints are returned in the order added, with index i at line i + 1 of f<i>.c. The
    // pointers stay usable until a test has the model delete the breakpoint. Nothing is settled,
    // so the views may still have most of them queued.
    QList<Breakpoint *> added;
    for (int i = 0; i < count; ++i) {
        added.append(Breakpoint::createBreakpoint(QStringLiteral("/src/f%1.c").arg(i), i + 1,
                                                  QString(), QString(), QStringLiteral("All"),
                                                  LanguageAuto, false, true));
        model->addBreakpoint(added.last(), false);
    }
    return added;
}

} // namespace

// Checks both halves of a large add: right after the calls the view is incomplete and not
// painting, and once the event loop has run all three views hold the 300 rows.
void tst_KIVBreakpointView::manyAddedAtOnceFillFromTheEventLoop()
{
    addMany(f->model.get(), 300);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    // The first few rows are there at once; the rest wait, unpainted.
    QVERIFY(view->rowCount() < 300);
    QVERIFY(!view->isSettled());
    QVERIFY(!view->viewport()->updatesEnabled());
    // QTRY_VERIFY runs the event loop until the condition holds or its timeout passes. The queue
    // needs that loop to go on.
    QTRY_VERIFY(f->settled());
    for (const View *each : f->views)
        QCOMPARE(each->rowCount(), 300);
    QCOMPARE(f->visibleTexts(view, View::FileColumn).size(), 300);
    QVERIFY(view->viewport()->updatesEnabled());
    QVERIFY(f->visibleTexts(f->view(SimpleBreakpoint::WATCHPOINT), View::FileColumn).isEmpty());
    // Sorting must be on again at the end. While it is on, a QTableWidget can move a row as soon
    // as the cell in the sort column is set, which matters to any code that fills a row cell by
    // cell.
    QVERIFY(view->isSortingEnabled());
}

// Removes one breakpoint whose row still waits and one from the front of the queue, then checks
// that neither has a row. Of 200 breakpoints, 198 rows remain.
void tst_KIVBreakpointView::removedWhileQueuedIsNeverFilled()
{
    const QList<Breakpoint *> added = addMany(f->model.get(), 200);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    // The ids are read before the removal because the breakpoint objects are deleted by it. The
    // later getRow() calls look up by id for the same reason.
    const int removedId = added.at(150)->getId();
    // With at most 150 rows filled in order, the breakpoint at index 150 is still in the queue,
    // which is the case under test.
    QVERIFY(view->rowCount() <= 150);
    // Deleted too: a fill after this would read freed memory.
    f->model->removeBreakpoint(added.at(150), false, true);
    const int filledId = added.at(0)->getId();
    f->model->removeBreakpoint(added.at(0), false, true);
    QTRY_VERIFY(f->settled());
    for (View *each : f->views) {
        QCOMPARE(each->rowCount(), 198);
        QCOMPARE(each->getRow(removedId), -1);
        QCOMPARE(each->getRow(filledId), -1);
    }
    // Re-added while nothing waits: its row comes at once.
    Breakpoint *again
        = Breakpoint::createBreakpoint(QStringLiteral("again.c"), 9, QString(), QString(),
                                       QStringLiteral("All"), LanguageAuto, false, true);
    f->model->addBreakpoint(again, false);
    // There is no settle between adding and looking up. getRow() gives -1 when a breakpoint has no
    // row.
    QVERIFY(view->getRow(again) != -1);
}

// A lookup must not answer "no such row" for a breakpoint that is merely waiting. getRow() and
// ensureVisible() therefore complete the fill of their own view first, while the queues of the
// other views go on waiting.
void tst_KIVBreakpointView::lookupsFillTheQueueFirst()
{
    const QList<Breakpoint *> added = addMany(f->model.get(), 200);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    View *watches = f->view(SimpleBreakpoint::WATCHPOINT);
    QVERIFY(view->rowCount() < 200);
    // The last one added is the worst case, as everything else is ahead of it. The row count goes
    // from below 200 to exactly 200 within this call.
    const int row = view->getRow(added.last());
    QVERIFY(row != -1);
    QCOMPARE(view->rowCount(), 200);
    QCOMPARE(view->text(row, View::FileColumn), QStringLiteral("f199.c"));
    QCOMPARE(view->getBreakpoint(row), added.last());

    // Made visible at once: filled and filtered, also in a view whose
    // queue still waited.
    QVERIFY(watches->rowCount() < 200);
    // Being made visible does not override the kind: the watchpoints view fills its rows but keeps
    // this line breakpoint hidden.
    watches->ensureVisible(added.last());
    QCOMPARE(watches->rowCount(), 200);
    QVERIFY(watches->isRowHidden(watches->getRow(added.last())));
    view->ensureVisible(added.last());
    QVERIFY(!view->isRowHidden(view->getRow(added.last())));

    // A change to a breakpoint that still waits shows once it is filled.
    View *traces = f->view(SimpleBreakpoint::TRACEPOINT);
    QVERIFY(traces->rowCount() < 200);
    // The tracepoints view has not filled this row yet. The change must neither be lost nor fail
    // for want of a row; the cell shows "i > 7" once the fill reaches it.
    added.at(150)->setCondition(QStringLiteral("i > 7"));
    QTRY_VERIFY(f->settled());
    QCOMPARE(traces->text(traces->getRow(added.at(150)), View::ConditionColumn),
             QStringLiteral("i > 7"));
    QCOMPARE(view->rowCount(), 200);
}

// Empties the model while the views are still filling from a load, so queued entries lose their
// breakpoints before their rows are made.
void tst_KIVBreakpointView::loadThenDeleteAllAtOnce()
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<breakpoints>\n");
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("<breakpoint enabled=\"yes\" appliesto=\"All\" condition=\"\" "
                               "language=\"auto\" filename=\"f%1.c\" line=\"%2\" "
                               "function=\"\" fullpath=\"/src/f%1.c\" pending=\"no\"/>\n")
                    .arg(i)
                    .arg(i + 1);
    text += QStringLiteral("</breakpoints>\n");
    QVERIFY(f->model->loadWithoutCheckingKey(text, BreakpointModel::FILE,
                                             SimpleBreakpoint::BREAKPOINT));
    // The model is complete as soon as the load returns; it is the views that lag behind.
    QCOMPARE(f->model->getBreakpoints().size(), 150);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    QVERIFY(view->rowCount() < 150);
    // Must reach the breakpoints that have no row yet as well, or the model would keep some of the
    // 150.
    view->deleteAll();
    QVERIFY(f->model->getBreakpoints().isEmpty());
    QTRY_VERIFY(f->settled());
    for (const View *each : f->views)
        QCOMPARE(each->rowCount(), 0);
}

void tst_KIVBreakpointView::cellsShowTheBreakpoint()
{
    Breakpoint *breakpoint = f->addBreakpoint(QStringLiteral("/src/app/solver.c"), 42,
                                              QStringLiteral("Odd"), QStringLiteral("i<3"));
    // A stop count of 0 means no limit and is shown as "Forever" in column 12. The other two
    // counts appear as the plain numbers 2 and 3.
    breakpoint->setHitCountLimit(2, 3, 0);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    QCOMPARE(view->rowCount(), 1);
    QStringList texts;
    // Reads hidden columns too. They are filled like the visible ones, for instance "read and
    // write" in column 9 of a line breakpoint.
    for (int column = 0; column < view->columnCount(); ++column)
        texts << view->text(0, column);
    QCOMPARE(texts,
             (QStringList{"", breakpoint->getProcessesText(), breakpoint->getThreadsText(),
                          "solver.c", "42", "", "", "", "i<3", "read and write", "2", "3",
                          "Forever", "/src/app/solver.c", "", "software"}));
    QCOMPARE(view->getId(0), breakpoint->getId());
    QCOMPARE(view->getBreakpoint(0), breakpoint);
    QCOMPARE(view->getRow(breakpoint), 0);
    QCOMPARE(view->item(0, View::EnabledColumn)->checkState(), Qt::Checked);
    // The editable flag decides where a double click can open an editor: the condition can be
    // typed over, the file cannot.
    QVERIFY(!(view->item(0, View::FileColumn)->flags() & Qt::ItemIsEditable));
    QVERIFY(view->item(0, View::ConditionColumn)->flags() & Qt::ItemIsEditable);
    QCOMPARE(view->item(0, View::FileColumn)->toolTip(),
             QStringLiteral("The file where this breakpoint has been set."));
    // The same column has its own tooltip in the watchpoints view, where it holds the watched
    // expression. The row is a line breakpoint, hidden there but still filled.
    QCOMPARE(f->view(SimpleBreakpoint::WATCHPOINT)->item(0, View::ConditionColumn)->toolTip(),
             QStringLiteral("Expression to watch. Double click to change"));

    QCOMPARE(View::watchpointTypeToString(SimpleBreakpoint::WRITE_ONLY),
             QStringLiteral("write only"));
    // A value outside the enum gives an empty string rather than the name of some other type.
    QCOMPARE(View::watchpointTypeToString(SimpleBreakpoint::WatchpointType(7)), QString());

    f->model->removeBreakpoint(breakpoint, true, true);
    for (View *each : f->views)
        QCOMPARE(each->rowCount(), 0);
}

// Columns 10, 11 and 12 are the start, every and stop counts. A refused entry leaves the limits
// alone and puts the old number back in the cell: typing "ten" over the start count of 2 shows "2"
// again.
void tst_KIVBreakpointView::editedCounts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("limits");
    QTest::addColumn<QString>("shown");
    // The breakpoint starts at 2, 3, 5.
    QTest::newRow("forever") << 12 << "forever" << QList<int>{2, 3, 0} << "Forever";
    QTest::newRow("FOREVER") << 12 << "FOREVER" << QList<int>{2, 3, 0} << "Forever";
    QTest::newRow("stop -1") << 12 << "-1" << QList<int>{2, 3, 5} << "5";
    QTest::newRow("stop 9") << 12 << "9" << QList<int>{2, 3, 9} << "9";
    // Zero is treated differently by column: refused for "every", accepted for "start".
    QTest::newRow("every 0") << 11 << "0" << QList<int>{2, 3, 5} << "3";
    QTest::newRow("every 4") << 11 << "4" << QList<int>{2, 4, 5} << "4";
    QTest::newRow("start 0") << 10 << "0" << QList<int>{0, 3, 5} << "0";
    QTest::newRow("start words") << 10 << "ten" << QList<int>{2, 3, 5} << "2";
    QTest::newRow("start -2") << 10 << "-2" << QList<int>{2, 3, 5} << "2";
}

void tst_KIVBreakpointView::editedCounts()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QList<int>, limits);
    QFETCH(QString, shown);
    Breakpoint *breakpoint = f->addBreakpoint(QStringLiteral("a.c"), 3);
    breakpoint->setHitCountLimit(2, 3, 5);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    // Setting the item's text raises the same change signal as finishing an edit, so the view
    // validates it and passes it on to the breakpoint.
    view->item(0, column)->setText(typed);
    // Lets the view finish updating before the cell is read, since the text shown can differ from
    // the text typed: "forever" becomes "Forever".
    f->settle();
    QCOMPARE((QList<int>{breakpoint->startAfter(), breakpoint->triggerEvery(),
                         breakpoint->stopAfter()}),
             limits);
    QCOMPARE(view->text(0, column), shown);
}

// Item changes in the enabled and condition columns reach the breakpoint at once, without
// settling. A change in the file column does not reach it at all.
void tst_KIVBreakpointView::checkBoxAndConditionEdit()
{
    Breakpoint *breakpoint = f->addBreakpoint(QStringLiteral("a.c"), 3);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    view->item(0, View::EnabledColumn)->setCheckState(Qt::Unchecked);
    QVERIFY(!breakpoint->isEnabled());
    QCOMPARE(view->item(0, View::EnabledColumn)->checkState(), Qt::Unchecked);
    view->item(0, View::EnabledColumn)->setCheckState(Qt::Checked);
    QVERIFY(breakpoint->isEnabled());

    view->item(0, View::ConditionColumn)->setText(QStringLiteral("n > 10"));
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("n > 10"));
    QCOMPARE(view->text(0, View::ConditionColumn), QStringLiteral("n > 10"));
    // Other columns are not the user's to change.
    view->item(0, View::FileColumn)->setText(QStringLiteral("other.c"));
    QCOMPARE(breakpoint->getFile(), QStringLiteral("a.c"));
}

void tst_KIVBreakpointView::actualLineColumnFollowsEveryKind()
{
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    f->addBreakpoint(QStringLiteral("/src/a.c"), 3)->setFilenameAndActualLine("/src/a.c", 3);
    QVERIFY(view->isColumnHidden(View::ActualLineColumn));
    Breakpoint *moved = f->addTracepoint(QStringLiteral("/src/b.c"), 10);
    moved->setFilenameAndActualLine(QStringLiteral("/src/b.c"), 12);
    QVERIFY(!view->isColumnHidden(View::ActualLineColumn));
    QVERIFY(!f->view(SimpleBreakpoint::TRACEPOINT)->isColumnHidden(View::ActualLineColumn));
    f->model->removeBreakpoint(moved, true, true);
    QVERIFY(view->isColumnHidden(View::ActualLineColumn));
}

// A manyAnswer of -1 means that the second question is not expected, either because there are
// fewer than 20 rows or because the user refused to pause. In the other rows it is the button to
// press.
void tst_KIVBreakpointView::deleteVisibleAsksForManyRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pauseAnswer");
    QTest::addColumn<int>("manyAnswer");
    QTest::addColumn<int>("left");
    QTest::newRow("19 rows, no second question") << 19 << int(QMessageBox::Yes) << -1 << 0;
    QTest::newRow("20 rows, yes") << 20 << int(QMessageBox::Yes) << int(QMessageBox::Yes) << 0;
    QTest::newRow("20 rows, no") << 20 << int(QMessageBox::Yes) << int(QMessageBox::No) << 20;
    QTest::newRow("not paused") << 20 << int(QMessageBox::No) << -1 << 20;
}

void tst_KIVBreakpointView::deleteVisibleAsksForManyRows()
{
    QFETCH(int, rows);
    QFETCH(int, pauseAnswer);
    QFETCH(int, manyAnswer);
    QFETCH(int, left);
    for (int i = 0; i < rows; ++i)
        f->addBreakpoint(QStringLiteral("a.c"), i + 1);
    // Neither another kind nor a hidden row of the kind goes.
    f->addWatchpoint(QStringLiteral("w"));
    f->addBreakpoint(QStringLiteral("b.c"), 1, QStringLiteral("Process 3"));
    // Focusing the first process hides the "Process 3" breakpoint. It and the watchpoint are the
    // two that must survive, hence the "+ 2" in the checks below.
    f->setFocus(f->processes.front(), FocusProcess);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    QCOMPARE(f->visibleTexts(view, View::FileColumn).size(), rows);

    f->pauseAnswer = pauseAnswer;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString title;
    if (manyAnswer != -1) {
        // Set up before deleteVisible(), because the modal box holds up that call until something
        // answers it. The lambda copies what it needs from the box first, then clicks, which
        // closes it.
        answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(QMessageBox::StandardButton(manyAnswer))->click();
        });
    }
    view->deleteVisible();
    QCOMPARE(f->pauseQuestions,
             QStringList{QStringLiteral("Delete Visible Breakpoints|To delete the these "
                                        "breakpoints, Strix <Debugger> must pause all the "
                                        "processes currently playing. Is this ok?")});
    if (manyAnswer != -1) {
        QCOMPARE(title, QStringLiteral("Deleting 20 breakpoints"));
        QCOMPARE(text, QStringLiteral("20 breakpoints will be deleted. This may take a long time "
                                      "and cannot be cancelled\nDo you want to continue?"));
        // The default is No, so pressing Enter by reflex does not delete a large number of
        // breakpoints.
        QCOMPARE(defaultButton, QMessageBox::No);
    }
    QCOMPARE(f->model->getBreakpoints().size(), left + 2);
    // The views hide rows again once the run of removals is over.
    f->settle();
    QCOMPARE(f->visibleTexts(view, View::FileColumn).size(), left);
    // The row count covers hidden rows as well: after 20 are deleted, two rows remain and none of
    // them is visible.
    QCOMPARE(view->rowCount(), left + 2);
}

void tst_KIVBreakpointView::deleteKeyDeletesTheSelection()
{
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    f->addBreakpoint(QStringLiteral("a.c"), 1);
    f->addBreakpoint(QStringLiteral("b.c"), 2);
    f->addBreakpoint(QStringLiteral("c.c"), 3);
    // With nothing selected the key deletes nothing, and the three breakpoints stay.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(f->model->getBreakpoints().size(), 3);

    view->selectRow(0);
    // Adds the third row to the selection without clearing the first, so the rows deleted are not
    // neighbours. If the view removed by row number while rows shifted up, b.c could go instead of
    // c.c.
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selection counts a row once, not once for each of its cells.
    QCOMPARE(view->selection().size(), 2);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(f->model->getBreakpoints().size(), 1);
    QCOMPARE(view->rowCount(), 1);
    QCOMPARE(view->text(0, View::FileColumn), QStringLiteral("b.c"));
}

// A double click below the rows asks for a new breakpoint of the view's own kind. On a condition
// cell it jumps to the source and also opens the cell's editor.
void tst_KIVBreakpointView::doubleClicks()
{
    View *view = f->view(SimpleBreakpoint::TRACEPOINT);
    f->docks.at(2)->resize(900, 400);
    f->docks.at(2)->show();
    // The dock has to be on screen: the last check needs an editor that is really visible, and a
    // child of a hidden window is not.
    QVERIFY(QTest::qWaitForWindowExposed(f->docks.at(2).get()));
    f->addTracepoint(QStringLiteral("/src/io.c"), 7);
    QSignalSpy add(view, &View::showAddBreakpointDialog);
    QSignalSpy jump(view, &View::jumpTo);

    // Five pixels above the bottom edge is well below the single row, so the click hits no item.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(10, view->viewport()->height() - 5));
    QCOMPARE(add.count(), 1);
    QCOMPARE(add.at(0).at(0).value<SimpleBreakpoint::Type>(), SimpleBreakpoint::TRACEPOINT);

    const QPoint condition = cellCentre(view, 0, View::ConditionColumn);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, condition);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, condition);
    QCOMPARE(add.count(), 1);
    QCOMPARE(jump.count(), 1);
    // Without a file index no debugger path is known.
    QCOMPARE(jump.at(0).at(1).toInt(), 7);
    // The condition cell is being edited.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
}

// The index links the path the debugger knows to the user's local path. The cell shows the local
// one, while the jump signal carries the debugger's path and the line.
void tst_KIVBreakpointView::jumpUsesTheFileIndex()
{
    ProjectFilesIndex index;
    index.addFile(QStringLiteral("/build/src/solver.c"), QStringLiteral("/home/u/src/solver.c"));
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    // The lambda refers to a local variable of this test. The view outlives the test body, as the
    // fixture goes in cleanup(), so the source is cleared at the end before the index is
    // destroyed.
    view->setFileIndexSource([&index] { return &index; });
    f->addBreakpoint(QStringLiteral("/build/src/solver.c"), 42);
    QCOMPARE(view->text(0, View::FullPathColumn), QStringLiteral("/home/u/src/solver.c"));
    QSignalSpy jump(view, &View::jumpTo);
    // jumpToBreakpoint() works from the current cell, so one has to be set first.
    view->setCurrentCell(0, View::FileColumn);
    view->jumpToBreakpoint();
    QCOMPARE(jump.count(), 1);
    QCOMPARE(jump.at(0), (QVariantList{QStringLiteral("/build/src/solver.c"), 42}));
    view->setFileIndexSource(nullptr);
}

// The view holds no rows, so this is a drop on empty space. The view does not ask for the access
// type: it emits addWatchpoint with the expression and WRITE_ONLY.
void tst_KIVBreakpointView::dropOnWatchpointsAddsAWriteWatchpoint()
{
    View *view = f->view(SimpleBreakpoint::WATCHPOINT);
    view->resize(600, 300);
    QSignalSpy added(view, &View::addWatchpoint);
    QVERIFY(sendDrop(view, QPoint(20, 200), *variable(QStringLiteral("grid[i][j]"))));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("grid[i][j]"));
    QCOMPARE(added.at(0).at(1).value<SimpleBreakpoint::WatchpointType>(),
             SimpleBreakpoint::WRITE_ONLY);
}

void tst_KIVBreakpointView::dropOnConditionReplacesIt()
{
    Breakpoint *breakpoint =
            f->addBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"), QStringLiteral("x"));
    Breakpoint *tracepoint = f->addTracepoint(QStringLiteral("b.c"), 4);
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    view->resize(900, 300);
    // The tracepoint has a row in this view as well, so the row number is looked up rather than
    // assumed.
    const int row = view->getRow(breakpoint);
    QVERIFY(sendDrop(view, cellCentre(view, row, View::ConditionColumn),
                     *variable(QStringLiteral("n == 4"))));
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("n == 4"));
    // Only the condition cell takes drops in the breakpoints view.
    QVERIFY(!sendDrop(view, cellCentre(view, row, View::FileColumn), *variable("y")));
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("n == 4"));

    // The tracepoints view also adds to the logged variables.
    View *traces = f->view(SimpleBreakpoint::TRACEPOINT);
    traces->resize(900, 300);
    // Unlike the condition, which is overwritten, the variables keep "i" and gain "total" after
    // it.
    QVERIFY(sendDrop(traces, cellCentre(traces, traces->getRow(tracepoint), View::VariablesColumn),
                     *variable(QStringLiteral("total"))));
    QCOMPARE(tracepoint->getVariables(), (QStringList{"i", "total"}));
}

// Neither a list of files nor blank text may change a breakpoint or announce a watchpoint. The
// condition stays "x" throughout.
void tst_KIVBreakpointView::foreignDropIsRefused()
{
    Breakpoint *breakpoint =
            f->addBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"), QStringLiteral("x"));
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    view->resize(900, 300);
    QMimeData files;
    files.setData(QStringLiteral("text/uri-list"), "file:///etc/passwd\r\n");
    const QPoint point = cellCentre(view, 0, View::ConditionColumn);
    QVERIFY(!sendDrop(view, point, files));
    // Even a drop that arrives without the enter and move before it.
    QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // sendDrop() gives up at the first refusal, so the view's drop handler has to be tested by
    // sending this event directly.
    QCoreApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    // Text that is only empty lines carries no expression.
    QMimeData empty;
    empty.setText(QStringLiteral("\n"));
    QVERIFY(!sendDrop(view, point, empty));
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("x"));

    QSignalSpy added(f->view(SimpleBreakpoint::WATCHPOINT), &View::addWatchpoint);
    QVERIFY(!sendDrop(f->view(SimpleBreakpoint::WATCHPOINT), QPoint(5, 5), files));
    QCOMPARE(added.count(), 0);
}

// A column whose width was set by hand stays at 333 although a longer file name arrives. A column
// left alone still grows to fit its new content.
void tst_KIVBreakpointView::resizedColumnKeepsItsWidth()
{
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    f->addBreakpoint(QStringLiteral("a.c"), 3);
    const int fitted = view->columnWidth(View::ConditionColumn);
    view->horizontalHeader()->resizeSection(View::FileColumn, 333);
    f->addBreakpoint(QStringLiteral("a_rather_long_source_file_name_for_the_column.c"), 4,
                     QStringLiteral("All"),
                     QStringLiteral("a condition long enough to need a wider column"));
    QCOMPARE(view->columnWidth(View::FileColumn), 333);
    QVERIFY(view->columnWidth(View::ConditionColumn) > fitted);
}

// In the watchpoints view the expression column has a fixed width, measured from a sample sentence
// in the view's font, and does not grow with long expressions as it does for breakpoints.
void tst_KIVBreakpointView::watchedExpressionKeepsItsWidth()
{
    View *view = f->view(SimpleBreakpoint::WATCHPOINT);
    const int width = view->columnWidth(View::ConditionColumn);
    QCOMPARE(width, view->fontMetrics().horizontalAdvance(QStringLiteral(
                            "the length of a reasonably sized condition or expression in the gui")));
    f->addWatchpoint(QStringLiteral("an_expression_that_is_much_longer_than_the_column_is_wide[i][j]"
                                    ".member->other.member"));
    QCOMPARE(view->columnWidth(View::ConditionColumn), width);
}

// Calls the filter directly. True means the event is consumed and the dock never sees it; the key
// press gives false and passes on as usual.
void tst_KIVBreakpointView::dockShowsNoMenuOfItsOwn()
{
    QWidget *dock = f->docks.front().get();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), dock->mapToGlobal(QPoint(1, 1)));
    // The view takes the dock's menu requests; its own still come.
    QVERIFY(f->view(SimpleBreakpoint::BREAKPOINT)->eventFilter(dock, &event));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QVERIFY(!f->view(SimpleBreakpoint::BREAKPOINT)->eventFilter(dock, &key));
}

// Compared as text, "10" would come before "9". The items compare by number, and "Forever", which
// is not a number, sorts below 1.
void tst_KIVBreakpointView::numericCellsSortByValue()
{
    NumericTableItem nine(QStringLiteral("9"), true, QString());
    NumericTableItem ten(QStringLiteral("10"), true, QString());
    NumericTableItem unlimited(QStringLiteral("Forever"), true, QString());
    NumericTableItem one(QStringLiteral("1"), false, QString());
    // Both directions are checked, since sorting needs a consistent order and an operator that is
    // true both ways would break it.
    QVERIFY(nine < ten);
    QVERIFY(!(ten < nine));
    QVERIFY(unlimited < one);
    QVERIFY(!(one < unlimited));
    QCOMPARE(ten.textAlignment(), int(Qt::AlignCenter));
    QVERIFY(!(one.flags() & Qt::ItemIsEditable));
    QVERIFY(ten.flags() & Qt::ItemIsEditable);

    // The table sorts them as numbers too.
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    for (int line : {10, 9, 100})
        f->addBreakpoint(QStringLiteral("a.c"), line);
    view->sortItems(View::LineColumn, Qt::AscendingOrder);
    // Sorting by text would give 10, 100, 9.
    QCOMPARE(f->visibleTexts(view, View::LineColumn), (QStringList{"9", "10", "100"}));
    // A refill keeps the order.
    f->addBreakpoint(QStringLiteral("a.c"), 50);
    QCOMPARE(f->visibleTexts(view, View::LineColumn), (QStringList{"9", "10", "50", "100"}));
}

// On a row the entries that act on a breakpoint are enabled. Below the rows they are listed but
// off, and "Apply to the whole group" is left out. Watchpoints have no source line, so their menu
// has no "Jump to" but offers to pin the address.
void tst_KIVBreakpointView::contextMenuEntries_data()
{
    QTest::addColumn<SimpleBreakpoint::Type>("type");
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<QString>("entries");
    // Each entry as text, with "(off)" when disabled.
    QTest::newRow("breakpoints, on a row")
            << SimpleBreakpoint::BREAKPOINT << true
            << "&Add Breakpoint...|&Jump to|&Edit...|Enable|Disable|-|&Delete|Delete All|-|"
               "&Show All|Apply to the whole group|-|&Load Breakpoints...|Sa&ve Breakpoints...";
    QTest::newRow("breakpoints, below the rows")
            << SimpleBreakpoint::BREAKPOINT << false
            << "&Add Breakpoint...|&Jump to|&Edit...(off)|Enable(off)|Disable(off)|-|"
               "&Delete(off)|Delete All|-|&Show All|-|&Load Breakpoints...|Sa&ve Breakpoints...";
    QTest::newRow("watchpoints, on a row")
            << SimpleBreakpoint::WATCHPOINT << true
            << "&Add Watchpoint...|&Edit...|Enable|Disable|&Pin to this address|-|&Delete|"
               "Delete All|-|&Show All|Apply to the whole group|-|&Load Watchpoints...|"
               "Sa&ve Watchpoints...";
}

void tst_KIVBreakpointView::contextMenuEntries()
{
    QFETCH(SimpleBreakpoint::Type, type);
    QFETCH(bool, onRow);
    QFETCH(QString, entries);
    // A process breakpoint in group focus can be widened to the group.
    Breakpoint *breakpoint =
            type == SimpleBreakpoint::WATCHPOINT
                    ? f->addWatchpoint(QStringLiteral("w"), QStringLiteral("Process 0"))
                    : f->addBreakpoint(QStringLiteral("a.c"), 1, QStringLiteral("Process 0"));
    QVERIFY(breakpoint->isProcessBreakpoint());
    View *view = f->view(type);
    view->resize(900, 300);
    // The row is selected in all cases, so the entries that are off below the rows depend on where
    // the pointer is, not on the selection.
    view->selectRow(view->getRow(breakpoint));
    openMenuAt(view, onRow ? cellCentre(view, 0, View::LineColumn)
                           : QPoint(5, view->viewport()->height() - 3));
    QStringList texts;
    for (const Entry &e : entriesOf(view->contextMenu()))
        texts << e.text + (e.enabled ? QString() : QStringLiteral("(off)"));
    QCOMPARE(texts.join(QLatin1Char('|')), entries);
    QVERIFY(entry(view->contextMenu(), QStringLiteral("&Show All"))->isCheckable());
    // Checks that no menu action carries a shortcut of its own.
    for (const QAction *action : view->contextMenu()->actions())
        QVERIFY(action->shortcut().isEmpty());
}

void tst_KIVBreakpointView::editEntryNamesTheBreakpoint()
{
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    view->resize(900, 300);
    Breakpoint *breakpoint = f->addBreakpoint(QStringLiteral("a.c"), 1);
    view->selectRow(0);
    openMenuAt(view, cellCentre(view, 0, View::FileColumn));
    QSignalSpy edit(view, &View::editBreakpoint);
    QSignalSpy add(view, &View::showAddBreakpointDialog);
    // The menu is already hidden; triggering an action works without it being open. The edit
    // signal names the breakpoint by its id, not by its row, which sorting can change.
    entry(view->contextMenu(), QStringLiteral("&Edit..."))->trigger();
    entry(view->contextMenu(), QStringLiteral("&Add Breakpoint..."))->trigger();
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toInt(), breakpoint->getId());
    QCOMPARE(add.count(), 1);
    // Disable comes first because a new breakpoint is enabled. In the other order the Enable step
    // would prove nothing.
    entry(view->contextMenu(), QStringLiteral("Disable"))->trigger();
    QVERIFY(!breakpoint->isEnabled());
    entry(view->contextMenu(), QStringLiteral("Enable"))->trigger();
    QVERIFY(breakpoint->isEnabled());
}

void tst_KIVBreakpointView::pinAndWiden()
{
    Breakpoint *watch = f->addWatchpoint(QStringLiteral("total"));
    View *watches = f->view(SimpleBreakpoint::WATCHPOINT);
    // Pinning marks the watchpoint but leaves its expression as typed.
    watches->pinToAddress(watch->getId());
    QVERIFY(watch->isPinned());
    QCOMPARE(watch->getCondition(), QStringLiteral("total"));
    // An id the model does not know changes nothing.
    watches->pinToAddress(watch->getId() + 1000);

    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    Breakpoint *breakpoint = f->addBreakpoint(QStringLiteral("a.c"), 1, QStringLiteral("Process 0"));
    // applyToCurrent() takes its breakpoint from the current cell. A breakpoint on "Process 0"
    // then becomes one on the whole group.
    view->setCurrentCell(view->getRow(breakpoint), View::FileColumn);
    view->applyToCurrent();
    QVERIFY(breakpoint->isGroupBreakpoint());
    QCOMPARE(breakpoint->getGroup(), f->all);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_KIVBreakpointView)
#include "tst_kivbreakpointview.moc"
