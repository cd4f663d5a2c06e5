/*
 * Checks how the legend delegate measures, shrinks and paints a title with subtitles and bound
 * labels, and how the handle delegate paints its cell. The tests build legend data and a style
 * option with a fixed font and colours, then either call the measuring methods directly or paint
 * into an image and count pixels by colour. Expected sizes come mostly from font metrics or from
 * the delegate's own rectangles, so they follow whichever font the machine provides. Fixed numbers
 * are left for margins, gaps, indents and point sizes. Each test creates its own delegate, so no
 * scale, exemplar or colour carries over from one to the next.
 */
#include "profiler/timelines/graphs/metricviewhandledelegate.h"
#include "profiler/timelines/graphs/metricviewlegenddelegate.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>

namespace {

// Two letters longer than the longest title laid out below, so the exemplar is wider than the
// titles measured against it. The delegate shrinks text only once an exemplar is set; see
// withoutExemplarNothingScales.
const QString exemplar = QStringLiteral("Involuntary context switchesMM");

// The font and the colours are fixed because the tests compare against them: 10 points gives the
// expected 10, 5 and 7.5 point fonts, and a white Window colour is what the pixel counts take as
// painted background. The rectangle starts at the origin, which paintCell relies on.
QStyleOptionViewItem cellOptions(int width, int height)
{
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    option.rect = QRect(0, 0, width, height);
    option.palette.setColor(QPalette::Window, Qt::white);
    option.palette.setColor(QPalette::Shadow, Qt::black);
    return option;
}

MetricViewLegendData titled(const QString &title)
{
    MetricViewLegendData data;
    data.title = title;
    return data;
}

// The scales the searches step through: 1, 0.975, ... down to 0.125.
bool isScaleStep(qreal scale)
{
    // Repeated subtraction of 0.025 gathers rounding errors, so the step count is compared with
    // its nearest whole number within a tolerance. A scale of 0.9 gives 0.1 / 0.025 = 4 and
    // passes; 0.91 gives 3.6 and fails. The lower limit has a small tolerance for the same reason.
    const qreal steps = (1 - scale) / 0.025;
    return std::abs(steps - std::round(steps)) < 1e-6 && scale >= 0.125 - 1e-9;
}

// One legend cell of a model, as the table shows it.
struct LegendCell
{
    QStandardItemModel model {1, 1};

    // Without a role, setData writes Qt::EditRole, which a standard item keeps together with
    // Qt::DisplayRole, so a read of either role gets the value.
    explicit LegendCell(const QVariant &value) { model.setData(model.index(0, 0), value); }
    // The index points into this object's own model, so the cell has to outlive every use of it.
    QModelIndex index() const { return model.index(0, 0); }
};

// The image has exactly the size of the option's rectangle, so that rectangle must start at (0, 0)
// or the drawing would miss the image. paintStaysInsideTheCell moves its cell and therefore sets
// up an image of its own.
QImage paintCell(const QStyledItemDelegate &delegate, const QModelIndex &index,
                 const QStyleOptionViewItem &option)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // Green is not in the palette set by cellOptions nor used as a text colour, so a pixel still
    // green afterwards was not painted by the delegate.
    image.fill(Qt::green);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence the
    // inclusive comparisons. QRect(0, 19, 10, 1) scans row 19 only, and an empty rectangle counts
    // 0. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Blending red text into white raises green and blue, so the limits of 120 keep the strong pixels
// and drop the pale edges. Grey from black text never passes, because its channels are equal and
// cannot be above 150 and below 120 at once.
bool reddish(const QColor &colour)
{
    return colour.red() > 150 && colour.green() < 120 && colour.blue() < 120;
}

// Red text blended into white keeps a high red channel and so never counts as dark, which lets the
// two tests tell the label colours apart.
bool darkish(const QColor &colour)
{
    return colour.red() < 110 && colour.green() < 110 && colour.blue() < 110;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself
// but fills the table for the slot of the same name, which then runs once per row, so the two
// names must be kept in step.
class tst_MetricViewLegendDelegate : public QObject
{
    Q_OBJECT

private slots:
    void fonts();
    void measuredRectanglesCarryMargins();
    void fittingTitleIsUnscaled();
    void slightlyWideTitleShrinksByOneStepOrMore();
    void titleUnfitAtTheSmallestScaleIsDrawnFullSize();
    void withoutExemplarNothingScales();
    void subtitlesShrinkAfterTheTitle();
    void currentSubtitleSplit_data();
    void currentSubtitleSplit();
    void titleBlockUsesTheBoundsWidthWhenItFitsBetweenThem();
    void titleBlockSize();
    void sizeHintOfATitleAlone();
    void sizeHintCountsBoundLabels();
    void comparisonTopLabelsTakeTheBaselineColour();
    void plainLabelsTakeTheNormalPen();
    void otherValuesReadAsAnEmptyLegend();
    void paintLeavesThePainterAsFound();
    void paintStaysInsideTheCell();
    void handle();
    void handleSwitchedOff();
};

void tst_MetricViewLegendDelegate::fonts()
{
    MetricViewLegendDelegate delegate;
    const QStyleOptionViewItem option = cellOptions(300, 40);
    QVERIFY(delegate.titleFont(1, option).bold());
    QCOMPARE(delegate.titleFont(1, option).pointSizeF(), 10.0);
    QCOMPARE(delegate.titleFont(0.5, option).pointSizeF(), 5.0);
    QCOMPARE(delegate.subtitleFont(1, option).pointSize(), 10);
    QCOMPARE(delegate.subtitleFont(0.5, option).pointSizeF(), 5.0);
    // Bound labels use three quarters of the item font's size before scaling: 10 * 0.75 = 7.5, and
    // at scale 0.5 that becomes 3.75.
    QCOMPARE(delegate.boundFont(1, option).pointSizeF(), 7.5);
    QCOMPARE(delegate.boundFont(0.5, option).pointSizeF(), 3.75);
    QVERIFY(!delegate.subtitleFont(1, option).bold());
    QCOMPARE(delegate.subtitleFont(1, option).family(), delegate.boundFont(1, option).family());

    // A new item font is measured afresh.
    QStyleOptionViewItem larger = option;
    larger.font.setPointSize(14);
    QCOMPARE(delegate.titleFont(1, larger).pointSizeF(), 14.0);
    QCOMPARE(delegate.boundFont(1, larger).pointSizeF(), 10.5);
    // Scales outside (0, 1) leave the size alone.
    QCOMPARE(delegate.titleFont(0, larger).pointSizeF(), 14.0);
    // NaN compares false with everything, so a check that only rejects values up to 0 or from 1
    // would let it through into the point size. The scale has to be accepted by lying inside the
    // range.
    QCOMPARE(delegate.titleFont(qQNaN(), larger).pointSizeF(), 14.0);
}

void tst_MetricViewLegendDelegate::measuredRectanglesCarryMargins()
{
    MetricViewLegendDelegate delegate;
    const QStyleOptionViewItem option = cellOptions(300, 40);
    // Empty text still has its horizontal margin, 15 for a title and 2 for a bound label, but no
    // height. Layout sums therefore include these margins even where a label is missing.
    const QRectF empty = delegate.titleRect(1, option, MetricViewLegendData());
    QCOMPARE(empty.width(), 15.0);
    QCOMPARE(empty.height(), 0.0);
    QCOMPARE(delegate.boundRect(1, option, QString()).width(), 2.0);
    const QRectF title = delegate.titleRect(1, option, titled("CPU floating-point"));
    const QFontMetricsF metrics(delegate.titleFont(1, option));
    QCOMPARE(title.width(), metrics.boundingRect("CPU floating-point").width() + 15);
    QCOMPARE(title.height(), metrics.boundingRect("CPU floating-point").height());
}

void tst_MetricViewLegendDelegate::fittingTitleIsUnscaled()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    const QStyleOptionViewItem option = cellOptions(400, 40);
    const MetricViewLegendData data = titled("Memory usage");
    // A title that fits at the starting scale returns that scale without taking a step, whichever
    // way the width is worked out.
    QCOMPARE(delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Strict),
             1.0);
    QCOMPARE(delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Loose), 1.0);
}

void tst_MetricViewLegendDelegate::slightlyWideTitleShrinksByOneStepOrMore()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    const MetricViewLegendData data = titled("Involuntary context switches");
    QStyleOptionViewItem option = cellOptions(400, 40);
    const qreal title = delegate.titleRect(1, option, data).width();
    // A cell just too narrow for the unscaled title.
    const qreal slack = option.rect.width()
        - delegate.widthAvailableForTitleAndSubtitles(1, option, data,
                                                      MetricViewLegendDelegate::Strict);
    // Rounding down and taking one more pixel leaves the title between one and two pixels too
    // wide, provided the slack stays the same. A title of 200.4 with a slack of 32 gives a cell of
    // 231, which leaves 199.
    option.rect.setWidth(int(std::floor(title + slack)) - 1);
    const qreal maxWidth
        = delegate.maxWidthForTitleAndSubtitles(1, option, data, MetricViewLegendDelegate::Strict);
    QVERIFY(title > maxWidth);

    const qreal scale
        = delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Strict);
    QVERIFY2(scale < 1 && scale >= 0.9, qPrintable(QString::number(scale)));
    QVERIFY(isScaleStep(scale));
    // Together with the next check this pins the result to the largest step that fits: the title
    // fits at this scale and is too wide one step of 0.025 higher.
    QVERIFY(delegate.titleRect(scale, option, data).width() <= maxWidth);
    QVERIFY(delegate.titleRect(scale + 0.025, option, data).width() > maxWidth);
    QVERIFY(delegate.titleFont(scale, option).pointSizeF() < 10);
}

void tst_MetricViewLegendDelegate::titleUnfitAtTheSmallestScaleIsDrawnFullSize()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    const MetricViewLegendData data = titled("Involuntary context switches");
    // 60 pixels leave 15 for the title, which takes more at 0.125.
    const QStyleOptionViewItem option = cellOptions(60, 40);
    const qreal maxWidth
        = delegate.maxWidthForTitleAndSubtitles(1, option, data, MetricViewLegendDelegate::Strict);
    // Not even the last step of the search fits here. The search then gives back 1 instead of
    // 0.125, so the title keeps its full size.
    QVERIFY(delegate.titleRect(0.125, option, data).width() > maxWidth);
    QCOMPARE(delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Strict),
             1.0);

    // Where the smallest step fits, the search takes the first step that does.
    QStyleOptionViewItem tight = option;
    const qreal smallest = delegate.titleRect(0.125, option, data).width();
    const qreal slack = option.rect.width() - maxWidth;
    // Rounding up guarantees that the title at 0.125 fits. The extra fraction of a pixel may let a
    // slightly larger step fit too, so the test checks the range of the scale and not one exact
    // value.
    tight.rect.setWidth(int(std::ceil(smallest + slack)));
    const qreal tightWidth
        = delegate.maxWidthForTitleAndSubtitles(1, tight, data, MetricViewLegendDelegate::Strict);
    const qreal scale
        = delegate.findTitleScalingToFit(1, tight, data, MetricViewLegendDelegate::Strict);
    QVERIFY2(isScaleStep(scale) && scale < 0.5, qPrintable(QString::number(scale)));
    QVERIFY(delegate.titleRect(scale, tight, data).width() <= tightWidth);
    // The limit lies half a step above 1, so the loop still tests 1 when the additions have
    // drifted slightly, and stops before 1.025.
    for (qreal larger = scale + 0.025; larger < 1.0125; larger += 0.025)
        QVERIFY(delegate.titleRect(larger, tight, data).width() > tightWidth);
}

void tst_MetricViewLegendDelegate::withoutExemplarNothingScales()
{
    MetricViewLegendDelegate delegate;
    const MetricViewLegendData data = titled("Involuntary context switches");
    const QStyleOptionViewItem option = cellOptions(40, 40);
    // The cell is only 40 pixels wide for a long title, yet the search returns its fallback,
    // because no exemplar has been set.
    QCOMPARE(delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Strict),
             1.0);
    // For subtitles the fallback is the title's scale, passed as the first argument, so 0.5 comes
    // back and not 1.
    QCOMPARE(
        delegate.findSubtitlesScalingToFit(0.5, 1, option, data, MetricViewLegendDelegate::Strict),
        0.5);
    // Without an exemplar the loose width is the cell's.
    QCOMPARE(
        delegate.maxWidthForTitleAndSubtitles(1, option, data, MetricViewLegendDelegate::Loose),
        delegate.widthAvailableForTitleAndSubtitles(1, option, data,
                                                    MetricViewLegendDelegate::Loose));
}

void tst_MetricViewLegendDelegate::subtitlesShrinkAfterTheTitle()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    // The title is short and the subtitle has thirty digits, so only the subtitle makes the block
    // too wide. The title must keep scale 1 while the subtitle gives way.
    MetricViewLegendData data = titled("IO");
    data.baselineSubtitle = QStringLiteral("123456789012345678901234567890");
    QStyleOptionViewItem option = cellOptions(200, 60);
    const qreal maxWidth
        = delegate.maxWidthForTitleAndSubtitles(1, option, data, MetricViewLegendDelegate::Strict);
    // Confirms that the block overflows unscaled; otherwise the search would have nothing to
    // shrink and the checks below would mean little.
    QVERIFY(delegate.titleAndSubtitlesRect(1, 1, 1, option, data, MetricViewLegendDelegate::Strict)
                .width()
            > maxWidth);
    const qreal title
        = delegate.findTitleScalingToFit(1, option, data, MetricViewLegendDelegate::Strict);
    QCOMPARE(title, 1.0);
    const qreal subtitles = delegate.findSubtitlesScalingToFit(title, 1, option, data,
                                                               MetricViewLegendDelegate::Strict);
    QVERIFY(subtitles < 1);
    QVERIFY(isScaleStep(subtitles));
    QVERIFY(delegate
                .titleAndSubtitlesRect(title, subtitles, 1, option, data,
                                       MetricViewLegendDelegate::Strict)
                .width()
            <= maxWidth);

    // Subtitles that never fit keep the title's scale.
    option.rect.setWidth(70);
    // A title scale of 0.75 makes the fallback recognisable: neither 1 nor the smallest step 0.125
    // would match it.
    QCOMPARE(
        delegate.findSubtitlesScalingToFit(0.75, 1, option, data, MetricViewLegendDelegate::Strict),
        0.75);
}

void tst_MetricViewLegendDelegate::currentSubtitleSplit_data()
{
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // With 170 pixels of width this text needs a second line. The break replaces the space before
    // the bracket, so neither part keeps that space.
    const QString ranked = QStringLiteral("12.5 MB/s mean (all ranks)");
    QTest::newRow("breaks before the bracket") << ranked << 120 << "12.5 MB/s mean"
                                               << "(all ranks)";
    // The same text in a cell 30 pixels high stays on one line, even though it is too wide.
    QTest::newRow("no room below") << ranked << 30 << ranked << "";
    QTest::newRow("no bracket") << "12.5 MB/s mean over all ranks" << 120
                                << "12.5 MB/s mean over all ranks"
                                << "";
    // Breaking before this bracket would leave the first line empty, so the text stays whole,
    // including its leading space.
    QTest::newRow("bracket first")
        << " (all ranks) and more of the text" << 120 << " (all ranks) and more of the text"
        << "";
    QTest::newRow("fits") << "1 (a)" << 120 << "1 (a)"
                          << "";
}

void tst_MetricViewLegendDelegate::currentSubtitleSplit()
{
    QFETCH(QString, subtitle);
    QFETCH(int, height);
    QFETCH(QString, first);
    QFETCH(QString, second);
    MetricViewLegendDelegate delegate;
    MetricViewLegendData data = titled("IO");
    data.currentSubtitle = subtitle;
    // The expected height below adds a baseline line and its gap, so this subtitle must not be
    // empty.
    data.baselineSubtitle = QStringLiteral("1");
    const QStyleOptionViewItem option = cellOptions(170, height);
    const MetricViewLegendDelegate::CurrentSubtitleLines lines
        = delegate.currentSubtitleRect(1, 1, 1, option, data, MetricViewLegendDelegate::Strict);
    QCOMPARE(lines.first.text, first);
    QCOMPARE(lines.second.text, second);
    const QFontMetricsF metrics(delegate.subtitleFont(1, option));
    QCOMPARE(lines.first.rect.width(), metrics.boundingRect(first).width() + 15);
    if (second.isEmpty())
        QCOMPARE(lines.second.rect.height(), 0.0);

    // Two lines make the block one subtitle line taller.
    const QRectF block
        = delegate.titleAndSubtitlesRect(1, 1, 1, option, data, MetricViewLegendDelegate::Strict);
    const int lineCount = second.isEmpty() ? 1 : 2;
    const qreal expected = delegate.titleRect(1, option, data).height()
        + delegate.baselineSubtitleRect(1, option, data).height() + 5
        + lineCount * (metrics.boundingRect(first).height() + 5);
    QCOMPARE(block.height(), expected);
}

void tst_MetricViewLegendDelegate::titleBlockUsesTheBoundsWidthWhenItFitsBetweenThem()
{
    MetricViewLegendDelegate delegate;
    MetricViewLegendData data = titled("IO");
    data.exteriorTopBound = QStringLiteral("1000 MB/s");
    data.exteriorBottomBound = QStringLiteral("0 MB/s");
    const QStyleOptionViewItem tall = cellOptions(300, 80);
    // The cell's width less the fixed margins, 268 here. In a tall cell with only exterior labels
    // the strict width does not subtract the labels, since the title block fits between them.
    const qreal whole = 300 - 10 - 5 - 15 - 2;
    QCOMPARE(delegate.widthAvailableForTitleAndSubtitles(1, tall, data,
                                                         MetricViewLegendDelegate::Strict),
             whole);
    const qreal bounds = delegate.widthOfBounds(1, tall, data);
    QCOMPARE(bounds, delegate.boundRect(1, tall, data.exteriorTopBound).width());
    // The loose width gives up the labels' width even in the tall cell, where the strict width
    // does not.
    QCOMPARE(
        delegate.widthAvailableForTitleAndSubtitles(1, tall, data, MetricViewLegendDelegate::Loose),
        whole - bounds);

    // Too low to fit between the labels, or with an interior label.
    const QStyleOptionViewItem low = cellOptions(300, 18);
    QCOMPARE(
        delegate.widthAvailableForTitleAndSubtitles(1, low, data, MetricViewLegendDelegate::Strict),
        whole - bounds);
    // An interior label lies where the title block would go, so even the tall cell now has to keep
    // the labels' width free.
    data.interiorTopBound = QStringLiteral("5");
    QCOMPARE(delegate.widthAvailableForTitleAndSubtitles(1, tall, data,
                                                         MetricViewLegendDelegate::Strict),
             whole - bounds);
}

void tst_MetricViewLegendDelegate::titleBlockSize()
{
    MetricViewLegendDelegate delegate;
    MetricViewLegendData data = titled("A very long metric title");
    data.baselineSubtitle = QStringLiteral("1 s");
    const QStyleOptionViewItem option = cellOptions(400, 60);
    const QRectF block
        = delegate.titleAndSubtitlesRect(1, 0.5, 1, option, data, MetricViewLegendDelegate::Strict);
    const QRectF title = delegate.titleRect(1, option, data);
    const QRectF baseline = delegate.baselineSubtitleRect(0.5, option, data);
    QCOMPARE(block.topLeft(), QPointF(0, 0));
    QCOMPARE(block.width(), title.width());
    // The gap above a subtitle shrinks with the subtitle's scale, so at 0.5 it adds 2.5 and not 5.
    QCOMPARE(block.height(), title.height() + baseline.height() + 5 * 0.5);

    data.title = QStringLiteral("I");
    const QRectF narrow
        = delegate.titleAndSubtitlesRect(1, 1, 1, option, data, MetricViewLegendDelegate::Strict);
    // Subtitles are indented by 20. Once the title is narrower than the indented subtitle, the
    // subtitle sets the block's width.
    QCOMPARE(narrow.width(), 20 + delegate.baselineSubtitleRect(1, option, data).width());
}

void tst_MetricViewLegendDelegate::sizeHintOfATitleAlone()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    LegendCell cell(QVariant::fromValue(titled("Memory usage")));
    // The option's rectangle is empty, so the hint has to come from the legend's content and not
    // from the cell's present size.
    const QStyleOptionViewItem option = cellOptions(0, 0);
    const QSize hint = delegate.sizeHint(option, cell.index());
    const QRectF title = delegate.titleRect(1, option, titled("Memory usage"));
    QCOMPARE(hint.height(), int(std::lround(title.height())) + 2);
    // Title block, the two side margins and the empty labels' margin.
    QCOMPARE(hint.width(), int(std::lround(title.width() + 10 + 5 + 2)));
}

void tst_MetricViewLegendDelegate::sizeHintCountsBoundLabels()
{
    MetricViewLegendDelegate delegate;
    MetricViewLegendData data = titled("M");
    data.exteriorTopBound = QStringLiteral("1");
    data.interiorTopBound = QStringLiteral("2");
    data.interiorBottomBound = QStringLiteral("3");
    data.exteriorBottomBound = QStringLiteral("4000");
    LegendCell cell(QVariant::fromValue(data));
    const QStyleOptionViewItem option = cellOptions(0, 0);
    const QFontMetricsF bound(delegate.boundFont(1, option));
    const QSize hint = delegate.sizeHint(option, cell.index());
    // Four stacked labels are taller than the single title line, so they set the height. With
    // labels 12 high the hint is 4 * 12 + 4 = 52.
    QCOMPARE(hint.height(), int(std::lround(4 * bound.height() + 2 + 2)));
    const qreal block
        = delegate.titleAndSubtitlesRect(1, 1, 1, option, data, MetricViewLegendDelegate::Loose)
              .width();
    // The widest label, "4000", counts together with its own margin of 2. The 15 is the same pair
    // of side margins, 10 + 5, as for a title alone.
    QCOMPARE(hint.width(), int(std::lround(block + 15 + bound.boundingRect("4000").width() + 2)));
}

void tst_MetricViewLegendDelegate::comparisonTopLabelsTakeTheBaselineColour()
{
    MetricViewLegendDelegate delegate;
    delegate.setBaselineTextColour(Qt::red);
    QCOMPARE(delegate.baselineTextColour(), QColor(Qt::red));
    MetricViewLegendData data = titled("M");
    data.exteriorTopBound = QStringLiteral("999 MB");
    data.interiorTopBound = QStringLiteral("111 MB");
    data.interiorBottomBound = QStringLiteral("222 MB");
    data.exteriorBottomBound = QStringLiteral("000 MB");
    data.useBaselineColourForTopBounds = true;
    LegendCell cell(QVariant::fromValue(data));
    const QStyleOptionViewItem option = cellOptions(300, 80);
    const QImage image = paintCell(delegate, cell.index(), option);
    // This is (0 + 1 + 79 - 1) / 2 = 39. The upper area covers rows 0 to 38 and the lower one rows
    // 40 to 79, so row 39 belongs to neither. Both start at column 200 to keep the title at the
    // left out of the counts.
    const int middle = (0 + 1 + 79 - 1) / 2;
    const QRect upper(200, 0, 100, middle);
    const QRect lower(200, middle + 1, 100, 80 - middle - 1);
    QVERIFY(countPixels(image, upper, reddish) > 20);
    QCOMPARE(countPixels(image, upper, darkish), 0);
    QVERIFY(countPixels(image, lower, darkish) > 20);
    QCOMPARE(countPixels(image, lower, reddish), 0);
    // The labels end before the right margin.
    QCOMPARE(countPixels(image, QRect(295, 0, 5, 80), [](QColor c) { return c != Qt::white; }), 0);
}

void tst_MetricViewLegendDelegate::plainLabelsTakeTheNormalPen()
{
    MetricViewLegendDelegate delegate;
    delegate.setBaselineTextColour(Qt::red);
    MetricViewLegendData data = titled("M");
    data.exteriorTopBound = QStringLiteral("999 MB");
    data.exteriorBottomBound = QStringLiteral("000 MB");
    data.baselineSubtitle = QStringLiteral("5 MB");
    data.currentSubtitle = QStringLiteral("6 MB");
    LegendCell cell(QVariant::fromValue(data));
    const QStyleOptionViewItem option = cellOptions(300, 80);
    const QImage image = paintCell(delegate, cell.index(), option);
    const QRect bounds(200, 0, 100, 80);
    // The baseline colour is set, but useBaselineColourForTopBounds is not, so the top label must
    // stay in the painter's pen colour.
    QCOMPARE(countPixels(image, bounds, reddish), 0);
    QVERIFY(countPixels(image, bounds, darkish) > 20);
    // The baseline subtitle is the one red text, indented under the title.
    const QRect subtitles(30, 0, 100, 80);
    QVERIFY(countPixels(image, subtitles, reddish) > 10);
    // No green is left, so the background covers the whole cell and not just the area behind the
    // text.
    QCOMPARE(countPixels(image, QRect(0, 0, 300, 80), [](QColor c) { return c == Qt::green; }), 0);
}

void tst_MetricViewLegendDelegate::otherValuesReadAsAnEmptyLegend()
{
    MetricViewLegendDelegate delegate;
    delegate.setMaxWidthTitleExemplar(exemplar);
    LegendCell text(QStringLiteral("not a legend"));
    LegendCell empty(QVariant::fromValue(MetricViewLegendData()));
    const QStyleOptionViewItem option = cellOptions(300, 40);
    // A value that holds no legend data is treated as a default legend: it gets the same size hint
    // and paints only the background.
    QCOMPARE(delegate.sizeHint(option, text.index()), delegate.sizeHint(option, empty.index()));
    const QImage image = paintCell(delegate, text.index(), option);
    QCOMPARE(countPixels(image, option.rect, [](QColor c) { return c != Qt::white; }), 0);

    // Cells of no width or height paint and measure without trouble.
    for (const QSize &size : {QSize(0, 0), QSize(1, 1), QSize(1, 40)}) {
        const QStyleOptionViewItem tiny = cellOptions(size.width(), size.height());
        LegendCell full(QVariant::fromValue(titled("Involuntary context switches")));
        QVERIFY(delegate.sizeHint(tiny, full.index()).width() > 0);
        // An empty size would give a null image, on which a painter cannot begin, so the cell of
        // no size is only measured.
        if (!size.isEmpty())
            paintCell(delegate, full.index(), tiny);
    }
}

void tst_MetricViewLegendDelegate::paintLeavesThePainterAsFound()
{
    MetricViewLegendDelegate delegate;
    delegate.setBaselineTextColour(Qt::red);
    MetricViewLegendData data = titled("M");
    data.baselineSubtitle = QStringLiteral("5");
    data.exteriorTopBound = QStringLiteral("9");
    data.useBaselineColourForTopBounds = true;
    LegendCell cell(QVariant::fromValue(data));
    QImage image(100, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Blue and 13 points differ from the red, the 10 point title font and the smaller label font
    // that the delegate works with, so a pen or font left behind would show up.
    painter.setPen(Qt::blue);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    // Read back from the painter and not kept from the call above, so both sides of the later
    // comparison come from painter.font().
    const QFont font = painter.font();
    delegate.paint(&painter, cellOptions(100, 40), cell.index());
    QCOMPARE(painter.pen().color(), QColor(Qt::blue));
    QCOMPARE(painter.font(), font);
}

void tst_MetricViewLegendDelegate::paintStaysInsideTheCell()
{
    MetricViewLegendDelegate delegate;
    MetricViewLegendData data = titled("Involuntary context switches");
    data.baselineSubtitle = QStringLiteral("1.5 /s");
    data.currentSubtitle = QStringLiteral("2.5 /s (all ranks)");
    data.exteriorTopBound = QStringLiteral("9 /s");
    LegendCell cell(QVariant::fromValue(data));
    // A cell too low and too narrow for the legend, in the middle of the image.
    QStyleOptionViewItem option = cellOptions(60, 12);
    // Moving the cell away from the origin leaves a green border on all sides, where text running
    // out of the cell would show. It also checks that the drawing follows the option's rectangle.
    option.rect.moveTo(20, 30);
    QImage image(100, 72, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    delegate.paint(&painter, option, cell.index());
    painter.end();
    const auto green = [](QColor c) { return c == Qt::green; };
    QCOMPARE(countPixels(image, option.rect, green), 0);
    // Outside the cell 7200 - 720 = 6480 pixels must stay green. With none green inside, the
    // painted area is exactly the cell.
    QCOMPARE(countPixels(image, image.rect(), green), 100 * 72 - 60 * 12);
}

void tst_MetricViewLegendDelegate::handle()
{
    MetricViewHandleDelegate delegate;
    QVERIFY(delegate.isDrawingHandle());
    QStandardItemModel model(1, 1);
    const QStyleOptionViewItem option = cellOptions(10, 20);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(5, 10));
    const QImage image = paintCell(delegate, model.index(0, 0), option);
    const auto black = [](QColor c) { return c == Qt::black; };
    // The handle stays clear of the first and last row of the cell. Those rows are counted
    // separately below and must hold no black, though the background still covers them.
    QVERIFY(countPixels(image, QRect(0, 1, 10, 18), black) > 20);
    QCOMPARE(countPixels(image, QRect(0, 0, 10, 1), black), 0);
    QCOMPARE(countPixels(image, QRect(0, 19, 10, 1), black), 0);
    QCOMPARE(countPixels(image, QRect(0, 0, 10, 20), [](QColor c) { return c == Qt::green; }), 0);
}

void tst_MetricViewLegendDelegate::handleSwitchedOff()
{
    MetricViewHandleDelegate delegate;
    delegate.setDrawingHandle(false);
    QVERIFY(!delegate.isDrawingHandle());
    QStandardItemModel model(1, 1);
    const QStyleOptionViewItem option = cellOptions(10, 20);
    const QImage image = paintCell(delegate, model.index(0, 0), option);
    // All 10 * 20 = 200 pixels are white: switching the handle off removes the drawing but not the
    // background.
    QCOMPARE(countPixels(image, option.rect, [](QColor c) { return c == Qt::white; }), 200);
}

// Supplies main() with an application object, which fonts and painting need. The .moc include
// below is required because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(tst_MetricViewLegendDelegate)
#include "tst_metricviewlegenddelegate.moc"
