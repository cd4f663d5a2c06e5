#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

// Processing units that more threads may run on than they can carry: each
// visible thread is spread evenly over the units its mask allows, and a
// unit whose share sums past one whole thread is reported.
class ThreadAffinityOversubscription : public ThreadAffinityExemplarAnalysis
{
public:
    class Comment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;
        QString comment() const override;

        // The reported units by their shown index (OS or logical).
        const CompactSet<int> &affectedProcessingUnits() const { return m_affected; }
        void addAffectedProcessingUnit(int index);

    private:
        CompactSet<int> m_affected;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                            const ThreadAffinityData &data) const override;
};
