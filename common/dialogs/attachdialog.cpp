// The attach dialog's widgets, its two pages and the building of its result.
#include "common/dialogs/attachdialog.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/attachscan.h"
#include "common/dialogs/hostsdialog.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "common/run/jobdisplay.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/syscalls.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/rankswidget.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"
#include "platform/kiv-util/pathstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

#include <utility>

namespace {
// The numbers index the texts list built in updateProcessesPage, so the two must change together.
// Index 7 has no name here: it is the last, hidden column and holds an empty text.
enum Column {
    NameColumn = 0,
    HostColumn = 1,
    PidColumn = 2,
    PpidColumn = 3,
    ForkedColumn = 4,
    ExeColumn = 5,
    RankColumn = 6,
    ColumnCount = 8,
};
// Counted in characters, not hosts. configChanged tests it between two hosts, so a single long
// name is shown whole.
constexpr int HostsLabelLimit = 50;
// These names are the keys of mStalePages. A page is rebuilt only while its key is in that set,
// and the rebuild takes the key out.
const QString jobsPageName = QStringLiteral("jobsPage");
const QString processesPageName = QStringLiteral("processesPage");

// A process entry: sorts PID and PPID as numbers, the other visible columns
// as texts.
class CustomTreeWidgetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // As texts, "10" would come before "9"; as numbers 9 comes first. A PPID of "-1" does not
    // parse as unsigned, so toUInt gives 0 and the entry sorts with the zeros.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // The hidden columns give no order: answering false both ways makes the entries equal to
        // the sort.
        if (column > ExeColumn)
            return false;
        if (column == PidColumn || column == PpidColumn)
            return text(column).toUInt() < other.text(column).toUInt();
        return text(column) < other.text(column);
    }

    // Set on a top-level entry that the filter hides: it and its children
    // are out of the page's choices. Kept here rather than in Qt's enabled
    // flag, whose every change the model reports with the entry's row, found
    // by a search among its siblings: over a large tree a single keystroke
    // would spend its time there.
    bool filteredOut = false;
};

// Whether the filter leaves the entry to choose: its top-level entry (itself
// or its parent) is not filtered out.
bool isEnabledEntry(const QTreeWidgetItem *item)
{
    // Looks one level up, the same depth that forEachItem walks.
    const QTreeWidgetItem *top = item->parent() ? item->parent() : item;
    const auto *entry = dynamic_cast<const CustomTreeWidgetItem *>(top);
    return !entry || !entry->filteredOut;
}

// One source for the text, because updateProcessesPage writes it into the Forked column and
// applyFilter compares that column with it.
QString yesText()
{
    return AttachDialog::tr("Yes");
}

// Tells whether children stand in for their parent. With selectedOnly set, a child counts only if
// it is also selected; without it, being left by the filter is enough.
bool hasEnabledChild(const QTreeWidgetItem *item, bool selectedOnly)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        if (isEnabledEntry(child) && (!selectedOnly || child->isSelected()))
            return true;
    }
    return false;
}

// The walk that settles which executable a set of entries runs.
struct ExecutableWalk
{
    QString executable; // empty while unknown
    bool several = false;

    // Empty texts are skipped and the first known executable is kept. For "", "/a", "/a", "/b" the
    // walk ends with executable "/a" and several set, so executable alone does not prove that the
    // entries agree.
    void add(const QTreeWidgetItem *item)
    {
        if (several)
            return;
        const QString text = item->text(ExeColumn);
        if (executable.isEmpty() || text.isEmpty() || text == executable) {
            if (!text.isEmpty())
                executable = text;
            return;
        }
        several = true;
    }
};

// Every entry of the tree in tree order: a parent before its children.
template<typename Visit> void forEachItem(QTreeWidget *tree, Visit visit)
{
    // Goes down two levels and reads the counts as it goes, so visit must not add or remove
    // entries.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        visit(top);
        for (int j = 0; j < top->childCount(); ++j)
            visit(top->child(j));
    }
}

// Shows the entry at row of parent. An item finds its own row by a search
// through its siblings, so entries are shown and hidden by row, and only
// what differs is changed.
void showRow(QTreeWidget *tree, int row, const QModelIndex &parent)
{
    if (tree->isRowHidden(row, parent))
        tree->setRowHidden(row, parent, false);
}

} // namespace

AttachDialog::AttachDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::AttachDialog>())
{
    // A null name leaves the object name unset; QLatin1String is built only from a real pointer.
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);
    ui->setupUi(this);
    GuiUtil::applyLaunchDialogAttributes(this);
    OfflineWatchdog::excludeFromWatchdog(this);

    connect(ui->mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user and not from setChecked, so restoring the stored setting further
    // down does not run the filter.
    connect(ui->mHideForkedChildren, &QCheckBox::clicked, this, &AttachDialog::applyFilter);
    connect(ui->mInvertButton, &QPushButton::clicked, this, &AttachDialog::invertSelection);
    connect(ui->mRemoveButton, &QPushButton::clicked, this, &AttachDialog::removeSelected);
    connect(ui->mFilterEdit, &QLineEdit::textChanged, this, &AttachDialog::applyFilter);
    connect(ui->mRescanButton, &QPushButton::clicked, this, &AttachDialog::startScan);
    connect(ui->mTreeWidget, &QTreeWidget::itemSelectionChanged, this,
            &AttachDialog::updateProcessesPageAttachText);
    connect(ui->mClearButton, &QPushButton::clicked, this, &AttachDialog::clearSelection);
    // Text put into this field flows on: setFilter writes its file name into mFilterEdit, whose
    // own textChanged runs applyFilter. That is why the code that fills the field from a job or
    // from the tree blocks its signals first; otherwise showing an executable would narrow the
    // list.
    connect(ui->mAppNameProcesses, &QLineEdit::textChanged, this, &AttachDialog::setFilter);
    connect(ui->mAppButtonProcesses, &QPushButton::clicked, this,
            &AttachDialog::chooseAppProcesses);

    // Initialisation.
    QTreeWidget *tree = ui->mTreeWidget;
    tree->setRootIsDecorated(true);
    tree->clear();
    tree->setColumnCount(ColumnCount);
    tree->setHeaderLabels({tr("Process name"), tr("Host"), tr("PID"), tr("PPID"), tr("Forked"),
                           tr("Executable")});
    // Hidden but still needed: setAttachListFromProcessesPage reads the rank back from this
    // column's text.
    tree->setColumnHidden(RankColumn, true);
    tree->setColumnHidden(ColumnCount - 1, true);
    tree->setSortingEnabled(true);
    tree->sortByColumn(NameColumn, Qt::AscendingOrder);
    tree->header()->setSortIndicatorShown(false);
    for (int column = HostColumn; column <= ForkedColumn; ++column) {
        tree->setColumnWidth(column, 0);
        tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // These two hold the long texts, so they start at a fixed width the user can drag, while the
    // columns between them follow their contents.
    for (int column : {int(NameColumn), int(ExeColumn)}) {
        tree->header()->setSectionResizeMode(column, QHeaderView::Interactive);
        tree->setColumnWidth(column, 250);
    }
    tree->header()->setStretchLastSection(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    showJobsSearching();
    mSwitchToProcessesIfNoJobs = true;
    mCheckHostsFile = true;
    // Restores the choice that hideEvent stores in the configuration.
    if (KIVConfig *config = KIVConfig::getInstance())
        ui->mHideForkedChildren->setChecked(config->isForkedChildrenHidden());

    // Stays at its default values if there is no utils object or the query yields no value.
    SystemInfo info;
    if (PortalUtils *utils = Portal::getInstance()->utils())
        info = utils->getSystemInfo().valueOr(SystemInfo());
    // Only the starting state: once entries are selected, updateProcessesPageAttachText shows this
    // widget again if their executable is unknown.
    ui->applicationWidget->setVisible(!info.isDefinedQ_OS_LINUX());

    ui->mAppNameProcesses->setEnabled(false);
    ui->mAppButtonProcesses->setEnabled(false);
    ui->mAttachButton->setEnabled(false);
    ui->mAttachButton->setText(tr("&Attach to listed processes"));
    ui->mMultipleExes->hide();
    ui->mStatusLabel->clear();

    connect(tree, &QTreeWidget::itemClicked, this, &AttachDialog::itemClicked);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &AttachDialog::itemDoubleClicked);
    connect(ui->mRanksWidget, &RanksWidget::ranksChanged, this,
            &AttachDialog::updateJobsPageAttachText);
    connect(ui->mEditHostsButton, &QPushButton::clicked, this,
            &AttachDialog::editHostsButtonClicked);
    if (KIVConfig *config = KIVConfig::getInstance())
        connect(config, &KIVConfig::changed, this, &AttachDialog::configChanged);

    // The signal connected above reports later changes, so the first fill is done by a direct
    // call.
    configChanged();
    ui->mTabWidget->setCurrentIndex(0);
}

AttachDialog::~AttachDialog()
{
    // What is let in while the scan is cancelled below, or while the widget
    // itself goes, must not reach a slot of a dialog part way through going:
    // a settings change calls a virtual slot that the widget's own table no
    // longer has.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->disconnect(this);
    // Drops slot calls that were queued for this object before the disconnect, which disconnecting
    // alone may leave in the event queue.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // The scan's end may still come, even while it is cancelled here (a
    // listener of the progress lets events in): with no scan progress left,
    // scanComplete and nodeComplete ignore it instead of rebuilding a dialog
    // that is going away.
    if (BackgroundTaskProgress *progress = std::exchange(mScanProgress, nullptr)) {
        // Disconnected before cancelling, so that signals sent by cancel() no longer reach this
        // dialog. The object itself goes later, from the event loop, as it may still be in use
        // further up the stack.
        progress->disconnect(this);
        progress->cancel();
        progress->deleteLater();
    }
    restoreCursor();
    // Must run in the destructor's body: it uses ui, a member that is destroyed once the body has
    // ended.
    clearJobs();
}

QString AttachDialog::getAppName()
{
    return ui->mAppNameProcesses->text();
}

void AttachDialog::setAppName(const QString &name)
{
    // The field's signals are not blocked here, so setting the name also sets the process filter
    // to its file name.
    ui->mAppNameProcesses->setText(name);
}

void AttachDialog::setFilter(const QString &path)
{
    // The filter is matched against process names, which a whole path would not fit, so only the
    // last part of the path is used.
    ui->mFilterEdit->setText(PathString(path).fileName());
}

void AttachDialog::setRunning(bool running)
{
    mRunning = running;
    // Uses the result applyFilter last stored in mAttachable instead of walking the tree again.
    ui->mAttachButton->setEnabled(!mRunning && mAttachable);
}

void AttachDialog::configChanged()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    ui->mCurrentMPI->setText(config->getMPIVersionInfo().getName());
    // Pairs each GPU flag with its button. If no flag is set, the loop below changes nothing and
    // the buttons keep their present state.
    const std::pair<bool, QRadioButton *> kinds[] = {
        {config->isCudaEnabled(), ui->mCudaAttach},
        {config->isRocmEnabled(), ui->mRocmAttach},
        {config->isIntelXeEnabled(), ui->mIntelXeAttach},
    };
    for (const auto &kind : kinds) {
        if (kind.first) {
            ui->mDisableGpuAttach->setChecked(false);
            kind.second->setChecked(true);
        }
    }

    QString hosts;
    if (config->enabledNodeCount() == 0) {
        // Nothing will be scanned: the line says so rather than stand empty.
        ui->mHostsListLabel->setText(config->nodeMap.isEmpty() ? tr("none")
                                                               : tr("every host is disabled"));
        return;
    }
    for (auto it = config->nodeMap.constBegin(); it != config->nodeMap.constEnd(); ++it) {
        if (!it.value())
            continue;
        // The separator goes in before the length is tested. With three hosts of 24 characters,
        // the text is 26 long after the first separator and passes; the second host makes it 50
        // and its separator 52, so the third is replaced by "...".
        if (!hosts.isEmpty()) {
            hosts += QLatin1String(", ");
            if (hosts.size() > HostsLabelLimit) {
                hosts += QLatin1String("...");
                break;
            }
        }
        hosts += it.key();
    }
    ui->mHostsListLabel->setText(hosts);
}

// Index 0 is the jobs page and 1 the processes page; applyFilter does nothing on another tab.
bool AttachDialog::onScannablePage() const
{
    const int page = ui->mTabWidget->currentIndex();
    return page == 0 || page == 1;
}

void AttachDialog::on_mTabWidget_currentChanged(int index)
{
    if (!ui)
        return;
    // The page is rebuilt first, if stale, because the button's text and state are worked out from
    // the entries it shows.
    if (index == 1) {
        updateProcessesPage();
        updateProcessesPageAttachText();
    } else if (index == 0) {
        // The order matters: the page supplies the current job, the job sets the valid ranks, and
        // the button text then counts the ranks and checks them.
        updateJobsPage();
        updateJobsSubsetEdit();
        updateJobsPageAttachText();
    } else {
        qDebug("AttachDialog: no tab index %d known", index);
    }
    updateScanButtonStates();
}

void AttachDialog::on_mJobToolBox_currentChanged(int)
{
    if (!ui)
        return;
    // The valid ranks must follow the newly opened job before the button text is made, since that
    // text depends on the ranks widget.
    updateJobsSubsetEdit();
    updateJobsPageAttachText();
}

// ---- Jobs page ----

void AttachDialog::clearJobs()
{
    QToolBox *box = ui->mJobToolBox;
    // Removing pages changes the current one. Unblocked, that would run
    // on_mJobToolBox_currentChanged, and currentJob could then read a display already deleted
    // while mJobDisplays still lists it.
    const QSignalBlocker blocker(box);
    for (JobDisplay *display : mJobDisplays)
        delete display;
    mJobDisplays.clear();
    while (box->count() > 0) {
        QWidget *page = box->widget(0);
        // removeItem takes the page out of the box but does not delete it, hence the delete that
        // follows. What is left at this point are pages outside mJobDisplays, such as the
        // placeholder labels.
        box->removeItem(0);
        delete page;
    }
}

void AttachDialog::showJobsSearching()
{
    clearJobs();
    // There may be no current tool; the text then has an empty name in its place.
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    auto *label = new QLabel(
        tr("%1 is scanning for processes...").arg(tool ? tool->getFriendlyName() : QString()));
    // The first page added becomes the current one, which would otherwise emit currentChanged and
    // run the job slots for a mere placeholder.
    const QSignalBlocker blocker(ui->mJobToolBox);
    ui->mJobToolBox->addItem(label, tr("Searching..."));
}

void AttachDialog::showJobsNothing()
{
    clearJobs();
    auto *label = new QLabel(tr("Try the 'list of all processes' tab instead"));
    const QSignalBlocker blocker(ui->mJobToolBox);
    ui->mJobToolBox->addItem(label, tr("No jobs found"));
}

void AttachDialog::updateJobsPage()
{
    // remove() tests and clears in one step: it returns true only if the page was marked stale, so
    // a second call without a new mark does nothing.
    if (!mStalePages.remove(jobsPageName))
        return;
    clearJobs();
    {
        const QSignalBlocker blocker(ui->mJobToolBox);
        // Jobs the batch system named first.
        for (bool named : {true, false}) {
            for (auto it = mJobs.constBegin(); it != mJobs.constEnd(); ++it) {
                // On the first pass this skips jobs with an empty jobId, on the second those that
                // have one, so each job is added once. Within a pass the order is that of the
                // hash, which is not sorted.
                if (it->jobId.isEmpty() == named)
                    continue;
                auto *display = new JobDisplay(this, it.value());
                ui->mJobToolBox->addItem(display, display->getTitle());
                mJobDisplays.push_back(display);
            }
        }
    }
    if (ui->mJobToolBox->count() == 0)
        showJobsNothing();
}

// The pointer leads into a JobDisplay, so it must not be kept across clearJobs, which deletes the
// displays. If the current page is not a job display, the first job is taken.
const JobData *AttachDialog::currentJob() const
{
    if (mJobDisplays.empty())
        return nullptr;
    auto *display = qobject_cast<JobDisplay *>(ui->mJobToolBox->currentWidget());
    return display ? &display->jobData() : &mJobDisplays.front()->jobData();
}

void AttachDialog::updateJobsSubsetEdit()
{
    const bool hasJobs = !mJobDisplays.empty();
    ui->mRanksWidget->setEnabled(hasJobs);
    ui->label->setEnabled(hasJobs);
    const JobData *job = currentJob();
    const int count = job ? job->processes.size() : 0;
    CompactSet<int> valid;
    // Skipped for a count of 0, so without a job, or with an empty one, the widget is given an
    // empty set of valid ranks.
    if (count > 0)
        valid.insertRange(Range<int>(0, count));
    ui->mRanksWidget->setValidRanks(valid);
}

void AttachDialog::updateJobsPageAttachText()
{
    const JobData *job = currentJob();
    ui->mAttachButton->setEnabled(job != nullptr);
    if (job) {
        {
            // Without the blocker, showing the job's application would overwrite the name filter
            // of the processes page.
            const QSignalBlocker blocker(ui->mAppNameProcesses);
            ui->mAppNameProcesses->setText(job->application);
        }
        const int count = int(ui->mRanksWidget->ranks().totalSize());
        auto *display = qobject_cast<JobDisplay *>(ui->mJobToolBox->currentWidget());
        const QString title = display ? display->getShortTitle() : QString();
        // The two-argument form of arg() replaces both places in one pass, so a "%2" that happens
        // to be in the job title is not taken for the process count.
        ui->mAttachButton->setText(
            tr("&Attach to %1 (%2)")
                .arg(title, plural(count, tr("%1 process"), tr("%1 processes"))));
    } else {
        ui->mAttachButton->setText(tr("&Attach to..."));
    }
    // This settles the state set at the top: a job alone is not enough, the ranks typed in must be
    // valid as well.
    ui->mAttachButton->setEnabled(ui->mRanksWidget->isValid() && job != nullptr);
}

void AttachDialog::setAttachListFromJobsPage()
{
    // Both lists are emptied before the job is looked up, so that without a job no earlier choice
    // is left in them.
    mEntireJobAttachList.clear();
    mAttachList.clear();
    const JobData *job = currentJob();
    if (!job)
        return;
    mEntireJobAttachList = job->processes;
    mAttachList = job->subset(ui->mRanksWidget->ranks());
}

// ---- Processes page ----

void AttachDialog::updateProcessesPage()
{
    if (!mStalePages.remove(processesPageName))
        return;
    QTreeWidget *tree = ui->mTreeWidget;

    QHash<int, QString> names;
    names.reserve(mProcessList.size());
    for (const ProcessListItem &process : qAsConst(mProcessList)) {
        // Only processes that have a parent PID themselves are entered here, so a child of one
        // without it is listed as not forked.
        if (process.getPid() >= 0 && process.getParentPid() >= 0)
            names.insert(process.getPid(), process.getName());
    }
    const int ownPid = int(sc_getpid());

    // Sorted once at the end rather than at every insertion.
    tree->setSortingEnabled(false);
    tree->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> topLevel;
    for (const ProcessListItem &process : qAsConst(mProcessList)) {
        const int pid = process.getPid();
        if (pid < 0)
            continue;
        // Attaching to the front end itself would stop the program that has
        // to continue it: hidden under every name of this host.
        if (pid == ownPid && AttachScan::isLocalHost(process.getHost(), mLocalHostName))
            continue;
        const int ppid = process.getParentPid();
        // Forked means that the parent is in the table under the same name. If "solver" with PID
        // 100 starts "solver" with PID 101, the latter is marked Yes; if "bash" started PID 100,
        // that one is marked No. An unknown parent gives an empty name, which matches no named
        // process.
        const bool forked = ppid >= 0 && names.value(ppid) == process.getName();
        // Has the form "node1:4711". A process's job ID is looked up among these keys to find its
        // parent entry, so the form must stay the same here, in the job IDs and in
        // setAttachListFromProcessesPage.
        const QString key = process.getHost() + QLatin1Char(':') + QString::number(pid);
        const QStringList texts {process.getName(),
                                 process.getHost(),
                                 QString::number(pid),
                                 QString::number(ppid),
                                 forked ? yesText() : tr("No"),
                                 process.getExe(),
                                 QString::number(process.getRank()),
                                 QString()};
        // Finds a parent only if its entry already exists, so a launcher has to come before its
        // processes in mProcessList. A process whose job is not found becomes a top-level entry.
        QTreeWidgetItem *parent = process.getJobID().isEmpty()
            ? nullptr
            : mItems.value(process.getJobID(), nullptr);
        QTreeWidgetItem *item = nullptr;
        if (parent) {
            item = new CustomTreeWidgetItem(parent, texts);
            parent->setExpanded(true);
        } else {
            item = new CustomTreeWidgetItem(texts);
            topLevel.append(item);
        }
        // A key reported twice keeps its first entry as the job's parent.
        if (!mItems.contains(key))
            mItems.insert(key, item);
    }
    // Added in one call, and only now do the new top-level entries belong to the tree. Expanding
    // has no effect on an item outside a tree, so the loop below does it for those that gained
    // children.
    tree->addTopLevelItems(topLevel);
    for (QTreeWidgetItem *item : qAsConst(topLevel)) {
        if (item->childCount() > 0)
            item->setExpanded(true);
    }
    tree->setSortingEnabled(true);
    tree->sortByColumn(tree->sortColumn(), tree->header()->sortIndicatorOrder());
    tree->setUpdatesEnabled(true);
    // Comes last because new entries start out visible and not filtered out, whatever the filter
    // field holds.
    applyFilter();
}

void AttachDialog::applyFilter()
{
    if (!onScannablePage())
        return;
    QTreeWidget *tree = ui->mTreeWidget;
    const QString filter = ui->mFilterEdit->text();
    const bool hideForked = ui->mHideForkedChildren->isChecked();
    const QString yes = yesText();
    bool anyShown = false;
    // The former state is put back at the end rather than switched on, so a caller that has turned
    // updates off keeps them off.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    const QModelIndex root;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        bool show = false;
        // The index is made only for entries with children; for the others the loops that use it
        // do not run.
        const QModelIndex topIndex = top->childCount() > 0 ? tree->model()->index(i, 0) : root;
        // The match is case-sensitive, and an empty filter matches every name.
        if (top->text(NameColumn).contains(filter)) {
            // The forked setting is tested on top-level entries only. When the entry itself
            // passes, its children are all shown, whether or not their names match.
            show = !(hideForked && top->text(ForkedColumn) == yes);
            if (show) {
                for (int j = 0; j < top->childCount(); ++j)
                    showRow(tree, j, topIndex);
            }
        }
        // One matching child is enough to show its parent, even if the parent failed the test
        // above. With the filter "sol", an "mpirun" entry stays because of its child "solver".
        // Children that do not match are not hidden here.
        for (int j = 0; j < top->childCount(); ++j) {
            if (top->child(j)->text(NameColumn).contains(filter)) {
                showRow(tree, j, topIndex);
                show = true;
            }
        }
        if (auto *entry = dynamic_cast<CustomTreeWidgetItem *>(top))
            entry->filteredOut = !show;
        // Hidden equal to show means that the row is in the wrong state: hidden but wanted, or
        // visible but not wanted. Other rows are left alone.
        if (tree->isRowHidden(i, root) == show)
            tree->setRowHidden(i, root, !show);
        anyShown = anyShown || show;
    }
    tree->setUpdatesEnabled(updates);
    // Kept as a member because setRunning needs it later without a new pass over the tree.
    mAttachable = anyShown && !mRunning;
    ui->mAttachButton->setEnabled(mAttachable && ui->mRescanButton->isEnabled());
}

void AttachDialog::itemClicked(QTreeWidgetItem *item, int)
{
    // Acts only on a top-level entry that the click left selected. A click that deselects it, or
    // one on a child, leaves the other entries' selection as it is.
    if (!item || item->parent() || !isEnabledEntry(item) || !item->isSelected())
        return;
    QTreeWidget *tree = ui->mTreeWidget;
    const int count = item->childCount();
    if (count > 0) {
        // By row and as one selection: a job may hold thousands of processes.
        const QModelIndex top = tree->model()->index(tree->indexOfTopLevelItem(item), 0);
        const QSignalBlocker blocker(ui->mAppNameProcesses);
        for (int row = 0; row < count; ++row)
            showRow(tree, row, top);
        // One block from the first child's first column to the last child's last: for 1000
        // children, rows 0 to 999 and columns 0 to 7.
        const QItemSelection children(tree->model()->index(0, 0, top),
                                      tree->model()->index(count - 1, ColumnCount - 1, top));
        // Select without Clear adds to the selection, so other chosen entries stay. With its
        // children selected, the parent is no longer attached to itself; they stand in for it.
        tree->selectionModel()->select(children,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    updateProcessesPageAttachText();
}

void AttachDialog::itemDoubleClicked(QTreeWidgetItem *item, int)
{
    // The button says whether attaching is allowed now (not while a session
    // runs or a scan is under way); a double click must not get round it.
    if (item && ui->mAttachButton->isEnabled())
        on_mAttachButton_clicked();
}

void AttachDialog::clearSelection()
{
    // The button text follows by itself, through the tree's itemSelectionChanged signal.
    ui->mTreeWidget->clearSelection();
}

void AttachDialog::invertSelection()
{
    QTreeWidget *tree = ui->mTreeWidget;
    tree->setUpdatesEnabled(false);
    {
        // Each setSelected would otherwise emit itemSelectionChanged and start a walk over the
        // whole tree, once per changed entry. The call at the end does that walk once.
        const QSignalBlocker blocker(tree);
        forEachItem(tree, [](QTreeWidgetItem *item) {
            if (isEnabledEntry(item))
                item->setSelected(!item->isSelected());
        });
    }
    tree->setUpdatesEnabled(true);
    tree->viewport()->update();
    updateProcessesPageAttachText();
}

void AttachDialog::removeSelected()
{
    QList<QTreeWidgetItem *> doomed;
    for (QTreeWidgetItem *item : ui->mTreeWidget->selectedItems()) {
        // Deleting an item deletes its children, so listing a child next to its parent would
        // delete it twice.
        if (item->parent() && item->parent()->isSelected())
            continue; // goes with its parent
        doomed.append(item);
    }
    // The item table must not keep entries that are gone.
    QSet<QTreeWidgetItem *> gone;
    // Collected before the deletion, while the children can still be reached. Afterwards the
    // pointers are only compared, not followed.
    for (QTreeWidgetItem *item : qAsConst(doomed)) {
        gone.insert(item);
        for (int i = 0; i < item->childCount(); ++i)
            gone.insert(item->child(i));
    }
    {
        // Keeps the selection slot from walking the tree while entries are being deleted. The two
        // calls at the end bring the filter state and the button up to date instead.
        const QSignalBlocker blocker(ui->mTreeWidget);
        qDeleteAll(doomed);
    }
    // Only the tree and this table lose the entries; mProcessList is not changed.
    for (auto it = mItems.begin(); it != mItems.end();)
        it = gone.contains(it.value()) ? mItems.erase(it) : std::next(it);
    applyFilter();
    updateProcessesPageAttachText();
}

void AttachDialog::updateProcessesPageAttachText()
{
    QTreeWidget *tree = ui->mTreeWidget;
    ExecutableWalk selected;
    bool anySelected = false;
    forEachItem(tree, [&](QTreeWidgetItem *item) {
        // A parent with a selected child is left out, so a launcher's own executable does not
        // count beside those of its processes: "mpirun" with four selected "solver" children gives
        // one executable, not several.
        if (item->isSelected() && isEnabledEntry(item) && !hasEnabledChild(item, true)) {
            anySelected = true;
            selected.add(item);
        }
    });
    if (anySelected) {
        const bool unknown = selected.executable.isEmpty();
        ui->applicationWidget->setVisible(unknown);
        if (!unknown) {
            const QSignalBlocker blocker(ui->mAppNameProcesses);
            ui->mAppNameProcesses->setText(selected.executable);
        }
        // With several executables the field is hidden in favour of the notice, but it still holds
        // the first one found, and on_mAttachButton_clicked reads it from there.
        ui->mAppNameProcesses->setVisible(!selected.several);
        ui->mAppNameProcesses->setEnabled(unknown);
        ui->mAppButtonProcesses->setEnabled(unknown);
        ui->mMultipleExes->setVisible(selected.several);
        // This text is also state: setAttachListFromProcessesPage compares the button's text with
        // the same string to tell selected from listed, so both places must use identical wording.
        ui->mAttachButton->setText(tr("&Attach to selected processes"));
        ui->mAttachButton->setEnabled(true);
        ui->mRemoveButton->setEnabled(true);
        return;
    }

    // Nothing is selected, so the entries the filter leaves are the choice, again with children
    // standing in for their parent.
    ExecutableWalk listed;
    bool anyListed = false;
    forEachItem(tree, [&](QTreeWidgetItem *item) {
        if (isEnabledEntry(item) && !hasEnabledChild(item, false)) {
            anyListed = true;
            listed.add(item);
        }
    });
    const bool unknown = listed.executable.isEmpty();
    if (!unknown) {
        const QSignalBlocker blocker(ui->mAppNameProcesses);
        ui->mAppNameProcesses->setText(listed.executable);
    }
    ui->mAppNameProcesses->setVisible(!listed.several);
    // With an empty list there is nothing an application could be named for, so the field stays
    // disabled even though the executable is unknown.
    ui->mAppNameProcesses->setEnabled(unknown && anyListed);
    ui->mAppButtonProcesses->setEnabled(unknown && anyListed);
    ui->mMultipleExes->setVisible(listed.several);
    ui->mAttachButton->setText(tr("&Attach to listed processes"));
    ui->mAttachButton->setEnabled(anyListed);
    ui->mRemoveButton->setEnabled(false);
}

void AttachDialog::chooseAppProcesses()
{
    const QString text = ui->mAppNameProcesses->text();
    // Starts the question in the directory of the present entry, after its variables are expanded;
    // an empty field gives no starting directory.
    const QString directory = text.isEmpty()
        ? QString()
        : PathString(Portal::getInstance()->expandVariables(text)).path();
    const QString chosen = mQuestions.askExecutable(this, tr("Choose Application"), directory);
    // An empty answer keeps the old text. A new one is set with signals on, so the process filter
    // follows it.
    if (!chosen.isEmpty())
        ui->mAppNameProcesses->setText(chosen);
}

void AttachDialog::setAttachListFromProcessesPage()
{
    mAttachList.clear();
    const bool selectedOnly = ui->mAttachButton->text() == tr("&Attach to selected processes");
    forEachItem(ui->mTreeWidget, [&](QTreeWidgetItem *item) {
        // Only the filter hides entries (a top-level one, with its children).
        if (!isEnabledEntry(item))
            return;
        if (selectedOnly && !item->isSelected())
            return;
        if (hasEnabledChild(item, selectedOnly))
            return; // its children stand in for it
        bool ok = false;
        // The rank was stored as text in the hidden column; an entry whose text is not a number is
        // left out of the list.
        const int rank = item->text(RankColumn).toInt(&ok);
        if (!ok)
            return;
        const QTreeWidgetItem *parent = item->parent();
        // Rebuilds the parent's key, such as "node1:4711", from its columns. A top-level entry
        // gets an empty job ID.
        const QString jobId = parent ? parent->text(HostColumn) + QLatin1Char(':')
                + parent->text(PidColumn)
                                     : QString();
        mAttachList.append(ProcessListItem(item->text(PidColumn).toInt(),
                                           item->text(PpidColumn).toInt(), item->text(NameColumn),
                                           item->text(ExeColumn), item->text(HostColumn), jobId,
                                           rank));
    });
    // This page has no notion of an entire job, so a list left from the jobs page must not remain
    // beside the new one.
    mEntireJobAttachList.clear();
}

void AttachDialog::on_mAttachButton_clicked()
{
    // The lists are built first. If the file question below is then cancelled, they stay filled,
    // but attachClicked is not emitted and the dialog stays open.
    const int page = ui->mTabWidget->currentIndex();
    if (page == 1)
        setAttachListFromProcessesPage();
    else if (page == 0)
        setAttachListFromJobsPage();
    else
        qDebug("AttachDialog: no tab index %d known", page);

    Portal *portal = Portal::getInstance();
    const QString text = ui->mAppNameProcesses->text();
    const RemoteFileInfo info = portal->getFileInfo(portal->expandVariables(text));
    // Asks only when the field is empty or names a relative file that does not exist. An absolute
    // path goes through without a question, even if nothing is there.
    if (text.isEmpty() || (info.isRelative && !info.exists)) {
        const QString caption = text.isEmpty()
            ? tr("Choose Application")
            : tr("Choose Full Path to Application '%1'").arg(info.fileName);
        const QString chosen = text.isEmpty()
            ? mQuestions.askOpenFile(this, caption, QString(), QString())
            : mQuestions.askOpenFile(this, caption, info.path, info.fileName);
        if (chosen.isEmpty())
            return;
        // This changes the filter through the field's signal, but the attach list is already built
        // and stays as chosen.
        ui->mAppNameProcesses->setText(chosen);
    }

    if (KIVConfig *config = KIVConfig::getInstance()) {
        // The disable button wins over the three kinds: while it is checked, all three are stored
        // as off.
        const bool off = ui->mDisableGpuAttach->isChecked();
        config->setCudaEnabled(!off && ui->mCudaAttach->isChecked());
        config->setRocmEnabled(!off && ui->mRocmAttach->isChecked());
        config->setIntelXeEnabled(!off && ui->mIntelXeAttach->isChecked());
    }
    // Emitted after the lists and the GPU settings are stored, so that listeners find them ready,
    // and before accept() closes the dialog.
    emit attachClicked();
    accept();
}

void AttachDialog::editHostsButtonClicked()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    HostsDialog hosts(this);
    hosts.setModal(true);
    connect(&hosts, &HostsDialog::launchAssistant, this, &AttachDialog::launchAssistant);
    hosts.setHosts(config->nodeMap);
    if (mQuestions.runModal(hosts) != QDialog::Accepted)
        return;
    mCheckHostsFile = false;
    // Must be stored before rescan() is called, so that the new hosts are in the configuration by
    // then. Cancelling the hosts dialog returns earlier and leaves the configuration untouched.
    config->setNodeMap(hosts.hosts());
    rescan();
}

void AttachDialog::on_mChangeConfig_clicked()
{
    emit showOptions();
}

void AttachDialog::on_helpPushButton_clicked()
{
    emit launchAssistant(
        QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html#index-2"));
}

void AttachDialog::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; they do not count as a new opening.
    if (!event->spontaneous()) {
        mSwitchToProcessesIfNoJobs = true;
        emit showing();
    }
    QDialog::showEvent(event);
}

void AttachDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising the window also arrives here, as a spontaneous event, and must not cancel a
    // running scan.
    if (event->spontaneous())
        return;
    emit hiding();
    cancelScan();
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setForkedChildrenHidden(ui->mHideForkedChildren->isChecked());
    restoreCursor();
}

void AttachDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi puts the form's own text on the button, so the text worked out for the
        // current choice is saved and put back.
        const QString attachText = ui->mAttachButton->text();
        ui->retranslateUi(this);
        ui->mAttachButton->setText(attachText);
    }
    QDialog::changeEvent(event);
}
