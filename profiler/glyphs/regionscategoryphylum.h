#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// One category per instrumented region label, so that time can be counted
// per region, with each region's glyph colour and the order in which the
// regions are stacked in activity glyphs. Made by the regions policy and
// shared by the policy, the regions table, the regions glyph data and the
// merged tree's root; its categories never change, its orders and colours
// do.
class RegionsCategoryPhylum : public CategoryPhylum
{
public:
    // F1, F2 and F3 make the HTML label, long label and description of a
    // region from its label (through their lowest placeholder). The label
    // is escaped where it enters the long label and the description, which
    // are rich text; the debug name, the JSON label and the HTML label (the
    // regions table's plain label) keep it as written.
    RegionsCategoryPhylum(const QSet<QString> &labels, const QString &htmlLabelFormat,
                          const QString &htmlLongLabelFormat,
                          const QString &htmlDescriptionFormat);

    static QVector<CategoryFamilyObject> createFamilyObjects();
    static QVector<CategoryObject> createCategoryObjects(const QSet<QString> &labels,
                                                         const QString &htmlLabelFormat,
                                                         const QString &htmlLongLabelFormat,
                                                         const QString &htmlDescriptionFormat);
    // Spaces become "_", then everything outside [0-9a-zA-Z_] goes.
    static QString jsonLabelFor(const QString &label);

    // Null for a label that is not a region of this phylum.
    CategoryRef fromLabel(const QString &label) const;
    // "nullptr" for a null reference.
    QString toLabel(const CategoryRef &category) const;

    void setBaseColours(const QColor &background, const QColor &unusedCapacity);
    void setColourForCategory(const CategoryRef &category, const QColor &colour);
    // Invalid when none was set.
    QColor colourForCategory(const CategoryRef &category) const;
    void setRescaledColourForCategory(const CategoryRef &category, const QColor &colour);
    QColor rescaledColourForCategory(const CategoryRef &category) const;

    MutableTimeGlyphDataCategoryInfo *timeGlyphCategoryInfo() { return &mCategoryInfo; }
    const MutableTimeGlyphDataCategoryInfo *timeGlyphCategoryInfo() const
    {
        return &mCategoryInfo;
    }

    // The order of the regions table, most important first: the category,
    // sleeping-hits and tool-tip orders; glyphs stack it reversed, so the
    // first region is the bar drawn on top.
    void setRegionsPriorityOrder(const QVector<CategoryRef> &order);

private:
    QHash<QString, CategoryRef> mLabelToCategory;
    MutableTimeGlyphDataCategoryInfo mCategoryInfo;
};
