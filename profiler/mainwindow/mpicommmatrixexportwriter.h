#pragma once

#include "profiler/profile/words/mpicommmatrixdataexport.h"
#include "profiler/responses/mpicommmatrixdata.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <vector>

class QTextStream;

// The MPI communication matrices of a profile as files: one row per
// (source, destination) pair that any matrix holds, with each matrix's
// bucket and its value range, as a fixed-width text table, or as two
// comma-separated files (the pairs, and the range of every bucket).
namespace MpiCommMatrixDataExport {

// Every pair of the matrices with its row, and per matrix three columns of
// one entry per row: the bucket number (index + 1, 0 where the matrix lacks
// the pair), the bucket's lower and its upper bound. Rows follow first
// appearance; the index is ordered by source, then destination.
struct CommPairTable
{
    QMap<QPair<int, int>, int> pairIndex;
    std::vector<std::vector<unsigned long long>> columns;

    static CommPairTable build(const QList<MpiCommMatrixData> &matrices);
    int pairCount() const { return pairIndex.size(); }
};

// The bounds file beside a pair file: "comm.csv" gives "comm.bounds.csv".
QString boundsFileName(const QString &pairFileName);

// A display name as a CSV field: quoted when it holds a comma, a double
// quote or a line break.
QString csvField(const QString &text);

// The text table; "No data to export." alone without matrices.
void writeText(QTextStream &out, const QList<MpiCommMatrixData> &matrices);
// The pair file and the bounds file; without matrices the pair file says
// "No data to export." and the bounds file stays empty.
void writeCsv(QTextStream &pairs, QTextStream &bounds, const QList<MpiCommMatrixData> &matrices);

} // namespace MpiCommMatrixDataExport
