/*
 * Supplies glyph colours by category and caches them as a list in painting order, with a map from
 * category to its place in that list. Rebuilding fills both from timeGlyphOrder() and the colour
 * lookups. In the mutable class, a colour setter writes its own map first and then refreshes the
 * cached entry, while a new order rebuilds the whole cache.
 */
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

// The text is in the #rrggbb form, which leaves out any transparency.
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

// Afterwards the map of places either covers the whole list or is empty. An order of A, B, A gives
// three coloured entries and no places, as A has no single one.
void TimeGlyphDataCategoryInfo::rebuildTimeGlyphOrderWithColours()
{
    orderWithColours.clear();
    positions.clear();
    const QVector<CategoryRef> order = timeGlyphOrder();
    orderWithColours.reserve(order.size());
    positions.reserve(order.size());
    bool repeats = false;
    for (const CategoryRef &category : order) {
        if (!repeats) {
            // The place is the list's size before this entry is appended, so the insertion has to
            // come before the append below.
            auto it = positions.find(category);
            if (it == positions.end())
                positions.insert(category, orderWithColours.size());
            else
                repeats = true;
        }
        orderWithColours.append(GlyphCategoryColours{category, colourForCategoryId(category),
                                                      rescaledColourForCategoryId(category)});
    }
    // Places noted before the repeat turned up are dropped too, so that a partial map is never
    // used.
    if (repeats)
        positions.clear();
}

// Gives -1 for a category outside the order, and for every category when the order has repeats.
int TimeGlyphDataCategoryInfo::timeGlyphPosition(const CategoryRef &category) const
{
    return positions.value(category, -1);
}

bool TimeGlyphDataCategoryInfo::hasTimeGlyphPositions() const
{
    // A table that keeps an order of its own has no places here.
    return &timeGlyphOrderWithColours() == &orderWithColours
        && positions.size() == orderWithColours.size();
}

void TimeGlyphDataCategoryInfo::updateCachedColours(const CategoryRef &category)
{
    // Entries without places mean the order has repeats: the category may stand at several of
    // them, so all are made again.
    if (positions.isEmpty() && !orderWithColours.isEmpty()) {
        rebuildTimeGlyphOrderWithColours();
        return;
    }
    const int at = timeGlyphPosition(category);
    // A category outside the order has no cached entry to refresh.
    if (at < 0)
        return;
    GlyphCategoryColours &entry = orderWithColours[at];
    entry.colour = colourForCategoryId(category);
    entry.rescaledColour = rescaledColourForCategoryId(category);
}

// A category without a colour set gives a default-constructed, invalid QColor.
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
    // Stored before the refresh, which reads the colour back through colourForCategoryId(); the
    // other way round the cache would keep the old one.
    colours.insert(category, colour);
    updateCachedColours(category);
}

void MutableTimeGlyphDataCategoryInfo::setRescaledColourForCategoryId(const CategoryRef &category,
                                                                      const QColor &colour)
{
    rescaledColours.insert(category, colour);
    updateCachedColours(category);
}

void MutableTimeGlyphDataCategoryInfo::setTimeGlyphOrder(const QVector<CategoryRef> &newOrder)
{
    order = newOrder;
    // Any entry may have moved, so refreshing single ones would not do.
    rebuildTimeGlyphOrderWithColours();
}
