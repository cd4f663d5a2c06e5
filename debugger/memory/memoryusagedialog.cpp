#include "debugger/memory/memoryusagedialog.h"

#include "debugger/session/action.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memorytype.h"
#include "debugger/values/memoryusageresponse.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The number of processes whose tables an answer keeps.
constexpr int RankLimit = 100;

QTreeWidgetItem *usageRow(const QString &name, quint64 size, quint64 count)
{
    auto *item = new QTreeWidgetItem({name, QString::number(size), QString::number(count)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

MemoryUsageDialog::MemoryUsageDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoryUsageDialog"));
    setWindowTitle(tr("Current Memory Usage"));
    resize(1210, 650);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mAllocationsList = new QTreeWidget(this);
    mAllocationsList->setObjectName(QStringLiteral("mAllocationsList"));
    mAllocationsList->setHeaderLabels({tr("Location"), tr("Bytes"), tr("Count")});
    layout->addWidget(mAllocationsList);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("mStatus"));
    layout->addWidget(mStatus);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        emit launchAssistant(QStringLiteral("kiv/memory_debugging_kiv/current_memory_usage.html#current-memory-usage"));
    });
}

MemoryUsageDialog::~MemoryUsageDialog()
{
    // The session deletes a finished action; one still waiting is told.
    if (mPending)
        mPending->cancel();
}

void MemoryUsageDialog::refreshData()
{
    if (mPending)
        mPending->cancel();
    memoryUsageResult(nullptr);
    VProcessGroup *group = VProcessGroup::getCurrent();
    mRequested = group ? group->getMemberRanks().subtracted(VProcess::getFinishedSet())
                       : CompactSet<int>();
    // Without a session nobody would answer, nor free the request.
    if (mRequested.isEmpty() || !VSystem2::getVSystem2()) {
        mRequested = CompactSet<int>();
        mStatus->setText(tr("There are no processes to ask."));
        return;
    }
    auto *action = new Action;
    auto *usage = new MemoryUsageResponse;
    usage->setRankLimit(RankLimit);
    action->setTemplateResponse(usage);
    connect(action, &Action::completeMergedResponse, this, &MemoryUsageDialog::usageReceived);
    mPending = action;
    mStatus->setText(tr("Waiting for the processes..."));
    VMaster::getMemoryUsage(MemoryType(MemoryType::HOST, 0), mRequested, RankLimit, {}, action);
}

void MemoryUsageDialog::usageReceived(Command *, Response *response)
{
    mPending.clear();
    const auto *usage = dynamic_cast<const MemoryUsageResponse *>(response);
    memoryUsageResult(usage);
    mStatus->setText(usage ? QString() : tr("The processes sent no memory usage."));
}

void MemoryUsageDialog::memoryUsageResult(const MemoryUsageResponse *usage)
{
    mAllocationsList->clear();
    if (!usage)
        return;
    for (const MemoryUsageResponse::UsageTable &table : usage->getUsageTableList()) {
        QTreeWidgetItem *rank = usageRow(tr("Rank %1").arg(table.rank), table.totalSize,
                                         table.totalCount);
        for (const MemoryUsageResponse::UsageItem &item : table.items)
            rank->addChild(usageRow(item.prettyAddress.isEmpty() ? item.key : item.prettyAddress,
                                    item.size, item.count));
        if (table.otherCount > 0)
            rank->addChild(usageRow(tr("Other"), table.otherSize, table.otherCount));
        mAllocationsList->addTopLevelItem(rank);
    }
}
