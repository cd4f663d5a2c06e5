// The chart kit: stacked bars, their value range and ticks, pie slices,
// legends and the click signal.
#include "platform/charts/chart.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <limits>

// QtTest runs each private slot as a test and feeds stackedRangeSumsTheRow from the slot of the
// same name ending in _data. The tests build their own models and diagrams, so none relies on
// another having run.
class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void stackedRangeSumsTheRow_data();
    void stackedRangeSumsTheRow();
    void clickGivesTheSegment();
    void legendTexts();
    void pieSlices();
    void replacingTheDiagramDeletesTheOld();
    void axisTitlesAreDrawn();
};

namespace {

// Rows of cells, as given.
std::unique_ptr<QStandardItemModel> model(const QList<QList<QVariant>> &rows)
{
    // The first row alone sets the column count: cells beyond it in a later row get an invalid
    // index and are dropped, while a shorter row leaves empty cells.
    auto result = std::make_unique<QStandardItemModel>(rows.size(),
                                                       rows.isEmpty() ? 0 : rows.first().size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            result->setData(result->index(r, c), rows.at(r).at(c), Qt::EditRole);
    }
    return result;
}

} // namespace

using Rows = QList<QList<QVariant>>;
// QTest keeps table cells by their meta-type, so Rows is declared as one before the table uses it.
Q_DECLARE_METATYPE(Rows)

void TestChart::stackedRangeSumsTheRow_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("end");
    // The largest row sum wins: 300 + 250 = 550 against 100 + 10 = 110.
    QTest::newRow("stacked") << Rows{{300.0, 250.0}, {100.0, 10.0}}
                             << int(Charts::BarDiagram::Stacked) << 550.0;
    // Bars side by side are not summed, so the largest single cell, 300, ends the range.
    QTest::newRow("side by side") << Rows{{300.0, 250.0}, {100.0, 10.0}}
                                  << int(Charts::BarDiagram::Normal) << 300.0;
    QTest::newRow("empty cells count nothing")
            << Rows{{QVariant(), 5.0}, {QVariant(), QVariant()}}
            << int(Charts::BarDiagram::Stacked) << 5.0;
    // 2 to the power of 40 does not fit in 32 bits but is exact in a double, so a conversion
    // through int would show.
    QTest::newRow("unsigned 64-bit") << Rows{{QVariant::fromValue(quint64(1) << 40)}}
                                     << int(Charts::BarDiagram::Stacked)
                                     << double(quint64(1) << 40);
    // A NaN added to a sum makes the whole sum NaN. With 0 expected, none of the three cells may
    // move the end of the range.
    QTest::newRow("not numbers") << Rows{{std::numeric_limits<double>::quiet_NaN(), -3.0, "x"}}
                                 << int(Charts::BarDiagram::Stacked) << 0.0;
}

void TestChart::stackedRangeSumsTheRow()
{
    QFETCH(Rows, rows);
    QFETCH(int, type);
    auto data = model(rows);
    Charts::BarDiagram diagram;
    diagram.setType(Charts::BarDiagram::Type(type));
    diagram.setModel(data.get());
    QTEST(diagram.verticalRangeEnd(), "end");
    // Columns are the datasets, so the count follows the row's width even where cells are empty or
    // hold no number.
    QCOMPARE(diagram.datasetCount(), rows.first().size());
}

void TestChart::clickGivesTheSegment()
{
    // Declared before the chart so that it is destroyed after it: the diagram is given a raw
    // pointer to this model.
    auto data = model({{300.0, 250.0}, {100.0, 10.0}});
    Charts::Chart chart;
    chart.resize(400, 300);
    auto *diagram = new Charts::BarDiagram;
    diagram->setType(Charts::BarDiagram::Stacked);
    diagram->setModel(data.get());
    auto *left = new Charts::CartesianAxis;
    left->setPosition(Charts::CartesianAxis::Left);
    left->setAnnotations({{0, "0"}, {300, "300"}, {600, "600"}});
    diagram->addAxis(left);
    chart.replaceDiagram(diagram);
    chart.setHeaderText("Header");
    chart.addLegend(new Charts::Legend(diagram));
    // The ticks raise the range to their last value.
    QCOMPARE(diagram->verticalRangeEnd(), 600.0);
    chart.grab();
    QSignalSpy clicked(diagram, &Charts::AbstractDiagram::clicked);
    // Two rows split the width in two, so a quarter of it is the middle of the first bar. With the
    // range at 600, the first dataset's 300 reaches half the height, and 30 pixels above the
    // bottom lies inside it.
    const QRectF area = chart.diagramArea();
    // Low in the first bar: its first dataset.
    const QPoint low(int(area.left() + area.width() / 4), int(area.bottom() - 30));
    QCOMPARE(chart.indexAt(low), data->index(0, 0));
    QTest::mouseClick(&chart, Qt::LeftButton, {}, low);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), data->index(0, 0));
    // Above every bar: nothing.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(int(area.right() - 5), int(area.top() + 5)));
    // The second bar stacks to 110 of 600, far below the clicked corner, so the count stays at 1.
    QCOMPARE(clicked.count(), 1);
}

void TestChart::legendTexts()
{
    auto data = model({{1.0, 2.0, 3.0}});
    Charts::BarDiagram diagram;
    diagram.setModel(data.get());
    Charts::Legend legend(&diagram);
    legend.setText(1, "second");
    QCOMPARE(legend.datasetCount(), 3);
    QCOMPARE(legend.text(1), QStringLiteral("second"));
    QCOMPARE(legend.text(0), QStringLiteral("Series 0"));
    legend.resetTexts();
    QCOMPARE(legend.text(1), QStringLiteral("Series 1"));
    QVERIFY(legend.minimumSizeHint().isValid());
    // Every dataset has a colour of its own.
    QVERIFY(diagram.colour(0) != diagram.colour(1));
}

void TestChart::pieSlices()
{
    // The sum is 400, so the slices take 90, 90 and 180 degrees.
    auto data = model({{100.0, 100.0, 200.0}});
    Charts::Chart chart;
    chart.resize(300, 300);
    auto *pie = new Charts::PieDiagram;
    pie->setModel(data.get());
    pie->setExplodeFactor(0.125);
    pie->setExploded(0, true);
    pie->setExploded(2, true);
    pie->setThreeDDepth(10);
    chart.replaceDiagram(pie);
    QVERIFY(pie->isExploded(0));
    QVERIFY(!pie->isExploded(1));
    chart.grab();
    // Slices run counter-clockwise from twelve o'clock: the first fills the
    // upper left quarter, the last the right half.
    const QPointF centre = chart.diagramArea().center() - QPointF(0, 5);
    // The centre was raised by 5, half the depth of 10. Since y grows downwards, (-20, -20) is up
    // and to the left, in the first slice.
    QCOMPARE(chart.indexAt((centre + QPointF(-20, -20)).toPoint()), data->index(0, 0));
    QCOMPARE(chart.indexAt((centre + QPointF(-20, 20)).toPoint()), data->index(0, 1));
    QCOMPARE(chart.indexAt((centre + QPointF(30, 0)).toPoint()), data->index(0, 2));
    QVERIFY(!chart.indexAt(QPoint(1, 1)).isValid());
}

void TestChart::replacingTheDiagramDeletesTheOld()
{
    Charts::Chart chart;
    // A QPointer turns null when its object is deleted. No event loop runs before the check, so
    // the old diagram has to go at once, not through deleteLater.
    QPointer<Charts::AbstractDiagram> first = new Charts::BarDiagram;
    chart.replaceDiagram(first);
    chart.replaceDiagram(new Charts::PieDiagram);
    QVERIFY(first.isNull());
    // A diagram without a model draws and picks nothing.
    chart.resize(100, 100);
    chart.grab();
    QVERIFY(!chart.indexAt(QPoint(50, 50)).isValid());
}

void TestChart::axisTitlesAreDrawn()
{
    auto data = model({{5.0}});
    // Draws a chart with the given titles and counts its nearly pure green pixels. Only the titles
    // are given a green pen here, so the count tells whether they were drawn.
    const auto titleInk = [&data](const QString &bottomTitle, const QString &leftTitle) {
        Charts::Chart chart;
        chart.resize(300, 200);
        auto *diagram = new Charts::BarDiagram;
        diagram->setModel(data.get());
        auto *bottom = new Charts::CartesianAxis;
        bottom->setPosition(Charts::CartesianAxis::Bottom);
        auto *left = new Charts::CartesianAxis;
        left->setPosition(Charts::CartesianAxis::Left);
        const Charts::TextAttributes text {QFont(), QPen(Qt::green)};
        bottom->setTitleText(bottomTitle);
        bottom->setTitleTextAttributes(text);
        left->setTitleText(leftTitle);
        left->setTitleTextAttributes(text);
        diagram->addAxis(bottom);
        diagram->addAxis(left);
        chart.replaceDiagram(diagram);
        const QImage image = chart.grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.green() > 200 && colour.red() < 80 && colour.blue() < 80)
                    ++green;
            }
        }
        return green;
    };
    // The case without titles shows that bars, axes and background add no green, which gives the
    // checks for more than 0 their meaning.
    QCOMPARE(titleInk(QString(), QString()), 0);
    QVERIFY(titleInk(QStringLiteral("Message size"), QString()) > 0);
    QVERIFY(titleInk(QString(), QStringLiteral("Frequency")) > 0);
}

// QTEST_MAIN creates the application object first, which widgets need before they can be
// constructed.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"
