// Runs the built program as a child, the way a user starts it.
#include "childprocess.h"
#include "testing/recordedprofilingrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Environment = ChildEnvironment;
constexpr int RunBound = ChildRunBound;

// Whether the process runs the program and has a handler installed for the
// signal. (Between fork and exec the child still has the test's handlers.)
bool catchesSignal(pid_t pid, int signal)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe != QFileInfo(strixProgram()).canonicalFilePath())
        return false;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (signal - 1)));
        }
    }
    return false;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The program in an install layout of its own (bin/strix, lum/metrics) with
// the given metric definitions: a hard link, else a copy.
bool installWithMetrics(const QTemporaryDir &dir, const QByteArray &metrics)
{
    const QDir root(dir.path());
    if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("lum/metrics"))
        || !root.mkpath(QStringLiteral("libexec")) || !root.mkpath(QStringLiteral("lib")))
        return false;
    const QString program = root.filePath(QStringLiteral("bin/strix"));
    if (::link(QFile::encodeName(strixProgram()).constData(),
               QFile::encodeName(program).constData())
            != 0
        && !QFile::copy(strixProgram(), program))
        return false;
    return writeFile(root.filePath(QStringLiteral("lum/metrics/m.xml")),
                     "<metricdefinitions>" + metrics + "</metricdefinitions>");
}

// "café" spelt composed (U+00E9) and decomposed (e, U+0301): on Linux two
// different names, both made side by side in the directory.
const QByteArray composedCafe("caf\xc3\xa9");
const QByteArray decomposedCafe("cafe\xcc\x81");

bool makeBothSpellings(const QTemporaryDir &dir)
{
    for (const QByteArray &name : {composedCafe, decomposedCafe}) {
        if (::mkdir((QFile::encodeName(dir.path()) + '/' + name).constData(), 0700) != 0)
            return false;
    }
    return true;
}

// The environment the process was started with (what an exec handed it).
QByteArray startEnvironment(pid_t pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    }
    return QByteArray();
}

} // namespace

class TestStrixProgram : public QObject
{
    Q_OBJECT

private slots:
    void version_data();
    void version();
    void help_data();
    void help();
    void invisibleOptionsOnlyWithVariable();
    void badCommandLine_data();
    void badCommandLine();
    void consoleRequests_data();
    void consoleRequests();
    void terminationShutsDownInOrder();
    void profilerMetrics_data();
    void profilerMetrics();
    void profilerTargetHosts_data();
    void profilerTargetHosts();
    void installedTargetHosts();
    void metricsNeedTheirDirectory();
    void malformedStartupBreakpoints_data();
    void malformedStartupBreakpoints();
    void screenshotsNeedOpenMPI_data();
    void screenshotsNeedOpenMPI();
    void configDirectoryKeepsItsSpelling_data();
    void configDirectoryKeepsItsSpelling();
    void fontRestartReachesTheProgram_data();
    void fontRestartReachesTheProgram();
    void logConversionFailureEndsWithOne();
    void logConversionWritesAndOpensTheProfile();
    void compiledInResources_data();
    void compiledInResources();
    void debuggerRunWithoutBackEnd();

private:
    QTemporaryDir m_dir;
};

void TestStrixProgram::version_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("tool");

    QTest::newRow("long") << QStringList {"--version"} << QByteArray("Tavrel KIV\n");
    QTest::newRow("short v") << QStringList {"-v"} << QByteArray("Tavrel KIV\n");
    QTest::newRow("short V") << QStringList {"-V"} << QByteArray("Tavrel KIV\n");
    QTest::newRow("profiler") << QStringList {"--tool=profiler", "--version"}
                              << QByteArray("Tavrel LUM\n");
    QTest::newRow("profiler, short v")
        << QStringList {"--tool=lum", "-v"} << QByteArray("Tavrel LUM\n");
}

void TestStrixProgram::version()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, tool);

    ChildProcess child(strixProgram(), arguments, isolatedEnvironment(m_dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited() && child.exitCode() == 0, child.standardError().constData());
    // The about text names the tool, the suite and its version; its lines
    // are the main window's.
    QVERIFY2(child.standardOutput().startsWith(tool), child.standardOutput().constData());
    QVERIFY2(child.standardOutput().contains("Tavrel Strix"), child.standardOutput().constData());
    QVERIFY2(child.standardOutput().contains("Version: "), child.standardOutput().constData());
    QVERIFY(child.standardOutput().endsWith('\n'));
}

void TestStrixProgram::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("debugger") << QStringList {"--help"} << "help-kiv.txt";
    QTest::newRow("profiler") << QStringList {"--tool=lum", "--help"} << "help-lum.txt";
}

// The whole text, as a newcomer reads it: lines wrap between words within 80
// columns, continuing under the column their layout uses (the first
// argument of a usage form, an option's text, an example's description).
void TestStrixProgram::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedFile);

    ChildProcess child(strixProgram(), arguments, isolatedEnvironment(m_dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited() && child.exitCode() == 0, child.standardError().constData());

    // The version and the build date change from build to build.
    QString output = QString::fromUtf8(child.standardOutput());
    const QRegularExpressionMatch version
        = QRegularExpression(QStringLiteral("^Tavrel Strix (\\S+) - ")).match(output);
    QVERIFY2(version.hasMatch(), qPrintable(output));
    output.replace(QStringLiteral("Tavrel Strix %1 ").arg(version.captured(1)),
                   QStringLiteral("Tavrel Strix @VERSION@ "));
    output.replace(QStringLiteral("Version Information: %1\n").arg(version.captured(1)),
                   QStringLiteral("Version Information: @VERSION@\n"));
    output.replace(QRegularExpression(QStringLiteral("The build date is [^\n]*")),
                   QStringLiteral("The build date is @DATE@"));

    QFile expected(QStringLiteral(HELP_TEXTS "/") + expectedFile);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QStringList want = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'));
    const QStringList got = output.split(QLatin1Char('\n'));
    // Line by line first, so that a failure names the line.
    for (int i = 0; i < qMin(want.size(), got.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
}

void TestStrixProgram::invisibleOptionsOnlyWithVariable()
{
    ChildProcess plain(strixProgram(), {QStringLiteral("--help")}, isolatedEnvironment(m_dir));
    QVERIFY2(plain.waitForEnd(RunBound), "still running after the bound");
    ChildProcess all(strixProgram(), {QStringLiteral("--help")},
                     isolatedEnvironment(m_dir, {{"STRIX_SHOW_INVISIBLE_ARGUMENTS", "1"}}));
    QVERIFY2(all.waitForEnd(RunBound), "still running after the bound");
    QCOMPARE(plain.exitCode(), 0);
    QCOMPARE(all.exitCode(), 0);
    QVERIFY(all.standardOutput().count('\n') > plain.standardOutput().count('\n'));
}

void TestStrixProgram::badCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown tool") << QStringList {
        "--tool=editor"} << QByteArray("No known Tavrel Strix tool matches name 'editor'\n");
    QTest::newRow("unknown option") << QStringList {"--no-such-option"}
                                    << QByteArray("\n\nType kiv --help for more information.\n");
    QTest::newRow("unknown option of the profiler")
        << QStringList {"--tool=profiler", "--no-such-option"}
        << QByteArray("\n\nType lum --help for more information.\n");
    QTest::newRow("bad value of the profiler")
        << QStringList {"--tool=profiler", "--view=Main"}
        << QByteArray("value 'Main' for --view not recognised; main, pthread or openmp "
                      "expected\n\nType lum --help for more information.\n");
    QTest::newRow("contradiction of the profiler")
        << QStringList {"--tool=prof", "--start-after=10", "--stop-after=10"}
        << QByteArray("value passed to --stop-after must be less than that passed to "
                      "--start-after\n\nType lum --help for more information.\n");
}

void TestStrixProgram::badCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    ChildProcess child(strixProgram(), arguments, isolatedEnvironment(m_dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY(child.exited());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(child.standardError().endsWith(message), child.standardError().constData());
    QVERIFY(child.standardOutput().isEmpty());
}

void TestStrixProgram::consoleRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output"); // in standard output, or in error when exitCode != 0

    QTest::newRow("automatic configuration") << QStringList {"--autoconfig"} << 0 << QByteArray();
    // A host that never resolves: the remote daemon cannot start there.
    QTest::newRow("automatic configuration, remote start fails")
        << QStringList {"--autoconfig", "--remote=nohost.invalid"} << 1
        << QByteArray("Could not start on the remote host nohost.invalid");
    QTest::newRow("clean configuration")
        << QStringList {"--clean-config"} << 0
        << QByteArray("The clean configuration has been saved as: ");
}

void TestStrixProgram::consoleRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChildProcess child(strixProgram(), arguments, isolatedEnvironment(dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), exitCode);
    const QByteArray where = exitCode == 0 ? child.standardOutput() : child.standardError();
    QVERIFY2(where.contains(output), where.constData());
}

void TestStrixProgram::terminationShutsDownInOrder()
{
    ChildProcess child(strixProgram(), {}, isolatedEnvironment(m_dir));
    // Waits (without a bound of its own: ctest's time-out is the bound) for
    // start-up to install the termination handler.
    while (!catchesSignal(child.pid(), SIGTERM)) {
        if (child.hasEnded()) {
            child.waitForEnd();
            QFAIL(child.standardError().constData());
        }
        QTest::qSleep(20);
    }
    QCOMPARE(::kill(child.pid(), SIGTERM), 0);
    child.waitForEnd();
    QVERIFY2(child.signal() == SIGTERM, child.standardError().constData());
    QVERIFY2(!child.standardError().contains("has received signal"),
             child.standardError().constData());
}

void TestStrixProgram::profilerMetrics_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output"); // all of standard output, or the end of error

    // Listing needs no display; checking names comes after the window
    // system is up, as for any run that goes on.
    QTest::newRow("list") << QStringList {"--tool=lum", "--list-metrics"} << 0
                          << QByteArray("The following metrics cannot be disabled\n"
                                        "----------------------------------------\n\n"
                                        "cpu\nCPU time - Time on the processor\n\n\n"
                                        "The following metrics can be enabled or disabled\n"
                                        "------------------------------------------------\n\n"
                                        "mem (disabled by default)\nMemory - Bytes in use\n"
                                        "in the heap\n\n\n");
    QTest::newRow("unknown metric")
        << QStringList {"--tool=profiler", "--enable-metrics=mem,nosuch"} << 1
        << QByteArray("Unrecognised metrics were specified: nosuch.\n\n"
                      "Type lum --help for more information.\n");
    QTest::newRow("unknown metric to disable")
        << QStringList {"--tool=lum", "--disable-metrics", "other", "--enable-metrics=cpu"} << 1
        << QByteArray("Unrecognised metrics were specified: other.\n\n"
                      "Type lum --help for more information.\n");
}

// The profiler's metric requests are answered without a window: the
// program lists the catalogue it finds in its install layout with no
// display at all, and a check of unknown names ends before any window.
void TestStrixProgram::profilerMetrics()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);

    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(installWithMetrics(
        install,
        "<metric id=\"cpu\"><enabled>always</enabled><display><displayName>CPU time"
        "</displayName><description>Time on the processor</description></display></metric>"
        "<metric id=\"mem\"><enabled>default_no</enabled><display><displayName>Memory"
        "</displayName><description>Bytes in use&lt;br&gt;in the heap</description></display>"
        "</metric>"));
    const bool listing = arguments.contains(QStringLiteral("--list-metrics"));
    ChildProcess child(install.filePath(QStringLiteral("bin/strix")), arguments,
                       listing ? isolatedEnvironment(m_dir, {{"QT_QPA_PLATFORM", QByteArray()}})
                               : isolatedEnvironment(m_dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), exitCode);
    if (exitCode == 0) {
        QCOMPARE(child.standardOutput(), output);
    } else {
        QVERIFY2(child.standardError().endsWith(output), child.standardError().constData());
        QVERIFY(child.standardOutput().isEmpty());
    }
}

void TestStrixProgram::profilerTargetHosts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("variable"); // STRIX_TARGET_HOST; null for unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output"); // in standard output, or in error when exitCode != 0

    QTest::newRow("list") << QStringList {"--tool=lum", "--target-host=list"} << QByteArray()
                          << 0 << QByteArray("No host type probe files have been detected.\n\n");
    QTest::newRow("list option") << QStringList {"--tool=lum", "--list-target-hosts"}
                                 << QByteArray() << 0
                                 << QByteArray("No host type probe files have been detected.");
    QTest::newRow("help from the variable")
        << QStringList {"--tool=lum"} << QByteArray("help") << 0
        << QByteArray("Use --target-host to specify the type of target host CPU");
    QTest::newRow("unknown host") << QStringList {"--tool=lum", "--target-host=gamma"}
                                  << QByteArray() << 1
                                  << QByteArray("Target host 'gamma' is not recognised.\n");
    QTest::newRow("unknown host from the variable")
        << QStringList {"--tool=lum"} << QByteArray("gamma") << 1
        << QByteArray("Target host 'gamma' (from STRIX_TARGET_HOST environment variable) is not "
                      "recognised.\n");
    QTest::newRow("empty host") << QStringList {"--tool=lum", "--target-host="} << QByteArray()
                                << 1 << QByteArray("--target-host is missing a required value");
    QTest::newRow("metrics without a target")
        << QStringList {"--tool=lum", "--perf-metrics=CYCLES"} << QByteArray() << 1
        << QByteArray("Use --target-host to specify the type of target host CPU");
}

// Target-host lists and help end the run with 0 and print on standard
// output; a host that cannot be used, or CPU metrics that cannot be read,
// end it with 1 and print on standard error.
void TestStrixProgram::profilerTargetHosts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, variable);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Environment environment {{"KIV_TARGET_HOST", QByteArray()},
                             {"LUM_TARGET_HOST", QByteArray()},
                             {"ZORVANE_TARGET_HOST", QByteArray()},
                             {"STRIX_TARGET_HOST", variable}};
    ChildProcess child(strixProgram(), arguments, isolatedEnvironment(dir, environment));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), exitCode);
    const QByteArray where = exitCode == 0 ? child.standardOutput() : child.standardError();
    QVERIFY2(where.contains(output), where.constData());
}

// The probe files installed with the suite are read with the command line,
// and the help names the suite's own program directory.
void TestStrixProgram::installedTargetHosts()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(installWithMetrics(install, QByteArray()));
    const QString hosts = install.filePath(QStringLiteral("lum/metrics/pmu-events/known-hosts"));
    QVERIFY(QDir().mkpath(hosts));
    QVERIFY(writeFile(hosts + QLatin1String("/node.json"),
                      R"({"Hostname": "node-alpha.cluster", "Cpu ID": "GenuineIntel-6-55"})"));

    ChildProcess list(install.filePath(QStringLiteral("bin/strix")),
                      {QStringLiteral("--tool=lum"), QStringLiteral("--target-host=list")},
                      isolatedEnvironment(m_dir, {{"STRIX_TARGET_HOST", QByteArray()}}));
    QVERIFY2(list.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(list.exited() && list.exitCode() == 0, list.standardError().constData());
    QVERIFY2(list.standardOutput().startsWith("GenuineIntel-6-55 "),
             list.standardOutput().constData());
    QVERIFY2(list.standardOutput().contains("e.g. node-alpha.cluster\n"),
             list.standardOutput().constData());

    ChildProcess unknown(install.filePath(QStringLiteral("bin/strix")),
                         {QStringLiteral("--tool=lum"), QStringLiteral("--target-host=gamma")},
                         isolatedEnvironment(m_dir, {{"STRIX_TARGET_HOST", QByteArray()}}));
    QVERIFY2(unknown.waitForEnd(RunBound), "still running after the bound");
    QVERIFY(unknown.exited());
    QCOMPARE(unknown.exitCode(), 1);
    const QByteArray probeProgram
        = QFile::encodeName(QDir(install.path()).canonicalPath()) + "/bin/strix-probe --install=user";
    QVERIFY2(unknown.standardError().contains("    " + probeProgram),
             unknown.standardError().constData());
}

void TestStrixProgram::metricsNeedTheirDirectory()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(installWithMetrics(install, QByteArray()));
    QVERIFY(QDir(install.filePath(QStringLiteral("lum/metrics"))).removeRecursively());
    ChildProcess child(install.filePath(QStringLiteral("bin/strix")),
                       {QStringLiteral("--tool=lum"), QStringLiteral("--list-metrics")},
                       isolatedEnvironment(m_dir));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(child.standardError().contains(
                 "Tavrel Strix failed to locate the metric definition XML files.\n"
                 "The expected directory does not exist:\n"
                 + QFile::encodeName(install.filePath(QStringLiteral("lum/metrics")))),
             child.standardError().constData());
    QVERIFY(child.standardOutput().isEmpty());
}

void TestStrixProgram::malformedStartupBreakpoints_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("breakpoint with variables")
        << "--break-at=f.c:3,x" << QByteArray("--break-at: variables can't be specified for a "
                                              "breakpoint\n");
    QTest::newRow("tracepoint without variables")
        << "--trace-at=f.c:3" << QByteArray("--trace-at: variables for tracepoint missing\n");
    QTest::newRow("hit count limit")
        << "--break-at=main,0:0:0"
        << QByteArray("--break-at: illegal hit count limit 0 (must be >= 1) at position 2 in "
                      "0:0:0\n");
}

// The start-up breakpoints are read before they are stored: a malformed one
// ends the run with the reason.
void TestStrixProgram::malformedStartupBreakpoints()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChildProcess child(strixProgram(), {option},
                       isolatedEnvironment(dir, {{"ERRORS_TO_STDERR", "1"}, {"STRIX_NO_SPLASH", "1"}}));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(child.standardError().contains(error), child.standardError().constData());
}

void TestStrixProgram::screenshotsNeedOpenMPI_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("debugger") << QStringList {QStringLiteral("--screenshots=all")};
    QTest::newRow("profiler") << QStringList {QStringLiteral("--tool=lum"),
                                              QStringLiteral("--screenshots=all")};
}

// A screenshot run builds its configuration on two fresh temporary files,
// and this program's launcher names no MPI: the run ends with the reason,
// and takes its temporary files with it.
void TestStrixProgram::screenshotsNeedOpenMPI()
{
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ChildProcess child(strixProgram(), arguments,
                       isolatedEnvironment(dir,
                                {{"ERRORS_TO_STDERR", "1"},
                                 {"STRIX_NO_SPLASH", "1"},
                                 {"TMPDIR", QFile::encodeName(tmp)}}));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(child.standardError().contains(
                 "You need OpenMPI in your PATH to take the screenshots."),
             child.standardError().constData());
    QCOMPARE(QDir(tmp).entryList(QDir::Files), QStringList());
}

void TestStrixProgram::configDirectoryKeepsItsSpelling_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("other");

    QTest::newRow("composed") << composedCafe << decomposedCafe;
    QTest::newRow("decomposed") << decomposedCafe << composedCafe;
}

// The configuration directory named by the environment is made in the very
// folder it names, not in the other spelling's.
void TestStrixProgram::configDirectoryKeepsItsSpelling()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, other);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeBothSpellings(dir));
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    ChildProcess child(strixProgram(), {QStringLiteral("--clean-config")},
                       isolatedEnvironment(dir, {{"STRIX_CONFIG_DIR", base + name + "/config"}}));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited() && child.exitCode() == 0, child.standardError().constData());
    struct stat info;
    QCOMPARE(::stat((base + name + "/config").constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(::stat((base + other + "/config").constData(), &info), -1);
}

void TestStrixProgram::fontRestartReachesTheProgram_data()
{
    QTest::addColumn<QByteArray>("folder"); // empty: the built program where it is

    QTest::newRow("built program") << QByteArray();
    // Composed and outside Latin-1: the paths exported for the programs the
    // suite starts name the install folder byte for byte.
    QTest::newRow("installed under a composed, non-Latin-1 name")
        << QByteArray(composedCafe + "-\xe6\x9c\xa8");
}

// Started by a bare name from PATH with no usable fontconfig fonts, the
// program restarts itself once without them, and the restarted program is
// the same executable.
void TestStrixProgram::fontRestartReachesTheProgram()
{
    QFETCH(QByteArray, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString program = QFileInfo(strixProgram()).canonicalFilePath();
    QByteArray install;
    if (!folder.isEmpty()) {
        install = QFile::encodeName(dir.path()) + '/' + folder;
        QVERIFY(QDir().mkpath(QFile::decodeName(install + "/bin")));
        QVERIFY(QDir().mkpath(QFile::decodeName(install + "/libexec")));
        program = QFile::decodeName(install + "/bin/strix");
        if (::link(QFile::encodeName(strixProgram()).constData(),
                   QFile::encodeName(program).constData())
            != 0)
            QVERIFY(QFile::copy(strixProgram(), program));
    }
    // A fontconfig set-up that finds no fonts at all.
    const QString fonts = dir.filePath(QStringLiteral("fonts.conf"));
    QVERIFY(writeFile(fonts, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                 + QFile::encodeName(dir.filePath(QStringLiteral("fc")))
                                 + "</cachedir></fontconfig>\n"));
    const QByteArray bin = QFile::encodeName(QFileInfo(program).path());
    // The shell finds the program in PATH and hands it only its bare name,
    // from a directory that holds no program of that name.
    ChildProcess child(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec strix"),
                        QStringLiteral("sh"), dir.path()},
                       isolatedEnvironment(dir, {{"PATH", bin + ':' + qgetenv("PATH")},
                                      {"FONTCONFIG_FILE", QFile::encodeName(fonts)},
                                      {"QT_X11_NO_FONTCONFIG", QByteArray()},
                                      {"SSH_ASKPASS", QByteArray()},
                                      {"STRIX_NO_SPLASH", "1"}}));
    // Waits (ctest's time-out is the bound) for the restarted program, whose
    // start environment carries the mark of the restart.
    while (startEnvironment(child.pid(), "QT_X11_NO_FONTCONFIG") != "1") {
        if (child.hasEnded()) {
            child.waitForEnd();
            QFAIL(child.standardError().constData());
        }
        QTest::qSleep(20);
    }
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(child.pid())).symLinkTarget(),
             program);
    if (!install.isEmpty()) {
        QCOMPARE(startEnvironment(child.pid(), "KIVPATH"), install);
        QCOMPARE(startEnvironment(child.pid(), "STRIX_TOOLS_PATH"), install);
        QCOMPARE(startEnvironment(child.pid(), "SSH_ASKPASS"), install + "/libexec/passprompt");
    }
    QCOMPARE(::kill(child.pid(), SIGKILL), 0);
    child.waitForEnd();
    QCOMPARE(child.standardError().count("will restart using X11 fonts instead"), 1);
    QVERIFY2(!child.standardError().contains("execv"), child.standardError().constData());
}

// A traffic log that is not there: the message, and the program ends with
// status 1 even with a user.
void TestStrixProgram::logConversionFailureEndsWithOne()
{
    const QString log = m_dir.filePath(QStringLiteral("none.log"));
    ChildProcess child(strixProgram(),
                       {QStringLiteral("--tool=profiler"), QStringLiteral("--log2lum"), log},
                       isolatedEnvironment(m_dir, {{"STRIX_ERRORS_TO_STDERR", "1"}}));
    QVERIFY2(child.waitForEnd(RunBound), "still running after the bound");
    QVERIFY2(child.exited(), child.standardError().constData());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(child.standardError().contains(
                     "Unable to open log file: file does not exist: " + QFile::encodeName(log)),
             child.standardError().constData());
}

// A recorded run converts into the profile beside the log, which the
// window opens and keeps until it is closed.
void TestStrixProgram::logConversionWritesAndOpensTheProfile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("run.log"));
    SamplerDouble::RecordedProfilingRun run(log);
    SamplerDouble::Course::Options options;
    options.ranks = 2;
    options.hosts = 1;
    options.histograms = false;
    run.session(options);

    ChildProcess child(strixProgram(),
                       {QStringLiteral("--tool=profiler"), QStringLiteral("--log2lum"), log},
                       isolatedEnvironment(dir, {{"STRIX_ERRORS_TO_STDERR", "1"}}));
    // Bounded by ctest's time-out: the profile appears, then the program
    // runs on with it open.
    const QString profile = log + QStringLiteral(".lum");
    while (!QFile::exists(profile) || !catchesSignal(child.pid(), SIGTERM)) {
        if (child.hasEnded()) {
            child.waitForEnd();
            QFAIL(child.standardError().constData());
        }
        QTest::qSleep(20);
    }
    QCOMPARE(::kill(child.pid(), SIGTERM), 0);
    child.waitForEnd();
    const QByteArray error = child.standardError();
    // Still running with the profile open.
    QVERIFY2(child.signal() == SIGTERM, error.constData());
    QVERIFY2(error.contains("<p>Converted first session from log file to <tt>"
                            + QFile::encodeName(profile) + "</tt>"),
             error.constData());
    QVERIFY2(!error.contains("Unable to open"), error.constData());
    QVERIFY(QFileInfo(profile).size() > 0);
}

void TestStrixProgram::compiledInResources_data()
{
    QTest::addColumn<QString>("name");

    // The resource libraries are archives: a registration no code names is
    // left out of the program by the linker.
    QTest::newRow("tool icons") << "platformembeddedicons";
    QTest::newRow("windows' pictures") << "kiv";
    QTest::newRow("remark kinds") << "remarks";
}

void TestStrixProgram::compiledInResources()
{
    QFETCH(QString, name);

    // The program, and the project's libraries it loads when they are built
    // shared.
    QStringList files {strixProgram()};
    QProcess libraries;
    libraries.start(QStringLiteral("ldd"), {strixProgram()});
    if (libraries.waitForFinished(60000)) {
        for (const QByteArray &line : libraries.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() >= 3 && words.first().startsWith("libstrix-"))
                files << QString::fromLocal8Bit(words.at(2));
        }
    }
    QProcess symbols;
    symbols.start(QStringLiteral("nm"), files);
    if (!symbols.waitForStarted())
        QSKIP("nm is not on this machine");
    QVERIFY(symbols.waitForFinished(60000));
    const QByteArray table = symbols.readAllStandardOutput();
    if (table.isEmpty())
        QSKIP("the program has no symbol table");
    QVERIFY2(table.contains("qInitResources_" + name.toLatin1()), qPrintable(name));
}

// Started the way main starts it, on a host without the back-end programs:
// Run in the debugger's run dialog ends with the error box that says what
// could not be started, and once it is read the welcome page is back.
void TestStrixProgram::debuggerRunWithoutBackEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChildProcess child(QStringLiteral(RUN_WINDOW_CHILD), {},
                       isolatedEnvironment(dir, {{"STRIX_NO_SPLASH", "1"}, {"STRIX_NO_RUN_WARNINGS", "1"}}));
    const bool ended = child.waitForEnd(RunBound);
    const QByteArray steps = child.standardOutput();
    QVERIFY2(ended,
             qPrintable(QStringLiteral("still running after the bound; its steps: ")
                        + QString::fromLocal8Bit(steps)));
    QVERIFY2(child.exited(), child.standardError().constData());
    const int dialog = steps.indexOf("run dialog\n");
    const int box = steps.indexOf("box: Tavrel KIV cannot start the target program.");
    const int reason = steps.indexOf(
        "The launch system could not be started on localhost, so this program was not started:\n"
        "\"/bin/true\"");
    const int welcome = steps.indexOf("\nwelcome page\n");
    QVERIFY2(dialog == 0 && box > dialog && reason > box && welcome > reason, steps.constData());
    QVERIFY2(!steps.contains("other box: "), steps.constData());
}

QTEST_GUILESS_MAIN(TestStrixProgram)
#include "tst_strixprogram.moc"
