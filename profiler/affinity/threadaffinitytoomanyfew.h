#pragma once

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitycomment.h"

#include <QPair>

class ThreadAffinityProcessData;

// A node that runs fewer or more processes (or threads) than one per region
// of the smallest suitable region type of its topology; information only.
class ThreadAffinityTooManyFew : public ThreadAffinityExemplarAnalysis
{
public:
    class ThreadAffinityTooManyFewComment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;

        void addSmallestRegionType(const NodeCpuTopology::NodeCpuObjectType &type)
        {
            m_smallestRegionType = type;
        }
        NodeCpuTopology::NodeCpuObjectType smallestRegionType() const
        {
            return m_smallestRegionType;
        }
        void addIdealActual(int ideal, int actual) { m_idealActual = qMakePair(ideal, actual); }
        // (ideal, actual).
        const QPair<int, int> &idealActual() const { return m_idealActual; }

    protected:
        // "core", or the type's word.
        QString regionWord() const;
        // " if possible" for a single process or thread.
        QString ifPossible() const;

    private:
        NodeCpuTopology::NodeCpuObjectType m_smallestRegionType = -1;
        QPair<int, int> m_idealActual {0, 0};
    };

    static void registerCulprit(QSharedPointer<ThreadAffinityTooManyFewComment> comment,
                                const ThreadAffinityProcessData &process,
                                const NodeCpuTopology::NodeCpuObjectType &type, int ideal,
                                int actual);
};

// One process per package, NUMA node, L3 or L2 cache or core, the deepest
// of them on the topology's first branch; caches and cores only while every
// process is single-threaded.
class ThreadAffinityTooManyFewProcess : public ThreadAffinityTooManyFew
{
public:
    class Comment : public ThreadAffinityTooManyFewComment
    {
    public:
        using ThreadAffinityTooManyFewComment::ThreadAffinityTooManyFewComment;
        QString friendlyComment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const override;
};

// One thread per core, asked only of multi-threaded processes.
class ThreadAffinityTooManyFewThread : public ThreadAffinityTooManyFew
{
public:
    class Comment : public ThreadAffinityTooManyFewComment
    {
    public:
        using ThreadAffinityTooManyFewComment::ThreadAffinityTooManyFewComment;
        QString friendlyComment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const override;
};
