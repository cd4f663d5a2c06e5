// The sparse data table of the array viewer's controller: its shape, the
// cells still to fetch, and the answers that fill it.
#include "debugger/arrays/mdarrayactor.h"

#include "debugger/arrays/arrayexpressioneditoractor.h"

#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "gui-util/mdatable.h"

#include <QFontMetrics>
#include <QMessageBox>

#include <algorithm>

namespace {

// The table's coordinates are ints of pixels: the largest extent a
// scrolled table can have.
constexpr quint32 largestExtent = 2147450879u;

quint32 twoLeadingDigits(quint32 count)
{
    if (count < 101)
        return count;
    quint32 scale = 1;
    while (count / scale >= 100)
        scale *= 10;
    return count / scale * scale;
}

// 30 dimensions of large extents overflow 64 bits; the table refuses any
// total that large anyway.
quint64 saturatingProduct(quint64 a, quint64 b)
{
    if (a != 0 && b > ~quint64(0) / a)
        return ~quint64(0);
    return a * b;
}

} // namespace

MDArrayActor::TableLimits MDArrayActor::largestTableCounts(int fontHeight, int valueWidth)
{
    const quint32 h = quint32(std::max(fontHeight, 14));
    const quint32 w = quint32(std::max(valueWidth, 24));
    TableLimits limits;
    limits.rows = twoLeadingDigits(largestExtent / (h + 6));
    limits.columns = twoLeadingDigits(largestExtent / (w + 6));
    return limits;
}

quint64 MDArrayActor::distributedRankSpan(const ArrayExpression &expression)
{
    quint32 span = 1;
    for (int i = 0; i < expression.getDimensionCount(); ++i) {
        if (expression.isDistributedDim(i)
            && (expression.getAxis(i) == 0 || expression.getAxis(i) == 1))
            span *= quint32(expression.getDimensionLength(i));
    }
    return span;
}

void MDArrayActor::updateTotals()
{
    mRowTotal = 1;
    mColumnTotal = 1;
    mRowDimensionCount = 0;
    mColumnDimensionCount = 0;
    const ArrayExpression &expression = mCurrentExpression;
    for (int i = 0; i < expression.getDimensionCount(); ++i) {
        // A reversed or empty range holds no element.
        const quint64 length = quint64(std::max(expression.getDimensionLength(i), 0));
        if (expression.getAxis(i) == 0) {
            mRowTotal = saturatingProduct(mRowTotal, length);
            ++mRowDimensionCount;
        } else if (expression.getAxis(i) == 1) {
            mColumnTotal = saturatingProduct(mColumnTotal, length);
            ++mColumnDimensionCount;
        }
    }
}

bool MDArrayActor::checkTableDisplayable()
{
    const QFontMetrics metrics(mTable->font());
    const TableLimits limits =
        largestTableCounts(metrics.height(), metrics.horizontalAdvance(QStringLiteral("999999W")));
    if (mRowTotal <= limits.rows && mColumnTotal <= limits.columns)
        return true;
    QMessageBox::warning(
        mViewer, tr("Table Too Big"),
        tr("The table is too big to view all at once. Try reducing the size of the "
           "dimensions.\nIf you have specified a filter there is no problem so long as the "
           "number of filtered rows and columns are below the limits below.\nMax. visible rows "
           "supported: %1\nMax. visible columns supported: %2")
            .arg(limits.rows)
            .arg(limits.columns),
        QMessageBox::Ok);
    return false;
}

bool MDArrayActor::prepareTableFor(const ArrayExpression &expression)
{
    mPendingExpression.reset();
    mPopulated = false;
    mTable->clear();
    if (!takeExpression(expression))
        return false;
    prepareDataTable();
    return true;
}

bool MDArrayActor::takeExpression(const ArrayExpression &expression)
{
    mCurrentExpression = expression;
    updateTotals();
    if (checkTableDisplayable())
        return true;
    mRowTotal = 0;
    mColumnTotal = 0;
    mDirty = QRegion();
    return false;
}

void MDArrayActor::prepareDataTable()
{
    mTable->setLeftHeaderLines(mRowDimensionCount);
    mTable->setTopHeaderLines(mColumnDimensionCount);
    mTable->setSparse(true);
    mTable->setNumRows(qint64(mRowTotal));
    mTable->setNumCols(qint64(mColumnTotal));
    mTable->setFocus();
    mDirty = QRegion(0, 0, int(mColumnTotal), int(mRowTotal));
    const ArrayExpression &expression = mCurrentExpression;
    const bool columnMajor = expression.isColumnMajor();
    int row = 0;
    int column = 0;
    for (int i = 0; i < expression.getDimensionCount(); ++i) {
        if (expression.getAxis(i) == 0) {
            const int line = columnMajor ? row : mRowDimensionCount - 1 - row;
            mTable->setLeftHeaderLineNameAndBounds(line, expression.getReplacee(i),
                                                   expression.getZmin(i), expression.getZmax(i));
            ++row;
        } else if (expression.getAxis(i) == 1) {
            const int line = columnMajor ? column : mColumnDimensionCount - 1 - column;
            mTable->setTopHeaderLineNameAndBounds(line, expression.getReplacee(i),
                                                  expression.getZmin(i), expression.getZmax(i));
            ++column;
        }
    }
    mVisibleRows.clear();
    mVisibleColumns.clear();
}

void MDArrayActor::populateTable(ArrayResponse *response)
{
    if (!response || response->isEmpty())
        return;
    if (mPendingExpression) {
        // The first answer brings the bounds the debugger evaluated, and
        // with them the table's shape.
        mCurrentExpression = *mPendingExpression;
        if (mCurrentExpression.requiresDebuggerEvaluation())
            mCurrentExpression.loadEvaluatedBounds(*response);
        updateTotals();
        if (!checkTableDisplayable())
            return;
        prepareDataTable();
        mPendingExpression.reset();
    }
    if (mRowTotal == 0 || mColumnTotal == 0)
        return;
    const bool filtered = !mFilter.isEmpty();
    mTable->setUpdatesEnabled(false);
    if (mExpressionActor)
        mExpressionActor->setColumnMajor(response->isZColumnMajor());
    const QList<ArrayBlock> blocks = response->blocks();
    for (const ArrayBlock &block : blocks) {
        const QVector<unsigned long long> from = block.fromSubscript();
        const QVector<unsigned long long> to = block.toSubscript();
        const int indexCount = from.size();
        if (indexCount == 0 || to.size() != indexCount)
            continue;
        // Each run walks the block's box like an odometer from its start;
        // once it has gone round the whole box the rest of a run that is
        // too long is dropped instead of overwriting its first cells.
        quint64 boxSize = 1;
        for (int i = 0; i < indexCount; ++i) {
            if (to[i] < from[i]) {
                boxSize = 0;
                break;
            }
            const quint64 extent = to[i] - from[i] + 1;
            boxSize = extent != 0 && boxSize <= ~quint64(0) / extent ? boxSize * extent
                                                                      : ~quint64(0);
        }
        if (boxSize == 0)
            continue;
        const QList<ArrayElements> runs = block.elements();
        for (const ArrayElements &run : runs) {
            QVector<unsigned long long> cursor = run.startSubscript();
            if (cursor.size() != indexCount)
                continue;
            const bool columnMajor = run.isColumnMajor();
            const QStringList values = run.toStringList();
            quint64 written = 0;
            for (const QString &value : values) {
                if (written++ >= boxSize)
                    break;
                const quint64 row = cursor[0];
                const quint64 column = indexCount > 1 ? cursor[1] : 0;
                if (row < mRowTotal && column < mColumnTotal && !(filtered && value.isEmpty()))
                    mTable->setText(qint64(row), qint64(column), value);
                for (int step = 0; step < indexCount; ++step) {
                    const int i = columnMajor ? step : indexCount - 1 - step;
                    if (cursor[i] < to[i] && cursor[i] >= from[i]) {
                        ++cursor[i];
                        break;
                    }
                    cursor[i] = from[i];
                }
            }
        }
    }

    QVector<unsigned long long> from = response->boundingBoxFrom();
    QVector<unsigned long long> to = response->boundingBoxTo();
    while (from.size() < 2)
        from.append(0);
    while (to.size() < 2)
        to.append(0);
    to[0] = std::min<unsigned long long>(to[0], mRowTotal - 1);
    to[1] = std::min<unsigned long long>(to[1], mColumnTotal - 1);
    if (from[0] <= to[0] && from[1] <= to[1]) {
        emit newData(int(from[0]), int(from[1]), int(to[0]), int(to[1]));
        const QRect arrived{int(from[1]), int(from[0]), int(to[1] - from[1] + 1),
                            int(to[0] - from[0] + 1)};
        if (mDirty.intersects(arrived))
            mFilledDirtyCell = true;
        mDirty -= arrived;
        mTable->addValidRegion(QRegion(arrived));
        if (filtered) {
            const QVector<CompactSet<int>> visible = response->visible();
            if (visible.size() > 0)
                mVisibleRows.unite(visible.at(0));
            mTable->hideRows(qint64(from[0]), qint64(to[0]));
            for (const Range<int> &range : mVisibleRows)
                mTable->showRows(range.first, range.end - 1);
            if (visible.size() > 1)
                mVisibleColumns.unite(visible.at(1));
            mTable->hideColumns(qint64(from[1]), qint64(to[1]));
            for (const Range<int> &range : mVisibleColumns)
                mTable->showColumns(range.first, range.end - 1);
        }
    }
    mTable->adjustColumnWidth();
    mTable->setUpdatesEnabled(true);
    mTable->update();
    mPopulated = true;
    if (mViewer)
        mViewer->setDataComplete(true);
}

QString MDArrayActor::data(int row, int column) const
{
    return mTable->text(row, column);
}

bool MDArrayActor::isRegionDirty(int top, int left, int bottom, int right) const
{
    if (bottom < top || right < left)
        return false;
    return mDirty.intersects(QRect(left, top, right - left + 1, bottom - top + 1));
}
