/*
 * Loads the report's JavaScript helpers from the program's resources into a ReportEngine and
 * checks what small templates that call them print, or which error they raise. For the two tables,
 * render() builds a new engine for each row, loads the helpers, registers the row's template as a
 * partial and renders it with rootData(). The tests for normalisation and for the page functions
 * drive an engine themselves, because they need extra data or a helper of their own. In each case
 * the helpers are loaded before a template that calls them is rendered.
 */
#include "report/render/reportengine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using zorvane::ReportEngine;
using zorvane::ReportFormat;

// The report's own helpers, run in the program's engine as the outputs use
// them.
class TestYardstickHelpers : public QObject
{
    Q_OBJECT

private slots:
    void helpers_data();
    void helpers();
    void usageErrors_data();
    void usageErrors();
    void normalisation();
    void pageFunctionsAbsent();
};

// A metric lookup goes in two steps: "metricData" turns the metric id into a path below "data" and
// a type, and the path leads to the value. Thus "a.negative" and "c.unknown" reach the same -1,
// once as Double and once as Integer. "g.one" and "g.two" have definitions but no data here;
// normalisation() adds it. "huge" and the visibility conditions lie at the top level, where
// templates can name them directly.
static QJsonObject rootData()
{
    return QJsonObject {
        {"data",
         QJsonObject {
             {"a", QJsonObject {{"zero", 0}, {"one", 1}, {"text", "x"}}},
             {"c", QJsonObject {{"unknown", -1}, {"none", 0}, {"four", 4}, {"below", -2},
                                {"far", -1000}}},
             {"t", QJsonObject {{"plain", QJsonObject {{"value", 61}, {"precision", 0}}}}}}},
        {"metricData",
         QJsonObject {{"a.zero",
                       QJsonObject {{"value", "a.zero"},
                                    {"type", "Double"},
                                    {"units", "%"},
                                    {"displayName", "Zero"}}},
                      {"a.text", QJsonObject {{"value", "a.text"}, {"type", "String"}}},
                      {"c.unknown", QJsonObject {{"value", "c.unknown"}, {"type", "Integer"}}},
                      {"c.none", QJsonObject {{"value", "c.none"}, {"type", "Integer"}}},
                      {"c.four", QJsonObject {{"value", "c.four"}, {"type", "Integer"}}},
                      {"c.below", QJsonObject {{"value", "c.below"}, {"type", "Integer"}}},
                      {"c.far", QJsonObject {{"value", "c.far"}, {"type", "Integer"}}},
                      {"a.negative", QJsonObject {{"value", "c.unknown"}, {"type", "Double"}}},
                      {"t.plain", QJsonObject {{"value", "t"}, {"type", "DoubleWithPrecision"}}},
                      {"g.one", QJsonObject {{"value", "g.one"}, {"type", "Double"}}},
                      {"g.two", QJsonObject {{"value", "g.two"}, {"type", "Double"}}}}},
        {"huge", 1e308},
        {"hiddenByZero", QJsonObject {{"hidden", "data.a.zero"}}},
        {"hiddenByNothing", QJsonObject {{"hidden", "data.a.missing"}}},
        {"visibleByOne", QJsonObject {{"visible", "data.a.one"}}},
    };
}

static bool loadHelpers(ReportEngine &engine, QString *error)
{
    QFile file(":/yardstick/custom/yardsticks.min.js");
    return engine.loadJavaScriptFromFile(file, error);
}

// A new engine for each call keeps rows from influencing one another. The two marker strings match
// no expected text, so a failed step shows up by name in the comparison. They are also not null,
// which keeps them apart from a render that failed.
static QString render(const QString &source, QString *error)
{
    ReportEngine engine;
    if (!loadHelpers(engine, error))
        return QStringLiteral("LOAD FAILED");
    // Registered under the name "t", which renderStatic then asks for in the same format.
    if (!engine.loadPartialFromSource("t", source, ReportFormat::Text, error))
        return QStringLiteral("REGISTER FAILED");
    return engine.renderStatic(rootData(), "t", ReportFormat::Text, error);
}

void TestYardstickHelpers::helpers_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // A positive value too small for one decimal is shown as "<0.1", so that it does not look like
    // zero. Zero itself stays "0.0", and a negative one is simply rounded: -0.05 gives "-0.1".
    QTest::newRow("percent small") << "{{{percent 0.05}}}"
                                   << "<0.1";
    QTest::newRow("percent zero") << "{{{percent 0}}}"
                                  << "0.0";
    QTest::newRow("percent negative") << "{{{percent -0.05}}}"
                                      << "-0.1";
    // The brackets make the blank after "supported" visible, which is part of the result.
    QTest::newRow("percent text") << "[{{{percent \"abc\"}}}]"
                                  << "[not supported ]";
    // Rounding can carry into a new digit: 99.95 with one decimal becomes 100.0, and 9.999 with
    // two becomes 10.00.
    QTest::newRow("number 99.95") << "{{number 99.95}}"
                                  << "100.0";
    QTest::newRow("number 9.999") << "{{number 9.999}}"
                                  << "10.00";
    QTest::newRow("number negative") << "{{number -5}}"
                                     << "-5.00";
    // Rounds to six significant digits, 12.3456789 to 12.3457. Whole numbers such as 1000 gain no
    // decimals, and the small value below is written without an exponent.
    QTest::newRow("preciseNumber") << "{{preciseNumber 12.3456789}}"
                                   << "12.3457";
    QTest::newRow("preciseNumber 1000") << "{{preciseNumber 1000}}"
                                        << "1000";
    QTest::newRow("preciseNumber small") << "{{preciseNumber 0.000012345}}"
                                         << "0.000012345";
    // Widths are held to at most 100, and text that is not a number gives 0.
    QTest::newRow("barWidth") << "{{barWidth 150}} {{barWidth \"x\"}}"
                              << "100 0";
    // The bar has one "=" for each full ten percent: 73.2 gives seven and 100 gives ten. Zero has
    // a single end mark, while 4 has both ends with nothing between them.
    QTest::newRow("bar 0") << "{{percentToBar 0}}"
                           << "|";
    QTest::newRow("bar 4") << "{{percentToBar 4}}"
                           << "||";
    QTest::newRow("bar 73.2") << "{{{percentToBar 73.2}}}"
                              << "|=======|";
    QTest::newRow("bar 100") << "{{{percentToBar 100}}}"
                             << "|==========|";
    // The length is capped, as a value of 1e308 would otherwise ask for a string of impossible
    // size.
    QTest::newRow("bar huge") << "{{{percentToBar huge}}}"
                              << "|====================|";
    // 1e308 is close to the largest double, about 1.8e308, so multiplying it by ten would already
    // give infinity. The helpers have to print it as it is.
    QTest::newRow("huge number") << "{{number huge}} {{percent huge}}"
                                 << "1e+308 1e+308";
    // Padding also cuts: of nine characters the last eight are kept, so a column holds its width.
    QTest::newRow("padLeft") << "{{padLeft \"123456789\" 8}}"
                             << "23456789";
    QTest::newRow("padRight") << "[{{padRight \"ab\" 4}}]"
                              << "[ab  ]";
    // Used as a block, the helper takes the width alone and pads what stands inside the block.
    QTest::newRow("padLeft block") << "[{{#padLeft 3}}a{{/padLeft}}]"
                                   << "[  a]";
    // Inner quotes are doubled and the whole field is put in quotes. A comma or a blank also
    // brings the quotes, while a plain word stays bare.
    QTest::newRow("csv quotes") << "{{{csvEscape 'He said \"hi\"'}}}"
                                << "\"He said \"\"hi\"\"\"";
    QTest::newRow("csv comma") << "{{{csvEscape \"1,2\"}}}"
                               << "\"1,2\"";
    QTest::newRow("csv plain") << "{{{csvEscape \"abc\"}}}"
                               << "abc";
    QTest::newRow("csv space") << "{{{csvEscape \"a b\"}}}"
                               << "\"a b\"";
    // For a count of one the part before the slash becomes singular, so "processes/node" turns
    // into "process/node". The text "1" counts as one too, and other counts leave the unit alone.
    QTest::newRow("customUnits one") << "{{customUnits 1 \"processes/node\"}}"
                                     << "process/node";
    QTest::newRow("customUnits text one") << "{{customUnits \"1\" \"nodes\"}}"
                                          << "node";
    QTest::newRow("customUnits two") << "{{customUnits 2 \"processes/node\"}}"
                                     << "processes/node";
    // 2048 reaches the first step of 1024 and gets the prefix "ki". 512 stays below it, and the
    // unit is then spelled out as "bytes".
    QTest::newRow("iecUnits") << "{{iecUnits 2048 symbol=\"B\"}} {{iecUnits 512 symbol=\"B\"}}"
                              << "kiB bytes";
    // Value and unit come from two helpers that have to choose the same step: 1500 is 1.5 times
    // 1000, hence "1.5" and "kB/s".
    QTest::newRow("siValue") << "{{siValue 1500}} {{siUnits 1500 units=\"bytes/s\"}}"
                             << "1.5 kB/s";
    // A condition asks whether the value is there, not whether it is true: a zero at the "hidden"
    // path still hides, while a missing value leaves the entry visible.
    QTest::newRow("hidden by zero") << "{{isVisible hiddenByZero}}"
                                    << "false";
    QTest::newRow("hidden by nothing") << "{{isVisible hiddenByNothing}}"
                                       << "true";
    QTest::newRow("visible by one") << "{{isVisible visibleByOne}}"
                                    << "true";
    // The metric's path ends at "t", whose "plain" object holds a value and a precision; the
    // lookup returns the value, 61.
    QTest::newRow("lookupMetric plain value") << "{{lookupMetric \"t.plain\"}}"
                                              << "61";
    // Zero is a value like others and must not be taken for a missing one.
    QTest::newRow("lookupMetric zero") << "{{lookupMetric \"a.zero\"}}"
                                       << "0";
    // An id without a definition prints nothing and raises no error.
    QTest::newRow("lookupMetric unknown") << "[{{lookupMetric \"nothing\"}}]"
                                          << "[]";
    QTest::newRow("lookupMetric unknown count") << "[{{lookupMetric \"c.unknown\"}}]"
                                                << "[]";
    QTest::newRow("lookupMetric counts")
        << "{{lookupMetric \"c.none\"}} {{lookupMetric \"c.four\"}}"
        << "0 4";
    // Only -1 stands for a count the profile does not hold.
    QTest::newRow("lookupMetric negative integers")
        << "{{lookupMetric \"c.below\"}} {{lookupMetric \"c.far\"}}"
        << "-2 -1000";
    // The rule for -1 belongs to the Integer type; the same stored number read as Double is
    // printed.
    QTest::newRow("lookupMetric negative double") << "{{lookupMetric \"a.negative\"}}"
                                                  << "-1";
    QTest::newRow("display name and units") << "{{lookupMetricDisplayName \"a.zero\"}} "
                                               "{{lookupMetricUnits \"a.zero\"}}"
                                            << "Zero %";
    QTest::newRow("string type")
        << "{{metricTypeIsString \"a.text\"}} {{metricTypeIsString \"a.zero\"}}"
        << "true false";
}

void TestYardstickHelpers::helpers()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QString error;
    QCOMPARE(render(source, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestYardstickHelpers::usageErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    // The rows cover both ways to call a helper. padLeft and padRight want one argument as a block
    // and two as a function; csvEscape wants none as a block and one as a function. Too many
    // arguments are refused like too few.
    QTest::newRow("lookupMetric") << "{{lookupMetric}}"
                                  << "Error: lookupMetric requires one argument";
    QTest::newRow("units") << "{{lookupMetricUnits 1 2}}"
                           << "Error: lookupMetricUnits requires one argument";
    QTest::newRow("padLeft none") << "{{padLeft}}"
                                  << "Error: invalid usage of padLeft";
    QTest::newRow("padLeft block") << "{{#padRight 1 2}}x{{/padRight}}"
                                   << "Error: invalid usage of padRight, an argument is required "
                                      "when used as a block";
    QTest::newRow("padLeft function") << "{{padLeft 1}}"
                                      << "Error: invalid usage of padLeft, two arguments are "
                                         "required when used as a function";
    QTest::newRow("csvEscape two") << "{{csvEscape 1 2}}"
                                   << "Error: invalid usage of csvEscape";
    QTest::newRow("csvEscape block") << "{{#csvEscape 1}}x{{/csvEscape}}"
                                     << "Error: invalid usage of csvEscape, no arguments should be "
                                        "passed when used as a block";
    QTest::newRow("csvEscape function") << "{{csvEscape}}"
                                        << "Error: invalid usage of csvEscape, an argument is "
                                           "required when used as a function";
}

void TestYardstickHelpers::usageErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QString error;
    // A failed render returns a null string, which differs from output that is merely empty. The
    // message must also reach the caller without anything added to it.
    QVERIFY(render(source, &error).isNull());
    QCOMPARE(error, message);
}

void TestYardstickHelpers::normalisation()
{
    ReportEngine engine;
    QString error;
    QVERIFY2(loadHelpers(engine, &error), qPrintable(error));
    QJsonObject root = rootData();
    QJsonObject data = root["data"].toObject();
    // Plain numbers stand for the first two metrics and an object with a mean for the third; the
    // helper has to take both forms.
    data["g"] = QJsonObject {{"one", 20}, {"two", 40}, {"three", QJsonObject {{"mean", 5}}}};
    root["data"] = data;
    QJsonObject definitions = root["metricData"].toObject();
    definitions["g.three"] = QJsonObject {{"value", "g.three"}, {"type", "Double"}};
    // The objects above are copies, so the changes take effect only once they are written back
    // into root.
    root["metricData"] = definitions;
    // Entries of one group are scaled to its largest mean: with 20 and 40 in group "x" the results
    // are 50 and 100. An entry alone in its group is its own maximum, so it gets 100 and noBar.
    // With maxBarValue the scale is that number instead, 40 of 80 being 50, and noBar stays unset.
    // value.min prints nothing, since none of the values has a minimum.
    root["entries"] = QJsonArray {QJsonObject {{"metricId", "g.one"}, {"group", "x"}},
                                  QJsonObject {{"metricId", "g.two"}, {"group", "x"}},
                                  QJsonObject {{"metricId", "g.three"}, {"group", "single"}},
                                  QJsonObject {{"metricId", "g.two"}, {"maxBarValue", 80}}};
    QVERIFY(engine.loadPartialFromSource(
        "t",
        "{{#each (normaliseMetrics "
        "entries)}}{{normalisedValue.mean}}/{{noBar}}/{{value.min}};{{/each}}",
        ReportFormat::Text, &error));
    // The warning comes from the second render below, not from the next one. QTest keeps the entry
    // until the message arrives.
    QTest::ignoreMessage(QtWarningMsg, "unknown metric: nothing");
    QCOMPARE(engine.renderStatic(root, "t", ReportFormat::Text, &error),
             QString("50/false/;100/false/;100/true/;50//;"));
    // A metric without a definition warns in the log and the output goes on.
    QVERIFY(engine.loadPartialFromSource(
        "u", "{{#each (normaliseMetrics unknown)}}[{{value.mean}}]{{/each}}", ReportFormat::Text,
        &error));
    root["unknown"] = QJsonArray {QJsonObject {{"metricId", "nothing"}}};
    // The entry without a definition still takes its turn in the loop, with an empty value between
    // the brackets.
    QCOMPARE(engine.renderStatic(root, "u", ReportFormat::Text, &error), QString("[]"));
}

void TestYardstickHelpers::pageFunctionsAbsent()
{
    QString error;
    ReportEngine engine;
    QVERIFY(loadHelpers(engine, &error));
    // Adds a helper that reports from inside the engine. It joins its findings with semicolons
    // into one string, which can then be compared in a single step.
    QVERIFY(engine.loadJavaScriptFromSource(
        "ReportEngine.registerHelpers({all: {probe: function () { return [typeof "
        "yardsticks.toggleMetric,"
        " typeof yardsticks.makeRadarData, typeof yardsticks.hslToRgb(0, 1, 0.5),"
        " yardsticks.hslToRgb(0, 1, 0.5), yardsticks.computeColor({a: {b: [10, 0, 0], \"default\": "
        "[0, 0, 50]}},"
        " 'a.b'), yardsticks.computeColor(null, 'x')].join(';'); }}});",
        &error));
    QVERIFY(engine.loadPartialFromSource("p", "{{{probe}}}", ReportFormat::Text, &error));
    // Results in order: the two page functions do not exist in this script, while hslToRgb does
    // and gives red for hue 0. The grey for 'a.b' comes from the "default" entry [0, 0, 50], as
    // [10, 0, 0] has lightness 0 and would be black. Without a colour table the result is black.
    // The probe reads no report data, so an empty root will do.
    QCOMPARE(engine.renderStatic({}, "p", ReportFormat::Text, &error),
             QString("undefined;undefined;string;rgb(255, 0, 0);rgb(128, 128, 128);rgb(0, 0, 0)"));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_GUILESS_MAIN(TestYardstickHelpers)
#include "tst_yardstickhelpers.moc"
