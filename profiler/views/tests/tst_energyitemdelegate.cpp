/*
 * Checks how an energy value is stored, converted, written as text and painted as a bar. cell()
 * builds the values, which text() reads directly and paint() hands to a delegate through a model
 * of one cell, drawing into an image whose pixels the painting tests then read. The expected bar
 * lengths are worked out from EnergyItemDelegate::textWidth(), so paint() and painting() have to
 * use the same font.
 */
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/views/energydatamodel.h"
#include "profiler/views/energyitemdelegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Takes value and total in joules whatever unit is asked for; unit only sets what the cell is
// shown in. The bar colours are fixed, and barPixels() looks for exactly this red.
EnergyDataModel cell(double value, double total, EnergyUnit::Enum unit)
{
    EnergyDataModel energy;
    energy.setTotal(total, EnergyUnit::Joules);
    // A value equal to NoValue is not stored, so the model stays as if none had been set. NaN
    // compares unequal to everything and is stored, which the "not a number" row of
    // painting_data() relies on.
    if (value != EnergyDataModel::NoValue)
        energy.setValue(value, EnergyUnit::Joules);
    energy.unit = unit;
    energy.setBarColours(Qt::red, Qt::darkRed);
    return energy;
}

} // namespace

class tst_EnergyItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void conversions();
    void percentBeforeTotalStoresNothing();
    void travelsInAVariant();
    void barColoursFromMetrics();
    void painting_data();
    void painting();
    void backgroundRole();
    void suggestedWidthIsCappedByTheScreen();

private:
    QImage paint(const QVariant &value, const QVariant &background = QVariant()) const;
    int barPixels(const QImage &image) const;
};

void tst_EnergyItemDelegate::text_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tiny joules") << 0.05 << 100.0 << int(EnergyUnit::Joules) << "<0.1 J";
    QTest::newRow("joules") << 12.34 << 100.0 << int(EnergyUnit::Joules) << "12.3 J";
    QTest::newRow("watt hours") << 360.0 << 1000.0 << int(EnergyUnit::WattHours) << "0.1 Wh";
    QTest::newRow("half") << 7200.0 << 14400.0 << int(EnergyUnit::Percent) << "50.0 %";
    // A percentage of a total of 0 counts as 0 and not as a division by zero, so the text is the
    // one for tiny values.
    QTest::newRow("no total") << 7200.0 << 0.0 << int(EnergyUnit::Percent) << "<0.1 %";
    QTest::newRow("no value") << -1.0 << 100.0 << int(EnergyUnit::Joules) << "";
    QTest::newRow("no value in percent") << -1.0 << 0.0 << int(EnergyUnit::Percent) << "";
    QTest::newRow("unknown unit") << 50.0 << 100.0 << 7 << "<0.1 ??";
}

void tst_EnergyItemDelegate::text()
{
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(int, unit);
    QFETCH(QString, expected);
    QCOMPARE(cell(value, total, EnergyUnit::Joules).toString(EnergyUnit::Enum(unit)), expected);
}

void tst_EnergyItemDelegate::conversions()
{
    EnergyDataModel energy;
    QCOMPARE(energy.getValue(EnergyUnit::Joules), -1.0);
    QCOMPARE(energy.unit, EnergyUnit::Percent);
    QVERIFY(!energy.getBarColour(false).isValid());
    // 2 Wh are 2 * 3600 = 7200 J. A total given in percent has nothing to refer to and leaves the
    // 7200 as they are.
    energy.setTotal(2, EnergyUnit::WattHours);
    QCOMPARE(energy.total(), 7200.0);
    energy.setTotal(5, EnergyUnit::Percent);
    QCOMPARE(energy.total(), 7200.0);
    // 25 % of 7200 J is 1800 J, or 0.5 Wh. The unknown unit 9 further down reads as 0 and, when
    // set, leaves the 1800 J untouched.
    energy.setValue(25, EnergyUnit::Percent);
    QCOMPARE(energy.getValue(EnergyUnit::Joules), 1800.0);
    QCOMPARE(energy.getValue(EnergyUnit::WattHours), 0.5);
    QCOMPARE(energy.getValue(EnergyUnit::Percent), 25.0);
    QCOMPARE(energy.getValue(EnergyUnit::Enum(9)), 0.0);
    energy.setValue(3, EnergyUnit::Enum(9));
    QCOMPARE(energy.getValue(EnergyUnit::Joules), 1800.0);
    energy.setTotal(0, EnergyUnit::Joules);
    QCOMPARE(energy.getValue(EnergyUnit::Percent), 0.0);
    energy.setBarColours(Qt::red, Qt::blue);
    QCOMPARE(energy.getBarColour(false), QColor(Qt::red));
    QCOMPARE(energy.getBarColour(true), QColor(Qt::blue));
}

// A percentage is turned into joules when it is set, so without a total 40 % becomes 0 J. That
// differs from the -1 of a model whose value was never set.
void tst_EnergyItemDelegate::percentBeforeTotalStoresNothing()
{
    EnergyDataModel energy;
    energy.setValue(40, EnergyUnit::Percent);
    QCOMPARE(energy.getValue(EnergyUnit::Joules), 0.0);
}

void tst_EnergyItemDelegate::travelsInAVariant()
{
    QVERIFY(QMetaType::type("EnergyDataModel") != QMetaType::UnknownType);
    EnergyDataModel energy = cell(12.5, 100, EnergyUnit::Joules);
    energy.name = QStringLiteral("self_rapl_energy");
    const QVariant variant = QVariant::fromValue(energy);
    const EnergyDataModel back = variant.value<EnergyDataModel>();
    QCOMPARE(back.name, energy.name);
    QCOMPARE(back.toString(back.unit), QStringLiteral("12.5 J"));
}

void tst_EnergyItemDelegate::barColoursFromMetrics()
{
    MetricDefinitions definitions;
    Metric named(QStringLiteral("rapl_energy"));
    named.setGraphColour(QStringLiteral("darkgreen"));
    definitions.addDefinition(named);
    Metric styled(QStringLiteral("rapl_power"));
    // No colour scheme in this process: a style name is no colour either.
    styled.setGraphColour(QStringLiteral("SpecialLine5"));
    definitions.addDefinition(styled);

    EnergyDataModel energy;
    // Red and blue go in first so that each lookup by metric has something to replace: a colour
    // left over from before would show up as a failure.
    energy.setBarColours(Qt::red, Qt::blue);
    energy.setBarColours(QStringLiteral("rapl_energy"), definitions);
    QCOMPARE(energy.getBarColour(false), QColor(QStringLiteral("darkgreen")));
    QCOMPARE(energy.getBarColour(true), QColor(QStringLiteral("darkgreen")));

    energy.setBarColours(QStringLiteral("rapl_power"), definitions);
    QVERIFY(!energy.getBarColour(false).isValid());

    energy.setBarColours(Qt::red, Qt::blue);
    energy.setBarColours(QStringLiteral("no_such_metric"), definitions);
    QVERIFY(!energy.getBarColour(false).isValid());
    QVERIFY(!energy.getBarColour(true).isValid());
}

QImage tst_EnergyItemDelegate::paint(const QVariant &value, const QVariant &background) const
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), value, Qt::DisplayRole);
    if (background.isValid())
        model.setData(model.index(0, 0), background, Qt::BackgroundRole);
    EnergyItemDelegate delegate;
    QImage image(300, 20, QImage::Format_ARGB32);
    // Transparent, so that a pixel the delegate leaves unpainted differs from the white, yellow
    // and red the tests compare with.
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 20);
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

int tst_EnergyItemDelegate::barPixels(const QImage &image) const
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, 10) == QColor(Qt::red))
            ++count;
    return count;
}

void tst_EnergyItemDelegate::painting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("text");
    QTest::addColumn<double>("share");

    QTest::newRow("half") << 7200.0 << 14400.0 << true << 0.5;
    QTest::newRow("all") << 100.0 << 100.0 << true << 1.0;
    QTest::newRow("no total") << 5.0 << 0.0 << true << 0.0;
    QTest::newRow("no value") << -1.0 << 100.0 << false << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 100.0 << true
                                  << 0.0;
    QTest::newRow("endless") << std::numeric_limits<double>::infinity() << 100.0 << true << 0.0;
}

void tst_EnergyItemDelegate::painting()
{
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(bool, text);
    QFETCH(double, share);
    const QImage image = paint(QVariant::fromValue(cell(value, total, EnergyUnit::Percent)));
    const int textWidth =
        EnergyItemDelegate::textWidth(EnergyUnit::Percent, QFont(QStringLiteral("DejaVu Sans"), 9));
    // The bar starts 2 pixels after the text and a full one ends at column 297, leaving columns
    // 298 and 299 to the background. With a text width of 50 the span is 299 - 52 - 1 = 246, and a
    // half share fills 123 pixels.
    const int span = 299 - (textWidth + 2) - 1;
    QCOMPARE(barPixels(image), int(share * span + 0.5));
    if (share > 0) {
        QCOMPARE(image.pixelColor(textWidth + 2, 10), QColor(Qt::red));
        // The bar leaves two rows above it.
        QCOMPARE(image.pixelColor(textWidth + 2, 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(textWidth + 2, 19), QColor(Qt::red));
    }
    // The scan stops at the text width to stay clear of the bar. An unpainted pixel is transparent
    // black and would count as dark, so a cell without text has to have its background painted
    // here.
    bool dark = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < textWidth; ++x)
            dark = dark || image.pixelColor(x, y).lightness() < 128;
    QCOMPARE(dark, text);
    // Background everywhere else.
    QCOMPARE(image.pixelColor(299, 0), QColor(Qt::white));
}

void tst_EnergyItemDelegate::backgroundRole()
{
    // Without an energy value only the given background is painted; an energy model without a
    // value gets the palette's base colour, white, and no bar.
    const QImage noCell = paint(QVariant(), QColor(Qt::yellow));
    for (int x = 0; x < noCell.width(); x += 7)
        QCOMPARE(noCell.pixelColor(x, 10), QColor(Qt::yellow));
    const QImage empty = paint(QVariant::fromValue(cell(-1, 100, EnergyUnit::Joules)));
    for (int x = 0; x < empty.width(); x += 7)
        QCOMPARE(empty.pixelColor(x, 10), QColor(Qt::white));
}

void tst_EnergyItemDelegate::suggestedWidthIsCappedByTheScreen()
{
    QVERIFY(QGuiApplication::primaryScreen());
    const int quarter = QGuiApplication::primaryScreen()->availableGeometry().width() / 4;
    const int natural = EnergyItemDelegate::textWidth(EnergyUnit::WattHours, QFont()) + 170 + 4;
    EnergyItemDelegate delegate;
    QCOMPARE(delegate.suggestedWidth(), std::min(natural, quarter));
    // Expects a screen with 800 to 803 pixels available, since integer division by 4 has to give
    // 200; the cap is then below the natural width and decides the result.
    if (natural > 200)
        QCOMPARE(quarter, 200);
}

QTEST_MAIN(tst_EnergyItemDelegate)
#include "tst_energyitemdelegate.moc"
