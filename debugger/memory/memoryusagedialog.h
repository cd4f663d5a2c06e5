#pragma once

#include "common/utils/compactset.h"
#include "debugger/values/memoryusageresponse.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QVector>

class Action;
class Command;
class QLabel;
class QTreeView;
class Response;

// The allocation table of the "Current Memory Usage" window: one row per
// process, allocating location and memory kind, as a merged memory usage
// answer gives them, largest first. Rows hold the numbers; the columns show
// them as text, and the byte columns sort by bytes.
class AllocationTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ProcessColumn,
        AllocatedByColumn,
        CountColumn,
        SizeColumn,
        CumulativeCountColumn,
        CumulativeSizeColumn,
        MemoryTypeColumn,
        ColumnCount
    };

    struct Row
    {
        int process = 0;
        QString key;
        QString prettyAddress;
        quint64 numPointers = 0;
        quint64 size = 0;
        quint64 cumulativeNumPointers = 0;
        quint64 cumulativeSize = 0;
        QString memkindName;
    };

    // With backtraces stored the table has all seven columns; without, the
    // first four.
    explicit AllocationTableModel(bool cumulativeColumns, QObject *parent = nullptr);

    void setRows(QVector<Row> rows);
    const QVector<Row> &rows() const { return mRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable: rows that compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<Row> mRows;
    int mColumns;
};

// The "Current Memory Usage" window: the heap memory the processes of the
// current group hold now, one row per process, allocating location and
// memory kind. It asks the processes itself (refreshData) and shows the
// merged answer; the main window's leak report takes the CSV export of a
// dialog it never shows.
class MemoryUsageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryUsageDialog(QWidget *parent = nullptr);
    ~MemoryUsageDialog() override;

    // The table in the window's order: a header line of the columns shown
    // (the memory type only while some row has one), then one line per row
    // with the process, the location ("Other allocations" without one), the
    // count, the size in bytes, the cumulative count and size and, while
    // shown, the memory type ("Default" for default memory). Every field is
    // quoted, inner quotes doubled; every line ends in a line feed.
    QString getExportCSVText() const;
    // The same text as a window that took the answer would export before
    // any sorting, made without the window and its table.
    static QString exportCSVText(const MemoryUsageResponse *usage);

    AllocationTableModel *allocationTable() const { return mModel; }
    bool isMemoryTypeColumnShown() const;
    // The ranks the last request went to.
    const CompactSet<int> &requestedRanks() const { return mRequested; }

signals:
    void jump(QString file, int line);
    void launchAssistant(QString page);
    void sendExpressionToCTC(const QString &expression);
    void sendExpressionToCPC(const QString &expression);

public slots:
    // Asks the current group's unfinished processes for their memory usage;
    // an earlier request still under way is dropped.
    void refreshData();
    // Takes every rank's table of the merged answer and shows them; null
    // changes nothing.
    void memoryUsageResult(const MemoryUsageResponse *memUsage);

private slots:
    void usageReceived(Command *command, Response *response);

private:
    // The rows of the tables taken in, by rank: a row per memory kind of each
    // location, the largest first.
    void dataComplete();

    QMap<int, MemoryUsageResponse::UsageTable> mProcessUsage;
    AllocationTableModel *mModel = nullptr;
    QTreeView *mAllocationsList = nullptr;
    QLabel *mTableFullLabel = nullptr;
    QLabel *mStatus = nullptr;
    QPointer<Action> mPending;
    CompactSet<int> mRequested;
};
