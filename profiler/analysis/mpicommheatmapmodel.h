#pragma once

#include "profiler/analysis/gridheatmapmodel.h"
#include "profiler/responses/mpicommmatrixdata.h"

#include <QString>

// The internal names of the three matrices a profile holds; time values are
// nanoseconds.
inline const QString MPI_COMM_MATRIX_NUM_CALLS = QStringLiteral("mpi_comm_num_calls");
inline const QString MPI_COMM_MATRIX_BYTES_TRANSFERRED = QStringLiteral("mpi_comm_bytes");
inline const QString MPI_COMM_MATRIX_TIME = QStringLiteral("mpi_comm_time");
// The widest range text the matrix windows make room for.
inline const QString MPI_COMM_MATRIX_MAX_RANGE_STRING_FORMAT = QStringLiteral("XXX.XX UU-YYY.YY UU");

// One communication matrix as a heat-map grid of N ranks: row the
// destination rank, column the source rank, a cell bucket + 1 for a pair
// that communicated and 0 for one that did not.
class MpiCommHeatmapModel : public GridHeatmapModel<unsigned char>
{
public:
    MpiCommHeatmapModel(int numRanks, const MpiCommMatrixData &matrix, QObject *parent = nullptr);

    // Display: bucket + 1, invalid for no communication; Qt::UserRole the
    // source rank (the column), Qt::UserRole + 1 the destination rank (the
    // row), also for an empty cell.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int numRanks() const { return rowCount(); }
    MpiCommMatrixData commMatrixData() const { return mMatrix; }
    const MpiCommMatrixData &matrix() const { return mMatrix; }

    // A value of this matrix's kind as a short text with its unit.
    QString convertToSIUnits(quint64 value) const;
    // The text of a bucket's bounds: one value when both read alike, else
    // "lo-hi"; sets *single to say which.
    QString bucketRangeText(int bucket, bool *single = nullptr) const;

private:
    MpiCommMatrixData mMatrix;
};
