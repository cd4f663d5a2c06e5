#pragma once

#include "profiler/responses/mpicallmetrics.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVector>

// One row per MPI call kind of a profile with the means over processes of
// its calls, time, bytes sent and bytes received. Only reads the metrics.
class LUMMpiCallMetricsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum DisplayType { Count = 0, Bytes = 1, Time = 2 };

    explicit LUMMpiCallMetricsModel(const MpiCallMetrics &metrics, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The raw mean behind a value cell; empty for the name column, for a
    // call without statistics and outside the model.
    SampleValue getMpiSampleValue(const QModelIndex &index) const;
    // A null metric outside the rows.
    MpiCallMetric mpiCallMetricAtRow(int row) const;

    // The table and the detail pane format alike through this.
    static QString valueToString(const SampleValue &value, const DisplayType &type);

private:
    MpiCallMetrics mMetrics;
    QVector<QString> mCallNames;
    // Made once: the rows are read for every paint and every sort step.
    QVector<MpiCallMetric> mCalls;
};

// Sorts the call table: names as plain text, values on the means.
class LumMpiCallMetricsProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LumMpiCallMetricsProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The bins of one call's message-size or call-time histogram, with the
// fewest, mean and most calls per process in each bin.
class LUMMpiCallHistogramModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Mode { MessageSize = 0, CallTime = 1 };

    explicit LUMMpiCallHistogramModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setDataSource(const MpiCallMetric &metric);
    void setMode(Mode mode);
    Mode mode() const { return mMode; }

    // The bins of the current mode's histogram: one more than its limits,
    // 0 for a histogram without data, never more than the counts it holds.
    int getRealHistogramSize() const;
    // An empty statistic for a bin outside the histogram.
    ScalarMetric getCountAt(int bin) const;
    // Empty for a limit the histogram does not have.
    QString indexToString(int limit, const QString &prefix) const;
    QString binLabelString(double value, const QString &unit, const QString &prefix) const;
    void calculateHistogramSize();

private:
    int limitCount() const;

    ScalarMetricHistogram<unsigned long long> mMessageSizes;
    ScalarMetricHistogram<double> mCallTimes;
    Mode mMode = MessageSize;
    int mDisplayedSize = 0;
};
