/*
 * Shows heap figures for the processes of the current group as table rows and feeds charts and CSV
 * text from those rows. A refresh pauses a running group, empties the table and sends one request
 * to the unfinished ranks, which it keeps as mPending. AddMemoryStats merges the answers as they
 * come and passes the result on only if it is still that pending request. memoryStatisticsResult
 * then turns the merged tables into rows, takes what the filters hide out of the total, and ends
 * in dataComplete, which frees the Refresh button and redraws the charts. A changed sort order
 * redraws the charts too, after a short delay.
 */
#include "debugger/memory/memorystatistics.h"

#include "common/streams/kivtimer.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/memorytypeselectorwidget.h"
#include "common/widgets/sortabletable.h"
#include "debugger/memory/memkindutil.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "platform/charts/chart.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a row without a free memory figure: memoryStatisticsResult passes it for memory-kind rows,
// and addData shows a dash for it.
constexpr quint64 AllOnes = std::numeric_limits<quint64>::max();
constexpr char NumaNode1[] = "NUMANODE_1";

// The order matches the headers in retranslate. MemoryTypeColumn has to stay last, because
// ensureColumns drops it by cutting the count from 8 to 7. The chart code reads the same columns
// by plain number, so moving one means changing updateGraphicalData too.
enum Column {
    ProcessColumn,
    TotalAllocatedColumn,
    TotalFreedColumn,
    AllocationCallsColumn,
    FreeCallsColumn,
    CurrentColumn,
    FreeMemoryColumn,
    MemoryTypeColumn,
};

// Lowers every figure of the total by the table's, except the free system
// memory, which belongs to the hosts rather than the heaps.
void subtract(MemoryStatisticsResponse::StatisticsTable &total,
              const MemoryStatisticsResponse::StatisticsTable &table)
{
    for (auto it = total.values.begin(); it != total.values.end(); ++it) {
        if (it.key() == STATS_FREE_SYSTEM_MEMORY)
            continue;
        // A key the table lacks reads as 0 and leaves the total's figure unchanged.
        const quint64 less = table.values.value(it.key());
        // The figures are unsigned, so the result stops at 0 instead of wrapping: 100 less 30
        // gives 70, while 20 less 30 gives 0.
        it.value() = it.value() > less ? it.value() - less : 0;
    }
}

// Makes one CSV field: inner quotes are doubled and the whole is put in quotes, so a"b becomes
// "a""b" and a comma in a header or name does not split the field. The replacement works on a
// copy, since QString::replace changes the string it is called on.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
}

} // namespace

AddMemoryStats::AddMemoryStats(int limit, MemoryStatistics *statistics)
    : mStatistics(statistics)
    , mMergedResponse(new MemoryStatisticsResponse)
{
    mMergedResponse->setLimit(limit);
}

// Runs for each answer. The base class handles the answer first, because completed() is asked
// afterwards to see whether this was the last one. A null response adds no figures but can still
// be the one that completes the action.
void AddMemoryStats::execute(Command *command, Response *response)
{
    Action::execute(command, response);
    if (response)
        mMergedResponse->merge(nullptr, response);
    // The flag is set before the window is called, so the result goes out at most once and
    // requestEnded can tell a delivered request from one that ended without a result.
    if (completed() && !mDelivered) {
        mDelivered = true;
        // A later refresh took over: this answer is no longer wanted.
        if (mStatistics && mStatistics->isCurrentRequest(this))
            mStatistics->memoryStatisticsResult(mMergedResponse.data());
    }
}

// The three texts are set in the initialiser list because buildForm calls retranslate, which
// already needs mMemoryTypeText for the last header. The connections are made after buildForm, so
// the sorting and tab choice made there trigger neither a chart redraw nor a tab change.
MemoryStatistics::MemoryStatistics(QWidget *parent)
    : QDialog(parent)
    , mDefaultText(tr("Default"))
    , mAllText(tr("All"))
    , mMemoryTypeText(tr("Memory Type"))
{
    buildForm();
    setModal(false);
    setWindowFlags(Qt::Window);
    // The models have to exist before setupChart, which hands each one to its diagram. As children
    // of the window they are deleted with it.
    mTotalBytesModel = new QStandardItemModel(this);
    mTotalCallsModel = new QStandardItemModel(this);
    mCurrentBytesModel = new QStandardItemModel(this);
    setupChart(mTotalBytesChart, mTotalBytesModel, tr("Total bytes allocated/freed"));
    setupChart(mTotalCallsChart, mTotalCallsModel,
               tr("Total number of memory allocation/deallocation calls"));
    setupChart(mCurrentBytesChart, mCurrentBytesModel, tr("Currently allocated bytes"));

    mUpdateGraphsTimer.setSingleShot(true);
    connect(mButtonRow.mCloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(mRequestRow.mRefreshButton, &QPushButton::clicked, this,
            &MemoryStatistics::refreshButtonClicked);
    connect(&mUpdateGraphsTimer, &QTimer::timeout, this, &MemoryStatistics::updateGraphicalData);
    connect(mStatsTable, &SortableTable::orderChanged, this,
            &MemoryStatistics::startUpdateGraphsTimer);
    connect(mButtonRow.exportPushButton, &QPushButton::clicked, this, &MemoryStatistics::exportCSV);
    connect(mRequestRow.memoryTypeWidget, &MemoryTypeSelectorWidget::memoryTypeChanged, this,
            &MemoryStatistics::refreshData);
    connect(mTabWidget, &QTabWidget::currentChanged, this,
            &MemoryStatistics::on_mTabWidget_currentChanged);
    connect(mButtonRow.helpPushButton, &QPushButton::clicked, this,
            &MemoryStatistics::on_helpPushButton_clicked);
    // The window opens on the graph page and currentChanged was not yet connected when that page
    // was chosen, so the button is hidden here by hand. on_mTabWidget_currentChanged shows it
    // later.
    mButtonRow.exportPushButton->hide();
}

// An unfinished request is cancelled with the window. The action holds the window through a
// QPointer, so one that outlives it finds null and delivers nothing.
MemoryStatistics::~MemoryStatistics()
{
    if (mPending && !mPending->completed())
        mPending->cancel();
}

void MemoryStatistics::buildForm()
{
    setObjectName(QStringLiteral("MemoryStatistics"));
    resize(1200, 609);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    QHBoxLayout *row = mRequestRow.build(this);
    layout->addLayout(row);

    mTabWidget = new QTabWidget(this);
    mTabWidget->setObjectName(QStringLiteral("mTabWidget"));
    mTabWidget->setMinimumSize(400, 200);
    // Pages and charts are made without a parent where addTab takes them over.
    auto *graphPage = new QWidget;
    graphPage->setObjectName(QStringLiteral("GraphTabPage"));
    auto *graphLayout = new QVBoxLayout(graphPage);
    graphLayout->setSpacing(6);
    graphLayout->setContentsMargins(11, 11, 11, 11);
    tabWidget3 = new QTabWidget(graphPage);
    tabWidget3->setObjectName(QStringLiteral("tabWidget3"));
    mTotalBytesChart = new Charts::Chart;
    mTotalBytesChart->setObjectName(QStringLiteral("mTotalBytesChart"));
    mTotalCallsChart = new Charts::Chart;
    mTotalCallsChart->setObjectName(QStringLiteral("mTotalCallsChart"));
    mCurrentBytesChart = new Charts::Chart;
    mCurrentBytesChart->setObjectName(QStringLiteral("mCurrentBytesChart"));
    // The tabs get empty texts here and their real ones in retranslate, which addresses them by
    // index, so the order of the addTab calls must match the order there.
    tabWidget3->addTab(mTotalBytesChart, QString());
    tabWidget3->addTab(mTotalCallsChart, QString());
    tabWidget3->addTab(mCurrentBytesChart, QString());
    graphLayout->addWidget(tabWidget3);
    mTabWidget->addTab(graphPage, QString());
    auto *tablePage = new QWidget;
    tablePage->setObjectName(QStringLiteral("TableTabPage"));
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setSpacing(6);
    tableLayout->setContentsMargins(11, 11, 11, 11);
    mStatsTable = new SortableTable(tablePage);
    mStatsTable->setObjectName(QStringLiteral("mStatsTable"));
    mStatsTable->setRootIsDecorated(false);
    mStatsTable->setColumnCount(8);
    mStatsTable->setAllColumnsShowFocus(true);
    mStatsTable->setSortingEnabled(true);
    // The largest current users come first. As the charts take rows from the top, this order also
    // decides which processes they show in a big group.
    mStatsTable->sortByColumn(CurrentColumn, Qt::DescendingOrder);
    tableLayout->addWidget(mStatsTable);
    mTabWidget->addTab(tablePage, QString());
    mTabWidget->setCurrentIndex(0);
    layout->addWidget(mTabWidget);

    QHBoxLayout *buttons = mButtonRow.build(this);
    layout->addLayout(buttons);
    // Comes after the tabs, the table and both rows are built, since it writes texts into all of
    // them.
    retranslate();
    setWindowTitle(tr("Overall Memory Stats"));
}

void MemoryStatistics::retranslate()
{
    mRequestRow.retranslate();
    mTabWidget->setTabText(0, tr("Graph View"));
    mTabWidget->setTabText(1, tr("Table View"));
    tabWidget3->setTabText(0, tr("Total Bytes"));
    tabWidget3->setTabText(1, tr("Total Calls"));
    tabWidget3->setTabText(2, tr("Current Bytes"));
    QStringList headers {tr("Process"),
                         tr("Total Allocated (bytes)"),
                         tr("Total Freed (bytes)"),
                         tr("Total Allocation Calls"),
                         tr("Total Free Calls"),
                         tr("Currently Allocated (bytes)"),
                         tr("Free Memory (bytes)"),
                         mMemoryTypeText};
    // After a result without memory-kind rows the table has 7 columns. Passing all 8 labels would
    // make the tree widget add the dropped column again.
    headers = headers.mid(0, mStatsTable->columnCount());
    mStatsTable->setHeaderLabels(headers);
    mButtonRow.retranslate();
}

void MemoryStatistics::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        setWindowTitle(tr("Overall Memory Stats"));
    }
    QDialog::changeEvent(event);
}

void MemoryStatistics::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not reset the process limit the user chose.
    if (!event->spontaneous()) {
        if (const VProcessGroup *group = VProcessGroup::getCurrent()) {
            const int size = std::max(1, group->getSize());
            // At most 16 processes are asked by default: a group of 40 starts at 16 of 40, a group
            // of 4 at 4 of 4.
            setRestricted(std::min(size, 16), size);
        }
    }
    if (const QWidget *main = parentWidget()) {
        const QWidget *window = main->window();
        // Centres the window over the parent's top-level window. With that at x 100 and 1400 wide
        // and this one 1200 wide, the new x is 100 + 200 / 2 = 200. A parent narrower than this
        // window gives a negative offset.
        move(window->x() + int(std::lround((window->width() - width()) / 2.0)),
             window->y() + int(std::lround((window->height() - height()) / 2.0)));
    }
    QDialog::showEvent(event);
}

void MemoryStatistics::clear()
{
    // Nothing of the window's own to drop before a refresh: the table is
    // emptied by resetResponses. Kept as the point where a refresh starts.
}

void MemoryStatistics::refreshButtonClicked()
{
    KIVTimer::masterTimer.eventStart("overall_memory");
    if (!MemoryWindowLink::instance()->pauseGroup(this))
        return;
    clear();
    // The selector is brought up to date before refreshData, which reads the chosen memory type
    // from it for the request.
    mRequestRow.memoryTypeWidget->refresh();
    refreshData();
}

void MemoryStatistics::clearTable()
{
    mStatsTable->clear();
    // Clearing a tree widget deletes its items, so the pointer would dangle. updateGraphicalData
    // compares rows with it to find the total.
    mTotalItem = nullptr;
}

// Puts the window into its waiting state. Refresh stays disabled until dataComplete or
// requestEnded enables it, so every way out of refreshData has to lead to one of them.
void MemoryStatistics::resetResponses()
{
    mRequestRow.mRefreshButton->setEnabled(false);
    // With a count of 0 updateGraphicalData returns at once, so a redraw timer that fires during
    // the wait leaves the charts alone.
    mRowCount = 0;
    mButtonRow.mStatusLabel->setText(tr("Waiting for data to be processed..."));
    mButtonRow.mStatusLabel->show();
    clearTable();
}

// Sets what the total row and the mean need. The name stays empty outside group mode, which turns
// "Total (name)" and "Mean (name)" into plain "Total" and "Mean". The size is at least 1 because
// the charts divide by it, and it counts the whole group, not just the ranks within the limit.
void MemoryStatistics::setGroup(const VProcessGroup *group)
{
    mGroupName = group && Morphable::isGroupMode() ? group->getName() : QString();
    mGroupSize = group ? quint64(std::max(1, group->getSize())) : 1;
}

void MemoryStatistics::refreshData()
{
    // Only the latest request fills the table: rows and totals of two
    // never mix.
    if (mPending && !mPending->completed())
        mPending->cancel();
    mPending.clear();
    resetResponses();
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group) {
        dataComplete();
        return;
    }
    // Qt lowers the value when it exceeds the new maximum: a limit of 16 becomes 8 for a group of
    // 8. The limit is read from the box further down, after this.
    mRequestRow.restrictSpinBox->setMaximum(std::max(1, group->getSize()));
    QString title = tr("Memory Statistics");
    if (Morphable::isGroupMode())
        title += QLatin1Char(' ') + tr("for \"%1\" group").arg(group->getName());
    title += QLatin1Char(' ') + tr("(%1)").arg(QTime::currentTime().toString(Qt::TextDate));
    setWindowTitle(title);
    setGroup(group);
    if (group->anyRunningProcessesInGroup())
        group->pause();
    // Finished processes are left out of the request, as they can no longer answer it.
    const CompactSet<int> targets = group->getMemberRanks().subtracted(VProcess::getFinishedSet());
    if (targets.isEmpty() || !VSystem2::getVSystem2()) {
        // Nobody would answer: the request is over at once, empty.
        dataComplete();
        return;
    }
    const int limit = mRequestRow.restrictSpinBox->value();
    auto *action = new AddMemoryStats(limit, this);
    // Set before the request is sent, because isCurrentRequest compares with it and a result of
    // any other action is dropped.
    mPending = action;
    // An error answer completes the action without a result: the window
    // must not stay waiting.
    connect(action, &Action::actionCompleted, this, [this, action] { requestEnded(action); });
    VMaster::getMemoryStatistics(mRequestRow.memoryTypeWidget->memoryType(), targets, limit,
                                 action);
}

// Handles a completion that brought no result. An action that is no longer pending belongs to an
// older refresh and must not unlock the button for the newer one; a delivered one was already
// finished by dataComplete.
void MemoryStatistics::requestEnded(Action *action)
{
    auto *statistics = qobject_cast<AddMemoryStats *>(action);
    if (!statistics || statistics != mPending || statistics->delivered())
        return;
    mPending.clear();
    mRequestRow.mRefreshButton->setEnabled(true);
    mButtonRow.mStatusLabel->clear();
    mButtonRow.mStatusLabel->hide();
}

// Switches between 8 columns, with the memory type, and 7 without it. The header text is written
// again whenever the last column comes back.
void MemoryStatistics::ensureColumns(int count)
{
    if (mStatsTable->columnCount() == count)
        return;
    mStatsTable->setColumnCount(count);
    if (count > MemoryTypeColumn)
        mStatsTable->headerItem()->setText(MemoryTypeColumn, mMemoryTypeText);
}

int MemoryStatistics::columnCount() const
{
    return mStatsTable->columnCount();
}

// Makes a row for each process table and memory-kind table the filters let through, then one for
// the total.
void MemoryStatistics::memoryStatisticsResult(const MemoryStatisticsResponse *statistics)
{
    if (!statistics)
        return;
    // All 8 columns are needed before the first addData call, which writes the memory type only
    // when its column exists. Whether the column can go is known only after the loop.
    ensureColumns(8);
    // A copy, so that subtract below leaves the response untouched. The total then covers just the
    // rows on show: with 1000 bytes in total, hiding tables of 600 and 300 leaves 100.
    MemoryStatisticsResponse::StatisticsTable total = statistics->getTotalStatistics();
    const QList<MemoryStatisticsResponse::StatisticsTable> tables =
            statistics->getStatisticsTableList();
    bool memkindRow = false;
    bool anyMemkindTables = false;
    for (const MemoryStatisticsResponse::StatisticsTable &table : tables) {
        const quint64 numa = table.values.value(QLatin1String(NumaNode1));
        if (mRequestRow.showDefault->isChecked())
            addData(table, mDefaultText, numa, table.values.value(STATS_FREE_SYSTEM_MEMORY));
        else
            subtract(total, table);
        anyMemkindTables = anyMemkindTables || !table.memkindTables.isEmpty();
        // Kind rows carry the rank of their own table and the NUMA figure of the process table
        // they belong to, and AllOnes in place of free system memory.
        for (const MemoryStatisticsResponse::StatisticsTable &kind : table.memkindTables) {
            if (mRequestRow.showMemkind->isChecked()) {
                addData(kind, kind.memkind, numa, AllOnes);
                memkindRow = true;
            } else {
                subtract(total, kind);
            }
        }
    }
    // This rank is what makes addData treat the row as the total and remember its item.
    total.rank = MemoryStatisticsResponse::NoRank;
    addData(total, mAllText, total.values.value(QLatin1String(NumaNode1)),
            total.values.value(STATS_FREE_SYSTEM_MEMORY));
    if (!memkindRow)
        ensureColumns(7);
    // The filters are offered only when some process reported memory kinds, whether or not their
    // rows are currently shown. Otherwise an unchecked filter would hide itself.
    filterVisibility(anyMemkindTables);
    dataComplete();
}

// Unpacks a table into the overload below. Figures missing from the table count as 0, and the free
// memory comes from the caller because kind rows have none.
void MemoryStatistics::addData(const MemoryStatisticsResponse::StatisticsTable &table,
                               const QString &memkindName, quint64 freeHBWMemory,
                               quint64 freeMemory)
{
    addData(table.rank, table.values.value(STATS_TOTAL_ALLOC_BYTES),
            table.values.value(STATS_TOTAL_FREE_BYTES), table.values.value(STATS_ALLOC_CALLS),
            table.values.value(STATS_FREE_CALLS), freeMemory, memkindName, freeHBWMemory);
}

void MemoryStatistics::addData(ProcessRank process, quint64 totalAllocBytes,
                               quint64 totalFreeBytes, quint64 totalAllocCalls,
                               quint64 totalFreeCalls, quint64 freeSystemMemory,
                               const QString &memkindName, quint64)
{
    mButtonRow.mStatusLabel->setText(tr("Received process %1 data...").arg(process));
    ++mRowCount;
    auto *item = new SortableTableItem;
    // NoRank marks the total, which gets a text in place of a rank and mAllText as its memory
    // type, whatever name was passed.
    const bool total = process == MemoryStatisticsResponse::NoRank;
    if (total) {
        item->setText(ProcessColumn, mGroupName.isEmpty() ? tr("Total")
                                                          : tr("Total (%1)").arg(mGroupName));
        mTotalItem = item;
    } else {
        item->setText(ProcessColumn, QString::number(process));
    }
    item->setBytes(TotalAllocatedColumn, totalAllocBytes);
    item->setBytes(TotalFreedColumn, totalFreeBytes);
    // The call counts are written as plain digits because updateGraphicalData parses them back
    // from the cell text. The byte columns are read back through bytes() instead.
    item->setText(AllocationCallsColumn, QString::number(totalAllocCalls));
    item->setText(FreeCallsColumn, QString::number(totalFreeCalls));
    // A back end that counts more freed than allocated never shows a
    // wrapped number.
    item->setBytes(CurrentColumn,
                   totalAllocBytes > totalFreeBytes ? totalAllocBytes - totalFreeBytes : 0);
    if (freeSystemMemory == AllOnes)
        item->setText(FreeMemoryColumn, QStringLiteral("-"));
    else
        item->setBytes(FreeMemoryColumn, freeSystemMemory);
    if (mStatsTable->columnCount() > MemoryTypeColumn)
        item->setText(MemoryTypeColumn, total ? mAllText : memkindName);
    mStatsTable->addTopLevelItem(item);
}

// Ends a refresh, with rows or without: refreshData also calls it when there is no group or nobody
// to ask. The charts are redrawn directly, without the delay used for sorting, and the timing
// begun in refreshButtonClicked ends here.
void MemoryStatistics::dataComplete()
{
    for (int column = 0; column < mStatsTable->columnCount(); ++column)
        mStatsTable->resizeColumnToContents(column);
    mRequestRow.mRefreshButton->setEnabled(true);
    mButtonRow.mStatusLabel->clear();
    mButtonRow.mStatusLabel->hide();
    updateGraphicalData();
    KIVTimer::masterTimer.eventEnd("overall_memory", true);
}

void MemoryStatistics::filterVisibility(bool visible)
{
    mRequestRow.filterVisibility(visible);
}

void MemoryStatistics::setRestricted(int value, int maximum)
{
    mRequestRow.setRestricted(value, maximum);
}

// Takes the column first, then the row in the current sort order. A row outside the table gives an
// empty string.
QString MemoryStatistics::getTableData(int column, int row) const
{
    const QTreeWidgetItem *item = mStatsTable->topLevelItem(row);
    return item ? item->text(column) : QString();
}

// Gives one map per row, in the current sort order, with the header texts as keys. The keys
// therefore change with the language, and the memory type is missing while the table has 7
// columns.
QList<QMap<QString, QString>> MemoryStatistics::getStatisticsList() const
{
    QList<QMap<QString, QString>> list;
    for (int row = 0; row < mStatsTable->topLevelItemCount(); ++row) {
        QMap<QString, QString> entry;
        for (int column = 0; column < mStatsTable->columnCount(); ++column)
            entry.insert(mStatsTable->headerItem()->text(column),
                         mStatsTable->topLevelItem(row)->text(column));
        list.append(entry);
    }
    return list;
}

// Gives one map per model column, with the row numbers as keys. They are strings, so iterating a
// map yields "10" before "2"; look values up by key instead. Cells without data appear as empty
// strings, and a null model gives an empty list.
QList<QMap<QString, QString>> MemoryStatistics::modelToQMap(const QAbstractItemModel *model)
{
    QList<QMap<QString, QString>> list;
    if (!model)
        return list;
    for (int column = 0; column < model->columnCount(); ++column) {
        QMap<QString, QString> entry;
        for (int row = 0; row < model->rowCount(); ++row)
            entry.insert(QString::number(row), model->index(row, column).data().toString());
        list.append(entry);
    }
    return list;
}

QList<QMap<QString, QString>> MemoryStatistics::getTotalBytesChartData() const
{
    return modelToQMap(mTotalBytesModel);
}

QList<QMap<QString, QString>> MemoryStatistics::getTotalCallsChartData() const
{
    return modelToQMap(mTotalCallsModel);
}

QList<QMap<QString, QString>> MemoryStatistics::getCurrentBytesChartData() const
{
    return modelToQMap(mCurrentBytesModel);
}

QStringList MemoryStatistics::getMemoryTypes() const
{
    return mRequestRow.memoryTypeWidget->memoryTypeDisplayStrings();
}

void MemoryStatistics::setSelectedMemoryType(const QString &text)
{
    mRequestRow.memoryTypeWidget->setSelectedMemoryType(text);
}

// Asks the processes again, because the filters are applied only while a result is turned into
// rows.
void MemoryStatistics::toggleMemkindFilter()
{
    mRequestRow.showMemkind->setChecked(!mRequestRow.showMemkind->isChecked());
    refreshData();
}

void MemoryStatistics::toggleDefaultFilter()
{
    mRequestRow.showDefault->setChecked(!mRequestRow.showDefault->isChecked());
    refreshData();
}

// Connected by hand in the constructor, although the name follows Qt's pattern for automatic
// connection. Calling connectSlotsByName as well would run it twice per change. Index 1 is the
// table page, the one the export writes out.
void MemoryStatistics::on_mTabWidget_currentChanged(int index)
{
    mButtonRow.exportPushButton->setVisible(index == 1);
}

// Each call starts the 500 ms anew, so several quick changes of the sort order end in a single
// redraw.
void MemoryStatistics::startUpdateGraphsTimer()
{
    mUpdateGraphsTimer.stop();
    mUpdateGraphsTimer.start(500);
}

void MemoryStatistics::on_helpPushButton_clicked()
{
    emit launchAssistant(
            QStringLiteral("kiv/memory_debugging_kiv/memory_statistics.html#memory-statistics"));
}

// Writes a header line and one line per row, in the sort order and columns on show, each line
// ended by a newline.
QString MemoryStatistics::exportCSVText() const
{
    QString text;
    const int columns = mStatsTable->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            text += QLatin1Char(',');
        text += quoted(mStatsTable->headerItem()->text(column));
    }
    text += QLatin1Char('\n');
    for (int row = 0; row < mStatsTable->topLevelItemCount(); ++row) {
        // The cast relies on addData being the place where rows are made, as it adds only
        // SortableTableItem objects.
        const auto *item = static_cast<const SortableTableItem *>(mStatsTable->topLevelItem(row));
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += QLatin1Char(',');
            const quint64 bytes = item->bytes(column);
            // Byte columns are exported as exact numbers rather than as displayed. A value of 0
            // falls back to the cell text, which also covers names, call counts and the dash for
            // missing free memory.
            text += quoted(bytes != 0 ? QString::number(bytes) : item->text(column));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void MemoryStatistics::exportCSV()
{
    exportCsvToFile(this, [this] { return exportCSVText(); });
}
