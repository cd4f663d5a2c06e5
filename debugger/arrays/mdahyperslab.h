#pragma once

#include <QVector>

// One box of an HDF5 hyperslab selection: a start and a count per index.
struct MDAHyperslabBox
{
    QVector<quint64> start;
    QVector<quint64> count;

    bool operator==(const MDAHyperslabBox &other) const
    {
        return start == other.start && count == other.count;
    }
};

// The boxes whose union is exactly the positions from S through T, in
// row-major order, of a dataset with the extents E: a middle box of whole
// slabs between S and T at the first index where they differ, then for each
// later index the rest of S's slab and the start of T's, then S and T
// themselves. Empty when S and T are not ordered positions of E.
QVector<MDAHyperslabBox> mdaRowMajorRunBoxes(const QVector<quint64> &s, const QVector<quint64> &t,
                                             const QVector<quint64> &extents);
// The number of positions from S through T, or 0 when they are not ordered
// positions of the extents; an HDF5 run must hold exactly that many values.
quint64 mdaRowMajorRunLength(const QVector<quint64> &s, const QVector<quint64> &t,
                             const QVector<quint64> &extents);
