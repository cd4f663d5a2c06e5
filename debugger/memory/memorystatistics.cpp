#include "debugger/memory/memorystatistics.h"

#include "debugger/memory/memorywindowranks.h"
#include "debugger/session/action.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memorytype.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The number of processes whose tables an answer keeps.
constexpr int RankLimit = 100;

const QStringList &statisticNames()
{
    static const QStringList names {STATS_TOTAL_ALLOC_BYTES, STATS_TOTAL_FREE_BYTES,
                                    STATS_ALLOC_CALLS, STATS_FREE_CALLS};
    return names;
}

} // namespace

MemoryStatistics::MemoryStatistics(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoryStatistics"));
    setWindowTitle(tr("Overall Memory Stats"));
    resize(1200, 609);
    auto *layout = new QVBoxLayout(this);
    mTable = new QTableWidget(this);
    mTable->setObjectName(QStringLiteral("mTable"));
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers {tr("Process")};
    headers << tr("Total allocated bytes") << tr("Total freed bytes") << tr("Allocation calls")
            << tr("Free calls") << tr("Current bytes");
    mTable->setColumnCount(headers.size());
    mTable->setHorizontalHeaderLabels(headers);
    mTable->verticalHeader()->hide();
    layout->addWidget(mTable);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("mStatus"));
    layout->addWidget(mStatus);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        emit launchAssistant(
                QStringLiteral("kiv/memory_debugging_kiv/memory_statistics.html#memory-statistics"));
    });
}

MemoryStatistics::~MemoryStatistics()
{
    if (mPending)
        mPending->cancel();
}

void MemoryStatistics::refreshData()
{
    if (mPending)
        mPending->cancel();
    addData(nullptr);
    mRequested = memoryWindowRanks();
    if (mRequested.isEmpty()) {
        mStatus->setText(tr("There are no processes to ask."));
        return;
    }
    auto *action = new Action;
    auto *statistics = new MemoryStatisticsResponse;
    statistics->setLimit(RankLimit);
    action->setTemplateResponse(statistics);
    connect(action, &Action::completeMergedResponse, this, &MemoryStatistics::statisticsReceived);
    mPending = action;
    mStatus->setText(tr("Waiting for the processes..."));
    VMaster::getMemoryStatistics(MemoryType(MemoryType::HOST, 0), mRequested, RankLimit, action);
}

void MemoryStatistics::statisticsReceived(Command *, Response *response)
{
    mPending.clear();
    const auto *statistics = dynamic_cast<const MemoryStatisticsResponse *>(response);
    addData(statistics);
    mStatus->setText(statistics ? QString() : tr("The processes sent no memory statistics."));
}

void MemoryStatistics::addData(const MemoryStatisticsResponse *statistics)
{
    mTable->setRowCount(0);
    if (!statistics)
        return;
    QList<MemoryStatisticsResponse::StatisticsTable> tables = statistics->getStatisticsTableList();
    tables.append(statistics->getTotalStatistics());
    for (const MemoryStatisticsResponse::StatisticsTable &table : tables) {
        const int row = mTable->rowCount();
        mTable->insertRow(row);
        const QString name = table.rank == MemoryStatisticsResponse::NoRank
                ? tr("Total")
                : QString::number(table.rank);
        mTable->setItem(row, 0, new QTableWidgetItem(name));
        int column = 1;
        for (const QString &statistic : statisticNames())
            mTable->setItem(row, column++,
                            new QTableWidgetItem(QString::number(table.values.value(statistic))));
        // What is still held; freed more than allocated reads as none.
        const quint64 allocated = table.values.value(STATS_TOTAL_ALLOC_BYTES);
        const quint64 freed = table.values.value(STATS_TOTAL_FREE_BYTES);
        mTable->setItem(row, column,
                        new QTableWidgetItem(QString::number(allocated > freed ? allocated - freed : 0)));
    }
}
