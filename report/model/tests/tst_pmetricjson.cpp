/*
 * Checks how metric definitions and values are written to JSON and read back, from single values
 * up to whole documents and files. Writing places each value along its dotted path in nested
 * objects; reading follows the same paths and reports the first problem through an optional error
 * string. A document keeps values under "data" and may carry definitions under "metricData"; a set
 * that is still empty takes its definitions from there, or from the installed default report when
 * there are none. Because of that, many tests add definitions before reading, while others start
 * from an empty set on purpose.
 */
#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"
#include "testing/copytree.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <limits>

using namespace gauge;

namespace {

// The id serves as the path unless a path is given. Separate ids matter where paths conflict,
// because values are written in id order and the id then decides which path comes last.
PMetricDefinition definition(const QString &id, PMetricType::value_type type = PMetricType::Double,
                             const QString &path = QString())
{
    PMetricDefinition result(id);
    result.valuePath = path.isNull() ? id : path;
    result.type = type;
    return result;
}

// Malformed text gives an empty object without any complaint, so a typing error in a test's JSON
// shows up as missing members.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// QJsonObject keeps its keys sorted and the compact form has no white space, so expected output
// can be compared byte for byte. Members must be listed alphabetically in the expected text,
// whatever order they were set in.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test builds its own sets, so the order of the slots carries no data. The text codec for the
// locale is process-wide, however, and the test that changes it has to put it back.
class TestPMetricJson : public QObject
{
    Q_OBJECT

private slots:
    void nanIsNullNestedAndAbsentAtTop();
    void nestedPathsShareObjects();
    void laterOfConflictingPathsWins();
    void emptyPartIsAMember();
    void deepPathTakesNoStack();
    void pathsSharingPartsMatchPlainWalk();
    void doublePrecisionFromJson_data();
    void doublePrecisionFromJson();
    void doublePrecisionNullRoundTrips();
    void valueFromJson_data();
    void valueFromJson();
    void failedValueReadKeepsValue();
    void definitionRoundTrip();
    void definitionFromJson_data();
    void definitionFromJson();
    void definitionsObjectSkipsAndRefuses();
    void versionOfValues_data();
    void versionOfValues();
    void newerMetricsGetMissingValues();
    void optionalAdviceMayBeAbsent();
    void leftoverMessageFailsTheRead();
    void documentErrors_data();
    void documentErrors();
    void ownDefinitionsIgnoreMetricData();
    void installedDefaultGivesDefinitions();
    void valuesRoundTrip();
    void fileIsUtf8WhateverTheLocale();
    void missingFile();
};

void TestPMetricJson::nanIsNullNestedAndAbsentAtTop()
{
    PMetricValues values;
    values << definition(QStringLiteral("top")) << definition(QStringLiteral("a.b"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    values.set(QStringLiteral("top"), nan);
    values.set(QStringLiteral("a.b"), nan);
    // The same NaN is treated in two ways: at the top level the member is left out, and inside an
    // object it becomes null. A reader therefore finds no "top" at all, but does find a.b.
    QCOMPARE(compact(values.toJsonValues()), QByteArray("{\"a\":{\"b\":null}}"));
}

void TestPMetricJson::nestedPathsShareObjects()
{
    PMetricValues values;
    values << definition(QStringLiteral("a.b")) << definition(QStringLiteral("a.c"))
           << definition(QStringLiteral("s"), PMetricType::String);
    values.set(QStringLiteral("a.b"), 1.0);
    values.set(QStringLiteral("a.c"), 2.0);
    values.set(QStringLiteral("s"), QStringLiteral("x"));
    // The second path must add to the object made for the first, not replace it. Whole doubles are
    // written without a fraction, hence 1 and 2.
    QCOMPARE(compact(values.toJsonValues()), QByteArray("{\"a\":{\"b\":1,\"c\":2},\"s\":\"x\"}"));
}

void TestPMetricJson::laterOfConflictingPathsWins()
{
    PMetricValues values;
    // In id order "a" is written first as a number, then "a.b" needs an object in the same place,
    // so the number is dropped.
    values << definition(QStringLiteral("a")) << definition(QStringLiteral("a.b"));
    values.set(QStringLiteral("a"), 1.0);
    values.set(QStringLiteral("a.b"), 2.0);
    QCOMPARE(compact(values.toJsonValues()), QByteArray("{\"a\":{\"b\":2}}"));
    PMetricValues reversed;
    // Ids "1" and "2" turn the order round: the object for a.b is written first, and the number
    // for a then replaces all of it.
    reversed << definition(QStringLiteral("1"), PMetricType::Double, QStringLiteral("a.b"))
             << definition(QStringLiteral("2"), PMetricType::Double, QStringLiteral("a"));
    reversed.set(QStringLiteral("1"), 2.0);
    reversed.set(QStringLiteral("2"), 1.0);
    QCOMPARE(compact(reversed.toJsonValues()), QByteArray("{\"a\":1}"));
}

void TestPMetricJson::emptyPartIsAMember()
{
    PMetricValues values;
    // Splitting "a..b" gives three parts, the middle one empty. It stays a member with an empty
    // name; dropping it would make the path collide with "a.b".
    values << definition(QStringLiteral("a..b"));
    values.set(QStringLiteral("a..b"), 1.0);
    QCOMPARE(compact(values.toJsonValues()), QByteArray("{\"a\":{\"\":{\"b\":1}}}"));
}

void TestPMetricJson::deepPathTakesNoStack()
{
    PMetricValues values;
    QStringList parts;
    // 20000 parts make a path deep enough that code using a call per part would risk running out
    // of stack, both when writing and when reading.
    for (int i = 0; i < 20000; ++i)
        parts << QStringLiteral("p");
    const QString path = parts.join(QLatin1Char('.'));
    values << definition(path);
    values.set(path, 1.0);
    QJsonObject object = values.toJsonValues();
    int depth = 0;
    // Steps down with a loop for the same reason. It stops at the innermost object, whose "p" is
    // the number, so 20000 parts give 19999 steps.
    while (object.contains(QStringLiteral("p")) && object.value(QStringLiteral("p")).isObject()) {
        object = object.value(QStringLiteral("p")).toObject();
        ++depth;
    }
    QCOMPARE(depth, 19999);
    QCOMPARE(object.value(QStringLiteral("p")).toDouble(), 1.0);
    // Read back along the same path.
    PMetricValues read;
    read << definition(path);
    QString error;
    QVERIFY2(read.fromJsonValues(values.toJsonValues(), &error), qPrintable(error));
    QCOMPARE(read.get(path), QVariant(1.0));
}

// The values object as the plain recursive walk over one value at a time
// builds it.
void plainPlace(QJsonObject &object, const QString &path, const QJsonValue &value, bool top)
{
    // Splits off the first part and recurses on the rest. For "a.b.c" it goes through a, then b,
    // and inserts c in the innermost object.
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // The top flag is true just for the outermost call, which gives the rule for NaN: a null
        // is dropped at the top level and kept when nested.
        if (!top || !value.isNull())
            object.insert(path, value);
        return;
    }
    const QString first = path.left(dot);
    // If the member is absent or holds a number, toObject returns an empty object. That is how a
    // longer path pushes out a number written earlier.
    QJsonObject nested = object.value(first).toObject();
    plainPlace(nested, path.mid(dot + 1), value, false);
    // Nested QJsonObjects are copies, so the changed one has to be stored back in its parent or
    // the insertion would be lost.
    object.insert(first, nested);
}

// Returns false if a part is absent or if something other than an object stands in the way, and
// then leaves value untouched. A null at the end of the path counts as found, so callers must test
// for it separately.
bool plainFind(const QJsonObject &root, const QString &path, QJsonValue &value)
{
    QJsonValue current = root;
    // The split keeps empty parts, so "b." is looked up as "b" and then a member with an empty
    // name, which matches how plainPlace stores it.
    for (const QString &part : path.split(QLatin1Char('.'))) {
        if (!current.isObject() || !current.toObject().contains(part))
            return false;
        current = current.toObject().value(part);
    }
    value = current;
    return true;
}

void TestPMetricJson::pathsSharingPartsMatchPlainWalk()
{
    // Ids in order; paths that share, lose and regain leading parts.
    const QList<QPair<QString, QString>> idsAndPaths{
        {"a1", "a.b.c"}, {"a2", "a.b.d"}, {"a3", "a.b"}, {"a4", "a.b.e"}, {"a5", "a.bc.x"},
        {"a6", "a"},     {"a7", "a.c.d"}, {"a8", "q"},   {"a9", "a.c.d.e"}, {"b1", "b..c"},
        {"b2", "b."},    {"b3", "b..d"},  {"c1", "x.y"}, {"c2", "x.y.z"}, {"c3", "x.y"}};
    // The ids are listed in ascending order because plainPlace is called in list order while the
    // set writes in id order. A new pair placed out of order would make the two results differ
    // wherever paths conflict.
    PMetricValues values;
    QJsonObject expected;
    int n = 0;
    for (const auto &pair : idsAndPaths)
        values << definition(pair.first, PMetricType::Double, pair.second);
    for (const auto &pair : idsAndPaths) {
        // The increment is complete before either branch is evaluated, so the values run 1, 2, 3,
        // NaN, 5, 6, 7, NaN and so on. The NaNs land on a4, a8 and b3, which covers nested nulls
        // as well as one at the top level.
        const double number = n++ % 4 == 3 ? std::numeric_limits<double>::quiet_NaN() : double(n);
        values.set(pair.first, number);
        plainPlace(expected, pair.second,
                   PMetricValue::isNan(number) ? QJsonValue(QJsonValue::Null) : QJsonValue(number), true);
    }
    const QJsonObject written = values.toJsonValues();
    // After all the conflicts, what remains is a.c.d.e as 9, a null at b, empty name, d, and x.y
    // as 15. The path q is absent because its value was NaN at the top level.
    QCOMPARE(compact(written), compact(expected));

    // Reading the same object answers every path as the plain walk does.
    // (Paths that end at an object are left out: those fail as no double.)
    PMetricValues read;
    for (const auto &pair : idsAndPaths) {
        QJsonValue value;
        if (plainFind(written, pair.second, value) && value.isObject())
            continue;
        // Many of the paths were overwritten and no longer exist in the written object. Without
        // the optional flag the first of them would fail the whole read.
        PMetricDefinition optional = definition(pair.first, PMetricType::Double, pair.second);
        optional.optional = true;
        read << optional;
    }
    // Guards against a test that checks nothing: a6, a7 and b2 end at objects and are skipped,
    // which leaves 12 of the 15 definitions.
    QVERIFY(read.definitions.size() > 8);
    QString error;
    QVERIFY2(read.fromJsonValues(written, &error), qPrintable(error));
    for (const auto &pair : idsAndPaths) {
        if (!read.hasMetricDefinition(pair.first))
            continue;
        QJsonValue value;
        // An absent optional metric reads as a null string even though its type is Double, whereas
        // a null in the JSON reads as NaN. The two cases stay distinguishable.
        if (!plainFind(written, pair.second, value))
            QCOMPARE(read.get(pair.first), QVariant(QString()));
        else if (value.isNull())
            QVERIFY(PMetricValue::isNan(read.get(pair.first).toDouble()));
        else
            QCOMPARE(read.get(pair.first), QVariant(value.toDouble()));
    }
}

void TestPMetricJson::doublePrecisionFromJson_data()
{
    // Each value is wrapped in an array, since a QJsonDocument holds an array or an object at its
    // top and a bare 3 would not parse. The test unwraps it with at(0).
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << QByteArray("[{\"value\":2.5,\"precision\":3}]") << 2.5 << 3 << "";
    // A fractional precision is cut, not rounded, so 2.9 becomes 2. One beyond the int range is
    // limited to the largest int and is no error.
    QTest::newRow("precision cut") << QByteArray("[{\"value\":1,\"precision\":2.9}]") << 1.0 << 2 << "";
    QTest::newRow("precision past 32 bits")
        << QByteArray("[{\"value\":1,\"precision\":1e12}]") << 1.0 << std::numeric_limits<int>::max() << "";
    QTest::newRow("not an object") << QByteArray("[3]") << 0.0 << 0 << "Unable to parse double precision";
    // In the failing rows below, both members come back as zero even when one of them was
    // readable, such as the precision 2 here.
    QTest::newRow("no value") << QByteArray("[{\"precision\":2}]") << 0.0 << 0
                              << "Unable to find double precision value";
    QTest::newRow("value a string") << QByteArray("[{\"value\":\"1\",\"precision\":2}]") << 0.0 << 0
                                    << "Invalid double precision value";
    QTest::newRow("no precision") << QByteArray("[{\"value\":1}]") << 0.0 << 0
                                  << "Unable to find double precision precision";
    QTest::newRow("precision a string") << QByteArray("[{\"value\":1,\"precision\":\"2\"}]") << 0.0 << 0
                                        << "Invalid double precision precision";
}

void TestPMetricJson::doublePrecisionFromJson()
{
    QFETCH(QByteArray, json);
    QString error;
    const DoublePrecision read =
        DoublePrecision::fromJson(QJsonDocument::fromJson(json).array().at(0), &error);
    QTEST(read.value, "value");
    QTEST(read.precision, "precision");
    // The string stays null when nothing goes wrong, and a null QString compares equal to the
    // empty one in the table.
    QTEST(error, "error");
}

void TestPMetricJson::doublePrecisionNullRoundTrips()
{
    QString error;
    // Null is the written form of NaN, so it is accepted as a value and the precision next to it
    // is kept. A string in the same place is an error.
    const DoublePrecision read =
        DoublePrecision::fromJson(parse("{\"value\":null,\"precision\":4}"), &error);
    QVERIFY(error.isEmpty());
    QVERIFY(PMetricValue::isNan(read.value));
    QCOMPARE(read.precision, 4);
    QCOMPARE(compact(read.toJson().toObject()), QByteArray("{\"precision\":4,\"value\":null}"));
}

void TestPMetricJson::valueFromJson_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    const QVariant none;
    QTest::newRow("string") << 1 << QByteArray("[\"x\"]") << QVariant(QStringLiteral("x")) << "";
    // Messages name the metric by its path, m.v, and not by its id, m.
    QTest::newRow("string of a number") << 1 << QByteArray("[3]") << none << "Metric m.v value is not a string";
    QTest::newRow("bool") << 2 << QByteArray("[true]") << QVariant(true) << "";
    QTest::newRow("bool of a number") << 2 << QByteArray("[1]") << none << "Metric m.v value is not a boolean";
    QTest::newRow("integer cut") << 3 << QByteArray("[3.99]") << QVariant(3) << "";
    // Integers are cut towards zero: -3.99 gives -3, where rounding down would give -4. The next
    // two rows show that numbers beyond 32 bits are limited to the nearest end of the range
    // instead of failing.
    QTest::newRow("negative cut") << 3 << QByteArray("[-3.99]") << QVariant(-3) << "";
    QTest::newRow("integer past 32 bits") << 3 << QByteArray("[1e12]")
                                          << QVariant(std::numeric_limits<int>::max()) << "";
    QTest::newRow("integer below 32 bits") << 3 << QByteArray("[-1e12]")
                                           << QVariant(std::numeric_limits<int>::min()) << "";
    QTest::newRow("integer of digits") << 3 << QByteArray("[\"3\"]") << none << "Metric m.v value is not an integer";
    QTest::newRow("double") << 4 << QByteArray("[2.5]") << QVariant(2.5) << "";
    QTest::newRow("double of text") << 4 << QByteArray("[\"2.5\"]") << none << "Metric m.v value is not a double";
    QTest::newRow("precision")
        << 5 << QByteArray("[{\"value\":2.5,\"precision\":3}]") << (DoublePrecision{2.5, 3}).toQVariant() << "";
    // This message comes from the reading of the precision object, so unlike the others it does
    // not name the metric.
    QTest::newRow("precision of a number") << 5 << QByteArray("[2.5]") << none << "Unable to parse double precision";
    // A metric without a type fails with no message. Callers of the single-value read must go by
    // its return value, not by the string.
    QTest::newRow("no type") << 0 << QByteArray("[2.5]") << none << "";
}

void TestPMetricJson::valueFromJson()
{
    QFETCH(int, type);
    QFETCH(QByteArray, json);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    const PMetricDefinition metric =
        definition(QStringLiteral("m"), PMetricType::value_type(type), QStringLiteral("m.v"));
    PMetricValue read;
    QString message;
    // An invalid variant in the table stands for a read that must fail, so its validity doubles as
    // the expected result.
    QCOMPARE(read.fromJson(QJsonDocument::fromJson(json).array().at(0), metric, &message),
             value.isValid());
    QCOMPARE(message, error);
    if (value.isValid()) {
        QCOMPARE(static_cast<const QVariant &>(read), value);
        // Variants of different numeric types can compare equal, for example int 3 and double 3.0,
        // so the stored type needs a check of its own.
        QCOMPARE(read.userType(), value.userType());
    }
}

void TestPMetricJson::failedValueReadKeepsValue()
{
    PMetricValue value(QVariant(7));
    // A failed read must leave the old 7 in place, and passing no error string must be allowed.
    QVERIFY(!value.fromJson(QJsonValue(QStringLiteral("x")), definition(QStringLiteral("i"), PMetricType::Integer),
                            nullptr));
    QCOMPARE(static_cast<const QVariant &>(value), QVariant(7));
}

void TestPMetricJson::definitionRoundTrip()
{
    PMetricDefinition metric = definition(QStringLiteral("a"), PMetricType::Integer, QStringLiteral("x.a"));
    metric.units = QStringLiteral("s");
    metric.displayName = QStringLiteral("A");
    metric.version = 4;
    metric.optional = true;
    QCOMPARE(compact(metric.toJson()),
             QByteArray("{\"displayName\":\"A\",\"type\":\"Integer\",\"units\":\"s\",\"value\":\"x.a\",\"version\":4}"));
    PMetricDefinition read(QStringLiteral("a"));
    // The optional flag is not written to JSON, so it comes back false. The definitions still
    // compare equal because equality ignores it, which is why the flag is checked on its own.
    QVERIFY(read.fromJson(metric.toJson(), nullptr));
    QCOMPARE(read, metric);
    QVERIFY(!read.optional);
    // Units, display name and version are left out when unset, whereas type is written even for
    // None, as an empty string.
    QCOMPARE(compact(definition(QStringLiteral("n"), PMetricType::None).toJson()),
             QByteArray("{\"type\":\"\",\"value\":\"n\"}"));
}

void TestPMetricJson::definitionFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("version");
    // The version is kept in 8 bits, so 300 becomes 300 - 256 = 44. A string or a huge number
    // gives 0, and none of these rows fails the read, unlike a missing path or type.
    QTest::newRow("version of 8 bits") << QByteArray("{\"value\":\"v\",\"type\":\"Double\",\"version\":300}")
                                       << true << "" << 44;
    QTest::newRow("version cut") << QByteArray("{\"value\":\"v\",\"type\":\"Double\",\"version\":3.7}")
                                 << true << "" << 3;
    QTest::newRow("version a string") << QByteArray("{\"value\":\"v\",\"type\":\"Double\",\"version\":\"3\"}")
                                      << true << "" << 0;
    QTest::newRow("version huge") << QByteArray("{\"value\":\"v\",\"type\":\"Double\",\"version\":1e300}")
                                  << true << "" << 0;
    QTest::newRow("no value") << QByteArray("{\"type\":\"Double\"}") << false
                              << "Field value not found for metric m" << 0;
    // A path of the wrong JSON type is reported just like an absent one.
    QTest::newRow("value a number") << QByteArray("{\"value\":3,\"type\":\"Double\"}") << false
                                    << "Field value not found for metric m" << 0;
    QTest::newRow("no type") << QByteArray("{\"value\":\"v\"}") << false
                             << "Field type not found for metric m" << 0;
}

void TestPMetricJson::definitionFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    PMetricDefinition read(QStringLiteral("m"));
    QString error;
    QCOMPARE(read.fromJson(parse(json), &error), ok);
    QTEST(error, "error");
    QTEST(int(read.version), "version");
}

void TestPMetricJson::definitionsObjectSkipsAndRefuses()
{
    PMetricValues values;
    values << definition(QStringLiteral("old"));
    QString error;
    // A successful read replaces the earlier definitions, so "old" is gone. Members that are not
    // objects, here s and n, are passed over without an error.
    QVERIFY(values.fromJsonDefinitions(
        parse("{\"a\":{\"value\":\"a\",\"type\":\"Bool\"},\"s\":\"skip\",\"n\":3}"), &error));
    QCOMPARE(values.definitions.keys(), QStringList{QStringLiteral("a")});
    // Type names are case-sensitive, so "double" names no type and makes b invalid. One bad
    // definition fails the call, and b must not appear in the set afterwards.
    QVERIFY(!values.fromJsonDefinitions(
        parse("{\"a\":{\"value\":\"a\",\"type\":\"Bool\"},\"b\":{\"value\":\"b\",\"type\":\"double\"}}"), &error));
    QCOMPARE(error, QStringLiteral("Metric definition b is invalid."));
    QCOMPARE(values.definitions.keys(), QStringList{QStringLiteral("a")});
    QVERIFY(!values.fromJsonDefinitions(parse("{\"e\":{\"value\":\"\",\"type\":\"Bool\"}}"), &error));
    QCOMPARE(error, QStringLiteral("Metric definition e is invalid."));
}

void TestPMetricJson::versionOfValues_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("version");
    QTest::newRow("3") << QByteArray("{\"version\":3}") << 3;
    // The fraction is cut before the range is checked, so 9.9 counts as 9. Values past 9, text and
    // an absent member all give 0.
    QTest::newRow("cut") << QByteArray("{\"version\":9.9}") << 9;
    QTest::newRow("12") << QByteArray("{\"version\":12}") << 0;
    QTest::newRow("text") << QByteArray("{\"version\":\"3\"}") << 0;
    QTest::newRow("none") << QByteArray("{}") << 0;
}

void TestPMetricJson::versionOfValues()
{
    QFETCH(QByteArray, json);
    QTEST(int(PMetricValues::fromJsonVersion(parse(json))), "version");
}

void TestPMetricJson::newerMetricsGetMissingValues()
{
    PMetricValues values;
    PMetricDefinition old = definition(QStringLiteral("old"), PMetricType::Integer);
    old.version = 3;
    PMetricDefinition newer = definition(QStringLiteral("newer"));
    newer.version = 4;
    PMetricDefinition text = definition(QStringLiteral("text"), PMetricType::String);
    text.version = 5;
    values << QList<PMetricDefinition>{old, newer, text};
    QString error;
    // The data says version 3. The metrics of versions 4 and 5 are newer than that, so they get
    // their missing values, NaN and a null string, even though the data holds 7 and "t" for them.
    // A metric of the same version, 3, is read normally.
    QVERIFY(values.fromJsonValues(parse("{\"version\":3,\"old\":2,\"newer\":7,\"text\":\"t\"}"), &error));
    QCOMPARE(values.get(QStringLiteral("old")), QVariant(2));
    QVERIFY(PMetricValue::isNan(values.get(QStringLiteral("newer")).toDouble()));
    QCOMPARE(values.get(QStringLiteral("text")), QVariant(QString()));
    // A version past the set counts as none: every versioned metric is newer.
    QVERIFY(values.fromJsonValues(parse("{\"version\":12,\"old\":2}"), &error));
    // The 2 in the data is ignored: 12 reads as version 0, and 3 is newer than 0, so the integer
    // gets its missing value 0.
    QCOMPARE(values.get(QStringLiteral("old")), QVariant(0));
}

void TestPMetricJson::optionalAdviceMayBeAbsent()
{
    PMetricValues values;
    PMetricDefinition advice = definition(QStringLiteral("cpu.advice1"), PMetricType::String);
    advice.optional = true;
    values << advice << definition(QStringLiteral("x.y"));
    QString error;
    // The optional text is absent together with its whole parent "cpu", which must not be an
    // error. It then holds a null string.
    QVERIFY(values.fromJsonValues(parse("{\"x\":{\"y\":1}}"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(values.get(QStringLiteral("cpu.advice1")), QVariant(QString()));
    QVERIFY(!values.fromJsonValues(parse("{\"x\":{\"z\":1}}"), &error));
    QCOMPARE(error, QStringLiteral("Unable to access value x.y"));
    // A number where an object is needed gives the same message as an absent member, and the
    // message names the full path.
    QVERIFY(!values.fromJsonValues(parse("{\"x\":3}"), &error));
    QCOMPARE(error, QStringLiteral("Unable to access value x.y"));
    QVERIFY(!values.fromJsonValues(parse("{}"), nullptr));
}

void TestPMetricJson::leftoverMessageFailsTheRead()
{
    PMetricValues values;
    values << definition(QStringLiteral("a"));
    // The read takes any text in the error string as failure, so text already there fails a read
    // whose data is good. Callers must pass an empty string, or a null pointer.
    QString error = QStringLiteral("Warning in x at line 1 column 1: y");
    QVERIFY(!values.fromJsonValues(parse("{\"a\":1}"), &error));
}

void TestPMetricJson::documentErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << "malformed JSON input";
    QTest::newRow("cut off") << "{\"data\":" << "malformed JSON input";
    QTest::newRow("array") << "[1]" << "Expected JSON data to be an object";
    // An error from a single value comes through unchanged, without added wording about the
    // document.
    QTest::newRow("wrong type") << "{\"data\":{\"a\":\"x\"}}" << "Metric a value is not a double";
    QString deep;
    // Opens 5000 objects and closes none. The parser has to turn this down with an ordinary error
    // and not exhaust the stack.
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1String("{\"a\":");
    QTest::newRow("deeply nested") << deep << "malformed JSON input";
}

void TestPMetricJson::documentErrors()
{
    QFETCH(QString, text);
    PMetricValues values;
    values << definition(QStringLiteral("a"));
    QString error;
    QVERIFY(!values.fromJson(text, &error));
    QTEST(error, "error");
    // Without an error string the result must still be false, so success cannot depend on the
    // caller's string being there.
    QVERIFY(!values.fromJson(text, nullptr));
}

void TestPMetricJson::ownDefinitionsIgnoreMetricData()
{
    PMetricValues values;
    values << definition(QStringLiteral("a"));
    QString error;
    // The set already has a definition, so "metricData" is ignored: b is not added, and a is read
    // although the document does not define it.
    QVERIFY2(values.fromJson(QStringLiteral("{\"metricData\":{\"b\":{\"value\":\"b\",\"type\":\"Bool\"}},"
                                            "\"data\":{\"a\":1.5}}"),
                             &error),
             qPrintable(error));
    QCOMPARE(values.definitions.keys(), QStringList{QStringLiteral("a")});
    QCOMPARE(values.get(QStringLiteral("a")), QVariant(1.5));

    // An empty set does take the definitions from the document, including the path x.b under which
    // the value is then found.
    PMetricValues fresh;
    QVERIFY(fresh.fromJson(QStringLiteral("{\"metricData\":{\"b\":{\"value\":\"x.b\",\"type\":\"Bool\"}},"
                                          "\"data\":{\"x\":{\"b\":true}}}"),
                           &error));
    QCOMPARE(fresh.get(QStringLiteral("b")), QVariant(true));
}

void TestPMetricJson::installedDefaultGivesDefinitions()
{
    ZorvaneGlobalsFixture globals;
    QVERIFY(globals.isValid());
    // The steps below rewrite and then delete the installed report definition, so the test works
    // on a copied tree.
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(globals.installPath()).filePath(QStringLiteral("yardsticks"))));
    QString error;
    const std::unique_ptr<ReportDefinition> report(ReportDefinition::createFromFile(
        DefaultMetrics::reportDefinitionFilePath(), ReportDefinition::DefaultSchemaFilename, &error,
        ReportDefinition::ValidationErrorMode(0), ReportDefinition::Config::withoutPrefixesOrReservedIds()));
    QVERIFY2(report, qPrintable(error));
    PMetricValues written;
    written << createMetricValues(*report);
    // keys() returns a list of its own, so the set can be changed while the loop runs. Every
    // metric needs a value, or the document would lack members the reader requires.
    for (const QString &id : written.definitions.keys())
        QVERIFY(written.setDefaultValue(id));
    // 9 is the highest version versionFromInt accepts, so no metric of version 0 to 9 counts as
    // newer than the data. A newer double would read as NaN instead of the 0.0 expected below.
    written.set(DefaultMetrics::Version, 9);
    // There is no "metricData" here, and the sets that read this document start empty, so the
    // definitions have to come from the installed report.
    const QJsonObject document{{QStringLiteral("data"), written.toJsonValues()}};

    PMetricValues read;
    QVERIFY2(read.fromJson(QString::fromUtf8(compact(document)), &error), qPrintable(error));
    QCOMPARE(read.definitions, written.definitions);
    QCOMPARE(read.get(QStringLiteral("overview.cpu.percent")), QVariant(0.0));

    // A warning the reader leaves fails the values read, with or without a
    // message string of the caller's.
    QFile installed(DefaultMetrics::reportDefinitionFilePath());
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QByteArray text = installed.readAll();
    installed.close();
    text.replace("<summary>", "<summary><heading/><unknown/>");
    // The file was closed after reading and is opened again with Truncate, so that the longer text
    // replaces the old content from the start.
    QVERIFY(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    installed.write(text);
    installed.close();
    PMetricValues warned;
    QVERIFY(!warned.fromJson(QString::fromUtf8(compact(document)), &error));
    QVERIFY2(error.contains(QLatin1String("Unrecognised element 'unknown' in <summary>")), qPrintable(error));
    // A fresh set for each attempt matters, because one that already has definitions would not
    // consult the installed report. This one shows that the warning fails the read even when
    // nobody asked for the message.
    PMetricValues warnedQuietly;
    QVERIFY(!warnedQuietly.fromJson(QString::fromUtf8(compact(document)), nullptr));

    // Without the installed file the reader's own message is the answer.
    QVERIFY(QFile::remove(DefaultMetrics::reportDefinitionFilePath()));
    PMetricValues none;
    QVERIFY(!none.fromJson(QString::fromUtf8(compact(document)), &error));
    QVERIFY2(error.contains(QLatin1String("does not exist")), qPrintable(error));
}

void TestPMetricJson::valuesRoundTrip()
{
    PMetricValues values;
    values << definition(QStringLiteral("a.s"), PMetricType::String)
           << definition(QStringLiteral("a.b"), PMetricType::Bool)
           << definition(QStringLiteral("i"), PMetricType::Integer)
           << definition(QStringLiteral("d.x"), PMetricType::Double)
           << definition(QStringLiteral("p"), PMetricType::DoubleWithPrecision);
    values.set(QStringLiteral("a.s"), QStringLiteral("text"));
    values.set(QStringLiteral("a.b"), true);
    values.set(QStringLiteral("i"), -4);
    // The NaN sits at a nested path on purpose: there it is written as null and read back as NaN.
    // At the top level it would be left out, and reading a required metric would fail.
    values.set(QStringLiteral("d.x"), std::numeric_limits<double>::quiet_NaN());
    values.set(QStringLiteral("p"), (DoublePrecision{1.25, 2}).toQVariant());
    const QJsonObject document{{QStringLiteral("metricData"), values.toJsonDefinitions()},
                               {QStringLiteral("data"), values.toJsonValues()}};
    // Starts empty, so both the definitions and the values come from the document.
    PMetricValues read;
    QString error;
    QVERIFY2(read.fromJson(QString::fromUtf8(compact(document)), &error), qPrintable(error));
    QCOMPARE(read.definitions, values.definitions);
    QCOMPARE(read.get(QStringLiteral("a.s")), QVariant(QStringLiteral("text")));
    QCOMPARE(read.get(QStringLiteral("a.b")), QVariant(true));
    QCOMPARE(read.get(QStringLiteral("i")), QVariant(-4));
    QVERIFY(PMetricValue::isNan(read.get(QStringLiteral("d.x")).toDouble()));
    QCOMPARE(DoublePrecision::fromQVariant(read.get(QStringLiteral("p"))).value, 1.25);
}

void TestPMetricJson::fileIsUtf8WhateverTheLocale()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("values.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as raw UTF-8 bytes, so the test itself does not depend on the locale. The text holds
    // characters that take two and three bytes.
    file.write(QString(QStringLiteral("{\"data\":{\"name\":\"caf\u00e9 \u4e2d\"}}")).toUtf8());
    file.close();
    QTextCodec *const saved = QTextCodec::codecForLocale();
    // In ISO-8859-1 each byte is a character, so a reader following the locale would turn the two
    // bytes of the accented letter into two characters without reporting an error.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    PMetricValues values;
    values << definition(QStringLiteral("name"), PMetricType::String);
    QString error;
    const bool read = values.fromJson(file, &error);
    // Restored before any check, because a failing QVERIFY2 returns from the function at once and
    // would leave the changed codec to the tests that follow.
    QTextCodec::setCodecForLocale(saved);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(values.get(QStringLiteral("name")).toString(), QStringLiteral("caf\u00e9 \u4e2d"));
}

void TestPMetricJson::missingFile()
{
    QFile file(QStringLiteral("/nonexistent/values.json"));
    PMetricValues values;
    QString error;
    // The file is handed over unopened, since the read opens it itself. The message repeats the
    // path as it was given.
    QVERIFY(!values.fromJson(file, &error));
    QCOMPARE(error, QStringLiteral("Unable to open file /nonexistent/values.json"));
}

// This supplies a main function, as the other test source does, so each of the two has to be built
// as its own program.
QTEST_GUILESS_MAIN(TestPMetricJson)
#include "tst_pmetricjson.moc"
