#include "profiler/glyphs/view/timeglyphdelegate.h"

#include "common/utils/htmlutil.h"
#include "common/utils/suiteenv.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/views/format/valueformat.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double maxPixels = 1 << 24;

// The glyph kinds that a display value may hold.
enum GlyphKind { CpuKind, GpuKind, GpuMemoryTransferKind, RegionsKind, KindCount };

struct GlyphKindOps
{
    GlyphKind kind;
    int typeId;
    // The glyph inside a variant's data of the kind.
    const TimeGlyphData *(*view)(const void *data);
    std::unique_ptr<TimeGlyphData> (*makeEmpty)();
    // The kind's own addition, with both glyphs of the kind.
    void (*add)(TimeGlyphData &sum, const TimeGlyphData &glyph);
};

// Sum is the type whose addition combines two glyphs of the kind: the kind
// itself, or a base whose addition it keeps.
template<typename Kind, typename Sum = Kind> GlyphKindOps glyphKindOps(GlyphKind kind)
{
    return GlyphKindOps {
        kind, qMetaTypeId<Kind>(),
        [](const void *data) -> const TimeGlyphData * { return static_cast<const Kind *>(data); },
        []() -> std::unique_ptr<TimeGlyphData> { return std::make_unique<Kind>(); },
        [](TimeGlyphData &sum, const TimeGlyphData &glyph) {
            static_cast<Sum &>(static_cast<Kind &>(sum))
                += static_cast<const Sum &>(static_cast<const Kind &>(glyph));
        }};
}

// The kinds in the order a display value is tried.
const std::vector<GlyphKindOps> &glyphKinds()
{
    static const std::vector<GlyphKindOps> kinds = {
        glyphKindOps<CpuTimeGlyphData>(CpuKind),
        glyphKindOps<GpuTimeGlyphData>(GpuKind),
        // Memory transfers add up as plain glyph data.
        glyphKindOps<GpuMemoryTransferTimeGlyphData, TimeGlyphData>(GpuMemoryTransferKind),
        glyphKindOps<RegionsTimeGlyphData>(RegionsKind),
    };
    return kinds;
}

// The glyph a display value holds, or converts to (then kept in
// converted), and its kind; null for any other value. The glyph lives as
// long as the variant that holds it.
const TimeGlyphData *glyphIn(const QVariant &value, QVariant &converted, GlyphKind *kind)
{
    if (!value.isValid())
        return nullptr;
    const int type = value.userType();
    for (const GlyphKindOps &ops : glyphKinds()) {
        if (type == ops.typeId) {
            *kind = ops.kind;
            return ops.view(value.constData());
        }
    }
    for (const GlyphKindOps &ops : glyphKinds()) {
        if (value.canConvert(ops.typeId)) {
            converted = value;
            if (converted.convert(ops.typeId) && converted.userType() == ops.typeId) {
                *kind = ops.kind;
                return ops.view(converted.constData());
            }
        }
    }
    return nullptr;
}

const GlyphKindOps *opsOf(GlyphKind kind)
{
    for (const GlyphKindOps &ops : glyphKinds()) {
        if (ops.kind == kind)
            return &ops;
    }
    return nullptr;
}

// The glyphs of several rows added up by kind; empty glyphs are left out.
class CombinedGlyphs
{
public:
    explicit CombinedGlyphs(const QList<QModelIndex> &indexes)
    {
        for (const QModelIndex &index : indexes) {
            const QVariant value = index.data(Qt::DisplayRole);
            QVariant converted;
            GlyphKind kind = KindCount;
            const TimeGlyphData *glyph = glyphIn(value, converted, &kind);
            if (!glyph || glyph->isEmpty())
                continue;
            const GlyphKindOps *ops = opsOf(kind);
            std::unique_ptr<TimeGlyphData> &sum = mGlyphs[kind];
            if (!sum)
                sum = ops->makeEmpty();
            ops->add(*sum, *glyph);
        }
    }

    // Null when no row held a glyph of the kind that is not empty.
    const TimeGlyphData *glyph(GlyphKind kind) const
    {
        const TimeGlyphData *sum = mGlyphs[kind].get();
        return sum && !sum->isEmpty() ? sum : nullptr;
    }

private:
    std::unique_ptr<TimeGlyphData> mGlyphs[KindCount];
};

bool expandedWithChildren(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_Open)
        && option.state.testFlag(QStyle::State_Children);
}

} // namespace

int TimeGlyphDelegate::boundedPixels(double pixels)
{
    return qRound(qBound(-maxPixels, pixels, maxPixels));
}

const QString TimeGlyphDelegate::WIDEST_TEXT_STRING = QStringLiteral("9999.0%");

TimeGlyphDelegate::TimeGlyphDelegate(const LUMNomenclature *nomenclature, QObject *parent)
    : MultiIndexAbstractItemDelegate(parent)
    , showText(!suiteEnvFlag("CI_NO_TEXT_IN_TIMEGLYPHS"))
    , nomenclature(nomenclature)
{
    mFont.setStretch(100);
}

TimeGlyphDelegate::~TimeGlyphDelegate() = default;

void TimeGlyphDelegate::setShowText(bool show)
{
    showText = show && !suiteEnvFlag("CI_NO_TEXT_IN_TIMEGLYPHS");
}

void TimeGlyphDelegate::setFont(const QFont &font, int zoom)
{
    mFont = font;
    fontZoom = zoom;
    mTextWidth = -1;
}

void TimeGlyphDelegate::setVerticalZoom(bool zoom, double factor)
{
    verticalZoom = zoom;
    verticalZoomFactor = factor > 1.0 ? factor : 1.0;
}

void TimeGlyphDelegate::setVisibleRange(const Location &where, qint64 startMs, qint64 endMs)
{
    location = where;
    visibleStartMs = startMs;
    visibleEndMs = endMs;
    if (const LumDiffData *diff = comparisonData()) {
        firstVisibleSample = diff->indexForDisplayTime(startMs, lumDiffProfile);
        lastVisibleSample = diff->indexForDisplayTime(endMs, lumDiffProfile);
    } else {
        firstVisibleSample = 0;
        lastVisibleSample = 0;
    }
}

void TimeGlyphDelegate::setLumDiffScalingFactors(double glyphScaling, double gapScaling,
                                                 double perMs)
{
    glyphScalingFactor = glyphScaling;
    gapScalingFactor = gapScaling;
    perMillisecond = perMs;
}

bool TimeGlyphDelegate::useLumDiff() const
{
    const LumDiffData *diff = comparisonData();
    return diff && diff->getBaselineSampleCount() >= 1;
}

void TimeGlyphDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The children of an expanded row show their own glyphs.
    if (expandedWithChildren(option))
        return;
    painter->save();
    painter->setClipRect(option.rect);
    QPalette palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    paintBackground(painter, option, index, option.rect, palette, selected);
    const QVariant value = index.data(Qt::DisplayRole);
    QVariant converted;
    GlyphKind kind = KindCount;
    if (const TimeGlyphData *glyph = glyphIn(value, converted, &kind))
        paintTimeGlyph(painter, option, *glyph, option.rect, palette, selected);
    painter->restore();
}

void TimeGlyphDelegate::paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QList<QModelIndex> &indexes) const
{
    painter->save();
    painter->setClipRect(option.rect);
    QPalette palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    paintBackground(painter, option, indexes.value(0), option.rect, palette, selected);
    const CombinedGlyphs combined(indexes);
    // Host activity first: a block with host samples shows those.
    for (GlyphKind kind : {CpuKind, RegionsKind, GpuKind, GpuMemoryTransferKind}) {
        if (const TimeGlyphData *glyph = combined.glyph(kind)) {
            paintTimeGlyph(painter, option, *glyph, option.rect, palette, selected);
            break;
        }
    }
    painter->restore();
}

QString TimeGlyphDelegate::multipleIndexTooltipText(const QList<QModelIndex> &indexes) const
{
    const CombinedGlyphs combined(indexes);
    struct Section
    {
        GlyphKind kind;
        QString heading;
    };
    // Memory transfers have no part in a block's tool tip.
    const Section sections[] = {
        {CpuKind, tr("Host:")},
        {GpuKind, tr("GPU:")},
        {RegionsKind, tr("Regions:")},
    };
    int kinds = 0;
    for (const Section &section : sections) {
        if (combined.glyph(section.kind))
            ++kinds;
    }
    const bool headings = kinds >= 2;
    QString text;
    for (const Section &section : sections) {
        const TimeGlyphData *glyph = combined.glyph(section.kind);
        if (!glyph)
            continue;
        if (!text.isEmpty())
            text += HtmlUtil::BR + QString(HtmlUtil::BR);
        if (headings)
            text += HtmlUtil::strong(section.heading) + HtmlUtil::BR;
        text += glyph->getToolTip(nomenclature, sampleDurationMs, timeDisplayMode,
                                  TimeGlyphData::Block);
    }
    return text;
}

void TimeGlyphDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index, const QRect &rect,
                                        QPalette &palette, bool selected) const
{
    Q_UNUSED(option);
    QBrush brush;
    bool own = false;
    if (index.model()) {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid() && background.canConvert<QColor>()) {
            brush = QBrush(background.value<QColor>());
            own = true;
        }
    }
    if (!own)
        brush = palette.brush(useWindowBackground ? QPalette::Window : QPalette::Base);
    if (selected)
        brush = palette.brush(QPalette::Highlight);
    painter->fillRect(rect, brush);
}

void TimeGlyphDelegate::paintTimeGlyph(QPainter *painter, const QStyleOptionViewItem &option,
                                       const TimeGlyphData &glyph, const QRect &cell,
                                       QPalette &palette, bool selected) const
{
    if (glyph.isEmpty() || (!drawInsignificant && glyph.isInsignificant()))
        return;
    const int textWidth = calculateTextWidth();
    const QRect glyphRect = calculateGlyphRect(cell, textWidth);
    drawGlyph(*painter, glyphRect.left(), glyphRect.top(), glyphRect.width(), glyphRect.height(),
              glyph);
    drawText(painter, option, timeUtilisationString(glyph), textWidth, cell, glyphRect, palette,
             selected);
}

namespace {

// Filling a rectangle with an opaque colour covers what was there with the
// colour, and rectangles side by side cover exactly the pixels of one
// rectangle spanning them: the pixels are not blended with those below, and
// edges are rounded to whole pixels (antialiased edges blend, unless they
// stay on whole pixels).
bool fillsCoverExactly(const QPainter &painter)
{
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() < 1.0)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (!painter.testRenderHint(QPainter::Antialiasing))
        return transform.type() <= QTransform::TxScale;
    return transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
}

} // namespace

// Fills the bars of pixel columns given left to right. A bar shows only
// above the bars below it, which are filled over it: where the bars are
// opaque and fills cover exactly, only that part of each is filled, so
// that a pixel is filled once, and a part that the next columns show alike
// is filled for all of them with one rectangle (a glyph of many samples a
// column has columns much alike). Other bars are filled from the column's
// bottom, the tallest first.
class TimeGlyphDelegate::ColumnBars
{
public:
    using Bar = TimeGlyphDelegateHitsAccumulator::Bar;

    ColumnBars(const TimeGlyphDelegate &delegate, QPainter &painter, int y, int height)
        : mDelegate(delegate)
        , mPainter(painter)
        , mY(y)
        , mHeight(height)
        , mBottom(y + height + delegate.verticalOffsetInPixels)
        , mExact(fillsCoverExactly(painter))
    {
    }

    // The bars of the column at x, bottom first; takes them off the stack.
    void add(int x, QStack<Bar> &bars)
    {
        bool opaque = mExact;
        for (const Bar &bar : qAsConst(bars))
            opaque = opaque && bar.colour.isValid() && bar.colour.alpha() == 255;
        if (!opaque) {
            flush();
            mDelegate.drawBars(mPainter, bars, x, mY, mHeight);
            return;
        }
        // The part of each bar above the ones below it.
        mColumn.clear();
        int shown = 0;
        for (const Bar &bar : qAsConst(bars)) {
            const int high = mDelegate.barPixels(bar.height);
            if (high > shown) {
                mColumn.push_back(Part {bar.colour, shown, high, x, x + 1});
                shown = high;
            }
        }
        bars.clear();
        // The parts never overlap, so each is filled when the next column
        // no longer shows it alike, in any order.
        size_t k = 0;
        for (; k < mColumn.size() && k < mHeld.size(); ++k) {
            Part &held = mHeld[k];
            const Part &part = mColumn[k];
            if (held.right == x && held.low == part.low && held.high == part.high
                && held.colour == part.colour) {
                held.right = x + 1;
            } else {
                fill(held);
                held = part;
            }
        }
        for (size_t rest = k; rest < mHeld.size(); ++rest)
            fill(mHeld[rest]);
        mHeld.resize(k);
        mHeld.insert(mHeld.end(), mColumn.begin() + qptrdiff(k), mColumn.end());
    }

    // Fills what is held for the next columns: before anything else is
    // painted over the glyph.
    void flush()
    {
        for (const Part &part : mHeld)
            fill(part);
        mHeld.clear();
    }

private:
    // Pixels low .. high - 1 above the bottom of columns left .. right - 1.
    struct Part
    {
        QColor colour;
        int low;
        int high;
        int left;
        int right;
    };

    void fill(const Part &part)
    {
        mPainter.fillRect(part.left, mBottom - part.high, part.right - part.left,
                          part.high - part.low, part.colour);
    }

    const TimeGlyphDelegate &mDelegate;
    QPainter &mPainter;
    const int mY;
    const int mHeight;
    const int mBottom;
    const bool mExact;
    // The parts of the columns before, bottom first, waiting to be filled.
    std::vector<Part> mHeld;
    std::vector<Part> mColumn;
};

void TimeGlyphDelegate::drawGlyph(QPainter &painter, int x, int y, int width, int height,
                                  const TimeGlyphData &glyph) const
{
    const bool metric = displayInMetricView();
    const int n = metric ? lastVisibleSample - firstVisibleSample + 1 : glyph.numSamples();
    const int b = baseSample();
    if (height <= 0 || width <= 0 || n <= 0)
        return;
    // Builders give every glyph with data a table; one without has no bars.
    const TimeGlyphDataCategoryInfo *info = glyph.categoryInfo();
    if (!info)
        return;
    painter.save();

    const LumDiffData *diff = comparisonData();
    const bool comparing = useLumDiff();
    int glyphWidth = width;
    int columns = width;
    const LumDiffData::AlignmentPoints *points = nullptr;
    LumDiffData::AlignmentPoints::const_iterator point;
    qint64 gapMs = 0;
    if (comparing) {
        // A profile's time line never takes more than its cell.
        glyphWidth = qBound(0, boundedPixels(width * glyphScalingFactor), width);
        if (glyphWidth < width)
            paintGap(&painter, x + glyphWidth, y, width - glyphWidth, height);
        columns = gapScalingFactor > 0 ? boundedPixels(glyphWidth * gapScalingFactor) : 1;
        // Gaps share the glyph's width with the columns, never add to them.
        columns = std::min(columns, glyphWidth);
        if (drawGaps) {
            points = &diff->getAllAlignmentPointsSortedByCurrentSample();
            diff->findFirstRelevantAlignmentPoint(lumDiffProfile, visibleStartMs,
                                                  firstVisibleSample, point, gapMs);
        }
    }

    painter.fillRect(x, y, glyphWidth, height, info->backgroundColour());

    QStack<TimeGlyphDelegateHitsAccumulator::Bar> bars;
    ColumnBars columnBars(*this, painter, y, height);
    // The samples' layout for sums, when the glyph has one, gives the same
    // columns from a fraction of the memory, and keeps them for the next
    // paint at this width. Without one, one forward walk over the runs of
    // samples: s0 never decreases.
    const std::shared_ptr<const TimeGlyphColumns> laidOut = glyph.columns();
    const std::shared_ptr<const TimeGlyphColumns::Split> split
        = laidOut ? laidOut->split(b, n, columns) : nullptr;
    std::optional<TimeGlyphDelegateHitsAccumulator::LaneOrder> order;
    if (laidOut)
        order.emplace(*laidOut, *info);
    TimeGlyphColumns::Sums sums;
    TimeGlyphDelegateHitsAccumulator::RunCursor cursor;
    int offset = 0;
    for (int i = 0; i < columns; ++i) {
        int s0 = 0;
        int s1 = 0;
        TimeGlyphColumns::partOf(b, n, columns, i, s0, s1);

        if (points) {
            while (point != points->constEnd()) {
                int sample = (*point)->getSample(lumDiffProfile);
                if (!metric)
                    sample -= firstVisibleSample;
                if (sample < s0 || sample >= s1)
                    break;
                const int gapWidth
                    = std::max(0, boundedPixels(double(gapMs) * width * perMillisecond));
                columnBars.flush();
                paintGap(&painter, x + i + offset, y, gapWidth, height);
                offset = boundedPixels(double(offset) + gapWidth);
                diff->findNextRelevantAlignmentPoint(lumDiffProfile, point, gapMs);
            }
        }

        const int px = x + i + offset;
        if (diff) {
            const int first = metric ? s0 : firstVisibleSample + s0;
            const int end = metric ? s1 : firstVisibleSample + s1;
            if (diff->alignmentPointInSampleRange(first, end, lumDiffProfile)) {
                columnBars.flush();
                drawAlignmentPoint(painter, px, y, height);
                continue;
            }
        }

        float capacity = 0;
        if (split) {
            split->sums(i, sums);
            capacity
                = TimeGlyphDelegateHitsAccumulator::paintedColumnBars(*order, sums, height, bars);
        } else {
            // One walk over the column's records gives its capacity and its
            // hits.
            capacity = TimeGlyphDelegateHitsAccumulator::paintedColumnBars(
                glyph.samples, cursor, s0, s1 - 1, height, *info, bars);
        }
        if (capacity == 0)
            continue;
        columnBars.add(px, bars);
    }
    columnBars.flush();

    drawSampleCursor(painter, x, width, y, height);
    painter.restore();
}

int TimeGlyphDelegate::barPixels(int barHeight) const
{
    return verticalZoom ? boundedPixels(barHeight * verticalZoomFactor) : barHeight;
}

void TimeGlyphDelegate::drawBars(QPainter &painter,
                                 QStack<TimeGlyphDelegateHitsAccumulator::Bar> &bars, int x, int y,
                                 int height) const
{
    const int bottom = y + height + verticalOffsetInPixels;
    while (!bars.isEmpty()) {
        const TimeGlyphDelegateHitsAccumulator::Bar bar = bars.pop();
        // The bar below reaches as high and paints the same pixels.
        if (bar.height == 0 || (!bars.isEmpty() && bars.top().height == bar.height))
            continue;
        const int barHeight = barPixels(bar.height);
        if (barHeight <= 0)
            continue;
        // The line from (x, bottom - 1) up to (x, bottom - height).
        painter.fillRect(x, bottom - barHeight, 1, barHeight, bar.colour);
    }
}

void TimeGlyphDelegate::paintGap(QPainter *painter, int x, int y, int width, int height) const
{
    const QRect rect(x, y, width, height);
    painter->fillRect(rect, LUMDiffUtil::gapBackgroundSolid());
    painter->fillRect(rect, LUMDiffUtil::gapBackgroundPattern());
}

void TimeGlyphDelegate::drawAlignmentPoint(QPainter &painter, int x, int y, int height) const
{
    painter.setPen(LUMDiffUtil::alignmentPointColour());
    painter.drawLine(x, y + height, x, y);
}

void TimeGlyphDelegate::drawSampleCursor(QPainter &painter, int x, int width, int y,
                                         int height) const
{
    if (relativeSampleCursorTimeMs <= 0)
        return;
    const double at = double(relativeSampleCursorTimeMs) * width * perMillisecond + x;
    const int c = int(qBound(-maxPixels, at, maxPixels));
    painter.setPen(Qt::black);
    painter.drawLine(c, y + height, c, y);
}

void TimeGlyphDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QString &text, int textWidth, const QRect &cell,
                                 const QRect &glyphRect, QPalette &palette, bool selected) const
{
    Q_UNUSED(option);
    if (!showText)
        return;
    painter->setFont(mFont);
    QPalette::ColorRole role = QPalette::Text;
    if (selected)
        role = QPalette::HighlightedText;
    else if (useWindowBackground)
        role = QPalette::Dark;
    painter->setPen(palette.color(role));
    const int pad = usingPadding ? 2 : 0;
    const int left = (textOnRight ? glyphRect.right() + 2 : cell.left()) + pad;
    const QRect textRect(QPoint(left, cell.top()), QPoint(left + textWidth - 1, cell.bottom()));
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, text);
}

int TimeGlyphDelegate::calculateTextWidth() const
{
    if (!showText)
        return 0;
    if (mTextWidth < 0)
        mTextWidth = QFontMetrics(mFont).horizontalAdvance(WIDEST_TEXT_STRING);
    return mTextWidth;
}

QRect TimeGlyphDelegate::calculateGlyphRect(const QRect &cell, int textWidth) const
{
    const int p = usingPadding ? 2 : 0;
    const int q = usingPadding ? 1 : 0;
    const int text = showText ? textWidth + 2 : 0;
    const int left = cell.left() + p + (textOnRight ? 0 : text);
    const int right = cell.right() - p - (textOnRight ? text : 0);
    return QRect(QPoint(left, cell.top() + q), QPoint(right, cell.bottom() - q));
}

namespace {

// The hits of all a glyph's samples: its totals, which are the sum of its
// set records (what the builders keep true), so no walk over the samples.
float allHits(const TimeGlyphHitCounts &totals)
{
    float hits = 0;
    for (auto it = totals.hits.constBegin(); it != totals.hits.constEnd(); ++it) {
        if (it.value() > 0)
            hits += it.value();
    }
    return hits;
}

} // namespace

float TimeGlyphDelegate::percentageUtilisation(const TimeGlyphData &glyph) const
{
    return glyph.percentageUtilisation();
}

QString TimeGlyphDelegate::timeUtilisationString(const TimeGlyphData &glyph) const
{
    // Without samples a glyph is empty; the totals and capacity tell the
    // rest.
    if (glyph.numSamples() == 0)
        return QString();
    return timeUtilisationString(glyph.totals, glyph.maximumPotentialHits);
}

QString TimeGlyphDelegate::timeUtilisationString(const TimeGlyphHitCounts &totals,
                                                 qint64 maximumPotentialHits) const
{
    QString text;
    appendTimeUtilisationString(text, totals, maximumPotentialHits);
    return text;
}

void TimeGlyphDelegate::appendTimeUtilisationString(QString &text,
                                                    const TimeGlyphHitCounts &totals,
                                                    qint64 maximumPotentialHits) const
{
    if (maximumPotentialHits == 0 || totals.unset)
        return;
    appendValueForDisplayModeWithFloor(text, sampleDurationMs, timeDisplayMode, 1,
                                       allHits(totals), float(maximumPotentialHits));
}

int TimeGlyphDelegate::suggestedWidth() const
{
    const int forced = suiteEnvInt("FORCE_TIMEGLYPH_WIDTH", 0);
    if (forced != 0)
        return forced;
    int width = calculateTextWidth() + (usingPadding ? 4 : 0) + fontZoom * 170 / 100;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() / 4);
    return width;
}
