/*
 * Checks the metric value types in memory, without JSON: type names and variant matching, default
 * and missing values, the value-with-precision map, version numbers, and the id-keyed set of
 * definitions and values. Small helpers build definitions and variant maps, and each test makes
 * its own objects, so no state passes between tests. In the set, a definition has to be added
 * before a value with the same id is accepted. Expected types are written as plain integers 0 to
 * 5, which pins the enum's numbering as well as its behaviour.
 */
#include "report/model/pmetric.h"

#include <QtTest>

#include <cstring>
#include <sstream>

using namespace gauge;

namespace {

// A NaN compares unequal to itself, so a test for one exact NaN has to compare bits. Copying with
// memcpy avoids the undefined behaviour of reading a double through an integer pointer.
quint64 bitsOf(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The id doubles as the value path. Units stay unset and the version stays 0, so tests that need
// them set them afterwards.
PMetricDefinition definition(const QString &id, PMetricType::value_type type = PMetricType::Double)
{
    PMetricDefinition result(id);
    result.valuePath = id;
    result.type = type;
    return result;
}

// An invalid variant leaves its key out instead of storing an invalid entry:
// precisionMap(QVariant(), 3) gives a map holding just "precision".
QVariantMap precisionMap(const QVariant &value, const QVariant &precision)
{
    QVariantMap map;
    if (value.isValid())
        map.insert(QStringLiteral("value"), value);
    if (precision.isValid())
        map.insert(QStringLiteral("precision"), precision);
    return map;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestPMetric : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void typeOfVariants_data();
    void typeOfVariants();
    void sameTypeNeedsExactForm();
    void defaultAndMissingValues();
    void doublePrecisionForm_data();
    void doublePrecisionForm();
    void doublePrecisionText();
    void versionFromInt_data();
    void versionFromInt();
    void definitionEquality();
    void definitionPrintedForm();
    void setNeedsDefinition();
    void laterDefinitionOfAnIdWins();
    void setUnits();
    void missingDefinitionAndValue();
    void completenessListsMissingIds();
};

// Both double types share the gmetric name "double", so that name cannot be turned back into a
// type.
void TestPMetric::typeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("gmetric");
    QTest::newRow("String") << "String" << 1 << "string";
    QTest::newRow("Bool") << "Bool" << 2 << "uint8";
    QTest::newRow("Integer") << "Integer" << 3 << "int32";
    QTest::newRow("Double") << "Double" << 4 << "double";
    QTest::newRow("DoubleWithPrecision") << "DoubleWithPrecision" << 5 << "double";
}

void TestPMetric::typeNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, gmetric);
    QCOMPARE(int(PMetricType::fromString(name)), type);
    QCOMPARE(PMetricType(PMetricType::value_type(type)).toString(), name);
    QCOMPARE(PMetricType(PMetricType::value_type(type)).toGmetricString(), gmetric);
    // Names are case-sensitive.
    QCOMPARE(int(PMetricType::fromString(name.toLower())), 0);
    QCOMPARE(int(PMetricType::fromString(QString())), 0);
    QVERIFY(PMetricType(PMetricType::None).toString().isNull());
    // 17 lies outside the enumerators; toString must answer it with a null string, as it does
    // None.
    QVERIFY(PMetricType(PMetricType::value_type(17)).toString().isNull());
}

void TestPMetric::typeOfVariants_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("string") << QVariant(QStringLiteral("x")) << 1;
    QTest::newRow("bool") << QVariant(true) << 2;
    QTest::newRow("int") << QVariant(3) << 3;
    QTest::newRow("double") << QVariant(3.0) << 4;
    QTest::newRow("precision") << QVariant(precisionMap(2.5, 3)) << 5;
    // Matching goes by the exact stored type. An unsigned 3, a 64-bit 3 and a float 3 all convert
    // to int or double, yet they count as no type at all.
    QTest::newRow("unsigned") << QVariant(3u) << 0;
    QTest::newRow("64-bit") << QVariant(qint64(3)) << 0;
    QTest::newRow("float") << QVariant(3.0f) << 0;
    QTest::newRow("invalid") << QVariant() << 0;
}

void TestPMetric::typeOfVariants()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QCOMPARE(int(PMetricType::forTypeOf(value)), type);
}

void TestPMetric::sameTypeNeedsExactForm()
{
    QVERIFY(!PMetricType(PMetricType::Integer).isSameType(QVariant(3.0)));
    QVERIFY(PMetricType(PMetricType::Integer).isSameType(QVariant(3)));
    QVERIFY(!PMetricType(PMetricType::Double).isSameType(QVariant(QStringLiteral("3.0"))));
    // None does not act as a wildcard: an int variant has type Integer, so it differs from None.
    QVERIFY(!PMetricType(PMetricType::None).isSameType(QVariant(3)));
}

void TestPMetric::defaultAndMissingValues()
{
    const QVariant missing = PMetricType(PMetricType::Double).missingValue();
    QCOMPARE(missing.userType(), int(QMetaType::Double));
    // Pins the exact pattern: a positive quiet NaN with no payload bits. A check with isNan would
    // let other NaNs through.
    QCOMPARE(bitsOf(missing.toDouble()), Q_UINT64_C(0x7FF8000000000000));
    // For Double the default and the missing value differ, 0.0 against NaN. For the three types in
    // the loop below they are the same.
    QCOMPARE(PMetricType(PMetricType::Double).defaultValue(), QVariant(0.0));
    for (auto type : {PMetricType::String, PMetricType::Bool, PMetricType::Integer})
        QCOMPARE(PMetricType(type).defaultValue(), PMetricType(type).missingValue());
    const DoublePrecision missingPrecision =
        DoublePrecision::fromQVariant(PMetricType(PMetricType::DoubleWithPrecision).missingValue());
    QVERIFY(PMetricValue::isNan(missingPrecision.value));
    QCOMPARE(missingPrecision.precision, 0);
    QVERIFY(!PMetricType(PMetricType::None).defaultValue().isValid());
}

void TestPMetric::doublePrecisionForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isPrecision");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("precision");
    QTest::newRow("double and int") << QVariant(precisionMap(2.5, 3)) << true << 2.5 << 3;
    // Both members need their exact type: a precision of 3.0 is refused though it is whole, and so
    // is an int value of 2. A refused variant reads as value 0.0 with precision 0, so the result
    // alone does not show failure; isDoubleWithPrecision does.
    QTest::newRow("precision a double") << QVariant(precisionMap(2.5, 3.0)) << false << 0.0 << 0;
    QTest::newRow("value an int") << QVariant(precisionMap(2, 3)) << false << 0.0 << 0;
    QTest::newRow("no value") << QVariant(precisionMap(QVariant(), 3)) << false << 0.0 << 0;
    QTest::newRow("not a map") << QVariant(2.5) << false << 0.0 << 0;
}

void TestPMetric::doublePrecisionForm()
{
    QFETCH(QVariant, value);
    QFETCH(bool, isPrecision);
    QCOMPARE(DoublePrecision::isDoubleWithPrecision(value), isPrecision);
    const DoublePrecision read = DoublePrecision::fromQVariant(value);
    QTEST(read.value, "number");
    QTEST(read.precision, "precision");
}

void TestPMetric::doublePrecisionText()
{
    // Precision counts significant digits, not decimals: 3.14159 at 3 gives 3.14, not 3.142.
    QCOMPARE((DoublePrecision{3.14159, 3}).toString(), QStringLiteral("3.14"));
    QCOMPARE(DoublePrecision::fromQVariant((DoublePrecision{1.5, 2}).toQVariant()).value, 1.5);
}

// The rows sit on both sides of each limit: 0 to 9 map to themselves, while 10 and -1 fall back to
// 0 instead of being clamped.
void TestPMetric::versionFromInt_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("version");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("9") << 9 << 9;
    QTest::newRow("10") << 10 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void TestPMetric::versionFromInt()
{
    QFETCH(int, n);
    QTEST(int(DefaultMetricVersion::versionFromInt(n)), "version");
}

void TestPMetric::definitionEquality()
{
    PMetricDefinition a = definition(QStringLiteral("a"));
    PMetricDefinition b = a;
    // The optional flag takes no part in equality, whereas units do. Tests that compare
    // definitions must therefore check the flag separately.
    b.optional = true;
    QVERIFY(a == b);
    b.units = QStringLiteral("s");
    QVERIFY(a != b);
    const PMetricDefinition bare(QStringLiteral("x"));
    QVERIFY(bare.valuePath.isNull());
    QCOMPARE(int(bare.type), 0);
    QCOMPARE(int(bare.version), 0);
    QVERIFY(!bare.optional);
}

void TestPMetric::definitionPrintedForm()
{
    PMetricDefinition metric = definition(QStringLiteral("io.rate"));
    metric.valuePath = QStringLiteral("io.rate");
    metric.units = QStringLiteral("B/s");
    metric.version = 3;
    std::ostringstream out;
    out << metric;
    // The version, a number, prints as no text.
    QCOMPARE(QString::fromStdString(out.str()),
             QStringLiteral("io.rate={type=\"Double\", units=\"B/s\", value=\"io.rate\", version=\"\"}"));
}

void TestPMetric::setNeedsDefinition()
{
    PMetricValues values;
    // A refused set must also leave the value map empty, so an unknown id cannot slip in as a
    // value without a definition.
    QVERIFY(!values.set(QStringLiteral("a"), QVariant(1)));
    QVERIFY(values.values.isEmpty());
    values << definition(QStringLiteral("a"), PMetricType::Integer);
    // No type test at this level.
    QVERIFY(values.set(QStringLiteral("a"), QVariant(QStringLiteral("text"))));
    QCOMPARE(values.get(QStringLiteral("a")), QVariant(QStringLiteral("text")));
    // The default comes from the defined type, so the text stored above is replaced by the integer
    // 0.
    QVERIFY(values.setDefaultValue(QStringLiteral("a")));
    QCOMPARE(values.get(QStringLiteral("a")), QVariant(0));
    QVERIFY(!values.setDefaultValue(QStringLiteral("b")));
    values.clearValues();
    QVERIFY(!values.hasMetricValue(QStringLiteral("a")));
    QVERIFY(values.hasMetricDefinition(QStringLiteral("a")));
}

void TestPMetric::laterDefinitionOfAnIdWins()
{
    PMetricDefinition first = definition(QStringLiteral("a"));
    PMetricDefinition second = definition(QStringLiteral("a"));
    second.units = QStringLiteral("s");
    PMetricValues values;
    values << definition(QStringLiteral("z"));
    // Entries are applied in list order, so the second "a" replaces the first. With "z" that
    // leaves two definitions, and "a" comes first because they are returned by id, not by order of
    // insertion.
    values << QList<PMetricDefinition>{first, second};
    QCOMPARE(values.definitions.size(), 2);
    QCOMPARE(values.getMetricDefinition(QStringLiteral("a")).units, QStringLiteral("s"));
    QCOMPARE(values.getDefinitions().first().id, QStringLiteral("a"));
}

void TestPMetric::setUnits()
{
    PMetricValues values;
    values << definition(QStringLiteral("a"));
    QVERIFY(values.setUnits(QStringLiteral("a"), QStringLiteral("%")));
    QCOMPARE(values.getMetricDefinition(QStringLiteral("a")).units, QStringLiteral("%"));
    QVERIFY(!values.setUnits(QStringLiteral("b"), QStringLiteral("%")));
    // The failed call must not have created an entry for "b" while looking it up.
    QVERIFY(!values.hasMetricDefinition(QStringLiteral("b")));
}

void TestPMetric::missingDefinitionAndValue()
{
    const PMetricValues values;
    // Looking up an unknown id gives a blank definition, recognised by its null id, and get gives
    // an invalid variant.
    const PMetricDefinition none = values.getMetricDefinition(QStringLiteral("x"));
    QVERIFY(none.id.isNull());
    QCOMPARE(int(none.type), 0);
    QVERIFY(!values.get(QStringLiteral("x")).isValid());
}

void TestPMetric::completenessListsMissingIds()
{
    PMetricValues values;
    values << QList<PMetricDefinition>{definition(QStringLiteral("c")), definition(QStringLiteral("a")),
                                       definition(QStringLiteral("b"))};
    values.set(QStringLiteral("b"), QVariant(1.0));
    QStringList missing;
    QVERIFY(!values.hasValueSetForAllMetrics(&missing));
    // Ids were added as c, a, b and b has a value, so the missing ones come back sorted as a, c.
    QCOMPARE(missing, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // A set without definitions counts as complete, and the list argument may be left out.
    QVERIFY(PMetricValues().hasValueSetForAllMetrics());
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestPMetric)
#include "tst_pmetric.moc"
