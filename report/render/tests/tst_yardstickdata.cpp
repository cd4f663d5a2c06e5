/*
 * Checks the JSON that the gauge::json functions make of a report definition: logos, summary rows,
 * subsections with their metrics, and colours. Apart from the branding test, which fills a
 * definition through its setters, the definitions are parsed by read() from small XML texts put
 * together from Metrics, summaryXml and a subsections element. Expected ids are largely asked of
 * the definition's configuration, so those checks compare how the parts refer to each other, not
 * fixed spellings. Two tests at the ends of the chain cover the conversion of a colour to HSL and
 * of an image to a data URI.
 */
#include "report/model/reportdefinition.h"
#include "report/render/yardstickdata.h"

#include <QtTest>

#include <memory>

using gauge::ReportDefinition;
namespace json = gauge::json;

class TestYardstickData : public QObject
{
    Q_OBJECT

private slots:
    void branding();
    void colours_data();
    void colours();
    void summary();
    void summaryPlaceholderError();
    void subsections();
    void entryColourNames();
    void pngDataUri();
};

// Puts the body into a report element with the right namespace and parses it. The attributes are
// pasted straight after name="R", so they have to begin with a blank. On an error the text goes to
// the log and the result is null, which callers check first.
static std::unique_ptr<ReportDefinition> read(const QByteArray &body,
                                              const QByteArray &attributes = {})
{
    const QByteArray xml = "<report xmlns=\"" + ReportDefinition::NamespaceUri.toUtf8()
        + "\" name=\"R\"" + attributes + ">" + body + "</report>";
    QString error;
    std::unique_ptr<ReportDefinition> definition(ReportDefinition::createFromXml(
        xml, QUrl("file:///r.xml"), ReportDefinition::DefaultSchemaFilename, &error,
        ReportDefinition::ValidationDefault, ReportDefinition::Config()));
    if (!error.isEmpty())
        qWarning().noquote() << error;
    // unique_ptr cannot be copied, so the conditional needs the move; nullptr is converted to the
    // same type.
    return error.isEmpty() ? std::move(definition) : nullptr;
}

// Gives the tests one metric with a colour of its own, one without, and one of type string that
// can serve as an error metric.
static const QByteArray Metrics
    = "<reportMetrics><reportMetric id=\"a\" displayName=\"A\" units=\"%\" colour=\"red\"/>"
      "<reportMetric id=\"b\" displayName=\"B\" units=\"s\"/>"
      "<reportMetric id=\"err\" displayName=\"Error\" type=\"string\"/></reportMetrics>";

// Tests that are not about the summary take the default entry. The placeholder in the heading is
// the one whose translation summary() checks.
static QByteArray summaryXml(const QByteArray &entries = "<entry id=\"e\" reportMetric=\"a\"/>")
{
    return "<summary><heading>H ${zorvane.appDetails.exeName}</heading>" + entries + "</summary>";
}

void TestYardstickData::branding()
{
    ReportDefinition definition;
    definition.setReportLogo(ReportDefinition::DefaultLogo);
    // With the default logo and no link there is a single, large logo, and its "link" key is left
    // out instead of being empty.
    definition.setReportLogoLink(QString());
    QJsonArray logos = json::createBrandingData(definition)["logos"].toArray();
    QCOMPARE(logos.size(), 1);
    QCOMPARE(logos[0].toObject()["height"].toInt(), 150);
    QVERIFY(logos[0].toObject()["altData"].toString().startsWith("data:image/png;base64,iVBOR"));
    QVERIFY(!logos[0].toObject().contains("link"));

    // Differs from the default in case alone and still counts as a custom logo, so the comparison
    // is case sensitive. The custom logo then comes first without inline data, and the default one
    // follows at height 30 with its own link.
    definition.setReportLogo(ReportDefinition::DefaultLogo.toUpper());
    definition.setReportLogoLink("https://example.invalid/");
    logos = json::createBrandingData(definition)["logos"].toArray();
    QCOMPARE(logos.size(), 2);
    QCOMPARE(logos[0].toObject()["link"].toString(), QString("https://example.invalid/"));
    QVERIFY(!logos[0].toObject().contains("altData"));
    QCOMPARE(logos[1].toObject()["height"].toInt(), 30);
    QCOMPARE(logos[1].toObject()["link"].toString(), ReportDefinition::DefaultLogoLink);
    QVERIFY(!logos[1].toObject()["altData"].toString().isEmpty());
}

void TestYardstickData::colours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QJsonArray>("hsl");
    // Black, grey and white have no hue, which QColor reports as -1. For the grey below, 128 / 255
    // is 50.2 percent, rounded to 50.
    QTest::newRow("black") << QColor(Qt::black) << QJsonArray {-1, 0, 0};
    QTest::newRow("grey") << QColor(128, 128, 128) << QJsonArray {-1, 0, 50};
    QTest::newRow("red") << QColor(Qt::red) << QJsonArray {0, 100, 50};
    QTest::newRow("white") << QColor(Qt::white) << QJsonArray {-1, 0, 100};
}

void TestYardstickData::colours()
{
    QFETCH(QColor, colour);
    QFETCH(QJsonArray, hsl);
    QCOMPARE(json::colourToHslArray(colour), hsl);
}

void TestYardstickData::summary()
{
    auto definition
        = read(Metrics
               + summaryXml("<entry id=\"e\" reportMetric=\"a\" extraReportMetric=\"b\" "
                            "requires=\"!b\" chartLabel=\"L\"/>"
                            "<entry id=\"f\" reportMetric=\"b\" machineReadableOnly=\"true\" "
                            "requires=\"b\"/>")
               + "<subsections/>");
    QVERIFY(definition);
    // Filled beforehand to show that a successful call leaves the string empty.
    QString error = "stale";
    const QJsonObject data = json::createSummaryData(*definition, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(data["headingHtmlTemplate"].toString(), QString("H {{applicationDetails.exeName}}"));
    const QJsonArray rows = data["rows"].toArray();
    QCOMPARE(rows.size(), 2);
    const QList<ReportDefinition::SummaryEntryDef> entries
        = definition->getSummaryDefinition().entries;
    // A leading "!" in requires turns the condition round: "!x" becomes hidden = "data.x" with the
    // mark cut off by mid(1), while plain "x" becomes visible = "data.x".
    QVERIFY(entries[0].requires.startsWith('!'));
    QCOMPARE(rows[0].toObject()["hidden"].toString(), "data." + entries[0].requires.mid(1));
    QCOMPARE(rows[1].toObject()["visible"].toString(), "data." + entries[1].requires);
    // The entry sets no heading, so the display name of its metric "a" is used.
    QCOMPARE(rows[0].toObject()["heading"].toString(), QString("A"));
    QCOMPARE(rows[0].toObject()["chartLabel"].toString(), QString("L"));
    QCOMPARE(rows[0].toObject()["adviceHtmlTemplate"].toString(),
             QString("{{{%1.advice}}}").arg(definition->config().summaryJsonId("e")));
    QVERIFY(rows[0].toObject().contains("extraMetricId"));
    // A machine-readable entry stays among the rows and is only marked.
    QVERIFY(rows[1].toObject()["machineReadableOnly"].toBool());
    QCOMPARE(data.value("adviceHtmlTemplate").toString(), QString("{{{overview.advice}}}"));
    QCOMPARE(data["primaryBound"].toString(), QString("overview.bound1.type"));
    QCOMPARE(data["taaAdviceHtmlTemplate"].toArray().size(), 1);
    // There is one bound for each declared metric, used by an entry or not: here three, although
    // "err" appears in no entry.
    QCOMPARE(data["bounds"].toArray().size(), definition->getMetricDefinitionList().size());
}

void TestYardstickData::summaryPlaceholderError()
{
    auto definition
        = read(Metrics
               + summaryXml(
                   "<entry id=\"e1\" reportMetric=\"a\"/><entry id=\"e2\" reportMetric=\"a\"/>"
                   "<entry id=\"e3\" reportMetric=\"b\"><description>${bad}</description></entry>")
               + "<subsections/>");
    // The unknown placeholder passes the parser and is found only when the summary data is made.
    QVERIFY(definition);
    QString error;
    // One bad entry empties the whole result, even though two good ones come before it.
    QVERIFY(json::createSummaryData(*definition, &error).isEmpty());
    // The message names the metric "b" of the failing entry, not the entry's own id "e3".
    QVERIFY(error.endsWith(" (in summary entry b)"));
}

void TestYardstickData::subsections()
{
    auto definition
        = read(Metrics + summaryXml()
               + "<subsections><subsection id=\"s\" heading=\"S\" colour=\"blue\" "
                 "maxAdviceStrings=\"2\" errorMetric=\"err\">"
                 "<entry reportMetric=\"a\" machineReadableOnly=\"true\"/><entry "
                 "reportMetric=\"b\" unitPrefix=\"iec\" group=\"g\" maxBarValue=\"5\"/>"
                 "<spacer requires=\"!a\"/></subsection>"
                 "<subsection id=\"empty\" heading=\"E\" colour=\"green\"/></subsections>");
    QVERIFY(definition);
    QString error;
    const QJsonArray subsections = json::createSubsectionsData(*definition, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The subsection without entries is left out of the list.
    QCOMPARE(subsections.size(), 1);
    const QJsonObject s = subsections[0].toObject();
    QCOMPARE(s["heading"].toString(), QString("S"));
    QCOMPARE(s["errorHtmlTemplate"].toString(), QString("{{err}}"));
    // One advice template for each of the two strings that maxAdviceStrings allows.
    QCOMPARE(s["adviceHtmlTemplate"].toArray().size(), 2);
    const QJsonArray metrics = s["metrics"].toArray();
    QCOMPARE(metrics.size(), 3);
    // The machine-readable entry keeps its place in the list but has no template to draw it with.
    // The indexes below count it.
    QVERIFY(!metrics[0].toObject().contains("template"));
    QCOMPARE(metrics[1].toObject()["template"].toString(), QString("numberTemplate"));
    QVERIFY(metrics[1].toObject()["useIEC"].toBool());
    QCOMPARE(metrics[1].toObject()["maxBarValue"].toDouble(), 5.0);
    QCOMPARE(metrics[1].toObject()["group"].toString(), QString("g"));
    // A spacer carries nothing but its template and its condition, here "hidden" because of the
    // "!" in "!a". QJsonObject returns its keys sorted, so the order is fixed.
    QCOMPARE(metrics[2].toObject().keys(), QStringList({"hidden", "template"}));
    QCOMPARE(metrics[2].toObject()["template"].toString(), QString("spacerTemplate"));
    // The empty subsection still has its colour.
    const QJsonObject colours = json::createColoursData(*definition, &error);
    QVERIFY(colours.contains(definition->config().subsectionJsonId("empty")));
}

void TestYardstickData::entryColourNames()
{
    auto definition = read(Metrics + summaryXml()
                           + "<subsections><subsection id=\"one\" heading=\"1\"><entry "
                             "reportMetric=\"a\"/><entry reportMetric=\"b\"/>"
                             "<entry reportMetric=\"a\"/></subsection><subsection id=\"two\" "
                             "heading=\"2\"><entry reportMetric=\"a\"/>"
                             "<entry reportMetric=\"b\"/><entry reportMetric=\"b\" "
                             "colour=\"#00ff00\"/></subsection></subsections>");
    QVERIFY(definition);
    QString error;
    const QJsonArray subsections = json::createSubsectionsData(*definition, &error);
    const ReportDefinition::Config config = definition->config();
    // An entry with its own colour gets a name made of subsection, position and metric. The
    // position counts from zero: in "two" the coloured entry is the third, hence "-2-".
    const QString own
        = config.subsectionJsonId("two") + "-2-" + definition->getMetric("b").jsonId(config);
    QCOMPARE(subsections[1].toObject()["metrics"].toArray()[2].toObject()["colorName"].toString(),
             own);
    // The entry before it shows the same metric without a colour of its own and so shares the name
    // of the metric.
    QCOMPARE(subsections[1].toObject()["metrics"].toArray()[1].toObject()["colorName"].toString(),
             definition->getMetric("b").jsonId(config));
    // #00ff00 is pure green: hue 120, full saturation, lightness 50 percent.
    QCOMPARE(json::createColoursData(*definition, &error)[own].toArray(),
             QJsonArray({120, 100, 50}));
}

void TestYardstickData::pngDataUri()
{
    // 26 characters cover the 22 of the prefix "data:image/png;base64," and the first four of the
    // encoded data.
    QCOMPARE(json::convertPngFileToBase64DataUri(":/yardstick/custom/powered-by-yardsticks.png")
                 .left(26),
             QString("data:image/png;base64,iVBO"));
    // A missing file gives a warning and an empty string, so a caller can go on without the image.
    QTest::ignoreMessage(QtWarningMsg, "Error: /no/such.png not found.");
    QCOMPARE(json::convertPngFileToBase64DataUri("/no/such.png"), QString());
}

QTEST_GUILESS_MAIN(TestYardstickData)
#include "tst_yardstickdata.moc"
