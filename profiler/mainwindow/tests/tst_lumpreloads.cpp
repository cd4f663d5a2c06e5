/*
 * Tests the object that decides, before a program is launched, which libraries are preloaded into
 * it. A scripted host answers its calls through the portal and a scripted controller answers the
 * shared-directory check. In a start, probeApplication() clears what the last one left;
 * prepareToStartSession() then returns true when the caller can go on at once, or false when the
 * outcome comes as a startSession or abortStartSession signal. A start that waits needs its metric
 * definitions and, if a task was queued, that task's result. setPreloads() finally writes the
 * lists into the configuration.
 */
#include "profiler/mainwindow/lumpreloads.h"

#include "common/config/kivconfig.h"
#include "common/launch/backgroundtaskrunner.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portalinfo.h"
#include "common/portal/stringmap.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "profiler/metrics/metricdefinitions.h"
#include "testing/envsetting.h"
#include "testing/localfilesportal.h"

#include <QDataStream>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A controller whose shared-directory check is scripted.
class Owner : public MainGUI
{
public:
    using MainGUI::MainGUI;
    bool checkSharedDirectory(bool showDialog, bool required) override
    {
        // Records the arguments, so a test can tell whether the check was made and how. An empty
        // list means that the owner was not asked.
        checks << QPair<bool, bool>(showDialog, required);
        return sharedDirectoryUsable;
    }
    bool sharedDirectoryUsable = true;
    QList<QPair<bool, bool>> checks;
};

// The portal's host: files from the local file system, the program's probe
// and the host's environment as the test sets them, everything else from
// the script. The current portal while it lives.
class WrapperHost : public LocalFilesPortal
{
public:
    explicit WrapperHost(const QString &installDir)
        : mInstallDir(installDir)
    {
        // The objects are set up before the host becomes the current portal. Whatever is built
        // from here on and looks up the current portal finds this host.
        initObjects();
        Portal::setRemote(this, false);
    }
    // Takes the host off again, so that the current portal does not point to a destroyed object.
    ~WrapperHost() override { Portal::setRemote(nullptr, false); }
    // A path alone: nothing is created there. It comes back as kivDir in the wrapper task's
    // parameters.
    QString kivPath() override { return mInstallDir; }
    ApplicationProperties probeApplicationProperties(const QString &,
                                                     ApplicationProperties::Types) override
    {
        // The program and the requested types are ignored: the test's probe is the answer for any
        // of them. It is read when the call is made, so a change reaches LUMPreloads with its next
        // probeApplication().
        return probe;
    }
    void setVariables(const QVariantMap &variables) { setHostEnvironment(variables); }

    ApplicationProperties probe;

private:
    QString mInstallDir;
};

// The constructor takes its settings by position, many of them plain bools, so a value put one
// place off still compiles. Two of them vary here: whether the launcher can preload, expressed
// through debugStarter, and whether libraries are copied to the nodes, through tarball.
MPIVersionInfo mpiInfo(const QString &name, bool canPreload = true, bool tarball = false)
{
    // A launcher that is debugged itself takes preloads only by its
    // arguments, which this one cannot augment.
    const bool debugStarter = !canPreload;
    return MPIVersionInfo(name, name, name, QStringLiteral("mpiexec.hydra"),
                          QStringLiteral("mpiexec.hydra"), QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          MPIVersionInfo::SendToProcesses, true, false, false, false, debugStarter,
                          true, false, false, false, tarball, false, true, false, false, false,
                          false, false, false, false, false, false, QString());
}

// Sets the architecture by way of the stream operator, so the fields must be written in the order
// and with the types in which SystemInfo reads them; one left out would shift those after it. The
// other fields are empty, false or zero.
SystemInfo systemInfo(SystemInfo::TargetArchitecture architecture)
{
    QByteArray bytes;
    {
        // The inner block ends the writer before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList() << false << false << false << false << false << architecture
            << quint32(0) << QString() << QString();
    }
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

// The host's answer for the three wrapper names: an unset one is null.
StringMap wrapperVariables(const QString &lum, const QString &zorvane = QString(),
                           const QString &strix = QString())
{
    return StringMap {{QStringLiteral("LUM_MPI_WRAPPER"), lum},
                      {QStringLiteral("ZORVANE_MPI_WRAPPER"), zorvane},
                      {QStringLiteral("STRIX_MPI_WRAPPER"), strix}};
}

// Definitions as they cross the portal, with sources (id, preloads).
MetricDefinitions definitionsWithSources(const QList<QPair<QString, QStringList>> &sources)
{
    // The map is keyed by source id, so the sources come out sorted by id and not in the order
    // given. A repeated id would replace the earlier entry.
    QVariantMap map;
    for (const auto &source : sources) {
        map.insert(source.first,
                   QVariantMap {{QStringLiteral("id"), source.first},
                                {QStringLiteral("sharedLibrary"), source.first + ".so"},
                                {QStringLiteral("preload"), source.second}});
    }
    return MetricDefinitions::fromQVariantMap(QVariantMap {{QStringLiteral("sources"), map}});
}

// Collects the texts of critical message boxes that are children of the main window, at any depth.
// Boxes with another icon are passed over, so an empty list means no critical box, not no box at
// all.
QStringList criticalTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Critical)
            texts << box->text();
    }
    return texts;
}

// Opening for writing creates the file, empty. It fails when the parent directory does not exist,
// so callers wrap it in QVERIFY.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The process-wide command line while it lives: with or without a user.
class CommandLine : public InteractiveToolArgParser
{
public:
    explicit CommandLine(bool interactive)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
        , mInteractive(interactive)
    {
        // Installs itself as the command line and sets the exit code to 0, so that a 1 read later
        // was set while this object lived.
        ArgParser::commandLine = this;
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    ~CommandLine() override
    {
        // Undoes both, so that neither a dangling pointer nor the exit code of an abandoned start
        // reaches the next row.
        ArgParser::commandLine = nullptr;
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    // The answer comes from the constructor argument, not from parsed arguments.
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// Bare names, as both libraries are expected in the preload list. The MPI wrapper, in contrast, is
// listed with its full path unless it is copied to the nodes.
const QString kSampler = QStringLiteral("liblum-sampler.so");
const QString kRocm = QStringLiteral("liblum-rocprofiler-configure.so");

} // namespace

// What the profiler's preloads object decides before a session starts and
// puts into the launch.
class TestLUMPreloads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void briskLaunchProbesNothing();
    void withoutMpiTheStartGoesOnAtOnce();
    void startsAtOnceWithoutAWrapperTask_data();
    void startsAtOnceWithoutAWrapperTask();
    void withoutATaskTheStartWaitsForItsDefinitions_data();
    void withoutATaskTheStartWaitsForItsDefinitions();
    void missingUserWrapperNamesTheLocalVariable_data();
    void missingUserWrapperNamesTheLocalVariable();
    void wrapperTaskParameters_data();
    void wrapperTaskParameters();
    void startGivenUpBeforeTheTask_data();
    void startGivenUpBeforeTheTask();
    void abandonedStartEndsARunWithoutAUser_data();
    void abandonedStartEndsARunWithoutAUser();
    void wrapperTaskResults_data();
    void wrapperTaskResults();
    void startIsEmittedOncePerPair_data();
    void startIsEmittedOncePerPair();
    void aNewerTaskSupersedesTheOlder();
    void metricSourcePreloadsInIdOrder();
    void launchPreloads_data();
    void launchPreloads();
    void wrapperPreloads_data();
    void wrapperPreloads();

private:
    // A configuration with the MPI settings applying for the implementation.
    void configureMpi(const MPIVersionInfo &info);
    // Prepares a start that needs the wrapper task; its id on the runner.
    int startWrapperTask(LUMPreloads &preloads);
    QVariantMap lastTaskParameters(int *id = nullptr) const;
    void finishTask(int id, const QVariant &result, bool success);

    // Declared in the order in which init() builds them, since later ones rely on earlier ones.
    // cleanup() resets them in reverse.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<WrapperHost> mHost;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<BackgroundTaskManager> mTasks;
    std::unique_ptr<Owner> mOwner;
};

void TestLUMPreloads::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // Made up front, because the host's scripted answer names this directory and creates nothing.
    QVERIFY(QDir().mkpath(mDir->filePath(QStringLiteral("shared/.zorvane"))));
    mHost = std::make_unique<WrapperHost>(mDir->filePath(QStringLiteral("install")));
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    // Built while the host is the current portal, so tasks go to its runner.
    mTasks = std::make_unique<BackgroundTaskManager>(600000, 600000);
    mOwner = std::make_unique<Owner>(*MainWindow::getWindow(), nullptr);
}

void TestLUMPreloads::cleanup()
{
    // Also deletes a LUMPreloads that a test made with new, as the owner is its parent. Those made
    // as locals have already been destroyed and have left the parent's list.
    mOwner.reset();
    mTasks.reset();
    mConfig.reset();
    mHost.reset();
    mDir.reset();
    MainWindow::destroyWindow();
}

// Names the implementation, scripts the host's answer and checks that the configuration returns it
// before MPI is switched on. A failed QCOMPARE leaves just this helper: the test itself goes on,
// with MPI not enabled by it.
void TestLUMPreloads::configureMpi(const MPIVersionInfo &info)
{
    mConfig->setMPIName(info.getName());
    mHost->answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(info));
    QCOMPARE(mConfig->getMPIVersionInfo(), info);
    mConfig->setMPIEnabled(true);
    // Overwrites the shared directory, so a test that wants another one has to set it after this
    // call.
    mConfig->sharedDirectory = mDir->filePath(QStringLiteral("shared"));
}

// Sets up a start in which the host names no user wrapper, so that the wrapper has to come from a
// task, and lets the runner take that task. Returns the id under which the test later reports a
// result, or -1 when the start went on at once or did not hand over exactly one task.
int TestLUMPreloads::startWrapperTask(LUMPreloads &preloads)
{
    mHost->answer(QStringLiteral("getEnvironmentVariables"),
                  QVariant::fromValue(wrapperVariables(QString())));
    mHost->answer(QStringLiteral("ensureSharedDirectorySubdir"),
                  mDir->filePath(QStringLiteral("shared/.zorvane")));
    mHost->answer(QStringLiteral("doThreadTask"), true);
    // Counted as a difference, because a test may prepare more than one start on the same host.
    const int before = mHost->callCount(QStringLiteral("doThreadTask"));
    if (preloads.prepareToStartSession(false))
        return -1;
    if (mHost->callCount(QStringLiteral("doThreadTask")) != before + 1)
        return -1;
    int id = -1;
    lastTaskParameters(&id);
    return id;
}

QVariantMap TestLUMPreloads::lastTaskParameters(int *id) const
{
    // Held in a named list so that both iterators belong to the same one. The walk goes backwards,
    // so the newest task is the one found.
    const QList<FakePortal::Call> calls = mHost->calls();
    for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
        if (it->method != QLatin1String("doThreadTask") || it->arguments.size() != 3)
            continue;
        // Written before the task's name is checked, so the id is set even when another kind of
        // task was the last. With no task at all it stays as it was, so callers set it to -1
        // first.
        if (id)
            *id = it->arguments.at(0).toInt();
        if (it->arguments.at(1).toString() != QLatin1String("MPIWrapperTask"))
            return QVariantMap();
        return it->arguments.at(2).toMap();
    }
    return QVariantMap();
}

// Plays the runner's part: the signal comes from the remote runner's object with the id the task
// was queued under, so an old id acts as a late or cancelled task. The signature and the argument
// list must agree in number and order. The tests read the outcome right after this call, without
// running the event loop.
void TestLUMPreloads::finishTask(int id, const QVariant &result, bool success)
{
    mHost->emitSignal(mTasks->remoteRunner()->objectId(),
                      QStringLiteral("threadTaskFinished(int,QVariant,bool)"),
                      {id, result, success});
}

void TestLUMPreloads::briskLaunchProbesNothing()
{
    mHost->probe.isValid = true;
    mHost->probe.isStaticLumWrapper = true;
    mHost->probe.isStaticLinkedIsValid = true;
    mHost->probe.isStaticLinked = true;
    mConfig->briskLaunchMode = true;
    LUMPreloads preloads(mOwner.get());
    preloads.probeApplication();
    // Starts as true, to show that the call itself writes false. In brisk mode the answer is "not
    // known", although the probe above holds valid data.
    bool known = true;
    QVERIFY(!preloads.isTargetStaticLinked(&known));
    QVERIFY(!known);
    known = true;
    QVERIFY(!preloads.hasTargetDynamicLinkedWrapper(&known));
    QVERIFY(!known);
    QVERIFY(!preloads.hasTargetStaticLinkedSampler());
    QVERIFY(!preloads.hasTargetStaticLinkedWrapper());
    QVERIFY(preloads.metricSourcePreloads().isEmpty());

    // The same probe with brisk mode off gives true, so the answers above came from the mode and
    // not from the data.
    mConfig->briskLaunchMode = false;
    preloads.probeApplication();
    QVERIFY(preloads.isTargetStaticLinked(&known));
    QVERIFY(known);
    QVERIFY(preloads.hasTargetStaticLinkedWrapper());
}

void TestLUMPreloads::withoutMpiTheStartGoesOnAtOnce()
{
    mConfig->mpiEnabled = false;
    // Made with new and not deleted here: the owner is its parent and deletes it in cleanup().
    auto *preloads = new LUMPreloads(mOwner.get());
    QCOMPARE(preloads->parent(), mOwner.get());
    QSignalSpy started(preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(preloads, &LUMPreloads::abortStartSession);
    preloads->defaultMetricDefinitionsLoaded(MetricDefinitions());
    // True tells the caller to go on by itself, so no signal may come as well, or the session
    // would be started twice.
    QVERIFY(preloads->prepareToStartSession(true));
    // Further definitions start nothing: the owner started already.
    preloads->defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(started.size(), 0);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(mHost->callCount(QStringLiteral("getEnvironmentVariables")), 0);
}

void TestLUMPreloads::startsAtOnceWithoutAWrapperTask_data()
{
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("canPreload");
    QTest::addColumn<bool>("dynamicWrapper");
    QTest::addColumn<bool>("staticWrapper");
    // Null: the host is not asked.
    QTest::addColumn<QVariant>("variables");
    QTest::addColumn<bool>("userWrapper");

    const QVariant notAsked;
    QTest::newRow("MPI settings do not apply")
        << false << true << false << false << notAsked << false;
    // With a wrapper already in the program, or an MPI that cannot preload, there is no library to
    // look for, so the environment is not read.
    QTest::newRow("wrapper linked statically")
        << true << true << false << true << notAsked << false;
    QTest::newRow("wrapper linked dynamically")
        << true << true << true << false << notAsked << false;
    QTest::newRow("MPI cannot preload") << true << false << false << false << notAsked << false;
    // The value 0 turns the wrapper off: the host is asked, but neither a library nor a task comes
    // of it.
    QTest::newRow("LUM_MPI_WRAPPER is 0")
        << true << true << false << false
        << QVariant::fromValue(wrapperVariables(QStringLiteral("0"))) << false;
    // Empty is not the same as null. LUM_MPI_WRAPPER comes first and is set, so its empty value
    // decides, and the path in the second name has no effect.
    QTest::newRow("set but empty")
        << true << true << false << false
        << QVariant::fromValue(wrapperVariables(QString(""), QStringLiteral("/ignored"))) << false;
    // The library lies in the temporary directory, which init() makes for each row after this
    // function has run. The test therefore fills in the variables itself when userWrapper is set.
    QTest::newRow("user wrapper, Strix form")
        << true << true << false << false << QVariant() << true;
}

void TestLUMPreloads::startsAtOnceWithoutAWrapperTask()
{
    QFETCH(bool, mpi);
    QFETCH(bool, canPreload);
    QFETCH(bool, dynamicWrapper);
    QFETCH(bool, staticWrapper);
    QFETCH(QVariant, variables);
    QFETCH(bool, userWrapper);

    configureMpi(mpiInfo(QStringLiteral("mpich"), canPreload));
    // configureMpi() has switched MPI on; the row's own value replaces that.
    mConfig->setMPIEnabled(mpi);
    mHost->probe.isValid = true;
    mHost->probe.isStaticLumWrapper = staticWrapper;
    mHost->probe.isDynamicLumValid = true;
    mHost->probe.isDynamicLumWrapper = dynamicWrapper;
    const QString library = mDir->filePath(QStringLiteral("libmywrapper.so"));
    QVERIFY(touch(library));
    // The path sits in the third name and the first two are null, so the lookup has to go past
    // names that are not set.
    if (userWrapper)
        variables = QVariant::fromValue(wrapperVariables(QString(), QString(), library));
    if (variables.isValid())
        mHost->answer(QStringLiteral("getEnvironmentVariables"), variables);

    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    preloads.probeApplication();
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    // The debugger's order: this start's definitions are in already.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    // No task is needed and the definitions are in, so the answer is true, and the spies below
    // stay empty because the caller starts the session.
    QVERIFY(preloads.prepareToStartSession(false));
    QCOMPARE(started.size(), 0);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(mHost->callCount(QStringLiteral("doThreadTask")), 0);
    QCOMPARE(mTasks->numTasks(), 0);
    // The shared directory is needed for a wrapper that a task provides, so it is not checked
    // here.
    QVERIFY(mOwner->checks.isEmpty());
    QVERIFY(criticalTexts().isEmpty());
    // Evaluated after the user wrapper row has filled in its variables, so that row expects one
    // question to the host too.
    QCOMPARE(mHost->callCount(QStringLiteral("getEnvironmentVariables")),
             variables.isValid() ? 1 : 0);
    QCOMPARE(preloads.getMpiWrapperLibs(), userWrapper ? QStringList {library} : QStringList());
    // The user's own file is never deleted.
    QVERIFY(mOwner->filesToDelete().isEmpty());
}

void TestLUMPreloads::withoutATaskTheStartWaitsForItsDefinitions_data()
{
    // The same rows serve both tests, which differ in when the definitions arrive: before the
    // start is prepared there, after it here.
    startsAtOnceWithoutAWrapperTask_data();
}

void TestLUMPreloads::withoutATaskTheStartWaitsForItsDefinitions()
{
    QFETCH(bool, mpi);
    QFETCH(bool, canPreload);
    QFETCH(bool, dynamicWrapper);
    QFETCH(bool, staticWrapper);
    QFETCH(QVariant, variables);
    QFETCH(bool, userWrapper);
    EnvSetting rocm("STRIX_SAMPLER_DISABLE_GPU_PROFILING", "1");

    configureMpi(mpiInfo(QStringLiteral("mpich"), canPreload));
    mConfig->setMPIEnabled(mpi);
    mHost->probe.isValid = true;
    mHost->probe.isStaticLumWrapper = staticWrapper;
    mHost->probe.isDynamicLumValid = true;
    mHost->probe.isDynamicLumWrapper = dynamicWrapper;
    const QString library = mDir->filePath(QStringLiteral("libmywrapper.so"));
    QVERIFY(touch(library));
    if (userWrapper)
        variables = QVariant::fromValue(wrapperVariables(QString(), QString(), library));
    if (variables.isValid())
        mHost->answer(QStringLiteral("getEnvironmentVariables"), variables);

    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    // Definitions of an earlier start do not count for this one.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    preloads.probeApplication();
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    // False although no task was queued: the start is held back for its definitions alone. The
    // earlier ones were dropped by probeApplication().
    QVERIFY(!preloads.prepareToStartSession(true));
    QCOMPARE(started.size(), 0);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(mHost->callCount(QStringLiteral("doThreadTask")), 0);

    // Completes the start from inside this call. The signal carries the true that was given to
    // prepareToStartSession().
    preloads.defaultMetricDefinitionsLoaded(
        definitionsWithSources({{QStringLiteral("s"), {QStringLiteral("libsrc.so")}}}));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toBool(), true);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(mTasks->numTasks(), 0);
    QVERIFY(criticalTexts().isEmpty());
    // Further definitions start nothing more.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(started.size(), 1);

    // The session's launch gets this start's metric sources.
    mHost->answer(QStringLiteral("getSystemInfo"),
                  QVariant::fromValue(systemInfo(SystemInfo::X86_64)));
    // Neither the sampler nor the wrapper is asked for, which leaves the source's libsrc.so, in
    // the user wrapper row as well. An MPI that cannot preload gets an empty list.
    preloads.setPreloads(false, false);
    QCOMPARE(mConfig->preloads,
             canPreload ? QStringList {QStringLiteral("libsrc.so")} : QStringList());
}

void TestLUMPreloads::missingUserWrapperNamesTheLocalVariable_data()
{
    QTest::addColumn<QByteArray>("localName");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("directory"); // the value names a directory, not a file
    // localName is the variable set in this process and named is the one the message must give.
    // With none set here the message falls back to STRIX_MPI_WRAPPER.
    QTest::newRow("none set here") << QByteArray() << "STRIX_MPI_WRAPPER" << false;
    QTest::newRow("KIV form here") << QByteArray("KIV_MPI_WRAPPER") << "KIV_MPI_WRAPPER" << false;
    QTest::newRow("Zorvane form here")
        << QByteArray("ZORVANE_MPI_WRAPPER") << "ZORVANE_MPI_WRAPPER" << false;
    QTest::newRow("Strix form here")
        << QByteArray("STRIX_MPI_WRAPPER") << "STRIX_MPI_WRAPPER" << false;
    QTest::newRow("a directory") << QByteArray() << "STRIX_MPI_WRAPPER" << true;
}

void TestLUMPreloads::missingUserWrapperNamesTheLocalVariable()
{
    QFETCH(QByteArray, localName);
    QFETCH(QString, named);
    QFETCH(bool, directory);
    // All four names are set or cleared, so that the environment the test is started from cannot
    // decide the result. The value "/here" must not show up in the message, because the path comes
    // from the host and just the variable's name from here.
    EnvSetting kiv("KIV_MPI_WRAPPER", localName == "KIV_MPI_WRAPPER" ? "/here" : QByteArray());
    EnvSetting lum("LUM_MPI_WRAPPER", QByteArray());
    EnvSetting zorvane("ZORVANE_MPI_WRAPPER",
                       localName == "ZORVANE_MPI_WRAPPER" ? "/here" : QByteArray());
    EnvSetting strix("STRIX_MPI_WRAPPER",
                     localName == "STRIX_MPI_WRAPPER" ? "/here" : QByteArray());
    configureMpi(mpiInfo(QStringLiteral("mpich")));
    // Both cases give the same message: "shared" exists, as init() makes it, but a directory does
    // not count as a library, and nowhere/libw.so does not exist at all.
    const QString missing = mDir->filePath(directory ? QStringLiteral("shared")
                                                     : QStringLiteral("nowhere/libw.so"));
    // The host's value comes from its Zorvane form, the first present.
    mHost->answer(
        QStringLiteral("getEnvironmentVariables"),
        QVariant::fromValue(wrapperVariables(QString(), missing, QStringLiteral("/other"))));
    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    QVERIFY(!preloads.prepareToStartSession(true));
    QCOMPARE(aborted.size(), 1);
    // Traced for the row "KIV form here": the host gives the path through ZORVANE_MPI_WRAPPER,
    // this process has KIV_MPI_WRAPPER set, so the message names the path ending in
    // nowhere/libw.so together with KIV_MPI_WRAPPER.
    QCOMPARE(criticalTexts(),
             QStringList {QStringLiteral("User-compiled MPI wrapper '%1' does not exist (set by "
                                         "the environment variable %2).\nUse the "
                                         "'lum/wrapper/build_wrapper' script to create a MPI "
                                         "wrapper for your system.")
                              .arg(missing, named)});
    QVERIFY(preloads.getMpiWrapperLibs().isEmpty());
    QCOMPARE(mTasks->numTasks(), 0);
}

void TestLUMPreloads::wrapperTaskParameters_data()
{
    QTest::addColumn<QString>("mpiName");
    QTest::addColumn<bool>("craySlurm");
    QTest::addColumn<QByteArray>("localKiv");
    QTest::addColumn<bool>("cray");
    QTest::newRow("no variable") << "mpich" << false << QByteArray() << false;
    // Only the three names are asked of the host: this one is not.
    QTest::newRow("KIV_MPI_WRAPPER alone")
        << "mpich" << false << QByteArray("/mine/libw.so") << false;
    // Either sign is enough for Cray: the MPI's name while craySlurm is false, or, in the next
    // row, the workload manager with a name that says nothing of Cray.
    QTest::newRow("Cray MPI by name") << "CRAY-mpich" << false << QByteArray() << true;
    QTest::newRow("Cray's Slurm") << "openmpi" << true << QByteArray() << true;
}

void TestLUMPreloads::wrapperTaskParameters()
{
    QFETCH(QString, mpiName);
    QFETCH(bool, craySlurm);
    QFETCH(QByteArray, localKiv);
    QFETCH(bool, cray);
    EnvSetting kiv("KIV_MPI_WRAPPER", localKiv);
    configureMpi(mpiInfo(mpiName));
    // Replaces the directory set by configureMpi() with one that holds a variable, to show that it
    // is passed on unexpanded.
    mConfig->sharedDirectory = QStringLiteral("$HOME/shared");
    mHost->answer(QStringLiteral("isCrayWorkloadManagerSlurm"), craySlurm);
    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    QCOMPARE(preloads.isCrayMPI(), cray);
    // Scripted a second time, since isCrayMPI() was called on its own above and the start has to
    // find the answer as well.
    mHost->answer(QStringLiteral("isCrayWorkloadManagerSlurm"), craySlurm);
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    const int id = startWrapperTask(preloads);
    QVERIFY(id >= 0);
    QCOMPARE(started.size(), 0);
    QCOMPARE(aborted.size(), 0);
    // The task is registered under its own kind and is still running, which is why neither signal
    // has come yet.
    QCOMPARE(mTasks->numTasks(BackgroundTaskManager::MpiWrapper), 1);
    // The shared directory must be there for the wrapper.
    QCOMPARE(mOwner->checks, (QList<QPair<bool, bool>> {{false, true}}));

    QVariantList asked;
    QVariantList made;
    // Keeps the arguments of the last call of each kind. A call that was not made leaves its list
    // empty and fails the comparison.
    for (const FakePortal::Call &call : mHost->calls()) {
        if (call.method == QLatin1String("getEnvironmentVariables"))
            asked = call.arguments;
        if (call.method == QLatin1String("ensureSharedDirectorySubdir"))
            made = call.arguments;
    }
    QCOMPARE(asked,
             (QVariantList {
                 QStringList {"LUM_MPI_WRAPPER", "ZORVANE_MPI_WRAPPER", "STRIX_MPI_WRAPPER"}}));
    // The setting as stored: the host expands it.
    QCOMPARE(made, (QVariantList {QStringLiteral("$HOME/shared"), QStringLiteral(".zorvane")}));
    // wrapperDir is the host's answer, not the stored setting: the setting is $HOME/shared, the
    // answer is shared/.zorvane in the temporary directory. kivDir is the host's kivPath(), and
    // the executable is the one given in mpiInfo().
    const QVariantMap expected {
        {QStringLiteral("wrapperDir"), mDir->filePath(QStringLiteral("shared/.zorvane"))},
        {QStringLiteral("isCray"), cray},
        {QStringLiteral("kivDir"), mDir->filePath(QStringLiteral("install"))},
        {QStringLiteral("mpiExecutable"), QStringLiteral("mpiexec.hydra")},
        {QStringLiteral("mpiName"), mpiName}};
    QCOMPARE(lastTaskParameters(), expected);
    QVERIFY(criticalTexts().isEmpty());
}

void TestLUMPreloads::startGivenUpBeforeTheTask_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The setting /no/such with the subdirectory .zorvane appended. The message builds the path
    // from the setting, since in these rows the host gave none back.
    const QString directory = QStringLiteral(
        "Unable to create shared directory for the MPI wrapper: /no/such/.zorvane");
    // An empty message means that no critical box is expected. The check belongs to the owner,
    // whose scripted version shows nothing.
    QTest::newRow("shared directory unusable") << "check" << QString();
    QTest::newRow("wrapper directory not made") << "empty" << directory;
    QTest::newRow("no answer for the directory") << "refused" << directory;
    QTest::newRow("environment unreadable")
        << "environment"
        << "Unable to read the environment of the host to find the MPI wrapper library.";
    // The runner refuses the task: it ends inside the queuing call.
    QTest::newRow("task not taken") << "handover" << QString();
}

void TestLUMPreloads::startGivenUpBeforeTheTask()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    configureMpi(mpiInfo(QStringLiteral("mpich")));
    mConfig->sharedDirectory = QStringLiteral("/no/such");
    // Each row makes one step go wrong and leaves those before it working, so the abort can be put
    // down to that step.
    mOwner->sharedDirectoryUsable = failure != QLatin1String("check");
    if (failure == QLatin1String("environment"))
        mHost->refuse(QStringLiteral("getEnvironmentVariables"));
    else
        mHost->answer(QStringLiteral("getEnvironmentVariables"),
                      QVariant::fromValue(wrapperVariables(QString())));
    if (failure == QLatin1String("empty"))
        mHost->answer(QStringLiteral("ensureSharedDirectorySubdir"), QString());
    else if (failure == QLatin1String("refused"))
        mHost->refuse(QStringLiteral("ensureSharedDirectorySubdir"));
    else
        mHost->answer(QStringLiteral("ensureSharedDirectorySubdir"), QStringLiteral("/w"));
    // Refused in all rows, but just the "handover" row gets as far as queuing a task; the call
    // count below shows it.
    mHost->answer(QStringLiteral("doThreadTask"), false);

    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    // With the definitions in, nothing but the failed wrapper can keep the start from going on.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QVERIFY(!preloads.prepareToStartSession(true));
    // The abort is emitted before prepareToStartSession() returns. The return value is false, as
    // for a start that waits, so a caller tells the two apart by the signal.
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(started.size(), 0);
    QCOMPARE(criticalTexts(), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(mTasks->numTasks(), 0);
    QCOMPARE(mHost->callCount(QStringLiteral("doThreadTask")),
             failure == QLatin1String("handover") ? 1 : 0);
    // Nothing further comes of it.
    QCoreApplication::processEvents();
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(started.size(), 0);
}

void TestLUMPreloads::abandonedStartEndsARunWithoutAUser_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("interactive");
    // The first four fail inside prepareToStartSession(), the last three when the task's result
    // comes in. With and without a user that makes 14 rows.
    const QStringList failures {"shared directory", "wrapper directory", "environment",
                                "user wrapper", "task failed", "not a map", "library missing"};
    for (const QString &failure : failures) {
        QTest::addRow("%s, without a user", qPrintable(failure)) << failure << false;
        QTest::addRow("%s, with a user", qPrintable(failure)) << failure << true;
    }
}

void TestLUMPreloads::abandonedStartEndsARunWithoutAUser()
{
    QFETCH(QString, failure);
    QFETCH(bool, interactive);
    // Made first so that it outlives the preloads object, which may end the run at any point
    // below. Its destructor puts the exit code back to 0.
    CommandLine commandLine(interactive);
    configureMpi(mpiInfo(QStringLiteral("mpich")));
    mOwner->sharedDirectoryUsable = failure != QLatin1String("shared directory");
    if (failure == QLatin1String("environment"))
        mHost->refuse(QStringLiteral("getEnvironmentVariables"));
    else if (failure == QLatin1String("user wrapper"))
        mHost->answer(QStringLiteral("getEnvironmentVariables"),
                      QVariant::fromValue(wrapperVariables(mDir->filePath("none.so"))));
    else
        mHost->answer(QStringLiteral("getEnvironmentVariables"),
                      QVariant::fromValue(wrapperVariables(QString())));
    mHost->answer(QStringLiteral("ensureSharedDirectorySubdir"),
                  failure == QLatin1String("wrapper directory")
                      ? QString()
                      : mDir->filePath(QStringLiteral("shared/.zorvane")));
    mHost->answer(QStringLiteral("doThreadTask"), true);

    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    preloads.probeApplication();
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    // False alone does not tell whether a task is running, since a start given up returns it too.
    // The spy is read after the call, so an empty one means that the result is still to come.
    const bool queued = !preloads.prepareToStartSession(false) && aborted.isEmpty();
    if (queued) {
        int id = -1;
        lastTaskParameters(&id);
        QVERIFY(id >= 0);
        // The map names a library that no row creates. In "library missing" that absent file is
        // what ends the start; in "task failed" the same map arrives with success false.
        const QVariant result = failure == QLatin1String("not a map")
            ? QVariant(QStringLiteral("libw.so"))
            : QVariant(QVariantMap {{QStringLiteral("wrapperLib"),
                                     mDir->filePath(QStringLiteral("shared/.zorvane/libw.so"))}});
        finishTask(id, result, failure != QLatin1String("task failed"));
    }
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(started.size(), 0);
    QVERIFY(preloads.getMpiWrapperLibs().isEmpty());
    // Without a user nobody can answer the failure, so the run must end with the failing exit code
    // 1. With a user the code stays 0.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);
    if (interactive && failure == QLatin1String("library missing"))
        QCOMPARE(criticalTexts(),
                 QStringList {QStringLiteral("The MPI wrapper library '%1' does not exist.")
                                  .arg(mDir->filePath(QStringLiteral("shared/.zorvane/libw.so")))});
}

void TestLUMPreloads::wrapperTaskResults_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<QStringList>("libraries"); // names in the temporary directory
    QTest::addColumn<bool>("precompiled");
    QTest::addColumn<bool>("starts");

    auto result = [](std::initializer_list<std::pair<const QString, QVariant>> entries) {
        return QVariant(QVariantMap(entries));
    };
    // The test replaces the @ by the temporary directory, which init() makes for each row after
    // this function has run.
    const QString lib = QStringLiteral("@/libw.so");
    const QString mic = QStringLiteral("@/libw-mic.so");
    QTest::newRow("built") << result({{"wrapperLib", lib}, {"usedPrecompiled", false}}) << true
                           << false << QStringList {"libw.so"} << false << true;
    QTest::newRow("copied") << result(
        {{"wrapperLib", lib}, {"usedPrecompiled", true}, {"precompiledName", "w"}})
                            << true << false << QStringList {"libw.so"} << true << true;
    // With preserve set the library is used as in the row above, but it is not put on the list of
    // files to delete.
    QTest::newRow("preserved") << result({{"wrapperLib", lib}, {"usedPrecompiled", true}}) << true
                               << true << QStringList {"libw.so"} << true << true;
    // The second library's flag does not count.
    QTest::newRow("with a second library")
        << result({{"wrapperLib", lib},
                   {"usedPrecompiled", false},
                   {"wrapperLib-mic", mic},
                   {"usedPrecompiled-mic", true}})
        << true << false << QStringList {"libw.so", "libw-mic.so"} << false << true;
    // When the first library is absent, the second one's flag does count, so precompiled is true
    // here.
    QTest::newRow("second library alone")
        << result({{"wrapperLib-mic", mic}, {"usedPrecompiled-mic", true}}) << true << false
        << QStringList {"libw-mic.so"} << true << true;
    // A successful map without a library is not a failure: the start goes on without a wrapper. A
    // result that is no map, as in the last two rows, gives the start up.
    QTest::newRow("empty result") << result({}) << true << false << QStringList() << false << true;
    QTest::newRow("no known key") << result({{"other", lib}}) << true << false << QStringList()
                                  << false << true;
    // The map names a library, but success false outweighs it.
    QTest::newRow("task failed") << result({{"wrapperLib", lib}}) << false << false << QStringList()
                                 << false << false;
    QTest::newRow("not a map") << QVariant(QStringLiteral("libw.so")) << true << false
                               << QStringList() << false << false;
    QTest::newRow("no result at all")
        << QVariant() << true << false << QStringList() << false << false;
}

void TestLUMPreloads::wrapperTaskResults()
{
    QFETCH(QVariant, result);
    QFETCH(bool, success);
    QFETCH(bool, preserve);
    QFETCH(QStringList, libraries);
    QFETCH(bool, precompiled);
    QFETCH(bool, starts);
    EnvSetting preserveWrapper("STRIX_PRESERVE_WRAPPER", preserve ? "1" : QByteArray());
    // Without this the x86_64 host would get the ROCm library in front of the sampler in the list
    // checked at the end.
    EnvSetting rocm("STRIX_SAMPLER_DISABLE_GPU_PROFILING", "1");
    // The paths the task names, in the temporary directory.
    const QString dir = mDir->path();
    // Rewrites the strings of the map: "@/libw.so" becomes the temporary directory followed by
    // /libw.so, while bools and the name "w" stay as they are. A result that is not a map passes
    // through unchanged.
    if (result.type() == QVariant::Map) {
        QVariantMap map = result.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().type() == QVariant::String)
                it.value() = it.value().toString().replace(QLatin1Char('@'), dir);
        }
        result = map;
    }
    // The files have to exist, because a wrapper library that is not there gives the start up.
    // Rows that are expected to fail list none.
    QStringList paths;
    for (const QString &name : qAsConst(libraries)) {
        paths << mDir->filePath(name);
        QVERIFY(touch(paths.last()));
    }

    configureMpi(mpiInfo(QStringLiteral("mpich")));
    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    preloads.probeApplication();
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    const int id = startWrapperTask(preloads);
    QVERIFY(id >= 0);
    preloads.defaultMetricDefinitionsLoaded(
        definitionsWithSources({{QStringLiteral("s"), {QStringLiteral("libsrc.so")}}}));
    // Definitions alone do not start the session while the task is still running.
    QCOMPARE(started.size(), 0);
    finishTask(id, result, success);

    // One of the two signals comes, once, and not both.
    QCOMPARE(started.size(), starts ? 1 : 0);
    QCOMPARE(aborted.size(), starts ? 0 : 1);
    // The false given to prepareToStartSession() inside startWrapperTask() comes back with the
    // signal.
    if (starts)
        QCOMPARE(started.first().first().toBool(), false);
    QCOMPARE(mTasks->numTasks(), 0);
    QCOMPARE(preloads.getMpiWrapperLibs(), paths);
    QCOMPARE(preloads.usedPrecompiledWrapper(), precompiled);
    // The summary names the precompiled wrapper the task copied.
    QCOMPARE(preloads.precompiledWrapperName(),
             precompiled ? result.toMap().value(QStringLiteral("precompiledName")).toString()
                         : QString());
    // A library goes on the list with its versioned names: libw.so, libw.so.1, libw.so.1.0 and
    // libw.so.1.0.0. Two libraries therefore give eight entries, compared in order.
    QStringList deleted;
    if (!preserve) {
        for (const QString &path : qAsConst(paths)) {
            deleted << path << path + ".1" << path + ".1.0" << path + ".1.0.0";
        }
    }
    QCOMPARE(mOwner->filesToDelete(), deleted);
    QVERIFY(criticalTexts().isEmpty());

    // The wrapper comes after the sampler and before the sources' libraries.
    mHost->answer(QStringLiteral("getSystemInfo"),
                  QVariant::fromValue(systemInfo(SystemInfo::X86_64)));
    // Runs for the rows that gave up as well. There paths is empty, and the list is the sampler
    // followed by libsrc.so.
    preloads.setPreloads(true, true);
    QCOMPARE(mConfig->preloads, QStringList {kSampler} + paths + QStringList {"libsrc.so"});
    QVERIFY(mConfig->extraLibs.isEmpty());
}

void TestLUMPreloads::startIsEmittedOncePerPair_data()
{
    QTest::addColumn<bool>("definitionsFirst");
    QTest::newRow("definitions, then the wrapper") << true;
    QTest::newRow("the wrapper, then definitions") << false;
}

void TestLUMPreloads::startIsEmittedOncePerPair()
{
    QFETCH(bool, definitionsFirst);
    configureMpi(mpiInfo(QStringLiteral("mpich")));
    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    preloads.probeApplication();
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    const int id = startWrapperTask(preloads);
    QVERIFY(id >= 0);
    // A start needs both halves, in either order, and whichever arrives second emits the signal.
    if (definitionsFirst)
        preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    finishTask(id, QVariantMap(), true);
    if (!definitionsFirst) {
        QCOMPARE(started.size(), 0);
        preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    }
    QCOMPARE(started.size(), 1);

    // A late second result, or definitions without a new wrapper, start
    // nothing.
    finishTask(id, QVariantMap(), true);
    // Called directly, past the task manager, so the object itself has to ignore a result that it
    // no longer waits for.
    preloads.mpiWrapperFinished(QVariantMap(), true);
    QCOMPARE(started.size(), 1);
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(started.size(), 1);

    // The next start waits for its own definitions, whatever came before.
    preloads.probeApplication();
    const int next = startWrapperTask(preloads);
    // A higher id shows that a new task was queued, so the result below cannot be taken for one of
    // the first task.
    QVERIFY(next > id);
    finishTask(next, QVariantMap(), true);
    // Still 1: the definitions loaded before this probe were used or dropped, so the wrapper's
    // result is only half of the new pair.
    QCOMPARE(started.size(), 1);
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(started.size(), 2);
}

void TestLUMPreloads::aNewerTaskSupersedesTheOlder()
{
    configureMpi(mpiInfo(QStringLiteral("mpich")));
    const QString older = mDir->filePath(QStringLiteral("libold.so"));
    const QString newer = mDir->filePath(QStringLiteral("libnew.so"));
    // Both files exist, so a missing file cannot be the reason why the older library is left out.
    QVERIFY(touch(older) && touch(newer));
    LUMPreloads preloads(mOwner.get());
    preloads.setTaskManager(mTasks.get());
    QSignalSpy started(&preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(&preloads, &LUMPreloads::abortStartSession);
    preloads.probeApplication();
    const int first = startWrapperTask(preloads);
    preloads.probeApplication();
    // Prepares a second start while the first one's task is still running.
    const int second = startWrapperTask(preloads);
    QVERIFY(first >= 0 && second > first);
    // The older task is cancelled on its runner.
    QVERIFY(mHost->callCount(QStringLiteral("cancelTask")) >= 1);
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());

    // The cancelled task's end neither gives the start up nor starts it.
    finishTask(first, QVariant(), false);
    // Reported first as failed, then as successful with a library that exists: the id decides, not
    // the content.
    finishTask(first, QVariantMap {{QStringLiteral("wrapperLib"), older}}, true);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(started.size(), 0);
    // The definitions are already in, so this result completes the start at once, and the newer
    // library is the one kept.
    finishTask(second, QVariantMap {{QStringLiteral("wrapperLib"), newer}}, true);
    QCOMPARE(started.size(), 1);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(preloads.getMpiWrapperLibs(), QStringList {newer});
}

void TestLUMPreloads::metricSourcePreloadsInIdOrder()
{
    LUMPreloads preloads(mOwner.get());
    preloads.defaultMetricDefinitionsLoaded(definitionsWithSources(
        {{QStringLiteral("zeta"), {QStringLiteral("libz1.so"), QStringLiteral("libz2.so")}},
         {QStringLiteral("alpha"), {QStringLiteral("liba.so")}},
         {QStringLiteral("mid"), {}}}));
    // Ordered by source id, not as listed: alpha, then mid, which has no library, then zeta, whose
    // two libraries keep their own order.
    QCOMPARE(preloads.metricSourcePreloads(), (QStringList {"liba.so", "libz1.so", "libz2.so"}));
    // A probe forgets them with the rest of the last start.
    preloads.probeApplication();
    QVERIFY(preloads.metricSourcePreloads().isEmpty());
    // Definitions read from files carry no sources.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QVERIFY(preloads.metricSourcePreloads().isEmpty());
}

void TestLUMPreloads::launchPreloads_data()
{
    QTest::addColumn<bool>("sampler");
    QTest::addColumn<int>("architecture");
    QTest::addColumn<QByteArray>("disable"); // set here, with its value
    QTest::addColumn<bool>("staticSampler");
    QTest::addColumn<bool>("canPreload");
    QTest::addColumn<bool>("hasSystemInfo");
    QTest::addColumn<bool>("ncclOff"); // on the host
    QTest::addColumn<QStringList>("preloads");
    QTest::addColumn<bool>("nccl");

    const QStringList sources {"libsrc1.so", "libsrc2.so"};
    const int x86 = SystemInfo::X86_64;
    const int arm = SystemInfo::AARCH64;
    // The one row that expects the ROCm library: x86_64, the sampler asked for and not linked in,
    // and no variable against it. It goes before the sampler, and the sources' libraries come
    // last.
    QTest::newRow("x86_64, nothing disabled")
        << true << x86 << QByteArray() << false << true << true << false
        << QStringList {kRocm, kSampler} + sources << true;
    QTest::newRow("other architecture") << true << arm << QByteArray() << false << true << true
                                        << false << QStringList {kSampler} + sources << true;
    // The variable's presence counts, not its value: the test sets it to 0 and the ROCm library is
    // still left out. This row and the next two also use three different prefixes for the name.
    QTest::newRow("GPU profiling off, even as 0")
        << true << x86 << QByteArray("KIV_SAMPLER_DISABLE_GPU_PROFILING") << false << true << true
        << false << QStringList {kSampler} + sources << true;
    QTest::newRow("ROCm off") << true << x86 << QByteArray("LUM_SAMPLER_DISABLE_ROCM_PROFILING")
                              << false << true << true << false << QStringList {kSampler} + sources
                              << true;
    QTest::newRow("ROCm v3 off") << true << x86
                                 << QByteArray("STRIX_SAMPLER_DISABLE_ROCM_V3_PROFILING") << false
                                 << true << true << false << QStringList {kSampler} + sources
                                 << true;
    // A sampler inside the program needs no preload, and the ROCm library is left out with it. The
    // sources' libraries still go in.
    QTest::newRow("sampler linked statically")
        << true << x86 << QByteArray() << true << true << true << false << sources << true;
    QTest::newRow("no sampler asked")
        << false << x86 << QByteArray() << false << true << true << false << sources << true;
    // The preload list is emptied, but the NCCL setting is still turned on, as it does not depend
    // on preloading.
    QTest::newRow("MPI cannot preload")
        << true << x86 << QByteArray() << false << false << true << false << QStringList() << true;
    // This switch is read from the host's environment, unlike the variables of the disable column,
    // which are set in this process. It changes the NCCL setting and leaves the preloads alone.
    QTest::newRow("NCCL profiling off on the host")
        << true << arm << QByteArray() << false << true << true << true
        << QStringList {kSampler} + sources << false;
    // Without system information nothing is put in, not even the sources' libraries, and the NCCL
    // setting stays off.
    QTest::newRow("no system information")
        << true << x86 << QByteArray() << false << true << false << false << QStringList() << false;
}

void TestLUMPreloads::launchPreloads()
{
    QFETCH(bool, sampler);
    QFETCH(int, architecture);
    QFETCH(QByteArray, disable);
    QFETCH(bool, staticSampler);
    QFETCH(bool, canPreload);
    QFETCH(bool, hasSystemInfo);
    QFETCH(bool, ncclOff);
    QFETCH(QStringList, preloads);
    QFETCH(bool, nccl);
    // A row that names no variable clears STRIX_SAMPLER_DISABLE_GPU_PROFILING instead, so that a
    // value from the surrounding environment cannot drop the ROCm library.
    EnvSetting off(disable.isEmpty() ? "STRIX_SAMPLER_DISABLE_GPU_PROFILING" : disable.constData(),
                   disable.isEmpty() ? QByteArray() : QByteArray("0"));

    configureMpi(mpiInfo(QStringLiteral("mpich"), canPreload));
    if (ncclOff)
        mHost->setVariables(
            {{QStringLiteral("STRIX_SAMPLER_DISABLE_NCCL_PROFILING"), QStringLiteral("1")}});
    if (hasSystemInfo)
        mHost->answer(
            QStringLiteral("getSystemInfo"),
            QVariant::fromValue(systemInfo(SystemInfo::TargetArchitecture(architecture))));
    else
        mHost->refuse(QStringLiteral("getSystemInfo"));
    mHost->probe.isValid = true;
    mHost->probe.isStaticLumSampler = staticSampler;
    // Entries as an earlier launch would leave them. setPreloads() has to replace both lists:
    // appending would keep libold.so, and the comparison would fail.
    mConfig->preloads = QStringList {"libold.so"};
    mConfig->extraLibs = QStringList {"/old/libextra.so"};
    // Starts off, so that a true in the check below must come from setPreloads().
    mConfig->ncclPluginEnabled = false;

    LUMPreloads lum(mOwner.get());
    lum.probeApplication();
    lum.defaultMetricDefinitionsLoaded(definitionsWithSources(
        {{QStringLiteral("s"), {QStringLiteral("libsrc1.so"), QStringLiteral("libsrc2.so")}}}));
    // The wrapper is asked for too, but no start was prepared, so there is no wrapper library to
    // add.
    lum.setPreloads(sampler, true);
    QCOMPARE(mConfig->preloads, preloads);
    QVERIFY(mConfig->extraLibs.isEmpty());
    QCOMPARE(mConfig->ncclPluginEnabled, nccl);
}

void TestLUMPreloads::wrapperPreloads_data()
{
    QTest::addColumn<bool>("wrapper");
    QTest::addColumn<bool>("staticWrapper");
    QTest::addColumn<bool>("tarball");
    QTest::addColumn<bool>("extraLib");
    QTest::newRow("by its path") << true << false << false << false;
    // For an MPI that copies libraries to the nodes, the preload entry is the bare name
    // libmine.so, and the full path goes into extraLibs.
    QTest::newRow("copied to the nodes") << true << false << true << true;
    QTest::newRow("not asked") << false << false << false << false;
}

void TestLUMPreloads::wrapperPreloads()
{
    QFETCH(bool, wrapper);
    QFETCH(bool, staticWrapper);
    QFETCH(bool, tarball);
    QFETCH(bool, extraLib);
    EnvSetting rocm("STRIX_SAMPLER_DISABLE_GPU_PROFILING", "1");
    configureMpi(mpiInfo(QStringLiteral("mpich"), true, tarball));
    const QString library = mDir->filePath(QStringLiteral("libmine.so"));
    QVERIFY(touch(library));
    // The user's wrapper is named in the first variable, so the start needs no task.
    mHost->answer(QStringLiteral("getEnvironmentVariables"),
                  QVariant::fromValue(wrapperVariables(library)));
    mHost->answer(QStringLiteral("getSystemInfo"),
                  QVariant::fromValue(systemInfo(SystemInfo::X86_64)));
    mHost->probe.isValid = true;
    mHost->probe.isStaticLumWrapper = staticWrapper;

    LUMPreloads lum(mOwner.get());
    lum.probeApplication();
    lum.defaultMetricDefinitionsLoaded(MetricDefinitions());
    // Has to come before setPreloads(), because this call finds the user's wrapper and keeps its
    // path. It returns true, as the definitions are in and no task is needed.
    QVERIFY(lum.prepareToStartSession(false));
    lum.setPreloads(true, wrapper);
    // The expected order is the sampler, then the wrapper. In the row "not asked" the wrapper is
    // known but left out, because the second argument of setPreloads() is false.
    QStringList preloads {kSampler};
    if (wrapper)
        preloads << (extraLib ? QStringLiteral("libmine.so") : library);
    QCOMPARE(mConfig->preloads, preloads);
    QCOMPARE(mConfig->extraLibs, extraLib ? QStringList {library} : QStringList());
}

// Creates the application object that the main window and the message boxes need. The .moc file
// below is included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLUMPreloads)
#include "tst_lumpreloads.moc"
