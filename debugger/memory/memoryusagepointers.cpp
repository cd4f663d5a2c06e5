// The address information of the "Current Memory Usage" window: the
// allocation sites and pointers of one location of one process.
#include "debugger/memory/memoryusagedialog.h"

#include "common/widgets/humanbytes.h"
#include "common/widgets/memorytypeselectorwidget.h"
#include "debugger/memory/pointerdetailsdialog.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"

#include <QLocale>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The separators follow the application's default locale: 1234567 reads 1,234,567 in an English
// one.
QString grouped(quint64 number)
{
    return QLocale().toString(number);
}

} // namespace

// Passing the parent appends the item to it and hands over ownership. The item type stays 0, like
// a plain line's, so a dynamic_cast is what tells a pointer line from a site line.
PointerItem::PointerItem(QTreeWidgetItem *parent, const QString &text, const QString &pointer)
    : QTreeWidgetItem(parent, QStringList{text}, 0)
    , mPointer(pointer)
{
}

PointerItem::~PointerItem() = default;

ShowPointerList::ShowPointerList(MemoryUsageDialog *dialog, const QString &key)
    : mDialog(dialog)
    , mKey(key)
{
}

// Ends on a missing or differently named answer, and otherwise passes it on together with the key
// it was asked for.
void ShowPointerList::execute(Command *command, Response *response)
{
    Action::execute(command, response);
    if (!response)
        return;
    if (response->getCommandName() != QLatin1String("get pointers")) {
        qWarning("ShowPointerList::execute : unrecognised response %p.",
                 static_cast<void *>(response));
        return;
    }
    auto *pointers = dynamic_cast<PointerListResponse *>(response);
    // The window may have closed while the back end worked.
    if (pointers && mDialog)
        mDialog->displayAddressInfo(mKey, pointers);
}

void MemoryUsageDialog::requestAddressInfo(int process, const QString &key)
{
    mAddressInfoView->clear();
    if (key.isEmpty()) {
        new QTreeWidgetItem(mAddressInfoView, QStringList{tr("See Table View")});
        return;
    }
    new QTreeWidgetItem(mAddressInfoView, QStringList{tr("Waiting for data...")});
    // Stored before the signal goes out, as a directly connected slot runs inside the emit.
    // Activating a line later uses this rank to ask for the pointer or to find the table row.
    mAddressInfoRank = process;
    emit addressInfo(process, key);
}

void MemoryUsageDialog::getPointersForAddress(int process, const QString &key)
{
    VProcess *target = VProcess::getVProcessByRank(process);
    if (!target || !target->getVMaster())
        return;
    auto *action = new ShowPointerList(this, key);
    target->getVMaster()->getPointersForAddress(mRequestRow.memoryTypeWidget->memoryType(), key,
                                                200, 200, action);
}

// Rebuilds the tree from one answer and keeps the key, by which activating a site line finds its
// table row. The answer's own sites are changed on the way.
void MemoryUsageDialog::displayAddressInfo(const QString &key, PointerListResponse *response)
{
    mAddressInfoView->clear();
    mAddressInfoKey = key;
    if (!response)
        return;
    PointerListResponse::Site &root = response->rootSite();

    // The table knows the location's exact totals: the rows of that rank
    // whose location is the key, in every memory kind.
    quint64 size = 0;
    quint64 count = 0;
    bool found = false;
    const int rank = response->getRank();
    for (int n = 0; n < mModel->itemCount(); ++n) {
        const AllocationTableItem &item = mModel->item(n);
        if (item.process == rank && item.prettyAddress == key) {
            size += item.size;
            count += item.numPointers;
            found = true;
        }
    }
    // Two matching rows of 100 bytes in 2 allocations and 50 bytes in 1 give the root 150 bytes in
    // 3. createSiteItem() later replaces a parent's totals with the sum of its children, so a
    // single child must be given the exact figures too, or the root would lose them again.
    if (found) {
        root.size = size;
        root.count = count;
        root.incomplete = false;
        if (root.children().size() == 1) {
            PointerListResponse::Site &only = *root.children().front();
            only.size = size;
            only.count = count;
            only.incomplete = false;
        }
    }
    QTreeWidgetItem *top = createSiteItem(mAddressInfoView, nullptr, root, mShowDefault,
                                          mShowMemkind);
    top->setExpanded(true);
    for (int i = 0; i < top->childCount(); ++i)
        top->child(i)->setExpanded(true);
}

// Builds the line of a site and, by recursion, the lines below it; the text comes last, once the
// totals are settled. Sites are changed in place: a child has already taken the filtered pointers
// off its own totals when the parent adds them up. Without a parent item the line goes to the top
// level of the view.
QTreeWidgetItem *MemoryUsageDialog::createSiteItem(QTreeWidget *view, QTreeWidgetItem *parent,
                                                   PointerListResponse::Site &site,
                                                   bool showDefault, bool showMemkind)
{
    QTreeWidgetItem *line = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
    quint64 childSize = 0;
    quint64 childCount = 0;
    for (const std::unique_ptr<PointerListResponse::Site> &child : site.children()) {
        createSiteItem(view, line, *child, showDefault, showMemkind);
        childSize += child->size;
        childCount += child->count;
    }
    // An empty memory kind is what showDefault governs. With it off, such a pointer of 40 bytes in
    // a site of 100 bytes and 3 allocations gets no line, and the site drops to 60 bytes and 2.
    // The totals are unsigned, so the subtraction stops at zero instead of wrapping round.
    for (const PointerListResponse::Pointer &pointer : qAsConst(site.pointers)) {
        if ((!showDefault && pointer.memkind.isEmpty())
            || (!showMemkind && !pointer.memkind.isEmpty())) {
            site.size = site.size > pointer.size ? site.size - pointer.size : 0;
            site.count = site.count > 0 ? site.count - 1 : 0;
            continue;
        }
        const QString address = QStringLiteral("0x") + QString::number(pointer.address, 16);
        const QString text = pointer.memkind.isEmpty()
                ? tr("At: %1, size: %2 bytes").arg(address, grouped(pointer.size))
                : tr("At: %1, size: %2 bytes, kind: %3")
                          .arg(address, grouped(pointer.size), pointer.memkind);
        auto *item = new PointerItem(line, text, address);
        item->setToolTip(0, humanBytes(pointer.size));
    }
    if (!site.pointers.isEmpty() && quint64(site.pointers.size()) < site.count)
        new QTreeWidgetItem(line, QStringList{QStringLiteral("...")});
    if (!site.children().empty()) {
        site.size = childSize;
        site.count = childCount;
    }
    // A site whose bytes all belonged to filtered pointers ends at zero, and its line disappears
    // with everything below it.
    if (site.size == 0)
        line->setHidden(true);

    QString text;
    if (site.position == QLatin1String("...")) {
        text = QStringLiteral("...");
    } else {
        QString amount;
        if (site.incomplete) {
            if (site.count == 0)
                amount = tr("missing data");
            else if (site.count == 1)
                amount = tr("%1+ bytes, %2+ allocation").arg(grouped(site.size), grouped(site.count));
            else
                amount = tr("%1+ bytes, %2+ allocations").arg(grouped(site.size), grouped(site.count));
        } else if (site.count == 1) {
            amount = tr("%1 bytes, %2 allocation").arg(grouped(site.size), grouped(site.count));
        } else {
            amount = tr("%1 bytes, %2 allocations").arg(grouped(site.size), grouped(site.count));
        }
        // Both values go in with one arg() call, so a %2 inside a position is not taken for a
        // placeholder. In an English locale, position main with 4096 bytes in 2 allocations reads
        // main (4,096 bytes, 2 allocations).
        text = site.position.isEmpty() ? amount : tr("%1 (%2)").arg(site.position, amount);
    }
    line->setText(0, text);
    line->setToolTip(0, site.incomplete && site.count == 0 ? tr("missing data")
                                                           : humanBytes(site.size));
    return line;
}

void MemoryUsageDialog::on_mAddressInfoView_itemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (const auto *pointer = dynamic_cast<const PointerItem *>(item)) {
        emit pointerClicked(mAddressInfoRank, pointer->pointer());
        return;
    }
    // tableItemOf() gives an item number, while the view counts rows in display order, so
    // positionOf() has to translate. A negative result of either step leaves the selection alone
    // and only the tab changes.
    const int number = tableItemOf(mAddressInfoRank, mAddressInfoKey);
    const int row = number >= 0 ? mModel->positionOf(number) : -1;
    if (row >= 0)
        mAllocationsList->setCurrentIndex(mModel->index(row, 0));
    mTabWidget->setCurrentIndex(1);
}

// Opens a separate window for each call without blocking, so several can be open together. Nothing
// keeps the pointer afterwards: the dialog deletes itself when closed, or goes with this window as
// its child.
void MemoryUsageDialog::showPointerDetails(int process, const QString &pointer)
{
    auto *details = new PointerDetailsDialog(this);
    connect(details, &PointerDetailsDialog::launchAssistant, this,
            &MemoryUsageDialog::launchAssistant);
    connect(details, &PointerDetailsDialog::sendExpressionToCPC, this,
            &MemoryUsageDialog::sendExpressionToCPC);
    connect(details, &PointerDetailsDialog::sendExpressionToCTC, this,
            &MemoryUsageDialog::sendExpressionToCTC);
    details->getPointerDetails(pointer, process);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->show();
}

// Does for the current row what activating it does; the table's context menu makes the clicked row
// current first.
void MemoryUsageDialog::activateCurrentAddressInfoItem()
{
    const QModelIndex current = mAllocationsList->currentIndex();
    if (current.isValid())
        on_mAllocationsList_itemActivated(current);
}

void MemoryUsageDialog::activateCurrentAllocationsListItem()
{
    on_mAddressInfoView_itemActivated(mAddressInfoView->currentItem());
}

QString MemoryUsageDialog::getAddressInfoText() const
{
    const QTreeWidgetItem *top = mAddressInfoView->topLevelItem(0);
    return top ? top->text(0) : QString();
}

// i counts the lines directly below the top one and j the lines below that, hidden ones included.
// Within a site, child sites come before its pointers, so j is a position in the tree and not a
// pointer number.
QString MemoryUsageDialog::getAddressInfoPointerText(int i, int j) const
{
    const QTreeWidgetItem *top = mAddressInfoView->topLevelItem(0);
    if (!top || i < 0 || i >= top->childCount())
        return QString();
    const QTreeWidgetItem *site = top->child(i);
    if (j < 0 || j >= site->childCount())
        return QString();
    return site->child(j)->text(0);
}

void MemoryUsageDialog::indicateFileAndLine(const QString &file, int line)
{
    emit jump(file, line);
}

void MemoryUsageDialog::on_helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral(
            "kiv/memory_debugging_kiv/current_memory_usage.html#current-memory-usage"));
}
