// The process list view: layout, items, states, modes and the selection
// protocol between the view and its rows.

#include "plisttesthelpers.h"

#include <QMenu>
#include <QScrollBar>

// Drives real list views through their public calls and key events, then compares rows, sizes,
// states, selection and emitted signals with expected values. QtTest runs the private slots one by
// one; a slot whose name ends in _data fills the table of cases that the slot of the same name
// reads with QFETCH. Each test builds its own view, so no state carries over from one to the next.
// Within a test the order matters: signal spies count only from their creation, so setup that
// emits signals comes before them, and setSizes is called before sizes are read. Item sets are
// written as text such as "0-3,999" and turned into ranges by rankSet.
class TestPListView : public QObject
{
    Q_OBJECT

private slots:
    void freshView();
    void columnsFollowWidth_data();
    void columnsFollowWidth();
    void item1000WidensEveryItem();
    void preferredHeightIsCapped();
    void statesNeedACount();
    void modeTextInAnyCase_data();
    void modeTextInAnyCase();
    void removalsNeverEmptyARow();
    void itemStatesFollowTheLastAssignment();
    void stateSequences_data();
    void stateSequences();
    void removingSelectedRowReportsNothing();
    void displayMenuWithTooManyItems();
    void selectionAfterRemoval_data();
    void selectionAfterRemoval();
    void removingOneOfSeveralSelectedOnlyDeselects();
    void clearingReportsMinusOne();
    void suppressedSelectionKeepsTheField();
    void selectingInAnotherRow();
    void runSelectionStartsAtFirstItem();
    void upAndDownMoveBetweenRows();
    void mapRanksRenumbers();
    void autoScrollMovesTheScrollBar();
    void rowsByName_data();
    void rowsByName();
    void layoutFollowsEveryChange();
    void badInput();
};

void TestPListView::freshView()
{
    TestListView view;
    const int f = view.frameWidth();
    // With no rows the hint is 280 wide and one item plus 8 high; the frame width counts twice,
    // for the top and bottom edges.
    QCOMPARE(view.sizeHint(), QSize(280, 8 + view.getItemHeight() + 2 * f));
    // The space after the number stays even while no item text is set.
    QCOMPARE(view.getItemText(1), QStringLiteral("1 "));
    QCOMPARE(view.getCurrentViewAsString(), QStringLiteral("AutomaticView"));
    // Any item, even one that no row holds, reads as state 0 here, while -1 stands for "no last
    // item".
    QCOMPARE(view.getItemState(42), 0);
    QCOMPARE(view.getLastItem(), -1);
    // The first text goes with a count of 1 and the second with other counts, so 12 gives "12
    // processes".
    view.setItemText(QStringLiteral("process"), QStringLiteral("processes"));
    QCOMPARE(view.getItemText(12), QStringLiteral("12 processes"));
    QCOMPARE(view.getItemText(1), QStringLiteral("1 process"));
}

void TestPListView::columnsFollowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // 23 columns of 28 pixels take 644 of the 900, so the count is not the plain quotient 900 / 28
    // = 32.
    QTest::newRow("900 wide") << 900 << 23;
    QTest::newRow("too narrow for 8") << 300 << 8;
}

void TestPListView::columnsFollowWidth()
{
    QFETCH(int, width);
    auto view = makeView(width);
    PListRow *row = view->addRow(QStringLiteral("All"));
    view->addItems(row, rankSet(QStringLiteral("0-99")));
    view->setSizes(false);
    QCOMPARE(view->getItemWidth(), 28);
    QTEST(view->getNumColumns(), "columns");
}

void TestPListView::item1000WidensEveryItem()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("All"));
    view->addItems(row, rankSet(QStringLiteral("0-3,999")));
    view->setSizes(false);
    // The largest item, 999, has three digits. Integer division gives 22 * 130 / 100 = 2860 / 100
    // = 28, so both arguments of max are 28.
    QCOMPARE(view->getItemWidth(), std::max(28, 22 * 130 / 100));
    // One four-digit item is enough to change the width of them all, as the view keeps a single
    // item width.
    view->addItem(row, 1000);
    view->setSizes(false);
    // The expected width comes from the view's own font, so it holds whatever font the platform
    // supplies; 28 remains the lower limit.
    const int fourDigits = QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("0000")) + 10;
    QCOMPARE(view->getItemWidth(), std::max(fourDigits, 28));
    // Item 0 is drawn as wide as item 1000, which keeps the columns aligned.
    QCOMPARE(row->getItemRect(0).width(), view->getItemWidth());
}

void TestPListView::preferredHeightIsCapped()
{
    auto view = makeView();
    for (int i = 0; i < 12; ++i)
        view->addItems(view->addRow(QStringLiteral("g%1").arg(i)), rankSet(QStringLiteral("0-5")));
    // Twelve rows need more than the hint will ask for, so it stops at 160, whereas the maximum
    // hint below grows with the full sum of row heights.
    QCOMPARE(view->sizeHint().height(), 160);
    int sum = 0;
    for (int i = 0; i < view->getNumRows(); ++i)
        sum += view->getRow(i)->getHeight();
    QCOMPARE(view->maximumSizeHint().height(), sum + 2 * view->frameWidth());
}

void TestPListView::statesNeedACount()
{
    TestListView view;
    // The expected message has to be registered before the call that prints it. The text must
    // match exactly, and QtTest fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "PListView::setUsingStates : set a number of states first");
    view.setUsingStates(true);
    // The refused call leaves the switch off; the same call works once a number of states is set.
    QVERIFY(!view.usingStates());
    view.setNumItemStates(3);
    view.setUsingStates(true);
    QVERIFY(view.usingStates());
    QCOMPARE(view.getStateColors().size(), 3);
    // There is one colour pair per state, and a pair holds invalid colours until it is assigned.
    QVERIFY(!view.getStateColors().at(2).first.isValid());
}

void TestPListView::modeTextInAnyCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    // The mode is stored as an int column, so the enum is cast here and again where the result is
    // compared.
    QTest::newRow("saved form") << "SummaryView" << int(SummaryView);
    QTest::newRow("capitals") << "DETAILEDVIEW" << int(DetailedView);
    QTest::newRow("mixed") << "sUmMaRyViEw" << int(SummaryView);
    QTest::newRow("lower") << "automaticview" << int(AutomaticView);
    QTest::newRow("unknown changes nothing") << "Bogus" << int(DetailedView);
    QTest::newRow("empty changes nothing") << "" << int(DetailedView);
}

void TestPListView::modeTextInAnyCase()
{
    QFETCH(QString, text);
    TestListView view;
    // Starting from DetailedView gives the unknown and empty texts a definite mode to leave
    // unchanged.
    view.setCurrentView(DetailedView);
    view.setCurrentView(text);
    QTEST(int(view.getCurrentView()), "mode");
    // The text form reads back.
    const QString saved = view.getCurrentViewAsString();
    TestListView other;
    other.setCurrentView(saved);
    QCOMPARE(other.getCurrentView(), view.getCurrentView());
}

void TestPListView::removalsNeverEmptyARow()
{
    auto view = makeView();
    PListRow *all = view->addRow(QStringLiteral("All"));
    PListRow *one = view->addRow(QStringLiteral("one"));
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    view->addItem(one, 4);
    QSignalSpy removed(view.get(), &PListView::itemRemoved);
    QSignalSpy setRemoved(view.get(), &PListView::itemsRemoved);
    // Item 4 is the only one in its row and the next call names all ten items of the other, so
    // both removals are refused as a whole, without a signal.
    view->removeItem(one, 4);
    view->removeItems(all, rankSet(QStringLiteral("0-9")));
    QVERIFY(removed.isEmpty());
    QVERIFY(setRemoved.isEmpty());
    QCOMPARE(one->getItems(), rankSet(QStringLiteral("4")));
    QCOMPARE(all->getNumItems(), 10);

    // A disjoint replacement keeps the old items and adds the new ones.
    view->replaceItems(one, rankSet(QStringLiteral("7-8")));
    QCOMPARE(one->getItems(), rankSet(QStringLiteral("4,7-8")));
    // The new set overlaps the row's 4,7-8 this time, so it really replaces it: 4 and 8 go and 7
    // stays.
    view->replaceItems(one, rankSet(QStringLiteral("7")));
    QCOMPARE(one->getItems(), rankSet(QStringLiteral("7")));
}

void TestPListView::itemStatesFollowTheLastAssignment()
{
    auto view = makeView();
    // The number of states has to be set before states are switched on, otherwise the switch is
    // refused with a warning.
    view->setNumItemStates(3);
    view->setUsingStates(true);
    view->setItemStateColor(1, Qt::red, Qt::darkRed);
    PListRow *all = view->addRow(QStringLiteral("All"));
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    // Items start in state 0 as soon as they are added.
    QCOMPARE(view->getStateItems(0), rankSet(QStringLiteral("0-9")));
    view->setItemsState(rankSet(QStringLiteral("2-5")), 1);
    // An item is in one state at a time. State 1 first takes 2-5, then state 2 takes 3 out of it,
    // which leaves 2,4-5 in state 1 and 0-1,6-9 in state 0.
    view->setItemState(3, 2);
    QCOMPARE(view->getStateItems(0), rankSet(QStringLiteral("0-1,6-9")));
    QCOMPARE(view->getStateItems(1), rankSet(QStringLiteral("2,4-5")));
    QCOMPARE(view->getStateItems(2), rankSet(QStringLiteral("3")));
    QCOMPARE(view->getItemState(3), 2);
    QCOMPARE(view->getItemState(4), 1);
    QCOMPARE(view->getItemState(8), 0);
    // The flag chooses between the two colours given for the state: false the first, true the
    // second.
    QCOMPARE(view->getItemColor(4, false), QColor(Qt::red));
    QCOMPARE(view->getItemColor(4, true), QColor(Qt::darkRed));
    // Only states 0 to 2 exist; asking for another one gives an empty set.
    QCOMPARE(view->getStateItems(7), CompactSet<int>());
}

void TestPListView::stateSequences_data()
{
    // Each step is "items:state"; the states of 0-59 afterwards must be
    // those of the last step naming each item.
    QTest::addColumn<QStringList>("steps");
    // The same three ranges move from state 1 to 2 and back, so state 2 must end up empty.
    QTest::newRow("same ranges again") << QStringList{"0-1,4-5,8-9:1", "0-1,4-5,8-9:2",
                                                      "0-1,4-5,8-9:1"};
    // The run of state 2 starts as 2-3 and grows on alternate sides to 0-3, 0-5, 0-7 and 0-9,
    // where it must be one range.
    QTest::newRow("ranges meet a run of the new state")
            << QStringList{"0-1,4-5,8-9:1", "2-3:2", "0-1:2", "4-5:2", "6-7:2", "8-9:2"};
    // Moving 3-4 away splits state 1 into 0-2,5-9; 5-6 is already in state 1 and changes nothing;
    // moving 3-4 back closes the gap before all of it returns to state 0.
    QTest::newRow("runs touching on both sides")
            << QStringList{"0-9:1", "3-4:2", "5-6:1", "3-4:1", "0-9:0"};
    // Ends with 0-1 in state 1, 2-12 in state 2 and the rest in state 0: the last step fills in on
    // both sides of 4-8 and takes 10-12 back from state 0.
    QTest::newRow("inside and across runs")
            << QStringList{"0-19:1", "5-7:2", "6:0", "4-8:2", "10-30:0", "2-3,9-12:2"};
    // Ends with 0,2,4,6,8,10 in state 2, 11-20 in state 1, and 1,3,5,7,9 and 21-59 in state 0.
    QTest::newRow("many small ranges into few")
            << QStringList{"1,3,5,7,9,11,13,15,17,19:2", "0-20:1", "0,2,4,6,8,10:2",
                           "1,3,5,7,9:0"};
    // Single items leave a set of sixteen one-item ranges: 4, 20 and 30 come out of state 1, while
    // 9 and 21 were in state 0 all along.
    QTest::newRow("few ranges into many")
            << QStringList{"0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30:1", "4:2", "9:2",
                           "20-21:0", "30-40:2"};
    // The first step assigns the state that the items already have, and the last gathers three
    // states into one.
    QTest::newRow("state 0 and back") << QStringList{"0-59:0", "10-20,30-40:1", "10-20:0",
                                                     "30-40:2", "0-59:1"};
}

void TestPListView::stateSequences()
{
    QFETCH(QStringList, steps);
    auto view = makeView();
    view->setNumItemStates(3);
    view->setUsingStates(true);
    PListRow *all = view->addRow(QStringLiteral("All"));
    view->addItems(all, rankSet(QStringLiteral("0-59")));
    // A plain array with one state per item serves as the model; it starts at 0 because newly
    // added items are in state 0.
    QVector<int> expected(60, 0);
    // A copy held outside must not change with the view.
    const CompactSet<int> heldBefore = view->getStateItems(0);
    for (const QString &step : qAsConst(steps)) {
        const QStringList parts = step.split(QLatin1Char(':'));
        const CompactSet<int> items = rankSet(parts.at(0));
        const int state = parts.at(1).toInt();
        view->setItemsState(items, state);
        // A range's end is one past its last item: "5-7" runs from first 5 to end 8.
        for (const Range<int> range : items) {
            for (int item = range.first; item < range.end; ++item)
                expected[item] = state;
        }
    }
    // The expected set of each state is built item by item from the model, apart from the view's
    // own range handling. Comparing text means a mismatch is printed as readable ranges.
    QVector<CompactSet<int>> sets(3);
    for (int item = 0; item < 60; ++item) {
        QCOMPARE(view->getItemState(item), expected.at(item));
        sets[expected.at(item)].unite(CompactSet<int>(item));
    }
    for (int state = 0; state < 3; ++state)
        QCOMPARE(view->getStateItems(state).toString(), sets.at(state).toString());
    QCOMPARE(heldBefore, rankSet(QStringLiteral("0-59")));
}

void TestPListView::removingSelectedRowReportsNothing()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-3")));
    view->selectItem(row, 2);
    // The spies are created after the selection, so the signals of selecting item 2 are not
    // counted.
    QSignalSpy single(view.get(), &PListView::singleSelection);
    QSignalSpy multiple(view.get(), &PListView::multipleSelection);
    QSignalSpy removed(view.get(), &PListView::rowRemoved);
    view->removeRow(row);
    QCOMPARE(removed.count(), 1);
    // The name is taken from the signal's argument; the row pointer is not used once the row has
    // been removed.
    QCOMPARE(removed.first().first().toString(), QStringLiteral("g"));
    QVERIFY(single.isEmpty());
    QVERIFY(multiple.isEmpty());
    QCOMPARE(view->getSelectedRow(), nullptr);
    QCOMPARE(view->getNumRows(), 0);
}

void TestPListView::displayMenuWithTooManyItems()
{
    auto view = makeView();
    // 0-128 is 129 items, too many for the detailed mode.
    view->addItems(view->addRow(QStringLiteral("All")), rankSet(QStringLiteral("0-128")));
    view->setCurrentView(DetailedView);
    QMenu menu;
    // The actions come in the order detailed, summary, automatic. Once they are built the view is
    // no longer in DetailedView: that entry is disabled and AutomaticView is both checked and
    // current.
    view->addDisplayMenuOptions(&menu);
    const QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Detailed View"));
    QVERIFY(!actions.at(0)->isEnabled());
    QVERIFY(actions.at(2)->isChecked());
    QCOMPARE(view->getCurrentView(), AutomaticView);
    // Choosing a mode from the menu applies it.
    actions.at(1)->trigger();
    QCOMPARE(view->getCurrentView(), SummaryView);
}

void TestPListView::selectionAfterRemoval_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<int>("current");
    // When the only selected item goes, the nearest lower item left takes over, here 5. If none is
    // lower, the next higher one does, as in the next case, where 3 gives 5.
    QTest::newRow("7 of 3,5,7,9") << "3,5,7,9" << 7 << "7" << 5;
    QTest::newRow("3 of 3,5") << "3,5" << 3 << "3" << 5;
    // Of 3,5,7,9 only 9 is left, so the selection jumps upwards. The set also names 4 and 6, which
    // the row doesn't hold, and this does no harm.
    QTest::newRow("set 3-7 of 3,5,7,9") << "3,5,7,9" << 5 << "3-7" << 9;
    QTest::newRow("set 7-9 of 3,5,7,9") << "3,5,7,9" << 7 << "7-9" << 5;
}

void TestPListView::selectionAfterRemoval()
{
    QFETCH(QString, items);
    QFETCH(int, selected);
    QFETCH(QString, remove);
    QFETCH(int, current);
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(items));
    view->selectItem(row, selected);
    QSignalSpy single(view.get(), &PListView::singleSelection);
    const CompactSet<int> removed = rankSet(remove);
    // A set of one item prints as a plain number, which toInt can read back; this sends the
    // one-item cases through removeItem and the others through removeItems.
    if (removed.totalSize() == 1)
        view->removeItem(row, removed.toString().toInt());
    else
        view->removeItems(row, removed);
    QCOMPARE(view->getLastItem(), current);
    QCOMPARE(row->getSelectedList(), CompactSet<int>(current));
    // The replacement is reported once, with the new item as the second argument.
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.first().at(1).toInt(), current);
    QVERIFY(!row->getItems().intersects(removed));
}

void TestPListView::removingOneOfSeveralSelectedOnlyDeselects()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    view->updateSelectionNew(row, rankSet(QStringLiteral("2,4,6")));
    // The last item is set by hand to one that stays, so the removal of 4 has no reason to move
    // it.
    view->setLastItem(6);
    view->removeItem(row, 4);
    // Other items are still selected, so no neighbour such as 5 is selected in place of 4.
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("2,6")));
    QCOMPARE(view->getLastItem(), 6);
    QVERIFY(!row->contains(4));
}

void TestPListView::clearingReportsMinusOne()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("4-6")));
    view->selectItem(row, 5);
    QSignalSpy single(view.get(), &PListView::singleSelection);
    QSignalSpy clicks(view.get(), &PListView::click);
    // An empty selection is reported as a single selection of item -1. The last item does not
    // become -1, though: it goes to the row's first item, 4.
    view->updateSelectionClear(row);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.first().at(0).toString(), QStringLiteral("g"));
    QCOMPARE(single.first().at(1).toInt(), -1);
    QCOMPARE(view->getLastItem(), 4);
    QVERIFY(row->isSelectionEmpty());
}

void TestPListView::suppressedSelectionKeepsTheField()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    QSignalSpy single(view.get(), &PListView::singleSelection);
    QSignalSpy clicks(view.get(), &PListView::click);
    // The flag mutes both signals but not the change itself, so the row's selection and its text
    // field must still show 7. It stays set until it is turned off, which the next selection
    // relies on.
    view->suppressSelectionSignals = true;
    view->selectItem(row, 7);
    view->suppressSelectionSignals = false;
    QVERIFY(single.isEmpty());
    QVERIFY(clicks.isEmpty());
    QCOMPARE(row->currentItemField()->text(), QStringLiteral("7"));
    QVERIFY(row->isItemSelected(7));
    view->selectItem(row, 3);
    QCOMPARE(single.count(), 1);
}

void TestPListView::selectingInAnotherRow()
{
    auto view = makeView();
    PListRow *a = view->addRow(QStringLiteral("a"));
    PListRow *b = view->addRow(QStringLiteral("b"));
    PListRow *c = view->addRow(QStringLiteral("c"));
    view->addItems(a, rankSet(QStringLiteral("0-9")));
    view->addItems(b, rankSet(QStringLiteral("0-9")));
    view->addItems(c, rankSet(QStringLiteral("0-9")));
    view->updateSelectionNew(a, rankSet(QStringLiteral("1-3")));
    // Created after the selection in row a, so only the one in row b is counted.
    QSignalSpy multiple(view.get(), &PListView::multipleSelection);
    view->updateSelectionNew(b, rankSet(QStringLiteral("2,4")));
    QCOMPARE(multiple.count(), 1);
    QCOMPARE(multiple.first().at(1).toString(), QStringLiteral("2,4"));
    // Several selected items are dropped when another row takes the selection, unlike the single
    // item checked at the end.
    QVERIFY(a->isSelectionEmpty());
    QCOMPARE(view->getSelectedRow(), b);
    // This reduces row b from 2,4 to one selected item before the selection moves on to row c.
    view->selectItem(b, 5);
    view->selectItem(c, 1);
    // One selected item survives leaving the row.
    QCOMPARE(b->getSelectedList(), CompactSet<int>(5));
}

void TestPListView::runSelectionStartsAtFirstItem()
{
    auto view = makeView();
    PListRow *a = view->addRow(QStringLiteral("a"));
    PListRow *b = view->addRow(QStringLiteral("b"));
    view->addItems(a, rankSet(QStringLiteral("0-9")));
    view->addItems(b, rankSet(QStringLiteral("3-9")));
    view->selectItem(a, 1);
    // The last item, 1, belongs to row a and cannot start a run in row b, so the run goes from b's
    // first item, 3, up to 6.
    view->updateSelectionRow(b, 6);
    QCOMPARE(b->getSelectedList(), rankSet(QStringLiteral("3-6")));
    QCOMPARE(view->getLastItem(), 6);
}

void TestPListView::upAndDownMoveBetweenRows()
{
    auto view = makeView();
    PListRow *a = view->addRow(QStringLiteral("a"));
    PListRow *b = view->addRow(QStringLiteral("b"));
    view->addItems(a, rankSet(QStringLiteral("0-3")));
    view->addItems(b, rankSet(QStringLiteral("5-7")));
    QSignalSpy single(view.get(), &PListView::singleSelection);
    // With nothing selected yet, Down takes the first item of the first row.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(view->getSelectedRow(), a);
    QCOMPARE(view->getLastItem(), 0);
    // Moving to another row selects that row's first item, 5, and not the number that was current
    // before.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(view->getSelectedRow(), b);
    QCOMPARE(view->getLastItem(), 5);
    // Down on the last row stays there, just as the second Up below stays on the first.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(view->getSelectedRow(), b);
    QTest::keyClick(view.get(), Qt::Key_Up);
    QTest::keyClick(view.get(), Qt::Key_Up);
    QCOMPARE(view->getSelectedRow(), a);
    // Five key presses give five signals: the two that could not move to another row report as
    // well.
    QCOMPARE(single.count(), 5);
    QCOMPARE(single.last().at(0).toString(), QStringLiteral("a"));

    // The event is built and sent by hand so that its accepted flag can be read afterwards. Key
    // events start out accepted, so the view must have ignored this one, which lets a parent
    // handle it.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &other);
    QVERIFY(!other.isAccepted());
}

void TestPListView::mapRanksRenumbers()
{
    auto view = makeView();
    view->setNumItemStates(2);
    view->setUsingStates(true);
    PListRow *row = view->addRow(QStringLiteral("All"));
    view->addItems(row, rankSet(QStringLiteral("0-2")));
    view->setItemState(1, 1);
    view->selectItem(row, 1);
    // Each pair maps an old number to a new one, and numbers not in the map, here 0, stay as they
    // are. State and selection move with the item: 1 was selected and in state 1, so 10 is
    // afterwards.
    view->mapRanks({{1, 10}, {2, 11}});
    QCOMPARE(row->getItems(), rankSet(QStringLiteral("0,10-11")));
    QCOMPARE(row->getSelectedList(), CompactSet<int>(10));
    QCOMPARE(view->getItemState(10), 1);
    QCOMPARE(view->getStateItems(1), CompactSet<int>(10));
}

void TestPListView::autoScrollMovesTheScrollBar()
{
    auto view = makeView(400);
    view->resize(400, 100);
    for (int i = 0; i < 10; ++i)
        view->addItems(view->addRow(QStringLiteral("g%1").arg(i)), rankSet(QStringLiteral("0-20")));
    view->show();
    // The window has to be on screen, with its layout done, before the scroll bar's range means
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QScrollBar *bar = view->verticalScrollBar();
    // The range has to exceed the steps used below, or the first step of 7 could be cut short by
    // the end of the bar.
    QVERIFY(bar->maximum() > 20);
    bar->setValue(0);
    // The first step is taken within the call itself, as the value is compared without returning
    // to the event loop.
    view->startAutoScrolling(7);
    QCOMPARE(bar->value(), 7);
    // From 7, a step of -20 would give -13, so it stops at 0; the step of 50 below stops at the
    // maximum in the same way.
    view->startAutoScrolling(-20);
    QCOMPARE(bar->value(), 0);
    view->startAutoScrolling(0);
    bar->setValue(bar->maximum());
    view->startAutoScrolling(50);
    QCOMPARE(bar->value(), bar->maximum());
    view->stopAutoScrolling();
}

void TestPListView::rowsByName_data()
{
    // Steps: "+n" adds a row n, "-i" removes the row at i, "i=n" renames
    // it through the view, "i:n" through the row itself, "clear" clears.
    // Expected: for each name, the index of the row found, or "-".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unique") << QStringList {"+a", "+b", "+c"} << "a:0 b:1 c:2 d:-";
    QTest::newRow("first of two") << QStringList {"+a", "+b", "+a"} << "a:0 b:1";
    // Removing row 0 moves the others up: b is now at 0 and the second a, formerly at 2, is found
    // at 1.
    QTest::newRow("first removed, second found")
            << QStringList {"+a", "+b", "+a", "-0"} << "a:1 b:0";
    QTest::newRow("last of a name removed") << QStringList {"+a", "+b", "-0"} << "a:- b:0";
    QTest::newRow("renamed through the view")
            << QStringList {"+a", "+b", "0=c"} << "a:- b:1 c:0";
    QTest::newRow("renamed by the row") << QStringList {"+a", "+b", "1:c"} << "a:0 b:- c:1";
    // The lookup must pass on to the next row called a, at 2, when the first gives up the name.
    QTest::newRow("renamed away from a shared name")
            << QStringList {"+a", "+b", "+a", "0=c"} << "a:2 b:1 c:0";
    QTest::newRow("renamed to an earlier row's name")
            << QStringList {"+a", "+b", "1:a"} << "a:0 b:-";
    // The lowest position wins, not the row that has had the name longest: row 0 becomes a after
    // row 1 but is the one found.
    QTest::newRow("renamed to a later row's name")
            << QStringList {"+b", "+a", "0:a"} << "a:0 b:-";
    QTest::newRow("cleared") << QStringList {"+a", "+b", "clear", "+b"} << "a:- b:0";
}

void TestPListView::rowsByName()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    auto view = makeView();
    for (const QString &step : qAsConst(steps)) {
        // The order of the tests counts: "clear" and the leading signs are ruled out first, and
        // whatever has no "=" is then taken to be "i:n". Row names must therefore avoid these
        // marks.
        if (step == QLatin1String("clear")) {
            view->clearRows();
        } else if (step.startsWith(QLatin1Char('+'))) {
            view->addRow(step.mid(1));
        } else if (step.startsWith(QLatin1Char('-'))) {
            view->removeRow(view->getRow(step.mid(1).toInt()));
        } else if (step.contains(QLatin1Char('='))) {
            view->renameRow(view->getRow(step.section(QLatin1Char('='), 0, 0).toInt()),
                            step.section(QLatin1Char('='), 1));
        } else {
            view->getRow(step.section(QLatin1Char(':'), 0, 0).toInt())
                    ->setName(step.section(QLatin1Char(':'), 1));
        }
    }
    for (const QString &entry : expected.split(QLatin1Char(' '))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString index = entry.section(QLatin1Char(':'), 1);
        PListRow *row = view->getRow(name);
        if (index == QLatin1String("-")) {
            QVERIFY2(!row, qPrintable(name));
        } else {
            QVERIFY2(row, qPrintable(name));
            QCOMPARE(row, view->getRow(index.toInt()));
        }
        // Unique here means that no row has the name yet, so a name held by exactly one row
        // already gives false.
        QCOMPARE(view->isNameUnique(name), !row);
    }
}

// Each row sits below the one before it at its own height, as wide as the
// widest row so far, and follows every later change.
void TestPListView::layoutFollowsEveryChange()
{
    auto view = makeView();
    // Returns false at the first row out of place, so that each QVERIFY below reports the step
    // after which the layout broke.
    const auto checkLayout = [&view] {
        int y = 0;
        int width = view->width();
        for (int i = 0; i < view->getNumRows(); ++i) {
            PListRow *row = view->getRow(i);
            // The width only grows on the way down. In a view 900 wide, rows needing 900, 950 and
            // 920 are expected at 900, 950 and 950.
            width = std::max(width, row->getWidth());
            const QSize size(width, row->getHeight());
            // Shown alone, the selected row is at the top and the others hidden.
            if (view->isOnlyShowSelectedRow()) {
                // A row must be hidden exactly when it is not the selected one, and even the
                // hidden rows are expected at the origin.
                if (row->isHidden() != (row != view->getSelectedRow())
                    || row->pos() != QPoint(0, 0))
                    return false;
            } else if (row->isHidden() || row->pos() != QPoint(0, y)) {
                return false;
            }
            // Minimum and maximum equal the size, so each row is fixed at what the view gave it.
            if (row->size() != size || row->minimumSize() != size || row->maximumSize() != size)
                return false;
            y += size.height();
        }
        return true;
    };
    PListRow *all = view->addRow(QStringLiteral("All"));
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    PListRow *middle = view->addRow(QStringLiteral("middle"));
    view->addItem(middle, 1);
    PListRow *last = view->addRow(QStringLiteral("last"));
    view->addItem(last, 2);
    view->setSizes(false);
    QVERIFY(checkLayout());
    const int lastY = last->y();

    // The middle row grows to several lines: the row below it moves down.
    view->setCurrentView(DetailedView);
    // One hundred items still fit the detailed mode but need several lines, which makes this row
    // taller.
    view->addItems(middle, rankSet(QStringLiteral("0-99")));
    view->setSizes(false);
    QVERIFY(checkLayout());
    QVERIFY(last->y() > lastY);

    // The row has to be selected first, as the selected row is the one that stays visible.
    view->selectRow(middle);
    view->onlyShowSelectedRow(true);
    QVERIFY(checkLayout());
    view->onlyShowSelectedRow(false);
    QVERIFY(checkLayout());
    QVERIFY(!all->isHidden());

    // No setSizes call follows: removing a row must close the gap by itself, leaving the last row
    // directly below the first.
    view->removeRow(middle);
    QVERIFY(checkLayout());
    QCOMPARE(last->y(), all->getHeight());
}

void TestPListView::badInput()
{
    auto view = makeView();
    // The calls up to updateItemsAdd have no result to compare; with no rows in the view, they
    // pass by returning without a crash.
    view->removeRow(nullptr);
    view->removeRow(QStringLiteral("nobody"));
    view->renameRow(nullptr, QStringLiteral("x"));
    view->addItem(nullptr, 3);
    view->removeItems(nullptr, rankSet(QStringLiteral("1")));
    view->selectItem(7, 3);
    view->updateSelectionNew(nullptr, 2);
    view->updateItemsAdd(QStringLiteral("nobody"), rankSet(QStringLiteral("1-3")));
    QCOMPARE(view->getRow(-1), nullptr);
    QCOMPARE(view->getRow(5), nullptr);
    // Numbers outside the valid range give an empty name, and an unknown name gives -1.
    QCOMPARE(view->getItemName(-4), QString());
    QCOMPARE(view->getItemName(1000000), QString());
    QCOMPARE(view->getItemByName(QStringLiteral("x")), -1);
    view->setItemName(-1, QStringLiteral("ignored"));
    // A huge rank set is held as ranges and laid out in the summary.
    PListRow *row = view->addRow(QStringLiteral("huge"));
    // Two thousand million items still fit a signed 32-bit int, whose limit is 2147483647, so the
    // count below is exact. Work done item by item would take far too long here.
    view->addItems(row, rankSet(QStringLiteral("0-1999999999")));
    view->setSizes(true);
    QCOMPARE(row->getCurrentView(), SummaryView);
    QCOMPARE(row->getNumItems(), 2000000000);
    view->clearRows();
    QCOMPARE(view->getNumRows(), 0);
    // Clearing the rows also resets the last item to the -1 of a fresh view.
    QCOMPARE(view->getLastItem(), -1);
}

// Supplies main together with the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPListView)
#include "tst_plistview.moc"
