#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"

#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using Item = MultiSampleGpuMemoryTransferPSVModelItem;

// An empty value counts as 0 in the statistics.
quint64 unsignedOf(const SampleValue &value)
{
    return value.empty() ? 0 : value.to_uint64_t();
}

double doubleOf(const SampleValue &value)
{
    return value.empty() ? 0.0 : value.to_double();
}

// A value that compares: not empty and not NaN.
bool isOrdered(const SampleValue &value)
{
    return !value.empty() && !(value.isDouble() && std::isnan(value.to_double()));
}

// mergeMetrics; a table that is still empty (most per-sample tables get one
// sample's table only) shares the other's instead of copying each metric.
void mergeTable(ScalarMetricsPSVModelItem::Metrics &into,
                const ScalarMetricsPSVModelItem::Metrics &from)
{
    if (into.isEmpty())
        into = from;
    else
        ScalarMetricsPSVModelItem::mergeMetrics(into, from);
}

// A node of a sample's tree as a metrics node; null for any other kind.
const ScalarMetricsPSVModelItem *asSampleNode(const PSVModelItem *node)
{
    if (!node || node->isPlainPSVModelItem())
        return nullptr;
    return static_cast<const BaseLUMPSVModelItem *>(node)->asScalarMetricsPSVModelItem();
}

// The children of a merged tree are made only by this class, so they are
// all merged nodes.
Item *mergedChild(PSVModelItem *node)
{
    return static_cast<Item *>(node);
}

// The merged child at the sample node's position, or null: findChild's
// answer. Samples of one phase repeat their trees, so the child at the same
// place is tried first; merged children never match each other's positions,
// so one standing at exactly this position is the one findChild would find.
Item *mergedChildAt(Item *into, int place, const Position &position)
{
    if (place < into->childCount()) {
        PSVModelItem *candidate = into->childAt(place);
        if (positionFieldsEqual(candidate->position(), position))
            return mergedChild(candidate);
    }
    return mergedChild(into->findChild(position));
}

int sizeOf(const MultiSampleGpuMemoryTransferPSVModelRootItem *root)
{
    return root ? root->numSamples() : 0;
}

} // namespace

MultiSampleGpuMemoryTransferPSVModelItem::MultiSampleGpuMemoryTransferPSVModelItem(int numSamples)
    : mPerSampleMetrics(numSamples)
{
}

MultiSampleGpuMemoryTransferPSVModelItem::MultiSampleGpuMemoryTransferPSVModelItem(
    const MultiSampleGpuMemoryTransferPSVModelRootItem *root)
    : mRoot(root)
    , mPerSampleMetrics(sizeOf(root))
{
}

MultiSampleGpuMemoryTransferPSVModelItem::MultiSampleGpuMemoryTransferPSVModelItem(
    MultiSampleGpuMemoryTransferPSVModelItem *parent,
    const MultiSampleGpuMemoryTransferPSVModelRootItem *root,
    const ScalarMetricsPSVModelItem &sampleNode)
    : ScalarMetricsPSVModelItem(parent, sampleNode.position(), sampleNode.library())
    , mRoot(root)
    , mPerSampleMetrics(sizeOf(root))
{
}

MultiSampleGpuMemoryTransferPSVModelItem::~MultiSampleGpuMemoryTransferPSVModelItem() = default;

void MultiSampleGpuMemoryTransferPSVModelItem::copyInSampleModel(
    const ScalarMetricsPSVModelItem &sampleNode, int sample)
{
    copyInSampleModel(sampleNode, sample, nullptr);
}

void MultiSampleGpuMemoryTransferPSVModelItem::MergePlan::finish()
{
    std::vector<const MultiSampleGpuMemoryTransferPSVModelItem *> nodes;
    nodes.reserve(steps.size());
    for (const Step &step : steps)
        nodes.push_back(step.node);
    std::sort(nodes.begin(), nodes.end());
    nodesRepeat = std::adjacent_find(nodes.begin(), nodes.end()) != nodes.end();
}

void MultiSampleGpuMemoryTransferPSVModelItem::replayMergePlan(const MergePlan &plan,
                                                               int firstSample, int count)
{
    if (plan.nodesRepeat) {
        // A node met twice takes its merges in the tree's order within each
        // sample, one sample after another.
        for (int j = 0; j < count; ++j) {
            for (const MergePlan::Step &step : plan.steps) {
                Item *into = step.node;
                mergeTable(into->mPerSampleMetrics.findOrInsert(firstSample + j, -1),
                           step.sampleNode->metrics());
                into->mergeScalarMetricsPSVModelItemData(*step.sampleNode);
            }
        }
        return;
    }
    // Every node is met once: each takes all its samples in turn while its
    // tables are at hand.
    for (const MergePlan::Step &step : plan.steps) {
        Item *into = step.node;
        const Metrics &table = step.sampleNode->metrics();
        if (Metrics *span
            = count > 1 ? into->mPerSampleMetrics.findOrInsertSpan(firstSample, count) : nullptr) {
            for (int j = 0; j < count; ++j)
                mergeTable(span[j], table);
        } else {
            for (int j = 0; j < count; ++j)
                mergeTable(into->mPerSampleMetrics.findOrInsert(firstSample + j, -1), table);
        }
        into->mergeScalarMetricsPSVModelItemData(*step.sampleNode, count);
    }
}

void MultiSampleGpuMemoryTransferPSVModelItem::copyInSampleModel(
    const ScalarMetricsPSVModelItem &sampleNode, int sample, MergePlan *plan)
{
    QVector<QPair<Item *, const ScalarMetricsPSVModelItem *>> work;
    work.append({this, &sampleNode});
    while (!work.isEmpty()) {
        const auto [into, from] = work.takeLast();
        mergeTable(into->mPerSampleMetrics.findOrInsert(sample, -1), from->metrics());
        into->mergeScalarMetricsPSVModelItemData(*from);
        if (plan)
            plan->steps.push_back({into, from});
        // New children in the order met; their subtrees go on the work list
        // last first, so that they are visited in order, as a recursion
        // would (a path repeated under one parent meets its children in
        // order too).
        const int first = work.size();
        for (int i = 0, n = from->childCount(); i < n; ++i) {
            const ScalarMetricsPSVModelItem *child = asSampleNode(from->childAt(i));
            if (!child)
                continue;
            Item *target = mergedChildAt(into, i, child->position());
            if (!target)
                target = new Item(into, into->getRoot(), *child);
            work.append({target, child});
        }
        std::reverse(work.begin() + first, work.end());
    }
}

void MultiSampleGpuMemoryTransferPSVModelItem::setInitialMetricValues(
    const ScalarMetricsPSVModelItem &sampleNode)
{
    QVector<QPair<Item *, const ScalarMetricsPSVModelItem *>> work;
    work.append({this, &sampleNode});
    while (!work.isEmpty()) {
        const auto [into, from] = work.takeLast();
        into->mInitialMetricValues = from->metrics();
        // Paths met only before the range make no nodes. Visited in order
        // (the last child pushed first), so that of a path repeated in the
        // sample the later one's table stays.
        for (int i = from->childCount() - 1; i >= 0; --i) {
            const ScalarMetricsPSVModelItem *child = asSampleNode(from->childAt(i));
            if (!child)
                continue;
            if (Item *target = mergedChildAt(into, i, child->position()))
                work.append({target, child});
        }
    }
}

int MultiSampleGpuMemoryTransferPSVModelItem::takeLatestInitialMetricValues(
    const ScalarMetricsPSVModelItem &sampleNode, QSet<const Item *> &done)
{
    // Within one sample the later of two equal paths wins going forwards,
    // so here the later child is visited first: the work list pops the last
    // child first.
    int taken = 0;
    QVector<QPair<Item *, const ScalarMetricsPSVModelItem *>> work;
    work.append({this, &sampleNode});
    while (!work.isEmpty()) {
        const auto [into, from] = work.takeLast();
        if (!done.contains(into)) {
            into->mInitialMetricValues = from->metrics();
            done.insert(into);
            ++taken;
        }
        for (int i = 0, n = from->childCount(); i < n; ++i) {
            const ScalarMetricsPSVModelItem *child = asSampleNode(from->childAt(i));
            if (!child)
                continue;
            if (Item *target = mergedChildAt(into, i, child->position()))
                work.append({target, child});
        }
    }
    return taken;
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::sumAsUnsigned(const QString &metric) const
{
    quint64 total = 0;
    for (auto it = mPerSampleMetrics.constBegin(); it != mPerSampleMetrics.constEnd(); ++it) {
        const auto found = it->constFind(metric);
        if (found != it->constEnd())
            total += unsignedOf(found->sum());
    }
    return total;
}

double MultiSampleGpuMemoryTransferPSVModelItem::sumAsDouble(const QString &metric) const
{
    double total = 0;
    for (auto it = mPerSampleMetrics.constBegin(); it != mPerSampleMetrics.constEnd(); ++it) {
        const auto found = it->constFind(metric);
        if (found != it->constEnd())
            total += doubleOf(found->sum());
    }
    return total;
}

SampleValue MultiSampleGpuMemoryTransferPSVModelItem::extreme(const QString &metric,
                                                              bool smallest) const
{
    // A table without a value takes no part, so that one sample lacking the
    // metric does not hide the others' values.
    SampleValue chosen;
    for (auto it = mPerSampleMetrics.constBegin(); it != mPerSampleMetrics.constEnd(); ++it) {
        const auto found = it->constFind(metric);
        if (found == it->constEnd())
            continue;
        const SampleValue &value = smallest ? found->min() : found->max();
        if (!isOrdered(value))
            continue;
        if (chosen.empty() || (smallest ? value < chosen : value > chosen))
            chosen = value;
    }
    return chosen;
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::totalGpuMemTransferHits() const
{
    return sumAsUnsigned(LUM_GPU_MEM_TRANSFER_HITS);
}

double MultiSampleGpuMemoryTransferPSVModelItem::totalGpuMemBytes() const
{
    return sumAsDouble(LUM_GPU_MEM_BYTES);
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::totalGpuMemCalls() const
{
    return sumAsUnsigned(LUM_GPU_MEM_CALLS);
}

double MultiSampleGpuMemoryTransferPSVModelItem::meanGpuMemBytesPerCall() const
{
    const quint64 calls = totalGpuMemCalls();
    return calls == 0 ? 0.0 : totalGpuMemBytes() / double(calls);
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::minGpuMemBytesPerCall() const
{
    const quint64 value = unsignedOf(extreme(LUM_GPU_MEM_MIN_BYTES, true));
    return value == std::numeric_limits<quint64>::max() ? 0 : value;
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::maxGpuMemBytesPerCall() const
{
    return unsignedOf(extreme(LUM_GPU_MEM_MAX_BYTES, false));
}

double MultiSampleGpuMemoryTransferPSVModelItem::totalGpuMemTime() const
{
    return sumAsDouble(LUM_GPU_MEM_TIME);
}

double MultiSampleGpuMemoryTransferPSVModelItem::meanGpuMemTimePerCall() const
{
    const quint64 calls = totalGpuMemCalls();
    return calls == 0 ? 0.0 : totalGpuMemTime() / double(calls);
}

double MultiSampleGpuMemoryTransferPSVModelItem::minGpuMemTimePerCall() const
{
    const double value = doubleOf(extreme(LUM_GPU_MEM_MIN_TIME, true));
    return value == std::numeric_limits<double>::max() ? 0.0 : value;
}

double MultiSampleGpuMemoryTransferPSVModelItem::maxGpuMemTimePerCall() const
{
    return doubleOf(extreme(LUM_GPU_MEM_MAX_TIME, false));
}

double MultiSampleGpuMemoryTransferPSVModelItem::meanGpuMemByteRate() const
{
    const quint64 calls = totalGpuMemCalls();
    if (calls == 0)
        return 0.0;
    const double time = totalGpuMemTime();
    if (!std::isnormal(time))
        return 0.0;
    return totalGpuMemBytes() / (time * double(calls));
}

GpuMemoryTransferTimeGlyphData MultiSampleGpuMemoryTransferPSVModelItem::getTimeGlyphData() const
{
    GpuMemoryTransferTimeGlyphData glyph;
    const MultiSampleGpuMemoryTransferPSVModelRootItem *root = getRoot();
    if (!root)
        return glyph;
    // Truncated; a capacity past the 64-bit range (a huge job over a huge
    // range) is held at its end rather than converted out of range.
    const double potential = root->maximumPotentialGlobalHits();
    glyph.maximumPotentialHits
        = potential < 9.2e18 ? qint64(potential) : std::numeric_limits<qint64>::max();
    glyph.samples.resize(root->numSamples());
    glyph.samples.clear();

    const float capacity = float(root->maximumHitsPerSample());
    // Faint activity (a few thousandths of a sample) shows when zoomed.
    const float zoom = float(suiteEnvInt("ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", 1L));
    const CategoryRef category = GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory;
    SparseArray<TimeGlyphHitCounts>::Cursor cursor(glyph.samples, 0);
    for (auto it = mPerSampleMetrics.constBegin(); it != mPerSampleMetrics.constEnd(); ++it) {
        const auto found = it->constFind(LUM_GPU_MEM_TRANSFER_HITS);
        const quint64 hits = found == it->constEnd() ? 0 : unsignedOf(found->sum());
        float value = float(hits) * zoom;
        // A sample never shows more than its capacity, nor less than nothing
        // (a negative zoom).
        if (!(value < capacity))
            value = capacity;
        if (!(value > 0))
            value = 0;
        cursor.seek(it);
        TimeGlyphHitCounts &record = *cursor;
        record.hits.clear();
        record.hits.insert(category, value);
        record.maxHits = capacity;
        record.rescaled = false;
        record.unset = capacity == 0;
    }
    TimeGlyphHitCounts totals;
    for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it)
        totals += *it;
    glyph.totals = totals;
    return glyph;
}

void MultiSampleGpuMemoryTransferPSVModelItem::addSourceLines(const SourceLinesCache &cache)
{
    QVector<Item *> work {this};
    while (!work.isEmpty()) {
        Item *node = work.takeLast();
        const Position &position = node->position();
        if (!position.file.isEmpty() && position.line > 0)
            node->mSourceLine = cache.getSourceLine(position.file, position.line);
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.append(mergedChild(node->childAt(i)));
    }
}

Position MultiSampleGpuMemoryTransferPSVModelItem::positionOfGreatestChild() const
{
    const PSVModelItem *greatest = nullptr;
    quint64 most = 0;
    for (int i = 0, n = childCount(); i < n; ++i) {
        const quint64 hits = mergedChild(childAt(i))->totalGpuMemTransferHits();
        if (hits > most) {
            most = hits;
            greatest = childAt(i);
        }
    }
    return greatest ? greatest->position() : Position();
}

bool MultiSampleGpuMemoryTransferPSVModelItem::PSVModelItemGreaterThan(const PSVModelItem *a,
                                                                       const PSVModelItem *b)
{
    const auto *first = dynamic_cast<const Item *>(a);
    const auto *second = dynamic_cast<const Item *>(b);
    const quint64 firstHits = first ? first->totalGpuMemTransferHits() : 0;
    const quint64 secondHits = second ? second->totalGpuMemTransferHits() : 0;
    return firstHits > secondHits;
}

void MultiSampleGpuMemoryTransferPSVModelItem::restructureNodes(
    double threshold, const QString &thresholdText, MultiSamplePSVModelProgress *progress)
{
    Q_UNUSED(thresholdText)
    Q_UNUSED(progress)
    QVector<QPair<Item *, double>> work;
    work.append({this, threshold});
    while (!work.isEmpty()) {
        const auto [node, nodeThreshold] = work.takeLast();
        node->restructureOneNode(nodeThreshold, work);
    }
}

void MultiSampleGpuMemoryTransferPSVModelItem::restructureOneNode(
    double threshold, QVector<QPair<Item *, double>> &work)
{
    // Each child's hits are summed once: the sort and the threshold tests
    // read these.
    struct Child
    {
        Item *node;
        quint64 hits;
    };
    QVector<Child> sorted;
    sorted.reserve(childCount());
    for (int i = 0, n = childCount(); i < n; ++i) {
        Item *child = mergedChild(childAt(i));
        sorted.append({child, child->totalGpuMemTransferHits()});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Child &a, const Child &b) { return a.hits > b.hits; });
    const bool anySignificant = std::any_of(sorted.cbegin(), sorted.cend(), [&](const Child &c) {
        return double(c.hits) >= threshold;
    });

    // The children come back in sorted order, the insignificant ones under
    // one group node appended last. Taking the first child each time keeps
    // the detaching linear.
    while (PSVModelItem *child = firstChild())
        child->detach();
    QStringList names;
    QSet<QString> named;
    std::unique_ptr<Item> group;
    for (const Child &child : sorted) {
        const bool insignificant = anySignificant && double(child.hits) < threshold;
        const QString &function = child.node->position().function;
        if (!function.isEmpty() && !insignificant && !named.contains(function)) {
            names.append(function);
            named.insert(function);
        }
        if (!insignificant) {
            addChild(child.node);
            work.append({child.node, threshold});
            continue;
        }
        if (!group) {
            const MultiSampleGpuMemoryTransferPSVModelRootItem *root = getRoot();
            group.reset(root ? new Item(root) : new Item(mPerSampleMetrics.size()));
        }
        group->addChild(child.node);
        group->mergeIntoGroup(*child.node);
        // Sorted and named below, never grouped.
        work.append({child.node, 0.0});
    }
    if (group) {
        const int members = group->childCount();
        group->mDisplayName = tr("%1 other%2").arg(members).arg(members >= 2 ? tr("s") : QString());
        addChild(group.release());
    }

    // A top-level node stands for a program: its function name holds the
    // program's path.
    const QString &function = position().function;
    const PSVModelItem *root = getRoot();
    if (parent() && parent() == root && !function.isEmpty()) {
        mDisplayName
            = PathString(InternStringCache::intern(function)).fileName() + tr(" [program]");
    } else if (!names.isEmpty()) {
        mDisplayName = names.join(QStringLiteral(", "));
    } else if (childCount() > 0) {
        mDisplayName = function;
    } else {
        mDisplayName = function.startsWith(LUM_FUNCTION_NAME_FOR_UNKNOWN_FUNCTION)
            ? function
            : QString(QLatin1String(""));
    }
}

void MultiSampleGpuMemoryTransferPSVModelItem::mergeIntoGroup(
    const MultiSampleGpuMemoryTransferPSVModelItem &member)
{
    // Only the per-sample tables: the group's whole-range table stays empty.
    SparseArray<Metrics>::Cursor cursor(mPerSampleMetrics, 0);
    const auto end = member.mPerSampleMetrics.constEnd();
    for (auto it = member.mPerSampleMetrics.constBegin(); it != end; ++it) {
        cursor.seek(it);
        mergeTable(*cursor, *it);
    }
}
