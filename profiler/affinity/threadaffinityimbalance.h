#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

#include <QPair>

// One region of a topology level (its logical index, -1 while unset) and how
// many processes or threads it holds.
struct RegionValuePair
{
    int region = -1;
    int value = 0;
};

// Processes or threads spread unevenly over the packages, NUMA nodes, L3 and
// L2 caches of a node: one comment per level, naming the most and the least
// populated region of it.
class ThreadAffinityImbalance : public ThreadAffinityExemplarAnalysis
{
public:
    class ThreadAffinityImbalanceComment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;

        // (most populated, least populated); the first pair is the example.
        void addOverlap(RegionValuePair &first, RegionValuePair &second);
        const QVector<QPair<RegionValuePair, RegionValuePair>> &overlaps() const
        {
            return m_overlaps;
        }
        // The word for one region of the level, "Package", "NUMANode", ...
        void addRegionIdentifier(const QString &identifier) { m_regionIdentifier = identifier; }
        const QString &regionIdentifier() const { return m_regionIdentifier; }

    protected:
        // The example sentence, the noun chosen by each region's count.
        QString imbalanceText(QString (*noun)(bool capitalised, bool plural)) const;

    private:
        QVector<QPair<RegionValuePair, RegionValuePair>> m_overlaps;
        QString m_regionIdentifier;
    };

    // Among equal values the region met first stays.
    static void updateRegionSizes(RegionValuePair &smallest, RegionValuePair &largest, int region,
                                  int value);
};

// Processes, counted by their main thread's mask; an error unless the one
// uneven region only holds processes one per PU, packed at one end.
class ThreadAffinityProcessImbalance : public ThreadAffinityImbalance
{
public:
    class Comment : public ThreadAffinityImbalanceComment
    {
    public:
        using ThreadAffinityImbalanceComment::ThreadAffinityImbalanceComment;
        QString comment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const override;
};

// Threads, counted by their own masks; a warning. Regions without threads
// take no part in the minimum.
class ThreadAffinityThreadImbalance : public ThreadAffinityImbalance
{
public:
    class Comment : public ThreadAffinityImbalanceComment
    {
    public:
        using ThreadAffinityImbalanceComment::ThreadAffinityImbalanceComment;
        QString comment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const override;
};
