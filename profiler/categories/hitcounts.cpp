/*
 * Combines the sample counts of profile nodes and scales them for display. A HitCounts has an
 * active and a sleeping table of self plus child hits by category and, beside them, the self hits
 * alone with the node's own category, under which the tables normally contain them too. The adding
 * functions differ in which of these parts they change and under which category. Two category
 * traits steer assignment and display: child time folded into self, and sleeping hits counted as
 * active. HitCountsScaling supplies the factors by category, separately for active and sleeping
 * hits.
 */
#include "profiler/categories/hitcounts.h"

#include <QTextStream>
#include <QtMath>

namespace {

// A null category answers no, so its sleeping hits are displayed under the separate sleeping
// category.
bool includesSleeping(CategoryRef k)
{
    return !k.isNull() && k->includeSleepingCores();
}

bool treatsChildTimeAsSelf(CategoryRef k)
{
    return !k.isNull() && k->treatChildTimeAsSelf();
}

// A display contribution: the factor times the count in single precision.
float contribution(double factor, qint64 n)
{
    // The count is narrowed to float before the multiplication, so counts above 16777216 may be
    // rounded: 16777217 becomes 16777216 even with a factor of 1.
    return float(factor * double(float(n)));
}

template<typename T>
void writeEntries(QTextStream &out, const CategoryTable<T> &table)
{
    bool first = true;
    for (const auto &entry : table) {
        // Skipped zero entries may lead the table, so the separator depends on what has been
        // printed, not on the position.
        if (entry.value == T(0))
            continue;
        if (!first)
            out << ", ";
        first = false;
        out << entry.category.debugString() << '=' << entry.value;
    }
}

} // namespace

// Changes the tables only; the self counts and the node's category stay as they are.
void HitCounts::addChildHits(qint64 active, qint64 sleeping, CategoryRef c)
{
    mActiveSelfAndChildHits.add(c, active);
    mSleepingSelfAndChildHits.add(c, sleeping);
}

HitCounts &HitCounts::operator+=(const HitCounts &other)
{
    if (other.isEmpty())
        return *this;
    // An empty node takes over everything from the other, including its category, even if it
    // already had one itself.
    if (isEmpty()) {
        if (&other != this) {
            mActiveSelfAndChildHits = other.mActiveSelfAndChildHits;
            mSleepingSelfAndChildHits = other.mSleepingSelfAndChildHits;
            activeSelfHits = other.activeSelfHits;
            sleepingSelfHits = other.sleepingSelfHits;
            category = other.category;
        }
        return *this;
    }
    // From here on an existing category wins. The other's self hits join this node's self counts,
    // but in the tables they stay under the other's category; addAllHits() is the variant that
    // moves them as well.
    setCategoryIfNull(other.category);
    const qint64 active = other.activeSelfHits;
    const qint64 sleeping = other.sleepingSelfHits;
    activeSelfHits += active;
    sleepingSelfHits += sleeping;
    addTables(other);
    return *this;
}

// Expects from to be the node's present category, because the self counts are what gets moved.
// With 3 self hits and a table entry of 10 under from, an ordinary target receives 3 and leaves 7
// behind; a target that treats child time as self receives all 10.
void HitCounts::assignCategory(CategoryRef to, CategoryRef from)
{
    if (to == from)
        return;
    if (treatsChildTimeAsSelf(to)) {
        mActiveSelfAndChildHits.moveAllOf(from, to);
        mSleepingSelfAndChildHits.moveAllOf(from, to);
    } else {
        mActiveSelfAndChildHits.transfer(from, to, activeSelfHits);
        mSleepingSelfAndChildHits.transfer(from, to, sleepingSelfHits);
    }
    category = to;
}

// The self counts are not adjusted, so n should cover child hits only; moving self hits this way
// would leave the node's category with less than its self count.
void HitCounts::assignActiveChildHits(CategoryRef to, CategoryRef from, qint64 n)
{
    mActiveSelfAndChildHits.transfer(from, to, n);
}

void HitCounts::assignSleepingChildHits(CategoryRef to, CategoryRef from, qint64 n)
{
    mSleepingSelfAndChildHits.transfer(from, to, n);
}

// The result is a node of its own with k as category. From a node of category A with 3 self hits
// and entries A 10 and B 5, extracting B gives B 5 without self hits, and extracting A gives A 10
// with the 3 self hits. A category without hits gives an empty result whose category is not set to
// k.
HitCounts HitCounts::extractCategory(CategoryRef k) const
{
    HitCounts result;
    if (isEmpty())
        return result;
    const qint64 active = mActiveSelfAndChildHits.value(k);
    const qint64 sleeping = mSleepingSelfAndChildHits.value(k);
    if (active + sleeping <= 0)
        return result;
    if (active != 0)
        result.mActiveSelfAndChildHits.set(k, active);
    if (sleeping != 0)
        result.mSleepingSelfAndChildHits.set(k, sleeping);
    // Self hits belong to the node's own category alone; for any other k the extracted hits are
    // purely child hits.
    if (k == category) {
        result.activeSelfHits = activeSelfHits;
        result.sleepingSelfHits = sleepingSelfHits;
    }
    result.category = k;
    return result;
}

QString HitCounts::toString() const
{
    QString text;
    QTextStream out(&text);
    out << "HitCounts(activeSelfHits=" << activeSelfHits << ", sleepingSelfHits="
        << sleepingSelfHits << ", category=" << category.debugString()
        << ", mActiveSelfAndChildHits={";
    writeEntries(out, mActiveSelfAndChildHits);
    out << "}, mSleepingSelfAndChildHits={";
    writeEntries(out, mSleepingSelfAndChildHits);
    out << "})";
    out.flush();
    return text;
}

// If the node's category treats child time as self, every count lands under it; otherwise active
// hits keep their category, and sleeping hits do so only where the category includes them. With
// active A 4 and sleeping A 6, factors 1 and 0.5, and A not including sleeping, the result is A 4
// and sleeping 3.
QMap<CategoryRef, float> HitCounts::scaledCombinedHitsForDisplay(const HitCountsScaling &scaling,
                                                                 CategoryRef sleeping) const
{
    QMap<CategoryRef, float> result;
    const bool own = treatsChildTimeAsSelf(category);
    for (const auto &entry : mActiveSelfAndChildHits) {
        if (entry.value == 0)
            continue;
        // The factor follows the category in which the hits were counted, even when they are shown
        // under the node's own.
        result[own ? category : entry.category] += contribution(
            scaling.activeFactor(entry.category), entry.value);
    }
    for (const auto &entry : mSleepingSelfAndChildHits) {
        if (entry.value == 0)
            continue;
        const CategoryRef key
            = own ? category : (includesSleeping(entry.category) ? entry.category : sleeping);
        result[key] += contribution(scaling.sleepingFactor(entry.category),
                                    entry.value);
    }
    return result;
}

// Gives the same sums as the map version but writes them to the caller's two parallel arrays, in
// order of first appearance rather than sorted by category. Returns the number of entries used, or
// -1 when more than room categories are needed; the arrays then hold partial sums and must not be
// used.
int HitCounts::scaledCombinedHitsForDisplay(const HitCountsScaling &scaling,
                                            CategoryRef sleeping, CategoryRef *categories,
                                            float *hits, int room) const
{
    int count = 0;
    // Adds to the category's entry, a new one starting at 0 as a map's.
    const auto add = [&](CategoryRef key, float value) {
        // A linear search keeps one slot per category, so active and sleeping hits with the same
        // key add up in it.
        int at = 0;
        while (at < count && categories[at] != key)
            ++at;
        if (at == count) {
            if (count == room)
                return false;
            categories[count] = key;
            hits[count++] = 0.0f;
        }
        hits[at] += value;
        return true;
    };
    const bool own = treatsChildTimeAsSelf(category);
    for (const auto &entry : mActiveSelfAndChildHits) {
        if (entry.value == 0)
            continue;
        if (!add(own ? category : entry.category,
                 contribution(scaling.activeFactor(entry.category), entry.value)))
            return -1;
    }
    for (const auto &entry : mSleepingSelfAndChildHits) {
        if (entry.value == 0)
            continue;
        const CategoryRef key
            = own ? category : (includesSleeping(entry.category) ? entry.category : sleeping);
        if (!add(key, contribution(scaling.sleepingFactor(entry.category),
                                   entry.value)))
            return -1;
    }
    return count;
}

// When child time counts as self, the self hits are the combined hits. Otherwise the child entries
// are ignored, and the result has at most two entries: the node's category and the sleeping one.
QMap<CategoryRef, float> HitCounts::scaledSelfHitsForDisplay(const HitCountsScaling &scaling,
                                                             CategoryRef sleeping) const
{
    if (treatsChildTimeAsSelf(category))
        return scaledCombinedHitsForDisplay(scaling, sleeping);
    QMap<CategoryRef, float> result;
    if (activeSelfHits != 0)
        result[category]
            += contribution(scaling.activeFactor(category), activeSelfHits);
    if (sleepingSelfHits != 0)
        result[includesSleeping(category) ? category : sleeping]
            += contribution(scaling.sleepingFactor(category), sleepingSelfHits);
    return result;
}

// Groups the hits as the scaled version does, but in whole numbers, so large counts stay exact.
QMap<CategoryRef, qint64> HitCounts::unscaledCombinedHitsForDisplay(CategoryRef sleeping) const
{
    QMap<CategoryRef, qint64> result;
    const bool own = treatsChildTimeAsSelf(category);
    for (const auto &entry : mActiveSelfAndChildHits) {
        if (entry.value != 0)
            result[own ? category : entry.category] += entry.value;
    }
    for (const auto &entry : mSleepingSelfAndChildHits) {
        if (entry.value == 0)
            continue;
        result[own ? category : (includesSleeping(entry.category) ? entry.category : sleeping)]
            += entry.value;
    }
    return result;
}

// Sleeping hits count as active for a category that includes them. Together with
// scaledSleepingHitsOf() this splits scaledTotalHitsOf() without overlap: 10 active and 4 sleeping
// hits at factor 1 give 14 and 0 for such a category, 10 and 4 for another.
double HitCounts::scaledActiveHitsOf(CategoryRef k, const HitCountsScaling &scaling) const
{
    double hits
        = double(mActiveSelfAndChildHits.value(k)) * scaling.activeFactor(k);
    if (includesSleeping(k))
        hits += double(mSleepingSelfAndChildHits.value(k)) * scaling.sleepingFactor(k);
    return hits;
}

double HitCounts::scaledSleepingHitsOf(CategoryRef k, const HitCountsScaling &scaling) const
{
    if (includesSleeping(k))
        return 0;
    return double(mSleepingSelfAndChildHits.value(k)) * scaling.sleepingFactor(k);
}

double HitCounts::scaledTotalHitsOf(CategoryRef k, const HitCountsScaling &scaling) const
{
    return double(mActiveSelfAndChildHits.value(k)) * scaling.activeFactor(k)
        + double(mSleepingSelfAndChildHits.value(k)) * scaling.sleepingFactor(k);
}

// Merges o completely into h, its self hits becoming self hits of h's category. If h is of
// category A with 2 self hits and A 2, and o of category B with 3 self hits and B 5, h ends with 5
// self hits, A 5 and B 2.
void HitCounts::addAllHits(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    // Read what is needed of o first: h and o may be one object.
    const qint64 active = o.activeSelfHits;
    const qint64 sleeping = o.sleepingSelfHits;
    const CategoryRef from = o.category;
    h.setCategoryIfNull(c);
    h.activeSelfHits += active;
    h.sleepingSelfHits += sleeping;
    h.addTables(o);
    // Must come after addTables(): only then do h's tables hold o's self hits under from, ready to
    // be moved.
    h.mActiveSelfAndChildHits.transfer(from, h.category, active);
    h.mSleepingSelfAndChildHits.transfer(from, h.category, sleeping);
}

// Drops o's breakdown by category: the sum of each table goes to c. The self counts grow too, but
// their table share lies under c even if h has another category. assignCategorisedHitsFromChild()
// can spread the hits over their categories again.
void HitCounts::addAllHitsAsUncategorised(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const qint64 active = o.mActiveSelfAndChildHits.sum();
    const qint64 sleeping = o.mSleepingSelfAndChildHits.sum();
    const qint64 activeSelf = o.activeSelfHits;
    const qint64 sleepingSelf = o.sleepingSelfHits;
    h.setCategoryIfNull(c);
    h.mActiveSelfAndChildHits.add(c, active);
    h.mSleepingSelfAndChildHits.add(c, sleeping);
    h.activeSelfHits += activeSelf;
    h.sleepingSelfHits += sleepingSelf;
}

// As addAllHitsAsUncategorised(), but o's self hits count only as part of the sums; h's self
// counts do not change.
void HitCounts::addHitsAsUncategorisedChildHits(HitCounts &h, const HitCounts &o,
                                                const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const qint64 active = o.mActiveSelfAndChildHits.sum();
    const qint64 sleeping = o.mSleepingSelfAndChildHits.sum();
    h.setCategoryIfNull(c);
    h.mActiveSelfAndChildHits.add(c, active);
    h.mSleepingSelfAndChildHits.add(c, sleeping);
}

// Leaves o's child hits out. The self hits are entered under h's category, not o's, so that h's
// entry still covers its self count.
void HitCounts::addSelfHits(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const qint64 active = o.activeSelfHits;
    const qint64 sleeping = o.sleepingSelfHits;
    h.setCategoryIfNull(c);
    h.activeSelfHits += active;
    h.sleepingSelfHits += sleeping;
    h.mActiveSelfAndChildHits.add(h.category, active);
    h.mSleepingSelfAndChildHits.add(h.category, sleeping);
}

// Expects h's tables to contain o's self hits already, under o's category, for instance from
// addHitsAsChildHits(). The hits are only reclassified: the self counts grow, while the tables
// shift the same number between categories and get nothing added.
void HitCounts::moveChildHitsToSelfHits(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const qint64 active = o.activeSelfHits;
    const qint64 sleeping = o.sleepingSelfHits;
    const CategoryRef from = o.category;
    h.setCategoryIfNull(c);
    h.activeSelfHits += active;
    h.sleepingSelfHits += sleeping;
    h.mActiveSelfAndChildHits.transfer(from, h.category, active);
    h.mSleepingSelfAndChildHits.transfer(from, h.category, sleeping);
}

// The entries of o keep their categories, and its self hits become child hits of h because h's
// self counts are left alone.
void HitCounts::addHitsAsChildHits(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    h.setCategoryIfNull(c);
    h.addTables(o);
}

// Normally enters o's self hits alone, under o's own category. The category is read first because
// setting h's category would change it if both were one object.
void HitCounts::addSelfHitsAsChildHits(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const CategoryRef from = o.category;
    const qint64 active = o.activeSelfHits;
    const qint64 sleeping = o.sleepingSelfHits;
    // For such a category the child time belongs to the node itself, so the whole tables are
    // passed on instead of the self counts.
    const bool wholeTables = !from.isNull() && from->treatChildTimeAsSelfInLibraryPSV();
    h.setCategoryIfNull(c);
    if (wholeTables) {
        h.addTables(o);
    } else {
        h.mActiveSelfAndChildHits.add(from, active);
        h.mSleepingSelfAndChildHits.add(from, sleeping);
    }
}

// Unlike addSelfHits(), the table entry goes to c even when h already has another category.
void HitCounts::addSelfHitsAsUncategorised(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const qint64 active = o.activeSelfHits;
    const qint64 sleeping = o.sleepingSelfHits;
    h.setCategoryIfNull(c);
    h.activeSelfHits += active;
    h.sleepingSelfHits += sleeping;
    h.mActiveSelfAndChildHits.add(c, active);
    h.mSleepingSelfAndChildHits.add(c, sleeping);
}

// Reverses the lumping of a child's hits under c, which must have happened before. With h holding
// c 10 and the child A 4 and c 6, h ends with A 4 and c 6. Self counts and h's category stay
// untouched.
void HitCounts::assignCategorisedHitsFromChild(HitCounts &h, const HitCounts &child,
                                               const CategoryRef &c)
{
    // A copy when h is the child itself: the walk must not see its own moves.
    const HitCounts source = &h == &child ? child : HitCounts();
    // Both choices are constant objects, so the reference binds directly and the usual case costs
    // no copy.
    const HitCounts &from = &h == &child ? source : child;
    const CategoryRef uncategorised = c;
    for (const auto &entry : from.mActiveSelfAndChildHits) {
        if (entry.category != uncategorised)
            h.mActiveSelfAndChildHits.transfer(uncategorised, entry.category, entry.value);
    }
    for (const auto &entry : from.mSleepingSelfAndChildHits) {
        if (entry.category != uncategorised)
            h.mSleepingSelfAndChildHits.transfer(uncategorised, entry.category, entry.value);
    }
}

// Takes over the tables alone and replaces any category h had; the self counts do not change.
void HitCounts::addHitsToArtificalNode(HitCounts &h, const HitCounts &o, const CategoryRef &c)
{
    if (o.isEmpty())
        return;
    const CategoryRef to = c;
    h.addTables(o);
    h.category = to;
}

// The counterpart of addHitsToArtificalNode(): o's hits should have been added before, and the
// self counts are again left alone.
void HitCounts::subtractHitsForArtificalNode(HitCounts &h, const HitCounts &o)
{
    if (o.isEmpty())
        return;
    h.mActiveSelfAndChildHits.subtractTable(o.mActiveSelfAndChildHits);
    h.mSleepingSelfAndChildHits.subtractTable(o.mSleepingSelfAndChildHits);
    // With no hits left the category is cleared, so that a later addition can set a new one.
    if (h.mActiveSelfAndChildHits.sum() + h.mSleepingSelfAndChildHits.sum() == 0)
        h.category = CategoryRef();
}

double HitCounts::totalScaledHits(const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = 0;
    for (const auto &entry : h.mActiveSelfAndChildHits)
        total += scaling.activeFactor(entry.category) * double(entry.value);
    for (const auto &entry : h.mSleepingSelfAndChildHits)
        total += scaling.sleepingFactor(entry.category) * double(entry.value);
    return total;
}

// Together with totalScaledSleepingHits() this divides totalScaledHits() into two parts: each
// sleeping entry counts in exactly one of them, depending on whether its category includes
// sleeping hits.
double HitCounts::totalScaledActiveHits(const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = 0;
    for (const auto &entry : h.mActiveSelfAndChildHits)
        total += scaling.activeFactor(entry.category) * double(entry.value);
    for (const auto &entry : h.mSleepingSelfAndChildHits) {
        if (includesSleeping(entry.category))
            total += scaling.sleepingFactor(entry.category) * double(entry.value);
    }
    return total;
}

double HitCounts::totalScaledSleepingHits(const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = 0;
    for (const auto &entry : h.mSleepingSelfAndChildHits) {
        if (!includesSleeping(entry.category))
            total += scaling.sleepingFactor(entry.category) * double(entry.value);
    }
    return total;
}

// Child hits are found by taking the self hits out of the entry of h's own category. With 3 self
// hits and active entries A 10 and B 5 in a node of category A, factors of 1 give 7 + 5 = 12. The
// caller has to make sure that the category does not treat child time as self; it is not tested
// here.
double HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(
    const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = 0;
    for (const auto &entry : h.mActiveSelfAndChildHits) {
        const qint64 n = entry.category == h.category ? entry.value - h.activeSelfHits : entry.value;
        total += scaling.activeFactor(entry.category) * double(n);
    }
    for (const auto &entry : h.mSleepingSelfAndChildHits) {
        if (!includesSleeping(entry.category))
            continue;
        const qint64 n
            = entry.category == h.category ? entry.value - h.sleepingSelfHits : entry.value;
        total += scaling.sleepingFactor(entry.category) * double(n);
    }
    return total;
}

// The sleeping remainder of the same split: categories that include sleeping hits are skipped, as
// the active version has counted them.
double HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(
    const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = 0;
    for (const auto &entry : h.mSleepingSelfAndChildHits) {
        if (includesSleeping(entry.category))
            continue;
        const qint64 n
            = entry.category == h.category ? entry.value - h.sleepingSelfHits : entry.value;
        total += scaling.sleepingFactor(entry.category) * double(n);
    }
    return total;
}

// Reads the self counts, not the tables, so it scales by the factor of h's category alone.
double HitCounts::totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf(
    const HitCounts &h, const HitCountsScaling &scaling)
{
    double total = scaling.activeFactor(h.category) * double(h.activeSelfHits);
    if (includesSleeping(h.category))
        total += scaling.sleepingFactor(h.category) * double(h.sleepingSelfHits);
    return total;
}

double HitCounts::totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf(
    const HitCounts &h, const HitCountsScaling &scaling)
{
    if (includesSleeping(h.category))
        return 0;
    return scaling.sleepingFactor(h.category) * double(h.sleepingSelfHits);
}

// Starts as the identity, with an explicit 1.0 for each category. Only the phylum's address is
// kept, so the phylum must outlive the scaling.
HitCountsScaling::HitCountsScaling(const CategoryPhylum &phylum, qint64 maxHits)
    : maxHits(maxHits)
    , mPhylum(&phylum)
{
    for (CategoryRef category : phylum.categories()) {
        activeHitsScaleFactor.set(category, 1.0);
        sleepingHitScaleFactor.set(category, 1.0);
    }
}

// Without a phylum there is nothing to compare, and the scaling counts as identity; tableIsZero()
// answers false in that case.
bool HitCountsScaling::tableIsIdentity(const CategoryTable<double> &table) const
{
    if (!mPhylum)
        return true;
    for (CategoryRef category : mPhylum->categories()) {
        if (!qFuzzyCompare(table.value(category), 1.0))
            return false;
    }
    return true;
}

bool HitCountsScaling::tableIsZero(const CategoryTable<double> &table) const
{
    if (!mPhylum)
        return false;
    for (CategoryRef category : mPhylum->categories()) {
        // qFuzzyCompare() works relative to the smaller operand, so against 0 it would accept only
        // an exact 0. Shifting both sides by 1 also accepts a tiny rounding residue such as 1e-13.
        if (!qFuzzyCompare(1.0 + table.value(category), 1.0))
            return false;
    }
    return true;
}

bool HitCountsScaling::isIdentity() const
{
    return tableIsIdentity(activeHitsScaleFactor) && tableIsIdentity(sleepingHitScaleFactor);
}

bool HitCountsScaling::isIdentityForActiveHits() const
{
    return tableIsIdentity(activeHitsScaleFactor);
}

bool HitCountsScaling::isIdentityForSleepingHits() const
{
    return tableIsIdentity(sleepingHitScaleFactor);
}

bool HitCountsScaling::isZeroForActiveHits() const
{
    return tableIsZero(activeHitsScaleFactor);
}

bool HitCountsScaling::isZeroForSleepingHits() const
{
    return tableIsZero(sleepingHitScaleFactor);
}

// Factors are summed, not averaged: adding two identity scalings gives 2.0 for each category, and
// isIdentity() is then false. The rescaling mark, once set, stays set.
HitCountsScaling &HitCountsScaling::operator+=(const HitCountsScaling &other)
{
    maxHits += other.maxHits;
    activeHitsScaleFactor.addTable(other.activeHitsScaleFactor);
    sleepingHitScaleFactor.addTable(other.sleepingHitScaleFactor);
    if (other.rescaling)
        rescaling = true;
    return *this;
}

QString HitCountsScaling::toString() const
{
    QString text;
    QTextStream out(&text);
    out << "HitCountsScaling(maxHits=" << maxHits << ", rescaling=" << (rescaling ? 1 : 0)
        << ", activeHitsScaleFactor={";
    // Without a phylum the tables' own entries are all there is to show.
    auto write = [&](const CategoryTable<double> &table) {
        bool first = true;
        auto item = [&](CategoryRef category, double value) {
            if (!first)
                out << ", ";
            first = false;
            out << category.debugString() << '=' << value;
        };
        if (mPhylum) {
            for (CategoryRef category : mPhylum->categories())
                item(category, table.value(category));
        } else {
            for (const auto &entry : table)
                item(entry.category, entry.value);
        }
    };
    write(activeHitsScaleFactor);
    out << "}, sleepingHitScaleFactor={";
    write(sleepingHitScaleFactor);
    out << "})";
    out.flush();
    return text;
}
