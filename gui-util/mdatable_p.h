#pragma once

#include "mdatable.h"
#include "mdatableheader.h"
#include "mdatablewidths.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QStaticText>
#include <QTimer>

#include <map>
#include <utility>
#include <vector>

// Cells that the client declared fetched, as 64-bit rectangles of cells.
class MDACellRegion
{
public:
    struct Block
    {
        qint64 top, left, bottom, right;
        bool contains(qint64 row, qint64 col) const
        {
            return row >= top && row <= bottom && col >= left && col <= right;
        }
        bool contains(const Block &b) const
        {
            return b.top >= top && b.bottom <= bottom && b.left >= left && b.right <= right;
        }
        bool meets(qint64 t, qint64 l, qint64 b, qint64 r) const
        {
            return top <= b && bottom >= t && left <= r && right >= l;
        }
    };

    void add(const Block &block);
    bool contains(qint64 row, qint64 col) const;
    // The blocks that meet a range; painting tests its cells against these.
    std::vector<Block> within(qint64 top, qint64 left, qint64 bottom, qint64 right) const;
    void clear() { blocks.clear(); }
    bool isEmpty() const { return blocks.empty(); }

private:
    std::vector<Block> blocks;
};

// A cell text laid out once for one font. Shaping and line layout cost more
// than drawing the glyphs, and an array shows the same values again and
// again, so the table keeps the layouts of recently drawn texts.
struct MDACellText
{
    QStaticText layout;
    QFont font;
    qreal width = 0;
    qreal height = 0;
    // The text cut to the width it was last drawn in, when wider than that.
    int elidedFor = -1;
    QString elided;
};

// A cell text cut to the width, line by line, with an ellipsis at the end of
// each line that does not fit, as the toolkit's item views cut theirs. Never
// clipped at the aligned side: a right-aligned number cut at its cell's left
// edge would show its last digits, which read as another number. A line of
// which not even the ellipsis fits shows nothing.
QString elideCellText(const QFontMetricsF &metrics, const QString &text, qreal width);

class MDATablePrivate
{
public:
    using CellKey = std::pair<qint64, qint64>; // (row, column): never collides

    // Cell data.
    std::vector<MDATableItem *> dense;
    std::map<CellKey, MDATableItem *> sparse;
    bool sparseMode = false;
    MDACellRegion validRegion;
    QList<MDATableSelection *> selections;
    MDATableSelection *currentSel = nullptr;
    qint64 curRow = -1;
    qint64 curCol = -1;

    // Widget state.
    MDATableHeader *leftHeader = nullptr;
    MDATableHeader *topHeader = nullptr;
    bool showGrid = true;
    MDATable::FocusStyle focusStyle = MDATable::FollowStyle;
    int widestItemWidth = 0;
    int leftMargin = 0;
    int topMargin = 0;
    int rightMargin = 0;
    int bottomMargin = 0;
    QTimer *geometryTimer = nullptr;
    QTimer *autoScrollTimer = nullptr;
    qint64 pressedRow = -1;
    qint64 pressedCol = -1;
    bool pressedOnSelection = false;
    bool menuFocus = false;
    // Layouts of recently drawn single-line cell texts, by text.
    QCache<QString, MDACellText> cellTexts{4096};
    // While painting: the valid blocks that meet the painted cells.
    const std::vector<MDACellRegion::Block> *paintBlocks = nullptr;
    // While painting: the style's grid colour, asked once per paint.
    int paintGridHint = -1;
    bool paintGridHintValid = false;
    // Widths of the texts that setText puts in new cells.
    MDATextWidths textWidths;

    // Largest dense store: it holds one pointer per cell, empty or not, so
    // its size is bounded by bytes; larger tables are kept sparsely.
    static constexpr qint64 DenseStoreBudget = qint64(64) * 1024 * 1024;
    static constexpr qint64 MaxDenseCells = DenseStoreBudget / qint64(sizeof(MDATableItem *));

    // Shared by every table: a cell-area update is being requested, and
    // updateGeometries is running. GUI thread only.
    static bool cellUpdateInProgress;
    static bool updatingGeometries;

    // Frees the items of both stores and empties them.
    void deleteAllItems();

    qint64 denseSlot(qint64 row, qint64 col) const
    {
        return col + topHeader->count() * row;
    }

    // The sparse store's entry of a cell, made empty when missing. Tables
    // mostly fill in row order, so a cell after the last is added at the end
    // without a search.
    MDATableItem *&sparseSlot(qint64 row, qint64 col)
    {
        const CellKey key{row, col};
        if (sparse.empty() || sparse.rbegin()->first < key)
            return sparse.emplace_hint(sparse.end(), key, nullptr)->second;
        auto it = sparse.lower_bound(key);
        if (it == sparse.end() || it->first != key)
            it = sparse.emplace_hint(it, key, nullptr);
        return it->second;
    }
};
