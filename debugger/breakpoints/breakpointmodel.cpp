#include "breakpointmodel.h"

#include "platform/kiv-util/pathstring.h"
#include "common/utils/singleton.h"

namespace {

// Set while the process-wide model exists.
BreakpointModel *g_instance = nullptr;

} // namespace

BreakpointModel::BreakpointModel()
{
    g_instance = this;
}

BreakpointModel::~BreakpointModel()
{
    if (g_instance == this)
        g_instance = nullptr;
}

BreakpointModel *BreakpointModel::getInstance()
{
    return Singleton<BreakpointModel>::instance();
}

bool BreakpointModel::hasInstance()
{
    return g_instance != nullptr;
}

void BreakpointModel::countAddedFromSessionFile(SimpleBreakpoint::Type type)
{
    switch (type) {
    case SimpleBreakpoint::BREAKPOINT:
        ++m_breakpointsFromSession;
        break;
    case SimpleBreakpoint::TRACEPOINT:
        ++m_tracepointsFromSession;
        break;
    case SimpleBreakpoint::WATCHPOINT:
        ++m_watchpointsFromSession;
        break;
    }
}

void BreakpointModel::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint || m_breakpoints.contains(breakpoint))
        return;
    breakpoint->setParent(this);
    m_breakpoints.append(breakpoint);
    emit breakpointAdded(breakpoint);
}

namespace {

bool isValid(const Breakpoint &point)
{
    return !point.getFunction().isEmpty() || (!point.getFile().isEmpty() && point.getLine() > 0);
}

// The same kind of point at the same place for the same processes, doing
// the same.
bool isEqual(const Breakpoint &a, const Breakpoint &b)
{
    return a.getType() == b.getType() && a.getLine() == b.getLine()
        && a.getFunction() == b.getFunction() && PathString::fileNamesEqual(a.getFile(), b.getFile())
        && a.getVariables() == b.getVariables() && a.getCondition() == b.getCondition()
        && a.getGroup() == b.getGroup() && a.getProcess() == b.getProcess()
        && a.getThreadDisplayId() == b.getThreadDisplayId();
}

} // namespace

bool BreakpointModel::addValidBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return false;
    if (!isValid(*breakpoint)) {
        breakpoint->deleteMe();
        return false;
    }
    for (Breakpoint *existing : qAsConst(m_breakpoints)) {
        if (existing != breakpoint && isEqual(*existing, *breakpoint)) {
            breakpoint->deleteMe();
            existing->setEnabled(true);
            return true;
        }
    }
    addBreakpoint(breakpoint);
    return true;
}

void BreakpointModel::removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses,
                                       bool deleteIt)
{
    if (!breakpoint)
        return;
    if (removeFromProcesses)
        breakpoint->remove(breakpoint->isEnabled());
    if (m_breakpoints.removeOne(breakpoint))
        emit breakpointRemoved(breakpoint);
    if (deleteIt)
        breakpoint->deleteMe();
}

QList<Breakpoint *> BreakpointModel::getAllBreakpointsIn(const QString &file, int line,
                                                         SimpleBreakpoint::Type type) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (breakpoint->getType() == type && breakpoint->getLine() == line
            && PathString::fileNamesEqual(breakpoint->getFile(), file))
            found.append(breakpoint);
    }
    return found;
}

QList<Breakpoint *> BreakpointModel::getAllBreakpointsInFile(const QString &file) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (PathString::fileNamesEqual(breakpoint->getFile(), file))
            found.append(breakpoint);
    }
    return found;
}

bool BreakpointModel::contains(const Breakpoint *breakpoint) const
{
    return m_breakpoints.contains(const_cast<Breakpoint *>(breakpoint));
}

Breakpoint *BreakpointModel::getBreakpoint(int id) const
{
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (breakpoint->getId() == id)
            return breakpoint;
    }
    return nullptr;
}

QList<Breakpoint *> BreakpointModel::getBreakpointsFor(const VProcessGroup *group) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (group && breakpoint->getGroup() == group)
            found.append(breakpoint);
    }
    return found;
}
