// Every stub of every proxy: the method name it sends, the type names of its
// arguments and result, and whether it waits for the object.
#include "launchtestsupport.h"

#include "common/launch/backgroundtaskrunner.h"
#include "common/launch/buildcommand.h"
#include "common/launch/debuggers.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/findtool.h"
#include "common/launch/getremotedirectoryinfoworker.h"
#include "common/launch/git.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mercurial.h"
#include "common/launch/portalprocinfo.h"
#include "common/launch/portalutils.h"
#include "common/launch/remotefilesystemwatcher.h"
#include "common/launch/remoteprocesslist.h"
#include "common/launch/repeatcommand.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/subversion.h"
#include "common/launch/testobject.h"

#include "common/protocol/exception.h"
#include "testing/fakeportal.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One row describes one proxy stub: the call to make and what the portal must record for it. CMD
// and QRY build the rows and stubTable() holds them; the tests pick a row by index, create the
// matching proxy through proxyClass() and run the call against a FakePortal. Rows are initialised
// by position, so the fields must stay in the order that both macros use.
struct Stub
{
    // The class name exactly as written in the row, qualifier included, such as
    // "version_control::Git". proxyClass() looks the proxy up by this text, so the same spelling
    // has to appear in proxyClasses().
    QString proxy;
    QString method;
    // Type names in argument order, compared as text with what the portal recorded. An overload
    // called with fewer arguments has its own, shorter list: findArch appears once with two
    // "QString" entries and once with one.
    QStringList types;
    // True for the commands that are sent without waiting, such as writeToLog and printToStdErr.
    // QRY fixes it to false, because a query has to wait for its answer.
    bool async;
    // Null for a command.
    const char *result;
    // Makes the call; true when it was answered (a command delivered, a
    // query's answer valid).
    std::function<bool(PortalObject *)> call;
};

// These sample arguments live at namespace scope so that the lambdas in the table can use them
// without capturing anything. Most rows check only type names, so the same text can stand in for a
// path, a host or a message; argumentValuesArrive() checks actual values.
const QString s = QStringLiteral("text");
const QStringList list {QStringLiteral("a"), QStringLiteral("b")};
const LaunchConfig config;
const LaunchParams params;
const AttachList attachList;
// The number only has to travel as a ShutdownStep::Enum. shutdown2() gets the same value twice
// here, so these rows cannot tell its two arguments apart; argumentValuesArrive() passes 9 and 11
// for that.
const ShutdownStep::Enum step = ShutdownStep::Enum(3);

// A row for a stub without an answer. The lambda returns the stub's own result as the success
// flag, and the null result type later compares equal to an empty type name. Everything after expr
// becomes the list of argument types, which is empty when nothing follows. Commas within expr are
// harmless because they sit inside the parentheses of the call.
#define CMD(Class, method, async, expr, ...)                                                       \
    Stub {#Class, method, QStringList {__VA_ARGS__}, async, nullptr,                               \
          [](PortalObject *o) { return static_cast<Class *>(o)->expr; }}
// A row for a stub with an answer. Success is the validity of the answer and not its content, so a
// delivered false, 0 or empty string still counts as answered. The static_cast is unchecked: the
// object passed in must really be a Class, which holds as long as tests create it with
// proxyClass(stub.proxy).
#define QRY(Class, method, result, expr, ...)                                                      \
    Stub {#Class, method, QStringList {__VA_ARGS__}, false, result,                                \
          [](PortalObject *o) { return static_cast<Class *>(o)->expr.isValid(); }}

// Built on the first call and unchanged afterwards, so an index handed out by stubs_data() still
// names the same row when a test fetches it. A new stub needs a row here, and a new proxy class
// also needs an entry in proxyClasses(), otherwise looking it up ends the program.
const QVector<Stub> &stubTable()
{
    // getFormattedMpiList() is declared with a "QStringList&" argument, so it needs a modifiable
    // list and the const one above will not do. Being static, the list can be used by a lambda
    // that captures nothing and outlives the building of the table.
    static QStringList mpiNames {QStringLiteral("OpenMPI")};
    static const QVector<Stub> table {
        CMD(LSystem2, "init", false, init(4), "int"),
        QRY(LSystem2, "isQuickRestartSupported", "bool", isQuickRestartSupported()),
        QRY(LSystem2, "isQuickRestartAvailable", "bool", isQuickRestartAvailable()),
        CMD(LSystem2, "initLaunchHandler", false, initLaunchHandler()),
        QRY(LSystem2, "isStartupLaunchHandler", "bool", isStartupLaunchHandler()),
        QRY(LSystem2, "isImmediateLaunch", "bool", isImmediateLaunch()),
        QRY(LSystem2, "isBulkLaunch", "bool", isBulkLaunch()),
        QRY(LSystem2, "isProcTableNeeded", "bool", isProcTableNeeded()),
        QRY(LSystem2, "startQuickRestart", "bool", startQuickRestart()),
        QRY(LSystem2, "needsBackendTarball", "bool", needsBackendTarball()),
        CMD(LSystem2, "checkLaunchEnvironment", false, checkLaunchEnvironment()),
        QRY(LSystem2, "getUdaPluginLibrary", "QString", getUdaPluginLibrary()),
        CMD(LSystem2, "detectUdaPluginLibrary", false, detectUdaPluginLibrary(s), "QString"),
        CMD(LSystem2, "decideOnTargetArchitecture", false, decideOnTargetArchitecture(s),
            "QString"),
        QRY(LSystem2, "getTargetArchitecture", "SystemInfo::TargetArchitecture",
            getTargetArchitecture()),
        QRY(LSystem2, "getDebuggerName", "QString", getDebuggerName()),
        CMD(LSystem2, "setDebuggerName", false, setDebuggerName(s), "QString"),
        QRY(LSystem2, "initFileNames", "bool", initFileNames()),
        QRY(LSystem2, "debugStarterProcess", "bool", debugStarterProcess()),
        QRY(LSystem2, "hasExperimentalProctableSupport", "bool",
            hasExperimentalProctableSupport()),
        CMD(LSystem2, "launch", false, launch(params, list), "LaunchParams", "QStringList"),
        QRY(LSystem2, "getSession", "int", getSession()),
        QRY(LSystem2, "getSessionFileName", "QString", getSessionFileName()),
        QRY(LSystem2, "getUserPort", "uint", getUserPort()),
        QRY(LSystem2, "getUserConnectionDetails", "QString", getUserConnectionDetails()),
        CMD(LSystem2, "writeTopologyFile", false, writeTopologyFile(attachList), "AttachList"),
        QRY(LSystem2, "getHostName", "QString", getHostName()),
        QRY(LSystem2, "getEnvironment", "QStringList", getEnvironment(list), "QStringList"),
        QRY(LSystem2, "getKivDebuggerEnvironment", "QStringList", getKivDebuggerEnvironment()),
        QRY(LSystem2, "getKivDebuggerArguments", "QStringList", getKivDebuggerArguments()),
        QRY(LSystem2, "hasTreeServerStream", "bool", hasTreeServerStream()),
        QRY(LSystem2, "startTreeServer", "bool", startTreeServer({4242, 4243}, s, s, s),
            "QList<int>", "QString", "QString", "QString"),
        CMD(LSystem2, "writeToLog", true, writeToLog(s, s), "QString", "QString"),
        QRY(LSystem2, "resolveHostNames", "AttachList", resolveHostNames(attachList),
            "AttachList"),
        QRY(LSystem2, "needToResolveHostNames", "bool", needToResolveHostNames()),
        QRY(LSystem2, "letVSystemBroadcastInit", "bool", letVSystemBroadcastInit()),
        QRY(LSystem2, "getBroadcastInitParameters", "QVariantMap",
            getBroadcastInitParameters(true, false, params, list), "bool", "bool",
            "LaunchParams", "QStringList"),
        QRY(LSystem2, "getBroadcastInitialDataParameters", "QVariantMap",
            getBroadcastInitialDataParameters()),
        CMD(LSystem2, "startDebuggerStarter", false,
            startDebuggerStarter(attachList, QSet<QString> {s}), "AttachList", "QSet<QString>"),
        QRY(LSystem2, "isDebuggerStarterNull", "bool", isDebuggerStarterNull()),
        QRY(LSystem2, "hasMpiRunProcess", "bool", hasMpiRunProcess()),
        QRY(LSystem2, "getMpiRunProcessCommandName", "QString", getMpiRunProcessCommandName()),
        CMD(LSystem2, "sendMessage", true, sendMessage(s), "QString"),
        CMD(LSystem2, "quiesce", false, quiesce()),
        CMD(LSystem2, "shutdown2", false, shutdown2(step, step), "ShutdownStep::Enum",
            "ShutdownStep::Enum"),
        CMD(LSystem2, "shutdown", false, shutdown(step), "ShutdownStep::Enum"),
        CMD(LSystem2, "replenishQuota", true, replenishQuota()),
        QRY(LSystem2, "wasBackendOutOfMemory", "bool", wasBackendOutOfMemory()),

        CMD(LaunchContext, "init", false, init(config), "LaunchConfig"),
        QRY(LaunchContext, "getConfig", "LaunchConfig", getConfig()),
        QRY(LaunchContext, "getPureConfig", "LaunchConfig", getPureConfig()),
        QRY(LaunchContext, "getMPIVersionInfo", "MPIVersionInfo", getMPIVersionInfo()),
        QRY(LaunchContext, "getCommWorldStr", "QString", getCommWorldStr()),
        CMD(LaunchContext, "internalException", false, internalException(ExceptionBase(), 2),
            "ExceptionBase", "int"),
        CMD(LaunchContext, "emitQueueJobCancelled", false, emitQueueJobCancelled()),
        CMD(LaunchContext, "emitShutdownDialogDestroyed", false, emitShutdownDialogDestroyed()),
        CMD(LaunchContext, "emitTerminateAndKill", false, emitTerminateAndKill()),
        QRY(LaunchContext, "getTarballFileName", "QString", getTarballFileName()),

        QRY(SessionLaunch, "checkAttachNodeList", "BoolQStringQPair", checkAttachNodeList(s),
            "QString"),
        QRY(SessionLaunch, "detectBriskLaunch", "BriskLaunchDetectionResult",
            detectBriskLaunch(s, s, true, s, s, list), "QString", "QString", "bool", "QString",
            "QString", "QStringList"),
        QRY(SessionLaunch, "getMPIVersionInfo", "MPIVersionInfo", getMPIVersionInfo(s, config),
            "QString", "LaunchConfig"),
        QRY(SessionLaunch, "getMPIVersionList", "QStringList", getMPIVersionList(true), "bool"),
        QRY(SessionLaunch, "getMPIVersionList", "QStringList", getMPIVersionList()),
        QRY(SessionLaunch, "getValidMpiVersions", "QStringList", getValidMpiVersions(config),
            "LaunchConfig"),
        QRY(SessionLaunch, "getMPIVersionDisplayNameToConfigName", "QString",
            getMPIVersionDisplayNameToConfigName(s), "QString"),
        QRY(SessionLaunch, "getMPIVersionConfigNameToDisplayName", "QString",
            getMPIVersionConfigNameToDisplayName(s), "QString"),
        QRY(SessionLaunch, "getFormattedMpiList", "QString", getFormattedMpiList(mpiNames, s),
            "QStringList&", "QString"),
        CMD(SessionLaunch, "printMpiList", false, printMpiList()),
        CMD(SessionLaunch, "resetQuickRestart", false, resetQuickRestart()),
        CMD(SessionLaunch, "setReverseConnectEnabled", false, setReverseConnectEnabled(true),
            "bool"),
        QRY(SessionLaunch, "isCrayWorkloadManagerSlurm", "bool", isCrayWorkloadManagerSlurm()),

        CMD(RemoteProcessList, "init", false, init(config, s, true), "LaunchConfig", "QString",
            "bool"),
        CMD(RemoteProcessList, "init", false, init(config, s), "LaunchConfig", "QString"),
        CMD(RemoteProcessList, "initLocal", false, initLocal()),
        QRY(RemoteProcessList, "hasSharedHomeDirectory", "bool", hasSharedHomeDirectory()),
        QRY(RemoteProcessList, "start", "bool", start(600), "int"),
        QRY(RemoteProcessList, "isRunning", "bool", isRunning()),
        QRY(RemoteProcessList, "getReportedHost", "QString", getReportedHost()),
        QRY(RemoteProcessList, "getOriginalHost", "QString", getOriginalHost()),
        QRY(RemoteProcessList, "getResult", "AttachList", getResult()),
        CMD(RemoteProcessList, "setShortcutLocal", false, setShortcutLocal(true), "bool"),
        QRY(RemoteProcessList, "pid", "qint64", pid()),

        QRY(version_control::Git, "isInstalled", "bool", isInstalled()),
        QRY(version_control::Git, "isPathTracked", "bool", isPathTracked(s), "QString"),
        CMD(version_control::Git, "gatherInfoForFile", false, gatherInfoForFile(s), "QString"),
        QRY(version_control::Git, "canGatherInfoForFile", "bool", canGatherInfoForFile(s),
            "QString"),
        QRY(version_control::Git, "revisionIsValidAndCheckoutHasNoUncommittedChanges", "bool",
            revisionIsValidAndCheckoutHasNoUncommittedChanges(s, s), "QString", "QString"),
        CMD(version_control::Git, "gatherCommitMessages", false, gatherCommitMessages(list, s),
            "QStringList", "QString"),
        QRY(version_control::Git, "getRootDirectory", "QString", getRootDirectory(s), "QString"),
        QRY(version_control::Git, "getFilesForRevision", "QStringList",
            getFilesForRevision(s, s, true), "QString", "QString", "bool"),
        QRY(version_control::Git, "getCurrentRevision", "QString", getCurrentRevision(s),
            "QString"),
        QRY(version_control::Git, "commit", "BoolQStringQPair", commit(s, s), "QString",
            "QString"),
        QRY(version_control::Git, "status", "BoolQStringQPair", status(s), "QString"),
        QRY(version_control::Mercurial, "updateToLatestVersion", "BoolQStringQPair",
            updateToLatestVersion(s), "QString"),
        QRY(version_control::Subversion, "isPathTracked", "bool", isPathTracked(s), "QString"),

        CMD(PortalUtils, "printToStdErr", true, printToStdErr(s), "QString"),
        CMD(PortalUtils, "printToStdOut", true, printToStdOut(s), "QString"),
        QRY(PortalUtils, "isScript", "bool", isScript(s), "QString"),
        QRY(PortalUtils, "getCommandOutput", "QString", getCommandOutput(s, list, 2000, true),
            "QString", "QStringList", "int", "bool"),
        QRY(PortalUtils, "readXmlFile", "QString", readXmlFile(s), "QString"),
        QRY(PortalUtils, "removeFile", "FileSystemError", removeFile(s), "QString"),
        QRY(PortalUtils, "renameFile", "FileSystemError", renameFile(s, s, true), "QString",
            "QString", "bool"),
        QRY(PortalUtils, "readFile", "FileOperation", readFile(s, true), "QString", "bool"),
        QRY(PortalUtils, "writeTextFile", "FileSystemError", writeTextFile(s, s), "QString",
            "QString"),
        QRY(PortalUtils, "writeBinaryFile", "FileSystemError", writeBinaryFile(s, "bytes"),
            "QString", "QByteArray"),
        QRY(PortalUtils, "makeDirectory", "FileSystemError", makeDirectory(s), "QString"),
        QRY(PortalUtils, "removeDirectory", "FileSystemError", removeDirectory(s), "QString"),
        QRY(PortalUtils, "copyFile", "FileSystemError", copyFile(s, s), "QString", "QString"),
        QRY(PortalUtils, "createTempFile", "FileOperation", createTempFile(s), "QString"),
        QRY(PortalUtils, "createTempFile", "FileOperation", createTempFile()),
        QRY(PortalUtils, "getSystemInfo", "SystemInfo", getSystemInfo()),
        QRY(PortalUtils, "mkdirp", "bool", mkdirp(s), "QString"),
        QRY(PortalUtils, "workingDirectory", "QString", workingDirectory()),
        QRY(PortalUtils, "ensureConfigDirectorySubdir", "QString", ensureConfigDirectorySubdir(s),
            "QString"),
        QRY(PortalUtils, "ensureSharedDirectorySubdir", "QString",
            ensureSharedDirectorySubdir(s, s), "QString", "QString"),
        QRY(PortalUtils, "searchForFile", "QString", searchForFile(s, list), "QString",
            "QStringList"),
        QRY(PortalUtils, "filesInDir", "QStringList", filesInDir(s, s), "QString", "QString"),
        QRY(PortalUtils, "getEnvironmentVariables", "StringMap", getEnvironmentVariables(list),
            "QStringList"),
        QRY(PortalUtils, "findArch", "QString", findArch(s, s), "QString", "QString"),
        QRY(PortalUtils, "findArch", "QString", findArch(s), "QString"),
        QRY(PortalUtils, "remoteDaemonPid", "int", remoteDaemonPid()),
        QRY(PortalUtils, "getStartupScripts", "QStringList", getStartupScripts(s, s), "QString",
            "QString"),
        QRY(PortalUtils, "getPmuProbes", "PmuProbeResult", getPmuProbes()),
        QRY(PortalUtils, "filterStaticCodeCheckOutput", "WarningList",
            filterStaticCodeCheckOutput(list, s), "QStringList", "QString"),

        QRY(PortalProcInfo, "getParent", "int", getParent(7), "int"),
        QRY(PortalProcInfo, "getName", "QString", getName(7), "int"),
        QRY(PortalProcInfo, "getExe", "QString", getExe(7), "int"),
        QRY(PortalProcInfo, "exists", "bool", exists(7), "int"),
        QRY(PortalProcInfo, "sendSignal", "int", sendSignal(7, 15), "int", "int"),

        QRY(Debuggers, "getFriendlyNames", "QStringList", getFriendlyNames()),
        QRY(Debuggers, "getDebuggerNames", "QStringList", getDebuggerNames()),
        QRY(Debuggers, "getDebuggerName", "QString", getDebuggerName(s), "QString"),
        QRY(Debuggers, "getFirstRealName", "QString", getFirstRealName()),
        QRY(Debuggers, "userDebuggerView", "QStringList", userDebuggerView()),
        QRY(Debuggers, "userAvailabilityView", "QList<bool>", userAvailabilityView()),
        QRY(Debuggers, "userDebuggerIndex", "int", userDebuggerIndex(s), "QString"),

        CMD(FindTool, "init", false, init(list, s, true, false), "QStringList", "QString", "bool",
            "bool"),
        CMD(FindTool, "start", false, start()),
        CMD(FindTool, "cancel", false, cancel()),

        CMD(TestObject, "testMethod1", false, testMethod1('a', 'b', 'c'), "char", "char", "char"),
        QRY(TestObject, "testMethod2", "QString", testMethod2(s), "QString"),
        QRY(TestObject, "getTestString", "QString", getTestString()),
        CMD(TestObject, "canIHaveStringPlease", false, canIHaveStringPlease()),
        QRY(TestObject, "join", "QString", join(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "int", "int",
            "int", "int", "int", "int", "int", "int", "int", "int"),
        CMD(TestObject, "joinStateful", false, joinStateful(1, 2, 3, 4, 5, 6, 7, 8, 9, 10),
            "int", "int", "int", "int", "int", "int", "int", "int", "int", "int"),
        QRY(TestObject, "getLastJoinResult", "QString", getLastJoinResult()),

        CMD(BuildCommand, "executeBuild", false, executeBuild(s, s), "QString", "QString"),
        CMD(BuildCommand, "abortBuild", false, abortBuild()),
        CMD(RepeatCommand, "init", false, init(s, false), "QString", "bool"),
        CMD(RepeatCommand, "startProcess", false, startProcess()),
        CMD(RemoteFileSystemWatcher, "addPath", false, addPath(s), "QString"),
        CMD(RemoteFileSystemWatcher, "removePath", false, removePath(s), "QString"),
        CMD(RemoteFileSystemWatcher, "clear", false, clear()),
        CMD(GetRemoteDirectoryInfoWorker, "getRemoteDirectoryInfo", false,
            getRemoteDirectoryInfo(s), "QString"),

        QRY(BackgroundTaskRunner, "doProcessTask", "bool", doProcessTask(1, s), "int", "QString"),
        QRY(BackgroundTaskRunner, "doThreadTask", "bool", doThreadTask(1, s, QVariantMap()),
            "int", "QString", "QVariantMap"),
        CMD(BackgroundTaskRunner, "cancelTask", false, cancelTask(1), "int"),
        CMD(BackgroundTaskRunner, "shutdown", false, shutdown()),
        CMD(DefaultMetricDefinitionsReader, "setSystemMetricsDirectory", false,
            setSystemMetricsDirectory(s), "QString"),
        CMD(DefaultMetricDefinitionsReader, "setUserMetricsDirectory", false,
            setUserMetricsDirectory(s), "QString"),
        CMD(DefaultMetricDefinitionsReader, "setIgnoreFiles", false, setIgnoreFiles(list),
            "QStringList"),
        QRY(DefaultMetricDefinitionsReader, "start", "bool", start(list, list), "QStringList",
            "QStringList"),
        QRY(DefaultMetricDefinitionsReader, "start", "bool", start(list), "QStringList"),
        QRY(DefaultMetricDefinitionsReader, "start", "bool", start()),
    };
    return table;
}

// Every proxy class with the implementation class it binds to.
struct ProxyClass
{
    // The lookup key, produced from the class token by PROXY just as CMD and QRY produce
    // Stub::proxy.
    QString name;
    // The name the proxy must ask the portal to create. It is spelled out because it does not
    // follow from the proxy's name alone: LSystem2 maps to "launch::internal::LSystem2Impl", while
    // PortalProcInfo maps to plain "PortalProcInfoImpl".
    QString implClassName;
    // Returns a newly allocated proxy that the caller owns; the tests put it into a unique_ptr at
    // once. Any object ID the proxy should receive must be set on the portal before this is
    // called, because the constructor is what asks for the object.
    std::function<PortalObject *(Portal *)> make;
};

// The explicit return type turns the concrete pointer into a PortalObject pointer, so that one
// function type fits all the classes.
#define PROXY(Class, impl)                                                                         \
    ProxyClass {#Class, impl, [](Portal *p) -> PortalObject * { return new Class(p, nullptr); }}

// Used in two ways: construction_data() makes one test row from each entry, and proxyClass()
// searches the entries for the class that a stub belongs to.
const QVector<ProxyClass> &proxyClasses()
{
    static const QVector<ProxyClass> table {
        PROXY(LSystem2, "launch::internal::LSystem2Impl"),
        PROXY(LaunchContext, "launch::internal::LaunchContextImpl"),
        PROXY(SessionLaunch, "launch::internal::SessionLaunchImpl"),
        PROXY(RemoteProcessList, "launch::internal::RemoteProcessListImpl"),
        PROXY(version_control::Git, "version_control::GitImpl"),
        PROXY(version_control::Mercurial, "version_control::MercurialImpl"),
        PROXY(version_control::Subversion, "version_control::SubversionImpl"),
        PROXY(PortalUtils, "portal::internal::PortalUtilsImpl"),
        PROXY(PortalProcInfo, "PortalProcInfoImpl"),
        PROXY(FindTool, "FindToolImpl"),
        PROXY(Debuggers, "portal::internal::DebuggersImpl"),
        PROXY(TestObject, "TestObjectImpl"),
        PROXY(BuildCommand, "BuildCommandImpl"),
        PROXY(RepeatCommand, "RepeatCommandImpl"),
        PROXY(RemoteFileSystemWatcher, "RemoteFileSystemWatcherImpl"),
        PROXY(GetRemoteDirectoryInfoWorker, "GetRemoteDirectoryInfoWorkerImpl"),
        PROXY(BackgroundTaskRunner, "BackgroundTaskRunnerImpl"),
        PROXY(DefaultMetricDefinitionsReader, "DefaultMetricDefinitionsReaderImpl"),
    };
    return table;
}

// Returns a reference into the static table, so it stays valid for the rest of the run. The search
// is linear and compares the full name, so "Git" would not find "version_control::Git".
const ProxyClass &proxyClass(const QString &name)
{
    for (const ProxyClass &proxy : proxyClasses()) {
        if (proxy.name == name)
            return proxy;
    }
    // qFatal() does not return, which is why no return statement follows. A stub row whose class
    // has no entry in proxyClasses() therefore stops the whole run instead of failing a single
    // test.
    qFatal("no proxy class %s", qPrintable(name));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once for each row that
// its _data companion adds. The stub tests share one set of rows and differ in the state of the
// portal: object bound, no object, portal deleted, call refused, or exception raised. The last two
// slots have no rows and look at values, which the table does not cover.
class TestProxyStubs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test treats this name specially and calls it once before the other slots, so the types
    // are registered before the first proxy passes a value.
    void initTestCase();

    void stubs_data();
    void stubs();
    void unboundStubsCallNothing_data();
    void unboundStubsCallNothing();
    void orphanedStubsCallNothing_data();
    void orphanedStubsCallNothing();
    void refusedStubsGiveNoAnswer_data();
    void refusedStubsGiveNoAnswer();
    void raisedErrorsReachTheCaller_data();
    void raisedErrorsReachTheCaller();
    void construction_data();
    void construction();
    void argumentValuesArrive();
    void answersArrive();
};

void TestProxyStubs::initTestCase()
{
    registerLaunchTestTypes();
}

// Also called by the other _data slots that run over the stub table, so a row added to it is
// tested in each of those situations.
void TestProxyStubs::stubs_data()
{
    // The column carries an index rather than the Stub itself, since a column's type must be known
    // to Qt's meta-type system and Stub is not declared there.
    QTest::addColumn<int>("index");
    const QVector<Stub> &table = stubTable();
    QHash<QString, int> seen;
    for (int i = 0; i < table.size(); ++i) {
        const QString name = table[i].proxy + "::" + table[i].method;
        // The hash starts an unseen name at 0, so overloads get distinct row names. The three
        // DefaultMetricDefinitionsReader::start entries become "…::start", "…::start#2" and
        // "…::start#3": n is 0, 1 and 2, and the suffix shows n + 1.
        const int n = seen[name]++;
        QTest::newRow(qPrintable(n ? name + "#" + QString::number(n + 1) : name)) << i;
    }
}

// The normal case: the proxy has an object, and one use of the stub must reach the portal as
// exactly one call with the names, types and async flag given in the row.
void TestProxyStubs::stubs()
{
    QFETCH(int, index);
    const Stub &stub = stubTable().at(index);
    FakePortal portal;
    // This has to come before the proxy is made, because the ID is handed out during construction.
    // The 5 then shows up twice: as the proxy's own ID and as the target of the recorded call.
    portal.setNextObjectId(5);
    std::unique_ptr<PortalObject> proxy(proxyClass(stub.proxy).make(&portal));
    QCOMPARE(proxy->objectId(), 5);

    QVERIFY(stub.call(proxy.get()));
    // Keeps the list in a local variable, so that the reference to its first element below stays
    // valid until the end of the test.
    const QList<FakePortal::Call> calls = portal.calls();
    // Creating the object is not recorded here but in createdClasses(), so 1 means that the stub
    // sent its call once and sent nothing else.
    QCOMPARE(calls.size(), 1);
    const FakePortal::Call &call = calls.first();
    QCOMPARE(call.objectId, 5);
    QCOMPARE(call.method, stub.method);
    QCOMPARE(call.argumentTypes, stub.types);
    QCOMPARE(call.async, stub.async);
    // For a command, result is null and fromLatin1() gives a null QString. QString treats null and
    // empty as equal, so this line requires a command to be sent with an empty result type.
    QCOMPARE(call.resultType, QString::fromLatin1(stub.result));
    // Every value crossed under a type name the portal knows.
    QCOMPARE(call.arguments.size(), stub.types.size());
    for (const QVariant &value : call.arguments)
        QVERIFY2(value.isValid(), qPrintable(call.argumentTypes.join(' ')));
}

void TestProxyStubs::unboundStubsCallNothing_data()
{
    stubs_data();
}

// Covers a proxy that never got an object. Its ID is -1, and the stub must report failure by
// itself without the portal seeing a call.
void TestProxyStubs::unboundStubsCallNothing()
{
    QFETCH(int, index);
    const Stub &stub = stubTable().at(index);
    FakePortal portal;
    // The portal hands out this code in place of an object ID, and the proxy keeps it: the next
    // check expects objectId() to be -1.
    portal.setNextObjectId(Portal::RCConnectionLost);
    std::unique_ptr<PortalObject> proxy(proxyClass(stub.proxy).make(&portal));
    QCOMPARE(proxy->objectId(), -1);
    QVERIFY(!stub.call(proxy.get()));
    QVERIFY(portal.calls().isEmpty());
    // Destroyed by hand while the portal still exists, so that the next line can check that the
    // proxy did not ask for the destruction of an object it never had.
    proxy.reset();
    QVERIFY(portal.destroyedIds().isEmpty());
}

void TestProxyStubs::orphanedStubsCallNothing_data()
{
    stubs_data();
}

// Covers a portal that is destroyed before its proxy. The proxy must notice, drop its pointer and
// fail the call. Its own destructor then also runs without a portal, when the unique_ptr goes out
// of scope.
void TestProxyStubs::orphanedStubsCallNothing()
{
    QFETCH(int, index);
    const Stub &stub = stubTable().at(index);
    // Allocated with new, unlike in the other tests, because it has to go away in the middle of
    // the test while the proxy lives on.
    auto *portal = new FakePortal;
    std::unique_ptr<PortalObject> proxy(proxyClass(stub.proxy).make(portal));
    delete portal;
    // The proxy must have cleared its pointer by now; a stale one would make the stub call below
    // use freed memory.
    QVERIFY(!proxy->portal());
    // Nothing is called on a portal that is gone (ASan would see it).
    QVERIFY(!stub.call(proxy.get()));
}

void TestProxyStubs::refusedStubsGiveNoAnswer_data()
{
    stubs_data();
}

// Here the proxy has an object and the call does go out, but the portal does not deliver it. That
// separates this case from an unbound proxy, where the result is also a failure but no call is
// recorded.
void TestProxyStubs::refusedStubsGiveNoAnswer()
{
    QFETCH(int, index);
    const Stub &stub = stubTable().at(index);
    FakePortal portal;
    // Without a scripted reply the fake normally delivers a call, which is what stubs() relies on.
    // Switching this off makes the unscripted call fail.
    portal.setDeliverUnscripted(false);
    std::unique_ptr<PortalObject> proxy(proxyClass(stub.proxy).make(&portal));
    // A command reports false, a query an invalid answer.
    QVERIFY(!stub.call(proxy.get()));
    // The refused call is still recorded once: the stub neither gives up before asking nor tries
    // again after the refusal.
    QCOMPARE(portal.calls().size(), 1);
}

void TestProxyStubs::raisedErrorsReachTheCaller_data()
{
    stubs_data();
}

// An error raised by the remote object must come out of the stub as a C++ exception, for commands
// sent without waiting as well as for queries, since the rows cover both.
void TestProxyStubs::raisedErrorsReachTheCaller()
{
    QFETCH(int, index);
    const Stub &stub = stubTable().at(index);
    FakePortal portal;
    std::unique_ptr<PortalObject> proxy(proxyClass(stub.proxy).make(&portal));
    // Scripted by method name, and before the call is made. The 77 is an arbitrary marker that the
    // handler reads back through getTraceAsNum(), which shows that this very error arrived.
    portal.raise(stub.method, ExceptionBase(77, QStringLiteral("the object failed")));
    try {
        stub.call(proxy.get());
        // Reached only if the stub returned normally. QFAIL records the failure and leaves the
        // slot.
        QFAIL("no exception");
    } catch (Exception *e) {
        // The exception is thrown as a pointer, so the handler must catch Exception * and owns the
        // object, which it deletes after reading the number.
        QCOMPARE(e->getTraceAsNum(), 77);
        delete e;
    }
}

void TestProxyStubs::construction_data()
{
    QTest::addColumn<QString>("proxy");
    for (const ProxyClass &proxy : proxyClasses())
        QTest::newRow(qPrintable(proxy.name)) << proxy.name;
}

// Checks the life of the remote object for each proxy class: which class name is requested, which
// ID is kept, and that the object is released together with the proxy.
void TestProxyStubs::construction()
{
    QFETCH(QString, proxy);
    const ProxyClass &cls = proxyClass(proxy);

    // Bound: created under the implementation class name, destroyed with
    // the proxy.
    FakePortal portal;
    portal.setNextObjectId(9);
    std::unique_ptr<PortalObject> bound(cls.make(&portal));
    QCOMPARE(portal.createdClasses(), QStringList {cls.implClassName});
    QCOMPARE(bound->implClassName(), cls.implClassName);
    QCOMPARE(bound->objectId(), 9);
    // Resetting here, rather than at the end of the scope, lets the next line see the result: the
    // portal must have been told to destroy ID 9 once and nothing else.
    bound.reset();
    QCOMPARE(portal.destroyedIds(), QList<int> {9});

    // A class the portal cannot create: warned about, calls still go to the
    // portal (which has no such object).
    FakePortal refusing;
    refusing.setNextObjectId(Portal::RCClassNotRegistered);
    // Has to be announced before construction, since the warning appears while the proxy is being
    // made. For LSystem2 the text is "launch::internal::LSystem2Impl given object ID -2". Qt Test
    // also fails the test if the announced message never comes, so this line checks that the
    // warning is really given.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(cls.implClassName + " given object ID -2"));
    std::unique_ptr<PortalObject> unregistered(cls.make(&refusing));
    QCOMPARE(unregistered->objectId(), -2);
}

// Complements stubs(), which compares types but not contents. Several proxies share one portal,
// and lastCall() gives the latest call of any of them, so each check has to follow its own call
// before the next one is made.
void TestProxyStubs::argumentValuesArrive()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    QVERIFY(system.startTreeServer({4242, 4243}, "log", "<info/>", "/tmp/logs").isValid());
    const FakePortal::Call call = portal.lastCall();
    // The extra parentheses protect the comma in the braces; without them the preprocessor would
    // split the list and pass QCOMPARE too many arguments.
    QCOMPARE(call.arguments.at(0).value<QList<int>>(), (QList<int> {4242, 4243}));
    // Index 2 is the third argument. It differs from its "log" and "/tmp/logs" neighbours, which
    // have the same type, so a stub that mixed up their order would be caught.
    QCOMPARE(call.arguments.at(2).toString(), QString("<info/>"));

    // Two different values, so that argument 1 can only be 11 if the stub kept the order. With
    // equal values a swap would go unnoticed.
    QVERIFY(system.shutdown2(ShutdownStep::Enum(9), ShutdownStep::Enum(11)));
    QCOMPARE(int(portal.lastCall().arguments.at(1).value<ShutdownStep::Enum>()), 11);

    LaunchConfig c;
    // Setting a field keeps the comparison below from being one between two default
    // configurations, which would hold even if the content had been lost on the way.
    c.application = "/bin/true";
    LaunchContext context(&portal, nullptr);
    QVERIFY(context.init(c));
    QCOMPARE(portal.lastCall().arguments.at(0).value<LaunchConfig>(), c);

    TestObject test(&portal, nullptr);
    QVERIFY(test.testMethod1('x', 'y', 'z'));
    QCOMPARE(portal.lastCall().arguments.at(2).value<char>(), 'z');
}

// Follows the opposite direction: values scripted on the portal must come out of the stubs as
// typed Maybe results. Replies are scripted by method name and used up by one call, so the order
// of the calls matters.
void TestProxyStubs::answersArrive()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    portal.answer("getSession", 17);
    portal.answer("getTargetArchitecture", QVariant::fromValue(SystemInfo::AARCH64));
    // The u suffix makes the QVariant hold a uint, the result type that getUserPort() asks for.
    portal.answer("getUserPort", 4242u);
    QCOMPARE(system.getSession(), Maybe<int>(17));
    QCOMPARE(system.getTargetArchitecture(), Maybe<SystemInfo::TargetArchitecture>(SystemInfo::AARCH64));
    QCOMPARE(system.getUserPort(), Maybe<uint>(4242));
    // Delivered without a value: valid, with the type's default.
    QCOMPARE(system.getSession(), Maybe<int>(0));
    // The refusal holds for one call only. The first getSession() below is invalid; the second is
    // delivered without a value again, so valueOr(-1) returns the default 0 and not the fallback
    // -1.
    portal.refuse("getSession");
    QVERIFY(!system.getSession().isValid());
    QCOMPARE(system.getSession().valueOr(-1), 0);

    // A structure with text, lists and flags filled in, so that a default-constructed result could
    // not compare equal to it when it comes back through the portal.
    MPIVersionInfo mpi("OpenMPI", "openmpi", "Open MPI", "mpirun", "mpirun", {}, "", "", {"-np"},
                       {":"}, MPIVersionInfo::SendToProcesses, true, false, false, false, false,
                       false, false, false, false, false, false, true, false, false, false,
                       false, false, false, false, false, false, QString());
    SessionLaunch launcher(&portal, nullptr);
    portal.answer("getMPIVersionInfo", QVariant::fromValue(mpi));
    QCOMPARE(launcher.getMPIVersionInfo("OpenMPI", LaunchConfig()).value(), mpi);
    portal.answer("checkAttachNodeList", QVariant::fromValue(BoolQStringQPair(true, "ok")));
    const Maybe<BoolQStringQPair> pair = launcher.checkAttachNodeList("nodes");
    // Validity is tested first and && stops there if it fails, so value() is not read from an
    // empty answer.
    QVERIFY(pair.isValid() && pair.value().first);
    QCOMPARE(pair.value().second, QString("ok"));
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The include after
// it brings in moc's output, needed here because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_GUILESS_MAIN(TestProxyStubs)
#include "tst_proxystubs.moc"
