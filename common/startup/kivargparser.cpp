/*
 * Defines the command line of the KIV debugger: it declares the options, converts their values and
 * refuses combinations that make no sense. parseOnly() lets the base classes read the arguments,
 * then runs one small step per option, each storing its result in a member or setting an error.
 * findContradictions() comes after it and looks at options together, including the integer ranges.
 * The accessors at the end combine stored members with direct look-ups by option name, and several
 * options switch memory debugging on just by being given.
 */
#include "common/startup/kivargparser.h"

#include "common/utils/syscalls.h"
#include "common/utils/version.h"

#include <QObject>

#include <cmath>
#include <limits>

// Class members, so that other code can name these options. Like the names below, they are built
// during static initialisation and should not be used by another file's static objects.
const QString KIVArgParser::kAttach = QStringLiteral("attach");
const QString KIVArgParser::kBreakAt = QStringLiteral("break-at");
const QString KIVArgParser::kTraceAt = QStringLiteral("trace-at");
const QString KIVArgParser::kEvaluate = QStringLiteral("evaluate");

namespace {

// Local to this file: code elsewhere learns about these options through the accessors, not by
// name.
const QString kAttachFile = QStringLiteral("attach-file");
const QString kAttachMpi = QStringLiteral("attach-mpi");
const QString kSubset = QStringLiteral("subset");
const QString kMemory = QStringLiteral("memory");
const QString kMemDebug = QStringLiteral("mem-debug");
const QString kCheckBounds = QStringLiteral("check-bounds");
const QString kMemSubset = QStringLiteral("mem-subset");
const QString kMetaSession = QStringLiteral("meta-session");
const QString kNoRun = QStringLiteral("norun");
const QString kOffline = QStringLiteral("offline");
const QString kOfflineFrames = QStringLiteral("offline-frames");
const QString kMemThreshold = QStringLiteral("mem-debug-threshold");
const QString kSnapshotInterval = QStringLiteral("snapshot-interval");
const QString kSession = QStringLiteral("kivsession");
const QString kSelfAttach = QStringLiteral("kivselfattach");
const QString kSelfDebug = QStringLiteral("kivselfdebug");
const QString kTraceChanges = QStringLiteral("trace-changes");
const QString kDryRun = QStringLiteral("dryrun");
const QString kCuda = QStringLiteral("cuda");
const QString kNoCuda = QStringLiteral("no-cuda");
const QString kRocm = QStringLiteral("rocm");
const QString kNoRocm = QStringLiteral("no-rocm");
const QString kXe = QStringLiteral("xe");
const QString kNoXe = QStringLiteral("no-xe");
const QString kLeakTopRanks = QStringLiteral("leak-report-top-ranks");
const QString kLeakTopLocations = QStringLiteral("leak-report-top-locations");
const QString kLeakTopCallPaths = QStringLiteral("leak-report-top-call-paths");

// The largest node memory threshold in bytes: 999,999,999 gigabytes.
constexpr qint64 kMaxThresholdBytes = 999999999000000000LL;
// The largest snapshot interval in minutes.
constexpr int kMaxSnapshotMinutes = 35791;

// "NUMBER UNIT" with decimal multiples ("1 B", "2 kB", "3 GB"); the
// fraction of the number is dropped before multiplying. 0 on any failure,
// including a result beyond 64 bits.
quint64 humanBytesToULongLong(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // Exactly one space must separate number and unit: "2 GB" passes, while "2GB" gives one part
    // and two spaces give three.
    if (parts.size() != 2)
        return 0;
    const QString &unit = parts.at(1);
    if (!unit.endsWith(QLatin1Char('B')))
        return 0;
    bool ok = false;
    const double number = parts.at(0).toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0)
        return 0;
    int exponent = 0;
    // A bare "B" leaves the exponent at 0. Otherwise the position of the first letter gives the
    // power of ten: k is at 0 and gives 3, M gives 6, G gives 9, E gives 18.
    if (unit.size() > 1) {
        static const QString prefixes = QStringLiteral("kMGTPE");
        const int index = prefixes.indexOf(unit.at(0));
        if (index < 0)
            return 0;
        exponent = 3 * (index + 1);
    }
    // "1.9 kB" becomes 1 and then 1000, and "0.5 GB" becomes 0, which callers cannot tell from a
    // failure.
    const double whole = std::trunc(number);
    // The constant is 2 to the power of 64. Converting a double this large to quint64 is
    // undefined, so the test has to come before the cast.
    if (whole >= 18446744073709551616.0)
        return 0;
    quint64 result = quint64(whole);
    for (int i = 0; i < exponent; ++i) {
        // Tested before each multiplication, because unsigned overflow would wrap silently. "18
        // EB" still fits in 64 bits, while "19 EB" is caught at the last step and gives 0.
        if (result > std::numeric_limits<quint64>::max() / 10)
            return 0;
        result *= 10;
    }
    return result;
}

} // namespace

KIVArgParser::KIVArgParser(const QStringList &args, Platform::Enum platform, QObject *parent)
    : InteractiveToolArgParser(args, platform, parent)
{
    // The texts go through one arg() call, which fills the three places in a single pass, so a
    // percent sign inside the version text is not taken for another place.
    setHelpPrologue(
        tr("\nVersion Information: %1\nThe build date is %2\nKIV provides an elegant graphical "
           "user interface for starting and debugging MPI programs, allowing the user to define "
           "and control groups of processes.\n\nUsage: kiv [OPTION...] [PROGRAM "
           "[PROGRAM_ARGS]]\n       kiv [OPTION...] (%3) [MPI_ARGS] PROGRAM [PROGRAM_ARGS]\n"
           "Start KIV and use it to select and start an MPI program for debugging.\n\n")
            .arg(sc_version(), QString::fromLatin1(Version::COMPILATION_DATETIME),
                 exampleMpirunCommands.join(QLatin1Char('|')) + QLatin1String("|...")));

    // Shared by the attach options, where naming the program is optional.
    const QString program = tr("[PROGRAM]");
    const QString memDebug = hyphenate(kMemDebug);

    // An option declared with StoreValue is only collected here. Its format is checked later by
    // the matching parse step, so a new option with a format of its own needs such a step too.
    arg(UserFacing, kAttach, DocParams(tr("[host1:]pid1,[host2:]pid2... %1").arg(program)),
        DocString(tr("attach to PROGRAM being run by list of host:pid pairs")), StoreValue);
    arg(UserFacing, kAttachFile, DocParams(tr("FILE %1").arg(program)),
        DocString(tr("attach to PROGRAM being run by list of host:pid pairs specified in FILE")),
        StoreValue);
    arg(UserFacing, kAttachMpi,
        DocParams(tr("(MPI_PID|WLM_ID) [%1=rank1,rank2,rank3,...] %2")
                      .arg(hyphenate(kSubset), program)),
        DocString(tr("attach to all processes in an MPI program or WLM job. MPI_PID is the pid "
                     "of the MPI starter process (typically mpirun, mpiexec or srun). WLM_ID is "
                     "the workload manager-specific ID of the job (e.g. apid for Cray PALS or "
                     "FLUID encoded in F58 for Flux).\nIf %1 is specified, KIV only attaches to "
                     "the processes described in the comma-separated list of MPI ranks or "
                     "ranges. This must be without spaces: e.g. 0-17,24,25,100-200")
                      .arg(hyphenate(kSubset))),
        StoreValue);
    arg(UserFacing, kSubset, DocString(tr("see %1").arg(hyphenate(kAttachMpi))), StoreValue);
    arg(UserFacing, kBreakAt, DocParams(tr("LOCATION[,START:EVERY:STOP] [if CONDITION]")),
        DocString(tr(
            "set a breakpoint at LOCATION (either file:line or function), optionally STARTing "
            "after the n-th pass, triggering EVERY n passes and STOP after the breakpoint has been "
            "triggered n times. Also optionally triggering if the boolean expression CONDITION is "
            "true. When using the if clause the value of this argument should be quoted. "
            "START/STOP count from 0.\nFor example:\n"
            "    main                  set a breakpoint for function main\n"
            "    main.c:22             set a breakpoint in file main.c at line 22\n"
            "    main.c:22,5:2:10      ... which is first triggered after 5th pass,\n"
            "                              then every 2nd pass and stopping after it\n"
            "                              was triggered 10 times\n"
            "    main.c:22,-:2:-       ... which is triggered every 2nd pass\n"
            "    \"main.c:22 if i>5\"    ... which is triggered only while i is above 5\n")),
        StoreValue);
    arg(UserFacing, kTraceAt, DocParams(tr("LOCATION[,START:EVERY:STOP],VAR1,VAR2,...")),
        DocString(tr("set a tracepoint at LOCATION (either file:line or function), logging "
                     "values of VARiables, optionally STARTing after the n-th pass, triggering "
                     "EVERY n passes and STOP after the tracepoint has been triggered n times.  "
                     "Also optionally triggering if the boolean expression CONDITION is true. "
                     "START/STOP count from 0.\nFor example:\n"
                     "    main.c:22,x       logs x in file main.c at line 22\n"
                     "    main.c:22,-:2:-,x ... every 2nd pass\n")),
        StoreValue);
    arg(UserFacing, kEvaluate, DocParams(tr("EXPRESSION1[; EXPRESSION2; ...]")),
        DocString(tr("set one or more expressions that will be evaluated on every program stop\n"
                     "Multiple expressions should be separated by a semicolon and enclosed into "
                     "quotes.\nIf terminal/shell special characters are present, the "
                     "expression(s) should also be enclosed in quotes.\nFor example:\n"
                     "    --evaluate=i\n"
                     "    --evaluate=i --evaluate=\"(*addr) / x\"\n"
                     "    --evaluate=\"i; i * x\"\n")),
        StoreValue);
    // Kept working but not shown to users: showWarnings() points to the replacement, and
    // isMemoryDebuggingActivated() still honours it.
    arg(NotUserFacing, kMemory, DocString(tr("enable memory debugging")), StoreTrue);
    // The value may be left out; parseMemDebug() then takes "fast".
    arg(UserFacing, kMemDebug, DocParams(QStringLiteral("(fast|balanced|thorough|off)")),
        DocString(tr("configure memory debugging (defaults to fast)")), StoreOptionalValue);
    arg(UserFacing, kCheckBounds, DocParams(QStringLiteral("(after|before|off)")),
        DocString(tr("configure memory debugging guard pages (implies %1)").arg(memDebug)),
        StoreValue);
    arg(UserFacing, kMemSubset, DocParams(QStringLiteral("RANGE1[,RANGE2,...]")),
        DocString(tr("enable memory debugging options only for the given subset of processes.\n"
                     "It must be in the form of a comma-separated list of MPI ranks or ranges "
                     "without spaces: e.g. 0-17,24,25,100-200 (implies %1)")
                      .arg(memDebug)),
        StoreValue);
    arg(NotUserFacing, kMetaSession, DocString(tr("debug KIV using KIV")), StoreTrue);
    arg(UserFacing, kNoRun, DocString(tr("don't execute mpirun or equivalent")), StoreTrue);
    // The argument after the option is of interest too: parseOffline() inspects the stored value
    // for a report file name typed in the old style.
    arg(UserFacing, kOffline,
        DocString(tr("run through program without user interaction and log tracepoint values, "
                     "memory errors etc. to output file. If the output file is not specified, a "
                     "filename will be automatically generated.")),
        StorePeekNext);
    arg(UserFacing, kOutput, QStringList {QStringLiteral("o")}, DocParams(QStringLiteral("FILE")),
        DocString(tr("write output to FILE rather than autogenerate the filename , the format "
                     "depends on given FILE extension:\n"
                     "    HTML format - use 'html' or 'htm' as extension\n"
                     "    TEXT format - default, every other extension")),
        StoreValue);
    arg(UserFacing, kOfflineFrames, DocParams(QStringLiteral("(none|all|1...)")),
        DocString(tr("Specify how many frames to collect variables for (default 1)")), StoreValue);
    arg(UserFacing, kMemThreshold, DocParams(QStringLiteral("(1...99)|(1%...99%)|[SIZE]GB|[SIZE]MB")),
        DocString(tr("Specify node memory threshold as percentage of physical memory or absolute "
                     "bytes value (implies %1).\nMinimum absolute bytes value is 1MB.")
                      .arg(memDebug)),
        StoreValue);
    // Only the integer form is declared here; the permitted range is checked in
    // findContradictions().
    arg(UserFacing, kSnapshotInterval, DocParams(tr("MINUTES")),
        DocString(tr("Write a snapshot of the program's stack and variables to the off-line log "
                     "file every MINUTES minutes.  This may only be used with --offline.")),
        StoreValue, IntegerArgument);
    arg(UserFacing, kSession, QStringList {QStringLiteral("session")}, DocParams(QStringLiteral("FILE")),
        DocString(tr("load session from FILE")), StoreValue);
    arg(NotUserFacing, kSelfAttach,
        DocString(tr("launch KIV twice and attach to the first with the second")), StoreTrue);
    arg(NotUserFacing, kSelfDebug, DocString(tr("automatically start debugging KIV with KIV")),
        StoreTrue);
    arg(UserFacing, kTraceChanges,
        DocString(tr("set a tracepoint before and after each variable reference on lines last "
                     "modified by the current revision of the source for the target")),
        StoreTrue);
    arg(NotUserFacing, kDryRun,
        DocString(tr("causes the launch process to print the launch configuration and exit "
                     "without starting the job")),
        StoreTrue);
    arg(UserFacing, kCuda, DocString(tr("enable CUDA")), StoreTrue);
    arg(UserFacing, kNoCuda, DocString(tr("disable CUDA")), StoreTrue);
    arg(UserFacing, kRocm, DocString(tr("enable ROCM")), StoreTrue);
    arg(UserFacing, kNoRocm, DocString(tr("disable ROCM")), StoreTrue);
    arg(UserFacing, kXe, DocString(tr("enable Intel Xe")), StoreTrue);
    arg(UserFacing, kNoXe, DocString(tr("disable Intel Xe")), StoreTrue);
    // For the three leak report limits, the promise to imply memory debugging is kept by
    // isMemoryDebuggingActivated(), which looks for values other than 0.
    arg(UserFacing, kLeakTopRanks, DocParams(QStringLiteral("X")),
        DocString(tr("Limit the memory leak report to the top X ranks (default 8, implies "
                     "--mem-debug)")),
        StoreValue, IntegerArgument);
    arg(UserFacing, kLeakTopLocations, DocParams(QStringLiteral("Y")),
        DocString(tr("Limit the memory leak report to the top Y locations in each rank (default "
                     "8, implies --mem-debug)")),
        StoreValue, IntegerArgument);
    arg(UserFacing, kLeakTopCallPaths, DocParams(QStringLiteral("Z")),
        DocString(tr("Limit the memory leak report to the top Z call paths to each allocating "
                     "function (default 8, implies --mem-debug)")),
        StoreValue, IntegerArgument);
}

KIVArgParser::~KIVArgParser() = default;

// ---- Parsing ----

// Every step runs even after an error: the first error wins, and the
// values of a run with an error are never used.
void KIVArgParser::parseOnly()
{
    // Fills the option values that boolArg() and listArg() read in all the steps below, so it has
    // to run first.
    InteractiveToolArgParser::parseOnly();
    parseMemDebug();
    parseCheckBounds();
    parseMemSubset();
    parseOfflineFrames();
    parseMemThreshold();
    // At most one of these four steps runs, and the order decides which. boolArg() answers here
    // whether the option was given, also for options that carry a value.
    if (boolArg(kAttach))
        parseAttach();
    else if (boolArg(kAttachFile))
        parseAttachFile();
    else if (boolArg(kAttachMpi))
        parseAttachMpi();
    else if (boolArg(kSelfDebug))
        parseSelfDebug();
    parseOffline();
}

bool KIVArgParser::singleValue(const QString &name, QString *value)
{
    const QStringList values = listArg(name);
    // An option typed twice, such as "--check-bounds=after --check-bounds=off", fails with
    // "received 2". The caller's value is left untouched on failure.
    if (values.size() != 1) {
        setError(tr("%1 expects 1 argument, received %2").arg(hyphenate(name)).arg(values.size()));
        return false;
    }
    *value = values.first();
    return true;
}

bool KIVArgParser::parseRankList(const QString &text, const QString &optionText,
                                 CompactSet<int> *set)
{
    QString failed;
    // On failure the piece that could not be read goes into the message. Callers pass a local set
    // and copy it to the member only without an error, so a half-filled set does no harm.
    if (set->parseRanges(text, &failed))
        return true;
    setError(tr("\"%1\" is not an integer MPI rank or range of ranks. Use a list of ranks or "
                "ranges with %2, e.g. 2-8,14,99-1024")
                 .arg(failed, optionText));
    return false;
}

void KIVArgParser::parseMemDebug()
{
    // An empty mMemorySetting means that the option was not given; see
    // isMemoryDebuggingUnspecified().
    if (!boolArg(kMemDebug))
        return;
    const QString level = flagOptArg(kMemDebug, QStringLiteral("fast"),
                                     {QStringLiteral("fast"), QStringLiteral("balanced"),
                                      QStringLiteral("thorough"), QStringLiteral("off")});
    // An error from this or an earlier step leaves the setting unspecified, and the returned level
    // is not used.
    if (hasError())
        return;
    // The stored words differ from the typed ones. In particular "fast" is stored as "none", which
    // still means that memory debugging is on; only "off" turns it off.
    if (level == QLatin1String("fast"))
        mMemorySetting = QStringLiteral("none");
    else if (level == QLatin1String("balanced"))
        mMemorySetting = QStringLiteral("low");
    else if (level == QLatin1String("thorough"))
        mMemorySetting = QStringLiteral("high");
    else if (level == QLatin1String("off"))
        mMemorySetting = QStringLiteral("off");
}

void KIVArgParser::parseCheckBounds()
{
    if (!boolArg(kCheckBounds))
        return;
    QString value;
    if (!singleValue(kCheckBounds, &value))
        return;
    // Values must match exactly, including case. After an unknown one the setting stays empty,
    // which reads as unspecified.
    if (value == QLatin1String("before")) {
        mCheckBoundsSetting = QStringLiteral("check-guard-bottom");
    } else if (value == QLatin1String("after")) {
        mCheckBoundsSetting = QStringLiteral("check-guard-top");
    } else if (value == QLatin1String("off")) {
        mCheckBoundsSetting = QStringLiteral("off");
    } else {
        setError(tr("value '%1' for %2 not recognised, expects one of: %3")
                     .arg(value, hyphenate(kCheckBounds), QStringLiteral("before, after, off")));
    }
}

void KIVArgParser::parseMemSubset()
{
    // Starts from an empty set, so without the option, or after an error, isMemSubsetActivated()
    // is false.
    mMemorySubset = CompactSet<int>();
    if (!boolArg(kMemSubset))
        return;
    // first() needs a list that is not empty, so this relies on the boolArg() test above.
    const QString text = listArg(kMemSubset).first();
    CompactSet<int> ranks;
    if (text.isEmpty())
        setError(tr("there's a missing rank list after -mem-subset"));
    else
        parseRankList(text, QStringLiteral("-mem-subset"), &ranks);
    // hasError() also covers earlier steps: a wrong --check-bounds value keeps the subset empty
    // even when the ranks are fine.
    if (!hasError())
        mMemorySubset = ranks;
}

void KIVArgParser::parseOfflineFrames()
{
    if (!boolArg(kOfflineFrames))
        return;
    QString value;
    if (!singleValue(kOfflineFrames, &value))
        return;
    // "all" is stored as kAllFrames, which is also the largest number accepted, so typing that
    // number means the same as "all". Likewise "0" means the same as "none".
    if (value == QLatin1String("all")) {
        mOfflineFrames = kAllFrames;
        return;
    }
    if (value == QLatin1String("none")) {
        mOfflineFrames = 0;
        return;
    }
    bool ok = false;
    // Read as 64 bits so that a number above kAllFrames still converts and gets the message that
    // names the maximum. A number too long for 64 bits fails to convert and gets the general
    // message.
    const qint64 frames = value.toLongLong(&ok, 10);
    if (ok && frames > kAllFrames) {
        setError(tr("value '%1' for %2 is too large, the maximum allowed value is %3")
                     .arg(value, hyphenate(kOfflineFrames))
                     .arg(kAllFrames));
    } else if (!ok || frames < 0) {
        setError(tr("invalid %1 argument '%2'; the valid values are 'none', 'all' or a positive "
                    "integer")
                     .arg(hyphenate(kOfflineFrames), value));
    } else {
        mOfflineFrames = int(frames);
    }
}

// The value as typed is V; a size in megabytes or gigabytes is read with
// decimal multiples, anything else is a percentage of physical memory
// (with or without "%"). Sizes start at 1MB, so 1 to 99 are always
// percentages.
void KIVArgParser::parseMemThreshold()
{
    if (!boolArg(kMemThreshold))
        return;
    QString typed;
    if (!singleValue(kMemThreshold, &typed))
        return;
    const QString name = hyphenate(kMemThreshold);
    QString text = typed;
    // The units are matched in capitals only: "2gb" is treated as a percentage and ends in the
    // format error.
    const bool bytes = text.endsWith(QLatin1String("MB")) || text.endsWith(QLatin1String("GB"));
    // Inserts the space that humanBytesToULongLong() splits at: "2GB" becomes "2 GB" and then
    // 2000000000. The typed text is kept separately for the messages.
    if (bytes)
        text.insert(text.size() - 2, QLatin1Char(' '));
    // "50%" and "50" both give 50. A size never ends in a percent sign, so this leaves sizes
    // alone.
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);

    qint64 threshold = 0;
    if (bytes) {
        const quint64 size = humanBytesToULongLong(text);
        // 0 stands for bad syntax and also for a size whose whole part is 0: "0.5GB" is refused
        // here, while "1.5GB" counts as 1GB.
        if (size == 0) {
            setError(tr("invalid %1 argument '%2'; bytes format is incorrect").arg(name, typed));
            return;
        }
        // Compared while still unsigned; below the limit the value fits into qint64, so the cast
        // further down loses nothing.
        if (size > quint64(kMaxThresholdBytes)) {
            setError(tr("invalid %1 argument '%2'; maximum allowed size is 999,999,999 "
                        "gigabytes")
                         .arg(name, typed));
            return;
        }
        threshold = qint64(size);
    } else {
        bool ok = false;
        threshold = text.toLongLong(&ok, 10);
        if (!ok) {
            setError(tr("invalid %1 argument '%2'; format error").arg(name, typed));
            return;
        }
        if (threshold <= 0) {
            setError(tr("invalid %1 argument '%2'; valid percentage values are integers between "
                        "1 and 99 (inclusive)")
                         .arg(name, typed));
            return;
        }
        // Keeps percentages within 1 to 99, below the smallest accepted size of 1000000, so that
        // one number can hold either kind.
        if (threshold >= 100) {
            setError(tr("value '%1' is too large, the maximum allowed percentage value is 99")
                         .arg(typed));
            return;
        }
    }
    // Reached only with a valid value; each failing path above returns without touching the
    // member.
    mMemThreshold = threshold;
}

void KIVArgParser::parseAttach()
{
    const QStringList values = listArg(kAttach);
    if (values.size() > 1) {
        setError(tr("'%1' specified more than once").arg(hyphenate(kAttach)));
        return;
    }
    // "101,node2:202" gives process 101 on localhost and process 202 on node2. Empty pieces are
    // kept by the split and then refused as bad items, so "101,,202" is an error.
    const QStringList items = values.value(0).split(QLatin1Char(','));
    for (const QString &item : items) {
        // Items before a bad one are already in mAttachList when the error is set, so the list is
        // of use only when parsing ended without an error.
        if (!processOneAttachArg(item, mAttachList)) {
            setError(tr("'%1' isn't in the format hostname:pid ").arg(item));
            return;
        }
    }
}

bool KIVArgParser::processOneAttachArg(const QString &item, AttachList &list)
{
    // One part is a pid on this host and two are host and pid. More colons are refused, which
    // rules out numeric IPv6 addresses as host.
    const QStringList parts = item.split(QLatin1Char(':'));
    QString host;
    QString pidText;
    if (parts.size() == 1) {
        host = QStringLiteral("localhost");
        pidText = parts.at(0);
    } else if (parts.size() == 2) {
        host = parts.at(0);
        pidText = parts.at(1);
    } else {
        return false;
    }
    bool ok = false;
    const int pid = pidText.toInt(&ok, 10);
    // Refuses an empty pid, text, and numbers that do not fit an int; nothing has been appended
    // yet.
    if (!ok)
        return false;
    // Only pid and host are known from the command line. The rank is given as noRank, and the
    // remaining fields get neutral values.
    list.append(ProcessListItem(pid, 0, QStringLiteral("?"), QString(), host, QString(),
                                ProcessListItem::noRank));
    return true;
}

void KIVArgParser::parseAttachFile()
{
    const QStringList values = listArg(kAttachFile);
    if (values.size() >= 2) {
        setError(tr("attach file specified more than once"));
        return;
    }
    // Only the name is kept; the file is not opened here, so a missing file goes unnoticed at this
    // point.
    mAttachFilename = values.value(0);
}

void KIVArgParser::parseAttachMpi()
{
    // value(0) gives an empty string when there is no value, so both cases meet in the same
    // message.
    const QString id = listArg(kAttachMpi).value(0);
    if (id.isEmpty())
        setError(tr("there's a missing id after -attach-mpi"));

    CompactSet<int> subset;
    // Remembered separately from the set, because "no subset given" means all processes and must
    // not be confused with an empty set.
    const bool withSubset = boolArg(kSubset);
    if (withSubset) {
        const QString text = listArg(kSubset).first();
        if (text.isEmpty())
            setError(tr("there's a missing rank list after -subset"));
        else
            parseRankList(text, QStringLiteral("-subset"), &subset);
    }
    // Nothing is stored if this or an earlier step failed, so id and subset are taken over
    // together or not at all.
    if (hasError())
        return;

    bool isPid = false;
    // Whatever reads as an int is the pid of the MPI starter: "4711" goes to mAttachMpiPid.
    // Anything else, including a number too large for an int, is kept as text for the workload
    // manager.
    const int pid = id.toInt(&isPid, 10);
    if (isPid)
        mAttachMpiPid = pid;
    else
        mAttachWlmId = id;
    mAttachMpiToAll = !withSubset;
    mAttachMpiSubset = subset;
}

// The debugger debugs its own executable at once, without MPI.
void KIVArgParser::parseSelfDebug()
{
    // Stored under the ordinary option names, so that accessors such as isAutoStart() answer as if
    // the user had typed them.
    setParsedValues(kStart, {QStringLiteral("true")});
    setParsedValues(kNoMpi, {QStringLiteral("true")});
    // The first entry of the full argument list serves as the program to debug.
    setTarget(getAllArgs().value(0));
}

void KIVArgParser::parseOffline()
{
    mOfflineMode = boolArg(kOffline);
    if (!mOfflineMode)
        return;
    // Older releases took the report file as the value of this option.
    const QString value = listArg(kOffline).first();
    // A value that starts with a hyphen is the next option, not a file, so "-x.html" is let
    // through while "run.html" leads to the hint about --output.
    if (!value.startsWith(QLatin1Char('-'))
        && (value.endsWith(QLatin1String(".html")) || value.endsWith(QLatin1String(".htm"))
            || value.endsWith(QLatin1String(".txt")))) {
        setError(QObject::tr("Syntax of --offline has changed, use --output=%1 instead to "
                             "specify output file")
                     .arg(value),
                 true);
    }
}

// ---- Checks ----

bool KIVArgParser::findContradictions()
{
    // A parse error stops here, before the checks look at values that may not have been stored.
    // True tells the caller that an error is set.
    if (hasError() || InteractiveToolArgParser::findContradictions())
        return true;

    const bool offline = boolArg(kOffline);
    if (offline && isReverseConnect()) {
        notCompatibleWithReverseConnect(kOffline);
        return true;
    }
    if (offline) {
        // An offline run has no user to choose a program, so one must be named. In Brisk Launch
        // mode it stands among the launcher's arguments and the target may be empty.
        if (!isBriskLaunchMode() && getTarget().isEmpty()) {
            noTarget(kOffline);
            return true;
        }
        if (boolArg(kAutoconfig)) {
            bothSpecified(kOffline, kAutoconfig);
            return true;
        }
        if (boolArg(kCleanconfig)) {
            bothSpecified(kOffline, kCleanconfig);
            return true;
        }
    } else {
        if (boolArg(kOutput)) {
            setError(tr("%1 cannot be specified without %2")
                         .arg(hyphenate(kOutput), hyphenate(kOffline)));
            return true;
        }
        // Tests the number, not the option: an explicit interval of 0 passes without --offline.
        if (snapshotInterval() != 0) {
            onlyOffline(kSnapshotInterval);
            return true;
        }
    }

    // parseAttachMpi() alone reads the subset, so without --attach-mpi the list would be ignored
    // without a word.
    if (boolArg(kSubset) && !boolArg(kAttachMpi)) {
        setError(tr("%1 cannot be specified without %2")
                     .arg(hyphenate(kSubset), hyphenate(kAttachMpi)));
        return true;
    }

    if (isBriskLaunchMode()) {
        // A launcher line starts a new program, whereas the three attach options need one that is
        // already running.
        for (const QString &name : {kAttach, kAttachFile, kAttachMpi, kMetaSession}) {
            if (boolArg(name)) {
                notCompatibleWithBriskLaunch(name);
                return true;
            }
        }
    }

    // Each GPU type is first checked against its own off switch, then the types against one
    // another. "--cuda --no-rocm" passes both rounds.
    if (isCuda() && isNoCuda()) {
        bothSpecified(kCuda, kNoCuda);
        return true;
    }
    if (isROCm() && isNoROCm()) {
        bothSpecified(kRocm, kNoRocm);
        return true;
    }
    if (isIntelXe() && isNoIntelXe()) {
        bothSpecified(kXe, kNoXe);
        return true;
    }

    // A template for the three pairs below; arg() returns a filled copy, so the text can be used
    // again.
    const QString hybrid = tr("cannot use %1 with %2 as hybrid GPU debugging not supported");
    if (isROCm() && isCuda()) {
        setError(hybrid.arg(hyphenate(kCuda), hyphenate(kRocm)));
        return true;
    }
    if (isROCm() && isIntelXe()) {
        setError(hybrid.arg(hyphenate(kRocm), hyphenate(kXe)));
        return true;
    }
    if (isCuda() && isIntelXe()) {
        setError(hybrid.arg(hyphenate(kCuda), hyphenate(kXe)));
        return true;
    }

    // The leak limits start at 1 because the value 0 is read as "not given" by
    // isMemoryDebuggingActivated().
    const int intMax = std::numeric_limits<int>::max();
    if (checkIntArg(kLeakTopRanks, 1, intMax) || checkIntArg(kLeakTopLocations, 1, intMax)
        || checkIntArg(kLeakTopCallPaths, 1, intMax))
        return true;
    // Unlike the leak limits, 0 is allowed here. As the last check, its result is the result of
    // the whole method.
    return checkIntArg(kSnapshotInterval, 0, kMaxSnapshotMinutes);
}

void KIVArgParser::onlyOffline(const QString &name)
{
    setError(tr("%1 can only be used with %2").arg(getUsedName(name), getUsedName(kOffline)));
}

void KIVArgParser::showWarnings() const
{
    InteractiveToolArgParser::showWarnings();
    // Only a warning: the old option goes on working, unlike the old form of --offline, which is
    // an error.
    if (boolArg(kMemory)) {
        printWarning(tr("argument '%1' is deprecated, use %2 instead")
                         .arg(getUsedName(kMemory), hyphenate(kMemDebug)));
    }
}

// ---- Results ----

QString KIVArgParser::getSessionFile() const { return stringArg(kSession); }
QStringList KIVArgParser::getBreakpoints() const { return listArg(kBreakAt); }
QStringList KIVArgParser::getTracepoints() const { return listArg(kTraceAt); }
QStringList KIVArgParser::getExpressionsToEvaluate() const { return listArg(kEvaluate); }
bool KIVArgParser::isMetaSession() const { return boolArg(kMetaSession); }
bool KIVArgParser::isNoRun() const { return boolArg(kNoRun); }
bool KIVArgParser::isDryRun() const { return boolArg(kDryRun); }
bool KIVArgParser::isTraceChanges() const { return boolArg(kTraceChanges); }
bool KIVArgParser::isAttach() const { return boolArg(kAttach); }
bool KIVArgParser::isAttachFile() const { return boolArg(kAttachFile); }
bool KIVArgParser::isAttachMpi() const { return boolArg(kAttachMpi); }
bool KIVArgParser::isAnyAttach() const { return isAttach() || isAttachFile() || isAttachMpi(); }
bool KIVArgParser::isSelfAttach() const { return boolArg(kSelfAttach); }
bool KIVArgParser::isSelfDebug() const { return boolArg(kSelfDebug); }
// The opposite of offline mode, and true without any option.
bool KIVArgParser::isInteractive() const { return !boolArg(kOffline); }
bool KIVArgParser::isCuda() const { return boolArg(kCuda); }
bool KIVArgParser::isNoCuda() const { return boolArg(kNoCuda); }
bool KIVArgParser::isROCm() const { return boolArg(kRocm); }
bool KIVArgParser::isNoROCm() const { return boolArg(kNoRocm); }
bool KIVArgParser::isIntelXe() const { return boolArg(kXe); }
bool KIVArgParser::isNoIntelXe() const { return boolArg(kNoXe); }

bool KIVArgParser::isGpuAutoDetectOnBackend() const
{
    // An off switch counts as a choice too. An offline launcher line without GPU options gives
    // true; adding --no-cuda makes it false.
    const bool anyGpuOption = isCuda() || isNoCuda() || isROCm() || isNoROCm() || isIntelXe()
                              || isNoIntelXe();
    return !anyGpuOption && isBriskLaunchMode() && !isInteractive();
}

bool KIVArgParser::shouldIgnoreBreakpointsFromLastSession() const { return isTraceChanges(); }

// Off and unspecified are different answers: an empty setting means that the user said nothing, so
// other options may still switch memory debugging on.
bool KIVArgParser::isMemoryDebuggingOff() const { return mMemorySetting == QLatin1String("off"); }
bool KIVArgParser::isMemoryDebuggingUnspecified() const { return mMemorySetting.isEmpty(); }

bool KIVArgParser::isCheckBoundsActivated() const
{
    // Both an absent option and an explicit "off" give false; isCheckBoundsOff() and
    // isCheckBoundsUnspecified() tell the two apart.
    return !mCheckBoundsSetting.isEmpty() && mCheckBoundsSetting != QLatin1String("off");
}

bool KIVArgParser::isCheckBoundsOff() const { return mCheckBoundsSetting == QLatin1String("off"); }
bool KIVArgParser::isCheckBoundsUnspecified() const { return mCheckBoundsSetting.isEmpty(); }
bool KIVArgParser::isMemSubsetActivated() const { return !mMemorySubset.isEmpty(); }

bool KIVArgParser::isMemThresholdActivated() const
{
    // One range covers both kinds of value: percentages from 1 to 99 and sizes in bytes from
    // 1000000 up to the limit. The caller has to tell them apart by size.
    return mMemThreshold >= 1 && mMemThreshold <= kMaxThresholdBytes;
}

bool KIVArgParser::isMemoryDebuggingActivated() const
{
    // An explicit "off" beats everything below: "--mem-debug=off --check-bounds=after" gives
    // false.
    if (isMemoryDebuggingOff())
        return false;
    // Any other stored level switches it on, including "none", the stored word for "fast".
    // "--check-bounds=off" alone does not.
    if (!mMemorySetting.isEmpty() || isCheckBoundsActivated() || isMemSubsetActivated())
        return true;
    // These limits, the threshold and the old --memory option switch it on without --mem-debug, so
    // isMemoryDebuggingUnspecified() can be true at the same time.
    if (leakReportTopRanks() != 0 || leakReportTopLocations() != 0
        || leakReportTopCallPaths() != 0)
        return true;
    if (isMemThresholdActivated())
        return true;
    return boolArg(kMemory);
}

// For the three limits 0 stands for an option that was not given; typed values below 1 are meant
// to be stopped by findContradictions().
int KIVArgParser::leakReportTopRanks() const { return intArg(kLeakTopRanks); }
int KIVArgParser::leakReportTopLocations() const { return intArg(kLeakTopLocations); }
int KIVArgParser::leakReportTopCallPaths() const { return intArg(kLeakTopCallPaths); }
int KIVArgParser::snapshotInterval() const { return intArg(kSnapshotInterval); }
