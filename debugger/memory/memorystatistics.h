/*
 * Declares the statistics window and the action that gathers its answers. The two refer to each
 * other weakly, through QPointer: the window to the request it waits for, the action to the window
 * it reports to, so either may go first. The window's state falls into widgets made once in
 * buildForm, models that live as long as the window, and per-refresh values that resetResponses
 * and setGroup set anew before rows arrive.
 */
#pragma once

#include "debugger/memory/memoryrequestrow.h"

#include "debugger/session/action.h"
#include "debugger/values/memorystatisticsresponse.h"

#include <QDialog>
#include <QExplicitlySharedDataPointer>
#include <QMap>
#include <QPointer>
#include <QTimer>

class MemoryStatistics;
class MemoryTypeSelectorWidget;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTreeWidgetItem;
class SortableTable;
class VProcessGroup;

namespace Charts {
class Chart;
} // namespace Charts

using ProcessRank = int;

// Collects every asked rank's answer to one "get memory statistics" and
// hands the merged answer to the window once the last has come.
class AddMemoryStats : public Action
{
    Q_OBJECT

public:
    // The limit is passed on to the merged response.
    AddMemoryStats(int limit, MemoryStatistics *statistics);

    void execute(Command *command, Response *response) override;
    bool delivered() const { return mDelivered; }

private:
    // Becomes null when the window is deleted, which execute checks before delivering.
    QPointer<MemoryStatistics> mStatistics;
    // Collects the answers across calls of execute. The window gets a bare pointer to it and has
    // to take what it needs during the call.
    QExplicitlySharedDataPointer<MemoryStatisticsResponse> mMergedResponse;
    bool mDelivered = false;
};

// The "Overall Memory Stats" window: heap statistics per process of the
// current group and their total, as a table (by memory kind) and three
// stacked bar charts with a mean category, exported as CSV.
class MemoryStatistics : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryStatistics(QWidget *parent);
    ~MemoryStatistics() override;

    void memoryStatisticsResult(const MemoryStatisticsResponse *statistics);
    // The answer of this action is the one the window waits for.
    bool isCurrentRequest(const Action *action) const { return action && action == mPending; }

    void filterVisibility(bool visible);
    void setRestricted(int value, int maximum);
    void setGroup(const VProcessGroup *group);
    QString getTableData(int column, int row) const;
    QList<QMap<QString, QString>> getStatisticsList() const;
    // Shared by the three chart getters below, so tests of the charts' input can compare plain
    // text.
    static QList<QMap<QString, QString>> modelToQMap(const QAbstractItemModel *model);
    QList<QMap<QString, QString>> getTotalBytesChartData() const;
    QList<QMap<QString, QString>> getTotalCallsChartData() const;
    QList<QMap<QString, QString>> getCurrentBytesChartData() const;
    QStringList getMemoryTypes() const;
    void setSelectedMemoryType(const QString &text);
    void toggleMemkindFilter();
    void toggleDefaultFilter();
    int columnCount() const;
    // The legend texts and category labels of a chart: 0 total bytes,
    // 1 total calls, 2 current bytes.
    QStringList chartLegendTexts(int chart) const;
    // Returns the long names of the bottom axis. Charts 0 and 1 list each name twice, for the
    // allocation and the free bar, chart 2 once.
    QStringList chartLabels(int chart) const;
    QString chartHeaderText(int chart) const;
    QString exportCSVText() const;

signals:
    void launchAssistant(QString page);

public slots:
    // Called at the start of a refresh by button, before the new request. Changes of memory type
    // or filter go straight to refreshData and skip it.
    virtual void clear();
    virtual void refreshButtonClicked();
    virtual void addData(ProcessRank process, quint64 totalAllocBytes, quint64 totalFreeBytes,
                         quint64 totalAllocCalls, quint64 totalFreeCalls,
                         quint64 freeSystemMemory, const QString &memkindName,
                         quint64 freeHBWMemory);
    void addData(const MemoryStatisticsResponse::StatisticsTable &table,
                 const QString &memkindName, quint64 freeHBWMemory, quint64 freeMemory);
    void buildMeanXAxisLabels(QStringList &longNames, QStringList &shortNames) const;
    void buildXAxisLabels(QStringList &longNames, QStringList &shortNames,
                          const QString &process) const;
    virtual void updateGraphicalData();
    virtual void setupChart(Charts::Chart *chart, QStandardItemModel *model,
                            const QString &headerText);
    // Expects the chart's model to be filled already, since the value axis is scaled to the bars.
    // An empty tag2 means one data column per stack instead of two.
    virtual void setChartLabels(const QMap<QString, int> &memkindToStack, Charts::Chart *chart,
                                const QStringList &longNames, const QStringList &shortNames,
                                const QString &tag1, const QString &tag2);
    virtual void clearTable();
    virtual void resetResponses();
    virtual void refreshData();

protected slots:
    void dataComplete();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_mTabWidget_currentChanged(int index);
    void startUpdateGraphsTimer();
    void exportCSV();
    void on_helpPushButton_clicked();

private:
    void buildForm();
    void retranslate();
    // Maps the chart numbers 0 to 2 to the widgets and gives null for others.
    Charts::Chart *chartAt(int chart) const;
    void ensureColumns(int count);
    void requestEnded(Action *action);

    MemoryRequestRow mRequestRow;
    MemoryButtonRow mButtonRow;
    QTabWidget *mTabWidget = nullptr;
    QTabWidget *tabWidget3 = nullptr;
    Charts::Chart *mTotalBytesChart = nullptr;
    Charts::Chart *mTotalCallsChart = nullptr;
    Charts::Chart *mCurrentBytesChart = nullptr;
    SortableTable *mStatsTable = nullptr;

    QStandardItemModel *mTotalBytesModel = nullptr;
    QStandardItemModel *mTotalCallsModel = nullptr;
    QStandardItemModel *mCurrentBytesModel = nullptr;
    // Delays the chart redraw after a change of the sort order.
    QTimer mUpdateGraphsTimer;
    // Rows added since the last reset, the total's included.
    int mRowCount = 0;
    QString mGroupName;
    // Never below 1, as it divides the total to give the mean.
    quint64 mGroupSize = 1;
    // Owned by the table and valid only until it is cleared; null while no total has arrived.
    QTreeWidgetItem *mTotalItem = nullptr;
    // These three texts also serve as keys: the charts group rows by the text of the memory type
    // column, with mAllText for the mean's stack.
    QString mDefaultText;
    QString mAllText;
    QString mMemoryTypeText;
    // Null before the first refresh and after a request that ended without a result. A delivered
    // request may stay here, so completed() is checked before cancelling.
    QPointer<Action> mPending;
};
