/*
 * Carries the debugger's options from the parser into the configuration, after the base classes
 * have written the shared ones. Breakpoint texts are checked by building them, and GPU and memory
 * settings fall back on what the probe learned about the program. Attaching fills two lists, the
 * processes to attach to and the whole job, which applyAttaches() then stores. Steps report
 * trouble through setFailed() without stopping those after them, so the configuration can be
 * partly written when the caller sees the failure.
 */
#include "common/startup/apply/kivargumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalprocinfo.h"
#include "common/launch/remoteprocesslist.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/portal/portal.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/breakpoints/breakpoint.h"

#include <QFileInfo>
#include <QObject>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QObject::tr(text);
}

} // namespace

KIVArgumentApplier::KIVArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                       bool nonInteractive, bool resetUnspecified,
                                       FrontendApplicationProperties *appProperties)
    : InteractiveToolArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                     appProperties)
    , mKivParser(static_cast<const KIVArgParser &>(parser))
{
}

KIVArgumentApplier::~KIVArgumentApplier() = default;

void KIVArgumentApplier::apply()
{
    // Has to come before applyAttaches(), which writes the process count and, for some kinds of
    // attach, the program over what the common steps stored.
    InteractiveToolArgumentApplier::apply();
    applyBreakpoints();
    applyExpressionsToEvaluate();
    applyCUDA();
    applyROCm();
    applyIntelXe();
    applyMemoryDebugging();
    applyDryRun();
    applyNoRun();
    applyAttaches();
    applyMetaSession();
    applyRuntimeProgressReporting();
    applyOfflineMode();
}

bool KIVArgumentApplier::noTargetAssertion() const
{
    return mKivParser.isAttach() || ArgumentApplier::noTargetAssertion();
}

// ---- Breakpoints and expressions ----

// Tracepoints first: a bad tracepoint keeps every breakpoint out.
void KIVArgumentApplier::applyBreakpoints()
{
    if (addBreakpointsToConfig(ArgParser::hyphenate(KIVArgParser::kTraceAt),
                               mKivParser.getTracepoints(), Tracepoint))
        addBreakpointsToConfig(ArgParser::hyphenate(KIVArgParser::kBreakAt),
                               mKivParser.getBreakpoints(), Breakpoint);
    if (mKivParser.isTraceChanges())
        config()->setNeedsTraceChanges(true);
}

bool KIVArgumentApplier::addBreakpointsToConfig(const QString &optionName,
                                                const QStringList &texts, int kind)
{
    if (!ZorvaneTool::currentTool())
        return false;
    // The kind is cast straight to the store's type, so the values of BreakpointKind must stay
    // equal to those of SimpleBreakpoint::Type.
    const SimpleBreakpoint::Type type = SimpleBreakpoint::Type(kind);
    for (const QString &text : texts) {
        QString error;
        // Built only to find out whether the text parses; the object is dropped after each round
        // and the text itself is stored. The leading :: is needed because Breakpoint alone names
        // the enumerator inside this class.
        const std::unique_ptr<::Breakpoint> checked(::Breakpoint::create(text, type, &error));
        if (!checked) {
            setFailed(optionName + QLatin1String(": ") + error);
            return false;
        }
        config()->addBreakpoint(text, type);
    }
    return true;
}

void KIVArgumentApplier::applyExpressionsToEvaluate()
{
    QStringList pieces;
    for (const QString &value : mKivParser.getExpressionsToEvaluate()) {
        // One option value may hold several expressions: "x; y" gives "x" and "y", trimmed of the
        // blank after the semicolon.
        for (const QString &piece : value.split(QLatin1Char(';')))
            pieces.append(piece.trimmed());
    }
    addExpressionsToEvaluateToConfig(pieces);
}

void KIVArgumentApplier::addExpressionsToEvaluateToConfig(const QStringList &expressions)
{
    for (const QString &expression : expressions)
        config()->addExpression(expression);
}

// ---- GPU support ----

template<typename Setter>
void KIVArgumentApplier::applyGpu(bool on, bool off, bool noAutodetect, bool onlyThisKind,
                                  Setter set)
{
    // The order is the precedence: an explicit option beats everything, and "on" beats "off". The
    // variable that stops detection is looked at only for a probed program, where it switches
    // support off; without a probe the configured switch stays even if that variable is set.
    if (on) {
        set(true);
    } else if (off) {
        set(false);
    } else if (parser().isBriskLaunchMode() || !isTargetProbed()) {
        // Nothing known about the program: the configured switch stays.
    } else if (noAutodetect) {
        set(false);
    } else {
        set(onlyThisKind);
    }
}

void KIVArgumentApplier::applyCUDA()
{
    const FrontendApplicationProperties *app = appProperties();
    // Detection needs a program of exactly one GPU kind. One that uses both CUDA and ROCm gives
    // false here and in applyROCm(), so detection turns both off and the user has to choose by
    // option. Missing properties also count as false.
    const bool only = app && app->isCudaApplication() && !app->isRocmApplication()
                      && !app->isIntelXeApplication();
    applyGpu(mKivParser.isCuda(), mKivParser.isNoCuda(), suiteEnvFlag("NO_CUDA_AUTODETECT"), only,
             [this](bool enabled) { config()->setCudaEnabled(enabled); });
}

void KIVArgumentApplier::applyROCm()
{
    const FrontendApplicationProperties *app = appProperties();
    const bool only = app && app->isRocmApplication() && !app->isCudaApplication()
                      && !app->isIntelXeApplication();
    applyGpu(mKivParser.isROCm(), mKivParser.isNoROCm(), suiteEnvFlag("NO_ROCM_AUTODETECT"), only,
             [this](bool enabled) { config()->setRocmEnabled(enabled); });
}

void KIVArgumentApplier::applyIntelXe()
{
    const FrontendApplicationProperties *app = appProperties();
    const bool only = app && app->isIntelXeApplication() && !app->isCudaApplication()
                      && !app->isRocmApplication();
    applyGpu(mKivParser.isIntelXe(), mKivParser.isNoIntelXe(), suiteEnvFlag("NO_XE_AUTODETECT"),
             only, [this](bool enabled) { config()->setIntelXeEnabled(enabled); });
}

// ---- Memory debugging ----

void KIVArgumentApplier::applyMemoryDebugging()
{
    KIVConfig *store = config();
    const KIVArgParser &p = mKivParser;

    if (!p.isMemoryDebuggingActivated()) {
        // With reset in force, a command line that does not activate memory debugging ends here,
        // so the detection below is reached only when earlier settings are kept. The two temporary
        // flags are written as opposites on each path that sets them.
        if (p.isMemoryDebuggingOff() || isResetUnspecified()) {
            store->setMemoryDebuggingTemporarilyDisabled(true);
            store->setMemoryDebuggingTemporarilyEnabled(false);
            return;
        }
        if (!p.isCheckBoundsOff()) {
            // The command line is silent: follow the program when it was probed.
            if (!isTargetProbed())
                return;
            const FrontendApplicationProperties *app = appProperties();
            const bool linked = app && app->hasMemoryDebuggingLinked();
            // Leaves both flags as configured, whatever the probe found.
            if (suiteEnvFlag("NO_MEMDEBUG_AUTODETECT"))
                return;
            // A dynamic program can have the library preloaded, so a
            // configured preload keeps the configured state.
            if (!(app && app->isStaticApplication()) && !linked) {
                // Reached when the program is not known to be static and the library is not linked
                // in. Missing properties count as not static, so they take this path too.
                const MPIVersionInfo mpi = store->getMPIVersionInfo();
                if (mpi.canPreload(MPIVersionInfo::MemoryDebuggingLibrary)
                    && !store->getMemoryDebuggingPreload().isEmpty())
                    return;
            }
            // What is left follows the link state: a linked program turns memory debugging on,
            // while a static one without the library, or a dynamic one with no usable configured
            // preload, turns it off.
            store->setMemoryDebuggingTemporarilyEnabled(linked);
            store->setMemoryDebuggingTemporarilyDisabled(!linked);
            return;
        }
        // Guard pages switched off explicitly: apply as asked for.
    }

    // Two cases arrive here: memory debugging was activated, or only the bounds check was switched
    // off. The second enables memory debugging as well, with the guard pages stored as "off"
    // further down.
    store->setMemoryDebuggingTemporarilyEnabled(true);
    store->setMemoryDebuggingTemporarilyDisabled(false);

    // Without a setting on the command line the stored one is kept, unless options are being
    // reset.
    if (!p.getMemorySetting().isEmpty())
        store->setMemoryDebuggingSetting(p.getMemorySetting());
    else if (isResetUnspecified())
        store->setMemoryDebuggingSetting(QStringLiteral("none"));

    if (!p.isCheckBoundsActivated()) {
        store->setMemoryDebuggingGuardPageOptions(QStringLiteral("off"));
    } else {
        // Only the page count survives from the stored text; the side comes from the command line.
        // With "check-guard-top,guard-pages=4" stored and "check-guard-bottom" given, the result
        // is "check-guard-bottom,guard-pages=4". After "off" has been stored the count is gone,
        // and parsing gives the default of 1.
        const int pages = isResetUnspecified()
                              ? 1
                              : parseGuardPageOptions(
                                    store->getMemoryDebuggingGuardPageOptions())
                                    .pages;
        store->setMemoryDebuggingGuardPageOptions(
            QStringLiteral("%1,guard-pages=%2").arg(p.getCheckBoundsSetting()).arg(pages));
    }

    // From here on an option that was not given leaves its stored value alone, even when
    // unspecified options are reset.
    if (p.isMemSubsetActivated())
        store->setMemoryDebuggingSubset(p.getMemorySubset());
    if (p.isMemThresholdActivated()) {
        store->setMemoryDebuggingThresholdEnabled(true);
        store->setMemoryDebuggingThreshold(p.getMemThreshold());
    }
    // Zero stands for "not given" in the three leak report counts, so it never reaches the store.
    if (p.leakReportTopRanks() != 0)
        store->setLeakReportTopRanks(p.leakReportTopRanks());
    if (p.leakReportTopLocations() != 0)
        store->setLeakReportTopLocations(p.leakReportTopLocations());
    if (p.leakReportTopCallPaths() != 0)
        store->setLeakReportTopCallPaths(p.leakReportTopCallPaths());
}

// ---- Run switches ----

void KIVArgumentApplier::applyDryRun()
{
    // Without a reset the command line can switch a dry run on but not off.
    if (isResetUnspecified() || mKivParser.isDryRun())
        config()->setDryRun(mKivParser.isDryRun());
}

void KIVArgumentApplier::applyNoRun()
{
    config()->noRun = mKivParser.isNoRun();
}

void KIVArgumentApplier::applyMetaSession()
{
    if (!parser().isBriskLaunchMode())
        config()->setMetaSession(mKivParser.isMetaSession());
}

void KIVArgumentApplier::applyRuntimeProgressReporting()
{
    if (isNonInteractive())
        config()->setOfflineSnapshotInterval(mKivParser.snapshotInterval());
}

void KIVArgumentApplier::applyOfflineMode()
{
    KIVConfig *store = config();
    if (!mKivParser.isOfflineMode()) {
        store->setOffline(false);
        // Cleared as well, so that an output file from an earlier offline run does not stay in the
        // configuration.
        store->setOfflineOutputFile(QString());
        return;
    }
    store->setOffline(true);
    store->setOfflineFrames(mKivParser.getOfflineFrames());
    const QString output = mKivParser.getOutputFile();
    // Made absolute now, against the current directory, so a later change of directory does not
    // move the output. An empty name is kept apart because absoluteFilePath() has no defined
    // result for it.
    store->setOfflineOutputFile(output.isEmpty() ? QString()
                                                 : QFileInfo(output).absoluteFilePath());
}

// ---- Attaching ----

void KIVArgumentApplier::applyAttaches()
{
    if (parser().isBriskLaunchMode() || !mKivParser.isAnyAttach())
        return;
    KIVConfig *store = config();
    store->setAttachModeEnabled(true);

    AttachList attachList;
    AttachList entireJob;
    // Only one source is used: host and pid first, then the attach file, then the MPI job.
    if (mKivParser.isAttach())
        applyAttach(attachList, entireJob);
    else if (mKivParser.isAttachFile())
        applyAttachFile(attachList, entireJob);
    else if (mKivParser.isAttachMpi())
        applyAttachMpi(attachList, entireJob);

    // Only applyAttachMpi() tells the whole job from the chosen processes; for the other two the
    // chosen processes are the job.
    if (entireJob.isEmpty())
        entireJob = attachList;
    // Counts the processes attached to, not the job: 3 processes picked from a job of 64 store 3.
    // The lists are stored even after a failed step, with whatever it had gathered.
    store->setNumProcesses(attachList.size());
    store->setAttachList(attachList);
    store->setEntireJobAttachList(entireJob);
}

// One local process names the program: its executable replaces the
// command line's program. A process whose executable cannot be found keeps
// the program given (never an empty path) and must at least exist.
void KIVArgumentApplier::applyAttach(AttachList &attachList, AttachList &)
{
    attachList = mKivParser.attachList();
    QString application = target();
    QString executable;

    // The executable is looked up only for a single process on this host. Several processes, or
    // one on another host, all take the command line's program as name and executable.
    if (attachList.size() == 1
        && (attachList.first().getHost() == QLatin1String("localhost")
            || attachList.first().getHost().isEmpty())) {
        const int pid = attachList.first().getPid();
        const auto procInfo = std::make_unique<PortalProcInfo>(Portal::getInstance(), nullptr);
        executable = procInfo->getExe(pid).valueOr(QString());
        if (!executable.isEmpty()) {
            // The existence check is made only when no executable was found, since finding one
            // already shows that the process is there.
            application = executable;
        } else if (!procInfo->exists(pid).isTrue()) {
            setFailed(tr("no process with pid %1").arg(pid));
        }
    }
    if (executable.isEmpty())
        executable = application;

    for (ProcessListItem &item : attachList) {
        item.setName(application);
        item.setExe(executable);
    }
    config()->application = application;
}

// Read on the session's host; the entries keep the name "?".
void KIVArgumentApplier::applyAttachFile(AttachList &attachList, AttachList &)
{
    const QString fileName = mKivParser.attachFilename();
    QString text;
    if (Portal::getInstance()->readTextFile(fileName, text) != 0) {
        setFailed(tr("could not open %1").arg(fileName));
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A file that ends in a newline yields a last, empty line, which goes to processOneAttachArg()
    // like the others; its answer for empty text decides whether such a file is accepted. Entries
    // read before a bad line stay in the list.
    for (const QString &line : lines) {
        if (!KIVArgParser::processOneAttachArg(line, attachList)) {
            setFailed(tr("'%1' isn't a valid hostname:pid in attach-file").arg(line));
            return;
        }
    }
}

// The processes of one MPI job, found by its starter's pid or its workload
// manager's job id in a scan of the session's host. The subset picks
// processes by their position among the job's processes, in list order.
void KIVArgumentApplier::applyAttachMpi(AttachList &attachList, AttachList &entireJob)
{
    const int starterPid = mKivParser.attachMpiPid();
    const QString wlmId = mKivParser.attachWlmId();
    const bool toAll = mKivParser.isAttachMpiAttachToAll();
    const CompactSet<int> subset = mKivParser.attachMpiSubset();

    const auto scan = std::make_unique<RemoteProcessList>(Portal::getInstance(), nullptr);
    scan->initLocal();
    // Connected before the scan starts, so that node information reported while it runs reaches
    // the configuration.
    QObject::connect(scan.get(), &RemoteProcessList::nodeInfoAvailable, config(),
                     &KIVConfig::nodeInfoAvailable);
    const QString scanFailed = tr("The list of processes to attach to could not be read.");
    if (!scan->start(600).isValid()) {
        setFailed(scanFailed);
        return;
    }
    scan->waitWhileRunning(1000);
    const Maybe<AttachList> result = scan->getResult();
    if (!result.isValid()) {
        setFailed(scanFailed);
        return;
    }

    attachList.clear();
    entireJob.clear();
    bool found = false;
    // Walks the subset's ranges in step with the job's processes; "wanted" is the position to take
    // next. An empty subset leaves it at 0, which picks the job's first process.
    auto next = subset.begin();
    int wanted = next != subset.end() ? (*next).first : 0;
    bool exhausted = false;
    int position = 0;
    for (const ProcessListItem &process : result.value()) {
        const QString processWlmId = process.getJobWlmID();
        // Records that the starter or the job id was seen at all, which is less than belonging to
        // the job. The starter's own entry sets it even when no process names that pid as its job.
        if (process.getPid() == starterPid || (!processWlmId.isEmpty() && processWlmId == wlmId))
            found = true;
        // The guards keep unset values from matching each other: without them, a search by job id
        // with a starter pid of 0 would take in processes whose job pid is 0, and a search by pid
        // those with an empty job id.
        const bool inJob = (starterPid > 0 && process.getJobIDPid() == starterPid)
                           || (!wlmId.isEmpty() && processWlmId == wlmId);
        if (!inJob)
            continue;
        entireJob.append(process);
        if (toAll || (position == wanted && !exhausted)) {
            // Overwritten for each process taken, so the program of the last one stands.
            config()->application = process.getExe();
            attachList.append(process);
            if (!toAll) {
                // The next larger member of the subset, across its ranges.
                if (next != subset.end() && wanted + 1 < (*next).end) {
                    ++wanted;
                } else if (next != subset.end() && ++next != subset.end()) {
                    wanted = (*next).first;
                } else {
                    exhausted = true;
                }
            }
        }
        // Advances only for processes of the job, because the others were skipped above. If an
        // unrelated process is listed before two of the job, position 1 is the second of the job,
        // not the second in the scan.
        ++position;
    }

    // Happens only in a search by starter pid, since a matching job id also puts the process in
    // the job. The order of the tests matters: an empty job leaves the attach list empty too, so
    // the subset message must come last. It covers a case such as position 8 asked of a job with 4
    // processes.
    if (found && entireJob.isEmpty()) {
        setFailed(tr("The specified process was found, but no MPI process details were\n "
                     "contained in this process.\nIs this an mpirun process, or is the mpirun "
                     "binary stripped?"));
    } else if (entireJob.isEmpty()) {
        setFailed(tr("The specified process or job was not found."));
    } else if (attachList.isEmpty()) {
        setFailed(tr("The specified process was found - but there are no matching ranks to "
                     "attach to."));
    }
}
