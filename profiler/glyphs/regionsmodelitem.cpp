/*
 * Holds the rows of the regions table and turns their hits per sample into totals, percentages and
 * time glyphs. A refill starts with resetHits and then feeds the increment methods, which keep the
 * totals and the per-sample records in step. What the rows share (phylum, capacity, scaling and
 * scope) is read through mRoot at the time of the call, so the root has to be up to date before a
 * percentage or glyph is asked for. Changes of state and colour reach listeners through the root's
 * signals, whichever row they happen in.
 */
#include "profiler/glyphs/regionsmodelitem.h"

#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <algorithm>

namespace {

// A glyph of the root's categories and scope, with room for the samples
// and none set yet.
RegionsTimeGlyphData emptyGlyph(const RegionsModelRootItem &root, qint32 samples)
{
    RegionsTimeGlyphData glyph(root.categoriesSharedPointer());
    glyph.samples.resize(samples);
    glyph.samples.clear();
    glyph.maximumPotentialHits = root.maximumPotentialGlobalHits();
    glyph.dataScope = root.currentDataScopeForRegionHits();
    return glyph;
}

} // namespace

RegionsModelItem::RegionsModelItem(const CategoryRef &regionCategory, RegionsModelRootItem *root)
    : mRoot(root)
    , mRegionCategory(regionCategory)
{
}

RegionsModelItem::~RegionsModelItem()
{
    // Each child deletes its own children in turn. A row does not leave its parent's list when it
    // is destroyed, so only the parent may delete it.
    qDeleteAll(mChildren);
}

int RegionsModelItem::indexOfChild(const RegionsModelItem *child) const
{
    return mChildren.indexOf(const_cast<RegionsModelItem *>(child));
}

void RegionsModelItem::addChild(RegionsModelItem *child)
{
    // A row listed twice would be deleted twice by the destructor. Only the parent link is set
    // below; the child keeps the root it was constructed with.
    if (!child || mChildren.contains(child))
        return;
    mChildren.append(child);
    child->mParent = this;
}

RegionsModelItem *RegionsModelItem::findChild(const CategoryRef &category) const
{
    for (RegionsModelItem *child : mChildren) {
        if (child->mRegionCategory == category)
            return child;
    }
    return nullptr;
}

RegionsModelItem *RegionsModelItem::findChildWithLabel(const QString &label) const
{
    if (!mRoot || !mRoot->categories())
        return nullptr;
    // The null check matters because a row without a region has a null category too, and an
    // unknown label would otherwise match it.
    const CategoryRef category = mRoot->categories()->fromLabel(label);
    return category.isNull() ? nullptr : findChild(category);
}

QColor RegionsModelItem::getColour() const
{
    if (!mRoot || !mRoot->categories())
        return QColor();
    return mRoot->categories()->colourForCategory(mRegionCategory);
}

void RegionsModelItem::setColour(const QColor &colour, bool announce)
{
    if (!mRoot || !mRoot->categories())
        return;
    RegionsCategoryPhylum *phylum = mRoot->categories();
    // Compared before the colour is stored, as afterwards the two would be equal.
    const bool changed = phylum->colourForCategory(mRegionCategory) != colour;
    phylum->setColourForCategory(mRegionCategory, colour);
    if (changed && announce)
        mRoot->announceModelItemColourChanged();
}

bool RegionsModelItem::isAllEnabled() const
{
    if (!mEnabled)
        return false;
    // all_of is true for no children, so a leaf answers with its own flag. A partly enabled tree
    // is neither all enabled nor all disabled; isAnyEnabled is the exact opposite of
    // isAllDisabled.
    return std::all_of(mChildren.cbegin(), mChildren.cend(),
                       [](const RegionsModelItem *child) { return child->isAllEnabled(); });
}

bool RegionsModelItem::isAllDisabled() const
{
    if (mEnabled)
        return false;
    return std::all_of(mChildren.cbegin(), mChildren.cend(),
                       [](const RegionsModelItem *child) { return child->isAllDisabled(); });
}

bool RegionsModelItem::isAnyEnabled() const
{
    if (mEnabled)
        return true;
    return std::any_of(mChildren.cbegin(), mChildren.cend(),
                       [](const RegionsModelItem *child) { return child->isAnyEnabled(); });
}

void RegionsModelItem::setEnabled(bool enabled, bool announce)
{
    const bool old = mEnabled;
    mEnabled = enabled;
    if (old != enabled && announce && mRoot)
        mRoot->announceModelItemEnabledStatusChanged();
}

void RegionsModelItem::setAllEnabled(bool enabled, bool announce)
{
    // The children are told not to announce, so a whole subtree costs listeners one signal, sent
    // when all flags are already set.
    for (RegionsModelItem *child : qAsConst(mChildren))
        child->setAllEnabled(enabled, false);
    mEnabled = enabled;
    if (announce && mRoot)
        mRoot->announceModelItemEnabledStatusChanged();
}

void RegionsModelItem::resetHits(int numSamples)
{
    mPerSampleHits.clear();
    // Clearing first matters: resizing alone could leave the hits of the previous refill to be
    // counted again.
    mPerSampleHits.resize(numSamples);
    mActiveHits = 0;
    mSleepingHits = 0;
}

void RegionsModelItem::addHitsAt(int sample, int hits)
{
    mPerSampleHits.findOrInsert(sample, -1).addChildHits(hits, 0, mRegionCategory);
}

void RegionsModelItem::incrementActiveHits(int sample, int hits)
{
    mActiveHits += hits;
    addHitsAt(sample, hits);
}

void RegionsModelItem::incrementSleepingHits(int sample, int hits)
{
    mSleepingHits += hits;
    addHitsAt(sample, hits);
}

float RegionsModelItem::getPercentageOfTime() const
{
    const qint64 maximum = mRoot ? mRoot->maximumPotentialGlobalHits() : 0;
    // The top row and its children share this capacity; zero, as before the first refill, would
    // otherwise be divided by. With 30 active and 20 sleeping hits of 200, the result is 25.
    if (maximum == 0)
        return 0.0f;
    return float(mActiveHits + mSleepingHits) * 100.0f / float(maximum);
}

RegionsTimeGlyphData RegionsModelItem::getTimeGlyphData() const
{
    if (!mRoot)
        return RegionsTimeGlyphData();
    RegionsTimeGlyphData glyph = emptyGlyph(*mRoot, mPerSampleHits.size());
    const QVector<HitCountsScaling> scaling = mRoot->currentPerSampleRegionsScaling();
    // A sample the scaling does not cover has no capacity to show.
    const HitCountsScaling noCapacity;
    // Summed and laid out for painting as the records are written.
    size_t records = 0;
    // Runs of 3 and 5 elements make 8 records, however many samples lie between them.
    for (const auto &run : mPerSampleHits.runs())
        records += run.elements.size();
    TimeGlyphSampleWriter writer(glyph, records);
    for (auto it = mPerSampleHits.begin(); it != mPerSampleHits.end(); ++it) {
        const qint32 i = it.index();
        RegionsTimeGlyphData::setHits(writer.seek(it), *it,
                                      i < scaling.size() ? scaling.at(i) : noCapacity);
    }
    writer.finish();
    return glyph;
}

// The order of adding matters because the values are floats, whose sum depends on it; another
// order could differ from the glyph's totals in the last digits.
TimeGlyphHitCounts RegionsModelItem::timeGlyphTotals() const
{
    TimeGlyphHitCounts totals;
    if (!mRoot)
        return totals;
    // The getter returns by value; binding the result to a reference keeps it alive to the end of
    // the method, and QVector shares the elements rather than copying them.
    const QVector<HitCountsScaling> &scaling = mRoot->currentPerSampleRegionsScaling();
    const HitCountsScaling noCapacity;
    // The records getTimeGlyphData keeps, added up in the same order (of
    // their samples) as its walk over them, without making them; the unset
    // ones add nothing there either.
    for (auto it = mPerSampleHits.begin(); it != mPerSampleHits.end(); ++it) {
        const qint32 i = it.index();
        RegionsTimeGlyphData::addHits(totals, *it, i < scaling.size() ? scaling.at(i) : noCapacity);
    }
    return totals;
}

void RegionsModelItem::prefetch(Prefetch step) const
{
    const auto &runs = mPerSampleHits.runs();
    switch (step) {
    case Prefetch::Row:
        // A row of 200 bytes is asked for at offsets 0, 64, 128 and 192.
        for (size_t line = 0; line < sizeof(RegionsModelItem); line += 64)
            __builtin_prefetch(reinterpret_cast<const char *>(this) + line);
        return;
    case Prefetch::Runs: {
        // Reading the region and the run table here touches the row itself, which is why Row has
        // to come some rows earlier. A prefetch of an invalid address does not fault, so the
        // pointer needs no check.
        __builtin_prefetch(mRegionCategory.object());
        const char *first = reinterpret_cast<const char *>(runs.data());
        const char *end = reinterpret_cast<const char *>(runs.data() + runs.size());
        for (const char *line = first; line < end; line += 64)
            __builtin_prefetch(line);
        return;
    }
    case Prefetch::Records:
        break;
    }
    // The first of each run, which may span two lines of memory: the
    // memory streams the rest of a long run as the walk reads it in order.
    for (const auto &run : runs) {
        const char *first = reinterpret_cast<const char *>(run.elements.data());
        __builtin_prefetch(first);
        // The last byte of the first record, which brings in the second line if the record crosses
        // into one.
        __builtin_prefetch(first + sizeof(HitCounts) - 1);
    }
    // And each sample's scaling of the row's region, which the scalings of
    // a large phylum hold far apart: at the region's place in the phylum,
    // where a scaling's table has it.
    if (!mRoot || !mRoot->categories())
        return;
    const int place = mRoot->categories()->storageIndexOf(mRegionCategory);
    if (place < 0)
        return;
    const QVector<HitCountsScaling> &scaling = mRoot->currentPerSampleRegionsScaling();
    for (const auto &run : runs) {
        // Scaling may cover fewer samples than the run: a run of samples 5 to 9 with 8 scalings
        // stops after sample 7.
        const qint32 end = std::min(run.start + qint32(run.elements.size()), scaling.size());
        for (qint32 sample = run.start; sample < end; ++sample) {
            const auto &factors = scaling.at(sample).activeHitsScaleFactor;
            if (place < factors.size())
                __builtin_prefetch(&factors.valueAt(place));
        }
    }
}

void RegionsModelItem::sortChildren()
{
    // Only this level is sorted, and nothing is announced. The comparison has to stay strict, as
    // std::stable_sort requires; >= would break it for equal totals.
    std::stable_sort(mChildren.begin(), mChildren.end(),
                     [](const RegionsModelItem *a, const RegionsModelItem *b) {
                         return a->totalHits() > b->totalHits();
                     });
}

RegionsModelRootItem::RegionsModelRootItem(QSharedPointer<RegionsCategoryPhylum> categories)
    : mCategories(std::move(categories))
{
    // The top row is default-constructed and so has no root yet; without this its percentage,
    // glyph and announcements would do nothing.
    mRootRow.mRoot = this;
}

// Members are destroyed in reverse order of declaration, so the rows under mRootRow go after the
// phylum pointer and the scaling. The row destructor must therefore not read anything through
// mRoot.
RegionsModelRootItem::~RegionsModelRootItem() = default;

void RegionsModelRootItem::setCurrentPerSampleRegionsScaling(
    const QVector<HitCountsScaling> &scaling)
{
    // True only if both vectors use the same data block, when assigning would change nothing. An
    // equal vector with its own data is still taken over, without comparing its elements.
    if (scaling.isSharedWith(mScaling))
        return;
    mScaling = scaling;
}
