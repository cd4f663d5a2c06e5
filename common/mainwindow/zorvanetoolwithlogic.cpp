/*
 * Creates, initialises and replaces the main-window logic of a tool, and handles the tool's
 * command line and console text. At startup createInitialLogic() builds the current tool's logic
 * on the main window. A later switch goes through the event loop in two stages:
 * DelayedSwitch::run() starts the shutdown of the old logic, and the old logic's destruction
 * triggers continueToolSwitch(), which clears the window, makes the target current and builds its
 * logic. sSwitchPending spans both stages, so that two switches cannot overlap.
 */
#include "common/mainwindow/zorvanetoolwithlogic.h"

#include "common/launch/launchparams.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/offlineoutputlog.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/argparser.h"

#include <cstdio>

namespace {

// True from an accepted switch request until the new logic is built; plain
// because every switch runs on the GUI thread.
bool sSwitchPending = false;

void writeToStdout(const QString &text)
{
    // The byte count comes from the converted array because it can differ from the text's length:
    // in UTF-8, "é" is one character but two bytes.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

Platform::Enum currentPortalPlatform()
{
    // Without a portal, its utils or a valid answer, the result is the platform of a
    // default-constructed SystemInfo.
    SystemInfo info;
    if (Portal *portal = Portal::getInstance()) {
        if (PortalUtils *utils = portal->utils()) {
            const Maybe<SystemInfo> answer = utils->getSystemInfo();
            if (answer.isValid())
                info = answer.value();
        }
    }
    return info.getPlatform();
}

} // namespace

ZorvaneToolWithLogic::~ZorvaneToolWithLogic()
{
    deleteLogic();
}

bool ZorvaneToolWithLogic::isLogicInitialised() const
{
    return mLogic && mLogic->isLogicInitialised();
}

void ZorvaneToolWithLogic::switchToTool(ZorvaneTool *tool)
{
    switchCurrentTool(tool, nullptr);
}

// Returns an empty string on success, otherwise the error text. A parser with errors is deleted
// here and never becomes the global one.
QString ZorvaneToolWithLogic::setGlobalArgParser(const QStringList &arguments,
                                                 Platform::Enum platform)
{
    ArgParser *parser = createArgParserAndReadCommandLine(arguments, platform);
    if (!parser)
        return QStringLiteral("No command-line parser for %1.").arg(getCanonicalName());
    if (parser->hasError()) {
        // Copied before the delete, since the parser is gone when the text is returned.
        const QString error = parser->errorMessage();
        delete parser;
        return error;
    }
    ArgParser::setCommandLineArgParser(parser);
    return QString();
}

void ZorvaneToolWithLogic::printVersion()
{
    writeToStdout(MainGUI::getAboutText(true) + QLatin1Char('\n'));
}

void ZorvaneToolWithLogic::printHelp()
{
    QString help = getCmdLineHeader();
    // Without a global parser only the header is printed.
    if (ArgParser::commandLine)
        help += ArgParser::commandLine->getHelpText();
    writeToStdout(help);
}

QObject *ZorvaneToolWithLogic::createScreenshots(MainWindow *, MainGUI *, QObject *)
{
    return nullptr;
}

bool ZorvaneToolWithLogic::shouldEnableDebugLogging(const LaunchParams &params) const
{
    return params.numProcesses < 65;
}

bool ZorvaneToolWithLogic::configureOfflineSupport(const ArgParser *)
{
    return false;
}

// The parser must not be null. Each call for a non-interactive run adds a new pair of logs, so a
// second call would add them twice.
bool ZorvaneToolWithLogic::addConsoleOfflineLogs(const ArgParser *parser)
{
    if (parser->isInteractive())
        return false;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->addLog(new CmdlineOfflineLog);
    support->addLog(new OfflineOutputLog);
    return true;
}

ZorvaneToolWithLogic *ZorvaneToolWithLogic::currentToolWithLogic()
{
    // The cast gives null both when there is no current tool and when that tool is of a kind that
    // owns no logic.
    return dynamic_cast<ZorvaneToolWithLogic *>(ZorvaneTool::currentTool());
}

MainGUI *ZorvaneToolWithLogic::createInitialLogic(const ArgParser *parser)
{
    ZorvaneToolWithLogic *tool = currentToolWithLogic();
    if (!tool)
        return nullptr;
    // The main window must exist by now, as it is dereferenced unchecked. A logic already present
    // is kept and returned.
    tool->createAndInitLogic(*MainWindow::getWindow(), parser);
    return tool->mLogic;
}

void ZorvaneToolWithLogic::createAndInitLogic(MainWindow &window, const ArgParser *parser)
{
    if (mLogic)
        return;
    // Stored before any initialisation, so that code run while the logic
    // initialises reaches it through the current tool.
    mLogic = createLogic(window, parser);
    if (!mLogic)
        return;
    mLogic->init();
    mLogic->initMenuBar();
    mLogic->initWindowLayout();
    // Set last, so isLogicInitialised() doesn't report true on account of this call while the menu
    // bar and layout are still being built.
    mLogic->setLogicInitialised();
}

void ZorvaneToolWithLogic::switchCurrentTool(ZorvaneTool *tool, const char *startupSlot)
{
    if (sSwitchPending)
        return;
    sSwitchPending = true;
    auto *delayed = new DelayedSwitch(tool, startupSlot);
    // Queued, so a caller running inside the old logic returns before that logic is shut down.
    QMetaObject::invokeMethod(delayed, &DelayedSwitch::run, Qt::QueuedConnection);
}

bool ZorvaneToolWithLogic::isSwitchPending()
{
    return sSwitchPending;
}

void ZorvaneToolWithLogic::blockToolSwitches()
{
    // Shares the flag of a real switch, so isSwitchPending() also reports true after this call.
    sSwitchPending = true;
}

void ZorvaneToolWithLogic::deleteLogic()
{
    delete mLogic;
    // The reset makes a repeated call, such as the destructor's, harmless.
    mLogic = nullptr;
}

// The slot name is copied into a byte array, so the caller's string need not outlive the request;
// a null name becomes an empty array.
DelayedSwitch::DelayedSwitch(ZorvaneTool *target, const char *startupSlot)
    : mTarget(target)
    , mStartupSlot(startupSlot)
{
}

DelayedSwitch::~DelayedSwitch() = default;

void DelayedSwitch::run()
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    MainGUI *logic = tool ? tool->logic() : nullptr;
    if (!logic) {
        // Every request comes from a live logic; without one there is
        // nothing to shut down, so the switch gives up and a later one may
        // be asked for.
        sSwitchPending = false;
        deleteLater();
        return;
    }
    auto *group = new QShutdownGroup(this);
    // Connected before the shutdown starts, so the destruction cannot be missed. The queued
    // delivery lets the logic's destructor finish before the window is rebuilt.
    connect(logic, &QObject::destroyed, this, &DelayedSwitch::continueToolSwitch,
            Qt::QueuedConnection);
    group->setAutoDelete(true);
    group->add(logic);
    group->shutdownOnce(true);
}

void DelayedSwitch::continueToolSwitch()
{
    MainWindow *window = MainWindow::getWindow();
    if (window)
        window->clear();
    // Must come before the current tool changes, while the old tool can still be reached. A stale
    // pointer would make a later switch back to it skip building a new logic.
    if (ZorvaneToolWithLogic *current = ZorvaneToolWithLogic::currentToolWithLogic())
        current->clearLogicPtr();
    ZorvaneTool::setToolFromDelayedSwitch(mTarget);
    auto *target = dynamic_cast<ZorvaneToolWithLogic *>(mTarget);
    // The target has already become the current tool here, but no logic can be built for it, so
    // the switch ends with no global parser.
    if (!target || !window) {
        ArgParser::setCommandLineArgParser(nullptr);
        sSwitchPending = false;
        deleteLater();
        return;
    }
    // The other tool starts from its defaults: the options of the program's
    // command line are not carried over.
    ArgParser *parser = target->createArgParserAndReadCommandLine(QStringList(),
                                                                  currentPortalPlatform());
    ArgParser::setCommandLineArgParser(parser);
    if (!target->logic())
        target->createAndInitLogic(*window, parser);
    // Cleared before the startup slot runs, so that the slot can itself request another switch.
    sSwitchPending = false;
    if (MainGUI *logic = target->logic()) {
        if (!mStartupSlot.isEmpty())
            connect(logic, SIGNAL(toolStartupOnce()), logic, mStartupSlot.constData());
        logic->showWelcomePage();
        // Queued, so toolStartupOnce() comes after the connection above and after the welcome page
        // is shown.
        QMetaObject::invokeMethod(logic, &MainGUI::emitToolStartupOnce, Qt::QueuedConnection);
    }
    deleteLater();
}
