/*
 * Supplies the memory-transfer category set, colours and tool tip to the generic glyph data. The
 * tool tip sums the hits over all samples, then words their share of the capacity according to the
 * source. The type is registered with Qt's meta-type system so that it can travel in a QVariant.
 */
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/gpumemorytransfertimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QCoreApplication>

namespace {

// Registered by name when this file's statics are initialised, not on the first conversion.
const int metaTypeId
    = qRegisterMetaType<GpuMemoryTransferTimeGlyphData>("GpuMemoryTransferTimeGlyphData");

QString tr(const char *text)
{
    return QCoreApplication::translate("GpuMemoryTransferTimeGlyphData", text);
}

// By TimeGlyphData::ToolTipSource; a stack view row has no sentence.
const char *const sentences[] = {
    QT_TRANSLATE_NOOP("GpuMemoryTransferTimeGlyphData",
                      "%1 of the %2, memory transfers were active on this line."),
    QT_TRANSLATE_NOOP("GpuMemoryTransferTimeGlyphData",
                      "%1 of the %2, memory transfers were active in this block."),
    QT_TRANSLATE_NOOP("GpuMemoryTransferTimeGlyphData",
                      "%1 of the %2, memory transfers were active in this function."),
    QT_TRANSLATE_NOOP("GpuMemoryTransferTimeGlyphData",
                      "%1 of the %2, memory transfers were active in this program."),
};

} // namespace

const TimeGlyphDataCategoryInfo *GpuMemoryTransferTimeGlyphData::categoryInfo() const
{
    return &GpuMemoryTransferTimeGlyphDataCategoryInfo::instance();
}

TimeGlyphData *GpuMemoryTransferTimeGlyphData::clone() const
{
    return new GpuMemoryTransferTimeGlyphData(*this);
}

const CategoryPhylum &GpuMemoryTransferTimeGlyphData::categories() const
{
    return GpuMemoryTransferCategoryPhylum::instance();
}

GpuMemoryTransferTimeGlyphData::operator QVariant() const
{
    Q_UNUSED(metaTypeId)
    return QVariant::fromValue(*this);
}

QString GpuMemoryTransferTimeGlyphData::getToolTip(const LUMNomenclature *nomenclature,
                                                   int msPerSample, TimeDisplayMode::Enum mode,
                                                   ToolTipSource source) const
{
    const QString range = nomenclature ? nomenclature->gpuTimeRange(false) : tr("time");
    TimeGlyphDelegateHitsAccumulator hits;
    float capacity = 0;
    hits.populate(*this, 0, numSamples() - 1, &capacity);
    // Written as a negation so that a NaN capacity also ends here; the formatter below is reached
    // only with a capacity above zero.
    if (!(capacity > 0))
        return QString();
    QString text;
    // The source doubles as the index into sentences, so the enumerators from Line to Program must
    // number 0 to 3. Any other source leaves the text empty.
    if (source >= Line && source <= Program) {
        const QString amount = formatValueForDisplayMode(
            msPerSample, mode, 2, double(hits.allAccumulatedHits()), double(capacity));
        // One arg() call with both values replaces %1 and %2 in a single pass, so a percent sign
        // followed by a digit in the amount is not taken for a placeholder.
        text = tr(sentences[source]).arg(HtmlUtil::strong(amount), range);
    }
    return HtmlUtil::nowrapPara(text);
}
