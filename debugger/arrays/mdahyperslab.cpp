/*
 * Turns a run of consecutive row-major positions, given by its first and last subscripts, into the
 * boxes an HDF5 selection needs. Both public functions refuse bad input the same way, since
 * mdaRowMajorRunBoxes() relies on mdaRowMajorRunLength() for its checks.
 */
#include "debugger/arrays/mdahyperslab.h"

namespace {

bool inside(const QVector<quint64> &position, const QVector<quint64> &extents)
{
    // A rank mismatch counts as outside, which lets the other functions index all vectors by one
    // rank.
    if (position.size() != extents.size() || extents.isEmpty())
        return false;
    for (int i = 0; i < position.size(); ++i) {
        if (position[i] >= extents[i])
            return false;
    }
    return true;
}

// The row-major offset; false on overflow.
bool offsetOf(const QVector<quint64> &position, const QVector<quint64> &extents, quint64 &offset)
{
    offset = 0;
    for (int i = 0; i < position.size(); ++i) {
        // The limit is rearranged so that the test itself cannot overflow. For extents 3, 4, 5 the
        // position 1, 2, 3 gives 1, then 1 * 4 + 2 = 6, then 6 * 5 + 3 = 33.
        if (extents[i] != 0 && offset > (~quint64(0) - position[i]) / extents[i])
            return false;
        offset = offset * extents[i] + position[i];
    }
    return true;
}

// Indices before `index` stay at one fixed value, `index` covers a range and the later ones run
// over their full extent.
MDAHyperslabBox box(const QVector<quint64> &fixed, int index, quint64 from, quint64 count,
                    const QVector<quint64> &extents)
{
    MDAHyperslabBox made;
    const int rank = extents.size();
    made.start.resize(rank);
    made.count.resize(rank);
    for (int j = 0; j < rank; ++j) {
        if (j < index) {
            made.start[j] = fixed[j];
            made.count[j] = 1;
        } else if (j == index) {
            made.start[j] = from;
            made.count[j] = count;
        } else {
            made.start[j] = 0;
            made.count[j] = extents[j];
        }
    }
    return made;
}

MDAHyperslabBox single(const QVector<quint64> &position)
{
    return MDAHyperslabBox{position, QVector<quint64>(position.size(), 1)};
}

} // namespace

quint64 mdaRowMajorRunLength(const QVector<quint64> &s, const QVector<quint64> &t,
                             const QVector<quint64> &extents)
{
    quint64 first = 0;
    quint64 last = 0;
    if (!inside(s, extents) || !inside(t, extents) || !offsetOf(s, extents, first)
        || !offsetOf(t, extents, last) || last < first)
        return 0;
    return last - first + 1;
}

// For extents 4, 5 the run from 0,3 to 2,1 has 9 positions: row 1 gives 5, the rest of row 0 gives
// 1, the start of row 2 gives 1, and the two ends give 2.
QVector<MDAHyperslabBox> mdaRowMajorRunBoxes(const QVector<quint64> &s, const QVector<quint64> &t,
                                             const QVector<quint64> &extents)
{
    QVector<MDAHyperslabBox> boxes;
    if (mdaRowMajorRunLength(s, t, extents) == 0)
        return boxes;
    const int rank = extents.size();
    int first = 0;
    while (first < rank && s[first] == t[first])
        ++first;
    if (first == rank) {
        boxes.append(single(s));
        return boxes;
    }
    // The run is ordered, so t is larger at this index and the subtraction cannot wrap.
    // Neighbouring slabs have nothing between them and get no box.
    if (t[first] > s[first] + 1)
        boxes.append(box(s, first, s[first] + 1, t[first] - s[first] - 1, extents));
    for (int i = first + 1; i < rank; ++i) {
        if (s[i] + 1 < extents[i])
            boxes.append(box(s, i, s[i] + 1, extents[i] - s[i] - 1, extents));
        if (t[i] > 0)
            boxes.append(box(t, i, 0, t[i], extents));
    }
    boxes.append(single(s));
    boxes.append(single(t));
    return boxes;
}
