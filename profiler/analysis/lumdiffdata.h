#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>

#include <vector>

// Which profile of a comparison a value belongs to. Wherever a member of a
// (current, baseline) pair is picked, every value but Baseline picks the
// current one.
enum class LumDiffProfile : int {
    Current = 0,
    Baseline = 1,
};

// A pair of samples, one of each compared profile, that are drawn at the
// same display time. Handled through shared pointers: one object stands in
// both point lists and in every transaction about it, and a move changes it
// in place.
class LumDiffAlignmentPoint
{
public:
    LumDiffAlignmentPoint() = default;
    LumDiffAlignmentPoint(int currentSample, int baselineSample);

    int getCurrentSample() const { return mCurrentSample; }
    void setCurrentSample(int sample) { mCurrentSample = sample; }
    int getBaselineSample() const { return mBaselineSample; }
    void setBaselineSample(int sample) { mBaselineSample = sample; }
    int getSample(LumDiffProfile profile) const;
    void setSample(int sample, LumDiffProfile profile);
    bool hasValues(int current, int baseline) const
    {
        return mCurrentSample == current && mBaselineSample == baseline;
    }

private:
    int mCurrentSample = -1;
    int mBaselineSample = -1;
};

// One recorded edit of the alignment points.
class LumDiffTransaction
{
public:
    enum Type {
        Add = 0,
        // Keeps the removed point alive for undo.
        Remove = 1,
        // Opens and closes the Remove transactions of one delete-all.
        AllDeletedMarker = 2,
        // The recorded samples are those after the move.
        Move = 3,
    };

    LumDiffTransaction(Type type, int currentSample, int baselineSample,
                       const QSharedPointer<LumDiffAlignmentPoint> &point);

    int getCurrentSample() const { return mCurrentSample; }
    void setCurrentSample(int sample) { mCurrentSample = sample; }
    int getBaselineSample() const { return mBaselineSample; }
    void setBaselineSample(int sample) { mBaselineSample = sample; }
    Type getTransactionType() const { return mTransactionType; }
    void setTransactionType(Type type) { mTransactionType = type; }
    QSharedPointer<LumDiffAlignmentPoint> getAlignmentPoint() const { return mAlignmentPoint; }
    void setAlignmentPoint(const QSharedPointer<LumDiffAlignmentPoint> &point)
    {
        mAlignmentPoint = point;
    }

private:
    int mCurrentSample = -1;
    int mBaselineSample = -1;
    Type mTransactionType = Add;
    QSharedPointer<LumDiffAlignmentPoint> mAlignmentPoint;
};

// The alignment of a current and a baseline profile on one display time
// line in milliseconds from 0. Between two consecutive points each profile
// runs at its own rate (duration / sample count); the one whose stretch is
// shorter waits in a gap before the next point. Every edit of the points is
// recorded for undo and redo.
//
// Conversions read per-point segment starts cached at every change of the
// points, so that a painter asking once per pixel column stays fast with
// thousands of points. A point changed in place (the drag protocol's
// setSample) counts once updateAlignmentPointSelectedIndex or
// recalculateMaxDisplayTime has run, as the drag protocol does at once.
//
// A side of 0 samples or 0 ms converts to sample 0 and time 0 instead of
// dividing by zero.
class LumDiffData : public QObject
{
    Q_OBJECT

public:
    using AlignmentPointPtr = QSharedPointer<LumDiffAlignmentPoint>;
    using AlignmentPoints = QList<AlignmentPointPtr>;
    using TransactionPtr = QSharedPointer<LumDiffTransaction>;
    using Transactions = QList<TransactionPtr>;

    explicit LumDiffData(QObject *parent = nullptr);
    LumDiffData(int currentSampleCount, int baselineSampleCount, qint64 currentTimeMs,
                qint64 baselineTimeMs, QObject *parent = nullptr);
    ~LumDiffData() override;

    qint64 getMaxDisplayTimeMs() const { return mMaxDisplayTimeMs; }
    qint64 getMaxDisplayTimeWithoutAlignmentPointsMs() const;
    qint64 getMaxCurrentTimeMs() const { return mMaxCurrentTimeMs; }
    qint64 getMaxBaselineTimeMs() const { return mMaxBaselineTimeMs; }
    qint64 getMaxDisplayTimeForProfileMs(LumDiffProfile profile) const;
    int getCurrentSampleCount() const { return mCurrentSampleCount; }
    int getBaselineSampleCount() const { return mBaselineSampleCount; }
    int getSampleCountForProfile(LumDiffProfile profile) const;
    int count() const { return mAlignmentPointsByUserSelection.size(); }
    int transactionCount() const { return mTransactions.size(); }
    int getTransactionIndex() const { return mTransactionIndex; }
    const AlignmentPoints &getAllAlignmentPointsSortedByUserSelection() const
    {
        return mAlignmentPointsByUserSelection;
    }
    const AlignmentPoints &getAllAlignmentPointsSortedByCurrentSample() const
    {
        return mAlignmentPointsByCurrentSample;
    }
    const Transactions &getAllAlignmentPointTransactions() const { return mTransactions; }
    bool getFirstAlignmentPointRestricted() const { return mFirstAlignmentPointRestricted; }
    bool getFinalAlignmentPointRestricted() const { return mFinalAlignmentPointRestricted; }

    // The display time of a sample; the walk over the points stops at stopAt
    // (and ignores it and every later point) when it is given.
    qint64 displayTimeForIndex(int index, LumDiffProfile profile,
                               const AlignmentPointPtr &stopAt = AlignmentPointPtr()) const;
    qint64 displayTimeForCurrentSample(int index,
                                       const AlignmentPointPtr &stopAt = AlignmentPointPtr()) const;
    qint64 displayTimeForBaselineSample(int index,
                                        const AlignmentPointPtr &stopAt = AlignmentPointPtr()) const;
    // The sample of a profile at a display time: 0 before the start or for a
    // profile without samples, the last sample past the end, the point's
    // sample inside the profile's gap before a point.
    int indexForDisplayTime(qint64 timeMs, LumDiffProfile profile) const;
    int currentSampleIndexAtDisplayTime(qint64 timeMs) const;
    int baselineSampleIndexAtDisplayTime(qint64 timeMs) const;
    qint64 endTimeForLastSample(LumDiffProfile profile) const;
    qint64 timeForSampleWithoutAlignment(int index, LumDiffProfile profile) const;
    qint64 timeForCurrentSampleWithoutAlignment(int index) const;
    qint64 timeForBaselineSampleWithoutAlignment(int index) const;
    static double timeForSamplesWithoutAlignment(int samples, int sampleCount, qint64 durationMs);
    static int samplesForTimeWithoutAlignment(double timeMs, int sampleCount, qint64 durationMs);
    void recalculateMaxDisplayTime();

    // The profile that waits before the point and for how long; (Baseline,
    // 0) for a point that is not in the lists.
    QPair<LumDiffProfile, qint64> alignmentPointGapSize(const AlignmentPointPtr &point) const;
    qint64 gapSizeForProfile(LumDiffProfile profile, int fromSample, int toSample,
                             qint64 startTimeMs) const;
    void findFirstRelevantAlignmentPoint(LumDiffProfile profile, qint64 startTimeMs,
                                         int fromSample,
                                         AlignmentPoints::const_iterator &point,
                                         qint64 &gapMs) const;
    void findNextRelevantAlignmentPoint(LumDiffProfile profile,
                                        AlignmentPoints::const_iterator &point,
                                        qint64 &gapMs) const;

    int alignmentPointSelectedIndex(int sample, LumDiffProfile profile) const;
    int alignmentPointSelectedIndex(int current, int baseline) const;
    bool alignmentPointExists(int sample, LumDiffProfile profile) const;
    bool alignmentPointExists(int current, int baseline) const;
    bool alignmentPointInSampleRange(int from, int to, LumDiffProfile profile) const;
    // Drag limits of the point at that sample; a sample without a point
    // gives 0 and the largest int.
    int alignmentPointLowerBound(int sample, LumDiffProfile profile) const;
    int alignmentPointUpperBound(int sample, LumDiffProfile profile) const;
    int alignmentPointBound(int sample, LumDiffProfile profile, bool upper) const;
    int getFirstAlignmentPointSampleIndex(LumDiffProfile profile) const;
    int getFinalAlignmentPointSampleIndex(LumDiffProfile profile) const;
    bool isFirstAlignmentPointAtStart(LumDiffProfile profile) const;
    bool isFinalAlignmentPointAtEnd(LumDiffProfile profile) const;
    bool isAlignmentPointPlacementRestricted(int sample, LumDiffProfile profile) const;
    bool isAlignmentPointMovementRestricted(int target, LumDiffProfile profile) const;
    bool addAlignmentPointAtEndCheck(int sample, LumDiffProfile profile) const;

    void addAlignmentPoint(int sample, LumDiffProfile profile);
    void insertAlignmentPoint(const AlignmentPointPtr &point);
    void addAlignmentPointWithoutTransaction(const AlignmentPointPtr &point);
    bool removeAlignmentPoint(const AlignmentPointPtr &point);
    bool removeAlignmentPoint(int sample, LumDiffProfile profile);
    bool removeAlignmentPointWithoutTransaction(int current, int baseline);
    void removeAllAlignmentPoints();
    void addAllAlignmentPointsDeletedMarker();
    void updateAlignmentPointSelectedIndex(int from, int to);
    void alignmentPointMoved(int sample, LumDiffProfile profile);
    void addTransaction(LumDiffTransaction::Type type, const AlignmentPointPtr &point);
    void undoLastAlignmentPointAlteration();
    void redoLastAlignmentPointAlteration();
    void updateRestrictPlacement();
    void reset();

private:
    // The points in current order with what the conversions read.
    struct Segment
    {
        int samples[2];
        // The largest sample of each profile up to this point.
        int prefixMax[2];
        // The two stretches and the display time at the segment's end.
        double stretch[2];
        double end;
    };

    double stretch(double sampleDifference, LumDiffProfile profile) const;
    qint64 durationOf(LumDiffProfile profile) const;
    void rebuildSegments();
    // displayTimeForIndex with the walk stopping at the point at that
    // position of the current order (-1: none).
    qint64 displayTimeStoppingAt(int index, LumDiffProfile profile, int stopPosition) const;
    int positionInCurrentOrder(const AlignmentPointPtr &point) const;
    QPair<LumDiffProfile, qint64> gapAt(int position) const;
    int firstUserIndexWithSample(int sample, LumDiffProfile profile) const;
    void takeOut(const AlignmentPointPtr &point);

    qint64 mMaxDisplayTimeMs = -1;
    qint64 mMaxCurrentTimeMs = -1;
    qint64 mMaxBaselineTimeMs = -1;
    int mCurrentSampleCount = -1;
    int mBaselineSampleCount = -1;
    int mTransactionIndex = -1;
    bool mFirstAlignmentPointRestricted = false;
    bool mFinalAlignmentPointRestricted = false;
    AlignmentPoints mAlignmentPointsByUserSelection;
    AlignmentPoints mAlignmentPointsByCurrentSample;
    Transactions mTransactions;

    std::vector<Segment> mSegments;
    // The points' samples of each profile, sorted, for range questions.
    std::vector<int> mSortedSamples[2];
};
