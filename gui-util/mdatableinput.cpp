// The current cell, keyboard, mouse, focus, context menu and copy of
// MDATable.

#include "mdatable.h"

#include "mdatable_p.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace {

QPoint roundedPos(const QMouseEvent *event)
{
    const QPointF p = event->localPos();
    return QPoint(qFloor(p.x() + 0.5), qFloor(p.y() + 0.5));
}

// Page Up and Page Down add or subtract the viewport height in 64 bits and pass the sum through
// here. A row position near INT_MAX plus the height thus stops at INT_MAX instead of wrapping to a
// negative pixel.
int clampToInt(qint64 v)
{
    return int(std::max<qint64>(INT_MIN, std::min<qint64>(INT_MAX, v)));
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A cell as one CSV field: quoted when it holds a separator, quote or line
// break, so that the copied text reads back as the same table.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer pair is added; in the other order the outer pair
    // would be doubled too. The text a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

qint64 MDATable::currentRow() const
{
    return d->curRow;
}

qint64 MDATable::currentColumn() const
{
    return d->curCol;
}

// The short form both selects and scrolls. Tab, Backtab and Return use it, while the arrow keys
// and the mouse call the long form with updateSelections false because they manage the selection
// themselves.
void MDATable::setCurrentCell(qint64 row, qint64 col)
{
    setCurrentCell(row, col, true, true);
}

void MDATable::setCurrentCell(qint64 row, qint64 col, bool updateSelections, bool ensureVisible)
{
    // Only the upper end is clamped: with 10 rows, row 12 becomes 9. A value of -1 passes through
    // as "no cell", and an empty table yields -1 here as well.
    if (row >= numRows())
        row = numRows() - 1;
    if (col >= numCols())
        col = numCols() - 1;
    // Setting the cell that is already current ends here, so it emits no signal and does not
    // scroll the cell back into view.
    if (row == d->curRow && col == d->curCol)
        return;
    const qint64 oldRow = d->curRow;
    const qint64 oldCol = d->curCol;
    d->curRow = row;
    d->curCol = col;
    // The repaint is immediate, so the new position has to be stored first; otherwise the old cell
    // would be drawn as still current. With no previous cell the call returns at once on -1.
    repaintCell(oldRow, oldCol);
    if (row != -1 && col != -1) {
        repaintCell(row, col);
        if (ensureVisible)
            ensureCellVisible(row, col);
    }
    // Slots run before the selection below is adjusted, so a slot that queries the selection here
    // still finds the previous one.
    emit currentChanged(row, col);
    // A selection that already covers the new cell is kept. activateNextCell() relies on this to
    // move the current cell inside a larger range without losing the range.
    if (updateSelections && !isSelected(row, col, false)) {
        clearSelection(true);
        auto *sel = new MDATableSelection;
        sel->init(row, col);
        d->currentSel = sel;
        d->selections.append(sel);
        repaintSelections(nullptr, sel);
    }
}

// Scrolls by just the overshoot, using the cell's rectangle relative to the viewport. In a
// viewport 400 high, a cell whose bottom is at 430 scrolls by 430 - 399 = 31 and ends on the last
// visible pixel. While updates are disabled nothing scrolls, and the request is not remembered.
void MDATable::ensureCellVisible(qint64 row, qint64 col)
{
    if (!viewport()->updatesEnabled())
        return;
    const QRect g = cellGeometry(row, col);
    const int w = viewport()->width();
    const int h = viewport()->height();
    QScrollBar *v = verticalScrollBar();
    if (g.bottom() > h)
        v->setValue(v->value() + g.bottom() - (h - 1));
    else if (g.top() < 0)
        v->setValue(v->value() + g.top());
    QScrollBar *hs = horizontalScrollBar();
    if (g.right() > w)
        hs->setValue(hs->value() + g.right() - (w - 1));
    else if (g.left() < 0)
        hs->setValue(hs->value() + g.left());
}

void MDATable::repaintCell(qint64 row, qint64 col)
{
    if (row == -1 || col == -1)
        return;
    // The two extra pixels on each side also redraw what is painted just over the cell's edge.
    // repaint() paints before returning, unlike the queued update() in updateCellArea().
    viewport()->repaint(cellGeometry(row, col).adjusted(-2, -2, 2, 2));
}

void MDATable::updateCell(qint64 row, qint64 col)
{
    if (row < 0 || col < 0)
        return;
    updateCellArea(row, col);
}

void MDATable::updateCellArea(qint64 row, qint64 col)
{
    // An update of a hidden or frozen viewport is dropped anyway; the cell's
    // geometry need not be worked out for it.
    if (MDATablePrivate::cellUpdateInProgress || !viewport()->isVisible() || !viewport()->updatesEnabled())
        return;
    // The flag is a static member, so it is shared by all tables. If working out the geometry
    // leads back into this method, the nested call is dropped instead of recursing.
    MDATablePrivate::cellUpdateInProgress = true;
    viewport()->update(cellGeometry(row, col).adjusted(-2, -2, 2, 2));
    MDATablePrivate::cellUpdateInProgress = false;
}

void MDATable::repaintCellArea(const QRect &geometry)
{
    viewport()->repaint(geometry);
}

QRect MDATable::selectionsGeometry() const
{
    QRect area;
    bool optimize = false;
    // The result is one bounding box, so cells lying between two separate selections are repainted
    // too. Ranges outside the viewport add an empty rectangle, which leaves the union unchanged.
    for (const MDATableSelection *sel : qAsConst(d->selections))
        area |= rangeGeometry(sel->topRow(), sel->leftCol(), sel->bottomRow(), sel->rightCol(), optimize);
    return area;
}

void MDATable::repaintSelections()
{
    const QRect area = selectionsGeometry();
    if (!area.isEmpty())
        viewport()->repaint(area);
}

void MDATable::repaintSelections(MDATableSelection *oldSelection, MDATableSelection *newSelection, bool, bool)
{
    if (!oldSelection && !newSelection)
        return;
    if (oldSelection && newSelection && *oldSelection == *newSelection)
        return;
    // An old selection that is not active counts as none, so the whole new range is painted below
    // instead of only a difference.
    if (oldSelection && !oldSelection->isActive())
        oldSelection = nullptr;
    bool optimize = false;
    const QRect oldRect = oldSelection ? rangeGeometry(oldSelection->topRow(), oldSelection->leftCol(),
                                                       oldSelection->bottomRow(), oldSelection->rightCol(), optimize)
                                       : QRect();
    const QRect newRect = newSelection ? rangeGeometry(newSelection->topRow(), newSelection->leftCol(),
                                                       newSelection->bottomRow(), newSelection->rightCol(), optimize)
                                       : QRect();
    const auto small = [](const QRect &r) { return r.width() <= 32767 && r.height() <= 32767; };
    // Only the cells that changed state are painted: the part of the old range that was left, then
    // the part of the new range that was gained. If a range 60 pixels high grows to 80 from the
    // same top, just the lower 20 are redrawn.
    if (oldSelection && newSelection && small(oldRect) && small(newRect)) {
        const QRegion oldRegion(oldRect);
        const QRegion newRegion(newRect);
        for (const QRect &r : oldRegion.subtracted(newRegion))
            viewport()->repaint(r);
        for (const QRect &r : newRegion.subtracted(oldRegion))
            viewport()->repaint(r);
        return;
    }
    // Used when one side is missing or a rectangle is too large for the difference. A missing side
    // is a null rectangle, which united() ignores.
    const QRect all = oldRect.united(newRect);
    if (!all.isEmpty())
        viewport()->repaint(all);
}

// The bounding box of the shown cells of a range within the viewport; its
// cost does not depend on the range's extent.
QRect MDATable::rangeGeometry(qint64 top, qint64 left, qint64 bottom, qint64 right, bool &optimize) const
{
    optimize = true;
    if (numRows() == 0 || numCols() == 0 || rowHeight() <= 0 || columnWidth() <= 0)
        return QRect();
    // The range is first cut down to the rows and columns now in the viewport: a selection of rows
    // 0 to 999 with rows 40 to 60 showing is measured as 40 to 60.
    const qint64 firstRow = rowAt(0);
    const qint64 lastRow = rowAt(viewport()->height());
    const qint64 firstCol = columnAt(0);
    const qint64 lastCol = columnAt(viewport()->width());
    top = std::max(top, firstRow);
    left = std::max(left, firstCol);
    // rowAt() gives -1 when the viewport reaches below the last row. That must not be used as a
    // limit, so the bound by numRows() further down takes over; columns work the same way.
    if (lastRow != -1)
        bottom = std::min(bottom, lastRow);
    if (lastCol != -1)
        right = std::min(right, lastCol);
    bottom = std::min(bottom, numRows() - 1);
    right = std::min(right, numCols() - 1);
    if (top < 0 || left < 0 || top > bottom || left > right)
        return QRect();
    // The ends move inward past hidden sections. If rows 3 to 5 are all hidden between shown ones,
    // r0 becomes 6 and r1 becomes 2, and the crossed pair means there is nothing to draw.
    const qint64 r0 = shownAtOrAfter(true, top);
    const qint64 r1 = shownAtOrBefore(true, bottom);
    const qint64 c0 = shownAtOrAfter(false, left);
    const qint64 c1 = shownAtOrBefore(false, right);
    if (r0 > r1 || c0 > c1)
        return QRect();
    // QRect's corner points are inclusive, hence the -1: a last column at 100 with width 50 ends
    // at pixel 149.
    return QRect(QPoint(columnPos(c0), rowPos(r0)),
                 QPoint(columnPos(c1) + columnWidth() - 1, rowPos(r1) + rowHeight() - 1));
}

// Maps a position beyond the rows to the nearest end. With 10 rows, a miss at y = -5 gives row 0
// and a miss at y = 900 gives row 9. The result is -1 only for a table without rows, given a row
// from rowAt().
qint64 MDATable::fixRow(qint64 row, int y) const
{
    if (numRows() == 0)
        return -1;
    if (row == -1)
        return y < 0 ? 0 : numRows() - 1;
    return row;
}

qint64 MDATable::fixCol(qint64 col, int x) const
{
    if (numCols() == 0)
        return -1;
    if (col == -1)
        return x < 0 ? 0 : numCols() - 1;
    return col;
}

// Moves a target that landed on a hidden section onward in the direction of the key. With rows 4
// and 5 hidden, Down from row 3 arrives here as 4 and leaves as 6. If no shown row or column lies
// that way, the current one is kept, so the key does not move.
void MDATable::fixCell(qint64 &row, qint64 &col, int key) const
{
    if (row == -1 || col == -1) {
        // Half a cell is no cell: both parts become -1, and keyPressEvent() then stops without
        // touching the selection.
        row = col = -1;
        return;
    }
    if (isRowHidden(row)) {
        if (key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_PageUp) {
            row = shownAtOrBefore(true, row);
        } else if (key == Qt::Key_End || key == Qt::Key_Down || key == Qt::Key_PageDown) {
            const qint64 r = shownAtOrAfter(true, row);
            row = r >= numRows() ? d->curRow : r;
        }
        if (row < 0)
            row = d->curRow;
    } else if (isColumnHidden(col)) {
        if (key == Qt::Key_Left) {
            col = shownAtOrBefore(false, col);
            if (col < 0)
                col = d->curCol;
        } else if (key == Qt::Key_Right) {
            const qint64 c = shownAtOrAfter(false, col);
            col = c >= numCols() ? d->curCol : c;
        }
    }
}

// Replaces all selections by one record at a cell and makes it current.
void MDATable::replaceSelectionBy(qint64 row, qint64 col, bool active)
{
    auto *sel = new MDATableSelection;
    sel->init(row, col);
    if (active)
        sel->expandTo(row, col);
    d->selections.append(sel);
    d->currentSel = sel;
}

bool MDATable::eventFilter(QObject *object, QEvent *event)
{
    if (object == this || object == viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto *we = static_cast<QWheelEvent *>(event);
            // The wheel's angle is used directly as scroll bar units, so a common notch of 120
            // moves the value by 120. A positive angle lowers the value and so scrolls up.
            verticalScrollBar()->setValue(verticalScrollBar()->value() - we->angleDelta().y());
            we->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // The table keeps Tab and Backtab for moving between columns, as
            // spreadsheets do, and the scroll area never sees the
            // navigation keys.
            if ((!(ke->modifiers() & Qt::ControlModifier) && isNavigationKey(ke->key()))
                || ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
                // The handler is called directly and the event is consumed, so the scroll area
                // cannot scroll a second time on the same key. With Ctrl held, only Tab and
                // Backtab take this path.
                keyPressEvent(ke);
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(object, event);
}

// Tab, Backtab, Return and Ctrl+C finish inside the switch. The navigation keys only compute a
// target row or column there and share the code after it, which skips hidden sections, moves the
// current cell and then extends or replaces the selection.
void MDATable::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    qint64 row = d->curRow;
    qint64 col = d->curCol;
    const qint64 lastRow = numRows() - 1;

    switch (key) {
    case Qt::Key_C:
        if (event->modifiers() & Qt::ControlModifier) {
            event->accept();
            copy();
        } else {
            event->ignore();
        }
        return;
    case Qt::Key_Tab:
        if (!shift) {
            // Tab stops at the last column; it does not wrap to the next row.
            if (d->curCol == numCols() - 1)
                return;
            qint64 c = d->curCol + 1;
            while (c < numCols()) {
                if (isColumnHidden(c)) {
                    // Jumps over a whole run of hidden columns in one step. The loop then starts
                    // again, because the column it lands on may hold a disabled item. A cell
                    // without an item counts as enabled.
                    c = shownAtOrAfter(false, c);
                    continue;
                }
                const MDATableItem *it = item(d->curRow, c);
                if (it && !it->isEnabled()) {
                    ++c;
                    continue;
                }
                break;
            }
            setCurrentCell(d->curRow, c);
            return;
        }
        Q_FALLTHROUGH();
    case Qt::Key_Backtab: {
        if (d->curCol <= 0)
            return;
        qint64 c = d->curCol - 1;
        while (c >= 0) {
            if (isColumnHidden(c)) {
                c = shownAtOrBefore(false, c);
                continue;
            }
            const MDATableItem *it = item(d->curRow, c);
            if (it && !it->isEnabled()) {
                --c;
                continue;
            }
            break;
        }
        setCurrentCell(d->curRow, c);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activateNextCell();
        return;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = lastRow;
        break;
    case Qt::Key_Left:
        col = std::max<qint64>(col - 1, 0);
        break;
    case Qt::Key_Up:
        row = std::max<qint64>(row - 1, 0);
        break;
    case Qt::Key_Right:
        col = std::min(col + 1, numCols() - 1);
        break;
    case Qt::Key_Down:
        row = std::min(row + 1, lastRow);
        break;
    case Qt::Key_PageUp: {
        // Looks for the row one viewport height above the current one. With rows 20 high and a
        // viewport of 400, that is 20 rows up. A position above the first row gives -1, which
        // becomes row 0.
        qint64 r = rowAt(clampToInt(qint64(rowPos(d->curRow)) - viewport()->height()));
        if (r < 0)
            r = 0;
        if (r < d->curRow || d->curRow == -1)
            row = r;
        break;
    }
    case Qt::Key_PageDown: {
        qint64 r = rowAt(clampToInt(qint64(rowPos(d->curRow)) + viewport()->height()));
        if (r < 0 || r > lastRow)
            r = lastRow;
        row = r > d->curRow ? r : lastRow;
        break;
    }
    default:
        event->ignore();
        return;
    }

    fixCell(row, col, key);
    if (row == -1 || col == -1)
        return;
    // The old cell is read before setCurrentCell() overwrites it, since it becomes the anchor if
    // Shift starts a new selection.
    const qint64 prevRow = d->curRow;
    const qint64 prevCol = d->curCol;
    setCurrentCell(row, col, false, true);
    if (shift) {
        const bool existed = d->currentSel != nullptr;
        if (!existed) {
            auto *sel = new MDATableSelection;
            sel->init(prevRow, prevCol);
            d->selections.append(sel);
            d->currentSel = sel;
        }
        // expandTo() changes the record in place, so a copy of the former range is needed for
        // repaintSelections() to compare the two.
        MDATableSelection before = *d->currentSel;
        d->currentSel->expandTo(row, col);
        repaintSelections(existed ? &before : nullptr, d->currentSel);
        emit selectionChanged();
        return;
    }
    if (isSelected(row, col, false))
        return;
    // Signals are held back while the old selection goes, so listeners get one selectionChanged,
    // once the new record is in place. Restoring the saved state, not simply false, respects a
    // block set by a caller.
    const bool blocked = blockSignals(true);
    clearSelection(true);
    blockSignals(blocked);
    replaceSelectionBy(row, col, false);
    repaintSelections(nullptr, d->currentSel);
    emit selectionChanged();
}

// Steps down over shown rows, and from the last one to the first shown row of the next shown
// column. In a table of 3 rows and 2 columns without hidden sections, (2, 0) leads to (0, 1), and
// (2, 1) leads back to (0, 0).
void MDATable::activateNextCell()
{
    if (d->curRow == -1 && d->curCol == -1)
        return;
    const qint64 firstRow = shownAtOrAfter(true, 0);
    const qint64 firstCol = shownAtOrAfter(false, 0);
    qint64 nextRow = shownAtOrAfter(true, d->curRow + 1);
    qint64 nextCol = d->curCol;
    if (nextRow >= numRows()) {
        nextRow = firstRow;
        nextCol = shownAtOrAfter(false, d->curCol + 1);
        if (nextCol >= numCols())
            nextCol = firstCol;
    }
    const MDATableSelection *sel = d->currentSel;
    // A missing, inactive or single-cell selection does not confine the move, so it is dropped and
    // the step goes through the whole table.
    if (!sel || !sel->isActive() || (sel->numRows() == 1 && sel->numCols() == 1)) {
        clearSelection(true);
        setCurrentCell(nextRow, nextCol);
        return;
    }
    if (d->curRow < sel->bottomRow())
        setCurrentCell(nextRow, d->curCol);
    else if (d->curCol < sel->rightCol())
        setCurrentCell(sel->topRow(), nextCol);
    else
        setCurrentCell(sel->topRow(), sel->leftCol());
}

void MDATable::mousePressEvent(QMouseEvent *event)
{
    mousePressEventEx(event);
}

void MDATable::mousePressEventEx(QMouseEvent *event)
{
    d->pressedOnSelection = false;
    const QPoint pos = roundedPos(event);
    qint64 row = rowAt(pos.y());
    qint64 col = columnAt(pos.x());
    // The raw hit is stored before fixRow() and fixCol() adjust it. A press below the last of 10
    // rows makes row 9 current but leaves pressedRow at -1, so the release does not report a click
    // on a cell that was not hit.
    d->pressedRow = row;
    d->pressedCol = col;
    row = fixRow(row, pos.y());
    col = fixCol(col, pos.x());
    if (row == -1 && col == -1)
        return;
    // A disabled cell still reports the press, but neither the current cell nor the selection
    // changes.
    if (const MDATableItem *it = item(d->pressedRow, d->pressedCol); it && !it->isEnabled()) {
        emit pressed(row, col, event->button(), pos);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        const qint64 prevRow = d->curRow;
        const qint64 prevCol = d->curCol;
        setCurrentCell(row, col, false, true);
        if (!d->currentSel) {
            auto *sel = new MDATableSelection;
            sel->init(prevRow, prevCol);
            d->selections.append(sel);
            d->currentSel = sel;
        }
        MDATableSelection before = *d->currentSel;
        d->currentSel->expandTo(row, col);
        repaintSelections(&before, d->currentSel);
        emit selectionChanged();
    } else {
        setCurrentCell(row, col, false, true);
        if (isSelected(row, col, false)) {
            // A press inside a selection does not collapse it yet. The first move or the release
            // does so, and clears this flag.
            d->pressedOnSelection = true;
        } else {
            const bool blocked = blockSignals(true);
            clearSelection(true);
            blockSignals(blocked);
            replaceSelectionBy(row, col, true);
            emit selectionChanged();
        }
    }
    emit pressed(row, col, event->button(), pos);
}

void MDATable::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = roundedPos(event);
    const qint64 row = fixRow(rowAt(pos.y()), pos.y());
    const qint64 col = fixCol(columnAt(pos.x()), pos.x());
    if (row == -1 && col == -1)
        return;
    // The first move after a press inside a selection starts a new one, anchored at the cell now
    // under the mouse. doAutoScroll() below then extends it.
    if (d->pressedOnSelection) {
        clearSelection(true);
        replaceSelectionBy(row, col, false);
        emit selectionChanged();
        d->pressedOnSelection = false;
    }
    const QPoint p = mapFromGlobal(event->globalPos());
    // The pending tick is cancelled because the step is done right away. Subtracting the margins
    // turns table coordinates into viewport coordinates for the test that decides whether to start
    // the timer again.
    d->autoScrollTimer->stop();
    doAutoScroll();
    const int vx = p.x() - d->leftMargin;
    const int vy = p.y() - d->topMargin;
    if (!(vx >= 0 && vx <= viewport()->width() && vy >= 0 && vy <= viewport()->height()))
        d->autoScrollTimer->start(100);
}

// One step of scrolling toward the cursor while a drag extends the
// selection; repeats every 100 ms while the cursor is outside the viewport.
void MDATable::doAutoScroll()
{
    // Reads the cursor directly, since a timer tick brings no mouse event with it.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    qint64 row = rowAt(p.y());
    qint64 col = columnAt(p.x());
    // Off the cells, the row or column falls back to the current one, so the drag keeps its extent
    // on that axis.
    if (row < 0 || row >= numRows())
        row = d->curRow;
    if (col < 0 || col >= numCols())
        col = d->curCol;
    ensureCellVisible(row, col);
    if (d->currentSel) {
        const MDATableSelection before = *d->currentSel;
        d->currentSel->expandTo(row, col);
        setCurrentCell(row, col, false, true);
        repaintSelections(const_cast<MDATableSelection *>(&before), d->currentSel);
        const MDATableSelection &now = *d->currentSel;
        // This runs again and again during a drag, so the signal is sent only when the range or
        // its active state really changed.
        if (before.isActive() != now.isActive() || before.topRow() != now.topRow()
            || before.bottomRow() != now.bottomRow() || before.leftCol() != now.leftCol()
            || before.rightCol() != now.rightCol())
            emit selectionChanged();
    } else {
        setCurrentCell(row, col, false, true);
    }
    if (p.x() >= 0 && p.x() <= viewport()->width() && p.y() >= 0 && p.y() <= viewport()->height())
        return;
    d->autoScrollTimer->start(100);
}

void MDATable::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = roundedPos(event);
    // A click needs the pressed cell to be current still; a drag that has moved the current cell
    // elsewhere reports none.
    if (d->pressedRow == d->curRow && d->pressedCol == d->curCol)
        emit clicked(d->pressedRow, d->pressedCol, event->button(), pos);
    if (event->button() != Qt::LeftButton)
        return;
    // Press and release inside a selection without a move in between: the selection shrinks to the
    // one cell under the mouse.
    if (d->pressedOnSelection && numCols() > 0) {
        const qint64 row = fixRow(rowAt(pos.y()), pos.y());
        const qint64 col = fixCol(columnAt(pos.x()), pos.x());
        if (isSectionValid(row, col)) {
            clearSelection(true);
            replaceSelectionBy(row, col, false);
            repaintSelections(nullptr, d->currentSel);
            emit selectionChanged();
            d->pressedOnSelection = false;
        }
    }
    d->autoScrollTimer->stop();
}

void MDATable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = roundedPos(event);
    const qint64 row = rowAt(pos.y());
    const qint64 col = columnAt(pos.x());
    if (row == -1 && col == -1)
        return;
    if (const MDATableItem *it = item(row, col); it && !it->isEnabled())
        return;
    emit doubleClicked(row, col, event->button(), pos);
}

void MDATable::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // A menu opened from the keyboard has no mouse position, so it is placed at the centre of
        // the current cell.
        const QRect g = cellGeometry(d->curRow, d->curCol);
        const QPoint centre((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
        emit contextMenuRequested(d->curRow, d->curCol, viewport()->mapToGlobal(centre));
        return;
    }
    // Row or column is -1 when the click misses the cells, and receivers must expect that. The
    // current cell is not moved to the click.
    emit contextMenuRequested(rowAt(event->pos().y()), columnAt(event->pos().x()), event->globalPos());
}

void MDATable::focusInEvent(QFocusEvent *)
{
    d->menuFocus = false;
    if (d->curRow == -1 && d->curCol == -1)
        return;
    if (d->curRow >= 0 && d->curCol >= 0)
        updateCellArea(d->curRow, d->curCol);
    // Some styles draw selections differently with and without focus; for those, all selections
    // must be redrawn, not just the current cell.
    if (style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this))
        repaintSelections();
}

void MDATable::focusOutEvent(QFocusEvent *event)
{
    if (d->curRow >= 0 && d->curCol >= 0)
        updateCellArea(d->curRow, d->curCol);
    if (style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this)) {
        const QWidget *focus = QApplication::focusWidget();
        // Focus lost to a popup or the menu bar is recorded in menuFocus, and the selections are
        // not repainted for it. focusInEvent() clears the flag.
        d->menuFocus = event->reason() == Qt::PopupFocusReason || (focus && focus->inherits("QMenuBar"));
        if (!d->menuFocus)
            repaintSelections();
    }
}

void MDATable::copy()
{
    const MDATableSelection *sel = d->currentSel;
    if (!sel || !sel->isActive())
        return;
    const qint64 rows = sel->numRows();
    const qint64 cols = sel->numCols();
    if (rows <= 0 || cols <= 0)
        return;
    // Dividing avoids the product rows * cols, which could overflow 64 bits for huge ranges; the
    // check above rules out division by zero. With a limit of 10 and 3 columns, 10 / 3 = 3 rows
    // pass (9 cells) and 4 rows are refused.
    if (rows > MaxCopyCells / cols) {
        // Far too much text for the clipboard: say so rather than freeze.
        auto *box = new QMessageBox(QMessageBox::Information, tr("Copy"),
                                    tr("The selection holds more than %1 cells, too many to copy at once. "
                                       "Select a smaller part of the table.")
                                        .arg(MaxCopyCells),
                                    QMessageBox::Ok, this);
        // open() returns at once, so nothing here can delete the box afterwards; this attribute
        // makes it delete itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    QString out;
    // Walks every row and column of the range, so hidden ones are copied as well.
    for (qint64 r = sel->topRow(); r <= sel->bottomRow(); ++r) {
        for (qint64 c = sel->leftCol(); c <= sel->rightCol(); ++c) {
            if (c > sel->leftCol())
                out += QLatin1Char(',');
            out += csvField(text(r, c));
        }
        // Line breaks go between rows only: a 2 by 2 range gives two lines with no break after the
        // second.
        if (r < sel->bottomRow())
            out += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(out, QClipboard::Clipboard);
}
