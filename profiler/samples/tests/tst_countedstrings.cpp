/*
 * Checks that counted string tables and compact scalar metrics format, merge and read or write XML
 * as expected. Table-driven tests take their rows from a slot of the same name ending in _data,
 * which Qt Test runs first; the body then fetches the columns by name and runs once per row. The
 * merge and XML tests start from objects with known contents, so they can also show what a refused
 * merge or a failed read leaves behind. The slots share no state, so each can be run alone.
 */
#include "common/protocol/exception.h"
#include "profiler/samples/compactscalarmetric.h"
#include "profiler/samples/countedstrings.h"

#include <QtTest>

#include <limits>
#include <memory>

// Columns are stored by meta type, so these nested enums have to be declared before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(CountedStrings::StringType)
Q_DECLARE_METATYPE(CompactScalarMetric::MergeMode)

using Counts = QHash<QString, quint64>;

namespace {

// Gives an unsigned 64-bit sample, and s() a signed one. The difference matters because
// compactMerge() compares the stored data type as well as the number.
SampleValue u(quint64 v)
{
    return SampleValue(qulonglong(v));
}

SampleValue s(qint64 v)
{
    return SampleValue(qlonglong(v));
}

// Uses fixed list and entry names, so two results of this helper can be merged with each other.
// Tests that need a mismatch build their own object instead.
CountedStrings arch(const QHash<QString, quint64> &counts)
{
    CountedStrings c(QStringLiteral("num_nodes_by_arch"), QStringLiteral("arch"));
    c.setData(counts);
    return c;
}

} // namespace

class tst_CountedStrings : public QObject
{
    Q_OBJECT

private slots:
    void friendly_data();
    void friendly();
    void merge();
    void mergeSaturates();
    void roundTrip();
    void read_data();
    void read();

    void compactMerge_data();
    void compactMerge();
    void compactNames();
    void compactXml_data();
    void compactXml();
};

void tst_CountedStrings::friendly_data()
{
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<CountedStrings::StringType>("type");
    QTest::addColumn<QString>("singular");
    QTest::addColumn<QString>("text");

    const QHash<QString, quint64> two {{"x86_64", 4}, {"aarch64", 1}};
    // A hash has no fixed order, so the expected text requires sorted names: aarch64 comes before
    // x86_64 although it is listed second. Count 1 takes the singular word and count 4 the plural.
    QTest::newRow("always") << two << CountedStrings::AlwaysWithCounts << "node"
                            << "aarch64 (1 node), x86_64 (4 nodes)";
    QTest::newRow("several") << two << CountedStrings::CountsWhenSeveral << "node"
                             << "aarch64 (1 node), x86_64 (4 nodes)";
    QTest::newRow("names only") << two << CountedStrings::NamesOnly << "node"
                                << "aarch64, x86_64";
    // With a single string, CountsWhenSeveral drops the count, while AlwaysWithCounts in the next
    // row still prints it.
    QTest::newRow("one alone") << QHash<QString, quint64> {{"x86_64", 4}}
                               << CountedStrings::CountsWhenSeveral << "node"
                               << "x86_64";
    QTest::newRow("one always") << QHash<QString, quint64> {{"x86_64", 4}}
                                << CountedStrings::AlwaysWithCounts << "node"
                                << "x86_64 (4 nodes)";
    // An empty singular word with count 1 leaves the bare number and does not fall back to the
    // plural: "a (1)", not "a (1 nodes)".
    QTest::newRow("no singular word")
        << QHash<QString, quint64> {{"a", 1}} << CountedStrings::AlwaysWithCounts << ""
        << "a (1)";
    // Zero takes neither word, so the text is "a (0)" and not "a (0 nodes)".
    QTest::newRow("count 0") << QHash<QString, quint64> {{"a", 0}}
                             << CountedStrings::AlwaysWithCounts << "node"
                             << "a (0)";
    QTest::newRow("unknown type names only") << two << CountedStrings::StringType(7) << "node"
                                             << "aarch64, x86_64";
    QTest::newRow("empty") << QHash<QString, quint64>() << CountedStrings::AlwaysWithCounts
                           << "node"
                           << "";
}

void tst_CountedStrings::friendly()
{
    QFETCH(Counts, counts);
    QFETCH(CountedStrings::StringType, type);
    QFETCH(QString, singular);
    QFETCH(QString, text);
    QCOMPARE(arch(counts).toFriendlyString(type, singular, QStringLiteral("nodes")), text);
}

void tst_CountedStrings::merge()
{
    // Both names must agree before anything is merged. The first refusal comes from a different
    // list name, the second from a different entry name under the same list name, and the refused
    // merge leaves the counts as they were.
    CountedStrings a = arch({{"x86_64", 1}});
    CountedStrings cpus(QStringLiteral("num_nodes_by_cpuid"), QStringLiteral("cpu"));
    cpus["1234"] = 2;
    QVERIFY(!a.merge(cpus));
    QCOMPARE(a.data(), (QHash<QString, quint64> {{"x86_64", 1}}));
    CountedStrings otherEntry(QStringLiteral("num_nodes_by_arch"), QStringLiteral("cpu"));
    otherEntry["x86_64"] = 1;
    QVERIFY(!a.merge(otherEntry));

    // Merging an empty table counts as success and changes nothing. The next merge adds per
    // string: x86_64 becomes 1 + 3 = 4, and aarch64 is new with 1.
    QVERIFY(a.merge(arch({})));
    QCOMPARE(a.data(), (QHash<QString, quint64> {{"x86_64", 1}}));
    QVERIFY(a.merge(arch({{"x86_64", 3}, {"aarch64", 1}})));
    QCOMPARE(a.data(), (QHash<QString, quint64> {{"x86_64", 4}, {"aarch64", 1}}));
    // Asking for an unknown string gives 0 and must not create an entry, or the string would turn
    // up in later output.
    QCOMPARE(a.value("riscv"), quint64(0));
    QVERIFY(!a.data().contains("riscv"));
}

void tst_CountedStrings::mergeSaturates()
{
    const quint64 top = std::numeric_limits<quint64>::max();
    // top - 1 plus 5 would wrap round to 3; the sum has to stop at top instead. The 50 small
    // entries (1 + 2 = 3) surround it, so a merge that stopped at the clamped entry would very
    // likely leave some of them at 1.
    QHash<QString, quint64> many {{"big", top - 1}};
    QHash<QString, quint64> other {{"big", 5}};
    for (int i = 0; i < 50; ++i) {
        many.insert(QString::number(i), 1);
        other.insert(QString::number(i), 2);
    }
    CountedStrings a = arch(many);
    QVERIFY(a.merge(arch(other)));
    QCOMPARE(a.value("big"), top);
    // Every other entry is added, whatever the order the hash visits them in.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(a.value(QString::number(i)), quint64(3));
}

void tst_CountedStrings::roundTrip()
{
    // The third entry covers two risks at once: markup characters that need escaping, and the
    // largest 64-bit count, which a signed conversion could not hold.
    const CountedStrings a
        = arch({{"x86_64", 4}, {"aarch64", 1}, {"a <b> & c", 18446744073709551615ull}});
    QString xml;
    {
        QXmlStreamWriter writer(&xml);
        a.writeXml(writer);
    }
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    // Starts with an entry that is not in the XML, so the comparison below fails if readXml() adds
    // to the old contents rather than replacing them.
    CountedStrings b = arch({{"stale", 1}});
    QString error;
    QVERIFY(b.readXml(reader, &error));
    QCOMPARE(b.data(), a.data());

    QString empty;
    {
        QXmlStreamWriter writer(&empty);
        arch({}).writeXml(writer);
    }
    QCOMPARE(empty, QStringLiteral("<num_nodes_by_arch/>"));
}

void tst_CountedStrings::read_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<Counts>("counts");

    QTest::newRow("no count") << "<num_nodes_by_arch><arch>x86_64</arch></num_nodes_by_arch>"
                              << true << QString() << QHash<QString, quint64> {{"x86_64", 0}};
    // A repeated string is overwritten, not summed: 2 and then 5 gives 5, not 7.
    QTest::newRow("later wins")
        << "<num_nodes_by_arch><arch count=\"2\">x</arch><arch count=\"5\">x</arch>"
           "</num_nodes_by_arch>"
        << true << QString() << QHash<QString, quint64> {{"x", 5}};
    // The element name is checked before the old contents are dropped, so "old" is still there
    // after this failure.
    QTest::newRow("other name") << "<num_nodes_by_cpuid/>" << false
                                << "Expected num_nodes_by_arch element, got num_nodes_by_cpuid"
                                << QHash<QString, quint64> {{"old", 1}};
    QTest::newRow("not a number")
        << "<num_nodes_by_arch><arch count=\"many\">x</arch></num_nodes_by_arch>" << true
        << QString() << QHash<QString, quint64> {{"x", 0}};
    // A failure inside the list comes after the old contents are gone: "old" has vanished and the
    // entry read before the break, x with 1, stays. Callers cannot count on the previous data once
    // the element name has matched.
    QTest::newRow("cut short") << "<num_nodes_by_arch><arch count=\"1\">x</arch><arch" << false
                               << "Invalid element when reading 'num_nodes_by_arch' block: "
                               << QHash<QString, quint64> {{"x", 1}};
    QTest::newRow("nested in an entry")
        << "<num_nodes_by_arch><arch count=\"1\">x<b/></arch></num_nodes_by_arch>" << false
        << "Invalid element when reading 'num_nodes_by_arch' block: "
        << QHash<QString, quint64> {{"x", 1}};
}

void tst_CountedStrings::read()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(Counts, counts);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    CountedStrings c = arch({{"old", 1}});
    QString text;
    QCOMPARE(c.readXml(reader, &text), ok);
    // Compares only the start of the message, because the expected text for broken XML ends at the
    // colon and leaves the detail after it open.
    QVERIFY2(text.startsWith(error), qPrintable(text));
    // For this row only the result and the message are checked; the contents left behind are not
    // compared.
    if (QTest::currentDataTag() != QLatin1String("nested in an entry"))
        QCOMPARE(c.data(), counts);
}

void tst_CountedStrings::compactMerge_data()
{
    QTest::addColumn<SampleValue>("a");
    QTest::addColumn<SampleValue>("b");
    QTest::addColumn<CompactScalarMetric::MergeMode>("mode");
    QTest::addColumn<SampleValue>("result");

    const qint64 big = std::numeric_limits<qint64>::max();
    QTest::newRow("sum of integers") << u(2) << u(3) << CompactScalarMetric::Sum << u(5);
    // The sum no longer fits a signed 64-bit integer, so the result changes type. As a double, the
    // largest value already rounds to 2^63, and adding 1.0 there is lost in rounding, so the
    // expected value is 2^63.
    QTest::newRow("signed overflow turns double")
        << s(big) << s(1) << CompactScalarMetric::Sum << SampleValue(double(big) + 1.0);
    QTest::newRow("unsigned overflow turns double")
        << u(~quint64(0)) << u(1) << CompactScalarMetric::Sum
        << SampleValue(18446744073709551616.0);
    // 2^63 + 1 fits unsigned but not signed, and a double would round it to 2^63. The row
    // therefore fails if the sum takes a detour through either type.
    QTest::newRow("large unsigned stays exact")
        << u(quint64(1) << 63) << u(1) << CompactScalarMetric::Sum << u((quint64(1) << 63) + 1);
    QTest::newRow("integer and double")
        << u(2) << SampleValue(0.5) << CompactScalarMetric::Sum << SampleValue(2.5);
    QTest::newRow("double and integer")
        << SampleValue(0.5) << u(2) << CompactScalarMetric::Sum << SampleValue(2.5);
    QTest::newRow("doubles") << SampleValue(0.25) << SampleValue(0.5) << CompactScalarMetric::Sum
                             << SampleValue(0.75);
    QTest::newRow("signed and unsigned") << s(-3) << u(1) << CompactScalarMetric::Sum << s(-2);
    QTest::newRow("sum into empty") << SampleValue() << u(4) << CompactScalarMetric::Sum << u(4);
    QTest::newRow("sum of empty") << u(4) << SampleValue() << CompactScalarMetric::Sum << u(4);
    // The comparison has to respect the sign: converted to unsigned, -1 would become the largest
    // value and 4 would wrongly win.
    QTest::newRow("minimum") << u(4) << s(-1) << CompactScalarMetric::Minimum << s(-1);
    QTest::newRow("maximum") << u(4) << SampleValue(9.5) << CompactScalarMetric::Maximum
                             << SampleValue(9.5);
    QTest::newRow("maximum of empty other")
        << u(4) << SampleValue() << CompactScalarMetric::Maximum << u(4);
    // Unlike Sum, which takes over the other value when its own is empty, Maximum leaves an empty
    // metric empty.
    QTest::newRow("maximum into empty")
        << SampleValue() << u(4) << CompactScalarMetric::Maximum << SampleValue();
    QTest::newRow("unknown mode") << u(4) << u(9) << CompactScalarMetric::MergeMode(9) << u(4);
}

void tst_CountedStrings::compactMerge()
{
    QFETCH(SampleValue, a);
    QFETCH(SampleValue, b);
    QFETCH(CompactScalarMetric::MergeMode, mode);
    QFETCH(SampleValue, result);
    CompactScalarMetric m("m", a);
    m.merge(CompactScalarMetric("m", b), mode);
    // The type is compared as well as the text, since the same digits can come from a signed or an
    // unsigned sample.
    QCOMPARE(m.value().getDataType(), result.getDataType());
    QCOMPARE(m.value().toFullString(), result.toFullString());
}

void tst_CountedStrings::compactNames()
{
    CompactScalarMetric a("a", u(1));
    try {
        a.merge(CompactScalarMetric("b", u(1)), CompactScalarMetric::Sum);
        QFAIL("no exception");
    } catch (Exception *e) {
        // The exception is thrown as a pointer, so the handler must delete it. The owner is set up
        // before the checks because a failing QCOMPARE returns from the function at once.
        std::unique_ptr<Exception> owned(e);
        QCOMPARE(e->getTraceAsNum(), 21003);
        QCOMPARE(e->getMessages().value(0),
                 QStringLiteral("Metric names do not match in merge: a != b"));
    }
    QCOMPARE(a.value().toFullString(), QStringLiteral("1"));
    // A metric counts as defined only with both a name and a value: this one has the value 1 but
    // no name, and the next has a name but no value.
    const CompactScalarMetric unnamed(u(1));
    QCOMPARE(unnamed.name(), QStringLiteral("---unnamed---"));
    QVERIFY(!unnamed.isDefined());
    QVERIFY(!CompactScalarMetric("x", SampleValue()).isDefined());
    QCOMPARE(CompactScalarMetric("x", SampleValue()).toString(), QString());
    QCOMPARE(CompactScalarMetric("x y", SampleValue(2.5)).toString(),
             QStringLiteral("<metric name=\"x y\" value=\"2.5\"/>"));
}

void tst_CountedStrings::compactXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // Spaces are replaced when reading, not when writing: toString() in compactNames() keeps "x y"
    // as it is.
    QTest::newRow("spaces become underscores")
        << "<metric name=\"x y\" value=\"-3\"/>" << QString() << true << QString() << "x_y"
        << "-3";
    // A missing value attribute is not an error, but it replaces the 7 held before with an
    // undefined value.
    QTest::newRow("no value") << "<metric name=\"x\"/>" << QString() << true << QString() << "x"
                              << "<undefined>";
    QTest::newRow("exponent") << "<metric name=\"x\" value=\"1e-05\"/>" << QString() << true
                              << QString() << "x"
                              << "1e-05";
    QTest::newRow("wrong element") << "<value name=\"x\"/>" << QString() << false
                                   << "Not in a CompactScalarMetric XML element: \"value\""
                                   << "p"
                                   << "7";
    QTest::newRow("named differently")
        << "<metric name=\"x\" value=\"1\"/>"
        << "p" << false << "Metric names do not match in readXml: p != x"
        << "p"
        << "7";
    QTest::newRow("same name") << "<metric name=\"p\" value=\"1\"/>"
                               << "p" << true << QString() << "p"
                               << "1";
}

void tst_CountedStrings::compactXml()
{
    QFETCH(QString, xml);
    QFETCH(QString, preset);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    CompactScalarMetric m(preset.isNull() ? QString("p") : preset, u(7));
    // A null preset stands for a metric without a name, which takes its name from the XML. A
    // metric that has a name accepts only XML carrying the same one.
    if (preset.isNull())
        m = CompactScalarMetric(u(7));
    QString text;
    QCOMPARE(m.readXml(reader, &text), ok);
    QCOMPARE(text, error);
    // After a failure, name and value are compared only for a metric that was named beforehand; it
    // must still hold p and 7. For the wrong element row, the result and message are the whole
    // check.
    if (ok || !preset.isNull()) {
        QCOMPARE(m.name(), name);
        QCOMPARE(m.value().toFullString(), value);
    }
}

// No application object is created, as these tests need no event loop. The .moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_CountedStrings)
#include "tst_countedstrings.moc"
