/*
 * Checks which colours table rows get from their rank by share of time: the sixteen styles of the
 * scheme first, then greys, then black. A helper scheme encodes the style number in the colour,
 * and a helper table gives its rows chosen shares. The tests call assignColours() on the table's
 * row list and read the colours back from the rows. The greys and the base colours are also
 * checked on their own, without a table.
 */
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionscolourallocator.h"
#include "profiler/glyphs/regionsmodelitem.h"

#include <QtTest>

#include <memory>

namespace {

// Style s of the scheme has the colour (s, 0, 0), so a colour names its
// style.
TextEditor::ColorScheme numberedScheme()
{
    TextEditor::ColorScheme scheme;
    // Covers the sixteen styles 70 to 85, both ends included.
    for (int style = 70; style <= 85; ++style) {
        TextEditor::Format format;
        format.setForeground(QColor(style, 0, 0));
        scheme.setFormatFor(TextEditor::TextStyle(style), format);
    }
    return scheme;
}

// Rows "r0", "r1", ... with the given percentages of a capacity of 1000.
struct Table
{
    // With a capacity of 1000, a hit is a tenth of a percent, so the value 100 gives a row 10
    // percent.
    explicit Table(const QList<int> &tenthsOfPercent)
    {
        QSet<QString> labels;
        for (int i = 0; i < tenthsOfPercent.size(); ++i)
            labels.insert(QStringLiteral("r%1").arg(i));
        // The phylum has to exist before the rows, which look up their categories in it.
        phylum.reset(new RegionsCategoryPhylum(labels, "%1", "%1", "%1"));
        root.reset(new RegionsModelRootItem(phylum));
        root->setMaximumPotentialGlobalHits(1000);
        for (int i = 0; i < tenthsOfPercent.size(); ++i) {
            auto *row
                = new RegionsModelItem(phylum->fromLabel(QStringLiteral("r%1").arg(i)), root.get());
            // Makes room for one sample, which has to happen before hits are added at index 0.
            row->resetHits(1);
            row->incrementActiveHits(0, tenthsOfPercent.at(i));
            root->rootRow().addChild(row);
            rows.append(row);
        }
    }

    // The root is the rows' parent; rows holds only plain pointers to them, in the order of the
    // given shares, and must not be used after root is gone.
    QSharedPointer<RegionsCategoryPhylum> phylum;
    std::unique_ptr<RegionsModelRootItem> root;
    QVector<RegionsModelItem *> rows;
};

} // namespace

class tst_RegionsColourAllocator : public QObject
{
    Q_OBJECT

private slots:
    void ranksTakeStyles();
    void beyondSixteenRowsGreys();
    void twentyEightRows();
    void greys_data();
    void greys();
    void noRows();
    void baseColours();
};

// The shares 100, 300, 300 rank the second row first, the third next and the first last, giving
// styles 70, 71 and 72. Equal shares keep their given order. The caller's list must not be
// rearranged, and no colour signal may be sent.
void tst_RegionsColourAllocator::ranksTakeStyles()
{
    Table table({100, 300, 300});
    const QVector<RegionsModelItem *> given = table.rows;
    QSignalSpy spy(table.root.get(), &RegionsModelRootItem::modelItemColourChanged);
    RegionsColourAllocator(numberedScheme()).assignColours(&table.rows);
    QCOMPARE(table.rows, given);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(table.rows.at(0)->getColour(), QColor(72, 0, 0));
    QCOMPARE(table.rows.at(1)->getColour(), QColor(70, 0, 0));
    QCOMPARE(table.rows.at(2)->getColour(), QColor(71, 0, 0));
}

// One row more than there are styles. Row 16 is the largest and takes style 70, row 1 takes 85,
// and row 0 gets the first grey.
void tst_RegionsColourAllocator::beyondSixteenRowsGreys()
{
    // Row i has 10 + i tenths; the first row is the smallest.
    QList<int> shares;
    for (int i = 0; i < 17; ++i)
        shares.append(10 + i);
    Table table(shares);
    RegionsColourAllocator(numberedScheme()).assignColours(&table.rows);
    for (int i = 1; i < 17; ++i)
        QCOMPARE(table.rows.at(i)->getColour(), QColor(70 + 16 - i, 0, 0));
    QCOMPARE(table.rows.at(0)->getColour(), QColor(62, 62, 62));
}

// Shares fall from 100 to 73, so rank equals index. The twelve rows after the styles get ten greys
// from 62 to 197 in steps of 15, and the last two turn black.
void tst_RegionsColourAllocator::twentyEightRows()
{
    QList<int> shares;
    for (int i = 0; i < 28; ++i)
        shares.append(100 - i);
    Table table(shares);
    RegionsColourAllocator(numberedScheme()).assignColours(&table.rows);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(table.rows.at(i)->getColour(), QColor(70 + i, 0, 0));
    for (int i = 16; i < 26; ++i) {
        const int v = 62 + (i - 16) * 15;
        QCOMPARE(table.rows.at(i)->getColour(), QColor(v, v, v));
    }
    QCOMPARE(table.rows.at(26)->getColour(), QColor(Qt::black));
    QCOMPARE(table.rows.at(27)->getColour(), QColor(Qt::black));
}

// Few greys are spread wide, three of them 50 apart, and many lie 15 apart. After 197 the list is
// filled up with black, so its length still equals the count. Zero and negative counts give an
// empty list.
void tst_RegionsColourAllocator::greys_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("one") << 1 << QList<int> {62};
    QTest::newRow("three") << 3 << QList<int> {62, 112, 162};
    QTest::newRow("twelve") << 12
                            << QList<int> {62, 77, 92, 107, 122, 137, 152, 167, 182, 197, 0, 0};
    QTest::newRow("none") << 0 << QList<int> {};
    QTest::newRow("negative") << -3 << QList<int> {};
}

void tst_RegionsColourAllocator::greys()
{
    QFETCH(int, count);
    QFETCH(QList<int>, values);
    // An empty scheme is enough, as the expected greys depend on the count alone.
    const QVector<QColor> greys = RegionsColourAllocator({}).createListOfGreys(count);
    // A wrong size ends the test here, before at() could read past the end.
    QCOMPARE(greys.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const int v = values.at(i);
        QCOMPARE(greys.at(i), QColor(v, v, v));
        QCOMPARE(greys.at(i).alpha(), 255);
    }
}

// An empty list and a null pointer are both accepted. The second call has no check after it:
// returning normally is what is tested.
void tst_RegionsColourAllocator::noRows()
{
    QVector<RegionsModelItem *> rows;
    RegionsColourAllocator(numberedScheme()).assignColours(&rows);
    QVERIFY(rows.isEmpty());
    RegionsColourAllocator(numberedScheme()).assignColours(nullptr);
}

// The base colours do not come from the scheme; they must equal those of the CPU time glyph.
void tst_RegionsColourAllocator::baseColours()
{
    const RegionsColourAllocator allocator(numberedScheme());
    QCOMPARE(allocator.backgroundColour(),
             CpuTimeGlyphDataCategoryInfo::instance().backgroundColour());
    QCOMPARE(allocator.unusedCapacityColour(),
             CpuTimeGlyphDataCategoryInfo::instance().unusedCapacityColour());
}

QTEST_APPLESS_MAIN(tst_RegionsColourAllocator)
#include "tst_regionscolourallocator.moc"
