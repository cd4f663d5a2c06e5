/*
 * Paints glyph cells into small off-screen images and checks chosen pixels, next to checks of the
 * colour choice, the per-line model, the tooltips and the column width. Values puts hits, maximum
 * and table name in the display role and the bar colour in the decoration role; the delegate reads
 * them from there and draws with the palette that option() sets. The tests share one settings
 * object, made in initTestCase, so a test that changes its colour scheme has to restore it for
 * those that run later.
 */
#include "profiler/analysis/gui/speglyphdelegate.h"
#include "profiler/analysis/specolourallocator.h"
#include "profiler/analysis/spefileprofilemodel.h"
#include "profiler/analysis/speglyphdata.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>

using spefixture::styleColour;

namespace {

// All different from each other and from the white background, so the colour of a pixel tells
// which part of the cell was drawn there.
const QColor Window(250, 250, 250);
const QColor Dark(10, 20, 30);
const QColor Text(200, 0, 200);
const QColor Highlight(0, 0, 255);
const QColor Bar(0, 160, 0);
// Starts at the origin and is as large as the test images, so cell and image coordinates are the
// same.
const QRect Cell(0, 0, 100, 20);

QStyleOptionViewItem option(bool selected = false)
{
    QStyleOptionViewItem o;
    o.rect = Cell;
    o.palette.setColor(QPalette::Window, Window);
    o.palette.setColor(QPalette::Dark, Dark);
    o.palette.setColor(QPalette::Text, Text);
    o.palette.setColor(QPalette::Highlight, Highlight);
    o.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    return o;
}

// One row per value: its glyph data against the largest and the bar colour.
struct Values
{
    // NAN as a hit count stands for a row without a value and becomes an empty SampleValue. Rows
    // without a name of their own get "Misses".
    Values(const QList<double> &hits, double max, const QStringList &names = {})
    {
        for (int i = 0; i < hits.size(); ++i) {
            auto *item = new QStandardItem;
            const SampleValue h = std::isnan(hits.at(i)) ? SampleValue() : SampleValue(hits.at(i));
            item->setData(QVariant::fromValue(SPEGlyphData {h, SampleValue(max),
                                                            names.value(i, QStringLiteral("Misses"))}),
                          Qt::DisplayRole);
            item->setData(Bar, Qt::DecorationRole);
            // The model takes ownership of the item.
            model.appendRow(item);
        }
    }
    // The index points into this object's model, so it may be used only while the Values object
    // lives.
    QModelIndex at(int row) const { return model.index(row, 0); }
    QList<QModelIndex> all() const
    {
        QList<QModelIndex> indexes;
        for (int row = 0; row < model.rowCount(); ++row)
            indexes << at(row);
        return indexes;
    }
    QStandardItemModel model;
};

QImage blank()
{
    QImage image(Cell.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents. White is the mark for pixels the delegate did not
    // touch.
    image.fill(Qt::white);
    return image;
}

QImage painted(const QModelIndex &index, bool selected = false)
{
    QImage image = blank();
    QPainter painter(&image);
    SPEGlyphDelegate().paint(&painter, option(selected), index);
    return image;
}

// Counts exact matches only; the blended edges of smoothed text do not count, which is why text is
// tested as "more than none". QRect's right and bottom are its last pixels, hence the <=.
int countColour(const QImage &image, const QColor &colour, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

class tst_SPEGlyphDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableColours_data();
    void tableColours();
    void colourWithoutStyles();
    void perLineModel();
    void severalPositionsOnOneLineAdd();
    void fullBar();
    void emptyBar_data();
    void emptyBar();
    void ratioAboveOneIsFull();
    void selectedCell();
    void noData();
    void total();
    void toolTips();
    void suggestedWidth();

private:
    // Created once before the first test and used by all that need an editor configuration.
    std::unique_ptr<spefixture::Settings> mSettings;
};

void tst_SPEGlyphDelegate::initTestCase()
{
    mSettings = std::make_unique<spefixture::Settings>();
}

void tst_SPEGlyphDelegate::tableColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("style");

    // Known table names have a style of their own whatever the index: "tlb-walk" at 5 gives 61,
    // not 75. Other names take 70 plus the index for 0 to 15, so 3 gives 73 and 15 gives 85. An
    // index outside that range has no style, which the rows mark with -1.
    QTest::newRow("llc first") << 0 << "com.tavrel.strix.spe.llc-miss" << 56;
    QTest::newRow("tlb") << 5 << "com.tavrel.strix.spe.tlb-walk" << 61;
    QTest::newRow("branch") << 5 << "com.tavrel.strix.spe.branch-mispredict" << 49;
    QTest::newRow("l1d") << 5 << "com.tavrel.strix.spe.l1d-refills" << 55;
    QTest::newRow("partial") << 5 << "com.tavrel.strix.spe.sve-partial" << 65;
    QTest::newRow("empty") << 5 << "com.tavrel.strix.spe.sve-empty" << 53;
    QTest::newRow("other at 3") << 3 << "mine" << 73;
    QTest::newRow("other at 0") << 0 << "mine" << 70;
    QTest::newRow("other at 15") << 15 << "mine" << 85;
    QTest::newRow("other at 16") << 16 << "mine" << -1;
    QTest::newRow("no index") << -1 << "" << -1;
}

void tst_SPEGlyphDelegate::tableColours()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, style);
    // -1 is this test's sign for the application's highlight colour.
    const QColor expected = style < 0
        ? QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)
        : styleColour(style);
    QCOMPARE(SPEColourAllocator::colourForTable(index, name,
                                                mSettings->config->getEditorConfig()),
             expected);
}

void tst_SPEGlyphDelegate::colourWithoutStyles()
{
    const EditorConfig *editor = mSettings->config->getEditorConfig();
    // Walks down the fallbacks: without its own style 56, the known table at index 2 takes 70 + 2
    // = 72; without any styles, or without an editor configuration, the highlight colour is left.
    mSettings->useScheme(spefixture::Settings::withoutStyle(56));
    // The known table falls back to its index's style.
    QCOMPARE(SPEColourAllocator::colourForTable(2, "com.tavrel.strix.spe.llc-miss", editor),
             styleColour(72));
    mSettings->useScheme({});
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(SPEColourAllocator::colourForTable(2, "com.tavrel.strix.spe.llc-miss", editor),
             highlight);
    QCOMPARE(SPEColourAllocator::colourForTable(2, "x", nullptr), highlight);
    // The settings are shared, so the full set of styles has to be back before later tests ask for
    // colours.
    mSettings->useScheme(spefixture::Settings::fullStyles());
}

void tst_SPEGlyphDelegate::perLineModel()
{
    // Each line gives function, path, line and hits. The doubled slash in the path asked for below
    // must still match "/p/a.c".
    const PositionMetricTable table = spefixture::table(
        "f /p/a.c 3 2\nf /p/a.c 10 6\ng /p/b.c 20 1\nh /p/a.c 0 9\n", "n", "Misses");
    const SPEFileProfileModel model(nullptr, "/p//a.c", table, 4,
                                    mSettings->config->getEditorConfig());
    QVERIFY(!model.parent());
    QCOMPARE(model.rowCount(), 11);
    for (int row = 0; row < 11; ++row) {
        const bool has = row == 3 || row == 10;
        QCOMPARE(model.index(row).data().isValid(), has);
        QCOMPARE(model.index(row).data(Qt::DecorationRole).isValid(), has);
    }
    const SPEGlyphData ten = model.index(10).data().value<SPEGlyphData>();
    QCOMPARE(ten.hits.to_double(), 6.0);
    QCOMPARE(ten.maxHits.to_double(), 9.0);
    QCOMPARE(ten.tableDisplayName, QStringLiteral("Misses"));
    // The table's name is not a known one, so index 4 gives style 70 + 4.
    QCOMPARE(model.index(3).data(Qt::DecorationRole).value<QColor>(), styleColour(74));
    QVERIFY(!model.index(3).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QCOMPARE(SPEFileProfileModel(nullptr).rowCount(), 0);
}

// Two positions of one line (two columns) both count.
void tst_SPEGlyphDelegate::severalPositionsOnOneLineAdd()
{
    PositionMetricTable table(0, "n", "Misses", QString(), QString());
    table.addPosition(Position("f", "/a.c", 5, 1, 0), QString(), 0, SampleValue(3.0), false);
    table.addPosition(Position("f", "/a.c", 5, 9, 0), QString(), 0, SampleValue(4.0), false);
    table.addPosition(Position("f", "/a.c", 6, 1, 0), QString(), 0, SampleValue(5.0), false);
    const SPEFileProfileModel model(nullptr, "/a.c", table, 0, nullptr);
    const SPEGlyphData line = model.index(5).data().value<SPEGlyphData>();
    QCOMPARE(line.hits.to_double(), 7.0);
    // The maximum is the largest single position, 5, while the line adds up to 3 + 4 = 7, so the
    // ratio can exceed one.
    QCOMPARE(line.maxHits.to_double(), 5.0);
    // The sum above the table's largest fills the bar.
    const QImage image = painted(model.index(5));
    QCOMPARE(image.pixelColor(94, 4), model.index(5).data(Qt::DecorationRole).value<QColor>());
}

void tst_SPEGlyphDelegate::fullBar()
{
    const Values values({8}, 8);
    const QImage image = painted(values.at(0));
    // Frame r from (3, 1) to (95, 17); the bar from x 4 to 95, y 2 to 17.
    QCOMPARE(image.pixelColor(3, 10), Dark);
    // Pixels near both ends of the bar, away from the number drawn in the middle.
    QCOMPARE(image.pixelColor(5, 4), Bar);
    QCOMPARE(image.pixelColor(94, 4), Bar);
    QCOMPARE(image.pixelColor(1, 10), QColor(Qt::white));
    QVERIFY(countColour(image, Text, QRect(20, 2, 60, 15)) > 0);
}

void tst_SPEGlyphDelegate::emptyBar_data()
{
    QTest::addColumn<double>("hits");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -3.0;
}

void tst_SPEGlyphDelegate::emptyBar()
{
    QFETCH(double, hits);
    const Values values({hits}, 8);
    const QImage image = painted(values.at(0));
    // Without hits the frame and the number remain, and the inside shows the window colour in
    // place of the bar.
    QCOMPARE(image.pixelColor(3, 10), Dark);
    QCOMPARE(image.pixelColor(5, 4), Window);
    QCOMPARE(countColour(image, Bar, Cell), 0);
    QVERIFY(countColour(image, Text, QRect(20, 2, 60, 15)) > 0);
}

void tst_SPEGlyphDelegate::ratioAboveOneIsFull()
{
    const Values values({80}, 8);
    const QImage image = painted(values.at(0));
    QCOMPARE(image.pixelColor(94, 4), Bar);
    // Ten times the maximum must not run over the frame: just right of it the cell is still white.
    QCOMPARE(image.pixelColor(97, 4), QColor(Qt::white));
    // A half bar stops at its half.
    const Values half({4}, 8);
    const QImage halfImage = painted(half.at(0));
    // The bar's range from 4 to 95 has its middle near 50, so 48 is filled and 51 is not.
    QCOMPARE(halfImage.pixelColor(48, 4), Bar);
    QCOMPARE(halfImage.pixelColor(51, 4), Window);
}

void tst_SPEGlyphDelegate::selectedCell()
{
    const Values values({8}, 8);
    const QImage image = painted(values.at(0), true);
    // The same pixel left of the frame is white in an unselected cell.
    QCOMPARE(image.pixelColor(1, 10), Highlight);
}

void tst_SPEGlyphDelegate::noData()
{
    // NaN hits come as an empty value: no bar, no frame.
    const Values values({NAN}, 8);
    const QImage image = painted(values.at(0));
    QCOMPARE(countColour(image, Dark, Cell), 0);
    QCOMPARE(countColour(image, Bar, Cell), 0);
    QStandardItemModel other;
    // A plain text in the display role holds no glyph data, so it gives neither a tooltip nor a
    // width.
    other.appendRow(new QStandardItem(QStringLiteral("text")));
    QCOMPARE(SPEGlyphDelegate().indexToolTipText(other.index(0, 0)), QString());
    QCOMPARE(SPEGlyphDelegate().suggestedWidth({other.index(0, 0)}), 0);
}

void tst_SPEGlyphDelegate::total()
{
    const Values values({1.5, 2.25, NAN}, 8);
    QImage image = blank();
    {
        // The block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        SPEGlyphDelegate().paintMultiple(&painter, option(), values.all());
    }
    QCOMPARE(image.pixelColor(3, 10), Dark);
    QCOMPARE(countColour(image, Bar, Cell), 0);
    // The inside of a total stays unpainted, unlike a single cell without hits, which gets the
    // window colour.
    QCOMPARE(image.pixelColor(5, 4), QColor(Qt::white));
    // The sum sign at the left, the sum in the middle.
    QVERIFY(countColour(image, Text, QRect(6, 2, 12, 15)) > 0);
    QVERIFY(countColour(image, Text, QRect(30, 2, 40, 15)) > 0);

    QImage nothing = blank();
    {
        QPainter painter(&nothing);
        SPEGlyphDelegate().paintMultiple(&painter, option(), {values.at(2)});
    }
    // With only an empty value to add up nothing is drawn, not even the frame: all 100 × 20 pixels
    // stay white.
    QCOMPARE(countColour(nothing, QColor(Qt::white), Cell), Cell.width() * Cell.height());
}

void tst_SPEGlyphDelegate::toolTips()
{
    const Values values({1234.5, 2}, 5000, {"A & B", "A & B"});
    // The name is escaped for HTML, and numbers have thousands separators and two decimals.
    QCOMPARE(SPEGlyphDelegate().indexToolTipText(values.at(0)),
             QStringLiteral("<p style='white-space:pre;'><strong>1,234.50</strong> A &amp; B "
                            "samples recorded on this line<br/>    with <strong>5,000.00</strong> "
                            "being the most recorded on any line</p><p style='white-space:pre;'>"
                            "Counts are total samples taken across all threads, and averaged "
                            "over all processes (ranks)</p>"));
    // 1234.5 + 2 = 1236.5.
    QCOMPARE(SPEGlyphDelegate().multipleIndexTooltipText(values.all()),
             QStringLiteral("<p style='white-space:pre;'>A total of <strong>1,236.50</strong> "
                            "A &amp; B samples were recorded on lines folded here</p>"));
    const Values twoTables({1, 2}, 5, {"X", "Y"});
    // Counts of different tables cannot be added meaningfully, so mixed names give no text;
    // neither does an invalid index.
    QCOMPARE(SPEGlyphDelegate().multipleIndexTooltipText(twoTables.all()), QString());
    QCOMPARE(SPEGlyphDelegate().multipleIndexTooltipText({QModelIndex()}), QString());
}

void tst_SPEGlyphDelegate::suggestedWidth()
{
    const QFontMetrics metrics(QApplication::font());
    const QString sigma = QStringLiteral("\u03A3");
    const Values small({1, 2}, 5);
    // The width fits the largest of three numbers between two sum signs, plus 12 pixels: the sum,
    // the table's maximum and a floor of 1,000.00. Here sum 3 and maximum 5 are both below the
    // floor.
    QCOMPARE(SPEGlyphDelegate().suggestedWidth(small.all()),
             metrics.horizontalAdvance(sigma + " 1,000.00 " + sigma) + 12);
    const Values large({1500, 2000}, 3000);
    // The sum, 1500 + 2000, exceeds the maximum of 3000 and decides.
    QCOMPARE(SPEGlyphDelegate().suggestedWidth(large.all()),
             metrics.horizontalAdvance(sigma + " 3,500.00 " + sigma) + 12);
    const Values largest({10, 20}, 3000);
    // The sum is only 30, so the maximum decides.
    QCOMPARE(SPEGlyphDelegate().suggestedWidth(largest.all()),
             metrics.horizontalAdvance(sigma + " 3,000.00 " + sigma) + 12);
    // The floor applies only when there is something to show.
    QCOMPARE(SPEGlyphDelegate().suggestedWidth({}), 0);
}

// A full QApplication is needed for the fonts and the palette the tests and the delegate use.
QTEST_MAIN(tst_SPEGlyphDelegate)
#include "tst_speglyphdelegate.moc"
