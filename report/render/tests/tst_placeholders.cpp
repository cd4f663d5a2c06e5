/*
 * Checks how ${...} placeholders in report text become Handlebars expressions, for built-in names
 * and for metric ids. The table rows run against a definition that holds the single metric
 * cpu.time and compare both the text and whether an error was written. The other slots cover a
 * null error output, the wording of the error and a metric whose id equals a built-in name.
 */
#include "report/model/reportdefinition.h"
#include "report/render/placeholders.h"

#include <QtTest>

#include <memory>

using gauge::ReportDefinition;

class TestPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void replacement_data();
    void replacement();
    void invalidWithoutErrorOutput();
    void message();
    void builtInNamesComeFirst();
};

// Builds a definition from pairs of id and display name; called without arguments it knows only
// cpu.time.
static ReportDefinition definition(const QList<QPair<QString, QString>> &metrics
                                   = {{"cpu.time", "CPU"}})
{
    QList<ReportDefinition::MetricDef> list;
    for (const auto &[id, name] : metrics) {
        ReportDefinition::MetricDef metric;
        metric.id = id;
        metric.displayName = name;
        metric.version = gauge::DefaultMetricVersion::V1; // keeps its bare id
        list.append(metric);
    }
    ReportDefinition result;
    result.setMetricDefinitionList(list);
    return result;
}

// The text expected for ${*id}: the value at three significant digits in a span whose class is the
// id, then the scaled units. A single arg() call fills every %1.
static QString scaled(const QString &id)
{
    return QStringLiteral(
               "<span class=\"%1\">{{toPrecision (siValue (lookupMetric \"%1\")) 3}}</span> "
               "{{siUnits (lookupMetric \"%1\") symbol=(lookupMetricUnits \"%1\")}}")
        .arg(id);
}

void TestPlaceholders::replacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("failed");
    // White space around the name, inside the braces, is ignored.
    QTest::newRow("built-in, spaces") << "Run ${ zorvane.appDetails.exeName } now"
                                      << "Run {{applicationDetails.exeName}} now" << false;
    QTest::newRow("bound")
        << "${zorvane.dominant.metric.bound}"
        << "<span class=\"{{overview.bound1.type}}\">{{overview.bound1.long}}</span>" << false;
    // Advice is put in with triple braces, so its markup is not escaped; the bound above uses
    // double braces.
    QTest::newRow("advice") << "${zorvane.dominant.metric.advice}"
                            << "{{{overview.advice}}}" << false;
    QTest::newRow("secondary subsection")
        << "${zorvane.secondaryDominant.metric.subsection}"
        << "<span "
           "class=\"{{overview.bound2.subsectionId}}\">{{overview.bound2.subsectionHeading}}</span>"
        << false;
    QTest::newRow("metric") << "${cpu.time}"
                            << "<span class=\"cpu.time\">{{cpu.time}}</span>" << false;
    QTest::newRow("scaled") << "${*cpu.time}" << scaled("cpu.time") << false;
    // The star must touch the id. Spaces are accepted around a plain name, but after the star they
    // make the placeholder invalid.
    QTest::newRow("star and space") << "${* cpu.time}"
                                    << "" << true;
    QTest::newRow("empty") << "${}"
                           << "" << true;
    // The first dollar sign is plain text and stays in front of the result.
    QTest::newRow("double dollar") << "$${cpu.time}"
                                   << "$<span class=\"cpu.time\">{{cpu.time}}</span>" << false;
    // A second '{' before the closing brace means this is no placeholder at all: the text stays as
    // it is and no error is written.
    QTest::newRow("brace inside") << "${a{b}"
                                  << "${a{b}" << false;
    QTest::newRow("unclosed") << "${a"
                              << "${a" << false;
    QTest::newRow("no placeholder") << "plain {{x}} <b>y</b>"
                                    << "plain {{x}} <b>y</b>" << false;
    // When an error output is given, one invalid placeholder empties the whole result, even the
    // valid part before it.
    QTest::newRow("invalid after valid") << "${cpu.time} ${nothing}"
                                         << "" << true;
    // Only the placeholder changes; the text around it is neither escaped nor checked.
    QTest::newRow("hostile text kept")
        << "</script>${cpu.time}{{{"
        << "</script><span class=\"cpu.time\">{{cpu.time}}</span>{{{" << false;
}

void TestPlaceholders::replacement()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, failed);
    // A starting value that no error would have tells an output left alone from one that was
    // cleared.
    QString error = "untouched";
    const QString out = gauge::replacePlaceholders(definition(), text, &error);
    QCOMPARE(out, result);
    QCOMPARE(!error.isEmpty() && error != "untouched", failed);
    // Text without a complete placeholder must not touch the error output.
    if (!text.contains("${") || text == "${a" || text == "${a{b}")
        QCOMPARE(error, QString("untouched"));
}

// With no error output an invalid placeholder becomes nothing and the work goes on, so "a" and "b"
// meet and the later metric is still replaced. The same kind of text with an error output gives an
// empty result.
void TestPlaceholders::invalidWithoutErrorOutput()
{
    QCOMPARE(gauge::replacePlaceholders(definition(), "a${nothing}b${cpu.time}", nullptr),
             QString("ab<span class=\"cpu.time\">{{cpu.time}}</span>"));
}

void TestPlaceholders::message()
{
    QString error;
    gauge::replacePlaceholders(definition(), "${}", &error);
    // The message quotes the placeholder as written, then lists the built-in names one to a line,
    // then the forms for metrics.
    QVERIFY(error.startsWith("Invalid placeholder \"${}\" in report:\n"));
    QVERIFY(error.contains("The built-in placeholders are:\n        ${zorvane.appDetails.exeName}\n"
                           "        ${zorvane.dominant.metric.advice}\n"));
    QVERIFY(error.endsWith(
        "    ${*metricId} : the metric value and units, scaled to a suitable SI prefix\n"));
}

void TestPlaceholders::builtInNamesComeFirst()
{
    // A metric named like a built-in is reachable only scaled.
    const ReportDefinition named = definition({{"zorvane.appDetails.exeName", "A"}});
    // The plain form is looked up among the built-ins first, while the star form goes straight to
    // the metrics.
    QCOMPARE(gauge::replacePlaceholders(named, "${zorvane.appDetails.exeName}", nullptr),
             QString("{{applicationDetails.exeName}}"));
    QCOMPARE(gauge::replacePlaceholders(named, "${*zorvane.appDetails.exeName}", nullptr),
             scaled("zorvane.appDetails.exeName"));
}

QTEST_APPLESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
