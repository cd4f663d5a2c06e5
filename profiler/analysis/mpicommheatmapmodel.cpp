/*
 * Expands a communication matrix, stored per source rank and bucket as ranges of destination
 * ranks, into grid cells, and words its values for display. The constructor does all the filling
 * in two passes over the same ranges: the first counts the cells of each row to reserve room, the
 * second writes them. Afterwards the model is only read; bucketRangeText builds on
 * convertToSIUnits, which picks the unit by the matrix's internal name.
 */
#include "profiler/analysis/mpicommheatmapmodel.h"

#include "common/widgets/autodisplayfactor.h"
#include "common/widgets/humanbytes.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Cells are single bytes holding bucket + 1, so the top value equals the number of buckets: 12
// buckets give cells from 1 to 12. The clamp keeps the cast from wrapping.
unsigned char bucketMaximum(const MpiCommMatrixData &matrix)
{
    return (unsigned char)std::clamp(matrix.numBuckets(), 0, 255);
}

} // namespace

// The base class is built before mMatrix, so its arguments must come from the matrix parameter. A
// negative rank count makes an empty grid.
MpiCommHeatmapModel::MpiCommHeatmapModel(int numRanks, const MpiCommMatrixData &matrix,
                                         QObject *parent)
    : GridHeatmapModel<unsigned char>(quint32(std::max(0, numRanks)),
                                      quint32(std::max(0, numRanks)), bucketMaximum(matrix),
                                      parent)
    , mMatrix(matrix)
{
    const qint64 ranks = std::max(0, numRanks);
    beginResetModel();
    // How many cells each row takes at most (a pair listed in several
    // buckets counts each time), so that every row is allocated once.
    std::vector<qint32> rowCells(size_t(ranks) + 1, 0);
    for (auto line = mMatrix.lines().cbegin(); line != mMatrix.lines().cend(); ++line) {
        if (line.key() < 0 || line.key() >= ranks)
            continue;
        for (auto bucket = line.value().cbegin(); bucket != line.value().cend(); ++bucket) {
            for (const Range<int> &destinations : bucket.value()) {
                const qint64 first = std::max<qint64>(destinations.first, 0);
                const qint64 end = std::min<qint64>(destinations.end, ranks);
                if (first < end) {
                    // Marks only where a range begins and ends; the running sum below turns the
                    // marks into counts per row. With 4 ranks, the ranges 1 to 3 and 2 to 4, ends
                    // excluded, give 0, 1, 2 and 1 cells for rows 0 to 3. An end may equal the
                    // number of ranks, hence the one extra element.
                    ++rowCells[size_t(first)];
                    --rowCells[size_t(end)];
                }
            }
        }
    }
    qint64 cells = 0;
    for (qint64 row = 0; row < ranks; ++row) {
        cells += rowCells[size_t(row)];
        if (cells > 0)
            reserveRow(quint32(row), size_t(cells), size_t(std::min<qint64>(cells, 16)));
    }
    rowCells = {};
    for (auto line = mMatrix.lines().cbegin(); line != mMatrix.lines().cend(); ++line) {
        const int source = line.key();
        // Ranks outside the run's ranks are no cell of the grid.
        if (source < 0 || source >= ranks)
            continue;
        for (auto bucket = line.value().cbegin(); bucket != line.value().cend(); ++bucket) {
            // One is added because 0 means no communication, so bucket 0 must give a cell of 1.
            const int add = int(bucket.key()) + 1;
            for (const Range<int> &destinations : bucket.value()) {
                const qint64 first = std::max<qint64>(destinations.first, 0);
                const qint64 end = std::min<qint64>(destinations.end, ranks);
                for (qint64 destination = first; destination < end; ++destination) {
                    // The destination is the row and the source the column; swapping them would
                    // transpose the grid and no longer match the counts reserved above.
                    unsigned char &cell = findOrInsert(quint32(destination), quint32(source));
                    // A pair listed in several buckets adds up; past a byte
                    // it stays at the top instead of wrapping to a small one.
                    cell = (unsigned char)std::min(int(cell) + add, 255);
                }
            }
        }
    }
    endResetModel();
}

QVariant MpiCommHeatmapModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Roles not listed here yield an invalid value and are not passed on to the base class.
    switch (role) {
    case Qt::DisplayRole:
        return GridHeatmapModel<unsigned char>::data(index, role);
    case Qt::UserRole:
        return index.column();
    case Qt::UserRole + 1:
        return index.row();
    default:
        return QVariant();
    }
}

QString MpiCommHeatmapModel::convertToSIUnits(quint64 value) const
{
    const QString &name = mMatrix.internalName();
    if (name == MPI_COMM_MATRIX_BYTES_TRANSFERRED)
        return humanBytes(value).remove(QLatin1Char(' '));
    const bool time = name == MPI_COMM_MATRIX_TIME;
    // From one millisecond up the time formatter takes over, fed with milliseconds: 2500000 ns
    // goes in as 2.5. Shorter times are turned into seconds below, so 2500 ns becomes 0.0000025 s
    // before a prefix is chosen.
    if (time && value >= 1000000ull)
        return formatTimeForDisplayMode(1, 2, double(value) / 1000000.0);
    double x = double(value);
    QString unit;
    if (time) {
        x = double(value) / 1000000000.0;
        unit = QStringLiteral("s");
    }
    QString prefixed;
    double factor = 1;
    AutoDisplayFactor::getUnitsAndDisplayFactor(unit, SampleValue(x), prefixed, factor, true);
    // Without a unit or a usable factor the whole number is shown as it is.
    if (prefixed.isEmpty() || !(factor > 0))
        return QString::number(value);
    return QString::number(x / factor, 'f', 2) + prefixed.simplified();
}

QString MpiCommHeatmapModel::bucketRangeText(int bucket, bool *single) const
{
    const auto b = (unsigned char)std::clamp(bucket, 0, 255);
    const QString lo = convertToSIUnits(mMatrix.bucketLowerBound(b));
    const QString hi = convertToSIUnits(mMatrix.bucketUpperBound(b));
    // The texts are compared, not the bounds: two different bounds that round to the same text
    // show as one value.
    if (single)
        *single = lo == hi;
    if (lo == hi)
        return lo;
    return QCoreApplication::translate("MpiCommMatrixDialog", "%1-%2").arg(lo, hi);
}
