#include "common/utils/position.h"
#include "profiler/samples/linemetrics.h"

#include <QtTest>

#include <algorithm>
#include <map>

using FileLine = SampleLineMetrics::FileLine;

namespace {

SampleValue u(quint64 v)
{
    return SampleValue(qulonglong(v));
}

LineMetrics metrics(const QList<QPair<QString, SampleValue>> &values)
{
    LineMetrics m;
    for (const auto &v : values)
        m.setMetric(v.first, v.second);
    return m;
}

using Reference = std::map<std::pair<QString, int>, quint64>;

// Keys of several files with lines interleaved; the texts are built anew
// for each key, so that equal names do not share their data.
QVector<std::pair<FileLine, quint64>> entries(int count, int salt)
{
    static const char *const files[] = {"b.c", "B.c", "a.c", "a.cc", ""};
    QVector<std::pair<FileLine, quint64>> result;
    for (int i = 0; i < count; ++i) {
        const int n = (i * i * 7 + salt * 3) % (2 * count + 1);
        result.push_back({FileLine(QString::fromLatin1(files[n % 5]), n / 5), quint64(i + 1)});
    }
    return result;
}

SampleLineMetrics built(const QVector<std::pair<FileLine, quint64>> &lines, Reference &reference)
{
    SampleLineMetrics s;
    for (const auto &line : lines) {
        s.mergeMetrics(line.first, metrics({{"m", u(line.second)}}));
        reference[{line.first.file(), line.first.line()}] += line.second;
    }
    return s;
}

QString expectedXml(const Reference &reference)
{
    QString xml = QStringLiteral("<sample-line-metrics>");
    for (const auto &entry : reference) {
        xml += QStringLiteral("<line-metrics file=\"%1\" line=\"%2\">"
                              "<metric name=\"m\" value=\"%3\"/></line-metrics>")
                   .arg(entry.first.first)
                   .arg(entry.first.second)
                   .arg(entry.second);
    }
    return xml + QStringLiteral("</sample-line-metrics>");
}

QString attributesOf(const LineMetrics &m, const QString &prefix)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement("node");
    m.writeAsAttributes(prefix, writer);
    writer.writeEndElement();
    return xml;
}

// Key by key, the line merges of the tables' values in table order, read
// from their written forms: what a merge of the tables must give.
QString mergedPlainly(const QVector<const SampleLineMetrics *> &tables)
{
    std::map<std::pair<QString, int>, LineMetrics> keys;
    for (const SampleLineMetrics *table : tables) {
        QXmlStreamReader reader(table->toString());
        reader.readNextStartElement();
        while (reader.readNextStartElement()) {
            const std::pair<QString, int> key(reader.attributes().value("file").toString(),
                                              reader.attributes().value("line").toInt());
            LineMetrics m;
            m.readXml(reader, nullptr);
            const auto it = keys.find(key);
            if (it == keys.end())
                keys.emplace(key, m);
            else
                it->second.merge(m);
        }
    }
    SampleLineMetrics result;
    for (const auto &entry : keys)
        result.mergeMetrics(FileLine(entry.first.first, entry.first.second), entry.second);
    return result.toString();
}

// The values of line n of a table: one metric, integer or double, and on
// some lines a second one before or after it in name order.
LineMetrics valuesAt(int n, int salt)
{
    LineMetrics m;
    m.setMetric(QString::fromLatin1("m"),
                (n + salt) % 3 ? u(quint64(n + salt)) : SampleValue(double(n) + 0.25));
    if ((n + salt) % 4 == 0)
        m.setMetric(QString::fromLatin1(n % 2 ? "a" : "z"), u(quint64(salt)));
    return m;
}

} // namespace

class tst_LineMetrics : public QObject
{
    Q_OBJECT

private slots:
    void setAndGet();
    void mergeAndMax();
    void elementForm();
    void attributeForm_data();
    void attributeForm();
    void readElement_data();
    void readElement();
    void keys();
    void sampleLines();
    void sampleForm();
    void sampleRead_data();
    void sampleRead();
    void largeMerge();
    void mergeAcrossFiles_data();
    void mergeAcrossFiles();
    void selfMerge_data();
    void selfMerge();
    void spacedNames();
    void readOutOfOrder();
    void mergeShapes_data();
    void mergeShapes();
    void pendingMeets_data();
    void pendingMeets();
    void runningTotal_data();
    void runningTotal();
    void blockTables();
    void manyWalks_data();
    void manyWalks();
    void reusedBlocks();
};

void tst_LineMetrics::setAndGet()
{
    LineMetrics m;
    m.setMetric("b", u(2));
    m.setMetric("a", u(1));
    m.setMetric("b", u(3));
    QCOMPARE(m.metricCount(), 2);
    QCOMPARE(m.metricNames(), QStringList({"a", "b"}));
    QCOMPARE(m.metric("b", {}).value().toFullString(), QStringLiteral("3"));
    QCOMPARE(m.metric("b", {}).name(), QStringLiteral("b"));
    QCOMPARE(m.metric("zz", u(9)).value().toFullString(), QStringLiteral("9"));
    QCOMPARE(m.metric("zz", u(9)).name(), QStringLiteral("zz"));
    QVERIFY(!m.metricDefined("zz"));
    m.setMetric("e", SampleValue());
    QVERIFY(m.metricDefined("e"));
    // The first entry, then its name again and a name before it.
    LineMetrics one;
    one.setMetric("m", u(4));
    one.setMetric("m", u(6));
    QCOMPARE(one.metricCount(), 1);
    QCOMPARE(one.metric("m", {}).value().toFullString(), QStringLiteral("6"));
    one.setMetric("", u(1));
    QCOMPARE(one.metricNames(), QStringList({"", "m"}));
    QCOMPARE(one.metric("m", {}).value().toFullString(), QStringLiteral("6"));
}

void tst_LineMetrics::mergeAndMax()
{
    LineMetrics a = metrics({{"x", u(2)}, {"y", u(5)}});
    const LineMetrics b = metrics({{"x", u(3)}, {"z", SampleValue(1.5)}});
    LineMetrics sum = a;
    sum.merge(b);
    QCOMPARE(sum.metricNames(), QStringList({"x", "y", "z"}));
    QCOMPARE(sum.metric("x", {}).value().toFullString(), QStringLiteral("5"));
    QCOMPARE(sum.metric("y", {}).value().toFullString(), QStringLiteral("5"));
    QCOMPARE(sum.metric("z", {}).value().toFullString(), QStringLiteral("1.5"));
    QCOMPARE(sum.metric("z", {}).name(), QStringLiteral("z"));
    a.max(b);
    QCOMPARE(a.metric("x", {}).value().toFullString(), QStringLiteral("3"));
    QCOMPARE(a.metricCount(), 3);
    // The original is a value of its own.
    QCOMPARE(b.metric("x", {}).value().toFullString(), QStringLiteral("3"));
}

void tst_LineMetrics::elementForm()
{
    QCOMPARE(LineMetrics().toString(), QString());
    const LineMetrics m
        = metrics({{"b", u(2)}, {"a", SampleValue(0.25)}, {"empty", SampleValue()}});
    QCOMPARE(m.toString(),
             QStringLiteral("<line-metrics><metric name=\"a\" value=\"0.25\"/>"
                            "<metric name=\"b\" value=\"2\"/></line-metrics>"));
}

void tst_LineMetrics::attributeForm_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("prefix picks its own")
        << "<node ac_x=\"4\" mt_x=\"7\" function=\"f\"/>" << QStringList {"x"} << QStringList {"4"};
    QTest::newRow("prefix alone is the empty name")
        << "<node ac_=\"3\"/>" << QStringList {""} << QStringList {"3"};
    QTest::newRow("exponent reads as double")
        << "<node ac_t=\"1e-05\"/>" << QStringList {"t"} << QStringList {"1e-05"};
    QTest::newRow("none") << "<node line=\"4\"/>" << QStringList() << QStringList();
}

void tst_LineMetrics::attributeForm()
{
    QFETCH(QString, element);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QXmlStreamReader reader(element);
    QVERIFY(reader.readNextStartElement());
    LineMetrics m = metrics({{"old", u(1)}});
    QVERIFY(m.readFromAttributes("ac_", reader.attributes(), nullptr));
    QCOMPARE(m.metricNames(), names);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(m.metric(names.at(i), {}).value().toFullString(), values.at(i));

    // Written back, empty values are left out.
    m.setMetric("gone", SampleValue());
    if (!names.isEmpty() && !names.first().isEmpty()) {
        QCOMPARE(attributesOf(m, "mt_"),
                 QStringLiteral("<node mt_%1=\"%2\"/>").arg(names.first(), values.first()));
    }
}

void tst_LineMetrics::readElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("round trip")
        << "<line-metrics><metric name=\"a\" value=\"0.25\"/><metric name=\"b\" value=\"2\"/>"
           "</line-metrics>"
        << true << QString() << QStringList {"a", "b"};
    QTest::newRow("unknown child skipped")
        << "<line-metrics><x><y/></x><metric name=\"a\" value=\"1\"/></line-metrics>" << true
        << QString() << QStringList {"a"};
    QTest::newRow("broken metric")
        << "<line-metrics><metric name=\"a\" value=\"1\"><q></metric></line-metrics>" << false
        << "failed to read 'metric' end element" << QStringList {"a"};
    QTest::newRow("cut in a child")
        << "<line-metrics><x><y/>" << false << "failed to read x end element" << QStringList();
    QTest::newRow("cut after a metric") << "<line-metrics><metric name=\"a\" value=\"1\"/>" << false
                                        << "Premature end of document." << QStringList {"a"};
}

void tst_LineMetrics::readElement()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    LineMetrics m = metrics({{"old", u(1)}});
    QString text;
    if (xml.contains("<x>"))
        QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected element: x");
    QCOMPARE(m.readXml(reader, &text), ok);
    QCOMPARE(text, error);
    QCOMPARE(m.metricNames(), names);
}

void tst_LineMetrics::keys()
{
    QVERIFY(FileLine("B.c", 5) < FileLine("a.c", 1));
    QVERIFY(FileLine("a.c", 1) < FileLine("a.c", 9));
    QVERIFY(FileLine("a.c", 9) < FileLine("a.c", 10));
    QVERIFY(FileLine("a.c", 10) > FileLine("a.c", 9));
    QVERIFY(!(FileLine("a.c", 9) < FileLine("a.c", 9)));
    QCOMPARE(FileLine(Position(QStringLiteral("f"), QStringLiteral("a.c"), 9, 2, 0)),
             FileLine("a.c", 9));
    QCOMPARE(FileLine::fromVariant(FileLine("x/y.c", 3).toVariant()), FileLine("x/y.c", 3));
    QCOMPARE(FileLine::fromVariant(QVariantMap()), FileLine(QString(), 0));
    QCOMPARE(qHash(FileLine("a.c", 9)), qHash(QStringLiteral("a.c"), 0) ^ 9u);
    QCOMPARE(qHash(FileLine("a.c", 9), 77), qHash(FileLine("a.c", 9)));
    QString text;
    QDebug(&text) << FileLine("a.c", 9);
    QCOMPARE(text, QStringLiteral("\"a.c:9\" "));
}

void tst_LineMetrics::sampleLines()
{
    SampleLineMetrics s;
    QVERIFY(!s.hasMetrics());
    const Position at(QStringLiteral("f"), QStringLiteral("a.c"), 9, 0, 0);
    s.mergeMetrics(at, LineMetrics());
    QVERIFY(s.hasLineMetricsAt(at));
    QVERIFY(s.hasMetrics());
    QCOMPARE(s.lineMetricsAt(at).metricCount(), 0);

    const CompactScalarMetric none = s.metric(FileLine("b.c", 1), "cycles");
    QCOMPARE(none.name(), QStringLiteral("cycles"));
    QVERIFY(none.value().empty());

    s.setMetric(at, "cycles", u(4));
    s.mergeMetrics(at, metrics({{"cycles", u(6)}}));
    QCOMPARE(s.metric(at, "cycles").value().toFullString(), QStringLiteral("10"));

    SampleLineMetrics other;
    other.setMetric(FileLine("a.c", 9), "cycles", u(1));
    other.setMetric(FileLine("B.c", 5), "cycles", u(2));
    s.merge(other);
    QCOMPARE(s.metric(at, "cycles").value().toFullString(), QStringLiteral("11"));
    QCOMPARE(s.metric(FileLine("B.c", 5), "cycles").value().toFullString(), QStringLiteral("2"));
}

void tst_LineMetrics::sampleForm()
{
    QCOMPARE(SampleLineMetrics().toString(), QStringLiteral("<sample-line-metrics/>"));
    SampleLineMetrics s;
    s.setMetric(FileLine("a.c", 10), "m", u(1));
    s.setMetric(FileLine("a.c", 9), "m", u(2));
    s.mergeMetrics(FileLine("B.c", 5), LineMetrics());
    const QString xml = s.toString();
    QCOMPARE(
        xml,
        QStringLiteral(
            "<sample-line-metrics>"
            "<line-metrics file=\"B.c\" line=\"5\"/>"
            "<line-metrics file=\"a.c\" line=\"9\"><metric name=\"m\" value=\"2\"/></line-metrics>"
            "<line-metrics file=\"a.c\" line=\"10\"><metric name=\"m\" value=\"1\"/></line-metrics>"
            "</sample-line-metrics>"));
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    SampleLineMetrics back;
    QString error;
    QVERIFY(back.readXml(reader, &error));
    QCOMPARE(back.toString(), xml);
}

void tst_LineMetrics::sampleRead_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("line not a number")
        << "<sample-line-metrics><line-metrics file=\"a.c\" line=\"x\"/>"
           "</sample-line-metrics>"
        << true << QString();
    QTest::newRow("bad line metrics")
        << "<sample-line-metrics><line-metrics file=\"a.c\" line=\"2\">"
           "<metric name=\"a\"><z></metric></line-metrics></sample-line-metrics>"
        << false << "failed to read 'metric' end element";
    QTest::newRow("cut short") << "<sample-line-metrics><line-metrics file=\"a.c\" line=\"2\">"
                               << false << "Premature end of document.";
}

void tst_LineMetrics::sampleRead()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    SampleLineMetrics s;
    QString text;
    QCOMPARE(s.readXml(reader, &text), ok);
    QCOMPARE(text, error);
    if (ok)
        QVERIFY(s.hasLineMetricsAt(FileLine("a.c", 0)));
}

// Enough keys for the one-walk merge, with keys of both sides interleaved.
void tst_LineMetrics::largeMerge()
{
    SampleLineMetrics a;
    SampleLineMetrics b;
    for (int i = 0; i < 200; ++i) {
        a.setMetric(FileLine("f.c", 2 * i), "m", u(1));
        b.setMetric(FileLine("f.c", 2 * i + (i % 2)), "m", u(2));
    }
    a.merge(b);
    int keys = 0;
    for (int line = 0; line < 400; ++line) {
        const FileLine at("f.c", line);
        if (!a.hasLineMetricsAt(at))
            continue;
        ++keys;
        const quint64 expected
            = (line % 2 == 0 ? 1 : 0) + ((line % 4 == 0 || line % 4 == 3) ? 2 : 0);
        QCOMPARE(a.metric(at, "m").value().to_uint64_t(), expected);
    }
    QCOMPARE(keys, 300);
}

void tst_LineMetrics::mergeAcrossFiles_data()
{
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("theirs");
    QTest::addColumn<bool>("reversed");

    // Few keys are looked up, many walked; reversed input is held aside
    // before it is folded in.
    QTest::newRow("few into few") << 6 << 5 << false;
    QTest::newRow("few into many") << 300 << 10 << true;
    QTest::newRow("many into few") << 12 << 300 << true;
    QTest::newRow("many into many") << 400 << 350 << false;
    QTest::newRow("many into many reversed") << 400 << 350 << true;
    QTest::newRow("into nothing") << 0 << 40 << true;
    QTest::newRow("nothing in") << 40 << 0 << false;
}

void tst_LineMetrics::mergeAcrossFiles()
{
    QFETCH(int, mine);
    QFETCH(int, theirs);
    QFETCH(bool, reversed);
    auto first = entries(mine, 1);
    auto second = entries(theirs, 2);
    if (reversed) {
        std::reverse(first.begin(), first.end());
        std::reverse(second.begin(), second.end());
    }
    Reference reference;
    SampleLineMetrics a = built(first, reference);
    Reference theirsAlone;
    const SampleLineMetrics b = built(second, theirsAlone);
    for (const auto &entry : theirsAlone)
        reference[entry.first] += entry.second;
    const QString before = b.toString();
    const SampleLineMetrics untouched = a;
    const QString aBefore = untouched.toString();

    a.merge(b);
    QCOMPARE(a.toString(), expectedXml(reference));
    for (const auto &entry : reference) {
        const FileLine at(entry.first.first, entry.first.second);
        QVERIFY(a.hasLineMetricsAt(at));
        QCOMPARE(a.metric(at, "m").value().to_uint64_t(), entry.second);
    }
    QVERIFY(!a.hasLineMetricsAt(FileLine("a.c", 10000)));
    // Copies taken before are values of their own.
    QCOMPARE(b.toString(), before);
    QCOMPARE(untouched.toString(), aBefore);

    // Written and read back, the table is the same.
    QXmlStreamReader reader(a.toString());
    QVERIFY(reader.readNextStartElement());
    SampleLineMetrics back;
    QString error;
    QVERIFY(back.readXml(reader, &error));
    QCOMPARE(back.toString(), a.toString());
}

void tst_LineMetrics::selfMerge_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("few") << 5;
    QTest::newRow("many") << 300;
}

void tst_LineMetrics::selfMerge()
{
    QFETCH(int, count);
    auto lines = entries(count, 4);
    std::reverse(lines.begin(), lines.end());
    Reference reference;
    SampleLineMetrics s = built(lines, reference);
    for (auto &entry : reference)
        entry.second *= 2;
    s.merge(s);
    QCOMPARE(s.toString(), expectedXml(reference));
}

void tst_LineMetrics::spacedNames()
{
    // The metric reads its name with underscores; the table keys it so.
    QXmlStreamReader reader(
        QStringLiteral("<line-metrics><metric name=\"a b\" value=\"1\"/></line-metrics>"));
    QVERIFY(reader.readNextStartElement());
    LineMetrics m;
    QString error;
    QVERIFY(m.readXml(reader, &error));
    QCOMPARE(m.metricNames(), QStringList {"a_b"});
    QVERIFY(m.metricDefined("a_b"));
    LineMetrics sum = m;
    sum.merge(m);
    QCOMPARE(sum.metric("a_b", {}).value().toFullString(), QStringLiteral("2"));

    SampleLineMetrics one;
    one.mergeMetrics(FileLine("a.c", 1), m);
    SampleLineMetrics two = one;
    two.merge(one);
    QCOMPARE(two.metric(FileLine("a.c", 1), "a_b").value().toFullString(), QStringLiteral("2"));
}

void tst_LineMetrics::readOutOfOrder()
{
    // Lines in no order, one twice: read in key order, the last one kept.
    QString xml = QStringLiteral("<sample-line-metrics>");
    for (int line = 200; line > 0; --line) {
        xml += QStringLiteral("<line-metrics file=\"%1\" line=\"%2\">"
                              "<metric name=\"m\" value=\"%2\"/></line-metrics>")
                   .arg(line % 2 ? "b.c" : "a.c")
                   .arg(line);
    }
    xml += QStringLiteral("<line-metrics file=\"b.c\" line=\"7\">"
                          "<metric name=\"m\" value=\"70\"/></line-metrics>"
                          "</sample-line-metrics>");
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    SampleLineMetrics s;
    QString error;
    QVERIFY(s.readXml(reader, &error));
    Reference reference;
    for (int line = 1; line <= 200; ++line)
        reference[{line % 2 ? "b.c" : "a.c", line}] = line == 7 ? 70 : line;
    QCOMPARE(s.toString(), expectedXml(reference));
}

void tst_LineMetrics::mergeShapes_data()
{
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("theirs");
    QTest::addColumn<int>("order"); // 0 ascending, 1 descending, 2 scattered
    QTest::addColumn<QString>("sharing");

    // Sizes around the points where lines added out of order are folded in,
    // with tables whose arrays are shared with copies or with each other.
    QTest::newRow("one into many") << 1 << 3000 << 2 << "none";
    QTest::newRow("many into one") << 3000 << 1 << 1 << "none";
    QTest::newRow("ascending") << 2500 << 2000 << 0 << "none";
    QTest::newRow("descending") << 2500 << 2000 << 1 << "none";
    QTest::newRow("scattered") << 2500 << 2000 << 2 << "none";
    QTest::newRow("just past a fold") << 65 << 65 << 2 << "none";
    QTest::newRow("mine copied before") << 2000 << 1500 << 2 << "copied";
    QTest::newRow("theirs a copy of mine") << 2000 << 0 << 2 << "copy of mine";
    QTest::newRow("theirs a copy of mine and more") << 1500 << 700 << 1 << "copy of mine";
}

// A merge of two tables gives, key by key, the two line merges, whatever
// shape the tables are in; a copy taken before keeps its value.
void tst_LineMetrics::mergeShapes()
{
    QFETCH(int, mine);
    QFETCH(int, theirs);
    QFETCH(int, order);
    QFETCH(QString, sharing);

    // Two metrics on some lines, integers and doubles mixed, keys built
    // afresh so that equal texts do not share their data.
    const auto lineAt = [](int i, int salt) {
        const int n = (i * 7919 + salt * 31) % 9973;
        LineMetrics m;
        m.setMetric(QString::fromLatin1("m"),
                    n % 3 ? u(quint64(n)) : SampleValue(double(n) + 0.5));
        if (n % 5 == 0)
            m.setMetric(QString::fromLatin1(n % 2 ? "a" : "z"), u(1));
        const char *const files[] = {"b.c", "B.c", "a.c", "a.cc"};
        return std::make_pair(FileLine(QString::fromLatin1(files[n % 4]), n / 4), m);
    };
    const auto build = [&](int count, int salt) {
        QVector<std::pair<FileLine, LineMetrics>> lines;
        for (int i = 0; i < count; ++i)
            lines.append(lineAt(order == 2 ? (i * 37) % count : i, salt));
        if (order != 2) {
            std::stable_sort(lines.begin(), lines.end(),
                             [](const auto &x, const auto &y) { return x.first < y.first; });
        }
        if (order == 1)
            std::reverse(lines.begin(), lines.end());
        SampleLineMetrics table;
        for (const auto &line : lines)
            table.mergeMetrics(line.first, line.second);
        return table;
    };
    SampleLineMetrics a = build(mine, 1);
    SampleLineMetrics b = build(theirs, 2);
    if (sharing == QLatin1String("copy of mine")) {
        SampleLineMetrics copy = a;
        copy.merge(b);
        b = copy;
    }
    const SampleLineMetrics before = a;
    const QString aText = a.toString();
    const QString bText = b.toString();
    const QString expected = mergedPlainly({&a, &b});
    if (sharing == QLatin1String("none")) {
        // Nothing else holds the arrays.
        a = build(mine, 1);
    }
    a.merge(b);
    QCOMPARE(a.toString(), expected);
    QCOMPARE(before.toString(), aText);
    QCOMPARE(b.toString(), bText);
    const auto probe = lineAt(0, 2);
    QCOMPARE(a.hasLineMetricsAt(probe.first), theirs > 0 || before.hasLineMetricsAt(probe.first));
}

void tst_LineMetrics::pendingMeets_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("minePending");
    QTest::addColumn<int>("theirsPending");

    // Lines added out of order wait aside until 64 of them have come; here
    // both tables hold some aside, on keys the other holds aside or in
    // order, so that every pairing of the two kinds of line meets.
    QTest::newRow("both aside") << 400 << 60 << 60;
    QTest::newRow("mine aside") << 400 << 60 << 0;
    QTest::newRow("theirs aside") << 400 << 0 << 60;
    QTest::newRow("few in order") << 40 << 60 << 50;
    QTest::newRow("none aside") << 400 << 0 << 0;
}

// A merge walks each table's lines in order and those held aside, and
// gives the plain merge of both, key by key, whichever kind meets which.
void tst_LineMetrics::pendingMeets()
{
    QFETCH(int, lines);
    QFETCH(int, minePending);
    QFETCH(int, theirsPending);

    const auto build = [lines](int salt, int pending) {
        SampleLineMetrics table;
        // Every other line in order, one past all the others last...
        for (int line = salt % 2; line < lines; line += 2)
            table.mergeMetrics(FileLine(QString::fromLatin1("f.c"), line), valuesAt(line, salt));
        table.mergeMetrics(FileLine(QString::fromLatin1("f.c"), 100000), valuesAt(1, salt));
        // ...then lines between them, backwards, on both parities of line
        // so that some are keys the other table holds.
        for (int i = 0; i < pending; ++i) {
            const int line = lines - 1 - (i * 3 + salt) % lines;
            table.mergeMetrics(FileLine(QString::fromLatin1(i % 5 ? "f.c" : "e.c"), line),
                               valuesAt(line + i, salt));
        }
        return table;
    };
    for (bool mineFirst : {true, false}) {
        SampleLineMetrics a = build(1, minePending);
        SampleLineMetrics b = build(2, theirsPending);
        if (!mineFirst)
            std::swap(a, b);
        const QString expected = mergedPlainly({&a, &b});
        const QString bText = b.toString();
        a.merge(b);
        QCOMPARE(a.toString(), expected);
        QCOMPARE(b.toString(), bText);
        // Look-ups find what the walk placed, and new lines still go in.
        QVERIFY(a.hasLineMetricsAt(FileLine(QString::fromLatin1("f.c"), 100000)));
        QVERIFY(!a.hasLineMetricsAt(FileLine(QString::fromLatin1("f.c"), 99999)));
        a.setMetric(FileLine(QString::fromLatin1("f.c"), 99999), "m", u(7));
        QCOMPARE(a.metric(FileLine(QString::fromLatin1("f.c"), 99999), "m").value().toFullString(),
                 QStringLiteral("7"));
    }
}

void tst_LineMetrics::runningTotal_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("scattered");

    // The total grows past its room many times, by small parts (looked up
    // key by key) and by parts as large as itself (walked).
    QTest::newRow("small parts") << 40 << 12 << true;
    QTest::newRow("large parts in order") << 8 << 700 << false;
    QTest::newRow("large parts scattered") << 8 << 700 << true;
    QTest::newRow("growing parts") << 12 << -1 << true;
}

// A total that parts are merged into one after another holds, after each
// merge, the plain merge of all parts so far; a copy of the total taken
// before a merge keeps what it held.
void tst_LineMetrics::runningTotal()
{
    QFETCH(int, parts);
    QFETCH(int, size);
    QFETCH(bool, scattered);

    SampleLineMetrics total;
    QVector<SampleLineMetrics> merged;
    QVector<QString> before;
    for (int p = 0; p < parts; ++p) {
        const int count = size > 0 ? size : 16 << (p % 7);
        SampleLineMetrics part;
        for (int i = 0; i < count; ++i) {
            const int n = scattered ? (i * 7919 + p * 104729) % 5003 : i * (p + 1);
            part.mergeMetrics(FileLine(QString::fromLatin1(n % 3 ? "x.c" : "X.c"), n / 3),
                              valuesAt(n, p));
        }
        merged.append(part);
        const SampleLineMetrics copy = total;
        before.append(copy.toString());
        total.merge(part);
        QVector<const SampleLineMetrics *> all;
        for (const SampleLineMetrics &m : qAsConst(merged))
            all.append(&m);
        QCOMPARE(total.toString(), mergedPlainly(all));
        QCOMPARE(copy.toString(), before.last());
    }
}

// Tables of millions of lines grow their blocks many times over, are
// copied when shared and take a large merge: every line keeps its value
// through all of it.
void tst_LineMetrics::blockTables()
{
    const int n = 2000000;
    const QString file = QString::fromLatin1("f.c");
    SampleLineMetrics a;
    for (int i = 0; i < n; ++i)
        a.setMetric(FileLine(file, 2 * i), "m", u(quint64(i)));
    SampleLineMetrics b;
    for (int i = 0; i < n / 4; ++i) {
        if (i % 1000 == 0)
            b.setMetric(FileLine(file, 2 * i), "m", u(5));
        b.setMetric(FileLine(file, 2 * i + 1), "m", u(1));
    }
    SampleLineMetrics merged = a;
    merged.merge(b);
    for (int i = 0; i < n; i += (i < 4000 ? 1 : 997)) {
        const FileLine even(file, 2 * i);
        const FileLine odd(file, 2 * i + 1);
        QCOMPARE(a.metric(even, "m").value().to_uint64_t(), quint64(i));
        QVERIFY(!a.hasLineMetricsAt(odd));
        QCOMPARE(merged.metric(even, "m").value().to_uint64_t(),
                 quint64(i) + (i % 1000 == 0 && i < n / 4 ? 5 : 0));
        QCOMPARE(merged.hasLineMetricsAt(odd), i < n / 4);
        if (i < n / 4)
            QCOMPARE(merged.metric(odd, "m").value().to_uint64_t(), quint64(1));
    }
    QCOMPARE(merged.metric(FileLine(file, 2 * (n - 1)), "m").value().to_uint64_t(),
             quint64(n - 1));
    QVERIFY(!merged.hasLineMetricsAt(FileLine(file, 2 * n)));
    // The merged table still takes lines at its end and between its lines.
    merged.setMetric(FileLine(file, 2 * n), "m", u(9));
    merged.setMetric(FileLine(file, 2 * n - 1), "m", u(8));
    QCOMPARE(merged.metric(FileLine(file, 2 * n), "m").value().to_uint64_t(), quint64(9));
    QCOMPARE(merged.metric(FileLine(file, 2 * n - 1), "m").value().to_uint64_t(), quint64(8));
    QVERIFY(!a.hasLineMetricsAt(FileLine(file, 2 * n)));
}

void tst_LineMetrics::manyWalks_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("shape"); // 0 scattered, 1 descending, 2 new keys only
    QTest::addColumn<bool>("copies");

    // Each part is large enough to be walked, and each walk adds lines the
    // total lacks, so that the total's lines lie in many batches and are
    // put back into key order now and then.
    QTest::newRow("scattered") << 24 << 300 << 0 << false;
    QTest::newRow("scattered, copies kept") << 24 << 300 << 0 << true;
    QTest::newRow("descending") << 20 << 250 << 1 << false;
    QTest::newRow("new keys only") << 20 << 200 << 2 << false;
    QTest::newRow("new keys only, copies kept") << 20 << 200 << 2 << true;
}

// After every one of many walked merges the total is the plain merge of all
// parts so far, every key is found with its value, and a copy taken before
// the merge keeps what it held.
void tst_LineMetrics::manyWalks()
{
    QFETCH(int, parts);
    QFETCH(int, size);
    QFETCH(int, shape);
    QFETCH(bool, copies);

    SampleLineMetrics total;
    QVector<SampleLineMetrics> merged;
    QVector<SampleLineMetrics> kept;
    QVector<QString> keptText;
    for (int p = 0; p < parts; ++p) {
        SampleLineMetrics part;
        for (int i = 0; i < size; ++i) {
            const int j = shape == 1 ? size - 1 - i : (i * 37 + p * 11) % size;
            const int n = shape == 2 ? j * parts + p : (j * 7919 + p * 104729) % (size * 8);
            part.mergeMetrics(FileLine(QString::fromLatin1(n % 3 ? "x.c" : "X.c"), n / 3),
                              valuesAt(n, p));
        }
        merged.append(part);
        if (copies) {
            kept.append(total);
            keptText.append(total.toString());
        }
        total.merge(part);

        QVector<const SampleLineMetrics *> all;
        for (const SampleLineMetrics &m : qAsConst(merged))
            all.append(&m);
        const QString expected = mergedPlainly(all);
        QCOMPARE(total.toString(), expected);
        // Look-ups by key agree with the walk in key order.
        QXmlStreamReader reader(expected);
        reader.readNextStartElement();
        while (reader.readNextStartElement()) {
            const FileLine key(reader.attributes().value("file").toString(),
                               reader.attributes().value("line").toInt());
            LineMetrics m;
            m.readXml(reader, nullptr);
            QVERIFY(total.hasLineMetricsAt(key));
            QCOMPARE(total.lineMetricsAt(key).toString(), m.toString());
        }
        QVERIFY(!total.hasLineMetricsAt(FileLine(QString::fromLatin1("x.c"), -1)));
    }
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(kept[i].toString(), keptText[i]);
    // Lines still go in at the end and between the others.
    total.setMetric(FileLine(QString::fromLatin1("x.c"), 1 << 30), "m", u(3));
    total.setMetric(FileLine(QString::fromLatin1("X.c"), -5), "m", u(4));
    QCOMPARE(total.metric(FileLine(QString::fromLatin1("x.c"), 1 << 30), "m").value().to_uint64_t(),
             quint64(3));
    QCOMPARE(total.metric(FileLine(QString::fromLatin1("X.c"), -5), "m").value().to_uint64_t(),
             quint64(4));
}

// Blocks of large tables are kept when freed and taken again by the next
// large table: lines built in reused memory hold their own values, and a
// table still in use is never handed out.
void tst_LineMetrics::reusedBlocks()
{
    const QString file = QString::fromLatin1("f.c");
    const auto build = [&](int count, int step, quint64 value) {
        SampleLineMetrics table;
        for (int i = 0; i < count; ++i)
            table.setMetric(FileLine(file, i * step), "m", u(value + quint64(i)));
        return table;
    };
    const SampleLineMetrics held = build(150000, 2, 0);
    for (int round = 0; round < 4; ++round) {
        const int count = 100000 + round * 40000;
        SampleLineMetrics total = build(count, 2, 1000);
        {
            // Freed before the merge below: its block is there to take.
            SampleLineMetrics dropped = build(count + 20000, 3, 7);
            QVERIFY(dropped.hasLineMetricsAt(FileLine(file, 3)));
        }
        SampleLineMetrics copy = total;
        copy.merge(build(count, 3, 5));
        for (int line = 0; line < count * 3; line += (line < 3000 ? 1 : 1009)) {
            const bool even = line % 2 == 0 && line / 2 < count;
            const bool third = line % 3 == 0;
            QCOMPARE(copy.hasLineMetricsAt(FileLine(file, line)), even || third);
            if (even || third) {
                const quint64 sum = (even ? 1000 + quint64(line / 2) : 0)
                                    + (third ? 5 + quint64(line / 3) : 0);
                QCOMPARE(copy.metric(FileLine(file, line), "m").value().to_uint64_t(), sum);
            }
            QCOMPARE(total.hasLineMetricsAt(FileLine(file, line)), even);
        }
    }
    for (int i = 0; i < 150000; i += 997)
        QCOMPARE(held.metric(FileLine(file, 2 * i), "m").value().to_uint64_t(), quint64(i));
}

QTEST_APPLESS_MAIN(tst_LineMetrics)
#include "tst_linemetrics.moc"
