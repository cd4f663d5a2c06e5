#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

// Which profile of a comparison a value belongs to.
enum class LumDiffProfile : int {
    Current = 0,
    Baseline = 1,
};

// A place where the two compared profiles are known to be at the same
// point of the program: a sample of each. The profile that got there
// sooner waits for the other, which shows as a gap of the waiting time just
// before the point in that profile's glyphs.
class LumDiffAlignmentPoint
{
public:
    LumDiffAlignmentPoint(int currentSample, int baselineSample);

    int getSample(LumDiffProfile profile) const;
    void setSample(LumDiffProfile profile, int sample);

    // The profile that waits here and for how long; no gap at first.
    void setGap(LumDiffProfile profile, qint64 lengthMs);
    LumDiffProfile gapProfile() const { return mGapProfile; }
    qint64 gapLengthMs() const { return mGapLengthMs; }

private:
    int mSamples[2];
    LumDiffProfile mGapProfile = LumDiffProfile::Current;
    qint64 mGapLengthMs = 0;
};

// The alignment of two compared profiles onto one display time line: the
// samples of each profile at its own pace, with the gaps of the alignment
// points inserted. A sample's display time is its own start time plus the
// gaps of its profile at the points up to it.
class LumDiffData : public QObject
{
    Q_OBJECT

public:
    using AlignmentPointPtr = QSharedPointer<LumDiffAlignmentPoint>;
    using AlignmentPoints = QList<AlignmentPointPtr>;

    explicit LumDiffData(QObject *parent = nullptr);
    ~LumDiffData() override;

    // The samples of one profile and the duration of each.
    void setProfile(LumDiffProfile profile, int sampleCount, double msPerSample);
    int sampleCount(LumDiffProfile profile) const;
    // The points in any order; kept sorted by their current sample.
    void setAlignmentPoints(const AlignmentPoints &points);

    // Whether a point's sample of the profile lies in first .. end - 1.
    bool alignmentPointInSampleRange(int first, int end, LumDiffProfile profile) const;
    // The sample's display time; with a point, only the gaps of the points
    // up to it (in sorted order) count. 0 for a negative index or a profile
    // without samples.
    qint64 displayTimeForIndex(int sample, LumDiffProfile profile,
                               const AlignmentPointPtr &upTo = AlignmentPointPtr()) const;
    // The first point of the profile's gaps at or after the first sample
    // whose display time is not before the start, and the part of its gap
    // that the visible range shows; the end of the points when none.
    void findFirstRelevantAlignmentPoint(LumDiffProfile profile, qint64 startMs, int firstSample,
                                         AlignmentPoints::const_iterator &point,
                                         qint64 &gapMs) const;
    // The next point whose gap belongs to the profile, and its gap.
    void findNextRelevantAlignmentPoint(LumDiffProfile profile,
                                        AlignmentPoints::const_iterator &point,
                                        qint64 &gapMs) const;
    const AlignmentPoints &getAllAlignmentPointsSortedByCurrentSample() const { return mPoints; }
    int getBaselineSampleCount() const { return sampleCount(LumDiffProfile::Baseline); }
    // The longer of the two profiles' display time lines.
    qint64 getMaxDisplayTimeMs() const;
    // The sample shown at a display time: 0 before the start or for a
    // profile without samples, the last sample past the end.
    int indexForDisplayTime(qint64 timeMs, LumDiffProfile profile) const;

private:
    struct Profile
    {
        int samples = 0;
        double msPerSample = 0;
    };
    const Profile &profileOf(LumDiffProfile profile) const;
    qint64 gapsUpTo(int sample, LumDiffProfile profile, const AlignmentPointPtr &upTo) const;

    Profile mProfiles[2];
    AlignmentPoints mPoints;
};
