/*
 * Turns hits counted per region into time glyph records and into the HTML texts that describe
 * them. setHits makes the record of one sample, and addHits adds the same values to running totals
 * without building a record, so a change to one has to be matched in the other. detailsString
 * lists the share of each region over a range of samples; getToolTip puts a total line before the
 * base class's text and a note on rescaling after it. A glyph without a phylum answers with an
 * empty set of categories and no details.
 */
#include "profiler/glyphs/regionstimeglyphdata.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// The variable exists for its initialiser, which registers the type under its name during static
// initialisation.
const int metaTypeId = qRegisterMetaType<RegionsTimeGlyphData>("RegionsTimeGlyphData");

// The context has to equal the one in the QT_TRANSLATE_NOOP entries below, or their translations
// would not be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("RegionsTimeGlyphData", text);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// What a glyph without a phylum answers for its categories: none.
const CategoryPhylum &noCategories()
{
    // Built on the first call and kept for the rest of the program, so categories() can return a
    // reference to it.
    static const CategoryPhylum none({}, {});
    return none;
}

bool hasCategorisedHits(const CategoryTable<qint64> &table)
{
    // Null stands for uncategorised hits, so 12 hits under null and 0 under a region give false.
    for (const auto &entry : table) {
        if (!entry.category.isNull() && entry.value > 0)
            return true;
    }
    return false;
}

// getToolTip indexes this table with its ToolTipSource, so the entries have to follow the enum's
// order from Line to Program.
const char *const totalLineFormats[] = {
    QT_TRANSLATE_NOOP("RegionsTimeGlyphData",
                      "%2 of %1 (%3) in a selected region when this line was sampled"),
    QT_TRANSLATE_NOOP("RegionsTimeGlyphData",
                      "%2 of %1 (%3) in a selected region when this block was sampled"),
    QT_TRANSLATE_NOOP("RegionsTimeGlyphData",
                      "%2 of %1 (%3) in a selected region when this function was sampled"),
    QT_TRANSLATE_NOOP("RegionsTimeGlyphData",
                      "%2 of %1 (%3) in a selected region when this program was sampled"),
};

} // namespace

RegionsTimeGlyphData::RegionsTimeGlyphData(QSharedPointer<RegionsCategoryPhylum> categories)
    : mCategories(std::move(categories))
{
}

RegionsTimeGlyphData::~RegionsTimeGlyphData() = default;

const TimeGlyphDataCategoryInfo *RegionsTimeGlyphData::categoryInfo() const
{
    // Null for a glyph without a phylum; detailsString returns before it would dereference that.
    return mCategories ? mCategories->timeGlyphCategoryInfo() : nullptr;
}

TimeGlyphData *RegionsTimeGlyphData::clone() const
{
    // The caller owns the copy, which shares the phylum with this glyph.
    return new RegionsTimeGlyphData(*this);
}

const CategoryPhylum &RegionsTimeGlyphData::categories() const
{
    if (mCategories)
        return *mCategories;
    return noCategories();
}

RegionsTimeGlyphData::operator QVariant() const
{
    return QVariant::fromValue(*this);
}

RegionsTimeGlyphData RegionsTimeGlyphData::fromVariant(const QVariant &variant)
{
    const int type = qMetaTypeId<RegionsTimeGlyphData>();
    if (variant.userType() == type)
        return *static_cast<const RegionsTimeGlyphData *>(variant.constData());
    if (variant.canConvert(type)) {
        // convert changes the variant it is called on, so it works on a copy. A variant of another
        // type that cannot be converted ends as a default glyph without a phylum.
        QVariant converted = variant;
        if (converted.convert(type))
            return *static_cast<const RegionsTimeGlyphData *>(converted.constData());
    }
    return RegionsTimeGlyphData();
}

void RegionsTimeGlyphData::setHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                                   const HitCountsScaling &scaling)
{
    // A sample with no hits in a region stays unset even if it holds uncategorised ones, and so
    // does a sample whose scaling has no capacity.
    if ((!hasCategorisedHits(hits.mActiveSelfAndChildHits)
         && !hasCategorisedHits(hits.mSleepingSelfAndChildHits))
        || scaling.maxHits == 0) {
        // The whole record is overwritten, so nothing is left of what the caller's slot held
        // before.
        out = TimeGlyphHitCounts();
        return;
    }
    out.setScaledCombinedHits(hits, scaling, CategoryRef());
    out.maxHits = float(scaling.maxHits);
    out.rescaled = scaling.rescaling;
    out.unset = false;
}

void RegionsTimeGlyphData::addHits(TimeGlyphHitCounts &totals, const HitCounts &hits,
                                   const HitCountsScaling &scaling)
{
    // This has to stay the same test as in setHits, or the totals would take in capacity from
    // samples the glyph leaves unset.
    if ((!hasCategorisedHits(hits.mActiveSelfAndChildHits)
         && !hasCategorisedHits(hits.mSleepingSelfAndChildHits))
        || scaling.maxHits == 0) {
        return;
    }
    // The record's hits in a small table rather than a map: each value is
    // made as the record's, then added once, as += adds the record's. A
    // region's records hold a category or two, and the table is cleared on
    // every call, so it is kept small; fuller records are made as records.
    constexpr int room = 8;
    CategoryRef categories[room];
    float values[room];
    const int count
        = hits.scaledCombinedHitsForDisplay(scaling, CategoryRef(), categories, values, room);
    // A negative count means the categories did not fit the 8 places. The record is then built by
    // setHits and added whole, so no value is lost or added twice.
    if (count < 0) {
        TimeGlyphHitCounts record;
        setHits(record, hits, scaling);
        totals += record;
        return;
    }
    for (int i = 0; i < count; ++i)
        totals.hits[categories[i]] += values[i];
    totals.maxHits += float(scaling.maxHits);
    // One rescaled sample is enough to mark the totals as rescaled, and later samples do not take
    // the mark back.
    totals.rescaled = totals.rescaled || scaling.rescaling;
    totals.unset = false;
}

RegionsTimeGlyphData &RegionsTimeGlyphData::operator+=(const RegionsTimeGlyphData &other)
{
    // Lets a default-constructed glyph start a sum: it adopts the first phylum it meets. A glyph
    // that already has one keeps it, even if the other's differs.
    if (!mCategories)
        mCategories = other.mCategories;
    TimeGlyphData::operator+=(other);
    return *this;
}

QString RegionsTimeGlyphData::detailsString(bool tableForm, int firstSample, int lastSample,
                                            const TimeGlyphData *, int, int) const
{
    if (!mCategories)
        return QString();
    // A negative last sample means up to the end: with 100 samples, -1 becomes 99.
    if (lastSample < 0)
        lastSample = numSamples() - 1;
    TimeGlyphDelegateHitsAccumulator hits;
    float total = 0;
    hits.populate(*this, firstSample, lastSample, &total);
    // Written this way round the test also turns away NaN, and every division by total below is
    // reached only with a positive value.
    if (!(total > 0))
        return QString();

    const TimeGlyphDataCategoryInfo &info = *categoryInfo();
    QStringList items;
    QSet<CategoryFamilyRef> familiesListed;
    for (const CategoryRef &category : mCategories->toolTipOrder()) {
        // The filter uses the totals of the whole glyph, while the value below comes from the
        // chosen range. A region with hits only outside the range is thus listed with 0.0.
        if (category.isNull() || !(totals.hits.value(category, 0.0f) > 0.0f))
            continue;
        QString label;
        double value = 0;
        const CategoryFamilyRef family = category->family();
        if (!family.isNull()) {
            // The first category met lists its whole family, so the others are skipped; 30 and 20
            // hits in one family out of 200 make a single entry of 25.0. RegionsCategoryPhylum
            // creates no families, so its regions take the other branch.
            if (familiesListed.contains(family))
                continue;
            label = family->htmlTextLabel();
            double sum = 0;
            for (auto it = family->constBegin(); it != family->constEnd(); ++it)
                sum += double(hits.allAccumulatedHitsFromCategory(*it));
            value = sum * 100 / double(total);
            familiesListed.insert(family);
        } else {
            // A region's label is the label as written, not rich text.
            label = HtmlUtil::h(category.htmlTextLabel(), false);
            value = double(hits.allAccumulatedHitsFromCategory(category)) * 100.0 / double(total);
        }
        // A family's entry takes the colour of whichever of its categories comes first in the tool
        // tip order.
        const QString colour = info.htmlColourForCategoryId(category);
        const QString number = HtmlUtil::strong(oneDecimal(value));
        // The three values go into one arg call, which fills all the places in a single pass. With
        // chained calls a label containing "%2" would be taken for a place itself.
        items.append(
            tableForm ? QStringLiteral("<tr><td align=\"left\">%1 </td><td "
                                       "align=\"right\"><font color=%2> %3</font> "
                                       "%</td></tr>")
                            .arg(label, colour, number)
                      : QStringLiteral("%1 <font color=%2>%3</font> %").arg(label, colour, number));
    }

    // total also counts hits outside the listed regions: 150 accumulated of 200 leave 25 percent.
    // Float sums can exceed the total slightly, hence the lower bound of 0.
    const double uncategorised
        = std::max(double(total) - double(hits.allAccumulatedHits()), 0.0) * 100 / double(total);
    // Remainders below 0.005 percent, such as rounding leaves behind, get no entry.
    if (uncategorised >= 0.005) {
        const QString colour = info.htmlColourForUnusedCapacity();
        const QString number = HtmlUtil::strong(oneDecimal(uncategorised));
        items.append(tableForm
                         ? tr("<tr><td>Uncategorized </td><td><font color=%1>%2</font> %</td></tr>")
                               .arg(colour, number)
                         : tr("Uncategorized <font color=%1>%2</font> %").arg(colour, number));
    }
    return items.join(tableForm ? QStringLiteral("\n") : QStringLiteral(",  "));
}

QString RegionsTimeGlyphData::getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                                         TimeDisplayMode::Enum mode, ToolTipSource source) const
{
    if (maximumPotentialHits < 1)
        return QString();
    TimeGlyphDelegateHitsAccumulator hits;
    float total = 0;
    hits.populate(*this, 0, numSamples() - 1, &total);
    if (!(total > 0))
        return QString();

    QString text;
    // The range check also guards the table index below; any other source gets no total line.
    if (source >= Line && source <= Program) {
        const QString word = nomenclature ? nomenclature->timeRange(false) : tr("time");
        // arg replaces the lowest-numbered place, here %1, and so leaves %2 and %3 in the format
        // that is handed on.
        text += getToolTipTotalTimeLine(hits.allAccumulatedHits(), msPerSample, mode,
                                        tr(totalLineFormats[source]).arg(word), QString());
    }
    text += TimeGlyphData::getToolTip(nomenclature, msPerSample, mode, source);
    const int rescaled = numRescaledSamples();
    if (rescaled > 0) {
        // 5 rescaled samples of 200 are shown as 2.50.
        const double percentage = numSamples() > 0 ? 100.0 * rescaled / numSamples() : 0.0;
        text += HtmlUtil::BR + HtmlUtil::BR
            + tr("<font color=red>%1</font>% (<i>%2 / %3</i>) of the samples shown in the time "
                 "glyph have been rescaled as more than the maximum expected number of cores "
                 "were sampled. To see the time glyph without rescaling increase the number of "
                 "cores per process in the <i>Processes and Cores</i> dialog, accessible from "
                 "the <i>Window</i> menu.")
                  .arg(HtmlUtil::strong(QString::number(percentage, 'f', 2)),
                       QString::number(rescaled), QString::number(numSamples()));
    }
    // Without a total line the text can begin with a break. Only that leading one becomes a
    // paragraph; later breaks stay.
    if (text.startsWith(HtmlUtil::BR))
        text.replace(0, HtmlUtil::BR.size(), HtmlUtil::P);
    return text;
}

QDebug operator<<(QDebug debug, const RegionsTimeGlyphData &data)
{
    // Restores the caller's spacing on return, which nospace below would otherwise leave switched
    // off.
    QDebugStateSaver saver(debug);
    debug.nospace() << "RegionsTimeGlyphData(" << data.totals.totalHits() << "/"
                    << data.maximumPotentialHits << ") ";
    return debug;
}
