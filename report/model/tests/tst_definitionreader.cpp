/*
 * Feeds small XML texts to ReportDefinition and checks either what the resulting definition holds
 * or the exact wording of the refusal. The report and partial helpers wrap fragments in a complete
 * root element, read turns a full report into an owned definition, and partial reports are then
 * appended to that object in place. Row-driven tests take their input from the matching _data
 * slot, while the others build theirs inline. The tests share constants but no definition, so they
 * may run alone or in another order. Two helpers serve the comparisons: one strips the position
 * from a message, the other writes a definition out as text.
 */
#include "report/model/reportdefinition.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace gauge;

namespace {

// The reader looks for the declaration as text, so tests that build a root element by hand must
// include it in double quotes or they fail before their own subject is reached.
const QByteArray Namespace = "http://www.tavrel.com/2016/ZorvaneReports";
// A metric with no type, which the reader takes as Double; the errorMetric rows and
// partialMergesMetric depend on that.
const QByteArray DefaultMetrics = "<reportMetric id=\"m\" displayName=\"M\"/>";
// Refers to metric m, so a test that replaces the metrics but keeps this summary must still
// declare an m, as colours() does.
const QByteArray DefaultSummary = "<entry id=\"e\" reportMetric=\"m\"/>";

QByteArray report(const QByteArray &metrics = DefaultMetrics, const QByteArray &summary = DefaultSummary,
                  const QByteArray &subsections = QByteArray(), const QByteArray &rootAttributes = QByteArray())
{
    return "<report xmlns=\"" + Namespace + "\" name=\"R\"" + rootAttributes + ">\n<reportMetrics>" + metrics
        + "</reportMetrics>\n<summary><heading>H</heading>" + summary + "</summary>\n<subsections>" + subsections
        + "</subsections>\n</report>\n";
}

QByteArray partial(const QByteArray &body, const QByteArray &name = "P")
{
    return "<partialReport xmlns=\"" + Namespace + "\" name=\"" + name + "\">" + body + "</partialReport>";
}

// Its text is repeated in the pattern of unpositioned() and in several expected messages, which
// have to change with it. Most partial reports are given this URL as well, so that their messages
// can be stripped in the same way.
const QUrl DocumentUrl(QStringLiteral("file:///defs/report.xml"));

// Returns null when the document is refused. The unique_ptr takes ownership of the raw pointer,
// and error may itself be null. The default configuration leaves out prefixes and reserved ids, so
// ids written in a row are the paths used in the report data; tests about those two features pass
// Config() instead.
std::unique_ptr<ReportDefinition> read(const QByteArray &xml, QString *error,
                                       const ReportDefinition::Config &config =
                                           ReportDefinition::Config::withoutPrefixesOrReservedIds())
{
    return std::unique_ptr<ReportDefinition>(ReportDefinition::createFromXml(
        xml, DocumentUrl, ReportDefinition::DefaultSchemaFilename, error,
        ReportDefinition::ValidationErrorMode(0), config));
}

// The message without its position, which the rows below do not spell out.
QString unpositioned(const QString &message)
{
    // Anchored at the start, so just the leading position goes. A message without a position comes
    // back unchanged, which is why documents() checks separately that one was there. Both words
    // are needed because an accepted document can still leave a warning.
    static const QRegularExpression position(
        QStringLiteral("^(Error|Warning) in file:///defs/report.xml at line [0-9]+ column [0-9]+: "));
    QString text = message;
    return text.remove(position);
}

// Everything a definition holds, as text to compare.
QString described(const ReportDefinition &definition)
{
    // A field takes part in the before-and-after comparison of refusedPartialLeavesTheDefinition
    // only if it is written here, so a new field that a partial report can change needs adding to
    // these lines.
    QStringList lines {definition.listDefinitionFiles(0), definition.reportLogo(),
                       definition.reportLogoLink()};
    // Passing the strings to arg in one call substitutes them in a single pass, so a percent sign
    // followed by a digit inside a metric's own text is not taken for a placeholder.
    for (const auto &metric : definition.getMetricDefinitionList())
        lines << QStringLiteral("metric %1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(metric.id, metric.displayName, metric.units, metric.tooltip,
                          metric.colour.name(), metric.source, metric.metricRef,
                          metric.breakdownSubsection);
    // Sorting makes the line independent of the order in which the container hands out its values;
    // otherwise two equal definitions could give different text.
    QStringList ids = definition.metricIds().values();
    ids.sort();
    lines << QStringLiteral("ids ") + ids.join(QLatin1Char(','));
    const auto summary = definition.getSummaryDefinition();
    lines << QStringLiteral("summary %1|%2").arg(summary.heading, summary.footer);
    for (const auto &entry : summary.entries)
        lines
            << QStringLiteral("entry %1|%2|%3").arg(entry.id, entry.reportMetric).arg(entry.order);
    // Subsections, like metrics and summary entries, are written in the order the definition lists
    // them, so a change of order alone also shows as a difference.
    for (const auto &subsection : definition.getSubsectionList()) {
        lines << QStringLiteral("subsection %1|%2|%3|%4|%5")
                     .arg(subsection.id, subsection.heading, subsection.colour.name())
                     .arg(subsection.order)
                     .arg(subsection.maxAdviceStrings);
        for (const auto &entry : subsection.entries)
            lines << QStringLiteral("  entry %1|%2").arg(entry.reportMetric, entry.group);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test calls the private slots in turn as tests. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row. A new test
// has to be declared here to be run.
class TestDefinitionReader : public QObject
{
    Q_OBJECT

private slots:
    void documents_data();
    void documents();
    void namespaceNeedsDoubleQuotes();
    void positionedMessage();
    void fullReportContents();
    void colours_data();
    void colours();
    void numbersAndVersions();
    void markupIsKept();
    void sourceDetails();
    void partialMergesMetric();
    void partialRepeatsSummaryEntry();
    void partialOverwritesSubsectionInPlace();
    void partialMergesSubsection();
    void partialOverwritesAllSubsections();
    void partialPutsLogoBack();
    void laterPartialUrlWins();
    void partialReadsOnlyInOrder();
    void refusedPartialLeavesTheDefinition_data();
    void refusedPartialLeavesTheDefinition();
    void partialClashingValuePaths();
    void files();
    void badInput_data();
    void badInput();
    void deepAndLargeMarkup();
};

// The columns combine into four outcomes. True with no message is a clean load, and true with a
// message is a load that left a warning. False with a message is a refusal with that text, and
// false with an empty message is a refusal that has no text once a position is taken off. Messages
// are compared in full, so a changed wording in the reader fails its row.
void TestDefinitionReader::documents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    const QByteArray ns = "xmlns=\"" + Namespace + "\"";
    QTest::newRow("minimal") << report() << true << "";
    QTest::newRow("wrong root") << QByteArray("<x " + ns + " name=\"R\"/>") << false
                                << "Expected 'report' as the root element, got 'x'";
    // Same wrong root as the row above but without a name, and here the missing name is what gets
    // reported: the attribute is checked before the element's own name.
    QTest::newRow("wrong root without name") << QByteArray("<x " + ns + "/>") << false
                                             << "Missing string attribute 'name' for 'x' element";
    // An empty name is refused too, but without the text that a missing one gets.
    QTest::newRow("empty name") << QByteArray("<report " + ns + " name=\"\"/>") << false << "";
    // The sections have a fixed order, so a summary in first place is reported as not being
    // reportMetrics.
    QTest::newRow("no reportMetrics")
        << QByteArray("<report " + ns + " name=\"R\"><summary/></report>") << false
        << "Expected start of 'reportMetrics' element, got 'summary'";
    // report() writes a heading before the given summary text, so the replace takes that one out
    // again. What remains is the entry followed by the second heading, which is not directly
    // followed by an entry and so is not matched.
    QTest::newRow("summary first entry")
        << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\"/><heading>H</heading>").replace("<heading>H</heading><entry", "<entry")
        << false << "Expected start of 'heading' element (from within 'summary'), got 'entry'";
    // The built-in heading is still there, so this is a summary with content but no entry.
    QTest::newRow("no summary entries") << report(DefaultMetrics, "") << false
                                        << "There are no <entry> elements in the <summary> section. A report must contain at least one metric and summary entry";
    QTest::newRow("entry of an unknown metric") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"q\"/>")
                                                << false << "There is no metric with id=\"q\" in this report";
    // Two entries with one id inside a single document; the message says "this file". A repeat
    // across files has its own wording, checked in partialRepeatsSummaryEntry.
    QTest::newRow("entry twice") << report(DefaultMetrics, DefaultSummary + DefaultSummary) << false
                                 << "There is already an entry with id=\"e\" in the <summary> section of this file";
    QTest::newRow("metric twice") << report(DefaultMetrics + DefaultMetrics) << false
                                  << "There is already a metric with id=\"m\" in the <metrics> section of this file";
    // displayName is required because m is new here. A partial report may leave it out for a
    // metric that is already held, as partialMergesMetric does.
    QTest::newRow("new metric without name") << report("<reportMetric id=\"m\"/>") << false
                                             << "Missing string attribute 'displayName' for 'reportMetric' element";
    // Ids are paths with dots between the parts. If a.b holds a value, it cannot also be the
    // parent of c, so a.b and a.b.c exclude each other.
    QTest::newRow("dotted clash") << report(DefaultMetrics + "<reportMetric id=\"a.b\" displayName=\"x\"/>"
                                            "<reportMetric id=\"a.b.c\" displayName=\"y\"/>")
                                  << false << "Partial metric id name collision detected between \"a.b.c\" and \"a.b\".";
    // The counterpart of the clash above: a.bc begins with the characters of a.b but differs in
    // its second part, so whole parts are compared and not plain text prefixes.
    QTest::newRow("no dotted clash") << report(DefaultMetrics + "<reportMetric id=\"a.b\" displayName=\"x\"/>"
                                               "<reportMetric id=\"a.bc\" displayName=\"y\"/>")
                                     << true << "";
    // Splitting a..b at its dots gives a, an empty part and b.
    QTest::newRow("empty parts") << report(DefaultMetrics + "<reportMetric id=\"a..b\" displayName=\"x\"/>") << false
                                 << "a..b contains empty parts.";
    QTest::newRow("units on boolean") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" type=\"boolean\" units=\"x\"/>")
                                      << false << "A 'reportMetric' element of type 'boolean' should not contain a 'units' attribute";
    // The presence of the attribute counts, not its value: empty units on a string metric are
    // refused just as filled ones are on a boolean.
    QTest::newRow("empty units on string") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" type=\"string\" units=\"\"/>")
                                           << false << "A 'reportMetric' element of type 'string' should not contain a 'units' attribute";
    QTest::newRow("units on integer") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" type=\"integer\" units=\"x\"/>")
                                      << true << "";
    QTest::newRow("unknown type") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" type=\"float\"/>")
                                  << false << "Unrecognised value for attribute 'type' for 'reportMetric' element: 'float'. Expected one of: 'string', 'boolean', 'integer', 'double'.";
    QTest::newRow("unknown source") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"x\"/>")
                                    << false << "source should be should be one of [internal,  metric]: have 'x'";
    // An empty source is not treated as an absent one. It is refused, and without the text that an
    // unknown value gets.
    QTest::newRow("empty source") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"\"/>")
                                  << false << "";
    // The metric closes at once, so the next thing the reader meets is the end of that same
    // reportMetric, which is the name the message reports.
    QTest::newRow("metric source without details")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"metric\"/>") << false
        << "Expected start of 'sourceDetails' element, got 'reportMetric'";
    // Well-formed details are still refused when source is not given; the attribute decides
    // whether the child is expected.
    QTest::newRow("details without source")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\"><sourceDetails metricRef=\"r\" sampleValue=\"min\" aggregation=\"min\"/></reportMetric>")
        << false << "Unexpected element 'sourceDetails'";
    // With an internal source the children are passed over unread: neither the sourceDetails
    // without attributes nor the unknown x produces a refusal or a warning.
    QTest::newRow("internal source skips content")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"internal\"><sourceDetails/><x/></reportMetric>")
        << true << "";
    QTest::newRow("bad sample value")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"metric\"><sourceDetails metricRef=\"r\" sampleValue=\"median\" aggregation=\"min\"/></reportMetric>")
        << false << "sampleValue should be one of [min, max, mean, sum]: have 'median'";
    // The two attributes accept different sets. The value sum is valid for sampleValue but not for
    // aggregation, so the check must not be shared between them.
    QTest::newRow("bad aggregation")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"metric\"><sourceDetails metricRef=\"r\" sampleValue=\"sum\" aggregation=\"sum\"/></reportMetric>")
        << false << "aggregation should be one of [min, max, mean]: have 'sum'";
    QTest::newRow("missing aggregation")
        << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"metric\"><sourceDetails metricRef=\"r\" sampleValue=\"sum\"/></reportMetric>")
        << false << "Missing attribute 'aggregation' for 'sourceDetails' element";
    // Space around a boolean is ignored, while the next row shows that its case is not.
    QTest::newRow("boolean with spaces") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" machineReadableOnly=\" true \"/>")
                                         << true << "";
    QTest::newRow("boolean in capitals") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" machineReadableOnly=\"TRUE\"/>")
                                         << false << "Invalid boolean value 'TRUE' for 'machineReadableOnly' attribute in 'entry' element. Expected 'true', 'false', '0' or '1'.";
    QTest::newRow("boolean yes") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" machineReadableOnly=\"yes\"/>")
                                 << false << "Invalid boolean value 'yes' for 'machineReadableOnly' attribute in 'entry' element. Expected 'true', 'false', '0' or '1'.";
    // An empty order counts as a number that cannot be read, not as an order left out.
    QTest::newRow("empty order") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" order=\"\"/>")
                                 << false << "Could not convert '' to an int in attribute 'order' for 'entry' element";
    // 9999999999 is above 2147483647, the largest 32-bit int, so the conversion fails; the value
    // is neither wrapped nor cut to fit.
    QTest::newRow("order past 32 bits") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" order=\"9999999999\"/>")
                                        << false << "Could not convert '9999999999' to an int in attribute 'order' for 'entry' element";
    // Unlike an empty order or source, an empty colour is accepted without a message, and so is an
    // empty requires in the next row.
    QTest::newRow("empty colour") << report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" colour=\"\"/>") << true << "";
    QTest::newRow("empty requires") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" requires=\"\"/>") << true << "";
    // The exclamation mark is taken off before the id is looked up. No metric in this document is
    // called version, so the row also shows that built-in ids count as known.
    QTest::newRow("requires not implicit") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" requires=\"!version\"/>") << true << "";
    QTest::newRow("requires not defined") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" requires=\"!m\"/>") << true << "";
    // Negating a condition does not excuse an unknown id: the part after the exclamation mark must
    // still exist.
    QTest::newRow("requires unknown") << report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\" requires=\"!nothing\"/>")
                                      << false << "There is no metric with id=\"nothing\" in this report";
    // The unknown element is skipped with its content and leaves a warning. The inner entry has no
    // attributes, so reading it as a summary entry would have failed the document.
    QTest::newRow("unrecognised in summary") << report(DefaultMetrics, DefaultSummary + "<foo><entry/></foo>")
                                             << true << "Unrecognised element 'foo' in <summary>";
    QTest::newRow("unrecognised in metrics") << report(DefaultMetrics + "<metric/>")
                                             << true << "Unrecognised element 'metric' in <reportMetric>";
    // Metrics come before subsections in the document, so this reference can be settled only after
    // the subsections have been read. The next row names a subsection that comes later and is
    // accepted.
    QTest::newRow("breakdown without subsection")
        << report(DefaultMetrics + "<reportMetric id=\"m2\" displayName=\"M\" breakdownSubsection=\"s\"/>") << false
        << "No subsection has id=\"s\", required by the \"breakdownSubsection\" attribute of the \"m2\" metric";
    QTest::newRow("breakdown with subsection")
        << report(DefaultMetrics + "<reportMetric id=\"m2\" displayName=\"M\" breakdownSubsection=\"s\"/>", DefaultSummary,
                  "<subsection id=\"s\" heading=\"S\"/>")
        << true << "";
    QTest::newRow("subsection twice") << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"/><subsection id=\"s\" heading=\"S\"/>")
                                      << false << "There is already a subsection with id=\"s\" in the <subsections> section of this file";
    QTest::newRow("subsection without heading") << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\"/>")
                                                << false << "Missing string attribute 'heading' for 'subsection' element";
    // Metric m has no type and so counts as Double. A wrong type is just a warning here, whereas
    // an unknown id two rows below refuses the document.
    QTest::newRow("error metric not a string")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" errorMetric=\"m\"/>") << true
        << "errorMetric attribute must refer to a string metric, but metric \"m\" is of type \"Double\"";
    // The id report.name is known without being declared, so nothing is refused, but the warning
    // gives its type as Double.
    QTest::newRow("error metric implicit not held")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" errorMetric=\"report.name\"/>") << true
        << "errorMetric attribute must refer to a string metric, but metric \"report.name\" is of type \"Double\"";
    QTest::newRow("error metric unknown")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" errorMetric=\"q\"/>") << false
        << "There is no metric with id=\"q\" in this report";
    QTest::newRow("error metric empty")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" errorMetric=\"\"/>") << false << "";
    // The two ends of the range are handled differently: a negative count loads with a warning,
    // while one above 100 refuses the document.
    QTest::newRow("negative advice count")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"-1\"/>") << true
        << "Attribute 'maxAdviceStrings' cannot be negative. Current value = -1.";
    // The bound is inclusive: 100 passes without a message and 101, in the next row, is refused.
    QTest::newRow("advice count at the bound")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"100\"/>") << true << "";
    QTest::newRow("advice count past the bound")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"101\"/>") << false
        << "Attribute 'maxAdviceStrings' cannot be more than 100. Current value = 101.";
    // 2147483647 still fits an int, so the conversion succeeds and the bound is what refuses it,
    // unlike 9999999999 in the order row.
    QTest::newRow("advice count of the largest int")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"2147483647\"/>") << false
        << "Attribute 'maxAdviceStrings' cannot be more than 100. Current value = 2147483647.";
    // Without prefixes the value of metric m is at "m" and the advice of entry m at "m.advice".
    // The first would have to be a plain value and a parent at once, so the document is refused.
    QTest::newRow("summary entry named like its metric")
        << report(DefaultMetrics, "<entry id=\"m\" reportMetric=\"m\"/>") << false
        << "The value of metric \"m\" at \"m\" would hide the value of the advice of summary entry \"m\" at "
           "\"m.advice\" in the report data: a value cannot also hold other values";
    // Here the two paths are equal rather than nested, which has its own message: the advice of
    // the default entry e is at e.advice, exactly the metric's id.
    QTest::newRow("metric at an entry's advice")
        << report(DefaultMetrics + "<reportMetric id=\"e.advice\" displayName=\"A\"/>") << false
        << "The values of metric \"e.advice\" and the advice of summary entry \"e\" would both be at \"e.advice\" "
           "in the report data; one of them would be lost";
    // maxAdviceStrings="2" gives the subsection the paths s.advice1 and s.advice2. The metric lies
    // below the second, so a count of 1 would not have produced this clash.
    QTest::newRow("metric below a subsection's advice")
        << report(DefaultMetrics + "<reportMetric id=\"s.advice2.x\" displayName=\"A\"/>", DefaultSummary,
                  "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"2\"/>") << false
        << "The value of advice 2 of subsection \"s\" at \"s.advice2\" would hide the value of metric \"s.advice2.x\" "
           "at \"s.advice2.x\" in the report data: a value cannot also hold other values";
    // Built-in ids take part in the clash check as well; version is not declared in this document.
    QTest::newRow("metric below a built-in one")
        << report(DefaultMetrics + "<reportMetric id=\"version.x\" displayName=\"A\"/>") << false
        << "The value of metric \"version\" at \"version\" would hide the value of metric \"version.x\" "
           "at \"version.x\" in the report data: a value cannot also hold other values";
    // Sharing the id s is no clash in itself: the entry uses s.advice and the subsection s.advice1
    // to s.advice3, and none of these equals or lies below another.
    QTest::newRow("entry and subsection apart")
        << report(DefaultMetrics, "<entry id=\"s\" reportMetric=\"m\"/>",
                  "<subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"3\"/>") << true << "";
    QTest::newRow("subsection entry of unknown metric")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><entry reportMetric=\"q\"/></subsection>") << false
        << "There is no metric with id=\"q\" in this report";
    // A spacer is listed among the entries of a subsection but has no reportMetric, so the lookup
    // made for ordinary entries must not be applied to it.
    QTest::newRow("spacer needs no metric")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><spacer order=\"3\"/></subsection>") << true << "";
    QTest::newRow("bad unit prefix")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><entry reportMetric=\"m\" unitPrefix=\"SI\"/></subsection>") << false
        << "Unrecognised value for attribute 'unitPrefix' for 'entry' element: 'SI'. Expected one of: 'si', 'iec'.";
    QTest::newRow("bad bar value")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><entry reportMetric=\"m\" maxBarValue=\"abc\"/></subsection>") << false
        << "Could not convert 'abc' to an double in attribute 'maxBarValue' for 'entry' element";
    QTest::newRow("unrecognised in subsection")
        << report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><bar/></subsection>") << true
        << "Unrecognised element 'bar' in <subsection>";
    QTest::newRow("unrecognised in subsections")
        << report(DefaultMetrics, DefaultSummary, "<panel/>") << true << "Unrecognised element 'panel' in <subsections>";
    // The tail is not well-formed, yet the document loads without a message: reading stops before
    // it, so what follows the report has no effect.
    QTest::newRow("content after the last element is ignored")
        << QByteArray(report() + "<trailing><unclosed>") << true << "";
}

// Reads each document twice, once with a place for the message and once without, since leaving the
// message out must not change whether it is accepted.
void TestDefinitionReader::documents()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QString error;
    const std::unique_ptr<ReportDefinition> definition = read(xml, &error);
    QCOMPARE(bool(definition), ok);
    QCOMPARE(unpositioned(error), message);
    // unpositioned() would let a bare message through unchanged, so the comparison above cannot
    // tell whether there was a position. The raw text has to differ from the expected one to show
    // it. Rows with an empty message are left out of this check.
    if (!message.isEmpty())
        QVERIFY2(error != message, "the message is positioned");
    // Without a message string only the result tells.
    QCOMPARE(bool(read(xml, nullptr)), ok);
}

// Single quotes mean the same to an XML parser, but the declaration is searched for as text, so
// the document is refused before it is read. The message therefore has no line or column and is
// compared without unpositioned().
void TestDefinitionReader::namespaceNeedsDoubleQuotes()
{
    QByteArray xml = report();
    xml.replace("xmlns=\"" + Namespace + "\"", "xmlns='" + Namespace + "'");
    QString error;
    QVERIFY(!read(xml, &error));
    QCOMPARE(error, QStringLiteral("The report definition XML file:///defs/report.xml does not have the attribute "
                                   "xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" set in the <report> or "
                                   "<partialReport> element."));
    // The same document with an empty URL: the message leaves the address out instead of showing a
    // gap.
    std::unique_ptr<ReportDefinition> noUrl(ReportDefinition::createFromXml(
        xml, QUrl(), ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0),
        ReportDefinition::Config()));
    QVERIFY(!noUrl);
    QVERIFY(error.startsWith(QLatin1String("The report definition XML does not have")));
    // Without a schema name nothing checks the declaration.
    std::unique_ptr<ReportDefinition> unchecked(ReportDefinition::createFromXml(
        xml, QUrl(), QString(), &error, ReportDefinition::ValidationErrorMode(0), ReportDefinition::Config()));
    QVERIFY(unchecked);
}

void TestDefinitionReader::positionedMessage()
{
    QString error;
    QVERIFY(!read(report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"q\"/>"), &error));
    QCOMPARE(error, QStringLiteral("Error in file:///defs/report.xml at line 3 column 61: "
                                   "There is no metric with id=\"q\" in this report"));
}

// Sets most attributes once and reads them back through the getters, then turns to reserved ids.
// Values are chosen to differ from the defaults so that an attribute which was not read would
// show.
void TestDefinitionReader::fullReportContents()
{
    QString error;
    // The condition applicationDetails.isOpenMp is not declared in this document and still loads,
    // so it is one of the ids known beforehand. The requires of the entry and of the spacer name
    // declared metrics.
    const auto definition = read(report(DefaultMetrics + "<reportMetric id=\"v\" displayName=\"V\" tooltip=\"T\" "
                                                         "type=\"integer\" units=\"s\" zorvaneMetricVersion=\"12\"/>"
                                                         "<reportMetric id=\"w\" displayName=\"W\" zorvaneMetricVersion=\"5\"/>",
                                        "<entry id=\"e\" reportMetric=\"m\" extraReportMetric=\"v\" chartLabel=\"C\" order=\"-2\" "
                                        "machineReadableOnly=\"1\" requires=\"!v\"/>",
                                        "<subsection id=\"s\" heading=\"S\" order=\"4\" maxAdviceStrings=\"3\" "
                                        "requires=\"applicationDetails.isOpenMp\"><text>A</text><text>B</text>"
                                        "<entry reportMetric=\"v\" displayName=\"D\" group=\"g\" unitPrefix=\"iec\" "
                                        "maxBarValue=\"1e3\" order=\"7\"/><spacer requires=\"m\"/></subsection>",
                                        " logo=\"mine.png\""),
                                 &error);
    QVERIFY2(definition, qPrintable(error));
    QCOMPARE(definition->reportName(), QStringLiteral("R"));
    QCOMPARE(definition->sourceDocumentUrl(), DocumentUrl);
    QCOMPARE(definition->reportLogo(), QStringLiteral("mine.png"));
    // The document sets a logo but no logoLink, so the link keeps its default: the two attributes
    // are independent.
    QCOMPARE(definition->reportLogoLink(), ReportDefinition::DefaultLogoLink);
    const auto v = definition->getMetric(QStringLiteral("v"));
    QCOMPARE(v.tooltip, QStringLiteral("T"));
    QCOMPARE(int(v.type), int(PMetricType::Integer));
    QCOMPARE(v.units, QStringLiteral("s"));
    // v writes 12 and reads back 0, while w writes 5 and keeps it. The document loads without an
    // error either way.
    QCOMPARE(int(v.version), 0);
    QCOMPARE(int(definition->getMetric(QStringLiteral("w")).version), 5);
    const auto summary = definition->getSummaryDefinition();
    QCOMPARE(summary.heading, QStringLiteral("H"));
    const auto entry = summary.entries.first();
    QCOMPARE(entry.extraReportMetric, QStringLiteral("v"));
    QCOMPARE(entry.chartLabel, QStringLiteral("C"));
    QCOMPARE(entry.order, -2);
    QVERIFY(entry.machineReadableOnly);
    QCOMPARE(entry.requires, QStringLiteral("!v"));
    const auto subsection = definition->getSubsection(QStringLiteral("s"));
    // The contents of the two text elements are joined with nothing between them, unlike repeated
    // headings and footers, which get a line break element.
    QCOMPARE(subsection.text, QStringLiteral("AB"));
    QCOMPARE(subsection.order, 4);
    QCOMPARE(subsection.maxAdviceStrings, 3);
    // The spacer counts as an entry and keeps its place after the ordinary one.
    QCOMPARE(subsection.entries.size(), 2);
    QCOMPARE(subsection.entries.at(0).displayName, QStringLiteral("D"));
    QCOMPARE(subsection.entries.at(0).group, QStringLiteral("g"));
    QCOMPARE(int(subsection.entries.at(0).unitPrefix), int(ReportDefinition::Iec));
    // The exponent form is read as a number: 1e3 is 1000.
    QCOMPARE(subsection.entries.at(0).maxBarValue, 1000.0);
    QVERIFY(subsection.entries.at(1).isSpacer);
    QCOMPARE(subsection.entries.at(1).requires, QStringLiteral("m"));
    QVERIFY(definition->listDefinitionFiles(0).startsWith(QLatin1String("R (file:///defs/report.xml)")));
    // The default configuration prefixes and refuses reserved ids.
    QVERIFY(!read(report(DefaultMetrics + "<reportMetric id=\"zorvane.x\" displayName=\"X\"/>"), &error,
                  ReportDefinition::Config()));
    QCOMPARE(unpositioned(error), QStringLiteral("The id=\"zorvane.x\" is reserved."));
    // The same id that Config() has just refused is accepted under the configuration which read()
    // uses by default.
    QVERIFY(read(report(DefaultMetrics + "<reportMetric id=\"zorvane.x\" displayName=\"X\"/>"), &error));
    // The check covers summary entries as well as metrics, and ids beginning with com.zorvane as
    // well as zorvane.
    QVERIFY(!read(report(DefaultMetrics, "<entry id=\"com.zorvane.e\" reportMetric=\"m\"/>"), &error,
                  ReportDefinition::Config()));
    QCOMPARE(unpositioned(error), QStringLiteral("The id=\"com.zorvane.e\" is reserved."));
}

// A row fills either the name or the error, not both. The name is the colour as #rrggbb, so
// different spellings of one colour can be compared.
void TestDefinitionReader::colours_data()
{
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("rgb with spaces") << QByteArray("rgb(255, 0, 0)") << "#ff0000" << "";
    QTest::newRow("hex") << QByteArray("#ff0000") << "#ff0000" << "";
    QTest::newRow("svg name") << QByteArray("red") << "#ff0000" << "";
    // Saturation and value are given in percent, so 100 and 100 at hue 0 are full red.
    QTest::newRow("hsv") << QByteArray("hsv(0,100,100)") << "#ff0000" << "";
    // The percentages are scaled to 0-255: 100 becomes 255, and 50 becomes 127 because the half in
    // 127.5 is dropped. Rounding up in the reader would break this row.
    QTest::newRow("hsl") << QByteArray("hsl(120,100,50)") << QColor::fromHsl(120, 255, 127).name() << "";
    QTest::newRow("capital prefix") << QByteArray("RGB(255,0,0)") << ""
                                    << "Invalid format prefix 'RGB' in the colour string 'RGB(255,0,0)'. Expected a prefix of 'rgb', 'hsv', or 'hsl'.";
    QTest::newRow("red too large") << QByteArray("rgb(256,0,0)") << ""
                                   << "Invalid red component '256' in the colour string 'rgb(256,0,0)'. Expected a value in the range 0-255.";
    // The minus sign is read as part of the number, so -1 is reported as out of range and not as a
    // malformed colour.
    QTest::newRow("blue negative") << QByteArray("rgb(0,0,-1)") << ""
                                   << "Invalid blue component '-1' in the colour string 'rgb(0,0,-1)'. Expected a value in the range 0-255.";
    // Hue runs from 0 to 359; 360 is refused even though it is the same angle as 0.
    QTest::newRow("hue too large") << QByteArray("hsl(360,0,0)") << ""
                                   << "Invalid hue component '360' in the colour string 'hsl(360,0,0)'. Expected a value in the range 0-359.";
    QTest::newRow("value too large") << QByteArray("hsv(0,0,101)") << ""
                                     << "Invalid value component '101' in the colour string 'hsv(0,0,101)'. Expected a value in the range 0-100.";
    // The number does not fit an int and reads as 0, so the result is black with no message. 256,
    // which does fit, is refused by the range check.
    QTest::newRow("huge number reads 0") << QByteArray("rgb(99999999999,0,0)") << "#000000" << "";
    QTest::newRow("not a colour") << QByteArray("purplish") << ""
                                  << "Invalid colour string 'purplish'. Expected a hex code in the form #RGB, #RRGGBB, #RRRGGGBBB, #RRRRGGGGBBBB, a SVG colour name, or a string of the form hsv(H,S,V) or hsl(H,S,L) where H is in the range 0-359 and S, V and L are in the range 0-100.";
}

// Puts each colour on metric m, so the default summary entry still finds its metric and the colour
// is the one thing that can fail.
void TestDefinitionReader::colours()
{
    QFETCH(QByteArray, colour);
    QFETCH(QString, name);
    QFETCH(QString, error);
    QString message;
    const auto definition = read(report("<reportMetric id=\"m\" displayName=\"M\" colour=\"" + colour + "\"/>"), &message);
    QCOMPARE(unpositioned(message), error);
    // No row expects a warning, so an empty error is the same as a definition having been made.
    QCOMPARE(bool(definition), error.isEmpty());
    if (definition) {
        // From here to the end of the block the name read means this colour and hides the helper
        // function.
        const QColor read = definition->getMetric(QStringLiteral("m")).colour;
        QCOMPARE(read.name(), name);
        QCOMPARE(read.alpha(), 255);
    }
}

// Special values of maxBarValue are accepted in mixed case. They need tests of their own kind,
// because NaN does not compare equal even to itself.
void TestDefinitionReader::numbersAndVersions()
{
    QString error;
    const auto definition = read(report(DefaultMetrics, DefaultSummary,
                                        "<subsection id=\"s\" heading=\"S\">"
                                        "<entry reportMetric=\"m\" maxBarValue=\"NaN\"/>"
                                        "<entry reportMetric=\"m\" maxBarValue=\"INF\"/>"
                                        "<entry reportMetric=\"m\" maxBarValue=\"-Inf\"/>"
                                        "<entry reportMetric=\"m\" maxBarValue=\"2E2\"/></subsection>"),
                                 &error);
    QVERIFY2(definition, qPrintable(error));
    const auto entries = definition->getSubsection(QStringLiteral("s")).entries;
    QVERIFY(std::isnan(entries.at(0).maxBarValue));
    QVERIFY(std::isinf(entries.at(1).maxBarValue) && entries.at(1).maxBarValue > 0);
    QVERIFY(std::isinf(entries.at(2).maxBarValue) && entries.at(2).maxBarValue < 0);
    // An entry with negative infinity reports that it has no maximum bar value, so writing -Inf
    // has the same effect on this query as having none.
    QVERIFY(!entries.at(2).hasMaxBarValue());
    QCOMPARE(entries.at(3).maxBarValue, 200.0);
    // Text that is not a number refuses the document, unlike the version 12 in fullReportContents,
    // which merely reads as 0.
    QVERIFY(!read(report("<reportMetric id=\"m\" displayName=\"M\" zorvaneMetricVersion=\"x\"/>"), &error));
    QCOMPARE(unpositioned(error),
             QStringLiteral("Could not convert 'x' to an int in attribute 'zorvaneMetricVersion' for 'reportMetric' element"));
}

// Headings, footers and descriptions are kept as markup: inner tags and their attributes come back
// as written, and an escaped ampersand stays escaped.
void TestDefinitionReader::markupIsKept()
{
    QString error;
    const auto definition = read(report(DefaultMetrics,
                                        "<footer>F1</footer><heading>H2 <b class=\"x\">bold</b></heading>"
                                        "<entry id=\"e\" reportMetric=\"m\"><description>Some <i>text</i> &amp; more</description>"
                                        "<description>ignored</description></entry><footer>F2</footer>"),
                                 &error);
    QVERIFY2(definition, qPrintable(error));
    const auto summary = definition->getSummaryDefinition();
    // The H comes from report(), which writes its own heading first. Repeated headings are joined
    // by a line break element in document order, and so are the footers, even with other elements
    // between them.
    QCOMPARE(summary.heading, QStringLiteral("H<br/>H2 <b class=\"x\">bold</b>"));
    QCOMPARE(summary.footer, QStringLiteral("F1<br/>F2"));
    QCOMPARE(summary.entries.first().description, QStringLiteral("Some <i>text</i> &amp; more"));
    // Only a first child named description counts.
    const auto other = read(report(DefaultMetrics, "<entry id=\"e\" reportMetric=\"m\"><x/><description>D</description></entry>"),
                            &error);
    QVERIFY(other);
    // The x comes before the description, so the description is not taken and, being optional, is
    // simply left empty.
    QVERIFY(other->getSummaryDefinition().entries.first().description.isEmpty());
}

void TestDefinitionReader::sourceDetails()
{
    QString error;
    const auto definition = read(report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" source=\"metric\">"
                                                         "<sourceDetails metricRef=\"com.x.rate\" sampleValue=\"sum\" aggregation=\"max\"/>"
                                                         "</reportMetric><reportMetric id=\"c\" displayName=\"C\"/>"),
                                 &error);
    QVERIFY2(definition, qPrintable(error));
    const auto b = definition->getMetric(QStringLiteral("b"));
    QCOMPARE(b.source, QStringLiteral("metric"));
    QCOMPARE(b.metricRef, QStringLiteral("com.x.rate"));
    QCOMPARE(int(b.sampleValue), int(ReportDefinition::SampleValueSum));
    QCOMPARE(int(b.aggregation), int(ReportDefinition::AggregationMax));
    // These are m, b and c. Finding c shows that reading the nested sourceDetails left the reader
    // at the right place for the next metric.
    QCOMPARE(definition->getMetricDefinitionList().size(), 3);
}

// Merging into a held metric is selective: units and colour are replaced or filled in, while the
// partial report's tooltip and type are ignored and T and Double stay. Metric n is new and is
// added whole.
void TestDefinitionReader::partialMergesMetric()
{
    QString error;
    auto definition = read(report("<reportMetric id=\"m\" displayName=\"M\" tooltip=\"T\" units=\"s\"/>"), &error);
    QVERIFY(definition);
    QVERIFY2(definition->appendPartialReportFromXml(
                 partial("<reportMetrics><reportMetric id=\"m\" units=\"ms\" tooltip=\"X\" type=\"integer\" colour=\"red\"/>"
                         "<reportMetric id=\"n\" displayName=\"N\"/></reportMetrics>"),
                 QUrl(QStringLiteral("file:///p.xml")), ReportDefinition::DefaultSchemaFilename, &error,
                 ReportDefinition::ValidationErrorMode(0)),
             qPrintable(error));
    // An accepted partial report without a warning leaves the message empty.
    QVERIFY(error.isEmpty());
    const auto m = definition->getMetric(QStringLiteral("m"));
    QCOMPARE(m.displayName, QStringLiteral("M"));
    QCOMPARE(m.units, QStringLiteral("ms"));
    QCOMPARE(m.tooltip, QStringLiteral("T"));
    QCOMPARE(int(m.type), int(PMetricType::Double));
    QCOMPARE(m.colour, QColor(Qt::red));
    QCOMPARE(definition->getMetricDefinitionList().size(), 2);
    // One line for each file, the report first, with a line break after the last one too. The name
    // comes from the root element and the address from the URL passed in.
    QCOMPARE(definition->listDefinitionFiles(0),
             QStringLiteral("R (file:///defs/report.xml)\nP (file:///p.xml)\n"));
}

// The partial report repeats the held entry word for word and is refused, so merging by id, which
// metrics and subsections allow, does not apply to summary entries.
void TestDefinitionReader::partialRepeatsSummaryEntry()
{
    QString error;
    auto definition = read(report(), &error);
    QVERIFY(!definition->appendPartialReportFromXml(partial("<summary>" + DefaultSummary + "</summary>"), DocumentUrl,
                                                    ReportDefinition::DefaultSchemaFilename, &error,
                                                    ReportDefinition::ValidationErrorMode(0)));
    // The message lists the files read so far, because the first entry may have come from any of
    // them; the refused partial report is not in the list.
    QCOMPARE(unpositioned(error),
             QStringLiteral("There is already a non-identical entry with id=\"e\" in the <summary> section of this report, "
                            "added from one of the following files:\n        R (file:///defs/report.xml)\n"));
    // A partial summary need not start with a heading; overwrite starts afresh.
    QVERIFY2(definition->appendPartialReportFromXml(partial("<summary overwrite=\"true\">" + DefaultSummary + "</summary>"),
                                                    DocumentUrl, ReportDefinition::DefaultSchemaFilename, &error,
                                                    ReportDefinition::ValidationErrorMode(0)),
             qPrintable(error));
    // The H of the report is gone because overwrite drops the old summary before reading. This is
    // also why the same entry e is now accepted and the count stays at 1.
    QVERIFY(definition->getSummaryDefinition().heading.isEmpty());
    QCOMPARE(definition->getSummaryDefinition().entries.size(), 1);
}

// Overwriting one subsection replaces its content but keeps its position. Nothing of the old a
// survives: its count of 3 falls back to the default of 1 and its entry is gone.
void TestDefinitionReader::partialOverwritesSubsectionInPlace()
{
    QString error;
    auto definition = read(report(DefaultMetrics, DefaultSummary,
                                  "<subsection id=\"a\" heading=\"A\" maxAdviceStrings=\"3\"><entry reportMetric=\"m\"/></subsection>"
                                  "<subsection id=\"b\" heading=\"B\"/>"),
                           &error);
    QVERIFY(definition);
    QVERIFY2(definition->appendPartialReportFromXml(
                 partial("<subsections><subsection id=\"a\" overwrite=\"true\" heading=\"New\"/></subsections>"), DocumentUrl,
                 ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)),
             qPrintable(error));
    const auto list = definition->getSubsectionList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).id, QStringLiteral("a"));
    QCOMPARE(list.at(0).heading, QStringLiteral("New"));
    QCOMPARE(list.at(0).maxAdviceStrings, 1);
    QVERIFY(list.at(0).entries.isEmpty());
}

// Without overwrite the attributes given replace the old ones, a missing heading keeps the old
// one, and new entries go after those already held. The metric m may be listed twice in a
// subsection.
void TestDefinitionReader::partialMergesSubsection()
{
    QString error;
    auto definition = read(report(DefaultMetrics, DefaultSummary,
                                  "<subsection id=\"a\" heading=\"A\"><entry reportMetric=\"m\"/></subsection>"),
                           &error);
    QVERIFY2(definition->appendPartialReportFromXml(
                 partial("<subsections><subsection id=\"a\" maxAdviceStrings=\"4\"><entry reportMetric=\"m\" group=\"g\"/>"
                         "</subsection></subsections>"),
                 DocumentUrl, ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)),
             qPrintable(error));
    const auto a = definition->getSubsection(QStringLiteral("a"));
    QCOMPARE(a.heading, QStringLiteral("A"));
    QCOMPARE(a.maxAdviceStrings, 4);
    QCOMPARE(a.entries.size(), 2);
    QCOMPARE(a.entries.at(1).group, QStringLiteral("g"));
}

// An empty subsections element with overwrite removes the whole list. The test writes the flag as
// 1 and as true, and both work.
void TestDefinitionReader::partialOverwritesAllSubsections()
{
    QString error;
    auto definition = read(report(DefaultMetrics, DefaultSummary, "<subsection id=\"a\" heading=\"A\"/>"), &error);
    QVERIFY(definition->appendPartialReportFromXml(partial("<subsections overwrite=\"1\"/>"), DocumentUrl,
                                                   ReportDefinition::DefaultSchemaFilename, &error,
                                                   ReportDefinition::ValidationErrorMode(0)));
    QVERIFY(definition->getSubsectionList().isEmpty());

    auto broken = read(report(DefaultMetrics + "<reportMetric id=\"b\" displayName=\"B\" breakdownSubsection=\"a\"/>",
                              DefaultSummary, "<subsection id=\"a\" heading=\"A\"/>"),
                       &error);
    QVERIFY2(broken, qPrintable(error));
    // The partial report is well formed by itself but takes away subsection a, which metric b
    // still needs. References must therefore be checked again over the whole definition after each
    // partial report, not just within the added text.
    QVERIFY(!broken->appendPartialReportFromXml(partial("<subsections overwrite=\"true\"></subsections>"), DocumentUrl,
                                                ReportDefinition::DefaultSchemaFilename, &error,
                                                ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(unpositioned(error), QStringLiteral("No subsection has id=\"a\", required by the \"breakdownSubsection\" attribute of the \"b\" metric"));
}

// The logo and its link belong to the last root element read: a partial report which gives neither
// puts both back to their defaults, even when it has no content at all.
void TestDefinitionReader::partialPutsLogoBack()
{
    QString error;
    auto definition = read(report(DefaultMetrics, DefaultSummary, QByteArray(), " logo=\"mine.png\" logoLink=\"x\""), &error);
    QCOMPARE(definition->reportLogo(), QStringLiteral("mine.png"));
    QVERIFY(definition->appendPartialReportFromXml(partial(QByteArray()), DocumentUrl,
                                                   ReportDefinition::DefaultSchemaFilename, &error,
                                                   ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(definition->reportLogo(), ReportDefinition::DefaultLogo);
    QCOMPARE(definition->reportLogoLink(), ReportDefinition::DefaultLogoLink);
}

// The list of files is kept by the name in the root element. Two partial reports called "same"
// take one line, and it shows the address of the second.
void TestDefinitionReader::laterPartialUrlWins()
{
    QString error;
    auto definition = read(report(), &error);
    for (const char *url : {"file:///first.xml", "file:///second.xml"})
        QVERIFY(definition->appendPartialReportFromXml(partial(QByteArray(), "same"), QUrl(QLatin1String(url)),
                                                       ReportDefinition::DefaultSchemaFilename, &error,
                                                       ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(definition->listDefinitionFiles(0),
             QStringLiteral("R (file:///defs/report.xml)\nsame (file:///second.xml)\n"));
}

// The order of sections holds for partial reports too, but here a section in the wrong place is
// passed over without failing: the summary is merged and the metrics after it are not read.
void TestDefinitionReader::partialReadsOnlyInOrder()
{
    QString error;
    auto definition = read(report(), &error);
    QVERIFY(definition->appendPartialReportFromXml(
        partial("<summary><entry id=\"e2\" reportMetric=\"m\"/></summary>"
                "<reportMetrics><reportMetric id=\"late\" displayName=\"L\"/></reportMetrics>"),
        DocumentUrl, ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(definition->getSummaryDefinition().entries.size(), 2);
    QVERIFY(!definition->metricIds().contains(QStringLiteral("late")));
}

// The body goes inside the root element made by partial(). An empty message has another meaning
// here than in documents_data: the text is not compared, just that there was a positioned error.
void TestDefinitionReader::refusedPartialLeavesTheDefinition_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // Each is refused after it has added or changed something.
    QTest::newRow("metric, then an entry of no metric")
        << QByteArray("<reportMetrics><reportMetric id=\"n\" displayName=\"N\"/></reportMetrics>"
                      "<summary><entry id=\"x\" reportMetric=\"nothing\"/></summary>")
        << "There is no metric with id=\"nothing\" in this report";
    // By the time entry m clashes, the units and colour of metric m, a footer and entry e2 have
    // been read, so four separate changes have to be undone.
    QTest::newRow("entry whose advice clashes with a metric")
        << QByteArray(
               "<reportMetrics><reportMetric id=\"m\" units=\"ms\" colour=\"red\"/></reportMetrics>"
               "<summary><footer>F</footer><entry id=\"e2\" reportMetric=\"m\"/>"
               "<entry id=\"m\" reportMetric=\"m\"/></summary>")
        << "The value of metric \"m\" at \"m\" would hide the value of the advice of summary entry "
           "\"m\" at "
           "\"m.advice\" in the report data: a value cannot also hold other values";
    // The old heading and entry are dropped before the repeat is found, so undoing this needs the
    // earlier content itself and not just a list of what was added.
    QTest::newRow("summary overwritten, then a repeated entry")
        << QByteArray("<summary overwrite=\"true\"><heading>New</heading><entry id=\"f\" "
                      "reportMetric=\"m\"/>"
                      "<entry id=\"f\" reportMetric=\"m\"/></summary>")
        << "There is already an entry with id=\"f\" in the <summary> section of this file";
    QTest::newRow("subsection merged, then one of no metric") << QByteArray(
        "<subsections><subsection id=\"a\" heading=\"B\" maxAdviceStrings=\"3\">"
        "<entry reportMetric=\"m\" group=\"g\"/></subsection>"
        "<subsection id=\"b\" heading=\"B\"><entry reportMetric=\"nothing\"/></subsection>"
        "</subsections>") << "There is no metric with id=\"nothing\" in this report";
    // Subsection c gives no count and so has the default of 1, which puts its single advice at
    // c.advice1, the id of the new metric.
    QTest::newRow("subsections overwritten, then a clash")
        << QByteArray(
               "<reportMetrics><reportMetric id=\"c.advice1\" displayName=\"C\"/></reportMetrics>"
               "<subsections overwrite=\"true\"><subsection id=\"c\" heading=\"C\"/></subsections>")
        << "The values of metric \"c.advice1\" and advice 1 of subsection \"c\" would both be at "
           "\"c.advice1\" "
           "in the report data; one of them would be lost";
    // partial() still adds its closing tag, so the parser meets it in the middle of the entry tag.
    // That wording comes from the XML parser and is not spelled out.
    QTest::newRow("cut off after its metrics") << QByteArray(
        "<reportMetrics><reportMetric id=\"n\" displayName=\"N\"/></reportMetrics><summary><entry")
                                               << "";
}

// Whatever a refused partial report had read, the definition is as it was
// before it: no half of a partial report reaches a report.
void TestDefinitionReader::refusedPartialLeavesTheDefinition()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QString error;
    auto definition
        = read(report(DefaultMetrics, DefaultSummary,
                      "<subsection id=\"a\" heading=\"A\"><entry reportMetric=\"m\"/></subsection>",
                      " logo=\"mine.png\" logoLink=\"x\""),
               &error);
    QVERIFY2(definition, qPrintable(error));
    // An accepted partial report comes first, so the definition to be kept already has a second
    // file in its list and a second summary entry.
    QVERIFY2(definition->appendPartialReportFromXml(
                 partial("<summary><entry id=\"e1\" reportMetric=\"m\"/></summary>", "first"),
                 QUrl(QStringLiteral("file:///first.xml")), ReportDefinition::DefaultSchemaFilename,
                 &error, ReportDefinition::ValidationErrorMode(0)),
             qPrintable(error));
    // The partial report just accepted has put the logo back to its default. Setting it again
    // gives a value that a wrongly applied reset would visibly change.
    definition->setReportLogo(QStringLiteral("mine.png"));
    const QString before = described(*definition);

    QVERIFY(!definition->appendPartialReportFromXml(partial(body), DocumentUrl,
                                                    ReportDefinition::DefaultSchemaFilename, &error,
                                                    ReportDefinition::ValidationErrorMode(0)));
    QVERIFY2(error.startsWith(QLatin1String("Error in file:///defs/report.xml at line ")),
             qPrintable(error));
    if (!message.isEmpty())
        QCOMPARE(unpositioned(error), message);
    // The text taken before the refusal must match in full, including the order of the entries and
    // the list of files.
    QCOMPARE(described(*definition), before);
}

// The clash check covers the report and the partial report together: metric m comes from one and
// entry m from the other, and each loads by itself.
void TestDefinitionReader::partialClashingValuePaths()
{
    QString error;
    auto definition = read(report(), &error);
    QVERIFY(!definition->appendPartialReportFromXml(
        partial("<summary><entry id=\"m\" reportMetric=\"m\"/></summary>"), DocumentUrl,
        ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(unpositioned(error),
             QStringLiteral("The value of metric \"m\" at \"m\" would hide the value of the advice of summary "
                            "entry \"m\" at \"m.advice\" in the report data: a value cannot also hold other values"));
    // With the prefixes of a report made from its text the same names stay apart.
    definition = read(report(), &error, ReportDefinition::Config());
    QVERIFY(definition->appendPartialReportFromXml(
        partial("<summary><entry id=\"m\" reportMetric=\"m\"/></summary>"), DocumentUrl,
        ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)));
    // The bound on the advice count holds under the default configuration and for partial reports
    // as well.
    QVERIFY(!definition->appendPartialReportFromXml(
        partial("<subsections><subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"200\"/></subsections>"),
        DocumentUrl, ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0)));
    // partial() writes its document on one line, so the position refers to the partial report and
    // not to the report it is added to.
    QVERIFY(error.contains(QLatin1String("line 1 column")));
    QCOMPARE(unpositioned(error), QStringLiteral("Attribute 'maxAdviceStrings' cannot be more than 100. Current value = 200."));
}

// Reading from a path adds failures that come before any XML is parsed, so these messages have no
// position.
void TestDefinitionReader::files()
{
    // Starts with old text to show that a failure replaces what the string held before.
    QString error = QStringLiteral("old");
    QVERIFY(!ReportDefinition::createFromFile(QStringLiteral("/nonexistent/r.xml"), ReportDefinition::DefaultSchemaFilename,
                                              &error, ReportDefinition::ValidationErrorMode(0), ReportDefinition::Config()));
    QCOMPARE(error, QStringLiteral("File '/nonexistent/r.xml' does not exist"));
    // A null message pointer must be accepted on the file path too.
    QVERIFY(!ReportDefinition::createFromFile(QStringLiteral("/nonexistent/r.xml"), ReportDefinition::DefaultSchemaFilename,
                                              nullptr, ReportDefinition::ValidationErrorMode(0), ReportDefinition::Config()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(report());
    // Closing writes out what is still buffered; otherwise the reader could find an incomplete
    // file.
    file.close();
    std::unique_ptr<ReportDefinition> definition(ReportDefinition::createFromFile(
        path, ReportDefinition::DefaultSchemaFilename, &error, ReportDefinition::ValidationErrorMode(0),
        ReportDefinition::Config()));
    QVERIFY2(definition, qPrintable(error));
    QCOMPARE(definition->sourceDocumentUrl(), QUrl::fromLocalFile(path));
    // p.xml is not created in the directory, so appending fails in the same way as creating from a
    // missing file.
    QVERIFY(!definition->appendPartialReportFromFile(dir.filePath(QStringLiteral("p.xml")),
                                                     ReportDefinition::DefaultSchemaFilename, &error,
                                                     ReportDefinition::ValidationErrorMode(0)));
    QCOMPARE(error, QStringLiteral("File '%1' does not exist").arg(dir.filePath(QStringLiteral("p.xml"))));
    // A directory exists, so the message about a missing file does not apply. The text may depend
    // on the system, which is why the test asks just for some message.
    QVERIFY(!ReportDefinition::createFromFile(dir.path(), ReportDefinition::DefaultSchemaFilename, &error,
                                              ReportDefinition::ValidationErrorMode(0), ReportDefinition::Config()));
    QVERIFY(!error.isEmpty());
}

// The second column holds the beginning of the message and not the whole of it, since the rest is
// the XML parser's wording.
void TestDefinitionReader::badInput_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("start");
    const QByteArray full = report(DefaultMetrics, DefaultSummary, "<subsection id=\"s\" heading=\"S\"><entry reportMetric=\"m\"/></subsection>");
    // The entry in the summary starts with its id, so this search finds the one in the subsection
    // and the cut leaves that subsection open.
    QTest::newRow("cut off in subsections") << full.left(full.indexOf("<entry reportMetric")) << "Error in file:///defs/report.xml at line";
    QTest::newRow("cut off in summary") << full.left(full.indexOf("</summary>")) << "Error in file:///defs/report.xml at line";
    QByteArray mismatched = full;
    // The closing tag of subsections has an s before its bracket and is not matched, so just the
    // inner tag is spoilt.
    mismatched.replace("</subsection>", "</section>");
    QTest::newRow("mismatched tag") << mismatched << "Error in file:///defs/report.xml at line";
    // The declaration is put in front so that the text search for it succeeds and the bytes after
    // it reach the parser.
    QByteArray binary = "xmlns=\"" + Namespace + "\"";
    // 7919 is odd, so any 256 steps in a row give each byte value once, and 4096 steps give each
    // one 16 times, zero included. The fixed formula makes the input the same on each run.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 256));
    QTest::newRow("binary") << binary << "Error in file:///defs/report.xml at line";
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char *previous = "a";
    static const char *const names[] = {"b", "c", "d", "e", "f", "g", "h"};
    // Each entity refers ten times to the one before it. With the seven names b to h, a single
    // reference to h stands for ten million copies of the text of a.
    for (const char *name : names) {
        laughs += QByteArray("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += QByteArray("&") + previous + ";";
        laughs += "\">";
        previous = name;
    }
    // The reference replaces the text of the heading, so the entity is met while markup is being
    // kept. The document must be refused rather than expanded in full.
    laughs += "]>" + report(DefaultMetrics, DefaultSummary).replace("<heading>H</heading>", "<heading>&h;</heading>");
    QTest::newRow("expanding entities") << laughs << "Error in file:///defs/report.xml at line";
}

void TestDefinitionReader::badInput()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, start);
    QString error;
    QVERIFY(!read(xml, &error));
    QVERIFY2(error.startsWith(start), qPrintable(error));
}

// Two sizes that can overload a reader of kept markup: great depth, where a function calling
// itself for each level could run out of stack, and great length.
void TestDefinitionReader::deepAndLargeMarkup()
{
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<b>";
    deep += "x";
    for (int i = 0; i < 100000; ++i)
        deep += "</b>";
    QString error;
    auto definition = read(report(DefaultMetrics, "<footer>" + deep + "</footer>" + DefaultSummary), &error);
    QVERIFY2(definition, qPrintable(error));
    const QString footer = definition->getSummaryDefinition().footer;
    QVERIFY(footer.contains(QLatin1String("<b>x</b>")));
    // Together with the innermost element above, the count shows that all 100000 levels were
    // closed again and none was cut off.
    QCOMPARE(footer.count(QLatin1String("</b>")), 100000);
    // 20 MiB of a plain ASCII letter, so each byte becomes one character and the two sizes can be
    // compared directly.
    const QByteArray large(20 * 1024 * 1024, 'y');
    definition = read(report(DefaultMetrics, "<footer>" + large + "</footer>" + DefaultSummary), &error);
    QVERIFY2(definition, qPrintable(error));
    QCOMPARE(definition->getSummaryDefinition().footer.size(), large.size());
}

// Starts the tests with a QCoreApplication, so they need no display; QColor works without one. The
// include below is needed because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestDefinitionReader)
#include "tst_definitionreader.moc"
