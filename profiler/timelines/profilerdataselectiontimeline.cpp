/*
 * Turns the selected sample ranges of one or two profiles into times on the shared display axis,
 * and derives from them the factors by which views scale glyphs and gaps. LumDiffData maps samples
 * to times; the selection's start and end are the outermost times of the sides present. An
 * alignment edit changes that object and then goes through alignmentChanged, which recomputes the
 * factors before it tells the views. The factors depend on the models' current indices as well as
 * on the points, so a change of either calls for a recalculation.
 */
#include "profiler/timelines/profilerdataselection.h"

#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselectionmodels.h"

#include <algorithm>

// The display time line: both profiles at their own pace on one axis in
// milliseconds, with the gaps of the alignment points between. Every call
// here that names a sample asks the comparison data, which also serves a
// single profile (its own time line).

void ProfilerDataSelection::resetLumDiffData()
{
    const ProfilerData *current = mCurrentProfile.data();
    const ProfilerData *baseline = mBaselineProfile.data();
    // Builds a new object and destroys the old one, so a pointer to the comparison data from an
    // earlier signal no longer holds. A missing side counts as a run of 0 ms.
    mLumDiffData = std::make_unique<LumDiffData>(
        sideSampleCount(LumDiffProfile::Current), sideSampleCount(LumDiffProfile::Baseline),
        current ? qint64(current->getSampledRuntimeMs()) : 0,
        baseline ? qint64(baseline->getSampledRuntimeMs()) : 0);
}

int ProfilerDataSelection::msCurrentSampleDuration() const
{
    return mCurrentProfile ? int(mCurrentProfile->averageSampleDurationMs()) : 0;
}

int ProfilerDataSelection::msBaselineSampleDuration() const
{
    return mBaselineProfile ? int(mBaselineProfile->averageSampleDurationMs()) : 0;
}

int ProfilerDataSelection::numGlobalSamples() const
{
    return sideSampleCount(LumDiffProfile::Current);
}

qint64 ProfilerDataSelection::selectionStartTimeMs() const
{
    qint64 start = mLumDiffData->displayTimeForCurrentSample(mCurrentModels->startIndex());
    if (mBaselineProfile) {
        start = std::min(start,
                         mLumDiffData->displayTimeForBaselineSample(mBaselineModels->startIndex()));
    }
    return start;
}

qint64 ProfilerDataSelection::selectionEndTimeMs() const
{
    // The time of the sample after the last one is where the last one ends; taking 1 off makes the
    // result inclusive. Eight samples over 800 ms give 800 - 1 = 799, and an end time of 0 gives
    // -1.
    qint64 end = mLumDiffData->displayTimeForCurrentSample(mCurrentModels->endIndex() + 1);
    if (mBaselineProfile) {
        end = std::max(end,
                       mLumDiffData->displayTimeForBaselineSample(mBaselineModels->endIndex() + 1));
    }
    return end - 1;
}

void ProfilerDataSelection::recalculateLumDiffFactorsForCurrentProfile()
{
    const qint64 start = selectionStartTimeMs();
    const qint64 end = selectionEndTimeMs();
    // Without a valid range, such as an end of -1, the previous factors stay and no signal goes
    // out.
    if (start < 0 || end < 0)
        return;
    const double span = double(end - start + 1);
    mPerMillisecond = 1.0 / span;
    mGlyphScalingFactor = 1.0;
    mGapScalingFactor = 1.0;
    if (mCurrentProfile && mBaselineProfile) {
        const int first = mCurrentModels->startIndex();
        const int last = mCurrentModels->endIndex();
        const qint64 currentEnd = mLumDiffData->displayTimeForCurrentSample(last + 1);
        // The share of the span that the current side reaches. A current run of 500 ms beside a
        // baseline of 1000 ms has end 999 and currentEnd 500, so 1 - 500 / 1000 = 0.5. If the
        // current side reaches furthest, currentEnd is end + 1 and the factor stays 1.
        if (end >= currentEnd)
            mGlyphScalingFactor = 1.0 - double(end - currentEnd + 1) / span;
        const qint64 gaps
            = mLumDiffData->gapSizeForProfile(LumDiffProfile::Current, first, last, start);
        const qint64 covered = currentEnd - start;
        // A current side that covers no display time has no gaps to scale
        // by: the factor stays 1 rather than 0/0.
        if (covered > 0)
            mGapScalingFactor = double(covered - gaps) / double(covered);
    }
    emit alignmentPointsChangedForPSVs(mLumDiffData.get(), start, end, mGlyphScalingFactor,
                                       mGapScalingFactor, mPerMillisecond);
}

void ProfilerDataSelection::setAbsoluteCursorTimeMs(qint64 timeMs)
{
    mAbsoluteCursorTimeMs = timeMs;
    // Any negative time means no cursor and goes out as -1, on the relative signal too.
    if (timeMs < 0) {
        emit absoluteCursorTimeChangedMs(-1);
        emit currentRelativeCursorTimeChangedMs(-1);
        return;
    }
    emit absoluteCursorTimeChangedMs(timeMs);
    emit currentRelativeCursorTimeChangedMs(timeMs - selectionStartTimeMs());
}

void ProfilerDataSelection::refreshLumDiffData()
{
    recalculateLumDiffFactorsForCurrentProfile();
}

void ProfilerDataSelection::alignmentChanged()
{
    recalculateLumDiffFactorsForCurrentProfile();
    if (mCurrentProfile && mBaselineProfile)
        emit alignmentPointsChanged(mLumDiffData.get());
}

void ProfilerDataSelection::addAlignmentPoint(int sample, LumDiffProfile profile)
{
    mLumDiffData->addAlignmentPoint(sample, profile);
    alignmentChanged();
}

void ProfilerDataSelection::updateAlignmentPoint(int oldSample, int newSample,
                                                 LumDiffProfile profile)
{
    // The point is found by the sample it had before the move, so this has to come before
    // setSample.
    const int index = mLumDiffData->alignmentPointSelectedIndex(oldSample, profile);
    if (index < 0)
        return;
    // Held while it changes, whatever the lists do meanwhile.
    const LumDiffData::AlignmentPointPtr point
        = mLumDiffData->getAllAlignmentPointsSortedByUserSelection().at(index);
    point->setSample(newSample, profile);
    mLumDiffData->updateAlignmentPointSelectedIndex(index, 0);
    alignmentChanged();
}

void ProfilerDataSelection::updateAlignmentPointFinished(int sample, LumDiffProfile profile)
{
    mLumDiffData->alignmentPointMoved(sample, profile);
    alignmentChanged();
}

void ProfilerDataSelection::deleteAlignmentPoint(int sample, LumDiffProfile profile)
{
    mLumDiffData->removeAlignmentPoint(sample, profile);
    alignmentChanged();
}

void ProfilerDataSelection::deleteAllAlignmentPoints()
{
    mLumDiffData->removeAllAlignmentPoints();
    alignmentChanged();
}

void ProfilerDataSelection::undoLastAlignmentPointAlteration()
{
    mLumDiffData->undoLastAlignmentPointAlteration();
    alignmentChanged();
}

void ProfilerDataSelection::redoLastAlignmentPointAlteration()
{
    mLumDiffData->redoLastAlignmentPointAlteration();
    alignmentChanged();
}
