// Profiles in and out of the workflow: the name a gathered profile is saved
// under, the saved file itself, loading with a baseline, and the terminal
// lines of runs without a user. Files go through the in-process portal into
// a temporary directory.
#include "workflowfixture.h"

#include "common/protocol/exception.h"
#include "common/tasks/progressobject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace workflowtest;

namespace {

// What the process writes to standard error while it lives.
class StderrCapture
{
public:
    // Works on descriptor 2 itself, so output is caught whether it is written through stdio, Qt or
    // directly to the descriptor.
    StderrCapture()
    {
        // Anything still buffered belongs to the time before the capture and must reach the old
        // target first.
        std::fflush(stderr);
        mSaved = ::dup(2);
        mFile = std::tmpfile();
        // Without a temporary file standard error is left alone, and text() returns a null string.
        if (mFile)
            ::dup2(::fileno(mFile), 2);
    }
    ~StderrCapture() { restore(); }
    // A copy would hold the same saved descriptor, and both would restore and close it.
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture and returns what was caught. Output written after this call goes to the
    // real standard error again, so call it once everything of interest has been printed.
    QString text()
    {
        restore();
        if (!mFile)
            return QString();
        // The duplicated descriptor shares its file position with the stream, so that position
        // stands at the end of the written text until it is rewound.
        std::rewind(mFile);
        QByteArray bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, mFile)) > 0)
            bytes.append(buffer, int(n));
        return QString::fromLocal8Bit(bytes);
    }

private:
    // Runs from both text() and the destructor; the saved descriptor doubles as the flag that
    // makes the second run do nothing.
    void restore()
    {
        if (mSaved < 0)
            return;
        // Flush while descriptor 2 still points to the file, or the last buffered text would land
        // in the restored target and be missing from the capture.
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
        mSaved = -1;
    }

    int mSaved = -1;
    std::FILE *mFile = nullptr;
};

// The workflow, with the test's directory as the working directory.
struct Files
{
    // The working directory changes before the workflow exists, because generated profile names
    // are relative and would otherwise be written wherever the test was started.
    explicit Files(bool interactive = true)
        : commandLine(interactive)
    {
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(config.dir.path());
        workflow = std::make_unique<LUMWorkflow>(summary, LUMWorkflow::ConfigPhase);
        // The signal hands over a raw pointer and this handler frees it. A second receiver that
        // also deletes it would free it twice.
        QObject::connect(workflow.get(), &LUMWorkflow::reportException, workflow.get(),
                         [](Exception *exception) { delete exception; });
    }
    // Leaves the temporary directory before the member that owns it is destroyed, as some
    // platforms refuse to remove the current directory.
    ~Files() { QDir::setCurrent(previousDirectory); }

    QString path(const QString &name) const { return config.dir.filePath(name); }

    // The driver hands over a profile it gathered.
    bool save(std::unique_ptr<ProfilerData> data)
    {
        // The direct connection runs the slot before the call returns, so files and signals can be
        // checked at once. The result only says that the method was found and invoked: it is true
        // even when writing the file fails. Releasing the pointer passes ownership of the profile
        // to the workflow.
        return QMetaObject::invokeMethod(workflow.get(), "saveGatheredData", Qt::DirectConnection,
                                         Q_ARG(ProfilerData *, data.release()));
    }

    Config config;
    CommandLine commandLine;
    Messages messages;
    IOSummary summary;
    QString previousDirectory;
    std::unique_ptr<LUMWorkflow> workflow;
};

// Lets the gzip tool test the integrity of a saved profile, independently of the code that wrote
// it. A tool that does not start or takes over thirty seconds counts as a refusal.
bool gzipAccepts(const QString &path)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-t"), path});
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return gzip.waitForFinished(30000) && gzip.exitStatus() == QProcess::NormalExit
        && gzip.exitCode() == 0;
}

} // namespace

// Saving finishes inside Files::save(), whereas loading only starts in loadProfileFile() and
// reports its end by a signal. Tests that load therefore wait on a spy, and those that only save
// do not.
class TestLUMWorkflowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultNames_data();
    void defaultNames();
    void defaultNamePastExistingFiles();
    void configuredOutputName_data();
    void configuredOutputName();
    void secondRunGetsAGeneratedName();
    void savedProfileLoadsBack();
    void failedWrite();
    void missingBaselineFailsTheLoad();
    void reportDefinitionsVeto();
    void cancelledLoad();
    void failureWaitsForItsReason();
    void baselineAfterARun();
    void analysisStartedPrintsOnce();
    void silentPrintsNothing();
};

void TestLUMWorkflowFiles::initTestCase()
{
    // QSignalSpy can record the progress arguments of the signals only if their pointer type is
    // known to the meta-object system.
    qRegisterMetaType<ProgressObject *>();
    QVERIFY(installPortal());
    // Checked up front, so that a machine without the tool fails here and not as a seemingly
    // damaged profile later.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty());
}

void TestLUMWorkflowFiles::init()
{
    resetProcess();
}

// Each row changes one input against the example row, so the difference between the two names
// shows what that input contributes.
void TestLUMWorkflowFiles::defaultNames_data()
{
    QTest::addColumn<QSet<QString>>("threads");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    const QSet<QString> four {QStringLiteral("4")};
    QTest::newRow("example") << four << QString() << false << "lum"
                             << "wave_8p_2n_4t_2024-03-05_14-07.lum";
    // An empty thread set drops the 4t part altogether; it does not become 0t.
    QTest::newRow("thread text 0") << QSet<QString>() << QString() << false << "lum"
                                   << "wave_8p_2n_2024-03-05_14-07.lum";
    // The script follows the program name, with dots replaced by underscores: a.b.py becomes
    // a_b_py.
    QTest::newRow("python script") << four << "a.b.py" << false << "lum"
                                   << "wave_a_b_py_8p_2n_4t_2024-03-05_14-07.lum";
    // Directory separators are replaced too, so the script's path cannot send the profile into
    // another directory.
    QTest::newRow("python script in a directory")
        << four << "tools/run.py" << false << "lum"
        << "wave_tools_run_py_8p_2n_4t_2024-03-05_14-07.lum";
    QTest::newRow("cuda") << four << QString() << true << "lum"
                          << "wave_8p_2n_4t_cuda_2024-03-05_14-07.lum";
    QTest::newRow("no extension") << four << QString() << false << ""
                                  << "wave_8p_2n_4t_2024-03-05_14-07.";
}

void TestLUMWorkflowFiles::defaultNames()
{
    QFETCH(QSet<QString>, threads);
    QFETCH(QString, script);
    QFETCH(bool, cuda);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    // Not used directly, but it makes a fresh temporary directory current. A file already there
    // under the expected name would add a number to the result.
    Files files;
    ProfileOptions options;
    options.ompThreads = threads;
    options.pythonScript = script;
    options.cudaPcSampling = cuda;
    const auto data = profile(options);
    QCOMPARE(LUMWorkflow::generateDefaultFilename(QStringLiteral("wave"), *data, extension), name);
}

void TestLUMWorkflowFiles::defaultNamePastExistingFiles()
{
    Files files;
    const auto data = profile();
    const QString first = QStringLiteral("wave_8p_2n_4t_2024-03-05_14-07.lum");
    // Generating a name does not create the file, so the same name would be returned until
    // something with that name exists.
    QCOMPARE(LUMWorkflow::generateDefaultFilename(QStringLiteral("wave"), *data,
                                                  LUMWorkflow::kProfileExtension),
             first);
    // The unnamed QFile creates an empty file and closes it at the end of the statement; its
    // existence is all that matters.
    QVERIFY(QFile(files.path(first)).open(QIODevice::WriteOnly));
    QCOMPARE(LUMWorkflow::generateDefaultFilename(QStringLiteral("wave"), *data,
                                                  LUMWorkflow::kProfileExtension),
             QStringLiteral("wave_8p_2n_4t_2024-03-05_14-07_1.lum"));
    QVERIFY(QFile(files.path(QStringLiteral("wave_8p_2n_4t_2024-03-05_14-07_1.lum")))
                .open(QIODevice::WriteOnly));
    // The unnumbered name and _1 are both taken now, so counting goes on to _2.
    QCOMPARE(LUMWorkflow::generateDefaultFilename(QStringLiteral("wave"), *data,
                                                  LUMWorkflow::kProfileExtension),
             QStringLiteral("wave_8p_2n_4t_2024-03-05_14-07_2.lum"));
}

void TestLUMWorkflowFiles::configuredOutputName_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("saved");
    QTest::newRow("out") << "out" << "out.lum";
    QTest::newRow("out.lum") << "out.lum" << "out.lum";
    // The extension is compared case-sensitively: out.LUM does not count as having it and gets
    // .lum appended.
    QTest::newRow("out.LUM") << "out.LUM" << "out.LUM.lum";
}

void TestLUMWorkflowFiles::configuredOutputName()
{
    QFETCH(QString, configured);
    QFETCH(QString, saved);
    // Without a user, since the line about the generated file is printed only in such runs.
    Files files(false);
    files.config.lum().setOutputFile(files.path(configured));
    QSignalSpy saving(files.workflow.get(), &LUMWorkflow::savingFile);
    QSignalSpy complete(files.workflow.get(), &LUMWorkflow::gatherComplete);
    StderrCapture capture;
    QVERIFY(files.save(profile()));
    // Taken before the checks, so it holds just what saving printed.
    const QString printed = capture.text();
    QCOMPARE(complete.count(), 1);
    QCOMPARE(saving.count(), 1);
    // No baseline: no baseline progress.
    QVERIFY(!saving.first().at(1).value<ProgressObject *>());
    QVERIFY(QFileInfo::exists(files.path(saved)));
    QVERIFY(gzipAccepts(files.path(saved)));
    QCOMPARE(files.workflow->currentProfileFileName(), files.path(saved));
    QCOMPARE(printed, QStringLiteral("LUM generated %1\n").arg(files.path(saved)));
    // This is static state: once the configured name has been used, later runs in the process get
    // a generated one.
    QVERIFY(LUMWorkflow::usedCmdLineOutputFile());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
}

void TestLUMWorkflowFiles::secondRunGetsAGeneratedName()
{
    Files files(false);
    // The configured name serves the first save only; the second must not overwrite out.lum with
    // another run's profile.
    files.config.lum().setOutputFile(files.path(QStringLiteral("out")));
    StderrCapture capture;
    QVERIFY(files.save(profile()));
    QVERIFY(files.save(profile()));
    // A relative name is printed joined to the working directory.
    const QString generated = QStringLiteral("wave_8p_2n_4t_2024-03-05_14-07.lum");
    // The expected path is built from the current directory and not from files.path(), because the
    // two can be spelt differently when the temporary directory is reached through a symbolic
    // link.
    QCOMPARE(capture.text(), QStringLiteral("LUM generated %1\nLUM generated %2\n")
                                 .arg(files.path(QStringLiteral("out.lum")),
                                      QDir(QDir::currentPath()).filePath(generated)));
    QVERIFY(QFileInfo::exists(files.path(generated)));
    // The workflow keeps the relative name; only the printed line has the full path.
    QCOMPARE(files.workflow->currentProfileFileName(), generated);
}

void TestLUMWorkflowFiles::savedProfileLoadsBack()
{
    Files files;
    files.config.lum().setOutputFile(files.path(QStringLiteral("saved")));
    QVERIFY(files.save(profile()));
    const QString saved = files.path(QStringLiteral("saved.lum"));

    QSignalSpy loading(files.workflow.get(), &LUMWorkflow::loadingFile);
    QSignalSpy loaded(files.workflow.get(), &LUMWorkflow::profileLoaded);
    QSignalSpy failed(files.workflow.get(), &LUMWorkflow::loadFileFailed);
    // True means that the load has begun. Its outcome comes later through profileLoaded or
    // loadFileFailed.
    QVERIFY(files.workflow->loadProfileFile(saved, QString()));
    QCOMPARE(loading.count(), 1);
    // The first argument is the progress of the profile and the second that of the baseline, which
    // is null as none was asked for.
    QVERIFY(loading.first().at(0).value<ProgressObject *>());
    QVERIFY(!loading.first().at(1).value<ProgressObject *>());
    // The wait sees only signals emitted from now on, so the result has to come through the event
    // loop and not from within loadProfileFile().
    QVERIFY(loaded.wait(10000));
    QCOMPARE(failed.count(), 0);
    const ProfilerData *data = files.workflow->getCurrentProfilerData();
    QVERIFY(data);
    QCOMPARE(data->numTargetProcs(), 8);
    QCOMPARE(data->target(), QStringLiteral("/home/u/wave"));
    QCOMPARE(files.workflow->currentProfileFileName(), saved);
}

void TestLUMWorkflowFiles::failedWrite()
{
    Files files(false);
    // The directory of the file does not exist.
    files.config.lum().setOutputFile(files.path(QStringLiteral("missing/taken")));
    QSignalSpy complete(files.workflow.get(), &LUMWorkflow::gatherComplete);
    StderrCapture capture;
    // The save still returns true: the failure shows in the printed line and the exit code.
    QVERIFY(files.save(profile()));
    const QString printed = capture.text();
    // Looks for the line within the output instead of comparing all of it, so other text may be
    // printed beside it.
    QVERIFY2(printed.contains(
                 QStringLiteral("LUM failed to write to %1\n").arg(files.path("missing/taken.lum"))),
             qPrintable(printed));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    // The run goes on with the profile in memory.
    QCOMPARE(complete.count(), 1);
    QVERIFY(files.workflow->getCurrentProfilerData());
}

void TestLUMWorkflowFiles::missingBaselineFailsTheLoad()
{
    Files files(false);
    files.config.lum().setOutputFile(files.path(QStringLiteral("current")));
    QVERIFY(files.save(profile()));
    QSignalSpy loading(files.workflow.get(), &LUMWorkflow::loadingFile);
    QSignalSpy loaded(files.workflow.get(), &LUMWorkflow::profileLoaded);
    QSignalSpy failed(files.workflow.get(), &LUMWorkflow::loadFileFailed);
    // Clears the code after the save, so the 1 expected at the end can only come from the failed
    // load.
    QShutdownGroup::globalInstance()->setExitCode(0);
    // The profile itself exists and is readable; the baseline alone is missing, and that is enough
    // to fail the whole load.
    QVERIFY(files.workflow->loadProfileFile(files.path(QStringLiteral("current.lum")),
                                            files.path(QStringLiteral("missing.lum"))));
    QVERIFY(loading.first().at(1).value<ProgressObject *>());
    // Nobody is there to open another file: the failure ends the program.
    QTimer bound;
    // If the workflow never ends the program, this timer does after ten seconds, with -1 so that
    // the comparison below fails instead of the test hanging.
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    bound.start(10000);
    // The event loop ends with 0, while the failure is recorded in the shutdown group's own exit
    // code, checked last.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(loaded.count(), 0);
    // The earlier save had set the current name to current.lum; a failed load clears it, so no
    // file is named that is not loaded.
    QVERIFY(files.workflow->currentProfileFileName().isEmpty());
    QVERIFY(files.workflow->baselineProfileFileName().isEmpty());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMWorkflowFiles::reportDefinitionsVeto()
{
    Files files;
    files.config.lum().setOutputFile(files.path(QStringLiteral("current")));
    QVERIFY(files.save(profile()));
    // The answer travels back through the pointer, so the slot has to run during the emit. It
    // does, as sender and receiver are the same object in the same thread.
    QObject::connect(files.workflow.get(), &LUMWorkflow::loadAndCheckReportDefinitions,
                     files.workflow.get(), [](MetricDefinitions, bool *success) { *success = false; });
    QSignalSpy loaded(files.workflow.get(), &LUMWorkflow::profileLoaded);
    QSignalSpy failed(files.workflow.get(), &LUMWorkflow::loadFileFailed);
    QVERIFY(files.workflow->loadProfileFile(files.path(QStringLiteral("current.lum")), QString()));
    // The file is intact and would load, so the refusal of the report definitions is the only
    // reason for the failure.
    QVERIFY(failed.wait(10000));
    QCOMPARE(loaded.count(), 0);
}

void TestLUMWorkflowFiles::cancelledLoad()
{
    Files files;
    files.config.lum().setOutputFile(files.path(QStringLiteral("current")));
    QVERIFY(files.save(profile()));
    // Drops the profile kept in memory by the save. From here on, any current profile would have
    // to come from the cancelled load.
    files.workflow->endExplorePhase();
    QVERIFY(!files.workflow->getCurrentProfilerData());
    // The user cancels as the load shows its progress.
    QObject::connect(files.workflow.get(), &LUMWorkflow::loadingFile, files.workflow.get(),
                     [] { LUMWorkflow::cancelLoadingProfileFile(); });
    QSignalSpy loaded(files.workflow.get(), &LUMWorkflow::profileLoaded);
    QSignalSpy failed(files.workflow.get(), &LUMWorkflow::loadFileFailed);
    QVERIFY(files.workflow->loadProfileFile(files.path(QStringLiteral("current.lum")), QString()));
    // Unlike QSignalSpy::wait(), this also passes if the failure was signalled before the call.
    QTRY_COMPARE(failed.count(), 1);
    // The cancel flag is static, so it has to be cleared again or the next load would be cancelled
    // as well.
    QVERIFY(!LUMWorkflow::isLoadingProfileFileCancelled());
    // Whatever the reader still brings is dropped.
    QTest::qWait(200);
    // Checked again after the pause: a late result must neither count as loaded nor report a
    // second failure.
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!files.workflow->getCurrentProfilerData());
}

// A display of the load that lets events in while it tells why the read
// failed (as a progress page does) still has its page: the failure comes
// after the reason has been told.
void TestLUMWorkflowFiles::failureWaitsForItsReason()
{
    Files files;
    QSignalSpy failed(files.workflow.get(), &LUMWorkflow::loadFileFailed);
    QString told;
    // The value -1 means that the handler never ran, so the 0 expected below also proves that the
    // reason was told.
    int failuresWhileTelling = -1;
    QObject::connect(files.workflow.get(), &LUMWorkflow::loadingFile, files.workflow.get(),
                     [&](ProgressObject *current, ProgressObject *) {
                         // Connected from within loadingFile because that signal is what first
                         // hands out the progress object.
                         QObject::connect(current, &ProgressObject::aborted, current, [&, current] {
                             // Long enough for the reader to end and its answer to come.
                             QElapsedTimer clock;
                             clock.start();
                             // Leaves early only if the failure arrives too soon. When the order
                             // is right the loop runs its full two seconds, so the test takes at
                             // least that long.
                             while (failed.isEmpty() && clock.elapsed() < 2000) {
                                 QCoreApplication::sendPostedEvents();
                                 QCoreApplication::processEvents(
                                     QEventLoop::ExcludeUserInputEvents);
                             }
                             failuresWhileTelling = failed.count();
                             // Read after the nested event handling on purpose: the progress
                             // object must still be alive by then.
                             told = current->abortReason();
                         });
                     });
    QVERIFY(files.workflow->loadProfileFile(files.path(QStringLiteral("missing.lum")), QString()));
    QTRY_COMPARE(failed.count(), 1);
    // Zero failures were seen while the reason was being told, and exactly one came afterwards.
    QCOMPARE(failuresWhileTelling, 0);
    QVERIFY2(told.startsWith(QStringLiteral("File does not exist: ")), qPrintable(told));
}

void TestLUMWorkflowFiles::baselineAfterARun()
{
    Files files;
    files.config.lum().setOutputFile(files.path(QStringLiteral("base")));
    QVERIFY(files.save(profile()));
    const QString baseline = files.path(QStringLiteral("base.lum"));

    files.workflow->setCommandLineBaselineFile(baseline);
    // With the profile file off, the second run writes nothing, and the baseline is the only file
    // involved.
    files.workflow->setLUMFileEnabled(false);
    QSignalSpy loading(files.workflow.get(), &LUMWorkflow::loadingFile);
    QSignalSpy complete(files.workflow.get(), &LUMWorkflow::gatherComplete);
    ProfileOptions options;
    // Three processes instead of the usual eight, so that the checks below can tell the run from
    // its baseline.
    options.processes = 3;
    QVERIFY(files.save(profile(options)));
    // Without a file of its own the run says it loads the baseline.
    QCOMPARE(loading.count(), 1);
    // The profile is already in memory and needs no progress of its own; only the baseline has
    // one.
    QVERIFY(!loading.first().at(0).value<ProgressObject *>());
    QVERIFY(loading.first().at(1).value<ProgressObject *>());
    // With a baseline to read, gatherComplete is held back until that has been loaded, whereas a
    // run without one signals it during the save.
    QVERIFY(complete.wait(10000));
    QVERIFY(files.workflow->getBaselineProfilerData());
    QCOMPARE(files.workflow->getBaselineProfilerData()->numTargetProcs(), 8);
    QCOMPARE(files.workflow->getCurrentProfilerData()->numTargetProcs(), 3);
    QCOMPARE(files.workflow->baselineProfileFileName(), baseline);
}

void TestLUMWorkflowFiles::analysisStartedPrintsOnce()
{
    Files files(false);
    StderrCapture capture;
    // Called by name without a connection type, which in the same thread means a direct call, so
    // the text is out before the capture is read.
    QVERIFY(QMetaObject::invokeMethod(files.workflow.get(), "maybePrintAnalysisStarted"));
    QVERIFY(QMetaObject::invokeMethod(files.workflow.get(), "maybePrintAnalysisStarted"));
    files.workflow->printLoadingCompilerRemarks();
    // The analysis line appears once despite two calls, and its leading newline comes with it; the
    // remarks line has none.
    QCOMPARE(capture.text(),
             QStringLiteral("\nLUM analysing program...\nLUM loading compiler remarks...\n"));
}

void TestLUMWorkflowFiles::silentPrintsNothing()
{
    Files files(false);
    // Set after the workflow was built, which works because the setting is looked up when
    // something is to be printed.
    files.config.config.silent = true;
    QVERIFY(!files.workflow->isPrintingToOutput());
    StderrCapture capture;
    QVERIFY(QMetaObject::invokeMethod(files.workflow.get(), "maybePrintAnalysisStarted"));
    // Printing is possible again for the second call, so an empty capture means that the line is
    // spent and not merely suppressed.
    files.config.config.silent = false;
    // The first call used up the line.
    QVERIFY(QMetaObject::invokeMethod(files.workflow.get(), "maybePrintAnalysisStarted"));
    QCOMPARE(capture.text(), QString());
    // A second fixture inside the first nests the working directories. It is destroyed first and
    // returns to the outer one's directory, which then restores the original.
    Files interactive(true);
    QVERIFY(!interactive.workflow->isPrintingToOutput());
}

// Creates a QCoreApplication without a display; the test that runs the main event loop relies on
// it.
QTEST_GUILESS_MAIN(TestLUMWorkflowFiles)
#include "tst_lumworkflowfiles.moc"
