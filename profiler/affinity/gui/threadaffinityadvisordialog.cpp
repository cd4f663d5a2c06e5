/*
 * Shows how a profile's processes and threads are bound to the PUs of its nodes, in linked tables,
 * a topology drawing and a commentary. Control runs from setProfile through setSnapshot, a short
 * timer and selectSnapshot to the exemplar list, whose current row makes exemplarSelected refill
 * the other panes. Rows and drawing items carry plain pointers to the profile's records, so the
 * profile must outlive what is shown. Mask bits, displayed PU numbers and drawing ids are separate
 * things, joined by the conversion helpers, which rely on the mapping and digit counts
 * exemplarSelected sets before drawing.
 */
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/startup/branding.h"
#include "common/utils/compactset.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/humanbytes.h"
#include "common/widgets/nodetopologyview.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/gui/threadaffinityadvisoroptions.h"
#include "profiler/affinity/gui/ui_threadaffinityadvisordialog.h"
#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinityexemplartooltips.h"
#include "profiler/profile/profilerdata.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QListWidgetItem>
#include <QTableWidgetItem>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

// Child lists of a topology object.
constexpr int NormalChildren = 0;
constexpr int MemoryChildren = 1;
constexpr int IoChildren = 2;

// These are compared with objectType() and choose an item's label, its place in the drawing and
// its details text.
constexpr int PuType = 3;
constexpr int NumaNodeType = 13;
constexpr int BridgeType = 14;
constexpr int PciDeviceType = 15;
constexpr int OsDeviceType = 16;
constexpr int MiscType = 17;
// Marks the object this dialog makes itself for a collapsed group of disks. Being negative, it
// stays apart from the types above, and itemsSelected uses it to show the stored message alone.
constexpr int StorageSummaryType = -1;

// Calls visit(bit) for every set bit of the mask, lowest first.
template<typename Visit> void forEachSetBit(const AffinityMask &mask, Visit &&visit)
{
    for (int k = 0; k < AffinityMask::Words; ++k) {
        quint64 word = mask.word(k);
        // The loop runs once per set bit, because the last step clears the lowest one. A word 1
        // holding binary 1010 visits 65 and 67. Testing for zero first matters, as __builtin_ctzll
        // is undefined for 0.
        while (word) {
            const int bit = __builtin_ctzll(word);
            visit(k * 64 + bit);
            word &= word - 1;
        }
    }
}

// Digits of the largest number shown: the ceiling of its decimal logarithm,
// none for 0 and 1 (9 and 10 give 1, 15 gives 2).
int paddingDigits(quint64 largest)
{
    if (largest <= 1)
        return 0;
    // Counts tenfold steps until the power reaches the number: for 64 it goes 1, 10, 100 and gives
    // 2, and for 100 it stops at the same place.
    int digits = 0;
    quint64 power = 1;
    while (power < largest) {
        power *= 10;
        ++digits;
    }
    return digits;
}

// The room left is compared before adding, since an unsigned sum would wrap round to a small
// number; a sum too large becomes the maximum instead.
quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max()
                                                       : a + b;
}

bool containsMember(const CompactSet<int> &set, int member)
{
    return set.contains(CompactSet<int>(member));
}

// Null when there is no store, so callers have to check; configChanged then falls back to OS
// indexes.
const LUMConfig *profilerSettings()
{
    const KIVConfig *store = KIVConfig::getInstance();
    return store ? store->getLUMConfig() : nullptr;
}

// Gives null for a missing cell and for one that carries another type of record, because
// QVariant::value returns a default value when it cannot convert.
template<typename T> const T *carried(const QTableWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).value<const T *>() : nullptr;
}

// The item belongs to the caller until setItem hands it to a table.
QTableWidgetItem *recordItem(const QString &text, const QVariant &record)
{
    auto *item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, record);
    return item;
}

// Keeps a table at least as wide as its columns' contents (a column at
// least `narrowest` wide), up to the limit, so that the splitter beside it
// cannot cut them.
void keepColumnsInView(QTableWidget *table, int narrowest, int limit)
{
    // The table view hides the item view's public measure.
    const QAbstractItemView *view = table;
    // The scroll bar's width is counted even while it is hidden, so that its appearing covers no
    // column. With a frame of 1, a bar of 15, contents of 120 and 10 and a narrowest of 32, the
    // width is 2 + 15 + 120 + 32 = 169.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < table->columnCount(); ++column)
        width += qMax(view->sizeHintForColumn(column), narrowest);
    table->setMinimumWidth(qMin(width, limit));
}

} // namespace

ThreadAffinityAdvisorDialog::ThreadAffinityAdvisorDialog(const ProfilerData *profile,
                                                         QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ThreadAffinityAdvisorDialog>())
{
    // Item data carries these pointers inside QVariants, so their types are registered before any
    // row is filled.
    qRegisterMetaType<const ThreadAffinityExemplar *>("const ThreadAffinityExemplar*");
    qRegisterMetaType<const ThreadAffinityProcessData *>("const ThreadAffinityProcessData*");
    qRegisterMetaType<const ThreadAffinityThreadData *>("const ThreadAffinityThreadData*");

    setStyleSheet(QStringLiteral("QGroupBox { border: 0px; }"));
    ui->setupUi(this);
    // The panes have no frames: a line's height between them keeps their
    // titles from reading as one line, and the topology's long title
    // wraps rather than widening its pane at the others' cost.
    ui->mHorizontalSplitter->setHandleWidth(fontMetrics().height());
    for (QLabel *title : {ui->mEnvVarsLabel, ui->mTopologyTitleLabel})
        title->setWordWrap(true);
    // Text from the profile shows as written, never as markup.
    ui->mTopologyDetailsLabel->setTextFormat(Qt::PlainText);
    // The details line keeps a line's room whether or not a selection has
    // written it, so that the topology above it keeps its size.
    ui->mTopologyDetailsLabel->setText(QStringLiteral(" "));
    ui->mTopologyDetailsLabel->setMinimumHeight(ui->mTopologyDetailsLabel->sizeHint().height());
    ui->mTopologyDetailsLabel->clear();

    for (QTableWidget *table : {ui->mOmpGlobalEnvVarsTable, ui->mScriptEnvVarsTable,
                                ui->mOtherEnvVarsTable, ui->mProcessSpecificEnvVarsTable,
                                ui->mProcessesOnNodeTable, ui->mThreadsInProcessTable}) {
        table->setColumnCount(2);
        // The first column follows its contents throughout; the second column's mode is chosen at
        // each fill by setResizeModeForContents, except for the process table, whose swatches
        // stretch.
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    ui->mProcessesOnNodeTable->horizontalHeader()->setStretchLastSection(true);

    connect(ui->mExemplarNodesList, &QListWidget::currentItemChanged, this,
            &ThreadAffinityAdvisorDialog::exemplarSelected);
    connect(ui->mProcessesOnNodeTable, &QTableWidget::itemSelectionChanged, this,
            &ThreadAffinityAdvisorDialog::processesSelected);
    // Clicking a row that is already selected changes no selection, so the click is connected as
    // well. A click that does change it can run the slot twice, the second time with the same
    // outcome.
    connect(ui->mProcessesOnNodeTable, &QTableWidget::itemClicked, this,
            &ThreadAffinityAdvisorDialog::processesSelected);
    // The selection first, then whether the click changed a box.
    connect(ui->mThreadsInProcessTable, &QTableWidget::itemClicked, this,
            &ThreadAffinityAdvisorDialog::threadsSelected);
    // Qt calls the slots of one signal in the order they were connected, so this connection must
    // stay below the one to threadsSelected.
    connect(ui->mThreadsInProcessTable, &QTableWidget::itemClicked, this,
            &ThreadAffinityAdvisorDialog::threadClicked);
    connect(ui->mTopologyView, &NodeTopologyView::itemsSelected, this,
            &ThreadAffinityAdvisorDialog::itemsSelected);
    connect(ui->mCommentaryTextBrowser, &QTextBrowser::anchorClicked, this,
            &ThreadAffinityAdvisorDialog::commentaryClicked);
    connect(ui->mSnapshotSlider, &QSlider::valueChanged, this,
            &ThreadAffinityAdvisorDialog::setSnapshot);
    connect(ui->mHelpPushButton, &QPushButton::clicked, this,
            &ThreadAffinityAdvisorDialog::helpButtonClicked);
    connect(ui->mOptionsButton, &QPushButton::clicked, this,
            &ThreadAffinityAdvisorDialog::optionsButtonClicked);
    ui->mTopologyView->setItemsInheritBackgroundPalettes(true);

    if (KIVConfig *store = KIVConfig::getInstance())
        store->addConfigListener(LUMConfig::PROFILER_TAA_DIALOG, this,
                                 SLOT(configChanged(QString)));
    // Reads the stored setting directly instead of waiting for a notice, and before setProfile, so
    // that the first drawing already uses the right numbering.
    configChanged(LUMConfig::PROFILER_TAA_DIALOG);

    ui->mSnapshotLabelLibraryLoad->setText(tr("Library Load"));
    ui->mSnapshotLabelLibraryLoad->setToolTip(
        tr("<p>This sample was taken as soon as the sampler shared library was loaded, before "
           "any user-code is run. Compute threads probably won't have been created yet."));
    ui->mSnapshotLabelInit->setText(tr("Initialisation"));
    ui->mSnapshotLabelInit->setToolTip(
        tr("<p>This sample was taken in <tt>MPI_Init</tt>, <tt>MPI_Init_thread</tt>, or at the "
           "start of the <tt>main</tt> function. Depending on the program compute threads may "
           "not have been created yet."));
    ui->mSnapshotLabelFinalize->setText(tr("Finalization"));
    ui->mSnapshotLabelFinalize->setToolTip(
        tr("<p>This sample was taken in <tt>MPI_Finalize</tt> or from the <tt>at_exit</tt> "
           "handler called when the program was shutting down."));
    ui->mSnapshotLabelUnknown->setText(tr("Unknown"));
    ui->mSnapshotLabelUnknown->setToolTip(
        tr("<p>This snapshot is unexpected - please report this to %1 and (if possible) "
           "provide the .lum file you were viewing.")
            .arg(QLatin1String(Branding::SupportEmailAddress)));

    // Comes after the connections and the label texts: filling the list works through the
    // connected signals, and setSnapshot copies the labels' tooltips.
    setProfile(profile);
    ui->mEnvVarsTabWidget->setCurrentWidget(ui->mOmpEnvVars);
    ui->mProcessCommandLineEdit->setPlaceholderText(QStringLiteral("Select an individual process"));
}

ThreadAffinityAdvisorDialog::~ThreadAffinityAdvisorDialog()
{
    // The widgets outlive this part of the dialog (QWidget deletes them
    // later); whatever they signal while going must not reach slots that
    // use the form or the records. Cut first: a selected item that goes
    // with the drawing tells the selection's change, and the profile whose
    // topology the slot would read may be gone already.
    for (QObject *sender : std::initializer_list<QObject *> {
             ui->mExemplarNodesList, ui->mProcessesOnNodeTable, ui->mThreadsInProcessTable,
             ui->mTopologyView, ui->mCommentaryTextBrowser, ui->mSnapshotSlider,
             ui->mHelpPushButton, ui->mOptionsButton})
        sender->disconnect(this);
    // The drawing's items go before the objects they stand for.
    ui->mTopologyView->setNode(nullptr);
    mItemObjects.clear();
}

// Takes a borrowed profile, or null, which empties the command line and the launcher tables and
// leaves the slider without phases.
void ThreadAffinityAdvisorDialog::setProfile(const ProfilerData *profile)
{
    mData = profile ? &profile->threadAffinityData() : nullptr;
    populateCommandLine(profile ? profile->getCommandLine() : QString());
    populateEnvVarsTable(ui->mOmpGlobalEnvVarsTable,
                         mData ? mData->launcherOmpEnvVars() : QMap<QString, QString>());
    populateEnvVarsTable(ui->mScriptEnvVarsTable,
                         mData ? mData->launcherSubmissionScriptEnvVars()
                               : QMap<QString, QString>());
    populateEnvVarsTable(ui->mOtherEnvVarsTable,
                         mData ? mData->launcherOtherEnvVars() : QMap<QString, QString>());

    // Slider positions are consecutive even when phases are missing. With snapshots of only the
    // first and last phase, position 0 stands for library load and 1 for finalization, and the
    // maximum is 1.
    mSliderPhases.clear();
    ui->mSnapshotSlider->setMinimum(0);
    int n = 0;
    if (mData) {
        // Listed in the order a run passes through them, so the highest position is the latest
        // phase recorded.
        for (TAA::Phase phase : {TAA::LibraryLoadPhase, TAA::InitPhase, TAA::FinalizePhase}) {
            if (mData->snapshots().contains(phase))
                mSliderPhases.insert(n++, phase);
        }
    }
    {
        // Moving the range must not start a second fill: setSnapshot below
        // is the one that shows the latest phase.
        const QSignalBlocker blocker(ui->mSnapshotSlider);
        ui->mSnapshotSlider->setMaximum(n - 1);
    }
    // Without any snapshot this passes -1, which setSnapshot turns away after clearing the
    // tooltips.
    setSnapshot(n - 1);
}

void ThreadAffinityAdvisorDialog::setSnapshot(int index)
{
    QSlider *slider = ui->mSnapshotSlider;
    // A slider cannot hold the range 0 to -1 of a profile without
    // snapshots (it becomes -1 to -1), so a position counts only when it
    // names a phase.
    if (!mData || index < slider->minimum() || index > slider->maximum()
        || !mSliderPhases.contains(index)) {
        ui->mSnapshotLabel->setToolTip(QString());
        slider->setToolTip(QString());
        return;
    }
    // The slider may be behind when the call comes from setProfile. Its signal is blocked because
    // valueChanged leads back to this slot.
    if (slider->value() != index) {
        const QSignalBlocker blocker(slider);
        slider->setValue(index);
    }
    const TAA::Phase phase = TAA::Phase(mSliderPhases.value(index));
    const auto found = mData->snapshots().constFind(phase);
    // The label follows the phase the snapshot itself reports; UnknownPhase stands for a lookup
    // that finds nothing.
    const TAA::Phase shown
        = found == mData->snapshots().cend() ? TAA::UnknownPhase : found->phase();
    // Stays null for a value outside the four cases, and the tooltips are then cleared rather than
    // left over from the previous position.
    QLabel *label = nullptr;
    switch (shown) {
    case TAA::LibraryLoadPhase:
        label = ui->mSnapshotLabelLibraryLoad;
        break;
    case TAA::InitPhase:
        label = ui->mSnapshotLabelInit;
        break;
    case TAA::FinalizePhase:
        label = ui->mSnapshotLabelFinalize;
        break;
    case TAA::UnknownPhase:
        label = ui->mSnapshotLabelUnknown;
        break;
    }
    if (label) {
        // The stack switches between pages, so it is given the label's parent and not the label.
        ui->mSnapshotNameStackedWidget->setCurrentWidget(label->parentWidget());
        ui->mSnapshotLabel->setToolTip(label->toolTip());
        slider->setToolTip(label->toolTip());
    } else {
        ui->mSnapshotLabel->setToolTip(QString());
        slider->setToolTip(QString());
    }
    // Lets the slider and the label repaint before the list is rebuilt.
    QTimer::singleShot(1, this, &ThreadAffinityAdvisorDialog::selectSnapshot);
}

void ThreadAffinityAdvisorDialog::selectSnapshot()
{
    // The position is read when the timer fires, not when it was started. If the slider passes
    // several positions before the first timer runs, that call fills the list for the last one and
    // the others return, finding it already shown.
    const int position = ui->mSnapshotSlider->value();
    if (!mData || !mSliderPhases.contains(position) || position == mShownSliderPosition)
        return;
    const auto found = mData->snapshots().constFind(TAA::Phase(mSliderPhases.value(position)));
    if (found == mData->snapshots().cend())
        return;
    populateExemplarNodes(found.value());
    // Recorded only after the fill, so a position whose snapshot was not found is not taken for
    // shown.
    mShownSliderPosition = position;
}

void ThreadAffinityAdvisorDialog::populateExemplarNodes(const ThreadAffinitySnapshot &snapshot)
{
    ui->mExemplarNodesList->clear();
    if (!mData)
        return;
    // The rows carry pointers to the exemplars, so they must be the
    // profile's own records, which live as long as it does; a snapshot
    // handed in as a copy is looked up there by its phase.
    const auto own = mData->snapshots().constFind(snapshot.phase());
    if (own == mData->snapshots().cend())
        return;
    // Collects all exemplars of the snapshot, each with its topology, before a summary is asked
    // for.
    ThreadAffinityExemplarTooltips tooltips;
    for (const ThreadAffinityExemplar &exemplar : own->exemplars()) {
        auto *row = new QListWidgetItem(
            QStringLiteral("%1 (%2 similar nodes)")
                .arg(exemplar.nodeName(), QString::number(exemplar.numSimilarNodes())));
        row->setData(Qt::UserRole, QVariant::fromValue(&exemplar));
        tooltips.addExemplar(&exemplar, mData->cpuTopologies().value(exemplar.nodeTopologyId()));
        ui->mExemplarNodesList->addItem(row);
    }
    if (ui->mExemplarNodesList->count() == 0)
        return;
    // Making a row current emits currentItemChanged, and so exemplarSelected fills the drawing,
    // the process table and the commentary from here.
    ui->mExemplarNodesList->setCurrentRow(0);
    // Each summary marks what the others lack, so all were added first.
    for (int i = 0; i < ui->mExemplarNodesList->count(); ++i) {
        QListWidgetItem *row = ui->mExemplarNodesList->item(i);
        row->setToolTip(
            tooltips.htmlSummary(row->data(Qt::UserRole).value<const ThreadAffinityExemplar *>()));
    }
}

// Accepts null for the current row: the exemplar and topology are then null too, and each step
// below empties its pane instead of filling it.
void ThreadAffinityAdvisorDialog::exemplarSelected(QListWidgetItem *current)
{
    const ThreadAffinityExemplar *exemplar
        = current ? current->data(Qt::UserRole).value<const ThreadAffinityExemplar *>() : nullptr;
    const NodeCpuTopology *topology
        = exemplar && mData ? mData->cpuTopologies().value(exemplar->nodeTopologyId()) : nullptr;
    mOsIndexOfBit.clear();
    if (topology) {
        // Kept for populateThreads, which pads PU lists to the number of PUs on the node.
        mNumPUs = topology->objectCounts().value(PuType, 0);
        quint32 maxOs = 0;
        quint32 maxLogical = 0;
        topology->maxIndex(maxOs, maxLogical, PuType);
        // Both widths are kept because cpuToItemId pads to whichever numbering is shown. OS
        // indexes may have gaps and reach further than logical ones.
        mOsIndexDigits = paddingDigits(maxOs);
        mLogicalIndexDigits = paddingDigits(maxLogical);
        // The mapping leads from an OS index to a mask bit, while maskBitToCpu needs the way back.
        // If OS index 8 maps to bit 1, bit 1 is shown as PU 8.
        const QMap<int, int> &mapping = topology->hwlocMapping();
        // Keys ascend, so the first key met for a bit is the one named.
        for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
            if (!mOsIndexOfBit.contains(it.value()))
                mOsIndexOfBit.insert(it.value(), it.key());
        }
    } else {
        mNumPUs = 0;
    }
    // The order matters. Drawing needs the digit counts set above, and applyProcessPalettes reads
    // its colours from the swatches that populateProcesses has just put in the table.
    drawNodeTopology(topology);
    populateProcesses(exemplar);
    applyProcessPalettes(exemplar);
    populateCommentary(exemplar);
}

void ThreadAffinityAdvisorDialog::drawNodeTopology(const NodeCpuTopology *topology)
{
    // The keys are items of the drawing about to be replaced, so they are dropped before new ones
    // are added.
    mItemObjects.clear();
    // Borrowed from the profile and kept for cpuToMaskBit, which needs the mapping of the node on
    // show.
    mTopology = topology;
    // The summaries of the last drawing go once nothing maps to them.
    std::vector<std::unique_ptr<NodeCpuTopology>> previousSummaries;
    // The swap leaves the member empty for the new build, while the old objects live until this
    // function returns, after setNode has replaced the drawing that referred to them.
    previousSummaries.swap(mStorageSummary);
    ui->mTopologyView->setNode(recursiveBuildTopologyTree(topology, nullptr));
}

// Builds the drawing depth first: makes an item for the object, hangs its memory, I/O and normal
// children below it and notes in mItemObjects which object each item stands for. A null parent
// starts a new tree. An object that is left out gives null and takes its whole subtree with it.
NodeTopologyItem *
ThreadAffinityAdvisorDialog::recursiveBuildTopologyTree(const NodeCpuTopology *object,
                                                        NodeTopologyItem *parent)
{
    if (!object || object->displayName().startsWith(QLatin1String("GPU - CoProc opencl")))
        return nullptr;
    const int type = object->objectType();
    unsigned int flags = 0;
    const NodeCpuTopology::ChildList &normal = object->children(NormalChildren);
    // The first child alone decides whether the children are packed densely.
    if (!normal.empty() && normal.front()->objectType() == PuType)
        flags |= NodeTopologyItem::DenseChildren;
    if (type >= 4 && type <= 11)
        flags |= NodeTopologyItem::CaptionStrip;
    if (type == BridgeType)
        flags |= NodeTopologyItem::IntoSideList | NodeTopologyItem::LineStyle;
    if (type == PciDeviceType || type == OsDeviceType)
        flags |= NodeTopologyItem::IntoSideList;

    QString label;
    // A PU's label doubles as its id. Palettes and selections find PUs by the text cpuToItemId
    // makes, so a label formatted in another way would get neither colour nor selection.
    if (type == PuType)
        label
            = cpuToItemId(int(mDisplayLogicalIndexes ? object->logicalIndex() : object->osIndex()));
    else if (type == PciDeviceType)
        label = QStringLiteral("PCI");
    else
        label = object->displayName();

    NodeTopologyItem *under = parent;
    // A PCI device becomes two items, an outer one in line style with the device's name and an
    // inner one labelled PCI. Both map to the same object, so selecting either shows the same
    // details.
    if (type == PciDeviceType) {
        const unsigned int wrapperFlags
            = NodeTopologyItem::IntoSideList | NodeTopologyItem::LineStyle;
        under = parent
            ? parent->addItem(object->displayName(), wrapperFlags)
            : new NodeTopologyItem(object->displayName(), nullptr, nullptr, wrapperFlags);
        mItemObjects.insert(under, object);
    }
    NodeTopologyItem *item = under ? under->addItem(label, flags)
                                   : new NodeTopologyItem(label, nullptr, nullptr, flags);
    // Clicks on PUs alone are followed up, since threads are bound to PUs; other items just show
    // their details through itemsSelected.
    if (type == PuType)
        connect(item, &NodeTopologyItem::itemClicked, this,
                &ThreadAffinityAdvisorDialog::cpuItemClicked);

    // Memory objects become plain entries of the item's group. They are not recursed into, so
    // anything below them is not drawn.
    for (const auto &memory : object->children(MemoryChildren)) {
        QString word = typeToFriendlyString(memory->objectType());
        if (memory->objectType() == NumaNodeType)
            word += QStringLiteral(" #%1").arg(memory->logicalIndex());
        mItemObjects.insert(item->addItem(word, NodeTopologyItem::IntoGroup), memory.get());
    }

    const NodeCpuTopology::ChildList &io = object->children(IoChildren);
    // Disks are told from other I/O objects by their display name alone.
    const auto isDisk = [](const std::unique_ptr<NodeCpuTopology> &child) {
        return child->displayName().startsWith(QLatin1String("sd"));
    };
    const int disks = int(std::count_if(io.begin(), io.end(), isDisk));
    const int threshold = suiteEnvInt("TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD", 10);
    // Disks are collapsed only when there are more than the threshold: with 10, ten disks are
    // drawn one by one and eleven become a single entry. Zero or a negative value draws them all.
    if (threshold > 0 && threshold < disks) {
        quint64 totalKiB = 0;
        for (const auto &child : io) {
            if (isDisk(child)) {
                bool ok = false;
                const quint64 size = child->data().toULongLong(&ok);
                // A size that does not parse counts as 0, so one unreadable disk does not spoil
                // the total.
                totalKiB = saturatingAdd(totalKiB, ok ? size : 0);
            } else {
                // Collapsing concerns disks only; the other I/O objects are still drawn in full.
                recursiveBuildTopologyTree(child.get(), item);
            }
        }
        // Largest total that can be multiplied by 1024 without wrapping round. Anything above it
        // is passed on as the largest number, while 2048 KiB goes on as 2097152 bytes.
        const quint64 maxKiB = std::numeric_limits<quint64>::max() / 1024;
        const QString total = totalKiB > 0
            ? tr("Total size %1.\n")
                  .arg(humanBytes(totalKiB > maxKiB ? std::numeric_limits<quint64>::max()
                                                    : totalKiB * 1024))
            : QString();
        const QString message
            = tr("%1Set STRIX_TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD to preferred threshold "
                 "(or 0 to show all).")
                  .arg(total);
        // No topology owns this object, so the dialog keeps it. Holding it by unique_ptr means a
        // growing vector does not move it, and the pointer put in mItemObjects stays good.
        mStorageSummary.push_back(
            std::make_unique<NodeCpuTopology>(MemoryChildren, StorageSummaryType, quint32(-1),
                                              quint32(-1), -1, QString(), message, QString()));
        mItemObjects.insert(
            item->addItem(tr("%1 storage blocks").arg(disks), NodeTopologyItem::IntoGroup),
            mStorageSummary.back().get());
    } else {
        for (const auto &child : io)
            recursiveBuildTopologyTree(child.get(), item);
    }

    for (const auto &child : normal)
        recursiveBuildTopologyTree(child.get(), item);

    mItemObjects.insert(item, object);
    return item;
}

void ThreadAffinityAdvisorDialog::populateProcesses(const ThreadAffinityExemplar *exemplar)
{
    QTableWidget *table = ui->mProcessesOnNodeTable;
    table->clearContents();
    table->setRowCount(0);
    if (!exemplar)
        return;
    // One row per process, by rank and then pid, so that processes sharing
    // a rank keep rows of their own.
    QVector<const ThreadAffinityProcessData *> processes;
    processes.reserve(exemplar->processes().size());
    for (const ThreadAffinityProcessData &process : exemplar->processes())
        processes.append(&process);
    // Rank 0 with pid 20, rank 0 with pid 10 and rank 1 with pid 5 come out as pids 10, 20 and 5.
    // Being stable, the sort leaves full ties in recorded order.
    std::stable_sort(processes.begin(), processes.end(),
                     [](const ThreadAffinityProcessData *a, const ThreadAffinityProcessData *b) {
                         return a->rank() != b->rank() ? a->rank() < b->rank()
                                                       : a->pid() < b->pid();
                     });
    table->setRowCount(processes.size());
    for (int row = 0; row < processes.size(); ++row) {
        const ThreadAffinityProcessData *process = processes.at(row);
        const QVariant record = QVariant::fromValue(process);
        table->setItem(
            row, 0,
            recordItem(QStringLiteral("Rank %1 (PID %2)")
                           .arg(QString::number(process->rank()), QString::number(process->pid())),
                       record));
        const NodeTopologyItemPalette palette = getDefaultPalette(process->rank());
        // The swatch carries the process as well, which lets applyProcessPalettes read the colour
        // back for that process.
        QTableWidgetItem *swatch = recordItem(QString(), record);
        swatch->setBackground(QBrush(palette.backgroundColour, palette.pattern));
        // The selection highlight would hide the colour, so this cell cannot be selected.
        swatch->setFlags(swatch->flags() & ~Qt::ItemIsSelectable);
        table->setItem(row, 1, swatch);
    }
    const int swatch = 2 * fontMetrics().height();
    // The stretched swatches' column shrinks no narrower than the width it
    // was last given: at a swatch's width the table's least width shows
    // both columns without a scroll bar.
    table->horizontalHeader()->resizeSection(1, swatch);
    keepColumnsInView(table, swatch, ui->mLocationGroupBox->maximumWidth());
}

void ThreadAffinityAdvisorDialog::applyProcessPalettes(const ThreadAffinityExemplar *exemplar)
{
    // Keyed by PU id, the text that cpuToItemId gives and the drawing's PU items bear.
    QMap<QString, NodeTopologyItemPalette> palettes;
    if (exemplar) {
        QHash<const ThreadAffinityProcessData *, QBrush> swatches;
        const QTableWidget *table = ui->mProcessesOnNodeTable;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *swatch = table->item(row, 1);
            const auto *process = carried<ThreadAffinityProcessData>(swatch);
            // Taking the brushes from the table keeps the drawing in step with the rows, which
            // therefore have to be filled first.
            if (process && !swatches.contains(process))
                swatches.insert(process, swatch->background());
        }
        const bool dark = EditorConfig::isDarkTheme();
        for (const ThreadAffinityProcessData &process : exemplar->processes()) {
            NodeTopologyItemPalette own;
            // Plain theme colours, used for a process that has no swatch in the table.
            own.backgroundColour = dark ? QColor(30, 30, 30) : QColor(Qt::white);
            own.textColour = dark ? QColor(Qt::white) : QColor(Qt::black);
            own.pattern = Qt::SolidPattern;
            const auto swatch = swatches.constFind(&process);
            if (swatch != swatches.cend()) {
                own.backgroundColour = swatch->color();
                own.pattern = swatch->style();
            }
            for (const ThreadAffinityThreadData &thread : process.threadData()) {
                // A thread whose box is unticked neither colours a PU nor makes it count as
                // shared.
                if (!isThreadDisplayed(&thread))
                    continue;
                forEachSetBit(thread.affinityMask(), [&](int bit) {
                    const int cpu = maskBitToCpu(bit);
                    if (cpu < 0)
                        return;
                    const QString id = cpuToItemId(cpu);
                    // The first thread on a PU gives it its process's colours. A second thread of
                    // the same process turns the text red; one with another colour or pattern
                    // turns the background solid red. Processes whose palettes coincide count as
                    // one colour here.
                    auto found = palettes.find(id);
                    if (found == palettes.end()) {
                        palettes.insert(id, own);
                    } else if (found->backgroundColour != own.backgroundColour
                               || found->pattern != own.pattern) {
                        // Shared between processes of different colours.
                        found->backgroundColour = Qt::red;
                        found->pattern = Qt::SolidPattern;
                    } else {
                        // Shared between threads of one colour.
                        found->textColour = Qt::red;
                    }
                });
            }
        }
    }
    ui->mTopologyView->setPalettes(palettes);
}

// Cleared first, so that without an exemplar the pane stays empty. The text depends on the
// numbering shown and is given this dialog to work from, which is why exemplarSelected and
// threadClicked both write it anew.
void ThreadAffinityAdvisorDialog::populateCommentary(const ThreadAffinityExemplar *exemplar)
{
    ui->mCommentaryTextBrowser->clear();
    if (!exemplar || !mData)
        return;
    const ThreadAffinityExemplarView view(*exemplar, *mData, *this, mDisplayLogicalIndexes);
    QStringList texts;
    for (const ThreadAffinityCommentPtr &comment : mAnalyser.review(view, *mData))
        texts.append(comment->comment());
    ui->mCommentaryTextBrowser->setHtml(texts.join(QLatin1Char('\n')));
}

void ThreadAffinityAdvisorDialog::processesSelected()
{
    // The drawing is reset even during a guarded update; the guard holds back the refilling below.
    ui->mTopologyView->resetSelectionAndZoom();
    if (mUpdatingProcessesSelected)
        return;
    QList<QTableWidgetItem *> selected = ui->mProcessesOnNodeTable->selectedItems();
    // selectedItems() promises no order. Sorting by row fixes the order of the thread table and
    // decides which process comes last where a later one overrides an earlier.
    std::sort(selected.begin(), selected.end(),
              [](const QTableWidgetItem *a, const QTableWidgetItem *b) {
                  return a->row() != b->row() ? a->row() < b->row() : a->column() < b->column();
              });
    CompactSet<int> ranks;
    QVector<const ThreadAffinityThreadData *> threads;
    QMap<int, QMap<QString, QString>> variablesByRank;
    QString command;
    QSet<const ThreadAffinityProcessData *> seen;
    for (const QTableWidgetItem *item : selected) {
        const auto *process = carried<ThreadAffinityProcessData>(item);
        // Cells without a process are skipped, and a process met through more than one cell is
        // taken once.
        if (!process || seen.contains(process))
            continue;
        seen.insert(process);
        ranks.unite(CompactSet<int>(process->rank()));
        for (const ThreadAffinityThreadData &thread : process->threadData())
            threads.append(&thread);
        // Processes that share a rank are merged here; where they set the same variable
        // differently, the value from the lower row in the table wins.
        QMap<QString, QString> &variables = variablesByRank[process->rank()];
        const QMap<QString, QString> &own = process->environmentVariables();
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            variables.insert(it.key(), it.value());
        command = process->command();
    }

    const qint64 rankCount = ranks.storedSize();
    // The texts go by the number of ranks, not of processes: two selected processes of rank 3 get
    // the singular texts, and the command shown is that of the lower row.
    if (rankCount == 1) {
        ui->mProcessSpecificEnvVarsLabel->setText(
            tr("Process-specific env vars (rank %1):").arg(ranks.toPaddedString(0)));
        ui->mThreadsInProcessLabel->setText(tr("Threads in selected process:"));
        ui->mProcessCommandLineEdit->setText(command);
    } else if (rankCount > 1) {
        ui->mProcessSpecificEnvVarsLabel->setText(
            tr("Process-specific env vars (ranks %1):").arg(ranks.toPaddedString(0)));
        ui->mThreadsInProcessLabel->setText(tr("Threads in selected processes:"));
        ui->mProcessCommandLineEdit->clear();
    } else {
        ui->mProcessSpecificEnvVarsLabel->setText(tr("Process-specific env vars:"));
        ui->mThreadsInProcessLabel->setText(tr("Threads in selected process:"));
        ui->mProcessCommandLineEdit->clear();
    }

    const QVector<QMap<QString, QString>> launcher = mData
        ? QVector<QMap<QString, QString>> {mData->launcherOmpEnvVars(),
                                           mData->launcherSubmissionScriptEnvVars(),
                                           mData->launcherOtherEnvVars()}
        : QVector<QMap<QString, QString>>();
    // A variable is dropped only when both name and value match one of the launcher's, since the
    // launcher tables list it already. One that a process has with a different value is still
    // shown.
    const auto fromLauncher = [&launcher](const QString &name, const QString &value) {
        for (const QMap<QString, QString> &group : launcher) {
            const auto found = group.constFind(name);
            if (found != group.cend() && found.value() == value)
                return true;
        }
        return false;
    };
    const bool several = variablesByRank.size() >= 2;
    QMap<QString, QString> result;
    for (auto rank = variablesByRank.cbegin(); rank != variablesByRank.cend(); ++rank) {
        for (auto it = rank->cbegin(); it != rank->cend(); ++it) {
            if (fromLauncher(it.key(), it.value()))
                continue;
            if (!several) {
                result.insert(it.key(), it.value());
                continue;
            }
            // With several ranks each value names its rank. If rank 0 has OMP_NUM_THREADS at 4 and
            // rank 1 at 8, neither from the launcher, the cell reads "4 (rank 0), 8 (rank 1)";
            // QMap yields the ranks in ascending order.
            const QString entry
                = QStringLiteral("%1 (rank %2)").arg(it.value(), QString::number(rank.key()));
            auto found = result.find(it.key());
            if (found == result.end())
                result.insert(it.key(), entry);
            else
                found.value() += QStringLiteral(", ") + entry;
        }
    }
    populateEnvVarsTable(ui->mProcessSpecificEnvVarsTable, result);
    populateThreads(threads);
}

void ThreadAffinityAdvisorDialog::populateEnvVarsTable(QTableWidget *table,
                                                       const QMap<QString, QString> &variables)
{
    // Sorting while cells go in would move a half-filled row away from its
    // value; the rows go in ascending by name and stay so.
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->clearContents();
    table->setRowCount(variables.size());
    int row = 0;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it, ++row) {
        table->setItem(row, 0, new QTableWidgetItem(it.key()));
        table->setItem(row, 1, new QTableWidgetItem(it.value()));
    }
    if (sorting) {
        table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        table->setSortingEnabled(true);
    }
    if (!variables.isEmpty())
        setResizeModeForContents(table->horizontalHeader());
}

void ThreadAffinityAdvisorDialog::setResizeModeForContents(QHeaderView *header)
{
    // Fitting to the contents first reveals the width the values need. In a header of 400 with
    // names at 150, values of 100 are stretched over the spare room, while values of 600 keep
    // their width and scroll.
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    if (header->sectionSize(1) < header->width() - header->sectionSize(0))
        header->setSectionResizeMode(1, QHeaderView::Stretch);
}

void ThreadAffinityAdvisorDialog::populateThreads(
    const QVector<const ThreadAffinityThreadData *> &threads)
{
    QTableWidget *table = ui->mThreadsInProcessTable;
    table->clearContents();
    table->setRowCount(threads.size());
    // Numbers are padded by the count of PUs, so a node with 64 uses two digits; fewer than two
    // PUs need no padding.
    const int width = mNumPUs < 2 ? 0 : paddingDigits(quint64(mNumPUs));
    // Threads of classification 0 fill the rows from the top and the rest from the bottom upwards.
    // Classifications 0, 1, 0, 1 land in rows 0, 3, 1 and 2, so the second group appears in
    // reverse. As many rows are set as there are threads, so none stays empty.
    int top = 0;
    int bottom = threads.size() - 1;
    for (const ThreadAffinityThreadData *thread : threads) {
        const int row = thread->classification() == 0 ? top++ : bottom--;
        const QVariant record = QVariant::fromValue(thread);
        const QBrush brush(threadTextColour(thread), Qt::SolidPattern);

        QTableWidgetItem *name = recordItem(
            QStringLiteral("%1 (LWP %2)")
                .arg(thread->friendlyTypeString(), QString::number(thread->tid().value())),
            record);
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        // Takes the user's own ticks into account, so a choice survives each refilling of the
        // table.
        name->setCheckState(internalThreadCheckState(thread));
        name->setForeground(brush);
        table->setItem(row, 0, name);

        CompactSet<int> cpus;
        forEachSetBit(thread->affinityMask(), [&](int bit) {
            const int cpu = maskBitToCpu(bit);
            // The end of a Range is exclusive, so this adds exactly one PU.
            if (cpu >= 0)
                cpus.insertRange(Range<int>(cpu, cpu + 1));
        });
        QTableWidgetItem *pus = recordItem(cpus.toPaddedString(width), record);
        pus->setForeground(brush);
        table->setItem(row, 1, pus);
    }
    if (!threads.isEmpty())
        setResizeModeForContents(table->horizontalHeader());
    keepColumnsInView(table, 0, ui->mLocationGroupBox->maximumWidth());
}

void ThreadAffinityAdvisorDialog::populateCommandLine(const QString &commandLine)
{
    ui->mCommandLineEdit->setText(commandLine);
}

void ThreadAffinityAdvisorDialog::threadsSelected()
{
    // While selectProcessAndThreads marks cells one at a time the drawing is left alone;
    // endUpdatingThreadsSelected calls this once at the end.
    if (mUpdatingThreadsSelected)
        return;
    // Both cells of a row carry the same thread, and threads may share PUs, so sets are used for
    // both steps.
    QSet<const ThreadAffinityThreadData *> threads;
    for (const QTableWidgetItem *item : ui->mThreadsInProcessTable->selectedItems()) {
        if (const auto *thread = carried<ThreadAffinityThreadData>(item))
            threads.insert(thread);
    }
    QSet<QString> ids;
    for (const ThreadAffinityThreadData *thread : threads) {
        forEachSetBit(thread->affinityMask(), [&](int bit) {
            const int cpu = maskBitToCpu(bit);
            if (cpu >= 0)
                ids.insert(cpuToItemId(cpu));
        });
    }
    QStringList labels(ids.cbegin(), ids.cend());
    labels.sort();
    ui->mTopologyView->selectItems(labels, true);
}

void ThreadAffinityAdvisorDialog::threadClicked(const QTableWidgetItem *item)
{
    const auto *thread = carried<ThreadAffinityThreadData>(item);
    // The click may fall on either column, but the box is in the first.
    const QTableWidgetItem *box = item ? ui->mThreadsInProcessTable->item(item->row(), 0) : nullptr;
    if (!thread || !box)
        return;
    const Qt::CheckState state = box->checkState();
    // A click that did not change the box ends here, which spares recolouring the drawing and
    // reviewing the commentary again.
    if (state == internalThreadCheckState(thread))
        return;
    const int tid = thread->tid().value();
    // The list holds just the threads whose box differs from its default. Unticking a thread that
    // starts ticked adds its tid, and ticking it again takes it out.
    if (state == defaultThreadCheckState(thread))
        mToggledThreads.removeAll(tid);
    else
        mToggledThreads.append(tid);
    const ThreadAffinityExemplar *exemplar = selectedExemplar();
    applyProcessPalettes(exemplar);
    populateCommentary(exemplar);
}

void ThreadAffinityAdvisorDialog::cpuItemClicked(const NodeTopologyItem *item)
{
    // The map is keyed by non-const pointers, hence the cast; the item is not changed. An unknown
    // item gives null and ends with nothing selected.
    const NodeCpuTopology *object
        = mItemObjects.value(const_cast<NodeTopologyItem *>(item), nullptr);
    QSet<const ThreadAffinityProcessData *> processes;
    QSet<const ThreadAffinityThreadData *> threads;
    const ThreadAffinityExemplar *exemplar = selectedExemplar();
    // Mask bits follow logical indexes whichever numbering is displayed, so no conversion is
    // needed. The bound keeps testBit within the mask.
    if (object && exemplar && object->logicalIndex() < quint32(AffinityMask::Bits)) {
        const int bit = int(object->logicalIndex());
        for (const ThreadAffinityProcessData &process : exemplar->processes()) {
            for (const ThreadAffinityThreadData &thread : process.threadData()) {
                // Unticked threads are gathered too. Their process is selected, but
                // selectProcessAndThreads leaves their own rows unselected.
                if (thread.affinityMask().testBit(bit)) {
                    threads.insert(&thread);
                    processes.insert(&process);
                }
            }
        }
    }
    // Cleared here because selectProcessAndThreads returns at once when both sets are empty; a PU
    // no thread may use would otherwise keep the previous selection.
    ui->mProcessesOnNodeTable->clearSelection();
    ui->mThreadsInProcessTable->clearSelection();
    selectProcessAndThreads(processes, threads);
}

void ThreadAffinityAdvisorDialog::itemsSelected(QVector<const NodeTopologyItem *> items)
{
    QLabel *label = ui->mTopologyDetailsLabel;
    label->clear();
    if (items.size() >= 2) {
        label->setText(tr("(multiple items selected)"));
        return;
    }
    if (items.size() != 1)
        return;
    const NodeCpuTopology *object
        = mItemObjects.value(const_cast<NodeTopologyItem *>(items.first()), nullptr);
    if (!object)
        return;
    const int type = object->objectType();
    if (type == PuType) {
        label->setText(tr("%1 #%2").arg(
            QStringLiteral("PU"),
            QString::number(mDisplayLogicalIndexes ? object->logicalIndex() : object->osIndex())));
    } else if (type == MiscType) {
        // The label was cleared above and stays empty for these objects.
        return;
    } else if (type == StorageSummaryType) {
        // The summary was made without a usable index, so its message is shown without type or
        // number.
        label->setText(tr("%1").arg(object->detail()));
    } else {
        label->setText(tr("%1 #%2 %3")
                           .arg(typeToFriendlyString(type), QString::number(object->logicalIndex()),
                                object->detail()));
    }
}

void ThreadAffinityAdvisorDialog::commentaryClicked(const QUrl &url)
{
    // Fully decoded, so that the "#" between anchors reads as written.
    const QString text = QUrl::fromPercentEncoding(url.toDisplayString().toUtf8());
    // Looked for anywhere in the link, while the kind of link is decided by how the text begins.
    const bool focus = text.contains(ThreadAffinityComment::focusAnchor);
    ui->mProcessesOnNodeTable->clearSelection();
    ui->mThreadsInProcessTable->clearSelection();
    ui->mTopologyView->resetSelectionAndZoom();

    CompactSet<int> set;
    // The numbers follow the last "#". Without one, lastIndexOf gives -1 and the whole text is
    // tried. If it does not parse, the selections stay cleared.
    if (!set.fromString(text.mid(text.lastIndexOf(QLatin1Char('#')) + 1)))
        return;
    QSet<const ThreadAffinityProcessData *> processes;
    QSet<const ThreadAffinityThreadData *> threads;
    const ThreadAffinityExemplar *exemplar = selectedExemplar();
    // An empty list takes the place of a missing exemplar, so the loops below need no null check.
    const QVector<ThreadAffinityProcessData> none;
    const QVector<ThreadAffinityProcessData> &all = exemplar ? exemplar->processes() : none;

    const bool ranks = text.startsWith(ThreadAffinityComment::rankAnchor);
    if (ranks || text.startsWith(ThreadAffinityComment::processAnchor)) {
        for (const ThreadAffinityProcessData &process : all) {
            if (!containsMember(set, ranks ? process.rank() : process.pid()))
                continue;
            processes.insert(&process);
            // Without the focus anchor a rank or process link selects processes alone, and no
            // thread row is marked.
            if (focus)
                appendProcessThreadsToSet(process, threads);
        }
    } else if (text.startsWith(ThreadAffinityComment::threadAnchor)) {
        for (const ThreadAffinityProcessData &process : all) {
            for (const ThreadAffinityThreadData &thread : process.threadData()) {
                if (containsMember(set, thread.tid().value())) {
                    threads.insert(&thread);
                    processes.insert(&process);
                }
            }
        }
    } else if (text.startsWith(ThreadAffinityComment::puAnchor)) {
        // No PU number past the masks' width is looked at, however far the
        // list reaches.
        QStringList ids;
        for (auto range = set.begin(); range != set.end(); ++range) {
            // Ranges have an exclusive end and are cut to the masks' width: with 1024 bits, a
            // range from 1000 to 5000 would run from 1000 to 1023.
            const int first = std::max((*range).first, 0);
            const int end = std::min((*range).end, int(AffinityMask::Bits));
            for (int cpu = first; cpu < end; ++cpu) {
                ids.append(cpuToItemId(cpu));
                // The link speaks in displayed PU numbers and the masks in bits, so each number is
                // converted before a thread is tested.
                const int bit = cpuToMaskBit(cpu);
                if (bit < 0)
                    continue;
                for (const ThreadAffinityProcessData &process : all) {
                    for (const ThreadAffinityThreadData &thread : process.threadData()) {
                        if (isThreadDisplayed(&thread) && thread.affinityMask().testBit(bit)) {
                            threads.insert(&thread);
                            processes.insert(&process);
                        }
                    }
                }
            }
        }
        // If threads were found, the call below resets the drawing and selects the PUs of the
        // chosen threads instead. If none were found it returns early, and this selection is what
        // remains.
        ui->mTopologyView->selectItems(ids, true);
    }
    selectProcessAndThreads(processes, threads);
}

void ThreadAffinityAdvisorDialog::selectProcessAndThreads(
    const QSet<const ThreadAffinityProcessData *> &processes,
    const QSet<const ThreadAffinityThreadData *> &threads)
{
    // With nothing to mark the tables are left as they are; callers that want them emptied clear
    // them beforehand.
    if (processes.isEmpty() && threads.isEmpty())
        return;
    // Processes have to come first: ending their update runs processesSelected, which refills the
    // thread table, and rows marked before that would be lost.
    beginUpdatingProcessesSelected();
    QTableWidget *processTable = ui->mProcessesOnNodeTable;
    for (int row = 0; row < processTable->rowCount(); ++row) {
        if (QTableWidgetItem *item = processTable->item(row, 0))
            item->setSelected(processes.contains(carried<ThreadAffinityProcessData>(item)));
    }
    endUpdatingProcessesSelected();

    beginUpdatingThreadsSelected();
    QTableWidget *threadTable = ui->mThreadsInProcessTable;
    for (int row = 0; row < threadTable->rowCount(); ++row) {
        QTableWidgetItem *box = threadTable->item(row, 0);
        // Only ticked rows can be chosen, even if the caller's set holds threads whose box is off.
        const bool chosen = box && box->checkState() == Qt::Checked
            && threads.contains(carried<ThreadAffinityThreadData>(box));
        for (int column = 0; column < threadTable->columnCount(); ++column) {
            if (QTableWidgetItem *item = threadTable->item(row, column))
                item->setSelected(chosen);
        }
    }
    endUpdatingThreadsSelected();
}

// Must be matched by endUpdatingProcessesSelected. The guard is a flag and not a count, so such
// pairs do not nest.
void ThreadAffinityAdvisorDialog::beginUpdatingProcessesSelected()
{
    mUpdatingProcessesSelected = true;
}

void ThreadAffinityAdvisorDialog::endUpdatingProcessesSelected()
{
    // Lowered before the call, as processesSelected would otherwise return without refilling
    // anything.
    mUpdatingProcessesSelected = false;
    processesSelected();
}

void ThreadAffinityAdvisorDialog::beginUpdatingThreadsSelected()
{
    mUpdatingThreadsSelected = true;
}

void ThreadAffinityAdvisorDialog::endUpdatingThreadsSelected()
{
    // As with the processes, the flag has to be down before the one update that shows the result.
    mUpdatingThreadsSelected = false;
    threadsSelected();
}

// Null when no row is selected, which applyProcessPalettes and populateCommentary take as a
// request to empty their pane.
const ThreadAffinityExemplar *ThreadAffinityAdvisorDialog::selectedExemplar() const
{
    const QList<QListWidgetItem *> selected = ui->mExemplarNodesList->selectedItems();
    return selected.isEmpty()
        ? nullptr
        : selected.first()->data(Qt::UserRole).value<const ThreadAffinityExemplar *>();
}

// Adds to the set without clearing it, so that commentaryClicked can gather the threads of several
// processes.
void ThreadAffinityAdvisorDialog::appendProcessThreadsToSet(
    const ThreadAffinityProcessData &process, QSet<const ThreadAffinityThreadData *> &threads) const
{
    for (const ThreadAffinityThreadData &thread : process.threadData()) {
        if (isThreadDisplayed(&thread))
            threads.insert(&thread);
    }
}

void ThreadAffinityAdvisorDialog::configChanged(const QString &key)
{
    if (key != LUMConfig::PROFILER_TAA_DIALOG)
        return;
    const LUMConfig *settings = profilerSettings();
    const bool logical = settings && settings->getTAADisplayLogicalIndexes();
    // Everything is rebuilt only when the numbering really changes, since ids, labels and
    // commentary all depend on it. The flag is set before the rebuild, which reads it.
    if (logical != mDisplayLogicalIndexes) {
        mDisplayLogicalIndexes = logical;
        if (QListWidgetItem *current = ui->mExemplarNodesList->currentItem())
            exemplarSelected(current);
    }
    // Done outside the test above, so the label is also right after the first call, when the
    // setting may equal the initial value.
    ui->mLogicalIndexWarningLabel->setVisible(mDisplayLogicalIndexes);
}

void ThreadAffinityAdvisorDialog::helpButtonClicked()
{
    emit launchAssistant(QStringLiteral("lum/thread_affinity_advisor/index.html"));
}

bool ThreadAffinityAdvisorDialog::optionsButtonClicked()
{
    const auto options = std::make_unique<ThreadAffinityAdvisorOptions>(this);
    // Passes the options' help request on as this dialog's own, so that Help works while the
    // options are open.
    connect(options.get(), &ThreadAffinityAdvisorOptions::launchAssistant, this,
            &ThreadAffinityAdvisorDialog::launchAssistant);
    // True means the options were dismissed. A changed numbering does not come back this way but
    // through configChanged, once the store sends its notice.
    return options->exec() == QDialog::Rejected;
}

// Pads with zeros to the width of the numbering on show: with two digits, 7 becomes "07". Width is
// a minimum, so longer numbers are not cut.
QString ThreadAffinityAdvisorDialog::cpuToItemId(int cpu) const
{
    const int width = mDisplayLogicalIndexes ? mLogicalIndexDigits : mOsIndexDigits;
    return QStringLiteral("%1").arg(cpu, std::max(width, 0), 10, QLatin1Char('0'));
}

// Undoes cpuToItemId. The explicit base 10 keeps a padded "010" from being read as octal; text
// that is no number gives -1.
int ThreadAffinityAdvisorDialog::itemIdToCpu(const QString &itemId)
{
    bool ok = false;
    const int cpu = itemId.toInt(&ok, 10);
    return ok ? cpu : -1;
}

// Gives the number under which a mask bit is displayed, or -1 outside the mask. In logical
// numbering the two are the same.
int ThreadAffinityAdvisorDialog::maskBitToCpu(int bit) const
{
    if (bit < 0 || bit >= AffinityMask::Bits)
        return -1;
    if (mDisplayLogicalIndexes)
        return bit;
    // A bit the mapping does not name counts as PU 0.
    return mOsIndexOfBit.value(bit, 0);
}

// Goes the opposite way to maskBitToCpu and must follow the same numbering. The result is checked
// as well, because the mapping's values come from the profile and may not fit the mask.
int ThreadAffinityAdvisorDialog::cpuToMaskBit(int cpu) const
{
    if (cpu < 0 || cpu >= AffinityMask::Bits)
        return -1;
    const int bit
        = mDisplayLogicalIndexes ? cpu : (mTopology ? mTopology->hwlocMapping().value(cpu, 0) : 0);
    return bit >= 0 && bit < AffinityMask::Bits ? bit : -1;
}

NodeTopologyItemPalette ThreadAffinityAdvisorDialog::getDefaultPalette(int rank)
{
    static const QColor colours[]
        = {QColor(QStringLiteral("#648FFF")), QColor(QStringLiteral("#775EF0")),
           QColor(QStringLiteral("#DD2680")), QColor(QStringLiteral("#FE6100")),
           QColor(QStringLiteral("#FFB001"))};
    static const Qt::BrushStyle patterns[]
        = {Qt::SolidPattern, Qt::Dense5Pattern, Qt::Dense6Pattern,   Qt::VerPattern,
           Qt::FDiagPattern, Qt::CrossPattern,  Qt::DiagCrossPattern};
    // A negative rank would index before the start of the arrays.
    if (rank < 0)
        return NodeTopologyItemPalette::defaultPalette();
    NodeTopologyItemPalette palette;
    palette.backgroundColour = colours[rank % 5];
    // The colour changes with each rank and the pattern after every five. Rank 7 gets colour 2
    // with pattern 1, and rank 35 looks like rank 0 again, as there are 5 times 7 combinations.
    palette.pattern = patterns[(rank / 5) % 7];
    palette.textColour = EditorConfig::isDarkTheme() ? QColor(Qt::white) : QColor(Qt::black);
    return palette;
}

// Threads of a classification other than 0 are greyed; a null thread gets the theme's normal text
// colour.
QColor ThreadAffinityAdvisorDialog::threadTextColour(const ThreadAffinityThreadData *thread)
{
    if (thread && thread->classification() != 0)
        return QColor(Qt::darkGray);
    return EditorConfig::isDarkTheme() ? QColor(Qt::white) : QColor(Qt::black);
}

Qt::CheckState
ThreadAffinityAdvisorDialog::defaultThreadCheckState(const ThreadAffinityThreadData *thread)
{
    // Threads of classification 0 start ticked and the others unticked; null counts as unticked.
    return thread && thread->classification() == 0 ? Qt::Checked : Qt::Unchecked;
}

Qt::CheckState
ThreadAffinityAdvisorDialog::internalThreadCheckState(const ThreadAffinityThreadData *thread) const
{
    const Qt::CheckState state = defaultThreadCheckState(thread);
    // Toggles are kept by tid rather than by row, so they outlast a refilled table; being listed
    // simply inverts the default.
    if (!thread || !mToggledThreads.contains(thread->tid().value()))
        return state;
    return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

// The one test for whether a thread counts in the drawing's colours and in the links that filter
// threads, which keeps both in step with the boxes.
bool ThreadAffinityAdvisorDialog::isThreadDisplayed(const ThreadAffinityThreadData *thread) const
{
    return internalThreadCheckState(thread) == Qt::Checked;
}
