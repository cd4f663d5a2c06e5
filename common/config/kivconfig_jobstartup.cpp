/*
 * Carries the job start settings between the members of KIVConfig and the couples of a settings
 * file. On reading, eatTriplet picks an eat method by block, and that method decodes one value
 * into its member or reports the key through unrecognised. On saving, the write methods fill a
 * ConfigMap that they share, several of them adding to the same block. A key keeps its value only
 * if both sides spell it alike and agree on its form. setJobStartupDefaults has to run before any
 * reading, since it overwrites what the readers have stored.
 */
#include "common/config/kivconfig.h"

#include "common/config/config.h"
#include "common/config/saveable.h"
#include "common/launch/debuggers.h"
#include "common/launch/mpiversioninfo.h"
#include "common/utils/filename.h"
#include "common/utils/parseargs.h"
#include "common/utils/stringutils.h"

// The blocks that say how a job starts: "groups", "startup", "mpi",
// "arguments" (old files only), "queue", "attach", "node info",
// "template variables" and "checkpointing". Keys arrive lower-cased, except
// in "template variables", whose keys are the variables' own names.
//
// Value forms: a flag is true only for "yes" or "true" and is written "yes"
// or "no"; an integer that is not a number reads as 0; a text is kept as it
// is. A reader stores into the setting without notifying: the store
// announces a whole file once.

namespace {
// One name for the five writers that add to this block and for the report of an unknown key. It
// must also match the entry in the table of blockReaders.
const QString startupBlock = QStringLiteral("startup");
const QString queueBlock = QStringLiteral("queue");

// The MPI environment variables are one variable per line; in a file the
// line breaks are the two characters backslash and "n".
QString encodeLines(const QString &text)
{
    // QString::replace changes the string it is called on, so the work is done on a copy. Two
    // variables on two lines, A=1 and B=2, come out as the single line A=1\nB=2.
    QString encoded = text;
    return encoded.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString decodeLines(const QString &text)
{
    // Undoes encodeLines, so that A=1\nB=2 becomes two lines again.
    QString decoded = text;
    return decoded.replace(QLatin1String("\\n"), QLatin1String("\n"));
}
} // namespace

void KIVConfig::eatGroupsCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("filename"))
        mGroupsFile = value;
    else if (key == QLatin1String("create root and workers groups"))
        mRootWorkersGroupsEnabled = Saveable::strToBool(value);
    else
        unrecognised(QStringLiteral("groups"), key, value);
}

// One chain of key tests, each value decoded to suit its member. "mpi arguments" is a whole
// command line that parseArgs splits into a list. "plugins" is a comma list without its empty
// entries, so "a,,b" selects two plugins and an empty text selects none. The older "disabled" keys
// store the opposite of their flag: "cuda disabled" with "yes" sets mCudaEnabled to false, and
// with "no" to true. The last group of keys is accepted without effect, which keeps files that
// still hold them from being reported.
void KIVConfig::eatStartupCouple(Level::Type level, const QString &key, const QString &value)
{
    // The level matters only to "node list file", which is handed to eatAttachCouple so that the
    // hosts are loaded as well as the name stored. Where two keys fill one member, as "mpi
    // enabled" and "mpi disabled" do, the couple read last decides. Both "sys root" and "sys-root"
    // are understood, though only the first is written.
    Q_UNUSED(level)
    if (key == QLatin1String("default number of processes"))
        mNumProcesses = value.toInt();
    else if (key == QLatin1String("default number of nodes"))
        mNumNodes = value.toInt();
    else if (key == QLatin1String("default number of mpc tasks"))
        mNumMpcTasks = value.toInt();
    else if (key == QLatin1String("default number of openmp threads"))
        mNumOpenMPThreads = value.toInt();
    else if (key == QLatin1String("application name"))
        application = value;
    else if (key == QLatin1String("default debugger"))
        mDefaultDebugger = value;
    else if (key == QLatin1String("arguments"))
        arguments = value;
    else if (key == QLatin1String("mpi arguments"))
        mpiArguments = parseArgs(value);
    else if (key == QLatin1String("override mpirun"))
        overrideMpiRun = Saveable::strToBool(value);
    else if (key == QLatin1String("mpirun"))
        mpiRun = value;
    else if (key == QLatin1String("mpirun is script"))
        mpirunIsScript = Saveable::strToBool(value);
    else if (key == QLatin1String("mpi enabled"))
        mpiEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("cuda enabled"))
        mCudaEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("mpi environment variables"))
        mMPIEnvironmentVariables = decodeLines(value);
    else if (key == QLatin1String("input file"))
        inputFile = value;
    else if (key == QLatin1String("use input file"))
        inputFileEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("core file"))
        mCoreFile = value;
    else if (key == QLatin1String("quick restart"))
        mQuickRestart = Saveable::strToBool(value);
    else if (key == QLatin1String("plugins"))
        setSelectedPlugins(value.split(QLatin1Char(','), Qt::SkipEmptyParts));
    else if (key == QLatin1String("use cuda software preemption"))
        useCudaSoftwarePreemption = Saveable::strToBool(value);
    else if (key == QLatin1String("rocm enabled"))
        mRocmEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("xe enabled"))
        mIntelXeEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("shared directory"))
        sharedDirectory = value;
    else if (key == QLatin1String("use session cookies"))
        useSessionCookies = Saveable::strToBool(value);
    else if (key == QLatin1String("use shared symbol cache"))
        mUseSharedSymbolCache = Saveable::strToBool(value);
    else if (key == QLatin1String("copy files"))
        copyFiles = Saveable::strToBool(value);
    else if (key == QLatin1String("working directory"))
        mWorkingDirectory = value;
    else if (key == QLatin1String("openmp enabled"))
        mOpenMPEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("use findarch"))
        useFindArch = Saveable::strToBool(value);
    else if (key == QLatin1String("sys root") || key == QLatin1String("sys-root"))
        mSystemRoot = value;
    else if (key == QLatin1String("max debuggers per node"))
        mMaxDebuggersPerNode = value.toInt();
    // Keys of older files. They come after the blocks "default breakpoints"
    // and "messages" in the order of reading, so they win over those.
    else if (key == QLatin1String("node list file"))
        eatAttachCouple(level, key, value);
    else if (key == QLatin1String("show default breakpoint messages"))
        mShowDefaultBreakpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show user defined breakpoint messages"))
        mShowUserDefinedBreakpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show signal messages"))
        mShowSignalMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show fatal signal messages"))
        mShowFatalSignalMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show memory debugging error messages"))
        mShowMemoryDebuggingErrorMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show watchpoint messages"))
        mShowWatchpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show cppcheck timeout"))
        mShowLintTimeout = Saveable::strToBool(value);
    else if (key == QLatin1String("stop at exit"))
        mStopAtExit = Saveable::strToBool(value);
    else if (key == QLatin1String("stop at abort"))
        mStopAtAbort = Saveable::strToBool(value);
    else if (key == QLatin1String("mpi disabled"))
        mpiEnabled = !Saveable::strToBool(value);
    else if (key == QLatin1String("cuda disabled"))
        mCudaEnabled = !Saveable::strToBool(value);
    else if (key == QLatin1String("rocm disabled"))
        mRocmEnabled = !Saveable::strToBool(value);
    else if (key == QLatin1String("xe disabled"))
        mIntelXeEnabled = !Saveable::strToBool(value);
    else if (key == QLatin1String("show cuda step time warning")
             || key == QLatin1String("solib search path")
             || key == QLatin1String("solib-search-path") || key == QLatin1String("gdbserver host")
             || key == QLatin1String("gdbserver port"))
        return;
    else
        unrecognised(startupBlock, key, value);
}

void KIVConfig::eatMPIVersionCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("type")) {
        mpiName = value;
        // The details kept here were worked out for the former name. Left in place, they would
        // describe a different implementation from the one mpiName now gives.
        mMPIVersionInfo = MPIVersionInfo();
    } else if (key == QLatin1String("auto detect")) {
        // The store drops "type" when this is true, so the detected name
        // written for older readers never replaces "auto".
        if (Saveable::strToBool(value)) {
            // Only a true flag acts. With "no" the name that came from "type" stands.
            mpiName = MPIVersionInfo::AUTO_DETECT;
            mMPIVersionInfo = MPIVersionInfo();
        }
    } else if (key == QLatin1String("mpi_comm_world")) {
        // writeMPIKeys saves this key only under MPI_OTHER_NAME, so for other implementations it
        // is normally absent and mpiCommWorld keeps its earlier value.
        mpiCommWorld = value;
    } else {
        unrecognised(QStringLiteral("mpi"), key, value);
    }
}

// Any key that begins with "mpi" adds one entry, in the order of reading. The list is only a
// stopover: for files up to version 19 migrateSettings moves it into mRecentMpiArguments from the
// last entry to the first. As entries are appended, setJobStartupDefaults must clear the list
// before another file is read, or the old ones would still be there.
void KIVConfig::eatArgumentsCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key.startsWith(QLatin1String("mpi")))
        mLegacyMpiArguments.append(value);
    else
        unrecognised(QStringLiteral("arguments"), key, value);
}

// The three "specify" flags also answer to the older "use" spelling; writeQueueKeys writes only
// "specify", so saving brings an old file up to date. "procs_per_node" is the number itself, while
// "specify procs_per_node" is a flag. The number also serves migrateSettings: a queued job from a
// file of version 34 or below with a process count of 4 and 8 here becomes 4 nodes and 32
// processes. The "show" and "calculate" keys no longer have a member and are dropped silently.
void KIVConfig::eatQueueCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("use queue"))
        queueUsed = Saveable::strToBool(value);
    else if (key == QLatin1String("template file"))
        queueTemplateFile = value;
    else if (key == QLatin1String("submit"))
        queueSubmitCommand = value;
    else if (key == QLatin1String("cancel"))
        queueCancelCommand = value;
    else if (key == QLatin1String("job regexp"))
        queueJobRegExp = value;
    else if (key == QLatin1String("display"))
        queueDisplayCommand = value;
    else if (key == QLatin1String("specify num_procs") || key == QLatin1String("use num_procs"))
        specifyNumProcs = Saveable::strToBool(value);
    else if (key == QLatin1String("specify num_nodes") || key == QLatin1String("use num_nodes"))
        specifyNumNodes = Saveable::strToBool(value);
    else if (key == QLatin1String("specify procs_per_node")
             || key == QLatin1String("use procs_per_node"))
        specifyProcsPerNode = Saveable::strToBool(value);
    else if (key == QLatin1String("link procs and nodes"))
        mLinkProcsAndNodes = Saveable::strToBool(value);
    else if (key == QLatin1String("procs_per_node"))
        procsPerNode = value.toInt();
    else if (key == QLatin1String("submit scalar"))
        submitScalar = Saveable::strToBool(value);
    else if (key == QLatin1String("show num_procs") || key == QLatin1String("show num_nodes")
             || key == QLatin1String("show procs_per_node")
             || key == QLatin1String("calculate procs_per_node"))
        return;
    else
        unrecognised(queueBlock, key, value);
}

void KIVConfig::eatAttachCouple(Level::Type level, const QString &key, const QString &value)
{
    if (key == QLatin1String("node list file")) {
        // The hosts come from the named file at once.
        mNodeListFile = value;
        // readNodeList takes no argument, so the name has to be in mNodeListFile before the call.
        readNodeList();
    } else if (key == QLatin1String("hide forked children")) {
        mForkedChildrenHidden = Saveable::strToBool(value);
    } else if (key == QLatin1String("node os")
               || key == QLatin1String(FileName::strixBackendVersionKey)) {
        // writeNodeInfoKeys puts these two keys under "node info". Files that have them under
        // "attach" are served by the same reader, so both places fill the same members.
        eatNodeInfoCouple(level, key, value);
    } else if (key == QLatin1String("use launchmon if detected")) {
        // Accepted without effect, so that a file with this key causes no report.
        return;
    } else {
        unrecognised(QStringLiteral("attach"), key, value);
    }
}

// Reached for its own block and, through eatAttachCouple, for the same two keys under "attach".
void KIVConfig::eatNodeInfoCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("node os"))
        mNodeOs = value;
    else if (key == QLatin1String(FileName::strixBackendVersionKey))
        mKIVDebuggerVersion = value;
    else
        unrecognised(QStringLiteral("node info"), key, value);
}

// Each key is the name of a variable, so there is no unknown key here and nothing to report.
void KIVConfig::eatTemplateVariablesCouple(Level::Type level, const QString &key,
                                           const QString &value)
{
    Q_UNUSED(level)
    queueTemplateVariables.insert(key, value);
}

void KIVConfig::eatCheckpointingCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("provider"))
        mCheckpointProvider = value;
    else
        unrecognised(QStringLiteral("checkpointing"), key, value);
}

void KIVConfig::writeStartupCountKeys(ConfigMap &map) const
{
    // The subscript creates the block if it is not there yet and otherwise returns the one already
    // filled. The five startup writers can therefore run in any order and add to each other's
    // keys; the reference matters, as a copy would leave the map unchanged.
    ConfigCouples &startup = map[startupBlock];
    startup[QStringLiteral("default number of processes")] = QString::number(mNumProcesses);
    startup[QStringLiteral("default number of nodes")] = QString::number(mNumNodes);
    startup[QStringLiteral("default number of mpc tasks")] = QString::number(mNumMpcTasks);
    // The default of -1 is written as it is and comes back as -1 through toInt, so an unset thread
    // count survives saving.
    startup[QStringLiteral("default number of openmp threads")]
        = QString::number(mNumOpenMPThreads);
}

void KIVConfig::writeGroupsKeys(ConfigMap &map) const
{
    ConfigCouples &groups = map[QStringLiteral("groups")];
    groups[QStringLiteral("filename")] = mGroupsFile;
    groups[QStringLiteral("create root and workers groups")] = Config::boolToYesNo(mRootWorkersGroupsEnabled);
}

void KIVConfig::writeStartupLaunchKeys(ConfigMap &map) const
{
    ConfigCouples &startup = map[startupBlock];
    startup[QStringLiteral("application name")] = application;
    startup[QStringLiteral("default debugger")] = mDefaultDebugger;
    startup[QStringLiteral("arguments")] = arguments;
    // The list is folded into one escaped command line, because eatStartupCouple gets a single
    // text and splits it with parseArgs. A plain join would lose the borders of arguments that
    // contain spaces.
    startup[QStringLiteral("mpi arguments")]
        = StringUtils::escapeAndFoldCommandLineArguments(mpiArguments, true);
    startup[QStringLiteral("override mpirun")] = Config::boolToYesNo(overrideMpiRun);
    startup[QStringLiteral("mpirun")] = mpiRun;
    startup[QStringLiteral("mpirun is script")] = Config::boolToYesNo(mpirunIsScript);
    startup[QStringLiteral("mpi enabled")] = Config::boolToYesNo(mpiEnabled);
    startup[QStringLiteral("cuda enabled")] = Config::boolToYesNo(mCudaEnabled);
    startup[QStringLiteral("mpi environment variables")] = encodeLines(mMPIEnvironmentVariables);
    startup[QStringLiteral("input file")] = inputFile;
    startup[QStringLiteral("use input file")] = Config::boolToYesNo(inputFileEnabled);
    startup[QStringLiteral("core file")] = mCoreFile;
    startup[QStringLiteral("quick restart")] = Config::boolToYesNo(mQuickRestart);
    // The comma is the separator on reading too, so a plugin's name must not contain one.
    startup[QStringLiteral("plugins")] = mSelectedPlugins.join(QLatin1Char(','));
    startup[QStringLiteral("use cuda software preemption")] = Config::boolToYesNo(useCudaSoftwarePreemption);
    startup[QStringLiteral("rocm enabled")] = Config::boolToYesNo(mRocmEnabled);
    startup[QStringLiteral("xe enabled")] = Config::boolToYesNo(mIntelXeEnabled);
}

void KIVConfig::writeStartupSharedKeys(ConfigMap &map) const
{
    ConfigCouples &startup = map[startupBlock];
    startup[QStringLiteral("shared directory")] = sharedDirectory;
    startup[QStringLiteral("use session cookies")] = Config::boolToYesNo(useSessionCookies);
    startup[QStringLiteral("use shared symbol cache")] = Config::boolToYesNo(mUseSharedSymbolCache);
    // The value lasts only from version 47 on: for files of version 46 or below migrateSettings
    // sets copyFiles back to false after reading.
    startup[QStringLiteral("copy files")] = Config::boolToYesNo(copyFiles);
}

void KIVConfig::writeStartupWorkingDirectoryKeys(ConfigMap &map) const
{
    ConfigCouples &startup = map[startupBlock];
    startup[QStringLiteral("working directory")] = mWorkingDirectory;
    startup[QStringLiteral("openmp enabled")] = Config::boolToYesNo(mOpenMPEnabled);
}

void KIVConfig::writeStartupHostKeys(ConfigMap &map) const
{
    ConfigCouples &startup = map[startupBlock];
    startup[QStringLiteral("use findarch")] = Config::boolToYesNo(useFindArch);
    startup[QStringLiteral("sys root")] = mSystemRoot;
    startup[QStringLiteral("max debuggers per node")] = QString::number(mMaxDebuggersPerNode);
}

void KIVConfig::writeMPIKeys(ConfigMap &map) const
{
    ConfigCouples &mpi = map[QStringLiteral("mpi")];
    // Detecting the implementation may ask the portal and caches the answer;
    // the settings themselves are not changed by writing them.
    KIVConfig *self = const_cast<KIVConfig *>(this);
    // In the automatic case "type" holds the name detected now and "auto detect" says that it was
    // not the user's choice. eatMPIVersionCouple then restores AUTO_DETECT instead of tying the
    // settings to that name. For a chosen name the flag is written as "no", which leaves "type" in
    // force on reading.
    if (mpiName == MPIVersionInfo::AUTO_DETECT) {
        mpi[QStringLiteral("type")] = self->getMPIVersionInfo().getName();
        mpi[QStringLiteral("auto detect")] = Config::boolToYesNo(true);
    } else {
        mpi[QStringLiteral("type")] = mpiName;
        mpi[QStringLiteral("auto detect")] = Config::boolToYesNo(false);
    }
    // The text is saved only for the implementation called MPI_OTHER_NAME, and only when its
    // details are valid. In the other cases the block has no such key, and a value held in
    // mpiCommWorld is not saved.
    if (mpiName == MPIVersionInfo::MPI_OTHER_NAME && self->getMPIVersionInfo().isValid())
        mpi[QStringLiteral("mpi_comm_world")] = mpiCommWorld;
}

void KIVConfig::writeQueueKeys(ConfigMap &map) const
{
    ConfigCouples &queue = map[queueBlock];
    queue[QStringLiteral("use queue")] = Config::boolToYesNo(queueUsed);
    queue[QStringLiteral("template file")] = queueTemplateFile;
    queue[QStringLiteral("submit")] = queueSubmitCommand;
    queue[QStringLiteral("cancel")] = queueCancelCommand;
    queue[QStringLiteral("job regexp")] = queueJobRegExp;
    queue[QStringLiteral("display")] = queueDisplayCommand;
    // This and the next two keys are the current spellings; eatQueueCouple still takes the older
    // ones that begin with "use".
    queue[QStringLiteral("specify num_procs")] = Config::boolToYesNo(specifyNumProcs);
    queue[QStringLiteral("specify num_nodes")] = Config::boolToYesNo(specifyNumNodes);
    queue[QStringLiteral("specify procs_per_node")] = Config::boolToYesNo(specifyProcsPerNode);
    queue[QStringLiteral("link procs and nodes")] = Config::boolToYesNo(mLinkProcsAndNodes);
    queue[QStringLiteral("procs_per_node")] = QString::number(procsPerNode);
    queue[QStringLiteral("submit scalar")] = Config::boolToYesNo(submitScalar);
}

void KIVConfig::writeAttachKeys(ConfigMap &map) const
{
    ConfigCouples &attach = map[QStringLiteral("attach")];
    // Only the file's name is saved, not the hosts. Reading this couple loads them afresh, so
    // changes made to the node list in the meantime are picked up.
    attach[QStringLiteral("node list file")] = mNodeListFile;
    attach[QStringLiteral("hide forked children")] = Config::boolToYesNo(mForkedChildrenHidden);
}

void KIVConfig::writeNodeInfoKeys(ConfigMap &map) const
{
    ConfigCouples &nodeInfo = map[QStringLiteral("node info")];
    nodeInfo[QStringLiteral("node os")] = mNodeOs;
    nodeInfo[QLatin1String(FileName::strixBackendVersionKey)] = mKIVDebuggerVersion;
}

void KIVConfig::writeTemplateVariablesKeys(ConfigMap &map) const
{
    ConfigCouples &variables = map[QStringLiteral("template variables")];
    // The names go out unchanged as keys, which is why this block must be spared the lower-casing
    // that the others get.
    for (auto it = queueTemplateVariables.cbegin(); it != queueTemplateVariables.cend(); ++it)
        variables[it.key()] = it.value();
}

void KIVConfig::writeCheckpointingKeys(ConfigMap &map) const
{
    map[QStringLiteral("checkpointing")][QStringLiteral("provider")] = mCheckpointProvider;
}

// Puts every setting handled here into a known state, so that a key absent from the file leaves
// its default and not the value of an earlier read. A new setting needs its line here as well as
// in its reader and its writer.
void KIVConfig::setJobStartupDefaults()
{
    // Comes first, so that where it sets a member that is also assigned below, the value below is
    // the one that stays.
    LaunchConfig::setDefaults();
    mMPIVersionInfo = MPIVersionInfo();

    // One process on one node is what a job gets when no file says otherwise. migrateSettings
    // keeps to the same lower bound of 1 when it multiplies old counts.
    mNumProcesses = 1;
    mNumNodes = 1;
    mNumMpcTasks = 1;
    // Below any real number of threads, so it cannot be mistaken for a choice. The startup couple
    // or a numeric OMP_NUM_THREADS, taken up by readEnvironment, replaces it.
    mNumOpenMPThreads = -1;
    mOpenMPEnabled = false;
    // migrateSettings returns to this same constant when a file of version 4 or below names the
    // debugger that is the system's default anyway.
    mDefaultDebugger = QString::fromLatin1(XML_DEBUGGER_DEFAULT);
    mMPIEnvironmentVariables.clear();
    mCoreFile.clear();
    mWorkingDirectory.clear();
    mSelectedPlugins.clear();
    mCudaEnabled = false;
    mRocmEnabled = false;
    mIntelXeEnabled = false;
    useCudaSoftwarePreemption = false;
    mUseSharedSymbolCache = false;
    useFindArch = false;
    copyFiles = false;
    // On unless the file says otherwise. An absent key leaves it on, but a key that is present
    // with any text other than "yes" or "true" turns it off.
    mQuickRestart = true;
    // Holds only while the key is absent: a value that is not a number is stored as 0 and does not
    // bring back 128.
    mMaxDebuggersPerNode = 128;
    mSystemRoot.clear();

    mGroupsFile.clear();
    mRootWorkersGroupsEnabled = false;
    // Another flag that starts as true, so forked children stay hidden until the "attach" block
    // says "no".
    mForkedChildrenHidden = true;
    mLinkProcsAndNodes = false;
    mCheckpointProvider = QStringLiteral("GDB");
    // A word and not an empty text, so writeNodeInfoKeys saves "unknown" for a node that has not
    // been identified yet.
    mNodeOs = QStringLiteral("unknown");
    mKIVDebuggerVersion = QStringLiteral("unknown");
    // Filled through the "signal dispositions" block, whose reader is separate, but reset together
    // with the job settings.
    mSignalDispositions.clear();

    // Run-time values without a key.
    mLegacyMpiArguments.clear();
    mBreakpoints.clear();
    mExpressions.clear();
    mRunOnce = false;
    mOfflineSnapshotInterval = 0;
    mNeedsTraceChanges = false;
    mStopLocation = StopAtMpiInit;
    // Three separate limits that merely start out equal; changing one leaves the other two as they
    // are.
    mLeakReportTopRanks = 8;
    mLeakReportTopLocations = 8;
    mLeakReportTopCallPaths = 8;
}
