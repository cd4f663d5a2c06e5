/*
 * Checks how a report definition names, stores, sorts and merges its metrics, summary entries and
 * subsections, and how it becomes the flat list of values that a report holds. A definition is
 * filled through its setters or createFromMetrics, may then take generated subsections through
 * appendSubsection, and is read back by getters or handed to createMetricValues. The common thread
 * is the dotted id: it gets its prefix from the configuration, and no id may sit at or below
 * another, because a value in the report data cannot also hold values. The tests of the built-in
 * metrics pin counts, positions and versions, which the value list relies on. Each test builds the
 * objects it needs, so none depends on another having run.
 */
#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/model/reportdefinition.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QtTest>

#include <limits>
#include <memory>

using namespace gauge;
using MetricDef = ReportDefinition::MetricDef;

namespace {

// The version defaults to 0, which marks a metric as not built in: jsonId puts the prefix before
// such an id and leaves those with a version bare.
MetricDef metric(const QString &id, int version = 0)
{
    MetricDef result;
    result.id = id;
    result.version = DefaultMetricVersion::Enum(version);
    return result;
}

// Keeps order and duplicates, and the tests use both: clashes are answered in stored order, and
// one test adds the same id twice.
QList<MetricDef> metrics(const QStringList &ids)
{
    QList<MetricDef> list;
    for (const QString &id : ids)
        list.append(metric(id));
    return list;
}

// Every entry points at metric "m", which need not exist in the definition for these tests.
ReportDefinition::SummaryEntryDef summaryEntry(const QString &id, int order)
{
    ReportDefinition::SummaryEntryDef entry;
    entry.id = id;
    entry.reportMetric = QStringLiteral("m");
    entry.order = order;
    return entry;
}

} // namespace

class TestReportDefinition : public QObject
{
    Q_OBJECT

private slots:
    void jsonIds();
    void builtInMetricKeepsBareId();
    void reservedIds_data();
    void reservedIds();
    void clashingIds_data();
    void clashingIds();
    void idOfAMillionParts();
    void emptyPartsOfStoredIds();
    void missingMetricIsDefault();
    void missingSubsectionIsDefault();
    void summaryOrderIsStable();
    void subsectionsAndEntriesSorted();
    void mergeMetric();
    void mergeSubsection();
    void maxBarValue_data();
    void maxBarValue();
    void listDefinitionFiles();
    void createFromMetrics();
    void appendSubsectionChecksNoIds();
    void appendSubsectionKeepsValuesApart_data();
    void appendSubsectionKeepsValuesApart();

    void internalMetrics();
    void requiredApplicationDetails();
    void optionalApplicationDetails();
    void flagsHaveNoNameOrUnits();
    void implicitMetrics_data();
    void implicitMetrics();
    void idsEndingInPlain();
    void installLayout();

    void valueSetOfDefinition();
    void valueSetUsesJsonIds();
};

void TestReportDefinition::jsonIds()
{
    const ReportDefinition::Config config;
    QCOMPARE(metric(QStringLiteral("rate")).jsonId(config), QStringLiteral("custom.report.metric.rate"));
    // A subsection can have several advice strings, so its suffix carries a number. A summary
    // entry has one and its suffix has none.
    QCOMPARE(ReportDefinition::SubsectionDef::adviceJsonValue(config, QStringLiteral("io"), 2),
             QStringLiteral("custom.report.subsection.io.advice2"));
    QCOMPARE(ReportDefinition::SummaryEntryDef::adviceJsonValue(config, QStringLiteral("e")),
             QStringLiteral("custom.report.summary.e.advice"));
    // This configuration drops the prefix but keeps the advice suffix, so "io" with number 2
    // becomes "io.advice2".
    const auto bare = ReportDefinition::Config::withoutPrefixesOrReservedIds();
    QCOMPARE(metric(QStringLiteral("rate")).jsonId(bare), QStringLiteral("rate"));
    QCOMPARE(ReportDefinition::SubsectionDef::adviceJsonValue(bare, QStringLiteral("io"), 2),
             QStringLiteral("io.advice2"));
    ReportDefinition::SummaryEntryDef entry = summaryEntry(QStringLiteral("e"), 0);
    // The path is built from the metric the entry refers to, not from the entry's own id "e".
    QCOMPARE(entry.metricJsonId(config), QStringLiteral("custom.report.metric.m"));
}

// The version decides, not the spelling of the id: the same id stays bare with version 3 and gets
// the prefix with version 0.
void TestReportDefinition::builtInMetricKeepsBareId()
{
    const ReportDefinition::Config config;
    QCOMPARE(metric(QStringLiteral("cpu.memPercent"), 3).jsonId(config), QStringLiteral("cpu.memPercent"));
    QCOMPARE(metric(QStringLiteral("cpu.memPercent")).jsonId(config),
             QStringLiteral("custom.report.metric.cpu.memPercent"));
}

void TestReportDefinition::reservedIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("zorvane") << "zorvane.x" << true;
    QTest::newRow("com.zorvane") << "com.zorvane.x" << true;
    QTest::newRow("com.quarn.strix") << "com.quarn.strix.x" << true;
    QTest::newRow("com.tavrel.strix") << "com.tavrel.strix.perf_event" << true;
    // The reserved text has to stand at the very start of the id; here an "x" comes before it.
    QTest::newRow("only prefixes") << "xzorvane.y" << false;
    QTest::newRow("case") << "Zorvane.x" << false;
}

void TestReportDefinition::reservedIds()
{
    QFETCH(QString, id);
    QFETCH(bool, reserved);
    QCOMPARE(ReportDefinition::Config().isReserved(id), reserved);
    // This must hold for the reserved rows too, since this configuration reserves nothing.
    QVERIFY(!ReportDefinition::Config::withoutPrefixesOrReservedIds().isReserved(id));
}

// Two ids clash when they are equal or when all parts of one are the leading parts of the other,
// whichever of them is stored. The expected value is the stored id that clashes, or empty for
// none.
void TestReportDefinition::clashingIds_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("clash");
    QTest::newRow("equal") << QStringList{"x", "a.b"} << "a.b" << "a.b";
    QTest::newRow("stored is longer") << QStringList{"a.b.c"} << "a.b" << "a.b.c";
    QTest::newRow("stored is shorter") << QStringList{"a.b"} << "a.b.c" << "a.b";
    // As text "a.bc" starts with "a.b", but the second parts "bc" and "b" differ, so both values
    // can exist side by side.
    QTest::newRow("not a dotted prefix") << QStringList{"a.bc"} << "a.b" << "";
    // Both stored ids clash with "a.b". The first stored one is the answer, not the nearest or the
    // shortest; the next row swaps them.
    QTest::newRow("first in stored order") << QStringList{"a.b.c", "a"} << "a.b" << "a.b.c";
    QTest::newRow("shorter stored first") << QStringList{"a", "a.b.c"} << "a.b" << "a";
    QTest::newRow("none") << QStringList{"b", "c.d"} << "a" << "";
    QTest::newRow("empty list") << QStringList{} << "a" << "";
    // Ids of many parts take the same answers.
    QString longId = QStringLiteral("p");
    // Builds p.p0.p1 up to p99, which makes 101 parts.
    for (int i = 0; i < 100; ++i)
        longId += QStringLiteral(".p%1").arg(i);
    // Cuts before ".p80", leaving the 81 parts from p to p79. Cutting at the dot keeps the result
    // a true dotted prefix of the long id.
    const QString part80 = longId.left(longId.indexOf(QLatin1String(".p80")));
    const QString part90 = longId.left(longId.indexOf(QLatin1String(".p90")));
    QTest::newRow("long stored, shorter id") << QStringList{"q", longId} << part80 << longId;
    QTest::newRow("long id, shorter stored") << QStringList{part80} << longId << part80;
    QTest::newRow("long id, long stored prefix") << QStringList{"q", part90} << longId << part90;
    QTest::newRow("long id, longer stored") << QStringList{longId + ".z"} << longId << QString(longId + ".z");
    // The first 91 parts agree and the next differ, "x" against "p90", so neither lies below the
    // other.
    QTest::newRow("long ids that part") << QStringList{part90 + ".x"} << longId << "";
    // The stored id ends in "p89x" where the long id has the part "p89". The shared text stops
    // inside a part and is no clash.
    QTest::newRow("long id, text prefix only") << QStringList{part90 + "x"} << longId << "";
}

void TestReportDefinition::clashingIds()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, id);
    ReportDefinition definition;
    definition.setMetricDefinitionList(metrics(stored));
    QString error;
    QTEST(definition.getClashingMetricId(id, &error), "clash");
    // A clash is an answer, not an error. The message is kept for ids that are malformed.
    QVERIFY(error.isEmpty());
    // Passing no message string must not change the answer for well-formed ids.
    QTEST(definition.getClashingMetricId(id, nullptr), "clash");
}

// An id this deep would exhaust the stack if the lookup recursed once per part.
void TestReportDefinition::idOfAMillionParts()
{
    // A million times "a." and a final "b" make 1,000,001 parts.
    const QString huge = QString(QStringLiteral("a.")).repeated(1000000) + QLatin1Char('b');
    ReportDefinition definition;
    definition.setMetricDefinitionList(metrics({huge, QStringLiteral("a.a.c")}));
    QString error;
    // "a.a" leads both stored ids, and the huge one is stored first.
    QCOMPARE(definition.getClashingMetricId(QStringLiteral("a.a"), &error), huge);
    // This lies one part below the huge id. The other stored id, "a.a.c", parts from it at the
    // third part.
    QCOMPARE(definition.getClashingMetricId(huge + QStringLiteral(".c"), &error), huge);
    // "b" matches only the last part of the huge id, and a clash needs the leading ones.
    QVERIFY(definition.getClashingMetricId(QStringLiteral("b"), &error).isEmpty());
    QVERIFY(error.isEmpty());
}

void TestReportDefinition::emptyPartsOfStoredIds()
{
    ReportDefinition definition;
    QString error;
    // An empty result alone does not mean that the id is free: here it comes with a message. A
    // caller passing a message string has to look at both.
    QVERIFY(definition.getClashingMetricId(QStringLiteral("a..b"), &error).isEmpty());
    QCOMPARE(error, QStringLiteral("a..b contains empty parts."));
    // Without a message string empty parts compare as any other.
    definition.setMetricDefinitionList(metrics({QStringLiteral("x"), QStringLiteral("a.")}));
    // Split at the dots, "a." is "a" and an empty part, which are the first two parts of "a..b",
    // so the stored id leads the one asked for.
    QCOMPARE(definition.getClashingMetricId(QStringLiteral("a..b"), nullptr), QStringLiteral("a."));
    // Cleared so that the text checked below can only come from the next call.
    error.clear();
    // The id asked for is well formed. The message is about the stored "a.", reached after "x" did
    // not clash.
    QVERIFY(definition.getClashingMetricId(QStringLiteral("y"), &error).isEmpty());
    QCOMPARE(error, QStringLiteral("a. contains empty parts."));
    // A clash with a metric stored before the one with empty parts answers.
    error.clear();
    QCOMPARE(definition.getClashingMetricId(QStringLiteral("x"), &error), QStringLiteral("x"));
    QVERIFY(error.isEmpty());
}

// An unknown id gives a default metric, not an error or a null. Its type is a usable Double, so an
// empty id is what tells a caller that nothing was found.
void TestReportDefinition::missingMetricIsDefault()
{
    const MetricDef none = ReportDefinition().getMetric(QStringLiteral("nothing"));
    QCOMPARE(int(none.type), int(PMetricType::Double));
    QCOMPARE(int(none.version), 0);
    QVERIFY(!none.colour.isValid());
    QVERIFY(none.id.isEmpty() && none.displayName.isEmpty() && none.units.isEmpty());
    QCOMPARE(int(none.sampleValue), int(ReportDefinition::SampleValueUnset));
}

void TestReportDefinition::missingSubsectionIsDefault()
{
    const ReportDefinition::SubsectionDef none = ReportDefinition().getSubsection(QStringLiteral("x"));
    QVERIFY(none.id.isEmpty());
    // The default is one advice string, not none, so a subsection that should have no advice must
    // set 0 itself.
    QCOMPARE(none.maxAdviceStrings, 1);
    QCOMPARE(none.order, 0);
    QVERIFY(!none.colour.isValid());
}

// Entries come back sorted by order, with -1 before 0. The two entries of order 5 must keep the
// sequence in which they were set, which a sort that is not stable could swap.
void TestReportDefinition::summaryOrderIsStable()
{
    ReportDefinition definition;
    ReportDefinition::SummaryDef summary;
    summary.entries = {summaryEntry(QStringLiteral("five"), 5), summaryEntry(QStringLiteral("none"), 0),
                       summaryEntry(QStringLiteral("five again"), 5), summaryEntry(QStringLiteral("first"), -1)};
    definition.setSummaryDefinition(summary);
    QStringList ids;
    for (const auto &entry : definition.getSummaryDefinition().entries)
        ids << entry.id;
    QCOMPARE(ids, (QStringList{"first", "none", "five", "five again"}));
}

void TestReportDefinition::subsectionsAndEntriesSorted()
{
    ReportDefinition::SubsectionDef later;
    later.id = QStringLiteral("later");
    later.order = 2;
    ReportDefinition::SubsectionDef earlier;
    earlier.id = QStringLiteral("earlier");
    earlier.order = 1;
    // Added out of order on purpose: the stored sequence 30, 10, 20 differs from the sorted one,
    // so the checks below can tell them apart.
    for (int order : {30, 10, 20}) {
        ReportDefinition::SubsectionEntryDef entry;
        entry.reportMetric = QString::number(order);
        entry.order = order;
        earlier.entries.append(entry);
    }
    ReportDefinition definition;
    definition.setSubsectionList({later, earlier});
    // The list getter sorts on both levels, the subsections and the entries within each. Looking
    // up one subsection by id does not sort its entries.
    const auto list = definition.getSubsectionList();
    QCOMPARE(list.first().id, QStringLiteral("earlier"));
    QCOMPARE(list.first().entries.at(0).reportMetric, QStringLiteral("10"));
    QCOMPARE(list.first().entries.at(2).reportMetric, QStringLiteral("30"));
    // The stored order stays.
    QCOMPARE(definition.getSubsection(QStringLiteral("earlier")).entries.at(0).reportMetric,
             QStringLiteral("30"));
}

// Merging mostly fills gaps: what the first definition has set stays, and what it lacks is taken
// from the later one. Units behave differently, as the later "ms" replaces "s".
void TestReportDefinition::mergeMetric()
{
    MetricDef first = metric(QStringLiteral("m"), 2);
    first.displayName = QStringLiteral("First");
    first.tooltip = QStringLiteral("tip");
    first.units = QStringLiteral("s");
    first.type = PMetricType::Integer;
    MetricDef later = metric(QStringLiteral("m"));
    later.units = QStringLiteral("ms");
    later.tooltip = QStringLiteral("other");
    later.type = PMetricType::String;
    // The first metric has neither a colour nor a sample value, so these two are taken over.
    later.colour = Qt::red;
    later.sampleValue = ReportDefinition::SampleValueMax;
    QVERIFY(first.merge(later));
    QCOMPARE(first.displayName, QStringLiteral("First"));
    QCOMPARE(first.units, QStringLiteral("ms"));
    QCOMPARE(first.tooltip, QStringLiteral("tip"));
    // Double is the default type, so the first metric's Integer is a choice that the later String
    // must not undo.
    QCOMPARE(int(first.type), int(PMetricType::Integer));
    QCOMPARE(int(first.version), 2);
    QCOMPARE(first.colour, QColor(Qt::red));
    QCOMPARE(int(first.sampleValue), int(ReportDefinition::SampleValueMax));
    // Metrics with different ids are not merged, and the false result tells the caller so.
    QVERIFY(!first.merge(metric(QStringLiteral("other"))));
}

// Set fields of the first subsection stay, while the entries of both are joined: one and one make
// two.
void TestReportDefinition::mergeSubsection()
{
    ReportDefinition::SubsectionDef first;
    first.id = QStringLiteral("s");
    first.heading = QStringLiteral("Heading");
    first.errorMetric = QStringLiteral("err");
    first.maxAdviceStrings = 2;
    first.order = 5;
    first.entries.append(ReportDefinition::SubsectionEntryDef());
    ReportDefinition::SubsectionDef later;
    later.id = QStringLiteral("s");
    later.maxAdviceStrings = 1;
    later.errorMetric = QStringLiteral("other");
    later.entries.append(ReportDefinition::SubsectionEntryDef());
    QVERIFY(first.merge(later));
    // The later subsection asks for 1 string, which must not lower the 2 already allowed.
    QCOMPARE(first.maxAdviceStrings, 2);
    QCOMPARE(first.heading, QStringLiteral("Heading"));
    QCOMPARE(first.errorMetric, QStringLiteral("err"));
    QCOMPARE(first.order, 5);
    QCOMPARE(first.entries.size(), 2);
    later.id = QStringLiteral("t");
    QVERIFY(!first.merge(later));
}

// Only a finite number counts as a maximum. Zero is one, so the check cannot be a plain test for a
// non-zero value.
void TestReportDefinition::maxBarValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("has");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << false;
    QTest::newRow("0") << 0.0 << true;
}

void TestReportDefinition::maxBarValue()
{
    ReportDefinition::SubsectionEntryDef entry;
    // A new entry has no maximum until one is set, so its default has to be a value that is not
    // finite.
    QVERIFY(!entry.hasMaxBarValue());
    QFETCH(double, value);
    entry.maxBarValue = value;
    QTEST(entry.hasMaxBarValue(), "has");
}

void TestReportDefinition::listDefinitionFiles()
{
    // createFromMetrics returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<ReportDefinition> definition(
        ReportDefinition::createFromMetrics({}, QStringLiteral("Main"), QUrl::fromLocalFile("/r/main.xml")));
    definition->appendSubsection({}, ReportDefinition::SubsectionDef(), QStringLiteral("b"));
    definition->appendSubsection({}, ReportDefinition::SubsectionDef(), QStringLiteral("a"));
    // The main definition leads and the appended names follow sorted, "a" before "b" although "b"
    // was added first. The argument is the indent in spaces, and a missing URL leaves the brackets
    // empty.
    QCOMPARE(definition->listDefinitionFiles(2),
             QStringLiteral("  Main (file:///r/main.xml)\n  a ()\n  b ()\n"));
}

void TestReportDefinition::createFromMetrics()
{
    std::unique_ptr<ReportDefinition> definition(ReportDefinition::createFromMetrics(
        metrics({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("N"), QUrl()));
    QCOMPARE(definition->reportName(), QStringLiteral("N"));
    // Such a definition uses bare ids and checks no reserved ones, so its metrics appear in the
    // report under exactly the ids given.
    QVERIFY(!definition->config().checkReservedIds);
    QVERIFY(definition->config().metricPrefix.isEmpty());
    QCOMPARE(definition->metricIds(), (QSet<QString>{"a", "b"}));
    QCOMPARE(definition->getMetric(QStringLiteral("b")).id, QStringLiteral("b"));
    QVERIFY(definition->getSubsectionList().isEmpty());
    QCOMPARE(definition->listDefinitionFiles(0), QStringLiteral("N ()\n"));
}

void TestReportDefinition::appendSubsectionChecksNoIds()
{
    ReportDefinition definition;
    ReportDefinition::SubsectionDef subsection;
    // The default configuration reserves ids that start like this, yet appending must accept it,
    // as it must the same metric id given twice.
    subsection.id = QStringLiteral("zorvane.s");
    QString error = QStringLiteral("untouched");
    QVERIFY(definition.appendSubsection(metrics({QStringLiteral("a"), QStringLiteral("a")}),
                                        subsection, QStringLiteral("gen"), &error));
    // A successful call leaves the caller's message string as it was, so the returned bool, not
    // the string, tells success.
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(definition.getMetricDefinitionList().size(), 2);
    QCOMPARE(definition.getSubsectionList().size(), 1);
    // Appended metrics are stored like any others and take part in later clash lookups.
    QCOMPARE(definition.getClashingMetricId(QStringLiteral("a.b"), nullptr), QStringLiteral("a"));
}

void TestReportDefinition::appendSubsectionKeepsValuesApart_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("message");

    // The two-argument arg() fills both %1 and both %2 in one pass. The id that would hide the
    // other comes first, whether it was stored or is being added.
    const QString hides = QStringLiteral(
        "The value of metric \"%1\" at \"%1\" would hide the value of metric \"%2\" "
        "at \"%2\" in the report data: a value cannot also hold other values");
    // "m2" starts with "m" only as text, so the two keep separate paths.
    QTest::newRow("apart") << QStringList {"m"} << QStringList {"n", "m2"} << QString();
    QTest::newRow("below a stored metric")
        << QStringList {"m"} << QStringList {"n", "m.rate"}
        << hides.arg(QStringLiteral("m"), QStringLiteral("m.rate"));
    QTest::newRow("above a stored metric") << QStringList {"a.b"} << QStringList {"a"}
                                           << hides.arg(QStringLiteral("a"), QStringLiteral("a.b"));
    // Nothing is stored here. The clash is with the built-in "version", which belongs to every
    // report without being listed in the definition.
    QTest::newRow("below a built-in metric")
        << QStringList() << QStringList {"version.rate"}
        << hides.arg(QStringLiteral("version"), QStringLiteral("version.rate"));
    // No metric is added, but the subsection "s" brings one advice string of its own, whose path
    // equals the stored metric's id.
    QTest::newRow("on the section's advice")
        << QStringList {"s.advice1"} << QStringList()
        << QStringLiteral("The values of metric \"s.advice1\" and advice 1 of subsection \"s\" "
                          "would both be at "
                          "\"s.advice1\" in the report data; one of them would be lost");
}

// The generated section is taken only when each of its values keeps a path
// of its own in the report data; a refused one changes nothing.
void TestReportDefinition::appendSubsectionKeepsValuesApart()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, added);
    QFETCH(QString, message);
    std::unique_ptr<ReportDefinition> definition(
        ReportDefinition::createFromMetrics(metrics(stored), QStringLiteral("Main"), QUrl()));
    ReportDefinition::SubsectionDef subsection;
    // Advice strings are left at the default of one, which puts a value at "s.advice1".
    subsection.id = QStringLiteral("s");
    subsection.heading = QStringLiteral("S");
    for (const QString &id : added) {
        ReportDefinition::SubsectionEntryDef entry;
        entry.reportMetric = id;
        subsection.entries.append(entry);
    }
    QString error;
    const bool appended = definition->appendSubsection(
        metrics(added), subsection, QStringLiteral("--perf-metrics string"), &error);
    QCOMPARE(error, message);
    QCOMPARE(appended, message.isEmpty());
    // Checked after success and refusal alike: the definition must be free of clashes in both
    // cases.
    QCOMPARE(clashingValuePaths(*definition), QString());
    QStringList ids;
    for (const MetricDef &metric : definition->getMetricDefinitionList())
        ids << metric.id;
    // On success the new metrics follow the stored ones in order. On refusal none is added, not
    // even "n", which came before the clashing one and was fine by itself.
    QCOMPARE(ids, appended ? stored + added : stored);
    // The id set and the metric list must stay in step; an id left in the set after a refusal
    // would show here.
    QCOMPARE(definition->metricIds().size(), ids.size());
    QCOMPARE(definition->getSubsectionList().size(), appended ? 1 : 0);
    QCOMPARE(definition->listDefinitionFiles(0),
             appended ? QStringLiteral("Main ()\n--perf-metrics string ()\n")
                      : QStringLiteral("Main ()\n"));
}

void TestReportDefinition::internalMetrics()
{
    const QList<MetricDef> list = DefaultMetrics::getInternalMetrics(DefaultMetrics::getCurrentVersion());
    // The counts are pinned here and in the next two tests. Adding a built-in metric means
    // changing them, and the sum in valueSetOfDefinition too.
    QCOMPARE(list.size(), 17);
    QCOMPARE(list.at(7).id, QStringLiteral("version"));
    QCOMPARE(list.at(7).displayName, QStringLiteral("Version"));
    QCOMPARE(int(list.at(7).type), int(PMetricType::Integer));
    QCOMPARE(list.at(8).id, QStringLiteral("report.name"));
    QCOMPARE(int(list.at(8).version), 3);
    QCOMPARE(list.last().id, QStringLiteral("overview.bound2.subsectionHeading"));
    for (const MetricDef &m : list)
        QVERIFY(m.units.isEmpty());
    QCOMPARE(int(DefaultMetrics::getCurrentVersion()), 9);
    QCOMPARE(DefaultMetrics::Version, QStringLiteral("version"));
}

void TestReportDefinition::requiredApplicationDetails()
{
    const QList<MetricDef> list =
        DefaultMetrics::getRequiredApplicationDetailsMetrics(DefaultMetrics::getCurrentVersion());
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1).id, QLatin1String(DefaultMetrics::NumProcesses));
    QCOMPARE(list.at(1).units, QStringLiteral("processes"));
    QCOMPARE(int(list.at(2).version), 4);
}

void TestReportDefinition::optionalApplicationDetails()
{
    const QList<MetricDef> list =
        DefaultMetrics::getOptionalApplicationDetailsMetrics(DefaultMetrics::getCurrentVersion());
    QCOMPARE(list.size(), 30);
    QCOMPARE(list.first().id, QStringLiteral("applicationDetails.commandLine"));
    QCOMPARE(list.last().id, QStringLiteral("applicationDetails.hasNcclMetrics"));
    QCOMPARE(int(list.last().version), 9);
    QCOMPARE(int(list.at(4).type), int(PMetricType::DoubleWithPrecision));
    QCOMPARE(list.at(4).units, QStringLiteral("GPUs"));
}

// A metric of type Bool is a flag, with no name, units, colour, tooltip or source of its own.
void TestReportDefinition::flagsHaveNoNameOrUnits()
{
    int flags = 0;
    for (const MetricDef &m :
         DefaultMetrics::getOptionalApplicationDetailsMetrics(DefaultMetrics::getCurrentVersion())) {
        if (m.type != PMetricType::Bool)
            continue;
        ++flags;
        QVERIFY2(m.displayName.isEmpty() && m.units.isEmpty(), qPrintable(m.id));
        QVERIFY(!m.colour.isValid() && m.tooltip.isEmpty() && m.source.isEmpty());
    }
    // Without this count the test would also pass if the loop had found no flags.
    QCOMPARE(flags, 10);
}

// Implicit ids are those of the built-in lists, matched whole and by case. An id that merely
// exists as a constant, like overview.cpu.percent, is not one.
void TestReportDefinition::implicitMetrics_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("implicit");
    QTest::newRow("version") << "version" << true;
    QTest::newRow("report.src.values") << "report.src.values" << true;
    QTest::newRow("exeName") << "applicationDetails.exeName" << true;
    QTest::newRow("hasNcclMetrics") << "applicationDetails.hasNcclMetrics" << true;
    QTest::newRow("a constant only") << "overview.cpu.percent" << false;
    QTest::newRow("case") << "Version" << false;
    QTest::newRow("empty") << "" << false;
}

void TestReportDefinition::implicitMetrics()
{
    QFETCH(QString, id);
    QTEST(DefaultMetrics::containsImplicitMetric(id), "implicit");
}

// Membership does not follow the spelling of the id: the set holds
// applicationDetails.profiledRanks, which has no "plain" in it, next to one that ends in it.
void TestReportDefinition::idsEndingInPlain()
{
    const QSet<QString> ids = DefaultMetrics::metricIdsEndingInPlain();
    QCOMPARE(ids.size(), 10);
    QVERIFY(ids.contains(QStringLiteral("applicationDetails.profiledRanks")));
    QVERIFY(ids.contains(QStringLiteral("energy.accTotal.plain")));
}

void TestReportDefinition::installLayout()
{
    // Has to exist and be valid before the path functions are called, because the resources path
    // they are compared with comes from it.
    ZorvaneGlobalsFixture globals;
    QVERIFY(globals.isValid());
    const QString resources = globals.globals()->resourcesPath();
    QVERIFY(DefaultMetrics::reportDefinitionFilePath().startsWith(resources));
    QVERIFY(DefaultMetrics::reportDefinitionFilePath().endsWith(
        QStringLiteral("yardsticks/templates/report-default.xml")));
    // The template directory ends in a slash and the partials directory below does not, which
    // matters to code that adds a file name to either.
    QCOMPARE(DefaultMetrics::reportDefinitionTemplateDir(), resources + QStringLiteral("/yardsticks/templates/"));
    QCOMPARE(DefaultMetrics::reportDefinitionPartialsDir(),
             resources + QStringLiteral("/yardsticks/templates/partial-reports"));
    QCOMPARE(DefaultMetrics::templateName(), QStringLiteral("default"));
    // The macro and the constant spell the same id in two places, and this keeps them from
    // drifting apart.
    QCOMPARE(QString::fromLatin1(ZORVANE_APPLICATION_DETAIL_PROFILED_RANKS), QLatin1String(DefaultMetrics::ProfiledRanks));
    QCOMPARE(QString::fromLatin1(ZORVANE_APPLICATION_DETAIL_TIME), QLatin1String(DefaultMetrics::Time));
}

// The value list has a fixed layout: the definition's metrics, the advice of the summary entries,
// the numbered advice of the subsections, then the built-ins.
void TestReportDefinition::valueSetOfDefinition()
{
    ReportDefinition definition;
    definition.setConfig(ReportDefinition::Config::withoutPrefixesOrReservedIds());
    MetricDef first = metric(QStringLiteral("m1"));
    first.units = QStringLiteral("s");
    first.displayName = QStringLiteral("M1");
    definition.setMetricDefinitionList({first, metric(QStringLiteral("m2"), 3)});
    ReportDefinition::SummaryDef summary;
    summary.entries.append(summaryEntry(QStringLiteral("e"), 0));
    definition.setSummaryDefinition(summary);
    ReportDefinition::SubsectionDef subsection;
    subsection.id = QStringLiteral("s");
    subsection.maxAdviceStrings = 3;
    ReportDefinition::SubsectionDef silent;
    silent.id = QStringLiteral("quiet");
    // A subsection with no advice strings adds nothing, so only the three of "s" appear.
    silent.maxAdviceStrings = 0;
    definition.setSubsectionList({subsection, silent});

    const QList<PMetricDefinition> list = createMetricValues(definition);
    const int builtIns = 17 + 3 + 30;
    // Two metrics, one summary advice and three subsection advices come before 50 built-ins, 56 in
    // all.
    QCOMPARE(list.size(), 2 + 1 + 3 + builtIns);
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << list.at(i).id + QLatin1Char('/') + list.at(i).displayName;
    QCOMPARE(names, (QStringList{"m1/M1", "m2/", "e.advice/Advice", "s.advice1/Advice 1",
                                 "s.advice2/Advice 2", "s.advice3/Advice 3"}));
    QCOMPARE(list.at(0).units, QStringLiteral("s"));
    QCOMPARE(list.at(0).valuePath, QStringLiteral("m1"));
    QCOMPARE(int(list.at(1).version), 3);
    for (int i = 0; i < list.size(); ++i) {
        // Indexes 2 to 5 are the advice strings. Only these are optional; metrics and built-ins
        // are not.
        const bool advice = i >= 2 && i < 6;
        QCOMPARE(list.at(i).optional, advice);
        if (advice) {
            QCOMPARE(int(list.at(i).type), int(PMetricType::String));
            QVERIFY(list.at(i).units.isEmpty());
            QCOMPARE(int(list.at(i).version), 0);
        }
    }
    QCOMPARE(list.at(6).id, QStringLiteral("overview.advice"));
    QCOMPARE(list.last().id, QStringLiteral("applicationDetails.hasNcclMetrics"));
    // An empty definition still yields the built-in values.
    QCOMPARE(createMetricValues(ReportDefinition()).size(), builtIns);
}

// Under the default configuration the prefixed id serves as both the id and the value path, so the
// two cannot disagree.
void TestReportDefinition::valueSetUsesJsonIds()
{
    ReportDefinition definition;
    definition.setMetricDefinitionList({metric(QStringLiteral("rate"))});
    const QList<PMetricDefinition> list = createMetricValues(definition);
    QCOMPARE(list.first().id, QStringLiteral("custom.report.metric.rate"));
    QCOMPARE(list.first().valuePath, QStringLiteral("custom.report.metric.rate"));
    // Built-ins keep their ids under every configuration.
    QCOMPARE(list.at(1).id, QStringLiteral("overview.advice"));
}

// QColor works without a GUI application, so these tests too can run with a QCoreApplication
// alone.
QTEST_GUILESS_MAIN(TestReportDefinition)
#include "tst_reportdefinition.moc"
