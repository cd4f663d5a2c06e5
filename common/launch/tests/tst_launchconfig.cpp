/*
 * Checks LaunchConfig, its persistent base and LaunchParams: defaults, copying, the choices
 * derived from mode flags, variable expansion and the stream record. filledConfig() feeds the
 * copy, reset and record tests; its values differ from the defaults, so a field that one of these
 * operations forgets shows up when whole objects are compared. The table-driven tests set a few
 * fields from a row and compare one answer. The globals fixture is created once before them all,
 * and cleanup() takes back the suite setting that the cookie test changes.
 */
#include "launchtestsupport.h"

#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/utils/suiteenv.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Expansion replaces this placeholder with the path of a trace script in the program arguments and
// the brisk launch arguments, but leaves it alone in mpiArguments; expansion() checks all three.
const QString marker = QStringLiteral("%zorvane_python_debug%");

// A configuration with every field away from its default.
LaunchConfig filledConfig()
{
    // One field stays at its default: `silent`, which the record does not carry. roundTrip() sets
    // it by hand. A field added to the class needs a line here, or the comparisons cannot notice
    // that it is lost.
    LaunchConfig c;
    c.application = "/home/u/a.out";
    c.arguments = "-x 1 'two words'";
    c.mpiEnabled = true;
    c.mpiName = "OpenMPI";
    c.overrideMpiRun = true;
    c.mpiRun = "/opt/mpi/bin/mpirun";
    c.mpiArguments = QStringList {"-np", "4"};
    c.mpiCommWorld = "0x44000000";
    c.nodeMap = HostInfoMap {{"nodeb", true}, {"nodea", false}};
    c.inputFile = "in.txt";
    c.inputFileEnabled = true;
    c.queueUsed = true;
    c.queueTemplateFile = "slurm.qtf";
    c.queueTemplateVariables = QMap<QString, QString> {{"WALL", "00:30"}, {"ACCOUNT", "x"}};
    c.queueSubmitCommand = "sbatch";
    c.queueCancelCommand = "scancel JOB_ID_TAG";
    c.queueDisplayCommand = "squeue";
    c.queueJobRegExp = "(\\d+)$";
    // This flag, useSessionCookies and copyFiles are true by default, so here they are switched
    // off.
    c.specifyNumProcs = false;
    c.specifyNumNodes = true;
    c.specifyProcsPerNode = true;
    c.procsPerNode = 8;
    c.submitScalar = true;
    c.useSessionCookies = false;
    c.sharedDirectory = "/shared";
    c.useFindArch = true;
    c.useCudaSoftwarePreemption = true;
    c.mpirunIsScript = true;
    c.copyFiles = false;
    c.briskLaunchMpiRun = "srun";
    c.briskLaunchMpiArguments = QStringList {"-n", "2"};
    c.briskLaunchMode = true;
    c.attachModeEnabled = true;
    c.manualLaunchModeEnabled = true;
    c.coreModeEnabled = true;
    c.noRun = true;
    c.ncclPluginEnabled = true;
    c.attachList = AttachList {ProcessListItem(10, 1, "a.out", "/home/u/a.out", "nodea", "", 0)};
    c.singleProcessMode = true;
    c.delayedPreloads = QStringList {"libdelayed.so"};
    c.preloads = QStringList {"libdmalloc.so"};
    c.extraLibs = QStringList {"libextra.so"};
    c.metaSession = true;
    c.dryRun = true;
    c.forwardStdin = true;
    // Set through a function, unlike the fields above; copyLaunchConfigCopiesTheRunPartOnly()
    // looks for the 12 again.
    c.setOfflineFrames(12);
    return c;
}

} // namespace

class TestLaunchConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaults();
    void setDefaultsKeepsDelayedPreloads();
    void copying();
    void copyLaunchConfigCopiesTheRunPartOnly();
    void runModes_data();
    void runModes();
    void useMPIFromConfig_data();
    void useMPIFromConfig();
    void pythonDebugging_data();
    void pythonDebugging();
    void sessionCookies_data();
    void sessionCookies();
    void expansion();
    void sharedDirectoryBecomesCanonical();
    void roundTrip();
    void recordLayout();
    void shortRecordLeavesTargetUnchanged_data();
    void shortRecordLeavesTargetUnchanged();
    void launchParamsRoundTrip();

private:
    // Created in initTestCase() and kept until the test object goes, since expansion() asks it for
    // the installation path.
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
};

void TestLaunchConfig::initTestCase()
{
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    // When this check fails, Qt Test skips the test functions altogether.
    QVERIFY(m_globals->isValid());
}

void TestLaunchConfig::cleanup()
{
    // An empty value counts as unset, as the "unset" row of sessionCookies_data() relies on.
    // Without this, a "yes" from one row would still hold in later tests.
    setSuiteSetting("NO_SESSION_COOKIE", QByteArray());
}

void TestLaunchConfig::defaults()
{
    const LaunchConfig c;
    QCOMPARE(c.mpiName, QString("auto"));
    QVERIFY(c.specifyNumProcs);
    QCOMPARE(c.procsPerNode, 1);
    QVERIFY(c.useSessionCookies);
    QCOMPARE(c.sharedDirectory, QString("~"));
    QVERIFY(c.copyFiles);
    QVERIFY(c.nodeMap.isEmpty());
    // The flags that start out false. The ones that start out true are checked one by one above.
    for (bool flag : {c.mpiEnabled, c.overrideMpiRun, c.inputFileEnabled, c.queueUsed,
                      c.specifyNumNodes, c.specifyProcsPerNode, c.submitScalar, c.useFindArch,
                      c.useCudaSoftwarePreemption, c.mpirunIsScript, c.briskLaunchMode,
                      c.attachModeEnabled, c.manualLaunchModeEnabled, c.coreModeEnabled, c.noRun,
                      c.silent, c.ncclPluginEnabled, c.singleProcessMode, c.metaSession,
                      c.dryRun, c.forwardStdin})
        QVERIFY(!flag);
    QCOMPARE(c.offlineFrames(), 0);
    QVERIFY(c.application.isEmpty() && c.attachList.isEmpty() && c.preloads.isEmpty());

    // The persistent part alone has the same defaults.
    QCOMPARE(PersistentLaunchConfig(), static_cast<const PersistentLaunchConfig &>(c));
}

void TestLaunchConfig::setDefaultsKeepsDelayedPreloads()
{
    LaunchConfig c = filledConfig();
    // Resets everything except delayedPreloads. The expected value is therefore a new
    // configuration with that one list carried over, and comparing whole objects shows that no
    // other field survives.
    c.setDefaults();
    QCOMPARE(c.delayedPreloads, QStringList {"libdelayed.so"});
    LaunchConfig expected;
    expected.delayedPreloads = c.delayedPreloads;
    QCOMPARE(c, expected);

    LaunchConfig d = filledConfig();
    // Empties preloads and extraLibs but, like setDefaults(), keeps the delayed list.
    d.clearPreloads();
    QVERIFY(d.preloads.isEmpty());
    QVERIFY(d.extraLibs.isEmpty());
    QCOMPARE(d.getDelayedPreloads(), QStringList {"libdelayed.so"});
}

void TestLaunchConfig::copying()
{
    const LaunchConfig filled = filledConfig();
    LaunchConfig assigned;
    assigned = filled;
    QCOMPARE(assigned, filled);
    QCOMPARE(LaunchConfig(filled), filled);
    QCOMPARE(LaunchConfig(&filled), filled);
    // The cast selects the constructor that takes a pointer. A null pointer is allowed and gives a
    // default configuration.
    QCOMPARE(LaunchConfig(static_cast<const LaunchConfig *>(nullptr)), LaunchConfig());
    // Self-assignment: an operator that cleared the target before copying would lose the values
    // here.
    assigned = assigned;
    QCOMPARE(assigned, filled);
}

void TestLaunchConfig::copyLaunchConfigCopiesTheRunPartOnly()
{
    const LaunchConfig filled = filledConfig();
    LaunchConfig c;
    // Copies what LaunchConfig adds to its base. The application and the MPI name belong to the
    // persistent part and so keep their defaults, while useCudaSoftwarePreemption, the attach list
    // and the delayed preloads come across.
    c.copyLaunchConfig(&filled);
    QCOMPARE(c.application, QString());
    QCOMPARE(c.mpiName, QString("auto"));
    QVERIFY(c.useCudaSoftwarePreemption);
    QCOMPARE(c.briskLaunchMpiArguments, filled.briskLaunchMpiArguments);
    QCOMPARE(c.attachList, filled.attachList);
    QCOMPARE(c.delayedPreloads, filled.delayedPreloads);
    QCOMPARE(c.offlineFrames(), 12);

    // With the persistent part copied as well, the two are equal.
    c.copyPersistentLaunchConfig(&filled);
    // Because the source differs from the defaults nearly everywhere, equality here shows that the
    // two copy functions together leave no gap between them.
    QCOMPARE(c, filled);
}

void TestLaunchConfig::runModes_data()
{
    QTest::addColumn<bool>("brisk");
    // A plain number, so that rows can also hold 3 and -1, which are not valid modes.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("mpiRun");
    QTest::addColumn<QStringList>("arguments");

    const QStringList normal {"-np", "4"};
    const QStringList brisk {"-n", "2"};
    // Modes 0 and 1 have a fixed answer, the normal and the brisk launch command. Only mode 2
    // looks at briskLaunchMode: with the flag off it gives "mpirun", with it on "srun".
    QTest::newRow("normal") << false << 0 << "mpirun" << normal;
    QTest::newRow("normal, brisk mode") << true << 0 << "mpirun" << normal;
    QTest::newRow("from brisk launch") << false << 1 << "srun" << brisk;
    QTest::newRow("current") << false << 2 << "mpirun" << normal;
    QTest::newRow("current, brisk mode") << true << 2 << "srun" << brisk;
    // An unknown mode gives an empty command and an empty list; it does not fall back to the
    // normal ones.
    QTest::newRow("unknown") << true << 3 << QString() << QStringList();
    QTest::newRow("negative") << false << -1 << QString() << QStringList();
}

void TestLaunchConfig::runModes()
{
    QFETCH(bool, brisk);
    QFETCH(int, mode);
    LaunchConfig c;
    c.mpiRun = "mpirun";
    c.mpiArguments = QStringList {"-np", "4"};
    c.briskLaunchMpiRun = "srun";
    c.briskLaunchMpiArguments = QStringList {"-n", "2"};
    c.briskLaunchMode = brisk;
    // QTEST fetches the expected value from the named column of the current row itself.
    QTEST(c.getMpiRun(LaunchConfig::RunMode(mode)), "mpiRun");
    QTEST(c.getMpiArguments(LaunchConfig::RunMode(mode)), "arguments");
}

void TestLaunchConfig::useMPIFromConfig_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("expected");

    // Together the rows fix an order of precedence. Brisk mode answers yes even in single process
    // mode; single process, core and manual mode answer no even with MPI enabled; attach mode
    // answers yes even without MPI. Only when none of these is set does mpiEnabled decide.
    QTest::newRow("brisk beats single process") << true << true << false << false << false
                                                << false << true;
    QTest::newRow("attach without mpi") << false << false << false << false << true << false
                                        << true;
    QTest::newRow("core with mpi") << false << false << true << false << false << true << false;
    QTest::newRow("manual beats attach") << false << false << false << true << true << true
                                         << false;
    QTest::newRow("single process with mpi") << false << true << false << false << false << true
                                             << false;
    QTest::newRow("plain mpi") << false << false << false << false << false << true << true;
    QTest::newRow("plain") << false << false << false << false << false << false << false;
}

void TestLaunchConfig::useMPIFromConfig()
{
    QFETCH(bool, expected);
    LaunchConfig c;
    QFETCH(bool, brisk);
    QFETCH(bool, single);
    QFETCH(bool, core);
    QFETCH(bool, manual);
    QFETCH(bool, attach);
    QFETCH(bool, mpi);
    c.briskLaunchMode = brisk;
    c.singleProcessMode = single;
    c.coreModeEnabled = core;
    c.manualLaunchModeEnabled = manual;
    c.attachModeEnabled = attach;
    c.mpiEnabled = mpi;
    QCOMPARE(c.useMPIFromConfig(), expected);
}

void TestLaunchConfig::pythonDebugging_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("briskArguments");
    QTest::addColumn<bool>("expected");

    QTest::newRow("word of its own") << false << "python3 " + marker + " script.py"
                                     << QStringList() << true;
    // Detection is stricter than expansion, which replaces the marker inside a longer word as
    // well.
    QTest::newRow("glued to other text") << false << "python3 x" + marker + " script.py"
                                         << QStringList() << false;
    // The marker is matched with its case.
    QTest::newRow("other case") << false << "python3 %ZORVANE_PYTHON_DEBUG% s.py"
                                << QStringList() << false;
    QTest::newRow("brisk arguments") << true << QString()
                                     << QStringList {"-n", "2", "python3", marker} << true;
    // In brisk mode only the brisk launch arguments are searched, so a marker in the program
    // arguments does not count.
    QTest::newRow("brisk mode ignores program arguments")
        << true << "python3 " + marker << QStringList {"-n", "2"} << false;
}

void TestLaunchConfig::pythonDebugging()
{
    QFETCH(bool, brisk);
    QFETCH(QString, arguments);
    QFETCH(QStringList, briskArguments);
    LaunchConfig c;
    c.briskLaunchMode = brisk;
    c.arguments = arguments;
    c.briskLaunchMpiArguments = briskArguments;
    QTEST(c.isPythonDebugging(), "expected");
}

void TestLaunchConfig::sessionCookies_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("expected");

    QTest::newRow("unset") << true << QByteArray() << true;
    QTest::newRow("0") << true << QByteArray("0") << true;
    // Capitals make no difference: "OFF" means the same as leaving the setting out.
    QTest::newRow("off") << true << QByteArray("OFF") << true;
    QTest::newRow("yes") << true << QByteArray("yes") << false;
    // The setting can only switch cookies off. A "no" does not bring them back when the
    // configuration has them disabled.
    QTest::newRow("configured off, setting no") << false << QByteArray("no") << false;
    QTest::newRow("configured off, unset") << false << QByteArray() << false;
}

void TestLaunchConfig::sessionCookies()
{
    QFETCH(bool, configured);
    QFETCH(QByteArray, setting);
    setSuiteSetting("NO_SESSION_COOKIE", setting);
    LaunchConfig c;
    c.useSessionCookies = configured;
    QTEST(c.getUseSessionCookies(), "expected");
}

void TestLaunchConfig::expansion()
{
    qputenv("LAUNCHTEST_DIR", "/data/run");
    const QString home = QDir::homePath();
    const QString script = m_globals->installPath() + "/share/python-debug/zorvane_kiv_trace.py";

    LaunchConfig c;
    c.application = "$LAUNCHTEST_DIR/a.out";
    c.arguments = "python3 " + marker + " ${LAUNCHTEST_DIR}/x.py x" + marker;
    c.mpiRun = "~/bin/mpirun";
    // The variable is expanded here and the marker is kept, the reverse of what happens to the
    // brisk launch arguments below.
    c.mpiArguments = QStringList {"-wdir", "$LAUNCHTEST_DIR", marker};
    c.inputFile = "~/in";
    c.queueTemplateFile = "$LAUNCHTEST_DIR/t.qtf";
    c.queueSubmitCommand = "sbatch $LAUNCHTEST_DIR/job";
    // A variable that is not set stays as written and does not become empty text.
    c.queueCancelCommand = "scancel $UNSET_LAUNCHTEST_VARIABLE";
    c.queueDisplayCommand = "squeue -u ~";
    // Left alone completely, because a dollar sign is an ordinary part of a regular expression.
    c.queueJobRegExp = "job (\\d+)$LAUNCHTEST_DIR";
    // The same text is key and value, to show that only the value is expanded.
    c.queueTemplateVariables = QMap<QString, QString> {{"$LAUNCHTEST_DIR", "$LAUNCHTEST_DIR"}};
    // Does not exist even after expansion, so there is no canonical path to take. The expanded
    // text remains, including its double slash.
    c.sharedDirectory = "/no/such/launchtest/dir/$LAUNCHTEST_DIR";
    c.briskLaunchMpiRun = "$LAUNCHTEST_DIR/srun";
    c.briskLaunchMpiArguments = QStringList {"$LAUNCHTEST_DIR", marker};
    c.unsafeLocalExpandVariables();

    QCOMPARE(c.application, QString("/data/run/a.out"));
    QCOMPARE(c.arguments, "python3 " + script + " /data/run/x.py x" + script);
    QCOMPARE(c.mpiRun, home + "/bin/mpirun");
    QCOMPARE(c.mpiArguments, (QStringList {"-wdir", "/data/run", marker}));
    QCOMPARE(c.inputFile, home + "/in");
    QCOMPARE(c.queueTemplateFile, QString("/data/run/t.qtf"));
    QCOMPARE(c.queueSubmitCommand, QString("sbatch /data/run/job"));
    QCOMPARE(c.queueCancelCommand, QString("scancel $UNSET_LAUNCHTEST_VARIABLE"));
    QCOMPARE(c.queueJobRegExp, QString("job (\\d+)$LAUNCHTEST_DIR"));
    QCOMPARE(c.queueTemplateVariables,
             (QMap<QString, QString> {{"$LAUNCHTEST_DIR", "/data/run"}}));
    QCOMPARE(c.sharedDirectory, QString("/no/such/launchtest/dir//data/run"));
    QCOMPARE(c.briskLaunchMpiRun, QString("/data/run/srun"));
    QCOMPARE(c.briskLaunchMpiArguments, (QStringList {"$LAUNCHTEST_DIR", script}));
    qunsetenv("LAUNCHTEST_DIR");
}

void TestLaunchConfig::sharedDirectoryBecomesCanonical()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("real"));
    QVERIFY(QFile::link(dir.path() + "/real", dir.path() + "/link"));
    qputenv("LAUNCHTEST_SHARED", dir.path().toLocal8Bit());
    PersistentLaunchConfig c;
    c.sharedDirectory = "$LAUNCHTEST_SHARED/link";
    c.unsafeLocalExpandVariables();
    // The expected path is made canonical too, since the temporary directory may itself lie behind
    // a link.
    QCOMPARE(c.sharedDirectory, QFileInfo(dir.path() + "/real").canonicalFilePath());
    qunsetenv("LAUNCHTEST_SHARED");
}

void TestLaunchConfig::roundTrip()
{
    LaunchConfig written = filledConfig();
    // Written as true while the target starts as false, so the check below can tell that the
    // reader left it alone.
    written.silent = true;
    QDataStream in(recordOf(written));
    in.setVersion(QDataStream::Qt_5_15);
    LaunchConfig read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // `silent` is not carried: the target keeps its own.
    QVERIFY(!read.silent);
    // Made equal by hand, so that the comparison can cover the whole object.
    read.silent = true;
    QCOMPARE(read, written);

    const LaunchConfig defaults;
    QDataStream in2(recordOf(defaults));
    // Reading defaults over a filled target shows that every carried field is overwritten; lists
    // and maps must be replaced and not added to.
    LaunchConfig back = filledConfig();
    in2 >> back;
    QVERIFY(back.silent == filledConfig().silent);
    QCOMPARE(back, defaults);
}

void TestLaunchConfig::recordLayout()
{
    // Reads the record field by field with plain Qt types. A round trip alone would not notice a
    // writer and a reader that changed in the same way, although records written earlier would no
    // longer fit.
    LaunchConfig c;
    c.application = "a";
    // Given in descending order, so that the ascending keys found below come from the writer.
    c.nodeMap = HostInfoMap {{"b", true}, {"a", false}};
    c.inputFile = "in";
    c.inputFileEnabled = true;
    // Four different bytes, so the check at the end also fixes the byte order, highest byte first.
    c.setOfflineFrames(0x01020304);

    QDataStream in(recordOf(c));
    in.setVersion(QDataStream::Qt_5_15);
    QString application, arguments, mpiName, mpiRun, mpiCommWorld, inputFile;
    bool mpiEnabled, overrideMpiRun, inputFileEnabled;
    QStringList mpiArguments;
    // A map is stored as a 32-bit count followed by key and value pairs.
    quint32 count;
    QString firstKey, secondKey;
    bool firstValue, secondValue;
    in >> application >> arguments >> mpiEnabled >> mpiName >> overrideMpiRun >> mpiRun
        >> mpiArguments >> mpiCommWorld >> count >> firstKey >> firstValue >> secondKey
        >> secondValue >> inputFileEnabled >> inputFile;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(application, QString("a"));
    QCOMPARE(count, 2u);
    // Ascending key order, whatever Qt's own map writer does.
    QCOMPARE(firstKey, QString("a"));
    QVERIFY(!firstValue);
    QCOMPARE(secondKey, QString("b"));
    QVERIFY(secondValue);
    // The flag comes before the file name.
    QVERIFY(inputFileEnabled);
    QCOMPARE(inputFile, QString("in"));

    // The record ends with offlineFrames as four bytes.
    const QByteArray bytes = recordOf(c);
    QCOMPARE(bytes.right(4), QByteArray("\x01\x02\x03\x04", 4));
}

void TestLaunchConfig::shortRecordLeavesTargetUnchanged_data()
{
    // The number of bytes taken off the end, so the "empty" row cuts the whole record and "all but
    // one byte" cuts just one.
    QTest::addColumn<int>("cut");
    const int size = recordOf(filledConfig()).size();
    QTest::newRow("empty") << size;
    QTest::newRow("one byte") << size - 1;
    // Leaves 80 bytes. A string takes four bytes for its length and two per character: 30 for the
    // application, 36 for the arguments, then one for mpiEnabled. That makes 67, and the 18 bytes
    // of mpiName no longer fit, so the read breaks off inside that name.
    QTest::newRow("persistent part only") << size - 80;
    QTest::newRow("all but one byte") << 1;
}

void TestLaunchConfig::shortRecordLeavesTargetUnchanged()
{
    QFETCH(int, cut);
    const QByteArray bytes = recordOf(filledConfig());
    QDataStream in(bytes.left(bytes.size() - cut));
    LaunchConfig target;
    target.application = "kept";
    // Compared as a whole afterwards, so that fields read before the data ran out must not show up
    // in the target either.
    const LaunchConfig before = target;
    in >> target;
    QVERIFY(in.status() != QDataStream::Ok);
    QCOMPARE(target, before);

    PersistentLaunchConfig persistent;
    persistent.arguments = "kept";
    const PersistentLaunchConfig persistentBefore = persistent;
    // The persistent part comes first in the record and would be complete in the row that cuts a
    // single byte. At most 60 bytes are therefore offered, which end inside the arguments (bytes
    // 30 to 65), so this read fails in every row.
    QDataStream in2(bytes.left(qMin(bytes.size() - cut, 60)));
    in2 >> persistent;
    QVERIFY(in2.status() != QDataStream::Ok);
    QCOMPARE(persistent, persistentBefore);
}

void TestLaunchConfig::launchParamsRoundTrip()
{
    LaunchParams p;
    // Four different numbers, so that two swapped fields would show in the bytes below.
    p.numMpcTasks = 1;
    p.numProcesses = 64;
    p.numNodes = 2;
    p.numOpenMPThreads = 4;
    p.workingDirectory = "/work";
    p.environment = QStringList {"A=1", "B=two"};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << p;
    // Each number takes four bytes, highest first, and 64 is 0x40. The length is given because the
    // literal starts with a zero byte, where a plain C string would end.
    QCOMPARE(bytes.left(16), QByteArray("\0\0\0\1\0\0\0\x40\0\0\0\2\0\0\0\4", 16));

    QDataStream in(bytes);
    LaunchParams back;
    in >> back;
    QCOMPARE(back, p);

    LaunchParams kept;
    kept.numProcesses = 3;
    // The environment comes last, so two bytes less cut off the final character of "B=two". By
    // then the four numbers have been read, and the target must still hold its own 3 and not 64.
    QDataStream shortIn(bytes.left(bytes.size() - 2));
    shortIn >> kept;
    QCOMPARE(kept.numProcesses, 3);
}

// Runs with a plain core application, so no display is needed.
QTEST_GUILESS_MAIN(TestLaunchConfig)
#include "tst_launchconfig.moc"
