// What the views read of a merged call-tree node besides its hits: the
// source-line texts, the child to jump to and the activity glyphs.

#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <QVector>

#include <typeinfo>
#include <vector>

namespace {

// Past the end of the root's scalings (a node of another tree) the sample
// has no capacity: it shows nothing.
const HitCountsScaling &scalingAt(const QVector<HitCountsScaling> &scalings, qint32 index)
{
    static const HitCountsScaling none;
    return index >= 0 && index < scalings.size() ? scalings.at(index) : none;
}

const QVector<HitCountsScaling> &noScalings()
{
    static const QVector<HitCountsScaling> none;
    return none;
}

// Fills one record per sample with hits, in order of sample, summing them
// into the totals and laying them out for painting as they are made.
template<typename Hits, typename Fill>
void fillSamples(TimeGlyphData &glyph, const SparseArray<Hits> &source,
                 const QVector<HitCountsScaling> &scalings, Fill fill)
{
    HitCounts scratch;
    size_t records = 0;
    for (const auto &run : source.runs())
        records += run.elements.size();
    TimeGlyphSampleWriter writer(glyph, records);
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        fill(writer.seek(it), plainHits(*it, scratch), scalingAt(scalings, it.index()));
    writer.finish();
}

} // namespace

void MultiSamplePSVModelItem::addSourceLines(const SourceLinesCache &cache)
{
    // A tree of a million nodes spends its time waiting for memory: each
    // node, its list of children and the text it takes lie apart. So the
    // nodes are taken in batches off the work list and every step runs over
    // the whole batch, with what the next step reads fetched ahead, so that
    // the waits of one batch overlap. The order of the nodes does not
    // matter: each one's text depends on its own position only.
    constexpr int batchSize = 16;
    SourceLinesCache::Reader reader(cache);
    std::vector<PSVModelItem *> work;
    MultiSamplePSVModelItem *batch[batchSize];
    int childCounts[batchSize];
    const QString *texts[batchSize];
    int count = 0;
    batch[count++] = this;
    for (;;) {
        while (count < batchSize && !work.empty()) {
            PSVModelItem *item = work.back();
            work.pop_back();
            if (!item)
                continue;
            // Nearly every node is of this very class: one look at its type
            // instead of the casts of fromItem.
            MultiSamplePSVModelItem *node = typeid(*item) == typeid(MultiSamplePSVModelItem)
                ? static_cast<MultiSamplePSVModelItem *>(item)
                : fromItem(item);
            if (!node)
                continue;
            __builtin_prefetch(&node->mSourceLine, 1);
            batch[count++] = node;
        }
        if (count == 0)
            break;
        // The counts first, in a loop of their own, so that the child lists
        // of the whole batch are fetched together.
        for (int b = 0; b < count; ++b)
            childCounts[b] = batch[b]->childCount();
        for (int b = 0; b < count; ++b) {
            const MultiSamplePSVModelItem *node = batch[b];
            for (int i = childCounts[b] - 1; i >= 0; --i) {
                PSVModelItem *child = node->childAt(i);
                __builtin_prefetch(child);
                work.push_back(child);
            }
        }
        for (int b = 0; b < count; ++b) {
            const Position &at = batch[b]->position();
            texts[b] = nullptr;
            if (!at.file.isEmpty() && at.line > 0) {
                texts[b] = &reader.sourceLine(at.file.toString(), at.line);
                __builtin_prefetch(texts[b]);
            }
        }
        for (int b = 0; b < count; ++b) {
            // The headers of the new and the old text, whose counts the
            // copy changes.
            if (texts[b]) {
                __builtin_prefetch(const_cast<QString *>(texts[b])->data_ptr(), 1);
                __builtin_prefetch(batch[b]->mSourceLine.data_ptr(), 1);
            }
        }
        for (int b = 0; b < count; ++b) {
            // A text already in place (the same cache again) is left alone.
            if (texts[b] && !batch[b]->mSourceLine.isSharedWith(*texts[b]))
                batch[b]->mSourceLine = *texts[b];
        }
        count = 0;
    }
}

Position MultiSamplePSVModelItem::positionOfGreatestChild(DataScope::Enum scope) const
{
    // Compared in full precision: truncating the running maximum would let
    // a later child of 5.5 hits beat an earlier one of 5.7.
    const MultiSamplePSVModelItem *greatest = nullptr;
    double most = 0;
    for (int i = 0, count = childCount(); i < count; ++i) {
        const MultiSamplePSVModelItem *child = MultiSamplePSVModelItem::fromItem(childAt(i));
        if (!child)
            continue;
        const double hits = child->getTotalChildHits(scope) + child->getActiveSelfHits(scope)
            + child->getSleepingSelfHits(scope);
        if (hits > most) {
            most = hits;
            greatest = child;
        }
    }
    return greatest ? greatest->position() : Position();
}

CpuTimeGlyphData MultiSamplePSVModelItem::getTimeGlyphData(DataScope::Enum scope,
                                                           TimeGlyphMode::Enum mode) const
{
    CpuTimeGlyphData glyph;
    const SparseArray<SampleHitCounts> &source = unscaledPerSampleHitCounts(scope);
    glyph.samples.resize(source.size());
    glyph.maximumPotentialHits = maximumPotentialGlobalHits(scope);
    glyph.dataScope = scope;
    glyph.threadType = int(mThreadType);
    const MultiSamplePSVModelRootItem *root = treeRoot();
    const QVector<HitCountsScaling> &scalings = root ? root->perSampleScaling(scope) : noScalings();
    const bool selfOnly = mode == TimeGlyphMode::SelfHits;
    fillSamples(glyph, source, scalings,
                [selfOnly](TimeGlyphHitCounts &out, const HitCounts &hits,
                           const HitCountsScaling &scaling) {
                    if (selfOnly)
                        CpuTimeGlyphData::setSelfHits(out, hits, scaling);
                    else
                        CpuTimeGlyphData::setSelfAndChildHits(out, hits, scaling);
                });
    glyph.totalChildHits = float(getTotalChildHits(scope));
    glyph.selfHits = float(getActiveSelfHits(scope) + getSleepingSelfHits(scope));
    return glyph;
}

TimeGlyphHitCounts MultiSamplePSVModelItem::timeGlyphTotals(DataScope::Enum scope,
                                                            TimeGlyphMode::Enum mode) const
{
    const SparseArray<SampleHitCounts> &source = unscaledPerSampleHitCounts(scope);
    const MultiSamplePSVModelRootItem *root = treeRoot();
    const QVector<HitCountsScaling> &scalings = root ? root->perSampleScaling(scope) : noScalings();
    const bool selfOnly = mode == TimeGlyphMode::SelfHits;
    HitCounts scratch;
    TimeGlyphHitCounts record;
    // The records added in order of sample, as the glyph's totals are.
    TimeGlyphHitCounts totals;
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        record = TimeGlyphHitCounts();
        const HitCounts &hits = plainHits(*it, scratch);
        const HitCountsScaling &scaling = scalingAt(scalings, it.index());
        if (selfOnly)
            CpuTimeGlyphData::setSelfHits(record, hits, scaling);
        else
            CpuTimeGlyphData::setSelfAndChildHits(record, hits, scaling);
        if (!record.unset)
            totals += record;
    }
    return totals;
}

void MultiSamplePSVModelItem::addTimeGlyphDataTo(CpuTimeGlyphData &sum, DataScope::Enum scope,
                                                 TimeGlyphMode::Enum mode) const
{
    const SparseArray<SampleHitCounts> &source = unscaledPerSampleHitCounts(scope);
    const qint64 capacity = maximumPotentialGlobalHits(scope);
    // The glyph of a node without records or capacity is empty: it adds
    // nothing to a sum with hits.
    if (!sum.isEmpty() && (capacity == 0 || source.size() == 0))
        return;
    // An empty sum takes a copy of the glyph, and outside a deferred layout
    // the addition may lay the sum out: both as the glyph made does.
    if (sum.isEmpty() || !TimeGlyphData::DeferredLayout::active()
        || sum.samples.size() != source.size()) {
        sum += getTimeGlyphData(scope, mode);
        return;
    }
    const MultiSamplePSVModelRootItem *root = treeRoot();
    const QVector<HitCountsScaling> &scalings = root ? root->perSampleScaling(scope) : noScalings();
    const bool selfOnly = mode == TimeGlyphMode::SelfHits;
    HitCounts scratch;
    TimeGlyphHitCounts record;
    // The glyph's totals are its records added in order of sample.
    TimeGlyphHitCounts totals;
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        record = TimeGlyphHitCounts();
        const HitCounts &hits = plainHits(*it, scratch);
        const HitCountsScaling &scaling = scalingAt(scalings, it.index());
        if (selfOnly)
            CpuTimeGlyphData::setSelfHits(record, hits, scaling);
        else
            CpuTimeGlyphData::setSelfAndChildHits(record, hits, scaling);
        if (record.unset)
            continue;
        totals += record;
        sum.samples.findOrInsert(it.index()).merge(record);
    }
    // No record set: the glyph is empty and adds nothing.
    if (totals.unset)
        return;
    sum.totals.merge(totals);
    if (sum.threadType != int(mThreadType))
        sum.threadType = 0;
    sum.totalChildHits += float(getTotalChildHits(scope));
    sum.selfHits += float(getActiveSelfHits(scope) + getSleepingSelfHits(scope));
}

RegionsTimeGlyphData MultiSamplePSVModelItem::getRegionsTimeGlyphData(DataScope::Enum scope) const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    RegionsTimeGlyphData glyph(root ? root->regionsCategories()
                                    : QSharedPointer<RegionsCategoryPhylum>());
    const SparseArray<HitCounts> &source = unscaledPerSampleRegionsHitCounts(scope);
    glyph.samples.resize(source.size());
    glyph.maximumPotentialHits = maximumPotentialGlobalHits(scope);
    glyph.dataScope = scope;
    const QVector<HitCountsScaling> &scalings
        = root ? root->perSampleRegionsScaling(scope) : noScalings();
    fillSamples(glyph, source, scalings, &RegionsTimeGlyphData::setHits);
    return glyph;
}

void MultiSamplePSVModelItem::addRegionsTimeGlyphDataTo(RegionsTimeGlyphData &sum,
                                                        DataScope::Enum scope) const
{
    const SparseArray<HitCounts> &source = unscaledPerSampleRegionsHitCounts(scope);
    const MultiSamplePSVModelRootItem *root = treeRoot();
    // The glyph of a node without hits is empty: it adds nothing to a sum
    // with hits, and an empty sum only takes its size and capacity, which
    // a sum of such glyphs of the tree holds already. Either way the sum
    // keeps the first categories it got.
    const bool nothingToAdd = source.constBegin() == source.constEnd()
        && (sum.hasCategories() || !root || !root->regionsCategories());
    if (nothingToAdd && !sum.isEmpty())
        return;
    const TimeGlyphHitCounts &totals = sum.totals;
    if (nothingToAdd && sum.maximumPotentialHits == maximumPotentialGlobalHits(scope)
        && sum.samples.size() == source.size() && sum.samples.constBegin() == sum.samples.constEnd()
        && totals.unset && totals.maxHits == 0 && !totals.rescaled && totals.hits.size() == 0)
        return;
    sum += getRegionsTimeGlyphData(scope);
}

int MultiSamplePSVModelItem::numRescaledSamples() const
{
    const MultiSamplePSVModelRootItem *root = treeRoot();
    if (!root)
        return 0;
    const QVector<HitCountsScaling> &scalings = root->perSampleScaling(DataScope::ThreadsView);
    int count = 0;
    HitCounts scratch;
    for (auto it = mPerSampleCores.constBegin(); it != mPerSampleCores.constEnd(); ++it) {
        if (!scalingAt(scalings, it.index()).rescaling)
            continue;
        const HitCounts &hits = it->plain(scratch);
        if (hits.mActiveSelfAndChildHits.sum() + hits.mSleepingSelfAndChildHits.sum() > 0)
            ++count;
    }
    return count;
}
