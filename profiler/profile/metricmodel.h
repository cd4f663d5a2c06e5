#pragma once

#include "profiler/samples/metrichistogram.h"
#include "profiler/samples/samplevalue.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

// How one metric is shown: its names, units, scale and digits.
struct MetricModelDisplayOptions
{
    QString metricId;
    QString name;
    QString displayName;
    QString description;
    QString displayUnits;
    double displayFactor = 1;
    int significantFigures = 0;
    int decimalPlaces = 0;
    bool integerValues = false;
    QString firstError;
    bool normalizePercentagesToCoresPerProcess = false;
    bool clampPercentages = false;
};

// How one metric was collected.
struct MetricModelCollectionDetails
{
    bool accumulate = false;
    bool nonSiBytes = false;
    bool perProcess = true;
    bool percentage = false;
};

// The statistics of the metric over the ranks at one sample.
struct MetricModelRow
{
    bool defined = false;
    SampleValue minimum;
    SampleValue maximum;
    int rankOfMinimum = -1;
    int rankOfMaximum = -1;
    SampleValue mean;
    SampleValue deviation;
    SampleValue sum;
    MetricHistogram histogram;
};

// The statistics of a run of consecutive samples, over those that hold data:
// what a range question needs, so that blocks of samples answer for their
// rows. Equal extremes keep the earlier sample's rank; a NaN extreme gives
// way to any number.
struct MetricModelSpan
{
    int count = 0;
    SampleValue minimum;
    SampleValue maximum;
    int rankOfMinimum = 0;
    int rankOfMaximum = 0;
    SampleValue sumOfMeans = SampleValue(0);
    SampleValue maxSum;
    // Over every sample of the run, with data or not.
    int maxBinCount = 0;

    // The samples of the other follow those of this span.
    void append(const MetricModelSpan &other);
};

// Bits of the flags of every formatting operation.
namespace MetricDisplayFlags {
enum Flag : unsigned {
    Bold = 1,
    WithUnits = 2,
    FixedDecimals = 4,
    StripPerNodeSuffix = 8,
};
}

// The time series of one metric of a profile: one row per sample, running
// statistics over the series, the units and scale chosen for the metric and
// the rules that turn a value into text. The profile appends every sample
// before a view sees the model, so no change is announced.
//
// Columns: 0 minimum, 1 mean, 2 maximum, 3 deviation, 4 rank of the minimum,
// 5 rank of the maximum, 6 defined, 7 histogram (display role only).
class MetricModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Chooses units and factor for a value in the given units, as the shared
    // widgets' automatic display factor does; the program sets it at start.
    using UnitsChooser = std::function<void(const QString &units, const SampleValue &value,
                                            QString &displayUnits, double &factor, bool bytesInSI)>;
    // Until one is set, values keep their units and a factor of 1.
    static void setUnitsChooser(UnitsChooser chooser);

    MetricModel(int numSamples, MetricModelDisplayOptions options,
                MetricModelCollectionDetails details, int fileVersion, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void appendSample(bool defined, const SampleValue &min, const SampleValue &max, int minRank,
                      int maxRank, const SampleValue &mean, const SampleValue &deviation,
                      const MetricHistogram &histogram, const SampleValue &sum);
    void updateDisplayUnitsAndFactor(const SampleValue &value);
    void setDisplayUnitsAndFactor(const QString &units, double factor);

    const MetricModelDisplayOptions &displayOptions() const { return options; }
    const MetricModelCollectionDetails &collectionDetails() const { return details; }
    // The row must exist.
    MetricHistogram histogramForSample(int row) const;

    // Empty texts for an empty model or an empty value.
    QString displayMetricLegendValue(const SampleValue &value, unsigned flags) const;
    QString displayValue(const SampleValue &value, double factor, const QString &units,
                         unsigned flags) const;
    QString displayMetricDetailValue(const SampleValue &value, unsigned flags) const;

    static QString displayValue(const SampleValue &value, double factor, const QString &units,
                                unsigned flags, const MetricModelDisplayOptions &options,
                                int coresPerProcess);
    static QString displayValueWithDefaultOptions(const SampleValue &value, const QString &units,
                                                  unsigned flags);

    // Null for a row outside the model; the drawing of the timelines reads
    // the statistics of one sample per pixel column here.
    const MetricModelRow *sampleRow(int row) const
    {
        return row >= 0 && row < rows.size() ? &rows.at(row) : nullptr;
    }

    // Rows inside the model.
    void totalForRange(int first, int last, SampleValue *total) const;
    // Null outputs are skipped.
    void dataForRange(int first, int last, SampleValue *min, SampleValue *max, int *rankOfMin,
                      int *rankOfMax, SampleValue *mean, QList<MetricHistogram> *histograms,
                      SampleValue *maxSum) const;

    // The largest histogram bin count of the samples first..last (clamped to
    // the model; 0 for none).
    int maxHistogramCountForRange(int first, int last) const;

    SampleValue mean() const;
    SampleValue exactSumMean() const;
    int numberOfSamplesOverValue(const SampleValue &threshold) const;
    SampleValue perSampleMeanOverMax() const;

    void setCoresPerProcess(int cores) { coresPerProcess = cores; }
    QString getFirstError() const { return options.firstError; }
    MetricModel *getIntegralModel() const { return integralModel; }
    void setIntegralModel(MetricModel *model) { integralModel = model; }
    bool isOnePerNode() const { return !details.perProcess; }
    int rankOfMin() const;
    int rankOfMax() const;
    SampleValue minimumValue() const { return minimum; }
    SampleValue maximumValue() const { return maximum; }
    SampleValue maximumSum() const { return maxSum; }

    // Read by the timeline graphs to scale histogram drawings.
    int maxHistogramCount = 0;
    QVector<int> histogramMaxima;

private:
    static void chooseUnitsAndFactor(const QString &units, const SampleValue &value,
                                     QString &displayUnits, double &factor, bool bytesInSI);
    // The blocks of the lowest level hold 2^LowestLevelShift samples; every
    // level above holds blocks twice as long.
    static constexpr int LowestLevelShift = 3;
    static MetricModelSpan spanOfRow(const MetricModelRow &row, int largestBin);
    void addToLevels(const MetricModelSpan &row);
    // The rows first..last, both inside the model, from the fewest blocks.
    MetricModelSpan spanForRange(int first, int last) const;

    QVector<MetricModelRow> rows;
    MetricModelDisplayOptions options;
    MetricModelCollectionDetails details;
    QString baseUnits;
    SampleValue minimum = SampleValue(0);
    SampleValue maximum = SampleValue(0);
    int minimumRank = -1;
    int maximumRank = -1;
    SampleValue sumOfMeans = SampleValue(0);
    int definedCount = 0;
    int coresPerProcess = 1;
    SampleValue sumOfSums = SampleValue(0);
    SampleValue maxSum = SampleValue(0);
    int fileVersion = 0;
    MetricModel *integralModel = nullptr;
    // levels[k][b] holds the samples b * 2^(k + LowestLevelShift) onwards,
    // 2^(k + LowestLevelShift) of them (the last block of a level while it
    // fills), so that a range question reads a few blocks instead of its
    // rows; kept up to date as samples are appended.
    QVector<QVector<MetricModelSpan>> levels;
};
