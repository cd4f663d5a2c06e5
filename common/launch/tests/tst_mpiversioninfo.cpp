/*
 * Checks MPIVersionInfo through its public interface: defaults, name matching, the search for
 * process-count and MPMD options, the preload decision and the QDataStream record. Most tests
 * build their object with one helper that fixes all but five inputs, so a result can be traced to
 * those five. The preload decision also depends on two settings outside the object, which a test
 * writes first and cleanup() clears afterwards. The record tests serialise with recordOf(), read
 * back through a QDataStream and judge both the object and the stream status.
 */
#include "launchtestsupport.h"

#include "common/launch/mpiversioninfo.h"
#include "common/utils/suiteenv.h"

#include <QDataStream>
#include <QtTest>

namespace {

// Varies just the environment name, the two option lists and two of the flags. The fixed values
// matter too: roundTrip() counts on the eleven characters of "Starting...", and
// displayNameFallsBackToName() on the non-empty display name.
MPIVersionInfo description(const QString &envName, const QStringList &numProcsArgs,
                           const QStringList &mpmdArgs, bool debugStarter = false,
                           bool augmentWithPreloads = false)
{
    // The flags are a long positional run of bools, so two swapped values still compile and
    // silently describe a different launcher.
    return MPIVersionInfo("OpenMPI", envName, "Open MPI", "mpiexec", "mpirun",
                          QStringList {"libompi_dbg_msgq.so"}, "/opt/ompi/lib", "ompiStartup",
                          numProcsArgs, mpmdArgs, MPIVersionInfo::SendToLauncherOnly, true, false,
                          true, false, debugStarter, true, false, true, false, true, false, true,
                          true, false, true, false, true, augmentWithPreloads, false, true, true,
                          "Starting...");
}

void setSetting(const char *name, const QByteArray &value)
{
    setSuiteSetting(name, value, "KIV_");
}

} // namespace

// Qt Test runs the private slots as tests. It recognises two kinds by name: cleanup() is called
// around the tests, and a slot ending in _data supplies the rows for the slot named without that
// ending.
class TestMPIVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaults();
    void displayNameFallsBackToName();
    void is();
    void processCountAndMpmd_data();
    void processCountAndMpmd();
    void canPreload_data();
    void canPreload();
    void invalidRecordIsOneByte();
    void roundTrip();
    void shortRecordLeavesTargetUnchanged();
};

// Runs after each test function and after each data row, also when a check failed, so no row of
// canPreload() sees the settings of the row before it.
void TestMPIVersionInfo::cleanup()
{
    setSetting("SKIP_PRELOADS", QByteArray());
    setSetting("ALLOW_CRAY_DMALLOC_PRELOAD", QByteArray());
}

// A default-constructed object is not valid, yet it answers with usable generic values: mpirun as
// the executable, and "-np" recognised as the process-count option.
void TestMPIVersionInfo::defaults()
{
    const MPIVersionInfo d;
    QVERIFY(!d.isValid());
    QCOMPARE(d.getName(), QString("generic"));
    QCOMPARE(d.getEnvName(), QString("generic"));
    QCOMPARE(d.getDisplayName(), QString("Generic"));
    QCOMPARE(d.getMPIExecutableName(), QString("mpirun"));
    QCOMPARE(d.getDefaultMPIExecutableName(), QString("mpirun"));
    QVERIFY(d.argumentsSpecifyNumberOfProcesses(QStringList {"-np", "2"}));
    // The number is pinned, not just the enumerator, because the record stores this value as an
    // integer; roundTrip() finds 1 there for SendToLauncherOnly.
    QCOMPARE(int(d.canSendInput()), 2);
    QVERIFY(d.isMPI());
    QVERIFY(d.canSpecifyNumProcs());
    for (bool flag : {d.isUPC(), d.isCAF(), d.isResourceAllocator(), d.debugStarterProcess(),
                      d.canStartAtMain(), d.debugStarterProcessForAttach(),
                      d.mpiStartsDebuggers(), d.expectOneFromEachHost(),
                      d.needsBackendTarballInSharedDirectory(), d.backendTarballNeedsSystemLibs(),
                      d.canSpecifyNumNodes(), d.canSpecifyProcsPerNode(), d.mustSpecifyNumProcs(),
                      d.mustSpecifyNumNodes(), d.mustSpecifyProcsPerNode(),
                      d.canAugmentMPIArgsWithPreloads(), d.mpirunIsScript(), d.usesNumMpcTasks(),
                      d.supportsBriskLaunch()})
        QVERIFY(!flag);
    QVERIFY(d.getMessageQueueLibrary().isEmpty());
    QVERIFY(d.getStartupHandlerName().isEmpty());
    QVERIFY(d.customMpirunStartupMessage().isEmpty());
    // Without any MPMD separators configured, even a lone ":" does not count as one.
    QVERIFY(!d.argumentsAreMPMD(QStringList {":"}));
    QCOMPARE(MPIVersionInfo::AUTO_DETECT, QString("auto"));
    QCOMPARE(MPIVersionInfo::CRAY_PALS_NAME, QString("Cray PALS"));
    // canPreload_data() writes this environment name as a literal, so its Cray rows depend on the
    // constant keeping this value.
    QCOMPARE(MPI_ENV_CRAY_MPT, QString("craycnl"));
}

void TestMPIVersionInfo::displayNameFallsBackToName()
{
    // The third argument, the display name, is empty here. The object is still valid and shows its
    // name instead.
    const MPIVersionInfo named("mpich 3", "mpich", "", "mpiexec", "mpiexec", {}, "", "", {"-n"},
                               {":"}, MPIVersionInfo::SendToProcesses, true, false, false,
                               false, false, false, false, false, false, false, false, true,
                               false, false, false, false, false, false, false, false, false,
                               QString());
    QVERIFY(named.isValid());
    QCOMPARE(named.getDisplayName(), QString("mpich 3"));
    QCOMPARE(description("openmpi", {}, {}).getDisplayName(), QString("Open MPI"));
}

// Matching goes by the environment name: "openmpi-pmix" is not taken for plain Open MPI, and the
// name "OpenMPI" does not match an object whose environment name is "openmpi".
void TestMPIVersionInfo::is()
{
    QVERIFY(!description("openmpi-pmix", {}, {}).is(MPI_ENV_OPEN_MPI));
    QVERIFY(description("openmpi-pmix", {}, {}).is(MPI_ENV_OPEN_MPI_PMIX));
    QVERIFY(!description("openmpi", {}, {}).is("OpenMPI"));
}

void TestMPIVersionInfo::processCountAndMpmd_data()
{
    QTest::addColumn<QStringList>("numProcsArgs");
    QTest::addColumn<QStringList>("mpmdArgs");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("count");
    QTest::addColumn<bool>("mpmd");

    const QStringList np {"-np"};
    const QStringList colon {":"};
    QTest::newRow("-np 4") << np << colon << "-np 4 ./a.out" << true << false;
    // An option has to be a whole argument, so "-np4" does not match "-np". The "glued colon" row
    // holds the separators to the same rule.
    QTest::newRow("-np4 is not the option") << np << colon << "-np4 ./a.out" << false << false;
    QTest::newRow("-n not listed") << np << colon << "-n 4 ./a.out" << false << false;
    QTest::newRow("-n listed second") << QStringList {"-np", "-n"} << colon << "-n 4 ./a.out"
                                      << true << false;
    QTest::newRow("mpmd") << np << colon << "-np 2 ./a : -np 2 ./b" << true << true;
    // The quotes join "-np 4" into a single argument, which equals no listed option.
    QTest::newRow("quoted option is one argument")
        << np << colon << "'-np 4' ./a.out" << false << false;
    QTest::newRow("glued colon") << np << colon << "./a:./b" << false << false;
    QTest::newRow("no options") << QStringList() << QStringList() << "-np 4 : x" << false
                                << false;
    QTest::newRow("empty") << np << colon << "" << false << false;
}

void TestMPIVersionInfo::processCountAndMpmd()
{
    QFETCH(QStringList, numProcsArgs);
    QFETCH(QStringList, mpmdArgs);
    QFETCH(QString, arguments);
    const MPIVersionInfo info = description("openmpi", numProcsArgs, mpmdArgs);
    QTEST(info.argumentsSpecifyNumberOfProcesses(arguments), "count");
    QTEST(info.argumentsAreMPMD(arguments), "mpmd");
    // The list form gives the same answers for the same words.
    const QStringList words = arguments.split(' ', Qt::SkipEmptyParts);
    // The plain split on spaces knows nothing of quotes and would cut '-np 4' into two words, so a
    // row with a quote is left out of this comparison.
    if (!arguments.contains('\''))
        QTEST(info.argumentsSpecifyNumberOfProcesses(words), "count");
}

void TestMPIVersionInfo::canPreload_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<bool>("debugStarter");
    QTest::addColumn<bool>("augment");
    QTest::addColumn<QByteArray>("skip");
    QTest::addColumn<QByteArray>("allowCray");
    QTest::addColumn<bool>("memoryDebugging");
    QTest::addColumn<bool>("profiler");

    // A null array stands for a setting that is not given; cleanup() passes the same value.
    const QByteArray unset;
    QTest::newRow("plain") << "openmpi" << false << false << unset << unset << true << true;
    // The Cray environment blocks the memory debugging library but not the profiler. The rows
    // after it show that "1" lifts the block while "off" leaves it in place.
    QTest::newRow("cray") << "craycnl" << false << false << unset << unset << false << true;
    QTest::newRow("cray allowed") << "craycnl" << false << false << unset << QByteArray("1")
                                  << true << true;
    QTest::newRow("cray allowed off") << "craycnl" << false << false << unset
                                      << QByteArray("off") << false << true;
    // Skipping blocks both kinds of library. The next rows show that the value is interpreted:
    // "no" and "0" count as not skipping.
    QTest::newRow("skip yes") << "openmpi" << false << false << QByteArray("yes") << unset
                              << false << false;
    QTest::newRow("skip no") << "openmpi" << false << false << QByteArray("no") << unset << true
                             << true;
    QTest::newRow("skip 0") << "openmpi" << false << false << QByteArray("0") << unset << true
                            << true;
    // Debugging the starter process blocks both kinds, unless the preloads can be passed through
    // the MPI arguments, as in the last row.
    QTest::newRow("debugged starter") << "openmpi" << true << false << unset << unset << false
                                      << false;
    QTest::newRow("debugged starter, preloads by arguments")
        << "openmpi" << true << true << unset << unset << true << true;
}

void TestMPIVersionInfo::canPreload()
{
    QFETCH(QString, envName);
    QFETCH(bool, debugStarter);
    QFETCH(bool, augment);
    QFETCH(QByteArray, skip);
    QFETCH(QByteArray, allowCray);
    // The settings are written before the object is built, so the result does not depend on
    // whether they are read at construction or at the query.
    setSetting("SKIP_PRELOADS", skip);
    setSetting("ALLOW_CRAY_DMALLOC_PRELOAD", allowCray);
    const MPIVersionInfo info = description(envName, {}, {}, debugStarter, augment);
    QTEST(info.canPreload(MPIVersionInfo::MemoryDebuggingLibrary), "memoryDebugging");
    QTEST(info.canPreload(MPIVersionInfo::ProfilerLibraries), "profiler");
}

void TestMPIVersionInfo::invalidRecordIsOneByte()
{
    // An invalid object is written as its validity flag alone, a single false byte.
    QCOMPARE(recordOf(MPIVersionInfo()), QByteArray(1, '\0'));

    // Reading such a record into a filled object clears its validity and leaves the other fields
    // as they were, so the old names are still there afterwards.
    MPIVersionInfo filled = description("openmpi", {"-np"}, {":"});
    QDataStream in(recordOf(MPIVersionInfo()));
    in >> filled;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(!filled.isValid());
    QCOMPARE(filled.getName(), QString("OpenMPI"));
    QCOMPARE(filled.getStartupHandlerName(), QString("ompiStartup"));
}

void TestMPIVersionInfo::roundTrip()
{
    const MPIVersionInfo info = description("openmpi", {"-np", "-n"}, {":"});
    const QByteArray bytes = recordOf(info);
    QDataStream in(bytes);
    MPIVersionInfo back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Nothing may be left over, otherwise a value streamed after this one would be read from the
    // wrong place.
    QVERIFY(in.atEnd());
    QCOMPARE(back, info);

    // sendInput travels as eight bytes: the fields before it, then 1 as a qint64.
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    // Rebuilds the start of the record by hand, so a reordered field is noticed even if writing
    // and reading were changed together and still agreed.
    out << true << info.getName() << info.getEnvName() << info.getDisplayName()
        << info.getMPIExecutableName() << info.getDefaultMPIExecutableName()
        << info.getMessageQueueLibrary() << info.getMessageQueuePath()
        << info.getStartupHandlerName() << QStringList {"-np", "-n"} << QStringList {":"};
    QVERIFY(bytes.startsWith(head));
    // The explicit length is needed because the literal starts with zero bytes. In the size check
    // that follows, each flag takes one byte, and the message takes four bytes of length plus two
    // for each of its eleven UTF-16 characters.
    QCOMPARE(bytes.mid(head.size(), 8), QByteArray("\0\0\0\0\0\0\0\1", 8));
    // Then 21 flags and the message.
    QCOMPARE(bytes.size(), head.size() + 8 + 21 + 4 + 2 * 11);
}

void TestMPIVersionInfo::shortRecordLeavesTargetUnchanged()
{
    const QByteArray bytes = recordOf(description("openmpi", {"-np"}, {}));
    // One byte holds just the validity flag. Ten bytes end inside the name: flag 1, length 4, then
    // 5 of the 14 bytes of "OpenMPI". The last length lacks the final byte of the message.
    for (int length : {1, 10, int(bytes.size()) - 1}) {
        MPIVersionInfo target;
        QDataStream in(bytes.left(length));
        in >> target;
        QVERIFY(in.status() != QDataStream::Ok);
        // A failed read must not leave a half-filled object, not even one that has merely become
        // valid.
        QCOMPARE(target, MPIVersionInfo());
    }
}

QTEST_GUILESS_MAIN(TestMPIVersionInfo)
#include "tst_mpiversioninfo.moc"
