// Process list rows: display mode, geometry, mouse and keyboard requests,
// drag and drop, names, the current-item field and painting.

#include "plisttesthelpers.h"

#include "common/widgets/compactnumberlist.h"
#include "common/widgets/guiutil.h"

#include <QImage>
#include <QPainter>

// Each test creates a view, adds rows through it and then drives a row with mouse, keys, drops or
// painting. Selection and current item are read back from both row and view, which must agree.
// Ranges such as "0-9" include both ends.
class TestPListRow : public QObject
{
    Q_OBJECT

private slots:
    void displayModeBySize_data();
    void displayModeBySize();
    void showButtonOnlyOnSelectedSummaryRow();
    void pressInsideMultipleSelectionNarrowsAtRelease();
    void ctrlPressOnOnlySelectedItemChangesNothing();
    void pressInGapActsAsEmptySpace();
    void dragPayload();
    void dropAddsAndSelects();
    void dropOfUnknownItemsIsRefused_data();
    void dropOfUnknownItemsIsRefused();
    void readOnlyRowRefusesDropAndDelete();
    void deleteRemovesSelection();
    void leftAndRightStayInside();
    void selectionRowAndToggle();
    void nameIsCutToFit();
    void renameThroughEditor();
    void currentItemValidator_data();
    void currentItemValidator();
    void itemAtPoint();
    void paintSummaryCutsTheList();
    void paintFadedName();
    void paintDottedOutlineOnlyWithFocus();
    void paintExtraInformation();
    void paintUnknownShapeDrawsLabelsOnly();
};

namespace {
// Paints the widget into an image without needing it on screen. Painting also rebuilds state such
// as the tool tip regions, so some tests call this only for that effect.
QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Filling it keeps two renderings comparable where the
    // widget paints nothing.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}
} // namespace

// Automatic changes from detailed to summary between 32 and 33 items. Above 128 items the detailed
// view is refused, whether asked for by the view or by the row's button, while a summary is
// granted at any size, even for 3 items.
void TestPListRow::displayModeBySize_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("buttonChecked");
    QTest::addColumn<int>("shown");
    QTest::newRow("32 automatic") << "0-31" << int(AutomaticView) << false << int(DetailedView);
    QTest::newRow("33 automatic") << "0-32" << int(AutomaticView) << false << int(SummaryView);
    QTest::newRow("129 detailed") << "0-128" << int(DetailedView) << false << int(SummaryView);
    QTest::newRow("129 button") << "0-128" << int(SummaryView) << true << int(SummaryView);
    QTest::newRow("128 button") << "0-127" << int(SummaryView) << true << int(DetailedView);
    QTest::newRow("3 summary") << "0-2" << int(SummaryView) << false << int(SummaryView);
}

void TestPListRow::displayModeBySize()
{
    QFETCH(QString, items);
    QFETCH(int, mode);
    QFETCH(bool, buttonChecked);
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(items));
    view->setCurrentView(GroupDisplayView(mode));
    // The button belongs to one row and overrides the view's summary setting for it, within the
    // limit of 128.
    row->showButton()->setChecked(buttonChecked);
    QTEST(int(row->getCurrentView()), "shown");
}

// With 100 items the row is a summary, and selecting in it brings up the button. At 128 items the
// button goes again, but the row keeps the height of a selected summary.
void TestPListRow::showButtonOnlyOnSelectedSummaryRow()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-99")));
    QVERIFY(!row->shouldShowButton());
    view->selectItem(row, 3);
    QVERIFY(row->shouldShowButton());
    view->addItems(row, rankSet(QStringLiteral("100-127")));
    QVERIFY(!row->shouldShowButton());
    // A selected summary row has room for its second line.
    const int b = view->getBorderSize();
    const int h = view->getItemHeight() + 2;
    // The sum is computed in fractions and cut once at the end: a border of 3 and a height of 20
    // give 7.5 + 30, so 37. Rounding the parts separately could differ by a pixel.
    QCOMPARE(row->getHeight(), int(b * 2.5 + h * 1.5));
}

// A press on an item that is already selected may be the start of a drag, so the selection must
// survive until the button is released.
void TestPListRow::pressInsideMultipleSelectionNarrowsAtRelease()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    view->updateSelectionNew(row, rankSet(QStringLiteral("2-5")));
    const QPoint at = cellCentre(row, 3);
    press(row, at);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("2-5")));
    // A drag started now carries the whole selection.
    QCOMPARE(row->createMimeData()->text(), QStringLiteral("2-5"));
    // Released without a drag, the click counts as a plain one and leaves only the item under the
    // mouse.
    release(row, at);
    QCOMPARE(row->getSelectedList(), CompactSet<int>(3));
    QCOMPARE(view->getLastItem(), 3);

    // Ctrl+press then release toggles the pressed item out.
    view->updateSelectionNew(row, rankSet(QStringLiteral("2-5")));
    // Ctrl is deferred in the same way: 3 is still selected while the button is down and leaves
    // the selection at release.
    press(row, at, Qt::ControlModifier);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("2-5")));
    release(row, at, Qt::ControlModifier);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("2,4-5")));

    // Shift extends from the current item.
    view->selectItem(row, 1);
    // Shift acts at the press already; no release follows here.
    press(row, cellCentre(row, 4), Qt::ShiftModifier);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("1-4")));
}

// Toggling 6 off would leave nothing selected, so the click is dropped without any signal.
void TestPListRow::ctrlPressOnOnlySelectedItemChangesNothing()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    view->selectItem(row, 6);
    // Created after selectItem(), so the signal of that selection is not counted.
    QSignalSpy single(view.get(), &PListView::singleSelection);
    press(row, cellCentre(row, 6), Qt::ControlModifier);
    release(row, cellCentre(row, 6), Qt::ControlModifier);
    QVERIFY(single.isEmpty());
    QCOMPARE(row->getSelectedList(), CompactSet<int>(6));
}

void TestPListRow::pressInGapActsAsEmptySpace()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    const QRect cell = row->getItemRect(2);
    // QRect::right() is the last pixel inside the cell, so adding 2 lands on the second pixel of
    // the space between cells.
    const QPoint gap(cell.right() + 2, cell.center().y());
    QCOMPARE(row->getItem(gap), -1);
    // The first press finds no selection in the row and takes its first item. The second, after
    // 4-5 has been selected, leaves the selection alone and makes its first item, 4, the last
    // item.
    press(row, gap);
    QCOMPARE(row->getSelectedList(), CompactSet<int>(0));
    view->updateSelectionNew(row, rankSet(QStringLiteral("4-5")));
    press(row, gap);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("4-5")));
    QCOMPARE(view->getLastItem(), 4);
}

// Runs are folded, so 0,1,2,3 becomes 0-3, and the same text is offered in the list's own format
// and as plain text. A drop in this program reads the former.
void TestPListRow::dragPayload()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-12")));
    view->updateSelectionNew(row, rankSet(QStringLiteral("0,1,2,3,7,9,10")));
    const std::unique_ptr<QMimeData> data = row->createMimeData();
    QCOMPARE(data->data(QStringLiteral("text/vnd.kiv-process-list")), QByteArray("0-3,7,9-10"));
    QCOMPARE(data->text(), QStringLiteral("0-3,7,9-10"));
    QPoint corner;
    const QPixmap image = row->dragImage(&corner);
    // The image starts at the cell of the first selected item and reaches to the right edge of the
    // last, 10, including the space of unselected items between. The 1 is added because right() is
    // inclusive.
    QCOMPARE(corner, row->getItemPosition(0));
    QCOMPARE(image.width(), row->getItemRect(10).right() + 1 - corner.x());
}

void TestPListRow::dropAddsAndSelects()
{
    auto view = makeView();
    PListRow *all = view->addRow(QStringLiteral("All"), true);
    PListRow *group = view->addRow(QStringLiteral("g"));
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    view->addItem(group, 1);
    QSignalSpy added(view.get(), &PListView::itemsAdded);
    // The payload is out of order and includes 1, which the group already has. The signal reports
    // only the new items 3-5, while the selection takes the whole payload and the lowest item
    // becomes the last item.
    drop(group, QByteArray("3-5,1"));
    QCOMPARE(group->getItems(), rankSet(QStringLiteral("1,3-5")));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(1).value<CompactSet<int>>(), rankSet(QStringLiteral("3-5")));
    QCOMPARE(group->getSelectedList(), rankSet(QStringLiteral("1,3-5")));
    QCOMPARE(view->getSelectedRow(), group);
    QCOMPARE(view->getLastItem(), 1);

    // Items already in the row: an empty addition, then the selection.
    added.clear();
    drop(group, QByteArray("4-5"));
    QCOMPARE(added.count(), 1);
    QVERIFY(added.first().at(1).value<CompactSet<int>>().isEmpty());
    QCOMPARE(group->getSelectedList(), rankSet(QStringLiteral("4-5")));
}

// Only ranks the view already knows may enter a group, and the group starts with item 1, so "1"
// means that nothing was added. The flag tells whether the payload is sent in the process list
// format.
void TestPListRow::dropOfUnknownItemsIsRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("processList");
    QTest::addColumn<QString>("items");
    // The range is cut down to the ranks of the "All" row, so 0-9 arrive and the huge upper end
    // adds nothing.
    QTest::newRow("ranks beyond the job") << QByteArray("0-2000000000") << true << "0-9";
    QTest::newRow("foreign text") << QByteArray("hello world") << true << "1";
    QTest::newRow("plain text only") << QByteArray("2-3") << false << "1";
    QTest::newRow("negative") << QByteArray("-5") << true << "1";
    // What was read before the bad entry is kept and what follows is not: 2 joins 1, and 3 is
    // lost.
    QTest::newRow("stops at a bad entry") << QByteArray("2,x,3") << true << "1-2";
    // The literal is split because "\07" would be read as one octal escape, and the length is
    // given because the text would otherwise end at the nul byte. Only the 4 in front of it is
    // taken.
    QTest::newRow("nul byte ends it") << QByteArray("4\0" "7", 3) << true << "1,4";
    QTest::newRow("empty") << QByteArray() << true << "1";
}

void TestPListRow::dropOfUnknownItemsIsRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, processList);
    auto view = makeView();
    PListRow *all = view->addRow(QStringLiteral("All"), true);
    PListRow *group = view->addRow(QStringLiteral("g"));
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    view->addItem(group, 1);
    drop(group, payload, processList);
    QTEST(group->getItems().toPaddedString(0), "items");
}

// The second argument of addRow() makes "All" read-only. Drop, delete key and rename must each
// leave it unchanged.
void TestPListRow::readOnlyRowRefusesDropAndDelete()
{
    auto view = makeView();
    PListRow *all = view->addRow(QStringLiteral("All"), true);
    view->addItems(all, rankSet(QStringLiteral("0-9")));
    // Rank 12 is present in the view through another row but not in "All", so the drop below
    // offers an item the row does not hold yet.
    view->addItem(view->addRow(QStringLiteral("g")), 12);
    drop(all, QByteArray("12"));
    QCOMPARE(all->getItems(), rankSet(QStringLiteral("0-9")));
    view->updateSelectionNew(all, rankSet(QStringLiteral("2-3")));
    // The event is made by hand because its accepted flag is read afterwards. An ignored key press
    // remains available to the parent widget.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(all, &del);
    QVERIFY(!del.isAccepted());
    QCOMPARE(all->getItems(), rankSet(QStringLiteral("0-9")));
    // The view refuses renames of a read-only row too.
    view->updateRowRename(all, QStringLiteral("Other"));
    QCOMPARE(all->getName(), QStringLiteral("All"));
}

void TestPListRow::deleteRemovesSelection()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    view->updateSelectionNew(row, rankSet(QStringLiteral("2-3")));
    QTest::keyClick(row, Qt::Key_Delete);
    QCOMPARE(row->getItems(), rankSet(QStringLiteral("0-1,4-9")));
    // Checks only that the deleted items are gone from the selection, leaving open what is
    // selected afterwards.
    QVERIFY(!row->getSelectedList().intersects(rankSet(QStringLiteral("2-3"))));
}

// The arrow keys step through the row's own items, not through rank numbers, and stop at both
// ends.
void TestPListRow::leftAndRightStayInside()
{
    auto view = makeView();
    PListRow *a = view->addRow(QStringLiteral("a"));
    PListRow *b = view->addRow(QStringLiteral("b"));
    view->addItems(a, rankSet(QStringLiteral("0-2")));
    view->addItems(b, rankSet(QStringLiteral("4,6,8")));
    view->selectItem(b, 4);
    QTest::keyClick(b, Qt::Key_Left);
    QCOMPARE(view->getLastItem(), 4);
    // Three steps from 4: to 6, to 8, and the third has nowhere to go.
    QTest::keyClick(b, Qt::Key_Right);
    QTest::keyClick(b, Qt::Key_Right);
    QTest::keyClick(b, Qt::Key_Right);
    QCOMPARE(view->getLastItem(), 8);
    // Shift extends from 8 back to 6, and 7 is not included because the row does not have it.
    QTest::keyClick(b, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(b->getSelectedList(), rankSet(QStringLiteral("6,8")));
    // With the current item in another row, both keys go to the first item.
    view->selectItem(a, 2);
    QTest::keyClick(b, Qt::Key_Right);
    QCOMPARE(view->getSelectedRow(), b);
    QCOMPARE(view->getLastItem(), 4);
    QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(b->getSelectedList(), b->getItems());
}

void TestPListRow::selectionRowAndToggle()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    row->addItems(rankSet(QStringLiteral("1,3-4,6")));
    // The ends may come in either order, and only items of the row between them are selected: of 2
    // to 5 these are 3 and 4.
    row->selectionRow(5, 2);
    QCOMPARE(row->getSelectedList(), rankSet(QStringLiteral("3-4")));
    row->selectionNew(4);
    // Each item is flipped by itself: 4 was selected and goes, 3 was not and comes in.
    row->selectionToggle(rankSet(QStringLiteral("3-4")));
    QCOMPARE(row->getSelectedList(), CompactSet<int>(3));
    // The result tells whether the selection changed, so removing an item that is not selected
    // gives false.
    QVERIFY(!row->selectionRemove(9));
    QVERIFY(row->selectionRemove(3));
    // Given as plain text, the message must match completely, including its line break, and must
    // be announced before getSingleSelected() logs it.
    QTest::ignoreMessage(QtWarningMsg,
                         "PListRow::getSingleSelected() : Improper use of function - more than one item selected\n");
    row->selectAll();
    QCOMPARE(row->getSingleSelected(), -1);
    // Positions count from 0 within 1, 3, 4, 6, so item 4 is at 2 and position 3 holds 6. Missing
    // items and positions out of range give -1.
    QCOMPARE(row->getIndex(4), 2);
    QCOMPARE(row->getIndex(5), -1);
    QCOMPARE(row->getItemByIndex(3), 6);
    QCOMPARE(row->getItemByIndex(4), -1);
    QCOMPARE(row->getItemByIndex(-1), -1);
}

// The full name stays with the row and only the displayed one is shortened.
void TestPListRow::nameIsCutToFit()
{
    auto view = makeView();
    const QString longName(200, QLatin1Char('W'));
    PListRow *row = view->addRow(longName);
    QCOMPARE(row->getName(), longName);
    QVERIFY(row->getDisplayName().endsWith(QStringLiteral("...")));
    const int avail = view->getNameSize() - 2 * view->getBorderSize();
    // The faded form is measured because its brackets make it the wider one. A name cut to fit it
    // also fits without them.
    QVERIFY(QFontMetrics(row->font()).horizontalAdvance(
                    PListRow::makeFadedName(row->getDisplayName())) <= avail);
    // Too narrow even for the dots. They are shown all the same, so the displayed name never
    // becomes empty.
    view->setNameSize(2);
    row->setName(QStringLiteral("abc"));
    QCOMPARE(row->getDisplayName(), QStringLiteral("..."));
    QCOMPARE(PListRow::makeFadedName(QStringLiteral("x")), QStringLiteral("[ x ]"));
}

void TestPListRow::renameThroughEditor()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addRow(QStringLiteral("taken"));
    view->addItem(row, 1);
    QSignalSpy renamed(view.get(), &PListView::rowRenamed);
    view->editName(row);
    QVERIFY(!row->nameEditor()->isHidden());
    QCOMPARE(row->nameEditor()->text(), QStringLiteral("g"));
    // The name belongs to another row. Return closes the editor, but the row keeps its name and no
    // signal is sent.
    row->nameEditor()->setText(QStringLiteral("taken"));
    QTest::keyClick(row->nameEditor(), Qt::Key_Return);
    QVERIFY(row->nameEditor()->isHidden());
    QVERIFY(renamed.isEmpty());
    // Starts the editor by row name this time, which still finds "g" because the first rename was
    // refused.
    view->editName(QStringLiteral("g"));
    row->nameEditor()->setText(QStringLiteral("fresh"));
    QTest::keyClick(row->nameEditor(), Qt::Key_Return);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first().at(1).toString(), QStringLiteral("fresh"));
    QCOMPARE(row->getName(), QStringLiteral("fresh"));
}

// Intermediate lets the user go on typing without accepting the text: "50" is a number but not in
// 0-9. The last text is larger than a 32-bit int can hold and is refused outright.
void TestPListRow::currentItemValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("letter") << "a" << int(QValidator::Invalid);
    QTest::newRow("item") << "5" << int(QValidator::Acceptable);
    QTest::newRow("not an item") << "50" << int(QValidator::Intermediate);
    QTest::newRow("too large") << "99999999999" << int(QValidator::Invalid);
}

void TestPListRow::currentItemValidator()
{
    QFETCH(QString, text);
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-9")));
    // The validator takes the cursor position by reference, so it needs a variable.
    int pos = 0;
    QTEST(int(row->currentItemField()->validator()->validate(text, pos)), "state");
}

void TestPListRow::itemAtPoint()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-29")));
    const int columns = view->getNumColumns();
    QCOMPARE(row->getItem(cellCentre(row, 0)), 0);
    // The item whose number equals the column count is the first one of the second line, which
    // proves that the lookup wraps.
    QCOMPARE(row->getItem(cellCentre(row, columns)), columns);
    QCOMPARE(row->getItem(QPoint(1, 1)), -1);
    // Asking for the position of -1 still gives a point, but no item may be found there.
    const QPoint beyond = row->getItemPosition(-1);
    QCOMPARE(row->getItem(beyond + QPoint(2, 2)), -1);
    // Three borders besides the one that follows each column: a name of 100, a border of 4 and 5
    // columns of 30 make 100 + 12 + 5 * 34 = 282.
    QCOMPARE(row->getWidth(),
             view->getNameSize() + 3 * view->getBorderSize()
                     + columns * (view->getItemWidth() + view->getBorderSize()));
}

void TestPListRow::paintSummaryCutsTheList()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    CompactSet<int> items;
    // Gives 0, 2, 6, 9, 17, 27 and so on. Neighbours are at least 2 apart, so no run can be folded
    // into a range and the list of 40 items is too long for the row.
    for (int i = 0; i < 40; ++i)
        items.unite(CompactSet<int>(i * i + i % 3));
    view->addItems(row, items);
    view->setSizes(false);
    QCOMPARE(row->getCurrentView(), SummaryView);
    bool cut = false;
    const QString list = CompactNumberList::toString(items, 30, 0, true, &cut, true);
    QVERIFY(cut);
    QString uncut;
    // The shown text holds the cut list, while the longer, wrapped list comes back through the
    // pointer and later serves as the tool tip.
    QCOMPARE(row->getSummaryText(&uncut),
             QStringLiteral("%1 processes (%2)").arg(row->getNumItems()).arg(list));
    QCOMPARE(uncut, CompactNumberList::toString(items, 150, 80, false, nullptr, true));
    QVERIFY(uncut.contains(QLatin1Char('\n')));
    // The tool tip regions are filled in while painting, so they cannot be searched before this.
    render(row);
    bool found = false;
    for (const auto &region : row->toolTipRegions())
        found = found || region.second == uncut;
    QVERIFY(found);
    QVERIFY(row->currentItemField()->isHidden());
}

// Draws the expected name by hand and compares it pixel by pixel. The font, pen, alignment and
// ground colour must therefore be the same as those the row uses.
void TestPListRow::paintFadedName()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("grp"));
    view->addItems(row, rankSet(QStringLiteral("0-3")));
    view->setFadedMode(true);
    const QImage image = render(row);
    const int b = view->getBorderSize();
    const QRect nameRect(b, 0, view->getNameSize(), row->height());

    QImage reference(row->size(), QImage::Format_ARGB32);
    reference.fill(row->getRowColorFaded());
    {
        // Ends with the block, before the reference image is copied from.
        QPainter painter(&reference);
        painter.setFont(row->font());
        painter.setPen(row->getTextColor(true));
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::TextWordWrap,
                         QStringLiteral("[ grp ]"));
    }
    QCOMPARE(image.copy(nameRect), reference.copy(nameRect));
    // The items area takes the faded colour too.
    QCOMPARE(QColor(image.pixel(row->getItemRect(0).topLeft() - QPoint(2, 2))),
             row->getRowColorFaded());
}

void TestPListRow::paintDottedOutlineOnlyWithFocus()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-5")));
    // Keyboard focus needs a visible, active window, so this test cannot work on a hidden view
    // like the painting tests above.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->selectItem(row, 2);
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    row->setFocus(Qt::OtherFocusReason);
    // The window system may deliver activation later, so the check is repeated with events running
    // for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(row->hasFocus(), 5000);
    const QRect cell = row->getItemRect(2);
    const QRect other = row->getItemRect(3);
    // Both images are taken with item 2 selected, so focus is the only thing that changes between
    // them.
    const QImage focused = render(row);
    view->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!row->hasFocus(), 5000);
    const QImage unfocused = render(row);
    QVERIFY(focused.copy(cell) != unfocused.copy(cell));
    // Other cells look the same either way.
    QCOMPARE(focused.copy(other), unfocused.copy(other));
}

// Uses a summary row of 40 items with two item states and extra text for two of its items. The
// text of the selected item is painted, and it gets a tool tip only when it has more than one
// line.
void TestPListRow::paintExtraInformation()
{
    auto view = makeView();
    view->setNumItemStates(2);
    view->setUsingStates(true);
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-39")));
    view->extra.insert(3, QStringLiteral("first line\nsecond line"));
    view->extra.insert(4, QStringLiteral("one line"));
    view->selectItem(row, 3);
    view->setSizes(false);
    render(row);
    QVERIFY(!row->currentItemField()->isHidden());
    // The field has a fixed width of seven digits in the row's font, whatever number it holds.
    QCOMPARE(row->currentItemField()->width(),
             QFontMetrics(row->font()).horizontalAdvance(QStringLiteral("0000000")));
    bool found = false;
    for (const auto &region : row->toolTipRegions())
        found = found || region.second == QStringLiteral("first line\nsecond line");
    QVERIFY(found);
    // Two state columns with empty and full counts, each with a tool tip.
    const int regions = row->toolTipRegions().size();
    view->selectItem(row, 4);
    render(row);
    // Selecting item 4 replaces the two-line text by a single line. Its tool tip disappears and
    // the regions of the state columns remain, hence exactly one less.
    QCOMPARE(row->toolTipRegions().size(), regions - 1);
}

void TestPListRow::paintUnknownShapeDrawsLabelsOnly()
{
    auto view = makeView();
    PListRow *row = view->addRow(QStringLiteral("g"));
    view->addItems(row, rankSet(QStringLiteral("0-3")));
    const QRect cell = row->getItemRect(1);
    const QImage rectangles = render(row).copy(cell);
    // The value is outside the shapes that are drawn, and must lead to a cell with its label
    // alone.
    view->setItemShape(PListItemShape(7));
    const QImage none = render(row).copy(cell);
    QVERIFY(rectangles != none);
    // Without a shape the cell shows the row colour around its label.
    QCOMPARE(QColor(none.pixel(1, 1)), row->getRowColor());
    // Going back to a known shape must draw again, so an unknown value has no lasting effect on
    // the row.
    view->setItemShape(EllipseShape);
    QVERIFY(render(row).copy(cell) != none);
}

// Supplies the QApplication that widgets need before any of them is created. As the class is
// declared in this source file, its moc output has to be included after it.
QTEST_MAIN(TestPListRow)
#include "tst_plistrow.moc"
