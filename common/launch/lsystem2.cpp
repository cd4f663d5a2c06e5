/*
 * Turns method calls of the front end into calls by name on the launch system behind the portal.
 * Each slot goes through one of two helpers: command reports only whether the call was delivered,
 * query brings back an answer or an invalid Maybe. Method and type names are plain strings, so the
 * compiler does not notice when they stop matching the implementation. In the other direction,
 * signals of the launch system enter through relaySignal and leave as signals of this object. A
 * few answers are held in ResultCache members, and detectUdaPluginLibrary empties one of them.
 */
#include "lsystem2.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

// Binding comes before the connection, and both ends of the connection are this object, so it
// lasts as long as the proxy does.
LSystem2::LSystem2(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("launch::internal::LSystem2Impl"));
    // The launch system asks for more quota; it is granted at once, without
    // waiting for the launch system to take it.
    connect(this, &LSystem2::quotaNeedsReplenishing, this, &LSystem2::replenishQuota);
}

LSystem2::~LSystem2() = default;

// The signature selects which signal of this proxy is raised with the arguments. A
// quotaNeedsReplenishing that arrives here leads on to replenishQuota through the connection made
// in the constructor.
void LSystem2::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

// The third argument of command says whether to return without waiting: false here, true for
// writeToLog, sendMessage and replenishQuota.
bool LSystem2::init(int launchContextId)
{
    return command(this, "init", false, Q_ARG(int, launchContextId));
}

// There are three outcomes to tell apart: valid true, valid false when the launch system says no,
// and invalid when no answer came. The string "bool" names the result type and must agree with the
// template argument.
Maybe<bool> LSystem2::isQuickRestartSupported()
{
    return query<bool>(this, "isQuickRestartSupported", "bool");
}

Maybe<bool> LSystem2::isQuickRestartAvailable()
{
    return query<bool>(this, "isQuickRestartAvailable", "bool");
}

bool LSystem2::initLaunchHandler()
{
    return command(this, "initLaunchHandler", false);
}

// The query runs only while no valid answer is held. An invalid answer is not kept, so a call that
// failed once is tried again the next time.
Maybe<bool> LSystem2::isStartupLaunchHandler()
{
    return m_startupLaunchHandler.get(
        this, [this] { return query<bool>(this, "isStartupLaunchHandler", "bool"); });
}

Maybe<bool> LSystem2::isImmediateLaunch()
{
    return m_immediateLaunch.get(this,
                                 [this] { return query<bool>(this, "isImmediateLaunch", "bool"); });
}

Maybe<bool> LSystem2::isBulkLaunch()
{
    return query<bool>(this, "isBulkLaunch", "bool");
}

Maybe<bool> LSystem2::isProcTableNeeded()
{
    return query<bool>(this, "isProcTableNeeded", "bool");
}

Maybe<bool> LSystem2::startQuickRestart()
{
    return query<bool>(this, "startQuickRestart", "bool");
}

Maybe<bool> LSystem2::needsBackendTarball()
{
    return query<bool>(this, "needsBackendTarball", "bool");
}

bool LSystem2::checkLaunchEnvironment()
{
    return command(this, "checkLaunchEnvironment", false);
}

Maybe<QString> LSystem2::getUdaPluginLibrary()
{
    return m_udaPluginLibrary.get(
        this, [this] { return query<QString>(this, "getUdaPluginLibrary", "QString"); });
}

bool LSystem2::detectUdaPluginLibrary(const QString &target)
{
    // Detection can change the library, so the held answer must go before the command is sent.
    // Otherwise getUdaPluginLibrary would go on giving the library found for an earlier target.
    m_udaPluginLibrary.clear();
    return command(this, "detectUdaPluginLibrary", false, Q_ARG(QString, target));
}

bool LSystem2::decideOnTargetArchitecture(const QString &realTarget)
{
    return command(this, "decideOnTargetArchitecture", false, Q_ARG(QString, realTarget));
}

// The type name is the one launch::registerValueTypes registers; the value crosses the portal
// under it.
Maybe<SystemInfo::TargetArchitecture> LSystem2::getTargetArchitecture()
{
    return query<SystemInfo::TargetArchitecture>(this, "getTargetArchitecture",
                                                 "SystemInfo::TargetArchitecture");
}

// Asked anew on each call, so setDebuggerName has no held answer to empty. Adding a cache here
// would require clearing it there.
Maybe<QString> LSystem2::getDebuggerName()
{
    return query<QString>(this, "getDebuggerName", "QString");
}

bool LSystem2::setDebuggerName(const QString &debuggerName)
{
    return command(this, "setDebuggerName", false, Q_ARG(QString, debuggerName));
}

Maybe<bool> LSystem2::initFileNames()
{
    return query<bool>(this, "initFileNames", "bool");
}

Maybe<bool> LSystem2::debugStarterProcess()
{
    return m_debugStarterProcess.get(
        this, [this] { return query<bool>(this, "debugStarterProcess", "bool"); });
}

Maybe<bool> LSystem2::hasExperimentalProctableSupport()
{
    return m_experimentalProctableSupport.get(
        this, [this] { return query<bool>(this, "hasExperimentalProctableSupport", "bool"); });
}

// True means that the call reached the launch system, not that the job has started.
bool LSystem2::launch(const LaunchParams &launchParams, const QStringList &extraTargetEnvironment)
{
    return command(this, "launch", false, Q_ARG(LaunchParams, launchParams),
                   Q_ARG(QStringList, extraTargetEnvironment));
}

Maybe<int> LSystem2::getSession()
{
    return query<int>(this, "getSession", "int");
}

Maybe<QString> LSystem2::getSessionFileName()
{
    return query<QString>(this, "getSessionFileName", "QString");
}

Maybe<uint> LSystem2::getUserPort()
{
    return query<uint>(this, "getUserPort", "uint");
}

Maybe<QString> LSystem2::getUserConnectionDetails()
{
    return query<QString>(this, "getUserConnectionDetails", "QString");
}

bool LSystem2::writeTopologyFile(const AttachList &attachList)
{
    return command(this, "writeTopologyFile", false, Q_ARG(AttachList, attachList));
}

Maybe<QString> LSystem2::getHostName()
{
    return query<QString>(this, "getHostName", "QString");
}

// Q_ARG passes the type's name along with the value, so the type written here must be the one the
// implementation's method takes.
Maybe<QStringList> LSystem2::getEnvironment(const QStringList &baseEnv)
{
    return query<QStringList>(this, "getEnvironment", "QStringList", Q_ARG(QStringList, baseEnv));
}

Maybe<QStringList> LSystem2::getKivDebuggerEnvironment()
{
    return query<QStringList>(this, "getKivDebuggerEnvironment", "QStringList");
}

Maybe<QStringList> LSystem2::getKivDebuggerArguments()
{
    return query<QStringList>(this, "getKivDebuggerArguments", "QStringList");
}

Maybe<bool> LSystem2::hasTreeServerStream()
{
    return query<bool>(this, "hasTreeServerStream", "bool");
}

Maybe<bool> LSystem2::startTreeServer(const QList<int> &ports, const QString &log,
                                      const QString &extendedLogInfo, const QString &remoteLogDir)
{
    return query<bool>(this, "startTreeServer", "bool", Q_ARG(QList<int>, ports),
                       Q_ARG(QString, log), Q_ARG(QString, extendedLogInfo),
                       Q_ARG(QString, remoteLogDir));
}

// Passing true keeps a log line from holding up the caller.
bool LSystem2::writeToLog(const QString &header, const QString &message)
{
    return command(this, "writeToLog", true, Q_ARG(QString, header), Q_ARG(QString, message));
}

Maybe<AttachList> LSystem2::resolveHostNames(const AttachList &attachList)
{
    return query<AttachList>(this, "resolveHostNames", "AttachList",
                             Q_ARG(AttachList, attachList));
}

Maybe<bool> LSystem2::needToResolveHostNames()
{
    return query<bool>(this, "needToResolveHostNames", "bool");
}

Maybe<bool> LSystem2::letVSystemBroadcastInit()
{
    return query<bool>(this, "letVSystemBroadcastInit", "bool");
}

// The answer is a map of named values, so its entries can change without a new value type being
// registered.
Maybe<QVariantMap> LSystem2::getBroadcastInitParameters(bool firstProcess, bool manualLaunch,
                                                        const LaunchParams &launchParams,
                                                        const QStringList &extraTargetEnvironment)
{
    return query<QVariantMap>(this, "getBroadcastInitParameters", "QVariantMap",
                              Q_ARG(bool, firstProcess), Q_ARG(bool, manualLaunch),
                              Q_ARG(LaunchParams, launchParams),
                              Q_ARG(QStringList, extraTargetEnvironment));
}

Maybe<QVariantMap> LSystem2::getBroadcastInitialDataParameters()
{
    return query<QVariantMap>(this, "getBroadcastInitialDataParameters", "QVariantMap");
}

bool LSystem2::startDebuggerStarter(const AttachList &attachList,
                                    const QSet<QString> &hostsWithDebuggers)
{
    return command(this, "startDebuggerStarter", false, Q_ARG(AttachList, attachList),
                   Q_ARG(QSet<QString>, hostsWithDebuggers));
}

Maybe<bool> LSystem2::isDebuggerStarterNull()
{
    return query<bool>(this, "isDebuggerStarterNull", "bool");
}

Maybe<bool> LSystem2::hasMpiRunProcess()
{
    return query<bool>(this, "hasMpiRunProcess", "bool");
}

Maybe<QString> LSystem2::getMpiRunProcessCommandName()
{
    return query<QString>(this, "getMpiRunProcessCommandName", "QString");
}

// As the call does not wait, true says nothing about whether the back ends have received the
// message.
bool LSystem2::sendMessage(const QString &message)
{
    return command(this, "sendMessage", true, Q_ARG(QString, message));
}

bool LSystem2::quiesce()
{
    return command(this, "quiesce", false);
}

// Both steps travel in one call, in the order given, where shutdown carries a single step.
bool LSystem2::shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2)
{
    return command(this, "shutdown2", false, Q_ARG(ShutdownStep::Enum, step1),
                   Q_ARG(ShutdownStep::Enum, step2));
}

bool LSystem2::shutdown(ShutdownStep::Enum step)
{
    return command(this, "shutdown", false, Q_ARG(ShutdownStep::Enum, step));
}

// Runs while quotaNeedsReplenishing is being raised, so it must not wait for the launch system,
// which would hold up the handling of that signal.
bool LSystem2::replenishQuota()
{
    return command(this, "replenishQuota", true);
}

// Not cached: a false kept from early in the session would hide a later change.
Maybe<bool> LSystem2::wasBackendOutOfMemory()
{
    return query<bool>(this, "wasBackendOutOfMemory", "bool");
}
