#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

#include <QPair>
#include <QString>
#include <QVector>

class ProfilerData;

namespace gauge {

// The figures of one exemplar node of the thread-affinity analysis, with
// the number of nodes it stands for.
struct AffinityExemplarFigures
{
    int affinityWeight = 0;
    double proportionBound = 0;
    int logicalCoresWithBindings = 0;
    int logicalCores = 0;
    double threadsPerUsedLogicalCore = 0;
    double logicalCoresPerThread = 0;
    int physicalCores = 0;
};

// The thread-affinity figures of a report: node-weighted means over the
// exemplars, NaN without exemplars, and the analyser's comments.
struct ThreadAffinityFigures
{
    double boundLogicalCorePercent = 0;
    // "(16 of 32 cores utilized)"
    QString boundLogicalCoreString;
    double meanComputeThreadsPerUsedLogicalCore = 0;
    double meanLogicalCoresPerComputeThread = 0;
    double meanLogicalCoresPerPhysicalCore = 0;
    QVector<ThreadAffinityCommentPtr> comments;
};

ThreadAffinityFigures accumulateAffinityFigures(const QVector<AffinityExemplarFigures> &exemplars);

// The figures of the latest phase's snapshot; with withSection false, or
// data that is not valid, the figures of no exemplar.
ThreadAffinityFigures threadAffinityFigures(const ProfilerData &profile, bool withSection);

// The advice slots (from 1) and their texts: the comments, errors first, in
// the slots below the last, then the sentence that points to the advisor;
// nothing with fewer than two slots or no comments.
QVector<QPair<int, QString>> affinityAdvice(QVector<ThreadAffinityCommentPtr> comments,
                                            int maxNumber);

} // namespace gauge
