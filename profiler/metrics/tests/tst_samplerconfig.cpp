/*
 * Checks the sampler configuration that MetricDefinitions produces, both the FlatBuffers tables
 * and the separate configuration files written beside them. The tests fill a catalogue with
 * metrics and sources, let Tables::build() call the writer and wrap the returned offsets in a root
 * table, then read the finished buffer back through the generated accessors. The file tests look
 * instead at the list of paths handed back and at what lies on disk. Tests with _data functions
 * run once per row, and the catalogues and buffers are built afresh in each test, so no state
 * passes between them.
 */
#include "profiler/metrics/metricdefinitions.h"

#include "platform/kiv-util/pathstring.h"

#include "samplertables_generated.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The enabled setting is always given explicitly, so the tests do not depend on the default a new
// Metric starts with.
Metric metric(const char *id, const char *source, bool enabled = true)
{
    Metric m(QString::fromLatin1(id));
    m.setSourceId(QString::fromLatin1(source));
    m.setEnabledSetting(enabled ? Metric::EnabledDefaultYes : Metric::EnabledDefaultNo);
    return m;
}

// The catalogue's tables under a root of the test's schema, verified.
struct Tables
{
    flatbuffers::FlatBufferBuilder builder;
    MetricDefinitionsFlatBufferOffsets offsets;
    // Points into the builder's own memory, so it is usable only while this Tables object lives
    // and nothing more is added to the builder. It stays null when verification fails.
    const TestSamplerRoot *root = nullptr;

    // Returns the writer's own result, but false as well when the finished buffer does not verify.
    // A writer that reports failure still gets its offsets wrapped, so root can be set although
    // the result is false.
    bool build(const MetricDefinitions &definitions, const QString &prefix, bool onePerNode,
               QStringList &files)
    {
        const bool ok = definitions.writeConfigForSamplerInFile(builder, offsets, prefix,
                                                                onePerNode, files);
        // The writer hands back plain integers because it does not know the test's schema.
        // Wrapping them in typed offsets claims that the tables match that schema, and the
        // verifier below tests the claim.
        std::vector<flatbuffers::Offset<TestMetricTable>> metrics;
        for (uint32_t o : offsets.metricOffsets)
            metrics.emplace_back(o);
        std::vector<flatbuffers::Offset<TestSourceTable>> sources;
        for (uint32_t o : offsets.sourceOffsets)
            sources.emplace_back(o);
        // Both vectors must be complete before the root table is started, as FlatBuffers does not
        // allow a vector to be built inside an open table.
        const auto m = builder.CreateVector(metrics);
        const auto s = builder.CreateVector(sources);
        builder.Finish(CreateTestSamplerRoot(builder, m, s));
        // Verification comes before the first access, since the generated accessors follow offsets
        // without checking them.
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        if (!VerifyTestSamplerRootBuffer(verifier))
            return false;
        root = GetTestSamplerRoot(builder.GetBufferPointer());
        return ok;
    }
};

// An absent vector gives a marker text and not an empty array, so a comparison with QByteArray()
// passes only for a vector that is present and empty.
QByteArray bytesOf(const flatbuffers::Vector<uint8_t> *vector)
{
    return vector ? QByteArray(reinterpret_cast<const char *>(vector->data()), int(vector->size()))
                  : QByteArray("<absent>");
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSamplerConfig : public QObject
{
    Q_OBJECT

private slots:
    void metricTables();
    void onePerNodeMetricsLeftOut_data();
    void onePerNodeMetricsLeftOut();
    void noEnabledMetric();
    void dataTypes_data();
    void dataTypes();
    void configurationFileNames_data();
    void configurationFileNames();
    void configurationFilesStayInTheirDirectory();
    void unwritableConfigurationFile();
};

void TestSamplerConfig::metricTables()
{
    MetricDefinitions definitions;
    // Added first although its id sorts last. It therefore keeps index 0 but is expected second in
    // the table, which separates the index from the position.
    Metric time = metric("b.time", "src");
    time.setFunctionName(QStringLiteral("value"));
    time.setInitFunctionName(QStringLiteral("init"));
    // The bytes are UTF-8 for an e with an acute accent and for the euro sign. Latin-1 has the
    // first as the single byte E9 but lacks the second, so the text expected below ends in a
    // question mark.
    time.setCustomData(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    time.setDivideBySampleTime(true);
    time.setBackfill(true);
    time.setDataType(QStringLiteral("double"));
    time.setMetricDefinitionData(MetricDefinitionData(quint64(1)));
    definitions.addDefinition(time);
    definitions.addDefinition(Metric::fromQVariantMap(
        {{"id", "a.single"}, {"domain", "single_value"}, {"enabled_value", true},
         {"sourceId", "src"}, {"dataType", "uint64_t"}, {"index", "0"}}));
    MetricSource source(QStringLiteral("src"), QStringLiteral("/lib/libsrc.so"));
    source.setStartProfilingFunctionName(QStringLiteral("go"));
    source.setStopProfilingFunctionName(QStringLiteral("halt"));
    source.setMetricDefinitionData(MetricDefinitionData(QStringLiteral("abc")));
    source.setPreloads({QStringLiteral("not/in/the/table.so")});
    definitions.addSource(source);
    // No metric names this source, so the table is expected to hold one source and not two.
    definitions.addSource(MetricSource(QStringLiteral("unused"), QStringLiteral("x.so")));

    Tables tables;
    // The list starts with an entry to show that the writer leaves existing ones alone. The
    // catalogue has no configuration to write, so nothing is added and the missing directory in
    // the prefix does no harm.
    QStringList files {QStringLiteral("kept")};
    QVERIFY(tables.build(definitions, QStringLiteral("/nonexistent/prefix"), true, files));
    QCOMPARE(files, QStringList {"kept"});
    QCOMPARE(tables.offsets.lastMetricIndex, 1);
    QCOMPARE(tables.root->metrics()->size(), 2u);
    // In id order.
    const TestMetricTable *single = tables.root->metrics()->Get(0);
    QCOMPARE(single->index(), 1u);
    QCOMPARE(int(single->domain()), 1);
    QCOMPARE(int(single->data_type()), 1);
    QVERIFY(!single->backfill() && !single->divide_by_sample_time());
    // The string is read through its pointer, so a function name that was never set must still be
    // present in the table, as an empty string.
    QCOMPARE(QByteArray(single->function_name()->c_str()), QByteArray());
    QCOMPARE(bytesOf(single->data()), QByteArray());

    const TestMetricTable *series = tables.root->metrics()->Get(1);
    QCOMPARE(series->index(), 0u);
    QCOMPARE(int(series->domain()), 0);
    QCOMPARE(int(series->data_type()), 3);
    QVERIFY(series->backfill() && series->divide_by_sample_time());
    QCOMPARE(QByteArray(series->source_id()->c_str()), QByteArray("src"));
    QCOMPARE(QByteArray(series->function_name()->c_str()), QByteArray("value"));
    QCOMPARE(QByteArray(series->init_function_name()->c_str()), QByteArray("init"));
    // Latin-1: what it cannot hold becomes a question mark.
    QCOMPARE(QByteArray(series->custom_data()->c_str()), QByteArray("caf\xe9 ?"));
    // The length is given because the literal contains zero bytes and would otherwise end after
    // the first byte. The number 1 is expected as eight bytes, lowest first.
    QCOMPARE(bytesOf(series->data()), QByteArray("\x01\0\0\0\0\0\0\0", 8));

    QCOMPARE(tables.root->sources()->size(), 1u);
    const TestSourceTable *table = tables.root->sources()->Get(0);
    QCOMPARE(QByteArray(table->id()->c_str()), QByteArray("src"));
    QCOMPARE(QByteArray(table->shared_library()->c_str()), QByteArray("/lib/libsrc.so"));
    QCOMPARE(QByteArray(table->start_function()->c_str()), QByteArray("go"));
    QCOMPARE(QByteArray(table->stop_function()->c_str()), QByteArray("halt"));
    QCOMPARE(bytesOf(table->data()), QByteArray("abc"));
}

void TestSamplerConfig::onePerNodeMetricsLeftOut_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("sharedSource");
    QTest::addColumn<int>("metrics");
    QTest::addColumn<int>("sources");
    // Three metrics are defined and "off" is disabled, so at most two count. In the first row
    // "node" uses s2 and "rank" uses s1, giving two metrics and two sources. In the second,
    // dropping "node" leaves s2 without a user. In the third, s1 stays because "rank" needs it.
    QTest::newRow("included") << true << false << 2 << 2;
    QTest::newRow("left out with its lone source") << false << false << 1 << 1;
    QTest::newRow("left out, source used by another") << false << true << 1 << 1;
}

void TestSamplerConfig::onePerNodeMetricsLeftOut()
{
    QFETCH(bool, include);
    QFETCH(bool, sharedSource);
    QFETCH(int, metrics);
    QFETCH(int, sources);
    MetricDefinitions definitions;
    Metric node = metric("node", sharedSource ? "s1" : "s2");
    node.setOnePerNode(true);
    definitions.addDefinition(node);
    definitions.addDefinition(metric("rank", "s1"));
    definitions.addDefinition(metric("off", "s3", false));
    for (const char *id : {"s1", "s2", "s3"})
        definitions.addSource(MetricSource(QString::fromLatin1(id)));
    Tables tables;
    QStringList files;
    QVERIFY(tables.build(definitions, QStringLiteral("/nonexistent/p"), include, files));
    QCOMPARE(int(tables.root->metrics()->size()), metrics);
    QCOMPARE(int(tables.root->sources()->size()), sources);
    // "rank" is kept in each row, so s1 is there whatever happens to "node", and it comes first.
    QCOMPARE(QByteArray(tables.root->sources()->Get(0)->id()->c_str()), QByteArray("s1"));
}

void TestSamplerConfig::noEnabledMetric()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Configurations arrive Base64-encoded in the map, while the file is expected to hold the
    // decoded bytes.
    MetricDefinitions definitions = MetricDefinitions::fromQVariantMap(
        {{"configs", QVariantMap {{"m", QByteArray("cfg").toBase64()}}}});
    definitions.addDefinition(metric("m", "s", false));
    definitions.addDefinition(metric("n", "s", false));
    Tables tables;
    QStringList files;
    QVERIFY(tables.build(definitions, dir.filePath("run"), true, files));
    // Disabled metrics get no table but still take up an index: two definitions make the last
    // index 1. The configuration of "m" is written too, although "m" is disabled.
    QCOMPARE(tables.offsets.lastMetricIndex, 1);
    QVERIFY(tables.offsets.metricOffsets.empty() && tables.offsets.sourceOffsets.empty());
    QCOMPARE(files, QStringList {dir.filePath("run.m.config")});
    QCOMPARE(readFile(files.first()), QByteArray("cfg"));

    MetricDefinitionsFlatBufferOffsets none;
    flatbuffers::FlatBufferBuilder builder;
    QVERIFY(MetricDefinitions().writeConfigForSamplerInFile(builder, none, dir.filePath("x"), true,
                                                            files));
    // An empty catalogue is a success and reports -1, the value just before the first index.
    QCOMPARE(none.lastMetricIndex, -1);
}

void TestSamplerConfig::dataTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("uint64_t") << "uint64_t" << 1;
    QTest::newRow("double") << "double" << 3;
    QTest::newRow("int64_t") << "int64_t" << 0;
    // Type names are matched with their case: "Double" gets 0, the same code as int64_t, and not
    // the 3 of "double".
    QTest::newRow("other case") << "Double" << 0;
}

void TestSamplerConfig::dataTypes()
{
    QFETCH(QString, type);
    QFETCH(int, code);
    MetricDefinitions definitions;
    Metric m = metric("m", "s");
    m.setDataType(type);
    definitions.addDefinition(m);
    Tables tables;
    QStringList files;
    QVERIFY(tables.build(definitions, QStringLiteral("/nonexistent/p"), true, files));
    QCOMPARE(int(tables.root->metrics()->Get(0)->data_type()), code);
}

void TestSamplerConfig::configurationFileNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    QTest::newRow("slash and blank") << "/tmp/run" << "a/b c" << "/tmp/run.a_b_c.config";
    QTest::newRow("dots and underscores kept") << "/tmp/run" << "x.y_z" << "/tmp/run.x.y_z.config";
    // Dots are kept and slashes become underscores. The id turns into ".._.._etc_passwd", and the
    // dot that joins it to the prefix makes three dots in a row, all within one file name.
    QTest::newRow("parent directory") << "/tmp/run" << "../../etc/passwd"
                                      << "/tmp/run..._.._etc_passwd.config";
    // The accented letter takes two bytes in UTF-8 but is one character in the QString, so one
    // underscore replaces it.
    QTest::newRow("non-ASCII") << "/tmp/run" << QString::fromUtf8("caf\xc3\xa9")
                               << "/tmp/run.caf_.config";
    // "sampler." has 8 characters, the cut id 240 and ".config" 7, together 255. That is exactly
    // the limit checked for the file name, so a longer cut would fail with this prefix.
    const QString longId(300, QLatin1Char('k'));
    QTest::newRow("cut to 240") << "/tmp/d/sampler" << longId
                                << "/tmp/d/sampler." + longId.left(240) + ".config";
}

void TestSamplerConfig::configurationFileNames()
{
    QFETCH(QString, prefix);
    QFETCH(QString, id);
    QFETCH(QString, path);
    const QString made = MetricDefinitions::samplerConfigFilePath(prefix, id);
    QCOMPARE(made, path);
    QVERIFY(PathString(made).fileName().size() <= 255);
}

void TestSamplerConfig::configurationFilesStayInTheirDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The files belong in this subdirectory, so that one put a level too high would show up in the
    // temporary directory itself, whose list of files must be empty at the end.
    QVERIFY(QDir(dir.path()).mkdir("run"));
    // QVariantMap sorts its keys and '.' comes before 'a', which fixes the order of the paths
    // expected below.
    const QVariantMap configs {{"../escape", QByteArray("one").toBase64()},
                               {"a/b c", QByteArray("two").toBase64()}};
    const MetricDefinitions definitions = MetricDefinitions::fromQVariantMap({{"configs", configs}});
    Tables tables;
    QStringList files;
    QVERIFY(tables.build(definitions, dir.filePath("run/cfg"), true, files));
    QCOMPARE(files, (QStringList {dir.filePath("run/cfg..._escape.config"),
                                  dir.filePath("run/cfg.a_b_c.config")}));
    QCOMPARE(readFile(files.at(0)), QByteArray("one"));
    QCOMPARE(readFile(files.at(1)), QByteArray("two"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestSamplerConfig::unwritableConfigurationFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QVariantMap configs {{"a", QByteArray("new").toBase64()},
                               {"b", QByteArray("new").toBase64()}};
    const MetricDefinitions definitions = MetricDefinitions::fromQVariantMap({{"configs", configs}});
    QStringList files;
    flatbuffers::FlatBufferBuilder builder;
    MetricDefinitionsFlatBufferOffsets offsets;
    // The directory does not exist, so neither file can be created. The call must report failure
    // and list no path.
    QVERIFY(!definitions.writeConfigForSamplerInFile(builder, offsets, dir.filePath("no/such/p"),
                                                     true, files));
    QVERIFY(files.isEmpty());

    // Root may write in a directory whatever its permission bits say, so the second half would
    // prove nothing. QSKIP leaves the function here, after the first half has been checked.
    if (geteuid() == 0)
        QSKIP("the directory permissions do not stop root");
    const QString old = dir.filePath("p.a.config");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    file.close();
    // Without write permission on the directory no entry can be created or replaced, but the
    // existing file could still be opened and overwritten in place. Expecting "old" afterwards
    // therefore also rules out a writer that truncates the target before it knows that it can
    // finish.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool written = definitions.writeConfigForSamplerInFile(builder, offsets,
                                                                 dir.filePath("p"), true, files);
    // Permissions are restored before the result is checked: a failing QVERIFY leaves the function
    // at once, and QTemporaryDir could then not delete its contents.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
    QVERIFY(!written);
    QVERIFY(files.isEmpty());
    QCOMPARE(readFile(old), QByteArray("old"));
}

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestSamplerConfig)
#include "tst_samplerconfig.moc"
