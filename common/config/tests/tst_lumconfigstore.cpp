// The profiler's settings inside the settings store: read from the user and
// the system file, written back at their own levels, unknown keys warned
// about, and changes announced to keyed listeners once per burst.
#include "common/config/configfile.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/portal/localportal.h"

#include "configblocktest.h"
#include "configstoretest.h"

#include <QtTest>

#include <memory>

using configstoretest::readMap;
using configstoretest::writeText;

namespace {

// Stands at the top of the settings files the tests write by hand. It ends with a blank line, so a
// block can be appended directly.
const QString header = QStringLiteral("Config File\n\n[version]\nversion = 66\n\n");

} // namespace

// QObject has to be the first base class, as moc requires it. StoreFiles supplies the portal, the
// directory and the store that the tests work on.
class tst_LUMConfigStore : public QObject, public configstoretest::StoreFiles
{
    Q_OBJECT

public slots:
    // Notes each delivery, repeats included, so that a group delivered twice can be seen. It is a
    // slot because listeners are registered by their SLOT() text.
    void heard(const QString &key) { mHeard.append(key); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsUserThenSystem();
    void unknownKeyWarned();
    void writtenAtTheirLevels();
    void lineBreakDoesNotInject();
    void notifiedOncePerKey();

private:
    // Asks the current store each time. newStore() puts another one in place in the middle of a
    // test, so a pointer kept from before would belong to the old store.
    LUMConfig *lum() { return mConfig->getLUMConfig(); }
    void deliverQueued();

    QStringList mHeard;
};

void tst_LUMConfigStore::initTestCase()
{
    QVERIFY(setUpPortal());
}

void tst_LUMConfigStore::cleanupTestCase()
{
    tearDownPortal();
}

void tst_LUMConfigStore::init()
{
    QVERIFY(makeDirectory());
    mHeard.clear();
    newStore();
}

void tst_LUMConfigStore::cleanup()
{
    dropStoreAndDirectory();
}

// The store's keyed notifications are queued; deliver whatever is pending.
void tst_LUMConfigStore::deliverQueued()
{
    // Several passes, because handling one queued event may queue another.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

void tst_LUMConfigStore::readsUserThenSystem()
{
    // "YES" here and "True" in the system file check that switches are read without regard to
    // case. The enabled metrics appear in both files with different values, to show which file
    // wins.
    QVERIFY(writeText(userFile(),
                      header
                          + "[lum metrics]\nenabled metrics = from-user\ndisabled metrics = d\n\n"
                            "[lum parallel stack view]\nshow self column = YES\n\n"
                            "[recent user build directories]\nitem1 = /a\nitem2 = /b\n"));
    QVERIFY(writeText(systemFile(),
                      header
                          + "[lum metrics]\nenabled metrics = from-system\n\n"
                            "[gpu profiling]\nkernel analysis = True\n\n"
                            "[mpi comm matrix]\ntype = calls,time\n"));
    configblocktest::WarningLog warnings;
    QVERIFY(newStore()->read());

    // The system file is read last and wins; the user file's metric block
    // is applied like any other.
    QCOMPARE(lum()->getEnabledMetrics(), QStringList {"from-system"});
    // Only the user file names the disabled metrics, and they survive: the system file overrides
    // key by key and does not replace the whole block.
    QCOMPARE(lum()->getDisabledMetrics(), QStringList {"d"});
    QVERIFY(lum()->getPsvSelfColumnVisible());
    QVERIFY(lum()->isCudaPcSamplingEnabled());
    QCOMPARE(lum()->mpiCommMatrixType(),
             MpiCommMatrixType(MpiCommMatrixType::Calls | MpiCommMatrixType::Time));
    // item1 is the top of the list, so the order in the file is the order from newest to oldest.
    QCOMPARE(lum()->recentBuildDirectories().items(), (QStringList {"/a", "/b"}));
    QCOMPARE(warnings.take(), QStringList());
}

void tst_LUMConfigStore::unknownKeyWarned()
{
    QVERIFY(writeText(userFile(), header + "[lum editor]\nautofold = no\nfold everything = yes\n"));
    QVERIFY(writeText(systemFile(), header));
    configblocktest::WarningLog warnings;
    QVERIFY(newStore()->read());
    // The known key beside the unknown one is still applied. Folding is on by default, so the
    // value can only have come from the file.
    QVERIFY(!lum()->getAutoFoldUnsampledBlocks());
    QCOMPARE(warnings.take(),
             QStringList {configblocktest::unrecognisedKey("lum editor", "fold everything")});
}

void tst_LUMConfigStore::writtenAtTheirLevels()
{
    lum()->setEnabledMetrics({"a", "b"});
    lum()->setSPEFilter("load");
    lum()->setPsvSelfColumnVisible(true);
    lum()->setInsignificantNodeThreshold(0.125);
    lum()->setBuildDirectories({"/src", "/opt"});
    lum()->setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    QVERIFY(mConfig->writeSettings());

    const ConfigMap system = readMap(systemFile());
    const ConfigMap user = readMap(userFile());
    QCOMPARE(system.value("lum metrics").value("enabled metrics"), QString("a,b"));
    QCOMPARE(system.value("spe configuration").value("spe filter"), QString("load"));
    // The stack view belongs to the user's file alone and the metrics to the system's, so each is
    // also checked to be absent from the other.
    QVERIFY(!system.contains("lum parallel stack view"));
    QVERIFY(!user.contains("lum metrics"));
    QCOMPARE(user.value("lum parallel stack view").value("show self column"), QString("yes"));
    QCOMPARE(user.value("lum postprocessing").value("insignificant node threshold"),
             QString("0.125"));
    QCOMPARE(user.value("user build").value("build directories"), QString("/src:/opt"));
    QCOMPARE(user.value("recent user build directories").value("item1"), QString("/src:/opt"));
    // The written list starts with a comma, yet the end of this test reads back Failed alone. The
    // reader therefore has to skip empty parts.
    QCOMPARE(user.value("compiler remarks").value("hidden compiler remarks"), QString(",Failed"));

    // A fresh store holds none of the values set above, so what it returns has come through the
    // files. 0.125 has an exact binary form and survives the trip through text unchanged.
    QVERIFY(newStore()->read());
    QCOMPARE(lum()->getEnabledMetrics(), (QStringList {"a", "b"}));
    QCOMPARE(lum()->getSPEFilter(), QString("load"));
    QVERIFY(lum()->getPsvSelfColumnVisible());
    QCOMPARE(lum()->getInsignificantNodeThreshold(), 0.125);
    QCOMPARE(lum()->buildDirectories(), (QStringList {"/src", "/opt"}));
    QCOMPARE(lum()->compilerRemarkKindHidden(), QVector<RemarkKind> {RemarkKind::Failed});
}

// A value holding a line break must not bring couples or blocks of its own
// into the file.
void tst_LUMConfigStore::lineBreakDoesNotInject()
{
    configblocktest::WarningLog warnings;
    // If the line break reached the file as it is, the next lines would form a block that turns
    // folding off. The probe file below tries the same with a carriage return and a switch that is
    // off by default.
    lum()->setPerfMetricsString("cycles\n[lum editor]\nautofold = no");
    lum()->setTargetHostProbeFile("probe\r\n[taa configuration]\nshow taa logical indexes = yes");
    lum()->setTargetHostCpuId("0x41");
    QVERIFY(mConfig->writeSettings());
    // Warnings given while writing are taken out and not compared, so the test leaves open whether
    // there are any.
    warnings.take();

    QVERIFY(newStore()->read());
    QVERIFY(lum()->getAutoFoldUnsampledBlocks());
    QVERIFY(!lum()->getTAADisplayLogicalIndexes());
    QCOMPARE(lum()->getTargetHostCpuId(), QString("0x41"));
    QVERIFY(!lum()->getPerfMetricsString().contains("autofold"));
    QVERIFY(!lum()->getTargetHostProbeFile().contains("taa"));
}

void tst_LUMConfigStore::notifiedOncePerKey()
{
    const QStringList keys {
        LUMConfig::PROFILER_PSV,
        LUMConfig::PROFILER_TIME_DISPLAY,
        LUMConfig::ENABLED_METRICS,
        LUMConfig::DISABLED_METRICS,
        LUMConfig::PROFILER_POSTPROCESSING,
        LUMConfig::PROFILER_SPE_CONFIG,
    };
    for (const QString &key : keys)
        mConfig->addConfigListener(key, this, SLOT(heard(QString)));

    for (int i = 0; i < 10; ++i)
        lum()->setPsvSelfColumnVisible(i % 2 == 0);
    // Stores the value already there. This setter announces only new values, so the time display
    // must not appear among the keys heard.
    lum()->setTimeDisplayMode(lum()->getTimeDisplayMode());
    // This call and the next announce both metric groups, so each group is announced twice before
    // anything is delivered.
    lum()->applyCommandLineEnabledMetrics({"a"});
    lum()->applyCommandLineDisabledMetrics({"b"});
    lum()->setSPEPopUpHidden(true);
    lum()->setSPEFilter("load");
    // Nothing may arrive before the event loop runs, since the notifications are queued. That is
    // what allows ten column changes to become one.
    QVERIFY(mHeard.isEmpty());
    deliverQueued();

    // Each announced group once, however often it was announced; the
    // unchanged time display and the untouched post-processing not at all.
    QStringList expected {LUMConfig::PROFILER_PSV, LUMConfig::ENABLED_METRICS,
                          LUMConfig::DISABLED_METRICS, LUMConfig::PROFILER_SPE_CONFIG};
    // Sorting both lists leaves the order of delivery between groups open, while a group heard
    // twice would still make them differ.
    expected.sort();
    mHeard.sort();
    QCOMPARE(mHeard, expected);

    // A later burst is announced again.
    mHeard.clear();
    lum()->setPsvLibraryColumnVisible(false);
    deliverQueued();
    QCOMPARE(mHeard, QStringList {LUMConfig::PROFILER_PSV});
}

QTEST_GUILESS_MAIN(tst_LUMConfigStore)
#include "tst_lumconfigstore.moc"
