/*
 * Reduces per-sample category hits to the figures, order and tool tip text of a glyph. Each record
 * carries its hits and a capacity; merge() combines records of the same sample, and
 * TimeGlyphData::operator+= applies it across two sparse arrays and to the totals kept beside
 * them. Shares of capacity and tool tips read only those totals, so code that writes samples has
 * to keep the totals in step. A column layout of the samples is cached in mColumns and is current
 * only while its stamp equals the array's content stamp.
 */
#include "profiler/glyphs/timeglyphdata.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/timeglyphcolumns.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// One source for the whole process, created empty on first use; isInsignificant() takes an empty
// one as a threshold of 0.
std::function<double()> &thresholdSource()
{
    static std::function<double()> source;
    return source;
}

// Records held, set or not: what a walk over the array reads.
size_t recordCount(const SparseArray<TimeGlyphHitCounts> &samples)
{
    size_t count = 0;
    for (const auto &run : samples.runs())
        count += run.elements.size();
    return count;
}

QString timeWord(const LUMNomenclature *nomenclature)
{
    return nomenclature ? nomenclature->timeRange(false)
                        : QCoreApplication::translate("TimeGlyphData", "time");
}

} // namespace

// Adds negative values too, unlike percentageUtilisation(), which skips them.
float TimeGlyphHitCounts::totalHits() const
{
    float total = 0;
    for (auto it = hits.constBegin(); it != hits.constEnd(); ++it)
        total += it.value();
    return total;
}

// Capacities add up here, where merge() keeps the larger: 4 hits of 8 plus 6 of 8 gives 10 of 16.
// The other record's hits are added even when it is unset, but only a set one makes this record
// set.
TimeGlyphHitCounts &TimeGlyphHitCounts::operator+=(const TimeGlyphHitCounts &other)
{
    hits.addFrom(other.hits);
    maxHits += other.maxHits;
    rescaled = rescaled || other.rescaled;
    if (!other.unset)
        unset = false;
    return *this;
}

// With 3 hits of 4 here and 2 of 4 in the other, the capacity stays 4 while the hits reach 5, so
// the capacity is raised to 5 and the record marked rescaled. An unset other record changes
// nothing.
void TimeGlyphHitCounts::merge(const TimeGlyphHitCounts &other)
{
    if (other.unset)
        return;
    // Taken before the assignment below overwrites them: an unset record may already carry a
    // capacity or a flag, and both still count in the result.
    const float ownMax = maxHits;
    const bool ownRescaled = rescaled;
    if (unset) {
        *this = other;
    } else {
        hits.addFrom(other.hits);
    }
    maxHits = std::max(ownMax, other.maxHits);
    rescaled = ownRescaled || other.rescaled;
    const float total = totalHits();
    // Keeps the hits from exceeding the capacity after a merge. A total equal to the capacity
    // still fits and sets no flag.
    if (maxHits < total) {
        maxHits = total;
        rescaled = true;
    }
}

// A tolerant comparison: the set state and the number of categories must match, and each
// category's hits may differ by less than 0.1. Differences in capacity or in the rescaled flag are
// not looked at.
bool TimeGlyphHitCounts::isProbablyEqual(const TimeGlyphHitCounts &other) const
{
    if (unset != other.unset || hits.size() != other.hits.size())
        return false;
    // From this size on, of either capacity or of both totals together, the values are no longer
    // compared and the records pass as equal.
    if (maxHits >= 999999 || other.maxHits >= 999999)
        return true;
    if (totalHits() + other.totalHits() >= 999999)
        return true;
    for (auto it = hits.constBegin(); it != hits.constEnd(); ++it) {
        // A category the other record lacks counts as 0 there, so equal sizes with different
        // categories can still pass when the values are below 0.1.
        if (std::fabs(it.value() - other.hits.value(it.key(), 0.0f)) >= 0.1f)
            return false;
    }
    return true;
}

QString TimeGlyphHitCounts::toString() const
{
    QString text = QStringLiteral("rescaled=") + (rescaled ? QStringLiteral("true")
                                                           : QStringLiteral("false"));
    for (auto it = hits.constBegin(); it != hits.constEnd(); ++it) {
        text += QStringLiteral(", ") + it.key().debugString() + QLatin1Char('=')
            + QString::number(double(it.value()), 'g', 6);
    }
    return text;
}

void TimeGlyphHitCounts::setScaledCombinedHits(const HitCounts &counts,
                                               const HitCountsScaling &scaling,
                                               CategoryRef sleeping)
{
    constexpr int room = 32;
    // Room kept by the thread, written only by the read-out: a glyph makes
    // a record per sample, and clearing fresh arrays cost as much as the rest.
    thread_local CategoryRef categories[room];
    thread_local TimeGlyphCategoryHits::Entry sorted[room];
    float values[room];
    const int count = counts.scaledCombinedHitsForDisplay(scaling, sleeping, categories, values,
                                                          room);
    // A negative count means the arrays are not to be read; the overload that returns the hits
    // itself takes over.
    if (count < 0) {
        hits = counts.scaledCombinedHitsForDisplay(scaling, sleeping);
        return;
    }
    // In the map's order: a handful, sorted by insertion.
    for (int i = 0; i < count; ++i) {
        // Larger entries move up one place until the new one fits. Categories ordered 3, 1, 2
        // become 3, then 1 3, then 1 2 3. assignAscending() is given the entries in this order.
        int at = i;
        while (at > 0 && categories[i] < sorted[at - 1].category) {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = TimeGlyphCategoryHits::Entry {categories[i], values[i]};
    }
    hits.assignAscending(sorted, count);
}

TimeGlyphData::~TimeGlyphData() = default;

void TimeGlyphData::setInsignificantNodeThresholdSource(std::function<double()> source)
{
    thresholdSource() = std::move(source);
}

QString TimeGlyphData::detailsString(bool, int, int, const TimeGlyphData *, int, int) const
{
    return QString();
}

// Any one of the three is enough: a glyph with samples but no capacity counts as empty too, so
// operator+= replaces it when it is the target and ignores it when it is the addend.
bool TimeGlyphData::isEmpty() const
{
    return maximumPotentialHits == 0 || totals.unset || samples.size() == 0;
}

float TimeGlyphData::percentageUtilisation() const
{
    if (isEmpty())
        return 0;
    float hits = 0;
    for (auto it = totals.hits.constBegin(); it != totals.hits.constEnd(); ++it) {
        if (it.value() > 0)
            hits += it.value();
    }
    // 30 hits of a capacity of 120 give 25. A capacity of 0 has returned above, so the lower bound
    // of 1 acts only on a negative one.
    return hits * 100.0f / std::max(float(maximumPotentialHits), 1.0f);
}

namespace {

thread_local bool layoutDeferred = false;

} // namespace

// Remembers the flag as found, so that scopes nest: the end of an inner one leaves deferral on for
// the outer one. They have to end on the thread they began on, in reverse order.
TimeGlyphData::DeferredLayout::DeferredLayout()
    : mWasActive(layoutDeferred)
{
    layoutDeferred = true;
}

TimeGlyphData::DeferredLayout::~DeferredLayout()
{
    layoutDeferred = mWasActive;
}

bool TimeGlyphData::DeferredLayout::active()
{
    return layoutDeferred;
}

// Tries the cheap ways first: the layout kept, then that layout patched, and only then a full
// build.
std::shared_ptr<const TimeGlyphColumns> TimeGlyphData::columns() const
{
    std::shared_ptr<const TimeGlyphColumns> columns = patchedColumns();
    if (!columns || columns->stamp() != samples.contentStamp()) {
        columns = TimeGlyphColumns::build(samples);
        // Stored even when it is not usable, so that further calls on unchanged samples find the
        // matching stamp and return null without another build.
        std::atomic_store(&mColumns, columns);
    }
    return columns->usable() ? columns : nullptr;
}

std::shared_ptr<const TimeGlyphColumns> TimeGlyphData::columnsIfMade() const
{
    std::shared_ptr<const TimeGlyphColumns> columns = patchedColumns();
    if (!columns || !columns->usable() || columns->stamp() != samples.contentStamp())
        return nullptr;
    return columns;
}

// May return a layout that is out of date, when patching was not possible, or null when there is
// none yet. Callers therefore compare the stamp themselves before using it.
std::shared_ptr<const TimeGlyphColumns> TimeGlyphData::patchedColumns() const
{
    std::shared_ptr<const TimeGlyphColumns> columns = std::atomic_load(&mColumns);
    if (columns && columns->stamp() != samples.contentStamp()) {
        // Samples written since at a few places only (touched up after the
        // fill): their rows stand in for the earlier ones, rather than all
        // of them laid out afresh while the user waits.
        if (auto patched = TimeGlyphColumns::patched(columns, samples)) {
            columns = std::move(patched);
            std::atomic_store(&mColumns, columns);
        }
    }
    return columns;
}

// Looks only at what is stored and never patches, so operator+= can ask without causing work.
bool TimeGlyphData::hasCurrentColumns() const
{
    std::shared_ptr<const TimeGlyphColumns> columns = std::atomic_load(&mColumns);
    return columns && columns->usable() && columns->stamp() == samples.contentStamp();
}

int TimeGlyphData::numRescaledSamples() const
{
    // Does not force a layout: without one at hand the records are walked, counting those that are
    // rescaled and have a total above 0.
    if (const auto laidOut = columnsIfMade())
        return laidOut->rescaledSamplesWithHits();
    int count = 0;
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        if (it->rescaled && it->totalHits() > 0)
            ++count;
    }
    return count;
}

bool TimeGlyphData::isInsignificant() const
{
    // The order of the tests matters: unset totals are insignificant whatever the capacity, while
    // set totals without a capacity are kept, which also avoids a division by zero. With a
    // threshold of 0.01, 5 hits of 1000 (0.005) are insignificant.
    if (totals.unset)
        return true;
    if (maximumPotentialHits == 0)
        return false;
    const auto &source = thresholdSource();
    const double threshold = source ? source() : 0.0;
    return double(totals.totalHits()) / double(maximumPotentialHits) < threshold;
}

// Orders by share of capacity: 60 of 200 (0.3) comes before 50 of 100 (0.5). Equal capacities, two
// zeros included, need no division and compare the hits directly. When just one capacity is 0,
// neither glyph is less than the other.
bool TimeGlyphData::operator<(const TimeGlyphData &other) const
{
    if (maximumPotentialHits == other.maximumPotentialHits)
        return totals.totalHits() < other.totals.totalHits();
    if (maximumPotentialHits == 0 || other.maximumPotentialHits == 0)
        return false;
    return double(totals.totalHits()) / double(maximumPotentialHits)
        < double(other.totals.totalHits()) / double(other.maximumPotentialHits);
}

TimeGlyphData &TimeGlyphData::operator+=(const TimeGlyphData &other)
{
    // Adding a glyph to itself goes through a clone, so that the fold does not read the array it
    // is writing. The clone belongs to this function and is deleted here.
    if (&other == this) {
        const TimeGlyphData *copy = other.clone();
        *this += *copy;
        delete copy;
        return *this;
    }
    // An empty target becomes the other glyph, capacity included. In the remaining case the
    // target's maximumPotentialHits stays as it is.
    if (isEmpty()) {
        maximumPotentialHits = other.maximumPotentialHits;
        totals = other.totals;
        samples = other.samples;
        // The copy keeps the samples' stamp, and so the layout made of them.
        std::atomic_store(&mColumns, std::atomic_load(&other.mColumns));
        return *this;
    }
    if (other.isEmpty())
        return *this;
    totals.merge(other.totals);
    // A glyph laid out already is laid out again here, on the thread that
    // adds to it, rather than by the first paint or text that finds its
    // layout gone (on the GUI thread, with the user waiting): when the
    // addition is not small beside it, so that laying it out costs about
    // what folding the records does. A sum of many small glyphs (a folded
    // block) is laid out once, when it is first used.
    const bool layOut = !DeferredLayout::active() && hasCurrentColumns()
        && 4 * recordCount(other.samples) >= recordCount(samples);
    // One walk over both run lists: a folded block adds up thousands of
    // glyphs, and a search per record would dominate.
    samples.foldFrom(other.samples, [](TimeGlyphHitCounts &into, const TimeGlyphHitCounts &from) {
        // Runs where both arrays have a record for a sample, with the same capacity rule as for
        // the totals.
        into.merge(from);
    });
    // Decided before the fold, since writing the samples makes the kept layout out of date. Beside
    // 1000 records here, an addition of 250 is large enough and one of 249 is not.
    if (layOut)
        std::atomic_store(&mColumns, TimeGlyphColumns::build(samples));
    return *this;
}

QString TimeGlyphData::getToolTipTotalTimeLine(float hits, int msPerSample,
                                               TimeDisplayMode::Enum mode, const QString &format,
                                               const QString &colour) const
{
    // Written as a negation so that NaN gives no line either.
    if (!(hits > 0))
        return QString();
    const TimeDisplayMode::Enum other
        = mode == TimeDisplayMode::Percentage ? TimeDisplayMode::Auto : TimeDisplayMode::Percentage;
    QString first = HtmlUtil::strong(formatValueForDisplayMode(
        msPerSample, mode, 2, double(hits), double(maximumPotentialHits)));
    QString second = HtmlUtil::strong(formatValueForDisplayMode(
        msPerSample, other, 2, double(hits), double(maximumPotentialHits)));
    if (!colour.isEmpty()) {
        first = QStringLiteral("<font color=%1>%2</font>").arg(colour, first);
        second = QStringLiteral("<font color=%1>%2</font>").arg(colour, second);
    }
    // Both values go in with a single arg() call, which fills the two lowest placeholders left in
    // the format, so a percent sign within a value is not taken for a placeholder.
    return HtmlUtil::nowrap(format.arg(first, second)) + HtmlUtil::BR;
}

// The first category of a family brings a line for the family's sum. With hits of 3 and 2 in two
// members, that line shows 5 and each member then gets an indented line. familiesShown carries
// this between calls, so one set has to serve a whole tool tip.
QStringList TimeGlyphData::getToolTipLinesForCategory(const CategoryRef &category,
                                                      QSet<CategoryFamilyRef> &familiesShown,
                                                      const LUMNomenclature *nomenclature,
                                                      int msPerSample,
                                                      TimeDisplayMode::Enum mode) const
{
    QStringList lines;
    const QString word = timeWord(nomenclature);
    QString indent;
    const TimeGlyphDataCategoryInfo *info = categoryInfo();
    const QString colour = info ? info->htmlColourForCategoryId(category) : QString();
    if (!category.isNull() && !category->family().isNull()) {
        const CategoryFamilyRef family = category->family();
        if (!familiesShown.contains(family)) {
            double sum = 0;
            int active = 0;
            for (auto it = family->constBegin(); it != family->constEnd(); ++it) {
                const float value = totals.hits.value(*it, 0.0f);
                sum += double(value);
                if (value > 0)
                    ++active;
            }
            // With a single active member the family line would repeat that member's, so one line
            // under the category's own description does for both.
            const bool members = active >= 2;
            const QString description
                = members ? family->htmlDescription() : category.htmlDescription();
            // This arg() call fills %1 and %2; %3 and %4 remain for the two values that
            // getToolTipTotalTimeLine() puts in.
            const QString format = QCoreApplication::translate("TimeGlyphData",
                                                               "%3 of the %1 (%4) was %2")
                                       .arg(word, description);
            lines.append(getToolTipTotalTimeLine(float(sum), msPerSample, mode, format, colour));
            familiesShown.insert(family);
            if (!members)
                return lines;
        }
        indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    }
    // Here indent, word and description take %1 to %3, leaving %4 and %5 for the values.
    const QString format
        = QCoreApplication::translate("TimeGlyphData", "%1%4 of the %2 (%5) was %3")
              .arg(indent, word, category.htmlDescription());
    lines.append(getToolTipTotalTimeLine(totals.hits.value(category, 0.0f), msPerSample, mode,
                                         format, colour));
    return lines;
}

QString TimeGlyphData::getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                                  TimeDisplayMode::Enum mode, ToolTipSource) const
{
    QStringList lines;
    QSet<CategoryFamilyRef> familiesShown;
    for (const CategoryRef &category : categories().toolTipOrder()) {
        if (category.isNull()) {
            // A null category in the order is a separator. Several in a row, as when the
            // categories between them have no hits, give one break only.
            if (lines.isEmpty() || lines.last() != HtmlUtil::BR)
                lines.append(HtmlUtil::BR);
            continue;
        }
        if (totals.hits.value(category, 0.0f) > 0)
            lines += getToolTipLinesForCategory(category, familiesShown, nomenclature,
                                                msPerSample, mode);
    }
    // Every category line ends in a break of its own, so a separator after
    // the last line would leave one behind if only one break were cut.
    static const QRegularExpression trailingBreaks(QStringLiteral("(<br/>)+$"));
    return lines.join(QString()).remove(trailingBreaks);
}

QDebug operator<<(QDebug debug, const TimeGlyphData &data)
{
    // Puts the caller's stream settings back on return, as nospace() would otherwise stay in
    // force.
    QDebugStateSaver saver(debug);
    debug.nospace() << "TimeGlyphData(" << data.totals.totalHits() << "/"
                    << data.maximumPotentialHits << ") ";
    return debug;
}
