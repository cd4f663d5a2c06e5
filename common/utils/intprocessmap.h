#pragma once

#include "common/utils/compactmap.h"

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

struct IntProcessMapTotals;

// Integer counts per process (threads, GPU threads, kernels), stored as runs
// of ranks. A brief (limited) map keeps at most 32 runs but still knows the
// sum of the values of the processes it only counts, so total() stays exact.
//
// Text form (XML attributes such as "processes" and "gpu-thread-counts"):
//   map   := [run ("," run)*] ["," brief] | brief
//   run   := n "=" value | a "-" b "=" value
//   brief := ["..."] "/" [">"] [count "=" valueTotal]   (count only when truncated)
// e.g. "0-3=2,5=1", "0-3=2,5=1,/", "0-3=2,5=1,.../100=230".
class IntProcessMap : public CompactMap<int, int>
{
public:
    static constexpr int NoValueTotal = std::numeric_limits<int>::min();

    IntProcessMap();
    explicit IntProcessMap(const QString &text);
    // The same from a text where it lies, such as an attribute's value in
    // the document being read, without copying it.
    explicit IntProcessMap(const QStringRef &text);
    IntProcessMap(const IntProcessMap &other);
    IntProcessMap &operator=(const IntProcessMap &other);
    ~IntProcessMap() override;

    void set(int rank, int value, bool disjoint = false);
    void set(int first, int end, int value, bool disjoint = false);
    void set(const CompactSet<int> &ranks, int value, bool disjoint = false);
    void set(const IntProcessMap &other, bool disjoint = false);

    void add(int rank, int amount);
    void add(int first, int end, int amount);
    void add(const Range<int> &range, int amount);
    void add(const CompactSet<int> &ranks, int amount);
    void add(const IntProcessMap &other);

    // valueTotal is NoValueTotal when not known.
    void setBrief(int processCount, int valueTotal, bool truncated, bool lowerBound);
    void clear() override;

    int total() const;
    int totalLowerBound() const { return total(); }
    int prefixTotal() const;
    int max() const;
    QString toString() const;

private:
    void addToHiddenValueTotal(qint64 amount);

    QSharedDataPointer<IntProcessMapTotals> t;
};

Q_DECLARE_METATYPE(IntProcessMap)
