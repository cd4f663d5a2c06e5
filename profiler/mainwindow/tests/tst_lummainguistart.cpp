// The profiler window's start of a run: the programs it refuses and why,
// the metric definitions the start waits for, the stops of the job, and the
// profile made from a recorded traffic log.
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "testing/envsetting.h"
#include "testing/localfilesportal.h"
#include "testing/profilerbackendhost.h"
#include "testing/recordedprofilingrun.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The host: the program's probe as the test sets it; files from the local
// file system. The current portal while it lives.
class ProbeHost : public LocalFilesPortal
{
public:
    // The host installs itself as the current portal as soon as it is built, so it must exist
    // before the controller that will ask it for system information or a probe.
    explicit ProbeHost(bool backend)
    {
        initObjects();
        Portal::setRemote(this, false);
        // A host without the back end gives no description of itself.
        if (backend)
            answer(QStringLiteral("getSystemInfo"),
                   QVariant::fromValue(systemInfoWithProfilerBackend()));
        else
            refuse(QStringLiteral("getSystemInfo"));
    }
    // Clears the current portal without restoring an earlier one, so two hosts must not overlap,
    // and nothing may ask for the portal's answers once the host is gone.
    ~ProbeHost() override { Portal::setRemote(nullptr, false); }
    ApplicationProperties probeApplicationProperties(const QString &,
                                                     ApplicationProperties::Types) override
    {
        // Program name and requested types are ignored: whatever the test stored in probe is the
        // answer for any program, so it has to be set before startSession.
        return probe;
    }
    ApplicationProperties probe;
};

// A controller whose shell start is counted and goes no further.
class Logic : public LUMMainGUI
{
public:
    using LUMMainGUI::LUMMainGUI;
    // Stands in the path of the shell start. Calls with required set are turned down uncounted;
    // calls without it add one to shellStarts. Both return false, which ends the start here, so no
    // shell or job is launched.
    bool checkSharedDirectory(bool, bool required) override
    {
        if (!required)
            ++shellStarts;
        return false;
    }
    // Opens the inherited process count to the tests; -1 is the value seen when a start carries no
    // count.
    int pendingCount() const { return mPendingNumProcesses; }
    int shellStarts = 0;
};

// The process-wide command line while it lives.
class CommandLine : public LUMArgParser
{
public:
    // Parses first and publishes itself afterwards, so readers of ArgParser::commandLine find
    // finished arguments. The first argument is the program name, as in a real argv.
    CommandLine(const QStringList &arguments, bool interactive)
        : LUMArgParser(QStringList {QStringLiteral("strix")} + arguments, Platform::Other)
        , mInteractive(interactive)
    {
        parseAll();
        ArgParser::commandLine = this;
        // The exit code belongs to a process-wide group and outlives a test. Resetting it here
        // means that a 1 seen later was set during this test.
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    // Sets the global pointer to null and does not bring back a previous command line, so only one
    // object of this class may live at a time.
    ~CommandLine() override
    {
        ArgParser::commandLine = nullptr;
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// Only the preload ability varies between rows. It goes in negated, as one of a long run of
// positional booleans, so a change to the constructor's parameter order can shift its meaning
// without a compile error.
MPIVersionInfo mpiInfo(bool canPreload)
{
    const QString name = QStringLiteral("intel-mpi");
    return MPIVersionInfo(name, name, name, QStringLiteral("mpiexec.hydra"),
                          QStringLiteral("mpiexec.hydra"), QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          MPIVersionInfo::SendToProcesses, true, false, false, false, !canPreload,
                          true, false, false, false, false, false, true, false, false, false,
                          false, false, false, false, false, false, QString());
}

// Collects the texts of the critical boxes that still exist anywhere below the main window, shown
// or not. Boxes add up over a test, so callers compare totals: a second message gives size 2, not
// 1.
QStringList criticalTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Critical)
            texts << box->text();
    }
    return texts;
}

// The probe's answers, by the names of what it found.
ApplicationProperties probeOf(const QStringList &found)
{
    // Each name is compared with whole list entries, not with parts of them. A list holding just
    // "static sampler" therefore sets isStaticLumSampler and leaves isStaticLinked false; a row
    // that wants both must name both.
    ApplicationProperties answers;
    answers.isValid = true;
    answers.isStaticLumSampler = found.contains(QLatin1String("static sampler"));
    answers.isStaticLumWrapper = found.contains(QLatin1String("static wrapper"));
    answers.isDynamicLumValid = true;
    answers.isDynamicLumSampler = found.contains(QLatin1String("dynamic sampler"));
    answers.isDynamicLumWrapper = found.contains(QLatin1String("dynamic wrapper"));
    // "undecided" only marks the static answer as not valid; isStaticLinked keeps its own value.
    // With {"undecided", "static"} the program reads as static, but the answer is not to be relied
    // on.
    answers.isStaticLinkedIsValid = !found.contains(QLatin1String("undecided"));
    answers.isStaticLinked = found.contains(QLatin1String("static"));
    answers.isStaticMpi = found.contains(QLatin1String("static mpi"));
    answers.isShmem = found.contains(QLatin1String("shmem"));
    return answers;
}

// The common beginning of three expected messages; each row appends its own ending.
const QString kStaticStart = QStringLiteral(
        "Statically linked programs must be explicitly linked with the Tavrel Strix sampler");

} // namespace

// Qt Test calls init and cleanup around every data row as well as every plain test, so no row sees
// the boxes, settings or controller of another. The controller is not made in init because tests
// first have to choose their host, environment or command line.
class TestLUMMainGUIStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void aRefusalEndsARunWithoutAUser();
    void twoQuickStartsLeaveOneReader();
    void readerTroubleReports22005_data();
    void readerTroubleReports22005();
    void aFailedReaderAbortsTheWaitingStart();
    void coreMetricsFilter_data();
    void coreMetricsFilter();
    void briskLaunchStartsWithoutACount();
    void oneStopMessagePerSession();
    void stopsThatSayNothing_data();
    void stopsThatSayNothing();
    void anEmptyProfileNameIsRefused();
    void logConversionFailures_data();
    void logConversionFailures();
    void logConversionIsTheStartupAction();
    void logConverts_data();
    void logConverts();

private:
    // Starts with the host and the probe; the logic made and initialised.
    void makeLogic(bool backend = true);
    // The order of these members matters as well: should cleanup not run, they are destroyed from
    // the last to the first, so the controller goes before the host, the configuration and the
    // directory.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ProbeHost> mHost;
    std::unique_ptr<Logic> mLogic;
};

void TestLUMMainGUIStart::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Both configuration paths lie in the temporary directory, which keeps the settings of the
    // user running the tests out of the results.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    // The program file is never created. The host's probe answers without looking at the name, so
    // a path is enough.
    mConfig->application = mDir->filePath(QStringLiteral("prog"));
}

void TestLUMMainGUIStart::cleanup()
{
    // The controller holds a reference to the main window and may still use the host, so it goes
    // first and the window last. Destroying the window also removes its message boxes, which lets
    // criticalTexts start from nothing in the next row.
    mLogic.reset();
    mHost.reset();
    mConfig.reset();
    mDir.reset();
    MainWindow::destroyWindow();
}

void TestLUMMainGUIStart::makeLogic(bool backend)
{
    // The host comes first because its constructor makes it the current portal, which the
    // controller should find when it is initialised.
    mHost = std::make_unique<ProbeHost>(backend);
    // The null pointer means that the controller gets no command line of its own, even when a test
    // has published one through ArgParser::commandLine.
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), nullptr);
    mLogic->init();
}

void TestLUMMainGUIStart::refusals_data()
{
    QTest::addColumn<bool>("backend");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("canPreload");
    QTest::addColumn<QStringList>("found");
    // An empty message marks a row whose start must go ahead; any other text must be the one
    // critical message, matched in full.
    QTest::addColumn<QString>("message");

    const QStringList dynamicBoth {QStringLiteral("dynamic sampler"),
                                   QStringLiteral("dynamic wrapper")};
    QTest::newRow("no back end")
        << false << false << true << QStringList()
        << QStringLiteral("LUM is not supported on this platform.\nSee the User Guide for a list "
                          "of supported platforms.");
    QTest::newRow("static without the sampler")
        << true << false << true << QStringList {QStringLiteral("static")}
        << kStaticStart + QStringLiteral(" library.\n\nSee the Tavrel Strix User Guide for "
                                         "details.");
    // The sampler is linked here and the wrapper is not. With MPI on, that is still refused, and
    // the text asks for both libraries.
    QTest::newRow("static MPI program without the wrapper")
        << true << true << true
        << QStringList {QStringLiteral("static"), QStringLiteral("static sampler")}
        << kStaticStart + QStringLiteral(" and MPI wrapper libraries.\n\nSee the Tavrel Strix "
                                         "User Guide for details.");
    // MPI is off in this row: SHMEM alone is enough to make the wrapper necessary.
    QTest::newRow("static SHMEM program")
        << true << false << true << QStringList {QStringLiteral("static"), QStringLiteral("shmem")}
        << kStaticStart + QStringLiteral(" and MPI wrapper libraries.\nSince your program appears "
                                         "to be using SHMEM, ensure the wrapper is complied with "
                                         "SHMEM support.\n\nSee the Tavrel Strix User Guide for "
                                         "details.");
    QTest::newRow("static with sampler and wrapper")
        << true << true << true
        << QStringList {QStringLiteral("static"), QStringLiteral("static sampler"),
                        QStringLiteral("static wrapper")}
        << QString();
    // The static answer is undecided and both dynamic libraries are present, so neither the static
    // check nor the preload check can refuse. The static MPI libraries are left as the only
    // reason.
    QTest::newRow("static MPI libraries")
        << true << true << true
        << (QStringList {QStringLiteral("undecided"), QStringLiteral("static mpi")} + dynamicBoth)
        << QStringLiteral("Your program is statically linked with the MPI implementation "
                          "libraries.\n\nTo profile your program with LUM it must also be "
                          "explicitly statically linked with the MPI wrapper library.\n\nSee the "
                          "Tavrel Strix User Guide for details.");
    QTest::newRow("MPI that takes no preloads")
        << true << true << false << QStringList()
        << QStringLiteral("LUM does not support preloading the Tavrel Strix sampler or MPI "
                          "wrapper with your MPI implementation.\n\nYou must explicitly link "
                          "your program with the Tavrel Strix sampler and MPI wrapper "
                          "libraries.\n\nSee the user guide for details.");
    QTest::newRow("MPI without preloads, libraries linked")
        << true << true << false << dynamicBoth << QString();
    // Differs from the refused row "MPI that takes no preloads" only in the undecided static
    // answer. Without a firm answer the start is let through.
    QTest::newRow("undecided probe passes")
        << true << true << false << QStringList {QStringLiteral("undecided")} << QString();
    // The counterpart of "static without the sampler": the same static program, but with an answer
    // that is not valid, is not refused.
    QTest::newRow("undecided static probe passes")
        << true << false << true
        << QStringList {QStringLiteral("undecided"), QStringLiteral("static")} << QString();
    QTest::newRow("dynamic program") << true << false << true << QStringList() << QString();
}

void TestLUMMainGUIStart::refusals()
{
    QFETCH(bool, backend);
    QFETCH(bool, mpi);
    QFETCH(bool, canPreload);
    QFETCH(QStringList, found);
    QFETCH(QString, message);

    makeLogic(backend);
    if (mpi) {
        const MPIVersionInfo info = mpiInfo(canPreload);
        mConfig->setMPIName(info.getName());
        mHost->answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(info));
        // Checks that the host's answer really reaches the configuration. Otherwise a row that
        // expects no message could pass merely because the MPI details were absent.
        QCOMPARE(mConfig->getMPIVersionInfo(), info);
        mConfig->setMPIEnabled(true);
    }
    mHost->probe = probeOf(found);
    // This is the answer to the metric reader's own start. It is given in the refused rows too, so
    // a reader that fails to start cannot be the cause of their message.
    mHost->answer(QStringLiteral("start"), true);

    mLogic->startSession(4, false);
    // Zero holds for both outcomes at this point: a refused start never gets there, and an
    // accepted one is still waiting for the metric definitions.
    QCOMPARE(mLogic->shellStarts, 0);
    if (!message.isEmpty()) {
        QCOMPARE(criticalTexts(), QStringList {message});
        return;
    }
    QVERIFY2(criticalTexts().isEmpty(), qPrintable(criticalTexts().join(QLatin1Char('\n'))));
    // The start waits for its definitions, then goes on once.
    DefaultMetricDefinitionsReader *reader = mLogic->defaultMetricDefinitionsReader();
    QVERIFY(reader);
    // The test emits the reader's signal itself, so no real catalogue is loaded, and the result
    // can be checked on the next line.
    emit reader->defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(mLogic->shellStarts, 1);
    // The reader is given up once it has answered, so a later start cannot mistake it for its own.
    QVERIFY(!mLogic->defaultMetricDefinitionsReader());
}

void TestLUMMainGUIStart::aRefusalEndsARunWithoutAUser()
{
    // The command line must be in place before the start, because the refusal has to find out that
    // no user is there to read a message box. The exit code then goes from the 0 set by the
    // constructor to 1.
    CommandLine commandLine({}, false);
    makeLogic(false);
    mLogic->startSession(4, true);
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    QCOMPARE(mLogic->shellStarts, 0);
}

void TestLUMMainGUIStart::twoQuickStartsLeaveOneReader()
{
    makeLogic();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(4, false);
    // A QPointer turns null when its object is deleted, which lets the test watch the first reader
    // disappear without touching freed memory.
    QPointer<DefaultMetricDefinitionsReader> first = mLogic->defaultMetricDefinitionsReader();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(4, false);
    QPointer<DefaultMetricDefinitionsReader> second = mLogic->defaultMetricDefinitionsReader();
    // The first reader must still exist right after the second start, so its deletion has to be
    // deferred, not immediate; the next line runs the event loop until it is gone.
    QVERIFY(first && second && first != second);
    QTRY_VERIFY(!first);
    QCOMPARE(mLogic->findChildren<DefaultMetricDefinitionsReader *>().size(), 1);

    // Only the second's answer counts.
    emit second->defaultMetricDefinitionsLoaded(MetricDefinitions());
    // Two calls to startSession lead to one shell start, because the first start was replaced by
    // the second.
    QCOMPARE(mLogic->shellStarts, 1);
}

void TestLUMMainGUIStart::readerTroubleReports22005_data()
{
    QTest::addColumn<bool>("readerStarts");
    QTest::addColumn<bool>("emptyCatalogue");
    QTest::addColumn<QString>("text");

    const QString base = QStringLiteral("An error occurred when loading the default metrics.");
    QTest::newRow("reader refuses") << false << false << base;
    // Here the reader itself would start; the trouble comes from the catalogue already held by the
    // workflow.
    QTest::newRow("empty catalogue")
        << true << true
        << base + QStringLiteral(" Metrics were enabled/disabled, but the metric definition list "
                                 "is empty.");
}

void TestLUMMainGUIStart::readerTroubleReports22005()
{
    QFETCH(bool, readerStarts);
    QFETCH(bool, emptyCatalogue);
    QFETCH(QString, text);

    makeLogic();
    if (emptyCatalogue) {
        MetricDefinitions empty;
        QString error;
        // Setting flags with two empty lists succeeds and leaves a catalogue that has had flags
        // applied but holds no metric, which is the state the longer message describes. It must be
        // in the workflow before the start.
        QVERIFY(empty.setMetricsFlags({}, {}, error));
        mLogic->getWorkflow()->setMetricDefinitions(empty);
    }
    mHost->answer(QStringLiteral("start"), readerStarts);
    QList<QPair<int, QString>> reports;
    // Number and text are copied inside the slot, so the exception pointer is not kept after it
    // returns. Messages are joined with a slash, so an unexpected second one would show up in the
    // comparison.
    connect(mLogic.get(), &MainGUI::reportException, this, [&reports](Exception *error) {
        reports.append(qMakePair(error->getTraceAsNum(), error->getMessages().join(QLatin1Char('/'))));
    });
    mLogic->startSession(4, false);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first, 22005);
    QCOMPARE(reports.first().second, text);
    // Nothing waits for definitions that never come.
    QVERIFY(!mLogic->defaultMetricDefinitionsReader());
    // Plays the preloads' answer arriving after the failure. Had the start been left pending, this
    // signal would carry it on and raise the count.
    emit mLogic->getLumPreloads()->startSession(false);
    QCOMPARE(mLogic->shellStarts, 0);
}

void TestLUMMainGUIStart::aFailedReaderAbortsTheWaitingStart()
{
    makeLogic();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(4, false);
    DefaultMetricDefinitionsReader *reader = mLogic->defaultMetricDefinitionsReader();
    QVERIFY(reader);
    // Unlike a reader that refuses to start, this one fails while the start is already waiting, so
    // the waiting start has to be dropped as well as the reader.
    emit reader->error(QStringLiteral("no metrics directory"));
    QCOMPARE(criticalTexts(), QStringList {QStringLiteral(
                                      "Failed to load default metrics definitions: no metrics "
                                      "directory")});
    QVERIFY(!mLogic->defaultMetricDefinitionsReader());
    // The preloads' late answer finds no start to continue.
    emit mLogic->getLumPreloads()->startSession(false);
    QCOMPARE(mLogic->shellStarts, 0);
}

void TestLUMMainGUIStart::coreMetricsFilter_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("failure");

    // Names are in alphabetical order because the test collects them from a QMap, which iterates
    // by key.
    const QStringList all {QStringLiteral("a_dropped"), QStringLiteral("rss")};
    QTest::newRow("unset") << QByteArray() << all << QString();
    // "Off" is a set value that still leaves the filter inactive, whereas "1" and "yes" in the
    // rows below turn it on.
    QTest::newRow("off") << QByteArray("Off") << all << QString();
    QTest::newRow("core only") << QByteArray("1") << QStringList {QStringLiteral("rss")}
                               << QString();
    QTest::newRow("core metric that cannot be disabled")
        << QByteArray("yes") << QStringList {QStringLiteral("rss")}
        << QStringLiteral("Could not disable metric: b_stuck.");
}

void TestLUMMainGUIStart::coreMetricsFilter()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, kept);
    QFETCH(QString, failure);

    // Set before the controller exists and kept until the test ends, so the setting is in force
    // whenever it is read.
    EnvSetting core("STRIX_CORE_METRICS_ONLY", setting);
    makeLogic();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(4, false);

    MetricDefinitions definitions;
    Metric rss(QStringLiteral("rss"));
    rss.setEnabledSetting(Metric::EnabledAlways);
    definitions.addDefinition(rss);
    definitions.addDefinition(Metric(QStringLiteral("a_dropped")));
    if (!failure.isEmpty()) {
        // Always enabled like rss, but not kept by the core filter. The filter must try to disable
        // it and cannot, which produces the failure.
        Metric stuck(QStringLiteral("b_stuck"));
        stuck.setEnabledSetting(Metric::EnabledAlways);
        definitions.addDefinition(stuck);
    }
    emit mLogic->defaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(definitions);

    if (failure.isEmpty()) {
        QVERIFY(criticalTexts().isEmpty());
        QCOMPARE(mLogic->shellStarts, 1);
    } else {
        QCOMPARE(criticalTexts().size(), 1);
        QVERIFY2(criticalTexts().first().contains(failure), qPrintable(criticalTexts().first()));
        // A metric that cannot be disabled stops the start instead of letting it run with more
        // metrics than asked for.
        QCOMPARE(mLogic->shellStarts, 0);
    }
    // The workflow holds the filtered catalogue either way.
    QStringList enabled;
    const QMap<QString, Metric> held = mLogic->getWorkflow()->metricDefinitions().getAllMetrics();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // b_stuck is passed over so that both filtered rows can expect the same list: with "yes",
        // a_dropped is disabled, b_stuck is skipped and rss remains.
        if (it.value().isEnabled() && it.key() != QLatin1String("b_stuck"))
            enabled << it.key();
    }
    QCOMPARE(enabled, kept);
}

void TestLUMMainGUIStart::briskLaunchStartsWithoutACount()
{
    makeLogic();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(16, false);
    QCOMPARE(mLogic->pendingCount(), 16);

    // The launcher's command line decides, whatever the run dialog shows.
    mConfig->setBriskLaunchMode();
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(16, false);
    // The same 16 is passed as before, but in this mode it is not kept: the pending count becomes
    // -1 and the launcher's own arguments set the number.
    QCOMPARE(mLogic->pendingCount(), -1);
}

void TestLUMMainGUIStart::oneStopMessagePerSession()
{
    makeLogic();
    // Builds a fresh response for every call. The temporary pointer frees it at the end of the
    // calling statement, so receiveStop has to finish with it before returning.
    auto makeStop = [] {
        auto stop = std::make_unique<StopResponse>();
        auto *status = new StatusResponse;
        status->setState(StatusResponse::Signalled);
        stop->setContent(status);
        return stop;
    };
    mLogic->receiveStop(makeStop().get());
    mLogic->receiveStop(makeStop().get());
    QCOMPARE(criticalTexts().size(), 1);

    // A new start may report again.
    mHost->answer(QStringLiteral("start"), true);
    mLogic->startSession(4, false);
    mLogic->receiveStop(makeStop().get());
    // The first box still exists below the window, so the total rises from 1 to 2. A total of 1
    // would mean that the new start had not allowed another report.
    QCOMPARE(criticalTexts().size(), 2);
}

void TestLUMMainGUIStart::stopsThatSayNothing_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("status");

    // The state is not used in this row; the response is delivered without any content, and the
    // controller has to cope with that.
    QTest::newRow("no status") << 0 << false;
    QTest::newRow("finished") << int(StatusResponse::Finished) << true;
    QTest::newRow("internal error") << int(StatusResponse::InternalDebuggerError) << true;
}

void TestLUMMainGUIStart::stopsThatSayNothing()
{
    QFETCH(int, state);
    QFETCH(bool, status);

    makeLogic();
    StopResponse stop;
    if (status) {
        auto *content = new StatusResponse;
        content->setState(state);
        stop.setContent(content);
    }
    mLogic->receiveStop(&stop);
    QVERIFY(criticalTexts().isEmpty());
}

void TestLUMMainGUIStart::anEmptyProfileNameIsRefused()
{
    makeLogic();
    QVERIFY(!mLogic->loadProfileFile(QString(), QString()));
    // The text ends with the line break because the file name that would follow it is empty.
    QCOMPARE(criticalTexts(),
             QStringList {QStringLiteral("The file could not be opened or parsed:\n")});
}

void TestLUMMainGUIStart::logConversionFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing") << QStringLiteral("missing.log")
                             << QStringLiteral("Unable to open log file: file does not exist: ");
    QTest::newRow("unreadable") << QStringLiteral("locked.log")
                                << QStringLiteral("Unable to open log file: file is not readable: ");
    QTest::newRow("no play command")
        << QStringLiteral("empty.log")
        << QStringLiteral("Unable to open log file: error loading / parsing file ");
}

void TestLUMMainGUIStart::logConversionFailures()
{
    QFETCH(QString, file);
    QFETCH(QString, message);

    const QString path = mDir->filePath(file);
    // The other two files get the same content, a log without a play command. The locked one must
    // be reported as unreadable before its content is ever parsed.
    if (file != QLatin1String("missing.log")) {
        QFile log(path);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("<all_communications time=\"1\" base=\"0\">\n</all_communications>\n");
    }
    if (file == QLatin1String("locked.log")) {
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        // An administrator can read the file whatever its permissions, so the row is skipped there
        // instead of failing.
        if (QFileInfo(path).isReadable())
            QSKIP("files stay readable for this user");
    }
    // The interactive run closes too.
    CommandLine commandLine({QStringLiteral("--log2lum"), path}, true);
    makeLogic();
    // The window has to be visible first; otherwise the later check that it is hidden would pass
    // without the conversion having closed it.
    MainWindow::getWindow()->show();
    mLogic->autoConvertLogFile();
    const QStringList texts = criticalTexts();
    QCOMPARE(texts.size(), 1);
    // Only the beginning is compared, since details may follow the path.
    QVERIFY2(texts.first().startsWith(message + path), qPrintable(texts.first()));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    QVERIFY(!MainWindow::getWindow()->isVisible());
    QVERIFY(!QFile::exists(path + QStringLiteral(".lum")));
}

void TestLUMMainGUIStart::logConversionIsTheStartupAction()
{
    const QString path = mDir->filePath(QStringLiteral("missing.log"));
    CommandLine commandLine({QStringLiteral("--log2lum"), path}, true);
    mHost = std::make_unique<ProbeHost>(true);
    // The controller gets the command line here, which makeLogic does not provide, so init can
    // arrange the conversion itself. The test never calls autoConvertLogFile and only emits the
    // startup signal.
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), &commandLine);
    mLogic->init();
    emit mLogic->toolStartupOnce();
    // Waits with the event loop running, so the conversion may also be carried out some time after
    // the signal.
    QTRY_COMPARE(criticalTexts().size(), 1);
    QVERIFY(criticalTexts().first().contains(path));
}

void TestLUMMainGUIStart::logConverts_data()
{
    QTest::addColumn<int>("sessions");
    QTest::addColumn<QString>("which");

    QTest::newRow("one session") << 1 << QString();
    // The trailing space belongs to the value: the message reads "first session (of 3) from log
    // file", and with an empty value "first session from log file".
    QTest::newRow("three sessions") << 3 << QStringLiteral("(of 3) ");
}

void TestLUMMainGUIStart::logConverts()
{
    QFETCH(int, sessions);
    QFETCH(QString, which);

    const QString path = mDir->filePath(QStringLiteral("run.log"));
    SamplerDouble::RecordedProfilingRun run(path);
    SamplerDouble::Course::Options options;
    options.ranks = 2;
    options.hosts = 1;
    options.histograms = false;
    // Every session is recorded into the same log with the same options; only the first is
    // converted, and the message gives the total when there are more.
    for (int s = 0; s < sessions; ++s)
        run.session(options);

    CommandLine commandLine({QStringLiteral("--log2lum"), path}, true);
    // The profile is written and read on this host, through the in-process
    // portal.
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), nullptr);
    mLogic->init();
    mLogic->autoConvertLogFile();
    QVERIFY2(criticalTexts().isEmpty(), qPrintable(criticalTexts().join(QLatin1Char('\n'))));
    const QString output = path + QStringLiteral(".lum");
    QVERIFY(QFile::exists(output));
    QStringList informations;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Information)
            informations << box->text();
    }
    QCOMPARE(informations.size(), 1);
    // Both values are filled in by one arg call, so a percent sign and digit inside the path are
    // not taken for another placeholder.
    QVERIFY2(informations.first().startsWith(
                     QStringLiteral("<p>Converted first session %1from log file to <tt>%2</tt>")
                             .arg(which, output)),
             qPrintable(informations.first()));
    // Success leaves the exit code at the 0 set by the command line object, where a failed
    // conversion changes it to 1.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
    // The written profile is opened.
    QTRY_VERIFY(mLogic->getWorkflow()->getCurrentProfilerData());
    QCOMPARE(mLogic->getWorkflow()->currentProfileFileName(), output);
}

// The window and message boxes need a full widget application, which this macro creates. The moc
// output is included below because the test class is declared in this source file and not in a
// header.
QTEST_MAIN(TestLUMMainGUIStart)
#include "tst_lummainguistart.moc"
