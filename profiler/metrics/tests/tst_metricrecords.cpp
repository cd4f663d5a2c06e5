/*
 * Checks the plain records that make up a metric catalogue, without reading files: the defaults
 * and switches of a Metric, its typed data item, its domains, and the fields of groups and
 * sources. Most tests build a record, set or read a few values and compare the results; the table
 * tests pass enumerators and result codes as plain numbers. One test changes an environment
 * variable and removes it again at its end.
 */
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitiondata.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricsource.h"

#include <QtTest>

class TestMetricRecords : public QObject
{
    Q_OBJECT

private slots:
    void newMetricDefaults();
    void enabling_data();
    void enabling();
    void settingQueriesAreExact();
    void stringToBoolean_data();
    void stringToBoolean();
    void configurationFileFromEnvironment();
    void backfill();
    void dataItems_data();
    void dataItems();
    void domains_data();
    void domains();
    void groupKeepsRepeatedIds();
    void sourceFields();
};

void TestMetricRecords::newMetricDefaults()
{
    // Id and index are the two values given; what is checked after them is what a definition gets
    // when it says nothing more.
    const Metric metric(QStringLiteral("m"), 7);
    QCOMPARE(metric.getId(), QString("m"));
    QCOMPARE(metric.getIndex(), 7u);
    QCOMPARE(metric.getSignificantFigures(), 3u);
    QCOMPARE(metric.getDecimalPlaces(), 2u);
    QCOMPARE(metric.getDisplayFactor(), 1.0);
    QCOMPARE(metric.getDomain(), QString("time"));
    QCOMPARE(metric.getEnabledFlag(), QString("default_yes"));
    QVERIFY(metric.isEnabled());
    QVERIFY(metric.getBytesInSI());
    QVERIFY(metric.getClampPercentages());
    QVERIFY(!metric.getBackfill());
    QVERIFY(!metric.getDivideBySampleTime());
    QVERIFY(!metric.getAutoDisplayFactor());
    QVERIFY(!metric.isSparse());
    QVERIFY(!metric.getNormalizePercentagesToCoresPerProcess());
    QVERIFY(!metric.isOnePerNode());
    QVERIFY(!metric.isAccumulate());
    QVERIFY(metric.getUnits().isEmpty() && metric.getDisplayUnits().isEmpty());
    QCOMPARE(metric.data().type(), MetricDefinitionData::Text);
    // Null and not merely empty: no text has been given yet.
    QVERIFY(metric.data().toString().isNull());
}

// The two fixed settings turn down the opposite request: Never with true stays off, Always with
// false stays on. The two defaults are just a starting point and follow the request.
void TestMetricRecords::enabling_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("never refuses enabling") << int(Metric::EnabledNever) << true << false;
    QTest::newRow("always refuses disabling") << int(Metric::EnabledAlways) << false << true;
    QTest::newRow("default no enables") << int(Metric::EnabledDefaultNo) << true << true;
    QTest::newRow("default yes disables") << int(Metric::EnabledDefaultYes) << false << false;
}

void TestMetricRecords::enabling()
{
    QFETCH(int, setting);
    QFETCH(bool, request);
    QFETCH(bool, enabled);
    Metric metric(QStringLiteral("m"));
    // The setting goes first, because it decides whether the request that follows is obeyed.
    metric.setEnabledSetting(Metric::EnabledSetting(setting));
    metric.setEnabled(request);
    QCOMPARE(metric.isEnabled(), enabled);
}

// The four queries compare the text exactly, so "Default_Yes" is not "default_yes", and a metric
// with such a text answers no to each of them.
void TestMetricRecords::settingQueriesAreExact()
{
    // A metric read from a map keeps whatever text it was given.
    const Metric metric = Metric::fromQVariantMap({{"id", "m"}, {"enabled", "Default_Yes"}});
    QCOMPARE(metric.getEnabledFlag(), QString("Default_Yes"));
    QVERIFY(!metric.isDefaultEnabled());
    QVERIFY(!metric.isAlwaysEnabled() && !metric.isDefaultDisabled() && !metric.isNeverEnabled());
}

void TestMetricRecords::stringToBoolean_data()
{
    QTest::addColumn<QString>("value");
    // 0 is false, 1 is true and 2 means neither. A caller that takes the result for a bool would
    // read 2 as true.
    QTest::addColumn<int>("result");
    QTest::newRow("true") << "true" << 1;
    QTest::newRow("false") << "false" << 0;
    // Capitals, blanks and digits are not put right: "True", " true" and "1" give 2 just as the
    // empty text does.
    QTest::newRow("capitalised") << "True" << 2;
    QTest::newRow("leading blank") << " true" << 2;
    QTest::newRow("digit") << "1" << 2;
    QTest::newRow("empty") << "" << 2;
}

void TestMetricRecords::stringToBoolean()
{
    QFETCH(QString, value);
    QFETCH(int, result);
    QString error;
    QCOMPARE(Metric::stringToBoolean(value, QStringLiteral("sparse"), &error), result);
    if (result == 2) {
        // The message names the attribute passed in and quotes the value as it came, so " true"
        // keeps its blank and the empty value shows as ''.
        QCOMPARE(error, QStringLiteral("sparse value '%1' unexpected, accepted values are 'true' "
                                       "or 'false'")
                            .arg(value));
    } else {
        QVERIFY(error.isNull());
    }
    // The message is optional: a null pointer gives the same result.
    QCOMPARE(Metric::stringToBoolean(value, QStringLiteral("sparse"), nullptr), result);
}

void TestMetricRecords::configurationFileFromEnvironment()
{
    Metric metric(QStringLiteral("m"));
    metric.setConfigurationFilenameDefaultValue(QStringLiteral("/etc/default.cfg"));
    // No variable has been named yet, so the default is used. Once one is named, it alone decides.
    QCOMPARE(metric.getConfigurationFilenameUsingLocalEnvironment(), QString("/etc/default.cfg"));

    metric.setConfigurationFilenameEnvironmentVariable(QStringLiteral("STRIX_TEST_METRIC_CFG"));
    qunsetenv("STRIX_TEST_METRIC_CFG");
    // Named but unset: no fall-back to the default.
    QCOMPARE(metric.getConfigurationFilenameUsingLocalEnvironment(), QString());

    // The variable is read at the time of the call: the same metric now gives the new path without
    // being set up again.
    qputenv("STRIX_TEST_METRIC_CFG", QByteArray("/tmp/given.cfg"));
    QCOMPARE(metric.getConfigurationFilenameUsingLocalEnvironment(), QString("/tmp/given.cfg"));
    // A decomposed spelling names its own file: it is not composed.
    qputenv("STRIX_TEST_METRIC_CFG", QByteArray("/tmp/cafe\xcc\x81.cfg"));
    QCOMPARE(metric.getConfigurationFilenameUsingLocalEnvironment(),
             QString::fromUtf8("/tmp/cafe\xcc\x81.cfg"));
    qunsetenv("STRIX_TEST_METRIC_CFG");
}

void TestMetricRecords::backfill()
{
    Metric metric(QStringLiteral("m"));
    QVERIFY(!metric.getBackfill());
    metric.setBackfill(true);
    QVERIFY(metric.getBackfill());
    metric.setBackfill(false);
    QVERIFY(!metric.getBackfill());
}

void TestMetricRecords::dataItems_data()
{
    QTest::addColumn<MetricDefinitionData>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // The largest value of 64 bits keeps its digits as text and gives eight bytes of ff, so it
    // does not pass through a signed number or a double on the way.
    QTest::newRow("largest number") << MetricDefinitionData(quint64(18446744073709551615ull))
                                    << "18446744073709551615" << int(MetricDefinitionData::UInt64)
                                    << QByteArray(8, '\xff');
    // The length 8 is needed because the literal contains zero bytes, at the first of which the
    // array would otherwise end.
    QTest::newRow("one, least significant first")
        << MetricDefinitionData(quint64(1)) << "1" << int(MetricDefinitionData::UInt64)
        << QByteArray("\x01\0\0\0\0\0\0\0", 8);
    QTest::newRow("text") << MetricDefinitionData(QStringLiteral("abc")) << "abc"
                          << int(MetricDefinitionData::Text) << QByteArray("abc");
    // "12a" keeps its type and its text, but its bytes are those of 0, not of the leading 12.
    MetricDefinitionData notANumber;
    notANumber.readQVariantMap({{"data/value", "12a"}, {"data/type", "uint64"}});
    QTest::newRow("number that is none") << notANumber << "12a" << int(MetricDefinitionData::UInt64)
                                         << QByteArray(8, '\0');
    // An unknown type name makes the item Invalid. The text is still there, but there are no
    // bytes, unlike the eight zeros of the row above.
    MetricDefinitionData invalid;
    invalid.readQVariantMap({{"data/value", "x"}, {"data/type", "bogus"}});
    QTest::newRow("invalid type") << invalid << "x" << int(MetricDefinitionData::Invalid)
                                  << QByteArray();
}

void TestMetricRecords::dataItems()
{
    QFETCH(MetricDefinitionData, item);
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QCOMPARE(item.toString(), value);
    QCOMPARE(int(item.type()), type);
    QCOMPARE(item.toByteArray(), bytes);
}

void TestMetricRecords::domains_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("valid");
    // 0 for a domain that can be backfilled and 1 for one that cannot, so 0 is the good answer
    // here. "single_value" is a valid domain and still gives 1, the same as an unknown name.
    QTest::addColumn<int>("backfillKind");
    QTest::newRow("time") << "time" << true << 0;
    QTest::newRow("single value") << "single_value" << true << 1;
    QTest::newRow("capital T") << "Time" << false << 1;
    QTest::newRow("empty") << "" << false << 1;
}

void TestMetricRecords::domains()
{
    QFETCH(QString, domain);
    QFETCH(bool, valid);
    QFETCH(int, backfillKind);
    const QMap<QString, ValidDomainData> table = Metric::buildValidDomainData();
    // The table holds "time" and "single_value"; a further domain has to raise this count.
    QCOMPARE(table.size(), 2);
    const Metric metric;
    QCOMPARE(metric.isValidDomain(domain, table), valid);
    QCOMPARE(metric.isValidBackfillDomain(domain, table), backfillKind);
}

// The ids are a list and not a set: "a" added twice is there twice.
void TestMetricRecords::groupKeepsRepeatedIds()
{
    MetricGroup group(QStringLiteral("g"), QStringLiteral("G"), QStringLiteral("d"));
    group.addMetricId(QStringLiteral("a"));
    group.addMetricId(QStringLiteral("a"));
    QCOMPARE(group.getMetricIds(), (QStringList {"a", "a"}));
    QCOMPARE(group.getDisplayName(), QString("G"));
    QCOMPARE(group.getDescription(), QString("d"));
}

void TestMetricRecords::sourceFields()
{
    MetricSource source(QStringLiteral("s"), QStringLiteral("lib.so"));
    source.setPreloads({QStringLiteral("a.so")});
    // The second call replaces the list instead of adding to it, so a.so is gone.
    source.setPreloads({QStringLiteral("b.so"), QStringLiteral("c.so")});
    source.setStartProfilingFunctionName(QStringLiteral("go"));
    source.setStopProfilingFunctionName(QStringLiteral("halt"));
    source.setMetricDefinitionData(MetricDefinitionData(quint64(5)));
    QCOMPARE(source.getPreloads(), (QStringList {"b.so", "c.so"}));
    QCOMPARE(source.getStartProfilingFunctionName(), QString("go"));
    QCOMPARE(source.getStopProfilingFunctionName(), QString("halt"));
    // The number 5 comes out as eight bytes with the lowest first, in the same form as a metric's
    // data item.
    QCOMPARE(source.data().toByteArray(), QByteArray("\x05\0\0\0\0\0\0\0", 8));
}

QTEST_GUILESS_MAIN(TestMetricRecords)
#include "tst_metricrecords.moc"
