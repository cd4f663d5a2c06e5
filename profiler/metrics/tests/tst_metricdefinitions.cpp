#include "profiler/metrics/metricdefinitions.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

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
    void readFile_data();
    void readFile();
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

    QTest::newRow("two metrics") << QByteArray(kTwoMetrics) << true << QString()
                                 << QStringList {
                                        "cpu.time|1|1|0|CPU time|Time on the CPU<br>per process",
                                        "io_bytes|0|0|0|IO|"};
    QTest::newRow("settings") << open + metric("a", "<enabled>default_yes</enabled>")
            + metric("b", "<enabled> never </enabled>") + metric("c", "") + close
                              << true << QString()
                              << QStringList {"a|1|0|0||", "b|0|0|1||", "c|1|0|0||"};
    QTest::newRow("ids with digits, dots, underscores")
        << open + metric("1st", "") + metric("a.b.c", "") + metric("x_y", "") + close << true
        << QString() << QStringList {"1st|1|0|0||", "a.b.c|1|0|0||", "x_y|1|0|0||"};
    QTest::newRow("versions 1 and 1.0")
        << QByteArray("<metricdefinitions version=\"1\">") + metric("a", "") + close << true
        << QString() << QStringList {"a|1|0|0||"};
    QTest::newRow("cut off after a metric") << open + metric("a", "") + metric("b", "") << true
                                            << QString() << QStringList {"a|1|0|0||", "b|1|0|0||"};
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
    QTest::newRow("empty version")
        << QByteArray("<metricdefinitions version=\"\"/>") << false
        << QString("Error: metricdefinitions version '' not supported, expected version 1 or "
                   "1.1")
        << QStringList();
    QTest::newRow("hyphen in id")
        << open + metric("a", "") + metric("a-b", "") + close << false
        << QString("Error: metric id 'a-b' has invalid characters. Valid characters are "
                   "numbers, letters, '.' and '_'")
        << QStringList {"a|1|0|0||"};
    QTest::newRow("accented id")
        << open + metric("caf\xc3\xa9", "") + close << false
        << QString::fromUtf8("Error: metric id 'caf\xc3\xa9' has invalid characters. Valid "
                             "characters are numbers, letters, '.' and '_'")
        << QStringList();
    QTest::newRow("missing id")
        << open + "<metric/>" + close << false
        << QString("Error: metric id '' has invalid characters. Valid characters are numbers, "
                   "letters, '.' and '_'")
        << QStringList();
    QTest::newRow("duplicate id") << open + metric("a", "") + metric("a", "") + close << false
                                  << QString("Error: metric id 'a' already exists")
                                  << QStringList {"a|1|0|0||"};
    QTest::newRow("enabled in other case")
        << open + metric("a", "<enabled>Always</enabled>") + close << false
        << QString("failed to read metric child element, the element found is enabled instead "
                   "of metric")
        << QStringList();
    QTest::newRow("broken inside a metric") << open + "<metric id=\"a\"><display>" << false
                                            << QString("error reading XML file") << QStringList();
}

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
    QCOMPARE(definitions.loadXMLfile(path, &text), ok);
    if (ok) {
        QVERIFY(text.isNull());
    } else {
        QVERIFY2(text.startsWith(path + ':'), qPrintable(text));
        QCOMPARE(text.section(QLatin1String(": "), 1, -1), error);
    }
    QCOMPARE(describe(definitions), metrics);
    // The result is the same without an error text.
    MetricDefinitions again;
    QCOMPARE(again.loadXMLfile(path, nullptr), ok);
    QCOMPARE(describe(again), metrics);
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
    QVERIFY(writeFile(user.filePath("A.xml"),
                      "<metricdefinitions><metric id=\"m\"><display><displayName>A"
                      "</displayName></display></metric></metricdefinitions>"));
    QVERIFY(writeFile(user.filePath("notes.txt"), "<x/>"));
    QVERIFY(writeFile(system.filePath("A.xml"),
                      "<metricdefinitions><metric id=\"s\"/></metricdefinitions>"));
    QVERIFY(writeFile(system.filePath("c.XML"),
                      "<metricdefinitions><metric id=\"c\"/></metricdefinitions>"));

    MetricDefinitions definitions;
    QString error;
    QVERIFY(!definitions.loadMetricDefinitionsDirectory(user.path(), &error));
    QVERIFY2(error.startsWith(user.filePath("b.xml")), qPrintable(error));
    QVERIFY(error.endsWith("Error: metric id 'm' already exists"));
    QCOMPARE(definitions.getAllMetrics().value("m").getDisplayName(), QString("A"));

    // A.xml of the second directory is skipped: its name was loaded.
    QString second;
    QVERIFY(definitions.loadMetricDefinitionsDirectory(system.path(), &second));
    QVERIFY(second.isNull());
    QCOMPARE(definitions.getAllMetrics().keys(), (QList<QString> {"c", "m"}));
    QCOMPARE(definitions.getAllMetrics().value("c").getIndex(), quint32(1));
}

void TestMetricDefinitions::failingFileKeepsOthers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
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
    for (const char *id : {"z_custom", "rss", "a_custom"}) {
        Metric metric(QString::fromLatin1(id));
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
    QCOMPARE(MetricDefinitions::coreMetrics().size(), 27);
}

void TestMetricDefinitions::sourcesOfTheVariantMap_data()
{
    QTest::addColumn<QVariantMap>("sources");
    // "key|id|library|preloads" for each source, in key order.
    QTest::addColumn<QStringList>("described");

    const QVariantMap full {{"id", "gpu"},
                            {"sharedLibrary", "libgpu.so"},
                            {"preload", QStringList {"liba.so", "libb.so"}},
                            {"start", "go"}};
    QTest::newRow("none") << QVariantMap() << QStringList();
    QTest::newRow("in key order")
        << QVariantMap {{"z", QVariantMap {{"id", "z"}}}, {"gpu", full}}
        << QStringList {"gpu|gpu|libgpu.so|liba.so,libb.so", "z|z||"};
    QTest::newRow("one preload as text") << QVariantMap {{"s", QVariantMap {{"preload", "x.so"}}}}
                                         << QStringList {"s|||x.so"};
    QTest::newRow("not a map") << QVariantMap {{"bad", 42}} << QStringList {"bad|||"};
}

void TestMetricDefinitions::sourcesOfTheVariantMap()
{
    QFETCH(QVariantMap, sources);
    QFETCH(QStringList, described);
    QVariantMap map;
    if (!sources.isEmpty())
        map.insert(QStringLiteral("sources"), sources);
    const QMap<QString, MetricSource> found
        = MetricDefinitions::fromQVariantMap(map).getSources();
    QStringList lines;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(it.key(), it->getId(), it->getSharedLibrary(),
                          it->getPreloads().join(QLatin1Char(',')));
    }
    QCOMPARE(lines, described);
}

QTEST_GUILESS_MAIN(TestMetricDefinitions)
#include "tst_metricdefinitions.moc"
