#pragma once

#include <QAbstractTableModel>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <vector>

// A square or oblong grid of small values (one T a cell) for the heat-map
// view: cells that were never written read 0. Each row keeps runs of
// neighbouring written cells, so a dense grid costs a byte a cell and a
// sparse one only its written cells. Cell (row, column) stands at the
// linear index row * columns + column, held in 64 bits: grids of more than
// 46,340 rows pass the range of an int.
template<typename T> class GridHeatmapModel : public QAbstractTableModel
{
public:
    GridHeatmapModel(quint32 rows, quint32 columns, T maxValue, QObject *parent = nullptr)
        : QAbstractTableModel(parent)
        , mRows(rows)
        , mColumns(columns)
        , mMaxValue(maxValue)
        , mCells(rows)
    {
    }

    // A cell has no children, so that views and testers see a flat table.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(std::min<quint32>(mRows, INT_MAX));
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(std::min<quint32>(mColumns, INT_MAX));
    }
    quint32 rows() const { return mRows; }
    quint32 columns() const { return mColumns; }
    T maxValue() const { return mMaxValue; }

    // The stored value, clamped to the largest a cell can report; 0 for a
    // cell never written or outside the grid.
    T value(quint32 row, quint32 column) const
    {
        if (row >= mRows || column >= mColumns)
            return T(0);
        const Row &cells = mCells[row];
        auto run = std::upper_bound(cells.runs.begin(), cells.runs.end(), column,
                                    [](quint32 c, const Run &r) { return c < r.column; });
        if (run == cells.runs.begin())
            return T(0);
        --run;
        const quint32 end = run + 1 == cells.runs.end() ? quint32(cells.values.size())
                                                          : (run + 1)->offset;
        const quint32 length = end - run->offset;
        if (column - run->column >= length)
            return T(0);
        return std::min(cells.values[run->offset + (column - run->column)], mMaxValue);
    }
    T valueAt(quint64 linear) const
    {
        return mColumns == 0 ? T(0) : value(quint32(linear / mColumns), quint32(linear % mColumns));
    }

    // The cell, made 0 when missing. Writes in ascending column order per
    // row cost a constant step; others shift the row's later cells. The
    // caller keeps the index inside the grid.
    T &findOrInsert(quint64 linear)
    {
        return findOrInsert(quint32(linear / mColumns), quint32(linear % mColumns));
    }
    T &findOrInsert(quint32 row, quint32 column)
    {
        Row &cells = mCells[row];
        // Builds write each row in ascending columns: the end of its last
        // run, kept in the row, answers them without reading the runs.
        if (!cells.runs.empty()) {
            if (column + 1 == cells.end)
                return cells.values.back();
            if (column == cells.end) {
                ++cells.end;
                cells.values.push_back(T(0));
                return cells.values.back();
            }
            if (column > cells.end) {
                cells.runs.push_back({column, quint32(cells.values.size())});
                cells.end = column + 1;
                cells.values.push_back(T(0));
                return cells.values.back();
            }
            return insertInside(cells, column);
        }
        cells.runs.push_back({column, 0});
        cells.end = column + 1;
        cells.values.push_back(T(0));
        return cells.values.back();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const T v = value(quint32(index.row()), quint32(index.column()));
        return v == T(0) ? QVariant() : QVariant(int(v));
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole)
            return section;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Calls f(row, column, value) for every stored cell whose value is not
    // 0, in ascending linear index, the values clamped as by value().
    template<typename F> void forEachCell(F f) const { forEachCellIn(0, mRows, 0, mColumns, f); }
    // The same over the rows [firstRow, endRow) and columns [firstColumn, endColumn).
    template<typename F>
    void forEachCellIn(quint32 firstRow, quint32 endRow, quint32 firstColumn, quint32 endColumn,
                       F f) const
    {
        endRow = std::min(endRow, mRows);
        endColumn = std::min(endColumn, mColumns);
        for (quint32 row = firstRow; row < endRow; ++row) {
            const Row &cells = mCells[row];
            const size_t runCount = cells.runs.size();
            for (size_t r = 0; r < runCount; ++r) {
                const Run &run = cells.runs[r];
                const quint32 end = r + 1 < runCount ? cells.runs[r + 1].offset
                                                     : quint32(cells.values.size());
                const quint32 length = end - run.offset;
                if (run.column >= endColumn)
                    break;
                if (run.column + length <= firstColumn)
                    continue;
                const quint32 from = std::max(run.column, firstColumn);
                const quint32 to = std::min(run.column + length, endColumn);
                for (quint32 column = from; column < to; ++column) {
                    const T v = cells.values[run.offset + (column - run.column)];
                    if (v != T(0))
                        f(row, column, std::min(v, mMaxValue));
                }
            }
        }
    }

    // Bytes held by the cells, for the benchmarks.
    size_t cellBytes() const
    {
        size_t bytes = mCells.capacity() * sizeof(Row);
        for (const Row &row : mCells)
            bytes += row.runs.capacity() * sizeof(Run) + row.values.capacity() * sizeof(T);
        return bytes;
    }

protected:
    // Room for a row's cells and runs, made once before a build writes them.
    void reserveRow(quint32 row, size_t cells, size_t runs)
    {
        if (row < mRows) {
            mCells[row].values.reserve(cells);
            mCells[row].runs.reserve(runs);
        }
    }

private:
    struct Run
    {
        quint32 column;
        quint32 offset; // into the row's values
    };
    struct Row
    {
        std::vector<Run> runs;
        std::vector<T> values;
        quint32 end = 0; // one past the last run's last column
    };

    T &insertInside(Row &cells, quint32 column)
    {
        auto run = std::upper_bound(cells.runs.begin(), cells.runs.end(), column,
                                    [](quint32 c, const Run &r) { return c < r.column; });
        const auto runEnd = [&](typename std::vector<Run>::iterator it) {
            return it + 1 == cells.runs.end() ? quint32(cells.values.size()) : (it + 1)->offset;
        };
        if (run != cells.runs.begin()) {
            auto before = run - 1;
            const quint32 length = runEnd(before) - before->offset;
            if (column - before->column < length)
                return cells.values[before->offset + (column - before->column)];
            if (column - before->column == length) {
                // Grows the run before by one; the later runs shift.
                const quint32 at = before->offset + length;
                cells.values.insert(cells.values.begin() + at, T(0));
                for (auto it = run; it != cells.runs.end(); ++it)
                    ++it->offset;
                return cells.values[at];
            }
        }
        const quint32 at = run == cells.runs.end() ? quint32(cells.values.size()) : run->offset;
        cells.values.insert(cells.values.begin() + at, T(0));
        auto inserted = cells.runs.insert(run, Run {column, at});
        for (auto it = inserted + 1; it != cells.runs.end(); ++it)
            ++it->offset;
        return cells.values[at];
    }

    quint32 mRows;
    quint32 mColumns;
    T mMaxValue;
    std::vector<Row> mCells;
};
