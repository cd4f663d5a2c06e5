#include "profiler/analysis/lumdiffdata.h"

#include <algorithm>
#include <cmath>

namespace {

int slot(LumDiffProfile profile)
{
    return profile == LumDiffProfile::Baseline ? 1 : 0;
}

} // namespace

LumDiffAlignmentPoint::LumDiffAlignmentPoint(int currentSample, int baselineSample)
    : mSamples {currentSample, baselineSample}
{
}

int LumDiffAlignmentPoint::getSample(LumDiffProfile profile) const
{
    return mSamples[slot(profile)];
}

void LumDiffAlignmentPoint::setSample(LumDiffProfile profile, int sample)
{
    mSamples[slot(profile)] = sample;
}

void LumDiffAlignmentPoint::setGap(LumDiffProfile profile, qint64 lengthMs)
{
    mGapProfile = profile;
    mGapLengthMs = std::max<qint64>(0, lengthMs);
}

LumDiffData::LumDiffData(QObject *parent)
    : QObject(parent)
{
}

LumDiffData::~LumDiffData() = default;

void LumDiffData::setProfile(LumDiffProfile profile, int sampleCount, double msPerSample)
{
    Profile &p = mProfiles[slot(profile)];
    p.samples = std::max(0, sampleCount);
    p.msPerSample = std::max(0.0, msPerSample);
}

int LumDiffData::sampleCount(LumDiffProfile profile) const
{
    return profileOf(profile).samples;
}

void LumDiffData::setAlignmentPoints(const AlignmentPoints &points)
{
    mPoints.clear();
    for (const AlignmentPointPtr &point : points) {
        if (point)
            mPoints.append(point);
    }
    std::stable_sort(
        mPoints.begin(), mPoints.end(), [](const AlignmentPointPtr &a, const AlignmentPointPtr &b) {
            return a->getSample(LumDiffProfile::Current) < b->getSample(LumDiffProfile::Current);
        });
}

const LumDiffData::Profile &LumDiffData::profileOf(LumDiffProfile profile) const
{
    return mProfiles[slot(profile)];
}

bool LumDiffData::alignmentPointInSampleRange(int first, int end, LumDiffProfile profile) const
{
    if (first >= end)
        return false;
    for (const AlignmentPointPtr &point : mPoints) {
        const int sample = point->getSample(profile);
        if (sample >= first && sample < end)
            return true;
    }
    return false;
}

qint64 LumDiffData::gapsUpTo(int sample, LumDiffProfile profile,
                             const AlignmentPointPtr &upTo) const
{
    qint64 gaps = 0;
    for (const AlignmentPointPtr &point : mPoints) {
        if (point->getSample(profile) <= sample && point->gapProfile() == profile)
            gaps += point->gapLengthMs();
        if (upTo && point == upTo)
            break;
    }
    return gaps;
}

qint64 LumDiffData::displayTimeForIndex(int sample, LumDiffProfile profile,
                                        const AlignmentPointPtr &upTo) const
{
    const Profile &p = profileOf(profile);
    if (sample < 0 || p.samples == 0)
        return 0;
    return std::llround(double(sample) * p.msPerSample) + gapsUpTo(sample, profile, upTo);
}

void LumDiffData::findFirstRelevantAlignmentPoint(LumDiffProfile profile, qint64 startMs,
                                                  int firstSample,
                                                  AlignmentPoints::const_iterator &point,
                                                  qint64 &gapMs) const
{
    gapMs = 0;
    for (point = mPoints.constBegin(); point != mPoints.constEnd(); ++point) {
        const int sample = (*point)->getSample(profile);
        if (sample < firstSample || (*point)->gapProfile() != profile)
            continue;
        const qint64 time = displayTimeForIndex(sample, profile, *point);
        if (time < startMs)
            continue;
        // A range that starts inside the gap shows only its end.
        gapMs = std::min((*point)->gapLengthMs(), time - startMs + 1);
        return;
    }
}

void LumDiffData::findNextRelevantAlignmentPoint(LumDiffProfile profile,
                                                 AlignmentPoints::const_iterator &point,
                                                 qint64 &gapMs) const
{
    gapMs = 0;
    if (point == mPoints.constEnd())
        return;
    for (++point; point != mPoints.constEnd(); ++point) {
        if ((*point)->gapProfile() == profile) {
            gapMs = (*point)->gapLengthMs();
            return;
        }
    }
}

qint64 LumDiffData::getMaxDisplayTimeMs() const
{
    qint64 longest = 0;
    for (LumDiffProfile profile : {LumDiffProfile::Current, LumDiffProfile::Baseline}) {
        const Profile &p = profileOf(profile);
        if (p.samples == 0)
            continue;
        const qint64 end = std::llround(double(p.samples) * p.msPerSample)
            + gapsUpTo(p.samples - 1, profile, AlignmentPointPtr());
        longest = std::max(longest, end);
    }
    return longest;
}

int LumDiffData::indexForDisplayTime(qint64 timeMs, LumDiffProfile profile) const
{
    const Profile &p = profileOf(profile);
    if (timeMs < 0 || p.samples == 0)
        return 0;
    if (timeMs > getMaxDisplayTimeMs())
        return p.samples - 1;
    // Display times grow with the sample: the last sample starting at or
    // before the time.
    int low = 0;
    int high = p.samples - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (displayTimeForIndex(middle, profile) <= timeMs)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}
