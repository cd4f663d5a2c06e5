/*
 * Adds the options shared by the interactive tools to the common command-line parser and turns
 * their raw values into settings. The constructor declares the options, parseOnly() reads the
 * command line and splits the lists, and findContradictions() refuses combinations that cannot
 * work together. The option accessors look up parsed values by name, so they tell something only
 * after parseOnly(). Plug-in names are the exception, as they are gathered in a field.
 */
#include "common/startup/interactivetoolargparser.h"

#include "common/startup/zorvanetool.h"

// These strings are built during static initialisation, so a parser created by another file's
// static object might find them still empty.
const QString InteractiveToolArgParser::kConfig = QStringLiteral("config");
const QString InteractiveToolArgParser::kNoQueue = QStringLiteral("no-queue");
const QString InteractiveToolArgParser::kOldStyleNoqueue = QStringLiteral("noqueue");
const QString InteractiveToolArgParser::kQueue = QStringLiteral("queue");
const QString InteractiveToolArgParser::kStart = QStringLiteral("start");
const QString InteractiveToolArgParser::kConnect = QStringLiteral("connect");
const QString InteractiveToolArgParser::kOnce = QStringLiteral("once");
const QString InteractiveToolArgParser::kPlugins = QStringLiteral("plugins");
const QString InteractiveToolArgParser::kSourceDirs = QStringLiteral("source-dirs");
const QString InteractiveToolArgParser::kSilent = QStringLiteral("silent");

InteractiveToolArgParser::InteractiveToolArgParser(const QStringList &args, Platform::Enum platform,
                                                   QObject *parent)
    : ArgParser(args, platform, parent)
{
    // The name goes into the help texts here and now: a tool that becomes current later does not
    // change them, and without one the name is empty.
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString shortName = tool ? tool->getShortFriendlyName() : QString();

    arg(UserFacing, kConfig,
        DocString(
            tr("Deprecated. See %1 and %2").arg(hyphenate(kSystemConfig), hyphenate(kUserConfig))),
        StoreValue);
    arg(UserFacing, kConnect,
        DocString(tr("Reverse Connect (launch as a server and wait for the GUI to connect)")),
        StoreTrue);
    arg(UserFacing, kOnce,
        DocString(tr("disable new sessions (implies %1%2)").arg(longArgPrefix, kStart)), StoreTrue);
    arg(UserFacing, kPlugins, DocParams(QStringLiteral("NAME1[,NAME2,...]")),
        DocString(tr("enable the named plugins")), StoreValue);
    // The old spelling is an alias stored under kNoQueue, so isNoQueue() covers both.
    arg(UserFacing, kNoQueue, QStringList {kOldStyleNoqueue},
        DocString(tr("disable the queue for this run of %1").arg(shortName)), StoreTrue);
    arg(UserFacing, kQueue, DocString(tr("force %1 to use the queue for this run").arg(shortName)),
        StoreTrue);
    arg(UserFacing, kSilent, QStringList {QStringLiteral("s")},
        DocString(tr("don't write unnecessary output to the command line")), StoreTrue);
    arg(UserFacing, kSourceDirs, DocParams(QStringLiteral("PATH1[:PATH2]...")),
        DocString(tr("search for source files in these directories")), StoreValue);
    arg(UserFacing, kStart, DocString(tr("run program immediately")), StoreTrue);
}

QString InteractiveToolArgParser::getNumNodesNotSupportedErrorMessage(const QString &) const
{
    // The message follows the cause: with the queue switched off, the node option clashes with
    // that switch; otherwise it lacks the queue option.
    if (isNoQueue())
        return tr("%1 can not be specified with %2")
            .arg(getUsedName(kNodes), getUsedName(kNoQueue));
    return tr("%1 can only be specified with %2").arg(getUsedName(kNodes), getUsedName(kQueue));
}

void InteractiveToolArgParser::parseOnly()
{
    // Must come first, since the two steps below read the values it stores.
    ArgParser::parseOnly();
    parsePlugins();
    if (!hasArg(kRemote) && hasArg(kSourceDirs))
        parseSourceDirs();
}

void InteractiveToolArgParser::parsePlugins()
{
    // Repeated options add up and empty pieces are dropped: "a,b" and then "c,,d" give a, b, c, d.
    // The names are appended, so a second call would list them twice.
    for (const QString &value : listArg(kPlugins))
        mPlugins += value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Directories are split here only on this host: a remote host's paths are
// handed over as typed.
void InteractiveToolArgParser::parseSourceDirs()
{
    QStringList dirs;
    for (const QString &value : listArg(kSourceDirs))
        dirs += value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The split list replaces the typed values, so getSourceDirs() returns single directories:
    // "/a:/b" comes back as /a and /b.
    setParsedValues(kSourceDirs, dirs);
}

bool InteractiveToolArgParser::findContradictions()
{
    // Common checks go first, and each check returns as soon as it has set an error, so the caller
    // gets one contradiction at a time. True means that an error was found.
    if (ArgParser::findContradictions())
        return true;

    if (isReverseConnect()) {
        for (const QString &name :
             {kQueue, kNoQueue, kCleanconfig, kAutoconfig, kUserConfig, kListMetrics, kListMpis}) {
            if (boolArg(name)) {
                notCompatibleWithReverseConnect(name);
                return true;
            }
        }
    }

    if (isBriskLaunchMode()) {
        if (isOnce()) {
            notCompatibleWithBriskLaunch(kOnce);
            return true;
        }
        // Tests the parsed names, not the option: a value of nothing but commas leaves the list
        // empty and passes.
        if (!mPlugins.isEmpty()) {
            notCompatibleWithBriskLaunch(kPlugins);
            return true;
        }
        if (isQueue()) {
            notCompatibleWithBriskLaunch(kQueue);
            return true;
        }
    }

    // Holds in each mode, unlike the two groups above.
    if (isQueue() && isNoQueue()) {
        bothSpecified(kQueue, kNoQueue);
        return true;
    }
    return false;
}

void InteractiveToolArgParser::showWarnings() const
{
    ArgParser::showWarnings();
}

void InteractiveToolArgParser::notCompatibleWithReverseConnect(const QString &name,
                                                               bool useTypedName)
{
    setError(tr("%1 cannot be specified when using %2 (Reverse Connect)")
                 .arg(useTypedName ? getUsedName(name) : name, getUsedName(kConnect)));
}

// clang-format off
bool InteractiveToolArgParser::isReverseConnect() const { return boolArg(kConnect); }
bool InteractiveToolArgParser::isQueue() const { return boolArg(kQueue); }
bool InteractiveToolArgParser::isNoQueue() const { return boolArg(kNoQueue); }
bool InteractiveToolArgParser::isAutoStart() const { return boolArg(kStart); }
bool InteractiveToolArgParser::isOnce() const { return boolArg(kOnce); }
bool InteractiveToolArgParser::isSilent() const { return boolArg(kSilent); }
QString InteractiveToolArgParser::getConfig() const { return stringArg(kConfig); }
QStringList InteractiveToolArgParser::getSourceDirs() const { return listArg(kSourceDirs); }
// clang-format on

QStringList InteractiveToolArgParser::getReverseConnectArgs() const
{
    QStringList rest;
    // Called for what it leaves in rest; the tool name it returns is dropped.
    getToolName(getAllArgs(), &rest);
    return rest;
}
