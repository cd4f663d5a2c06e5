#pragma once

#include "common/utils/position.h"
#include "profiler/responses/positionindex.h"
#include "profiler/responses/compactstatistic.h"
#include "profiler/samples/samplevalue.h"
#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

extern const QString LUM_POSITION_METRIC_TABLE;
extern const QString LUM_POSITION_METRIC_TABLE_ENTRY;
extern const QString LUM_POSITION_METRIC_TABLES;
// The one metric a position metric table holds.
extern const QString LUM_POSITION_METRIC_NUM_HITS;

// For every source position, the statistics over the ranks of the hit count
// "num_hits" there, with the library the position lies in. A table made for
// one rank merges with the other ranks' tables (zero-filled: a rank without
// hits at a position counts as a zero), or with the other blocks of the same
// table (united). A table without a rank accepts no entries.
//
//   <metric_bundle type="position_metric_table" display_name=.. name=..
//                  brief_description=.. full_description=.. num_entries=N
//                  num_merged=M lowest_rank=R>
//     <metric_bundle_entry type="position_metric_table_entry" [file=..]
//                          [function=..] [line=L, only above 0] [library=..]>
//       <metric name="num_hits" .../>
//     </metric_bundle_entry> ...
//   </metric_bundle>
// Columns and addresses are not written; entries come in hash order.
class PositionMetricTable
{
public:
    // An entry: its statistics, in the compact form wherever they fit (every
    // sampler's do: a merge then folds a few numbers instead of a whole
    // statistic), and its library.
    struct Data
    {
        Data() = default;
        Data(const ScalarMetric &metric, const QString &library);
        Data(const Data &other);
        Data &operator=(const Data &other);
        Data(Data &&other) noexcept = default;
        Data &operator=(Data &&other) noexcept = default;

        ScalarMetric metric() const;
        SampleValue mean() const;
        void setMetric(const ScalarMetric &metric);
        // The merge of the statistics alone; throws as ScalarMetric::merge.
        void mergeStatistics(const Data &other);

        // Every entry is named "num_hits" (addPosition sees to it): the
        // compact form keeps no name.
        CompactStatistic cell;
        // The statistics when they do not fit the compact form.
        std::unique_ptr<ScalarMetric> full;
        QString library;
    };

    PositionMetricTable() = default;
    // Note: the name comes before the display name here.
    PositionMetricTable(int lowestRank, const QString &name, const QString &displayName,
                        const QString &briefDescription, const QString &fullDescription);

    QString displayName() const { return mDisplayName; }
    QString name() const { return mName; }
    QString briefDescription() const { return mBriefDescription; }
    QString fullDescription() const { return mFullDescription; }
    quint64 numMerged() const { return mNumMerged; }
    int lowestRank() const { return mLowestRank; }
    int numEntries() const { return mIndex.size(); }

    // Adds or merges one position's statistics. False, changing nothing,
    // without a rank or for statistics not named "num_hits"; false also when
    // the position was there already and allowRepeat is clear (the
    // statistics are merged all the same). Statistics that cannot merge with
    // the entry's (histograms of different bin counts) leave it unchanged,
    // with a warning, and give false.
    bool addPosition(const Position &position, const QString &library, const ScalarMetric &metric,
                     bool allowRepeat);
    bool addPosition(const Position &position, const QString &library, int rank,
                     const SampleValue &value, bool allowRepeat);
    // Adds to the single exact value of a position; false, changing nothing,
    // when its statistics hold more than one value or no exact one.
    bool incrementNumHitsAtPosition(const Position &position, const QString &library, int rank,
                                    const SampleValue &increment);
    // Joins the source into the target as "target, source" unless the target
    // already holds it as a substring.
    static void mergeLibraryFields(QString &target, const QString &source);

    // Merges another table of a rank, with merged tables and a name; with
    // zeroFill every position gains zeros for the ranks of the side that
    // lacks it, without it the entries are united.
    void addTable(const PositionMetricTable &other, bool zeroFill);
    // Keeps the count entries of largest mean; a negative count changes
    // nothing.
    void truncate(int count);

    ScalarMetric metricFor(const Position &position) const;
    QString libraryFor(const Position &position) const;
    // The largest mean; empty without entries. Cached.
    SampleValue maxSampleValue() const;
    QSet<Position> positions() const;
    // Every entry's position and data (its mean() and library), in listing
    // order: a walk over a large table without the set positions() builds
    // and the look-ups of metricFor and libraryFor.
    template<typename Visit> void forEachEntry(Visit visit) const
    {
        for (int i = 0; i < mIndex.size(); ++i)
            visit(mIndex.key(i).position, mData.at(i));
    }
    bool isNull() const { return mIndex.isEmpty(); }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    void writeXmlEntries(QXmlStreamWriter &writer) const;
    bool readXmlEntries(QXmlStreamReader &reader, QString *errorText, int count);

private:
    // Entry i of mData belongs to position i of mIndex, which lists them
    // in the order a hash of the positions would (the order they are
    // written in) and keeps, per entry, the merge that last met it
    // (bookkeeping of addTable).
    // Merges statistics named "num_hits" into an entry of a table with a
    // rank; false, the entry unchanged, when they cannot merge.
    bool mergeIntoEntry(Data &entry, const Data &incoming, const QString &library);
    void insertEntry(const PositionKey &position, Data &&data, quint64 mergeMark = 0);
    // The merge of another table walked in the other's listing order, its
    // entries marked; zeros are this table's, for the entries it adds.
    void mergeInOtherOrder(const PositionMetricTable &other, bool zeroFill, quint64 generation,
                           const Data &zeros);
    // The zero-filled merge of another table while no maximum is cached;
    // zeros are this table's, for the entries the other adds.
    void mergeZeroFilledInOwnOrder(const PositionMetricTable &other, quint64 generation,
                                   const Data &zeros);
    // Lays the entries out in listing order. Tables of a similar size have
    // as many buckets, so a merge walks both listings bucket by bucket: the
    // entries it meets then lie one after the other.
    void packInIndexOrder();
    // The entries in listing order.
    template<typename Visit> void forEachInOrder(Visit visit) const;
    // The cache after an entry's mean went from oldMean to newMean; mayDrop
    // when the old mean was the cached maximum and the new one is below it.
    void updateCacheAfterChange(bool mayDrop, const SampleValue &newMean);
    void updateCacheAfterInsert(bool wasEmpty, const SampleValue &mean);
    // Per entry a key ordering the means as the cut does; false when the
    // means are not all of one number type.
    bool integerMeanKeys(std::vector<quint64> *keys) const;

    QString mDisplayName;
    QString mName;
    QString mBriefDescription;
    QString mFullDescription;
    PositionIndex mIndex;
    QVector<Data> mData;
    quint64 mNumMerged = 0;
    int mLowestRank = -1;
    mutable SampleValue mCachedMaxSampleValue; // empty: recompute
    quint64 mMergeGeneration = 0; // above every entry's mergeMark
};

Q_DECLARE_METATYPE(PositionMetricTable)

// The tables of one kind under their names, stored as one "metric_bundle"
// with "bundle_name" and "num_entries" and each table's element inside.
class PositionMetricTables
{
public:
    using const_iterator = QHash<QString, PositionMetricTable>::const_iterator;

    // An empty name becomes "position_metric_tables".
    explicit PositionMetricTables(const QString &bundleName = QString());

    // False, changing nothing, when a table of that name is there already.
    bool addTable(const PositionMetricTable &table);
    // Truncates the table to TRUNCATE_SPE_TABLES entries (defaultCount when
    // unset or not a number; at least 1) and adds it; false, the table left
    // whole, when one of its name is there already.
    bool addTableWithTruncation(PositionMetricTable &table, int defaultCount);
    // Adds the table, or unites it with the stored one of its name.
    void appendTable(const PositionMetricTable &table);

    PositionMetricTable table(const QString &name) const;
    QSet<QString> tableNames() const;
    QStringList sortedTableNames() const;
    // 0 for a bundle of one table whatever the name, -1 for none; otherwise
    // the name's index in sortedTableNames(), or -1.
    int indexOf(const QString &name) const;
    int numTables() const { return mTables.size(); }
    int numLines() const;
    QString bundleName() const { return mBundleName; }
    bool isNull() const { return mTables.isEmpty(); }

    const_iterator begin() const { return mTables.constBegin(); }
    const_iterator end() const { return mTables.constEnd(); }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText);

private:
    QHash<QString, PositionMetricTable> mTables;
    QString mBundleName;
};
