// How the debugger window tells the user why processes stopped: the text
// and logbook reason of each kind of stop, the end of the job, the groups
// after an exec, and the leak report a run without a user asks for before
// its job ends.

#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/plistrow.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/stringutils.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/responses/signalresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace {

// Returns the shared object that carries flags between stops in a run without a user. The code
// below writes killOnProgress and playOnProgress through it and reads snapshotInProgress.
OfflineSupport &offlineSupport()
{
    return *Singleton<OfflineSupport>::instance();
}

// False also when there is no configuration object. Code that has seen true here may therefore use
// KIVConfig::getInstance() without a null check, as the guard page test in receiveStop does.
bool memoryDebuggingInEffect()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isMemoryDebuggingActive();
}

// A substring test, so a longer description that contains SIGINT counts too. The stop text and the
// leak report both use it, which keeps them agreed on what is a mere pause.
bool isInterrupt(const QString &signal)
{
    return signal.contains(QLatin1String("SIGINT"));
}

// The stops whose only words are the friendly text, and their reason.
struct PlainStop
{
    int state;
    LogStop::StopReason reason;
};
// Consulted only from the default branch of the switch in receiveStop, so a state with a case of
// its own there never reaches this table. A new kind of stop that needs nothing but the friendly
// text takes one row here.
constexpr PlainStop plainStops[] = {
    {StatusResponse::TracepointWhileStepping, LogStop::Tracepoint},
    {StatusResponse::PythonException, LogStop::DefaultBreakpoint},
    {StatusResponse::CudaKernelLaunched, LogStop::CudaKernelLaunch},
    {StatusResponse::BreakpointsNotInserted, LogStop::InsertBreakpointFailed},
};

// Points into the static table, so the result stays valid; null means the state has no row.
const PlainStop *plainStop(int state)
{
    const auto found = std::find_if(std::begin(plainStops), std::end(plainStops),
                                    [state](const PlainStop &stop) { return stop.state == state; });
    return found == std::end(plainStops) ? nullptr : found;
}

} // namespace

// Bundles what the wording of one stop needs, so the helpers below word it alike. It lives on the
// stack of receiveStop and is passed on by reference only.
struct KIVMainGUI::StopTexts
{
    // A reference, not a copy: a StopTexts must not be kept beyond the handling of its stop.
    const StopResponse &stop;
    QString toolName;
    StopResponse::MemDebugGuardPageStatus guardPages;

    // Keeps the placeholder for the logbook to name the stopped target.
    QString friendly(const QString &extra = QString()) const
    {
        // The extra text depends on the kind of stop: a watchpoint passes its condition, an exec
        // the new target, and the others leave it empty.
        return stop.toFriendlyString(StopResponse::UsePlaceholder, toolName, guardPages,
                                     VSystem2::forkMessage(), extra);
    }
};

// Works by exclusion: whatever is not in the list is fatal, including an unknown or empty name.
// SIGCHLD gives false, SIGSEGV gives true. The whole name must match, unlike the substring tests
// receiveStop makes for SIGABRT and SIGSEGV.
bool KIVMainGUI::isFatalSignal(const QString &signal)
{
    static const QStringList harmless{
        QStringLiteral("SIGCHLD"), QStringLiteral("SIGCONT"), QStringLiteral("SIGSTOP"),
        QStringLiteral("SIGTSTP"), QStringLiteral("SIGTTIN"), QStringLiteral("SIGTTOU"),
        QStringLiteral("SIGURG"),  QStringLiteral("SIGCLD"),  QStringLiteral("SIGWINCH"),
        QStringLiteral("SIGPWR"),  QStringLiteral("SIGIO")};
    return !harmless.contains(signal, Qt::CaseSensitive);
}

// Lets the base class act first, updates the dock and devices view, requests the leak report, then
// picks one message in the switch. A case that has dealt with its stop returns; one that breaks
// hands it to the shared tail below the switch.
void KIVMainGUI::receiveStop(StopResponse *stop)
{
    MainGUI::receiveStop(stop);
    // Stands before the null check, so the group dock is also disabled by a call without a stop
    // once all processes have finished.
    if (mSessionStarted && VProcess::allFinished() && mGroupDockWindow)
        mGroupDockWindow->setEnabled(false);
    if (!stop)
        return;
    // The devices view is built by the first such event if nobody showed
    // it; a view built now asks for the devices itself.
    if (mSessionStarted && stop->getGpuContextEvent()) {
        // Must be read before getGpuDeviceView(), which may create the view. Read afterwards it
        // would be true for a new view as well, and the devices would be asked for twice.
        const bool built = mGpuDeviceView;
        GpuDeviceView *devices = getGpuDeviceView();
        if (built && devices && devices->getActor())
            devices->getActor()->update();
    }

    const CompactSet<int> ranks = stop->getNodeIds();
    const StatusResponse *status = stop->getStatusResponse();
    if (!status)
        return;
    // Has to come before the switch, whose cases mostly return. It applies its own test of which
    // stops count, so it is called for every stop that has a status.
    requestLeakReportBeforeTheEnd(*stop);

    const KIVConfig *config = KIVConfig::getInstance();
    // The order of the two operands matters: the first is false without a configuration, so config
    // is not dereferenced when it is null.
    const bool guardPages = memoryDebuggingInEffect()
            && parseGuardPageOptions(config->getMemoryDebuggingGuardPageOptions()).enabled;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const StopTexts texts{*stop, tool ? tool->getFriendlyName() : QString(),
                          guardPages ? StopResponse::GuardPagesEnabled
                                     : StopResponse::GuardPagesDisabled};
    const TypesafeIndex<ThreadUniqueIdTag> thread = status->getStopThread();
    QWidget *parent = &mainWindow();
    // Captures ranks and thread by reference and serves the stops handled directly in this
    // function. Memory errors, deleted watchpoints and ended processes have helpers that call
    // SignalMessageBox themselves.
    const auto show = [&](const QString &text, LogStop::StopReason reason) {
        SignalMessageBox::signal(parent, ranks, thread, text, reason, false);
    };
    const QVector<int> &breakpoints = status->getBreakpointsVector();
    const int state = status->getState();
    const bool offline = OfflineSupport::isOffline();

    switch (state) {
    case StatusResponse::BreakpointHit:
        // A breakpoint stop that names no breakpoint is not reported here; it leaves the switch
        // and is tried as a deleted watchpoint or an ended job.
        if (breakpoints.isEmpty())
            break;
        // Only the first id decides: for a hit on 7 and 9 just 7 is looked up. If the model knows
        // it, the stop is logged as the user's breakpoint; otherwise the box gives only the
        // location, with the reason Other.
        if (mBreakpointModel && mBreakpointModel->getBreakpoint(breakpoints.first()))
            show(texts.friendly(), LogStop::UserDefinedBreakpoint);
        else
            show(stop->toLocationString(StopResponse::UsePlaceholder), LogStop::Other);
        return;
    case StatusResponse::Signalled: {
        const QString &signal = status->getSignal();
        // Handled before any warning text is built, because SIGINT is not in the harmless list and
        // isFatalSignal would call it fatal. The snapshot flag changes only the logbook reason,
        // not the words.
        if (isInterrupt(signal)) {
            show(QStringLiteral("%1 paused").arg(StopResponse::WhatPlaceholder),
                 offlineSupport().snapshotInProgress ? LogStop::Snapshot : LogStop::Other);
            return;
        }
        // The text grows by the steps below. With a user present, SIGSEGV gives the friendly text,
        // the termination warning and the stack hint; SIGABRT has the Input/Output hint in front
        // of the warning; SIGCHLD gets only the stack hint.
        QString text = texts.friendly();
        bool fatal = false;
        if (signal.contains(QLatin1String("SIGABRT"))) {
            text += QStringLiteral("\nCheck the Input/Output view for error messages.");
            fatal = true;
        }
        if (isFatalSignal(signal)) {
            fatal = true;
            // The advice on continuing and on the stack controls is meant for someone at the
            // window, so an offline run leaves both out. The fatal mark is set in either case.
            if (!offline)
                text += QLatin1Char('\n') + tr("Your program will probably be terminated if you continue.");
        }
        if (!offline)
            text += QLatin1Char('\n')
                    + tr("You can use the stack controls to see what the process was doing at "
                         "the time.");
        // Set before the message is signalled. A harmless signal such as SIGCHLD does not clear
        // the flag but leaves it as it was.
        if (fatal || signal.contains(QLatin1String("SIGSEGV")))
            offlineSupport().killOnProgress = true;
        show(text, LogStop::Signal);
        return;
    }
    case StatusResponse::WatchpointHit: {
        if (breakpoints.isEmpty())
            break;
        const Breakpoint *watchpoint =
                mBreakpointModel ? mBreakpointModel->getBreakpoint(breakpoints.first()) : nullptr;
        // A watchpoint the model does not know gives no box. The stop still ends here and does not
        // go on to the shared tail.
        if (watchpoint)
            show(texts.friendly(watchpoint->getCondition()), LogStop::Watchpoint);
        return;
    }
    case StatusResponse::Forked:
        // With the flag set the stopped ranks are played on at once, and neither a box nor a Fork
        // entry is made here.
        if (suiteEnvFlag("CONTINUE_ON_FORK"))
            VProcess::play(ranks, true);
        else
            show(texts.friendly(), LogStop::Fork);
        return;
    case StatusResponse::Executed: {
        const QString &target = status->getNewTarget();
        // Done before the choice between playing on and showing a box, so the groups and the
        // recorded targets follow the exec even when the user is told nothing.
        regroupAfterExec(ranks, target);
        if (suiteEnvFlag("CONTINUE_ON_FORK"))
            VProcess::play(ranks, true);
        else
            show(texts.friendly(target), LogStop::Exec);
        return;
    }
    case StatusResponse::MemoryError:
        reportMemoryError(*stop, texts, ranks, thread);
        return;
    // Logged with the reason Signal although no signal is involved, and marked killOnProgress as a
    // fatal signal is.
    case StatusResponse::UnhandledPythonException: {
        QString text = texts.friendly();
        if (!offline)
            text += QStringLiteral("\n\n") + tr("Your program will be terminated if you continue.");
        offlineSupport().killOnProgress = true;
        show(text, LogStop::Signal);
        return;
    }
    case StatusResponse::Finished:
    case StatusResponse::Exited:
    case StatusResponse::InternalDebuggerError:
        processesEnded(state, texts, ranks, thread);
        return;
    default:
        // The table gives only the reason; the words come from the friendly text. A state without
        // a row goes on to the shared tail.
        if (const PlainStop *plain = plainStop(state)) {
            show(texts.friendly(), plain->reason);
            return;
        }
        break;
    }

    // Stops without a text of their own: a breakpoint or watchpoint stop
    // that names none, a requested stop, and states this window does not
    // know.
    if (reportDeletedWatchpoints(*stop, ranks, thread))
        return;
    // Tested after the deleted watchpoints, so a requested stop that also dropped watchpoints is
    // reported as the latter and gets no second box.
    if (state == StatusResponse::RequestedStop) {
        show(texts.friendly(), LogStop::Other);
        return;
    }
    // For the states that arrive here this matters only if the job is over. The closing box in
    // processesEnded is limited to Finished and Exited, so a breakpoint stop without ids passes
    // through silently while processes still run.
    processesEnded(state, texts, ranks, thread);
}

// Asks for the report at most once per session, and only without a user and with memory debugging
// on. Two kinds of stop qualify: one that is likely to end the program, and a hit on an exit
// breakpoint.
void KIVMainGUI::requestLeakReportBeforeTheEnd(const StopResponse &stop)
{
    const StatusResponse *status = stop.getStatusResponse();
    VSystem2 *session = VSystem2::getVSystem2();
    if (!status || isInteractive() || !memoryDebuggingInEffect() || !session
        || session->hasRequestedMemoryLeaksThisSession())
        return;
    const int state = status->getState();
    const QString &signal = status->getSignal();
    // An interrupt is a pause or a snapshot, as the texts treat it: the
    // session's one report waits for the job's end.
    const bool fatal = state == StatusResponse::MemoryError
            || (state == StatusResponse::Signalled && !isInterrupt(signal)
                && (signal.contains(QLatin1String("SIGSEGV"))
                    || signal.contains(QLatin1String("SIGBUS"))
                    || signal.contains(QLatin1String("SIGABRT")) || isFatalSignal(signal)));
    if (!fatal) {
        // A local copy, so taking out the -1 entries leaves the monitor's own list alone. With
        // exits {-1, 12} and a hit on {12}, {12} remains and matches; a hit on {5} matches nothing
        // and the report is left for a later stop.
        QList<int> exits = mExitMonitor ? mExitMonitor->exitBreakpoints() : QList<int>();
        // -1 stands for an exit breakpoint that is not placed.
        exits.removeAll(-1);
        const QVector<int> &hit = status->getBreakpointsVector();
        const bool atExit = std::any_of(hit.cbegin(), hit.cend(),
                                        [&exits](int id) { return exits.contains(id); });
        if (!atExit)
            return;
        // The job waits at its exit until the report is logged.
        offlineSupport().playOnProgress = false;
    }
    // Queued, so the request runs from the event loop and not in the middle of handling this stop.
    QMetaObject::invokeMethod(this, &KIVMainGUI::requestCurrentMemoryLeakage,
                              Qt::QueuedConnection);
    // Marked now and not when the queued call runs; otherwise a second fatal stop arriving in
    // between would queue a second report.
    session->setHasRequestedMemoryLeaksThisSession();
}

// Builds its own LogStop instead of using the plain overload, because the memory error reason has
// to travel with the entry.
void KIVMainGUI::reportMemoryError(const StopResponse &stop, const StopTexts &texts,
                                   const CompactSet<int> &ranks,
                                   TypesafeIndex<ThreadUniqueIdTag> thread)
{
    QString text = texts.friendly();
    // A stop without a signal response gives an empty reason, which is treated below as an unknown
    // error.
    const QString reason = stop.getSignalResponse() ? stop.getSignalResponse()->getReason()
                                                    : QString();
    // These names decide the last argument of the box. "buffer overflow" gives known as true;
    // another non-empty reason gives false but no support paragraph; an empty reason gives false
    // and the paragraph.
    const bool known = reason == QLatin1String("free reuse")
            || reason == QLatin1String("buffer overflow")
            || reason == QLatin1String("buffer underrun");
    if (!known && reason.isEmpty())
        text += tr("\n\nAn unknown memory error was detected in your program. Please contact "
                   "support via %1 to help identify it.")
                        .arg(QLatin1String(Branding::SupportFormURL));
    LogStop logged(StringUtils::unescapeSpecialCharacters(text), ranks);
    logged.setStopReason(LogStop::MemoryError);
    logged.setMemoryErrorReason(reason);
    SignalMessageBox::signal(&mainWindow(), logged, thread, known);
}

// True means the stop had deleted watchpoints, not that a box was shown. The caller then stops
// looking for another explanation of the stop.
bool KIVMainGUI::reportDeletedWatchpoints(const StopResponse &stop, const CompactSet<int> &ranks,
                                          TypesafeIndex<ThreadUniqueIdTag> thread)
{
    const QList<int> &deleted = stop.getDeletedWatches();
    if (deleted.isEmpty())
        return false;
    QStringList lines;
    bool onTheHeap = false;
    for (int id : deleted) {
        const Breakpoint *watchpoint = mBreakpointModel ? mBreakpointModel->getBreakpoint(id)
                                                        : nullptr;
        // Ids the model no longer holds are skipped, since neither their expression nor their
        // scope can be shown.
        if (!watchpoint)
            continue;
        const QString expression = watchpoint->getCondition();
        // The two-argument form of arg() fills both places in one pass. Chained calls would also
        // replace a %2 that happens to be part of the expression.
        lines << tr("%1 (%2)").arg(expression, watchpoint->getScope());
        // A guess from the text alone: "p->count" contains "->" and earns the hint, "total" does
        // not. The flag is never reset, so one such expression is enough for the whole message.
        for (const char *token : {"*", ".", "->", "%"})
            onTheHeap = onTheHeap || expression.contains(QLatin1String(token));
    }
    // None of the ids could be named, so there is nothing to list, yet the stop counts as dealt
    // with.
    if (lines.isEmpty())
        return true;
    QString text = tr("The following watchpoints have gone out of scope:\n%1\nThey have been "
                      "deleted because they are no longer applicable.")
                           .arg(lines.join(QLatin1Char('\n')));
    if (onTheHeap)
        text += QStringLiteral("\n\n")
                + tr("You can prevent expressions that reference heap memory from going out of "
                     "scope by pinning them to their address using the \"Pin to this address\" "
                     "menu item.");
    SignalMessageBox::signal(&mainWindow(), ranks, thread, text, LogStop::Watchpoint, false);
    return true;
}

// Reached for ended processes and for stops nothing else explained. A finished job leads to a
// question for the user or, without one, to the end of the session; otherwise at most a box about
// the exit is shown.
void KIVMainGUI::processesEnded(int state, const StopTexts &texts, const CompactSet<int> &ranks,
                                TypesafeIndex<ThreadUniqueIdTag> thread)
{
    // Needs both: all processes finished, and at least one of them without errors. A job in which
    // each process failed does not count as over here.
    const bool jobOver = VProcess::allFinished() && VProcess::anyFinishedNoErrors();
    const bool interactive = isInteractive();
    // While the window is blocked no question is queued, and the stop goes on to the exit box at
    // the end of the function.
    if (jobOver && interactive && !GuiUtil::isWindowBlocked()) {
        const VSystem2 *session = VSystem2::getVSystem2();
        const bool notLaunchedHere =
                session && (session->isAttach() || session->isManualLaunch());
        const KIVConfig *config = KIVConfig::getInstance();
        const bool runOnce = config && config->isRunOnce();
        const QString title = tr("All processes finished.");
        // A restart is offered only for a session this window launched itself and not in run-once
        // mode, with Yes as the default. The other questions lead to killSession and default to
        // No; run-once decides their wording even when the session was attached.
        if (!notLaunchedHere && !runOnce) {
            QQueuedMessageBox::question(&mainWindow(), title,
                                        tr("Every process in your program has terminated - would "
                                           "you like to restart this session from the beginning?"),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, this,
                                        SLOT(autoRestart()));
        } else {
            const QString text = runOnce
                    ? tr("Every process in your program has terminated - would you like to "
                         "exit?")
                    : tr("Every process in your program has terminated - would you like to "
                         "return to the Welcome screen?");
            QQueuedMessageBox::question(&mainWindow(), title, text,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this,
                                        SLOT(killSession()));
        }
        return;
    }
    if (jobOver && !interactive) {
        // Put off instead of called directly, so the session is not torn down while its own stop
        // is still being handled.
        OfflineSupport::executeLater(this, [this] { killSession(); }, 500);
        return;
    }
    // Other states, such as InternalDebuggerError, get no box from here, nor does an exit while
    // the focus is on a group.
    if ((state == StatusResponse::Finished || state == StatusResponse::Exited)
        && Morphable::getFocusMode() != FocusGroup)
        SignalMessageBox::signal(&mainWindow(), ranks, thread, texts.friendly(), LogStop::Exit,
                                 false);
}

// Looks a path up once and keeps the result, as regroupAfterExec asks for each rank and many share
// a target. /opt/a/solver and /opt/b/solver both give "solver" and so share one group row.
QString KIVMainGUI::targetFileName(const QString &target)
{
    auto found = mTargetFileNames.constFind(target);
    if (found == mTargetFileNames.constEnd())
        found = mTargetFileNames.insert(target, QFileInfo(target).fileName());
    return found.value();
}

// Takes the ranks out of the rows of their old programs, tells their back ends the new target and
// puts them in the new program's row. Without a viewer the targets are still recorded, so later
// execs are judged correctly.
void KIVMainGUI::regroupAfterExec(const CompactSet<int> &ranks, const QString &newTarget)
{
    KIVProcessGroupWidget *viewer = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;

    // The ranks by the file name of the program each ran until now, in
    // ascending order; the back ends run the new one from now on.
    QHash<QString, CompactSet<int>> leaving;
    QString runName;
    int runStart = 0;
    int runEnd = 0;
    // A run is half open, from runStart up to but not including runEnd. It starts as 0 to 0, so
    // the first call stores nothing.
    const auto endRun = [&] {
        if (runEnd > runStart)
            leaving[runName].insertRange(Range<int>(runStart, runEnd));
    };
    for (const Range<int> &range : ranks) {
        for (int rank = range.first; rank < range.end; ++rank) {
            VProcess *process = VProcess::getVProcessByRank(rank);
            // A rank without a process leaves a gap and thereby ends the run: with 0 and 2 present
            // but not 1, rank 2 differs from the runEnd of 1, so [0,1) is stored and a new run
            // starts at 2.
            if (!process)
                continue;
            // Read before setTarget below hands the master the new program; the row to leave is
            // found by the old name.
            const QString name = targetFileName(process->getTarget());
            if (rank != runEnd || name != runName) {
                endRun();
                runName = name;
                runStart = rank;
            }
            runEnd = rank + 1;
            if (VMaster *master = process->getVMaster())
                master->setTarget(newTarget);
        }
    }
    // The loop stores a run only when the next one begins, so the last one is still open here and
    // would be lost without this call.
    endRun();

    if (viewer) {
        // Rank by rank, a row that is down to one item goes as a whole; a
        // later rank of its program then finds no row.
        for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
            PListRow *row = viewer->getRow(it.key());
            if (!row)
                continue;
            // The row is not touched during the count: items holds its state at the start and left
            // is lowered by hand, so that all removals go to the viewer in one call.
            const CompactSet<int> items = row->getItems();
            qint64 left = row->getNumItems();
            CompactSet<int> removed;
            bool rowGoes = false;
            for (const Range<int> &range : it.value()) {
                for (int rank = range.first; rank < range.end && !rowGoes; ++rank) {
                    // For a row of ranks 0 to 2 that all leave, 0 and 1 lower left to 1 and rank 2
                    // then takes the whole row. If only 0 and 1 leave a row of four, left ends at
                    // 2 and just those two are removed.
                    if (left == 1) {
                        rowGoes = true;
                    } else if (items.contains(CompactSet<int>(rank))) {
                        removed.insertRange(Range<int>(rank, rank + 1));
                        --left;
                    }
                }
                if (rowGoes)
                    break;
            }
            if (rowGoes)
                viewer->removeRow(row);
            else if (!removed.isEmpty())
                viewer->updateItemsRemove(row, removed);
        }
    }

    bool showGroups = mSessionTargets.size() > 1;
    // The first exec away from a session's only program. With target a on ranks 0 to 3 and rank 3
    // now running b, ranks 0 to 2 get a group for a here, and b gets its group with rank 3 below.
    if (mSessionTargets.size() == 1 && !mSessionTargets.contains(newTarget)) {
        showGroups = true;
        const QString previous = *mSessionTargets.cbegin();
        const CompactSet<int> others = VProcess::getAllRanks().subtracted(ranks);
        if (viewer)
            viewer->addGroup(targetFileName(previous), others, false);
    }
    // Must follow the tests above: with the new target already in the set, the move from one
    // program to two could not be recognised.
    mSessionTargets.insert(newTarget);
    if (!showGroups || !viewer)
        return;
    const QString name = targetFileName(newTarget);
    // Ranks that reach the same program in a later stop join its row instead of opening a second
    // group of the same name.
    if (viewer->getRow(name))
        viewer->addProcesses(name, ranks);
    else
        viewer->addGroup(name, ranks, false);
}

// Reads the text of the topmost signal box, so the answer follows what is on display and is not
// stored here.
QString KIVMainGUI::currentStopReason() const
{
    return SignalMessageBox::topText();
}
