#pragma once

#include "common/utils/compactmap.h"
#include "common/utils/compactset.h"
#include "profiler/responses/mpicommmatrixtype.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <tuple>

class QXmlStreamReader;
class QXmlStreamWriter;

// The matrix views colour at most this many buckets.
constexpr int MPI_COMM_MATRIX_MAX_BUCKETS = 200;

// One source rank's row: per bucket index, the destination ranks whose value
// falls into that bucket. The matrix keys its rows by source rank.
//
// <line nb="buckets present" src="rank"><b v="index" p="ranks"/>...</line>
class MpiCommMatrixLine : public QMap<unsigned char, CompactSet<int>>
{
public:
    void addProcToBucket(unsigned char bucket, int rank);
    // A whole run of destinations in one step.
    void addProcsToBucket(unsigned char bucket, const Range<int> &ranks);

    void writeXml(QXmlStreamWriter &writer, int sourceRank) const;
    // The line's source rank, or the smallest int when it cannot be read.
    int readXml(QXmlStreamReader &reader, QString *error);
};

// How the exact stores of two matrices combine a pair that both hold. Only
// grows at the end.
enum class MergeStrategy : int {
    Maximum = 0, // the larger value; any other strategy keeps the receiver's
};

// Exact values of (source, destination) pairs while matrices of many nodes
// merge: per source rank, runs of destinations that share a value.
//
// <comm_mat_unbucketed nr="sources">
//   <s r="source" nr="runs"><d s="first" e="one past last" v="value"/>...</s>...
// </comm_mat_unbucketed>
class UnbucketedMpiCommMatrixData
{
public:
    using ValueTable = CompactMap<int, unsigned long long>;

    explicit UnbucketedMpiCommMatrixData(MergeStrategy strategy = MergeStrategy::Maximum);

    void addComm(int source, int destination, unsigned long long value);
    bool empty() const { return mSources.isEmpty(); }
    // The strategy stays.
    void clear() { mSources.clear(); }
    MergeStrategy strategy() const { return mStrategy; }
    const QMap<int, ValueTable> &sources() const { return mSources; }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    friend class MpiCommMatrixData;

    QMap<int, ValueTable> mSources;
    MergeStrategy mStrategy;
};

// One quantity of point-to-point traffic (calls, bytes, time) between every
// source and destination rank, kept as buckets: the range 0 to the maximum
// value is cut into equal buckets and each row holds which destinations fall
// into which. Values above the maximum are dropped. An exact store may hold
// values while the matrices of several nodes merge; forcing buckets them
// and marks the matrix as holding partial values.
//
// <comm_mat_data num_lines="n" nb="buckets" max_value="u64" display_name="..."
//                internal_name="...">
//   <line .../>... ascending by source
//   <comm_mat_absolute has_data="0|1"><comm_mat_unbucketed .../></comm_mat_absolute>
// </comm_mat_data>
class MpiCommMatrixData
{
public:
    MpiCommMatrixData() = default;
    // Takes its number of buckets from MPI_MATRIX_NUM_BUCKETS (1 to 200,
    // else 20); with a strategy the values are held exactly.
    MpiCommMatrixData(const QString &internalName, const QString &displayName,
                      unsigned long long maxValue, std::optional<MergeStrategy> strategy,
                      const QList<std::tuple<int, int, unsigned long long>> &values);

    static QString xmlName();

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

    void addComm(int source, int destination, unsigned long long value);
    void addBucketedComm(int source, int destination, unsigned long long value);

    // Bucket index of a value (low 8 bits of floor(value / width)).
    unsigned char bucketValue(unsigned long long value) const;
    unsigned long long bucketLowerBound(unsigned char bucket) const;
    unsigned long long bucketUpperBound(unsigned char bucket) const;

    // Folds the matrix of another node in: names, buckets and maximum fill
    // in when unset here, its rows replace ours, and pairs both stores hold
    // combine and are bucketed.
    void merge(const MpiCommMatrixData &other);
    // Buckets whatever the store holds and empties it; the store stays.
    void forceAllValuesBucketed();

    bool containsPartialValues() const { return mPartialValues; }
    unsigned long long maxValue() const { return mMaxValue; }
    int numBuckets() const { return mNumBuckets; }
    int maxNumBuckets() const { return mMaxNumBuckets; }
    const QString &displayName() const { return mDisplayName; }
    const QString &internalName() const { return mInternalName; }
    const QMap<int, MpiCommMatrixLine> &lines() const { return mLines; }
    const std::optional<UnbucketedMpiCommMatrixData> &unbucketed() const { return mUnbucketed; }

    // The store, the maximum number of buckets and the partial flag are not
    // compared.
    bool operator==(const MpiCommMatrixData &other) const;
    bool operator!=(const MpiCommMatrixData &other) const { return !(*this == other); }

private:
    double bucketWidth() const;
    // The bucket of a value that the buckets cover; false for a value above
    // the maximum, or when the number of buckets has no 8-bit index for
    // every bucket.
    bool bucketFor(unsigned long long value, unsigned char *bucket) const;
    void addBucketedRange(int source, const Range<int> &destinations, unsigned long long value);

    QString mInternalName;
    QString mDisplayName;
    unsigned long long mMaxValue = 0;
    int mNumBuckets = 0;
    int mMaxNumBuckets = MPI_COMM_MATRIX_MAX_BUCKETS;
    QMap<int, MpiCommMatrixLine> mLines;
    std::optional<UnbucketedMpiCommMatrixData> mUnbucketed;
    bool mPartialValues = false;
};
