/*
 * Answers the error translators' questions about the running program. Each answer is fetched when
 * asked for, from the current tool, the configuration, the portal, the session or a hook, so it
 * follows changes in them. The tool, configuration, portal and session may be absent, early in
 * start-up for example, and the queries then give a neutral answer such as an empty string, false
 * or nullopt. Hooks are shared by the whole process, while the session belongs to one context.
 * Shutdown is the one action here, and it is queued.
 */
#include "common/errors/systemerrorcontext.h"

#include "common/config/kivconfig.h"
#include "common/errors/errorsessioninfo.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/launch/launchcontext.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/remotepathchecker.h"
#include "common/startup/zorvanetool.h"

#include <QCoreApplication>

#include <utility>

namespace {

// An empty function means that the program has not supplied this hook, so callers must test it
// before the call: calling an empty std::function throws.
struct Hooks
{
    std::function<bool()> isGroupMode;
    std::function<QString()> paradigmName;
    std::function<QString()> qualifiedRankWord;
};

Hooks &hooks()
{
    // Built on first use, so a setter may run during static initialisation without depending on
    // the order in which files are initialised.
    static Hooks sHooks;
    return sHooks;
}

} // namespace

void SystemErrorContext::setGroupModeHook(std::function<bool()> isGroupMode)
{
    // Replaces the earlier hook for every context. Passing an empty function brings back the
    // default answer.
    hooks().isGroupMode = std::move(isGroupMode);
}

void SystemErrorContext::setParadigmWordsHook(std::function<QString()> paradigmName,
                                              std::function<QString()> qualifiedRankWord)
{
    hooks().paradigmName = std::move(paradigmName);
    hooks().qualifiedRankWord = std::move(qualifiedRankWord);
}

QString SystemErrorContext::toolName() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

bool SystemErrorContext::toolIsDebugger() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool && tool->isDebugger();
}

bool SystemErrorContext::toolRequiresSampler() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool && tool->requiresSampler();
}

QString SystemErrorContext::targetProgram() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->application : QString();
}

MPIVersionInfo SystemErrorContext::mpiVersionInfo() const
{
    // The session's own version wins, as long as it is valid. The configuration is asked when
    // there is no session or its version is not valid. The local shared pointer keeps the session
    // alive during the call.
    if (const auto current = session()) {
        const MPIVersionInfo info = current->mpiVersionInfo();
        if (info.isValid())
            return info;
    }
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getMPIVersionInfo() : MPIVersionInfo();
}

bool SystemErrorContext::isOpenMPISession() const
{
    const auto current = session();
    return current && current->isOpenMPIEnvName();
}

bool SystemErrorContext::isBriskLaunch() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->briskLaunchMode;
}

bool SystemErrorContext::isMemoryDebuggingActive() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    // The temporary disable overrides both ways of enabling: enabled and temporarily disabled
    // gives false, while disabled but temporarily enabled gives true.
    return config
        && (config->isMemoryDebuggingEnabled() || config->isMemoryDebuggingTemporarilyEnabled())
        && !config->isMemoryDebuggingTemporarilyDisabled();
}

bool SystemErrorContext::isRunOnce() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isRunOnce();
}

bool SystemErrorContext::isMemoryDebuggingTemporarilyEnabled() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isMemoryDebuggingTemporarilyEnabled();
}

bool SystemErrorContext::isOfflineRun() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isOffline();
}

bool SystemErrorContext::isRemoteLaunch() const
{
    // What the remote launch manager asks too; its library is not needed here.
    return Portal::getLocation() == Portal::Remote;
}

bool SystemErrorContext::isGroupMode() const
{
    const Hooks &current = hooks();
    // Testing the function first makes a missing hook mean that group mode is off.
    return current.isGroupMode && current.isGroupMode();
}

QString SystemErrorContext::paradigmName() const
{
    const Hooks &current = hooks();
    return current.paradigmName ? current.paradigmName() : QStringLiteral("MPI");
}

QString SystemErrorContext::qualifiedRankWord() const
{
    const Hooks &current = hooks();
    return current.qualifiedRankWord ? current.qualifiedRankWord() : QStringLiteral("MPI rank");
}

QString SystemErrorContext::hostName() const
{
    Portal *portal = Portal::getInstance();
    // Without a portal the answer is "localhost" rather than an empty string, so a message always
    // has a host to name.
    return portal ? portal->hostInfo() : QStringLiteral("localhost");
}

QString SystemErrorContext::mpiArguments() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getMpiArguments(LaunchConfig::Current).join(QLatin1Char(' '))
                  : QString();
}

std::optional<bool> SystemErrorContext::isScript(const QString &path) const
{
    Portal *portal = Portal::getInstance();
    // nullopt means that the question could not be answered, which callers must keep apart from a
    // definite false. It covers a missing portal, missing utilities and an invalid answer.
    if (!portal || !portal->utils())
        return std::nullopt;
    const Maybe<bool> answer = portal->utils()->isScript(path);
    if (!answer.isValid())
        return std::nullopt;
    return answer.value();
}

QString SystemErrorContext::absoluteFilePath(const QString &program) const
{
    Portal *portal = Portal::getInstance();
    if (!portal || program.isEmpty())
        return QString();
    return portal->getFileInfo(program).absoluteFilePath;
}

QString SystemErrorContext::findProgram(const QString &name) const
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return QString();
    const RemotePathChecker checker = portal->getPathChecker(name);
    // An empty string stands for a failed search, so a caller needs no separate success flag.
    return checker.succeeded() ? checker.getPath() : QString();
}

bool SystemErrorContext::isExecutableFile(const QString &path) const
{
    Portal *portal = Portal::getInstance();
    if (!portal || path.isEmpty())
        return false;
    const RemoteFileInfo info = portal->getFileInfo(path);
    // Both flags are needed, since directories can carry execute permission too.
    return info.isFile && info.isExecutable;
}

std::optional<QString> SystemErrorContext::commWorld() const
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return std::nullopt;
    // The new context is owned here and is deleted on every return path, so the value is taken out
    // of it before the function ends.
    const std::unique_ptr<LaunchContext> context(config->toNewLaunchContext());
    if (!context)
        return std::nullopt;
    const Maybe<QString> value = context->getCommWorldStr();
    if (!value.isValid())
        return std::nullopt;
    return value.value();
}

QString SystemErrorContext::jobRegexp() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->queueJobRegExp : QString();
}

bool SystemErrorContext::isQueueSubmission() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    // Having a queue configured is not enough: attaching, manual launch and noRun each rule out a
    // submission. With queueUsed and attachModeEnabled both set, this is false and startsNoProgram
    // is true.
    return config && config->queueUsed && !config->attachModeEnabled
        && !config->manualLaunchModeEnabled && !config->noRun;
}

bool SystemErrorContext::startsNoProgram() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    // One of the three modes suffices. Core mode counts here but is not tested by
    // isQueueSubmission, and noRun is tested there but not here, so the two are not opposites.
    return config
        && (config->attachModeEnabled || config->manualLaunchModeEnabled
            || config->coreModeEnabled);
}

void SystemErrorContext::fatalShutdown(const QString &message) const
{
    // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
    qCritical("%s", qPrintable(message));
    // The group is also the context object of the queued call, so the call runs in the group's
    // thread and is dropped if the group is destroyed first. Whether the group is empty is tested
    // when the call runs, not when it is queued.
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    // Queued: the report that asked for it is still being handled.
    QMetaObject::invokeMethod(
        group,
        [group] {
            // With no participant to wait for (an error early in start-up),
            // the group's shutdown would never finish, and never quit.
            if (group->isEmpty()) {
                group->setExitCode(1);
                QCoreApplication::exit(1);
                // Keeps the empty group out of errorShutdown, which is meant for a group with
                // participants.
                return;
            }
            group->errorShutdown(1);
        },
        Qt::QueuedConnection);
}
