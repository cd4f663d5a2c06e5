/*
 * Places the samples of two profiles, current and baseline, on one shared time axis and keeps the
 * alignment points that tie a sample of one to a sample of the other. Between two points each
 * profile runs at its own average rate; the slower one sets the width, and the other gets a gap
 * just before the next point. Changes to the points feed a cached list of segments, which the
 * conversions between samples and display time search. The points are held in two lists, one in
 * the user's order and one by current sample, and both must contain the same points. Edits are
 * also recorded in a linear history for undo and redo.
 */
#include "profiler/analysis/lumdiffdata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Index into the two-element arrays: 0 for current, 1 for baseline. Several loops cast 0 and 1
// back to LumDiffProfile, so the enum values must match these.
int slot(LumDiffProfile profile)
{
    return profile == LumDiffProfile::Baseline ? 1 : 0;
}

LumDiffProfile other(LumDiffProfile profile)
{
    return profile == LumDiffProfile::Baseline ? LumDiffProfile::Current
                                               : LumDiffProfile::Baseline;
}

// Nearest, halves to even (the default rounding mode); what does not fit
// an int64 is held at its ends, and NaN is 0.
qint64 roundedMs(double value)
{
    if (std::isnan(value))
        return 0;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(value);
    // Converting a double that is out of range to an integer is undefined, so the limit sits a
    // little below 2^63, about 9.22e18.
    if (r >= 9.2e18)
        return LLONG_MAX;
    if (r <= -9.2e18)
        return LLONG_MIN;
    return qint64(r);
}

// Cuts towards zero, so 2.7 gives 2 and -2.7 gives -2. Values outside the range of int are held at
// its ends, and NaN gives 0, because a plain cast of these would be undefined.
int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= double(INT_MAX))
        return INT_MAX;
    if (t <= double(INT_MIN))
        return INT_MIN;
    return int(t);
}

} // namespace

LumDiffAlignmentPoint::LumDiffAlignmentPoint(int currentSample, int baselineSample)
    : mCurrentSample(currentSample)
    , mBaselineSample(baselineSample)
{
}

int LumDiffAlignmentPoint::getSample(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineSample : mCurrentSample;
}

void LumDiffAlignmentPoint::setSample(int sample, LumDiffProfile profile)
{
    if (profile == LumDiffProfile::Baseline)
        mBaselineSample = sample;
    else
        mCurrentSample = sample;
}

// Keeps the two samples as numbers beside the shared point. The point may be moved later, while
// the numbers stay as they were when the entry was made, and undo and redo rely on that.
LumDiffTransaction::LumDiffTransaction(Type type, int currentSample, int baselineSample,
                                       const QSharedPointer<LumDiffAlignmentPoint> &point)
    : mCurrentSample(currentSample)
    , mBaselineSample(baselineSample)
    , mTransactionType(type)
    , mAlignmentPoint(point)
{
}

LumDiffData::LumDiffData(QObject *parent)
    : QObject(parent)
{
}

LumDiffData::LumDiffData(int currentSampleCount, int baselineSampleCount, qint64 currentTimeMs,
                         qint64 baselineTimeMs, QObject *parent)
    : QObject(parent)
    , mMaxCurrentTimeMs(currentTimeMs)
    , mMaxBaselineTimeMs(baselineTimeMs)
    , mCurrentSampleCount(currentSampleCount)
    , mBaselineSampleCount(baselineSampleCount)
{
    recalculateMaxDisplayTime();
}

LumDiffData::~LumDiffData() = default;

qint64 LumDiffData::getMaxDisplayTimeWithoutAlignmentPointsMs() const
{
    return std::max(mMaxCurrentTimeMs, mMaxBaselineTimeMs);
}

qint64 LumDiffData::getMaxDisplayTimeForProfileMs(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mMaxBaselineTimeMs : mMaxCurrentTimeMs;
}

int LumDiffData::getSampleCountForProfile(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineSampleCount : mCurrentSampleCount;
}

qint64 LumDiffData::durationOf(LumDiffProfile profile) const
{
    return getMaxDisplayTimeForProfileMs(profile);
}

// Converts a distance in samples to milliseconds at the profile's average rate: 50 of 100 samples
// over 1000 ms give 500. The distance may be negative. A profile without samples or duration gives
// 0, which also covers the -1 values left by reset().
double LumDiffData::stretch(double sampleDifference, LumDiffProfile profile) const
{
    const int count = getSampleCountForProfile(profile);
    const qint64 duration = durationOf(profile);
    if (count <= 0 || duration <= 0)
        return 0;
    return sampleDifference * double(duration) / double(count);
}

// Builds one segment per point, in the order of current samples. Example: 100 current samples over
// 1000 ms, 100 baseline samples over 2000 ms and one point pairing 50 with 40. The stretches are
// 500 and 800 ms, so the segment ends at 800 and the current profile has a gap from 500 to 800.
void LumDiffData::rebuildSegments()
{
    mSegments.clear();
    mSegments.reserve(size_t(mAlignmentPointsByCurrentSample.size()));
    mSortedSamples[0].clear();
    mSortedSamples[1].clear();
    int previous[2] = {0, 0};
    int prefixMax[2] = {INT_MIN, INT_MIN};
    double end = 0;
    for (const AlignmentPointPtr &point : qAsConst(mAlignmentPointsByCurrentSample)) {
        Segment s;
        for (int p = 0; p < 2; ++p) {
            const LumDiffProfile profile = LumDiffProfile(p);
            s.samples[p] = point->getSample(profile);
            // Points are ordered by current sample, so their baseline samples may go down from one
            // point to the next. The running maximum never does, which is what makes a binary
            // search possible for either profile.
            prefixMax[p] = std::max(prefixMax[p], s.samples[p]);
            s.prefixMax[p] = prefixMax[p];
            s.stretch[p] = stretch(double(s.samples[p]) - double(previous[p]), profile);
            previous[p] = s.samples[p];
            mSortedSamples[p].push_back(s.samples[p]);
        }
        // The larger stretch counts, so that both profiles reach the point at the same display
        // time.
        end += std::max(s.stretch[0], s.stretch[1]);
        s.end = end;
        mSegments.push_back(s);
    }
    // The walk above does not guarantee ascending samples for each profile, and
    // alignmentPointInSampleRange() needs them sorted.
    std::sort(mSortedSamples[0].begin(), mSortedSamples[0].end());
    std::sort(mSortedSamples[1].begin(), mSortedSamples[1].end());
}

// The time conversions read the cached segments, so a change to the points shows in them only
// after this has run. A sample count used as an index stands for the end of the last sample. In
// the example of rebuildSegments() current ends at 800 + 500 = 1300 and baseline at 800 + 1200 =
// 2000, so the maximum is 2000.
void LumDiffData::recalculateMaxDisplayTime()
{
    rebuildSegments();
    mMaxDisplayTimeMs = std::max(displayTimeForCurrentSample(mCurrentSampleCount),
                                 displayTimeForBaselineSample(mBaselineSampleCount));
}

// Takes the end of the last segment passed and adds the stretch from that point to the index. A
// stopPosition of 0 or more leaves out the points from that position on, which gives the time
// before their gaps; -1 sets no stop. In the example of rebuildSegments() current sample 49 is at
// 490 ms and sample 50 at 800, but at 500 when the walk stops at position 0.
qint64 LumDiffData::displayTimeStoppingAt(int index, LumDiffProfile profile,
                                          int stopPosition) const
{
    if (index < 0 || getSampleCountForProfile(profile) < 1)
        return 0;
    const int p = slot(profile);
    // The first point whose sample exceeds the index is the first whose
    // running largest sample does.
    auto first = std::upper_bound(mSegments.begin(), mSegments.end(), index,
                                  [p](int value, const Segment &s) { return value < s.prefixMax[p]; });
    // k is the number of points passed. A point on the index itself counts as passed, since its
    // gap lies before its sample.
    int k = int(first - mSegments.begin());
    if (stopPosition >= 0)
        k = std::min(k, stopPosition);
    const double sum = k > 0 ? mSegments[size_t(k - 1)].end : 0.0;
    const int previous = k > 0 ? mSegments[size_t(k - 1)].samples[p] : 0;
    return roundedMs(stretch(double(index) - double(previous), profile) + sum);
}

// Compares pointers, not samples. A null or unlisted point gives -1, which displayTimeStoppingAt()
// takes as no stop.
int LumDiffData::positionInCurrentOrder(const AlignmentPointPtr &point) const
{
    if (!point)
        return -1;
    return mAlignmentPointsByCurrentSample.indexOf(point);
}

qint64 LumDiffData::displayTimeForIndex(int index, LumDiffProfile profile,
                                        const AlignmentPointPtr &stopAt) const
{
    return displayTimeStoppingAt(index, profile, positionInCurrentOrder(stopAt));
}

qint64 LumDiffData::displayTimeForCurrentSample(int index, const AlignmentPointPtr &stopAt) const
{
    return displayTimeForIndex(index, LumDiffProfile::Current, stopAt);
}

qint64 LumDiffData::displayTimeForBaselineSample(int index, const AlignmentPointPtr &stopAt) const
{
    return displayTimeForIndex(index, LumDiffProfile::Baseline, stopAt);
}

// The reverse of the display time for a sample: finds the segment that holds the time, then counts
// samples from the point before it. Negative times give sample 0 and times past the maximum give
// the last sample.
int LumDiffData::indexForDisplayTime(qint64 timeMs, LumDiffProfile profile) const
{
    if (timeMs < 0)
        return 0;
    const int n = getSampleCountForProfile(profile);
    if (n <= 0)
        return 0;
    if (timeMs > mMaxDisplayTimeMs)
        return n - 1;
    const int p = slot(profile);
    const double t = double(timeMs);
    // A time equal to a segment's end belongs to the next segment, because the point's sample
    // starts exactly there.
    auto in = std::upper_bound(mSegments.begin(), mSegments.end(), t,
                               [](double value, const Segment &s) { return value < s.end; });
    const int i = int(in - mSegments.begin());
    const double offset = i > 0 ? mSegments[size_t(i - 1)].end : 0.0;
    if (in != mSegments.end()) {
        // Inside this profile's gap before the point: the point's sample.
        const double own = offset + in->stretch[p];
        const double theirs = offset + in->stretch[1 - p];
        if (own <= t && t <= theirs)
            return in->samples[p];
    }
    const int previous = i > 0 ? mSegments[size_t(i - 1)].samples[p] : 0;
    const qint64 duration = durationOf(profile);
    const double step = duration > 0 ? (t - offset) * double(n) / double(duration) : 0.0;
    // Truncation picks the sample that is running at that time, but it can fall one short because
    // display times are rounded. With 3 samples over 10 ms, sample 1 is shown at 3 ms, while 3 * 3
    // / 10 = 0.9 truncates to 0; the check of the next sample below corrects it to 1.
    int idx = truncatedInt(double(previous) + std::trunc(step));
    if (idx >= n)
        idx = n - 1;
    // Display times are rounded: a time that is exactly the next sample's
    // belongs to it.
    if (idx != n - 1 && displayTimeStoppingAt(idx + 1, profile, -1) == timeMs)
        ++idx;
    return std::max(0, idx);
}

int LumDiffData::currentSampleIndexAtDisplayTime(qint64 timeMs) const
{
    return indexForDisplayTime(timeMs, LumDiffProfile::Current);
}

int LumDiffData::baselineSampleIndexAtDisplayTime(qint64 timeMs) const
{
    return indexForDisplayTime(timeMs, LumDiffProfile::Baseline);
}

// The sample count is one past the last index, so this is where the last sample ends and not where
// it starts.
qint64 LumDiffData::endTimeForLastSample(LumDiffProfile profile) const
{
    return displayTimeForIndex(getSampleCountForProfile(profile), profile);
}

qint64 LumDiffData::timeForSampleWithoutAlignment(int index, LumDiffProfile profile) const
{
    return roundedMs(stretch(double(index), profile));
}

qint64 LumDiffData::timeForCurrentSampleWithoutAlignment(int index) const
{
    return timeForSampleWithoutAlignment(index, LumDiffProfile::Current);
}

qint64 LumDiffData::timeForBaselineSampleWithoutAlignment(int index) const
{
    return timeForSampleWithoutAlignment(index, LumDiffProfile::Baseline);
}

// Uses only its arguments, so it works for any pair of count and duration.
// samplesForTimeWithoutAlignment() goes the other way and truncates: with 100 samples over 1000
// ms, 455 ms gives 45.
double LumDiffData::timeForSamplesWithoutAlignment(int samples, int sampleCount, qint64 durationMs)
{
    if (sampleCount <= 0)
        return 0;
    return double(samples) * double(durationMs) / double(sampleCount);
}

int LumDiffData::samplesForTimeWithoutAlignment(double timeMs, int sampleCount, qint64 durationMs)
{
    if (durationMs == 0)
        return 0;
    return truncatedInt(double(sampleCount) * timeMs / double(durationMs));
}

// Works out when each profile would reach the point by its own samples alone. The one that arrives
// first has the gap, and the difference is its size: arrivals at 500 for current and 800 for
// baseline give current a gap of 300 ms. The position must be a valid index into the segments.
QPair<LumDiffProfile, qint64> LumDiffData::gapAt(int position) const
{
    const Segment &q = mSegments[size_t(position)];
    qint64 ends[2];
    for (int p = 0; p < 2; ++p) {
        const LumDiffProfile profile = LumDiffProfile(p);
        // The first point has none before it, so its distance is measured from sample 0.
        if (position == 0) {
            ends[p] = roundedMs(stretch(double(q.samples[p]), profile));
            continue;
        }
        const int previous = mSegments[size_t(position - 1)].samples[p];
        // Two points sharing a sample: the walk must not pass the later one.
        if (q.samples[p] == previous)
            ends[p] = displayTimeStoppingAt(previous, profile, position);
        else
            ends[p] = displayTimeStoppingAt(previous, profile, -1)
                + roundedMs(stretch(double(q.samples[p]) - double(previous), profile));
    }
    const qint64 ce = ends[0];
    const qint64 be = ends[1];
    // Equal arrivals are reported as a baseline gap of 0, so callers have to look at the size as
    // well as the profile.
    if (be <= ce)
        return qMakePair(LumDiffProfile::Baseline, ce - be);
    return qMakePair(LumDiffProfile::Current, be - ce);
}

// A null or unlisted point gives the same answer as a point without a gap.
QPair<LumDiffProfile, qint64> LumDiffData::alignmentPointGapSize(const AlignmentPointPtr &point) const
{
    const int position = positionInCurrentOrder(point);
    if (position < 0)
        return qMakePair(LumDiffProfile::Baseline, qint64(0));
    return gapAt(position);
}

// Adds up this profile's gaps before the points from fromSample to toSample, both included. Gaps
// that belong to the other profile are skipped.
qint64 LumDiffData::gapSizeForProfile(LumDiffProfile profile, int fromSample, int toSample,
                                      qint64 startTimeMs) const
{
    qint64 sum = 0;
    const int p = slot(profile);
    for (size_t i = 0; i < mSegments.size(); ++i) {
        const int s = mSegments[i].samples[p];
        if (s < fromSample)
            continue;
        if (s > toSample)
            break;
        const QPair<LumDiffProfile, qint64> gap = gapAt(int(i));
        if (slot(gap.first) != p)
            continue;
        // A gap ends at its point's display time, so only the part from startTimeMs on counts. For
        // a gap of 300 ms before a point at 800 and a start at 700, min(300, 800 - 700 + 1) gives
        // 101.
        sum += std::min(gap.second, displayTimeStoppingAt(s, profile, -1) - startTimeMs + 1);
    }
    return sum;
}

// Finds the first point at or after both the start time and fromSample that has a gap in this
// profile. If there is none, point is the end iterator and gapMs is 0. The iterator is valid only
// until the list of points changes.
void LumDiffData::findFirstRelevantAlignmentPoint(LumDiffProfile profile, qint64 startTimeMs,
                                                  int fromSample,
                                                  AlignmentPoints::const_iterator &point,
                                                  qint64 &gapMs) const
{
    gapMs = 0;
    const int p = slot(profile);
    point = mAlignmentPointsByCurrentSample.constBegin();
    for (int i = 0; point != mAlignmentPointsByCurrentSample.constEnd(); ++point, ++i) {
        // Segment i belongs to point i of the list, so the index and the iterator must advance
        // together.
        const int s = mSegments[size_t(i)].samples[p];
        if (s < fromSample)
            continue;
        const qint64 time = displayTimeStoppingAt(s, profile, -1);
        if (time < startTimeMs)
            continue;
        const QPair<LumDiffProfile, qint64> gap = gapAt(i);
        if (slot(gap.first) != p)
            continue;
        // A range that starts inside the gap shows only its end.
        gapMs = std::min(gap.second, time - startTimeMs + 1);
        return;
    }
}

// Continues from a point found by findFirstRelevantAlignmentPoint() and gives the gap in full,
// since a later gap is not cut by the start of the range. At the end of the list point is the end
// iterator and gapMs is 0, which ends a caller's loop.
void LumDiffData::findNextRelevantAlignmentPoint(LumDiffProfile profile,
                                                 AlignmentPoints::const_iterator &point,
                                                 qint64 &gapMs) const
{
    gapMs = 0;
    const auto end = mAlignmentPointsByCurrentSample.constEnd();
    if (point == end)
        return;
    int i = int(point - mAlignmentPointsByCurrentSample.constBegin());
    for (++point, ++i; point != end; ++point, ++i) {
        const QPair<LumDiffProfile, qint64> gap = gapAt(i);
        if (slot(gap.first) == slot(profile)) {
            gapMs = gap.second;
            return;
        }
    }
}

// New points go to the front of the user's list, so when several points share the sample the one
// nearest the front is found, which is the newest unless the list was reordered. Returns -1 if
// there is none.
int LumDiffData::firstUserIndexWithSample(int sample, LumDiffProfile profile) const
{
    for (int i = 0; i < mAlignmentPointsByUserSelection.size(); ++i) {
        if (mAlignmentPointsByUserSelection.at(i)->getSample(profile) == sample)
            return i;
    }
    return -1;
}

int LumDiffData::alignmentPointSelectedIndex(int sample, LumDiffProfile profile) const
{
    return firstUserIndexWithSample(sample, profile);
}

int LumDiffData::alignmentPointSelectedIndex(int current, int baseline) const
{
    for (int i = 0; i < mAlignmentPointsByUserSelection.size(); ++i) {
        if (mAlignmentPointsByUserSelection.at(i)->hasValues(current, baseline))
            return i;
    }
    return -1;
}

bool LumDiffData::alignmentPointExists(int sample, LumDiffProfile profile) const
{
    return alignmentPointSelectedIndex(sample, profile) >= 0;
}

bool LumDiffData::alignmentPointExists(int current, int baseline) const
{
    return alignmentPointSelectedIndex(current, baseline) >= 0;
}

// The range includes from but not to: a point at 50 is inside 50 to 51 and outside 40 to 50. An
// empty or reversed range contains nothing.
bool LumDiffData::alignmentPointInSampleRange(int from, int to, LumDiffProfile profile) const
{
    if (from >= to)
        return false;
    const std::vector<int> &samples = mSortedSamples[slot(profile)];
    const auto it = std::lower_bound(samples.begin(), samples.end(), from);
    return it != samples.end() && *it < to;
}

// Gives the sample of the neighbouring point on one side, in the order of current samples. With
// points at 20, 50 and 90, sample 50 has the bounds 20 and 90. Without a neighbour, or without a
// point on the sample, the answer is 0 below and INT_MAX above.
int LumDiffData::alignmentPointBound(int sample, LumDiffProfile profile, bool upper) const
{
    const int index = firstUserIndexWithSample(sample, profile);
    // The search by sample uses the user's order, but neighbours are defined by current sample, so
    // the point is looked up again in the other list.
    const int j = index < 0
        ? -1
        : positionInCurrentOrder(mAlignmentPointsByUserSelection.at(index));
    if (j < 0)
        return upper ? INT_MAX : 0;
    if (upper)
        return j + 1 < mAlignmentPointsByCurrentSample.size()
            ? mAlignmentPointsByCurrentSample.at(j + 1)->getSample(profile)
            : INT_MAX;
    return j > 0 ? mAlignmentPointsByCurrentSample.at(j - 1)->getSample(profile) : 0;
}

int LumDiffData::alignmentPointLowerBound(int sample, LumDiffProfile profile) const
{
    return alignmentPointBound(sample, profile, false);
}

int LumDiffData::alignmentPointUpperBound(int sample, LumDiffProfile profile) const
{
    return alignmentPointBound(sample, profile, true);
}

// First means first by current sample. For the baseline this is that point's baseline sample,
// which need not be the smallest one. An empty list gives -1.
int LumDiffData::getFirstAlignmentPointSampleIndex(LumDiffProfile profile) const
{
    if (mAlignmentPointsByCurrentSample.isEmpty())
        return -1;
    return mAlignmentPointsByCurrentSample.first()->getSample(profile);
}

int LumDiffData::getFinalAlignmentPointSampleIndex(LumDiffProfile profile) const
{
    if (mAlignmentPointsByCurrentSample.isEmpty())
        return -1;
    return mAlignmentPointsByCurrentSample.last()->getSample(profile);
}

bool LumDiffData::isFirstAlignmentPointAtStart(LumDiffProfile profile) const
{
    return !mAlignmentPointsByCurrentSample.isEmpty()
        && getFirstAlignmentPointSampleIndex(profile) == 0;
}

bool LumDiffData::isFinalAlignmentPointAtEnd(LumDiffProfile profile) const
{
    // The test for an empty list is needed: with no samples, count - 1 is -1, the same value that
    // stands for no point.
    return !mAlignmentPointsByCurrentSample.isEmpty()
        && getFinalAlignmentPointSampleIndex(profile) == getSampleCountForProfile(profile) - 1;
}

// Tells whether a new point on this sample would be paired with the partner's last sample. It uses
// the same lookup as addAlignmentPoint(), so the two have to stay in step.
bool LumDiffData::addAlignmentPointAtEndCheck(int sample, LumDiffProfile profile) const
{
    const LumDiffProfile partner = other(profile);
    return indexForDisplayTime(displayTimeForIndex(sample, profile), partner)
        == getSampleCountForProfile(partner) - 1;
}

// Once the first point uses sample 0 of either profile, nothing may be placed before it, and
// likewise after a last point that uses a final sample. At the end, a sample whose partner would
// be the last one is refused too.
bool LumDiffData::isAlignmentPointPlacementRestricted(int sample, LumDiffProfile profile) const
{
    if (mFirstAlignmentPointRestricted && sample < getFirstAlignmentPointSampleIndex(profile))
        return true;
    return mFinalAlignmentPointRestricted
        && (sample > getFinalAlignmentPointSampleIndex(profile)
            || addAlignmentPointAtEndCheck(sample, profile));
}

// Moving to sample 0 while the start is taken is allowed only if the first point already has the
// partner's sample 0, so that the move lines up both starts. The same holds for the last samples
// at the end.
bool LumDiffData::isAlignmentPointMovementRestricted(int target, LumDiffProfile profile) const
{
    const LumDiffProfile partner = other(profile);
    const bool none = mAlignmentPointsByCurrentSample.isEmpty();
    if (target == 0 && mFirstAlignmentPointRestricted
        && (none || getFirstAlignmentPointSampleIndex(partner) != 0))
        return true;
    return target == getSampleCountForProfile(profile) - 1 && mFinalAlignmentPointRestricted
        && (none
            || getFinalAlignmentPointSampleIndex(partner)
                != getSampleCountForProfile(partner) - 1);
}

// The partner must be found before the point is inserted, because the insertion changes the
// display times. With no other points and 100 samples over 1000 ms against 100 over 2000 ms,
// current 45 is shown at 450 ms and gets baseline 22, which runs from 440 to 460.
void LumDiffData::addAlignmentPoint(int sample, LumDiffProfile profile)
{
    // The partner is the other profile's sample shown at the same display
    // time now; inside its gap before a point, that point's sample.
    const auto point = AlignmentPointPtr::create(sample, sample);
    if (profile == LumDiffProfile::Baseline)
        point->setCurrentSample(
            indexForDisplayTime(displayTimeForBaselineSample(sample), LumDiffProfile::Current));
    else
        point->setBaselineSample(
            indexForDisplayTime(displayTimeForCurrentSample(sample), LumDiffProfile::Baseline));
    insertAlignmentPoint(point);
}

void LumDiffData::insertAlignmentPoint(const AlignmentPointPtr &point)
{
    if (!point)
        return;
    addTransaction(LumDiffTransaction::Add, point);
    addAlignmentPointWithoutTransaction(point);
    updateRestrictPlacement();
}

// Does the insertion for both new points and history steps. It does not refresh the restriction
// flags, so its callers run updateRestrictPlacement() afterwards.
void LumDiffData::addAlignmentPointWithoutTransaction(const AlignmentPointPtr &point)
{
    if (!point)
        return;
    mAlignmentPointsByUserSelection.prepend(point);
    const int current = point->getCurrentSample();
    const int baseline = point->getBaselineSample();
    int at = 0;
    // Keeps the list sorted by current sample, then by baseline sample. A point equal to an
    // existing one goes in front of it.
    while (at < mAlignmentPointsByCurrentSample.size()) {
        const AlignmentPointPtr &e = mAlignmentPointsByCurrentSample.at(at);
        if (e->getCurrentSample() > current
            || (e->getCurrentSample() == current && e->getBaselineSample() >= baseline))
            break;
        ++at;
    }
    mAlignmentPointsByCurrentSample.insert(at, point);
    recalculateMaxDisplayTime();
}

// Removes the point from both lists and leaves the segments as they are, so callers must
// recalculate afterwards.
void LumDiffData::takeOut(const AlignmentPointPtr &point)
{
    mAlignmentPointsByUserSelection.removeOne(point);
    mAlignmentPointsByCurrentSample.removeOne(point);
}

// A null or unlisted point returns false and leaves no entry in the history.
bool LumDiffData::removeAlignmentPoint(const AlignmentPointPtr &point)
{
    if (!point || !mAlignmentPointsByUserSelection.contains(point))
        return false;
    takeOut(point);
    addTransaction(LumDiffTransaction::Remove, point);
    recalculateMaxDisplayTime();
    updateRestrictPlacement();
    return true;
}

bool LumDiffData::removeAlignmentPoint(int sample, LumDiffProfile profile)
{
    const int index = firstUserIndexWithSample(sample, profile);
    if (index < 0)
        return false;
    // The pointer is copied because takeOut() changes the list it comes from. A reference into the
    // list would no longer be valid for the second removal.
    return removeAlignmentPoint(AlignmentPointPtr(mAlignmentPointsByUserSelection.at(index)));
}

// Finds the point by its two samples and records nothing, since undo and redo use it to replay
// entries that already exist.
bool LumDiffData::removeAlignmentPointWithoutTransaction(int current, int baseline)
{
    const int index = alignmentPointSelectedIndex(current, baseline);
    if (index < 0)
        return false;
    takeOut(AlignmentPointPtr(mAlignmentPointsByUserSelection.at(index)));
    recalculateMaxDisplayTime();
    updateRestrictPlacement();
    return true;
}

// Puts the removals between two markers so that undo and redo treat them as one step: two points
// give marker, remove, remove, marker.
void LumDiffData::removeAllAlignmentPoints()
{
    if (mAlignmentPointsByUserSelection.isEmpty())
        return;
    addTransaction(LumDiffTransaction::AllDeletedMarker, AlignmentPointPtr());
    // The loop runs over a copy, as every removal changes the member list.
    const AlignmentPoints points = mAlignmentPointsByUserSelection;
    for (const AlignmentPointPtr &point : points)
        removeAlignmentPoint(point);
    addTransaction(LumDiffTransaction::AllDeletedMarker, AlignmentPointPtr());
}

void LumDiffData::addAllAlignmentPointsDeletedMarker()
{
    addTransaction(LumDiffTransaction::AllDeletedMarker, AlignmentPointPtr());
}

// Changes only the user's order, not the order by current sample, and leaves no entry in the
// history. Indexes out of range move nothing.
void LumDiffData::updateAlignmentPointSelectedIndex(int from, int to)
{
    const int size = mAlignmentPointsByUserSelection.size();
    if (from >= 0 && from < size && to >= 0 && to < size)
        mAlignmentPointsByUserSelection.move(from, to);
    recalculateMaxDisplayTime();
    updateRestrictPlacement();
}

// To be called after the point has its new samples: the sample given is the new one, and the entry
// stores the state after the move. If no point has that sample, nothing is recorded.
void LumDiffData::alignmentPointMoved(int sample, LumDiffProfile profile)
{
    const int index = firstUserIndexWithSample(sample, profile);
    if (index >= 0)
        addTransaction(LumDiffTransaction::Move,
                       AlignmentPointPtr(mAlignmentPointsByUserSelection.at(index)));
    updateRestrictPlacement();
}

void LumDiffData::addTransaction(LumDiffTransaction::Type type, const AlignmentPointPtr &point)
{
    // mTransactionIndex is the last entry in effect, or -1 for none. Entries after it were undone,
    // and a new edit drops them: with five entries and two undone the index is 2, so entries 3 and
    // 4 go and the new one becomes 3.
    while (mTransactions.size() > mTransactionIndex + 1)
        mTransactions.removeLast();
    if (type == LumDiffTransaction::AllDeletedMarker || !point)
        mTransactions.append(TransactionPtr::create(type, -1, -1, AlignmentPointPtr()));
    else
        mTransactions.append(TransactionPtr::create(type, point->getCurrentSample(),
                                                    point->getBaselineSample(), point));
    mTransactionIndex = mTransactions.size() - 1;
}

void LumDiffData::undoLastAlignmentPointAlteration()
{
    if (mTransactionIndex < 0 || mTransactionIndex >= mTransactions.size())
        return;
    const TransactionPtr t = mTransactions.at(mTransactionIndex);
    switch (t->getTransactionType()) {
    case LumDiffTransaction::Add:
        // Moves made after the Add have been undone by now, so the point has the recorded samples
        // again and can be found by them.
        removeAlignmentPointWithoutTransaction(t->getCurrentSample(), t->getBaselineSample());
        break;
    case LumDiffTransaction::Remove:
        // The same point object goes back, not a copy, so older entries that refer to it still
        // apply to it.
        addAlignmentPointWithoutTransaction(t->getAlignmentPoint());
        break;
    case LumDiffTransaction::AllDeletedMarker: {
        // A closing marker undoes its whole group, back before the opening
        // one. A lone marker has no group: stepping over it changes nothing,
        // and the edit before it stays for the next undo.
        int j = mTransactionIndex - 1;
        while (j >= 0 && mTransactions.at(j)->getTransactionType() == LumDiffTransaction::Remove)
            --j;
        // Requires at least one removal between the two markers. For marker, remove, remove,
        // marker at 0 to 3, j stops at 0.
        if (j >= 0 && j < mTransactionIndex - 1
            && mTransactions.at(j)->getTransactionType() == LumDiffTransaction::AllDeletedMarker) {
            // Going backwards restores the user's order: the points were removed from the front
            // on, and each one added goes to the front.
            for (int i = mTransactionIndex - 1; i > j; --i)
                addAlignmentPointWithoutTransaction(mTransactions.at(i)->getAlignmentPoint());
            // The decrement after the switch then steps over the opening marker as well.
            mTransactionIndex = j;
        }
        break;
    }
    case LumDiffTransaction::Move: {
        const AlignmentPointPtr point = t->getAlignmentPoint();
        // The entry holds only the state after the move, so the state before it comes from the
        // latest earlier Add or Move of the same point. After an Add of (50, 40) and a Move to
        // (60, 40), the current side differs and goes back to 50.
        for (int i = mTransactionIndex - 1; point && i >= 0; --i) {
            const TransactionPtr &f = mTransactions.at(i);
            const auto type = f->getTransactionType();
            if ((type != LumDiffTransaction::Add && type != LumDiffTransaction::Move)
                || f->getAlignmentPoint() != point)
                continue;
            // The side that kept its sample was not dragged.
            if (f->getCurrentSample() == t->getCurrentSample())
                point->setBaselineSample(f->getBaselineSample());
            else
                point->setCurrentSample(f->getCurrentSample());
            break;
        }
        // The samples were set directly on the point, so the segments have to be rebuilt here; the
        // other cases do this in their helpers.
        recalculateMaxDisplayTime();
        break;
    }
    }
    --mTransactionIndex;
    updateRestrictPlacement();
}

void LumDiffData::redoLastAlignmentPointAlteration()
{
    // Nothing is left to redo. With an empty history this compares -1 with -1 and also returns.
    if (mTransactionIndex >= mTransactions.size() - 1)
        return;
    ++mTransactionIndex;
    const TransactionPtr t = mTransactions.at(mTransactionIndex);
    switch (t->getTransactionType()) {
    case LumDiffTransaction::Add:
        addAlignmentPointWithoutTransaction(t->getAlignmentPoint());
        break;
    case LumDiffTransaction::Remove:
        removeAlignmentPointWithoutTransaction(t->getCurrentSample(), t->getBaselineSample());
        break;
    case LumDiffTransaction::AllDeletedMarker: {
        bool removed = false;
        // An opening marker replays all the removals that follow it, so the whole group is redone
        // in one step.
        while (mTransactionIndex + 1 < mTransactions.size()
               && mTransactions.at(mTransactionIndex + 1)->getTransactionType()
                   == LumDiffTransaction::Remove) {
            ++mTransactionIndex;
            const TransactionPtr &r = mTransactions.at(mTransactionIndex);
            removeAlignmentPointWithoutTransaction(r->getCurrentSample(), r->getBaselineSample());
            removed = true;
        }
        // The closing marker is consumed only if something was removed. Otherwise two markers in a
        // row would be taken as one step.
        if (removed && mTransactionIndex + 1 < mTransactions.size()
            && mTransactions.at(mTransactionIndex + 1)->getTransactionType()
                == LumDiffTransaction::AllDeletedMarker)
            ++mTransactionIndex;
        break;
    }
    case LumDiffTransaction::Move:
        // The entry holds the state after the move, so both samples can be set without a search
        // through older entries.
        if (const AlignmentPointPtr point = t->getAlignmentPoint()) {
            point->setCurrentSample(t->getCurrentSample());
            point->setBaselineSample(t->getBaselineSample());
        }
        recalculateMaxDisplayTime();
        break;
    }
    updateRestrictPlacement();
}

// Notes whether the outermost points occupy the first or last sample of either profile. One side
// is enough: with 100 current samples, a last point on current 99 restricts the end whatever its
// baseline sample is. This must run after each change to the points, because the placement checks
// read the flags.
void LumDiffData::updateRestrictPlacement()
{
    if (mAlignmentPointsByCurrentSample.isEmpty()) {
        mFirstAlignmentPointRestricted = false;
        mFinalAlignmentPointRestricted = false;
        return;
    }
    const AlignmentPointPtr &first = mAlignmentPointsByCurrentSample.first();
    const AlignmentPointPtr &last = mAlignmentPointsByCurrentSample.last();
    mFirstAlignmentPointRestricted
        = first->getCurrentSample() == 0 || first->getBaselineSample() == 0;
    mFinalAlignmentPointRestricted = last->getCurrentSample() == mCurrentSampleCount - 1
        || last->getBaselineSample() == mBaselineSampleCount - 1;
}

// Returns to a state without data: counts and times of -1 make the conversions give 0, and a
// history index of -1 matches the emptied history. The cached segments and sorted samples are
// cleared by hand, since no recalculation runs here.
void LumDiffData::reset()
{
    mMaxDisplayTimeMs = -1;
    mMaxCurrentTimeMs = -1;
    mMaxBaselineTimeMs = -1;
    mCurrentSampleCount = -1;
    mBaselineSampleCount = -1;
    mTransactionIndex = -1;
    mFirstAlignmentPointRestricted = false;
    mFinalAlignmentPointRestricted = false;
    mAlignmentPointsByUserSelection.clear();
    mAlignmentPointsByCurrentSample.clear();
    mTransactions.clear();
    mSegments.clear();
    mSortedSamples[0].clear();
    mSortedSamples[1].clear();
}
