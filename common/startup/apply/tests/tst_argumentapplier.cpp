#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/remotepathchecker.h"
#include "common/startup/apply/interactivetoolargumentapplier.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/tests/kivparsertesthost.h"
#include "common/utils/pathchecker.h"
#include "common/utils/suiteenv.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

class ToolParser : public InteractiveToolArgParser
{
public:
    ToolParser(const QStringList &args, bool interactive)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")} + args, Platform::Other)
        , mInteractive(interactive)
    {
    }
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// The host of the session: what it says about files, its PATH and the
// program's make-up. A launcher answer makes Brisk Launch lines recognised.
class ApplyHost : public LaunchAnsweringHost
{
public:
    RemoteFileInfo getFileInfo(const QString &filename) override { return files.value(filename); }
    RemotePathChecker getPathChecker(QString filename) override
    {
        return RemotePathChecker(PathChecker(filename, pathDirectories, PathChecker::Executable));
    }
    ApplicationProperties probeApplicationProperties(const QString &,
                                                     ApplicationProperties::Types) override
    {
        return program;
    }

    QHash<QString, RemoteFileInfo> files;
    QStringList pathDirectories;
    ApplicationProperties program;
};

// A run stopped by apply() is recorded instead of ending the test.
class Applier : public InteractiveToolArgumentApplier
{
public:
    using InteractiveToolArgumentApplier::InteractiveToolArgumentApplier;
    QString exitText;
    int exits = 0;

protected:
    void exitWithError(const QString &text) override
    {
        // The first stop is the one a real run would have shown.
        if (exits++ == 0)
            exitText = text;
    }
};

// Sets variables for its lifetime; the suite-variable cache sees the change.
class Env
{
public:
    ~Env()
    {
        for (const QByteArray &name : mNames)
            qunsetenv(name.constData());
        discardEnvCache();
    }
    void set(const char *name, const QByteArray &value)
    {
        mNames << name;
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
        discardEnvCache();
    }

private:
    QList<QByteArray> mNames;
};

} // namespace

class TestArgumentApplier : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void target_data();
    void target();
    void targetArguments_data();
    void targetArguments();
    void mpiArguments_data();
    void mpiArguments();
    void mpiDecision_data();
    void mpiDecision();
    void openMP_data();
    void openMP();
    void counts_data();
    void counts();
    void inputAndDirectory_data();
    void inputAndDirectory();
    void stopLocation_data();
    void stopLocation();
    void briskLaunch();
    void queueNeedsCounts_data();
    void queueNeedsCounts();
    void processesWithoutMpi_data();
    void processesWithoutMpi();
    void nodesRefused_data();
    void nodesRefused();
    void interactiveOptions_data();
    void interactiveOptions();
    void noTargetAssertion_data();
    void noTargetAssertion();

private:
    // Parses the options and applies them to a fresh store.
    std::unique_ptr<Applier> apply(const QStringList &args, bool interactive = true,
                                   bool reset = false);

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ApplyHost> mHost;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ToolParser> mParser;
    std::unique_ptr<FrontendApplicationProperties> mProbe;
};

void TestArgumentApplier::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mHost = std::make_unique<ApplyHost>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
    // No implementation to look up: the answers stay on this side.
    mConfig->mpiName.clear();
    mProbe = std::make_unique<FrontendApplicationProperties>();
}

void TestArgumentApplier::cleanup()
{
    mParser.reset();
    mProbe.reset();
    mConfig.reset();
    mHost.reset();
    mDir.reset();
}

std::unique_ptr<Applier> TestArgumentApplier::apply(const QStringList &args, bool interactive,
                                                    bool reset)
{
    mParser = std::make_unique<ToolParser>(args, interactive);
    mParser->parseAll();
    if (mParser->hasError())
        qWarning("%s", qPrintable(mParser->errorMessage()));
    auto applier
        = std::make_unique<Applier>(*mParser, mConfig.get(), !interactive, reset, mProbe.get());
    applier->apply();
    return applier;
}

void TestArgumentApplier::target_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("application");

    QTest::newRow("existing file") << "prog"
                                   << "file"
                                   << "/host/work/prog";
    QTest::newRow("directory searched on PATH") << "tool"
                                                << "dir"
                                                << "PATH/tool";
    QTest::newRow("missing searched on PATH") << "tool"
                                              << ""
                                              << "PATH/tool";
    QTest::newRow("found nowhere stays as typed") << "nothere"
                                                  << ""
                                                  << "nothere";
    QTest::newRow("profile is not a program") << "run.lum"
                                              << "file"
                                              << "before";
}

void TestArgumentApplier::target()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, application);

    const QString pathDir = mDir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(pathDir));
    QFile tool(pathDir + QStringLiteral("/tool"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    tool.close();
    mHost->pathDirectories = QStringList {pathDir};
    RemoteFileInfo info;
    info.fileName = target;
    info.exists = !kind.isEmpty();
    info.isDir = kind == QLatin1String("dir");
    info.isFile = kind == QLatin1String("file");
    info.absoluteFilePath = QStringLiteral("/host/work/") + target;
    mHost->files.insert(target, info);
    mConfig->application = QStringLiteral("before");

    apply({target});
    QCOMPARE(mConfig->application, QString(application).replace(QLatin1String("PATH"), pathDir));
}

void TestArgumentApplier::targetArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("arguments");

    QTest::newRow("kept without target") << QStringList() << false << "before";
    QTest::newRow("cleared without target on reset") << QStringList() << true << QString();
    QTest::newRow("target without arguments") << QStringList {"./p"} << false << QString();
    QTest::newRow("quoted so they read back")
        << QStringList {"./p", "a b", "", "$X;y", "it's"} << false << "'a b' '' '$X;y' \"it's\"";
}

void TestArgumentApplier::targetArguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, reset);
    QFETCH(QString, arguments);

    mConfig->setArguments(QStringLiteral("before"));
    apply(args, true, reset);
    QCOMPARE(mConfig->arguments, arguments);
}

void TestArgumentApplier::mpiArguments_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QStringList>("mpiArgs");

    QTest::newRow("option then environment")
        << QByteArray("-x A") << QStringList {"--mpiargs", "-v"} << false
        << QStringList {"-v", "-x", "A"};
    QTest::newRow("environment alone")
        << QByteArray("-x 'B C'") << QStringList() << false << QStringList {"-x", "B C"};
    QTest::newRow("nothing keeps configured")
        << QByteArray() << QStringList() << false << QStringList {"--old"};
    QTest::newRow("nothing clears on reset")
        << QByteArray() << QStringList() << true << QStringList();
}

void TestArgumentApplier::mpiArguments()
{
    QFETCH(QByteArray, environment);
    QFETCH(QStringList, args);
    QFETCH(bool, reset);
    QFETCH(QStringList, mpiArgs);

    Env env;
    env.set("STRIX_MPIRUN_ARGUMENTS", environment);
    mConfig->setMpiArguments({QStringLiteral("--old")}, LaunchConfig::Normal);
    apply(args, true, reset);
    QCOMPARE(mConfig->getMpiArguments(LaunchConfig::Normal), mpiArgs);
}

void TestArgumentApplier::mpiDecision_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("probe"); // -1 not probed, 0 ordinary program, 1 MPI program
    QTest::addColumn<bool>("noAutodetect");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no-mpi wins over an MPI program")
        << QStringList {"--no-mpi", "./p"} << 1 << false << true << false;
    QTest::newRow("process count enables")
        << QStringList {"--processes", "4", "./p"} << 0 << false << false << true;
    QTest::newRow("mpi option enables")
        << QStringList {"--mpi", "./p"} << 0 << false << false << true;
    QTest::newRow("probed MPI program enables")
        << QStringList {"./p"} << 1 << false << false << true;
    QTest::newRow("probed ordinary program disables")
        << QStringList {"./p"} << 0 << false << true << false;
    QTest::newRow("autodetection off disables")
        << QStringList {"./p"} << 1 << true << true << false;
    QTest::newRow("not probed keeps configured on")
        << QStringList {"./p"} << -1 << false << true << true;
    QTest::newRow("not probed keeps configured off")
        << QStringList {"./p"} << -1 << false << false << false;
}

void TestArgumentApplier::mpiDecision()
{
    QFETCH(QStringList, args);
    QFETCH(int, probe);
    QFETCH(bool, noAutodetect);
    QFETCH(bool, configured);
    QFETCH(bool, enabled);

    Env env;
    env.set("STRIX_NO_MPI_AUTODETECT", noAutodetect ? QByteArray("1") : QByteArray());
    mHost->program.isValid = probe >= 0;
    mHost->program.isMpi = probe == 1;
    mConfig->setMPIEnabled(configured);
    apply(args);
    QCOMPARE(mConfig->isMPIEnabled(), enabled);
}

void TestArgumentApplier::openMP_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("threads");

    QTest::newRow("from the environment") << QByteArray("8") << QStringList() << 8;
    QTest::newRow("option wins") << QByteArray("8") << QStringList {"--openmp-threads", "2"} << 2;
    QTest::newRow("unset keeps configured") << QByteArray() << QStringList() << 3;
    // A typing slip in the environment is not zero threads.
    QTest::newRow("not a number keeps configured") << QByteArray("eight") << QStringList() << 3;
    QTest::newRow("empty keeps configured") << QByteArray("") << QStringList() << 3;
}

void TestArgumentApplier::openMP()
{
    QFETCH(QByteArray, environment);
    QFETCH(QStringList, args);
    QFETCH(int, threads);

    Env env;
    env.set("OMP_NUM_THREADS", environment);
    mConfig->setNumOpenMPThreads(3);
    apply(args);
    QCOMPARE(mConfig->getNumOpenMPThreads(), threads);
}

void TestArgumentApplier::counts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("specifyNodes");
    QTest::addColumn<int>("perNode");
    QTest::addColumn<bool>("specifyPerNode");
    QTest::addColumn<int>("mpcTasks");

    // The store starts with 5 processes, 6 nodes (specified), 7 per node (specified), 0 tasks.
    QTest::newRow("nothing given") << QStringList() << false << 5 << 6 << true << 7 << true << 0;
    QTest::newRow("nothing given, reset")
        << QStringList() << true << 1 << 6 << false << 7 << false << 0;
    QTest::newRow("all given") << QStringList {"-n", "8", "--nodes", "2", "--procs-per-node", "4"}
                               << false << 8 << 2 << true << 4 << true << 0;
    QTest::newRow("mpc") << QStringList {"--mpc-task-nb", "8", "--mpc-process-nb", "2"} << false
                         << 2 << 6 << true << 7 << true << 8;
}

void TestArgumentApplier::counts()
{
    QFETCH(QStringList, args);
    QFETCH(bool, reset);
    QFETCH(int, processes);
    QFETCH(int, nodes);
    QFETCH(bool, specifyNodes);
    QFETCH(int, perNode);
    QFETCH(bool, specifyPerNode);
    QFETCH(int, mpcTasks);

    mConfig->setMPIEnabled(true);
    mConfig->setNumProcesses(5);
    mConfig->setNumNodes(6);
    mConfig->setSpecifyNumNodes(true);
    mConfig->setProcsPerNode(7);
    mConfig->setSpecifyProcsPerNode(true);
    mConfig->setNumMpcTasks(0);
    apply(args, true, reset);
    QCOMPARE(mConfig->getNumProcesses(), processes);
    QCOMPARE(mConfig->getNumNodes(), nodes);
    QCOMPARE(mConfig->specifyNumNodes, specifyNodes);
    QCOMPARE(mConfig->procsPerNode, perNode);
    QCOMPARE(mConfig->specifyProcsPerNode, specifyPerNode);
    QCOMPARE(mConfig->getNumMpcTasks(), mpcTasks);
}

void TestArgumentApplier::inputAndDirectory_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("inputEnabled");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("directory");

    QTest::newRow("kept") << QStringList() << false << true << "old.in"
                          << "/old";
    QTest::newRow("cleared on reset") << QStringList() << true << false << "old.in" << QString();
    QTest::newRow("given") << QStringList {"--input", "new.in", "--cwd", "/new"} << false << true
                           << "new.in"
                           << "/new";
}

void TestArgumentApplier::inputAndDirectory()
{
    QFETCH(QStringList, args);
    QFETCH(bool, reset);
    QFETCH(bool, inputEnabled);
    QFETCH(QString, input);
    QFETCH(QString, directory);

    mConfig->setInputFileEnabled(true);
    mConfig->setInputFile(QStringLiteral("old.in"));
    mConfig->setWorkingDirectory(QStringLiteral("/old"));
    apply(args, true, reset);
    QCOMPARE(mConfig->inputFileEnabled, inputEnabled);
    QCOMPARE(mConfig->inputFile, input);
    QCOMPARE(mConfig->getWorkingDirectory(), directory);
}

void TestArgumentApplier::stopLocation_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("location");

    QTest::newRow("main") << QStringList {"--start-at-main"} << int(StopAtMain);
    QTest::newRow("never kept from the store") << QStringList() << int(StopAtMpiInit);
}

void TestArgumentApplier::stopLocation()
{
    QFETCH(QStringList, args);
    QFETCH(int, location);

    mConfig->setStopLocation(StopAtMain);
    apply(args);
    QCOMPARE(int(mConfig->getStopLocation()), location);
}

void TestArgumentApplier::briskLaunch()
{
    Env env;
    env.set("STRIX_MPIRUN_ARGUMENTS", QByteArray("-x A"));
    env.set("OMP_NUM_THREADS", QByteArray());
    mHost->launchCode = BriskLaunchDetectionResult::BriskLaunchDetected;
    mConfig->setInputFileEnabled(true);
    mConfig->setWorkingDirectory(QStringLiteral("/old"));
    mConfig->setSelectedPlugins({QStringLiteral("p")});
    mConfig->setQueueUsed(true);
    mConfig->setRunOnce(true);

    const auto applier = apply({"--start", "mpirun", "-n", "2", "./prog"});
    QVERIFY(mParser->isBriskLaunchMode());
    QVERIFY(mConfig->briskLaunchMode);
    QCOMPARE(mConfig->getMpiRun(LaunchConfig::FromBriskLaunch), QStringLiteral("mpirun"));
    QCOMPARE(mConfig->getMpiArguments(LaunchConfig::FromBriskLaunch),
             QStringList({"-n", "2", "./prog"}));
    QVERIFY(mConfig->isMPIEnabled());
    QCOMPARE(mConfig->getMPIName(), QStringLiteral("auto"));
    QCOMPARE(mConfig->getNumNodes(), 1);
    QVERIFY(!mConfig->inputFileEnabled);
    QCOMPARE(mConfig->getWorkingDirectory(), QString());
    QVERIFY(!mConfig->isOpenMPEnabled());
    QCOMPARE(mConfig->getSelectedPlugins(), QStringList());
    QVERIFY(!mConfig->queueUsed);
    QVERIFY(mConfig->isRunOnce());
    QCOMPARE(applier->exits, 0);
}

void TestArgumentApplier::queueNeedsCounts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("exitText");

    const QString processes = QStringLiteral(
        "Your queueing configuration requires you to specify the number of processes.\n\n");
    const QString nodes = QStringLiteral(
        "Your queueing configuration requires you to specify the number of nodes.\n");
    QTest::newRow("no process count")
        << QStringList {"--mpi", "--queue", "./p"} << false << processes;
    QTest::newRow("no node count")
        << QStringList {"--mpi", "-n", "1", "--queue", "./p"} << false << nodes;
    QTest::newRow("both given") << QStringList {"--mpi", "-n",      "1",  "--nodes",
                                                "1",     "--queue", "./p"}
                                << false << QString();
    QTest::newRow("interactive runs ask later")
        << QStringList {"--mpi", "--queue", "./p"} << true << QString();
    QTest::newRow("single process")
        << QStringList {"--queue", "--single", "./p"} << false << QString();
}

void TestArgumentApplier::queueNeedsCounts()
{
    QFETCH(QStringList, args);
    QFETCH(bool, interactive);
    QFETCH(QString, exitText);

    mConfig->setQueueUsed(true);
    const auto applier = apply(args, interactive, true);
    QCOMPARE(applier->exitText, exitText);
}

// The implementation the launcher reports when there is none to use.
MPIVersionInfo noMpi()
{
    return MPIVersionInfo(MPIVersionInfo::NO_MPI_NAME, MPIVersionInfo::NO_MPI_NAME,
                          MPIVersionInfo::NO_MPI_DISPLAY_NAME, QString(), QString(), QStringList(),
                          QString(), QString(), QStringList(), QStringList(),
                          MPIVersionInfo::SendToProcesses, false, false, false, false, false, false,
                          false, false, false, false, false, false, false, false, false, false,
                          false, false, false, false, false, QString());
}

void TestArgumentApplier::processesWithoutMpi_data()
{
    QTest::addColumn<QString>("mpiName");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("exitText");
    QTest::addColumn<QString>("failure");

    const QString advice = QStringLiteral(
        "Please see the Getting Started / MPI section in the userguide for configuration advice.");
    const QString undetected = QStringLiteral(
        "You have requested 4 processes, but the MPI implementation could not be detected.\n");
    const QString unconfigured = QStringLiteral(
        "You have requested 4 processes, but no MPI implementation is configured.\n");
    QTest::newRow("batch run, detection failed")
        << "auto" << QStringList {"-n", "4", "./p"} << false << undetected + advice + "\n"
        << QString();
    QTest::newRow("batch run, none configured")
        << "none" << QStringList {"-n", "4", "./p"} << false << unconfigured + advice + "\n"
        << QString();
    QTest::newRow("interactive start reports")
        << "auto" << QStringList {"--start", "-n", "4", "./p"} << true << QString()
        << undetected + advice;
    QTest::newRow("interactive without start asks later")
        << "auto" << QStringList {"-n", "4", "./p"} << true << QString() << QString();
}

void TestArgumentApplier::processesWithoutMpi()
{
    QFETCH(QString, mpiName);
    QFETCH(QStringList, args);
    QFETCH(bool, interactive);
    QFETCH(QString, exitText);
    QFETCH(QString, failure);

    for (int i = 0; i < 4; ++i)
        mHost->answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(noMpi()));
    mConfig->mpiName = mpiName;
    const auto applier = apply(args, interactive);
    QCOMPARE(applier->exitText, exitText);
    QCOMPARE(applier->failureReason(), failure);
}

void TestArgumentApplier::nodesRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("failure");

    QTest::newRow("nodes without the queue")
        << QStringList {"--nodes", "2"} << "--nodes can only be specified with --queue";
    QTest::newRow("nodes with no-queue") << QStringList {"--nodes", "2", "--no-queue"}
                                         << "--nodes can not be specified with --no-queue";
    QTest::newRow("the queue decides") << QStringList {"--nodes", "2", "--queue"} << QString();
    QTest::newRow("no node count") << QStringList() << QString();
}

void TestArgumentApplier::nodesRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, failure);

    const auto applier = apply(args);
    QCOMPARE(applier->failed(), !failure.isEmpty());
    QCOMPARE(applier->failureReason(), failure);
}

void TestArgumentApplier::interactiveOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("once");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<bool>("queue");
    QTest::addColumn<bool>("silent");

    // The store starts with one plug-in "old", the queue on and once on.
    QTest::newRow("nothing given")
        << QStringList() << false << false << QStringList {"old"} << true << false;
    QTest::newRow("nothing given, reset")
        << QStringList() << true << false << QStringList() << false << false;
    QTest::newRow("all given") << QStringList {"--once", "--plugins=a,b", "--no-queue", "-s"}
                               << false << true << QStringList {"a", "b"} << false << true;
    QTest::newRow("reverse connect never queues")
        << QStringList {"--connect"} << false << false << QStringList {"old"} << false << false;
}

void TestArgumentApplier::interactiveOptions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, reset);
    QFETCH(bool, once);
    QFETCH(QStringList, plugins);
    QFETCH(bool, queue);
    QFETCH(bool, silent);

    mConfig->setSelectedPlugins({QStringLiteral("old")});
    mConfig->setQueueUsed(true);
    mConfig->setRunOnce(true);
    mConfig->setIsSilent(true);
    apply(args, true, reset);
    QCOMPARE(mConfig->isRunOnce(), once);
    QCOMPARE(mConfig->getSelectedPlugins(), plugins);
    QCOMPARE(mConfig->queueUsed, queue);
    QCOMPARE(mConfig->silent, silent);
}

void TestArgumentApplier::noTargetAssertion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("acceptable");

    QTest::newRow("interactive") << QStringList() << true << true;
    QTest::newRow("manual") << QStringList {"--manual"} << false << true;
    QTest::newRow("batch without target") << QStringList() << false << false;
}

void TestArgumentApplier::noTargetAssertion()
{
    QFETCH(QStringList, args);
    QFETCH(bool, interactive);
    QFETCH(bool, acceptable);

    const auto applier = apply(args, interactive);
    QCOMPARE(applier->noTargetAssertion(), acceptable);
}

QTEST_GUILESS_MAIN(TestArgumentApplier)
#include "tst_argumentapplier.moc"
