// The selection protocol of the process list: the current row and item,
// the rows' selection requests, reports to the outside and moving between
// rows with the keyboard.

#include "common/plist/plistview.h"

#include "common/plist/plistrow.h"

#include <QKeyEvent>

#include <algorithm>
#include <limits>

// ---- Selection protocol ----

void PListView::setLastItem(int item)
{
    // Stored before the row is told, so a row that asks the view for the current item during the
    // call below gets the new value.
    mLastItem = item;
    if (mSelectedRow)
        mSelectedRow->lastSelectedItemUpdated(item);
}

// Makes a row current, or none if null. It emits no selection signal; callers that change the
// selection follow it with selectionChanged.
void PListView::selectRow(PListRow *row)
{
    if (row != mSelectedRow) {
        if (PListRow *old = mSelectedRow) {
            old->select(false);
            old->update();
            // A selection of two or more items is dropped when its row stops being current, but a
            // single selected item is kept, which lets keyPressEvent pick it up again on return.
            if (old->getNumSelected() >= 2)
                old->selectionClear();
        }
        mSelectedRow = row;
        if (row) {
            row->select(true);
            row->update();
            // The range start moves to the new row's first item, since an item of the old row
            // would mean nothing here.
            mLastItem = row->isEmpty() ? -1 : row->getFirstItem();
        } else {
            mLastItem = -1;
        }
    }
    // Outside the check above, so the sizes are brought up to date even if the row was already
    // current.
    setSizes(false);
}

void PListView::selectionChanged()
{
    PListRow *row = mSelectedRow;
    if (!row)
        return;
    // Comes before the suppression check, so the row learns the current item even when the outside
    // is not told.
    row->lastSelectedItemUpdated(mLastItem);
    if (suppressSelectionSignals)
        return;
    emit click();
    const int selected = row->getNumSelected();
    if (selected == 0)
        emit singleSelection(row->getName(), -1);
    else if (selected == 1)
        emit singleSelection(row->getName(), row->getSingleSelected());
    else
        emit multipleSelection(row->getName(), row->getSelected());
}

void PListView::selectItem(PListRow *row, int item)
{
    selectRow(row);
    if (mSelectedRow) {
        if (item == -1)
            mSelectedRow->selectionClear();
        else
            mSelectedRow->selectionNew(item);
        mSelectedRow->update();
    }
    // Has to follow selectRow, which may just have set this to the row's first item.
    mLastItem = item;
    selectionChanged();
}

void PListView::selectItem(int rowIndex, int item)
{
    selectItem(getRow(rowIndex), item);
}

void PListView::updateSelectionNew(PListRow *row, int item)
{
    selectItem(row, item);
}

// Changes the current row and gives it the keyboard focus, but leaves its selection alone and so
// sends no report.
void PListView::updateSelectRow(PListRow *row)
{
    selectRow(row);
    if (!mSelectedRow)
        return;
    mSelectedRow->setFocus(Qt::OtherFocusReason);
    mSelectedRow->lastSelectedItemUpdated(mLastItem);
    refresh();
}

void PListView::updateSelectAll(PListRow *row)
{
    selectRow(row);
    if (!mSelectedRow)
        return;
    mSelectedRow->selectAll();
    mSelectedRow->update();
    selectionChanged();
}

void PListView::updateSelectionNew(PListRow *row, const ProcessSet &items)
{
    selectRow(row);
    if (!mSelectedRow)
        return;
    if (items.isEmpty())
        mSelectedRow->selectionClear();
    else
        mSelectedRow->selectionNew(items);
    mSelectedRow->update();
    // An empty set gives -1 here, matching the selection cleared above; the set {4, 7, 9} gives 4.
    mLastItem = PListSets::first(items);
    selectionChanged();
}

// An item of -1 adds nothing, yet still makes the row current, resets the current item to -1 and
// sends a report.
void PListView::updateSelectionAdd(PListRow *row, int item)
{
    selectRow(row);
    if (!mSelectedRow)
        return;
    if (item != -1)
        mSelectedRow->selectionAdd(item);
    mSelectedRow->update();
    mLastItem = item;
    selectionChanged();
}

void PListView::updateSelectionRemove(PListRow *row, int item)
{
    selectRow(row);
    if (!mSelectedRow)
        return;
    if (item != -1)
        mSelectedRow->selectionRemove(item);
    mSelectedRow->update();
    mLastItem = item;
    selectionChanged();
}

void PListView::updateSelectionToggle(PListRow *row, int item)
{
    selectRow(row);
    PListRow *current = mSelectedRow;
    if (!current)
        return;
    if (item != -1)
        current->selectionToggle(item);
    current->update();
    // An item switched on becomes current. One switched off leaves mLastItem alone unless the
    // selection is now empty: in a row of 2, 5 and 8 with just 5 selected, toggling 5 moves it to
    // 2.
    if (item != -1 && current->isItemSelected(item))
        mLastItem = item;
    else if (current->isSelectionEmpty())
        mLastItem = current->isEmpty() ? -1 : current->getFirstItem();
    selectionChanged();
}

void PListView::updateSelectionToggle(PListRow *row, const ProcessSet &items)
{
    selectRow(row);
    PListRow *current = mSelectedRow;
    if (!current)
        return;
    current->selectionToggle(items);
    current->update();
    // The lowest item alone decides. If 3 is selected and {3, 6} is toggled, 3 goes off and 6 on,
    // so mLastItem stays as it was.
    const int lowest = PListSets::first(items);
    if (lowest != -1 && current->isItemSelected(lowest))
        mLastItem = lowest;
    else if (current->isSelectionEmpty())
        mLastItem = current->isEmpty() ? -1 : current->getFirstItem();
    selectionChanged();
}

void PListView::updateSelectionRow(PListRow *row, int item)
{
    selectRow(row);
    PListRow *current = mSelectedRow;
    if (!current)
        return;
    if (item != -1) {
        // If selectRow has just switched rows, mLastItem is the new row's first item and the range
        // starts there. With no start the item is added by itself, and a request for the start
        // item changes nothing.
        if (mLastItem == -1)
            current->selectionAdd(item);
        else if (item != mLastItem)
            current->selectionRow(mLastItem, item);
    }
    current->update();
    mLastItem = item;
    selectionChanged();
}

void PListView::updateSelectionClear(PListRow *row)
{
    selectRow(row);
    PListRow *current = mSelectedRow;
    if (!current)
        return;
    current->selectionClear();
    current->update();
    mLastItem = current->isEmpty() ? -1 : current->getFirstItem();
    selectionChanged();
}

// Keeps the current row's selection and current item sound before the
// row loses the items.
void PListView::selectAfterRemoval(PListRow *row, const CompactSet<int> &removed)
{
    // Holds just the removed items that are selected, so toggling this set can only switch items
    // off: with {2, 4, 6} selected and {4, 5} removed, 4 is toggled and 2 and 6 remain.
    const CompactSet<int> selectedRemoved = row->getSelectedList().intersected(removed);
    if (row->getNumSelected() >= 2) {
        if (PListSets::count(removed) == 1)
            updateSelectionToggle(row, PListSets::first(removed));
        else
            updateSelectionToggle(row, selectedRemoved);
        return;
    }
    // Picks the nearest remaining item below the lowest removed one, or else the lowest that
    // remains. From {1, 3, 5, 7}, removing {3, 5} gives 1 and removing {1, 3} gives 5; removing
    // everything gives -1.
    int next = -1;
    if (row->getNumItems() > 1) {
        const int h = PListSets::first(removed);
        const CompactSet<int> rest = row->getItems().subtracted(removed);
        CompactSet<int> lower;
        // Whether the range includes h makes no difference, as h is among the removed items and so
        // cannot be in rest.
        lower.insertRange(Range<int>(std::numeric_limits<int>::min(), h));
        const CompactSet<int> below = rest.intersected(lower);
        next = below.isEmpty() ? PListSets::first(rest) : PListSets::last(below);
    }
    selectRow(row);
    if (next == -1)
        row->selectionClear();
    else
        row->selectionNew(next);
    row->update();
    mLastItem = next;
    selectionChanged();
}

void PListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        // Ignored keys travel on to the parent widget; the scroll area's own key handling is not
        // called.
        event->ignore();
        return;
    }
    event->accept();
    if (mRows.isEmpty())
        return;
    // Gives -1 when no row is current, and then both keys go to row 0. At either end the target
    // stays put instead of wrapping: with three rows, Down on index 2 gives 2 again.
    const int current = mRows.indexOf(mSelectedRow);
    int target = 0;
    if (key == Qt::Key_Up)
        target = current <= 0 ? 0 : current - 1;
    else
        target = current < 0 ? 0 : std::min(current + 1, int(mRows.size()) - 1);
    PListRow *row = mRows.at(target);
    selectRow(row);
    row->setFocus(Qt::OtherFocusReason);
    row->lastSelectedItemUpdated(mLastItem);
    refresh();
    if (row->isSelectionEmpty()) {
        if (row->isEmpty()) {
            row->selectionClear();
            mLastItem = -1;
        } else {
            mLastItem = row->getFirstItem();
            row->selectionNew(mLastItem);
        }
    } else {
        // Reached when the row kept a single selection from earlier, or at the list's end, where
        // the row was already current and may have several items selected.
        mLastItem = PListSets::first(row->getSelectedList());
        row->selectionAdd(mLastItem);
    }
    row->update();
    selectionChanged();
}
