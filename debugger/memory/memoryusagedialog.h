#pragma once

#include "debugger/memory/memoryrequestrow.h"

#include "debugger/session/actorbase.h"
#include "debugger/session/morphable.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/pointerlistresponse.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVector>

#include <memory>
#include <vector>

class Command;
class MemoryTypeSelectorWidget;
class MemoryUsageDialog;
class ProgressDialog;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class Response;

namespace Charts {
class BarDiagram;
class Chart;
class Legend;
class PieDiagram;
} // namespace Charts

using ProcessRank = int;

// One row of the allocation table: a process, an allocating location and a
// memory kind, with the location's counts and sizes.
struct AllocationTableItem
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

// The allocation table of the "Current Memory Usage" window. Rows stay where
// they were added; sorting orders a list of them, so a row found once (by
// rank and location) is found again after any sort. The byte columns sort
// by bytes, the count columns and the process by value, the texts as shown,
// case-sensitively.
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

    // With backtraces stored the table has all seven columns; without, the
    // first four.
    explicit AllocationTableModel(bool cumulativeColumns, QObject *parent = nullptr);

    void setCumulativeColumns(bool cumulativeColumns);
    void clear();
    // Adds the rows at the end of the current order; the number of the first.
    int append(std::vector<AllocationTableItem> items);
    int append(AllocationTableItem item) { return append(std::vector<AllocationTableItem>{std::move(item)}); }

    // The row shown at a position of the current order.
    const AllocationTableItem &itemAt(int row) const { return (*mItems)[size_t(mOrder.at(row))]; }
    // The position of a row by its number; -1 when there is none.
    int positionOf(int number) const;
    int itemCount() const { return int(mItems->size()); }
    // A row by its number, wherever the order puts it.
    const AllocationTableItem &item(int number) const { return (*mItems)[size_t(number)]; }
    // The rows by number and the order they are shown in, as they stand:
    // shared with the table, which changes neither (new rows go to a copy).
    std::shared_ptr<const std::vector<AllocationTableItem>> rows() const { return mItems; }
    const QVector<int> &order() const { return mOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable: rows that compare equal keep their order. A text column of a
    // table of backgroundSortRows() rows or more is ordered on a worker and
    // the order applied in a later turn; a newer sort, a clear or new rows
    // before then drop it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // True while a text sort runs on a worker.
    bool isSorting() const { return mSorting; }
    int backgroundSortRows() const { return mBackgroundSortRows; }
    void setBackgroundSortRows(int rows) { mBackgroundSortRows = rows; }

    static QString displayText(const AllocationTableItem &item, int column);
    // The location text of a row without one, and a memory kind's text
    // ("Default" for default memory).
    static QString otherAllocationsText();
    static QString memoryTypeText(const QString &memkind);

private:
    // Ends a text sort on a worker (its order will not be applied) and
    // forgets the order the rows stand in.
    void outdateSort();
    // Takes a new order of the row numbers, moving the persistent indexes.
    void applyOrder(QVector<int> order);

    std::shared_ptr<std::vector<AllocationTableItem>> mItems;
    QVector<int> mOrder;
    int mColumns;
    // Below this many rows a text sort is quick enough to run at once.
    int mBackgroundSortRows = 20000;
    quint64 mSortGeneration = 0;
    // The column and order of the text sort on a worker, while mSorting.
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    bool mSorting = false;
    // The column and order the rows stand in; -1 when rows came or went
    // since.
    int mOrderedColumn = -1;
    Qt::SortOrder mOrderedOrder = Qt::AscendingOrder;
};

// The memory of one location summed over several answers. Larger sizes
// order first.
struct MultipleAllocations
{
    QString key;
    QString prettyAddress;
    quint64 size = 0;

    bool operator<(const MultipleAllocations &other) const { return size > other.size; }
};

// What the window keeps of one rank's answer, after its filtering.
struct ProcessUsage
{
    QString longName;
    QString shortName;
    MemoryUsageResponse::UsageTable table;
};

// Collects the answers of every asked rank to one "get memory usage" and
// hands the merged answer to the window once the last has come.
class AddMemoryUsageAction : public ActorAction
{
    Q_OBJECT

public:
    AddMemoryUsageAction(int rankLimit, MemoryUsageDialog *dialog, ProgressDialog *progress);

    void execute(Command *command, Response *response) override;
    bool delivered() const { return mDelivered; }

private:
    QPointer<MemoryUsageDialog> mDialog;
    QExplicitlySharedDataPointer<MemoryUsageResponse> mMerged;
    bool mDelivered = false;
};

// The answer to one "get pointers" for the window that asked, while it
// exists.
class ShowPointerList : public Action
{
    Q_OBJECT

public:
    ShowPointerList(MemoryUsageDialog *dialog, const QString &key);

    void execute(Command *command, Response *response) override;

private:
    QPointer<MemoryUsageDialog> mDialog;
    QString mKey;
};

// A pointer line of the address information: keeps the pointer's "0x" text.
class PointerItem : public QTreeWidgetItem
{
public:
    PointerItem(QTreeWidgetItem *parent, const QString &text, const QString &pointer);
    ~PointerItem() override;

    QString pointer() const { return mPointer; }

private:
    QString mPointer;
};

// The "Current Memory Usage" window: the heap memory the processes of the
// current group hold now, by allocating location and memory kind, as a pie
// of each process's use, stacked bars of the largest locations, the
// pointers of a picked location and a sortable table. It asks the
// processes itself; the main window's leak report takes the CSV text of a
// dialog it never shows.
class MemoryUsageDialog : public QDialog, public ActorBase, public Morphable
{
    Q_OBJECT

public:
    explicit MemoryUsageDialog(QWidget *parent = nullptr);
    ~MemoryUsageDialog() override;

    // The table in the window's order: a header line of its columns (the
    // memory type left out while hidden), then one line per row with the
    // process, the location ("Other allocations" without one), the count,
    // the size in bytes, the cumulative count and size and, while not
    // hidden, the memory type ("Default" for default memory). Every field
    // quoted, inner quotes doubled; every line ends in a line feed.
    QString getExportCSVText() const;
    // The same text as a window that took the answer would export, made
    // without the window.
    static QString exportCSVText(const MemoryUsageResponse *usage);
    // Writes that text into the file aside: the rows are taken as they
    // stand now, the text is made and written on a worker, and
    // exportFinished follows in a later turn; a file that could not be
    // written is reported with "Export Error".
    void exportCSVTo(const QString &fileName);

    AllocationTableModel *allocationTable() const { return mModel; }
    bool isMemoryTypeColumnShown() const { return isMemkindColumnVisible(); }

    void filterVisibility(bool visible);
    void setRestricted(int value, int maximum);
    void setCumulativeTotalsEnabled(bool enabled);
    void setMemkindFilter(bool on);
    void setDefaultFilter(bool on);
    bool isMemkindColumnVisible() const;
    bool memkindMemoryDisplayedInAllocationTable() const;
    bool defaultMemoryDisplayedInAllocationTable() const;
    QList<QMap<QString, QString>> getAllocationList() const;
    QStringList getMemoryTypes() const;
    void setSelectedMemoryType(const QString &text);

    void mergeAllocations(const MemoryUsageResponse::UsageTable &table,
                          QHash<QString, MultipleAllocations> &merged) const;
    quint64 getStackedChartCellValue(int column, int row) const;
    QString getStackedChartLegendText(int i) const;
    int getStackedChartLegendTextCount() const;
    quint64 getOverallChartDataValue(int i) const;
    bool isStackedLegendVisible() const;
    // The category texts of the bar chart's bottom axis.
    QStringList stackedChartLabels() const;
    bool isPieSliceExploded(int i) const;
    QString getPieLegendText(int i) const;
    // The annotations of the bar chart's value axis.
    QMap<double, QString> stackedChartAnnotations() const;
    // A legend text cut to 40 characters: qualifiers, then a parenthesised
    // suffix, then the argument list, then the tail.
    static QString shortenLegendText(QString text);

    QString getAddressInfoText() const;
    QString getAddressInfoPointerText(int i, int j) const;
    int addressInfoRank() const { return mAddressInfoRank; }
    QString addressInfoKey() const { return mAddressInfoKey; }

    bool eventFilter(QObject *target, QEvent *event) override;

signals:
    void addressInfo(ProcessRank process, const QString &key);
    void pointerClicked(ProcessRank process, const QString &pointer);
    void jump(QString fn, int ln);
    void launchAssistant(QString page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);
    // An export of exportCSVTo has ended, written or not.
    void exportFinished(const QString &fileName, bool written);

public slots:
    void refreshButtonClicked();
    void refreshData();
    // Takes every rank's table of the merged answer and shows them; null
    // changes nothing.
    void memoryUsageResult(const MemoryUsageResponse *memUsage);
    void addData(int process, const MemoryUsageResponse::UsageTable &table);
    void addToTableView(int process, const QString &key, const QString &prettyAddress,
                        quint64 numPointers, quint64 size, quint64 cumulativeNumPointers,
                        quint64 cumulativeSize, const QString &memkindName);
    void clear();
    void cancel() override;
    void addToGraphicalView(unsigned series, const QVector<MultipleAllocations> &cellInfo,
                            quint64 remainder);
    void updatePieChartLabels();
    void addSeriesLabels(const QString &longName, const QString &shortName);
    void setChartLabelSettings();
    void dataSelected(const QModelIndex &index);
    void requestAddressInfo(int process, const QString &key);
    void displayAddressInfo(const QString &key, PointerListResponse *response);
    void activateCurrentAddressInfoItem();
    void activateCurrentAllocationsListItem();
    void indicateFileAndLine(const QString &file, int line);
    void exportCSV();
    void addCustomAllocator();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void busy() override;
    void idle() override;
    void progressChanged(double progress) override;
    void morphToGroup(bool group) override;

protected slots:
    void dataComplete();
    void resetResponses();

private slots:
    void updateGraphicalData();
    void startUpdateGraphsTimer();
    void getPointersForAddress(int process, const QString &key);
    void showPointerDetails(int process, const QString &pointer);
    void on_mTabWidget_currentChanged(int index);
    void on_memoryTypeWidget_memoryTypeChanged();
    void on_mAllocationsList_itemActivated(const QModelIndex &index);
    void on_mAddressInfoView_itemActivated(QTreeWidgetItem *item);
    void on_helpPushButton_clicked();
    void on_editCustomAllocatorsPushButton_clicked();
    void on_mStackedChart_customContextMenuRequested(const QPoint &pos);
    void on_mAllocationsList_customContextMenuRequested(const QPoint &pos);
    void on_mAddressInfoView_customContextMenuRequested(const QPoint &pos);

private:
    bool isMemoryTypeExportHidden() const;
    void csvExportWritten(const QString &fileName, bool written);
    void buildForm();
    void retranslate();
    void init();
    void createActions();
    QTreeWidgetItem *createSiteItem(QTreeWidget *view, QTreeWidgetItem *parent,
                                    PointerListResponse::Site &site, bool showDefault,
                                    bool showMemkind);
    // The table row of a rank and location; -1 when there is none.
    int tableItemOf(int process, const QString &key) const;
    QString rankWord() const;
    // Adds up to `most` rows of the kept tables to the table; true while
    // rows are left.
    bool fillRows(int most);
    void scheduleFillStage(quint64 generation);
    // The rank order, the charts, the table's order and Refresh; atOnce
    // false leaves the sort to a later turn.
    void finishFill(bool atOnce);

    // The form.
    MemoryRequestRow mRequestRow;
    MemoryButtonRow mButtonRow;
    QLabel *tableFullLabel = nullptr;
    QTabWidget *mTabWidget = nullptr;
    QFrame *overallChartFrame = nullptr;
    Charts::Chart *mOverallChart = nullptr;
    QTreeWidget *mAddressInfoView = nullptr;
    Charts::Chart *mStackedChart = nullptr;
    QLabel *showTopLabel = nullptr;
    QSpinBox *mAllocationsSpinBox = nullptr;
    QLabel *locationsLabel = nullptr;
    QTreeView *mAllocationsList = nullptr;
    QPushButton *editCustomAllocatorsPushButton = nullptr;

    Charts::PieDiagram *mPieDiagram = nullptr;
    Charts::Legend *mPieLegend = nullptr;
    Charts::BarDiagram *mBarDiagram = nullptr;
    Charts::Legend *mBarLegend = nullptr;

    QStandardItemModel *mOverallModel = nullptr;
    QStandardItemModel *mStackedModel = nullptr;
    AllocationTableModel *mModel = nullptr;
    QAction *mAddCustomAllocatorAction = nullptr;
    QMap<QPair<int, int>, MultipleAllocations> mCellInfo;
    QMap<int, int> mRowToRank;
    QMap<int, int> mRankToRow;
    QMap<int, ProcessUsage> mProcessUsage;
    QStringList mLongNames;
    QStringList mShortNames;
    QTimer mUpdateGraphsTimer;
    QVector<int> mRankOrder;
    QString mAddressInfoKey;
    QString mCustomAllocatorLocation;
    // The table row of each (rank, location key).
    mutable QHash<QPair<int, QString>, int> mTableItems;
    // mTableItems holds every row; rows added in bulk leave it to be made
    // when first asked.
    mutable bool mTableItemsComplete = true;
    int mAddressInfoRank = -1;
    int mTablesReceived = 0;
    ProgressDialog *mProgressDialog = nullptr;
    bool mShowDefault = true;
    bool mShowMemkind = true;
    // Answers up to this many rows fill the table at once; larger ones in
    // stages of StageRows.
    static constexpr int StagedRows = 50000;
    static constexpr int StageRows = 25000;
    // Where the fill of the kept tables stands; a newer fill or a reset
    // raises the generation and ends an older one.
    quint64 mFillGeneration = 0;
    QMap<int, ProcessUsage>::const_iterator mFillRank;
    int mFillItem = 0;
    bool mFillMemkind = false;
    QVector<QPair<quint64, int>> mFillSums;
};
