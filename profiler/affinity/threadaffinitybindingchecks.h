#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

// Threads whose mask allows every processing unit of the node: nobody
// bound them.
class ThreadAffinityNoBindingsSet : public ThreadAffinityExemplarAnalysis
{
public:
    class Comment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                            const ThreadAffinityData &data) const override;
};

// Threads bound to some but not all logical cores of an SMT core, which
// share that physical core with whatever runs on the siblings.
class ThreadAffinityBoundToLogicalCores : public ThreadAffinityExemplarAnalysis
{
public:
    class Comment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                            const ThreadAffinityData &data) const override;
};
