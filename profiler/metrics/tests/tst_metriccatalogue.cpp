/*
 * Tests the metric catalogue in memory, without any XML: metrics, sources and groups are built in
 * code, changed by the functions that enable, filter and resolve paths, and read back. catalogue()
 * turns compact strings into a MetricDefinitions and states() turns one back into "id=on" or
 * "id=off", so that a table row can give the whole state after an operation. Operations that can
 * be refused return a bool and fill an error string, and the expected states also fix which
 * changes remain after a refusal.
 */
#include "profiler/metrics/metricdefinitions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A catalogue of metrics given as "id:setting:source", setting one of
// always, yes, no, never; and the sources s1, s2, s3.
MetricDefinitions catalogue(const QStringList &metrics)
{
    MetricDefinitions definitions;
    for (const QString &entry : metrics) {
        // value() gives an empty string for a part that is not there, so "a:yes" makes a metric
        // with an empty source id.
        const QStringList parts = entry.split(QLatin1Char(':'));
        Metric metric(parts.value(0));
        const QString setting = parts.value(1);
        // "yes" is not compared: it takes the last branch, and so would a misspelt setting.
        metric.setEnabledSetting(setting == QLatin1String("always") ? Metric::EnabledAlways
                                 : setting == QLatin1String("no")   ? Metric::EnabledDefaultNo
                                 : setting == QLatin1String("never") ? Metric::EnabledNever
                                                                     : Metric::EnabledDefaultYes);
        metric.setSourceId(parts.value(2));
        definitions.addDefinition(metric);
    }
    // All three are added even if no metric names them, which gives the pruning tests something to
    // remove.
    for (const char *id : {"s1", "s2", "s3"})
        definitions.addSource(MetricSource(QString::fromLatin1(id), QStringLiteral("lib.so")));
    return definitions;
}

// The metrics come from a map sorted by id, so the lines follow the ids and not the order of
// adding: "custom" stands before "rss".
QStringList states(const MetricDefinitions &definitions)
{
    QStringList result;
    for (const Metric &metric : definitions.getAllMetrics())
        result << metric.getId() + (metric.isEnabled() ? "=on" : "=off");
    return result;
}

// The end of the messages about a metric whose setting forbids the change. Messages about an
// unknown id end with a different hint.
const QString kTail = QStringLiteral("\n\nUse the --list-metrics option to see which metrics are "
                                     "always enabled or disabled.");

} // namespace

class TestMetricCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void freshCatalogue();
    void setMetricsFlags_data();
    void setMetricsFlags();
    void filtersPruneSources_data();
    void filtersPruneSources();
    void removeUnusedSourcesWithNothingEnabled();
    void addingSourcesAndGroups();
    void lookups();
    void pathResolution_data();
    void pathResolution();
    void libraryPathsOfSources();
    void copiesAreIndependent();
};

void TestMetricCatalogue::freshCatalogue()
{
    const MetricDefinitions definitions;
    QVERIFY(!definitions.hasArchitectureInfo());
    QCOMPARE(definitions.getProcessorType(), TargetProcessor::Unknown);
    // The flag holds the outcome of setMetricsFlags(). Before the first call it is false, so true
    // cannot be mistaken for a default.
    QVERIFY(!definitions.areMetricsSuccessfullyEnabledDisabled());
    QVERIFY(definitions.isEmpty());
}

// Qt Test calls this slot to fill the table and then runs setMetricsFlags() once for each row.
void TestMetricCatalogue::setMetricsFlags_data()
{
    QTest::addColumn<QStringList>("enable");
    QTest::addColumn<QStringList>("disable");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("after");
    // The states of the catalogue that setMetricsFlags() builds from a:yes, b:no, c:always and
    // n:never. The two have to be changed together.
    const QStringList initial {"a=on", "b=off", "c=on", "n=off"};
    QTest::newRow("empty lists") << QStringList() << QStringList() << true << QString() << initial;
    QTest::newRow("empty ids are skipped") << QStringList {""} << QStringList {"", "a"} << true
                                           << QString()
                                           << QStringList {"a=off", "b=off", "c=on", "n=off"};
    // Enabling comes first and disabling second: b goes from off to on and back to off.
    QTest::newRow("in both lists ends disabled")
        << QStringList {"b"} << QStringList {"b"} << true << QString() << initial;
    // Asking for the state a metric already has is no error: a is on and b is off from the start.
    QTest::newRow("enabled again and disabled again")
        << QStringList {"a"} << QStringList {"b"} << true << QString() << initial;
    // Nothing is rolled back. b has been enabled and a disabled by the time c is refused, so both
    // changes remain although the result is false.
    QTest::newRow("always cannot be disabled")
        << QStringList {"b"} << QStringList {"a", "c"} << false
        << "\nCould not disable metric: c. Is this metric specified to be always enabled?" + kTail
        << QStringList {"a=off", "b=on", "c=on", "n=off"};
    // The refusal of n ends the call before the disable list is reached, so a stays on. b was
    // enabled before n and keeps that state.
    QTest::newRow("never cannot be enabled")
        << QStringList {"b", "n"} << QStringList {"a"} << false
        << "\nCould not enable metric: n. Is this metric specified to be never enabled?" + kTail
        << QStringList {"a=on", "b=on", "c=on", "n=off"};
    QTest::newRow("unknown to enable")
        << QStringList {"zz"} << QStringList() << false
        << QString("\nRequested enabling of unrecognised metric: zz.\n\nUse the --list-metrics "
                   "option to see a list of available metrics.")
        << initial;
    QTest::newRow("unknown to disable")
        << QStringList() << QStringList {"zz"} << false
        << QString("\nRequested disabling of unrecognised metric: zz.\n\nUse the --list-metrics "
                   "option to see a list of available metrics.")
        << initial;
}

void TestMetricCatalogue::setMetricsFlags()
{
    QFETCH(QStringList, enable);
    QFETCH(QStringList, disable);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, after);
    MetricDefinitions definitions = catalogue({"a:yes", "b:no", "c:always", "n:never"});
    // The text starts with content to show that success leaves it alone, and that a failure
    // replaces it instead of appending to it.
    QString text = QStringLiteral("old");
    QCOMPARE(definitions.setMetricsFlags(enable, disable, text), ok);
    QCOMPARE(definitions.areMetricsSuccessfullyEnabledDisabled(), ok);
    QCOMPARE(text, ok ? QStringLiteral("old") : error);
    QCOMPARE(states(definitions), after);
}

void TestMetricCatalogue::filtersPruneSources_data()
{
    QTest::addColumn<bool>("coreOnly");
    QTest::addColumn<QStringList>("metrics");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("sources");
    // custom is switched off by the filter and mpi_calls was off already, so s2 and s3 lose their
    // last enabled metric. rss stays on and keeps s1.
    QTest::newRow("core only") << true
                               << QStringList {"rss:yes:s1", "custom:yes:s2", "mpi_calls:no:s3"}
                               << QStringList {"custom=off", "mpi_calls=off", "rss=on"}
                               << QStringList {"s1"};
    // This filter switches nothing, but applying it still prunes: s2 belongs to custom, which is
    // off by default, and s3 is named by no metric.
    QTest::newRow("accept all still prunes")
        << false << QStringList {"rss:yes:s1", "custom:no:s2"}
        << QStringList {"custom=off", "rss=on"} << QStringList {"s1"};
}

void TestMetricCatalogue::filtersPruneSources()
{
    QFETCH(bool, coreOnly);
    QFETCH(QStringList, metrics);
    QFETCH(QStringList, after);
    QFETCH(QStringList, sources);
    MetricDefinitions definitions = catalogue(metrics);
    QString error;
    QVERIFY(coreOnly ? definitions.applyFilter(MetricDefinitions::MetricFilterCoreOnly(), error)
                     : definitions.applyFilter(MetricDefinitions::MetricFilterAcceptAll(), error));
    QCOMPARE(states(definitions), after);
    QCOMPARE(definitions.getSources().keys(), sources);
}

void TestMetricCatalogue::removeUnusedSourcesWithNothingEnabled()
{
    MetricDefinitions definitions = catalogue({"a:no:s1", "b:never:s2"});
    // A source counts as used when an enabled metric names it. Neither metric is enabled, so the
    // sources go, while the metrics themselves stay.
    definitions.removeUnusedSources();
    QVERIFY(definitions.getSources().isEmpty());
    QCOMPARE(definitions.getAllMetrics().size(), 2);
}

void TestMetricCatalogue::addingSourcesAndGroups()
{
    MetricDefinitions definitions;
    QVERIFY(definitions.addSource(MetricSource(QStringLiteral("s"), QStringLiteral("one.so"))));
    // A second entry with a known id is refused and the first one is kept, so the library remains
    // one.so. Groups follow the same rule below.
    QVERIFY(!definitions.addSource(MetricSource(QStringLiteral("s"), QStringLiteral("two.so"))));
    QCOMPARE(definitions.getSources().value("s").getSharedLibrary(), QString("one.so"));
    QVERIFY(definitions.addGroup(MetricGroup(QStringLiteral("g"), QStringLiteral("G"))));
    QVERIFY(!definitions.addGroup(MetricGroup(QStringLiteral("g"), QStringLiteral("H"))));
    QCOMPARE(definitions.getGroups().value("g").getDisplayName(), QString("G"));
}

void TestMetricCatalogue::lookups()
{
    MetricDefinitions definitions;
    Metric single = Metric::fromQVariantMap({{"id", "one"}, {"domain", "single_value"}});
    // The return value is the index of the metric, counted from 0 in the order of adding.
    QCOMPARE(definitions.addDefinition(Metric(QStringLiteral("t"))), 0);
    QCOMPARE(definitions.addDefinition(single), 1);
    QCOMPARE(definitions.getMetricIdByIndex(1), QString("one"));
    // An index past the end gives a null string, so a caller has to test for it.
    QVERIFY(definitions.getMetricIdByIndex(5).isNull());
    QVERIFY(!definitions.getMetricById(QStringLiteral("nope")));
    // A metric made from an id alone belongs to the time domain; "one" is in the other map because
    // of its domain entry.
    QCOMPARE(definitions.getMetricsOnTimeDomain().keys(), QList<QString> {"t"});
    QCOMPARE(definitions.getSingleValueMetrics().keys(), QList<QString> {"one"});
    definitions.setTargetCpuId(QStringLiteral("0x41"));
    QCOMPARE(definitions.getTargetCpuId(), QString("0x41"));

    definitions.addGroup(MetricGroup(QStringLiteral("g")));
    // Taken before the group is changed. getGroupById() returns a pointer into the catalogue, so
    // the change shows in this catalogue and must not reach the copy.
    const MetricDefinitions copy = definitions;
    definitions.getGroupById(QStringLiteral("g"))->addMetricId(QStringLiteral("t"));
    QCOMPARE(definitions.getGroups().value("g").getMetricIds(), QStringList {"t"});
    QVERIFY(copy.getGroups().value("g").getMetricIds().isEmpty());
    QVERIFY(!definitions.getGroupById(QStringLiteral("h")));
}

void TestMetricCatalogue::pathResolution_data()
{
    QTest::addColumn<QString>("directory"); // "<dir>" for the temporary one
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ifExists");
    QTest::addColumn<QString>("always");
    QTest::newRow("existing relative") << "<dir>" << "lib.so" << "<dir>/lib.so" << "<dir>/lib.so";
    // The row in which the two functions part: gone.so is not in the directory, so one leaves the
    // bare name and the other joins it all the same.
    QTest::newRow("missing relative") << "<dir>" << "gone.so" << "gone.so" << "<dir>/gone.so";
    QTest::newRow("absolute") << "<dir>" << "/usr/lib/x.so" << "/usr/lib/x.so" << "/usr/lib/x.so";
    // Without a directory the name stays as it is; it must not become "/lib.so".
    QTest::newRow("null directory") << QString() << "lib.so" << "lib.so" << "lib.so";
}

void TestMetricCatalogue::pathResolution()
{
    QFETCH(QString, directory);
    QFETCH(QString, path);
    QFETCH(QString, ifExists);
    QFETCH(QString, always);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile lib(dir.filePath("lib.so"));
    QVERIFY(lib.open(QIODevice::WriteOnly));
    lib.close();
    // The directory gets a new name in each run, so the table holds a marker that is replaced
    // here. Rows without the marker are left as they are.
    directory.replace("<dir>", dir.path());
    ifExists.replace("<dir>", dir.path());
    always.replace("<dir>", dir.path());
    QCOMPARE(MetricDefinitions::makePathAbsoluteIfExists(directory, path), ifExists);
    QCOMPARE(MetricDefinitions::makePathAbsolute(directory, path), always);
}

void TestMetricCatalogue::libraryPathsOfSources()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile lib(dir.filePath("here.so"));
    QVERIFY(lib.open(QIODevice::WriteOnly));
    lib.close();
    MetricSource source(QStringLiteral("s"), QStringLiteral("here.so"));
    source.setPreloads({QStringLiteral("gone.so"), QStringLiteral("here.so")});
    MetricDefinitions user;
    user.addSource(source);
    // Copied before any path is resolved, so that both functions start from the same bare names.
    MetricDefinitions suite = user;

    user.makeUserSharedLibraryPathsAbsolute(dir.path());
    QCOMPARE(user.getSources().value("s").getSharedLibrary(), dir.filePath("here.so"));
    // Each preload is looked up by itself: here.so is found and gets the directory, gone.so keeps
    // its bare name.
    QCOMPARE(user.getSources().value("s").getPreloads(),
             (QStringList {"gone.so", dir.filePath("here.so")}));
    suite.makeZorvaneSharedLibraryPathsAbsolute(QStringLiteral("/opt/suite/lib"));
    // This variant looks for no file: gone.so is joined to the directory just like here.so.
    QCOMPARE(suite.getSources().value("s").getPreloads(),
             (QStringList {"/opt/suite/lib/gone.so", "/opt/suite/lib/here.so"}));
}

void TestMetricCatalogue::copiesAreIndependent()
{
    MetricDefinitions original = catalogue({"a:yes:s1"});
    // The metric is switched off through the copy. If the two shared their metrics, the original
    // would go off with it.
    MetricDefinitions copy = original;
    QString error;
    QVERIFY(copy.disableMetrics({QStringLiteral("a")}, error));
    QVERIFY(original.getMetricById(QStringLiteral("a"))->isEnabled());
    QVERIFY(!copy.getMetricById(QStringLiteral("a"))->isEnabled());
    QVERIFY(original != copy);
}

QTEST_GUILESS_MAIN(TestMetricCatalogue)
#include "tst_metriccatalogue.moc"
