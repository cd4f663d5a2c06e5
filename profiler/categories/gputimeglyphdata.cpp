/*
 * Turns a GPU node's per-sample stall counts into glyph records and describes those records as
 * rich text. setHits() fills one record, mapping profiler codes to phylum categories and taking
 * the root's process count as capacity. The two text builders accumulate a range of samples,
 * return an empty string unless the capacity is positive, and then walk the phylum's tool tip
 * order, so the lines keep one fixed order whatever the counts. Colours come from the process-wide
 * category info.
 */
#include "profiler/categories/gputimeglyphdata.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP entries below; under another one the
// lookup would miss their translations and give back the English text.
QString tr(const char *text)
{
    return QCoreApplication::translate("GpuTimeGlyphData", text);
}

// The separator is a point in every locale: 12.34 gives "12.3".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// In both patterns %1 is the active amount in the chosen mode, %2 the same amount in the other
// mode and %3 the name of the time range. The table holds source texts only; they are translated
// when a tool tip is built, so the language is not fixed at start-up.
struct HeadingPatterns
{
    const char *warps;
    const char *gpu;
};

// By tool tip source, Line to Program.
const HeadingPatterns headingPatterns[] = {
    {QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), warps were active on this line."),
     QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), GPU was active on this line.")},
    {QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), warps were active in this block."),
     QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), GPU was active in this block.")},
    {QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), warps were active for this kernel."),
     QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), GPU was active in this kernel.")},
    {QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), warps were active."),
     QT_TRANSLATE_NOOP("GpuTimeGlyphData", "%1 of the %3 (%2), GPU was active.")},
};

// The other kind of mode beside the shown one: a time beside a
// percentage, a percentage beside any time.
TimeDisplayMode::Enum otherMode(TimeDisplayMode::Enum mode)
{
    return mode == TimeDisplayMode::Percentage ? TimeDisplayMode::Auto
                                               : TimeDisplayMode::Percentage;
}

} // namespace

const TimeGlyphDataCategoryInfo *GpuTimeGlyphData::categoryInfo() const
{
    return &GpuTimeGlyphDataCategoryInfo::instance();
}

// The copy takes processCount and cuda along with the base's data. Nothing here keeps the pointer,
// so deleting it falls to the caller.
TimeGlyphData *GpuTimeGlyphData::clone() const
{
    return new GpuTimeGlyphData(*this);
}

const CategoryPhylum &GpuTimeGlyphData::categories() const
{
    return GpuStallReasonCategoryPhylum::instance();
}

GpuTimeGlyphData::operator QVariant() const
{
    // The static initialiser registers the type name once, at the first conversion; later
    // conversions skip it.
    static const int metaTypeId = qRegisterMetaType<GpuTimeGlyphData>("GpuTimeGlyphData");
    Q_UNUSED(metaTypeId)
    return QVariant::fromValue(*this);
}

// Overwrites whatever the record held before. Counts of 3 and 5 for two reasons under a root with
// 8 processes give hits of 3 and 5, maxHits 8 and unset false.
void GpuTimeGlyphData::setHits(TimeGlyphHitCounts &out, const StallReasonCounts &stalls,
                               const void *root)
{
    out.hits.clear();
    out.rescaled = false;
    // Without counts the root is not read at all: the capacity is 0 even if the tree has
    // processes.
    if (stalls.isEmpty()) {
        out.maxHits = 0;
        out.unset = true;
        return;
    }
    const auto &phylum = GpuStallReasonCategoryPhylum::instance();
    // Codes in ascending order; a later code of the same category replaces
    // the earlier one's value.
    for (auto it = stalls.constBegin(); it != stalls.constEnd(); ++it)
        out.hits.insert(phylum.fromGpuProfilerStallReason(it.key()), float(it.value()));
    // The cast from void is unchecked, so the pointer must have been made from a
    // MultiSampleGpuPSVModelRootItem pointer, not from a pointer to one of its bases.
    const int processes
        = root ? static_cast<const MultiSampleGpuPSVModelRootItem *>(root)->numProcesses() : 0;
    out.maxHits = float(processes);
    out.unset = processes == 0;
}

GpuTimeGlyphData &GpuTimeGlyphData::operator+=(const GpuTimeGlyphData &other)
{
    const qint64 otherProcesses = other.processCount;
    TimeGlyphData::operator+=(other);
    processCount += otherProcesses;
    return *this;
}

QString GpuTimeGlyphData::detailsString(bool tableForm, int firstSample, int lastSample,
                                        const TimeGlyphData *, int, int) const
{
    if (lastSample < 0)
        lastSample = numSamples() - 1;
    TimeGlyphDelegateHitsAccumulator hits;
    float capacity = 0;
    hits.populate(*this, firstSample, lastSample, &capacity);
    // The negated comparison also stops a NaN capacity. Past this point total is a divisor and
    // must be positive.
    if (!(capacity > 0))
        return QString();
    const double total = double(capacity);

    const TimeGlyphDataCategoryInfo &info = *categoryInfo();
    QStringList items;
    for (const CategoryRef &category : categories().toolTipOrder()) {
        // This tests the glyph's totals, not the accumulated range: a reason that occurs elsewhere
        // in the glyph keeps its entry and reads 0.0 for a range without it.
        if (!(totals.hits.value(category, 0.0f) > 0))
            continue;
        // The share is of capacity, not of the hits found: 50 hits in a capacity of 200 read 25.0,
        // however many hits other reasons have.
        const double share = double(hits.allAccumulatedHitsFromCategory(category)) * 100.0 / total;
        const QString shareText = HtmlUtil::strong(oneDecimal(share));
        const QString colour = info.htmlColourForCategoryId(category);
        items.append(tableForm
                         ? QStringLiteral("<tr><td align=\"left\">%1 </td><td align=\"right\">"
                                          "<font color=%2> %3</font> %</td></tr>")
                               .arg(category.htmlTextLabel(), colour, shareText)
                         : QStringLiteral("%1 <font color=%2>%3</font> %")
                               .arg(category.htmlTextLabel(), colour, shareText));
    }

    // Hits of categories without a line of their own (INVALID) are still
    // categorised: only capacity that no category holds is listed here.
    const double uncategorised
        = std::max(total - double(hits.allAccumulatedHits()), 0.0) * 100.0 / total;
    // The maximum above turns an excess of hits over capacity into 0. With 150 of 200 held by
    // categories the rest is 25 percent; a remainder below 0.005 percent gets no entry.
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

QString GpuTimeGlyphData::getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                                     TimeDisplayMode::Enum mode, ToolTipSource source) const
{
    // The patterns say "of the %3", so without a nomenclature they read "of the time".
    const QString range = nomenclature ? nomenclature->gpuTimeRange(false) : tr("time");
    TimeGlyphDelegateHitsAccumulator hits;
    float capacity = 0;
    hits.populate(*this, 0, numSamples() - 1, &capacity);
    if (!(capacity > 0))
        return QString();
    const double total = double(capacity);
    const TimeDisplayMode::Enum other = otherMode(mode);
    // Called twice per amount, with mode and with other, so that a percentage is followed by a
    // time in brackets, or the reverse.
    const auto shown = [&](double value, TimeDisplayMode::Enum how) {
        return HtmlUtil::strong(formatValueForDisplayMode(msPerSample, how, 2, value, total));
    };

    QString heading;
    if (source != StackViewRow) {
        // Any other source has no words of its own: an empty heading.
        if (source >= Line && source <= Program) {
            // The source is the index, so the table must keep the order of the enumeration from
            // Line to Program; the range check above guards the access.
            const HeadingPatterns &patterns = headingPatterns[source];
            const double all = double(hits.allAccumulatedHits());
            heading = tr(cuda ? patterns.warps : patterns.gpu)
                          .arg(shown(all, mode), shown(all, other), range);
        }
    }

    QStringList lines;
    // Without known stall reasons the list stays empty and the heading is the only text.
    if (cuda) {
        const TimeGlyphDataCategoryInfo &info = *categoryInfo();
        for (const CategoryRef &category : categories().toolTipOrder()) {
            const double categoryHits = double(hits.allAccumulatedHitsFromCategory(category));
            if (!(categoryHits > 0))
                continue;
            lines.append(tr("<font color=%1>%2</font> of the %4 (%3), warps were %5")
                             .arg(info.htmlColourForCategoryId(category), shown(categoryHits, mode),
                                  shown(categoryHits, other), range, category.htmlDescription()));
        }
    }
    return HtmlUtil::nowrapPara(heading) + HtmlUtil::nowrapPara(lines.join(HtmlUtil::BR));
}
