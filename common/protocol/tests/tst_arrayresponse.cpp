/*
 * Checks the answer that carries array values from the nodes: how it is written as XML and read
 * back, how answers of several nodes are merged, and which box of subscripts it covers. An answer
 * is either dense, with blocks only, or sparse, with a window of origin, extents and a set of
 * visible indices for each dimension. Merging joins the visible sets and trims them to the window,
 * and blocks lying wholly in hidden rows are dropped. Helpers at the top build such answers, read
 * them back and turn sets into text that can be compared.
 */
#include "common/protocol/arrayresponse.h"
#include "common/protocol/responsefactory.h"

#include <QScopedPointer>
#include <QtTest>

namespace {

typedef QVector<unsigned long long> Subscript;
const unsigned long long allOnes = ~0ULL;

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// An empty set leaves an empty piece between the bars, so a missing dimension would show in the
// compared text.
QString texts(const QVector<CompactSet<int>> &sets)
{
    QStringList list;
    for (const CompactSet<int> &set : sets)
        list.append(set.toPaddedString(0));
    return list.join(QLatin1Char('|'));
}

// A one-dimensional sparse answer: window at origin with extent, the given
// visible rows and one block per "from-to" pair.
ArrayResponse *sparse(unsigned long long origin, unsigned long long extent, const QString &visible,
                      const QList<QPair<unsigned long long, unsigned long long>> &blocks = {})
{
    // The caller owns the result; the tests put it in a QScopedPointer.
    auto *r = new ArrayResponse;
    r->setOriginSubscript({origin});
    r->setExtents({extent});
    r->setVisible({ranks(visible)});
    for (const auto &b : blocks) {
        ArrayBlock block(0, {b.first}, {b.second});
        // The value is a filler: merging goes by subscripts, and the tests that use these blocks
        // do not look at it.
        block.addElements({b.first}, {b.second}, QStringLiteral("1"), false);
        r->addBlock(block);
    }
    return r;
}

ArrayResponse *readBack(const QString &text)
{
    // Goes through the factory, so that the choice of class from the text is tested too. An answer
    // of another class is deleted, and the caller gets null.
    Response *r = ResponseFactory::getFactory()->createResponse(text);
    auto *array = dynamic_cast<ArrayResponse *>(r);
    if (!array)
        delete r;
    return array;
}

} // namespace

class TestArrayResponse : public QObject
{
    Q_OBJECT

private slots:
    void golden();
    void roundTrip();
    void readingOddInput();
    void readErrors_data();
    void readErrors();
    void mergeEmptyOther();
    void mergeIntoEmpty();
    void mergeRefused();
    void trimming_data();
    void trimming();
    void hiddenBlocksAreDropped();
    void mergeOfManyRanks();
    void boundingBoxOfBlocks();
    void boundingBoxOfWindow();
    void mergable();
};

void TestArrayResponse::golden()
{
    ArrayResponse r;
    r.setCommandUid(3);
    r.setNodeId(1);
    r.setOriginSubscript({0, 0});
    r.setExtents({2, 3});
    r.setVisible({ranks(QStringLiteral("0-1")), ranks(QStringLiteral("0,2"))});
    ArrayBlock block(1, {0, 0}, {1, 2});
    // The first value comes out as a with four quotes, the enclosing pair and the doubled one,
    // each then written as an XML entity.
    block.addElements({0, 0}, {0, 2}, QStringOrQStringList(QStringList{"a\"", "b"}, true, true), true);
    // Written as a count with no values, and without the column-major mark although true is
    // passed.
    block.addElements({1, 0}, {1, 2}, 3, true);
    r.addBlock(block);
    QCOMPARE(r.toString(),
             QStringLiteral("<response name=\"array\" uid=\"3\" nodes=\"1\" origin=\"0,0\" extents=\"2,3\" "
                            "zcolumnmajor=\"no\"><visible index=\"0\">0-1</visible><visible index=\"1\">0,2</visible>"
                            "<block from=\"0,0\" to=\"1,2\" rank=\"1\"><e s=\"0,0\" e=\"0,2\" q=\"&quot;\" d=\", \" "
                            "m=\"c\">&quot;a&quot;&quot;&quot;, &quot;b&quot;</e><e s=\"1,0\" e=\"1,2\" b=\"3\"/></block></response>\n"));
}

void TestArrayResponse::roundTrip()
{
    ArrayResponse r;
    r.setNodeIds(ranks(QStringLiteral("0-3")));
    r.setOriginSubscript({5, allOnes});
    r.setExtents({5000000000ULL, 10});
    r.setVisible({ranks(QStringLiteral("5-9")), ranks(QStringLiteral("0-9"))});
    r.setZColumnMajor(true);
    r.setEvaluatedBounds({-4, 1}, {4, 6000000000LL});
    ArrayBlock block(2, {5, 0}, {9, 9});
    block.addElements({5, 0}, {5, 9}, QStringLiteral("1,2,3,4,5,6,7,8,9,10"), false);
    block.addElements({6, 0}, {9, 9}, 40, true);
    r.addBlock(block);
    r.addBlock(ArrayBlock(3, {0, 0}, {0, 0}));

    QScopedPointer<ArrayResponse> back(readBack(r.toString()));
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getNodeIds().toPaddedString(0), QStringLiteral("0-3"));
    QCOMPARE(back->originSubscript(), r.originSubscript());
    // 64-bit extents and bounds are carried whole.
    QCOMPARE(back->extents(), r.extents());
    QCOMPARE(texts(back->visible()), QStringLiteral("5-9|0-9"));
    QVERIFY(back->isZColumnMajor());
    QVector<long long> lowers, uppers;
    back->evaluatedBounds(lowers, uppers);
    QCOMPARE(lowers, (QVector<long long>{-4, 1}));
    QCOMPARE(uppers, (QVector<long long>{4, 6000000000LL}));
    const QList<ArrayBlock> blocks = back->blocks();
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0).rank(), 2);
    QCOMPARE(blocks.at(0).toSubscript(), (Subscript{9, 9}));
    const QList<ArrayElements> runs = blocks.at(0).elements();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).size(), 10);
    QCOMPARE(runs.at(0).toString(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    QVERIFY(runs.at(1).isEmptyBlock());
    QCOMPARE(runs.at(1).emptyBlockSize(), 40);
    QVERIFY(!runs.at(1).isColumnMajor()); // not written for an empty block
    QVERIFY(blocks.at(1).elements().isEmpty());
}

void TestArrayResponse::readingOddInput()
{
    QScopedPointer<ArrayResponse> r(readBack(QStringLiteral(
            "<response name=\"array\" origin=\"1,,x\" zcolumnmajor=\"YES\">"
            "<visible index=\"2\">4-5</visible><visible index=\"0\">1</visible>"
            "<block from=\"0\" to=\"3\" rank=\"r\"><e s=\"0\" e=\"3\" m=\"no\">1,2,3,4</e></block>"
            "<block from=\"5\" to=\"5\"><other/><e s=\"5\" e=\"5\">9</e></block></response>")));
    QVERIFY(r);
    QVERIFY(!r->isNull());
    // An empty or unreadable part becomes 0 but keeps its place, which gives three dimensions and
    // so makes room for visible index 2.
    QCOMPARE(r->originSubscript(), (Subscript{1, 0, 0}));
    QVERIFY(!r->isZColumnMajor());
    // The sets arrive as index 2, then 0; index 1 was not sent and stays empty.
    QCOMPARE(texts(r->visible()), QStringLiteral("1||4-5"));
    const QList<ArrayBlock> blocks = r->blocks();
    QCOMPARE(blocks.at(0).rank(), 0);
    // The run is marked with m and still reads as column-major: the value "no" does not switch it
    // off.
    QVERIFY(blocks.at(0).elements().at(0).isColumnMajor());
    // An unexpected element ends the runs and, being no block, the reading.
    QCOMPARE(blocks.size(), 2);
    QVERIFY(blocks.at(1).elements().isEmpty());
}

void TestArrayResponse::readErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("visible index beyond the window")
            << "<response name=\"array\" origin=\"0\"><visible index=\"1\">0</visible></response>";
    QTest::newRow("negative visible index") << "<response name=\"array\"><visible index=\"-1\">0</visible></response>";
    // Must fail before the list of sets is grown to fit the index.
    QTest::newRow("huge visible index without a window")
            << "<response name=\"array\"><visible index=\"2000000000\">0</visible></response>";
    // The block spans 2 by 2 = 4 elements, fewer than the 5 claimed.
    QTest::newRow("count larger than the block")
            << "<response name=\"array\"><block from=\"0,0\" to=\"1,1\"><e s=\"0,0\" e=\"1,1\" b=\"5\"/></block>"
               "</response>";
    QTest::newRow("negative count")
            << "<response name=\"array\"><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\" b=\"-2\"/></block></response>";
    QTest::newRow("truncated") << "<response name=\"array\"><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\">1,2";
    // An element out of place ends the reading without an error, but text that is not complete XML
    // must still fail.
    QTest::newRow("truncated after an element out of place")
            << "<response name=\"array\"><other/><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\">1,2";
    QTest::newRow("truncated at an element out of place")
            << "<response name=\"array\"><visible index=\"0\">0</visible><x>";
    QTest::newRow("element inside a run")
            << "<response name=\"array\"><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\">1<x/></e></block></response>";
}

void TestArrayResponse::readErrors()
{
    QFETCH(QString, text);
    ArrayResponse r;
    QVERIFY(!r.fromString(text));
    QVERIFY(r.isNull());
    // One row reads a valid set before it fails; a larger size would mean that the huge index was
    // used.
    QVERIFY(r.visible().size() <= 1);
}

void TestArrayResponse::mergeEmptyOther()
{
    QScopedPointer<ArrayResponse> mine(sparse(0, 10, QStringLiteral("0-9"), {{0, 9}}));
    mine->setNodeId(0);
    ArrayResponse other;
    other.setNodeId(4);
    other.setZColumnMajor(true);
    // With nothing in the other answer, its node ids are taken over but its element order is not.
    QVERIFY(mine->merge(nullptr, &other));
    QCOMPARE(mine->getNodeIds().toPaddedString(0), QStringLiteral("0,4"));
    QCOMPARE(mine->blocks().size(), 1);
    QVERIFY(!mine->isZColumnMajor());
}

void TestArrayResponse::mergeIntoEmpty()
{
    ArrayResponse mine;
    mine.setEvaluatedBounds({1}, {2});
    QScopedPointer<ArrayResponse> other(sparse(3, 4, QStringLiteral("3-6"), {{3, 6}}));
    other->setZColumnMajor(true);
    other->setEvaluatedBounds({7}, {8});
    QVERIFY(mine.merge(nullptr, other.data()));
    QCOMPARE(mine.blocks().size(), 1);
    QCOMPARE(mine.originSubscript(), Subscript{3});
    QCOMPARE(mine.extents(), Subscript{4});
    QCOMPARE(texts(mine.visible()), QStringLiteral("3-6"));
    QVERIFY(mine.isZColumnMajor());
    QVector<long long> lowers, uppers;
    mine.evaluatedBounds(lowers, uppers);
    // The window, blocks and order come from the other answer, but the bounds already set here
    // stay.
    QCOMPARE(lowers, QVector<long long>{1});
}

void TestArrayResponse::mergeRefused()
{
    ArrayResponse dense;
    // Has a block but no window, so it cannot be merged with a sparse answer from either side.
    dense.addBlock(ArrayBlock(0, {0}, {4}));
    QScopedPointer<ArrayResponse> other(sparse(0, 5, QStringLiteral("0-4"), {{0, 4}}));
    QVERIFY(!dense.merge(nullptr, other.data()));
    QCOMPARE(dense.blocks().size(), 1);
    QVERIFY(dense.visible().isEmpty());
    // A refused merge must leave both answers as they were.
    QCOMPARE(other->blocks().size(), 1);

    QVERIFY(!other->merge(nullptr, &dense));

    // Windows of different dimensions cannot be combined.
    QScopedPointer<ArrayResponse> twoDims(sparse(0, 5, QStringLiteral("0-4")));
    twoDims->setOriginSubscript({0, 0});
    twoDims->setExtents({5, 5});
    twoDims->setVisible({ranks(QStringLiteral("0-4")), ranks(QStringLiteral("0-4"))});
    QVERIFY(!other->merge(nullptr, twoDims.data()));
    QVERIFY(!twoDims->merge(nullptr, other.data()));
    QCOMPARE(texts(twoDims->visible()), QStringLiteral("0-4|0-4"));
}

void TestArrayResponse::trimming_data()
{
    QTest::addColumn<QString>("visible");
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("window inside") << "0-9" << 4 << 3 << "4-6";
    // From 12 on there are 3 rows, so the other 4 of the 7 are taken from before the origin: 11,
    // 10, 4 and 3.
    QTest::newRow("too few after the origin") << "0-4,10-14" << 12 << 7 << "3-4,10-14";
    QTest::newRow("fewer than the extent") << "0-4" << 2 << 10 << "0-4";
    QTest::newRow("zero extent") << "0-9" << 4 << 0 << "";
    QTest::newRow("origin in a gap") << "0-4,10-19" << 6 << 5 << "10-14";
    QTest::newRow("window across ranges") << "0-4,10-19" << 3 << 4 << "3-4,10-11";
    QTest::newRow("origin past the end") << "0-4" << 9 << 2 << "3-4";
}

void TestArrayResponse::trimming()
{
    QFETCH(QString, visible);
    QFETCH(int, origin);
    QFETCH(int, extent);
    QFETCH(QString, trimmed);

    QScopedPointer<ArrayResponse> mine(sparse(origin, extent, visible, {{0, 30}}));
    // Has a window but shows nothing, so the merge adds no row and the result comes from trimming
    // alone. Origin and extent of the first answer apply, not 0 and 100.
    QScopedPointer<ArrayResponse> other(sparse(0, 100, QString()));
    QVERIFY(mine->merge(nullptr, other.data()));
    QCOMPARE(texts(mine->visible()), trimmed);
}

void TestArrayResponse::hiddenBlocksAreDropped()
{
    // Rows 0-4 and 10-14 stay visible; rows 5-9 are trimmed away.
    QScopedPointer<ArrayResponse> mine(sparse(12, 7, QStringLiteral("0-4"), {{2, 3}, {5, 9}}));
    QScopedPointer<ArrayResponse> other(sparse(12, 7, QStringLiteral("10-14"), {{6, 8}, {10, 12}}));
    // A block with from one above to is not tested in that dimension.
    ArrayBlock empty(0, {9}, {8});
    other->addBlock(empty);
    QVERIFY(mine->merge(nullptr, other.data()));
    QCOMPARE(texts(mine->visible()), QStringLiteral("3-4,10-14"));
    QStringList kept;
    for (const ArrayBlock &b : mine->blocks())
        kept.append(QStringLiteral("%1-%2").arg(b.fromSubscript().at(0)).arg(b.toSubscript().at(0)));
    // One visible row is enough to keep a block: 2-3 stays for row 3. Blocks 5-9 and 6-8 lie in
    // the gap and go, while 9-8 stays untested.
    QCOMPARE(kept, (QStringList{"2-3", "10-12", "9-8"}));
}

void TestArrayResponse::mergeOfManyRanks()
{
    // Each rank answers one row; the merged window keeps the rows it shows.
    ArrayResponse merged;
    for (int rank = 0; rank < 20; ++rank) {
        QScopedPointer<ArrayResponse> one(sparse(5, 10, QString::number(rank), {{(unsigned long long)rank,
                                                                                  (unsigned long long)rank}}));
        one->setNodeId(rank);
        // Rows before the origin fill the window at first: after rank 9 rows 0-9 are kept. Rank 10
        // brings row 10 and row 0 goes, and so on until 5-14 fills the window. Later rows are then
        // cut at once, along with their blocks.
        QVERIFY(merged.merge(nullptr, one.data()));
    }
    QCOMPARE(merged.getNodeIds().toPaddedString(0), QStringLiteral("0-19"));
    QCOMPARE(texts(merged.visible()), QStringLiteral("5-14"));
    QCOMPARE(merged.blocks().size(), 10);
    QCOMPARE(merged.boundingBoxFrom(), Subscript{5});
    QCOMPARE(merged.boundingBoxTo(), Subscript{14});
}

void TestArrayResponse::boundingBoxOfBlocks()
{
    ArrayResponse r;
    r.addBlock(ArrayBlock(0, {2, 3}, {5, 9}));
    r.addBlock(ArrayBlock(1, {1, 7}, {4, 8}));
    // Without a window the box takes the smallest from and the largest to in each dimension by
    // itself, so its corners can come from different blocks.
    QCOMPARE(r.boundingBoxFrom(), (Subscript{1, 3}));
    QCOMPARE(r.boundingBoxTo(), (Subscript{5, 9}));
    QCOMPARE(ArrayResponse().boundingBoxFrom(), Subscript());
}

void TestArrayResponse::boundingBoxOfWindow()
{
    ArrayResponse none;
    none.setOriginSubscript({3, 4});
    // An origin without visible sets gives the number of dimensions, but no limits: the box is
    // open on both sides.
    QCOMPARE(none.boundingBoxFrom(), (Subscript{0, 0}));
    QCOMPARE(none.boundingBoxTo(), (Subscript{allOnes, allOnes}));

    // A full window reaches from its first to its last visible row; a window
    // with fewer visible rows than its extent reaches to both ends.
    ArrayResponse r;
    r.setOriginSubscript({4, 0});
    r.setExtents({3, 5});
    r.setVisible({ranks(QStringLiteral("4-6")), ranks(QStringLiteral("0-2"))});
    r.addBlock(ArrayBlock(0, {4, 0}, {6, 2}));
    QCOMPARE(r.boundingBoxFrom(), (Subscript{4, 0}));
    // Rows 4-6 fill the extent of 3 and close the box at 6. The second dimension shows 3 of 5, so
    // its end is open.
    QCOMPARE(r.boundingBoxTo(), (Subscript{6, allOnes}));

    // An origin above the first visible row: the first row starts the box,
    // and the box is open at the end.
    r.setOriginSubscript({5, 0});
    QCOMPARE(r.boundingBoxFrom(), (Subscript{4, 0}));
    // Only rows 5 and 6 lie at or after the origin, fewer than the extent of 3.
    QCOMPARE(r.boundingBoxTo(), (Subscript{allOnes, allOnes}));
}

void TestArrayResponse::mergable()
{
    ArrayResponse r;
    QVERIFY(r.isMergable());
    QVERIFY(r.isEmpty());
    r.addBlock(ArrayBlock(0, {0}, {0}));
    QVERIFY(!r.isMergable());
    QVERIFY(!r.isEmpty());
    r.clear();
    QVERIFY(r.isEmpty());
    r.setVisible({CompactSet<int>()});
    QVERIFY(!r.isMergable());
    r.setOriginSubscript({0});
    r.setExtents({1});
    // Visible sets need an origin and extents beside them; with the last of the three set, the
    // answer can be merged.
    QVERIFY(r.isMergable());
}

QTEST_GUILESS_MAIN(TestArrayResponse)
#include "tst_arrayresponse.moc"
