// The profiler's settings as they meet the configuration files: blocks and
// keys, value forms, defaults, levels, unknown keys and a full round trip.
#include "common/config/lumconfig.h"

#include <QtTest>

#include <algorithm>

namespace {

// Both levels in one table, as the store builds the level "all".
ConfigMap writtenMap(const LUMConfig &config)
{
    // Starts from an empty table, so the result holds just what the two writers put in. A recent
    // list without items therefore shows up as a missing block, not as an empty one.
    ConfigMap map;
    config.writeToSystemConfigMap(map);
    config.writeToUserConfigMap(map);
    return map;
}

// Offers every couple of the table, block by block, in the table's order.
void feed(LUMConfig &config, const ConfigMap &map)
{
    // The values are offered in key order, not in the order a file might have them. QVERIFY
    // returns from the function it stands in, so a refused couple ends this helper and marks the
    // test failed, while the calling test runs on to its next statement.
    for (auto block = map.cbegin(); block != map.cend(); ++block) {
        for (auto couple = block->cbegin(); couple != block->cend(); ++couple)
            QVERIFY(config.eatTriplet(block.key(), couple.key(), couple.value()));
    }
}

using Couples = QList<QPair<QString, QString>>;

// Flattens the two-level table into pairs such as "lum editor/autofold" and "yes", so a setting
// can be named by one string. roundTrip() splits that string again at its first slash, which works
// as long as no block name contains one.
Couples couplesOf(const ConfigMap &map)
{
    Couples couples;
    for (auto block = map.cbegin(); block != map.cend(); ++block) {
        for (auto couple = block->cbegin(); couple != block->cend(); ++couple)
            couples.append({block.key() + QLatin1Char('/') + couple.key(), couple.value()});
    }
    return couples;
}

// Compared as an exact set by levels(), so a key added to the system writer fails there until it
// is listed here. defaultsWritten_data() is less strict: it looks up the rows it has and does not
// notice a written key that has no row.
const QStringList systemKeys {
    "lum metrics/enabled metrics",
    "lum metrics/disabled metrics",
    "configurable metrics/perf metrics",
    "configurable metrics/target host",
    "configurable metrics/target host probe file",
    "gpu profiling/kernel analysis",
    "gpu profiling/transfer analysis",
    "spe configuration/spe enabled",
    "spe configuration/spe filter",
    "mpi comm matrix/type",
};

// The recent lists are left out because their blocks appear only once they have items; levels()
// appends their keys itself. Together with the system keys this gives the 37 settings that
// defaultsWritten_data() has rows for.
const QStringList userKeys {
    "lum parallel stack view/show self column",
    "lum parallel stack view/show child column",
    "lum parallel stack view/show mpi column",
    "lum parallel stack view/show omp overhead column",
    "lum parallel stack view/show position column",
    "lum parallel stack view/show source column",
    "lum parallel stack view/show regions time column",
    "lum parallel stack view/show library column",
    "lum time display/mode",
    "lum metric graphs/graph height",
    "lum metric graphs/lumdiff graph height",
    "lum metric graphs/metrics table autoresize cap",
    "lum program details/capture environment variables",
    "user build/build directories",
    "compiler remarks/enabled",
    "compiler remarks/hidden compiler remarks",
    "compiler remarks/hidden optimisation passes",
    "lum postprocessing/insignificant node threshold",
    "lum postprocessing/no-debug as external",
    "lum postprocessing/include external code",
    "lum editor/autofold",
    "lum time glyphs/hide spe glyph warning",
    "lum spe table/show spe position column",
    "lum spe table/show spe source column",
    "lum spe table/show spe samples column",
    "lum spe table/show spe library column",
    "taa configuration/show taa logical indexes",
};

// Sorting makes the comparison independent of the order in which the lists above are written down.
// The values are dropped here; defaultsWritten() checks those.
QStringList keysOf(const ConfigMap &map)
{
    QStringList keys;
    for (const auto &couple : couplesOf(map))
        keys.append(couple.first);
    keys.sort();
    return keys;
}

// Takes the list by value, so the constant key lists can be passed in and stay in their written
// order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Qt Test runs the private slots one by one, and calls a slot named like a test plus "_data" first
// to fill that test's rows. The tests share no state: each builds its own LUMConfig and calls
// setDefaults() on it before looking at anything, so they can be reordered or run singly.
class tst_LUMConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWritten_data();
    void defaultsWritten();
    void defaultsOfRunSettings();
    void setDefaultsResets();

    void levels();
    void writeLeavesOtherEntries();

    void codec_data();
    void codec();
    void metricLists_data();
    void metricLists();
    void directoryList();
    void kindList();
    void passSet();
    void recentLists();
    void laterCoupleWins();

    void unknownKeys_data();
    void unknownKeys();
    void foreignBlocks_data();
    void foreignBlocks();

    void readingAnnouncesNothing();
    void roundTrip();
    void migrateChangesNothing();
};

void tst_LUMConfig::defaultsWritten_data()
{
    // The column names are what QFETCH looks up in defaultsWritten(), and the types must match
    // too; a mismatch shows up when the test runs, not when it compiles.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The defaults in their file form: flags as "yes" or "no", numbers as plain decimal text,
    // unset lists and texts as an empty string. Changing a default in the code means changing its
    // row here, since these are literals and not taken from the class.
    const Couples defaults {
        {"lum metrics/enabled metrics", ""},
        {"lum metrics/disabled metrics", ""},
        {"configurable metrics/perf metrics", ""},
        {"configurable metrics/target host", ""},
        {"configurable metrics/target host probe file", ""},
        {"gpu profiling/kernel analysis", "no"},
        {"gpu profiling/transfer analysis", "no"},
        {"spe configuration/spe enabled", "no"},
        {"spe configuration/spe filter", ""},
        {"mpi comm matrix/type", "auto"},
        {"lum parallel stack view/show self column", "no"},
        {"lum parallel stack view/show child column", "no"},
        {"lum parallel stack view/show mpi column", "yes"},
        {"lum parallel stack view/show omp overhead column", "yes"},
        {"lum parallel stack view/show position column", "yes"},
        {"lum parallel stack view/show source column", "yes"},
        {"lum parallel stack view/show regions time column", "no"},
        {"lum parallel stack view/show library column", "yes"},
        {"lum time display/mode", "0"},
        {"lum metric graphs/graph height", "50"},
        {"lum metric graphs/lumdiff graph height", "35"},
        {"lum metric graphs/metrics table autoresize cap", "425"},
        {"lum program details/capture environment variables", "no"},
        {"user build/build directories", ""},
        {"compiler remarks/enabled", "no"},
        {"compiler remarks/hidden compiler remarks", ""},
        {"compiler remarks/hidden optimisation passes", ""},
        {"lum postprocessing/insignificant node threshold", "0.01"},
        {"lum postprocessing/no-debug as external", "no"},
        {"lum postprocessing/include external code", "yes"},
        {"lum editor/autofold", "yes"},
        {"lum time glyphs/hide spe glyph warning", "no"},
        {"lum spe table/show spe position column", "yes"},
        {"lum spe table/show spe source column", "yes"},
        {"lum spe table/show spe samples column", "yes"},
        {"lum spe table/show spe library column", "yes"},
        {"taa configuration/show taa logical indexes", "no"},
    };
    // The key doubles as the row's name, so a failure report says which setting has the wrong
    // default.
    for (const auto &couple : defaults)
        QTest::newRow(qPrintable(couple.first)) << couple.first << couple.second;
}

void tst_LUMConfig::defaultsWritten()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    LUMConfig config;
    config.setDefaults();
    const Couples couples = couplesOf(writtenMap(config));
    // Searching the flattened list keeps "key missing" apart from "value empty". A plain lookup
    // would give a null string for a missing key, and QString treats null and "" as equal, so the
    // rows that expect "" would pass without the key being written.
    auto found = std::find_if(couples.cbegin(), couples.cend(),
                              [&](const auto &couple) { return couple.first == key; });
    QVERIFY2(found != couples.cend(), qPrintable(key));
    QCOMPARE(found->second, value);
}

void tst_LUMConfig::defaultsOfRunSettings()
{
    LUMConfig config;
    config.setDefaults();
    QVERIFY(config.getEnabledMetrics().isEmpty());
    QVERIFY(config.getDisabledMetrics().isEmpty());
    // isNull() is stricter than isEmpty(): it asks for a string that was never given a value. The
    // same holds for the ranks, perf metrics, target host and probe file below.
    QVERIFY(config.getOutputFile().isNull());
    QCOMPARE(config.getDelayStartSamplingSeconds(), 0u);
    QCOMPARE(config.getStopSamplingSeconds(), 0u);
    // The SPE filter differs from the other unset texts: its default is empty but not null. A
    // change to a null default would still be written as "" and pass defaultsWritten(), so it is
    // caught here.
    QVERIFY(!config.getSPEFilter().isNull());
    QVERIFY(config.getSPEFilter().isEmpty());
    // The enumerator is wrapped in the full type because QCOMPARE wants both of its arguments to
    // have one type.
    QCOMPARE(config.mpiCommMatrixType(), MpiCommMatrixType(MpiCommMatrixType::Auto));
    QVERIFY(!config.captureEnvironmentVariables(true));
    QVERIFY(!config.embedCompilerRemarks());
    QVERIFY(config.excludedCompilerRemarkKinds().isEmpty());
    QVERIFY(config.excludedOptimisationPasses().isEmpty());
    QVERIFY(config.getSelectedRanks().isNull());
    QVERIFY(config.getPerfMetricsString().isNull());
    QVERIFY(config.getTargetHostCpuId().isNull());
    QVERIFY(config.getTargetHostProbeFile().isNull());
    // For doubles QCOMPARE compares with a small relative tolerance, so the binary rounding of
    // 0.01 does not matter.
    QCOMPARE(config.getInsignificantNodeThreshold(), 0.01);
    // These three lines tie the getters to the class's own constants. The actual numbers, 50, 35
    // and 425, are pinned as text in defaultsWritten_data(), so the two tests together catch a
    // change on either side.
    QCOMPARE(config.getNormalMetricGraphHeight(), LUMConfig::defaultNormalMetricGraphHeight());
    QCOMPARE(config.getLumDiffMetricGraphHeight(), LUMConfig::defaultLumDiffMetricGraphHeight());
    QCOMPARE(config.getMetricViewAutoResizeCap(), LUMConfig::defaultMetricViewAutoResizeCap());
    QCOMPARE(LUMConfig::DEFAULT_BACKGROUND_COLOUR, QColor(240, 240, 240));
    QCOMPARE(config.recentBuildDirectories().rowCount(), 0);
    QCOMPARE(config.recentExcludedOptimisationPasses().rowCount(), 0);
}

void tst_LUMConfig::setDefaultsResets()
{
    LUMConfig config;
    config.setDefaults();
    // The reference is taken from the same object before it is touched, so the test needs no
    // knowledge of the individual defaults.
    const ConfigMap defaults = writtenMap(config);

    config.setEnabledMetrics({"a"});
    config.setPsvSelfColumnVisible(true);
    config.setBuildDirectories({"/src"});
    // The accessor hands out the configuration's own list, so an item added through it is part of
    // what gets written later.
    config.recentExcludedOptimisationPasses().addItem("inline");
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    config.setMpiCommMatrixType(MpiCommMatrixType::Time);
    config.setCaptureEnvironmentVariables(true, true);
    // Neither the output file nor the excluded remarks have a key in the written tables. They are
    // changed here so that the getters can show, after the reset, that setDefaults() clears them
    // as well.
    config.setOutputFile("out.lum");
    config.setExcludedCompilerRemarks({"Failed", "vectorize"});
    // Guards the comparison below: if the setters had no effect, the tables would be equal with or
    // without a working reset.
    QVERIFY(writtenMap(config) != defaults);

    // The spy is created after the setters have run, so whatever they announce is not counted. The
    // final check then speaks about setDefaults() alone, which must reset without emitting the
    // signal.
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    config.setDefaults();
    QCOMPARE(writtenMap(config), defaults);
    QVERIFY(config.getOutputFile().isNull());
    QVERIFY(!config.captureEnvironmentVariables(true));
    QVERIFY(config.excludedCompilerRemarkKinds().isEmpty());
    QVERIFY(config.excludedOptimisationPasses().isEmpty());
    QCOMPARE(changed.count(), 0);
}

void tst_LUMConfig::levels()
{
    LUMConfig config;
    config.setDefaults();

    ConfigMap system;
    config.writeToSystemConfigMap(system);
    // Both missing and extra keys fail this, so it also shows that no user setting leaks into the
    // system level.
    QCOMPARE(keysOf(system), sorted(systemKeys));

    // The user level also gets the two recent lists, empty here.
    ConfigMap user;
    config.writeToUserConfigMap(user);
    QCOMPARE(keysOf(user), sorted(userKeys));
    // keysOf() lists couples, so a block that was created but left without keys would be invisible
    // to it. Asking for the block itself closes that gap, here for the metrics and below for the
    // recent build directories.
    QVERIFY(!user.contains(LUMConfig::PROFILER_METRICS));
    QVERIFY(!user.contains(LUMConfig::PROFILER_RECENT_USER_BUILD_CONFIG));
    config.recentBuildDirectories().addItem("/a");
    config.recentExcludedOptimisationPasses().addItem("inline");
    // Writes into the table that already holds the first result. The 27 user keys are overwritten
    // in place and the two recent blocks are added, with item numbers that start at 1.
    config.writeToUserConfigMap(user);
    QCOMPARE(keysOf(user), sorted(userKeys + QStringList {"recent user build directories/item1",
                                                          "recent excluded optimization passes/item1"}));

    // No block of the duration group is ever written.
    QVERIFY(!writtenMap(config).contains(LUMConfig::PROFILER_DURATION));
}

void tst_LUMConfig::writeLeavesOtherEntries()
{
    // A writer gets a table that may already hold a file's content, and it must set its own keys
    // without clearing the rest. Were the blocks rebuilt from scratch, saving would lose entries
    // this class does not know.
    LUMConfig config;
    config.setDefaults();
    config.recentBuildDirectories().addItem("/new");

    ConfigMap map;
    map["lum metrics"]["kept from a newer version"] = "x";
    map["somebody else"]["key"] = "y";
    map["recent user build directories"]["item1"] = "/old";
    // The list being written has one item, so "item2" has nothing to overwrite it. Merging by key
    // would leave "/older" behind, and it would come back as a recent entry on the next read.
    map["recent user build directories"]["item2"] = "/older";
    config.writeToSystemConfigMap(map);
    config.writeToUserConfigMap(map);

    QCOMPARE(map["lum metrics"]["kept from a newer version"], QString("x"));
    QCOMPARE(map["somebody else"]["key"], QString("y"));
    // A recent list replaces its block whole.
    const ConfigCouples expected {{"item1", "/new"}};
    QCOMPARE(map["recent user build directories"], expected);

    // An empty list drops what the block held, and the block with it.
    map["recent excluded optimization passes"]["item1"] = "stale";
    // No optimisation pass was added to this configuration, so its list is still empty. Skipping
    // the empty list would not be enough: the stale "item1" would survive in the table.
    config.writeToUserConfigMap(map);
    QVERIFY(!map.contains("recent excluded optimization passes"));
}

// One couple read, then the value the writers give it back: the codec of
// every key, flags in any case, numbers that do not parse, lists.
void tst_LUMConfig::codec_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    // Plain C strings keep the tables below short and can go straight into the printf-like format
    // of addRow(). Streamed into a QString column they are converted by Qt Test.
    struct Row
    {
        const char *block;
        const char *key;
    };
    // Every flag of both levels, with the readings of a flag.
    const Row flags[] = {
        {"gpu profiling", "kernel analysis"},
        {"gpu profiling", "transfer analysis"},
        {"spe configuration", "spe enabled"},
        {"lum parallel stack view", "show self column"},
        {"lum parallel stack view", "show child column"},
        {"lum parallel stack view", "show mpi column"},
        {"lum parallel stack view", "show omp overhead column"},
        {"lum parallel stack view", "show position column"},
        {"lum parallel stack view", "show source column"},
        {"lum parallel stack view", "show regions time column"},
        {"lum parallel stack view", "show library column"},
        {"lum program details", "capture environment variables"},
        {"compiler remarks", "enabled"},
        {"lum postprocessing", "no-debug as external"},
        {"lum postprocessing", "include external code"},
        {"lum editor", "autofold"},
        {"lum time glyphs", "hide spe glyph warning"},
        {"lum spe table", "show spe position column"},
        {"lum spe table", "show spe source column"},
        {"lum spe table", "show spe samples column"},
        {"lum spe table", "show spe library column"},
        {"taa configuration", "show taa logical indexes"},
    };
    // "yes" and "true" in any case turn a flag on, and whatever else is read turns it off, even
    // "1" and "y". There is no trimming, so " yes" is off, and a bad value means "no" rather than
    // the flag's default: autofold defaults to "yes" but an empty value makes it "no".
    const QPair<const char *, const char *> readings[] = {
        {"yes", "yes"}, {"YES", "yes"}, {"Yes", "yes"}, {"true", "yes"}, {"TrUe", "yes"},
        {"no", "no"},   {"false", "no"}, {"1", "no"},   {"", "no"},      {" yes", "no"},
        {"y", "no"},
    };
    for (const Row &row : flags) {
        for (const auto &reading : readings) {
            // The value is part of the row name, so the eleven readings of one flag stay
            // distinguishable in the report, the empty one included.
            QTest::addRow("%s/%s=\"%s\"", row.block, row.key, reading.first)
                << row.block << row.key << reading.first << reading.second;
        }
    }

    const Row ints[] = {
        {"lum time display", "mode"},
        {"lum metric graphs", "graph height"},
        {"lum metric graphs", "lumdiff graph height"},
        {"lum metric graphs", "metrics table autoresize cap"},
    };
    // Text that is not wholly an integer reads as 0 and does not fall back to the default: "abc"
    // for the graph height gives 0, not 50. "99999999999" does not fit in an int and also ends as
    // 0, while a negative number is kept.
    const QPair<const char *, const char *> numbers[] = {
        {"7", "7"}, {"120", "120"}, {"-3", "-3"}, {"abc", "0"}, {"", "0"}, {"12px", "0"},
        {"1.5", "0"}, {"99999999999", "0"},
    };
    for (const Row &row : ints) {
        for (const auto &number : numbers) {
            QTest::addRow("%s/%s=\"%s\"", row.block, row.key, number.first)
                << row.block << row.key << number.first << number.second;
        }
    }

    // Outside 0-1 kept as read: only the setter clamps.
    const QPair<const char *, const char *> reals[] = {
        {"0.01", "0.01"}, {"0.5", "0.5"}, {"0", "0"}, {"1", "1"}, {"7", "7"}, {"-0.5", "-0.5"},
        {"0.1234567", "0.123457"}, {"1e-7", "1e-07"}, {"abc", "0"}, {"", "0"},
    };
    // The number is written with six significant digits, so "0.1234567" comes back as "0.123457"
    // and "1e-7" as "1e-07". Text that does not parse becomes 0, not the default 0.01.
    for (const auto &real : reals) {
        QTest::addRow("threshold=\"%s\"", real.first)
            << "lum postprocessing" << "insignificant node threshold" << real.first << real.second;
    }

    const Row texts[] = {
        {"configurable metrics", "perf metrics"},
        {"configurable metrics", "target host"},
        {"configurable metrics", "target host probe file"},
        {"spe configuration", "spe filter"},
    };
    // Free text goes through unchanged. The sample has outer spaces, an equals sign and a comma,
    // to show that none of them is trimmed, split or escaped at this stage.
    for (const Row &row : texts) {
        QTest::addRow("%s/%s text", row.block, row.key)
            << row.block << row.key << " a = b, c " << " a = b, c ";
    }

    QTest::newRow("matrix auto") << "mpi comm matrix" << "type" << "auto" << "auto";
    // The words are split at commas, empty ones are skipped, and the result is written in a fixed
    // order whatever the order read. "time,,calls," thus becomes "calls,time".
    QTest::newRow("matrix order") << "mpi comm matrix" << "type" << "time,,calls," << "calls,time";
    // One unknown word discards the whole value, so the valid "calls" is lost too and the type is
    // written as "". The words are compared exactly, which is why "Auto" below has the same
    // result.
    QTest::newRow("matrix unknown word") << "mpi comm matrix" << "type" << "calls,lots" << "";
    QTest::newRow("matrix case") << "mpi comm matrix" << "type" << "Auto" << "";
    QTest::newRow("matrix empty") << "mpi comm matrix" << "type" << "" << "";

    QTest::newRow("enabled metrics") << "lum metrics" << "enabled metrics" << "a,,b" << "a,,b";
    QTest::newRow("disabled metrics") << "lum metrics" << "disabled metrics" << "x,y" << "x,y";
    // Directories are joined with colons and empty parts are dropped when read, unlike the metric
    // ids above, where "a,,b" keeps its empty middle.
    QTest::newRow("build directories") << "user build" << "build directories"
                                       << ":/src::/opt/src:" << "/src:/opt/src";
    QTest::newRow("hidden kinds") << "compiler remarks" << "hidden compiler remarks"
                                  << ",Failed,Information" << ",Failed,Information";
    // The list of kinds is written with a comma before each name, the first one included. Reading
    // accepts it with or without that leading comma.
    QTest::newRow("hidden kinds, no leading comma") << "compiler remarks" << "hidden compiler remarks"
                                                    << "Success" << ",Success";
    // Kind names are case-sensitive. "failed" matches none and is kept as an undefined kind whose
    // name is written empty, so the output is a comma, nothing, a comma and "Failed".
    QTest::newRow("hidden kinds, unknown name") << "compiler remarks" << "hidden compiler remarks"
                                                << "failed,Failed" << ",,Failed";
    // The passes are held as a set, so the blank and the second "vectorize" vanish. The names are
    // written sorted, which keeps the file stable although a QSet has no fixed order.
    QTest::newRow("hidden passes") << "compiler remarks" << "hidden optimisation passes"
                                   << "vectorize,,inline,vectorize" << "inline,vectorize";
}

void tst_LUMConfig::codec()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, written);

    LUMConfig config;
    config.setDefaults();
    QSignalSpy unknown(&config, &LUMConfig::unrecognised);
    // True means the block belongs to this class, not that the key was known. That is why the spy
    // is checked as well: an unknown key would also return true.
    QVERIFY(config.eatTriplet(block, key, value));
    QCOMPARE(unknown.count(), 0);

    const ConfigMap map = writtenMap(config);
    // The block and the key are checked before the value, because a lookup in the constant table
    // gives a null string for a missing key, and that would equal the "" some rows expect.
    QVERIFY(map.contains(block));
    QVERIFY(map[block].contains(key));
    QCOMPARE(map[block][key], written);
}

void tst_LUMConfig::metricLists_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("ids");

    // Splitting an empty text yields one empty id, not an empty list. A default configuration has
    // no ids and writes "", so after reading that text back the getter returns one empty id where
    // it returned none before.
    QTest::newRow("empty value is one empty id") << "" << QStringList {""};
    QTest::newRow("absent value is one empty id") << QString() << QStringList {""};
    QTest::newRow("empty middle kept") << "a,,b" << QStringList {"a", "", "b"};
    QTest::newRow("trailing comma kept") << "a," << QStringList {"a", ""};
    QTest::newRow("no trimming") << " a" << QStringList {" a"};
}

void tst_LUMConfig::metricLists()
{
    QFETCH(QString, value);
    QFETCH(QStringList, ids);

    LUMConfig config;
    config.setDefaults();
    // The same value goes to both keys, because the enabled and disabled lists are expected to
    // follow the same splitting rule.
    config.eatTriplet("lum metrics", "enabled metrics", value);
    config.eatTriplet("lum metrics", "disabled metrics", value);
    QCOMPARE(config.getEnabledMetrics(), ids);
    QCOMPARE(config.getDisabledMetrics(), ids);
}

void tst_LUMConfig::directoryList()
{
    LUMConfig config;
    config.setDefaults();
    config.eatTriplet("user build", "build directories", ":/src::/opt/src:");
    // The parentheses are for the preprocessor: braces do not protect commas inside a macro
    // argument, so a list with two elements would otherwise be taken as two arguments. One-element
    // lists do without them.
    QCOMPARE(config.buildDirectories(), (QStringList {"/src", "/opt/src"}));
    // Reading replaces the list rather than adding to it, and an empty value empties it. There is
    // no single empty directory left over, as there would be with the metric ids.
    config.eatTriplet("user build", "build directories", "");
    QVERIFY(config.buildDirectories().isEmpty());
}

void tst_LUMConfig::kindList()
{
    LUMConfig config;
    config.setDefaults();
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    config.setCompilerRemarkKindHidden(RemarkKind::Information, true);
    // The kinds are written in the order in which they were hidden. roundTrip() hides the same two
    // in the opposite order and gets them back that way round.
    const QString written = writtenMap(config)["compiler remarks"]["hidden compiler remarks"];
    QCOMPARE(written, QString(",Failed,Information"));

    LUMConfig reread;
    reread.setDefaults();
    reread.eatTriplet("compiler remarks", "hidden compiler remarks", written);
    const QVector<RemarkKind> expected {RemarkKind::Failed, RemarkKind::Information};
    QCOMPARE(reread.compilerRemarkKindHidden(), expected);

    // An unknown name hides nothing and is dropped by the next read.
    reread.eatTriplet("compiler remarks", "hidden compiler remarks", "Bogus,Success");
    const QVector<RemarkKind> withUnknown {RemarkKind::Undefined, RemarkKind::Success};
    QCOMPARE(reread.compilerRemarkKindHidden(), withUnknown);
    // "Bogus" was read as the undefined kind, which has no name to write, so its place is an empty
    // part: ",,Success". Empty parts are skipped when reading, so the entry is gone after one more
    // pass through the file.
    const QString again = writtenMap(reread)["compiler remarks"]["hidden compiler remarks"];
    QCOMPARE(again, QString(",,Success"));
    reread.eatTriplet("compiler remarks", "hidden compiler remarks", again);
    QCOMPARE(reread.compilerRemarkKindHidden(), QVector<RemarkKind> {RemarkKind::Success});

    // With nothing hidden the keys are still written, empty and not absent.
    LUMConfig none;
    none.setDefaults();
    const ConfigMap map = writtenMap(none);
    // A missing key would give a null string here. Checking for null rather than for empty shows
    // that the writer did set the key, to a string that is empty but not null.
    QVERIFY(!map["compiler remarks"]["hidden compiler remarks"].isNull());
    QVERIFY(!map["compiler remarks"]["hidden optimisation passes"].isNull());
}

void tst_LUMConfig::passSet()
{
    LUMConfig config;
    config.setDefaults();
    config.eatTriplet("compiler remarks", "hidden optimisation passes", ",inline,,vectorize,inline");
    // Comparing with a set leaves the order open; the codec row for the hidden passes covers the
    // order in which they are written.
    QCOMPARE(config.optimisationPassHidden(), (QSet<QString> {"inline", "vectorize"}));
}

void tst_LUMConfig::recentLists()
{
    LUMConfig config;
    config.setDefaults();
    QSignalSpy unknown(&config, &LUMConfig::unrecognised);
    // The number in the key decides the position, not the order of arrival: "item3" comes first
    // and still ends up third. The gap it leaves is filled with an empty string, so the list has
    // three entries and "item2" is written out as empty.
    QVERIFY(config.eatTriplet("recent user build directories", "item3", "/c"));
    QVERIFY(config.eatTriplet("recent user build directories", "item1", "/a"));
    QVERIFY(config.eatTriplet("recent excluded optimization passes", "item1", "inline"));
    QCOMPARE(unknown.count(), 0);
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a", "", "/c"}));
    QCOMPARE(config.recentExcludedOptimisationPasses().items(), QStringList {"inline"});

    const ConfigMap map = writtenMap(config);
    const ConfigCouples builds {{"item1", "/a"}, {"item2", ""}, {"item3", "/c"}};
    QCOMPARE(map["recent user build directories"], builds);
    const ConfigCouples passes {{"item1", "inline"}};
    QCOMPARE(map["recent excluded optimization passes"], passes);

    // A key the list does not take is reported under the list's block.
    QVERIFY(config.eatTriplet("recent user build directories", "entry1", "/x"));
    // The list refuses the key and the configuration passes that on as its own signal, with the
    // block name added, so the receiver gets the same three values as for an unknown key of an
    // ordinary block. The list itself stays as it was.
    QCOMPARE(unknown.count(), 1);
    QCOMPARE(unknown.at(0),
             (QVariantList {"recent user build directories", "entry1", "/x"}));
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a", "", "/c"}));
}

// The system file is read after the user file: the later couple wins.
void tst_LUMConfig::laterCoupleWins()
{
    LUMConfig config;
    config.setDefaults();
    // The second value replaces the first; the two are not joined into one list. Feeding the files
    // in the other order would therefore change which one decides.
    config.eatTriplet("lum metrics", "enabled metrics", "from-user");
    config.eatTriplet("lum metrics", "enabled metrics", "from-system");
    QCOMPARE(config.getEnabledMetrics(), QStringList {"from-system"});
}

void tst_LUMConfig::unknownKeys_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");

    // The blocks this class answers for: the sixteen it writes with default settings and the two
    // recent lists. A new block needs an entry here to have its unknown keys tested.
    const char *blocks[] = {
        "lum metrics",        "lum parallel stack view", "lum program details",
        "user build",         "recent user build directories", "compiler remarks",
        "recent excluded optimization passes", "lum time display", "lum metric graphs",
        "lum postprocessing", "lum editor", "lum time glyphs", "configurable metrics",
        "gpu profiling",      "spe configuration", "lum spe table", "taa configuration",
        "mpi comm matrix",
    };
    for (const char *block : blocks)
        QTest::addRow("%s", block) << block << "no such key";
    // Keys are compared exactly.
    QTest::newRow("key case") << "lum editor" << "Autofold";
    QTest::newRow("key space") << "lum editor" << "autofold ";
    // "mode" is a valid key of the time display block. Keys are looked up within their own block,
    // so it is unknown to the editor.
    QTest::newRow("key of another block") << "lum editor" << "mode";
}

void tst_LUMConfig::unknownKeys()
{
    QFETCH(QString, block);
    QFETCH(QString, key);

    LUMConfig config;
    config.setDefaults();
    const ConfigMap before = writtenMap(config);
    QSignalSpy unknown(&config, &LUMConfig::unrecognised);
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);

    QVERIFY(config.eatTriplet(block, key, "yes"));
    // The signal is what catches a key matched too loosely. For "Autofold" the table comparison
    // below could not, because "yes" is already the default of "autofold" and nothing would
    // change.
    QCOMPARE(unknown.count(), 1);
    QCOMPARE(unknown.at(0), (QVariantList {block, key, "yes"}));
    QCOMPARE(writtenMap(config), before);
    QCOMPARE(changed.count(), 0);
}

void tst_LUMConfig::foreignBlocks_data()
{
    QTest::addColumn<QString>("block");

    QTest::newRow("debugger block") << "memory debugging";
    QTest::newRow("block case") << "LUM metrics";
    QTest::newRow("block space") << "lum metrics ";
    QTest::newRow("group without block") << "lum sampler duration";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
}

void tst_LUMConfig::foreignBlocks()
{
    QFETCH(QString, block);

    LUMConfig config;
    config.setDefaults();
    QSignalSpy unknown(&config, &LUMConfig::unrecognised);
    // The key and value are valid for the block "lum metrics". If its name were matched without
    // regard to case or to a trailing space, the id "a" would turn up in the enabled metrics,
    // which the last line checks. A foreign block is refused by the return value alone, without a
    // signal.
    QVERIFY(!config.eatTriplet(block, "enabled metrics", "a"));
    QCOMPARE(unknown.count(), 0);
    QVERIFY(config.getEnabledMetrics().isEmpty());
}

void tst_LUMConfig::readingAnnouncesNothing()
{
    LUMConfig config;
    config.setDefaults();
    LUMConfig source;
    source.setDefaults();
    // The changes are made on a second object, so signals from its setters cannot reach the spy on
    // the first.
    source.setPsvSelfColumnVisible(true);
    source.setTimeDisplayMode(3);

    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    feed(config, writtenMap(source));
    QCOMPARE(changed.count(), 0);
    // Without this the test would also pass if feeding had no effect at all, since silence is what
    // it looks for.
    QVERIFY(config.getPsvSelfColumnVisible());
}

// Every written setting away from its default, written, read into a fresh
// object and written again.
void tst_LUMConfig::roundTrip()
{
    LUMConfig config;
    config.setDefaults();
    // The empty id in the middle is deliberate input: it must survive both the joining and the
    // splitting.
    config.setEnabledMetrics({"cpu", "", "mem"});
    config.setDisabledMetrics({"io"});
    config.setPerfMetricsString("cycles,instructions");
    config.setTargetHostCpuId("0x41:0xd0c");
    config.setTargetHostProbeFile("/tmp/probe = x.json");
    config.setCudaPcSamplingEnabled(true);
    config.setCudaMemcpyAnalysisEnabled(true);
    config.setSPEEnabled(true);
    config.setSPEFilter("load,store");
    config.setMpiCommMatrixType(MpiCommMatrixType::Calls | MpiCommMatrixType::Time);
    config.setPsvSelfColumnVisible(true);
    config.setPsvChildColumnVisible(true);
    config.setPsvMpiColumnVisible(false);
    config.setPsvOmpOverheadColumnVisible(false);
    config.setPsvPositionColumnVisible(false);
    config.setPsvSourceColumnVisible(false);
    config.setPsvRegionsTimeColumnVisible(true);
    config.setPsvLibraryColumnVisible(false);
    config.setTimeDisplayMode(5);
    config.setNormalMetricGraphHeight(70);
    config.setLumDiffMetricGraphHeight(40);
    config.setMetricViewAutoResizeCap(600);
    config.setCaptureEnvironmentVariables(true, true);
    // Two calls, so that the recent list gets two entries. Each list set is remembered as one
    // colon-joined text with the newest first, which gives "/build" and then "/src:/opt/src"
    // further down.
    config.setBuildDirectories({"/src", "/opt/src"});
    config.setBuildDirectories({"/build"});
    config.recentExcludedOptimisationPasses().addItem("inline");
    config.setCompilerRemarksEnabled(true);
    config.setCompilerRemarkKindHidden(RemarkKind::Information, true);
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    config.setOptimisationPassHidden("vectorize", true);
    config.setOptimisationPassHidden("unroll", true);
    config.setInsignificantNodeThreshold(0.25);
    config.setTreatNoDebugAsExternal(true);
    config.setIncludeExternalInPSV(false);
    config.setAutoFoldUnsampledBlocks(false);
    config.setSPEPopUpHidden(true);
    config.setSPEPositionColumnVisible(false);
    config.setSPESourceColumnVisible(false);
    config.setSPEHitsColumnVisible(false);
    config.setSPELibraryColumnVisible(false);
    config.setTAADisplayLogicalIndexes(true);

    LUMConfig defaults;
    defaults.setDefaults();
    const ConfigMap written = writtenMap(config);
    const Couples defaultCouples = couplesOf(writtenMap(defaults));
    // Checks the test itself: a setting left at its default would survive the trip even if it were
    // not read at all. A setting added to the writers fails here until it gets a setter call above
    // with a value other than its default.
    for (const auto &couple : defaultCouples) {
        const int slash = couple.first.indexOf('/');
        const QString value = written[couple.first.left(slash)][couple.first.mid(slash + 1)];
        QVERIFY2(value != couple.second, qPrintable(couple.first));
    }

    LUMConfig reread;
    reread.setDefaults();
    feed(reread, written);
    // Compares the complete tables, so the recent lists are covered too, although they are absent
    // from the default couples checked above.
    QCOMPARE(writtenMap(reread), written);

    // Equal text does not prove that the values were understood, so the settings with a structure
    // of their own are also checked through their getters.
    QCOMPARE(reread.getEnabledMetrics(), (QStringList {"cpu", "", "mem"}));
    QCOMPARE(reread.buildDirectories(), QStringList {"/build"});
    QCOMPARE(reread.recentBuildDirectories().items(), (QStringList {"/build", "/src:/opt/src"}));
    QCOMPARE(reread.compilerRemarkKindHidden(),
             (QVector<RemarkKind> {RemarkKind::Information, RemarkKind::Failed}));
    QCOMPARE(reread.optimisationPassHidden(), (QSet<QString> {"vectorize", "unroll"}));
    QCOMPARE(reread.mpiCommMatrixType(),
             MpiCommMatrixType(MpiCommMatrixType::Calls | MpiCommMatrixType::Time));
    QCOMPARE(reread.getInsignificantNodeThreshold(), 0.25);
    QCOMPARE(reread.getTargetHostProbeFile(), QString("/tmp/probe = x.json"));
    // Only the stored choice is in the file, not this run's value.
    QVERIFY(reread.captureEnvironmentVariables(true));
    QVERIFY(!reread.captureEnvironmentVariables(false));
}

void tst_LUMConfig::migrateChangesNothing()
{
    LUMConfig config;
    config.setDefaults();
    config.setTimeDisplayMode(2);
    const ConfigMap before = writtenMap(config);
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    // The versions are applied one after the other to the same object, so a change made by any of
    // them would still be there in the comparison after the loop. The time display mode is set to
    // 2 beforehand so that a value other than the default is at stake as well.
    for (int version : {0, 34, 36, 65, 66, 1000})
        config.migrateSettings(version);
    QCOMPARE(writtenMap(config), before);
    QCOMPARE(changed.count(), 0);
}

// Creates a QCoreApplication instead of a GUI application, so the test runs without a display;
// QColor is a plain value type and needs none. The moc file is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit, after the class.
QTEST_GUILESS_MAIN(tst_LUMConfig)
#include "tst_lumconfig.moc"
