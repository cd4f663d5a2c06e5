/*
 * Fills, merges and describes the CPU time data behind a time glyph. Raw hit counts and a sample's
 * scaling factors enter through setHits, which writes one sample's display record. Objects are
 * merged with +=, which also keeps running sums of self and child hits. Those sums feed the header
 * lines of getToolTip, while detailsString accumulates a range of samples and turns it into
 * percentages per category, set beside a baseline if one is given. Both text builders return an
 * empty string when there is nothing to measure against.
 */
#include "profiler/categories/cputimeglyphdata.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// Registers the type by name during static initialisation, before code that looks it up by that
// name at run time needs it.
const int metaTypeId = qRegisterMetaType<CpuTimeGlyphData>("CpuTimeGlyphData");

// Uses the same context string as the QT_TRANSLATE_NOOP entries below; with a different one the
// lookup would miss their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("CpuTimeGlyphData", text);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Holds untranslated source texts. They are translated on use, so they follow the language then in
// force.
struct HeaderFormats
{
    const char *child;
    const char *self;
};

// Indexed directly by the ToolTipSource value in getToolTip, so the rows must keep the order of
// the enumerators from Line to Program. In each text %1 is the word for time; %2 and %3 stay open
// for the call that builds the line.
const HeaderFormats headerFormats[] = {
    {QT_TRANSLATE_NOOP("CpuTimeGlyphData", "%2 of %1 (%3) in functions called from this line"),
     QT_TRANSLATE_NOOP("CpuTimeGlyphData", "%2 of %1 (%3) executing instructions on this line")},
    {QT_TRANSLATE_NOOP("CpuTimeGlyphData", "%2 of %1 (%3) in functions called from this block"),
     QT_TRANSLATE_NOOP("CpuTimeGlyphData",
                       "%2 of %1 (%3) executing instructions in this block")},
    {QT_TRANSLATE_NOOP("CpuTimeGlyphData",
                       "%2 of %1 (%3) in functions called from this function"),
     QT_TRANSLATE_NOOP("CpuTimeGlyphData",
                       "%2 of %1 (%3) executing instructions in this function")},
    {QT_TRANSLATE_NOOP("CpuTimeGlyphData", "%2 of %1 (%3) in functions called in this program"),
     QT_TRANSLATE_NOOP("CpuTimeGlyphData",
                       "%2 of %1 (%3) executing instructions in this program")},
};

} // namespace

const TimeGlyphDataCategoryInfo *CpuTimeGlyphData::categoryInfo() const
{
    return &CpuTimeGlyphDataCategoryInfo::instance();
}

// The copy is allocated with new, and whoever receives it must delete it.
TimeGlyphData *CpuTimeGlyphData::clone() const
{
    return new CpuTimeGlyphData(*this);
}

const CategoryPhylum &CpuTimeGlyphData::categories() const
{
    return ApplicationActivityCategoryPhylum::instance();
}

CpuTimeGlyphData::operator QVariant() const
{
    return QVariant::fromValue(*this);
}

// Overwrites out completely, so a record can be reused from sample to sample. A mode other than
// the two tested leaves the hits empty but still sets the maximum.
void CpuTimeGlyphData::setHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                               const HitCountsScaling &scaling, TimeGlyphMode::Enum mode)
{
    out.hits.clear();
    // Set before the early return, so a sample without hits also carries its rescaling state.
    out.rescaled = scaling.rescaling;
    // Without a maximum there is no scale to draw against, so the record is marked unset rather
    // than given a height of zero.
    if (scaling.maxHits == 0 || hits.isEmpty()) {
        out.maxHits = 0;
        out.unset = true;
        return;
    }
    const CategoryRef sleeping = ApplicationActivityCategoryPhylum::instance().UNSPECIFIED_SLEEPING;
    if (mode == TimeGlyphMode::SelfHits)
        out.hits = hits.scaledSelfHitsForDisplay(scaling, sleeping);
    else if (mode == TimeGlyphMode::SelfAndChildHits)
        out.setScaledCombinedHits(hits, scaling, sleeping);
    out.maxHits = float(scaling.maxHits);
    out.unset = false;
}

// Adding an empty object changes nothing, and an empty target takes over the other's scope and
// thread type. Otherwise the scope stays as it was and only the hits are summed.
CpuTimeGlyphData &CpuTimeGlyphData::operator+=(const CpuTimeGlyphData &other)
{
    // Adding an object to itself would read the data while changing it. The copy has another
    // address, so the nested call passes this test and the recursion ends after one level.
    if (&other == this) {
        const CpuTimeGlyphData copy = other;
        return *this += copy;
    }
    // Tested before the base class adds its part, since that addition may make this object
    // non-empty.
    if (isEmpty()) {
        TimeGlyphData::operator+=(other);
        dataScope = other.dataScope;
        threadType = other.threadType;
        totalChildHits = other.totalChildHits;
        selfHits = other.selfHits;
    } else if (!other.isEmpty()) {
        TimeGlyphData::operator+=(other);
        // Zero stands for mixed types and persists: 3 plus 3 stays 3, adding 5 gives 0, and adding
        // another 5 still gives 0.
        if (threadType != other.threadType)
            threadType = 0;
        totalChildHits += other.totalChildHits;
        selfHits += other.selfHits;
    }
    return *this;
}

QString CpuTimeGlyphData::detailsString(bool tableForm, int firstSample, int lastSample,
                                        const TimeGlyphData *baseline, int baselineFirstSample,
                                        int baselineLastSample) const
{
    // A negative last sample means up to the end; the baseline range below follows the same rule
    // with its own sample count.
    if (lastSample < 0)
        lastSample = numSamples() - 1;
    TimeGlyphDelegateHitsAccumulator hits;
    float total = 0;
    hits.populate(*this, firstSample, lastSample, &total);

    // A null baseline, or one of another type, yields null here and simply switches the comparison
    // off.
    const auto *cpuBaseline = dynamic_cast<const CpuTimeGlyphData *>(baseline);
    TimeGlyphDelegateHitsAccumulator baselineHits;
    float baselineTotal = 0;
    if (cpuBaseline) {
        if (baselineLastSample < 0)
            baselineLastSample = cpuBaseline->numSamples() - 1;
        baselineHits.populate(*cpuBaseline, baselineFirstSample, baselineLastSample,
                              &baselineTotal);
    }
    const bool comparing = cpuBaseline && baselineTotal > 0;
    // Guards the divisions by total below; written as a negation, it also stops a NaN.
    if (!(total > 0))
        return QString();

    const TimeGlyphDataCategoryInfo &info = *categoryInfo();
    QStringList items;
    QSet<CategoryFamilyRef> familiesListed;
    for (const CategoryRef &category : categories().toolTipOrder()) {
        if (category.isNull())
            continue;
        // A category that has hits only in the baseline is kept, so that a drop to zero still
        // shows up.
        if (!(totals.hits.value(category, 0.0f) > 0)
            && !(comparing && cpuBaseline->totals.hits.value(category, 0.0f) > 0))
            continue;
        const QString colour = info.htmlColourForCategoryId(category);
        QString label;
        double categoryHits = 0;
        double baselineCategoryHits = 0;
        const CategoryFamilyRef family = category->family();
        if (!family.isNull()) {
            // A family gets one row, placed and coloured by its first member to pass the test
            // above. That row already sums every member, so later members are skipped to avoid
            // counting them twice.
            if (familiesListed.contains(family))
                continue;
            label = family->htmlTextLabel();
            for (auto it = family->constBegin(); it != family->constEnd(); ++it) {
                categoryHits += double(hits.allAccumulatedHitsFromCategory(*it));
                baselineCategoryHits += double(baselineHits.allAccumulatedHitsFromCategory(*it));
            }
            familiesListed.insert(family);
        } else {
            label = category.htmlTextLabel();
            categoryHits = double(hits.allAccumulatedHitsFromCategory(category));
            baselineCategoryHits = double(baselineHits.allAccumulatedHitsFromCategory(category));
        }
        const double share = categoryHits * 100.0 / double(total);
        const double baselineShare
            = comparing ? baselineCategoryHits * 100.0 / double(baselineTotal) : 0.0;
        const QString shareText = HtmlUtil::strong(oneDecimal(share));
        const QString difference = oneDecimal(share - baselineShare);
        QString differenceText;
        // Compares the rounded text, not the number: 12.34 against 12.31 differs by 0.03, prints
        // as 0.0 and is left out. A tiny decrease can print as -0.0, hence the second test. Only
        // increases need a sign added, as negative numbers bring their own.
        if (difference != QLatin1String("0.0") && difference != QLatin1String("-0.0")) {
            differenceText = share > baselineShare
                ? QStringLiteral("%1 %").arg(HtmlUtil::strong(QStringLiteral("+%1").arg(difference)))
                : QStringLiteral("%1 %").arg(HtmlUtil::strong(difference));
        }
        if (tableForm) {
            const QString baselineText = comparing
                ? QStringLiteral("%1 %").arg(HtmlUtil::strong(oneDecimal(baselineShare)))
                : QString();
            items.append(LUMDiffUtil::tooltipTableRow(
                label, QStringLiteral("<font color=%1>%2</font> %").arg(colour, shareText), true,
                comparing, baselineText, differenceText, QGuiApplication::palette()));
        } else {
            QString item = QStringLiteral("%1 <font color=%2>%3</font> %").arg(label, colour,
                                                                              shareText);
            // Without a comparison the baseline share is 0 and the difference equals the share
            // itself, so comparing must be tested as well.
            if (comparing && !differenceText.isEmpty())
                item += QStringLiteral(" (%1)").arg(differenceText);
            items.append(item);
        }
    }

    // The part of the total that no category accounts for: a total of 200 with 190 accumulated
    // gives 5.0. Clamping at zero absorbs an accumulated sum that comes out above the total.
    const double uncategorised
        = std::max(double(total) - double(hits.allAccumulatedHits()), 0.0) * 100.0 / double(total);
    if (uncategorised >= 0.005) {
        const QString colour = info.htmlColourForUnusedCapacity();
        const QString shareText = HtmlUtil::strong(oneDecimal(uncategorised));
        items.append(tableForm
                         ? tr("<tr><td>Uncategorized </td><td><font color=%1>%2</font> %</td></tr>")
                               .arg(colour, shareText)
                         : tr("Uncategorized <font color=%1>%2</font> %").arg(colour, shareText));
    }
    return items.join(tableForm ? QStringLiteral("\n") : QStringLiteral(",  "));
}

QString CpuTimeGlyphData::getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                                     TimeDisplayMode::Enum mode, ToolTipSource source) const
{
    if (maximumPotentialHits <= 0)
        return QString();
    QString text;
    // Sources without wording of their own (a stack view row, or any other
    // number) get no header.
    if (source >= Line && source <= Program) {
        // Falls back to a plain word when no nomenclature is supplied, so the pointer may be null
        // here.
        const QString word = nomenclature ? nomenclature->timeRange(false) : tr("time");
        const HeaderFormats &formats = headerFormats[source];
        text += getToolTipTotalTimeLine(totalChildHits, msPerSample, mode,
                                        tr(formats.child).arg(word), QString());
        text += getToolTipTotalTimeLine(selfHits, msPerSample, mode, tr(formats.self).arg(word),
                                        QString());
    }
    text += TimeGlyphData::getToolTip(nomenclature, msPerSample, mode, source);
    const int rescaled = numRescaledSamples();
    if (rescaled > 0) {
        // For example, 3 rescaled samples out of 200 give 1.50.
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
    // Text that begins with a line break, as when the rescaling note stands alone, gets its first
    // break turned into a paragraph start.
    if (text.startsWith(HtmlUtil::BR))
        text.replace(0, HtmlUtil::BR.size(), HtmlUtil::P);
    return text;
}
