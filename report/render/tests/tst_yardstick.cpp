/*
 * Exercises the yardstick report class with Qt Test, from loading an XML definition through
 * setting metric values and advice to writing text, HTML, CSV, JSON and command-line output. The
 * fixture XML is read once into a shared byte array, and the tests build their own report objects
 * from it, so values set in one do not leak into another. Tests that render start from a helper
 * that fills in the metrics. They then either prepare the report and render from the cached
 * preparation, or use the call that does both. Expected results are numeric codes, with 0 for
 * success, plus the message left in the report object.
 */
#include "common/utils/suiteenv.h"
#include "report/model/defaultmetrics.h"
#include "report/render/yardstick.h"

#include <QJsonDocument>
#include <QtTest>

#include <cstdlib>
#include <cstring>

using Mode = yardstick::SetMetricValueMode;

class TestYardstick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rejectedDefinition();
    void nullDefinition();
    void setMetricValue();
    void counts_data();
    void counts();
    void warnings();
    void errorTextIsCut();
    void defaultDominantMetric_data();
    void defaultDominantMetric();
    void dominantMetric();
    void subsectionAdvice();
    void summaryEntryAdvice();
    void renderingNeedsPreparationAndValues();
    void outputs();
    void cBuffer();
    void hostileValues();
    void deepMarkup_data();
    void deepMarkup();
    void failedRendering();
    void typesForFilename_data();
    void typesForFilename();
    void allReports();

private:
    // Kept out of the private slots, because Qt Test would run a slot there as a test. The caller
    // owns the returned report, which has not been prepared yet.
    std::unique_ptr<yardstick> filled();
    // Raw XML of the fixture definition. It has to be loaded before a test constructs a report
    // from it, and a test that changes it must put it back, since later tests read the same bytes.
    QByteArray m_xml;
};

// Qt Test runs this once before the other slots. If the file cannot be opened, the failed check
// here keeps the remaining tests from running against an empty definition.
void TestYardstick::initTestCase()
{
    QFile file(QFINDTESTDATA("data/report.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_xml = file.readAll();
}

// The id under which a metric of the definition holds its value.
static QString jsonId(const yardstick &report, const char *id)
{
    return report.reportConfig().metricJsonId(QString::fromLatin1(id));
}

// Every metric of the fixture holds a value.
std::unique_ptr<yardstick> TestYardstick::filled()
{
    auto report = std::make_unique<yardstick>(m_xml.constData());
    const gauge::PMetricValues values = report->metricValues();
    const QList<gauge::PMetricDefinition> definitions = values.getDefinitions();
    for (const gauge::PMetricDefinition &definition : definitions) {
        // The dominant metric is left for the preparation to choose.
        if (values.hasMetricValue(definition.id) || definition.id.startsWith("overview.bound1."))
            continue;
        // Process and node counts below 1 are refused, as counts() checks, so their defaults are
        // raised by 4: a default of 0 becomes 4. The other metrics simply take the default of
        // their type, which is enough to make them count as set.
        const QVariant value = definition.id == "applicationDetails.processes.plain"
                || definition.id == "applicationDetails.nodes.plain"
            ? QVariant(definition.type.defaultValue().toInt() + 4)
            : definition.type.defaultValue();
        report->setMetricValue(definition.id, value, Mode::RejectIfUndefined);
    }
    // These replace the defaults given in the loop. Compute is the largest of the three, so
    // preparation picks it as dominant, and outputs() relies on that for "wave_c is Compute-bound"
    // and the 73.2% line.
    report->setMetricValue(jsonId(*report, "compute"), 73.2, Mode::RejectIfUndefined);
    report->setMetricValue(jsonId(*report, "comms"), 20.0, Mode::RejectIfUndefined);
    report->setMetricValue(jsonId(*report, "io"), 0.05, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.exeName", QString("wave_c"),
                           Mode::RejectIfUndefined);
    return report;
}

void TestYardstick::rejectedDefinition()
{
    // A definition that parses as XML but lacks the expected content leaves an error in the object
    // instead of throwing. Rendering must then return a non-zero code and leave the output empty.
    yardstick report("<report/>");
    QVERIFY(report.hasErrorMessage());
    QByteArray out;
    QVERIFY(report.generateAndWrite(out, YardstickText) != 0);
    QVERIFY(out.isEmpty());
}

void TestYardstick::nullDefinition()
{
    yardstick report(static_cast<const char *>(nullptr));
    QCOMPARE(QString(report.getErrorMessage()), QString("xml layout buffer pointer is null"));
}

void TestYardstick::setMetricValue()
{
    yardstick report(m_xml.constData());
    QVERIFY2(!report.hasErrorMessage(), report.getErrorMessage());
    QVERIFY(report.getErrorMessage() == nullptr);
    // Under RejectIfUndefined an unknown id yields 4 and a message naming it.
    QCOMPARE(report.setMetricValue("nothing", 1.0, Mode::RejectIfUndefined), 4);
    QCOMPARE(QString(report.getErrorMessage()), QString("unknown metric: \"nothing\""));
    // AddIfUndefined creates the metric and fixes its type from the first value. "added" starts as
    // a double, so the later string is refused with code 10 even though the mode allows adding.
    QCOMPARE(report.setMetricValue("added", 1.0, Mode::AddIfUndefined), 0);
    QCOMPARE(report.getMetricValue("added"), QVariant(1.0));
    QCOMPARE(report.setMetricValue("added", QString("x"), Mode::AddIfUndefined), 10);
    QVERIFY(QString(report.getErrorMessage()).startsWith("expected type \""));
    // These two values come from the definition itself, so they can be read without having been
    // set.
    QCOMPARE(report.getMetricValue("report.src.values"),
             QVariant(QString("zorvane:/custom-report-api")));
    QCOMPARE(report.getMetricValue("version"), QVariant(9));
}

void TestYardstick::counts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("code");
    // The lower limit is tested from both sides: 0 gives code 9, while 1 is the smallest accepted
    // count.
    QTest::newRow("no processes") << "applicationDetails.processes.plain" << 0 << 9;
    QTest::newRow("no nodes") << "applicationDetails.nodes.plain" << 0 << 9;
    QTest::newRow("one process") << "applicationDetails.processes.plain" << 1 << 0;
    QTest::newRow("one node") << "applicationDetails.nodes.plain" << 1 << 0;
}

void TestYardstick::counts()
{
    QFETCH(QString, id);
    QFETCH(int, value);
    QFETCH(int, code);
    yardstick report(m_xml.constData());
    QCOMPARE(report.setMetricValue(id, value, Mode::RejectIfUndefined), code);
    if (code)
        QVERIFY(QString(report.getErrorMessage()).endsWith("Value must be >= 1."));
}

void TestYardstick::warnings()
{
    yardstick report(m_xml.constData());
    QVERIFY(!report.hasWarningMessage());
    // Warnings are keyed by the first argument. They come out in key order, not in order of
    // insertion, and the first text for a key wins, so "b", "a", "a" yields the text of "a" and
    // then that of "b".
    report.setWarningMessage("b", "second");
    report.setWarningMessage("a", "first");
    report.setWarningMessage("a", "ignored");
    QCOMPARE(report.getWarningMessage(), QString("first\nsecond\n"));
}

void TestYardstick::errorTextIsCut()
{
    yardstick report(m_xml.constData());
    // 4094 bytes and a three-byte character that would end past 4095.
    report.setErrorMessage(QString(4094, 'x') + QString::fromUtf8("\xe2\x82\xac") + "tail");
    QCOMPARE(std::strlen(report.getErrorMessage()), size_t(4094));
    QVERIFY(QString::fromUtf8(report.getErrorMessage()).toUtf8().size() == 4094);
    report.setErrorMessage(QString(5000, 'y'));
    QCOMPARE(std::strlen(report.getErrorMessage()), size_t(4095));
    report.setErrorMessage("short");
    QCOMPARE(QString(report.getErrorMessage()), QString("short"));
}

void TestYardstick::defaultDominantMetric_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("dominant");
    // Comms and io tie at 5.0, and the earlier one in the definition's order is expected to win.
    QTest::newRow("3 5 5") << QVariantList {3.0, 5.0, 5.0} << "comms";
    QTest::newRow("first") << QVariantList {9.0, 5.0, 5.0} << "compute";
    // An invalid QVariant stands for a metric that is never set. The result is then an empty id,
    // even though the other two values could be compared.
    QTest::newRow("missing") << QVariantList {3.0, QVariant(), 5.0} << "";
}

void TestYardstick::defaultDominantMetric()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, dominant);
    yardstick report(m_xml.constData());
    const char *ids[] = {"compute", "comms", "io"};
    for (int i = 0; i < 3; ++i) {
        // Skipping the call leaves the metric without a value, which is what the "missing" row
        // needs.
        if (values.at(i).isValid())
            report.setMetricValue(jsonId(report, ids[i]), values.at(i), Mode::RejectIfUndefined);
    }
    QCOMPARE(report.getDefaultDominantMetric(), dominant);
    if (dominant.isEmpty())
        QCOMPARE(QString(report.getErrorMessage()),
                 QString("metric \"comms\" can't be converted to double"));
}

void TestYardstick::dominantMetric()
{
    yardstick report(m_xml.constData());
    QVERIFY(report.dominantMetricNeedsSetting());
    QCOMPARE(report.setDominantMetric("nothing"), 4);
    QCOMPARE(QString(report.getErrorMessage()), QString("metric \"nothing\" not recognised"));
    // Choosing a dominant metric also fills the overview.bound1 group: its long text, the JSON id
    // of the metric, and the id and heading of the matching subsection.
    QCOMPARE(report.setDominantMetric("compute"), 0);
    QVERIFY(!report.dominantMetricNeedsSetting());
    QCOMPARE(report.getMetricValue("overview.bound1.long"), QVariant(QString("Compute-bound")));
    QCOMPARE(report.getMetricValue("overview.bound1.type"), QVariant(jsonId(report, "compute")));
    QCOMPARE(report.getMetricValue("overview.bound1.subsectionId"), QVariant(QString("cpu")));
    QCOMPARE(report.getMetricValue("overview.bound1.subsectionHeading"), QVariant(QString("CPU")));
    // An empty id is valid for the secondary metric. It means there is none, and the text is
    // stored as an empty string so that the metric still has a value.
    QCOMPARE(report.setSecondaryDominantMetric(""), 0);
    QCOMPARE(report.getMetricValue("overview.bound2.long"), QVariant(QString("")));
}

void TestYardstick::subsectionAdvice()
{
    yardstick report(m_xml.constData());
    // Advice numbers start at 1, and this subsection has two slots, so 0 and 3 both give code 16
    // but with different messages. An unknown subsection has its own code, 5.
    QCOMPARE(report.setSubsectionAdvice("cpu", 0, "x"), 16);
    QVERIFY(QString(report.getErrorMessage()).endsWith("Advice string indexing starts at '1'."));
    QCOMPARE(report.setSubsectionAdvice("cpu", 3, "x"), 16);
    QVERIFY(QString(report.getErrorMessage()).endsWith("Expected number in range 1..2"));
    QCOMPARE(report.setSubsectionAdvice("none", 1, "x"), 5);
    QCOMPARE(QString(report.getErrorMessage()),
             QString("subsection with ID \"none\" was not found"));
    // Maps an advice number of the "cpu" subsection to the id under which its text is stored as a
    // metric value.
    const auto advice = [&](unsigned n) {
        return gauge::ReportDefinition::SubsectionDef::adviceJsonValue(report.reportConfig(), "cpu",
                                                                       n);
    };
    // A list longer than the number of slots is not an error: "three" is dropped and the call
    // still returns 0.
    QCOMPARE(report.setSubsectionAdvice("cpu", QStringList {"one", "two", "three"}), 0);
    QCOMPARE(report.getMetricValue(advice(1)), QVariant(QString("one")));
    QCOMPARE(report.getMetricValue(advice(2)), QVariant(QString("two")));
    // A shorter list clears the slots it does not reach, so "two" from the previous call must not
    // survive in slot 2.
    QCOMPARE(report.setSubsectionAdvice("cpu", QStringList {"only"}), 0);
    QCOMPARE(report.getMetricValue(advice(2)), QVariant(QString("")));
    QCOMPARE(report.getSubsectionAdviceMaxNumber("cpu"), 2);
}

void TestYardstick::summaryEntryAdvice()
{
    yardstick report(m_xml.constData());
    QCOMPARE(report.setSummaryEntryAdvice("none", "x"), 6);
    QCOMPARE(report.setSummaryEntryAdvice("compute", "<b>go</b>"), 0);
    QCOMPARE(report.setSummaryOverviewAdvice("all"), 0);
    QCOMPARE(report.getMetricValue("overview.advice"), QVariant(QString("all")));
}

void TestYardstick::renderingNeedsPreparationAndValues()
{
    std::unique_ptr<yardstick> report = filled();
    QByteArray out;
    // Rendering from cached information without a preparation gives 104.
    QCOMPARE(report->generateAndWriteUsingCachedInfo(out, YardstickText), 104);
    QCOMPARE(report->prepareCachedInfo(), 0);
    QCOMPARE(report->generateAndWriteUsingCachedInfo(out, YardstickText), 0);
    QVERIFY(!out.isEmpty());
    // Setting a value after preparation makes the cached information stale, so the same call that
    // just succeeded returns 104 again until the report is prepared anew.
    report->setMetricValue(jsonId(*report, "io"), 1.0, Mode::RejectIfUndefined);
    QCOMPARE(report->generateAndWriteUsingCachedInfo(out, YardstickText), 104);

    yardstick empty(m_xml.constData());
    // The three summary metrics are set so that a dominant one can be chosen, and the failure
    // below comes from the other metrics that have no value. The message lists them one per line,
    // indented by eight spaces.
    for (const char *id : {"compute", "comms", "io"})
        empty.setMetricValue(jsonId(empty, id), 1.0, Mode::RejectIfUndefined);
    QByteArray none;
    QCOMPARE(empty.generateAndWrite(none, YardstickText), 7);
    const QString error = empty.getErrorMessage();
    QVERIFY2(
        error.startsWith("No metric values have been set for the following metrics:\n        "),
        qPrintable(error));
    QVERIFY(error.contains("\n        " + jsonId(empty, "scalar")));
    QVERIFY(none.isEmpty());
}

void TestYardstick::outputs()
{
    std::unique_ptr<yardstick> report = filled();
    QCOMPARE(report->prepareCachedInfo(), 0);
    QByteArray json;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(json, YardstickJson), 0);
    // QJsonObject returns its keys sorted, so this list is alphabetical and does not reflect the
    // order of writing.
    QCOMPARE(QJsonDocument::fromJson(json).object().keys(),
             QStringList({"brandingData", "colorData", "data", "headerData", "metricData",
                          "subsections", "summaryData"}));
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    QVERIFY2(text.contains("Summary: wave_c is Compute-bound\n"), text.constData());
    QVERIFY(
        text.contains("Compute:                                     73.2%            |=======|\n"));
    QByteArray html;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(html, YardstickHtml), 0);
    QVERIFY(html.startsWith("<!DOCTYPE HTML>"));
    QByteArray csv;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(csv, YardstickCsv), 0);
    QVERIFY(csv.startsWith("Name,Value\n"));
    // An advice slot without text still gets its row, with nothing after the comma.
    QVERIFY(csv.contains("\n\"CPU Advice 2\",\n"));
    QByteArray line;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(line, YardstickCommandLineSummary), 0);
    QVERIFY(line.startsWith("Tavrel LUM profiling summary\n============================\n"));
}

void TestYardstick::cBuffer()
{
    std::unique_ptr<yardstick> report = filled();
    // A null target pointer is reported as 13. A new report is then built, so the successful case
    // does not start from the state left by the failure.
    QCOMPARE(report->generateAndWrite(static_cast<char **>(nullptr), YardstickText), 13);
    report = filled();
    char *buffer = nullptr;
    QCOMPARE(report->generateAndWrite(&buffer, YardstickText), 0);
    QVERIFY(buffer);
    QByteArray bytes;
    // No explicit preparation was made, so this also shows that generateAndWrite prepares the
    // report itself and leaves the result usable. The C string must be as long as the byte array
    // from the same data.
    QCOMPARE(report->generateAndWriteUsingCachedInfo(bytes, YardstickText), 0);
    QCOMPARE(std::strlen(buffer), size_t(bytes.size()));
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(buffer);
}

void TestYardstick::hostileValues()
{
    std::unique_ptr<yardstick> report = filled();
    report->setMetricValue(jsonId(*report, "compute"), qQNaN(), Mode::RejectIfUndefined);
    report->setMetricValue(jsonId(*report, "comms"), qInf(), Mode::RejectIfUndefined);
    report->setMetricValue(jsonId(*report, "io"), 1e308, Mode::RejectIfUndefined);
    // The dominant metric is chosen explicitly, so preparation does not have to pick one by
    // comparing NaN and infinity.
    report->setDominantMetric("io");
    // Mixes closed placeholders of two styles, a script end tag and an unclosed triple brace, to
    // cover the template, HTML and script contexts at once.
    const QString advice = "{{overview.bound1.long}} ${cpu} </script><script>x()</script> {{{";
    report->setSummaryOverviewAdvice(advice);
    report->setMetricValue("applicationDetails.notes", advice, Mode::RejectIfUndefined);
    QCOMPARE(report->prepareCachedInfo(), 0);
    for (YardstickType type :
         {YardstickText, YardstickHtml, YardstickCsv, YardstickJson, YardstickCommandLineSummary}) {
        QByteArray out;
        QCOMPARE(report->generateAndWriteUsingCachedInfo(out, type), 0);
        QVERIFY2(!out.isEmpty(), qPrintable(QString::number(type)));
    }
    QByteArray text;
    report->generateAndWriteUsingCachedInfo(text, YardstickText);
    // Advice is data: its braces are never evaluated.
    QVERIFY2(text.contains("{{overview.bound1.long}} ${cpu}"), text.constData());
    // The bar stops at 20 marks however large the value, whereas 73.2 gives 7 in outputs(). The
    // check after it expects the entry whose value is NaN to be left out of the text.
    QVERIFY(text.contains(" 1e+308%            |====================|\n"));
    QVERIFY(!text.contains("Compute:"));
    QByteArray json;
    report->generateAndWriteUsingCachedInfo(json, YardstickJson);
    // JSON has no literal for NaN or infinity, so parsing the output shows that these values were
    // written in a form the format allows.
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestYardstick::deepMarkup_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("text") << int(YardstickText);
    QTest::newRow("CSV") << int(YardstickCsv);
    QTest::newRow("command line") << int(YardstickCommandLineSummary);
    QTest::newRow("HTML") << int(YardstickHtml);
}

// Markup nested thousands of levels deep, in advice and in the definition,
// is text like any other.
void TestYardstick::deepMarkup()
{
    QFETCH(int, type);
    // Deep enough that code recursing once per element would need 20000 nested calls for either
    // copy of the markup.
    const int depth = 20000;
    const QString deep = QString("<b>").repeated(depth) + "deeply nested" + QString("</b>").repeated(depth);
    QByteArray xml = m_xml;
    xml.replace("This application run was", QString("<span>%1</span> This application run was").arg(deep).toUtf8());
    // filled() reads m_xml, so the altered definition is swapped in just for that call. It is
    // swapped back before the next check, because a failing QVERIFY2 returns at once and would
    // leave the altered XML to later tests.
    m_xml.swap(xml);
    std::unique_ptr<yardstick> report = filled();
    m_xml.swap(xml);
    QVERIFY2(!report->hasErrorMessage(), report->getErrorMessage());
    report->setSummaryOverviewAdvice(deep);
    QCOMPARE(report->prepareCachedInfo(), 0);
    QByteArray out;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(out, YardstickType(type)), 0);
    QVERIFY2(!report->hasErrorMessage(), report->getErrorMessage());
    // Plain text must contain the phrase twice, once from the advice and once from the definition.
    // For the command-line summary only the heading is checked.
    if (type == YardstickText)
        QCOMPARE(out.count("deeply nested"), 2);
    else if (type == YardstickCommandLineSummary)
        QVERIFY(out.startsWith("Tavrel LUM profiling summary\n"));
    else
        QVERIFY(out.contains("deeply nested"));
}

void TestYardstick::failedRendering()
{
    std::unique_ptr<yardstick> report = filled();
    QCOMPARE(report->prepareCachedInfo(), 0);
    // Starts with content so that the emptiness check proves a failed rendering clears the output,
    // not merely that nothing was written.
    QByteArray out = "old";
    QCOMPARE(report->generateAndWriteUsingCachedInfo(out, YardstickType(7)), int(YardstickRenderFailed));
    QVERIFY(out.isEmpty());
    QCOMPARE(QString(report->getErrorMessage()),
             QString("Error generating static report: Invalid report format specified"));
    // Any non-null address will do here. It is never dereferenced by the test, and finding null
    // afterwards shows that the failing call reset the pointer.
    char *buffer = reinterpret_cast<char *>(&out);
    report = filled();
    QCOMPARE(report->generateAndWrite(&buffer, YardstickType(7)), int(YardstickRenderFailed));
    QVERIFY(!buffer);
}

void TestYardstick::typesForFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("txt") << "r.txt" << QStringList {"r.txt"};
    QTest::newRow("htm") << "dir.x/r.htm" << QStringList {"dir.x/r.htm"};
    QTest::newRow("json") << "r.json" << QStringList {"r.json"};
    // Suffixes are matched case-sensitively. An unrecognised name is not used at all, and the
    // result falls back to an HTML and a text file built from the base name.
    QTest::newRow("capitals") << "r.TXT" << QStringList {"base.html", "base.txt"};
    // Without the environment variable used in allReports(), ".all" is treated like an unknown
    // suffix.
    QTest::newRow("all when off") << "r.all" << QStringList {"base.html", "base.txt"};
}

void TestYardstick::typesForFilename()
{
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    QCOMPARE(yardstickTypesForFilename(name, "base.").keys(), files);
}

void TestYardstick::allReports()
{
    // The cache is discarded after each change of the variable, so that the next lookup sees the
    // new state. The result is taken first and the variable removed before the checks, since a
    // failing QCOMPARE returns early and would leave the setting active for whatever runs next.
    qputenv("STRIX_ENABLE_ALL_REPORTS_GENERATION", "1");
    discardEnvCache();
    const QMap<QString, YardstickType> types = yardstickTypesForFilename("r.all", "base.");
    qunsetenv("STRIX_ENABLE_ALL_REPORTS_GENERATION");
    discardEnvCache();
    QCOMPARE(types.keys(), QStringList({"r.csv", "r.html", "r.html.json", "r.txt"}));
    QCOMPARE(types.value("r.html.json"), YardstickJson);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestYardstick)
#include "tst_yardstick.moc"
