/*
 * Runs the task that provides the MPI wrapper library against small shell scripts in a temporary
 * directory. The task first removes stale wrapper files, then tries a script that copies a
 * precompiled library, and falls back to a script that builds one. The tests follow this path
 * through the status texts, the result map and the reason of an abort, which run() gathers in one
 * Outcome. Two tests cancel the task, once through the runner while a script sleeps and once from
 * inside the task at the moment a script starts.
 */
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/mpiwrappertask.h"

#include "common/utils/hostnames.h"
#include "common/utils/suiteenv.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {
const QString cleaning = QStringLiteral("Cleaning up old wrapper library files");
const QString copying = QStringLiteral("Copying compatible wrapper library");
const QString fallingBack = QStringLiteral("Falling back to compiling the wrapper");
const QString compiling = QStringLiteral("Compiling new wrapper library");

struct Outcome
{
    QVariantMap result;
    QStringList texts;
    QString abortReason;
};
// Cancels itself once its first script has started, before the task has
// registered that script.
class CancelAtScriptStart : public MPIWrapperTask
{
public:
    // Written in the thread that runs the task and read in the test's own, hence atomic. 0 means
    // that no script has started.
    std::atomic<qint64> scriptPid {0};

protected:
    void scriptStarted(const QProcess &script) override
    {
        // Later scripts must not replace the pid. It is stored before cancel(), as processId()
        // gives 0 once the process has ended.
        if (scriptPid == 0) {
            scriptPid = script.processId();
            cancel();
        }
    }
};
} // namespace

class TestMPIWrapperTask : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsThePidOfAWrapperFile_data();
    void readsThePidOfAWrapperFile();
    void removesOnlyStaleFiles();
    void nothingWithoutAnInstallation();
    void hangingProcessListingSkipsTheCleanUp();
    void phases_data();
    void phases();
    void crayArgument_data();
    void crayArgument();
    void cancelDuringTheCopyNeverStartsTheBuild();
    void cancelAsTheScriptStartsEndsIt();

private:
    void writeScript(const QString &name, const QByteArray &body);
    Outcome run(MPIWrapperTask &task);
    // The task gets this as its wrapper directory and the scripts see it as STRIX_CONFIG_DIR, so
    // the files they touch turn up here.
    QString wrapperPath() const { return mDir->filePath(QStringLiteral("wrappers")); }
    QString scriptDir() const { return mDir->filePath(QStringLiteral("lum/wrapper")); }

    std::unique_ptr<QTemporaryDir> mDir;
};

// Runs before each test and data row. The new QTemporaryDir replaces the last one, which removes
// that directory with everything the scripts left in it.
void TestMPIWrapperTask::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(QDir().mkpath(scriptDir() + QLatin1String("/precompiled")));
    QVERIFY(QDir().mkpath(wrapperPath()));
    qunsetenv("STRIX_WRAPPER_COMPILE");
    discardEnvCache();
}

void TestMPIWrapperTask::cleanup()
{
    qunsetenv("STRIX_WRAPPER_COMPILE");
    discardEnvCache();
    // Work still in the global pool gets up to ten seconds to end, as init() takes the directory
    // away before the next test.
    QThreadPool::globalInstance()->waitForDone(10000);
}

// The body comes without a #! line, which is added here. A failed check leaves just this helper
// and not the test that called it.
void TestMPIWrapperTask::writeScript(const QString &name, const QByteArray &body)
{
    QFile script(scriptDir() + QLatin1Char('/') + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.write(body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The connected lambda refers to this call's outcome, so a task must not be passed in twice: its
// second run would also write to an object that is gone.
Outcome TestMPIWrapperTask::run(MPIWrapperTask &task)
{
    Outcome outcome;
    connect(&task, &BackgroundTask::statusTextUpdate, this,
            [&](const QString &text) { outcome.texts << text; });
    try {
        outcome.result = task.doTask().toMap();
    } catch (BackgroundTaskInternal::AbortedException *aborted) {
        // The exception is thrown as a pointer, so the catcher has to free it; the reason is
        // copied before the delete.
        outcome.abortReason = aborted->reason;
        delete aborted;
    }
    return outcome;
}

void TestMPIWrapperTask::readsThePidOfAWrapperFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("pid");
    QTest::newRow("library") << "liblum-sampler-pmpi-node1-4242.so.1"
                             << "node1"
                             << "4242";
    QTest::newRow("no digits") << "liblum-sampler-pmpi-node1-x.so"
                               << "node1"
                               << "";
    // The host is passed in, so its own dash and its 12 are not taken for the pid: what follows
    // node-12.cluster and a dash is 77.
    QTest::newRow("host with digits") << "liblum-sampler-pmpi-node-12.cluster-77.c"
                                      << "node-12.cluster"
                                      << "77";
    QTest::newRow("other host") << "liblum-sampler-pmpi-node2-4242.a"
                                << "node1"
                                << "";
    QTest::newRow("digits without a dot") << "liblum-sampler-pmpi-node1-4242"
                                          << "node1"
                                          << "";
}

void TestMPIWrapperTask::readsThePidOfAWrapperFile()
{
    QFETCH(QString, file);
    QFETCH(QString, host);
    QFETCH(QString, pid);
    QCOMPARE(MPIWrapperTask::wrapperFilePid(file, host), pid);
}

// Three files must survive: one with the pid of this running test, one with no pid in its name,
// and one with a dead pid but without the wrapper prefix. Just the prefixed file with a pid that
// no process can have may go.
void TestMPIWrapperTask::removesOnlyStaleFiles()
{
    const QString host = sc_hostname();
    const QString prefix = wrapperPath() + QLatin1String("/liblum-sampler-pmpi-") + host + '-';
    // Our own pid is in any listing; a pid beyond the kernel's limit in none.
    const QStringList kept {prefix + QString::number(getpid()) + ".so.1", prefix + "x.so",
                            wrapperPath() + "/unrelated-999999999.so"};
    const QString stale = prefix + "999999999.so.1";
    for (const QString &path : kept + QStringList {stale}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MPIWrapperTask task;
    task.setKivDir(mDir->path());
    task.setWrapperDir(wrapperPath());
    // No scripts are installed in this test, and with a starter of this name the task does not go
    // on to a build.
    task.setMpiExecutable(QStringLiteral("fake_mpirun"));
    run(task);
    QVERIFY(!QFile::exists(stale));
    for (const QString &path : kept)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

// Puts a ps that hangs ahead of the real one. Without a listing each pid would look dead, so the
// task has to give up on ps, leave even the stale file alone and go on to the copy.
void TestMPIWrapperTask::hangingProcessListingSkipsTheCleanUp()
{
    const QString bin = mDir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile ps(bin + QLatin1String("/ps"));
    QVERIFY(ps.open(QIODevice::WriteOnly));
    ps.write("#!/bin/sh\nexec sleep 60\n");
    ps.close();
    ps.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stale = wrapperPath() + QLatin1String("/liblum-sampler-pmpi-") + sc_hostname()
        + QLatin1String("-999999999.so");
    QFile file(stale);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new entry because the script needs sleep from it. It is
    // restored before the checks, which return from the function on failure.
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    MPIWrapperTask task;
    task.setKivDir(mDir->path());
    task.setWrapperDir(wrapperPath());
    task.setMpiExecutable(QStringLiteral("fake_mpirun"));
    const Outcome outcome = run(task);
    qputenv("PATH", path);
    QVERIFY(QFile::exists(stale));
    QCOMPARE(outcome.texts, (QStringList {cleaning, copying}));
    QVERIFY(outcome.result.isEmpty());
}

void TestMPIWrapperTask::nothingWithoutAnInstallation()
{
    MPIWrapperTask task;
    const Outcome outcome = run(task);
    QVERIFY(outcome.result.isEmpty());
    QVERIFY(outcome.texts.isEmpty());
}

void TestMPIWrapperTask::phases_data()
{
    QTest::addColumn<QByteArray>("copyScript");
    QTest::addColumn<QByteArray>("buildScript");
    QTest::addColumn<bool>("compileSetting");
    QTest::addColumn<QString>("mpiExecutable");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("precompiledName");
    QTest::addColumn<QString>("abortPart");

    const QByteArray built = "touch \"$STRIX_CONFIG_DIR/built.so\"; "
                             "echo \"MPI wrapper created: $STRIX_CONFIG_DIR/built.so\"\n";
    const QByteArray copiedNamed = "touch \"$STRIX_CONFIG_DIR/copied.so\"; "
                                   "echo \"Renamed wrapper: pre.so\"; "
                                   "echo \"MPI wrapper copied: $STRIX_CONFIG_DIR/copied.so\"\n";
    const QByteArray copiedPlain = "touch \"$STRIX_CONFIG_DIR/copied.so\"; "
                                   "echo \"MPI wrapper copied: $STRIX_CONFIG_DIR/copied.so\"\n";
    // keys() of a QVariantMap is sorted, so these lists are in alphabetical order. precompiledName
    // is present after a copy even if the script gave no name, and absent after a build.
    const QStringList copyKeys {"precompiledName", "usedPrecompiled", "wrapperLib"};
    const QStringList buildKeys {"usedPrecompiled", "wrapperLib"};
    const QString noMatch = QStringLiteral("The copy_precompiled_wrapper script can't find an "
                                           "appropriate wrapper for the current MPI version, "
                                           "trying build_wrapper instead...");

    QTest::newRow("precompiled, renamed") << copiedNamed << built << false << "mpirun"
                                          << QStringList {cleaning, copying} << copyKeys << "pre.so"
                                          << "";
    QTest::newRow("precompiled, no name") << copiedPlain << built << false << "mpirun"
                                          << QStringList {cleaning, copying} << copyKeys << ""
                                          << "";
    QTest::newRow("compile setting skips the copy")
        << copiedNamed << built << true << "mpirun"
        << QStringList {cleaning, fallingBack, compiling} << buildKeys << ""
        << "";
    QTest::newRow("copy finds nothing")
        << QByteArray("exit 1\n") << built << false << "mpirun"
        << QStringList {cleaning, copying, noMatch, fallingBack, compiling} << buildKeys << ""
        << "";
    // The script reports success, but gone.so is not in the precompiled directory, so its claim is
    // rejected and the path /x is not used.
    QTest::newRow("renamed file missing")
        << QByteArray("echo 'Renamed wrapper: gone.so'; echo 'MPI wrapper copied: /x'\n") << built
        << false << "mpirun"
        << QStringList {cleaning, copying,
                        "The copy_precompiled_wrapper script claimed to copy a wrapper library "
                        "'gone.so' that does exist.\n\nTrying build_wrapper instead...",
                        fallingBack, compiling}
        << buildKeys << ""
        << "";
    QTest::newRow("garbage from the copy")
        << QByteArray("head -c 200 /dev/urandom | tr -d '\\000'\n") << built << false << "mpirun"
        << QStringList {cleaning, copying,
                        "The copy_precompiled_wrapper script returned the success exit code,but "
                        "the MPI wrapper path could not be parsed in its output.Trying "
                        "build_wrapper instead...",
                        fallingBack, compiling}
        << buildKeys << ""
        << "";
    // Even with a path in front, the name fake_mpirun keeps the build from starting: the texts
    // stop before fallingBack, and the build script's exit code 7 causes no abort.
    QTest::newRow("fake starter never builds")
        << QByteArray("exit 1\n") << QByteArray("exit 7\n") << false << "/x/fake_mpirun"
        << QStringList {cleaning, copying, noMatch} << QStringList() << ""
        << "";
    QTest::newRow("build without dynamic library")
        << QByteArray("exit 1\n") << QByteArray("echo 'relocation; recompile with -fPIC'; exit 1\n")
        << false << "mpirun" << QStringList {cleaning, copying, noMatch, fallingBack, compiling}
        << QStringList() << ""
        << "because no MPI dynamic library was found.<br><br>Please check if your MPI "
           "implementation uses dynamic libraries and add the path to their directory.If your MPI "
           "implementation uses static libraries please refer to the Tavrel Strix User Guide";
    // A copy that ends like this falls back to the build. The build has nothing behind it, so here
    // the task aborts.
    QTest::newRow("build prints nothing")
        << QByteArray("exit 1\n") << QByteArray("exit 0\n") << false << "mpirun"
        << QStringList {cleaning, copying, noMatch, fallingBack, compiling} << QStringList() << ""
        << "returned the success exit code, but the MPI wrapper path could not be parsed";
}

void TestMPIWrapperTask::phases()
{
    QFETCH(QByteArray, copyScript);
    QFETCH(QByteArray, buildScript);
    QFETCH(bool, compileSetting);
    QFETCH(QString, mpiExecutable);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keys);
    QFETCH(QString, precompiledName);
    QFETCH(QString, abortPart);
    writeScript(QStringLiteral("copy_precompiled_wrapper"), copyScript);
    writeScript(QStringLiteral("build_wrapper"), buildScript);
    // copiedNamed claims to have used pre.so, which the task looks up here; without the file that
    // row would fall back to a build.
    QFile(scriptDir() + QLatin1String("/precompiled/pre.so")).open(QIODevice::WriteOnly);
    if (compileSetting) {
        qputenv("STRIX_WRAPPER_COMPILE", "1");
        discardEnvCache();
    }
    MPIWrapperTask task;
    task.setKivDir(mDir->path());
    task.setWrapperDir(wrapperPath());
    task.setMpiExecutable(mpiExecutable);
    task.setMpiName(QStringLiteral("MPICH"));
    const Outcome outcome = run(task);
    QCOMPARE(outcome.texts, texts);
    QCOMPARE(outcome.result.keys(), keys);
    if (keys.contains(QLatin1String("precompiledName")))
        QCOMPARE(outcome.result.value("precompiledName").toString(), precompiledName);
    if (!keys.isEmpty())
        QVERIFY(QFile::exists(outcome.result.value("wrapperLib").toString()));
    QVERIFY2(outcome.abortReason.contains(abortPart), qPrintable(outcome.abortReason));
    // contains() above is true for an empty abortPart whatever the reason is, so an unexpected
    // abort is caught here.
    QCOMPARE(outcome.abortReason.isEmpty(), abortPart.isEmpty());
}

void TestMPIWrapperTask::crayArgument_data()
{
    QTest::addColumn<bool>("cray");
    QTest::addColumn<QString>("mpiName");
    QTest::addColumn<bool>("argument");
    QTest::newRow("cray") << true << "Cray MPICH" << true;
    QTest::newRow("cray with OpenMPI") << true << "OpenMPI 4.1" << false;
    QTest::newRow("no cray") << false << "MPICH" << false;
}

void TestMPIWrapperTask::crayArgument()
{
    QFETCH(bool, cray);
    QFETCH(QString, mpiName);
    QFETCH(bool, argument);
    // Both scripts note their arguments and fail. The failure of the copy is what lets the build
    // run too, so one run gives both files.
    writeScript(QStringLiteral("copy_precompiled_wrapper"),
                "echo \"$@\" > \"$STRIX_CONFIG_DIR/copy.args\"; exit 1\n");
    writeScript(QStringLiteral("build_wrapper"),
                "echo \"$@\" > \"$STRIX_CONFIG_DIR/build.args\"; exit 1\n");
    MPIWrapperTask task;
    task.setKivDir(mDir->path());
    task.setWrapperDir(wrapperPath());
    task.setMpiExecutable(QStringLiteral("mpirun"));
    task.setMpiName(mpiName);
    task.setIsCray(cray);
    run(task);
    for (const char *name : {"/copy.args", "/build.args"}) {
        QFile args(wrapperPath() + QLatin1String(name));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList words = QString::fromUtf8(args.readAll()).trimmed().split(' ');
        QCOMPARE(words.first(), sc_hostname());
        QCOMPARE(words.at(1), QString::number(getpid()));
        QCOMPARE(words.contains(QStringLiteral("--cray")), argument);
    }
}

// The copy script marks its start and then sleeps, so the cancel is sent while it is running. The
// task must end within 20 seconds, well before the sleep of 60 is over, with an empty result and
// without a start of the build.
void TestMPIWrapperTask::cancelDuringTheCopyNeverStartsTheBuild()
{
    writeScript(QStringLiteral("copy_precompiled_wrapper"),
                "touch \"$STRIX_CONFIG_DIR/copy.started\"; sleep 60\n");
    writeScript(QStringLiteral("build_wrapper"),
                "touch \"$STRIX_CONFIG_DIR/build.started\"; sleep 60\n");
    BackgroundTaskRunnerImpl runner;
    QSignalSpy ends(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(1, QStringLiteral("MPIWrapperTask"),
                                {{QStringLiteral("kivDir"), mDir->path()},
                                 {QStringLiteral("wrapperDir"), wrapperPath()},
                                 {QStringLiteral("mpiExecutable"), QStringLiteral("mpirun")}}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(wrapperPath() + "/copy.started"), 10000);
    runner.cancelTask(1);
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 20000);
    QCOMPARE(ends.first().at(2).toBool(), false);
    QVERIFY(ends.first().at(1).value<QVariant>().toMap().isEmpty());
    QVERIFY(!QFile::exists(wrapperPath() + "/build.started"));
    // Killers of cancelled process trees delete themselves once they have
    // seen the processes gone, at their next poll.
    QTest::qWait(2500);
}

// Covers the gap between starting a script and registering it, in which a cancel could find no
// script to end. doTask() blocks, so it runs in a thread of its own while the test waits for up to
// 10 seconds.
void TestMPIWrapperTask::cancelAsTheScriptStartsEndsIt()
{
    writeScript(QStringLiteral("copy_precompiled_wrapper"), "exec sleep 60\n");
    writeScript(QStringLiteral("build_wrapper"),
                "touch \"$STRIX_CONFIG_DIR/build.started\"; exec sleep 60\n");
    CancelAtScriptStart task;
    task.setKivDir(mDir->path());
    task.setWrapperDir(wrapperPath());
    task.setMpiExecutable(QStringLiteral("mpirun"));
    std::atomic<bool> done {false};
    QVariant result;
    std::thread runner([&] {
        result = task.doTask();
        done = true;
    });
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(20);
    // Taken before the kill, which also lets the task finish and so would set done. The pid has to
    // be above 0, because kill() with 0 signals the test's whole process group.
    const bool endedSoon = done;
    // A script left running would hold the task for minutes.
    if (!endedSoon && task.scriptPid > 0)
        ::kill(static_cast<pid_t>(task.scriptPid), SIGKILL);
    // The join comes before the checks: it makes result readable here, and a failed check would
    // otherwise destroy a joinable thread, which ends the program.
    runner.join();
    QVERIFY2(endedSoon, "the started script was not ended by the cancel");
    QVERIFY(task.scriptPid > 0);
    // Signal 0 is not delivered, it just asks whether the pid exists. A process that has ended but
    // was not waited for still exists, so -1 shows that the script was reaped as well.
    QCOMPARE(::kill(static_cast<pid_t>(task.scriptPid), 0), -1);
    QVERIFY(result.toMap().isEmpty());
    QVERIFY(!QFile::exists(wrapperPath() + "/build.started"));
}

QTEST_GUILESS_MAIN(TestMPIWrapperTask)
#include "tst_mpiwrappertask.moc"
