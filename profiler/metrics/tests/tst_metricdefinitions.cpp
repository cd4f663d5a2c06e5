/*
 * Tests how the metric catalogue is read from and written to XML, file by file, by directory and
 * as text, along with its filters and its construction from a variant map. Small documents go
 * through loadXMLfile() or readXml(), and the result is compared by getters or by the compact
 * lines of describe(). For a rejected document the tables fix both the message and the metrics
 * read before the failure, since those stay in the catalogue. The round-trip tests combine
 * written() and readText(), so a value has to survive both directions.
 */
#include "profiler/metrics/metricdefinitions.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// The group names cpu.time before that metric is defined, and a source stands between the two
// metrics, so the order below the root is free. The blanks around "always" and "CPU time" have to
// be trimmed, and the escaped tag has to arrive as plain text.
const char *const kTwoMetrics = R"(<?xml version="1.0"?>
<!-- sample -->
<metricdefinitions version="1.1">
  <metricGroup id="g"><metric ref="cpu.time"/></metricGroup>
  <metric id="cpu.time">
    <enabled> always </enabled>
    <units>%</units>
    <display>
      <displayName> CPU time </displayName>
      <description>Time on the CPU&lt;br&gt;per process</description>
      <colour>red</colour>
    </display>
  </metric>
  <source id="s"><sharedLibrary>x.so</sharedLibrary></source>
  <metric id="io_bytes">
    <enabled>default_no</enabled>
    <display><displayName>IO</displayName></display>
  </metric>
</metricdefinitions>
)";

// The file is opened without the Text flag, so the bytes are stored as given; the row with binary
// content depends on it. A short write returns false.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// "id|enabled|always|never|name|description" for each metric, in id order.
QStringList describe(const MetricDefinitions &definitions)
{
    QStringList lines;
    for (const Metric &metric : definitions.getAllMetrics()) {
        // The name and the description are filled in by one arg() call, which replaces both at
        // once. With two calls, a "%6" inside the name would be replaced by the description.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(metric.getId())
                     .arg(int(metric.isEnabled()))
                     .arg(int(metric.isAlwaysEnabled()))
                     .arg(int(metric.isNeverEnabled()))
                     .arg(metric.getDisplayName(), metric.getDescription());
    }
    return lines;
}

} // namespace

class TestMetricDefinitions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of their declaration. A slot whose name ends in _data is
    // not a test itself but fills the table for the slot of the same name.
    void readFile_data();
    void readFile();
    void everyFieldOfAMetric();
    void unitsAndColoursByOrder_data();
    void unitsAndColoursByOrder();
    void malformedDocumentIsLogged();
    void groupFilter_data();
    void groupFilter();
    void repeatedGroupMerges();
    void sourcesAndGroups();
    void writeThenRead();
    void unitsWithoutDisplayUnitsComeBack_data();
    void unitsWithoutDisplayUnitsComeBack();
    void carriageReturnsComeBack();
    void directoryOrderAndFirstNameWins();
    void failingFileKeepsOthers();
    void missingDirectoryIsEmpty();
    void filters_data();
    void filters();
    void sourcesOfTheVariantMap_data();
    void sourcesOfTheVariantMap();
};

void TestMetricDefinitions::readFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error"); // after "<path>:<line>: "
    QTest::addColumn<QStringList>("metrics");

    const QByteArray open = "<metricdefinitions>";
    const QByteArray close = "</metricdefinitions>";
    auto metric = [](const QByteArray &id, const QByteArray &body) {
        return "<metric id=\"" + id + "\">" + body + "</metric>";
    };

    // In "1|1|0" the metric is enabled, always enabled and not never enabled; default_no gives
    // "0|0|0", since it can still be switched on.
    QTest::newRow("two metrics") << QByteArray(kTwoMetrics) << true << QString()
                                 << QStringList {
                                        "cpu.time|1|1|0|CPU time|Time on the CPU<br>per process",
                                        "io_bytes|0|0|0|IO|"};
    // c has no <enabled> element and comes out like a, so default_yes is what a metric gets
    // without a setting.
    QTest::newRow("settings") << open + metric("a", "<enabled>default_yes</enabled>")
            + metric("b", "<enabled> never </enabled>") + metric("c", "") + close
                              << true << QString()
                              << QStringList {"a|1|0|0||", "b|0|0|1||", "c|1|0|0||"};
    // A metric id is not an XML name: it may begin with a digit.
    QTest::newRow("ids with digits, dots, underscores")
        << open + metric("1st", "") + metric("a.b.c", "") + metric("x_y", "") + close << true
        << QString() << QStringList {"1st|1|0|0||", "a.b.c|1|0|0||", "x_y|1|0|0||"};
    QTest::newRow("versions 1 and 1.0")
        << QByteArray("<metricdefinitions version=\"1\">") + metric("a", "") + close << true
        << QString() << QStringList {"a|1|0|0||"};
    // The closing tag of the root is missing. The metrics before the end are complete, so the
    // reading succeeds and sets no error text.
    QTest::newRow("cut off after a metric") << open + metric("a", "") + metric("b", "") << true
                                            << QString() << QStringList {"a|1|0|0||", "b|1|0|0||"};
    // Element names are compared with their case.
    QTest::newRow("root in other case")
        << QByteArray("<metricDefinitions/>") << false
        << QString("failed to read metric definitions start element, the element found is "
                   "metricDefinitions instead of metricdefinitions")
        << QStringList();
    QTest::newRow("version 2")
        << QByteArray("<metricdefinitions version=\"2\"/>") << false
        << QString("Error: metricdefinitions version '2' not supported, expected version 1 or "
                   "1.1")
        << QStringList();
    // An empty version is refused, whereas a root without the attribute is accepted, as the rows
    // built from "open" show.
    QTest::newRow("empty version")
        << QByteArray("<metricdefinitions version=\"\"/>") << false
        << QString("Error: metricdefinitions version '' not supported, expected version 1 or "
                   "1.1")
        << QStringList();
    // Reading stops at the bad id, but a was added before it and stays.
    QTest::newRow("hyphen in id")
        << open + metric("a", "") + metric("a-b", "") + close << false
        << QString("Error: metric id 'a-b' has invalid characters. Valid characters are "
                   "numbers, letters, '.' and '_'")
        << QStringList {"a|1|0|0||"};
    // The two bytes are the UTF-8 form of one accented letter. It is a letter in Unicode and still
    // refused: the ids are limited to plain Latin letters.
    QTest::newRow("accented id")
        << open + metric("caf\xc3\xa9", "") + close << false
        << QString::fromUtf8("Error: metric id 'caf\xc3\xa9' has invalid characters. Valid "
                             "characters are numbers, letters, '.' and '_'")
        << QStringList();
    // A missing id is handled as an empty one, and an empty one is invalid.
    QTest::newRow("missing id")
        << open + "<metric/>" + close << false
        << QString("Error: metric id '' has invalid characters. Valid characters are numbers, "
                   "letters, '.' and '_'")
        << QStringList();
    QTest::newRow("duplicate id") << open + metric("a", "") + metric("a", "") + close << false
                                  << QString("Error: metric id 'a' already exists")
                                  << QStringList {"a|1|0|0||"};
    // The setting is compared with its case. The message names the element and not its value, and
    // the metric is not added, unlike one in which the document merely breaks off, as in the next
    // row.
    QTest::newRow("enabled in other case")
        << open + metric("a", "<enabled>Always</enabled>") + close << false
        << QString("failed to read metric child element, the element found is enabled instead "
                   "of metric")
        << QStringList();
    // A document that stops being well-formed keeps what was read.
    QTest::newRow("broken inside a metric") << open + "<metric id=\"a\"><display>" << true
                                            << QString() << QStringList {"a|1|0|0||"};
    // The version is compared as text: as a number 1.10 would equal 1.1 and be accepted.
    QTest::newRow("version 1.10")
        << QByteArray("<metricdefinitions version=\"1.10\"/>") << false
        << QString("Error: metricdefinitions version '1.10' not supported, expected version 1 "
                   "or 1.1")
        << QStringList();
    QTest::newRow("dots between words") << open + metric("1.a_b", "") + close << true << QString()
                                        << QStringList {"1.a_b|1|0|0||"};
    QTest::newRow("blank in id")
        << open + metric("a b", "") + close << false
        << QString("Error: metric id 'a b' has invalid characters. Valid characters are "
                   "numbers, letters, '.' and '_'")
        << QStringList();
    // The mere presence of the attribute is the error, whatever its value. Backfilling is
    // requested by an element of its own, as the next rows do.
    QTest::newRow("backfill attribute on source, even false")
        << open + metric("a", "<source ref=\"s\" backfill=\"false\"/>") + close << false
        << QString("Invalid backfill attribute") << QStringList();
    QTest::newRow("backfill with a single value")
        << open + metric("a", "<backfill>true</backfill><domain>single_value</domain>") + close
        << false << QString("Backfilling can only be used in conjunction with the time domain.")
        << QStringList();
    // No <domain> is given, so the time domain is the default; otherwise this row would fail like
    // the one before it.
    QTest::newRow("backfill in the time domain")
        << open + metric("a", "<backfill> true </backfill>") + close << true << QString()
        << QStringList {"a|1|0|0||"};
    QTest::newRow("uint64 with a letter")
        << open + metric("a", "<data type=\"uint64\">12a</data>") + close << false
        << QString("<data> element value '12a' cannot be converted to a uint64") << QStringList();
    // The value is 2 to the power of 64, one more than the largest uint64, 18446744073709551615.
    QTest::newRow("uint64 out of range")
        << open + metric("a", "<data type=\"uint64\">18446744073709551616</data>") + close << false
        << QString("<data> element value '18446744073709551616' cannot be converted to a uint64")
        << QStringList();
    // The minus sign must lead to an error and not to a value that wraps round to a large number.
    QTest::newRow("negative uint64")
        << open + metric("a", "<data type=\"uint64\">-1</data>") + close << false
        << QString("<data> element value '-1' cannot be converted to a uint64") << QStringList();
    // The length 9 has to be passed because the content begins with a zero byte: without it the
    // array would end there and be empty. No element is found, so the message ends without naming
    // one.
    QTest::newRow("binary file") << QByteArray("\x00\x01\xfe\xff<<>>\x00", 9) << false
                                 << QString("failed to read metric definitions start element")
                                 << QStringList();
    {
        // Entities that would expand to far more than the file holds: the
        // reader refuses the document before it expands them.
        QByteArray laughs = "<!DOCTYPE metricdefinitions [<!ENTITY a \"aaaaaaaaaa\">";
        // Entity a holds 10 letters and each further one repeats its predecessor ten times: b
        // stands for 100, c for 1000, and j for ten thousand million letters, from a document of a
        // few hundred bytes.
        QByteArray previous = "a";
        for (char name = 'b'; name <= 'j'; ++name) {
            laughs += "<!ENTITY " + QByteArray(1, name) + " \"";
            for (int i = 0; i < 10; ++i)
                laughs += "&" + previous + ";";
            laughs += "\">";
            previous = QByteArray(1, name);
        }
        // The entity is used in b, but a is missing from the expected metrics too: the refusal
        // comes before the root element is reached.
        laughs += "]>" + open + metric("a", "") + metric("b", "<units>&j;</units>") + close;
        QTest::newRow("expanding entities")
            << laughs << false << QString("failed to read metric definitions start element")
            << QStringList();
    }
    {
        // Skipping nested elements walks them without recursion.
        const int depth = 100000;
        // 100000 opening tags followed by as many closing tags, so the document is well-formed and
        // its depth is the one difficulty.
        QByteArray nested;
        for (int i = 0; i < depth; ++i)
            nested += "<x>";
        for (int i = 0; i < depth; ++i)
            nested += "</x>";
        // The nest is placed in the root, in a metric and in a display, so the skipping of unknown
        // elements is tried at each of these levels.
        QTest::newRow("deeply nested unknown element")
            << open + nested + metric("a", nested + "<display>" + nested + "</display>") + close
            << true << QString() << QStringList {"a|1|0|0||"};
    }
    // The type is required; there is no default such as text.
    QTest::newRow("data without type") << open + metric("a", "<data>1</data>") + close << false
                                       << QString("Must provide a 'type' attribute to the <data> "
                                                  "element")
                                       << QStringList();
    QTest::newRow("data of type invalid")
        << open + metric("a", "<data type=\"invalid\">1</data>") + close << false
        << QString("Invalid value for <data> 'type' attribute: invalid") << QStringList();
    // The message shows "Time" without its blanks, so the value is trimmed before the comparison.
    // What fails is the capital letter.
    QTest::newRow("unknown domain") << open + metric("a", "<domain> Time </domain>") + close
                                    << false
                                    << QString("The following is not a valid custom metric "
                                               "domain: Time")
                                    << QStringList();
    // Boolean elements accept the words true and false; "yes" is an error and is not read as
    // false.
    QTest::newRow("bad boolean")
        << open + metric("a", "<sparse>yes</sparse>") + close << false
        << QString("sparse value 'yes' unexpected, accepted values are 'true' or 'false'")
        << QStringList();
    QTest::newRow("bad display flag")
        << open + metric("a", "<display><clampPercentages>1</clampPercentages></display>") + close
        << false
        << QString("clampPercentages value '1' unexpected, accepted values are 'true' or 'false'")
        << QStringList();
    QTest::newRow("duplicate source")
        << open + "<source id=\"s\"/><source id=\"s\"/>" + close << false
        << QString("Error: metric source id s already exists") << QStringList();
    // Left in the error text, without failing the reading.
    QTest::newRow("unknown rel type does not fail")
        << open + metric("a", "<display><rel type=\"derivative\" name=\"x\"/></display>") + close
        << true << QString("unknown rel type 'derivative'") << QStringList {"a|1|0|0||"};
    // An unknown element is skipped with all its content, so the metric "hidden" inside it does
    // not reach the catalogue.
    QTest::newRow("unknown elements are skipped")
        << open + "<extra><metric id=\"hidden\"/></extra>"
            + metric("a", "<extra><x/></extra><display><odd/></display>") + close
        << true << QString() << QStringList {"a|1|0|0||"};
}

// Loads one row's document twice, with and without an error text, and expects the same result and
// the same metrics.
void TestMetricDefinitions::readFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, metrics);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("m.xml");
    QVERIFY(writeFile(path, content));

    MetricDefinitions definitions;
    QString text;
    QVERIFY2(definitions.loadXMLfile(path, &text) == ok, qPrintable(text));
    if (ok) {
        QCOMPARE(text, error);
        // Two QStrings compare equal when one is null and the other empty, so this second check is
        // what shows that a clean reading leaves the text untouched.
        QCOMPARE(text.isNull(), error.isNull());
    } else {
        QVERIFY2(text.startsWith(path + ':'), qPrintable(text));
        // A failure before the root repeats the path in its own message.
        const QString rest = text.section(QLatin1String(": "), 1, -1);
        // section() cuts at the first ": ", which removes "<path>:<line>". A colon later in the
        // message does no harm: "m.xml:1: Error: metric id 'a' already exists" leaves "Error:
        // metric id 'a' already exists".
        QVERIFY2(rest == error || rest == path + ": " + error, qPrintable(text));
    }
    QCOMPARE(describe(definitions), metrics);
    // The result is the same without an error text.
    MetricDefinitions again;
    // A null pointer is a valid argument for callers that do not want the message.
    QCOMPARE(again.loadXMLfile(path, nullptr), ok);
    QCOMPARE(describe(again), metrics);
}

namespace {

// Reads a document from text into the catalogue.
bool readText(MetricDefinitions &definitions, const QByteArray &text, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    // readXml() is called with the reader standing on the root element, so it is moved there
    // first. Text without a root gives false and leaves the error untouched.
    if (!reader.readNextStartElement())
        return false;
    return definitions.readXml(reader, error);
}

// The result begins with the root element and has no line breaks: neither a document start nor
// auto-formatting is requested from the writer here. writeThenRead() checks both.
QByteArray written(const MetricDefinitions &definitions)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    definitions.writeXML(writer);
    return bytes;
}

// Many values are padded with blanks to show which ones are trimmed on reading. decimalPlaces
// holds a letter on purpose, to show what a value that is no number leads to.
const char *const kFullMetric = R"(<metricdefinitions>
<metric id="m.full">
  <enabled> default_no </enabled>
  <units> B </units>
  <dataType> uint64_t </dataType>
  <domain> time </domain>
  <sparse>true</sparse>
  <onePerNode>true</onePerNode>
  <backfill>true</backfill>
  <derivative> 1 </derivative>
  <source ref=" src " functionName=" value " initFunctionName=" init " customData=" raw ">
    <data type="text">  payload  </data>
  </source>
  <display>
    <description> Bytes moved </description>
    <type> line </type>
    <displayName> Moved </displayName>
    <displayFactor> 0.001 </displayFactor>
    <displayUnits> kB </displayUnits>
    <autoDisplayFactor> true </autoDisplayFactor>
    <significantFigures> 4 </significantFigures>
    <decimalPlaces>x</decimalPlaces>
    <colour> blue </colour>
    <widgetColour> green </widgetColour>
    <bytesInSI>false</bytesInSI>
    <normalizePercentagesToCoresPerProcess>true</normalizePercentagesToCoresPerProcess>
    <clampPercentages>false</clampPercentages>
    <accumulate>true</accumulate>
    <rel type=" integral " name=" m.total "/>
  </display>
  <configFile file="relative.cfg"/>
</metric>
</metricdefinitions>)";

} // namespace

void TestMetricDefinitions::everyFieldOfAMetric()
{
    MetricDefinitions definitions;
    QString error;
    QVERIFY2(readText(definitions, kFullMetric, &error), qPrintable(error));
    const Metric *metric = definitions.getMetricById(QStringLiteral("m.full"));
    QVERIFY(metric);
    QCOMPARE(metric->getEnabledFlag(), QString("default_no"));
    QVERIFY(!metric->isEnabled());
    QCOMPARE(metric->getUnits(), QString("B"));
    QCOMPARE(metric->getDataType(), QString("uint64_t"));
    QVERIFY(metric->isSparse() && metric->isOnePerNode() && metric->getBackfill());
    // <derivative>1</derivative> is what sets this flag here. unitsAndColoursByOrder_data() has
    // the other way, an attribute on the source.
    QVERIFY(metric->getDivideBySampleTime());
    QCOMPARE(metric->getSourceId(), QString("src"));
    QCOMPARE(metric->getFunctionName(), QString("value"));
    QCOMPARE(metric->getInitFunctionName(), QString("init"));
    // Custom data keeps its blanks, whereas the other attributes of the same source element are
    // trimmed.
    QCOMPARE(metric->getCustomData(), QString(" raw "));
    QCOMPARE(metric->data().toString(), QString("payload"));
    QCOMPARE(metric->getDescription(), QString("Bytes moved"));
    QCOMPARE(metric->getType(), QString("line"));
    QCOMPARE(metric->getDisplayName(), QString("Moved"));
    // QCOMPARE compares doubles with a relative tolerance, so the decimal fraction needs no exact
    // binary form.
    QCOMPARE(metric->getDisplayFactor(), 0.001);
    QCOMPARE(metric->getDisplayUnits(), QString("kB"));
    QVERIFY(metric->getAutoDisplayFactor());
    QCOMPARE(metric->getSignificantFigures(), 4u);
    // The "x" is not reported as an error: the reading succeeds and the value is 0.
    QCOMPARE(metric->getDecimalPlaces(), 0u);
    QCOMPARE(metric->getGraphColour(), QString("blue"));
    QCOMPARE(metric->getInstructionsWidgetColour(), QString("green"));
    QVERIFY(!metric->getBytesInSI() && !metric->getClampPercentages());
    QVERIFY(metric->getNormalizePercentagesToCoresPerProcess() && metric->isAccumulate());
    // The type " integral " selects this field; both the type and the name are trimmed.
    QCOMPARE(metric->getIntegralMetric(), QString("m.total"));
    // The name stays relative, as written in the document.
    QCOMPARE(metric->getConfigurationFilenameDefaultValue(), QString("relative.cfg"));
    QCOMPARE(metric->getIndex(), 0u);
}

void TestMetricDefinitions::unitsAndColoursByOrder_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("displayUnits");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("widgetColour");
    QTest::addColumn<bool>("divide");
    // The element that comes later wins. <units> sets the display units as well, so B replaces the
    // kB read before it; in the next row kB comes second and stays.
    QTest::newRow("units after display replace")
        << QByteArray("<display><displayUnits>kB</displayUnits></display><units>B</units>") << "B"
        << "" << "" << false;
    QTest::newRow("units before display stay replaced")
        << QByteArray("<units>B</units><display><displayUnits>kB</displayUnits></display>")
        << "kB" << "" << "" << false;
    QTest::newRow("no display units take the units") << QByteArray("<units>s</units>") << "s"
                                                     << "" << "" << false;
    // Empty display units count as not given, and so do blank ones in the next row. Both fall back
    // to the units.
    QTest::newRow("empty display units take the units")
        << QByteArray("<units>s</units><display><displayUnits></displayUnits></display>") << "s"
        << "" << "" << false;
    QTest::newRow("blank display units take the units")
        << QByteArray("<units>s</units><display><displayUnits> </displayUnits></display>") << "s"
        << "" << "" << false;
    // <colour> sets both colours, as the next row shows, and the <widgetColour> after it replaces
    // its own.
    QTest::newRow("colour before widget colour")
        << QByteArray("<display><colour>red</colour><widgetColour>blue</widgetColour></display>")
        << "" << "red" << "blue" << false;
    QTest::newRow("colour alone sets both")
        << QByteArray("<display><colour>red</colour></display>") << "" << "red" << "red" << false;
    // A value other than 1 is accepted and leaves the flag off; it is no error.
    QTest::newRow("derivative 2 changes nothing") << QByteArray("<derivative>2</derivative>")
                                                  << "" << "" << "" << false;
    QTest::newRow("divide by sample time on source")
        << QByteArray("<source ref=\"s\" divideBySampleTime=\"true\"/>") << "" << "" << ""
        << true;
}

void TestMetricDefinitions::unitsAndColoursByOrder()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, displayUnits);
    QFETCH(QString, colour);
    QFETCH(QString, widgetColour);
    QFETCH(bool, divide);
    // A new catalogue for each row, since a second metric "m" would be refused as a duplicate.
    MetricDefinitions definitions;
    QString error;
    QVERIFY2(readText(definitions,
                      "<metricdefinitions><metric id=\"m\">" + body
                          + "</metric></metricdefinitions>",
                      &error),
             qPrintable(error));
    const Metric *metric = definitions.getMetricById(QStringLiteral("m"));
    QVERIFY(metric);
    QCOMPARE(metric->getDisplayUnits(), displayUnits);
    QCOMPARE(metric->getGraphColour(), colour);
    QCOMPARE(metric->getInstructionsWidgetColour(), widgetColour);
    QCOMPARE(metric->getDivideBySampleTime(), divide);
}

void TestMetricDefinitions::malformedDocumentIsLogged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("cut.xml");
    // The second line breaks off inside a tag, after two complete metrics.
    QVERIFY(writeFile(path, "<metricdefinitions><metric id=\"a\"/><metric id=\"b\"/>\n<metric"));
    MetricDefinitions definitions;
    // This has to stand before the load. It also makes the warning compulsory, because Qt Test
    // fails a test whose ignored message does not appear. The path is escaped so that the dot in
    // "cut.xml" matches just a dot.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^" + QRegularExpression::escape(path) + ":\\d+: .+"));
    // The broken end is logged and not returned as a failure, so what was read before it can be
    // used.
    QVERIFY(definitions.loadXMLfile(path, nullptr));
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"a", "b"}));
}

// A group is judged by the beginning of its id: one that starts with the name of a different
// architecture or processor is dropped. The ids carry a suffix to show that a prefix is enough.
void TestMetricDefinitions::groupFilter_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<int>("processor");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("kept");
    const int unknown = TargetProcessor::Unknown;
    QTest::newRow("power9 on x86_64") << "x86_64" << unknown << "power9x" << false;
    // The architecture fits and the processor is unknown, so there is no ground to drop the group.
    QTest::newRow("power9 on ppc64le") << "ppc64le" << unknown << "power9x" << true;
    QTest::newRow("aarch64 on x86_64") << "x86_64" << unknown << "aarch64_pmu" << false;
    QTest::newRow("x86_64 on aarch64") << "aarch64" << unknown << "x86_64_pmu" << false;
    QTest::newRow("powerpc64 on aarch64") << "aarch64" << unknown << "powerpc64a" << false;
    QTest::newRow("x86_64 on ppc64le") << "ppc64le" << unknown << "x86_64_pmu" << false;
    // A known processor narrows the choice further: on Power9 the power8 groups go, and in the
    // next row the reverse holds. The architecture alone would keep both.
    QTest::newRow("power8 on Power9") << "ppc64le" << int(TargetProcessor::Power9) << "power8a"
                                      << false;
    QTest::newRow("power9 on Power8") << "ppc64le" << int(TargetProcessor::Power8) << "power9a"
                                      << false;
    // "Power9x" with a capital does not match the prefix, so it passes as an ordinary group even
    // on x86_64.
    QTest::newRow("prefix is case-sensitive") << "x86_64" << unknown << "Power9x" << true;
    // With an empty architecture the group that x86_64 would drop is kept.
    QTest::newRow("no architecture") << "" << unknown << "power9x" << true;
}

void TestMetricDefinitions::groupFilter()
{
    QFETCH(QString, arch);
    QFETCH(int, processor);
    QFETCH(QString, group);
    QFETCH(bool, kept);
    MetricDefinitions definitions;
    // Has to come before the reading, because the filter works while groups are read.
    // repeatedGroupMerges() shows that a later change does not remove a group already there.
    definitions.setArchitectureInfo(arch, TargetProcessor::Enum(processor));
    QVERIFY(readText(definitions, "<metricdefinitions><metricGroup id=\"" + group.toUtf8()
                                      + "\"><metric ref=\"a\"/></metricGroup></metricdefinitions>"));
    QCOMPARE(definitions.getGroups().contains(group), kept);
}

void TestMetricDefinitions::repeatedGroupMerges()
{
    MetricDefinitions definitions;
    // No architecture is set yet, so the group gets in.
    QVERIFY(readText(definitions, "<metricdefinitions><metricGroup id=\"power9x\">"
                                  "<displayName> One </displayName><metric ref=\"a\"/>"
                                  "</metricGroup></metricdefinitions>"));
    // Another file on another architecture: the known group is not filtered.
    definitions.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
    QVERIFY(readText(definitions, "<metricdefinitions><metricGroup id=\"power9x\">"
                                  "<description>d</description><metric ref=\"b\"/>"
                                  "<metric ref=\"a\"/></metricGroup></metricdefinitions>"));
    const MetricGroup group = definitions.getGroups().value(QStringLiteral("power9x"));
    // The first name stays because the second document gives none. Its blanks are kept, unlike
    // those of a metric's display name.
    QCOMPARE(group.getDisplayName(), QString(" One "));
    QCOMPARE(group.getDescription(), QString("d"));
    // The ids of the second document are appended and a repeated one is not dropped: a, then b and
    // a again.
    QCOMPARE(group.getMetricIds(), (QStringList {"a", "b", "a"}));
}

void TestMetricDefinitions::sourcesAndGroups()
{
    MetricDefinitions definitions;
    QString error;
    QVERIFY2(readText(definitions, R"(<metricdefinitions>
<source id="s"><sharedLibrary> lib.so </sharedLibrary><preload> a.so </preload>
<preload>b.so</preload><functions><start> go </start><other/><stop>halt</stop></functions>
<data type="uint64"> 42 </data></source>
<metricGroup><metric ref="x">ignored</metric></metricGroup>
</metricdefinitions>)",
                      &error),
             qPrintable(error));
    const MetricSource source = definitions.getSources().value(QStringLiteral("s"));
    QCOMPARE(source.getSharedLibrary(), QString("lib.so"));
    // Each <preload> adds one entry, in document order.
    QCOMPARE(source.getPreloads(), (QStringList {"a.so", "b.so"}));
    QCOMPARE(source.getStartProfilingFunctionName(), QString("go"));
    QCOMPARE(source.getStopProfilingFunctionName(), QString("halt"));
    // The value is kept as trimmed text, with the type beside it.
    QCOMPARE(source.data().toString(), QString("42"));
    QCOMPARE(source.data().type(), MetricDefinitionData::UInt64);
    // A group without id is kept under the empty id.
    QCOMPARE(definitions.getGroups().value(QString()).getMetricIds(), QStringList {"x"});
}

void TestMetricDefinitions::writeThenRead()
{
    MetricDefinitions original;
    original.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
    QVERIFY(readText(original, kFullMetric));
    // The second document is added to the catalogue that already holds m.full; reading does not
    // clear it.
    QVERIFY(readText(original, R"(<metricdefinitions>
<metric id="b"><enabled>default_yes</enabled><units>s</units>
  <display><displayFactor>1048576</displayFactor></display>
  <configFile file="/x.cfg"/></metric>
<metric id="c"><enabled>always</enabled><source ref="s"><data type="uint64">7</data></source></metric>
<metricGroup id="g"><displayName>G</displayName><metric ref="b"/><metric ref="c"/></metricGroup>
<source id="s"><sharedLibrary>lib.so</sharedLibrary><preload>p.so</preload></source>
</metricdefinitions>)"));
    // Disabled by hand: the setting brings it back enabled.
    QString unused;
    QVERIFY(original.disableMetrics({QStringLiteral("b")}, unused));

    const QByteArray text = written(original);
    QVERIFY(!text.startsWith("<?xml"));
    QVERIFY(!text.contains('\n'));
    MetricDefinitions copy;
    // The same architecture as the original, so that the group filter decides alike on both sides.
    copy.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
    QString error;
    QVERIFY2(readText(copy, text, &error), qPrintable(error + "\n" + text));

    QCOMPARE(copy.getGroups(), original.getGroups());
    QCOMPARE(copy.getSources(), original.getSources());
    QCOMPARE(copy.getAllMetrics().keys(), original.getAllMetrics().keys());
    for (const Metric &metric : original.getAllMetrics()) {
        Metric expected = metric;
        Metric actual = *copy.getMetricById(metric.getId());
        // The document holds the setting and not the current state. b was disabled by hand but is
        // default_yes, so it comes back on; m.full is default_no and comes back off.
        QCOMPARE(actual.isEnabled(), !metric.isDefaultDisabled() && !metric.isNeverEnabled());
        // The listed differences: index in reading order, enabled flag from
        // the setting, display factor to 6 digits.
        expected.setIndex(actual.getIndex());
        expected.setEnabled(actual.isEnabled());
        expected.setDisplayFactor(QString::number(metric.getDisplayFactor(), 'g', 6).toDouble());
        QCOMPARE(actual, expected);
    }
    // Six significant digits turn 1048576 into 1.04858e+06, which reads back as 1048580.
    QCOMPARE(copy.getMetricById("b")->getDisplayFactor(), 1048580.0);
}

void TestMetricDefinitions::unitsWithoutDisplayUnitsComeBack_data()
{
    QTest::addColumn<QString>("units");
    QTest::newRow("percent") << QStringLiteral("%");
    QTest::newRow("bytes") << QStringLiteral("B");
    QTest::newRow("watts") << QStringLiteral("W");
}

// A catalogue made in code gives its metrics units alone; a profile that
// carries it writes empty display units, and its values are shown with the
// units all the same.
void TestMetricDefinitions::unitsWithoutDisplayUnitsComeBack()
{
    QFETCH(QString, units);
    MetricDefinitions original;
    Metric metric(QStringLiteral("gpu.power"));
    metric.setDisplayName(QStringLiteral("GPU power"));
    metric.setUnits(units);
    original.addDefinition(metric);
    // setUnits() in code leaves the display units empty, whereas reading <units> fills them. The
    // round trip therefore changes this field.
    QVERIFY(original.getMetricById(QStringLiteral("gpu.power"))->getDisplayUnits().isEmpty());

    MetricDefinitions copy;
    QString error;
    QVERIFY2(readText(copy, written(original), &error), qPrintable(error));
    const Metric *back = copy.getMetricById(QStringLiteral("gpu.power"));
    QVERIFY(back);
    QCOMPARE(back->getUnits(), units);
    // The empty display units that were written count as not given, so the units take their place.
    QCOMPARE(back->getDisplayUnits(), units);
}

// A reader would turn them into line feeds.
void TestMetricDefinitions::carriageReturnsComeBack()
{
    MetricDefinitions original;
    // The raw string holds character references, which a parser delivers as carriage returns.
    // Typed directly, they would fall under the XML rule that normalises line ends.
    QVERIFY(readText(original, R"(<metricdefinitions>
<metric id="m"><units>a&#13;b</units><source ref="s"><data type="text">x&#13;y</data></source>
  <display><displayName>N&#13;&#10;M</displayName><description>d&#13;e</description></display></metric>
<metricGroup id="g"><displayName>G&#13;H</displayName><metric ref="m"/></metricGroup>
<source id="s"><sharedLibrary>l&#13;.so</sharedLibrary></source>
</metricdefinitions>)"));
    const Metric *metric = original.getMetricById(QStringLiteral("m"));
    QVERIFY(metric);
    QCOMPARE(metric->getDisplayName(), QStringLiteral("N\r\nM"));
    const QByteArray text = written(original);
    MetricDefinitions copy;
    QVERIFY(readText(copy, text));
    QCOMPARE(copy.getMetricById(QStringLiteral("m"))->getDisplayName(), QStringLiteral("N\r\nM"));
    QCOMPARE(copy.getAllMetrics(), original.getAllMetrics());
    QCOMPARE(copy.getGroups(), original.getGroups());
    QCOMPARE(copy.getSources(), original.getSources());
    // Writing the copy gives the same bytes, so repeated saving does not change the text any
    // further.
    QCOMPARE(written(copy), text);
}

void TestMetricDefinitions::directoryOrderAndFirstNameWins()
{
    QTemporaryDir user;
    QTemporaryDir system;
    QVERIFY(user.isValid() && system.isValid());
    // Files load in name order ignoring case: a later file's duplicate id
    // fails, which shows which one came first.
    QVERIFY(writeFile(user.filePath("b.xml"),
                      "<metricdefinitions><metric id=\"m\"><display><displayName>b"
                      "</displayName></display></metric></metricdefinitions>"));
    // Written after b.xml, so the order of creation cannot be what puts it first.
    QVERIFY(writeFile(user.filePath("A.xml"),
                      "<metricdefinitions><metric id=\"m\"><display><displayName>A"
                      "</displayName></display></metric></metricdefinitions>"));
    // Its root would be refused. No error about it may appear, since the suffix keeps it from
    // being read.
    QVERIFY(writeFile(user.filePath("notes.txt"), "<x/>"));
    // Uses the id "s", so that it would show among the metrics if this file were read.
    QVERIFY(writeFile(system.filePath("A.xml"),
                      "<metricdefinitions><metric id=\"s\"/></metricdefinitions>"));
    // The suffix in capitals is accepted as well: c has to be loaded.
    QVERIFY(writeFile(system.filePath("c.XML"),
                      "<metricdefinitions><metric id=\"c\"/></metricdefinitions>"));

    MetricDefinitions definitions;
    QString error;
    // One failing file turns the result to false although A.xml was loaded and stays in the
    // catalogue.
    QVERIFY(!definitions.loadMetricDefinitionsDirectory(user.path(), &error));
    QVERIFY2(error.startsWith(user.filePath("b.xml")), qPrintable(error));
    QVERIFY(error.endsWith("Error: metric id 'm' already exists"));
    QCOMPARE(definitions.getAllMetrics().value("m").getDisplayName(), QString("A"));

    // A.xml of the second directory is skipped: its name was loaded.
    QString second;
    QVERIFY(definitions.loadMetricDefinitionsDirectory(system.path(), &second));
    QVERIFY(second.isNull());
    // The names of loaded files are remembered in the catalogue from one call to the next, so the
    // user's directory has to be loaded before the system's for its files to win.
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"c", "m"}));
    // m holds index 0. The refused duplicate of m has used up no index, so c gets 1.
    QCOMPARE(definitions.getAllMetrics().value("c").getIndex(), quint32(1));
}

void TestMetricDefinitions::failingFileKeepsOthers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Sorts before b.xml, so the failure comes first and the good file has to be read after it.
    QVERIFY(writeFile(dir.filePath("a.xml"), "<other/>"));
    QVERIFY(writeFile(dir.filePath("b.xml"),
                      "<metricdefinitions><metric id=\"b\"/></metricdefinitions>"));
    MetricDefinitions definitions;
    QString error;
    QVERIFY(!definitions.loadMetricDefinitionsDirectory(dir.path(), &error));
    QVERIFY(error.contains("the element found is other instead of metricdefinitions"));
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"b"}));
}

void TestMetricDefinitions::missingDirectoryIsEmpty()
{
    MetricDefinitions definitions;
    QString error;
    // A missing directory counts as one without files: the result is true and the catalogue stays
    // empty.
    QVERIFY(definitions.loadMetricDefinitionsDirectory("/nonexistent/metrics", &error));
    QVERIFY(definitions.getAllMetrics().isEmpty());
    QVERIFY(definitions.isEmpty());
}

// The metrics of a catalogue as "id=on/off", in id order.
static QStringList states(const MetricDefinitions &definitions)
{
    QStringList result;
    const QMap<QString, Metric> metrics = definitions.getAllMetrics();
    for (const Metric &metric : metrics)
        result << metric.getId() + (metric.isEnabled() ? "=on" : "=off");
    return result;
}

void TestMetricDefinitions::filters_data()
{
    QTest::addColumn<bool>("coreOnly");
    QTest::addColumn<QString>("alwaysOn");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("all kept") << false << "" << true
                              << QStringList {"a_custom=on", "rss=on", "z_custom=on"};
    QTest::newRow("core only") << true << "" << true
                               << QStringList {"a_custom=off", "rss=on", "z_custom=off"};
    // Stops at the first metric that stays on; those before it stay off.
    QTest::newRow("always on") << true << "z_custom" << false
                               << QStringList {"a_custom=off", "rss=on", "z_custom=on"};
    // rss passes the filter, so nobody tries to switch it off and its setting does not matter.
    QTest::newRow("core metric always on") << true << "rss" << true
                                           << QStringList {"a_custom=off", "rss=on",
                                                           "z_custom=off"};
}

void TestMetricDefinitions::filters()
{
    QFETCH(bool, coreOnly);
    QFETCH(QString, alwaysOn);
    QFETCH(bool, applied);
    QFETCH(QStringList, after);
    MetricDefinitions definitions;
    // Added out of id order, while the filter works in id order: a_custom is switched off before
    // z_custom stops it.
    for (const char *id : {"z_custom", "rss", "a_custom"}) {
        Metric metric(QString::fromLatin1(id));
        // A new metric starts enabled by default. With an empty alwaysOn no id matches and all
        // three keep that setting.
        if (alwaysOn == QLatin1String(id))
            metric.setEnabledSetting(Metric::EnabledAlways);
        definitions.addDefinition(metric);
    }
    QString error;
    const bool result = coreOnly
        ? definitions.applyFilter(MetricDefinitions::MetricFilterCoreOnly(), error)
        : definitions.applyFilter(MetricDefinitions::MetricFilterAcceptAll(), error);
    QCOMPARE(result, applied);
    QCOMPARE(states(definitions), after);
    if (applied) {
        QVERIFY(error.isEmpty());
    } else {
        QCOMPARE(error,
                 QStringLiteral("\nCould not disable metric: %1. Is this metric specified to be "
                                "always enabled?\n\nUse the --list-metrics option to see which "
                                "metrics are always enabled or disabled.")
                         .arg(alwaysOn));
    }
    // Pins the size of the core list; whoever adds or removes a name has to adjust the number.
    QCOMPARE(MetricDefinitions::coreMetrics().size(), 27);
}

void TestMetricDefinitions::sourcesOfTheVariantMap_data()
{
    QTest::addColumn<QVariantMap>("sources");
    // "key|id|library|preloads" for each source, in key order.
    QTest::addColumn<QStringList>("described");

    // Here "preload" is a list, while a later row passes a single text. "start" does not appear in
    // the described lines.
    const QVariantMap full {{"id", "gpu"},
                            {"sharedLibrary", "libgpu.so"},
                            {"preload", QStringList {"liba.so", "libb.so"}},
                            {"start", "go"}};
    QTest::newRow("none") << QVariantMap() << QStringList();
    QTest::newRow("in key order")
        << QVariantMap {{"z", QVariantMap {{"id", "z"}}}, {"gpu", full}}
        << QStringList {"gpu|gpu|libgpu.so|liba.so,libb.so", "z|z||"};
    // A single text becomes a list of one. The id stays empty: it is not taken over from the key
    // "s".
    QTest::newRow("one preload as text") << QVariantMap {{"s", QVariantMap {{"preload", "x.so"}}}}
                                         << QStringList {"s|||x.so"};
    // A number in place of a map does not fail or drop the entry; the key stays, with empty
    // fields.
    QTest::newRow("not a map") << QVariantMap {{"bad", 42}} << QStringList {"bad|||"};
}

void TestMetricDefinitions::sourcesOfTheVariantMap()
{
    QFETCH(QVariantMap, sources);
    QFETCH(QStringList, described);
    QVariantMap map;
    // The row "none" leaves the key out altogether, so it tests a map without sources and not one
    // with an empty entry.
    if (!sources.isEmpty())
        map.insert(QStringLiteral("sources"), sources);
    const QMap<QString, MetricSource> found
        = MetricDefinitions::fromQVariantMap(map).getSources();
    QStringList lines;
    // Iterators are used because the key is needed beside the source; the two can differ.
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(it.key(), it->getId(), it->getSharedLibrary(),
                          it->getPreloads().join(QLatin1Char(',')));
    }
    QCOMPARE(lines, described);
}

QTEST_GUILESS_MAIN(TestMetricDefinitions)
#include "tst_metricdefinitions.moc"
