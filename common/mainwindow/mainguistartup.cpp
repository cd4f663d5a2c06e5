// What the main-window logic takes from the command line: the settings it
// writes into the configuration and the action it starts with.
#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/run/kivrun.h"
#include "common/startup/apply/interactivetoolargumentapplier.h"
#include "common/startup/argparser.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/streams/logger.h"
#include "debugger/logbook/offlinesupport.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

// Turns the parsed command line into configuration settings and at most one queued start-up
// action. setConfigFromArguments() gets the properties and the applier from the two factory
// methods, applies the options and settles the log file; registerDefaultStartupAction() then picks
// a slot and ties it to toolStartupOnce(). applyReverseConnectArgs() runs both for a newly adopted
// command line. The settings must come first, because the choice of slot can read the
// configuration.
FrontendApplicationProperties *MainGUI::createFrontendApplicationProperties() const
{
    return new FrontendApplicationProperties;
}

ArgumentApplier *MainGUI::createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                                bool nonInteractive, bool resetUnspecified,
                                                FrontendApplicationProperties *properties) const
{
    // The interactive tools' applier reads that parser's own options; any
    // other parser gets the common options only.
    if (dynamic_cast<const InteractiveToolArgParser *>(&parser))
        return new InteractiveToolArgumentApplier(parser, config, nonInteractive,
                                                  resetUnspecified, properties);
    return new ArgumentApplier(parser, config, nonInteractive, resetUnspecified, properties);
}

bool MainGUI::setConfigFromArguments()
{
    if (!mArgParser)
        return false;
    const bool interactive = mArgParser->isInteractive();
    const bool sessionFile = !mArgParser->getSessionFile().isEmpty();
    const auto *toolParser = dynamic_cast<const InteractiveToolArgParser *>(mArgParser);
    const bool configGiven = toolParser && !toolParser->getConfig().isEmpty();

    // Declared before the applier, so it is destroyed after it and the raw pointer handed over
    // stays valid for the applier's whole life.
    const std::unique_ptr<FrontendApplicationProperties> properties(
        createFrontendApplicationProperties());
    // Options that were not given are reset only in a non-interactive run that names neither a
    // session file nor a configuration; otherwise what is already configured stands.
    const std::unique_ptr<ArgumentApplier> applier(
        createArgumentApplier(*mArgParser, KIVConfig::getInstance(), !interactive,
                              !interactive && !sessionFile && !configGiven, properties.get()));
    if (!applier)
        return false;
    applier->apply();
    if (applier->failed()) {
        const QString reason = applier->failureReason();
        RemoteLaunchManager *manager = RemoteLaunchManager::getInstance();
        // While a launch is being forwarded, the manager gets the reason and the process lives on;
        // the caller sees only false. Otherwise the process ends here with status 1.
        if (manager->isForwarding()) {
            manager->argumentError(reason);
            return false;
        }
        const QByteArray text = reason.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        // _exit() does not flush stdio buffers, so pending output would be lost without these two
        // calls.
        std::fflush(stderr);
        std::fflush(stdout);
        // Nothing of the window is built yet that could need saving.
        ::_exit(1);
    }
    mLogFile = mArgParser->getLog();
    if (mLogFile.isEmpty())
        mLogFile = Logger::logFileName(nullptr, QStringLiteral("kiv"), QString());
    return true;
}

void MainGUI::registerDefaultStartupAction()
{
    if (!mArgParser)
        return;
    const auto *toolParser = dynamic_cast<const InteractiveToolArgParser *>(mArgParser);
    const bool start = toolParser && toolParser->isAutoStart();
    KIVConfig *config = KIVConfig::getInstance();
    // SLOT() puts a one-character code before the signature, so the lookup below uses slot + 1 to
    // get the plain "doStartSession()".
    const char *slot = nullptr;
    // The first branch that matches wins: an attach with auto-start still gets doStartSession().
    // An attach or manual launch that is not allowed falls through to the later tests.
    if (mArgParser->isAnyAttach() && allowAttachOnStartup()) {
        slot = SLOT(doStartSession());
    } else if (mArgParser->isManualLaunch() && allowManualLaunchOnStartup()) {
        if (config)
            config->setManualLaunchModeEnabled(true);
        slot = SLOT(doStartSession());
    } else if (!mArgParser->getAutoLoadFile().isNull()) {
        // Tests for null, so a name that is empty but not null still selects this branch.
        slot = SLOT(autoLoadFile());
    } else if (mArgParser->isBriskLaunchMode()) {
        // The dialog is offered only to an interactive user who did not ask for auto-start.
        slot = !start && mArgParser->isInteractive() ? SLOT(showRunDialog())
                                                     : SLOT(autoStartTool());
    } else if (start || (config && config->isRunOnce())) {
        slot = SLOT(autoStartTool());
    } else if (OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("RUN"))) {
        slot = SLOT(autoStartTool());
    } else if (!mArgParser->getTarget().isEmpty() && allowRunDialogOnStartup()) {
        slot = SLOT(showRunDialog());
    }
    // Starting a session is the tool's; a logic without the slot has no
    // action to run.
    if (slot && metaObject()->indexOfSlot(slot + 1) >= 0)
        connect(this, SIGNAL(toolStartupOnce()), this, slot, Qt::QueuedConnection);
}

bool MainGUI::applyReverseConnectArgs()
{
    // Both steps below read mArgParser, so it is replaced first. The initial session is loaded
    // before the arguments are applied, which lets the applier write last.
    mArgParser = ArgParser::commandLine;
    loadInitialSession();
    if (!setConfigFromArguments())
        return false;
    registerDefaultStartupAction();
    // A dialog not made yet reads the configuration when it is made.
    if (mRunDialog)
        mRunDialog->readConfig();
    return true;
}

void MainGUI::showRunDialog()
{
    KIVRun *run = runDialog();
    if (!run)
        return;
    run->show();
    run->raise();
}
