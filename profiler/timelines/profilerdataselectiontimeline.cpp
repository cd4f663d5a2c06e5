#include "profiler/timelines/profilerdataselection.h"

#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselectionmodels.h"

#include <cmath>

// The display time line: both profiles at their own pace on one axis in
// milliseconds, with the gaps of the alignment points between. Every call
// here that names a sample asks the comparison data, which also serves a
// single profile (its own time line).

namespace {

double msPerSample(const ProfilerData *profile)
{
    if (!profile || profile->numSamples() == 0)
        return 0;
    return double(profile->getSampledRuntimeMs()) / profile->numSamples();
}

} // namespace

void ProfilerDataSelection::resetLumDiffData()
{
    auto data = std::make_unique<LumDiffData>();
    data->setProfile(LumDiffProfile::Current, sideSampleCount(LumDiffProfile::Current),
                     msPerSample(mCurrentProfile.data()));
    data->setProfile(LumDiffProfile::Baseline, sideSampleCount(LumDiffProfile::Baseline),
                     msPerSample(mBaselineProfile.data()));
    mLumDiffData = std::move(data);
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
    qint64 start
        = mLumDiffData->displayTimeForIndex(mCurrentModels->startIndex(), LumDiffProfile::Current);
    if (mBaselineProfile) {
        start = std::min(start,
                         mLumDiffData->displayTimeForIndex(mBaselineModels->startIndex(),
                                                           LumDiffProfile::Baseline));
    }
    return start;
}

qint64 ProfilerDataSelection::selectionEndTimeMs() const
{
    qint64 end = mLumDiffData->displayTimeForIndex(mCurrentModels->endIndex() + 1,
                                                   LumDiffProfile::Current);
    if (mBaselineProfile) {
        end = std::max(end,
                       mLumDiffData->displayTimeForIndex(mBaselineModels->endIndex() + 1,
                                                         LumDiffProfile::Baseline));
    }
    return end - 1;
}

void ProfilerDataSelection::recalculateLumDiffFactorsForCurrentProfile()
{
    const qint64 start = selectionStartTimeMs();
    const qint64 end = selectionEndTimeMs();
    if (start < 0 || end < 0)
        return;
    const double span = double(end - start + 1);
    mPerMillisecond = 1.0 / span;
    mGlyphScalingFactor = 1.0;
    mGapScalingFactor = 1.0;
    if (mCurrentProfile && mBaselineProfile) {
        const int first = mCurrentModels->startIndex();
        const int last = mCurrentModels->endIndex();
        const qint64 currentEnd
            = mLumDiffData->displayTimeForIndex(last + 1, LumDiffProfile::Current);
        if (end >= currentEnd)
            mGlyphScalingFactor = 1.0 - double(end - currentEnd + 1) / span;
        // The gaps inside the current side's selection: its display span
        // less the span of its own samples.
        const double perSample = msPerSample(mCurrentProfile.data());
        const qint64 ownSpan
            = std::llround(double(last + 1) * perSample) - std::llround(double(first) * perSample);
        const qint64 displaySpan = currentEnd - start;
        const qint64 gaps = std::max<qint64>(0, displaySpan - ownSpan);
        // A current side that covers no display time has no gaps to scale
        // by: the factor stays 1 rather than 0/0.
        if (displaySpan > 0)
            mGapScalingFactor = double(displaySpan - gaps) / double(displaySpan);
    }
    emit alignmentPointsChangedForPSVs(mLumDiffData.get(), start, end, mGlyphScalingFactor,
                                       mGapScalingFactor, mPerMillisecond);
}

void ProfilerDataSelection::setAbsoluteCursorTimeMs(qint64 timeMs)
{
    mAbsoluteCursorTimeMs = timeMs;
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
    if (sample < 0 || sample >= sideSampleCount(profile))
        return;
    // The other side's sample at the same display time pairs with it.
    const LumDiffProfile other
        = profile == LumDiffProfile::Baseline ? LumDiffProfile::Current : LumDiffProfile::Baseline;
    const int otherSample = mLumDiffData->indexForDisplayTime(
        mLumDiffData->displayTimeForIndex(sample, profile), other);
    const int current = profile == LumDiffProfile::Baseline ? otherSample : sample;
    const int baseline = profile == LumDiffProfile::Baseline ? sample : otherSample;
    LumDiffData::AlignmentPoints points
        = mLumDiffData->getAllAlignmentPointsSortedByCurrentSample();
    points.append(LumDiffData::AlignmentPointPtr::create(current, baseline));
    mLumDiffData->setAlignmentPoints(points);
    alignmentChanged();
}

void ProfilerDataSelection::updateAlignmentPoint(int oldSample, int newSample,
                                                 LumDiffProfile profile)
{
    const LumDiffData::AlignmentPoints points
        = mLumDiffData->getAllAlignmentPointsSortedByCurrentSample();
    for (const LumDiffData::AlignmentPointPtr &point : points) {
        if (point->getSample(profile) == oldSample) {
            const LumDiffData::AlignmentPointPtr held = point;
            held->setSample(profile, newSample);
            alignmentChanged();
            return;
        }
    }
}

void ProfilerDataSelection::updateAlignmentPointFinished(int, LumDiffProfile)
{
    // The dragged point takes its place in the order again; a copy, as the
    // comparison empties its own list before it takes the new one.
    const LumDiffData::AlignmentPoints points
        = mLumDiffData->getAllAlignmentPointsSortedByCurrentSample();
    mLumDiffData->setAlignmentPoints(points);
    alignmentChanged();
}

void ProfilerDataSelection::deleteAlignmentPoint(int sample, LumDiffProfile profile)
{
    LumDiffData::AlignmentPoints points
        = mLumDiffData->getAllAlignmentPointsSortedByCurrentSample();
    for (int i = 0; i < points.size(); ++i) {
        if (points.at(i)->getSample(profile) == sample) {
            points.removeAt(i);
            break;
        }
    }
    mLumDiffData->setAlignmentPoints(points);
    alignmentChanged();
}

void ProfilerDataSelection::deleteAllAlignmentPoints()
{
    mLumDiffData->setAlignmentPoints({});
    alignmentChanged();
}
