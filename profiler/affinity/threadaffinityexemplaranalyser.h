#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

#include <QSharedPointer>
#include <QVector>

// The ten affinity checks over one exemplar node, always in one order; their
// comments come back in that order, unsorted, as each check returned them.
class ThreadAffinityExemplarAnalyser
{
public:
    ThreadAffinityExemplarAnalyser();

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const;

private:
    QVector<QSharedPointer<ThreadAffinityExemplarAnalysis>> m_checks;
};
