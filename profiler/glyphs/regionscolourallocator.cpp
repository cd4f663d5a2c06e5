/*
 * Ranks the rows by their share of time and writes a colour for each through
 * RegionsModelItem::setColour, which stores it in the phylum. The given vector is only read; the
 * ranking lives in a sorted copy that skips null rows. Shares depend on the root's capacity, so
 * that and the rows' hits have to be filled in before assignColours runs.
 */
#include "profiler/glyphs/regionscolourallocator.h"

#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/regionsmodelitem.h"

#include <algorithm>

namespace {

// The first style of the ranked region colours.
const int firstRegionStyle = 70;

} // namespace

RegionsColourAllocator::RegionsColourAllocator(TextEditor::ColorScheme scheme)
    : mScheme(std::move(scheme))
{
}

void RegionsColourAllocator::assignColours(QVector<RegionsModelItem *> *rows) const
{
    if (!rows || rows->isEmpty())
        return;
    // Insertion keeps rows of equal share in their given order.
    QVector<QPair<float, RegionsModelItem *>> sorted;
    sorted.reserve(rows->size());
    for (RegionsModelItem *row : qAsConst(*rows)) {
        if (!row)
            continue;
        const float percentage = row->getPercentageOfTime();
        int at = 0;
        // Shares of 30, 50 and 30 end up as 50, the first 30, the second 30; with > the two equal
        // rows would swap.
        while (at < sorted.size() && sorted.at(at).first >= percentage)
            ++at;
        sorted.insert(at, qMakePair(percentage, row));
    }
    const int n = sorted.size();
    // Of 20 rows, 16 take the styles 70 to 85 and 4 take greys.
    const int ranked = std::min(mNumSchemeColours, n);
    for (int i = 0; i < ranked; ++i) {
        const auto style = TextEditor::TextStyle(firstRegionStyle + i);
        sorted.at(i).second->setColour(mScheme.formatFor(style).foreground(), false);
    }
    if (n > mNumSchemeColours) {
        const QVector<QColor> greys = createListOfGreys(n - mNumSchemeColours);
        for (int i = mNumSchemeColours; i < n; ++i)
            sorted.at(i).second->setColour(greys.at(i - mNumSchemeColours), false);
    }
}

QVector<QColor> RegionsColourAllocator::createListOfGreys(int count) const
{
    QVector<QColor> greys;
    if (count < 1)
        return greys;
    greys.reserve(count);
    // count is at least 1 here, so k cannot be 0 in the division below. For 12 greys k is 10 and
    // step 150 / 10 = 15, giving 62, 77 and so on to 197, then two blacks.
    const int k = std::min(count, mMaximumGreys);
    const int step = (mGreyUpperBound - mDarkestGrey) / k;
    for (int i = 0; i < k; ++i) {
        const int v = mDarkestGrey + i * step;
        greys.append(QColor(v, v, v));
    }
    for (int i = k; i < count; ++i)
        greys.append(QColor(Qt::black));
    return greys;
}

QColor RegionsColourAllocator::backgroundColour() const
{
    return CpuTimeGlyphDataCategoryInfo::instance().backgroundColour();
}

QColor RegionsColourAllocator::unusedCapacityColour() const
{
    return CpuTimeGlyphDataCategoryInfo::instance().unusedCapacityColour();
}
