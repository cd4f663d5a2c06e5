#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

TimeGlyphDataCategoryInfo::~TimeGlyphDataCategoryInfo() = default;

bool TimeGlyphDataCategoryInfo::isValidCategoryId(const CategoryRef &category) const
{
    return !category.isNull();
}

const QVector<GlyphCategoryColours> &TimeGlyphDataCategoryInfo::timeGlyphOrderWithColours() const
{
    return orderWithColours;
}

QColor TimeGlyphDataCategoryInfo::backgroundColour() const
{
    return QColor(Qt::lightGray);
}

QColor TimeGlyphDataCategoryInfo::unusedCapacityColour() const
{
    return QColor(Qt::white);
}

QColor TimeGlyphDataCategoryInfo::textColourForCategoryId(const CategoryRef &category) const
{
    return colourForCategoryId(category);
}

QString TimeGlyphDataCategoryInfo::htmlColourForCategoryId(const CategoryRef &category) const
{
    return colourForCategoryId(category).name();
}

QColor TimeGlyphDataCategoryInfo::textColourForUnusedCapacity() const
{
    return QColor(Qt::black);
}

QString TimeGlyphDataCategoryInfo::htmlColourForUnusedCapacity() const
{
    return QColor(Qt::black).name();
}

void TimeGlyphDataCategoryInfo::rebuildTimeGlyphOrderWithColours()
{
    orderWithColours.clear();
    const QVector<CategoryRef> order = timeGlyphOrder();
    orderWithColours.reserve(order.size());
    for (const CategoryRef &category : order) {
        orderWithColours.append(GlyphCategoryColours{category, colourForCategoryId(category),
                                                      rescaledColourForCategoryId(category)});
    }
}

QColor MutableTimeGlyphDataCategoryInfo::colourForCategoryId(const CategoryRef &category) const
{
    return colours.value(category);
}

QColor
MutableTimeGlyphDataCategoryInfo::rescaledColourForCategoryId(const CategoryRef &category) const
{
    return rescaledColours.value(category);
}

void MutableTimeGlyphDataCategoryInfo::setColourForCategoryId(const CategoryRef &category,
                                                              const QColor &colour)
{
    colours.insert(category, colour);
    rebuildTimeGlyphOrderWithColours();
}

void MutableTimeGlyphDataCategoryInfo::setRescaledColourForCategoryId(const CategoryRef &category,
                                                                      const QColor &colour)
{
    rescaledColours.insert(category, colour);
    rebuildTimeGlyphOrderWithColours();
}

void MutableTimeGlyphDataCategoryInfo::setTimeGlyphOrder(const QVector<CategoryRef> &newOrder)
{
    order = newOrder;
    rebuildTimeGlyphOrderWithColours();
}
