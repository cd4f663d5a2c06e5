/*
 * Lays out and draws a legend cell from the MetricViewLegendData in the index's display role.
 * paint and sizeHint run the same chain: find the title's scale, find the subtitles' scale
 * starting from it, then measure the block they form. Text sizes come through measure, which
 * caches fonts and rectangles in mutable members, so even const methods change state. Drawing
 * measures again, and agrees with the block only while scales, strictness and option stay the
 * same.
 */
#include "profiler/timelines/graphs/metricviewlegenddelegate.h"

#include "common/widgets/guiutil.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal ScaleStep = 0.025;
constexpr qreal SmallestScale = 0.1;
// Bounds on what the measuring caches keep.
constexpr int MaxMeasuredFonts = 256;
constexpr int MaxMeasuredTexts = 512;

// The scale searches step down from 1 in steps of 0.025; a scale that lands
// on 0.1 by rounding counts as reaching it.
bool aboveSmallestScale(qreal scale)
{
    return scale > SmallestScale + 1e-9;
}

bool isScaledDown(qreal scale)
{
    return scale > 0 && scale < 1;
}

// Multiplies the font's size, in points when it has them, else in pixels.
void scaleFont(QFont &font, qreal factor)
{
    // A font sized in pixels reports a point size of -1, and the other way round. Pixel sizes are
    // whole numbers, so a small step can leave the font as it was: 12 pixels at 0.975 is 11.7,
    // back to 12, and only 0.95 gives 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
}

MetricViewLegendData legendOf(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    // Anything but a legend in the display role yields an empty one, which draws as bare
    // background.
    if (value.userType() == qMetaTypeId<MetricViewLegendData>())
        return value.value<MetricViewLegendData>();
    return MetricViewLegendData();
}

} // namespace

MetricViewLegendDelegate::MetricViewLegendDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , mSubtitleFont(GuiUtil::getFixedWidthFont())
{
}

// Subtitles and bounds take their family from mSubtitleFont but their size from the item font, so
// they follow the view's font size. A bound gets three quarters of it: with a 12 point item font
// that is 9 points, and 4.5 at scale 0.5.
QFont MetricViewLegendDelegate::makeFont(FontKind kind, qreal scale,
                                         const QStyleOptionViewItem &option) const
{
    QFont font;
    switch (kind) {
    case TitleFont:
        font = option.font;
        font.setBold(true);
        break;
    case SubtitleFont:
        font = mSubtitleFont;
        if (option.font.pointSize() > 0)
            font.setPointSize(option.font.pointSize());
        else if (option.font.pixelSize() > 0)
            font.setPixelSize(option.font.pixelSize());
        break;
    case BoundFont:
        font = mSubtitleFont;
        if (option.font.pointSizeF() > 0)
            font.setPointSizeF(option.font.pointSizeF() * 0.75);
        else if (option.font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(option.font.pixelSize() * 0.75))));
        break;
    }
    if (isScaledDown(scale))
        scaleFont(font, scale);
    return font;
}

// The reference points into a hash that a later call may clear, so use it at once or copy what you
// need. mSubtitleFont is not part of the key, which works because it is set only in the
// constructor.
MetricViewLegendDelegate::MeasuredFont &
MetricViewLegendDelegate::measuredFont(FontKind kind, qreal scale,
                                       const QStyleOptionViewItem &option) const
{
    // QFont's comparison ignores the resolve mask, the record of which attributes were set
    // explicitly. QPainter uses that mask when it merges a font with its device's font, so fonts
    // that compare equal can draw differently and must not share entries.
    if (option.font != mMeasuredItemFont || option.font.resolve() != mMeasuredItemFont.resolve()) {
        mMeasuredFonts.clear();
        mMeasuredItemFont = option.font;
    }
    // Whole millionths make a stable key: 0.775 reached by two different subtractions may differ
    // in its last bits, yet both give 775000.
    const qint64 micro = isScaledDown(scale) ? std::llround(scale * 1e6) : 1000000;
    const QPair<int, quint64> key {int(kind), quint64(micro)};
    auto it = mMeasuredFonts.find(key);
    if (it == mMeasuredFonts.end()) {
        if (mMeasuredFonts.size() >= MaxMeasuredFonts)
            mMeasuredFonts.clear();
        const QFont font = makeFont(kind, scale, option);
        it = mMeasuredFonts.insert(key, MeasuredFont {font, QFontMetricsF(font), {}});
    }
    return it.value();
}

// Empty text keeps a height of zero but still gets the margin as its width. titleAndSubtitlesRect
// relies on that zero to leave the line out. Measured rectangles are relative to the text's
// baseline, so callers here use just their width and height.
QRectF MetricViewLegendDelegate::measure(FontKind kind, qreal scale,
                                         const QStyleOptionViewItem &option, const QString &text,
                                         int widthMargin) const
{
    QRectF rect;
    if (!text.isEmpty()) {
        MeasuredFont &measured = measuredFont(kind, scale, option);
        const auto known = measured.texts.constFind(text);
        if (known != measured.texts.constEnd()) {
            rect = known.value();
        } else {
            rect = measured.metrics.boundingRect(text);
            if (measured.texts.size() >= MaxMeasuredTexts)
                measured.texts.clear();
            measured.texts.insert(text, rect);
        }
    }
    rect.setWidth(rect.width() + widthMargin);
    return rect;
}

QFont MetricViewLegendDelegate::titleFont(qreal scale, const QStyleOptionViewItem &option) const
{
    return measuredFont(TitleFont, scale, option).font;
}

QFont MetricViewLegendDelegate::subtitleFont(qreal scale, const QStyleOptionViewItem &option) const
{
    return measuredFont(SubtitleFont, scale, option).font;
}

QFont MetricViewLegendDelegate::boundFont(qreal scale, const QStyleOptionViewItem &option) const
{
    return measuredFont(BoundFont, scale, option).font;
}

QRectF MetricViewLegendDelegate::titleRect(qreal scale, const QStyleOptionViewItem &option,
                                           const MetricViewLegendData &data) const
{
    return measure(TitleFont, scale, option, data.title, mTextWidthMargin);
}

QRectF MetricViewLegendDelegate::baselineSubtitleRect(qreal scale,
                                                      const QStyleOptionViewItem &option,
                                                      const MetricViewLegendData &data) const
{
    return measure(SubtitleFont, scale, option, data.baselineSubtitle, mTextWidthMargin);
}

QRectF MetricViewLegendDelegate::textRect(qreal scale, const QStyleOptionViewItem &option,
                                          const QString &text) const
{
    return measure(SubtitleFont, scale, option, text, mTextWidthMargin);
}

QRectF MetricViewLegendDelegate::boundRect(qreal scale, const QStyleOptionViewItem &option,
                                           const QString &text) const
{
    return measure(BoundFont, scale, option, text, mBoundWidthMargin);
}

// Breaks the line only if it has a " (" after its first character, is too wide with its indent,
// and the cell is high enough for two lines. "42 ms (7 %)" becomes "42 ms" and "(7 %)", without
// the space between them. Otherwise the second line is empty, with zero height.
MetricViewLegendDelegate::CurrentSubtitleLines MetricViewLegendDelegate::currentSubtitleRect(
    qreal titleScale, qreal subtitleScale, qreal boundsScale, const QStyleOptionViewItem &option,
    const MetricViewLegendData &data, LayoutStrictness strictness) const
{
    const QString &text = data.currentSubtitle;
    const QRectF whole = textRect(subtitleScale, option, text);
    const int breakAt = text.indexOf(QLatin1String(" ("));
    bool split = breakAt > 0
        && mSubtitleIndent + whole.width()
            > maxWidthForTitleAndSubtitles(boundsScale, option, data, strictness);
    if (split) {
        // Gaps count at full size, and the baseline's gap counts even if that line is absent, so
        // in a tight cell the subtitle stays on one line.
        const qreal needed = titleRect(titleScale, option, data).height() + mLineSpacing
            + baselineSubtitleRect(subtitleScale, option, data).height() + mLineSpacing
            + 2 * whole.height() + mLineSpacing;
        split = heightAvailableForTitleAndSubtitles(option) > needed;
    }
    CurrentSubtitleLines lines;
    if (split) {
        lines.first.text = text.left(breakAt);
        lines.second.text = text.mid(breakAt + 1);
    } else {
        lines.first.text = text;
    }
    lines.first.rect = split ? textRect(subtitleScale, option, lines.first.text) : whole;
    lines.second.rect = textRect(subtitleScale, option, lines.second.text);
    return lines;
}

QRectF MetricViewLegendDelegate::titleAndSubtitlesRect(qreal titleScale, qreal subtitleScale,
                                                       qreal boundsScale,
                                                       const QStyleOptionViewItem &option,
                                                       const MetricViewLegendData &data,
                                                       LayoutStrictness strictness) const
{
    const QRectF title = titleRect(titleScale, option, data);
    const QRectF baseline = baselineSubtitleRect(subtitleScale, option, data);
    const CurrentSubtitleLines current
        = currentSubtitleRect(titleScale, subtitleScale, boundsScale, option, data, strictness);
    const qreal width = std::max(title.width(),
                                 mSubtitleIndent
                                     + std::max({baseline.width(), current.first.rect.width(),
                                                 current.second.rect.width()}));
    // With a title 16 high and two subtitle lines of 14 at scale 1, the height is 16 + 19 + 19 =
    // 54. drawTitleAndSubtitles advances by the same amounts; change both together, or paint
    // centres the block wrongly.
    qreal height = title.height();
    for (const QRectF *below : {&baseline, &current.first.rect, &current.second.rect}) {
        if (below->height() != 0)
            height += below->height() + mLineSpacing * subtitleScale;
    }
    return QRectF(0, 0, width, height);
}

qreal MetricViewLegendDelegate::heightAvailableForTitleAndSubtitles(
    const QStyleOptionViewItem &option) const
{
    return option.rect.height() - mTopMargin - mBottomMargin;
}

qreal MetricViewLegendDelegate::widthAvailableForTitleAndSubtitles(
    qreal boundsScale, const QStyleOptionViewItem &option, const MetricViewLegendData &data,
    LayoutStrictness strictness) const
{
    qreal bounds = widthOfBounds(boundsScale, option, data);
    if (strictness == Strict && data.interiorTopBound.isEmpty()
        && data.interiorBottomBound.isEmpty()) {
        // Title and subtitles fit between the two exterior labels, so they
        // may use the whole width.
        const qreal between = heightAvailableForTitleAndSubtitles(option)
            - boundRect(boundsScale, option, data.exteriorTopBound).height()
            - boundRect(boundsScale, option, data.exteriorBottomBound).height();
        // Measured with Loose because Strict could come back here through currentSubtitleRect and
        // recurse without end. Scale 1 makes the answer independent of the scale being searched.
        // In a cell 80 high with labels 12 high, 78 - 24 = 54 remains, so a block 35 high gets the
        // full width.
        if (between > titleAndSubtitlesRect(1, 1, boundsScale, option, data, Loose).height())
            bounds = 0;
    }
    // A cell 200 wide with labels 40 wide leaves 200 - 10 - 5 - 40 - 15 - 2 = 128, or 168 when the
    // labels don't count. A narrow cell can give a negative result; then no scale fits and the
    // searches return their fallback.
    return option.rect.width() - mLeftMargin - mRightMargin - bounds - mTextWidthMargin
        - mBoundWidthMargin;
}

qreal MetricViewLegendDelegate::maxWidthForTitleAndSubtitles(qreal boundsScale,
                                                             const QStyleOptionViewItem &option,
                                                             const MetricViewLegendData &data,
                                                             LayoutStrictness strictness) const
{
    // With an exemplar set, Loose takes its width in the full-size title font and ignores the
    // cell's width. Without one, both modes work from the cell.
    if (strictness == Strict || mMaxWidthTitleExemplar.isEmpty())
        return widthAvailableForTitleAndSubtitles(boundsScale, option, data, strictness);
    return measure(TitleFont, 1, option, mMaxWidthTitleExemplar, mTextWidthMargin).width();
}

qreal MetricViewLegendDelegate::widthOfBounds(qreal boundsScale, const QStyleOptionViewItem &option,
                                              const MetricViewLegendData &data) const
{
    qreal widest = 0;
    for (const QString *bound : {&data.exteriorTopBound, &data.interiorTopBound,
                                 &data.interiorBottomBound, &data.exteriorBottomBound})
        widest = std::max(widest, boundRect(boundsScale, option, *bound).width());
    return widest;
}

// Returns the largest step that fits. If text shrinks in proportion, a title of 185 plus its
// margin of 15 in a limit of 160 fails at 0.8 (163) and fits at 0.775 (about 158). Without an
// exemplar, titles are not shrunk at all.
qreal MetricViewLegendDelegate::findTitleScalingToFit(qreal boundsScale,
                                                      const QStyleOptionViewItem &option,
                                                      const MetricViewLegendData &data,
                                                      LayoutStrictness strictness) const
{
    if (mMaxWidthTitleExemplar.isEmpty())
        return 1;
    const qreal maxWidth = maxWidthForTitleAndSubtitles(boundsScale, option, data, strictness);
    for (int step = 0;; ++step) {
        const qreal scale = 1 - step * ScaleStep;
        // Too small to read: drawn unscaled, overflowing.
        if (!aboveSmallestScale(scale))
            return 1;
        if (titleRect(scale, option, data).width() <= maxWidth)
            return scale;
    }
}

// Starts at the title's scale, so subtitles never get a larger scale than the title. The title
// keeps its own scale in the measured width, so when the title alone is too wide no step fits and
// titleScale comes back.
qreal MetricViewLegendDelegate::findSubtitlesScalingToFit(qreal titleScale, qreal boundsScale,
                                                          const QStyleOptionViewItem &option,
                                                          const MetricViewLegendData &data,
                                                          LayoutStrictness strictness) const
{
    if (mMaxWidthTitleExemplar.isEmpty())
        return titleScale;
    const qreal maxWidth = maxWidthForTitleAndSubtitles(boundsScale, option, data, strictness);
    for (int step = 0;; ++step) {
        const qreal scale = titleScale - step * ScaleStep;
        if (!aboveSmallestScale(scale))
            return titleScale;
        // The break in the current subtitle is decided anew for each candidate, so two lines at a
        // larger scale can win over one line at a smaller one.
        if (titleAndSubtitlesRect(titleScale, scale, boundsScale, option, data, strictness).width()
            <= maxWidth)
            return scale;
    }
}

void MetricViewLegendDelegate::drawTitleAndSubtitles(const QRectF &target, qreal titleScale,
                                                     qreal subtitleScale, qreal boundsScale,
                                                     QPainter *painter,
                                                     const QStyleOptionViewItem &option,
                                                     const MetricViewLegendData &data,
                                                     LayoutStrictness strictness) const
{
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const QPen entryPen = painter->pen();
    const qreal spacing = mLineSpacing * subtitleScale;
    const qreal indented = target.left() + mSubtitleIndent;

    const QRectF title = titleRect(titleScale, option, data);
    painter->setFont(titleFont(titleScale, option));
    painter->drawText(QRectF(target.topLeft(), title.size()), flags, data.title);
    qreal y = target.top() + title.height();

    if (!data.baselineSubtitle.isEmpty()) {
        const QRectF baseline = baselineSubtitleRect(subtitleScale, option, data);
        y += spacing;
        if (mBaselineTextColour.isValid())
            painter->setPen(mBaselineTextColour);
        painter->setFont(subtitleFont(subtitleScale, option));
        painter->drawText(QRectF(QPointF(indented, y), baseline.size()), flags,
                          data.baselineSubtitle);
        y += baseline.height();
    }

    if (!data.currentSubtitle.isEmpty()) {
        // Needs the same scales and strictness as the call that measured the block, or the break
        // could fall differently from what the block's height allows for.
        const CurrentSubtitleLines lines
            = currentSubtitleRect(titleScale, subtitleScale, boundsScale, option, data, strictness);
        y += spacing;
        painter->setPen(entryPen);
        painter->setFont(subtitleFont(subtitleScale, option));
        painter->drawText(QRectF(QPointF(indented, y), lines.first.rect.size()), flags,
                          lines.first.text);
        if (!lines.second.text.isEmpty()) {
            const qreal second = y + lines.first.rect.height() + spacing;
            painter->drawText(QRectF(QPointF(indented, second), lines.second.rect.size()), flags,
                              lines.second.text);
        }
    }
    // drawBounds takes the pen it finds as its normal colour, so the baseline colour must not be
    // left behind.
    painter->setPen(entryPen);
}

void MetricViewLegendDelegate::drawBounds(QPainter *painter, const QStyleOptionViewItem &option,
                                          const MetricViewLegendData &data) const
{
    const QPen entryPen = painter->pen();
    // A copy, since boundFont and boundRect below go through the cache again and could clear the
    // entry a reference points to.
    const QFontMetricsF metrics = measuredFont(BoundFont, 1, option).metrics;
    painter->setFont(boundFont(1, option));
    const QRect &cell = option.rect;
    // QRect's bottom is the last row inside: a cell at 0 with height 60 has bottom 59, so the
    // middle is (0 + 1 + 59 - 1) / 2 = 29. The upper interior label then stands on 28 and the
    // lower one starts at 30.
    const int middle = (cell.top() + mTopMargin + cell.bottom() - mBottomMargin) / 2;
    const qreal rightEdge = cell.right() - mRightMargin;
    const bool baselineTop = data.useBaselineColourForTopBounds && mBaselineTextColour.isValid();

    // Each label by the position of its text baseline.
    const auto draw = [&](const QString &text, qreal baselineY, bool inBaselineColour) {
        if (text.isEmpty())
            return;
        painter->setPen(inBaselineColour ? QPen(mBaselineTextColour) : entryPen);
        const qreal width = boundRect(1, option, text).width();
        painter->drawText(QPointF(rightEdge - width, baselineY), text);
    };
    draw(data.exteriorTopBound, cell.top() + mTopMargin + metrics.ascent(), baselineTop);
    draw(data.interiorTopBound, middle - mInteriorBoundGap, baselineTop);
    draw(data.interiorBottomBound, middle + mInteriorBoundGap + metrics.ascent(), false);
    draw(data.exteriorBottomBound, cell.bottom() - mBottomMargin, false);
    painter->setPen(entryPen);
}

void MetricViewLegendDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const MetricViewLegendData data = legendOf(index);
    painter->save();
    // A legend taller or wider than its cell stays out of the rows beside it.
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    // Legends are never shown as selected or focused.
    painter->fillRect(cell.rect, cell.palette.window());

    const qreal titleScale
        = mMaxWidthTitleExemplar.isEmpty() ? 1 : findTitleScalingToFit(1, cell, data, Strict);
    const qreal subtitleScale = findSubtitlesScalingToFit(titleScale, 1, cell, data, Strict);
    const QRectF block = titleAndSubtitlesRect(titleScale, subtitleScale, 1, cell, data, Strict);
    // Centres the block between the margins: a cell 60 high leaves 58, so a block 30 high starts 1
    // + 14 = 15 below the top. A block that is too high gets a negative offset and sticks out
    // equally at both ends, where the clip cuts it.
    const QRectF target(cell.rect.left() + mLeftMargin,
                        cell.rect.top() + mTopMargin
                            + (heightAvailableForTitleAndSubtitles(cell) - block.height()) / 2,
                        block.width(), block.height());
    drawTitleAndSubtitles(target, titleScale, subtitleScale, 1, painter, cell, data, Strict);
    drawBounds(painter, cell, data);
    painter->restore();
}

QSize MetricViewLegendDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const MetricViewLegendData data = legendOf(index);

    const qreal titleScale
        = mMaxWidthTitleExemplar.isEmpty() ? 1 : findTitleScalingToFit(1, cell, data, Loose);
    const qreal subtitleScale = findSubtitlesScalingToFit(titleScale, 1, cell, data, Loose);
    const QRectF block = titleAndSubtitlesRect(titleScale, subtitleScale, 1, cell, data, Loose);

    int bounds = 0;
    for (const QString *bound : {&data.exteriorTopBound, &data.interiorTopBound,
                                 &data.interiorBottomBound, &data.exteriorBottomBound})
        bounds += bound->isEmpty() ? 0 : 1;
    // Four labels of height 12 take 4 * 12 + 2 = 50 when stacked. They stand beside the block, so
    // the row needs the higher of the two plus the margins, while widths add up: a block 130 wide
    // with labels 40 wide asks for 130 + 10 + 5 + 40 = 185.
    const qreal boundsHeight
        = bounds * measuredFont(BoundFont, 1, cell).metrics.height() + 2 * mInteriorBoundGap;
    const qreal height = std::max(boundsHeight, block.height()) + mTopMargin + mBottomMargin;
    const qreal width = block.width() + mLeftMargin + mRightMargin + widthOfBounds(1, cell, data);
    return QSize(int(std::lround(width)), int(std::lround(height)));
}
