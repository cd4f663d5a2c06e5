/*
 * Paints a sample count as a framed bar with its number on top, either for one index or summed
 * over several, and builds the matching tool tips and margin width. Each method first turns its
 * indexes into data through glyphOf or totalOf, and falls back to the base painting, to nothing,
 * to an empty text or to 0 when there is none. Both paint methods share the frame geometry and
 * drawCentred, which keeps laid out texts in a cache tied to the last font used.
 */
#include "profiler/analysis/gui/speglyphdelegate.h"

#include "common/utils/htmlutil.h"
#include "profiler/analysis/speglyphdata.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

const QString SumSign = QStringLiteral("\u03A3");

std::optional<SPEGlyphData> glyphOf(const QModelIndex &index)
{
    if (!index.isValid())
        return std::nullopt;
    const QVariant value = index.data(Qt::DisplayRole);
    // The type is compared exactly, because value() on another type would give a
    // default-constructed glyph instead of a failure.
    if (value.userType() != qMetaTypeId<SPEGlyphData>())
        return std::nullopt;
    SPEGlyphData data = value.value<SPEGlyphData>();
    if (!data.hasValues())
        return std::nullopt;
    return data;
}

// The frame of a bar inside its cell.
QRect frameOf(const QRect &cell)
{
    // A cell of 100 by 20 at the origin gives a frame from x 3 to 95 and y 1 to 17. The outline is
    // drawn one pixel further right and down, which the larger margins on those sides leave room
    // for.
    return cell.adjusted(3, 1, -4, -2);
}

// The counted indexes' sum, the largest maximum and the first display
// name; nothing when none has data. Stops with nothing at a second table
// when sameTable is asked for.
struct Total
{
    SampleValue sum;
    SampleValue largest;
    QString name;
};

std::optional<Total> totalOf(const QList<QModelIndex> &indexes, bool sameTable)
{
    std::optional<Total> total;
    for (const QModelIndex &index : indexes) {
        const std::optional<SPEGlyphData> data = glyphOf(index);
        if (!data)
            continue;
        // The first index with data seeds the sum, the maximum and the name; later ones add to the
        // first two, while the name stays.
        if (!total) {
            total = Total {data->hits, data->maxHits, data->tableDisplayName};
            continue;
        }
        if (sameTable && data->tableDisplayName != total->name)
            return std::nullopt;
        total->sum += data->hits;
        if (data->maxHits > total->largest)
            total->largest = data->maxHits;
    }
    return total;
}

double barRatio(const SampleValue &hits, const SampleValue &maxHits)
{
    // 30 of 120 gives 0.25. 0 of 0 is not a number and counts as an empty bar; 5 of 0 is infinite
    // and is clamped to a full one.
    const double ratio = hits.to_double() / maxHits.to_double();
    if (std::isnan(ratio))
        return 0;
    return std::clamp(ratio, 0.0, 1.0);
}

} // namespace

void SPEGlyphDelegate::drawCentred(QPainter *painter, const QRect &r, const QString &text) const
{
    constexpr int MaxTexts = 1024;
    const QFont &font = painter->font();
    // Laid out texts belong to one font.
    if (font != mTextFont) {
        mTexts.clear();
        mTextFont = font;
    }
    auto found = mTexts.find(text);
    if (found == mTexts.end()) {
        // The cache is emptied whole before the insertion that would exceed the limit, so it holds
        // at most 1024 texts.
        if (mTexts.size() >= MaxTexts)
            mTexts.clear();
        QStaticText staticText(text);
        staticText.setTextFormat(Qt::PlainText);
        // Laid out with the painter's font now, so that size() below measures what will be drawn.
        staticText.prepare(QTransform(), font);
        found = mTexts.insert(text, staticText);
    }
    const QSizeF size = found->size();
    // A text wider than r gets a negative offset and overhangs both sides equally.
    const QPointF at(r.left() + (r.width() - size.width()) / 2,
                     r.top() + (r.height() - size.height()) / 2);
    painter->drawStaticText(at, *found);
}

void SPEGlyphDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const std::optional<SPEGlyphData> data = glyphOf(index);
    if (!data) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const QPalette palette = option.palette;
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QBrush bar = decoration.isValid()
        ? QBrush(decoration.value<QColor>(), Qt::SolidPattern)
        : palette.highlight();
    // The frame is filled again below, so for a single index the selection colour stays visible
    // just around it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.highlight());
    const QRect r = frameOf(option.rect);
    painter->fillRect(r, palette.window());
    painter->setPen(palette.dark().color());
    painter->drawRect(r);
    const int w = r.right() - r.left();
    const double ratio = barRatio(data->hits, data->maxHits);
    // The right edge moves from the frame's left at ratio 0 to its right at ratio 1. With a frame
    // from 3 to 95, w is 92 and a ratio of 0.25 gives 95 - 69 = 26. At ratio 0 the edge is 3, left
    // of the start at 4, so the rectangle is empty and no bar is drawn.
    const int right = int(std::trunc(double(r.right()) + (ratio - 1) * w));
    painter->fillRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(right, r.bottom())), bar);
    painter->setPen(palette.text().color());
    drawCentred(painter, r, data->hits.toStringDp(1));
    painter->restore();
}

void SPEGlyphDelegate::paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QList<QModelIndex> &indexes) const
{
    const std::optional<Total> total = totalOf(indexes, false);
    if (!total)
        return;
    painter->save();
    const QPalette palette = option.palette;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.highlight());
    const QRect r = frameOf(option.rect);
    painter->setPen(palette.dark().color());
    painter->drawRect(r);
    painter->setPen(palette.text().color());
    // The sign keeps to the left edge, while the sum is centred in the whole frame as if the sign
    // were not there.
    painter->drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, SumSign);
    drawCentred(painter, r, total->sum.toStringDp(1));
    painter->restore();
}

QString SPEGlyphDelegate::indexToolTipText(const QModelIndex &index) const
{
    const std::optional<SPEGlyphData> data = glyphOf(index);
    if (!data)
        return QString();
    // The arguments go in with one arg() call, so a percent sign and digit inside a table name is
    // not taken for a placeholder.
    return tr("%1%2 %3 samples recorded on this line%4    with %5 being the most recorded on any "
              "line%6%7Counts are total samples taken across all threads, and averaged over all "
              "processes (ranks)%8")
        .arg(HtmlUtil::P, HtmlUtil::strong(data->hits.toStringDp(2)),
             HtmlUtil::h(data->tableDisplayName, true), HtmlUtil::BR,
             HtmlUtil::strong(data->maxHits.toStringDp(2)), HtmlUtil::endP, HtmlUtil::P,
             HtmlUtil::endP);
}

QString SPEGlyphDelegate::multipleIndexTooltipText(const QList<QModelIndex> &indexes) const
{
    // The sentence names a single table, so indexes from different tables give no tool tip.
    const std::optional<Total> total = totalOf(indexes, true);
    if (!total)
        return QString();
    return tr("%1A total of %2 %3 samples were recorded on lines folded here%4")
        .arg(HtmlUtil::P, HtmlUtil::strong(total->sum.toStringDp(2)),
             HtmlUtil::h(total->name, true), HtmlUtil::endP);
}

int SPEGlyphDelegate::suggestedWidth(const QList<QModelIndex> &indexes) const
{
    const std::optional<Total> total = totalOf(indexes, false);
    if (!total)
        return 0;
    double value = (total->sum < total->largest ? total->largest : total->sum).to_double();
    // Written as a negation so that a value that is not a number also becomes 1000. The floor
    // keeps the margin from being narrower for small counts.
    if (!(value >= 1000.0))
        value = 1000.0;
    // The sign is measured on both sides because the number is centred: room kept on the left
    // alone would let the two overlap. The extra 12 pixels cover the 7 that frameOf takes off the
    // width and the sign's inset.
    const QString text = SumSign + QLatin1Char(' ') + SampleValue(value).toStringDp(2)
        + QLatin1Char(' ') + SumSign;
    return QFontMetrics(QApplication::font()).horizontalAdvance(text) + 12;
}
