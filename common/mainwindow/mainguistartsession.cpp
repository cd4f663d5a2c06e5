// MainGUI's road from a request to start to a launching session: the
// pre-launch checks, the switch to the session page, the launch parameters
// (process count with hidden processes, back-end debugger, standard-input
// forwarding, environment), the session object with its progress dialog and
// the session log file.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/stringexceptionhandler.h"
#include "common/launch/debuggers.h"
#include "common/launch/mpiversioninfo.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/startupprogressdialog.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/protocol/exception.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/run/kivrun.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/logger.h"
#include "common/utils/filename.h"
#include "common/utils/platformsupport.h"
#include "common/utils/range.h"
#include "common/utils/singleton.h"
#include "common/utils/stringutils.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/breakpoints/plugin.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/session/vsystem2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStackedWidget>

#include <climits>

namespace {

const QString SamplerDebugger = QStringLiteral("gdb-161");

CompactSet<int> firstRanks(int count)
{
    CompactSet<int> ranks;
    if (count > 0)
        ranks.insertRange(Range<int>(0, count));
    return ranks;
}

// The MPI starter and its arguments as one command line, in the run mode
// given.
QString starterCommandLine(const KIVConfig &config, LaunchConfig::RunMode mode)
{
    return config.getMpiRun(mode) + QLatin1Char(' ')
        + StringUtils::escapeAndFoldCommandLineArguments(config.getMpiArguments(mode), true);
}

// The Brisk Launch starter follows the user's own starter when the override
// setting says so.
LaunchConfig::RunMode briskRunMode(const KIVConfig &config)
{
    return config.overrideMpiRun ? LaunchConfig::Normal : LaunchConfig::FromBriskLaunch;
}

} // namespace

// ---- Decisions of the sequence ----

int MainGUI::totalProcessCount(int requested, int hiddenAtStart, int hiddenAtEnd)
{
    // Brisk Launch (-1) learns the count from the session later.
    if (requested <= 0)
        return requested;
    return requested + hiddenAtStart + hiddenAtEnd;
}

QString MainGUI::resolveDebuggerName(QString forced, const QStringList &known,
                                     const QString &configured, bool requiresSampler,
                                     QString *warning)
{
    if (!forced.isEmpty()) {
        if (forced == QLatin1String("gdb-oneapi"))
            forced = QStringLiteral("oneapi-gdb");
        if (known.contains(forced))
            return forced;
        if (warning)
            *warning = QStringLiteral("%1 is not a valid debugger name").arg(forced);
        return configured;
    }
    if (configured != SamplerDebugger && requiresSampler)
        return SamplerDebugger;
    return configured;
}

bool MainGUI::shouldForwardStdin(bool inputFile, bool offline, bool neverForward,
                                 bool alwaysForward)
{
    if (inputFile)
        return false;
    if (offline && !neverForward)
        return true;
    return alwaysForward;
}

QString MainGUI::sessionLogFileName(const QString &directory, const QString &base,
                                    int processes, const QDateTime &start)
{
    return QDir(directory).filePath(
        QStringLiteral("%1_%2p_%3.log")
            .arg(base, QString::number(processes),
                 start.toString(QStringLiteral("yyyy-MM-dd_hh-mm"))));
}

// ---- Starting ----

void MainGUI::doStartSession(bool fromAutoStartTool)
{
    if (mArgParser && !mArgParser->isInteractive() && mArgParser->isManualLaunch())
        printManualLaunchHelp();
    KIVConfig *config = KIVConfig::getInstance();
    int numProcesses = -1;
    if (!config || !config->briskLaunchMode) {
        if (config)
            config->writeSettings();
        // Without a run dialog the settings hold what it would show.
        const KIVRun *run = runDialog();
        numProcesses = run ? run->getNumProcesses() : (config ? config->getNumProcesses() : 0);
    }
    startSession(numProcesses, fromAutoStartTool);
}

void MainGUI::abandonStart()
{
    mHidePreviousOutputButton = false;
    // A run dialog not made yet is not running.
    if (mRunDialog)
        mRunDialog->setRunning(false);
    killAndClearSession();
}

void MainGUI::abortStartSession()
{
    abandonStart();
}

void MainGUI::startSession(int numProcesses, bool fromAutoStartTool)
{
    try {
        mWindow.show();
        if (mExceptionHandler)
            mExceptionHandler->clear();
        mIOSummary.clear();

        if (!checkSharedDirectory(false, false)) {
            abandonStart();
            return;
        }
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        const char *proxyVariable = nullptr;
        if (tool && tool->isDebugger() && !checkForCrayCudaProxy(&proxyVariable)) {
            abandonStart();
            throw new Exception(4032, QString::fromLatin1(proxyVariable ? proxyVariable : ""));
        }
        if (fromAutoStartTool && (!checkTargetApp() || !checkStopLocation())) {
            abandonStart();
            return;
        }
        if (numProcesses == 0) {
            abandonStart();
            throw new Exception(5004, QStringLiteral("startSession: size returned zero"));
        }
        if (Morphable::isSingleProcessMode())
            numProcesses = 1;

        // The dialog follows the session from its start: made now if no one
        // has asked for it yet, so that it is disabled with the others.
        runDialog();
        hideWelcomePage();

        emit sessionInitiating();
        // Lets the window repaint before the launch; no user input and no
        // sockets are handled here. Off once the application shuts down.
        if (isEventProcessingEnabled())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                            | QEventLoop::ExcludeSocketNotifiers
                                            | QEventLoop::X11ExcludeTimers);
        startupSequence(numProcesses);
    } catch (Exception *error) {
        if (mVSystem2)
            mVSystem2->internalException(error, nullptr, true);
        else
            emit reportException(error);
        delete error;
    }
}

void MainGUI::setPreloads()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->clearPreloads();
}

StartupProgressDialog *MainGUI::startupProgressDialog() const
{
    return mStartupProgressDialog;
}

QString MainGUI::getTarget() const
{
    return mVSystem2 ? mVSystem2->getTarget() : QString();
}

Environment MainGUI::generateLaunchEnvironment() const
{
    KIVConfig *config = KIVConfig::getInstance();
    Environment environment = config ? config->getEnvironment() : Environment();
    const KIVRun *run = runDialog();
    if (!run)
        return environment;
    for (const Plugin *plugin : run->getSelectedPlugins()) {
        if (!plugin)
            continue;
        for (const QString &entry : plugin->getEnvironment()) {
            const QPair<QString, QString> nameValue = Environment::parseNameValue(entry);
            // "=value" names nothing to set.
            if (!nameValue.first.isEmpty())
                environment.set(nameValue.first, nameValue.second, Environment::Overwrite);
        }
    }
    return environment;
}

void MainGUI::continueInOfflineMode()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (config && !config->silent)
        printConfigSummary();
}

bool MainGUI::startupSequence(int numProcesses)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return false;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const bool interactive = !mArgParser || mArgParser->isInteractive();

    mOpenHelpAtFirstIdle = true;
    mSharedDirectoryChecked = false;

    const int hiddenAtStart = hideProcsFromStart();
    const int hiddenAtEnd = hideProcsFromEnd();
    const int count = totalProcessCount(numProcesses, hiddenAtStart, hiddenAtEnd);

    setPreloads();

    const QString inputFile = config->inputFileEnabled ? config->inputFile : QString();

    LaunchParams params;
    const KIVRun *run = runDialog();
    if (run) {
        params = run->launchParams();
    } else {
        params.numMpcTasks = config->getNumMpcTasks();
        params.numNodes = config->getNumNodes();
        params.numOpenMPThreads = config->getNumOpenMPThreads();
        params.workingDirectory = config->getWorkingDirectory();
    }
    params.numProcesses = count;

    Portal *portal = Portal::getInstance();
    const QString forced = portal ? portal->getSuiteEnvArg(QStringLiteral("FORCE_DEBUGGER"))
                                  : QString();
    QStringList knownDebuggers;
    if (!forced.isEmpty()) {
        // An unanswered question leaves the list empty.
        if (Debuggers *debuggers = Portal::debuggers())
            knownDebuggers = debuggers->getDebuggerNames().valueOr(QStringList());
    }
    QString warning;
    const QString debuggerName
        = resolveDebuggerName(forced, knownDebuggers, config->getDefaultDebugger(),
                              tool && tool->requiresSampler(), &warning);
    if (!warning.isEmpty())
        qWarning("%s", qUtf8Printable(warning));

    const MPIVersionInfo mpi = config->getMPIVersionInfo();
    const bool attach = config->attachModeEnabled;
    const bool manualLaunch = config->manualLaunchModeEnabled;
    const bool core = config->coreModeEnabled;
    const bool brisk = config->briskLaunchMode;
    const bool cuda = config->isCudaEnabled();
    const bool rocm = config->isRocmEnabled();
    const bool xe = config->isIntelXeEnabled();
    const bool mpc = run && run->isMpcApplication();

    params.environment = generateLaunchEnvironment();

    const bool forward = shouldForwardStdin(!inputFile.isEmpty(), !interactive,
                                            suiteEnvFlag("NEVER_FORWARD_STDIN"),
                                            suiteEnvFlag("ALWAYS_FORWARD_STDIN"));
    config->setForwardStdin(forward);

    const bool inputEnabled = !run || run->isInputEnabled();
    const bool interactiveInput = !attach && !forward && inputEnabled && !core
        && (!config->canUseMultipleProcs() || mpi.canSendInput() != MPIVersionInfo::SendNowhere);

    Morphable::setInteractiveInputEnabled(interactiveInput);
    Morphable::setRocmEnabledinSession(rocm);
    Morphable::setCudaEnabledinSession(cuda || suiteEnvFlag("CUDA_FAKE_KERNEL"));
    Morphable::setIntelXeEnabledinSession(xe);

    sessionAboutToStart();
    if (KIVOutputView *view = getOutputView())
        view->clear();
    if (mIODock)
        mIODock->setEnabled(true);

    if (attach)
        config->setMemoryDebuggingTemporarilyEnabled(true);
    else if (core)
        config->setMemoryDebuggingTemporarilyDisabled(true);

    mVSystem2 = new VSystem2(&mWindow, params, debuggerName, interactiveInput, cuda, rocm, xe, mpc,
                             hiddenAtStart, hiddenAtEnd > 0 ? hiddenAtEnd : INT_MIN,
                             std::make_shared<StringExceptionHandler>(interactive), nullptr,
                             &mIOSummary);
    VSystem2 *session = mVSystem2;

    QString title;
    if (manualLaunch)
        title = QString();
    else if (brisk && config->isMPIEnabled())
        title = starterCommandLine(*config, briskRunMode(*config));
    else if (brisk)
        title = config->application + QLatin1Char(' ') + config->arguments;
    else
        title = QFileInfo(session->getTarget()).fileName();
    auto *dialog = new StartupProgressDialog(&mWindow, title, count);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mStartupProgressDialog = dialog;

    connectVSystem2();

    connect(session, &VSystem2::debuggersStarting, dialog, &QWidget::show);
    connect(dialog, &StartupProgressDialogBase::cancel, session, &VSystem2::cancelStartup);
    connect(dialog, &StartupProgressDialogBase::pause, session, &VSystem2::pauseAll);
    connect(session, &VSystem2::processesConnected, dialog,
            &StartupProgressDialogBase::processesConnected);
    connect(session, &VSystem2::processesReady, dialog,
            &StartupProgressDialogBase::processesReady);
    connect(session, &VSystem2::processesDisconnected, dialog,
            &StartupProgressDialogBase::processesDisconnected);
    connect(session, &VSystem2::processesUnready, dialog,
            &StartupProgressDialogBase::processesUnready);
    connect(session, &VSystem2::startupMessage, dialog,
            &StartupProgressDialogBase::showUserMessage);
    connect(this, &MainGUI::sessionStartupOutputReceived, dialog,
            &StartupProgressDialogBase::appendOutput);
    connect(this, &MainGUI::sessionStartupComplete, dialog,
            &StartupProgressDialogBase::safeDeleteLater);
    connect(this, &MainGUI::sessionTerminating, dialog,
            &StartupProgressDialogBase::safeDeleteLater);

    const QDateTime startTime = QDateTime::currentDateTime();
    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    bool debugLogging = globals && globals->isDebugMode();
    QString logFile = mLogFile;
    RemoteLaunchManager *remote = RemoteLaunchManager::getInstance();
    const bool forwarding = remote && remote->isForwarding();
    bool remoteLogging = RemoteLaunchManager::isAnyRemote();
    if (forwarding)
        remoteLogging = mLogType != LogNone && remote->portal();
    if (mLogType != LogNone) {
        switch (mLogType) {
        case LogAutomatic: {
            const auto *withLogic = dynamic_cast<const ZorvaneToolWithLogic *>(tool);
            debugLogging = withLogic ? withLogic->shouldEnableDebugLogging(params)
                                     : params.numProcesses < 65;
            break;
        }
        case LogDebug:
            debugLogging = true;
            break;
        default:
            debugLogging = globals && globals->isDebugMode();
            break;
        }
        const QString base = brisk || config->application.isEmpty()
            ? QStringLiteral("brisk-launch")
            : QFileInfo(config->application).fileName();
        logFile = sessionLogFileName(mLogsDirectory, base, count, startTime);
        const QString line = (debugLogging ? tr("Logging to: %1 (debug mode)")
                                           : tr("Logging to: %1"))
                                     .arg(logFile)
            + QLatin1Char('\n');
        mIOSummary.append(line, IOChannel::Zorvane);
        if (KIVOutputView *view = getOutputView())
            view->appendTextWithChannel(line, IOChannel::Zorvane);
    }
    if (!forwarding && logFile.isEmpty())
        logFile = Logger::logFileName("LOG", QStringLiteral("kiv"), QString());
    const QPointer<VSystem2> launching(session);
    session->init(logFile, debugLogging, remoteLogging);
    if (!launching)
        return false;

    const QString startText = startTime.toString(Qt::TextDate);
    if (brisk) {
        LogMessage::create(LogMessage::Info,
                           tr("Launching %1\nat %2")
                               .arg(starterCommandLine(*config, briskRunMode(*config)), startText),
                           CompactSet<int>())
            .log();
    } else if (!manualLaunch && !(attach && config->application.isEmpty())) {
        // A session that gave up before it set up its target still names
        // the program it was asked to start.
        const QString target
            = session->getTarget().isEmpty() ? config->application : session->getTarget();
        QDateTime modified;
        if (Portal *sources = Portal::getSourceCodeReaderInstance())
            modified = sources->getFileInfo(target).lastModified;
        const QString modifiedText
            = modified.isValid() ? modified.toString(Qt::TextDate) : tr("Unknown");
        const QString text = session->isAttach()
            ? tr("Attaching to program %1 %2\nat %3\nExecutable modified on %4")
            : tr("Launching %1 %2\nat %3\nExecutable modified on %4");
        const CompactSet<int> ranks = firstRanks(count);
        LogMessage::create(LogMessage::Info,
                           text.arg(target, config->arguments, startText, modifiedText),
                           ranks)
            .log();
        if (!params.workingDirectory.isEmpty())
            LogMessage::create(LogMessage::Info,
                               tr("Working directory set to %1").arg(params.workingDirectory),
                               ranks)
                .log();
        const QString variables = config->getMPIEnvironmentVariables(false);
        if (!variables.isEmpty())
            LogMessage::create(LogMessage::Info,
                               tr("Adding environment variables:\n%1").arg(variables), ranks)
                .log();
    }

    // Killed meanwhile (the launch runs events): the dialog goes with the
    // session.
    if (mKillingSession || !mStartupProgressDialog)
        return false;

    Morphable::setCoreMode(core);
    Morphable::setGroupMode(!Morphable::isSingleProcessMode() && session->getUserVisibleProcs() != 1);
    dialog->setDebugStarterProcess(session->extraStarterProcess());
    dialog->setManualLaunch(manualLaunch);
    const QString starter = brisk ? config->getMpiRun(LaunchConfig::Current)
                                  : mpi.getMPIExecutableName();
    const QString starterName = QFileInfo(starter).fileName();
    dialog->setMpirunName(starterName.isEmpty() ? QStringLiteral("mpirun") : starterName);
    if (manualLaunch) {
        const QString client = QDir(portal ? portal->kivPath() : QString())
                                   .filePath(QStringLiteral("bin/")
                                             + QLatin1String(FileNameStrixClient));
        const QString how = config->getUseSessionCookies()
            ? QStringLiteral(" --kivsessionfile ") + session->sessionFileName()
            : QStringLiteral("--kivhost ") + session->getLaunchHostName()
                + QStringLiteral(" --kivsession ") + QString::number(session->session());
        dialog->setKIVDebuggerCommandLine(client + QLatin1Char(' ') + how);
    }
    return true;
}
