#include "common/startup/app/startup.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/projectfiles/proxystyle.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/remote/connection/connectingtoremotehostview.h"
#include "common/remote/connection/remotefileenginegatherer.h"
#include "common/remote/connection/sshconnector.h"
#include "common/remote/frontendlocalportal.h"
#include "common/remote/remotefileengine.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/app/confighookinstaller.h"
#include "common/startup/app/consolerequests.h"
#include "common/startup/app/debuggertool.h"
#include "common/startup/app/firstshowreport.h"
#include "common/startup/app/messagehandler.h"
#include "common/startup/app/profilertool.h"
#include "common/startup/app/scopedtimerevent.h"
#include "common/startup/app/signalhandlers.h"
#include "common/startup/app/startupstate.h"
#include "common/startup/branding.h"
#include "common/startup/cachedicon.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/kivargparser.h"
#include "common/startup/pngpixmap.h"
#include "common/streams/kivtimer.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/ui/backgroundtaskdialogs.h"
#include "common/utils/filename.h"
#include "common/utils/pathbytes.h"
#include "common/utils/selfexe.h"
#include "common/utils/singleton.h"
#include "common/utils/stacklimit.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"
#include "common/vcs/vcsregistration.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"
#include "platform/kiv-util/coroutine.h"
#include "profiler/session/lumargparser.h"
#include "screenshots/screenshot.h"
#include "screenshots/screenshots.h"
#include "screenshots/userscreenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QResource>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The debugger's splash screen and pictures, the tools' icons and the
// compiler remarks' kind pictures, compiled into the program; outside any
// namespace, as Q_INIT_RESOURCE needs.
static void registerCompiledInResources()
{
    Q_INIT_RESOURCE(platformembeddedicons);
    Q_INIT_RESOURCE(kiv);
    Q_INIT_RESOURCE(remarks);
}

// Exported by QtGui, declared in a private header.
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool on);

namespace {

// Start-up's own process-wide objects: the splash screen while it shows,
// the application object and the configuration store. The message and
// crash handlers read StartupState, not these.
struct Process
{
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<KIVConfig> config;
    // Serves remote file names until exit.
    std::unique_ptr<RemoteFileEngineHandler> remoteFiles;
    // The documentation-screenshot script of a screenshot run; it lives
    // until the process ends.
    std::unique_ptr<QObject> screenshots;
    // The argument vector handed to the application object; it must stay
    // valid as long as the application lives.
    std::vector<QByteArray> argumentBytes;
    std::vector<char *> argumentPointers;
    // Whether prepareProcess has run.
    bool prepared = false;
};

Process &process()
{
    static Process *const instance = new Process;
    return *instance;
}

// The fresh configuration files of a screenshot run: readable by the user
// alone, and gone when the program ends.
class ScreenshotConfigFiles
{
public:
    ~ScreenshotConfigFiles() { remove(); }
    void keep(const QStringList &files)
    {
        for (const QString &file : files) {
            if (file.isEmpty())
                continue;
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_files.append(file);
        }
    }
    void remove()
    {
        for (const QString &file : std::exchange(m_files, {}))
            QFile::remove(file);
    }

private:
    QStringList m_files;
};

ScreenshotConfigFiles &screenshotConfigFiles()
{
    static ScreenshotConfigFiles files;
    return files;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("main", text);
}

void putEnvironment(const QByteArray &name, const QByteArray &value, bool overwrite = true)
{
    sc_setenv(name.constData(), value.constData(), overwrite);
}

// The first of STRIX_CONFIG_DIR, ZORVANE_CONFIG_DIR and STRIX_TOOLS_CONFIG_DIR
// that is set names the variable (else ZORVANE_TOOLS_CONFIG_DIR); then
// KIVCONFIGDIR; then ".zorvane" in the home directory.
QString localConfigDir()
{
    const char *chosen = "ZORVANE_TOOLS_CONFIG_DIR";
    for (const char *name : {"STRIX_CONFIG_DIR", "ZORVANE_CONFIG_DIR", "STRIX_TOOLS_CONFIG_DIR"}) {
        if (qEnvironmentVariableIsSet(name)) {
            chosen = name;
            break;
        }
    }
    if (qEnvironmentVariableIsSet(chosen))
        return pathFromEnvironment(chosen);
    if (qEnvironmentVariableIsSet("KIVCONFIGDIR"))
        return pathFromEnvironment("KIVCONFIGDIR");
    return QDir::home().filePath(QLatin1String(FileName::genericDotToolDir));
}

// major.minor.patch as one number; missing or non-numeric parts count 0.
int versionNumber(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    int number = 0;
    for (int i = 0; i < 3; ++i)
        number = number * 256 + (i < parts.size() ? parts.at(i).toInt() : 0);
    return number;
}

void setApplicationArguments(const QStringList &arguments)
{
    Process &p = process();
    p.argumentBytes.clear();
    p.argumentPointers.clear();
    for (const QString &argument : arguments)
        p.argumentBytes.push_back(argument.toLocal8Bit());
    for (QByteArray &bytes : p.argumentBytes)
        p.argumentPointers.push_back(bytes.data());
    p.argumentPointers.push_back(nullptr);
}

void registerIconResources(const QString &directory, bool interactive)
{
    KIVTimer::masterTimer.eventStart("Registering icon resources");
    const QDir icons(directory);
    const struct
    {
        const char *file;
        const char *failure;
    } resources[] = {
        {"kiv-icons.rcc", "Failed to load icon resources."},
        {"platform-icons.rcc", "Failed to load platform icon resources."},
        {"lum-icons.rcc", "Failed to load LUM icon resources."},
    };
    for (const auto &resource : resources) {
        ScopedTimerEvent timed(QStringLiteral("Registering %1").arg(QLatin1String(resource.file)));
        if (!QResource::registerResource(icons.filePath(QLatin1String(resource.file)))
            && interactive)
            qWarning("%s", resource.failure);
    }
    KIVTimer::masterTimer.eventEnd("Registering icon resources", true);
}

// Qt's fontconfig database came up (nearly) empty: the program restarts once
// with X11 core fonts. The variable it sets is the mark of the restarted
// program, which never restarts again.
[[noreturn]] void restartWithoutFontconfig(int argc, char **argv)
{
    qWarning("%s",
             qPrintable(tr("%1 was unable to find any usable fontconfig fonts.\n"
                           "%1 will restart using X11 fonts instead.")
                            .arg(QLatin1String(Branding::SuiteName))));
    putEnvironment("QT_X11_NO_FONTCONFIG", "1");
    discardEnvCache();
    // argv[0] may be a bare name looked up in PATH, which execv does not do.
    QString program = programToRestart(argc, argv);
    if (program.isEmpty())
        program = pathFromBytes(argv[0]);
    sc_execv(pathToBytes(program).constData(), argv);
    perror("execv");
    std::exit(1);
}

// The crash handler's about text names the operating system, which takes
// lsb_release (a shell script and the programs it starts) to find: the name
// is looked up on a thread of its own once the window is up, so that
// neither the window nor the processor it needs waits for it. Waits for the
// lookup when it goes out of scope, however start-up ends.
class SystemNameLookup
{
public:
    SystemNameLookup()
        : m_thread(QThread::create([] { sc_uname(); }))
    {
    }
    ~SystemNameLookup() { m_thread->wait(); }

    void start()
    {
        if (!m_thread->isRunning() && !m_thread->isFinished())
            m_thread->start();
    }

    // Calls the function on this (the GUI) thread once the name is known:
    // at once when it is, else from the event loop. It may be called twice
    // when the lookup ends meanwhile.
    void whenFound(const std::function<void()> &function)
    {
        QObject::connect(m_thread.get(), &QThread::finished, m_thread.get(), function);
        if (m_thread->isFinished())
            function();
    }

    SystemNameLookup(const SystemNameLookup &) = delete;
    SystemNameLookup &operator=(const SystemNameLookup &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

bool shouldRestartForFonts()
{
    return ConsoleRequests::needsFontconfigRestart(
        qEnvironmentVariableIsSet("QT_X11_NO_FONTCONFIG"), QFontDatabase().families().size());
}

// A run without a user may end before its message boxes answer themselves
// (an offline report run is over in a moment): each box still open is
// closed here, in the order the boxes were made, and so logged, which the
// console log prints. No error the run reported goes unsaid.
void closeOpenMessageBoxes()
{
    if (!OfflineSupport::isOffline())
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->parentWidget())
            continue;
        QList<QMessageBox *> boxes = window->findChildren<QMessageBox *>();
        if (auto *box = qobject_cast<QMessageBox *>(window))
            boxes.prepend(box);
        for (QMessageBox *box : qAsConst(boxes)) {
            if (box->isVisible())
                box->hide();
        }
    }
}

} // namespace

void prepareScreenshotRun()
{
    Screenshots::prepareLook();
    QApplication::setStyle(new ProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))));
    Screenshots::prepareEnvironment();
}

void prepareProcess(const QString &icons, bool interactive)
{
    Process &p = process();
    if (p.prepared)
        return;
    p.prepared = true;
    registerCompiledInResources();
    if (!icons.isEmpty()) {
        registerIconResources(icons, interactive);
        ScopedTimerEvent timed(QStringLiteral("Setting window icon"));
        QApplication::setWindowIcon(CachedIcon(QLatin1String(Branding::SuiteIconName)).icon());
    }
    p.remoteFiles.reset(new RemoteFileEngineHandler);
    // The windows (and the terminal-bound ssh link) that the task and
    // remote models ask for.
    MyRemoteFileInfoGathererHandler::install();
    ConnectingToRemoteHostView::install();
    SshConnector::install();
    BackgroundTaskDialogs::install();
    installConfigHooks();
}

void registerTools()
{
    static const bool registered = [] {
        ScopedTimerEvent timed(QStringLiteral("Registering tools"));
        {
            ScopedTimerEvent timedDebugger(QStringLiteral("Registering DebuggerTool"));
            ZorvaneTool::registerTool(DebuggerTool::instance());
        }
        {
            ScopedTimerEvent timedProfiler(QStringLiteral("Registering ProfilerTool"));
            ZorvaneTool::registerTool(ProfilerTool::instance());
        }
        return true;
    }();
    Q_UNUSED(registered)
}

MainGUI *createMainWindow(const ArgParser *parser, bool docksAfterFirstShow)
{
    MainWindow::getWindow();
    MainGUI::setDebuggerToolInstance(DebuggerTool::instance());
    MainGUI::setProfilerToolInstance(ProfilerTool::instance());
    UserScreenshots::installInWindowMenu();
    // A window first showing its welcome page makes the docks the page
    // hides once it is up; only the first logic, made here, may.
    MainGUI::setDocksAfterFirstShow(docksAfterFirstShow);
    MainGUI *gui = ZorvaneToolWithLogic::createInitialLogic(parser);
    MainGUI::setDocksAfterFirstShow(false);
    return gui;
}

void showMainWindow(MainGUI *gui, bool offline)
{
    MainWindow *window = MainWindow::getWindow();
    if (gui) {
        FirstShowReport::afterFirstShow(window, [logic = QPointer<MainGUI>(gui)] {
            if (logic)
                logic->windowFirstShown();
        });
    }
    // The welcome page, shown in the first turn of the event loop, hides the
    // docks: hidden before the window is, they are neither polished nor laid
    // out for a first show nobody sees them in.
    if (gui && !offline && !gui->isWelcomePageShowing())
        window->hideDockWidgets();
    QMetaObject::invokeMethod(window, "show");
    if (!gui)
        return;
    gui->registerDefaultStartupAction();
    if (!offline)
        QMetaObject::invokeMethod(gui, "showWelcomePage", Qt::QueuedConnection);
    // The start-up action runs once the window and the welcome page are up.
    QMetaObject::invokeMethod(gui, &MainGUI::emitToolStartupOnce, Qt::QueuedConnection);
}

void shutdownApplication()
{
    // Tasks first: their results would land in windows that are going.
    BackgroundTaskManager::getInstance()->shutdown();
    if (ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic()) {
        if (MainGUI *logic = tool->logic())
            logic->setEventProcessingEnabled(false);
    }
    StartupState::instance().hasMainWindow = false;
    StartupState::instance().mainWindow.clear();
    ZorvaneToolWithLogic::blockToolSwitches();
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (!group->isEmpty()) {
        QEventLoop loop;
        QObject::connect(group, qOverload<>(&QShutdownGroup::shutdownFinished), &loop,
                         &QEventLoop::quit);
        group->shutdownOnce(false);
        if (!group->isEmpty())
            loop.exec();
    }
    // The manager's chain of remote portals (and their ssh processes) ends
    // whole; a remote portal installed without the manager goes as well.
    RemoteLaunchManager::getInstance()->turnOff();
    if (Portal::getLocation() == Portal::Remote)
        Portal::setLocal(true);
}

int runEventLoop(bool nested)
{
    try {
        if (nested) {
            QEventLoop loop;
            loop.exec();
        } else {
            QCoreApplication::exec();
        }
    } catch (Exception *exception) {
        const std::unique_ptr<Exception> owned(exception);
        qCritical("%s",
                  qPrintable(QStringLiteral("Trace: %1\nMessage: %2")
                                 .arg(exception->getTrace() + QLatin1Char('\n'),
                                      exception->getMessages().join(QLatin1Char('\n'))
                                          + QLatin1Char('\n'))));
    }
    shutdownApplication();
    closeOpenMessageBoxes();
    if (ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic())
        tool->deleteLogic();
    MainWindow::destroyWindow();
    process().config.reset();
    process().splash.reset();
    process().application.reset();
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (const int signal = group->signalNumber())
        ::raise(signal);
    return group->exitCode();
}

int strixMain(int argc, char **argv)
{
    Process &p = process();
    qInstallMessageHandler(messageHandler);

    if (suiteEnvFlag("FRONTEND_WAIT_FOR_ATTACH")) {
        // A debugger attaches and clears the flag to go on.
        volatile bool waiting = true;
        while (waiting)
            sc_usleep(100000);
    }
    qt_set_sequence_auto_mnemonic(true);
    fixStackLimit(argc, argv);
    ::signal(SIGTTIN, SIG_IGN);

    registerTools();
    Singleton<ZorvaneGlobals>::instance()->setLocalConfigDir(localConfigDir());
    // The command line is read before the application exists, and the
    // profiler's target hosts are read with it: their probe files and the
    // program that makes them are found in the installation.
    if (const QString self = programToRestart(argc, argv); !self.isEmpty())
        Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(
            QDir::cleanPath(QFileInfo(self).absolutePath() + QStringLiteral("/..")));
    version_control::registerImplClasses();
    FrontendLocalPortal::createFrontendLocalPortal();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    ZorvaneTool *tool = nullptr;
    {
        ScopedTimerEvent timed(QStringLiteral("Setting initial tool"));
        const QString toolName = ArgParser::getToolName(arguments);
        tool = toolName.isNull() ? DebuggerTool::instance() : ZorvaneTool::forName(toolName);
        if (!tool) {
            qCritical("%s",
                      qPrintable(QStringLiteral("No known %1 tool matches name '%2'")
                                     .arg(QLatin1String(Branding::SuiteName), toolName)));
            return 1;
        }
    }
    Maybe<SystemInfo> systemInfo;
    if (PortalUtils *utils = Portal::getInstance()->utils())
        systemInfo = utils->getSystemInfo();
    const SystemInfo system = systemInfo.isValid() ? systemInfo.value() : SystemInfo();
    ZorvaneTool::setInitialTool(tool);
    auto *toolWithLogic = dynamic_cast<ZorvaneToolWithLogic *>(tool);
    if (!toolWithLogic)
        return 1;

    ArgParser *parser = nullptr;
    {
        ScopedTimerEvent timed(QStringLiteral("Creating ArgParser"));
        parser = toolWithLogic->createArgParserAndReadCommandLine(arguments, system.getPlatform());
    }
    {
        ScopedTimerEvent timed(QStringLiteral("Setting ArgParser"));
        ArgParser::setCommandLineArgParser(parser);
    }
    auto *interactiveParser = qobject_cast<InteractiveToolArgParser *>(parser);
    const bool reverseConnect = interactiveParser && interactiveParser->isReverseConnect();

    if (parser->isSleep()) {
        ScopedTimerEvent timed(QStringLiteral("Sleeping for a while..."));
        sc_sleep(60);
    } else if (auto *kivParser = qobject_cast<KIVArgParser *>(parser);
               kivParser && kivParser->isSelfAttach()) {
        ScopedTimerEvent timed(QStringLiteral("Waiting for self-attach"));
        QProcess::startDetached(arguments.first(),
                                {BaseArgParser::hyphenate(KIVArgParser::kAttach), arguments.first(),
                                 QString::number(sc_getpid())});
        sc_sleep(10);
    }

    setApplicationArguments(parser->getAugmentedArguments(tool));
    int applicationArgc = int(p.argumentPointers.size()) - 1;

    const QString minimumQt = QStringLiteral("4.7");
    if (versionNumber(QLatin1String(qVersion())) < versionNumber(minimumQt)) {
        if (!QCoreApplication::instance())
            p.application.reset(new QApplication(applicationArgc, p.argumentPointers.data()));
        const QString text = QStringLiteral("Executable '%1' requires Qt %2, found Qt %3.")
                                 .arg(arguments.first(), minimumQt, QLatin1String(qVersion()));
        QMessageBox::critical(nullptr, QStringLiteral("Incompatible Qt Library Error"), text,
                              QMessageBox::Abort);
        qFatal("%s", qPrintable(text));
    }

    const bool consoleOnly = parser->isPrintVersion() || parser->isHelp()
        || parser->isArgumentSpecificHelp() || parser->isCleanConfig()
        || parser->isAutomaticConfig() || parser->shouldListMetrics() || parser->shouldListMpis()
        || reverseConnect;
    std::optional<SystemNameLookup> systemName;
    if (!consoleOnly)
        systemName.emplace();

    const QString screenshots = parser->getScreenshots();
    if (suiteEnvFlag("DISABLE_DESKTOP_AWARENESS"))
        QGuiApplication::setDesktopSettingsAware(false);
    if (!screenshots.isEmpty())
        prepareScreenshotRun();
    QFont::insertSubstitution(QStringLiteral(".Lucida Grande UI"), QStringLiteral("Lucida Grande"));

    if (consoleOnly) {
        p.application.reset(new QCoreApplication(applicationArgc, p.argumentPointers.data()));
    } else {
        if (parser->isInteractive())
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        else
            // A run without a user needs no display; Qt 5.15 here has no
            // headless plug-in, offscreen does its work.
            putEnvironment("QT_QPA_PLATFORM", "offscreen");
        p.application.reset(new QApplication(applicationArgc, p.argumentPointers.data()));
        StartupState::instance().offscreenPlatform
            = QGuiApplication::platformName() == QLatin1String("offscreen");
    }
    QCoreApplication::setApplicationName(QLatin1String(Branding::SuiteName));
    QCoreApplication::setOrganizationDomain(QLatin1String(Branding::OrganizationURL));
    QCoreApplication::setOrganizationName(QLatin1String(Branding::OrganizationName));

    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const QString installPath
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    globals->setLocationsFromInstallPath(installPath);
    {
        ScopedTimerEvent timed(QStringLiteral("Setting Zorvane path env vars"));
        const QByteArray path = pathToBytes(installPath);
        for (const char *name : {"STRIX_TOOLS_PATH", "STRIX_TOOLS_PATH", "KIVPATH"})
            putEnvironment(name, path);
        putEnvironment(
            "SSH_ASKPASS",
            pathToBytes(QDir(globals->libexecPath()).filePath(QStringLiteral("passprompt"))),
            false);
        discardEnvCache();
    }
    prepareProcess(consoleOnly || suiteEnvFlag("NO_ICONS") ? QString() : globals->iconsPath(),
                   parser->isInteractive());

    if (!consoleOnly && !suiteEnvFlag("NO_SPLASH")) {
        const QPixmap splash = pngPixmap(QStringLiteral(":/kiv/splash.png"));
        if (!splash.isNull()) {
            p.splash.reset(new QSplashScreen(splash));
            p.splash->show();
        }
    }
    QDir().mkpath(globals->localConfigDir());

    StartupState &state = StartupState::instance();
    state.messagesToConsole = suiteEnvFlag("ERRORS_TO_STDERR") || sc_isatty(0) || !parser->isGui();
    state.mainWindow.clear();

    QShutdownGroup *group = QShutdownGroup::globalInstance();
    group->setQuitOnShutdown(true);
    group->setAutoDelete(true);

    if (parser->hasError()) {
        tool->printCmdLineArgError(parser->errorMessage());
        return 1;
    }
    if (const int metricStatus = ConsoleRequests::metricRequests(*parser, *tool);
        metricStatus >= 0)
        return metricStatus;
    if (reverseConnect) {
        tool->printCmdLineArgError(
            QStringLiteral("Reverse Connect (--connect) is not supported on this platform."));
        return 1;
    }

    if (screenshots.isEmpty()) {
        p.config.reset(new KIVConfig(parser));
    } else {
        // Pictures never show the user's own settings: a configuration of
        // two fresh files.
        QString systemFile;
        QString userFile;
        const int systemResult = Portal::getInstance()->createTempFile(systemFile);
        qDebug("Temporary system configuration file '%s' (result %d)", qPrintable(systemFile),
               systemResult);
        const int userResult = Portal::getInstance()->createTempFile(userFile);
        qDebug("Temporary user configuration file '%s' (result %d)", qPrintable(userFile),
               userResult);
        screenshotConfigFiles().keep({systemFile, userFile});
        p.config.reset(new KIVConfig(systemFile, userFile));
        if (p.config->getMPIVersionInfo().getName() != QLatin1String("OpenMPI")) {
            screenshotConfigFiles().remove();
            qFatal("%s", qPrintable(tr("You need OpenMPI in your PATH to take the screenshots.")));
        }
    }

    if (parser->shouldListMpis()) {
        if (SessionLaunch *launch = Portal::getInstance()->sessionLaunch())
            launch->printMpiList();
        return 0;
    }
    if (parser->isPrintVersion()) {
        tool->printVersion();
        return 0;
    }
    if (parser->isHelp()) {
        tool->printHelp();
        return 0;
    }
    if (parser->isArgumentSpecificHelp()) {
        // A target host or a CPU metrics text that could not be used
        // was printed like help, but the run failed.
        const auto *profilerParser = qobject_cast<const LUMArgParser *>(parser);
        return profilerParser && profilerParser->hasPerfMetricsFailure() ? 1 : 0;
    }

    if (!qEnvironmentVariableIsSet("KIV_NO_HANDLER") && !qEnvironmentVariableIsSet("LUM_NO_HANDLER")
        && !qEnvironmentVariableIsSet("ZORVANE_NO_HANDLER")
        && !qEnvironmentVariableIsSet("STRIX_NO_HANDLER")) {
        // The handlers go in now; the about text, which waits for the name
        // of the operating system, follows once the name is known, so that
        // the window never waits for lsb_release.
        SignalHandlers::install(group, SignalHandlers::settingsFromEnvironment(!systemName));
        if (systemName)
            systemName->whenFound([] {
                SignalHandlers::setAboutText(MainGUI::getAboutText(true).toLocal8Bit());
            });
    }

    if (parser->isAutomaticConfig())
        return ConsoleRequests::automaticConfig(*parser, *p.config);
    if (parser->isCleanConfig())
        return ConsoleRequests::cleanConfig(*p.config);

    const bool configRead = p.config->read();
    if (!consoleOnly && screenshots.isEmpty()) {
        p.config->applyStyleSettings();
        p.config->applyGlobalFontSettings();
    }
    const int fontStatus = ConsoleRequests::fontOption(arguments);
    if (fontStatus >= 0)
        return fontStatus;
    if (!consoleOnly && parser->isInteractive() && shouldRestartForFonts())
        restartWithoutFontconfig(argc, argv);
    if (!configRead)
        p.config->writeSettings();

    const bool offline = toolWithLogic->configureOfflineSupport(parser);
    if (!parser->isInteractive()) {
        p.config->cleanForNonInteractive();
        p.config->setQueueUsed(false);
    }
    globals->setDebugMode(parser->isDebug() || suiteEnvFlag("DEBUG"));
    // The logic's init applies the command line to the configuration (the
    // tool's own applier), before any window content is built.

    // The modes the views start from, before any view or logic exists.
    Morphable::setInitialModes(parser->isSingleProcessMode());
    p.config->setSingleProcessMode(parser->isSingleProcessMode());

    MainWindow *window = MainWindow::getWindow();
    state.mainWindow = window;
    state.hasMainWindow = true;
    MainGUI *gui = createMainWindow(parser, !offline && screenshots.isEmpty());
    // An offline run has nobody to close a window that blocks it: the
    // watchdog asks the logic to kill the session instead.
    OfflineWatchdog *watchdog = OfflineWatchdog::createWatchdog();
    if (!parser->isInteractive() && gui) {
        QObject::connect(watchdog, &OfflineWatchdog::requestKillSession, gui,
                         qOverload<>(&MainGUI::killSession));
        watchdog->startTimer();
        QObject::connect(Singleton<OfflineSupport>::instance(),
                         &OfflineSupport::requestKillSession, gui,
                         qOverload<>(&MainGUI::killSession));
    }

    Screenshot::setMainWindow(window);
    // Pictures at idle points, when the setting asks for them.
    Screenshot::takeAtIdlePoints(gui);
    // Watched after the report is, so that the report goes out first.
    FirstShowReport::installFromEnvironment(window);
    if (systemName)
        FirstShowReport::afterFirstShow(window, [&systemName] { systemName->start(); });
    showMainWindow(gui, offline);
    if (gui)
        gui->connectToRemoteSystemFromCmdLine();
    if (parser->isConsole() || !parser->getScriptFile().isEmpty()
        || !parser->getScriptCommands().isEmpty())
        qFatal("%s",
               qPrintable(QStringLiteral("%1 does not support scripts on this platform.")
                              .arg(QLatin1String(Branding::SuiteName))));
    if (!screenshots.isEmpty() && gui) {
        // The script runs in a coroutine, so that its scenes can wait, once
        // the tool has finished starting up.
        p.screenshots.reset(toolWithLogic->createScreenshots(window, gui, nullptr));
        if (auto *script = qobject_cast<Screenshots *>(p.screenshots.get())) {
            Coroutine *run = Screenshots::createRun(script, screenshots, script);
            run->setAutoDelete(true);
            gui->registerToolStartupAction(run, "1cont()");
        }
    }
    p.splash.reset();

    return runEventLoop(false);

}
