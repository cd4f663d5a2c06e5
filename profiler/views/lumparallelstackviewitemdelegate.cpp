/*
 * Decides for a tree cell whether to leave it blank, cut its text on the left, recolour it or pass
 * it unchanged to QStyledItemDelegate. paint() tries these in that order and stops at the first
 * that applies. The mode fixed at construction selects which column numbers hold figures and which
 * holds the position. Recolouring works on a copy of the style option and takes its colours from
 * the shared CpuTimeGlyphDataCategoryInfo.
 */
#include "profiler/views/lumparallelstackviewitemdelegate.h"

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/samples/categoriseframes.h"

#include <QPainter>

namespace {

// Must equal the role under which LUMParallelStackViewModel::data() returns a row's category; with
// another number no CategoryRef would arrive here.
constexpr int categoryRole = Qt::UserRole + 1;

QStyleOptionViewItem withTextColour(const QStyleOptionViewItem &option, const QColor &colour)
{
    QStyleOptionViewItem coloured(option);
    const QBrush brush(colour, Qt::SolidPattern);
    // The palette group used depends on the widget's state, so setting only one would lose the
    // colour in an inactive or disabled window.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        coloured.palette.setBrush(QPalette::ColorGroup(group), QPalette::Text, brush);
    return coloured;
}

} // namespace

LUMParallelStackViewItemDelegate::LUMParallelStackViewItemDelegate(DelegateMode mode)
    : mMode(mode)
{
}

void LUMParallelStackViewItemDelegate::setTimeGlyphDelegate(TimeGlyphDelegate *delegate)
{
    mTimeGlyphDelegate = delegate;
}

bool LUMParallelStackViewItemDelegate::isBlankWhenExpanded(int column) const
{
    // The ranges follow the column order of the models. For Cpu, 1 to 6 run from the time glyph to
    // the regions figure, so the function name (0) and the library (7) stay painted on an expanded
    // row.
    switch (mMode) {
    case Cpu:
        return column >= 1 && column <= 6;
    case Gpu:
        return column >= 1 && column <= 3;
    case GpuMemoryTransfer:
        return column >= 2 && column <= 4;
    }
    return false;
}

int LUMParallelStackViewItemDelegate::positionColumn() const
{
    switch (mMode) {
    case Cpu:
        return 9;
    case Gpu:
        return 5;
    case GpuMemoryTransfer:
        return 6;
    }
    return -1;
}

void LUMParallelStackViewItemDelegate::paint(QPainter *painter,
                                             const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (!index.isValid() || !index.model()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int column = index.column();
    // The tree hangs a row's children under its first cell only: ask there.
    if ((option.state & QStyle::State_Open) && isBlankWhenExpanded(column)
        && index.model()->hasChildren(index.siblingAtColumn(0)))
        return;
    if (column == positionColumn()) {
        QStyleOptionViewItem elided(option);
        // A long src/solver/main.c:555 loses its leading directories first, so :555 survives a
        // narrow column.
        elided.textElideMode = Qt::ElideLeft;
        QStyledItemDelegate::paint(painter, elided, index);
        return;
    }
    if (mMode == Cpu && column == 0 && mTimeGlyphDelegate) {
        const QVariant value = index.data(categoryRole);
        CategoryRef category;
        if (value.canConvert<CategoryRef>())
            category = value.value<CategoryRef>();
        const CpuTimeGlyphDataCategoryInfo &info = CpuTimeGlyphDataCategoryInfo::instance();
        // A category with its own colour wins over the test by name below. The null check must
        // come first, as the variant may hold no category.
        if (!category.isNull() && category->useCategoryColourInPSV()) {
            QStyledItemDelegate::paint(
                painter, withTextColour(option, info.textColourForCategoryId(category)), index);
            return;
        }
        if (CategoriseFrames::isAnyMpiFunction(index.data(Qt::DisplayRole).toString())) {
            const CategoryRef mpi = ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD;
            QStyledItemDelegate::paint(painter,
                                       withTextColour(option, info.textColourForCategoryId(mpi)),
                                       index);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}
