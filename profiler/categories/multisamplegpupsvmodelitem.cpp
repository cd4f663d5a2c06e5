/*
 * Merges the GPU trees of samples into one tree, then sorts, groups and names its nodes. A merge
 * walks a sample tree beside the merged one, finds or makes a target for its GPU children, stores
 * stalls per sample at once and leaves the whole-range sums waiting in a side table. A flush must
 * come before the totals are read: restructuring, the greatest child and the blocking sum see
 * flushed values alone. A plan written during one merge can be replayed for repeats of the same
 * sample tree, as long as no restructuring comes in between.
 */
#include "profiler/categories/multisamplegpupsvmodelitem.h"

#include "platform/kiv-util/pathstring.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/samples/baselumpsvmodelitem.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Below this many children a search from the hint is as quick as the index.
constexpr int indexThreshold = 8;

// File names are left out: equal files may be written differently
// (PathString::fileNamesEqual decides).
uint mergeKey(const Position &position, GpuProfilePSVModelItem::Special special)
{
    return qHash(position.function) ^ qHash(position.line) ^ (qHash(position.column) << 1)
        ^ (uint(special) << 7);
}

bool sameNode(const GpuProfilePSVModelItem *node, const GpuProfilePSVModelItem &sampleNode)
{
    return node->specialType() == sampleNode.specialType()
        && positionFieldsEqual(node->position(), sampleNode.position());
}

// A total as a sort key: not a number sorts below everything.
double sortKey(double total)
{
    // A comparison with not a number is false both ways, which would break the strict order
    // std::stable_sort requires. As minus infinity, two such totals are equal to each other and
    // keep their order.
    return std::isnan(total) ? -std::numeric_limits<double>::infinity() : total;
}

QString translated(const char *text)
{
    return QCoreApplication::translate("MultiSampleGpuPSVModelItem", text);
}

} // namespace

// The root pointer stays null here, so the class of the root item has to override getRoot() for
// the nodes made below it to receive their root.
MultiSampleGpuPSVModelItem::MultiSampleGpuPSVModelItem(int sampleCount)
    : sampleStalls(sampleCount)
{
}

MultiSampleGpuPSVModelItem::MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelRootItem *treeRoot,
                                                       Special special)
    : GpuProfilePSVModelItem(Position(), special, 0, 0, StallReasonCounts())
    , root(treeRoot)
    , sampleStalls(treeRoot ? treeRoot->numSamples() : 0)
{
}

MultiSampleGpuPSVModelItem::MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelItem *parent,
                                                       MultiSampleGpuPSVModelRootItem *treeRoot,
                                                       const GpuProfilePSVModelItem &sampleNode)
    : GpuProfilePSVModelItem(sampleNode.position(), sampleNode.specialType(), 0, 0,
                             StallReasonCounts())
    , root(treeRoot)
    , sampleStalls(treeRoot ? treeRoot->numSamples() : 0)
{
    // Its hits start from none: the sampled nodes merged into it bring
    // them all, so a path met in two samples counts two kernel hits, not
    // three, and no share of its parent's process hits.
    if (parent) {
        // The child is appended first, so its place is the new count less one: the third child
        // gets place 2. mergeTargetFor relies on this to set the next hint.
        parent->addChild(this);
        mergePlace = parent->childCount() - 1;
    }
}

MultiSampleGpuPSVModelItem::~MultiSampleGpuPSVModelItem() = default;

MultiSampleGpuPSVModelRootItem *MultiSampleGpuPSVModelItem::getRoot()
{
    return root;
}

// Called after the child has been appended. With the eighth child the index is still empty, so all
// eight are entered, the new one among them, and the early return keeps it from being entered
// twice; the ninth is then entered alone. A null child is allowed only while the index is empty,
// when it asks for the full build.
void MultiSampleGpuPSVModelItem::indexForMerging(MultiSampleGpuPSVModelItem *child)
{
    const int count = childCount();
    if (count < indexThreshold)
        return;
    if (mergeIndex.isEmpty()) {
        // First time past the threshold (or first after restructuring):
        // index everything there is, in child order.
        for (int i = 0; i < count; ++i) {
            auto *c = static_cast<MultiSampleGpuPSVModelItem *>(childAt(i));
            // Restructuring reorders children without touching their places, so they are refreshed
            // here for later hints.
            c->mergePlace = i;
            mergeIndex[mergeKey(c->position(), c->specialType())].append(c);
        }
        return;
    }
    mergeIndex[mergeKey(child->position(), child->specialType())].append(child);
}

// Tries the hinted place, then the index or a short scan, and makes a child last. For merged
// children A, B, C, D and a sample with A, D, the hint 0 finds A at once and becomes 1; B does not
// match D, the search finds D at place 3, and the hint becomes 4.
MultiSampleGpuPSVModelItem *
MultiSampleGpuPSVModelItem::mergeTargetFor(const GpuProfilePSVModelItem &c, int &hint)
{
    const int count = childCount();
    // The hint equals the child count once the last child was matched, so it has to be checked
    // before use.
    if (hint >= 0 && hint < count) {
        auto *candidate = static_cast<MultiSampleGpuPSVModelItem *>(childAt(hint));
        if (sameNode(candidate, c)) {
            ++hint;
            return candidate;
        }
    }
    MultiSampleGpuPSVModelItem *found = nullptr;
    if (count >= indexThreshold) {
        // Restructuring leaves a node with many children but no index. Without this build the
        // lookup would find nothing and make a second node for a path that is already there.
        if (mergeIndex.isEmpty())
            indexForMerging(nullptr);
        const auto it = mergeIndex.constFind(mergeKey(c.position(), c.specialType()));
        if (it != mergeIndex.constEnd()) {
            for (MultiSampleGpuPSVModelItem *candidate : *it) {
                if (sameNode(candidate, c)) {
                    found = candidate;
                    break;
                }
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            auto *candidate = static_cast<MultiSampleGpuPSVModelItem *>(childAt(i));
            if (sameNode(candidate, c)) {
                // Children of a small node are not in the index, so their place is brought up to
                // date here, before the hint is taken from it.
                candidate->mergePlace = i;
                found = candidate;
                break;
            }
        }
    }
    if (!found) {
        found = new MultiSampleGpuPSVModelItem(this, getRoot(), c);
        indexForMerging(found);
    }
    hint = found->mergePlace + 1;
    return found;
}

struct MultiSampleGpuPSVModelItem::PendingTotals
{
    // By code + 1, codes unknown (-1) to dropped (13).
    static constexpr int codes = GpuProfilerStallReason::invalid_last + 1;
    double stalls[codes] = {};
    // One bit per slot, set when the code was met, so that a code with a count of zero is still
    // told from one never met. The table may not outgrow the 32 bits of this field.
    quint32 seen = 0;
    // Codes outside the enumeration, kept as they came.
    StallReasonCounts others;
    quint64 processHits = 0;
    quint64 kernelHits = 0;
};

// Sums one sample node's hits and stalls without touching the node's own totals. The table is made
// on first use, so a node without waiting totals has none, which is what flushPendingTotals
// checks.
void MultiSampleGpuPSVModelItem::addPendingTotals(const GpuProfilePSVModelItem &sampleNode,
                                                  const StallReasonCounts &stalls)
{
    if (!pending)
        pending.reset(new PendingTotals);
    PendingTotals &p = *pending;
    p.processHits += sampleNode.numProcessWithActiveKernelHits();
    p.kernelHits += sampleNode.numActiveKernelHits();
    for (auto it = stalls.constBegin(); it != stalls.constEnd(); ++it) {
        // Code -1 goes to slot 0 and code 13 to slot 14. A code past either end goes to the map
        // instead of outside the array.
        const int slot = int(it.key()) + 1;
        if (slot >= 0 && slot < PendingTotals::codes) {
            p.stalls[slot] += it.value();
            p.seen |= 1u << slot;
        } else {
            p.others.inc(it.key(), it.value());
        }
    }
}

// Steps share one flat entry list and refer to it by index, since the list may move as it grows.
// Two steps with 2 and 3 entries get first slots 0 and 2. The step keeps pointers to both nodes,
// so the merged tree and the sample tree must outlive the plan.
void MultiSampleGpuPSVModelItem::MergePlan::add(MultiSampleGpuPSVModelItem *node,
                                                const GpuProfilePSVModelItem &sampleNode,
                                                const StallReasonCounts &stalls)
{
    Step step {node, &sampleNode, stalls, qint32(entries.size()), 0, false};
    for (auto it = stalls.constBegin(); it != stalls.constEnd(); ++it) {
        const int slot = int(it.key()) + 1;
        if (slot >= 0 && slot < PendingTotals::codes)
            entries.emplace_back(slot, it.value());
        else
            step.outsideTable = true;
    }
    step.slotCount = qint32(entries.size()) - step.firstSlot;
    steps.push_back(std::move(step));
}

// Finds repeated nodes by sorting their addresses and comparing neighbours. Two sample siblings of
// equal position and kind share one merged node and so cause a repeat. If this call were left out,
// replay would take the order for unrepeated nodes, and the sums could round differently.
void MultiSampleGpuPSVModelItem::MergePlan::finish()
{
    std::vector<const MultiSampleGpuPSVModelItem *> nodes;
    nodes.reserve(steps.size());
    for (const Step &step : steps)
        nodes.push_back(step.node);
    std::sort(nodes.begin(), nodes.end());
    nodesRepeat = std::adjacent_find(nodes.begin(), nodes.end()) != nodes.end();
}

void MultiSampleGpuPSVModelItem::replayMergeStep(const MergePlan &plan, const MergePlan::Step &step,
                                                 int firstSample, int count)
{
    MultiSampleGpuPSVModelItem *node = step.node;
    // A span gives direct access to all the places at once. One place, or a node without stalls,
    // does not need it; then, or when no span is given, the places are filled one by one.
    StallReasonCounts *span = count > 1 && step.stalls.numRecordedStalls() > 0
        ? node->sampleStalls.findOrInsertSpan(firstSample, count)
        : nullptr;
    if (span) {
        // addSampleStalls on each element of the span.
        for (int j = 0; j < count; ++j) {
            if (span[j].numRecordedStalls() == 0)
                span[j] = step.stalls;
            else
                span[j] += step.stalls;
        }
    } else {
        for (int j = 0; j < count; ++j)
            node->addSampleStalls(step.stalls, firstSample + j);
    }
    // The plan's entries leave out codes beyond the table, so such a step goes through the full
    // stall counts again.
    if (step.outsideTable) {
        for (int j = 0; j < count; ++j)
            node->addPendingTotals(*step.sampleNode, step.stalls);
        return;
    }
    // addPendingTotals, count times, on the entries as the plan holds them.
    if (!node->pending)
        node->pending.reset(new PendingTotals);
    PendingTotals &p = *node->pending;
    // Hits are integers, so here a product is exact: 3 samples of 2 hits add 6.
    p.processHits += quint64(count) * step.sampleNode->numProcessWithActiveKernelHits();
    p.kernelHits += quint64(count) * step.sampleNode->numActiveKernelHits();
    const auto *entry = plan.entries.data() + step.firstSlot;
    for (const auto *end = entry + step.slotCount; entry != end; ++entry) {
        // Adding 0.1 ten times to zero gives 0.9999999999999999, while 10 × 0.1 gives 1.
        double &total = p.stalls[entry->first];
        // Added one sample at a time, as a merge would: a product could
        // round differently.
        for (int j = 0; j < count; ++j)
            total += entry->second;
        p.seen |= 1u << entry->first;
    }
}

// Leaves its sums waiting like a first merge does, so a flush has to follow. The plan must have
// been finished, as the choice of order rests on nodesRepeat.
void MultiSampleGpuPSVModelItem::replayMergePlan(const MergePlan &plan, int firstSample, int count)
{
    if (plan.nodesRepeat) {
        // A node met twice in the tree takes its additions in the tree's
        // order within each sample, one sample after another.
        for (int j = 0; j < count; ++j) {
            // With additions 0.1 and 0.2 to one node over two samples, this order gives 0.1, 0.2,
            // 0.1, 0.2; going step by step would give 0.1, 0.1, 0.2, 0.2.
            for (const MergePlan::Step &step : plan.steps)
                replayMergeStep(plan, step, firstSample + j, 1);
        }
        return;
    }
    // Every node is met once: each takes all its samples in turn while its
    // data are at hand.
    for (const MergePlan::Step &step : plan.steps)
        replayMergeStep(plan, step, firstSample, count);
}

void MultiSampleGpuPSVModelItem::addSampleStalls(const StallReasonCounts &stalls, int sampleIndex)
{
    // A node without stall entries in the sample adds nothing to its
    // element; leaving it out keeps the runs of idle nodes short.
    if (stalls.numRecordedStalls() == 0)
        return;
    StallReasonCounts &element = sampleStalls.findOrInsert(sampleIndex, -1);
    // The first counts of a sample are shared with the sample's node (the
    // sum of nothing and them), not built anew.
    if (element.numRecordedStalls() == 0)
        element = stalls;
    else
        element += stalls;
}

void MultiSampleGpuPSVModelItem::flushPendingTotals()
{
    if (!pending)
        return;
    // Taking the table away leaves the node with nothing waiting: a second flush adds nothing, and
    // a later merge starts from zero.
    const std::unique_ptr<PendingTotals> p = std::move(pending);
    StallReasonCounts stalls = p->others;
    for (int slot = 0; slot < PendingTotals::codes; ++slot) {
        if (p->seen & (1u << slot))
            stalls.inc(GpuProfilerStallReason::Enum(slot - 1), p->stalls[slot]);
    }
    // A temporary node carries the sums, so they enter the totals by the same call that
    // restructuring uses to add a child to its group.
    mergeGpuProfilePSVModelItemData(
        GpuProfilePSVModelItem(Position(), None, p->processHits, p->kernelHits, stalls));
}

// A node may stand in the list more than once; its first flush empties it, so its sums are not
// counted twice.
void MultiSampleGpuPSVModelItem::flushMergedTotals(
    const QVector<MultiSampleGpuPSVModelItem *> *nodes)
{
    if (nodes) {
        for (MultiSampleGpuPSVModelItem *node : *nodes)
            node->flushPendingTotals();
        return;
    }
    QVector<MultiSampleGpuPSVModelItem *> work {this};
    while (!work.isEmpty()) {
        MultiSampleGpuPSVModelItem *node = work.takeLast();
        node->flushPendingTotals();
        for (int i = 0, count = node->childCount(); i < count; ++i)
            work.append(static_cast<MultiSampleGpuPSVModelItem *>(node->childAt(i)));
    }
}

// Flushes after its one sample, so the totals are current on return. To merge many samples,
// mergeSampleModel or replayMergePlan with one flush at the end saves a map update per node and
// sample.
void MultiSampleGpuPSVModelItem::copyInSampleModel(const GpuProfilePSVModelItem &sampleNode,
                                                   int sampleIndex)
{
    QVector<MultiSampleGpuPSVModelItem *> merged;
    mergeSampleModel(sampleNode, sampleIndex, &merged);
    flushMergedTotals(&merged);
}

void MultiSampleGpuPSVModelItem::mergeSampleModel(
    const GpuProfilePSVModelItem &sampleNode, int sampleIndex,
    QVector<MultiSampleGpuPSVModelItem *> *mergedNodes, MergePlan *plan)
{
    // Each merged node takes its sample node's data and finds (or makes)
    // the targets of all its children before they are visited; children
    // keep the order in which they were first met whatever the visiting
    // order.
    QVector<std::pair<MultiSampleGpuPSVModelItem *, const GpuProfilePSVModelItem *>> work;
    work.append({this, &sampleNode});
    while (!work.isEmpty()) {
        const auto [merged, sample] = work.takeLast();
        if (mergedNodes)
            mergedNodes->append(merged);
        // Fetched once and handed to the per-sample element, the waiting sums and the plan, which
        // therefore all hold the same counts.
        const StallReasonCounts stalls = sample->stalls();
        merged->addSampleStalls(stalls, sampleIndex);
        merged->addPendingTotals(*sample, stalls);
        if (plan)
            plan->add(merged, *sample, stalls);
        // Places count within one parent, so each merged node starts its search anew.
        int hint = 0;
        for (int i = 0, count = sample->childCount(); i < count; ++i) {
            const PSVModelItem *child = sample->childAt(i);
            // A GPU tree holds GPU nodes only; anything else is not merged.
            if (child->isPlainPSVModelItem())
                continue;
            const auto *c = static_cast<const GpuProfilePSVModelItem *>(child);
            work.append({merged->mergeTargetFor(*c, hint), c});
        }
    }
}

void MultiSampleGpuPSVModelItem::addSourceLines(const SourceLinesCache &cache)
{
    QVector<MultiSampleGpuPSVModelItem *> work {this};
    while (!work.isEmpty()) {
        MultiSampleGpuPSVModelItem *node = work.takeLast();
        const Position &p = node->position();
        // A node without a file or a positive line keeps its null text, which is how hasSourceLine
        // tells it apart.
        if (!p.file.isEmpty() && p.line > 0)
            node->sourceText = cache.getSourceLine(p.file.toString(), p.line);
        // Pushed last to first, so that the list, taken from its end, yields the children in
        // order.
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.append(static_cast<MultiSampleGpuPSVModelItem *>(node->childAt(i)));
    }
}

GpuTimeGlyphData MultiSampleGpuPSVModelItem::getTimeGlyphData() const
{
    const MultiSampleGpuPSVModelRootItem *treeRoot = getRoot();
    GpuTimeGlyphData glyph;
    if (treeRoot) {
        glyph.maximumPotentialHits = qint64(treeRoot->maximumPotentialGlobalHits());
        glyph.processCount = treeRoot->numProcesses();
        glyph.cuda = treeRoot->isCuda();
    }
    glyph.samples = SparseArray<TimeGlyphHitCounts>(sampleStalls.size());
    // Filled in the order of the stall elements, so samples without an element here are not given
    // one in the glyph.
    SparseArray<TimeGlyphHitCounts>::Cursor cursor(glyph.samples, 0);
    for (auto it = sampleStalls.constBegin(); it != sampleStalls.constEnd(); ++it) {
        cursor.seek(it);
        GpuTimeGlyphData::setHits(*cursor, *it, treeRoot);
    }
    glyph.totals = TimeGlyphHitCounts();
    // Summed from the converted hits of the samples, not from the node's own totals, so the
    // glyph's total agrees with its parts.
    for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it)
        glyph.totals += *it;
    return glyph;
}

Position MultiSampleGpuPSVModelItem::positionOfGreatestChild() const
{
    // In full precision: 5.5 stall hits beat 5.2.
    double best = 0;
    const PSVModelItem *greatest = nullptr;
    for (int i = 0, count = childCount(); i < count; ++i) {
        const auto *child = static_cast<const GpuProfilePSVModelItem *>(childAt(i));
        const double total = child->sumOfStallHits();
        // Starting from zero with a strict comparison, a zero, a negative or a not-a-number total
        // cannot win. Of 3, 5.5 and 5.5 the second child is taken.
        if (total > best) {
            best = total;
            greatest = child;
        }
    }
    return greatest ? greatest->position() : Position();
}

bool MultiSampleGpuPSVModelItem::PSVModelItemGreaterThan(const PSVModelItem *a,
                                                         const PSVModelItem *b)
{
    return sortKey(static_cast<const GpuProfilePSVModelItem *>(a)->sumOfStallHits())
        > sortKey(static_cast<const GpuProfilePSVModelItem *>(b)->sumOfStallHits());
}

double MultiSampleGpuPSVModelItem::sumBlockingStalls() const
{
    const auto &phylum = GpuStallReasonCategoryPhylum::instance();
    const StallReasonCounts counts = stalls();
    double sum = 0;
    for (const CategoryRef &reason : phylum.blockingStallReasons())
        sum += counts.value(phylum.toGpuProfilerStallReason(reason));
    return sum;
}

void MultiSampleGpuPSVModelItem::restructureNodes(double threshold, const QString &,
                                                  MultiSamplePSVModelProgress *)
{
    // A node's grouping and name depend only on its children's totals,
    // which restructuring below them leaves alone, so parents go first.
    QVector<QPair<MultiSampleGpuPSVModelItem *, double>> work;
    work.append({this, threshold});
    while (!work.isEmpty()) {
        const auto [node, nodeThreshold] = work.takeLast();
        node->restructureOneNode(nodeThreshold, work);
    }
}

// Takes all children off, sorts them, and puts each back under this node or under the group. With
// threshold 10 and totals 30, 12, 4 and 3, the result is 30, 12 and a group of two holding 7. With
// 4 and 3 alone nothing reaches the threshold, so both stay as they are.
void MultiSampleGpuPSVModelItem::restructureOneNode(
    double threshold, QVector<QPair<MultiSampleGpuPSVModelItem *, double>> &work)
{
    // The index describes the old child list, and a child moved into the group would still be
    // found through it.
    mergeIndex.clear();
    const QList<PSVModelItem *> taken = takeChildren();
    struct Child
    {
        MultiSampleGpuPSVModelItem *node;
        double total;
    };
    QVector<Child> children;
    children.reserve(taken.size());
    for (PSVModelItem *child : taken) {
        auto *node = static_cast<MultiSampleGpuPSVModelItem *>(child);
        children.append(Child {node, node->sumOfStallHits()});
    }
    // Children of equal totals keep their previous order.
    std::stable_sort(children.begin(), children.end(), [](const Child &a, const Child &b) {
        return sortKey(a.total) > sortKey(b.total);
    });

    const bool anySignificant = std::any_of(children.cbegin(), children.cend(),
                                            [&](const Child &c) { return c.total >= threshold; });
    // Without a positive threshold nothing is grouped, negative totals
    // included.
    const bool grouping = anySignificant && threshold > 0;

    QStringList names;
    QSet<QString> named;
    MultiSampleGpuPSVModelItem *group = nullptr;
    for (const Child &c : qAsConst(children)) {
        const QString &name = c.node->position().function;
        // Names follow the sorted order, greatest first, and each is taken once. When no child is
        // significant, all of them may give their name.
        if (!name.isEmpty() && !named.contains(name) && (!anySignificant || c.total >= threshold)) {
            names.append(name);
            named.insert(name);
        }
        // A total that is not a number is not below the threshold, so its child stays outside the
        // group.
        if (grouping && c.total < threshold) {
            if (!group)
                group = new MultiSampleGpuPSVModelItem(getRoot(), Insignificant);
            group->addChild(c.node);
            group->mergeGpuProfilePSVModelItemData(*c.node);
            // Each child's samples start from the front again, so each needs a cursor of its own.
            SparseArray<StallReasonCounts>::Cursor cursor(group->sampleStalls, 0);
            for (auto it = c.node->sampleStalls.constBegin(); it != c.node->sampleStalls.constEnd();
                 ++it) {
                cursor.seek(it);
                StallReasonCounts::addStalls(*cursor, *it);
            }
            // Sorted and named below, but nothing in it is grouped.
            work.append({c.node, 0.0});
        } else {
            addChild(c.node);
            work.append({c.node, threshold});
        }
    }
    if (group) {
        const int count = group->childCount();
        group->displayText
            = translated("%1 other%2").arg(count).arg(count == 1 ? QString() : translated("s"));
        // Added after the sorted children, so it comes last even if its sum is larger than theirs.
        // It is not put on the work list: its children already are, and its sum and text are
        // complete.
        addChild(group);
    }

    const QString &function = position().function;
    switch (specialType()) {
    case Cuda:
        displayText = function;
        break;
    case Program:
        // A program at /opt/app/run is shown as "run [program]".
        displayText = PathString(function).fileName() + translated(" [program]");
        break;
    case None:
        // Children named foo, bar and foo give "foo, bar". Without any such name the node shows
        // its own function if it has children or is unknown, and a plain leaf shows nothing.
        if (!names.isEmpty())
            displayText = names.join(QStringLiteral(", "));
        else if (childCount() > 0 || function.startsWith(QLatin1String("<unknown>")))
            displayText = function;
        else
            displayText = QString();
        break;
    // Other kinds keep their text, such as the one a group was given by its parent.
    default:
        break;
    }
}
