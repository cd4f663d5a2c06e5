/*
 * Draws a table cell as background, then text, then bar. paint reads the cell from the index's
 * display role and uses the unselected colours; paintBackground, paintText and paintBar take a
 * flag for the selected ones. The layout rests on textWidth and barWidth, which are static and
 * keep no state. paint fills its bar itself with the same geometry as paintBar, so a change to one
 * belongs in the other too.
 */
#include "profiler/views/energyitemdelegate.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

EnergyItemDelegate::EnergyItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

// Measures a fixed sample, not the cell's own text. The width therefore depends on unit and font
// alone, and a longer or shorter value never moves the bar. An unlisted unit gets no box.
int EnergyItemDelegate::textWidth(EnergyUnit::Enum unit, const QFont &font)
{
    QString sample;
    switch (unit) {
    case EnergyUnit::Percent:
        sample = QStringLiteral("999.0%");
        break;
    case EnergyUnit::Joules:
        sample = QStringLiteral("9999999.0J");
        break;
    case EnergyUnit::WattHours:
        sample = QStringLiteral("99999.0Wh");
        break;
    default:
        return 0;
    }
    return QFontMetrics(font).horizontalAdvance(sample);
}

int EnergyItemDelegate::barWidth(const EnergyDataModel &cell, const QRect &rect, int textWidth)
{
    const double share = cell.share();
    const int left = rect.left() + textWidth + 2;
    // The 2 is the gap after the text, and adding 0.5 rounds to the nearest pixel. In a rect from
    // 0 to 199 with 50 pixels of text, left is 52 and 146 pixels remain, so a share of 50 gives
    // 73.5, cut to 73.
    const double width = share * float(rect.right() - left - 1) / 100 + 0.5;
    // A NaN or infinite energy has no length; converting it to an integer
    // would be undefined.
    if (!std::isfinite(width))
        return 0;
    // A negative share draws no bar.
    return std::max(0, int(width));
}

void EnergyItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect rect = option.rect;
    painter->save();
    // Keeps a bar for a share above 100 from running into the next cell; restore brings the old
    // clip back.
    painter->setClipRect(rect);
    paintBackground(painter, index, rect, option.palette, false);
    const QVariant data = index.data(Qt::DisplayRole);
    // Data of another type becomes a default cell, which has no value, so just the background is
    // painted.
    const EnergyDataModel cell =
        data.canConvert<EnergyDataModel>() ? data.value<EnergyDataModel>() : EnergyDataModel();
    if (cell.hasValue()) {
        paintText(painter, cell, option, rect, option.palette, false);
        // Must use the same unit and font as paintText, or the bar would not start where the text
        // box ends.
        const int left = rect.left() + textWidth(cell.unit, option.font) + 2;
        const int width = barWidth(cell, rect, textWidth(cell.unit, option.font));
        if (width > 0)
            painter->fillRect(QRect(left, rect.top() + 2, width, rect.bottom() - rect.top() - 1),
                              cell.getBarColour(false));
    }
    painter->restore();
}

void EnergyItemDelegate::paintBackground(QPainter *painter, const QModelIndex &index,
                                         const QRect &rect, const QPalette &palette,
                                         bool selected) const
{
    if (selected) {
        painter->fillRect(rect, palette.brush(QPalette::Highlight));
        return;
    }
    // A missing or invalid model colour falls back to the palette's base.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QColor>() && background.value<QColor>().isValid())
        painter->fillRect(rect, background.value<QColor>());
    else
        painter->fillRect(rect, palette.brush(QPalette::Base));
}

void EnergyItemDelegate::paintText(QPainter *painter, const EnergyDataModel &cell,
                                   const QStyleOptionViewItem &option, const QRect &rect,
                                   const QPalette &palette, bool selected) const
{
    painter->setFont(option.font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect box(rect.left(), rect.top(), textWidth(cell.unit, option.font), rect.height());
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, cell.toString(cell.unit));
}

void EnergyItemDelegate::paintBar(QPainter *painter, const EnergyDataModel &cell,
                                  const QStyleOptionViewItem &option, const QRect &rect,
                                  const QPalette &, bool selected) const
{
    const int text = textWidth(cell.unit, option.font);
    const int left = rect.left() + text + 2;
    const int width = barWidth(cell, rect, text);
    if (width > 0)
        painter->fillRect(QRect(left, rect.top() + 2, width, rect.bottom() - rect.top() - 1),
                          cell.getBarColour(selected));
}

int EnergyItemDelegate::suggestedWidth() const
{
    const QFont font;
    // Qt reads an unset stretch as "any", which is the font unstretched.
    const int stretch = font.stretch() == QFont::AnyStretch ? int(QFont::Unstretched)
                                                            : font.stretch();
    // An unstretched font has a stretch of 100, which gives 170 pixels for the bar plus 4 spare.
    // The cap below limits the column to a quarter of the primary screen; without a screen there
    // is no cap.
    int width = textWidth(EnergyUnit::WattHours, font) + stretch * 170 / 100 + 4;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() / 4);
    return width;
}
