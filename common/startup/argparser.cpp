#include "common/startup/argparser.h"

#include "common/startup/branding.h"
#include "common/startup/brisklaunchparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/parseargs.h"

#include <QDir>

#include <cstdio>

ArgParser *ArgParser::commandLine = nullptr;

const QString ArgParser::kListMetrics = QStringLiteral("list-metrics");
const QString ArgParser::kListMpis = QStringLiteral("list-mpis");
const QString ArgParser::kSystemConfig = QStringLiteral("system-config");
const QString ArgParser::kUserConfig = QStringLiteral("user-config");
const QString ArgParser::kAutoconfig = QStringLiteral("autoconfig");
const QString ArgParser::kCleanconfig = QStringLiteral("clean-config");
const QString ArgParser::kName = QStringLiteral("name");
const QString ArgParser::kNodes = QStringLiteral("nodes");
const QString ArgParser::kNoMpi = QStringLiteral("no-mpi");
const QString ArgParser::kOldStyleNompi = QStringLiteral("nompi");
const QString ArgParser::kOutput = QStringLiteral("output");
const QString ArgParser::kRemote = QStringLiteral("remote");
const QString ArgParser::kShowTheGui = QStringLiteral("show-the-gui");
const QString ArgParser::kTool = QStringLiteral("tool");

const QStringList ArgParser::exampleMpirunCommands
    = {QStringLiteral("mpirun"), QStringLiteral("mpiexec"), QStringLiteral("aprun")};

namespace {

// Names of the common options that only this file reads.
const QString kHelp = QStringLiteral("help");
const QString kDebug = QStringLiteral("debug");
const QString kVersion = QStringLiteral("version");
const QString kLog = QStringLiteral("log");
const QString kInput = QStringLiteral("input");
const QString kConsole = QStringLiteral("console");
const QString kScript = QStringLiteral("script");
const QString kCommands = QStringLiteral("commands");
const QString kManual = QStringLiteral("manual");
const QString kMpcProcessNb = QStringLiteral("mpc-process-nb");
const QString kMpcTaskNb = QStringLiteral("mpc-task-nb");
const QString kMpiArgs = QStringLiteral("mpiargs");
const QString kSingle = QStringLiteral("single");
const QString kGui = QStringLiteral("gui");
const QString kScreenshots = QStringLiteral("screenshots");
const QString kSleep = QStringLiteral("sleep");
const QString kProcesses = QStringLiteral("processes");
const QString kProcsPerNode = QStringLiteral("procs-per-node");
const QString kCwd = QStringLiteral("cwd");
const QString kMpi = QStringLiteral("mpi");
const QString kMpiexec = QStringLiteral("mpiexec");
const QString kOpenMPThreads = QStringLiteral("openmp-threads");
const QString kJumpTo = QStringLiteral("jump-to");
const QString kVerbose = QStringLiteral("verbose");
const QString kFont = QStringLiteral("font");
const QString kStartAtMain = QStringLiteral("start-at-main");

// Where users send reports; shown at the end of the help.
constexpr char kSupportAddress[] = "support@tavrel.example";

constexpr int kIntMax = 2147483647;

} // namespace

ArgParser::ArgParser(const QStringList &args, Platform::Enum platform, QObject *parent)
    : BaseArgParser(platform, parent)
    , mBriskLaunchParser(new BriskLaunchArgParser(this, platform))
    , mAllArgs(args)
{
    declareOptions();
}

ArgParser::ArgParser(Platform::Enum platform, QObject *parent)
    : BaseArgParser(platform, parent)
    , mBriskLaunchParser(new BriskLaunchArgParser(this, platform))
{
}

ArgParser::~ArgParser()
{
    if (commandLine == this)
        commandLine = nullptr;
}

void ArgParser::setCommandLineArgParser(ArgParser *parser)
{
    if (commandLine == parser)
        return;
    ArgParser *previous = commandLine;
    commandLine = parser;
    delete previous;
}

QString ArgParser::briskLaunchName()
{
    return QStringLiteral("Brisk Launch");
}

void ArgParser::declareOptions()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString shortName = tool ? tool->getShortFriendlyName() : QString();
    const QString verboseDoc = tool ? tool->verboseArgumentDocString() : QString();

    arg(UserFacing, kHelp, QStringList {QStringLiteral("h")},
        DocString(tr("display this help and exit")), StoreTrue);
    arg(UserFacing, kDebug, DocString(tr("include extra debug information in log file")),
        StoreTrue);
    arg(UserFacing, kVersion, QStringList {QStringLiteral("v"), QStringLiteral("V")},
        DocString(tr("display version information then exit")), StoreTrue);
    arg(UserFacing, kLog, DocParams(QStringLiteral("FILE")), DocString(tr("writes a log to FILE")),
        StoreValue);
    arg(UserFacing, kSystemConfig, QStringList {QStringLiteral("systemconfig")},
        DocParams(QStringLiteral("FILE")), DocString(tr("use system configuration from FILE")),
        StoreValue);
    arg(UserFacing, kUserConfig, QStringList {QStringLiteral("userconfig")},
        DocParams(QStringLiteral("FILE")), DocString(tr("use user configuration from FILE")),
        StoreValue);
    arg(UserFacing, kInput, DocParams(QStringLiteral("FILE")),
        DocString(tr("pass the contents of FILE to the target's stdin")), StoreValue);
    arg(NotUserFacing, kConsole, DocString(), StoreValue, IntegerArgument);
    arg(NotUserFacing, kScript, DocParams(QStringLiteral("FILE")),
        DocString(tr("control the gui using the script FILE")), StoreValue);
    arg(NotUserFacing, kCommands, DocString(), StoreValue);
    arg(UserFacing, kManual, DocString(tr("listen for a connection from a manually launched job")),
        StoreTrue);
    arg(UserFacing, kMpcProcessNb, DocParams(QStringLiteral("NUMPROCS")),
        DocString(tr("specify the number of MPC processes")), StoreValue, IntegerArgument);
    arg(UserFacing, kMpcTaskNb, DocParams(QStringLiteral("NUMTASKS")),
        DocString(tr("specify the number of MPC tasks")), StoreValue, IntegerArgument);
    arg(UserFacing, kMpiArgs, DocParams(QStringLiteral("ARGUMENTS")),
        DocString(tr("command line arguments to pass to mpirun")), StoreValue);
    arg(UserFacing, kCleanconfig, QStringList {QStringLiteral("cleanconfig")},
        DocString(tr("remove user-specific settings and make a shared system.config file. "
                     "Primarily for system administrators")),
        StoreTrue);
    arg(NotUserFacing, kAutoconfig, DocString(), StoreTrue);
    arg(NotUserFacing, kSingle, DocString(), StoreTrue);
    arg(NotUserFacing, kGui,
        DocString(tr("a flag used by the desktop launch icons to indicate that the user does not "
                     "have an underlying terminal and that error messages should be shown in "
                     "dialogs instead of on the command line")),
        StoreTrue);
    arg(NotUserFacing, kShowTheGui,
        DocString(tr("Don't use xvfb. Added for debugging purposes. This argument should not be "
                     "used in strix.bin but in the scripts in the bin directory only.")),
        StoreTrue);
    arg(NotUserFacing, kTool, DocParams(QStringLiteral("NAME")),
        DocString(tr("select the tool to run. NAME can be one of {debugger, profiler}")),
        StoreValue);
    arg(NotUserFacing, kName, DocParams(QStringLiteral("NAME")),
        DocString(tr("provide the cannonical name of the tool")), StoreValue);
    arg(NotUserFacing, kScreenshots, DocParams(QStringLiteral("NAME")),
        DocString(tr("generate screenshots")), StoreValue);
    arg(NotUserFacing, kRemote, DocParams(QStringLiteral("HOST:PATH")),
        DocString(tr("connect to HOST with %1 installed at PATH")
                      .arg(QLatin1String(Branding::SuiteName))),
        StoreValue);
    arg(NotUserFacing, kSleep, DocString(tr("cause %1 to sleep in main()").arg(shortName)),
        StoreTrue);
    arg(UserFacing, kProcesses, QStringList {QStringLiteral("n"), QStringLiteral("np")},
        DocParams(QStringLiteral("NUMPROCS")), DocString(tr("specify the number of MPI processes")),
        StoreValue, IntegerArgument);
    arg(UserFacing, kNodes, DocParams(QStringLiteral("NUMNODES")),
        DocString(tr("configure the number of nodes for MPI jobs")), StoreValue, IntegerArgument);
    arg(UserFacing, kProcsPerNode, DocParams(QStringLiteral("PROCS")),
        DocString(tr("configure the number of processes per node for MPI jobs")), StoreValue,
        IntegerArgument);
    arg(UserFacing, kCwd, DocParams(QStringLiteral("DIRECTORY")),
        DocString(tr("configure the current working directory for the target")), StoreValue);
    arg(UserFacing, kMpi, DocParams(QStringLiteral("NAME")),
        DocString(tr("run with MPI support. Use implementation NAME if specified. List of "
                     "available MPI's available with --list-mpis option.")),
        StoreOptionalValue);
    arg(UserFacing, kListMpis, DocString(QObject::tr("display available MPIs.")), StoreTrue);
    arg(NotUserFacing, kMpiexec,
        DocString(tr("don't check mpiexec command against valid mpiexec commands for each MPI "
                     "version when using %1 syntax")
                      .arg(briskLaunchName())),
        StoreOptionalValue);
    arg(UserFacing, kNoMpi, QStringList {kOldStyleNompi}, DocString(tr("run without MPI support")),
        StoreTrue);
    arg(UserFacing, kOpenMPThreads, DocParams(QStringLiteral("NUMTHREADS")),
        DocString(tr("configure the number of OpenMP threads for the target")), StoreValue,
        IntegerArgument);
    arg(UserFacing, kJumpTo, DocParams(QStringLiteral("FUNCTION|FILE:LINE[:COLUMN]")),
        DocString(tr("jump to FUNCTION, or FILE at LINE and COLUMN, in the code editor")),
        StoreValue);
    arg(UserFacing, kVerbose, DocString(verboseDoc), StoreTrue);
    arg(NotUserFacing, kFont, DocString(tr("Override the default font")), StoreValue);
    arg(UserFacing, kStartAtMain, DocString(tr("start debugging/profiling at main")), StoreTrue);

    setHelpEpilogue(
        tr("\nPlease report bugs and suggestions to <%1>\n").arg(QLatin1String(kSupportAddress)));
}

// ---- Parsing and checking ----

void ArgParser::parseAll()
{
    parseOnly();
    findContradictions();
    showWarnings();
}

void ArgParser::parseOnly()
{
    parse(mAllArgs.mid(1));
    if (hasArg(kRemote))
        parseRemote();
}

// The rest of the command line: an MPI launcher line when the Brisk Launch
// parser recognises one, else the target and its arguments. The arguments
// are kept as a list; the one-line form quotes each so it reads back the same.
int ArgParser::continueParsingInModule(const QStringList &rest, QString &message)
{
    if (!isNoMPI()) {
        switch (mBriskLaunchParser->continueParsingInModule(rest, message)) {
        case BriskLaunchArgParser::Failed:
            return 1;
        case BriskLaunchArgParser::MpiLauncherLine:
            mLaunchMode = BriskLaunchMode;
            return 0;
        case BriskLaunchArgParser::ProfileFile:
            mTargetIsProfile = true;
            break;
        default:
            break;
        }
    }
    mLaunchMode = OrdinaryMode;
    QStringList remaining = rest;
    if (!remaining.isEmpty())
        mTarget = remaining.takeFirst();
    mTargetArgList = remaining;
    mTargetArgs = joinArguments(remaining);
    return 0;
}

QString ArgParser::quoteArgument(const QString &argument)
{
    static const QString plain = QStringLiteral("@%+=:,./-_");
    bool safe = !argument.isEmpty();
    for (const QChar c : argument) {
        if (!(c.isLetterOrNumber() || plain.contains(c)) || c.unicode() > 0x7f) {
            safe = false;
            break;
        }
    }
    if (safe)
        return argument;
    if (!argument.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + argument + QLatin1Char('\'');
    // A single quote cannot stand inside single quotes: double quotes, with
    // the characters that stay special inside them escaped.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$')
            || c == QLatin1Char('`'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString ArgParser::joinArguments(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted.append(quoteArgument(argument));
    return quoted.join(QLatin1Char(' '));
}

void ArgParser::parseRemote()
{
    const QStringList values = listArg(kRemote);
    if (values.size() != 1) {
        setError(tr("incorrect number of arguments to %1").arg(getUsedName(kRemote)));
        return;
    }
    const QStringList parts = values.first().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() >= 1)
        mRemoteHost = parts.at(0);
    if (parts.size() >= 2)
        mRemoteDirectory = parts.at(1);
    if (parts.size() >= 3)
        mRemoteScript = parts.at(2);
}

bool ArgParser::findContradictions()
{
    if (hasError())
        return true;

    if (isBriskLaunchMode()) {
        for (const QString &name :
             {kProcesses, kNodes, kProcsPerNode, kInput, kCwd, kMpiArgs, kManual}) {
            if (boolArg(name)) {
                notCompatibleWithBriskLaunch(name);
                return true;
            }
        }
    }

    if (checkIntArg(kNodes, 1, kIntMax) || checkIntArg(kProcsPerNode, 1, kIntMax))
        return true;

    if (isMPI() && isNoMPI()) {
        bothSpecified(kMpi, kNoMpi);
        return true;
    }
    if (isMPI() && isSingleProcessMode()) {
        bothSpecified(kMpi, kSingle);
        return true;
    }
    const int processes = getNumProcs();
    if (checkIntArg(kProcesses, 1, kIntMax))
        return true;
    if (processes >= 2 && isNoMPI()) {
        bothSpecified(kNoMpi, kProcesses);
        return true;
    }
    if (processes >= 2 && isSingleProcessMode()) {
        bothSpecified(kSingle, kProcesses);
        return true;
    }
    if (checkIntArg(kOpenMPThreads, 1, kIntMax))
        return true;
    return !checkMpc();
}

void ArgParser::showWarnings() const
{
    if (!(boolArg(kNodes) && boolArg(kProcsPerNode) && boolArg(kProcesses)))
        return;
    const qint64 nodes = getNumNodes();
    const qint64 perNode = getProcsPerNode();
    const qint64 processes = getNumProcs();
    if (nodes * perNode < processes) {
        printWarning(tr("The number of processes (%1) doesn't match the number of processes per "
                        "node (%2) and nodes requested (%3).")
                         .arg(processes)
                         .arg(perNode)
                         .arg(nodes));
    }
}

QString ArgParser::getNumNodesNotSupportedErrorMessage(const QString &mpiName) const
{
    return tr("%1 is not supported with '%2'").arg(getUsedName(kNodes), mpiName);
}

void ArgParser::bothSpecified(const QString &a, const QString &b)
{
    setError(tr("both %1 and %2 are specified").arg(getUsedName(a), getUsedName(b)));
}

void ArgParser::noTarget(const QString &name)
{
    setError(tr("%1 requested but no target specified").arg(getUsedName(name)));
}

void ArgParser::notCompatibleWithBriskLaunch(const QString &name)
{
    setError(tr("%1 cannot be specified when using %2 syntax")
                 .arg(getUsedName(name), briskLaunchName()));
}

bool ArgParser::checkIntArg(const QString &name, int min, int max)
{
    if (!hasArg(name))
        return false;
    bool ok = false;
    const int value = intArg(name, &ok);
    const QString used = getUsedName(name);
    if (!ok) {
        setError(tr("%1 requires an integer argument").arg(used));
        return true;
    }
    if (value < min) {
        setError(tr("%1 given a number less than %2").arg(used).arg(min));
        return true;
    }
    if (value > max) {
        setError(tr("%1 given a number greater than %2").arg(used).arg(max));
        return true;
    }
    return false;
}

bool ArgParser::checkMpc()
{
    if (boolArg(kProcesses) && (boolArg(kMpcTaskNb) || boolArg(kMpcProcessNb))) {
        setError(tr("The %1 argument should not be used in conjunction with %2 or %3")
                     .arg(kProcesses, kMpcTaskNb, kMpcProcessNb));
        return false;
    }
    const int tasks = getNumMpcTasks();
    const int procs = getNumMpcProcs();
    if (tasks < 0 || (tasks == 0 && boolArg(kMpcTaskNb))) {
        setError(tr("The number of MPC tasks must be greater than zero"));
        return false;
    }
    if (procs < 0 || (procs == 0 && boolArg(kMpcProcessNb))) {
        setError(tr("The number of MPC processes must be greater than zero"));
        return false;
    }
    if (tasks < procs) {
        setError(tr("The number of MPC tasks can not be less than the number of processes"));
        return false;
    }
    return true;
}

void ArgParser::printWarning(const QString &text) const
{
    const QByteArray line = tr("warning: %1\n").arg(text).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void ArgParser::parseStringMap(QMap<QString, QString> &table, const QString &name)
{
    QMap<QString, QString> parsed;
    const QString used = getUsedName(name);
    for (const QString &value : listArg(name)) {
        const int equals = value.indexOf(QLatin1Char('='));
        if (equals < 0) {
            setError(
                tr("%1 expects arguments of the form KEY=VALUE, received %2").arg(used, value));
            return;
        }
        const QString key = value.left(equals);
        const QString entry = value.mid(equals + 1);
        if (key.isEmpty() || entry.isEmpty()) {
            setError(tr("%1 expects non-empty key-value pairs, received %2").arg(used, value));
            return;
        }
        parsed.insert(key, entry);
    }
    table = parsed;
}

// ---- Tool choice and the argument vector ----

QString ArgParser::getToolName(const QStringList &args, QStringList *rest)
{
    if (rest)
        rest->append(args);
    for (const QString &option : {hyphenate(kTool), shortHyphenate(kTool)}) {
        const int at = args.indexOf(option);
        if (at < 0)
            continue;
        if (at + 1 < args.size()) {
            if (rest) {
                const int restAt = rest->size() - args.size() + at;
                rest->removeAt(restAt);
                rest->removeAt(restAt);
            }
            return args.at(at + 1);
        }
        break;
    }
    const QString longPrefix = hyphenate(kTool) + QLatin1Char('=');
    const QString shortPrefix = shortHyphenate(kTool) + QLatin1Char('=');
    for (int i = 0; i < args.size(); ++i) {
        const QString &argument = args.at(i);
        if (argument.startsWith(longPrefix) || argument.startsWith(shortPrefix)) {
            if (rest)
                rest->removeAt(rest->size() - args.size() + i);
            const QString value = argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
            return value.isNull() ? QLatin1String("") : value;
        }
    }
    return QString();
}

QStringList ArgParser::getAugmentedArguments(const ZorvaneTool *tool) const
{
    QStringList args = mAllArgs;
    if (args.isEmpty() || !tool)
        return args;
    const QString separator = QDir::separator();
    args[0].replace(QLatin1String("libexec") + separator + QLatin1String("strix.bin"),
                    QLatin1String("bin") + separator + tool->getLauncherFileName());
    return args;
}

QString ArgParser::getAutoLoadFile() const
{
    for (const QString &extension : mAutoLoadExtensions) {
        if (mTarget.endsWith(QLatin1Char('.') + extension))
            return mTarget;
    }
    return QString();
}

QString ArgParser::getMpirunCommand() const
{
    return isBriskLaunchMode() ? mBriskLaunchParser->mpirunCommand : QString();
}

QStringList ArgParser::getMpiArgs() const
{
    if (isBriskLaunchMode())
        return mBriskLaunchParser->getMpiArgs();
    return parseArgs(stringArg(kMpiArgs));
}

// ---- The common options ----

// clang-format off
bool ArgParser::isHelp() const { return boolArg(kHelp); }
bool ArgParser::isDebug() const { return boolArg(kDebug); }
bool ArgParser::isPrintVersion() const { return boolArg(kVersion); }
QString ArgParser::getLog() const { return stringArg(kLog); }
QString ArgParser::getSystemConfig() const { return stringArg(kSystemConfig); }
QString ArgParser::getUserConfig() const { return stringArg(kUserConfig); }
QString ArgParser::getInput() const { return stringArg(kInput); }
bool ArgParser::isConsole() const { return boolArg(kConsole); }
int ArgParser::getConsolePort() const { return intArg(kConsole); }
QString ArgParser::getScriptFile() const { return stringArg(kScript); }
QString ArgParser::getScriptCommands() const { return stringArg(kCommands); }
bool ArgParser::isManualLaunch() const { return boolArg(kManual); }
int ArgParser::getNumMpcProcs() const { return intArg(kMpcProcessNb); }
int ArgParser::getNumMpcTasks() const { return intArg(kMpcTaskNb); }
bool ArgParser::isCleanConfig() const { return boolArg(kCleanconfig); }
bool ArgParser::isAutomaticConfig() const { return boolArg(kAutoconfig); }
bool ArgParser::isSingleProcessMode() const { return boolArg(kSingle); }
bool ArgParser::isGui() const { return boolArg(kGui); }
bool ArgParser::isSleep() const { return boolArg(kSleep); }
QString ArgParser::getScreenshots() const { return stringArg(kScreenshots); }
int ArgParser::getNumProcs() const { return intArg(kProcesses); }
int ArgParser::getNumNodes() const { return intArg(kNodes); }
int ArgParser::getProcsPerNode() const { return intArg(kProcsPerNode); }
int ArgParser::getNumOpenMPThreads() const { return intArg(kOpenMPThreads); }
QString ArgParser::getWorkingDirectory() const { return stringArg(kCwd); }
bool ArgParser::isMPI() const { return boolArg(kMpi); }
bool ArgParser::shouldListMpis() const { return boolArg(kListMpis); }
bool ArgParser::shouldListMetrics() const { return boolArg(kListMetrics); }
bool ArgParser::isMpiexec() const { return boolArg(kMpiexec); }
bool ArgParser::isNoMPI() const { return boolArg(kNoMpi); }
bool ArgParser::hasJumpTo() const { return boolArg(kJumpTo); }
QString ArgParser::getJumpTo() const { return stringArg(kJumpTo); }
bool ArgParser::isVerbose() const { return boolArg(kVerbose); }
bool ArgParser::isStartAtMain() const { return boolArg(kStartAtMain); }
QString ArgParser::getOutputFile() const { return stringArg(kOutput); }
bool ArgParser::isShowTheGui() const { return boolArg(kShowTheGui); }
// clang-format on

QString ArgParser::getMPIName() const
{
    const QString name = stringArg(kMpi);
    return name == QLatin1String("true") ? QString() : name;
}

QStringList ArgParser::getLUMandYardstickEnabledMetrics() const
{
    return mEnabledMetrics ? *mEnabledMetrics : QStringList();
}

QStringList ArgParser::getLUMandYardstickDisabledMetrics() const
{
    return mDisabledMetrics ? *mDisabledMetrics : QStringList();
}
