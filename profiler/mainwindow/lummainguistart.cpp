// The window's side of a profiling run: the checked start, the metric
// definitions it waits for, the entry points that lead to it, the stops and
// forks of the running job and its end; and the two ways of getting a
// profile without a run, a saved profile and a replayed traffic log.
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/editormanager.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/mpiversioninfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/applicationproperties.h"
#include "common/portal/portal.h"
#include "common/portal/portalinfo.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/run/kivrun.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/vsystem2.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/session/profilersystemlogloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// Goes into message texts, so it falls back to a fixed name when no tool is current, where
// toolFriendlyName() returns an empty string.
QString toolShortName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getShortFriendlyName() : QStringLiteral("LUM");
}

QString toolFriendlyName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

QString suiteName()
{
    return QString::fromLatin1(Branding::SuiteName);
}

// The window's own parser goes before the global one. The result is still null when neither
// exists, so callers check it.
const ArgParser *commandLineOf(const ArgParser *own)
{
    return own ? own : ArgParser::commandLine;
}

} // namespace

// Having no parser counts as interactive, so exit codes are then left alone and failures are just
// shown to the user.
bool LUMMainGUI::isCommandLineInteractive() const
{
    const ArgParser *parser = commandLineOf(argParser());
    return !parser || parser->isInteractive();
}

// Gives up a start that a check refused. Without a user to read the message box, the exit code is
// what tells the caller of the program about the failure.
void LUMMainGUI::failStart()
{
    if (!isCommandLineInteractive())
        QShutdownGroup::globalInstance()->setExitCode(1);
    MainGUI::abortStartSession();
}

// Null before the first start and once the reader has been dropped. Callers should not keep the
// pointer, since dropping also schedules the reader's deletion.
DefaultMetricDefinitionsReader *LUMMainGUI::defaultMetricDefinitionsReader() const
{
    return mDefaultMetricDefinitionsReader;
}

// Pass true when a start is replaced or has failed, so that nobody hears from the old reader. Pass
// false from a handler of the reader's own signal: the window is connected before the preloads, so
// its slot runs first and the preloads would otherwise miss the answer.
void LUMMainGUI::dropDefinitionsReader(bool silenceAll)
{
    if (!mDefaultMetricDefinitionsReader)
        return;
    // Its further answers belong to no start. While its answer is being
    // delivered the preloads still get theirs.
    mDefaultMetricDefinitionsReader->disconnect(this);
    if (silenceAll && mPreloads)
        mDefaultMetricDefinitionsReader->disconnect(mPreloads);
    // This can run inside a signal of the reader, so deleting it at once would destroy the sender
    // while it is still emitting.
    mDefaultMetricDefinitionsReader->deleteLater();
    mDefaultMetricDefinitionsReader = nullptr;
}

// Starts the reader only after the platform and linking checks, then sets the workflow going and
// lets the preloads prepare. The base class launches the job last. If the preloads are not ready,
// the method returns with the start still pending and continueStartSession() completes it.
void LUMMainGUI::startSession(int numProcesses, bool fromAutoStartTool)
{
    KIVConfig *config = KIVConfig::getInstance();
    // Kept in a member because the launch may happen later, in continueStartSession(). In brisk
    // launch mode the caller's count is dropped: a call with 8 processes stores -1.
    mPendingNumProcesses = config && config->briskLaunchMode ? -1 : numProcesses;
    // Has to come before the checks below, which ask the preloads how the target is linked.
    if (mPreloads)
        mPreloads->probeApplication();
    mStartInProgress = true;
    mStopReported = false;
    if (mWorkflow && mWorkflow->isPrintingToOutput())
        printToolBanner();

    // Before the next is made: two quick starts leave one reader.
    dropDefinitionsReader(true);
    Portal *portal = Portal::getInstance();
    auto *reader = new DefaultMetricDefinitionsReader(portal, this);
    mDefaultMetricDefinitionsReader = reader;
    if (portal)
        reader->setUserMetricsDirectory(
                QDir(portal->info().configDir()).filePath(QStringLiteral("lum/metrics")));
    // Connected before reader->start() so that no answer can be missed. This connection also has
    // to stay ahead of the one to the preloads, as dropDefinitionsReader() relies on that order.
    connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &LUMMainGUI::defaultMetricDefinitionsLoaded);
    connect(reader, &DefaultMetricDefinitionsReader::error, this,
            &LUMMainGUI::defaultMetricDefinitionsReaderError);
    if (mPreloads)
        connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded,
                mPreloads, &LUMPreloads::defaultMetricDefinitionsLoaded);

    QWidget *window = &mainWindow();
    // A missing portal is refused with the same message as a backend without support, so the code
    // below can count on having a portal.
    if (!portal || !portal->hasBackendSupport(QStringLiteral("lum"))) {
        OfflineBoxes::criticalMsgNonBlock(
                window, tr("%1 is not supported on this platform.\nSee the User Guide for a list "
                           "of supported platforms.")
                                .arg(toolShortName()));
        failStart();
        return;
    }

    const bool mpi = config && config->useMPIFromConfig();
    const bool staticSampler = mPreloads && mPreloads->hasTargetStaticLinkedSampler();
    const bool staticWrapper = mPreloads && mPreloads->hasTargetStaticLinkedWrapper();
    bool staticKnown = false;
    const bool staticLinked = mPreloads && mPreloads->isTargetStaticLinked(&staticKnown);
    // Refuses a program known to be static that lacks a library it needs. The wrapper matters
    // under MPI only: a static program with the sampler but no wrapper is refused with MPI on and
    // accepted with it off. If the probe could not tell, staticKnown stays false and the start
    // goes on.
    if ((!staticSampler || (mpi && !staticWrapper)) && staticKnown && staticLinked) {
        QString text;
        // SHMEM is tested first, so its longer text is used whether or not MPI is on.
        if (mPreloads->isTargetShmem())
            text = tr("Statically linked programs must be explicitly linked with the Tavrel "
                      "Strix sampler and MPI wrapper libraries.\nSince your program appears to "
                      "be using SHMEM, ensure the wrapper is complied with SHMEM support.\n\nSee "
                      "the %1 User Guide for details.");
        else if (mpi)
            text = tr("Statically linked programs must be explicitly linked with the Tavrel "
                      "Strix sampler and MPI wrapper libraries.\n\nSee the %1 User Guide for "
                      "details.");
        else
            text = tr("Statically linked programs must be explicitly linked with the Tavrel "
                      "Strix sampler library.\n\nSee the %1 User Guide for details.");
        OfflineBoxes::criticalMsgNonBlock(window, text.arg(suiteName()));
        failStart();
        return;
    }

    // Still needed after the check above: a program that is not itself known to be static can have
    // the MPI libraries linked in statically, and then needs the wrapper linked in too.
    if (mpi && mPreloads && mPreloads->isTargetStaticMpi() && !staticWrapper) {
        OfflineBoxes::criticalMsgNonBlock(
                window, tr("Your program is statically linked with the MPI implementation "
                           "libraries.\n\nTo profile your program with %1 it must also be "
                           "explicitly statically linked with the MPI wrapper library.\n\nSee the "
                           "%2 User Guide for details.")
                                .arg(toolShortName(), suiteName()));
        failStart();
        return;
    }

    if (mpi && mPreloads) {
        // Either form of linking is enough for each library, so something is lacking only if it is
        // neither statically nor dynamically linked.
        const bool lacksSampler = !staticSampler && !mPreloads->hasTargetDynamicLinkedSampler();
        const bool lacksWrapper = !staticWrapper && !mPreloads->hasTargetDynamicLinkedWrapper();
        // An undecided probe never refuses.
        if ((lacksSampler || lacksWrapper) && staticKnown && !staticLinked) {
            // The config needs no null check here, because mpi can be true only if there is one.
            const MPIVersionInfo info = config->getMPIVersionInfo();
            // Libraries that are not linked in have to be preloaded. The start is refused when the
            // MPI version is started through its starter process and its arguments cannot carry
            // the preloads.
            if (info.debugStarterProcess() && !info.canAugmentMPIArgsWithPreloads()) {
                OfflineBoxes::criticalMsgNonBlock(
                        window,
                        tr("%1 does not support preloading the Tavrel Strix sampler or MPI "
                           "wrapper with your MPI implementation.\n\nYou must explicitly link "
                           "your program with the Tavrel Strix sampler and MPI wrapper "
                           "libraries.\n\nSee the user guide for details.")
                                .arg(toolShortName()));
                failStart();
                return;
            }
        }
    }

    const LUMConfig *lumConfig = config ? config->getLUMConfig() : nullptr;
    const Maybe<bool> started
            = reader->start(lumConfig ? lumConfig->getEnabledMetrics() : QStringList(),
                            lumConfig ? lumConfig->getDisabledMetrics() : QStringList());
    // An invalid Maybe counts as a failure just like a plain false.
    const bool readerStarted = started.isValid() && started.value();
    // The catalogue held before this start: the reader's answer comes later.
    const MetricDefinitions previous = mWorkflow ? mWorkflow->metricDefinitions()
                                                 : MetricDefinitions();
    const bool emptyCatalogue = previous.areMetricsSuccessfullyEnabledDisabled()
            && previous.getAllMetrics().isEmpty();
    if (!readerStarted || emptyCatalogue) {
        QString text = tr("An error occurred when loading the default metrics.");
        if (readerStarted)
            text += tr(" Metrics were enabled/disabled, but the metric definition list is empty.");
        // The definitions that never come would leave the start waiting.
        dropDefinitionsReader(true);
        // The exception lives on the stack and is passed by address, so receivers must be finished
        // with it when emit returns; a queued connection would be left with a dangling pointer.
        Exception error(22005, text);
        emit reportException(&error);
        failStart();
        return;
    }

    if (mWorkflow)
        mWorkflow->runAndProfile();
    // The workflow call can lead to the start being given up, for example through killSession(),
    // which clears the flag. Launching after that would bring back a session the user has just
    // lost.
    if (!mStartInProgress)
        return;
    // On a false answer mStartInProgress stays set, which is what lets continueStartSession()
    // through later.
    if (mPreloads && !mPreloads->prepareToStartSession(fromAutoStartTool))
        return;
    // Cleared before the launch, so a late continueStartSession() cannot launch the same job
    // again.
    mStartInProgress = false;
    MainGUI::startSession(mPendingNumProcesses, fromAutoStartTool);
}

// Second half of a start that the preloads held up. It launches with the process count that
// startSession() stored, and a repeated call does nothing because the first one clears the flag.
void LUMMainGUI::continueStartSession(bool fromAutoStartTool)
{
    // A start given up meanwhile has nothing to continue.
    if (!mStartInProgress)
        return;
    mStartInProgress = false;
    MainGUI::startSession(mPendingNumProcesses, fromAutoStartTool);
}

// For failures reported from within a signal of the reader. The message and the abort happen at
// once, the end of the session on the next pass of the event loop.
void LUMMainGUI::giveUpStartLater(const QString &message)
{
    // The session goes after the current signal has been handled.
    QMetaObject::invokeMethod(this, "killSession", Qt::QueuedConnection);
    OfflineBoxes::criticalMsgNonBlock(&mainWindow(), message);
    MainGUI::abortStartSession();
}

// Works on a copy, since filtering changes the definitions and the preloads receive the same
// signal argument. Both filters go through applyFilter(), so a failure gives its reason in
// errorText whether or not the core metrics flag is set.
void LUMMainGUI::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    dropDefinitionsReader(false);
    MetricDefinitions filtered = metricDefinitions;
    QString errorText;
    const bool applied = suiteEnvFlag("CORE_METRICS_ONLY")
            ? filtered.applyFilter(MetricDefinitions::MetricFilterCoreOnly(), errorText)
            : filtered.applyFilter(MetricDefinitions::MetricFilterAcceptAll(), errorText);
    if (!applied)
        giveUpStartLater(errorText);
    if (mWorkflow)
        mWorkflow->setMetricDefinitions(filtered);
}

// Does the same for the exit code as failStart(), but leaves the killing of the session to the
// queued call because the reader is still emitting.
void LUMMainGUI::defaultMetricDefinitionsReaderError(const QString &errorMessage)
{
    dropDefinitionsReader(false);
    giveUpStartLater(tr("Failed to load default metrics definitions: %1").arg(errorMessage));
    if (!isCommandLineInteractive())
        QShutdownGroup::globalInstance()->setExitCode(1);
}

// A user who refuses to end the running session leaves everything as it was, mRunOrigin included.
// Skipping the dialog means not showing it: the run object is still fetched and marked as running
// before the start.
void LUMMainGUI::runAndProfile(bool skipRunDialog)
{
    if (hasSession() && !askKillSession())
        return;
    mRunOrigin = true;
    if (!skipRunDialog) {
        showLUMRunDialog();
        return;
    }
    if (KIVRun *run = runDialog())
        run->setRunning(true);
    doStartSession(true);
}

// Goes straight to the base class because runAndProfile() has already asked about the running
// session; showRunDialog() below would check for one again.
void LUMMainGUI::showLUMRunDialog()
{
    MainGUI::showRunDialog();
}

void LUMMainGUI::showRunDialog()
{
    if (hasSession() && !askKillSession())
        return;
    mRunOrigin = true;
    MainGUI::showRunDialog();
}

// Starts without showing the run dialog, after settling whether MPI is used. Those settings are
// written before the question about a running session, so they stay even if the user declines.
void LUMMainGUI::autoStartTool()
{
    KIVConfig *config = KIVConfig::getInstance();
    const ArgParser *parser = commandLineOf(argParser());
    if (config) {
        // The first matching rule wins: brisk launch turns MPI on whatever the command line says,
        // and an explicit refusal of MPI beats a process count, so isNoMPI() with a count of 4
        // still gives MPI off. The program is probed only when none of these decides.
        if (config->briskLaunchMode) {
            config->setMPIEnabled(true);
        } else if (parser && parser->isNoMPI()) {
            config->setMPIEnabled(false);
        } else if (parser && parser->getNumProcs() > 0) {
            config->setMPIEnabled(true);
        } else if (Portal *portal = Portal::getInstance()) {
            // A program that the portal cannot find is not probed, and the MPI setting stays as it
            // was.
            if (portal->getFileInfo(config->application).exists) {
                const ApplicationProperties answers = portal->probeApplicationProperties(
                        config->application, ApplicationProperties::ProbeMpi);
                config->setMPIEnabled(answers.isMpi);
            }
        }
    }
    if (hasSession() && !askKillSession())
        return;
    mRunOrigin = true;
    if (KIVRun *run = runDialog())
        run->setRunning(true);
    doStartSession(true);
}

void LUMMainGUI::restartProfiling()
{
    // Read once and captured by the lambda, so the action taken matches the question the user saw
    // even if the flag changes while the box is open.
    const bool newRun = mRunOrigin;
    auto *box = new QMessageBox(QMessageBox::Question, tr("Restart Profiling"),
                                newRun ? tr("Would you like to restart profiling from the "
                                            "beginning?")
                                       : tr("Would you like to return to the Welcome screen?"),
                                QMessageBox::Yes | QMessageBox::No, &mainWindow());
    box->setObjectName(QStringLiteral("LUMMainGUI::restartProfilingBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Answered without waiting: the window keeps running meanwhile.
    connect(box, &QMessageBox::finished, this, [this, box, newRun] {
        // Closing the box without choosing a button is treated like No, as anything other than Yes
        // leaves the profile alone.
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes)
            return;
        EditorManager *editors = getEditorManager();
        // The prompt comes before the explore phase ends, because ending it closes the editors'
        // session. Cancelling there cancels the restart as well.
        if (editors && !editors->promptAndSaveUnsavedChanges(QMessageBox::Discard))
            return;
        if (!newRun) {
            endExplorePhase(true);
            return;
        }
        // No welcome page here, since a new run follows immediately.
        endExplorePhase(false);
        if (hasSession() && !askKillSession())
            return;
        mRunOrigin = true;
        if (KIVRun *run = runDialog())
            run->setRunning(true);
        doStartSession(true);
    });
    box->open();
}

// Clearing the start flag first makes a pending continueStartSession() do nothing. The caller's
// wish for the welcome page is overridden when an interactive user has a gathered profile to look
// at.
void LUMMainGUI::killSession(bool showWelcomePage)
{
    mStartInProgress = false;
    // The phase is read before the base class ends the session. Without a workflow the value does
    // not matter, as the test below then fails on mWorkflow.
    const int phase = mWorkflow ? mWorkflow->getCurrentPhase() : 0;
    const bool gathered = phase == LUMWorkflow::FinishPhase
            || phase == LUMWorkflow::ShutdownPhase || phase == LUMWorkflow::ExplorePhase
            || mExploring;
    // The explored profile stays on screen when the session ends after it.
    if (mWorkflow && mWorkflow->getCurrentProfilerData() && isCommandLineInteractive()
        && gathered)
        MainGUI::killSession(false);
    else
        MainGUI::killSession(showWelcomePage);
}

// The base call comes first and mVSystem2 is read after it, so the connection goes to the session
// as that call leaves it. The cast picks the overload without arguments, since killSession is
// overloaded.
void LUMMainGUI::connectVSystem2()
{
    MainGUI::connectVSystem2();
    if (VSystem2 *session = mVSystem2)
        connect(session, &VSystem2::processCriticalExceptionEncountered, this,
                static_cast<void (MainGUI::*)()>(&MainGUI::killSession));
}

// Tells the user about an unexpected stop once per run: startSession() resets mStopReported, so
// three stops in one run give one box and the next run can report again. A finished job or an
// internal debugger error shows no box here.
void LUMMainGUI::receiveStop(StopResponse *stop)
{
    MainGUI::receiveStop(stop);
    const StatusResponse *status = stop ? stop->getStatusResponse() : nullptr;
    if (!status || status->getState() == StatusResponse::Finished
        || status->getState() == StatusResponse::InternalDebuggerError)
        return;
    // The job is being ended in the finish phase: its stops are expected.
    if (mStopReported || (mWorkflow && mWorkflow->getCurrentPhase() == LUMWorkflow::FinishPhase))
        return;
    // A status was obtained from the stop above, so the pointer cannot be null at this point.
    const QString text = stop->toFriendlyString(StopResponse::UsePlaceholder, toolFriendlyName(),
                                                StopResponse::GuardPagesDisabled,
                                                VSystem2::forkMessage(), QString());
    mStopReported = true;
    OfflineBoxes::criticalMsgNonBlock(&mainWindow(), text);
}

// The base class gets the answer even when it is null; the workflow receives the source files only
// from a real one.
void LUMMainGUI::receiveFileList(const FilesResponse *files)
{
    MainGUI::receiveFileList(files);
    if (files && mWorkflow)
        mWorkflow->setDebugFileSet(files->sourceFiles());
}

// Loads the profile named on the command line, with a baseline if the parser is of the type that
// knows one. An interactive user keeps the window after a failure, while an unattended program
// sets exit code 1 and closes.
void LUMMainGUI::autoLoadFile()
{
    const ArgParser *parser = commandLineOf(argParser());
    const QString file = parser ? parser->getAutoLoadFile() : QString();
    // Null means that no file was given. An empty but non-null name goes on to loadProfileFile(),
    // which reports it as an error.
    if (file.isNull())
        return;
    const auto *profilerParser = qobject_cast<const LUMArgParser *>(parser);
    const QString baseline = profilerParser ? profilerParser->getBaselineLumFile() : QString();
    if (!loadProfileFile(file, baseline) && !isCommandLineInteractive()) {
        QShutdownGroup::globalInstance()->setExitCode(1);
        mainWindow().close();
    }
}

// Clears away what is left of the profile on screen, then hands both names to the workflow. False
// means that the load was not begun or failed straight away; an empty name is refused before
// anything is touched, so the open profile survives it.
bool LUMMainGUI::loadProfileFile(const QString &fileName, const QString &baselineFileName)
{
    if (fileName.isEmpty()) {
        OfflineBoxes::criticalMsgNonBlock(
                &mainWindow(), tr("Load Profile File"),
                tr("The file could not be opened or parsed:\n%1").arg(fileName), QString());
        return false;
    }
    // A restart still due for an error of the profile being left would
    // close the sources of the one read now, as a new run's start clears it.
    if (GuiExceptionHandler *handler = exceptionHandler())
        handler->clear();
    // Emptied for every load, so a failure cannot bring back a pair of files remembered from an
    // earlier one.
    mReopenAfterFailedLoad.clear();
    if (mExploring) {
        // A file that cannot be read must not cost the user the profile
        // they had open: its files are read again once the load has failed.
        const ProfilerData *current = mWorkflow ? mWorkflow->getCurrentProfilerData() : nullptr;
        const ProfilerData *baseline = mWorkflow ? mWorkflow->getBaselineProfilerData() : nullptr;
        // The names are copied out here because the profiles they come from may not outlive
        // endExplorePhase() below.
        const QString currentFile = current ? current->sourceLumFile() : QString();
        const QString baselineFile = baseline ? baseline->sourceLumFile() : QString();
        // The old profile is remembered only if it can be read again and differs from the request.
        // With a.lum open and no baseline, loading b.lum stores a.lum and an empty name; loading
        // a.lum again stores nothing, as the retry would fail on the same file. A baseline without
        // a file of its own also rules it out.
        if (isCommandLineInteractive() && !currentFile.isEmpty()
            && (!baseline || !baselineFile.isEmpty())
            && (currentFile != fileName || baselineFile != baselineFileName))
            mReopenAfterFailedLoad = QStringList {currentFile, baselineFile};
        endExplorePhase(true);
    }
    // Nor may a welcome page still due (for a question that was open as the
    // last profile or session ended) end this load: the page would free the
    // profile while its trees are being built on it.
    mRestartTimer.stop();
    return mWorkflow && mWorkflow->loadProfileFile(fileName, baselineFileName);
}

// Leaves the profile on screen: the workflow goes first, then the editors, then the window returns
// to its configuration widgets. Calling it when nothing is being explored is harmless.
void LUMMainGUI::endExplorePhase(bool showWelcomePage)
{
    if (!mExploring)
        return;
    // Cleared before anything else, so a call that comes back here during the steps below returns
    // at once.
    mExploring = false;
    if (mWorkflow)
        mWorkflow->endExplorePhase();
    if (EditorManager *editors = getEditorManager())
        editors->endSession();
    autoSaveSession();
    showConfigureWidgets();
    mExploring = false;
    updateViewModeEnabledStatus(false);
    // The parameter hides the method of the same name, so the call needs the explicit this.
    if (showWelcomePage)
        this->showWelcomePage();
    updateWindowTitle(QString());
    // Sent last, when the window has already left the profile. Listeners such as the editor and
    // version control managers drop what they hold for it.
    emit explorePhaseFinished();
}

// An empty message means that the user has already been told, as after a failed loadProfileFile(),
// and no second box is shown.
void LUMMainGUI::failConversion(const QString &message)
{
    if (!message.isEmpty())
        OfflineBoxes::criticalMsgNonBlock(&mainWindow(), toolFriendlyName(), message, QString());
    // A conversion that did not happen ends the program, with a user or not.
    QShutdownGroup::globalInstance()->setExitCode(1);
    mainWindow().close();
}

// Turns a traffic log into a saved profile and opens the result. Each early check has its own
// message, so the user learns whether the name, the file or the permission is the trouble before
// any parsing starts. A parser of another type yields an empty name and ends in the first of them.
void LUMMainGUI::autoConvertLogFile()
{
    const auto *parser = qobject_cast<const LUMArgParser *>(commandLineOf(argParser()));
    const QString logFile = parser ? parser->getLog2lum() : QString();
    if (logFile.isEmpty()) {
        failConversion(tr("Unable to open log file: name not specified."));
        return;
    }
    if (!QFile::exists(logFile)) {
        failConversion(tr("Unable to open log file: file does not exist: %1").arg(logFile));
        return;
    }
    if (!QFileInfo(logFile).isReadable()) {
        failConversion(tr("Unable to open log file: file is not readable: %1").arg(logFile));
        return;
    }
    // Starts at 1 and is filled in by the loader; it is used only for the wording of the message
    // below.
    int sessions = 1;
    QString errorText;
    const std::unique_ptr<ProfilerData> profile(
            ProfilerSystemLogLoader::createFromFile(logFile, &sessions, &errorText));
    if (!profile) {
        failConversion(tr("Unable to open log file: error loading / parsing file %1.\n\n%2")
                               .arg(logFile, errorText));
        return;
    }
    // The suffix is added to the full name and does not replace the old one, so run.log becomes
    // run.log.lum in the same directory.
    const QString output = logFile + QStringLiteral(".lum");
    profile->writeToFile(output, ProfilerData::WriteSavedProfile);
    // The trailing space belongs to the text: three sessions read "first session (of 3) from log
    // file", while a single one adds nothing and leaves no double space.
    const QString ofSessions
            = sessions >= 2 ? tr("(of %1) ").arg(sessions) : QString();
    OfflineBoxes::infoMsgNonBlock(
            &mainWindow(), toolFriendlyName(),
            tr("<p>Converted first session %1from log file to <tt>%2</tt>\n\n<p>Remember this is "
               "a rough conversion for internal use only. Some metadata in particular may be "
               "inaccurate - if in doubt check the original log file.")
                    .arg(ofSessions, output),
            QString());
    // The profile shown is read back from the file just written, by the same path as any saved
    // profile. On success the window stays open with it.
    if (!loadProfileFile(output, QString()))
        failConversion(QString());
}
