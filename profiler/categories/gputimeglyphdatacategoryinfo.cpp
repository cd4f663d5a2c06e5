/*
 * Holds the fixed table from stall-reason category to glyph colour. The constructor fills it from
 * the phylum's category references and then lets the base class rebuild its order; lookups
 * afterwards only read the table and fall back to red.
 */
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"

#include "profiler/categories/gpustallreasoncategoryphylum.h"

GpuTimeGlyphDataCategoryInfo &GpuTimeGlyphDataCategoryInfo::instance()
{
    static GpuTimeGlyphDataCategoryInfo info;
    return info;
}

GpuTimeGlyphDataCategoryInfo::GpuTimeGlyphDataCategoryInfo()
{
    // Calling instance() here completes the phylum before this object, so the references used as
    // keys are already set.
    const auto &p = GpuStallReasonCategoryPhylum::instance();
    // HSL as QColor takes it: hue 0-359, saturation and lightness 0-255.
    const QColor purple = QColor::fromHsl(290, 255, 166);
    const QColor lightPurple = QColor::fromHsl(290, 250, 172);
    const QColor darkRed = QColor::fromHsl(0, 208, 75);
    const QColor red = QColor::fromHsl(0, 208, 150);
    const QColor deepRed = QColor::fromHsl(0, 208, 113);
    const QColor paleBlue = QColor::fromHsl(197, 105, 200);
    const QColor lightBlue = QColor::fromHsl(197, 105, 163);
    const QColor blue = QColor::fromHsl(197, 105, 125);
    colours.insert(p.UNKNOWN_REASON, purple);
    // The same colour as the fallback in colourForCategoryId(): an invalid reason and an unlisted
    // category look alike.
    colours.insert(p.INVALID, QColor(Qt::red));
    colours.insert(p.NONE, purple);
    colours.insert(p.INST_FETCH, darkRed);
    colours.insert(p.EXEC_DEPENDENCY, paleBlue);
    colours.insert(p.MEMORY_DEPENDENCY, red);
    colours.insert(p.TEXTURE, red);
    colours.insert(p.SYNC, lightBlue);
    colours.insert(p.CONSTANT_MEMORY_DEPENDENCY, red);
    colours.insert(p.PIPE_BUSY, blue);
    colours.insert(p.MEMORY_THROTTLE, deepRed);
    colours.insert(p.NOT_SELECTED, lightPurple);
    colours.insert(p.OTHER, QColor(Qt::lightGray));
    colours.insert(p.SLEEPING, blue);
    colours.insert(p.DROPPED_SAMPLE, QColor(Qt::lightGray));
    // Must follow the inserts: a colour looked up through colourForCategoryId() before them would
    // be the red fallback.
    rebuildTimeGlyphOrderWithColours();
}

GpuTimeGlyphDataCategoryInfo::~GpuTimeGlyphDataCategoryInfo() = default;

QColor GpuTimeGlyphDataCategoryInfo::colourForCategoryId(const CategoryRef &category) const
{
    return colours.value(category, QColor(Qt::red));
}

QColor GpuTimeGlyphDataCategoryInfo::rescaledColourForCategoryId(const CategoryRef &) const
{
    return QColor(Qt::red);
}

QVector<CategoryRef> GpuTimeGlyphDataCategoryInfo::timeGlyphOrder() const
{
    return GpuStallReasonCategoryPhylum::instance().timeGlyphOrder();
}
