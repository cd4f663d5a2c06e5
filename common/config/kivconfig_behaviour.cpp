/*
 * Converts the session settings of KIVConfig from and to text couples and gives them their
 * starting values. A reader compares the key with the names it knows, converts the value and
 * stores it; the write method for the same block must use the same names and a text the reader
 * understands, so the two change together. A key absent from the file leaves its setting alone,
 * which is why the default setters belong before the reading. Which threads are hidden is kept by
 * Morphable and not in the object. Some old keys are dropped without a word, while "mic offload"
 * is passed on for backup.
 */
#include "common/config/kivconfig.h"

#include "common/config/config.h"
#include "common/config/saveable.h"
#include "debugger/session/morphable.h"

#include <QtGlobal>

// The blocks that say how the debugger behaves in a session: "memory
// debugging", "messages", "default breakpoints", "parallel stack view",
// "cpc", "thread manager", "variables", "signal dispositions" and the
// retired "visit". Keys arrive lower-cased, except in "signal dispositions",
// whose keys are signal names with their case kept (SIGSEGV stays SIGSEGV).

namespace {
// These names serve the reader, the writer and the call to unrecognised() alike, so that one
// spelling is used throughout.
const QString memoryDebuggingBlock = QStringLiteral("memory debugging");
const QString messagesBlock = QStringLiteral("messages");
const QString defaultBreakpointsBlock = QStringLiteral("default breakpoints");
// The key occurs in both "messages" and "default breakpoints". No member holds it: the readers
// pass it to storeCoupleForBackup together with its block and level.
const QString micOffloadKey = QStringLiteral("mic offload");

// The threshold in force when a file gives one out of range.
constexpr qlonglong fallbackThreshold = 90;
// The largest size threshold a file may give.
constexpr qulonglong largestSizeThreshold = 999999999000000000ULL;

// "thread manager" "hide threads": the value's beginning decides, in any
// case; anything else hides nothing.
ThreadsHidden strToThreadsHidden(const QString &value)
{
    // Only the beginning is compared, so "hidesystem" and "HideSystemThreads" both give
    // HideSystem, while "System" matches nothing and gives HideNone.
    if (value.startsWith(QLatin1String("HideNone"), Qt::CaseInsensitive))
        return HideNone;
    if (value.startsWith(QLatin1String("HideOpenMpControl"), Qt::CaseInsensitive))
        return HideOpenMpControl;
    if (value.startsWith(QLatin1String("HideSystem"), Qt::CaseInsensitive))
        return HideSystem;
    return HideNone;
}

// The texts must begin the way strToThreadsHidden expects, or the mode would be lost at the next
// reading. A number that is none of the known modes is written as "HideNone".
QString threadsHiddenToString(int mode)
{
    if (mode == HideSystem)
        return QStringLiteral("HideSystem");
    if (mode == HideOpenMpControl)
        return QStringLiteral("HideOpenMpControl");
    return QStringLiteral("HideNone");
}
} // namespace

// The set that stands for every rank, from 0 up to the largest 32-bit int. It doubles as a marker:
// "*" is read as this set, and a set equal to it is written as "*". It is built during static
// initialisation, so static initialisers in other source files must not rely on it being ready.
const ProcessRankSet KIVConfig::AllRanks = [] {
    ProcessRankSet all;
    all.insertRange(Range<int>(0, 2147483647));
    return all;
}();

void KIVConfig::eatMemoryDebuggingCouple(Level::Type level, const QString &key,
                                         const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("enabled")) {
        mMemoryDebuggingEnabled = Saveable::strToBool(value);
    } else if (key == QLatin1String("setting")) {
        // Lower-cased on the way in, so the member and the saved file have one spelling however
        // the user typed it. The word itself is not checked; "preload" and "guard pages" are
        // treated alike.
        mMemoryDebuggingSetting = value.toLower();
    } else if (key == QLatin1String("interval")) {
        // Text that is no number gives 0, which differs from the default of -1.
        mMemoryDebuggingInterval = value.toInt();
    } else if (key == QLatin1String("preload")) {
        mMemoryDebuggingPreload = value.toLower();
    } else if (key == QLatin1String("guard pages")) {
        mMemoryDebuggingGuardPageOptions = value.toLower();
    } else if (key == QLatin1String("cuda memcheck")) {
        mCudaMemcheckEnabled = Saveable::strToBool(value);
    } else if (key == QLatin1String("backtraces")) {
        mMemoryDebuggingBacktracesEnabled = Saveable::strToBool(value);
    } else if (key == QLatin1String("subset")) {
        // The star is handled apart from the rank lists that fromString() parses, and gives
        // exactly the set the writer later compares with.
        if (value == QLatin1String("*")) {
            mMemoryDebuggingSubset = AllRanks;
        } else {
            // A bad item ends the set; the ranks before it stay.
            ProcessRankSet ranks;
            ranks.fromString(value);
            // The set is assigned and not merged, so ranks from a couple read earlier do not
            // remain.
            mMemoryDebuggingSubset = ranks;
        }
    } else if (key == QLatin1String("custom allocators")) {
        // Skipping empty parts makes "a,,b" the two names "a" and "b", and an empty value an empty
        // list instead of a list with one empty name. Blanks around a name are kept.
        mCustomAllocators = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (key == QLatin1String("threshold enabled")) {
        mMemoryDebuggingThresholdEnabled = Saveable::strToBool(value);
    } else if (key == QLatin1String("threshold")) {
        // toLongLong() gives 0 for text that is no number, so the range test catches that too:
        // "75" is kept, while "0", "100" and "abc" all end as 90 with a warning.
        const qlonglong threshold = value.toLongLong();
        if (threshold >= 1 && threshold <= 99) {
            mMemoryDebuggingPercentageThreshold = threshold;
        } else {
            mMemoryDebuggingPercentageThreshold = fallbackThreshold;
            qWarning("invalid memory threshold value in system.config file");
        }
    } else if (key == QLatin1String("threshold advanced")) {
        // A percentage below 100 or a size of at least 1000000 bytes. The
        // unsigned reading catches sizes too large for the signed one.
        const qlonglong signedValue = value.toLongLong();
        const qulonglong unsignedValue = value.toULongLong();
        // The gap between 100 and 999999 is too large for a percentage and too small for a size.
        // So 85 and 1000000 are kept, while 100, 999999 and 999999999000000001 become 90. The test
        // for 0 also rejects text that is no number, because the conversion then gives 0.
        const bool rejected = (signedValue >= 100 && signedValue <= 999999)
            || unsignedValue > largestSizeThreshold || signedValue == 0;
        if (rejected) {
            mMemoryDebuggingThreshold = fallbackThreshold;
            qWarning("invalid advanced memory threshold value in system.config file");
        } else {
            // Nothing is lost by storing the signed reading: the largest size allowed,
            // 999999999000000000, is well below the qlonglong limit of 9223372036854775807.
            mMemoryDebuggingThreshold = signedValue;
        }
    } else {
        unrecognised(memoryDebuggingBlock, key, value);
    }
}

// The preferred mode is stored in the file as the number of the enum value and is cast back
// without a check; text that is no number gives mode 0.
void KIVConfig::eatParallelStackViewCouple(Level::Type level, const QString &key,
                                           const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("show threads"))
        mParallelStackShowThreads = Saveable::strToBool(value);
    else if (key == QLatin1String("preferred mode"))
        mParallelStackPreferredMode = ParallelStackMode(value.toInt());
    else
        unrecognised(QStringLiteral("parallel stack view"), key, value);
}

void KIVConfig::eatCPCCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("align stack frames"))
        mAutoAlignStackFrames = Saveable::strToBool(value);
    else
        unrecognised(QStringLiteral("cpc"), key, value);
}

// The result goes into a static setting of Morphable, so it holds for the whole process and not
// for this KIVConfig object alone.
void KIVConfig::eatThreadManagerCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("hide threads"))
        Morphable::setThreadsHidden(strToThreadsHidden(value));
    else
        unrecognised(QStringLiteral("thread manager"), key, value);
}

// These switches concern messages only. "cuda kernel launch" is also a key of "default
// breakpoints", where it sets a different member, so the block decides which one is meant. The
// level is needed just for the backup of "mic offload". "show cuda step time warning" returns
// early so that an older file containing it does not lead to unrecognised().
void KIVConfig::eatMessagesCouple(Level::Type level, const QString &key, const QString &value)
{
    if (key == QLatin1String("default breakpoints"))
        mShowDefaultBreakpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("outdated source file"))
        mShowOutdatedSourceFileMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("user defined breakpoints"))
        mShowUserDefinedBreakpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("signals"))
        mShowSignalMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("fatal signals"))
        mShowFatalSignalMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("memory debugging errors"))
        mShowMemoryDebuggingErrorMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("watchpoints"))
        mShowWatchpointMessages = Saveable::strToBool(value);
    else if (key == QLatin1String("show cppcheck timeout"))
        mShowLintTimeout = Saveable::strToBool(value);
    else if (key == QLatin1String("cuda kernel launch"))
        mShowCudaKernelLaunchMessages = Saveable::strToBool(value);
    else if (key == micOffloadKey)
        storeCoupleForBackup(level, messagesBlock, key, value);
    else if (key == QLatin1String("show cuda step time warning"))
        return;
    else
        unrecognised(messagesBlock, key, value);
}

// The "spe" keys are accepted and dropped: they set nothing, and returning here keeps them away
// from unrecognised(). "mic offload" is not dropped but passed on with its level.
void KIVConfig::eatDefaultBreakpointsCouple(Level::Type level, const QString &key,
                                            const QString &value)
{
    if (key == QLatin1String("exit"))
        mStopAtExit = Saveable::strToBool(value);
    else if (key == QLatin1String("abort"))
        mStopAtAbort = Saveable::strToBool(value);
    else if (key == QLatin1String("throw"))
        mStopOnThrow = Saveable::strToBool(value);
    else if (key == QLatin1String("catch"))
        mStopOnCatch = Saveable::strToBool(value);
    else if (key == QLatin1String("unhandled"))
        mStopOnUnhandled = Saveable::strToBool(value);
    else if (key == QLatin1String("fork"))
        mStopOnFork = Saveable::strToBool(value);
    else if (key == QLatin1String("exec"))
        mStopOnExec = Saveable::strToBool(value);
    else if (key == QLatin1String("cuda kernel launch"))
        mStopOnCudaKernelLaunch = Saveable::strToBool(value);
    else if (key == micOffloadKey)
        storeCoupleForBackup(level, defaultBreakpointsBlock, key, value);
    else if (key == QLatin1String("spe program start") || key == QLatin1String("spe program exit")
             || key == QLatin1String("spe mailbox write")
             || key == QLatin1String("spe send signal"))
        return;
    else
        unrecognised(defaultBreakpointsBlock, key, value);
}

void KIVConfig::eatVariablesCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("show control flow statement variables"))
        mShowControlFlowStatementVariables = Saveable::strToBool(value);
    else if (key == QLatin1String("sort members alphabetically"))
        mSortMembersAlphabetically = Saveable::strToBool(value);
    else
        unrecognised(QStringLiteral("variables"), key, value);
}

// No key of this block sets anything any more. The list exists so that old files pass quietly
// while a key outside it still goes to unrecognised(). It is static and therefore built only once,
// at the first call.
void KIVConfig::eatLegacyVisItCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    static const QStringList retired = {
        QStringLiteral("visit enabled"),
        QStringLiteral("visit launch command"),
        QStringLiteral("visit launch args"),
        QStringLiteral("visit library search path"),
        QStringLiteral("visit launch small"),
        QStringLiteral("visit capture domains"),
        QStringLiteral("visit preload libsim"),
        QStringLiteral("visit backend command"),
        QStringLiteral("visit use hw accel"),
        QStringLiteral("visit pick raises window"),
        QStringLiteral("visit close at session end"),
        QStringLiteral("visit automatically plot"),
    };
    if (!retired.contains(key))
        unrecognised(QStringLiteral("visit"), key, value);
}

// Any signal name is accepted and the value is stored as text without a check. A later couple for
// the same signal replaces the earlier one.
void KIVConfig::eatSignalDispositionsCouple(Level::Type level, const QString &key,
                                            const QString &value)
{
    Q_UNUSED(level)
    mSignalDispositions.insert(key, value);
}

// Each text here must match a comparison in eatMessagesCouple; a mismatch would send the key to
// unrecognised() at the next reading and lose the user's choice. "mic offload" has no member and
// so is not written here.
void KIVConfig::writeMessagesKeys(ConfigMap &map) const
{
    ConfigCouples &messages = map[messagesBlock];
    messages[QStringLiteral("default breakpoints")] = Config::boolToYesNo(mShowDefaultBreakpointMessages);
    messages[QStringLiteral("outdated source file")] = Config::boolToYesNo(mShowOutdatedSourceFileMessages);
    messages[QStringLiteral("user defined breakpoints")]
        = Config::boolToYesNo(mShowUserDefinedBreakpointMessages);
    messages[QStringLiteral("signals")] = Config::boolToYesNo(mShowSignalMessages);
    messages[QStringLiteral("fatal signals")] = Config::boolToYesNo(mShowFatalSignalMessages);
    messages[QStringLiteral("memory debugging errors")] = Config::boolToYesNo(mShowMemoryDebuggingErrorMessages);
    messages[QStringLiteral("watchpoints")] = Config::boolToYesNo(mShowWatchpointMessages);
    messages[QStringLiteral("show cppcheck timeout")] = Config::boolToYesNo(mShowLintTimeout);
    messages[QStringLiteral("cuda kernel launch")] = Config::boolToYesNo(mShowCudaKernelLaunchMessages);
}

// Covers just the keys that have a member; the "spe" keys and "mic offload" accepted by the reader
// are not written by this method.
void KIVConfig::writeDefaultBreakpointsKeys(ConfigMap &map) const
{
    ConfigCouples &stops = map[defaultBreakpointsBlock];
    stops[QStringLiteral("exit")] = Config::boolToYesNo(mStopAtExit);
    stops[QStringLiteral("abort")] = Config::boolToYesNo(mStopAtAbort);
    stops[QStringLiteral("throw")] = Config::boolToYesNo(mStopOnThrow);
    stops[QStringLiteral("catch")] = Config::boolToYesNo(mStopOnCatch);
    stops[QStringLiteral("unhandled")] = Config::boolToYesNo(mStopOnUnhandled);
    stops[QStringLiteral("fork")] = Config::boolToYesNo(mStopOnFork);
    stops[QStringLiteral("exec")] = Config::boolToYesNo(mStopOnExec);
    stops[QStringLiteral("cuda kernel launch")] = Config::boolToYesNo(mStopOnCudaKernelLaunch);
}

// Each value is written in the form eatMemoryDebuggingCouple parses, so reading the block back
// gives the same settings.
void KIVConfig::writeMemoryDebuggingKeys(ConfigMap &map) const
{
    ConfigCouples &memory = map[memoryDebuggingBlock];
    memory[QStringLiteral("enabled")] = Config::boolToYesNo(mMemoryDebuggingEnabled);
    memory[QStringLiteral("setting")] = mMemoryDebuggingSetting;
    memory[QStringLiteral("interval")] = QString::number(mMemoryDebuggingInterval);
    memory[QStringLiteral("preload")] = mMemoryDebuggingPreload;
    memory[QStringLiteral("guard pages")] = mMemoryDebuggingGuardPageOptions;
    memory[QStringLiteral("cuda memcheck")] = Config::boolToYesNo(mCudaMemcheckEnabled);
    memory[QStringLiteral("backtraces")] = Config::boolToYesNo(mMemoryDebuggingBacktracesEnabled);
    // Comparing with AllRanks keeps the short "*" in the file. Without it the full set would be
    // written as a rank list instead.
    memory[QStringLiteral("subset")] = mMemoryDebuggingSubset == AllRanks
        ? QStringLiteral("*")
        : mMemoryDebuggingSubset.toPaddedString(0);
    // The comma is the separator the reader splits at, so a name must not contain one. An empty
    // list is written as an empty value, which is read back as an empty list.
    memory[QStringLiteral("custom allocators")] = mCustomAllocators.join(QLatin1Char(','));
    memory[QStringLiteral("threshold enabled")] = Config::boolToYesNo(mMemoryDebuggingThresholdEnabled);
    memory[QStringLiteral("threshold")] = QString::number(mMemoryDebuggingPercentageThreshold);
    memory[QStringLiteral("threshold advanced")] = QString::number(mMemoryDebuggingThreshold);
}

void KIVConfig::writeParallelStackViewKeys(ConfigMap &map) const
{
    ConfigCouples &view = map[QStringLiteral("parallel stack view")];
    view[QStringLiteral("show threads")] = Config::boolToYesNo(mParallelStackShowThreads);
    // The number goes into the file, so the numbering of ParallelStackMode is part of the file
    // format. Renumbering the enum would change the meaning of files already saved.
    view[QStringLiteral("preferred mode")] = QString::number(int(mParallelStackPreferredMode));
}

void KIVConfig::writeCPCKeys(ConfigMap &map) const
{
    map[QStringLiteral("cpc")][QStringLiteral("align stack frames")] = Config::boolToYesNo(mAutoAlignStackFrames);
}

void KIVConfig::writeThreadManagerKeys(ConfigMap &map) const
{
    // Asks Morphable for the current mode, so a change made there during the session is saved as
    // well.
    map[QStringLiteral("thread manager")][QStringLiteral("hide threads")]
        = threadsHiddenToString(Morphable::getThreadsHidden());
}

void KIVConfig::writeSignalDispositionsKeys(ConfigMap &map) const
{
    // Names are written with their case unchanged, as they were read. Dispositions already in the
    // map for other signals stay, because the block is not emptied first.
    ConfigCouples &dispositions = map[QStringLiteral("signal dispositions")];
    for (auto it = mSignalDispositions.cbegin(); it != mSignalDispositions.cend(); ++it)
        dispositions[it.key()] = it.value();
}

void KIVConfig::writeVariablesKeys(ConfigMap &map) const
{
    ConfigCouples &variables = map[QStringLiteral("variables")];
    variables[QStringLiteral("show control flow statement variables")]
        = Config::boolToYesNo(mShowControlFlowStatementVariables);
    variables[QStringLiteral("sort members alphabetically")] = Config::boolToYesNo(mSortMembersAlphabetically);
}

// Sets the memory debugging, message and breakpoint settings; those of the other blocks that have
// defaults here are set by setBehaviourUserDefaults. Calling this after a file was read would
// discard what the file said.
void KIVConfig::setBehaviourDefaults()
{
    mMemoryDebuggingEnabled = false;
    mMemoryDebuggingSetting = QStringLiteral("none");
    // Survives a save: it is written as "-1", and toInt() gives -1 again.
    mMemoryDebuggingInterval = -1;
    mMemoryDebuggingPreload = defaultDmallocPreload;
    mMemoryDebuggingGuardPageOptions.clear();
    mMemoryDebuggingBacktracesEnabled = true;
    // Because this is the very set the writer compares with, an untouched configuration is saved
    // with "*" as its subset.
    mMemoryDebuggingSubset = AllRanks;
    mCustomAllocators.clear();
    // Both thresholds start at the value of fallbackThreshold. It has to be one the reader
    // accepts, or a freshly saved file would cause a warning when read.
    mMemoryDebuggingPercentageThreshold = 90;
    mMemoryDebuggingThreshold = 90;
    mMemoryDebuggingThresholdEnabled = false;
    mCudaMemcheckEnabled = false;
    // The two temporary flags have no key in the reader or the writer, so they are not carried
    // over by the memory debugging block and start as false here.
    mMemoryDebuggingTemporarilyDisabled = false;
    mMemoryDebuggingTemporarilyEnabled = false;

    mShowOutdatedSourceFileMessages = true;
    mShowDefaultBreakpointMessages = true;
    mShowUserDefinedBreakpointMessages = true;
    mShowSignalMessages = true;
    mShowFatalSignalMessages = true;
    mShowMemoryDebuggingErrorMessages = true;
    mShowWatchpointMessages = true;
    mShowCudaKernelLaunchMessages = true;
    mShowLintTimeout = true;

    // Whether to stop and whether to show a message are separate switches: turning one of these
    // off leaves the matching mShow member as it is.
    mStopAtAbort = true;
    mStopOnUnhandled = true;
    mStopOnCudaKernelLaunch = true;
    mStopAtExit = false;
    mStopOnThrow = false;
    mStopOnCatch = false;
    mStopOnFork = false;
    mStopOnExec = false;
}

// Sets the starting values for "cpc", "parallel stack view" and "variables". The hidden threads
// and the signal dispositions are not touched by either default setter in this group, so they keep
// what they held.
void KIVConfig::setBehaviourUserDefaults()
{
    mAutoAlignStackFrames = true;
    mParallelStackShowThreads = false;
    mParallelStackPreferredMode = ParallelStackCurrentGroup;
    mShowControlFlowStatementVariables = false;
    mSortMembersAlphabetically = false;
}
