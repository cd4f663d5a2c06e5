/*
 * Shows the GPU devices of the job as a tree of rank groups, devices and attributes, and fills it
 * as answers come in. GpuDeviceActor::update() sends a request whose action holds a fresh
 * response; execute() merges an answer into it and passes it to schedulePopulate(). That queues
 * one call to populate(), which builds the rows detached from the tree and hands them to the view
 * in one go. getItem() works the other way round and reads texts back out of the finished tree.
 */
#include "debugger/control/gpudeviceview.h"

#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/session/vprocess.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

GpuDeviceView::GpuDeviceView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mTree = new QTreeWidget(this);
    mTree->setColumnCount(2);
    mTree->setHeaderLabels({tr("Attribute Name"), tr("Value")});
    layout->addWidget(mTree);
    mActor = new GpuDeviceActor(this, this);
}

GpuDeviceView::~GpuDeviceView() = default;

// clear() deletes the old items, so a pointer got earlier from getTopLevelItem() dangles after
// this call.
void GpuDeviceView::setTopLevelItems(const QList<QTreeWidgetItem *> &items)
{
    mTree->clear();
    mTree->addTopLevelItems(items);
}

void GpuDeviceView::reset()
{
    mTree->clear();
}

QTreeWidgetItem *GpuDeviceView::getTopLevelItem(int index) const
{
    return mTree->topLevelItem(index);
}

void GpuDeviceView::expandAll()
{
    mTree->expandAll();
    // Sized after the expansion, so that the indented rows just opened count towards the width.
    mTree->resizeColumnToContents(0);
}

namespace {

struct Attribute
{
    // The address is stored, not the text, so the table does not depend on the response's static
    // strings being constructed first.
    const QString *key;
    // Untranslated; populate() and getItem() pass it through tr(), whose context is the class name
    // given to QT_TRANSLATE_NOOP.
    const char *label;
};

// The attribute rows of a device, in the order they are shown.
const Attribute attributes[] = {
        {&GpuDeviceResponse::ATTR_IDS, QT_TRANSLATE_NOOP("GpuDeviceActor", "IDs")},
        {&GpuDeviceResponse::ATTR_SM_TYPE,
         QT_TRANSLATE_NOOP("GpuDeviceActor", "Compute Capability")},
        {&GpuDeviceResponse::ATTR_SMS, QT_TRANSLATE_NOOP("GpuDeviceActor", "Number of SMs")},
        {&GpuDeviceResponse::ATTR_WPS, QT_TRANSLATE_NOOP("GpuDeviceActor", "Warps per SM")},
        {&GpuDeviceResponse::ATTR_LNS, QT_TRANSLATE_NOOP("GpuDeviceActor", "Lanes per Warp")},
        {&GpuDeviceResponse::ATTR_REGS,
         QT_TRANSLATE_NOOP("GpuDeviceActor", "Registers per Lane")},
        {&GpuDeviceResponse::ATTR_THREADS, QT_TRANSLATE_NOOP("GpuDeviceActor", "Threads")},
        {&GpuDeviceResponse::ATTR_CORES, QT_TRANSLATE_NOOP("GpuDeviceActor", "Cores")},
};

QString rowText(const QTreeWidgetItem *item)
{
    QStringList columns;
    // An item's own count covers just the columns that were set, so the tree's count is preferred:
    // a lone device reads "name, " with an empty second column.
    const int count = item->treeWidget() ? item->treeWidget()->columnCount() : item->columnCount();
    for (int c = 0; c < count; ++c)
        columns << item->text(c);
    return columns.join(QStringLiteral(", "));
}

} // namespace

GpuDeviceActor::GpuDeviceActor(QObject *parent, GpuDeviceView *view)
    : Actor(parent)
    , mView(view)
{
}

GpuDeviceActor::~GpuDeviceActor() = default;

// The queued call itself is not withdrawn: it finds mPending empty and leaves the tree alone,
// unless a new answer has arrived by then. The old rows stay visible until the next filling.
void GpuDeviceActor::update()
{
    // A filling still queued from the last request belongs to it.
    mPending.reset();
    // Each request starts from an empty response of its own.
    VProcess::getGpuDevices(VProcess::getAllRanks(), new GetGpuDeviceAction(this));
}

void GpuDeviceActor::schedulePopulate(const QExplicitlySharedDataPointer<GpuDeviceResponse> &response)
{
    mPending = response;
    if (mPopulateQueued)
        return;
    mPopulateQueued = true;
    QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag and mPending are reset before populate() runs, so a response scheduled
                // from then on queues a filling of its own. The local pointer keeps the response
                // alive meanwhile.
                mPopulateQueued = false;
                const QExplicitlySharedDataPointer<GpuDeviceResponse> response = mPending;
                mPending.reset();
                if (response)
                    populate(response.data());
            },
            Qt::QueuedConnection);
}

void GpuDeviceActor::populate(GpuDeviceResponse *response)
{
    QList<QTreeWidgetItem *> groups;
    const int count = response ? response->getDeviceRecordCount() : 0;
    for (int j = 0; j < count; ++j) {
        const CompactSet<int> ranks = response->getDeviceRecordRanks(j);
        // Looks back one record only, so records of the same ranks must be adjacent: rank sets A,
        // A, B give two groups, A, B, A three. The isEmpty() test keeps j - 1 from being -1.
        if (groups.isEmpty() || response->getDeviceRecordRanks(j - 1) != ranks) {
            auto *group = new QTreeWidgetItem;
            group->setText(0, tr("Ranks %1").arg(ranks.toString()));
            groups << group;
        }
        QTreeWidgetItem *group = groups.last();
        // Such a record adds no child; the group row itself carries the note.
        if (response->isNoDeviceRecord(j)) {
            group->setText(1, tr("No Device"));
            continue;
        }
        auto *device = new QTreeWidgetItem(group);
        device->setText(0, response->getDeviceRecordAttribute(j, GpuDeviceResponse::ATTR_NAME));
        const int ids = int(response->getDeviceRecordIDs(j).totalSize());
        if (ids >= 2)
            device->setText(1, tr("%1 Devices").arg(ids));
        const GpuDeviceResponse::Record record = response->getDeviceRecordAttributes(j);
        for (const Attribute &attribute : attributes) {
            // A missing attribute leaves no blank row, so a row's position does not tell its
            // attribute.
            if (!record.contains(*attribute.key))
                continue;
            auto *row = new QTreeWidgetItem(device);
            row->setText(0, tr(attribute.label));
            row->setText(1, record.value(*attribute.key));
        }
    }
    mView->setTopLevelItems(groups);
    // Counts records, not groups; longer lists stay collapsed.
    if (count <= 4)
        mView->expandAll();
}

QString GpuDeviceActor::getItem(int group, int device, const QString &attribute) const
{
    QTreeWidgetItem *row = mView->getTopLevelItem(group);
    if (!row)
        return QString();
    if (device >= 0) {
        row = row->child(device);
        if (!row)
            return QString();
        if (!attribute.isEmpty()) {
            QString label;
            // The rows hold translated labels and not keys, so the key is turned into its label
            // first. An unknown key leaves the label empty and matches no row.
            for (const Attribute &a : attributes) {
                if (*a.key == attribute)
                    label = tr(a.label);
            }
            for (int i = 0; i < row->childCount(); ++i) {
                if (!label.isEmpty() && row->child(i)->text(0) == label)
                    return row->child(i)->text(1);
            }
            return QString();
        }
    }
    return rowText(row);
}

GetGpuDeviceAction::GetGpuDeviceAction(GpuDeviceActor *actor)
    : ActorAction(actor, true)
    , mActor(actor)
    , mResponse(new GpuDeviceResponse)
{
}

GetGpuDeviceAction::~GetGpuDeviceAction() = default;

void GetGpuDeviceAction::execute(Command *command, Response *response)
{
    // The response is shared with the actor, so a filling that is still queued sees what was
    // merged up to the moment it runs.
    mResponse->merge(command, response);
    // Many answers in one turn of the event loop fill the tree once.
    mActor->schedulePopulate(mResponse);
}
