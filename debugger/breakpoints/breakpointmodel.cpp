/*
 * Holds the debugger session's breakpoints, watchpoints and tracepoints in a list in the order
 * they were added, with one table by id and another for finding equal points. A new point passes
 * through addOrFindBreakpoint() or straight into addBreakpoint(), which connects its signals,
 * files it, sets it on the processes and asks about pausing those that are running. Removal goes
 * through takeOut(), whose order of steps matters because signals and deletion can lead back into
 * the model. The match index is rebuilt lazily: a change of condition or location only marks it
 * stale, and the next search refills it from the list. The queries filter the list afresh on each
 * call, and the notify slots pass a point's own signals on as signals of the model.
 */
#include "breakpointmodel.h"

#include "breakpointsession.h"

#include "platform/kiv-util/pathstring.h"

#include <QPointer>

namespace {

// Set by the constructor, cleared by the destructor.
BreakpointModel *g_instance = nullptr;

bool inFile(const Breakpoint *breakpoint, const QString &file)
{
    return PathString::fileNamesEqual(breakpoint->getFile(), file);
}

// A line below 0 stands for every line.
bool atLine(const Breakpoint *breakpoint, int line)
{
    return line < 0 || breakpoint->getLine() == line;
}

// Returns a new list in the order of the original. The pointers in it stay owned as before, so a
// caller that keeps the list must allow for points being deleted later.
template<typename Keep>
QList<Breakpoint *> select(const QList<Breakpoint *> &breakpoints, Keep keep)
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : breakpoints) {
        if (keep(breakpoint))
            found.append(breakpoint);
    }
    return found;
}

} // namespace

uint qHash(const BreakpointModel::MatchKey &key, uint seed)
{
    return qHash(key.condition, seed) ^ uint(key.line * 31 + key.type);
}

BreakpointModel::BreakpointModel(QObject *parent)
    : QObject(parent)
    , Saveable(QStringLiteral("Breakpoints"), Saveable::LoadLate, true)
{
    g_instance = this;
}

BreakpointModel::~BreakpointModel()
{
    // If a second model was constructed after this one, the global pointer is the second's and
    // must stay.
    if (g_instance == this)
        g_instance = nullptr;
    // Nothing is sent for them: the session that set them is gone or going.
    const QList<Breakpoint *> left = breakpoints;
    breakpoints.clear();
    breakpointsById.clear();
    for (Breakpoint *breakpoint : left) {
        // Disconnecting first keeps destroying() from calling takeOut() on a model that is half
        // gone. A locked breakpoint may also outlive the model, since deleteMe() then waits for
        // the last unlock().
        disconnect(breakpoint, nullptr, this, nullptr);
        breakpoint->deleteMe();
    }
}

bool BreakpointModel::hasInstance()
{
    return g_instance != nullptr;
}

BreakpointModel *BreakpointModel::getInstance()
{
    return g_instance;
}

BreakpointModel::MatchKey BreakpointModel::matchKey(const Breakpoint *breakpoint)
{
    const bool watchpoint = breakpoint->getType() == SimpleBreakpoint::WATCHPOINT;
    return MatchKey {int(breakpoint->getType()), watchpoint ? 0 : breakpoint->getLine(),
                     breakpoint->getCondition()};
}

void BreakpointModel::indexForMatching(Breakpoint *breakpoint)
{
    const MatchKey key = matchKey(breakpoint);
    m_matchIndex[key].append(breakpoint);
    // The key is remembered because the breakpoint's line or condition may differ by the time it
    // is taken out, and a key computed then would lead to the wrong bucket.
    m_indexedUnder.insert(breakpoint, key);
}

void BreakpointModel::unindexForMatching(Breakpoint *breakpoint)
{
    const auto where = m_indexedUnder.find(breakpoint);
    // A breakpoint added while the index was stale was not filed, so there may be nothing to undo.
    if (where == m_indexedUnder.end())
        return;
    const auto bucket = m_matchIndex.find(where.value());
    if (bucket != m_matchIndex.end()) {
        bucket->removeOne(breakpoint);
        // Empty buckets are dropped so that old conditions and lines do not pile up as keys.
        if (bucket->isEmpty())
            m_matchIndex.erase(bucket);
    }
    m_indexedUnder.erase(where);
}

// Puts the breakpoint under the model's care; null, or one that is already held, changes nothing.
// It does not look for an equal breakpoint or check validity, which is the work of
// addOrFindBreakpoint(). With addNow false the breakpoint is listed and announced but not sent to
// the processes.
void BreakpointModel::addBreakpoint(Breakpoint *breakpoint, bool addNow)
{
    // A breakpoint is in the list once.
    if (!breakpoint || breakpointsById.value(breakpoint->getId()) == breakpoint)
        return;
    connect(breakpoint, &Breakpoint::conditionChanged, this,
            &BreakpointModel::notifyConditionChanged);
    connect(breakpoint, &Breakpoint::scopeChanged, this, &BreakpointModel::notifyScopeChanged);
    connect(breakpoint, &Breakpoint::locationChanged, this,
            &BreakpointModel::notifyLocationChanged);
    connect(breakpoint, &Breakpoint::changed, this, &BreakpointModel::notifyChanged);
    connect(breakpoint, &Breakpoint::toggled, this, &BreakpointModel::notifyToggled);
    connect(breakpoint, &Breakpoint::variablesChanged, this,
            &BreakpointModel::notifyVariablesChanged);
    // A breakpoint should leave the model before it is destroyed; one that
    // does not is taken out as it goes rather than left dangling.
    connect(breakpoint, &Breakpoint::destroying, this, [this, breakpoint] {
        // Runs inside the breakpoint's destructor, so nothing is sent to the back ends and
        // deleteMe() must not be called again.
        takeOut(breakpoint, false, false);
    });

    // The breakpoint is in the tables before add() runs, so code reached from there can already
    // find it by id.
    breakpointsById.insert(breakpoint->getId(), breakpoint);
    breakpoints.append(breakpoint);
    // A stale index is left alone, because the next search rebuilds it from the list, which now
    // includes this breakpoint.
    if (!m_matchIndexStale)
        indexForMatching(breakpoint);

    if (addNow)
        breakpoint->add(true);
    emit breakpointAdded(breakpoint);

    const BreakpointSession *session = BreakpointSession::get();
    if (!session)
        return;
    // Only ranks that both hold the breakpoint and are running matter: added to 0 to 3 with 2, 3
    // and 7 running gives 2 and 3.
    const CompactSet<int> playing = breakpoint->addedToRanks().intersected(session->getRunningSet());
    if (!playing.isEmpty())
        showSomePlayingDialog(breakpoint, playing);
}

bool BreakpointModel::addValidBreakpoint(Breakpoint *breakpoint)
{
    return addOrFindBreakpoint(breakpoint) != nullptr;
}

// Takes over the candidate in every case, so the caller must go on with the returned pointer and
// not its own. An invalid candidate is deleted and gives null; one that equals a held breakpoint
// is deleted in favour of that one, which is enabled if it was off.
Breakpoint *BreakpointModel::addOrFindBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return nullptr;
    if (!breakpoint->isValid()) {
        breakpoint->deleteMe();
        return nullptr;
    }
    if (Breakpoint *match = findMatchingBreakpoint(breakpoint)) {
        breakpoint->deleteMe();
        match->setEnabled(true);
        return match;
    }
    // The pause question may run the event loop, in which an answer can take
    // the new breakpoint out again.
    QPointer<Breakpoint> added(breakpoint);
    addBreakpoint(breakpoint, true);
    // Null if the breakpoint was deleted while addBreakpoint() ran.
    return added;
}

Breakpoint *BreakpointModel::findMatchingBreakpoint(Breakpoint *candidate)
{
    if (!candidate)
        return nullptr;
    // Several changes in a row cost one rebuild here instead of one each. Both tables are cleared
    // together, as each entry in one relies on its partner in the other.
    if (m_matchIndexStale) {
        m_matchIndex.clear();
        m_indexedUnder.clear();
        for (Breakpoint *breakpoint : qAsConst(breakpoints))
            indexForMatching(breakpoint);
        m_matchIndexStale = false;
    }
    const auto bucket = m_matchIndex.constFind(matchKey(candidate));
    if (bucket == m_matchIndex.constEnd())
        return nullptr;
    for (Breakpoint *breakpoint : *bucket) {
        // The candidate may itself be in the model and must not be reported as its own double.
        if (breakpoint != candidate && candidate->matches(breakpoint))
            return breakpoint;
    }
    return nullptr;
}

// The four steps of removing one breakpoint: off the back ends, out of the
// tables, announced, deleted.
void BreakpointModel::takeOut(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt)
{
    // Goes first, while the breakpoint is still in the tables. A disabled one is removed without
    // asking for a logbook entry.
    if (removeFromProcesses)
        breakpoint->remove(breakpoint->isEnabled());
    const int id = breakpoint->getId();
    if (breakpointsById.value(id) == breakpoint)
        breakpointsById.remove(id);
    // Tells whether the model really held it, so breakpointRemoved is not emitted for a breakpoint
    // that was never added or has already been taken out.
    const bool held = breakpoints.removeOne(breakpoint);
    unindexForMatching(breakpoint);
    if (held) {
        // Must come before deleteMe(), or destroying() would enter takeOut() a second time. The
        // announcement follows while the object still exists, so receivers can read it.
        disconnect(breakpoint, nullptr, this, nullptr);
        emit breakpointRemoved(breakpoint);
    }
    if (deleteIt)
        breakpoint->deleteMe();
}

// With deleteIt false the breakpoint lives on outside the model, and whoever holds it has to
// delete it.
void BreakpointModel::removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses,
                                       bool deleteIt)
{
    if (breakpoint)
        takeOut(breakpoint, removeFromProcesses, deleteIt);
}

void BreakpointModel::clear(bool removeFromProcesses, bool deleteThem, SimpleBreakpoint::Type type)
{
    // Iterates over a copy, since takeOut() removes entries from the member list.
    const QList<Breakpoint *> all = breakpoints;
    for (Breakpoint *breakpoint : all) {
        if (type == SimpleBreakpoint::ALL || breakpoint->getType() == type)
            takeOut(breakpoint, removeFromProcesses, deleteThem);
    }
    // The counts raised by readElement() start again at zero for the kinds cleared, so a load
    // counts only its own elements.
    switch (type) {
    case SimpleBreakpoint::BREAKPOINT:
        breakpointsFromSession = 0;
        break;
    case SimpleBreakpoint::WATCHPOINT:
        watchpointsFromSession = 0;
        break;
    case SimpleBreakpoint::TRACEPOINT:
        tracepointsFromSession = 0;
        break;
    case SimpleBreakpoint::ALL:
        breakpointsFromSession = 0;
        watchpointsFromSession = 0;
        tracepointsFromSession = 0;
        break;
    }
}

Breakpoint *BreakpointModel::getBreakpoint(int id) const
{
    return breakpointsById.value(id);
}

QList<Breakpoint *> BreakpointModel::getBreakpointsFor(const VProcessGroup *group) const
{
    // The null check matters: process and thread breakpoints have a null group and would otherwise
    // all match a null argument.
    return select(breakpoints,
                  [group](const Breakpoint *b) { return group && b->getGroup() == group; });
}

// Thread breakpoints of the process are included too, because they also store it. Group
// breakpoints that cover the process are not; getBreakpointsApplyingTo() leaves that wider
// question to isRelevantToProcess().
QList<Breakpoint *> BreakpointModel::getProcessSpecificBreakpointsFor(const VProcess *process) const
{
    return select(breakpoints,
                  [process](const Breakpoint *b) { return process && b->getProcess() == process; });
}

QList<Breakpoint *> BreakpointModel::getBreakpointsApplyingTo(const VProcess *process) const
{
    return select(breakpoints,
                  [process](const Breakpoint *b) { return b->isRelevantToProcess(process); });
}

QList<Breakpoint *>
BreakpointModel::getThreadSpecificBreakpointsFor(const VProcess *process,
                                                 TypesafeIndex<ThreadDisplayIdTag> thread) const
{
    return select(breakpoints, [process, thread](const Breakpoint *b) {
        // A thread value of -1 picks the breakpoints for the process as a whole, as that is what
        // they store.
        return process && b->getProcess() == process && b->getThreadDisplayId() == thread.value();
    });
}

QList<Breakpoint *> BreakpointModel::getEnabledBreakpointsIn(const QString &file, int line) const
{
    return select(breakpoints, [&file, line](const Breakpoint *b) {
        return b->isEnabled() && inFile(b, file) && atLine(b, line);
    });
}

// Disabled breakpoints are included, unlike in getEnabledBreakpointsIn(). A negative line and the
// type ALL each lift their condition.
QList<Breakpoint *> BreakpointModel::getAllBreakpointsIn(const QString &file, int line,
                                                         SimpleBreakpoint::Type type) const
{
    return select(breakpoints, [&file, line, type](const Breakpoint *b) {
        return inFile(b, file) && atLine(b, line)
            && (type == SimpleBreakpoint::ALL || b->getType() == type);
    });
}

QList<Breakpoint *> BreakpointModel::getAllBreakpointsInFile(const QString &file) const
{
    return select(breakpoints, [&file](const Breakpoint *b) { return inFile(b, file); });
}

QList<Breakpoint *> BreakpointModel::filterByType(const QList<Breakpoint *> &breakpoints,
                                                  SimpleBreakpoint::Type type)
{
    return select(breakpoints, [type](const Breakpoint *b) { return b->getType() == type; });
}

// This and the overloads below compare the line exactly, so a negative line is no wildcard here,
// and they skip disabled breakpoints.
QList<Breakpoint *> BreakpointModel::getBreakpointsForAndIn(const VProcessGroup *group,
                                                            const QString &file, int line,
                                                            SimpleBreakpoint::Type type) const
{
    return select(breakpoints, [group, &file, line, type](const Breakpoint *b) {
        return b->isEnabled() && inFile(b, file) && group && b->getGroup() == group
            && b->getLine() == line && b->getType() == type;
    });
}

QList<Breakpoint *> BreakpointModel::getBreakpointsForAndIn(const VProcess *process,
                                                            const QString &file, int line,
                                                            SimpleBreakpoint::Type type) const
{
    return select(breakpoints, [process, &file, line, type](const Breakpoint *b) {
        // isProcessBreakpoint() keeps out thread breakpoints, which store the same process:
        // "process 3" is found, "thread 3.2" is not.
        return b->isEnabled() && inFile(b, file) && process && b->getProcess() == process
            && b->getLine() == line && b->isProcessBreakpoint() && b->getType() == type;
    });
}

QList<Breakpoint *> BreakpointModel::getBreakpointsForAndIn(const VProcess *process,
                                                            TypesafeIndex<ThreadDisplayIdTag> thread,
                                                            const QString &file, int line,
                                                            SimpleBreakpoint::Type type) const
{
    return select(breakpoints, [process, thread, &file, line, type](const Breakpoint *b) {
        return b->isEnabled() && inFile(b, file) && process && b->getProcess() == process
            && b->getThreadDisplayId() == thread.value() && b->getLine() == line && b->getType() == type;
    });
}

QList<Breakpoint *> BreakpointModel::getCurrentBreakpointsIn(const QString &file, int line,
                                                             SimpleBreakpoint::Type type)
{
    return select(breakpoints, [&file, line, type](const Breakpoint *b) {
        return b->isEnabled() && inFile(b, file) && b->getLine() == line && b->isCurrent()
            && b->getType() == type;
    });
}

QString BreakpointModel::getDisplayText(int id) const
{
    // Looks the id up through SimpleBreakpoint and not in the model's own table; an unknown id is
    // shown as its number.
    if (const SimpleBreakpoint *description = SimpleBreakpoint::getById(id))
        return description->getDisplayText();
    return QString::number(id);
}

void BreakpointModel::showSomePlayingDialog(const Breakpoint *breakpoint,
                                            const CompactSet<int> &playing)
{
    QString capitalised;
    QString word;
    switch (breakpoint->getType()) {
    case SimpleBreakpoint::BREAKPOINT:
        capitalised = tr("Breakpoint");
        word = tr("breakpoint");
        break;
    case SimpleBreakpoint::WATCHPOINT:
        capitalised = tr("Watchpoint");
        word = tr("watchpoint");
        break;
    case SimpleBreakpoint::TRACEPOINT:
        capitalised = tr("Tracepoint");
        word = tr("tracepoint");
        break;
    default:
        break;
    }
    // Without an installed question nothing is asked and no process is paused.
    if (!m_pauseQuestion)
        return;
    const QString title = tr("Add %1").arg(capitalised);
    // Both texts go into one arg() call, so a percent sign with a digit in the first is not taken
    // for a placeholder. The breakpoint is not touched after the question, as it may be gone by
    // then.
    const QString text = tr("%1 must be paused before the %2 can be added.")
                             .arg(m_pauseQuestion->rankText(playing), word);
    // The breakpoint stays added whatever the answer.
    if (m_pauseQuestion->askToPause(title, text))
        m_pauseQuestion->pause(playing);
}

// After this writeElement() saves the edited line: if edits moved a breakpoint from 40 to 43,
// saving the source makes 43 the line written. The path must be equal as text, without the
// comparison that inFile() uses.
void BreakpointModel::onFileSaved(const QString &path) const
{
    for (Breakpoint *breakpoint : breakpoints) {
        if (breakpoint->getFile() == path)
            breakpoint->notifyFileSaved();
    }
}

void BreakpointModel::dump() const
{
    for (const Breakpoint *breakpoint : breakpoints)
        breakpoint->dump();
}

// Sets the breakpoints again after the number of processes changed. A change from 0 does nothing.
// From exactly 1, as in 1 to 8, breakpoints of the single process first grow to the group of all
// processes; from 4 to 8 they keep their process.
void BreakpointModel::numProcsChanged(int oldCount, int newCount)
{
    Q_UNUSED(newCount);
    if (oldCount == 0)
        return;
    const BreakpointSession *session = BreakpointSession::get();
    VProcessGroup *all = (oldCount == 1 && session) ? session->getAllGroup() : nullptr;
    // Guarded copies: adding may take a breakpoint out on the way.
    QList<QPointer<Breakpoint>> list;
    list.reserve(breakpoints.size());
    for (Breakpoint *breakpoint : qAsConst(breakpoints))
        list.append(breakpoint);
    for (Breakpoint *breakpoint : qAsConst(list)) {
        // The guarded pointer catches a deleted breakpoint; the id lookup catches one that was
        // taken out but is still alive, for example because it is locked.
        if (!breakpoint || breakpointsById.value(breakpoint->getId()) != breakpoint)
            continue;
        breakpoint->setPending(true);
        // The scope has to grow before add(), which sets the breakpoint on those processes of its
        // scope that lack it. Thread breakpoints keep their scope.
        if (all && breakpoint->isProcessBreakpoint())
            breakpoint->expandToGroupBreakpoint(all);
        breakpoint->add(true);
    }
}

namespace {

Breakpoint *breakpointOf(QObject *object)
{
    // Gives null when there is no sender or it is no Breakpoint, so a slot called directly emits
    // nothing.
    return qobject_cast<Breakpoint *>(object);
}

} // namespace

void BreakpointModel::notifyConditionChanged()
{
    // Marked before the signal goes out, so a receiver that searches for a match already gets a
    // rebuilt index.
    m_matchIndexStale = true;
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointConditionChanged(breakpoint);
}

// The index stays valid here because the scope is not part of the match key.
void BreakpointModel::notifyScopeChanged()
{
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointScopeChanged(breakpoint);
}

void BreakpointModel::notifyLocationChanged()
{
    m_matchIndexStale = true;
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointLocationChanged(breakpoint);
}

void BreakpointModel::notifyToggled(bool enabled)
{
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointToggled(breakpoint, enabled);
}

// Comes in addition to the specific signals, since each of those also raises changed(); a receiver
// connected to both hears of one change twice.
void BreakpointModel::notifyChanged()
{
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointChanged(breakpoint);
}

void BreakpointModel::notifyVariablesChanged()
{
    if (Breakpoint *breakpoint = breakpointOf(sender()))
        emit breakpointVariablesChanged(breakpoint);
}

#include "debugger/logbook/tracepointtext.h"

namespace {
// The logbook names the tracepoints of its hits through this model.
QString logbookTracepointText(int id)
{
    // The model is looked up at each call, so the function can be installed before a model exists
    // and still answers with the plain number after it is gone.
    const BreakpointModel *model = BreakpointModel::getInstance();
    return model ? model->getDisplayText(id) : QString::number(id);
}
// The comma expression installs the source while static objects are initialised, and the constant
// exists only to make that happen.
[[maybe_unused]] const bool sLogbookTracepointTextInstalled
    = (TracepointText::setSource(&logbookTracepointText), true);
} // namespace
