/*
 * Checks the list of named values that describes a run in a report, from the program's name and
 * notes to core counts, run time and flags. Most tests generate a profile from options, pass it to
 * applicationDetails together with performance figures, and pick out single entries by id. The
 * portal and the configuration are set up once, before the first test. Environment and
 * configuration are shared by the whole process, so the tests that change them switch their
 * settings off again.
 */
#include "report/model/applicationdetails.h"

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"
#include "report/model/performancedata.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <climits>
#include <cmath>

using gauge::ApplicationDetails;
using gauge::PerformanceData;
using ProfileGenerator::Options;

namespace {

// Takes the id without its "applicationDetails." prefix. An absent id gives an invalid QVariant,
// which reads as an empty string or as zero.
QVariant valueOf(const ApplicationDetails &details, const QString &id)
{
    for (const auto &value : details.values)
        if (value.first == QLatin1String("applicationDetails.") + id)
            return value.second;
    return QVariant();
}

} // namespace

class TestApplicationDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeSeconds_data();
    void wholeSeconds();
    void coreCounts_data();
    void coreCounts();
    void programNames();
    void notes_data();
    void notes();
    void inputFile();
    void flagsAndOrder();
    void existingProgram();

private:
    // Declared before m_config, so the directory outlives a configuration that still exists when
    // the test object is destroyed.
    QTemporaryDir m_configDir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestApplicationDetails::initTestCase()
{
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    QVERIFY(m_configDir.isValid());
    // Both paths lie in a fresh temporary directory, so no stored settings are found there.
    m_config = std::make_unique<KIVConfig>(m_configDir.filePath(QStringLiteral("system")),
                                           m_configDir.filePath(QStringLiteral("user")));
}

void TestApplicationDetails::cleanupTestCase()
{
    m_config.reset();
}

void TestApplicationDetails::wholeSeconds_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("seconds");

    // Part seconds round up, so a run of 1 ms still shows one second; an exact 1000 ms stays at 1.
    QTest::newRow("1") << qint64(1) << 1;
    QTest::newRow("1000") << qint64(1000) << 1;
    QTest::newRow("1001") << qint64(1001) << 2;
    QTest::newRow("0") << qint64(0) << 0;
    // 2147483.647 seconds round up to 2147484.
    QTest::newRow("2^31 - 1") << qint64(2147483647) << 2147484;
    // Beyond the 32-bit milliseconds the run still has its seconds.
    QTest::newRow("3e9") << qint64(3000000000) << 3000000;
    // About 9.2e15 seconds do not fit an int, so the result stops at INT_MAX. Rounding up by first
    // adding 999 ms would overflow on this input.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << INT_MAX;
}

void TestApplicationDetails::wholeSeconds()
{
    QFETCH(qint64, ms);
    QFETCH(int, seconds);
    QCOMPARE(gauge::wholeSeconds(ms), seconds);
}

void TestApplicationDetails::coreCounts_data()
{
    QTest::addColumn<double>("cores");
    QTest::addColumn<int>("count");

    // Halves round towards positive infinity: 7.5 gives 8, and -2.5 gives -2, not -3.
    QTest::newRow("7.5") << 7.5 << 8;
    QTest::newRow("7.49") << 7.49 << 7;
    // An unknown count arrives as NaN and leaves as -1. The case needs its own handling, since
    // converting NaN to an int is undefined.
    QTest::newRow("nan") << qQNaN() << -1;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("huge") << 1e300 << INT_MAX;
}

void TestApplicationDetails::coreCounts()
{
    QFETCH(double, cores);
    QFETCH(int, count);
    QCOMPARE(gauge::roundedCoreCount(cores), count);
}

void TestApplicationDetails::programNames()
{
    Options options;
    options.ranks = 1;
    {
        const auto profile = ProfileGenerator::profile(options);
        const ApplicationDetails details = gauge::applicationDetails(PerformanceData(), *profile);
        QCOMPARE(valueOf(details, "exeName").toString(), QStringLiteral("a.out"));
        // Not on this machine: the recorded directory.
        QCOMPARE(valueOf(details, "exePath").toString(), QStringLiteral("/work"));
    }
    // The script takes the program's place: its file name alone becomes the name, while the path
    // stays the recorded directory.
    options.pythonRootScript = QStringLiteral("run/model.py");
    const auto profile = ProfileGenerator::profile(options);
    const ApplicationDetails details = gauge::applicationDetails(PerformanceData(), *profile);
    QCOMPARE(valueOf(details, "exeName").toString(), QStringLiteral("model.py"));
    QCOMPARE(valueOf(details, "exePath").toString(), QStringLiteral("/work"));
}

void TestApplicationDetails::notes_data()
{
    QTest::addColumn<QString>("profileNotes");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("notes");

    // The profile's own notes win; the variable counts only when the profile has none.
    QTest::newRow("variable") << QString() << QByteArray("run 3") << "run 3";
    QTest::newRow("profile's") << "x" << QByteArray("run 3") << "x";
    QTest::newRow("neither") << QString() << QByteArray() << "";
}

void TestApplicationDetails::notes()
{
    QFETCH(QString, profileNotes);
    QFETCH(QByteArray, variable);
    QFETCH(QString, notes);
    // A null array stands for a variable that is not set at all.
    if (!variable.isNull())
        qputenv("STRIX_NOTES", variable);
    // The environment is read through a cache, so a changed variable is seen only after the cache
    // is dropped.
    discardEnvCache();
    Options options;
    options.ranks = 1;
    options.notes = profileNotes;
    const auto profile = ProfileGenerator::profile(options);
    const ApplicationDetails details = gauge::applicationDetails(PerformanceData(), *profile);
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set for later tests.
    qunsetenv("STRIX_NOTES");
    discardEnvCache();
    QCOMPARE(valueOf(details, "notes").toString(), notes);
}

void TestApplicationDetails::inputFile()
{
    KIVConfig *config = KIVConfig::getInstance();
    config->setInputFile(QStringLiteral("/data/input.txt"));
    const auto profile = ProfileGenerator::profile(Options());
    // The path stays set and the profile stays the same; only this switch decides whether the path
    // appears.
    config->setInputFileEnabled(false);
    QCOMPARE(valueOf(gauge::applicationDetails(PerformanceData(), *profile), "inputFile").toString(),
             QString());
    config->setInputFileEnabled(true);
    QCOMPARE(valueOf(gauge::applicationDetails(PerformanceData(), *profile), "inputFile").toString(),
             QStringLiteral("/data/input.txt"));
    config->setInputFileEnabled(false);
}

void TestApplicationDetails::flagsAndOrder()
{
    Options options;
    options.ranks = 3;
    options.nodes = 2;
    const auto profile = ProfileGenerator::profile(options);
    PerformanceData figures;
    // Comes out as 8. The logical count is left at its default and comes out as -1, the mark for
    // unknown.
    figures.physicalCoresPerNode = 7.5;
    figures.runtimeMs = 1001;
    figures.runtimeMs64 = 1001;
    const ApplicationDetails details = gauge::applicationDetails(figures, *profile);
    QCOMPARE(details.processUnits, QStringLiteral("processes"));
    // The length together with the first and last entries pins the list's order, so adding or
    // removing an entry means changing this number.
    QCOMPARE(details.values.size(), 27);
    QCOMPARE(details.values.first().first, QStringLiteral("applicationDetails.commandLine"));
    QCOMPARE(details.values.last().first,
             QStringLiteral("applicationDetails.hasEnergyMetricsEnabled"));
    QCOMPARE(valueOf(details, "processes.plain"), QVariant(3));
    QCOMPARE(valueOf(details, "nodes.plain"), QVariant(profile->numNodes()));
    QCOMPARE(valueOf(details, "physicalCoresPerNode"), QVariant(8));
    QCOMPARE(valueOf(details, "logicalCoresPerNode"), QVariant(-1));
    QCOMPARE(valueOf(details, "time.plain"), QVariant(2));
    QCOMPARE(valueOf(details, "hasGpu"), QVariant(false));
    QCOMPARE(valueOf(details, "hasEnergyMetricsEnabled"), QVariant(true));
    // Value and precision travel together in one QVariant. A run without GPUs has a known 0 per
    // node, whereas memory that was not measured is NaN.
    const gauge::DoublePrecision gpus
        = gauge::DoublePrecision::fromQVariant(valueOf(details, "gpusPerNode.plain"));
    QCOMPARE(gpus.value, 0.0);
    QCOMPARE(gpus.precision, 0);
    const gauge::DoublePrecision memory
        = gauge::DoublePrecision::fromQVariant(valueOf(details, "hostMemory.plain"));
    QVERIFY(std::isnan(memory.value));
    QCOMPARE(memory.precision, 0);
    QCOMPARE(valueOf(details, "startDate").toString(),
             profile->jobStartTime().toString(Qt::TextDate));
}

void TestApplicationDetails::existingProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("bin"))));
    // The program only has to exist, so an empty file will do.
    QFile program(dir.filePath(QStringLiteral("bin/solver")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    // Reached through a link: the directory is the real one.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("link"))));
    ProfileGenerator::Options options;
    options.target = dir.filePath(QStringLiteral("link/solver"));
    const auto profile = ProfileGenerator::profile(options);
    const ApplicationDetails details = gauge::applicationDetails(PerformanceData(), *profile);
    // The expected path is made canonical too, since the temporary directory may itself lie behind
    // a link.
    QCOMPARE(valueOf(details, "exePath").toString(),
             QFileInfo(dir.filePath(QStringLiteral("bin"))).canonicalFilePath());
    QCOMPARE(valueOf(details, "exeName").toString(), QStringLiteral("solver"));
}

QTEST_GUILESS_MAIN(TestApplicationDetails)
#include "tst_applicationdetails.moc"
