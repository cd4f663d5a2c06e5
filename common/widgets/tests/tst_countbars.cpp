/*
 * Paints count bar cells into an off-screen image and judges them by reading the pixels back.
 * BarModel supplies the cell values, paintCell has a delegate draw one cell with the fixed colours
 * of testPalette, and measure scans the image for outline, fill and text. The slots then compare
 * the filled part of the bar with the share they expect. Background and outline colours differ
 * between the enabled and the disabled state, so a single pixel shows which state was painted.
 */
#include "common/plist/parallelstackviewmodel.h"
#include "common/widgets/countbaritemdelegate.h"
#include "debugger/responses/psvmodelitem.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// One column of cells; each row's internal pointer is its stack frame.
class BarModel : public ParallelStackViewModel
{
public:
    // The most text width reported for the single column: the tests pass 40 to leave room for a
    // bar in a cell of 300 pixels and 250 to leave too little.
    explicit BarModel(int textWidth) { setMaxTextWidths({textWidth}); }

    void addRow(const QVariant &value, const Position &position = Position())
    {
        // First and last are both the old size, so exactly one row is announced, before either
        // vector changes as Qt requires.
        beginInsertRows(QModelIndex(), int(mValues.size()), int(mValues.size()));
        mValues.push_back(value);
        // Held by pointer, so that the item keeps its address when the vector grows: indexes
        // handed out earlier carry that address.
        mItems.push_back(std::make_unique<PSVModelItem>(position));
        endInsertRows();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // Keeps row inside mItems, whose access below is unchecked, and gives the flat list no
        // children.
        if (parent.isValid() || row < 0 || row >= rowCount(parent) || column != 0)
            return QModelIndex();
        // The model keeps ownership of the item, so an index must not be used after the model is
        // gone.
        return createIndex(row, column, mItems[size_t(row)].get());
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(mValues.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        return mValues[size_t(index.row())];
    }

private:
    std::vector<QVariant> mValues;
    // Runs parallel to mValues: the same position belongs to the same row.
    std::vector<std::unique_ptr<PSVModelItem>> mItems;
};

const QColor baseColour(255, 255, 255);
const QColor disabledBase(200, 200, 200);
const QColor darkColour(0, 128, 0);
const QColor disabledDark(128, 0, 128);

// Active and Inactive get the same colours, so a cell looks alike whichever of the two groups is
// used; only Disabled stands out.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, baseColour);
    palette.setColor(QPalette::Inactive, QPalette::Base, baseColour);
    palette.setColor(QPalette::Disabled, QPalette::Base, disabledBase);
    palette.setColor(QPalette::Active, QPalette::Dark, darkColour);
    palette.setColor(QPalette::Inactive, QPalette::Dark, darkColour);
    palette.setColor(QPalette::Disabled, QPalette::Dark, disabledDark);
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
    // measure asks countBarFillColour for the fill of this palette, so the current group is fixed
    // rather than left to the default.
    palette.setCurrentColorGroup(QPalette::Active);
    return palette;
}

// Paints one cell of 300 x 24 pixels.
QImage paintCell(const QStyledItemDelegate &delegate, const QModelIndex &index)
{
    // This format has no transparency: each pixel reads back fully opaque and can be compared
    // directly with QColor::rgb().
    QImage image(300, 24, QImage::Format_RGB32);
    // Black is not the base colour, so a background the delegate leaves unpainted shows up.
    image.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = testPalette();
    option.state = QStyle::State_Enabled;
    QPainter painter(&image);
    // Compared after painting: a delegate that leaves the transform or pen changed yields a null
    // image, which the share tests and the narrow-cell test reject.
    const QTransform before = painter.transform();
    const QPen pen = painter.pen();
    delegate.paint(&painter, option, index);
    // The painter comes back as it was.
    if (painter.transform() != before || painter.pen() != pen)
        return QImage();
    return image;
}

struct BarMeasure {
    int left = -1;  // first outline pixel of the middle row
    int right = -1; // last outline pixel
    int filled = 0; // pixels of the fill colour
    bool inkRightOfBar = false;
};

BarMeasure measure(const QImage &image, const QColor &outline)
{
    BarMeasure result;
    // The middle row crosses the bar away from its top and bottom edges, so the outline pixels
    // found there are the left and right sides.
    const int y = image.height() / 2;
    const QRgb fill = countBarFillColour(testPalette()).rgb();
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (pixel == outline.rgb()) {
            // The first hit sets left once, while right moves on with each hit and ends at the
            // last one. Without a bar both stay -1.
            if (result.left < 0)
                result.left = x;
            result.right = x;
        } else if (pixel == fill) {
            ++result.filled;
        }
    }
    // Looks at the full height, since text need not touch the middle row, and counts any pixel
    // that differs from the background, smoothed glyph edges included. Without a bar right is -1,
    // so the scan covers the whole cell.
    for (int x = result.right + 1; x < image.width(); ++x) {
        for (int row = 0; row < image.height(); ++row) {
            if (image.pixel(x, row) != baseColour.rgb())
                result.inkRightOfBar = true;
        }
    }
    return result;
}

CountBar countBar(double value, double maximum)
{
    CountBar bar;
    // The value becomes an integer and loses any fraction, while the maximum stays a double, so
    // that 0.5 can be tested.
    bar.value = SampleValue(quint64(value));
    bar.maximum = SampleValue(maximum);
    return bar;
}
} // namespace

class tst_CountBars : public QObject
{
    Q_OBJECT

private slots:
    void countBarShare_data();
    void countBarShare();
    void valueText_data();
    void valueText();
    void narrowCellShowsOnlyText();
    void processCountBarShare_data();
    void processCountBarShare();
    void framesWithoutSourceAreDisabled();
    void otherValuesGetTheStandardLook();
};

void tst_CountBars::countBarShare_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("percentage");

    QTest::newRow("a quarter") << 50.0 << 200.0 << 0.25 << true;
    QTest::newRow("maximum below 1 fills against 1") << 0.0 << 0.5 << 0.0 << true;
    // With a maximum of 0 the value fills the bar, but no percentage is drawn beside it.
    QTest::newRow("maximum 0: no percentage") << 1.0 << 0.0 << 1.0 << false;
    // 300 / 200 would be 1.5 bars; the fill stops at the outline, and the percentage is still
    // drawn.
    QTest::newRow("past the maximum stays in the bar") << 300.0 << 200.0 << 1.0 << true;
}

void tst_CountBars::countBarShare()
{
    QFETCH(double, value);
    QFETCH(double, maximum);
    QFETCH(double, share);
    QFETCH(bool, percentage);

    BarModel model(40);
    model.addRow(QVariant::fromValue(countBar(value, maximum)));
    CountBarItemDelegate delegate;
    delegate.setShowPercentage(true);
    const QImage image = paintCell(delegate, model.index(0, 0));
    QVERIFY(!image.isNull());
    const BarMeasure bar = measure(image, darkColour);
    // The bar has to be more than 50 pixels wide, as in a tiny one a wrong share could hide within
    // the tolerance of 2 pixels below.
    QVERIFY(bar.left > 0 && bar.right > bar.left + 50);
    // The pixels strictly between the sides: with sides at 10 and 110 there are 99, a quarter is
    // 24.75, and 23 to 26 filled pixels pass.
    const int inner = bar.right - bar.left - 1;
    QVERIFY2(qAbs(bar.filled - inner * share) <= 2,
             qPrintable(QStringLiteral("%1 of %2").arg(bar.filled).arg(inner)));
    // The percentage stands to the right of the bar, so ink there tells whether it was drawn.
    QCOMPARE(bar.inkRightOfBar, percentage);
}

void tst_CountBars::valueText_data()
{
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("expected");

    // Integers are shown without decimals and doubles with two, also after scaling: 5000 W gives
    // "5kW" and 0.005 s gives "5.00ms".
    QTest::newRow("integer, no unit") << false << 50.0 << QString() << "50";
    QTest::newRow("double, no unit") << true << 2.5 << QString() << "2.50";
    QTest::newRow("watts") << false << 5000.0 << "W" << "5kW";
    QTest::newRow("seconds") << true << 0.005 << "s" << "5.00ms";
}

void tst_CountBars::valueText()
{
    QFETCH(bool, isDouble);
    QFETCH(double, value);
    QFETCH(QString, units);
    QFETCH(QString, expected);

    CountBar bar;
    bar.value = isDouble ? SampleValue(value) : SampleValue(quint64(value));
    bar.units = units;
    QCOMPARE(CountBarItemDelegate().getValueAndUnitString(bar), expected);
}

void tst_CountBars::narrowCellShowsOnlyText()
{
    // 250 of the 300 pixels go to the text, leaving at most 50. The delegate is expected to drop
    // the bar altogether, not to squeeze it in.
    BarModel model(250);
    model.addRow(QVariant::fromValue(countBar(50, 200)));
    CountBarItemDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0));
    QVERIFY(!image.isNull());
    const BarMeasure bar = measure(image, darkColour);
    QCOMPARE(bar.left, -1);
    QCOMPARE(bar.filled, 0);
}

void tst_CountBars::processCountBarShare_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<double>("share");

    QTest::newRow("a quarter") << 3 << 12 << 0.25;
    // The divisor is at least 1, so 1 of 0 fills the bar instead of dividing by zero.
    QTest::newRow("total 0 counts as 1") << 1 << 0 << 1.0;
    QTest::newRow("none") << 0 << 12 << 0.0;
}

void tst_CountBars::processCountBarShare()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(double, share);

    BarModel model(40);
    model.addRow(QVariant::fromValue(ProcessCountBar {count, total}));
    ProcessCountBarItemDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0));
    QVERIFY(!image.isNull());
    const BarMeasure bar = measure(image, darkColour);
    QVERIFY(bar.left > 0);
    const int inner = bar.right - bar.left - 1;
    QVERIFY2(qAbs(bar.filled - inner * share) <= 2,
             qPrintable(QStringLiteral("%1 of %2").arg(bar.filled).arg(inner)));
}

void tst_CountBars::framesWithoutSourceAreDisabled()
{
    BarModel model(40);
    // The three rows have the same counts and differ only in their position: the second has no
    // path, and the third has 0 where the others have 12.
    model.addRow(QVariant::fromValue(ProcessCountBar {3, 12}),
                 Position(QStringLiteral("main"), QStringLiteral("/src/main.c"), 12, 1, 0));
    model.addRow(QVariant::fromValue(ProcessCountBar {3, 12}),
                 Position(QStringLiteral("main"), QString(), 12, 1, 0));
    model.addRow(QVariant::fromValue(ProcessCountBar {3, 12}),
                 Position(QStringLiteral("main"), QStringLiteral("/src/main.c"), 0, 1, 0));
    ProcessCountBarItemDelegate delegate;
    delegate.setStackViewMode(true);

    const QImage withSource = paintCell(delegate, model.index(0, 0));
    // The corner pixel lies outside the bar and shows the background, which tells the enabled from
    // the disabled look. The outline is then searched for in the colour of the same state.
    QCOMPARE(QColor(withSource.pixel(0, 0)), baseColour);
    QVERIFY(measure(withSource, darkColour).left > 0);
    for (int row = 1; row < 3; ++row) {
        const QImage without = paintCell(delegate, model.index(row, 0));
        QCOMPARE(QColor(without.pixel(0, 0)), disabledBase);
        QVERIFY(measure(without, disabledDark).left > 0);
    }
    // Outside stack-view mode every row is enabled.
    delegate.setStackViewMode(false);
    // Row 1 was painted as disabled just before by this same delegate, so the mode has to take
    // effect at the next paint.
    QCOMPARE(QColor(paintCell(delegate, model.index(1, 0)).pixel(0, 0)), baseColour);
}

void tst_CountBars::otherValuesGetTheStandardLook()
{
    BarModel model(40);
    model.addRow(QStringLiteral("plain text"));
    CountBarItemDelegate countDelegate;
    ProcessCountBarItemDelegate processDelegate;
    // A string is neither kind of bar value, so each delegate has to paint the cell without an
    // outline.
    QVERIFY(measure(paintCell(countDelegate, model.index(0, 0)), darkColour).left < 0);
    QVERIFY(measure(paintCell(processDelegate, model.index(0, 0)), darkColour).left < 0);
}

QTEST_MAIN(tst_CountBars)
#include "tst_countbars.moc"
