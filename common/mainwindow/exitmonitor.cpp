/*
 * Manages breakpoints on functions that end, abort or throw, one monitor per function name, and
 * reports hits as a message with the ranks concerned. New processes and changes of the "stops"
 * setting both lead to the virtual addBreakpoints, which works through the function names with
 * addRemoveBreakpoint. Monitors have to exist before such a pass, since a name without a live one
 * is skipped. A hit travels from breakpointHit through queueMessage to the processForked signal.
 */
#include "common/mainwindow/exitmonitor.h"

#include "common/config/kivconfig.h"
#include "common/editor/breakpointresource.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/session/vprocess.h"

#include <QCoreApplication>

namespace {

const QString stopsKey = QStringLiteral("stops");

} // namespace

NamedBreakpointMonitor::NamedBreakpointMonitor(QObject *parent, const QString &functionName)
    : BreakpointMonitor(parent)
    , mFunctionName(functionName)
{
    bool byAddress = true;
    mBreakpoint = std::make_unique<SimpleBreakpoint>(
        QString(), 0, BreakpointResource::getFunctionBreakpoint(functionName, byAddress), LanguageC,
        QString(), false);
}

NamedBreakpointMonitor::~NamedBreakpointMonitor() = default;

ExitMonitor::ExitMonitor(QObject *parent)
    : QObject(parent)
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(stopsKey, this, SLOT(configChanged(QString)));
}

ExitMonitor::~ExitMonitor() = default;

const QStringList &ExitMonitor::functionNames()
{
    // exit, abort, throw and catch groups, in that order.
    static const QStringList names {
        QStringLiteral("exit"),          QStringLiteral("_exit"),
        QStringLiteral("abort"),         QStringLiteral("MPIR_Errors_are_fatal"),
        QStringLiteral("MPID_Abort"),    QStringLiteral("MPI_Abort"),
        QStringLiteral("ompi_mpi_abort"), QStringLiteral("__cxa_throw"),
        QStringLiteral("__cxa_rethrow"), QStringLiteral("__pgCC_throw"),
        QStringLiteral("__pgCC_rethrow"), QStringLiteral("__DoThrowV6"),
        QStringLiteral("__cxa_begin_catch"), QStringLiteral("__exception_caught")};
    return names;
}

const QStringList &ExitMonitor::monitoredFunctionNames()
{
    // "__DoThrowV6" is a name of a runtime we do not place breakpoints in.
    static const QStringList names = [] {
        // Leaves 13 of the 14 names. The passes still go through the full list, but the removed
        // name has no monitor and so has no effect there.
        QStringList all = functionNames();
        all.removeAll(QStringLiteral("__DoThrowV6"));
        return all;
    }();
    return names;
}

void ExitMonitor::createBreakpointMonitors()
{
    for (const QString &name : monitoredFunctionNames())
        createBreakpointMonitor(name);
}

void ExitMonitor::createBreakpointMonitor(const QString &name)
{
    // An entry without a live monitor (a pass that ran before the monitors
    // were made) must not keep the function unwatched.
    if (mMonitors.value(name))
        return;
    // Replaces a dead entry of the same name, if there is one. The monitor is a child of this
    // object, and the map only observes it.
    mMonitors.insert(name, new NamedBreakpointMonitor(this, name));
}

NamedBreakpointMonitor *ExitMonitor::monitor(const QString &name) const
{
    return mMonitors.value(name);
}

// Adds or removes one function's breakpoint, sending a request only to ranks where it changes
// something. When adding for ranks 0-7 with 0-3 already placed and 4 failed, only 5-7 are asked.
// When removing for ranks 2-5 with 0-3 placed, the delete goes to 2-3, while the monitor drops all
// of 2-5.
void ExitMonitor::addRemoveBreakpoint(const CompactSet<int> &ranks, const QString &name, bool add)
{
    NamedBreakpointMonitor *live = mMonitors.value(name);
    if (!live)
        return;
    if (add) {
        // A rank that refused once is not asked again until a remove pass.
        const CompactSet<int> target =
                ranks.subtracted(live->getSuccessSet()).subtracted(live->getFailureSet());
        if (!target.isEmpty())
            VProcess::addBreakpoint(target, live->breakpoint(), live->createAction());
        return;
    }
    // The target and the id are read before removeRanks, so that forgetting the ranks cannot alter
    // what is deleted below.
    const CompactSet<int> target = ranks.intersected(live->getSuccessSet());
    const int id = live->getBreakpointId();
    if (!ranks.isEmpty())
        live->removeRanks(ranks);
    if (!target.isEmpty())
        VProcess::deleteBreakpoint(target, id);
}

// The base pass only removes. An override that places breakpoints records its ranks through
// setHandledRanks, as mRanks is private.
void ExitMonitor::addBreakpoints(const CompactSet<int> &ranks)
{
    for (const QString &name : functionNames())
        addRemoveBreakpoint(ranks, name, false);
    VProcess::setStopOnFork(ranks, false);
    VProcess::setStopOnExec(ranks, false);
    mRanks = ranks;
}

void ExitMonitor::numProcsChanged(int, int)
{
    // Finished ranks are left out, as are those already handled: with 0-7 running and 0-3 handled,
    // the pass gets 4-7.
    const CompactSet<int> live = VProcess::getAllRanks().subtracted(VProcess::getFinishedSet());
    // Must come before addBreakpoints, which passes over functions without a monitor. Repeated
    // calls are harmless, as live monitors are kept.
    createBreakpointMonitors();
    addBreakpoints(live.subtracted(mRanks));
}

void ExitMonitor::configChanged(const QString &key)
{
    if (key != stopsKey)
        return;
    // Unlike numProcsChanged, this includes ranks already handled, since a changed setting applies
    // to them too.
    addBreakpoints(VProcess::getAllRanks().subtracted(VProcess::getFinishedSet()));
}

void ExitMonitor::breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *monitor)
{
    // Hits of other kinds of monitor are ignored, as they carry no function name.
    if (auto *named = dynamic_cast<NamedBreakpointMonitor *>(monitor))
        queueMessage(named->functionName(), ranks);
}

void ExitMonitor::queueMessage(const QString &functionName, const CompactSet<int> &ranks)
{
    QString message = QCoreApplication::translate("ExitMonitor", "Program stopped at %1.")
                              .arg(functionName);
    // Only "abort" itself gets the second line; "MPI_Abort", for example, gives just "Program
    // stopped at MPI_Abort."
    if (functionName == QLatin1String("abort"))
        message += QLatin1Char('\n')
                + QCoreApplication::translate("ExitMonitor",
                                              "Check the Input/Output view for error messages.");
    emit processForked(ranks, message);
}

QList<int> ExitMonitor::exitBreakpoints() const
{
    // The list has two entries in a fixed order, "exit" then "_exit", so a caller can tell them
    // apart by position.
    QList<int> ids;
    for (const QString &name : {QStringLiteral("exit"), QStringLiteral("_exit")}) {
        const NamedBreakpointMonitor *live = mMonitors.value(name);
        ids.append(live ? live->getBreakpointId() : -1);
    }
    return ids;
}

void ExitMonitor::mapRanks(const QMap<int, int> &oldToNew)
{
    // The handled ranks and the monitors' own sets must be renumbered together, because the passes
    // subtract and intersect them with current rank numbers.
    mRanks.mapRanks(oldToNew);
    for (const QPointer<NamedBreakpointMonitor> &live : qAsConst(mMonitors)) {
        if (live)
            live->mapRanks(oldToNew);
    }
}
