/*
 * Keeps one breakpoint, watchpoint or tracepoint, works out which group, process or thread it
 * applies to, and sends it to the back ends through BreakpointSession. The scope is a group, or a
 * process with an optional thread, and addedTo records the ranks it has been sent to. Setters
 * store the new value, pass it on to ranks in addedTo where there are any, and emit a signal that
 * the constructor relays as changed. Answers come in through the methods near the end, which
 * correct addedTo, the count of outstanding answers and the accepted condition. The session is
 * looked up anew in each method that needs it and may be null.
 */
#include "breakpoint.h"

#include "breakpointmodel.h"
#include "breakpointsession.h"

#include "common/config/nomenclature.h"
#include "common/streams/kivtimer.h"
#include "debugger/logbook/logmessage.h"
#include "platform/kiv-util/pathstring.h"

#include <QRegularExpression>
#include <QtDebug>

// Relays each specific signal to changed, so a listener that only wants to redraw needs one
// connection. The scope starts as the current focus; factories that take a scope text replace it
// afterwards.
Breakpoint::Breakpoint(const QString &file, int line, const QString &function,
                       const QString &condition, SimpleBreakpoint::Type type)
    : SimpleBreakpoint(file, line, function, condition, type)
{
    connect(this, &Breakpoint::conditionChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::scopeChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::locationChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::toggled, this, &Breakpoint::changed);
    connect(this, &Breakpoint::variablesChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::hitcountLimitChanged, this, &Breakpoint::changed);
    setGroupProcessAndThreadFromCurrent();
}

Breakpoint::~Breakpoint()
{
    // Emitted from this destructor's body, while the fields still exist, so a directly connected
    // slot can read them. A queued slot would run after the object is gone.
    emit destroying();
}

// ---- Factories ----

Breakpoint *Breakpoint::createBreakpoint(const QString &file, int line, const QString &function,
                                         LanguageTag language, bool pending, bool enabled)
{
    auto *breakpoint = new Breakpoint(file, line, function, QString(), BREAKPOINT);
    breakpoint->setLanguage(language);
    breakpoint->setPending(pending);
    // The field is written directly, here and in the other factories, because setEnabled could
    // send the breakpoint out and emit toggled before the caller has finished with it.
    breakpoint->enabled = enabled;
    return breakpoint;
}

Breakpoint *Breakpoint::createBreakpoint(const QString &file, int line, const QString &function,
                                         const QString &condition, const QString &scope,
                                         LanguageTag language, bool pending, bool enabled)
{
    auto *breakpoint = new Breakpoint(file, line, function, condition, BREAKPOINT);
    breakpoint->setGroupProcessAndThread(scope);
    breakpoint->setLanguage(language);
    breakpoint->setPending(pending);
    breakpoint->enabled = enabled;
    return breakpoint;
}

Breakpoint *Breakpoint::createWatchpoint(SimpleBreakpoint::WatchpointType watchpointType,
                                         const QString &expression, const QString &scope,
                                         const QString &frameFunction, LanguageTag language,
                                         bool enabled)
{
    // A watchpoint has no place in the source: file and line stay empty and 0, and the watched
    // expression is stored as the condition. That is why other methods read getCondition to name
    // it.
    auto *watchpoint = new Breakpoint(QString(), 0, frameFunction, expression, WATCHPOINT);
    watchpoint->setGroupProcessAndThread(scope);
    watchpoint->setWatchpointType(watchpointType);
    watchpoint->setLanguage(language);
    watchpoint->enabled = enabled;
    return watchpoint;
}

Breakpoint *Breakpoint::createTracepoint(const QString &file, int line, const QString &function,
                                         const QStringList &variables, bool enabled)
{
    auto *tracepoint = new Breakpoint(file, line, function, QString(), TRACEPOINT);
    tracepoint->storeVariables(variables);
    tracepoint->enabled = enabled;
    return tracepoint;
}

Breakpoint *Breakpoint::createTracepoint(const QString &file, int line, const QString &function,
                                         const QStringList &variables, const QString &scope,
                                         const QString &condition, LanguageTag language,
                                         bool enabled)
{
    auto *tracepoint = new Breakpoint(file, line, function, condition, TRACEPOINT);
    tracepoint->setGroupProcessAndThread(scope);
    tracepoint->storeVariables(variables);
    tracepoint->setLanguage(language);
    tracepoint->enabled = enabled;
    return tracepoint;
}

// ---- Scope ----

void Breakpoint::clearScope()
{
    // At most one of group and process is set at a time, and a thread id of -1 means all threads
    // of the process. Clearing the three together keeps a stale half of an old scope from
    // surviving.
    group = nullptr;
    process = nullptr;
    threadDisplayId = -1;
}

// Turns a scope text into pointers and returns whether that worked, which is also kept in valid.
// On failure the scope stays empty, so add finds nothing to send to.
bool Breakpoint::setGroupProcessAndThread(const QString &scope)
{
    clearScope();
    const BreakpointSession *session = BreakpointSession::get();
    if (!session) {
        valid = false;
        return false;
    }
    // Group names are tried first, so a group that happens to be called "Process 1" is taken as
    // the group.
    group = session->getGroup(scope);
    if (group) {
        valid = true;
        return true;
    }
    // The texts the main window and the add dialog write: "Process %1" and
    // "Thread %1.%2".
    static const QRegularExpression processPattern(tr("[Pp]rocess (\\d+)"));
    // For "Thread 2.5" the captures are 2, the rank, and 5, the display id of the thread. The
    // patterns are static, so their translation is fixed by the first call that gets here.
    static const QRegularExpression threadPattern(tr("[Tt]hread (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch processMatch = processPattern.match(scope);
    if (processMatch.hasMatch()) {
        bool ok = false;
        const int rank = processMatch.captured(1).toInt(&ok);
        // A number too large for int makes toInt report failure, and the scope is then invalid
        // just as for an unknown rank.
        process = ok ? session->getVProcessByRank(rank) : nullptr;
        valid = process != nullptr;
        return valid;
    }
    const QRegularExpressionMatch threadMatch = threadPattern.match(scope);
    if (threadMatch.hasMatch()) {
        bool rankOk = false;
        bool threadOk = false;
        const int rank = threadMatch.captured(1).toInt(&rankOk);
        const int thread = threadMatch.captured(2).toInt(&threadOk);
        VProcess *found = rankOk && threadOk ? session->getVProcessByRank(rank) : nullptr;
        if (found) {
            process = found;
            threadDisplayId = thread;
        }
        valid = found != nullptr;
        return valid;
    }
    valid = false;
    return false;
}

bool Breakpoint::setGroupProcessAndThreadFromCurrent()
{
    clearScope();
    // Set before the early returns below, so that leaving through one of them marks the scope as
    // invalid; only the end of the method sets it to true.
    valid = false;
    const BreakpointSession *session = BreakpointSession::get();
    VProcessGroup *currentGroup = session ? session->getCurrentGroup() : nullptr;
    if (!currentGroup)
        return false;
    VProcess *current = session->getCurrentProcess();
    const FocusMode mode = session->getFocusMode();
    switch (mode) {
    case FocusThread:
        if (!current)
            return false;
        process = current;
        threadDisplayId = session->getCurrentThreadDisplayId(current);
        break;
    case FocusProcess:
        if (!current)
            return false;
        process = current;
        break;
    case FocusGroup:
        group = currentGroup;
        break;
    default:
        // qFatal ends the program, so an unknown mode does not fall out of the switch and get
        // marked as valid.
        qFatal("Invalid focus mode %d", int(mode));
    }
    valid = true;
    return true;
}

// The group wins over the process. For a thread breakpoint the result is the rank of its whole
// process, since ranks cannot express a thread.
CompactSet<int> Breakpoint::getAppliesToRanks() const
{
    const BreakpointSession *session = BreakpointSession::get();
    if (!session)
        return {};
    if (group)
        return session->getMemberRanks(group);
    if (process)
        return CompactSet<int>(session->getRank(process));
    return {};
}

bool Breakpoint::isRelevantToProcess(const VProcess *candidate) const
{
    // Needed before the comparison below: a group breakpoint has a null process, which would equal
    // a null candidate.
    if (!candidate)
        return false;
    if (process == candidate)
        return true;
    const BreakpointSession *session = BreakpointSession::get();
    return group && session && session->containsProcess(group, candidate);
}

namespace {

// The singular lower-case words of the current paradigm.
QString processWord()
{
    return Nomenclature::process(false, false, false, true);
}

QString threadWord()
{
    return Nomenclature::thread(false, false, false, true);
}

} // namespace

// For rank 2 and thread 5 the short form is "thread 2.5", which the patterns in
// setGroupProcessAndThread can read back. The long form uses the word of the current paradigm,
// which those patterns need not match, so it is for display.
QString Breakpoint::getAppliesToText(bool longForm) const
{
    const BreakpointSession *session = BreakpointSession::get();
    if (!session)
        return QString();
    if (group)
        return session->getGroupName(group);
    if (!process)
        return QString();
    const QString rank = QString::number(session->getRank(process));
    if (threadDisplayId == -1)
        return longForm ? tr("%1 %2").arg(processWord(), rank) : tr("process %1").arg(rank);
    const QString thread = QString::number(threadDisplayId);
    return longForm ? tr("%1 %2.%3").arg(threadWord(), rank, thread)
                    : tr("thread %1.%2").arg(rank, thread);
}

QString Breakpoint::getProcessesText() const
{
    const BreakpointSession *session = BreakpointSession::get();
    if (!session)
        return QString();
    if (group)
        return session->getGroupName(group);
    if (!process)
        return QString();
    return tr("%1 %2").arg(processWord(), QString::number(session->getRank(process)));
}

// Complements getProcessesText: a breakpoint on rank 2, thread 5 gives the rank there and the
// thread here, while a group or whole process gives "all".
QString Breakpoint::getThreadsText() const
{
    if (!BreakpointSession::get() || (!group && !process))
        return QString();
    if (!isThreadBreakpoint())
        return tr("all");
    return tr("%1 %2").arg(threadWord(), QString::number(threadDisplayId));
}

// Tells whether the breakpoint concerns what the user is focused on. A current process is required
// even in group focus; without one the answer is false.
bool Breakpoint::isCurrent() const
{
    const BreakpointSession *session = BreakpointSession::get();
    const VProcessGroup *currentGroup = session ? session->getCurrentGroup() : nullptr;
    const VProcess *current = currentGroup ? session->getCurrentProcess() : nullptr;
    if (!current)
        return false;
    switch (session->getFocusMode()) {
    case FocusGroup:
        // One shared rank is enough: a breakpoint on ranks 0 to 3 is current for a group holding 3
        // and 4.
        if (group)
            return session->getMemberRanks(group).intersects(session->getMemberRanks(currentGroup));
        return process && session->containsProcess(currentGroup, process);
    case FocusProcess:
        if (group)
            return session->containsProcess(group, current);
        // The thread is ignored, so a breakpoint on a single thread counts as current whenever its
        // process has the focus.
        return process == current;
    case FocusThread:
        if (group)
            return session->containsProcess(group, current);
        if (process != current)
            return false;
        // A breakpoint on the whole process matches whichever thread is current; otherwise the
        // display ids must be equal.
        return threadDisplayId == -1
            || threadDisplayId == session->getCurrentThreadDisplayId(current);
    }
    return false;
}

void Breakpoint::expandToGroupBreakpoint(VProcessGroup *newGroup)
{
    group = newGroup;
    process = nullptr;
    threadDisplayId = -1;
    // Only a breakpoint that is already set somewhere is sent on. addedTo is kept, so add reaches
    // just the new ranks: going from rank 2 to a group of 0 to 3 sends to 0, 1 and 3, less any
    // that have finished.
    if (!addedTo.isEmpty())
        add(true);
    emit scopeChanged();
}

void Breakpoint::expandToProcessBreakpoint(VProcess *newProcess)
{
    group = nullptr;
    process = newProcess;
    threadDisplayId = -1;
    if (!addedTo.isEmpty())
        add(true);
    emit scopeChanged();
}

void Breakpoint::removeProcesses(const CompactSet<int> &ranks)
{
    // Only the record changes and nothing is sent to the back ends. Ranks dropped here count as
    // not set, so a later add may send to them again.
    addedTo = addedTo.subtracted(ranks);
    emit scopeChanged();
}

// ---- Setting and removing ----

namespace {

QString joinedVariables(const QStringList &variables)
{
    return variables.join(QLatin1String(", "));
}

} // namespace

// Sends the breakpoint to the ranks in its scope that do not have it yet, so calling it twice does
// not set it twice. The log flag is false when a caller has already logged the change as an edit.
void Breakpoint::add(bool log)
{
    // A disabled breakpoint is neither logged nor sent. setEnabled calls this again once the flag
    // is true.
    if (!enabled)
        return;
    const SimpleBreakpoint::Type kind = getType();
    KIVTimer::masterTimer.eventStart(kind == WATCHPOINT ? "watchpoint_add" : "breakpoint_add");
    KIVTimer::masterTimer.eventStart("breakpoint_send");
    if (log) {
        switch (kind) {
        case WATCHPOINT:
            LogMessage::create(LogMessage::AddWatchpoint,
                               tr("Add watchpoint for %1").arg(getCondition()), getAppliesToRanks())
                .log();
            break;
        case TRACEPOINT:
            LogAddTracepoint(getFunction(), getFile(), getLine(), getId(),
                             tr("Add tracepoint for %1 \nVars: %2")
                                 .arg(getLogbookText(), joinedVariables(getVariables())),
                             getAppliesToRanks())
                .log();
            break;
        default:
            LogMessage::create(LogMessage::AddBreakpoint,
                               tr("Add breakpoint for %1").arg(getLogbookText()),
                               getAppliesToRanks())
                .log();
            break;
        }
    }

    BreakpointSession *session = BreakpointSession::get();
    if (session && group) {
        // With members 0 to 7, ranks 0 to 3 already set and 7 finished, the target is 4 to 6. An
        // empty target sends nothing and leaves the count of outstanding answers unchanged.
        const CompactSet<int> target
            = session->getMemberRanks(group).subtracted(addedTo).subtracted(
                session->getFinishedSet());
        if (!target.isEmpty()) {
            // Raised before the request goes out, so an answer handled during the call would
            // already find the higher count to subtract from.
            waitingForResponseRefs += int(target.storedSize());
            if (kind == WATCHPOINT)
                session->addWatchpoint(target, *this);
            else if (kind == TRACEPOINT)
                session->addTracepoint(target, *this);
            else
                session->addBreakpoint(target, *this);
            // The ranks are recorded without waiting for an answer, which keeps a second add from
            // sending twice. setFailedToAdd takes out those that refuse.
            addedTo.unite(target);
        }
    } else if (session && process && !session->isFinished(process)) {
        // A process without a back-end debugger has no rank to send to.
        const int rank = session->getRank(process);
        if (rank >= 0 && !isAddedTo(rank)) {
            ++waitingForResponseRefs;
            if (kind == TRACEPOINT)
                session->addTracepoint(process, this);
            else if (kind == WATCHPOINT)
                session->addWatchpoint(CompactSet<int>(rank), *this);
            else
                session->addBreakpoint(process, this);
            addedTo.unite(CompactSet<int>(rank));
        }
    }
    // Closes the inner event only. It measures handing over the requests, not waiting for the
    // answers.
    KIVTimer::masterTimer.eventEnd("breakpoint_send");
}

void Breakpoint::remove(bool log)
{
    // Only a warning: the removal goes ahead, and the count is left for the answers still on their
    // way.
    if (waitingForResponseRefs > 0)
        qWarning("Removed a breakpoint with pending add request: %s:%d (id %d)",
                 qPrintable(getFile()), getLine(), getId());
    const SimpleBreakpoint::Type kind = getType();
    if (log) {
        if (kind == TRACEPOINT)
            LogMessage::create(LogMessage::RemoveTracepoint,
                               tr("Remove tracepoint for %1").arg(getLogbookText()),
                               getAppliesToRanks())
                .log();
        else if (kind == WATCHPOINT)
            LogMessage::create(LogMessage::RemoveWatchpoint,
                               tr("Remove watchpoint for %1").arg(getCondition()),
                               getAppliesToRanks())
                .log();
        else
            LogMessage::create(LogMessage::RemoveBreakpoint,
                               tr("Remove breakpoint for %1").arg(getLogbookText()),
                               getAppliesToRanks())
                .log();
    }

    BreakpointSession *session = BreakpointSession::get();
    if (group) {
        // Deletes from the recorded ranks and not from the group's present members, which may have
        // changed since the breakpoint was sent.
        if (session && !addedTo.isEmpty())
            session->deleteBreakpoint(addedTo, getId());
        addedTo.clear();
    } else if (process && session) {
        const int rank = session->getRank(process);
        // A rank that never received the breakpoint, or has already been dropped from addedTo,
        // gets no delete request.
        if (rank >= 0 && isAddedTo(rank)) {
            if (kind == WATCHPOINT)
                session->deleteBreakpoint(CompactSet<int>(rank), getId());
            else
                session->delBreakpoint(process, this);
            addedTo = addedTo.subtracted(CompactSet<int>(rank));
        }
    }
}

void Breakpoint::setEnabled(bool value)
{
    // Setting the same value again does nothing, so toggled always means a real change.
    if (value == enabled)
        return;
    // Must come before the call to add, which returns at once while the flag is false.
    enabled = value;
    if (enabled)
        add(true);
    else if (!addedTo.isEmpty())
        remove(true);
    emit toggled(enabled);
}

// ---- Changes ----

void Breakpoint::setCondition(const QString &newCondition)
{
    BreakpointSession *session = BreakpointSession::get();
    if (getType() == WATCHPOINT) {
        // A watchpoint's condition is its expression: it is set anew.
        LogMessage::create(
            LogMessage::EditWatchpoint,
            tr("Edit watchpoint: changed condition for %1 to %2").arg(getCondition(), newCondition),
            getAppliesToRanks())
            .log();
        storeCondition(newCondition);
        if (!addedTo.isEmpty()) {
            // Neither step is logged, since the edit above already covers them. The new expression
            // must be stored by now, as add hands this object to the session.
            remove(false);
            add(false);
        }
    } else {
        storeCondition(newCondition);
        if (session && group) {
            // Only ranks that hold the breakpoint are told. The others receive the new condition
            // along with the breakpoint when add reaches them.
            if (!addedTo.isEmpty())
                session->setCondition(addedTo, getId(), getFile(), getLine(), newCondition);
        } else if (session && process) {
            const int rank = session->getRank(process);
            if (rank >= 0 && isAddedTo(rank))
                session->setCondition(process, getId(), getFile(), getLine(), newCondition);
        }
    }
    emit conditionChanged();
}

void Breakpoint::setHitCountLimit(int startAfter, int triggerEvery, int stopAfter)
{
    // The base class stores the three numbers; the qualified name is needed, as an unqualified
    // call would come back to this method without end.
    SimpleBreakpoint::setHitCountLimit(startAfter, triggerEvery, stopAfter);
    BreakpointSession *session = BreakpointSession::get();
    if (session && !addedTo.isEmpty())
        session->setHitCountLimits(addedTo, getId(), startAfter, triggerEvery, stopAfter);
    emit hitcountLimitChanged();
}

void Breakpoint::setVariables(const QStringList &newVariables)
{
    storeVariables(newVariables);
    BreakpointSession *session = BreakpointSession::get();
    // With no ranks in addedTo the list is only stored, and it travels with the breakpoint when
    // add sends it.
    if (session && !addedTo.isEmpty())
        session->setVariables(addedTo, getId(), newVariables);
    emit variablesChanged();
    if (getType() == TRACEPOINT && !addedTo.isEmpty())
        LogEditTracepoint(getFunction(), getFile(), getLine(), getId(),
                          tr("Edit tracepoint for %1 \nVars: %2")
                              .arg(getLogbookText(), joinedVariables(newVariables)),
                          getAppliesToRanks())
            .log();
}

// ---- Where the back end set it ----

void Breakpoint::setFilenameAndActualLine(const QString &newFile, int newLine)
{
    // Several processes may report the same place. Only the first such report changes anything, so
    // the repeats emit no signal.
    if (newFile == getFile() && actualLine == newLine)
        return;
    setFile(newFile);
    // A function breakpoint learns its line; a line breakpoint keeps the
    // one asked for.
    if (getLine() <= 0)
        setLine(newLine);
    actualLine = newLine;
    emit locationChanged();
}

void Breakpoint::setActualFunction(const QString &newFunction)
{
    if (newFunction == actualFunction)
        return;
    actualFunction = newFunction;
    emit locationChanged();
}

QString Breakpoint::getDisplayFunction() const
{
    // The function the user asked for comes first; the one reported by the back end only fills the
    // gap for breakpoints given by file and line.
    return getFunction().isEmpty() ? actualFunction : getFunction();
}

// Called again while pinned, it merges the answers instead of overwriting them. After 0x10, an
// answer of 0x20 gives "<multiple addresses>", and that text differs from any later address, so it
// stays. Address and type are merged separately.
void Breakpoint::markPinned(bool pin, const QString &address, const QString &pinTypeText)
{
    if (pin) {
        QString newAddress = address;
        QString newType = pinTypeText;
        if (isPinned()) {
            const QString oldAddress = getPinAddress();
            const QString oldType = getPinType();
            if (!oldAddress.isEmpty() && oldAddress != address)
                newAddress = QStringLiteral("<multiple addresses>");
            if (!oldType.isEmpty() && oldType != pinTypeText)
                newType = QStringLiteral("<multiple types>");
        }
        setPin(true, newAddress, newType);
    } else {
        setPin(false, getPinAddress(), getPinType());
    }
    // Emitted directly, since pinning has no signal of its own among those the constructor relays.
    emit changed();
}

// For type "int *", address 0x1000 and condition "total" the result is "*(int *)0x1000 (was
// total)", so the original expression stays readable after pinning.
QString Breakpoint::getExpressionDisplayText() const
{
    if (!isPinned())
        return getCondition();
    return QLatin1String("*(") + getPinType() + QLatin1Char(')') + getPinAddress()
        + tr(" (was %1)").arg(getCondition());
}

bool Breakpoint::isAddressBp() const
{
    // An address breakpoint is stored as a function name such as "*0x4005d0". The test is
    // case-sensitive, so "*0X" does not count.
    return getFunction().startsWith(QLatin1String("*0x"), Qt::CaseSensitive);
}

// Tells whether two breakpoints ask for the same thing, leaving out state such as enabled, the
// ranks they were sent to and the actual line. Groups and processes are compared by pointer, not
// by name or rank.
bool Breakpoint::matches(const Breakpoint *other) const
{
    if (!other || other->getType() != getType())
        return false;
    switch (getType()) {
    case WATCHPOINT:
        // File, line and function are not compared for a watchpoint; the expression, scope and
        // kind of access decide.
        if (other->getCondition() != getCondition() || other->getScope() != getScope()
            || other->getWatchpointType() != getWatchpointType())
            return false;
        break;
    case TRACEPOINT:
        if (other->getVariables() != getVariables())
            return false;
        // A tracepoint needs equal variables and also the same condition and location as a plain
        // breakpoint, so it goes on into the next case.
        Q_FALLTHROUGH();
    default:
        if (other->getCondition() != getCondition()
            || !PathString::fileNamesEqual(other->getFile(), getFile())
            || other->getLine() != getLine() || other->getFunction() != getFunction())
            return false;
        break;
    }
    // The pin type is compared but not the pin address, so two breakpoints pinned at different
    // addresses can still match.
    return other->startAfter() == startAfter() && other->triggerEvery() == triggerEvery()
        && other->stopAfter() == stopAfter() && other->isPinned() == isPinned()
        && other->getPinType() == getPinType() && other->getLanguage() == getLanguage()
        && other->group == group && other->process == process
        && other->threadDisplayId == threadDisplayId;
}

void Breakpoint::dump() const
{
    SimpleBreakpoint::dump();
    auto yesNo = [](bool flag) { return flag ? "yes" : "no"; };
    const BreakpointSession *session = BreakpointSession::get();
    const QString none = QStringLiteral("<none>");
    qDebug("group: %s", qPrintable(group && session ? session->getGroupName(group) : none));
    qDebug("process: %s",
           qPrintable(process && session ? QString::number(session->getRank(process)) : none));
    qDebug("thread (threadDisplayId): %s",
           qPrintable(threadDisplayId != -1 ? QString::number(threadDisplayId) : none));
    qDebug("procs added to (addedTo): %s", qPrintable(addedTo.toString()));
    qDebug("# outstanding responses (waitingForResponseRefs): %d", waitingForResponseRefs);
    qDebug("valid: %s", yesNo(valid));
    qDebug("enabled: %s", yesNo(enabled));
    qDebug("try pending if add fails (tryPending): %s", yesNo(tryPending));
    qDebug("failed to add to ranks: %s", qPrintable(failedRanks.toString()));
    qDebug("lock count (lockCount): %d", lockCount);
    qDebug("delete when lock count == 0 (pendingDelete): %s", yesNo(pendingDelete));
    qDebug("actual line: %d", actualLine);
}

// ---- Answers ----

int Breakpoint::derefWaitingForAddedResponse(int count)
{
    // Takes off answers that have arrived and returns how many are still due, so the caller can
    // tell from 0 that the last one is in. The count must be in the same unit that add used.
    waitingForResponseRefs -= count;
    return waitingForResponseRefs;
}

void Breakpoint::setFailedToAdd(const CompactSet<int> &ranks)
{
    failedRanks.unite(ranks);
    // Taken out of addedTo so that a later add sends to these ranks again; failedRanks remembers
    // them until retryAsPending clears it.
    addedTo = addedTo.subtracted(ranks);
}

void Breakpoint::conditionAddSucceeded()
{
    setAcceptedCondition(getCondition());
}

// Goes back to the last condition that was accepted. If "i > 3" was accepted and "i >" fails, "i >
// 3" is sent again; should that fail too, the two are equal and the condition is cleared, which
// ends the retries.
void Breakpoint::conditionAddFailed()
{
    if (getCondition() == getAcceptedCondition()) {
        // Nothing to fall back to: the back ends hold no condition now.
        storeCondition(QString());
        setAcceptedCondition(QString());
        emit conditionChanged();
        return;
    }
    setCondition(getAcceptedCondition());
}

// The pending flag must be set before add, which hands this object to the session. Ranks that
// accepted are still in addedTo, so if 2 failed out of 0 to 3, only 2 is tried again.
void Breakpoint::retryAsPending()
{
    failedRanks.clear();
    setPending(true);
    add(true);
}

void Breakpoint::removeFromModel()
{
    BreakpointModel::getInstance()->removeBreakpoint(this, true, true);
}

// ---- Lifetime ----

void Breakpoint::unlock()
{
    if (lockCount > 0)
        --lockCount;
    // Carries out a deletion that deleteMe put off, once the last lock is gone. The object may no
    // longer exist when this returns, so the caller must not touch it afterwards.
    if (lockCount == 0 && pendingDelete)
        delete this;
}

void Breakpoint::deleteMe()
{
    // While a lock is held the object only notes the request, so whoever holds the lock can keep
    // using it. Because of delete this, a breakpoint given to this method must have been made with
    // new, as the factories do.
    if (lockCount > 0)
        pendingDelete = true;
    else
        delete this;
}
