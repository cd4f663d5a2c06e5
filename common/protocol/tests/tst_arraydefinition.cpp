/*
 * Tests array definitions from two sides: parsing them out of a debugger's type text, and carrying
 * them in an ArrayDefinitionResponse. Both sides compare bounds through the dimensions() helper,
 * which turns a definition into one short string. The table-driven tests get their rows from the
 * slot of the same name ending in _data. Malformed input and sizes around the limit of the
 * dimension table are covered for the type text and for the XML.
 */
#include "common/protocol/arraydefinition.h"
#include "common/protocol/arraydefinitionresponse.h"
#include "common/protocol/responsefactory.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QScopedPointer>
#include <QtTest>

namespace {

// The first dimension-count entries as "lo..hi", "*" for unbounded, with a
// leading "d" for a distributed dimension.
QString dimensions(const ArrayDefinition &d)
{
    // A C array of 10 gives "0..9", an unbounded distributed dimension starting at 1 gives
    // "d1..*", and no dimensions give an empty string.
    QStringList list;
    for (int i = 0; i < int(d.dimensionCount()); ++i) {
        const ArrayDefinition::Dimension &dim = d.dimension(i);
        list.append(QStringLiteral("%1%2..%3")
                            .arg(dim.distributed ? QStringLiteral("d") : QString())
                            .arg(dim.lowerBound)
                            .arg(dim.upperBound == ArrayDefinition::unbounded ? QStringLiteral("*")
                                                                             : QString::number(dim.upperBound)));
    }
    return list.join(QLatin1Char(','));
}

// The item count times, joined by commas: "2" three times gives "2,2,2".
QString repeated(const QString &item, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(item);
    return items.join(QLatin1Char(','));
}

// A C type with count dimensions of size 2; a count of 2 gives "int [2][2]".
QString bracketGroups(int count)
{
    QString text = QStringLiteral("int ");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("[2]");
    return text;
}


} // namespace

// QtTest runs each private slot as a test, and calls a slot ending in _data first to fill the rows
// of the test it is named after.
class TestArrayDefinition : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void textConstructor();
    void lowerBoundForDepth();
    void responseWritesAttributes();
    void responseRoundTrip();
    void responseReading_data();
    void responseReading();
    void responseRejectsMoreThanTheTable_data();
    void responseRejectsMoreThanTheTable();
};

// Rows hold the type text, whether it is an array, and the expected parts. For a refused text
// parse() returns before comparing the parts, so their values there are only fillers.
void TestArrayDefinition::parse_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("baseType");
    QTest::addColumn<int>("arrayType");
    QTest::addColumn<QString>("dims");

    // Plain ints, because a streamed value must have exactly the type its column was declared
    // with.
    const int c = ArrayDefinition::C;
    const int fortran = ArrayDefinition::Fortran;
    const int pointer = ArrayDefinition::CPointer;
    // C sizes become zero-based inclusive bounds: 10 gives 0..9 and 20 gives 0..19.
    QTest::newRow("C array") << "int [10][20]" << true << "int" << c << "0..9,0..19";
    QTest::newRow("array of pointers") << "char *[5]" << true << "char *" << c << "0..4";
    // Each star is one dimension starting at 0 with no upper bound.
    QTest::newRow("pointer") << "double **" << true << "double" << pointer << "0..*,0..*";
    // A lone Fortran extent starts at 1, so 10 gives 1..10, while 0:3 keeps both bounds. The
    // parentheses of the kind belong to the base type.
    QTest::newRow("Fortran") << "real(kind=8) (10,0:3)" << true << "real(kind=8)" << fortran << "1..10,0..3";
    // The square brackets add distributed dimensions after the ordinary ones, with the same lower
    // bound of 1.
    QTest::newRow("co-array") << "integer(kind=4) (1:10)[2,*]" << true << "integer(kind=4)" << fortran
                              << "1..10,d1..2,d1..*";
    QTest::newRow("co-array without dimensions") << "integer [*]" << true << "integer" << fortran << "d1..*";
    QTest::newRow("kind only") << "integer(kind=4)" << false << "" << c << "";
    QTest::newRow("scalar") << "int" << false << "" << c << "";
    // An empty group counts as size 0, hence the upper bound -1.
    QTest::newRow("empty C group") << "int []" << true << "int" << c << "0..-1";
    // The smallest int stays as it is instead of wrapping when one is subtracted; the oversized
    // number is held at 2147483647, which gives the upper bound 2147483646.
    QTest::newRow("sizes at the int limits") << "int [-2147483648][99999999999]" << true << "int" << c
                                             << "0..-2147483648,0..2147483646";
    QTest::newRow("groups apart") << "int [3] [4]" << true << "int" << c << "0..2,0..3";
    QTest::newRow("star item") << "integer (*)" << true << "integer" << fortran << "1..*";
    // With a blank before it the star is not recognised as unbounded, and the upper bound comes
    // out as 0.
    QTest::newRow("blank before star") << "integer ( *)" << true << "integer" << fortran << "1..0";
    QTest::newRow("open upper bound") << "real (2:*)" << true << "real" << fortran << "2..*";
    // Accepted as an array, though with no dimensions at all.
    QTest::newRow("empty Fortran list") << "real ()" << true << "real" << fortran << "";
    QTest::newRow("begins with a bracket") << "[10]" << false << "" << c << "";
    QTest::newRow("anonymous namespace") << "(anonymous namespace)::S" << false << "" << c << "";
    // Only the closed group counts; the unfinished one is dropped without refusing the text.
    QTest::newRow("unclosed group") << "int [3][4" << true << "int" << c << "0..2";
    // Thirty dimensions are accepted. The next two rows have one more, in C and in Fortran form,
    // and are refused whole rather than cut short.
    QTest::newRow("thirty dimensions") << bracketGroups(30) << true << "int" << c
                                       << repeated(QStringLiteral("0..1"), 30);
    QTest::newRow("more than the table") << bracketGroups(31) << false << "" << c << "";
    QTest::newRow("too many Fortran items") << "real (" + repeated(QStringLiteral("2"), 31) + ")"
                                            << false << "" << fortran << "";
}

void TestArrayDefinition::parse()
{
    QFETCH(QString, type);
    QFETCH(bool, ok);
    QFETCH(QString, baseType);
    QFETCH(int, arrayType);
    QFETCH(QString, dims);

    ArrayDefinition d;
    QCOMPARE(parseArrayDefinition(d, ("type = " + type).toLocal8Bit().constData()), ok);
    QCOMPARE(d.isValid(), ok);
    // Checked before the early return, so that a refused text cannot leave a count beyond the
    // table either.
    QVERIFY(d.dimensionCount() <= unsigned(ArrayDefinition::maxDimensions));
    if (!ok) {
        // The overload that returns a new definition reports failure with null.
        QScopedPointer<ArrayDefinition> none(parseArrayDefinition(("type = " + type).toLocal8Bit().constData()));
        QVERIFY(!none);
        return;
    }
    QCOMPARE(d.baseType(), baseType);
    QCOMPARE(int(d.arrayType()), arrayType);
    QCOMPARE(dimensions(d), dims);

    // The same type must also be found when other text comes before "type = ".
    QScopedPointer<ArrayDefinition> made(parseArrayDefinition(("x type = " + type).toLocal8Bit().constData()));
    QVERIFY(made);
    QVERIFY(made->isValid());
    QCOMPARE(dimensions(*made), dims);
}

void TestArrayDefinition::textConstructor()
{
    // The constructor accepts the bare type as well as text with the "type = " prefix.
    const ArrayDefinition withoutPrefix(QStringLiteral("int [10]"));
    QVERIFY(withoutPrefix.isValid());
    QCOMPARE(dimensions(withoutPrefix), QStringLiteral("0..9"));
    QVERIFY(!ArrayDefinition(QStringLiteral("type = int")).isValid());
    // The cast selects the overload taking text; null text gives a null result.
    QVERIFY(!parseArrayDefinition(static_cast<const char *>(nullptr)));
    QVERIFY(!ArrayDefinition().isValid());
    // An unset dimension has the upper bound -1, the same as an empty C group.
    QCOMPARE(ArrayDefinition().dimension(0).upperBound, -1);
}

void TestArrayDefinition::lowerBoundForDepth()
{
    const ArrayDefinition d(QStringLiteral("real (10,0:3)"));
    // Depth counts from the last dimension: 1 is "0:3" with lower bound 0, and 2 is "10" with
    // lower bound 1.
    QCOMPARE(d.lowerBoundForDepth(1), 0);
    QCOMPARE(d.lowerBoundForDepth(2), 1);
    // Outside the table: no entry to read.
    QCOMPARE(d.lowerBoundForDepth(100), 0);
    QCOMPARE(d.lowerBoundForDepth(-100), 0);
}

void TestArrayDefinition::responseWritesAttributes()
{
    ArrayDefinition d(QStringLiteral("integer(kind=4) (1:10)[2,*]"));
    d.setBaseType(QStringLiteral("vector<int>"));
    d.setDepth(2);
    ArrayDefinitionResponse r;
    r.setContent(d);
    QScopedPointer<QDomDocument> doc(r.toDoc());
    const QDomElement root = doc->documentElement();
    QCOMPARE(root.attribute(QStringLiteral("name")), QStringLiteral("array definition"));
    QCOMPARE(root.attribute(QStringLiteral("dimensions")), QStringLiteral("3"));
    QCOMPARE(root.attribute(QStringLiteral("depth")), QStringLiteral("2"));
    // The base type's ">" is replaced by the characters "&gt;" before it is stored, so they are
    // still there in the DOM attribute.
    QCOMPARE(root.attribute(QStringLiteral("base_type")), QStringLiteral("vector<int&gt;"));
    QCOMPARE(root.attribute(QStringLiteral("array_type")), QStringLiteral("Fortran"));
    QCOMPARE(root.attribute(QStringLiteral("valid")), QStringLiteral("1"));
    QStringList dims;
    for (QDomElement e = root.firstChildElement(QStringLiteral("dimensions")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        // The "-" stands for a missing attribute, which shows that ordinary dimensions do not
        // write "distributed" at all.
        dims.append(QStringLiteral("%1 %2 %3").arg(e.attribute(QStringLiteral("lb")), e.attribute(QStringLiteral("ub")),
                                                  e.attribute(QStringLiteral("distributed"), QStringLiteral("-"))));
    }
    QCOMPARE(dims, (QStringList{"1 10 -", "1 2 yes", "1 * yes"}));
    // Writing the text escapes once more: "<" becomes "&lt;" and the ampersand of the stored
    // "&gt;" becomes "&amp;".
    QVERIFY(r.toString().contains(QStringLiteral("base_type=\"vector&lt;int&amp;gt;\"")));
}

void TestArrayDefinition::responseRoundTrip()
{
    ArrayDefinition d(QStringLiteral("double **"));
    d.setBaseType(QStringLiteral("map<int, vector<int>>"));
    ArrayDefinitionResponse r;
    r.setContent(d);
    r.setNodeId(4);

    // The factory works from the text alone, so what follows checks writing and reading together.
    // The holder owns the answer; the cast gives null if another type was made.
    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(r.toString()));
    auto *back = dynamic_cast<ArrayDefinitionResponse *>(holder.data());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    const ArrayDefinition content = back->getContent();
    QVERIFY(content.isValid());
    QCOMPARE(content.arrayType(), ArrayDefinition::CPointer);
    QCOMPARE(dimensions(content), QStringLiteral("0..*,0..*"));
    // The replacement of ">" is not undone.
    QCOMPARE(content.baseType(), QStringLiteral("map<int, vector<int&gt;&gt;"));
    QCOMPARE(back->getNodeIds().toPaddedString(0), QStringLiteral("4"));
}

void TestArrayDefinition::responseReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("arrayType");
    QTest::addColumn<QString>("dims");

    // A missing lb reads as 0, the child's element name does not matter, and "YES" in capitals
    // does not mark a dimension as distributed.
    QTest::newRow("star and missing lb")
            << "<response name=\"array definition\" dimensions=\"2\" valid=\"1\" array_type=\"Python\">"
               "<dimensions><dimension ub=\"*\"/><other lb=\"3\" ub=\"4\" distributed=\"YES\"/></dimensions></response>"
            << true << 2 << int(ArrayDefinition::Python) << "0..*,3..4";
    // The unknown word "c" leaves the array type set before reading.
    QTest::newRow("lower-case type word is ignored")
            << "<response dimensions=\"1\" valid=\"0\" array_type=\"c\"><dimensions><dimension lb=\"1\" ub=\"2\" "
               "distributed=\"yes\"/></dimensions></response>"
            << false << 1 << int(ArrayDefinition::STLVector) << "d1..2";
    // A count that is not a number reads as 0, so the dimension given is not shown; "2" for valid
    // counts as true.
    QTest::newRow("count not a number")
            << "<response dimensions=\"x\" valid=\"2\"><dimensions><dimension lb=\"1\" ub=\"2\"/></dimensions></response>"
            << true << 0 << int(ArrayDefinition::STLVector) << "";
    // The count is taken even without entries, which leaves the dimension at its defaults.
    QTest::newRow("no dimensions element") << "<response dimensions=\"1\"/>" << false << 1
                                           << int(ArrayDefinition::STLVector) << "0..-1";
}

void TestArrayDefinition::responseReading()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, count);
    QFETCH(int, arrayType);
    QFETCH(QString, dims);

    ArrayDefinitionResponse r;
    // No row's text names STLVector, so finding it afterwards proves that reading left the type
    // alone.
    ArrayDefinition start;
    start.setArrayType(ArrayDefinition::STLVector);
    r.setContent(start);
    QVERIFY(readDataFromText(r, text));
    const ArrayDefinition d = r.getContent();
    QCOMPARE(d.isValid(), valid);
    QCOMPARE(int(d.dimensionCount()), count);
    QCOMPARE(int(d.arrayType()), arrayType);
    QCOMPARE(dimensions(d), dims);
}

void TestArrayDefinition::responseRejectsMoreThanTheTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("count too large") << "<response dimensions=\"31\" valid=\"1\"><dimensions/></response>";
    QTest::newRow("count negative") << "<response dimensions=\"-1\" valid=\"1\"><dimensions/></response>";
    // The declared count of 2 is fine here; the 31 child elements must be refused on their own
    // account.
    QString many = QStringLiteral("<response dimensions=\"2\" valid=\"1\"><dimensions>");
    for (int i = 0; i < 31; ++i)
        many += QStringLiteral("<dimension lb=\"0\" ub=\"1\"/>");
    QTest::newRow("more elements than the table") << many + "</dimensions></response>";
}

void TestArrayDefinition::responseRejectsMoreThanTheTable()
{
    QFETCH(QString, text);
    ArrayDefinitionResponse r;
    QVERIFY(!readDataFromText(r, text));
    // Even after a refusal the count must stay within the table, since callers loop up to it.
    QVERIFY(r.getContent().dimensionCount() <= unsigned(ArrayDefinition::maxDimensions));
}

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestArrayDefinition)
#include "tst_arraydefinition.moc"
