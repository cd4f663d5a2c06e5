#pragma once

#include "profiler/analysis/lummpicallmetricsmodel.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelection>
#include <QPointer>

class LUMMpiCallHistogramModel;
class QLabel;
class QRadioButton;
class QSplitter;
class QStackedLayout;
class QTableView;

namespace Charts {
class BarDiagram;
class Chart;
}

// One statistic over processes: the extremes with their ranks, the mean
// and the spread.
class LUMMpiCallMetricStatGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit LUMMpiCallMetricStatGroup(QWidget *parent = nullptr);

public slots:
    void setData(const ScalarMetric &scalarMetric, LUMMpiCallMetricsModel::DisplayType displayType);

private:
    QLabel *mMinValue;
    QLabel *mMinRank;
    QLabel *mMeanValue;
    QLabel *mStandardDeviation;
    QLabel *mMaxValue;
    QLabel *mMaxRank;
};

// The lower pane of the call statistics: the statistics of one call kind
// and the bar chart of its message sizes or call times.
class LUMMpiCallMetricWidget : public QFrame
{
    Q_OBJECT

public:
    explicit LUMMpiCallMetricWidget(QWidget *parent = nullptr);

    bool isGlobalCount(const QString &name) const;
    LUMMpiCallHistogramModel *histogramModel() const { return mHistogramModel; }
    Charts::Chart *chart() const { return mChart; }

public slots:
    void setData(const MpiCallMetric &metric);
    void handleHistogramModeChanged(bool on);

private:
    void initHistogram();
    void displayHistogram();

    LUMMpiCallHistogramModel *mHistogramModel;
    Charts::Chart *mChart = nullptr;
    Charts::BarDiagram *mDiagram = nullptr;
    QString mCallName;
    QLabel *mCallNameLabel;
    QLabel *mNoDataLabel;
    QStackedLayout *mHistogramLayout;
    QRadioButton *mMessageSizeButton;
    QRadioButton *mTimeButton;
    LUMMpiCallMetricStatGroup *mTimeGroup;
    LUMMpiCallMetricStatGroup *mCallsGroup;
    LUMMpiCallMetricStatGroup *mBytesSentGroup;
    LUMMpiCallMetricStatGroup *mBytesRecvGroup;
};

// The MPI call statistics of a profile: a sortable table of call kinds with
// their means per process above the details of the selected kind.
class LUMMpiCallMetricsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LUMMpiCallMetricsDialog(const MpiCallMetrics &metrics, QWidget *parent = nullptr);
    ~LUMMpiCallMetricsDialog() override;

    QTableView *callTable() const { return mCallTable; }
    LUMMpiCallMetricWidget *callWidget() const { return mCallWidget; }
    LumMpiCallMetricsProxy *proxy() const { return mProxy; }
    LUMMpiCallMetricsModel *model() const { return mModel; }

public slots:
    void setModelData(const MpiCallMetrics &metrics);
    void unsetModelData();
    void handleSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

signals:
    void launchAssistant(const QString &page);

private:
    LumMpiCallMetricsProxy *mProxy;
    QPointer<LUMMpiCallMetricsModel> mModel;
    QSplitter *mSplitter;
    QTableView *mCallTable;
    LUMMpiCallMetricWidget *mCallWidget;
};
