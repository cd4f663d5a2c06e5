#pragma once

#include "profiler/affinity/affinitymask.h"
#include "profiler/affinity/threadaffinitycomment.h"

#include <array>

// Processing units that more threads may run on than they can carry: each
// visible thread is spread evenly over the units its mask allows, and a
// unit whose share sums past one whole thread is reported.
class ThreadAffinityOversubscription : public ThreadAffinityExemplarAnalysis
{
public:
    // The threads' shares per logical PU, summed in single precision.
    using PuLoad = std::array<float, AffinityMask::Bits>;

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
