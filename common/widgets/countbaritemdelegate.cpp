/*
 * Paints a number and a bar into one table cell. Both delegates read the display data of the
 * index, hand cells of other types to the standard painting, and otherwise lay the cell out from
 * left to right: number, outlined bar and, for metric values, a percentage. The number's width can
 * come from the model, which makes the bars of several rows start at the same x. Selection acts
 * only through the choice of palette colours.
 */
#include "common/widgets/countbaritemdelegate.h"

#include "common/widgets/autodisplayfactor.h"
#include "common/widgets/columntextwidths.h"
#include "debugger/responses/psvmodelitem.h"

#include <QPainter>

#include <cmath>

namespace {
// The ids are not read; the initialisers run for their effect, which registers both types by name.
// The constructors mention the array so that it counts as used.
const int countBarTypes[] = {qRegisterMetaType<CountBar>("CountBar"),
                             qRegisterMetaType<ProcessCountBar>("ProcessCountBar")};

bool isSelected(const QStyleOptionViewItem &option)
{
    return option.state & QStyle::State_Selected;
}

// The column's text width from the model; the text's own width when the
// model keeps none.
int columnTextWidth(const QModelIndex &index, const QFontMetrics &metrics, const QString &text)
{
    // The interface is unrelated to QAbstractItemModel, so it takes a run-time cast to find it. A
    // proxy model that does not implement it gets the text's own width.
    if (const auto *model = dynamic_cast<const ColumnTextWidths *>(index.model()))
        return model->getMaxTextWidthForColumn(index.column());
    return metrics.horizontalAdvance(text);
}

// The filled part of a bar of the given width; a share past the maximum fills
// the bar, never more.
int fillWidth(int width, double share)
{
    // This test comes before the conversion to int, which is undefined for a NaN or an infinity.
    if (!std::isfinite(share) || share <= 0)
        return 0;
    return share >= 1 ? width : int(width * share);
}

// Fills inside the outline: x = 10 and fill = 50 paint the pixels 11 to 59, so the left border
// stays visible. A fill of 1 draws nothing.
void fillBar(QPainter *painter, const QPalette &palette, int x, int y, int fill, int height)
{
    // Inclusive corners (x + 1, y + 1) and (x + fill - 1, y + height - 1).
    if (fill >= 2 && height >= 2)
        painter->fillRect(QRect(x + 1, y + 1, fill - 1, height - 1),
                          countBarFillColour(palette));
}
} // namespace

QColor countBarFillColour(const QPalette &palette)
{
    int h = 0;
    int s = 0;
    int v = 0;
    // The Active group is named, so the fill keeps its colour when the palette is switched to
    // another group. For example, s = 200 and v = 155 become 50 and 230.
    palette.color(QPalette::Active, QPalette::Highlight).getHsv(&h, &s, &v);
    return QColor::fromHsv(h, s / 4, v + 3 * (255 - v) / 4, 255);
}

CountBarItemDelegate::CountBarItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    Q_UNUSED(countBarTypes);
}

QString CountBarItemDelegate::getValueAndUnitString(const CountBar &bar) const
{
    QString unit;
    double factor = 1;
    // Null units mean a bare number: the factor stays 1 and no unit is added.
    if (!bar.units.isNull())
        AutoDisplayFactor::getUnitsAndDisplayFactor(bar.units, bar.value, unit, factor, true);
    QString text;
    if (bar.value.isDouble())
        text = QString::number(bar.value.to_double() / factor, 'f', 2);
    else
        text = QString::number(double(bar.value.to_uint64_t()) / factor, 'g', 6);
    return text + unit;
}

void CountBarItemDelegate::drawBar(QPainter *painter, QPalette &palette, int x, int y, int width,
                                   int height, const QColor &outline, double value,
                                   double maximum) const
{
    painter->setPen(outline);
    painter->setBrush(palette.brush(QPalette::Base));
    painter->drawRect(x, y, width, height);
    // The bar fills against at least 1, so a maximum of 0 draws no
    // division by zero.
    const double m = std::trunc(qMax(maximum, 1.0));
    // The maximum was cut to a whole number of at least 1: a maximum of 0.5 counts as 1, so a
    // value of 0.5 fills half the bar.
    fillBar(painter, palette, x, y, fillWidth(width, value / m), height);
}

void CountBarItemDelegate::drawText(QPainter *painter, const QString &text, int x, int y,
                                    int width, int height, const QColor &colour) const
{
    painter->setPen(colour);
    painter->drawText(QRect(x, y, width, height), Qt::AlignRight | Qt::AlignVCenter, text);
}

void CountBarItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    if (data.userType() != qMetaTypeId<CountBar>() && !data.canConvert<CountBar>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const CountBar bar = data.value<CountBar>();
    const QRect &cell = option.rect;
    const QFontMetrics &metrics = option.fontMetrics;
    QPalette palette = option.palette;
    const bool selected = isSelected(option);

    painter->save();
    const QString text = getValueAndUnitString(bar);
    const int textWidth = columnTextWidth(index, metrics, text);
    const double value = bar.value.to_double();
    const double maximum = bar.maximum.to_double();
    // With no maximum there is no share to show.
    const double percent = maximum != 0 ? value / maximum * 100 : qQNaN();
    // Rounds half up, so 2 of 3 gives 66.67 and reads 67%. The text is not capped: 3 of 2 reads
    // 150% beside a full bar.
    const QString percentage = std::isfinite(percent)
        ? QString::number(std::floor(percent + 0.5), 'f', 0) + QLatin1Char('%')
        : QString();
    // Room for four characters is kept even when this row has no percentage, so that the bars of
    // all rows end at the same x.
    const int percentWidth = showPercentage ? metrics.horizontalAdvance(QStringLiteral("####")) : 0;
    // Bearings are negative where glyphs reach past their cell, so subtracting the sum adds a gap
    // before the number and again before the bar.
    const int bearings = metrics.minLeftBearing() + metrics.minRightBearing();

    painter->fillRect(cell, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    int x = cell.left() + bar.indent - bearings;
    drawText(painter, text, x, cell.top(), textWidth, cell.height(), textColour);

    x = x + textWidth - bearings;
    // With a right edge of 199, x = 60 and 30 pixels for the percentage, 109 remain. A negative
    // result leaves out both bar and percentage.
    const int available = cell.right() - (x + percentWidth);
    if (available >= 0) {
        const int barHeight = painter->fontMetrics().height() * 3 / 4;
        const int y = cell.top() + (cell.bottom() - barHeight - cell.top() + 1) / 2;
        drawBar(painter, palette, x, y, available, barHeight,
                palette.color(selected ? QPalette::Text : QPalette::Dark), value, maximum);
        if (showPercentage && !percentage.isEmpty())
            drawText(painter, percentage, cell.right() - percentWidth, cell.top(), percentWidth,
                     cell.height(), textColour);
    }
    painter->restore();
}

ProcessCountBarItemDelegate::ProcessCountBarItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    Q_UNUSED(countBarTypes);
}

void ProcessCountBarItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    if (data.userType() != qMetaTypeId<ProcessCountBar>()
        && !data.canConvert<ProcessCountBar>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ProcessCountBar bar = data.value<ProcessCountBar>();
    const QRect &cell = option.rect;
    QPalette palette = option.palette;
    bool enabled = true;
    if (stackViewMode) {
        // The cast is unchecked: stack-view mode may be on only while the index comes straight
        // from a model whose internal pointers are PSVModelItem nodes, not from a proxy.
        const auto *item = static_cast<const PSVModelItem *>(index.internalPointer());
        enabled = item && !item->position().file.isEmpty() && item->position().line > 0;
    }
    // The palette is a copy, so the switch affects this cell alone; the lookups below name no
    // group and therefore turn grey.
    if (!enabled)
        palette.setCurrentColorGroup(QPalette::Disabled);
    const bool selected = isSelected(option);

    painter->save();
    const QString text = QString::number(bar.count);
    const int textWidth = stackViewMode ? columnTextWidth(index, option.fontMetrics, text)
                                        : option.fontMetrics.horizontalAdvance(text);
    painter->fillRect(cell, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(cell.left() + 3, cell.top(), textWidth, cell.height()),
                      Qt::AlignRight | Qt::AlignVCenter, text);

    const int x = cell.left() + textWidth + 6;
    const int available = cell.right() - x;
    if (available >= 0) {
        const int barHeight = painter->fontMetrics().height() * 3 / 4;
        const int y = cell.top() + (cell.bottom() - barHeight - cell.top() + 1) / 2;
        painter->setPen(palette.color(selected ? QPalette::Text : QPalette::Dark));
        painter->setBrush(palette.brush(QPalette::Base));
        painter->drawRect(QRect(QPoint(x, y), QPoint(cell.right() - 1, y + barHeight - 1)));
        // A total of 0 or less counts as 1 to avoid dividing by it. The product is 64 bits wide so
        // that large counts cannot overflow: 100 pixels, count 3 and total 8 give 300 / 8 = 37.
        const qint64 total = bar.total > 0 ? bar.total : 1;
        // A count past the total fills the bar up to its right edge, no further.
        const qint64 fill =
            qBound<qint64>(0, qint64(available) * bar.count / total, qMax(available - 1, 0));
        fillBar(painter, palette, x, y, int(fill), barHeight);
    }
    painter->restore();
}
