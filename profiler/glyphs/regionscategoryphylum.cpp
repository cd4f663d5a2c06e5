/*
 * Builds one category per region label and holds the colours and orders these categories are shown
 * with. The constructor lets the base class create the categories from the labels, then indexes
 * them by label so that fromLabel is one hash lookup. Colours go straight to mCategoryInfo, while
 * orders go to the base class. The time glyph order is kept in both, so whoever changes it has to
 * set it twice.
 */
#include "profiler/glyphs/regionscategoryphylum.h"

#include "common/utils/htmlutil.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// An empty format stands for the label itself (or, for descriptions,
// nothing).
QString filled(const QString &format, const QString &label, const QString &ifEmpty)
{
    // The label takes the place of %1: the format "Region %1" and the label "io" give "Region io".
    return format.isEmpty() ? ifEmpty : format.arg(label);
}

} // namespace

RegionsCategoryPhylum::RegionsCategoryPhylum(const QSet<QString> &labels,
                                             const QString &htmlLabelFormat,
                                             const QString &htmlLongLabelFormat,
                                             const QString &htmlDescriptionFormat)
    : CategoryPhylum(createFamilyObjects(),
                     createCategoryObjects(labels, htmlLabelFormat, htmlLongLabelFormat,
                                           htmlDescriptionFormat))
{
    mLabelToCategory.reserve(labels.size());
    for (const QString &label : labels)
        mLabelToCategory.insert(label, findCategoryWithDebugName(label));
    mCategoryInfo.setTimeGlyphOrder(timeGlyphOrder());
}

QVector<CategoryFamilyObject> RegionsCategoryPhylum::createFamilyObjects()
{
    return {};
}

QString RegionsCategoryPhylum::jsonLabelFor(const QString &label)
{
    static const QRegularExpression outsideJsonName(QStringLiteral("[^0-9a-zA-Z_]"));
    QString json = label;
    // Spaces have to be replaced before the filter runs, which would drop them: "my loop (2)"
    // becomes "my_loop_2", not "myloop2".
    json.replace(QLatin1Char(' '), QLatin1Char('_'));
    json.remove(outsideJsonName);
    return json;
}

QVector<CategoryObject> RegionsCategoryPhylum::createCategoryObjects(
    const QSet<QString> &labels, const QString &htmlLabelFormat,
    const QString &htmlLongLabelFormat, const QString &htmlDescriptionFormat)
{
    QVector<CategoryObject> objects;
    objects.reserve(labels.size());
    // A QSet has no defined order, so neither do the new categories until setRegionsPriorityOrder
    // ranks them.
    for (const QString &label : labels) {
        // Only the long label and the description take the escaped text. The short label stays raw
        // because RegionsTimeGlyphData::detailsString escapes it on writing, and escaping twice
        // would show the entities.
        const QString escaped = HtmlUtil::h(label, false);
        objects.append(CategoryObject(label, jsonLabelFor(label),
                                      filled(htmlLabelFormat, label, label),
                                      filled(htmlLongLabelFormat, escaped, escaped),
                                      filled(htmlDescriptionFormat, escaped, QString()),
                                      CategoryObject::IncludeSleepingCores));
    }
    return objects;
}

CategoryRef RegionsCategoryPhylum::fromLabel(const QString &label) const
{
    // An unknown label gives a default CategoryRef, which RegionsModelItem::findChildWithLabel
    // tests for with isNull.
    return mLabelToCategory.value(label);
}

QString RegionsCategoryPhylum::toLabel(const CategoryRef &category) const
{
    return category.debugString();
}

void RegionsCategoryPhylum::setBaseColours(const QColor &background, const QColor &unusedCapacity)
{
    mCategoryInfo.setBackgroundColour(background);
    mCategoryInfo.setUnusedCapacityColour(unusedCapacity);
}

void RegionsCategoryPhylum::setColourForCategory(const CategoryRef &category, const QColor &colour)
{
    mCategoryInfo.setColourForCategoryId(category, colour);
}

QColor RegionsCategoryPhylum::colourForCategory(const CategoryRef &category) const
{
    return mCategoryInfo.colourForCategoryId(category);
}

void RegionsCategoryPhylum::setRescaledColourForCategory(const CategoryRef &category,
                                                         const QColor &colour)
{
    mCategoryInfo.setRescaledColourForCategoryId(category, colour);
}

QColor RegionsCategoryPhylum::rescaledColourForCategory(const CategoryRef &category) const
{
    return mCategoryInfo.rescaledColourForCategoryId(category);
}

void RegionsCategoryPhylum::setRegionsPriorityOrder(const QVector<CategoryRef> &order)
{
    setCategoryOrder(order);
    setSleepingHitsPriorityOrder(order);
    setToolTipOrder(order);
    // The time glyph takes the priorities backwards: A, B, C is passed on as C, B, A.
    QVector<CategoryRef> reversed = order;
    std::reverse(reversed.begin(), reversed.end());
    setTimeGlyphOrder(reversed);
    mCategoryInfo.setTimeGlyphOrder(reversed);
}
