// Cell data and selections of MDATable.

#include "mdatable.h"

#include "mdatable_p.h"

#include <QRegion>

#include <algorithm>

// Keeps the list free of blocks that lie wholly inside one other block; blocks that merely overlap
// stay side by side. With rows 0-9, columns 0-4 stored, adding rows 0-9, columns 0-9 replaces the
// old block, while adding rows 5-14, columns 0-4 keeps both.
void MDACellRegion::add(const Block &block)
{
    // An inverted block holds no cell, and the tests in Block expect ordered edges.
    if (block.bottom < block.top || block.right < block.left)
        return;
    for (const Block &b : blocks) {
        if (b.contains(block))
            return;
    }
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](const Block &b) { return block.contains(b); }),
                 blocks.end());
    blocks.push_back(block);
}

bool MDACellRegion::contains(qint64 row, qint64 col) const
{
    return std::any_of(blocks.begin(), blocks.end(), [&](const Block &b) { return b.contains(row, col); });
}

// The blocks come back as whole copies, not cut to the range, so one may reach far beyond it and a
// cell may lie in several.
std::vector<MDACellRegion::Block> MDACellRegion::within(qint64 top, qint64 left, qint64 bottom,
                                                        qint64 right) const
{
    std::vector<Block> result;
    for (const Block &b : blocks) {
        if (b.meets(top, left, bottom, right))
            result.push_back(b);
    }
    return result;
}

namespace {

// rows x columns, or a value above the dense limit when it would overflow.
qint64 cellCount(qint64 rows, qint64 cols)
{
    if (rows <= 0 || cols <= 0)
        return 0;
    // Dividing first keeps the product from overflowing, and the rounded-down quotient still gives
    // the exact limit. With a limit of 8388608 and 3 columns the quotient is 2796202: that many
    // rows make 8388606 cells and pass, one more would make 8388609 and is refused.
    if (rows > MDATablePrivate::MaxDenseCells / cols)
        return MDATablePrivate::MaxDenseCells + 1;
    return rows * cols;
}

} // namespace

MDATableItem *MDATable::item(qint64 row, qint64 col) const
{
    // The column must be checked as well as the slot: in a dense table a column past the end would
    // land on a cell of a following row.
    if (row < 0 || col < 0 || row >= numRows() || col >= numCols())
        return nullptr;
    if (d->sparseMode) {
        const auto it = d->sparse.find({row, col});
        return it == d->sparse.end() ? nullptr : it->second;
    }
    const qint64 slot = d->denseSlot(row, col);
    // The dense store is sized on the first write, so it can be shorter than the table; cells past
    // its end count as empty.
    return slot < qint64(d->dense.size()) ? d->dense[size_t(slot)] : nullptr;
}

QString MDATable::text(qint64 row, qint64 col) const
{
    const MDATableItem *i = item(row, col);
    return i ? i->text() : QString();
}

// Numbers cells row by row, as denseSlot does: with 10 columns, row 2, column 3 gives 23. The
// arithmetic is unsigned because the product may exceed 64 bits in a huge sparse table, and signed
// overflow would be undefined. Nothing is range-checked.
qint64 MDATable::indexOf(qint64 row, qint64 col) const
{
    return qint64(quint64(col) + quint64(numCols()) * quint64(row));
}

// Brings the dense store to rows x columns. A table too large for a dense
// store is switched to sparse mode instead; returns false then.
static bool ensureDenseStore(MDATablePrivate *d, qint64 rows, qint64 cols)
{
    // Only the mode is settled here and nothing is allocated; after true the caller still has to
    // call resizeData.
    if (d->sparseMode)
        return false;
    const qint64 cells = cellCount(rows, cols);
    if (cells > MDATablePrivate::MaxDenseCells) {
        qWarning("MDATable: %lld x %lld cells do not fit a dense table; switching to sparse mode",
                 static_cast<long long>(rows), static_cast<long long>(cols));
        d->sparseMode = true;
        return false;
    }
    return true;
}

// True when a dense table's store has not yet the size of rows x columns
// (it is brought there lazily, on the first write).
static bool denseStoreOutOfSize(MDATablePrivate *d, qint64 rows, qint64 cols)
{
    // The order of the tests matters: ensureDenseStore has bounded the cell count before rows *
    // cols is computed. It may also turn the table sparse, so callers must read sparseMode after
    // this call, not before.
    return !d->sparseMode && ensureDenseStore(d, rows, cols) && qint64(d->dense.size()) != rows * cols;
}

// The table takes ownership of the item, even when the cell lies outside: the item is freed then,
// and the caller must not use the pointer again. A null item changes nothing and leaves the cell's
// old item in place; clearCell is the way to empty a cell.
void MDATable::setItem(qint64 row, qint64 col, MDATableItem *item)
{
    if (!item)
        return;
    if (denseStoreOutOfSize(d.get(), numRows(), numCols()))
        resizeData(numRows() * numCols());
    if (row < 0 || col < 0 || row >= numRows() || col >= numCols()) {
        qWarning("MDATable::setItem: cell (%lld, %lld) lies outside the table", static_cast<long long>(row),
                 static_cast<long long>(col));
        delete item;
        return;
    }
    // An item a table already holds (this one or another) moves: it leaves
    // its old cell instead of being freed there (or held twice).
    if (MDATable *holder = item->itemTable; holder && holder->item(item->row(), item->col()) == item)
        holder->takeItem(item);
    // This has to follow the takeItem above. An item set again into its own cell has already left
    // it by now, so only a different occupant is freed.
    clearCell(row, col);
    if (d->sparseMode)
        d->sparse[{row, col}] = item;
    else
        d->dense[size_t(d->denseSlot(row, col))] = item;
    // The item's own row and column must agree with its slot: takeItem finds the cell through
    // them, and rebuildAfterCountChange keeps only dense items for which they match.
    item->setRow(row);
    item->setCol(col);
    item->itemTable = this;
    updateCellArea(row, col);
    // This width only grows while items come and go; clearData and clear set it back to 0.
    d->widestItemWidth = std::max(d->widestItemWidth, item->sizeHint().width());
}

void MDATable::clearCell(qint64 row, qint64 col)
{
    if (denseStoreOutOfSize(d.get(), numRows(), numCols()))
        resizeData(numRows() * numCols());
    if (row < 0 || col < 0 || row >= numRows() || col >= numCols())
        return;
    // The area is measured before the item goes, and its repaint is requested once the store no
    // longer points to the freed item.
    const QRect geometry = cellGeometry(row, col);
    if (d->sparseMode) {
        const auto it = d->sparse.find({row, col});
        if (it != d->sparse.end()) {
            delete it->second;
            d->sparse.erase(it);
        }
    } else {
        const qint64 slot = d->denseSlot(row, col);
        if (slot < qint64(d->dense.size())) {
            delete d->dense[size_t(slot)];
            d->dense[size_t(slot)] = nullptr;
        }
    }
    repaintCellArea(geometry);
}

// Detaches the item without freeing it, so ownership passes to the caller. A cell is emptied only
// if it really holds this very item; an outdated position therefore cannot evict another item.
void MDATable::takeItem(MDATableItem *item)
{
    if (!item)
        return;
    const qint64 row = item->row();
    const qint64 col = item->col();
    const QRect geometry = cellGeometry(row, col);
    if (d->sparseMode) {
        const auto it = d->sparse.find({row, col});
        // The range test is needed for the dense store alone, where a bad column aliases another
        // cell: with 10 columns, row 0, column 12 would be slot 12, which is row 1, column 2. A
        // map look-up simply finds nothing.
        if (it != d->sparse.end() && it->second == item)
            d->sparse.erase(it);
    } else if (row >= 0 && col >= 0 && row < numRows() && col < numCols()) {
        const qint64 slot = d->denseSlot(row, col);
        if (slot < qint64(d->dense.size()) && d->dense[size_t(slot)] == item)
            d->dense[size_t(slot)] = nullptr;
    }
    repaintCellArea(geometry);
    item->itemRow = -1;
    item->itemColumn = -1;
    item->itemTable = nullptr;
}

// Does what setting the text of the cell's item, or else setItem of a new
// item, does, with one look-up of the cell and the width found without
// shaping: filling a table of millions of cells comes through here.
void MDATable::setText(qint64 row, qint64 col, const QString &text)
{
    if (denseStoreOutOfSize(d.get(), numRows(), numCols()))
        resizeData(numRows() * numCols());
    if (row < 0 || col < 0 || row >= numRows() || col >= numCols()) {
        qWarning("MDATable::setItem: cell (%lld, %lld) lies outside the table", static_cast<long long>(row),
                 static_cast<long long>(col));
        return;
    }
    // The reference must stay valid until the new item is stored through it. Any resizing of the
    // dense vector therefore has to be done before this line; map entries stay put when others are
    // added. For a new sparse cell, sparseSlot has just made an empty entry that is filled below.
    MDATableItem *&slot = d->sparseMode ? d->sparseSlot(row, col) : d->dense[size_t(d->denseSlot(row, col))];
    if (slot) {
        slot->setText(text);
        updateCellArea(row, col);
        return;
    }
    auto *created = new MDATableItem(this, text);
    created->setRow(row);
    created->setCol(col);
    slot = created;
    updateCellArea(row, col);
    // As MDATableItem::sizeHint measures: a text of several lines by its
    // bounds in the column, one line by its advance.
    const int width = text.contains(QLatin1Char('\n')) ? created->sizeHint().width()
                                                       : d->textWidths.advance(font(), text) + 10;
    d->widestItemWidth = std::max(d->widestItemWidth, width);
}

bool MDATable::isSparse() const
{
    return d->sparseMode;
}

void MDATable::setSparse(bool sparse)
{
    // Going sparse only sets the flag: items already in the dense store stay there, and item()
    // then reads the map alone.
    if (sparse || !d->sparseMode) {
        d->sparseMode = sparse;
        return;
    }
    const qint64 cells = cellCount(numRows(), numCols());
    if (cells > MDATablePrivate::MaxDenseCells) {
        // Refused before anything is touched, so the map and its items stay as they were.
        qWarning("MDATable::setSparse: %lld x %lld cells do not fit a dense table; the table stays sparse",
                 static_cast<long long>(numRows()), static_cast<long long>(numCols()));
        return;
    }
    // The flag is cleared first because resizeData returns at once in sparse mode.
    d->sparseMode = false;
    resizeData(cells);
    for (auto &entry : d->sparse) {
        const qint64 slot = d->denseSlot(entry.first.first, entry.first.second);
        MDATableItem *&target = d->dense[size_t(slot)];
        // The dense store may still hold an item from before the table went sparse. The map's
        // entry is the newer one and wins; the old item is freed, unless both are the same object.
        if (target != entry.second)
            delete target;
        target = entry.second;
    }
    // The dense store owns the items now, so the entries are dropped without freeing them.
    d->sparse.clear();
}

// Frees the items in the slots cut off at the end, or appends empty slots. Items are not moved to
// new slots, so a changed column count, which renumbers the slots, has to go through
// rebuildAfterCountChange.
void MDATable::resizeData(qint64 len)
{
    if (d->sparseMode)
        return;
    if (len > MDATablePrivate::MaxDenseCells || len < 0) {
        qWarning("resizeData called with len %lld, beyond the dense store's %lld cells",
                 static_cast<long long>(len), static_cast<long long>(MDATablePrivate::MaxDenseCells));
        return;
    }
    const size_t n = size_t(len);
    while (d->dense.size() > n) {
        delete d->dense.back();
        d->dense.pop_back();
    }
    d->dense.resize(n, nullptr);
}

void MDATable::addValidRegion(const QRegion &region)
{
    // The region uses x for columns and y for rows. The bottom and right of a QRect are inclusive,
    // as those of a block are, so no adjustment by one is needed.
    for (const QRect &r : region)
        d->validRegion.add({r.top(), r.left(), r.bottom(), r.right()});
}

void MDATable::addValidRegion(qint64 topRow, qint64 leftCol, qint64 bottomRow, qint64 rightCol)
{
    d->validRegion.add({topRow, leftCol, bottomRow, rightCol});
}

// Tests only whether the cell exists in the table; the regions given to addValidRegion play no
// part.
bool MDATable::isSectionValid(qint64 row, qint64 col) const
{
    return row >= 0 && row < numRows() && col >= 0 && col < numCols();
}

// Sets the row count (rows true) or column count and puts dense items back into their cells, whose
// slots move when the columns change: with 4 columns, row 2, column 1 is slot 9, with 6 columns it
// is slot 13. Items are therefore collected first, under the old count, and stored again under the
// new one.
void MDATable::rebuildAfterCountChange(bool rows, qint64 count)
{
    if (count < 0)
        return;
    // Dense items keep their cells across a count change when the cells
    // still exist; sparse items are all dropped.
    std::vector<MDATableItem *> saved;
    // Both values must be read now: ensureDenseStore may set sparseMode below, and setCount
    // changes the column count.
    const bool wasSparse = d->sparseMode;
    const qint64 oldCols = numCols();
    for (size_t i = 0; i < d->dense.size(); ++i) {
        MDATableItem *it = d->dense[i];
        if (it && it->col() + oldCols * it->row() == qint64(i))
            saved.push_back(it);
    }

    MDATableHeader *header = rows ? d->leftHeader : d->topHeader;
    clearSelection(false);
    header->setCount(count);
    for (auto &entry : d->sparse)
        delete entry.second;
    d->sparse.clear();
    // Drops pointers only; the items live on in saved until they are stored again or deleted
    // below.
    d->dense.clear();
    const qint64 r = numRows();
    const qint64 c = numCols();
    if (ensureDenseStore(d.get(), r, c))
        resizeData(r * c);

    // A sparse table drops all its items, also those left in the dense
    // store from before it went sparse; a dense table that has just grown
    // too large for its store keeps them, sparsely.
    for (MDATableItem *it : saved) {
        if (wasSparse || it->row() >= r || it->col() >= c) {
            delete it;
        } else if (d->sparseMode) {
            d->sparse[{it->row(), it->col()}] = it;
        } else {
            d->dense[size_t(d->denseSlot(it->row(), it->col()))] = it;
        }
    }

    updateScrollBars();
    updateGeometries();
    viewport()->update();

    // A current cell beyond the new end moves to the last remaining row or column: with the
    // current row at 7, a cut to 4 rows makes it row 3. With no rows or columns left there is no
    // current cell.
    if (rows && d->curRow >= count) {
        if (count == 0)
            setCurrentCell(-1, -1);
        else
            setCurrentCell(count - 1, d->curCol);
    } else if (!rows && d->curCol >= count) {
        if (count == 0)
            setCurrentCell(-1, -1);
        else
            setCurrentCell(d->curRow, count - 1);
    }
    // A table that had no current cell gets its first one as soon as it has both rows and columns.
    if (d->curRow == -1 && d->curCol == -1 && numRows() > 0 && numCols() > 0)
        setCurrentCell(0, 0);
}

void MDATable::setNumRows(qint64 rows)
{
    rebuildAfterCountChange(true, rows);
}

void MDATable::setNumCols(qint64 cols)
{
    rebuildAfterCountChange(false, cols);
}

// Both stores are walked whatever the mode is, because a sparse table can still own items in its
// dense store.
void MDATablePrivate::deleteAllItems()
{
    for (auto &entry : sparse)
        delete entry.second;
    sparse.clear();
    for (MDATableItem *it : dense)
        delete it;
    dense.clear();
}

// The counts, the mode and the current cell stay. The dense store is left with no slots and gets
// its size again on the next write.
void MDATable::clearData()
{
    clearSelection(false);
    d->deleteAllItems();
    d->widestItemWidth = 0;
    d->validRegion.clear();
    viewport()->update();
}

void MDATable::clear()
{
    // Must come before resizeData, which does nothing in sparse mode.
    d->sparseMode = false;
    // clearSelection measures the selected area even when it does not repaint, so it runs while
    // the headers still have their sections.
    clearSelection(false);
    d->leftHeader->clear();
    d->topHeader->clear();
    d->deleteAllItems();
    resizeData(0);
    d->validRegion.clear();
    d->widestItemWidth = 0;
    updateScrollBars();
    updateGeometries();
    viewport()->update();
    d->curRow = d->curCol = -1;
}

int MDATable::numSelections() const
{
    return d->selections.size();
}

MDATableSelection MDATable::selection(int index) const
{
    if (index < 0 || index >= d->selections.size())
        return MDATableSelection();
    return *d->selections.at(index);
}

int MDATable::currentSelection() const
{
    return d->currentSel ? d->selections.indexOf(d->currentSel) : -1;
}

MDATableSelection MDATable::getCurrentSelection() const
{
    return d->currentSel ? *d->currentSel : MDATableSelection();
}

// Stores a copy owned by the table, makes it current and returns its index, or -1 for an inactive
// selection. Edges past the end are pulled in: in a table of 10 rows, a bottom row of 15 becomes
// 9.
int MDATable::addSelection(const MDATableSelection &s)
{
    if (!s.isActive())
        return -1;
    // Every corner is kept inside the table, the anchor too.
    auto *sel = new MDATableSelection(std::min(s.anchorRow(), numRows() - 1), std::min(s.anchorCol(), numCols() - 1),
                                      std::min(s.bottomRow(), numRows() - 1), std::min(s.rightCol(), numCols() - 1));
    d->currentSel = sel;
    d->selections.append(sel);
    repaintSelections(nullptr, sel);
    emit selectionChanged();
    return d->selections.size() - 1;
}

// Removes every selection equal to the given one. After a removal the index stays, since the next
// selection has moved into its place.
void MDATable::removeSelection(const MDATableSelection &s)
{
    for (int i = 0; i < d->selections.size();) {
        MDATableSelection *sel = d->selections.at(i);
        if (!(*sel == s)) {
            ++i;
            continue;
        }
        d->selections.removeAt(i);
        // The selection has left the list but is not freed yet, because the repaint still needs
        // its extent.
        repaintSelections(sel, nullptr);
        if (d->currentSel == sel)
            d->currentSel = nullptr;
        delete sel;
    }
    emit selectionChanged();
}

void MDATable::removeSelection(int index)
{
    if (index < 0 || index >= d->selections.size())
        return;
    MDATableSelection *sel = d->selections.takeAt(index);
    // The current selection points into the list without owning anything, so it is reset before
    // its target is freed.
    if (d->currentSel == sel)
        d->currentSel = nullptr;
    delete sel;
    viewport()->repaint();
}

void MDATable::clearSelection()
{
    clearSelection(true);
}

void MDATable::clearSelection(bool doRepaint)
{
    if (d->selections.isEmpty())
        return;
    // The area has to be measured while the selections exist; the repaint below runs at once and
    // must find the list empty already.
    const QRect area = selectionsGeometry();
    d->currentSel = nullptr;
    qDeleteAll(d->selections);
    d->selections.clear();
    if (doRepaint)
        viewport()->repaint(area);
    emit selectionChanged();
}

static qint64 limitStart(qint64 v, qint64 count)
{
    // The lower limit is applied last, so an empty table gives 0 and not -1. With 10 sections, -3
    // becomes 0 and 12 becomes 9.
    return std::max<qint64>(0, std::min(v, count - 1));
}

void MDATable::selectCells(qint64 startRow, qint64 startCol, qint64 endRow, qint64 endCol)
{
    startRow = limitStart(startRow, numRows());
    startCol = limitStart(startCol, numCols());
    // The ends are limited from above only, unlike the starts.
    endRow = std::min(endRow, numRows() - 1);
    endCol = std::min(endCol, numCols() - 1);
    addSelection(MDATableSelection(startRow, startCol, endRow, endCol));
}

// A row past the end selects the last one, so 25 in a table of 10 rows selects row 9; a negative
// row, or a table without cells, selects nothing.
void MDATable::selectRow(qint64 row)
{
    row = std::min(row, numRows() - 1);
    if (row < 0 || numCols() <= 0)
        return;
    addSelection(MDATableSelection(row, 0, row, numCols() - 1));
}

void MDATable::selectColumn(qint64 col)
{
    col = std::min(col, numCols() - 1);
    if (col < 0 || numRows() <= 0)
        return;
    addSelection(MDATableSelection(0, col, numRows() - 1, col));
}

bool MDATable::isSelected(qint64 row, qint64 col) const
{
    return isSelected(row, col, true);
}

bool MDATable::isSelected(qint64 row, qint64 col, bool includeCurrent) const
{
    for (const MDATableSelection *sel : qAsConst(d->selections)) {
        if (sel->isActive() && sel->contains(row, col))
            return true;
        // The test stands inside the loop, so the current cell counts only while the table has at
        // least one selection.
        if (includeCurrent && row == d->curRow && col == d->curCol)
            return true;
    }
    return false;
}

// With full set, a single selection must span all columns: in a table of 10 columns, one over 0-4
// and another over 5-9 do not add up to a selected row. Otherwise one selected cell is enough, or,
// while there are selections, being the current row.
bool MDATable::isRowSelected(qint64 row, bool full) const
{
    for (const MDATableSelection *sel : qAsConst(d->selections)) {
        const bool spans = sel->isActive() && row >= sel->topRow() && row <= sel->bottomRow();
        if (full) {
            if (spans && sel->leftCol() == 0 && sel->rightCol() == numCols() - 1)
                return true;
        } else if (spans || row == d->curRow) {
            return true;
        }
    }
    return false;
}

bool MDATable::isColumnSelected(qint64 col, bool full) const
{
    for (const MDATableSelection *sel : qAsConst(d->selections)) {
        const bool spans = sel->isActive() && col >= sel->leftCol() && col <= sel->rightCol();
        if (full) {
            if (spans && sel->topRow() == 0 && sel->bottomRow() == numRows() - 1)
                return true;
        } else if (spans || col == d->curCol) {
            return true;
        }
    }
    return false;
}
