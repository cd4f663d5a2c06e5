#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVector>

struct GlyphCategoryColours
{
    CategoryRef category;
    QColor colour;
    QColor rescaledColour;
};

// The glyph order of one category taxonomy with each category's normal and
// rescaled colour, the glyph background and the colours of unused
// capacity. The ordered list with colours is a cache that painters read on
// every paint; tables rebuild it whenever their colours or order change.
class TimeGlyphDataCategoryInfo
{
public:
    virtual ~TimeGlyphDataCategoryInfo();

    virtual bool isValidCategoryId(const CategoryRef &category) const;
    virtual QColor colourForCategoryId(const CategoryRef &category) const = 0;
    virtual QColor rescaledColourForCategoryId(const CategoryRef &category) const = 0;
    // Bottom bar first.
    virtual QVector<CategoryRef> timeGlyphOrder() const = 0;
    virtual const QVector<GlyphCategoryColours> &timeGlyphOrderWithColours() const;
    virtual QColor backgroundColour() const;
    virtual QColor unusedCapacityColour() const;
    virtual QColor textColourForCategoryId(const CategoryRef &category) const;
    virtual QString htmlColourForCategoryId(const CategoryRef &category) const;
    virtual QColor textColourForUnusedCapacity() const;
    virtual QString htmlColourForUnusedCapacity() const;

    void rebuildTimeGlyphOrderWithColours();
    // The place of the category in the cached order; -1 when it has none or
    // the order holds some category twice (no single place then).
    int timeGlyphPosition(const CategoryRef &category) const;
    // Whether timeGlyphPosition knows every category of the order that
    // timeGlyphOrderWithColours gives.
    bool hasTimeGlyphPositions() const;

protected:
    // Refreshes the cached colours of one category, in place where it has
    // one place in the order.
    void updateCachedColours(const CategoryRef &category);

private:
    QVector<GlyphCategoryColours> orderWithColours;
    // The places of the cached order's categories, for tables of thousands
    // of categories (the regions); empty when a category repeats.
    QHash<CategoryRef, int> positions;
};

// A table whose entries are set at run time: the instrumented regions,
// whose categories and colours the user chooses.
class MutableTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    QColor colourForCategoryId(const CategoryRef &category) const override;
    QColor rescaledColourForCategoryId(const CategoryRef &category) const override;
    QVector<CategoryRef> timeGlyphOrder() const override { return order; }
    QColor backgroundColour() const override { return background; }
    QColor unusedCapacityColour() const override { return unusedCapacity; }

    void setColourForCategoryId(const CategoryRef &category, const QColor &colour);
    void setRescaledColourForCategoryId(const CategoryRef &category, const QColor &colour);
    void setTimeGlyphOrder(const QVector<CategoryRef> &newOrder);
    // The cache holds neither colour, so neither setter rebuilds it.
    void setBackgroundColour(const QColor &colour) { background = colour; }
    void setUnusedCapacityColour(const QColor &colour) { unusedCapacity = colour; }

private:
    QHash<CategoryRef, QColor> colours;
    QHash<CategoryRef, QColor> rescaledColours;
    QVector<CategoryRef> order;
    QColor background;
    QColor unusedCapacity;
};
