/*
 * Gives a merged stack tree its count columns, sort order, text widths and tooltips, and leads
 * from a tree node back to the threads that pass through it. Each count column draws a bar of the
 * node's count against the root's, and the root's totals are worked out once and kept until
 * setPsvData is called or the root changes. Thread lookups share one route: getStackForIndex turns
 * a node into a path of positions, and the stacks of a process's threads are tested against that
 * path. Nodes may be plain items without counts, so code that needs counts or ranks first goes
 * through kivItem and handles its null.
 */
#include "debugger/mainwindow/kivparallelstackviewmodel.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/mainwindow/maingui.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/htmlutil.h"
#include "common/utils/position.h"
#include "common/utils/singleton.h"
#include "common/widgets/compactnumberlist.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocesslistener.h"

namespace {

// Null comes back both for a null item and for a plain one. The static_cast relies on
// isPlainPSVModelItem being false only for KIVPSVModelItem objects, so a new item class must keep
// to that.
const KIVPSVModelItem *kivItem(const PSVModelItem *item)
{
    return item && !item->isPlainPSVModelItem() ? static_cast<const KIVPSVModelItem *>(item)
                                                : nullptr;
}

int countOf(const KIVPSVModelItem *node, int column)
{
    switch (column) {
    case KIVParallelStackViewModel::PROCS_COLUMN:
        return node->totalProcesses();
    case KIVParallelStackViewModel::THREADS_COLUMN:
        return node->totalThreads();
    case KIVParallelStackViewModel::GPU_THREADS_COLUMN:
        return node->totalGpuThreads();
    default:
        return 0;
    }
}

// Instantiated once per column, so that a plain function pointer can be handed to addColumn.
// Column must name the same column as Count, since the cached total is looked up by Column. A node
// with 3 processes under a root with 8 gives a bar of count 3 and total 8; a plain node gives
// count 0.
template<int (KIVPSVModelItem::*Count)() const, int Column>
QVariant countData(const PSVModelItem *item, const PSVModelItem *root,
                   const ParallelStackViewModel *model)
{
    const KIVPSVModelItem *node = kivItem(item);
    const KIVPSVModelItem *top = kivItem(root);
    ProcessCountBar bar;
    bar.count = node ? (node->*Count)() : 0;
    // The root holds every rank of the tree, so its count is the dearest
    // to work out; the model keeps it for the tree it shows.
    const auto *kiv = qobject_cast<const KIVParallelStackViewModel *>(model);
    // The cached totals belong to the model's own root, so another root is counted directly.
    if (kiv && top && root == kiv->rootItem())
        bar.total = kiv->rootTotal(Column);
    else
        bar.total = top ? (top->*Count)() : 0;
    return QVariant::fromValue(bar);
}

// Items without counts compare as 0, so they tie with nodes whose count is 0.
template<int (KIVPSVModelItem::*Count)() const>
bool countLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const KIVPSVModelItem *x = kivItem(a);
    const KIVPSVModelItem *y = kivItem(b);
    return (x ? (x->*Count)() : 0) < (y ? (y->*Count)() : 0);
}

// Swapping the arguments keeps the order strict: equal counts are neither less nor greater.
// Negating countLessThan would make ties true both ways and break sorting.
template<int (KIVPSVModelItem::*Count)() const>
bool countGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    return countLessThan<Count>(b, a);
}

const QString kWidthSample = QStringLiteral("GPU Threads");
// What the remembered text widths may hold.
const qint64 kTextWidthBudgetBytes = 4 * 1024 * 1024;

} // namespace

// A process listener's setting wins over the configuration, even when it is 0. It must not depend
// on a model object, because the constructor calls it while still preparing the base class's
// arguments.
bool KIVParallelStackViewModel::offlineFramesConfigured()
{
    if (const VProcessListener *listener = VProcess::getVProcessListener())
        return listener->offlineFrames() > 0;
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->offlineFrames() > 0;
}

// The offline order is chosen here, from the setting as it stands at construction.
KIVParallelStackViewModel::KIVParallelStackViewModel(QObject *parent)
    : ParallelStackViewModel(parent, QString(), nullptr,
                             offlineFramesConfigured() ? &offlineFrameLessThan : nullptr)
{
    mDelegate.setStackViewMode(true);
    addColumn(tr("Processes"), &countData<&KIVPSVModelItem::totalProcesses, PROCS_COLUMN>,
              &mDelegate, kWidthSample, &countLessThan<&KIVPSVModelItem::totalProcesses>,
              &countGreaterThan<&KIVPSVModelItem::totalProcesses>);
    addColumn(tr("Threads"), &countData<&KIVPSVModelItem::totalThreads, THREADS_COLUMN>, &mDelegate,
              kWidthSample, &countLessThan<&KIVPSVModelItem::totalThreads>,
              &countGreaterThan<&KIVPSVModelItem::totalThreads>);
    addColumn(tr("GPU Threads"), &countData<&KIVPSVModelItem::totalGpuThreads, GPU_THREADS_COLUMN>,
              &mDelegate, kWidthSample, &countLessThan<&KIVPSVModelItem::totalGpuThreads>,
              &countGreaterThan<&KIVPSVModelItem::totalGpuThreads>);
    setCalculateMaxTextWidthForColumns(true);
    // Only the count bars ask for their column's width, and only when drawn.
    setMeasureWidthsOnDemand(true);
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &KIVParallelStackViewModel::nomenclatureChanged);
}

KIVParallelStackViewModel::~KIVParallelStackViewModel() = default;

// Only the process and thread titles come from Nomenclature, so the GPU column is left out of the
// range. The titles are built anew in headerData, so telling the views to ask again is enough.
void KIVParallelStackViewModel::nomenclatureChanged()
{
    emit headerDataChanged(Qt::Horizontal, PROCS_COLUMN, THREADS_COLUMN);
}

QVariant KIVParallelStackViewModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == PROCS_COLUMN)
            return Nomenclature::process(true, true, false, true);
        if (section == THREADS_COLUMN)
            return Nomenclature::thread(true, true, false, true);
    }
    return ParallelStackViewModel::headerData(section, orientation, role);
}

// Count columns hold a ProcessCountBar rather than text, so the number is taken out by hand. The
// total is dropped: a bar of 3 out of 8 reads "3".
QString KIVParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    const QVariant value = data(index, Qt::DisplayRole);
    if (value.userType() == qMetaTypeId<ProcessCountBar>())
        return QString::number(value.value<ProcessCountBar>().count);
    return value.toString();
}

QString KIVParallelStackViewModel::offlineLogStringAt(const QModelIndex &index) const
{
    const KIVPSVModelItem *node = kivModelItem(index);
    const QString text = stringAt(index);
    return node && node->isUnexpectedStop() ? QStringLiteral("* ") + text : text;
}

// Widths are remembered in two tables, one keyed by text and one by count, and both hold for a
// single font only. A bar is keyed by its count alone, as its total plays no part in the width.
int KIVParallelStackViewModel::getTextWidth(const QVariant &value,
                                            const QFontMetrics &metrics) const
{
    // Widths measured with other metrics would be wrong, so a change of font empties both tables
    // before any lookup.
    if (!mWidthMetrics || !(*mWidthMetrics == metrics)) {
        mTextWidths.clear();
        mCountWidths.clear();
        mTextWidthBytes = 0;
        mWidthMetrics.emplace(metrics);
    }
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        const auto known = mTextWidths.constFind(text);
        if (known != mTextWidths.constEnd())
            return *known;
        const int width = ParallelStackViewModel::getTextWidth(value, metrics);
        // The budget is checked before the insert, so the table may overshoot by one entry. It is
        // then emptied whole rather than trimmed, and texts still in use are simply measured
        // again.
        if (mTextWidthBytes > kTextWidthBudgetBytes) {
            mTextWidths.clear();
            mTextWidthBytes = 0;
        }
        mTextWidths.insert(text, width);
        // An estimate, not a measurement: two bytes per UTF-16 unit and a flat 64 per entry. A
        // text of 100 characters is charged 264 bytes, so about 15,900 of them fill the budget.
        mTextWidthBytes += 2 * text.size() + 64;
        return width;
    }
    if (value.userType() != qMetaTypeId<ProcessCountBar>())
        return ParallelStackViewModel::getTextWidth(value, metrics);
    const int count = value.value<ProcessCountBar>().count;
    const auto known = mCountWidths.constFind(count);
    if (known != mCountWidths.constEnd())
        return *known;
    // The digits' advances added need no text shaping (digits do not kern).
    int width = 0;
    for (const QChar digit : QString::number(count))
        width += metrics.horizontalAdvance(digit);
    // Counts are few in a tree; a job's worth of distinct ones is still small.
    if (mCountWidths.size() > 100000)
        mCountWidths.clear();
    mCountWidths.insert(count, width);
    return width;
}

// Comparing root pointers in rootTotal can't notice a tree that grew in place, or a new tree at a
// deleted one's address. The reset therefore has to happen here, and before the base class starts
// using the tree.
void KIVParallelStackViewModel::setPsvData(PSVModelItem *root, bool allRanks,
                                           const QFontMetrics &metrics)
{
    // A tree set again may have grown since: its counts are taken afresh.
    mTotalsRoot = nullptr;
    ParallelStackViewModel::setPsvData(root, allRanks, metrics);
}

// Totals are counted on first request, column by column. The range check also guards the array
// index below.
int KIVParallelStackViewModel::rootTotal(int column) const
{
    const KIVPSVModelItem *top = kivItem(rootItem());
    if (!top || column < PROCS_COLUMN || column > GPU_THREADS_COLUMN)
        return 0;
    if (mTotalsRoot != top) {
        for (std::optional<int> &total : mRootTotals)
            total.reset();
        mTotalsRoot = top;
    }
    std::optional<int> &total = mRootTotals[column];
    // An empty optional means not yet counted, which keeps it apart from a real total of 0. A tree
    // without GPU threads is thus counted once, not at every draw.
    if (!total)
        total = countOf(top, column);
    return *total;
}

KIVPSVModelItem *KIVParallelStackViewModel::kivModelItem(const QModelIndex &index) const
{
    return const_cast<KIVPSVModelItem *>(kivItem(modelItem(index)));
}

// Sorts by unexpected stops first, then the current process's rank, then rising rank, then the
// current thread, then rising thread id, and last by function name. With rank 2 current, ranks 0,
// 1 and 2 come out as 2, 0, 1.
bool KIVParallelStackViewModel::offlineFrameLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const KIVPSVModelItem *x = kivItem(a);
    const KIVPSVModelItem *y = kivItem(b);
    if (!x || !y)
        return functionNameLessThan(a, b);
    // Ancestors of a stop count as well, so the whole branch leading to it moves up, not just the
    // frame itself.
    const bool stopX = x->isUnexpectedStop() || x->isUnexpectedStopAncestor();
    const bool stopY = y->isUnexpectedStop() || y->isUnexpectedStopAncestor();
    if (stopX != stopY)
        return stopX;
    const VProcess *current = VProcess::getCurrent();
    const int rankX = x->rank();
    const int rankY = y->rank();
    if (rankX != rankY) {
        // With no current process, c matches neither rank unless one is -6, and the order falls
        // back to rising rank.
        const int c = current ? current->getRank() : -6;
        if ((rankX == c) != (rankY == c))
            return rankX == c;
        return rankX < rankY;
    }
    const int threadX = x->threadId().value();
    const int threadY = y->threadId().value();
    if (threadX != threadY) {
        const int ct = current ? current->getCurrentThreadDisplayId().value() : -1;
        if ((threadX == ct) != (threadY == ct))
            return threadX == ct;
        return threadX < threadY;
    }
    return functionNameLessThan(a, b);
}

// Walks from the node up to the root and prepends, so the outermost frame comes first. The root
// has no parent and is left out, which makes its own path empty.
QList<Position> KIVParallelStackViewModel::getStackForIndex(const QModelIndex &index) const
{
    QList<Position> path;
    for (const PSVModelItem *node = modelItem(index); node && node->parent();
         node = node->parent()) {
        Position position = node->position();
        // Such a node is merged without regard to address, so keeping its own address would tie
        // the path to just one of the frames it stands for.
        if (node->mergeIgnoresAddress())
            position.address = 0;
        path.prepend(position);
    }
    return path;
}

// A null thread, or one without GPU threads, gives an empty list, and ranges with no stack are
// skipped.
QVector<GpuThreadRange> KIVParallelStackViewModel::rangesThroughPath(
        const ThreadResponse *thread, const QList<Position> &path) const
{
    QVector<GpuThreadRange> ranges;
    const GpuThreadsResponse *gpu = thread ? thread->gpuThreads() : nullptr;
    if (!gpu)
        return ranges;
    for (const GpuThreadRange &range : gpu->ranges()) {
        if (range.stack() && range.stack()->hasFrameAtPath(path, true))
            ranges.append(range);
    }
    return ranges;
}

// The set holds indexes into the process's thread list, not display ids; getToolTipText converts
// them before showing them. It is empty when the process or its thread list is absent.
ProcessSet KIVParallelStackViewModel::getThreads(const QModelIndex &index, int rank) const
{
    ProcessSet threads;
    const VProcess *process = VProcess::getVProcessByRank(rank);
    const ThreadsResponse *list = process ? process->peekThreads() : nullptr;
    if (!list || !index.isValid())
        return threads;
    const QList<Position> path = getStackForIndex(index);
    const int count = list->getNumThreads();
    for (int d = 0; d < count; ++d) {
        const ThreadResponse *thread = list->getThread(ThreadsResponse::Index(d));
        if (!thread)
            continue;
        bool passes;
        // A thread with GPU threads passes if at least one of its ranges does; its own stack isn't
        // consulted.
        if (thread->gpuThreads())
            passes = !rangesThroughPath(thread, path).isEmpty();
        else
            passes = thread->getStack() && thread->getStack()->hasFrameAtPath(path, true);
        // Ranges are half-open: index 3 goes in as 3 to 4, with 4 excluded.
        if (passes)
            threads.insertRange(Range<int>(d, d + 1));
    }
    // A thread must also pass through every ancestor. The match is strict,
    // aligned with the outermost frame, and each ancestor's path is a prefix
    // of this one, so a stack that holds this path holds theirs: no second
    // walk up the tree is needed.
    return threads;
}

QVector<GpuThreadRange> KIVParallelStackViewModel::getGpuRangesForThread(
        const QModelIndex &index, const ThreadResponse *thread) const
{
    if (!thread || !thread->gpuThreads())
        return {};
    return rangesThroughPath(thread, getStackForIndex(index));
}

QVector<GpuThreadRange> KIVParallelStackViewModel::getGpuRangesForCurrentThread(
        const QModelIndex &index, int rank) const
{
    const VProcess *process = VProcess::getVProcessByRank(rank);
    return process ? getGpuRangesForThread(index, process->getCurrentThreadInfo())
                   : QVector<GpuThreadRange>();
}

// Threads with no matching range get no entry, so a key in the map means at least one range.
QMap<ThreadIndex, QVector<GpuThreadRange>> KIVParallelStackViewModel::getGpuThreads(
        const QModelIndex &index, int rank) const
{
    QMap<ThreadIndex, QVector<GpuThreadRange>> result;
    const VProcess *process = VProcess::getVProcessByRank(rank);
    const ThreadsResponse *list = process ? process->peekThreads() : nullptr;
    if (!list)
        return result;
    const int count = list->getNumThreads();
    for (int d = 0; d < count; ++d) {
        const QVector<GpuThreadRange> ranges =
                getGpuRangesForThread(index, list->getThread(ThreadsResponse::Index(d)));
        if (!ranges.isEmpty())
            result.insert(ThreadIndex(d), ranges);
    }
    return result;
}

// Starts with the source location, then depends on the mode: views over several processes list the
// node's ranks and stop there, the others list the current process's threads and GPU ranges.
QString KIVParallelStackViewModel::getToolTipText(const QModelIndex &index,
                                                  const PSVModelItem *item) const
{
    const KIVPSVModelItem *node = kivItem(item);
    if (!node)
        return ParallelStackViewModel::getToolTipText(index, item);
    QString text = HtmlUtil::P;
    const Position &position = node->position();
    if (position.line > 0 && !position.file.isEmpty()) {
        QString path = position.file.toString();
        if (MainGUI *gui = MainGUI::instance()) {
            if (ProjectFilesIndex *files = gui->getFileIndex())
                path = files->getDisplayPath(path, ProjectFilesIndex::SearchFilesystem);
        }
        text += HtmlUtil::tt(path) + QLatin1Char(':') + QString::number(position.line);
    } else {
        text += tr("(no debug info)");
    }
    text += HtmlUtil::endP;
    if (mMode == ParallelStackAllProcesses || mMode == ParallelStackCurrentGroup) {
        // The map's keys are the ranks, so the size of the set is the number of processes,
        // whatever their thread counts.
        const CompactSet<int> ranks = node->processToThreadCountMap().keys();
        const qint64 n = ranks.totalSize();
        if (n > 0)
            text += HtmlUtil::para(
                    tr("%1 %2: %3 %4")
                            .arg(QString::number(n), Nomenclature::process(true, n != 1, false, true),
                                 Nomenclature::rank(false, n != 1, false, true),
                                 CompactNumberList::toString(ranks, 100, 0, true, nullptr, false)),
                    true, true);
        return text;
    }
    const VProcess *process = VProcess::getCurrent();
    if (!process)
        return text;
    const ProcessSet threads = getThreads(index, process->getRank());
    CompactSet<int> displayIds;
    // The end is excluded, so a range from 2 to 5 visits threads 2, 3 and 4.
    for (const Range<int> range : threads) {
        for (int d = range.first; d < range.end; ++d) {
            const ThreadIndex thread(d);
            // GPU threads are kept out of this list, as the CUDA text added below covers them.
            if (!process->isGpuThread(thread)) {
                const int id = process->getThreadDisplayId(thread).value();
                displayIds.insertRange(Range<int>(id, id + 1));
            }
        }
    }
    if (!displayIds.isEmpty()) {
        const qint64 n = displayIds.totalSize();
        // Only the list of ids is cut, at 100 characters; the number before it still counts every
        // id.
        text += HtmlUtil::para(tr("%1 %2: #%3")
                                       .arg(QString::number(n),
                                            Nomenclature::thread(true, n != 1, false, true),
                                            displayIds.toPaddedString(0).left(100)),
                               true, true);
    }
    if (process->hasAnyGpuKernels())
        text += CudaUtil::CudaRangeToolTip(getGpuThreads(index, process->getRank()));
    return text;
}
