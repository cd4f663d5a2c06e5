#pragma once

#include "common/protocol/typesafeindex.h"
#include "profiler/affinity/threadaffinitycomment.h"

#include <QPair>

// Processes of one node whose threads may run on the same processing units.
class ThreadAffinityOverlappingProcessMasks : public ThreadAffinityExemplarAnalysis
{
public:
    class Comment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;
        QString friendlyComment() const override;

        // Pids of two overlapping processes, the smaller first, and their
        // ranks in the same order; the first pair is the example shown.
        const QVector<QPair<int, int>> &overlapsProcesses() const { return m_overlapsProcesses; }
        const QVector<QPair<int, int>> &overlapsRanks() const { return m_overlapsRanks; }
        void addOverlapProcesses(int first, int second);
        void addOverlapRanks(int first, int second);

    private:
        QVector<QPair<int, int>> m_overlapsProcesses;
        QVector<QPair<int, int>> m_overlapsRanks;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                            const ThreadAffinityData &data) const override;
};

// Threads of one process whose masks overlap, sorted into three findings:
// two compute threads (an error), a monitor thread and another (a warning),
// and threads sharing one SMT core (a warning). Comments come in that order.
class ThreadAffinityOverlappingThreadMasks : public ThreadAffinityExemplarAnalysis
{
public:
    using ThreadId = TypesafeIndex<ThreadUniqueIdTag>;

    class Comment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;

        // Ids of two overlapping threads, the smaller first.
        const QVector<QPair<ThreadId, ThreadId>> &overlaps() const { return m_overlaps; }
        void addOverlap(ThreadId first, ThreadId second);

    private:
        QVector<QPair<ThreadId, ThreadId>> m_overlaps;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                            const ThreadAffinityData &data) const override;
};
