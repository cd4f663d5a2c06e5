/*
 * Checks that a metric catalogue survives two forms of transport, a QVariantMap and a QDataStream,
 * and that both agree. Helper functions build the inputs: a small fixed catalogue, one with
 * awkward texts, and seeded random ones whose maps can also be reshaped as a peer might send them.
 * The expected value mostly comes from a slower, plainer path, either Qt's own stream of the map
 * or QVariant's own conversions, and the catalogue's operators must give the same bytes or the
 * same result. Targets of a stream read usually start as a filled catalogue, so that anything left
 * over from before shows up as a difference. Random inputs depend on their seeds alone, so a
 * failing row fails again in the same way.
 */
#include "profiler/metrics/metricdefinitions.h"

#include "common/utils/boundedstreamreader.h"

#include <QBuffer>
#include <QDataStream>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Two metrics, one group and one source, with values chosen so that a lost field shows. The
// display factor 1048576 has seven digits, one more than the map carries, so a copy read back
// differs from this catalogue in that field. Tests therefore compare with a catalogue that went
// through the map, not with this one directly.
MetricDefinitions sample()
{
    MetricDefinitions definitions;
    definitions.setArchitectureInfo(QStringLiteral("ppc64le"), TargetProcessor::Power9);
    definitions.setTargetCpuId(QStringLiteral("0x4e"));
    definitions.setIgnoreFiles({QStringLiteral("gpu")});
    Metric metric(QStringLiteral("mem"));
    metric.setEnabledSetting(Metric::EnabledDefaultNo);
    metric.setDisplayFactor(1048576);
    metric.setSignificantFigures(5);
    metric.setDecimalPlaces(0);
    metric.setUnits(QStringLiteral("B"));
    metric.setDisplayUnits(QStringLiteral("MB"));
    metric.setSourceId(QStringLiteral("src"));
    metric.setFunctionName(QStringLiteral("mem_value"));
    metric.setBackfill(true);
    metric.setOnePerNode(true);
    metric.setIntegralMetric(QStringLiteral("mem_total"));
    metric.setConfigurationFilenameDefaultValue(QStringLiteral("/etc/mem.cfg"));
    metric.setMetricDefinitionData(MetricDefinitionData(quint64(99)));
    definitions.addDefinition(metric);
    definitions.addDefinition(Metric(QStringLiteral("cpu")));
    MetricGroup group(QStringLiteral("g"), QStringLiteral("Group"), QStringLiteral("about"));
    group.addMetricId(QStringLiteral("mem"));
    group.addMetricId(QStringLiteral("cpu"));
    definitions.addGroup(group);
    MetricSource source(QStringLiteral("src"), QStringLiteral("libsrc.so"));
    source.setPreloads({QStringLiteral("a.so"), QStringLiteral("b.so")});
    source.setStartProfilingFunctionName(QStringLiteral("begin"));
    source.setMetricDefinitionData(MetricDefinitionData(QStringLiteral("opts")));
    definitions.addSource(source);
    QString error;
    definitions.setMetricsFlags({}, {}, error);
    return definitions;
}

// The sample with texts of every kind: empty and null ones, characters
// beyond Latin-1, bytes of every value, an item type that is none.
MetricDefinitions awkward()
{
    // Starts from the sample, so the metrics here are "cpu", "mem" and the one added below. Tests
    // that edit the map of "mem" rely on that.
    MetricDefinitions definitions = sample();
    Metric metric(QStringLiteral("z.\u00e9t\u00e9_\u2713"), 0);
    metric.setDescription(QString(QLatin1String("")));
    metric.setDisplayName(QStringLiteral("Gr\u00f6\u00dfe \U0001F600"));
    metric.setCustomData(QStringLiteral("a\nb\tc"));
    metric.setDisplayFactor(0.000123456789);
    metric.setMetricDefinitionData(
        MetricDefinitionData(QStringLiteral("x"), MetricDefinitionData::Invalid));
    definitions.addDefinition(metric);
    definitions.addGroup(MetricGroup(QStringLiteral("empty")));
    definitions.addSource(MetricSource(QStringLiteral("bare")));
    // The configurations enter by way of the map, as base64 text, so the catalogue has to be
    // turned into a map and read back. That pass also rounds the display factors and drops what
    // the map does not carry, so the result is already in the form a reader would give.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    QVariantMap map = definitions.toQVariantMap();
    map.insert(QStringLiteral("configs"),
               QVariantMap {{"mem", binary.toBase64()}, {"none", QByteArray()}});
    return MetricDefinitions::fromQVariantMap(map);
}

// Random metrics whose texts are drawn from a pool of the given size, so
// that many repeat, under one key or another; some are long, some beyond
// Latin-1, some empty or null.
MetricDefinitions randomCatalogue(quint32 seed, int metrics, int pool)
{
    // The seed fixes the whole sequence of draws, so the same three arguments give equal
    // catalogues, which catalogueMap() relies on. Adding, removing or moving a draw changes the
    // values that follow it for each seed in use.
    QRandomGenerator random(seed);
    // The null and the empty text come first, so a pool has these two even when a smaller size is
    // asked for. A pool of 4 is these two and two drawn texts.
    QStringList texts {QString(), QString(QLatin1String(""))};
    for (int i = 0; texts.size() < pool; ++i) {
        // Half of the draws, 3 to 5, fall to the default and give short plain texts. Cases 0 and 2
        // have few possible outcomes (20 lengths of 3 letters make 60 texts), so equal texts with
        // separate storage can occur within the pool itself.
        switch (random.bounded(6)) {
        case 0:
            texts << QString(500 + random.bounded(20), QChar(0x41 + random.bounded(3)));
            break;
        case 1:
            texts << QStringLiteral("\u00e9t\u00e9 \u2713%1").arg(i);
            break;
        case 2:
            texts << QString(random.bounded(1, 9), QChar(0x3b1 + random.bounded(4)));
            break;
        default:
            texts << QStringLiteral("text %1").arg(i);
        }
    }
    auto pick = [&] { return texts[random.bounded(texts.size())]; };
    auto coin = [&] { return random.bounded(2) == 1; };
    // Two numbers in three are below 100, the rest are spread over all 32 bits. Both short texts
    // and texts of up to ten digits such as "4294967295" therefore occur in the map.
    auto number = [&] { return random.bounded(3) ? random.bounded(100u) : random.generate(); };
    MetricDefinitions definitions;
    QStringList ids;
    for (int i = 0; i < metrics; ++i) {
        // The number after '#' makes the id unique whatever text is picked, since no text of the
        // pool holds a '#'. Without it, repeated texts would give equal ids and the catalogue
        // could end up with fewer metrics than asked for.
        Metric metric(pick() + QLatin1Char('#') + QString::number(i));
        metric.setSignificantFigures(number());
        metric.setDecimalPlaces(number());
        // Half of the factors are 0.001, which the map carries exactly and which repeats as a
        // text. The others are below 1e7 and usually have more than six digits, so they are
        // rounded on the way.
        metric.setDisplayFactor(coin() ? 0.001 : random.generateDouble() * 1e7);
        metric.setDisplayType(pick());
        metric.setUnits(pick());
        metric.setDisplayName(pick());
        metric.setDisplayUnits(pick());
        metric.setDataType(pick());
        metric.setDescription(pick());
        metric.setSourceId(pick());
        metric.setFunctionName(pick());
        metric.setInitFunctionName(pick());
        metric.setGraphColour(pick());
        metric.setInstructionsWidgetColour(pick());
        metric.setCustomData(pick());
        metric.setIntegralMetric(pick());
        metric.setConfigurationFilenameDefaultValue(pick());
        metric.setConfigurationFilenameEnvironmentVariable(pick());
        metric.setDivideBySampleTime(coin());
        metric.setBackfill(coin());
        metric.setAutoDisplayFactor(coin());
        metric.setSparse(coin());
        metric.setBytesInSI(coin());
        metric.setNormalizePercentagesToCoresPerProcess(coin());
        metric.setClampPercentages(coin());
        metric.setOnePerNode(coin());
        metric.setAccumulate(coin());
        metric.setEnabledSetting(Metric::EnabledSetting(random.bounded(4)));
        // The three cases give a number, a text, and a text whose type is Invalid, so the type and
        // the value of the data have to be carried independently of each other.
        switch (random.bounded(3)) {
        case 0:
            metric.setMetricDefinitionData(MetricDefinitionData(random.generate64()));
            break;
        case 1:
            metric.setMetricDefinitionData(MetricDefinitionData(pick()));
            break;
        default:
            metric.setMetricDefinitionData(MetricDefinitionData(pick(), MetricDefinitionData::Invalid));
        }
        ids << metric.getId();
        definitions.addDefinition(metric);
    }
    // There is at least one group and one source even with no metrics: 0 metrics give 1 of each,
    // 40 give 5.
    for (int g = 0; g < metrics / 10 + 1; ++g) {
        MetricGroup group(pick() + QLatin1Char('#') + QString::number(g), pick(), pick());
        // A group gets 0 to 4 members, about half of them arbitrary texts that need not name a
        // metric. The check for an empty list matters with 0 metrics, where there is no id to
        // index.
        for (int j = random.bounded(5); j > 0 && !ids.isEmpty(); --j)
            group.addMetricId(coin() ? ids[random.bounded(ids.size())] : pick());
        definitions.addGroup(group);
        MetricSource source(pick() + QLatin1Char('#') + QString::number(g), pick());
        source.setPreloads({pick(), pick()});
        source.setStartProfilingFunctionName(pick());
        source.setStopProfilingFunctionName(pick());
        source.setMetricDefinitionData(MetricDefinitionData(pick()));
        definitions.addSource(source);
    }
    // The numbers 0 to 3 cover the three named processors and the unknown one, as listed in
    // processorTypes_data().
    definitions.setArchitectureInfo(pick(), TargetProcessor::Enum(random.bounded(4)));
    definitions.setTargetCpuId(pick());
    return definitions;
}

// The catalogue as the general reader makes it of the bytes.
MetricDefinitions generalRead(const QByteArray &bytes)
{
    // The stream has the default byte order and version, so this fits only bytes written with the
    // defaults. Callers that vary the byte order use it for big endian alone.
    QDataStream in(bytes);
    QVariantMap map;
    bounded::readVariantMap(in, map);
    // A failed read may leave some entries in the map. They are dropped, so damaged bytes give an
    // empty catalogue rather than half of one, which is the result the catalogue's own operator is
    // held to.
    if (in.status() != QDataStream::Ok)
        map.clear();
    return MetricDefinitions::fromQVariantMap(map);
}

// Uses the default byte order and version, to match generalRead().
QByteArray streamed(const QVariantMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << map;
    return bytes;
}


// A metric's map as a peer may send it: each key of a metric's map absent,
// of its own type or another, under a key text of its own or the shared
// one, with keys no metric has among them; numbers and factors in every
// spelling their readers meet.
QVariantMap randomMetricMap(QRandomGenerator &random, const QVariantMap &made)
{
    // The numbers sit around the limits of a quick digit reader: nine digits always fit 32 bits,
    // ten may not, as 4294967295 fits and 4294967296 does not. The characters ':' and '/' are the
    // direct neighbours of the digits '9' and '0', so a range check that is off by one would take
    // "1:2" or "3/4" for a number.
    static const QStringList numbers {
        "0", "7", "42", "0012", "999999999", "1000000000", "4294967295", "4294967296",
        "4294967297", "9999999999", " 5", "6 ", "+3", "-1", "1.5", "1e3", "0x10", "", "\u0663",
        "12a", "1:2", "3/4", "123456789012"};
    static const QStringList factors {"0.001", "1", "1e3", "-2.5", " 2.5 ", "abc", "", "1,5",
                                      "inf", "0.001"};
    // These keys sort between and around the real ones: "" before all, "a" before "accumulate",
    // "data" before "data/type", "enabled_valuf" right after "enabled_value", "zzz" last. A reader
    // that walks the sorted keys side by side with its own list has to step over them without
    // losing its place.
    static const QStringList extras {"", "a", "data", "enabled_valuf", "idx", "zzz"};
    // The same texts again and again, as copies: a read sees one text twice.
    static const QStringList shared {"shared", "0.001", "17"};
    QVariantMap map;
    auto put = [&](const QString &key, const QVariant &value) {
        // About half of the keys share their storage with the key of the source map, the others
        // are equal texts in storage of their own. A reader may compare addresses as a shortcut,
        // but must still recognise the second kind.
        map.insert(random.bounded(2) ? key : QString(key.constData(), key.size()), value);
    };
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        const QString &key = it.key();
        // Draws 1 to 6 replace the value whatever the key is, so a text may stand where a flag
        // belongs and a flag where a number does. Draws 7 to 9 fall to the default and keep the
        // value, so on average three keys in ten are unchanged.
        switch (random.bounded(10)) {
        case 0:
            break; // absent
        case 1:
            put(key, random.bounded(2) == 1);
            break;
        case 2:
            put(key, numbers[random.bounded(numbers.size())]);
            break;
        case 3:
            put(key, factors[random.bounded(factors.size())]);
            break;
        case 4:
            put(key, shared[random.bounded(shared.size())]);
            break;
        case 5:
            switch (random.bounded(5)) {
            case 0: put(key, int(random.bounded(100))); break;
            case 1: put(key, random.generateDouble()); break;
            case 2: put(key, QStringList {"a", "b"}); break;
            case 3: put(key, QByteArray("12")); break;
            default: put(key, QVariant()); break;
            }
            break;
        case 6:
            put(key, QString());
            break;
        default:
            put(key, it.value());
        }
    }
    // Adds up to two foreign keys. The same one may be drawn twice, and then it is simply in the
    // map once.
    for (int i = random.bounded(3); i > 0; --i)
        map.insert(extras[random.bounded(extras.size())], QStringLiteral("extra"));
    return map;
}

// Every field of the metric is what the map's value under its key gives
// through QVariant's own conversions, absent keys giving 0, false or null.
void compareWithPlainReading(const Metric &metric, const QVariantMap &map)
{
    // Numbers are read through their text too, and this differs from a direct conversion. A true
    // under "index" becomes the text "true", and toUInt() of that is 0, while
    // QVariant(true).toUInt() would give 1.
    auto text = [&](const char *key) { return map.value(QLatin1String(key)).toString(); };
    // QVariant turns a text into false when it is empty, "0" or "false", and into true otherwise,
    // so "abc" under a flag's key reads as true.
    auto flag = [&](const char *key) { return map.value(QLatin1String(key)).toBool(); };
    // QString's == holds a null and an empty text equal, so the null state has to be compared as
    // well.
    auto sameText = [](const QString &read, const QString &plain) {
        return read == plain && read.isNull() == plain.isNull();
    };
    const struct
    {
        const char *key;
        QString read;
    } texts[] = {
        {"id", metric.getId()},
        {"description", metric.getDescription()},
        {"type", metric.getType()},
        {"displayName", metric.getDisplayName()},
        {"displayUnits", metric.getDisplayUnits()},
        {"enabled", metric.getEnabledFlag()},
        {"units", metric.getUnits()},
        {"dataType", metric.getDataType()},
        {"functionName", metric.getFunctionName()},
        {"initFunctionName", metric.getInitFunctionName()},
        {"sourceId", metric.getSourceId()},
        {"colour", metric.getGraphColour()},
        {"domain", metric.getDomain()},
        {"widgetColour", metric.getInstructionsWidgetColour()},
        {"env", metric.getConfigurationFilenameEnvironmentVariable()},
        {"file", metric.getConfigurationFilenameDefaultValue()},
        {"customData", metric.getCustomData()},
        {"rel_integral", metric.getIntegralMetric()},
        {"data/value", metric.data().toString()},
    };
    for (const auto &field : texts) {
        // QFAIL returns from this function only. The caller has to ask QTest::currentTestFailed()
        // afterwards, or it would carry on with its loop. The message is the key whose field
        // differs.
        if (!sameText(field.read, text(field.key)))
            QFAIL(field.key);
    }
    const struct
    {
        const char *key;
        bool read;
    } flags[] = {
        {"divideBySampleTime", metric.getDivideBySampleTime()},
        {"enabled_value", metric.isEnabled()},
        {"backfill", metric.getBackfill()},
        {"autoDisplayFactor", metric.getAutoDisplayFactor()},
        {"sparse", metric.isSparse()},
        {"bytesInSI", metric.getBytesInSI()},
        {"normalizePercentagesToCoresPerProcess",
         metric.getNormalizePercentagesToCoresPerProcess()},
        {"clampPercentages", metric.getClampPercentages()},
        {"onePerNode", metric.isOnePerNode()},
        {"accumulate", metric.isAccumulate()},
    };
    for (const auto &field : flags) {
        if (field.read != flag(field.key))
            QFAIL(field.key);
    }
    QCOMPARE(metric.getIndex(), text("index").toUInt());
    QCOMPARE(metric.getSignificantFigures(), text("significantFigures").toUInt());
    QCOMPARE(metric.getDecimalPlaces(), text("decimalPlaces").toUInt());
    const double factor = text("displayFactor").toDouble();
    // QCOMPARE on doubles allows a small difference, so == is used to ask for the exact value. NaN
    // is unequal to itself and needs a case of its own.
    QVERIFY(metric.getDisplayFactor() == factor
            || (qIsNaN(metric.getDisplayFactor()) && qIsNaN(factor)));
    QCOMPARE(metric.data().type(), MetricDefinitionData::typeFromString(text("data/type")));
}

// A random catalogue's map, as made of it or with each metric's map one a
// peer may send (a few of them no maps at all); each call makes all its
// maps anew, equal to those of the call before with the same arguments.
QVariantMap catalogueMap(quint32 seed, int metrics, int pool, bool peer)
{
    QVariantMap map = randomCatalogue(seed, metrics, pool).toQVariantMap();
    if (!peer)
        return map;
    // A second generator, apart from the one inside randomCatalogue(), which is started from the
    // same seed and has its own sequence. Calls with equal arguments therefore also reshape the
    // metrics in the same way.
    QRandomGenerator random(seed);
    const QVariantMap made = map.value(QStringLiteral("metrics")).toMap();
    QVariantMap sent;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        // About one metric in ten becomes a plain text. Its key stays in the map, so the number of
        // metrics is unchanged and that metric has to read as one made of an empty map.
        if (random.bounded(10) == 0)
            sent.insert(it.key(), QStringLiteral("no map"));
        else
            sent.insert(it.key(), randomMetricMap(random, it.value().toMap()));
    }
    map.insert(QStringLiteral("metrics"), sent);
    return map;
}
} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data fills
// a table first, and the slot of the same name then runs once for each row and takes its values
// with QFETCH. The class has no fields, so no test depends on another having run.
class TestMetricVariantMap : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void displayFactorReadBack_data();
    void displayFactorReadBack();
    void absentKeysGiveEmptyValues();
    void enabledValueIsTakenAsIs();
    void processorTypes_data();
    void processorTypes();
    void binaryConfigurationSurvives();
    void wrongTypesGiveEmptyParts();
    void streamRoundTrip();
    void streamIsTheMapsStream_data();
    void streamIsTheMapsStream();
    void otherStreamsReadAsTheMap_data();
    void otherStreamsReadAsTheMap();
    void streamReadStopsAtItsEnd();
    void streamIntoAnyDevice_data();
    void streamIntoAnyDevice();
    void cutStreamGivesEmptyCatalogue_data();
    void cutStreamGivesEmptyCatalogue();
    void randomCataloguesStreamAsTheirMaps_data();
    void randomCataloguesStreamAsTheirMaps();
    void readTextsOutliveTheirStream();
    void mapValuesAreThoseOfPlainVariants_data();
    void mapValuesAreThoseOfPlainVariants();
    void metricMapsReadAsPlainVariants_data();
    void metricMapsReadAsPlainVariants();
    void spentMapsReadAsKeptOnes_data();
    void spentMapsReadAsKeptOnes();
    void changedBytesReadAsTheMap();
    void registeredMetaType();
};

void TestMetricVariantMap::roundTrip()
{
    const MetricDefinitions original = sample();
    const MetricDefinitions copy = MetricDefinitions::fromQVariantMap(original.toQVariantMap());
    QCOMPARE(copy.getGroups(), original.getGroups());
    QCOMPARE(copy.getSources(), original.getSources());
    QCOMPARE(copy.getSystemArch(), QString("ppc64le"));
    QCOMPARE(copy.getProcessorType(), TargetProcessor::Power9);
    QCOMPARE(copy.getTargetCpuId(), QString("0x4e"));
    QVERIFY(!copy.areMetricsSuccessfullyEnabledDisabled());
    // The index for the next metric is carried as text. The sample added two metrics, so it is
    // "2".
    QCOMPARE(copy.toQVariantMap().value("indexForNewMetric"), QVariant(QString("2")));

    // Six significant digits of 1048576 are 1.04858e+06, which reads back as 1048580. The other
    // fields of "mem" have to match unchanged, and "cpu" is compared without any such adjustment.
    Metric expected = *original.getMetricById(QStringLiteral("mem"));
    expected.setDisplayFactor(1048580);
    QCOMPARE(*copy.getMetricById(QStringLiteral("mem")), expected);
    QCOMPARE(*copy.getMetricById(QStringLiteral("cpu")), *original.getMetricById("cpu"));
    // The ignore list and the success flag are not carried.
    MetricDefinitions withoutThem = original;
    withoutThem.setIgnoreFiles({});
    QCOMPARE(copy.toQVariantMap(), MetricDefinitions::fromQVariantMap(withoutThem.toQVariantMap())
                                       .toQVariantMap());
}

void TestMetricVariantMap::displayFactorReadBack_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expected");
    const double infinite = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("six digits") << 0.001 << 0.001;
    QTest::newRow("rounded") << 1048576.0 << 1048580.0;
    QTest::newRow("far beyond six digits") << 4444444444444444444444444444444444444444444444.0
                                           << 4.44444e45;
    QTest::newRow("infinite") << -infinite << -infinite;
    // This row also needs Metric's == to hold two NaN factors equal, because the test compares
    // whole metrics and NaN == NaN is false.
    QTest::newRow("not a number") << notANumber << notANumber;
}

// The map carries a factor with 6 significant digits: what it gives back
// then stays as it is.
void TestMetricVariantMap::displayFactorReadBack()
{
    QFETCH(double, factor);
    QFETCH(double, expected);
    MetricDefinitions definitions;
    Metric metric(QStringLiteral("m"));
    metric.setDisplayFactor(factor);
    definitions.addDefinition(metric);
    const MetricDefinitions back = MetricDefinitions::fromQVariantMap(definitions.toQVariantMap());
    // The expected metric is the original with nothing but its factor replaced, so the comparison
    // covers the remaining fields too.
    Metric rounded = *definitions.getMetricById(QStringLiteral("m"));
    rounded.setDisplayFactor(expected);
    QCOMPARE(*back.getMetricById(QStringLiteral("m")), rounded);
    // A second pass has to change nothing: 1048576 becomes 1048580 in the first, and 1048580
    // already fits six digits. Without this, a catalogue sent on from one process to the next
    // would drift.
    QCOMPARE(MetricDefinitions::fromQVariantMap(back.toQVariantMap()), back);
}

void TestMetricVariantMap::absentKeysGiveEmptyValues()
{
    const Metric metric = Metric::fromQVariantMap({{"id", "m"}});
    QCOMPARE(metric.getSignificantFigures(), 0u);
    QCOMPARE(metric.getDecimalPlaces(), 0u);
    QCOMPARE(metric.getDisplayFactor(), 0.0);
    QVERIFY(metric.getDomain().isEmpty());
    QVERIFY(metric.getEnabledFlag().isEmpty());
    QVERIFY(!metric.isEnabled());
    QVERIFY(!metric.getBackfill());
    QVERIFY(!metric.getBytesInSI() && !metric.getClampPercentages());
    QCOMPARE(metric.data().type(), MetricDefinitionData::Invalid);

    // With no processor text the type is Unknown, not the first value of the enumeration. The map
    // of an empty catalogue still has its index key, with the text "0".
    const MetricDefinitions empty = MetricDefinitions::fromQVariantMap({});
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.getProcessorType(), TargetProcessor::Unknown);
    QCOMPARE(empty.toQVariantMap().value("indexForNewMetric").toString(), QString("0"));
}

void TestMetricVariantMap::enabledValueIsTakenAsIs()
{
    // The two keys contradict each other on purpose. The enabled state comes from "enabled_value"
    // alone and is not worked out again from the setting "never", so the metric is enabled and
    // never enabled at once.
    const Metric metric
        = Metric::fromQVariantMap({{"id", "m"}, {"enabled", "never"}, {"enabled_value", true}});
    QVERIFY(metric.isEnabled());
    QVERIFY(metric.isNeverEnabled());
}

void TestMetricVariantMap::processorTypes_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<int>("type");
    // The numbers are those of the enumeration. The names are matched with their case, so "power8"
    // gives 3, the unknown type, just as a missing key does.
    QTest::newRow("Power8") << QVariant("Power8") << 0;
    QTest::newRow("Power9") << QVariant("Power9") << 1;
    QTest::newRow("KNL") << QVariant("KNL") << 2;
    QTest::newRow("other case") << QVariant("power8") << 3;
    QTest::newRow("absent") << QVariant() << 3;
}

void TestMetricVariantMap::processorTypes()
{
    QFETCH(QVariant, text);
    QFETCH(int, type);
    QVariantMap map;
    // An invalid variant stands for an absent key, so nothing is put into the map for that row.
    if (text.isValid())
        map.insert(QStringLiteral("mProcessorType"), text);
    const MetricDefinitions definitions = MetricDefinitions::fromQVariantMap(map);
    QCOMPARE(int(definitions.getProcessorType()), type);
    // The type has to survive being written and read again. For the last two rows this means that
    // the unknown type's own text reads as unknown.
    QCOMPARE(MetricDefinitions::fromQVariantMap(definitions.toQVariantMap()).getProcessorType(),
             definitions.getProcessorType());
}

void TestMetricVariantMap::binaryConfigurationSurvives()
{
    // All 256 byte values, so zero bytes and bytes above 127 are among them. In the map they
    // travel as base64, 344 characters for 256 bytes, while getConfigs() gives the decoded bytes.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QVariantMap map {{"configs", QVariantMap {{"m", bytes.toBase64()}}}};
    const MetricDefinitions definitions = MetricDefinitions::fromQVariantMap(map);
    QCOMPARE(definitions.getConfigs().value("m"), bytes);
    QCOMPARE(MetricDefinitions::fromQVariantMap(definitions.toQVariantMap()).getConfigs(),
             definitions.getConfigs());
}

void TestMetricVariantMap::wrongTypesGiveEmptyParts()
{
    // A part that is no map as a whole, such as the list under "metrics" or the 5 under "groups",
    // gives no entries. An entry inside a proper map keeps its key even when its value is no map,
    // so the source "s" exists with an empty id.
    const QVariantMap map {{"metrics", QStringList {"cpu_time_percentage"}},
                           {"groups", 5},
                           {"sources", QVariantMap {{"s", QStringLiteral("not a map")}}},
                           {"indexForNewMetric", QVariantList {1}}};
    const MetricDefinitions definitions = MetricDefinitions::fromQVariantMap(map);
    QVERIFY(definitions.getAllMetrics().isEmpty());
    QVERIFY(definitions.getGroups().isEmpty());
    // The keys are checked first, because value("s") would give an empty source for a missing key
    // as well.
    QCOMPARE(definitions.getSources().keys(), QList<QString> {"s"});
    QVERIFY(definitions.getSources().value("s").getId().isEmpty());
}

void TestMetricVariantMap::streamRoundTrip()
{
    const MetricDefinitions original = sample();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << original;
    }
    MetricDefinitions copy = sample(); // replaced whole
    QDataStream in(bytes);
    in >> copy;
    QCOMPARE(in.status(), QDataStream::Ok);
    // The expected catalogue goes through the map once, since the stream loses the same things:
    // digits of the factor beyond the sixth, the ignore list and the success flag.
    QCOMPARE(copy, MetricDefinitions::fromQVariantMap(original.toQVariantMap()));
}

void TestMetricVariantMap::streamIsTheMapsStream_data()
{
    QTest::addColumn<MetricDefinitions>("definitions");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("version");
    // Two byte orders, two versions and two catalogues give 8 rows, and the two rows after the
    // loops make 10. Order and version are kept as int in the table and cast back in the test.
    for (const auto &order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
        for (const auto &version : {QDataStream::Qt_5_0, QDataStream::Qt_5_15}) {
            QTest::addRow("sample %d %d", order, version)
                << sample() << int(order) << int(version);
            QTest::addRow("awkward %d %d", order, version)
                << awkward() << int(order) << int(version);
        }
    }
    QTest::newRow("empty") << MetricDefinitions() << int(QDataStream::BigEndian)
                           << int(QDataStream::Qt_5_15);
    QTest::newRow("old version") << awkward() << int(QDataStream::BigEndian)
                                 << int(QDataStream::Qt_4_8);
}

// Written byte for byte as the variant map, and read back as the map.
void TestMetricVariantMap::streamIsTheMapsStream()
{
    QFETCH(MetricDefinitions, definitions);
    QFETCH(int, order);
    QFETCH(int, version);
    // Both writers run through the same lambda, so the two results can differ only by what is
    // written and not by the settings of the stream.
    auto stream = [&](auto write) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::ByteOrder(order));
        out.setVersion(version);
        write(out);
        return bytes;
    };
    const QByteArray ours = stream([&](QDataStream &out) { out << definitions; });
    QCOMPARE(ours, stream([&](QDataStream &out) { out << definitions.toQVariantMap(); }));

    QDataStream in(ours);
    // Neither the byte order nor the version is part of the bytes, so the reader has to be given
    // the values the writer had.
    in.setByteOrder(QDataStream::ByteOrder(order));
    in.setVersion(version);
    MetricDefinitions back = sample();
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // The catalogue must use up its bytes exactly. Stopping early would leave the rest to whatever
    // is read next from the same stream.
    QVERIFY(in.atEnd());
    QCOMPARE(back, MetricDefinitions::fromQVariantMap(definitions.toQVariantMap()));
    QCOMPARE(back.toQVariantMap(), definitions.toQVariantMap());
}

void TestMetricVariantMap::otherStreamsReadAsTheMap_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QVariantMap map = awkward().toQVariantMap();
    QVariantMap extra = map;
    extra.insert(QStringLiteral("extra"), 1);
    QTest::newRow("unknown key") << streamed(extra);
    QVariantMap lacking = map;
    lacking.remove(QStringLiteral("mSystemArch"));
    QTest::newRow("key missing") << streamed(lacking);
    // Changes one key in the map of "mem" and streams the whole. toMap() gives a copy at each
    // level, so the changed metric has to be put back into the metrics and these into the top map,
    // or the change would be lost.
    auto withMetric = [&map](const std::function<void(QVariantMap &)> &change) {
        QVariantMap copy = map;
        QVariantMap metrics = copy.value(QStringLiteral("metrics")).toMap();
        QVariantMap metric = metrics.value(QStringLiteral("mem")).toMap();
        change(metric);
        metrics.insert(QStringLiteral("mem"), metric);
        copy.insert(QStringLiteral("metrics"), metrics);
        return streamed(copy);
    };
    QTest::newRow("metric key missing")
        << withMetric([](QVariantMap &m) { m.remove(QStringLiteral("units")); });
    QTest::newRow("metric key extra")
        << withMetric([](QVariantMap &m) { m.insert(QStringLiteral("zzz"), 1); });
    QTest::newRow("number as int")
        << withMetric([](QVariantMap &m) { m.insert(QStringLiteral("index"), 7); });
    // Numbers read straight from the stream must read as their texts do.
    const auto numberText = [&withMetric](const char *key, const QString &text) {
        return withMetric([key, text](QVariantMap &m) { m.insert(QLatin1String(key), text); });
    };
    // As plain decimal text " 7 " and "+7" both read as 7 and "000000042" as 42. The ten digits of
    // 4294967296 are one more than 32 bits hold, and such a text reads as 0, not as its lowest 32
    // bits. The test takes its expected values from generalRead() and does not list them.
    QTest::newRow("index spaced") << numberText("index", QStringLiteral(" 7 "));
    QTest::newRow("index signed") << numberText("index", QStringLiteral("+7"));
    QTest::newRow("index padded") << numberText("index", QStringLiteral("000000042"));
    QTest::newRow("index of ten digits") << numberText("index", QStringLiteral("4294967296"));
    QTest::newRow("index empty") << numberText("index", QString(QLatin1String("")));
    QTest::newRow("index null") << numberText("index", QString());
    QTest::newRow("index wide digits") << numberText("index", QStringLiteral("\u0664\u0662"));
    QTest::newRow("figures of nine digits")
        << numberText("significantFigures", QStringLiteral("999999999"));
    QTest::newRow("places hexadecimal") << numberText("decimalPlaces", QStringLiteral("0x1f"));
    // The key in the metrics' map stays "mem" while the metric's own id differs, so a reader must
    // not take the one for the other.
    QTest::newRow("id unlike its key") << numberText("id", QStringLiteral("other"));
    QTest::newRow("id null") << numberText("id", QString());
    QTest::newRow("flag as text") << withMetric(
        [](QVariantMap &m) { m.insert(QStringLiteral("sparse"), QStringLiteral("true")); });
    QTest::newRow("text as flag")
        << withMetric([](QVariantMap &m) { m.insert(QStringLiteral("units"), true); });
    QTest::newRow("metrics not a map") << streamed(
        QVariantMap {{"metrics", QStringList {"mem"}}, {"mSystemArch", QStringLiteral("x")}});
    // The group's id is a number and its member list holds a number instead of texts, so both have
    // to go through QVariant's conversions.
    QVariantMap group = map;
    group.insert(QStringLiteral("groups"),
                 QVariantMap {{"g", QVariantMap {{"id", 3}, {"metricIds", QVariantList {1}}}}});
    QTest::newRow("group of other types") << streamed(group);
    QByteArray duplicate = streamed(map);
    // Without its last three bytes the stream runs out near its end, after nearly all of the map
    // has been read. The result still has to be empty, as generalRead() clears its map on a failed
    // read.
    QTest::newRow("cut") << duplicate.left(duplicate.size() - 3);
    QTest::newRow("nothing") << QByteArray();
}

void TestMetricVariantMap::otherStreamsReadAsTheMap()
{
    QFETCH(QByteArray, bytes);
    QDataStream in(bytes);
    MetricDefinitions read = sample();
    in >> read;
    // The two readers have to agree, whatever the result is. The stream's status is not checked,
    // because some rows are cut short on purpose.
    QCOMPARE(read, generalRead(bytes));
}

// Data before and after the catalogue is left to its own readers.
void TestMetricVariantMap::streamReadStopsAtItsEnd()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A second catalogue follows the text, so reading one byte too many or too few in the
        // first one spoils both values behind it.
        out << quint32(7) << awkward() << QStringLiteral("after") << awkward();
    }
    QDataStream in(bytes);
    quint32 before = 0;
    MetricDefinitions first;
    QString after;
    MetricDefinitions second;
    in >> before >> first >> after >> second;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(before, 7u);
    QCOMPARE(after, QStringLiteral("after"));
    QCOMPARE(first, MetricDefinitions::fromQVariantMap(awkward().toQVariantMap()));
    QCOMPARE(second, first);
}

void TestMetricVariantMap::streamIntoAnyDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<bool>("before");

    // The catalogue's bytes go into an empty buffer whole, and are copied
    // into anything else; either way the device holds what Qt's stream of
    // the map gives, and what is written next follows them.
    QTest::newRow("empty buffer") << "buffer" << QByteArray() << false;
    QTest::newRow("after other values") << "buffer" << QByteArray() << true;
    // A QBuffer opened with WriteOnly keeps the bytes it holds and is overwritten from the start.
    // Any older bytes beyond the new end must remain, and the test sees them because it compares
    // the whole buffer.
    QTest::newRow("over older bytes") << "buffer" << QByteArray(70000, 'x') << false;
    // The values written first take 18 bytes, 4 for the number and 14 for the text "first" (a
    // length of 4 and five characters of 2). The 9 older bytes are already covered when the
    // catalogue's turn comes.
    QTest::newRow("over older bytes, after values") << "buffer" << QByteArray(9, 'y') << true;
    QTest::newRow("file") << "file" << QByteArray() << false;
    QTest::newRow("file, after values") << "file" << QByteArray() << true;
}

void TestMetricVariantMap::streamIntoAnyDevice()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, held);
    QFETCH(bool, before);

    const MetricDefinitions definitions = awkward();
    // Runs one writer against a fresh device with the same older content and returns all the
    // device then holds. A failure is returned as a short text, which cannot be read as a
    // catalogue further down.
    auto written = [&](auto write) {
        // The buffer works directly on this array, so the array is declared first and outlives it.
        QByteArray bytes = held;
        QTemporaryFile file;
        QBuffer buffer(&bytes);
        QIODevice *out = &buffer;
        if (device == QLatin1String("file")) {
            if (!file.open())
                return QByteArray("cannot open");
            out = &file;
        } else {
            buffer.open(QIODevice::WriteOnly);
        }
        QDataStream stream(out);
        if (before)
            stream << quint32(7) << QStringLiteral("first");
        write(stream);
        // Shows that the device's position is right after the catalogue: a writer that put its
        // bytes into the buffer without moving the position would have them overwritten here.
        stream << QStringLiteral("after");
        if (stream.status() != QDataStream::Ok)
            return QByteArray("failed");
        if (out == &file) {
            // The file is at its end after writing, so it has to be rewound before its content can
            // be read.
            file.seek(0);
            return file.readAll();
        }
        return bytes;
    };
    const QByteArray ours = written([&](QDataStream &out) { out << definitions; });
    QCOMPARE(ours, written([&](QDataStream &out) { out << definitions.toQVariantMap(); }));

    QDataStream in(ours);
    quint32 seven = 0;
    QString first;
    if (before)
        in >> seven >> first;
    MetricDefinitions back;
    QString after;
    in >> back >> after;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(after, QStringLiteral("after"));
    QCOMPARE(back, MetricDefinitions::fromQVariantMap(definitions.toQVariantMap()));
}

void TestMetricVariantMap::cutStreamGivesEmptyCatalogue_data()
{
    QTest::addColumn<int>("keep");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << sample();
    // The cuts fall at telling places: nothing at all, 3 bytes of the 4 that hold the number of
    // entries, somewhere inside the first entries, half way, and one byte before the end. The test
    // writes the sample again, and since the sample is fixed, the sizes are the same there.
    for (int keep : {0, 3, 40, bytes.size() / 2, bytes.size() - 1})
        QTest::addRow("%d bytes", keep) << keep;
}

void TestMetricVariantMap::cutStreamGivesEmptyCatalogue()
{
    QFETCH(int, keep);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sample();
    }
    bytes.truncate(keep);
    // The target is filled beforehand. A failed read has to clear it, leaving neither the old
    // content nor the part that was read before the stream ran out.
    MetricDefinitions definitions = sample();
    QDataStream in(bytes);
    in >> definitions;
    QVERIFY(definitions.isEmpty());
    QCOMPARE(definitions, MetricDefinitions());
}

void TestMetricVariantMap::randomCataloguesStreamAsTheirMaps_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("metrics");
    QTest::addColumn<int>("pool");
    // As many metrics as the writer fetches ahead, and about as many.
    for (int metrics = 1; metrics <= 4; ++metrics)
        QTest::addRow("%d metrics", metrics) << quint32(10 + metrics) << metrics << 4;
    QTest::newRow("few texts, repeated") << 1u << 60 << 8;
    QTest::newRow("some texts") << 2u << 300 << 60;
    QTest::newRow("most texts differ") << 3u << 200 << 6000;
    // More texts than the reader shares.
    QTest::newRow("beyond the shared texts") << 4u << 6000 << 200000;
}

// Written byte for byte as the map, in either byte order, and read back as
// the general reader reads those bytes.
void TestMetricVariantMap::randomCataloguesStreamAsTheirMaps()
{
    QFETCH(quint32, seed);
    QFETCH(int, metrics);
    QFETCH(int, pool);
    const MetricDefinitions definitions = randomCatalogue(seed, metrics, pool);
    QCOMPARE(definitions.getAllMetrics().size(), metrics);
    const QVariantMap map = definitions.toQVariantMap();
    for (const auto order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
        auto stream = [&](auto write) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(order);
            write(out);
            return bytes;
        };
        const QByteArray ours = stream([&](QDataStream &out) { out << definitions; });
        // The map is made once, outside the loop, and written in both byte orders, so each order
        // is checked against Qt's own output for the same content.
        QVERIFY(ours == stream([&](QDataStream &out) { out << map; }));
        QDataStream in(ours);
        in.setByteOrder(order);
        MetricDefinitions back = sample();
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QVERIFY(back == MetricDefinitions::fromQVariantMap(map));
        QVERIFY(back.toQVariantMap() == map);
        // generalRead() knows only the default order, big endian, and would misread the other
        // bytes.
        if (order == QDataStream::BigEndian)
            QVERIFY(back == generalRead(ours));
    }
}

// What a read catalogue hands out keeps its texts when the catalogue and
// the bytes it was read from are gone.
void TestMetricVariantMap::readTextsOutliveTheirStream()
{
    // Goes through the map first, so its factors are already rounded and the copies below can be
    // compared with it exactly.
    const MetricDefinitions original
        = MetricDefinitions::fromQVariantMap(randomCatalogue(5, 40, 12).toQVariantMap());
    Metric metric;
    MetricGroup group;
    QVariantMap map;
    {
        // The array and the catalogue live on the heap so that each can be destroyed at a chosen
        // moment. The bytes go first, while the catalogue is still in use, then the catalogue, and
        // only then are the copies compared. A text that merely pointed into either would by then
        // refer to freed memory.
        auto *bytes = new QByteArray;
        {
            QDataStream out(bytes, QIODevice::WriteOnly);
            out << original;
        }
        auto *read = new MetricDefinitions;
        {
            QDataStream in(*bytes);
            in >> *read;
        }
        delete bytes;
        // With 40 metrics there are 5 groups, so last() and first() have something to return.
        metric = read->getAllMetrics().last();
        group = read->getGroups().first();
        map = read->toQVariantMap();
        delete read;
    }
    QCOMPARE(metric, original.getAllMetrics().last());
    QCOMPARE(group, original.getGroups().first());
    QVERIFY(map == original.toQVariantMap());
}

void TestMetricVariantMap::mapValuesAreThoseOfPlainVariants_data()
{
    QTest::addColumn<MetricDefinitions>("definitions");
    QTest::newRow("sample") << sample();
    QTest::newRow("awkward texts") << awkward();
    QTest::newRow("random") << randomCatalogue(8, 80, 30);
}

// The values of a metric's map are the variants QVariant(text) and
// QVariant(flag) make: of their type, equal, null alike, streamed and
// copied alike.
void TestMetricVariantMap::mapValuesAreThoseOfPlainVariants()
{
    QFETCH(MetricDefinitions, definitions);
    const QVariantMap metrics
        = definitions.toQVariantMap().value(QStringLiteral("metrics")).toMap();
    QVERIFY(!metrics.isEmpty());
    for (const QVariant &item : metrics) {
        const QVariantMap made = item.toMap();
        // A made map has all keys, also for empty values. They are the same 34 that
        // compareWithPlainReading() looks at: 19 texts, 10 flags, 3 whole numbers, the factor and
        // the data type. A new key has to be added to both places.
        QCOMPARE(made.size(), 34);
        QVariantMap plain;
        for (auto it = made.cbegin(); it != made.cend(); ++it) {
            const QVariant &value = it.value();
            const QVariant expected = value.type() == QVariant::Bool ? QVariant(value.toBool())
                                                                     : QVariant(value.toString());
            QCOMPARE(value.type(), expected.type());
            QVERIFY(value.type() == QVariant::Bool || value.type() == QVariant::String);
            QCOMPARE(value.isNull(), expected.isNull());
            // Equal variants may still differ in these internal marks. They decide how QVariant
            // copies and frees the value and whether it streams as null, so a variant built in
            // another way than by QVariant's constructors has to set them alike.
            QCOMPARE(value.data_ptr().is_null, expected.data_ptr().is_null);
            QCOMPARE(value.data_ptr().is_shared, expected.data_ptr().is_shared);
            QVERIFY(value == expected);
            const QVariant copy = value;
            QVERIFY(copy == expected);
            plain.insert(it.key(), expected);
        }
        // The stream of a variant includes its type and its null mark, so equal bytes confirm for
        // the whole map what was checked above value by value.
        QCOMPARE(streamed(made), streamed(plain));
        QVERIFY(Metric::fromQVariantMap(made) == Metric::fromQVariantMap(plain));
    }
}

void TestMetricVariantMap::metricMapsReadAsPlainVariants_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maps");
    QTest::newRow("one map") << 21u << 1;
    QTest::newRow("some maps") << 22u << 40;
    QTest::newRow("many maps") << 23u << 400;
}

// A metric's map of any shape reads as QVariant's own conversions of its
// values read it, into a new metric, over a metric that held other values,
// and as the metrics of a catalogue's map.
void TestMetricVariantMap::metricMapsReadAsPlainVariants()
{
    QFETCH(quint32, seed);
    QFETCH(int, maps);
    QRandomGenerator random(seed);
    const MetricDefinitions catalogue = randomCatalogue(seed, 30, 12);
    const QVariantMap made = catalogue.toQVariantMap().value(QStringLiteral("metrics")).toMap();
    QVariantMap metrics;
    for (int i = 0; i < maps; ++i) {
        const QVariantMap shape = (made.cbegin() + random.bounded(made.size())).value().toMap();
        const QVariantMap map = randomMetricMap(random, shape);
        const Metric metric = Metric::fromQVariantMap(map);
        compareWithPlainReading(metric, map);
        // Needed because a failure inside the helper ends only the helper. The number given here
        // tells which of the random maps it was.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("map %1").arg(i)));
        // This metric already holds other values. Reading over it has to reset the fields whose
        // keys are absent as well, or they would keep what they had and differ from the freshly
        // made metric. The catalogue has as many metrics as its map, so the same bound serves for
        // both.
        Metric over = (catalogue.getAllMetrics().cbegin() + random.bounded(made.size())).value();
        Metric::readQVariantMap(map, over);
        QVERIFY(over == metric);
        // The key, "m0007" for instance, is unique and has nothing to do with the id inside the
        // map, which may be absent or of another type. The metrics are looked up by this key
        // afterwards.
        metrics.insert(QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')), map);
    }
    const MetricDefinitions read
        = MetricDefinitions::fromQVariantMap({{QStringLiteral("metrics"), metrics}});
    QCOMPARE(read.getAllMetrics().size(), maps);
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
        QVERIFY(*read.getMetricById(it.key()) == Metric::fromQVariantMap(it.value().toMap()));
}

void TestMetricVariantMap::spentMapsReadAsKeptOnes_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("metrics");
    QTest::addColumn<bool>("peer");
    QTest::addColumn<QString>("held");
    QTest::newRow("no metrics") << 41u << 0 << false << "nothing";
    QTest::newRow("one metric") << 42u << 1 << false << "nothing";
    QTest::newRow("made maps") << 43u << 120 << false << "nothing";
    QTest::newRow("a peer's maps") << 44u << 150 << true << "nothing";
    // The last three rows differ in who else shares the data: the map of all metrics, every third
    // metric's map, or the top map. Data that is shared must not be taken apart by the reader,
    // while data held by nobody else may be.
    QTest::newRow("the metrics' map held elsewhere") << 45u << 60 << false << "metrics";
    QTest::newRow("some metrics' maps held elsewhere") << 46u << 90 << true << "some";
    QTest::newRow("the top map held elsewhere") << 47u << 30 << true << "top";
}

// A map given up reads as the same map kept: the catalogue of the plain
// reading of each metric's map, and whatever else holds a part of the map
// keeps it as it was.
void TestMetricVariantMap::spentMapsReadAsKeptOnes()
{
    QFETCH(quint32, seed);
    QFETCH(int, metrics);
    QFETCH(bool, peer);
    QFETCH(QString, held);
    const QVariantMap kept = catalogueMap(seed, metrics, 12, peer);
    const QVariantMap keptMetrics = kept.value(QStringLiteral("metrics")).toMap();
    QCOMPARE(keptMetrics.size(), metrics);
    const MetricDefinitions expected = MetricDefinitions::fromQVariantMap(kept);

    // Built a second time on purpose. A copy of the kept map would share its data, and then no row
    // would have a map that belongs to the reader alone.
    QVariantMap spent = catalogueMap(seed, metrics, 12, peer);
    QVERIFY(spent == kept);
    QVariantMap heldTop;
    QVariantMap heldMetrics;
    QMap<QString, QVariant> heldItems;
    // Copying a QVariantMap shares its data and copies no entries, so this is what makes the map
    // shared during the read.
    if (held == QLatin1String("top"))
        heldTop = spent;
    if (held == QLatin1String("metrics"))
        heldMetrics = spent.value(QStringLiteral("metrics")).toMap();
    if (held == QLatin1String("some")) {
        // This copy ends with the block, before the map is given up, so that only the chosen
        // metrics stay shared. Of 90 metrics, those at 0, 3 and so on up to 87 are held, which
        // makes 30.
        const QVariantMap items = spent.value(QStringLiteral("metrics")).toMap();
        int i = 0;
        for (auto it = items.cbegin(); it != items.cend(); ++it, ++i) {
            if (i % 3 == 0)
                heldItems.insert(it.key(), it.value());
        }
        QVERIFY(!heldItems.isEmpty());
    }
    // The map is handed over here and is not looked at again, as its content is unspecified from
    // now on.
    const MetricDefinitions read = MetricDefinitions::fromQVariantMap(std::move(spent));

    QVERIFY(read == expected);
    QVERIFY(read.toQVariantMap() == expected.toQVariantMap());
    QCOMPARE(read.getAllMetrics().size(), metrics);
    for (auto it = keptMetrics.cbegin(); it != keptMetrics.cend(); ++it) {
        // Looked up by the key in the map, since the metric's own id may be missing or changed in
        // the rows with a peer's maps.
        const Metric *metric = read.getMetricById(it.key());
        QVERIFY(metric);
        if (!(*metric == Metric::fromQVariantMap(it.value().toMap())))
            QFAIL(qPrintable(it.key()));
    }
    // The holders are compared last, after the read, with a map that was never given up. A reader
    // that moved values out of shared data would show here as missing entries or emptied texts.
    if (held == QLatin1String("top"))
        QVERIFY(heldTop == kept);
    if (held == QLatin1String("metrics"))
        QVERIFY(heldMetrics == keptMetrics);
    for (auto it = heldItems.cbegin(); it != heldItems.cend(); ++it)
        QVERIFY(it.value() == keptMetrics.value(it.key()));
}

// A stream with a byte changed reads as the general reader reads it: a
// text changed in one place is not taken for the text it was.
void TestMetricVariantMap::changedBytesReadAsTheMap()
{
    QByteArray original;
    {
        QDataStream out(&original, QIODevice::WriteOnly);
        out << randomCatalogue(6, 30, 10);
    }
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = original;
        const int at = random.bounded(bytes.size());
        // Flips a single bit, so the byte differs from the original in each round. It may hit a
        // count, a length, a type, a null mark or a text, so some rounds give a failed read, and
        // then both sides have to be empty.
        bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
        QDataStream in(bytes);
        MetricDefinitions read = sample();
        in >> read;
        const MetricDefinitions expected = generalRead(bytes);
        if (!(read == expected))
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(at)));
    }
}

void TestMetricVariantMap::registeredMetaType()
{
    // Has to come before the variant is streamed. A QVariant writes a type of the program's own by
    // its name and needs its stream operators registered, both to write the value and to find the
    // type again on reading.
    const int type = MetricDefinitions::registerMetaType();
    QCOMPARE(QMetaType::type("MetricDefinitions"), type);
    const QVariant value = QVariant::fromValue(sample());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(back.userType(), type);
    // The keys come back sorted, so "cpu" is first although "mem" was added first.
    QCOMPARE(back.value<MetricDefinitions>().getAllMetrics().keys(),
             (QList<QString> {"cpu", "mem"}));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The include that
// follows brings in the moc code, which is needed here because the class with Q_OBJECT is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMetricVariantMap)
#include "tst_metricvariantmap.moc"
