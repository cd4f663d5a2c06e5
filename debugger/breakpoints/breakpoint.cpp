#include "breakpoint.h"

#include "breakpointmodel.h"

Breakpoint::Breakpoint(SimpleBreakpoint::Type type, const QString &file, int line,
                       QObject *parent)
    : QObject(parent)
    , SimpleBreakpoint(type, file, line)
{
}

namespace {

Breakpoint *createForFocus(SimpleBreakpoint::Type type, const QString &file, int line,
                           const QString &function, bool enabled)
{
    auto *breakpoint = new Breakpoint(type, file, line);
    breakpoint->setFunction(function);
    breakpoint->setEnabled(enabled);
    if (const BreakpointFocus *focus = BreakpointModel::getInstance()->focus()) {
        breakpoint->setGroup(focus->currentGroup());
        breakpoint->setProcess(focus->currentProcess());
        breakpoint->setThreadDisplayId(focus->currentThreadDisplayId());
    }
    return breakpoint;
}

} // namespace

Breakpoint *Breakpoint::createBreakpoint(const QString &file, int line, const QString &function,
                                         LanguageTag language, bool pending, bool enabled)
{
    Breakpoint *breakpoint =
        createForFocus(SimpleBreakpoint::BREAKPOINT, file, line, function, enabled);
    breakpoint->setLanguage(language);
    breakpoint->setPending(pending);
    return breakpoint;
}

Breakpoint *Breakpoint::createTracepoint(const QString &file, int line, const QString &function,
                                         const QStringList &variables, bool enabled)
{
    Breakpoint *tracepoint =
        createForFocus(SimpleBreakpoint::TRACEPOINT, file, line, function, enabled);
    tracepoint->setVariables(variables);
    return tracepoint;
}

bool Breakpoint::isCurrent() const
{
    const BreakpointFocus *focus = BreakpointModel::getInstance()->focus();
    return focus && focus->isCurrent(*this);
}

QString Breakpoint::getAppliesToText(bool longForm) const
{
    const BreakpointFocus *focus = BreakpointModel::getInstance()->focus();
    return focus ? focus->appliesToText(*this, longForm) : QString();
}

void Breakpoint::removeFromProcesses()
{
    emit removalFromProcessesRequested(getId());
}

namespace {

QString kindText(const Breakpoint &breakpoint, bool add)
{
    switch (breakpoint.getType()) {
    case SimpleBreakpoint::TRACEPOINT:
        return add ? Breakpoint::tr("Add tracepoint for %1 \nVars: %2")
                   : Breakpoint::tr("Remove tracepoint for %1 \nVars: %2");
    case SimpleBreakpoint::WATCHPOINT:
        return add ? Breakpoint::tr("Add watchpoint for %1")
                   : Breakpoint::tr("Remove watchpoint for %1");
    default:
        return add ? Breakpoint::tr("Add breakpoint for %1")
                   : Breakpoint::tr("Remove breakpoint for %1");
    }
}

QString logText(const Breakpoint &breakpoint, bool add)
{
    QString text = kindText(breakpoint, add).arg(breakpoint.getAppliesToText(false));
    if (breakpoint.getType() == SimpleBreakpoint::TRACEPOINT)
        text = text.arg(breakpoint.getVariables().join(QLatin1String(", ")));
    return text;
}

} // namespace

void Breakpoint::remove(bool log)
{
    if (log)
        emit logbookEntry(logText(*this, false));
    removeFromProcesses();
}

void Breakpoint::add(bool log)
{
    if (!m_enabled)
        return;
    if (log)
        emit logbookEntry(logText(*this, true));
    emit additionRequested(this);
}

void Breakpoint::addedTo(const CompactSet<int> &ranks)
{
    m_addedTo.unite(ranks);
    m_failedTo = m_failedTo.subtracted(ranks);
}

void Breakpoint::setFailedToAdd(const CompactSet<int> &ranks)
{
    m_addedTo = m_addedTo.subtracted(ranks);
    m_failedTo.unite(ranks);
}

void Breakpoint::removeProcesses(const CompactSet<int> &ranks)
{
    m_addedTo = m_addedTo.subtracted(ranks);
}

void Breakpoint::unlock()
{
    if (m_locks > 0)
        --m_locks;
    if (m_locks == 0 && m_deleteWhenUnlocked)
        delete this;
}

void Breakpoint::deleteMe()
{
    if (m_locks > 0)
        m_deleteWhenUnlocked = true;
    else
        delete this;
}

int Breakpoint::derefWaitingForAddedResponse(int count)
{
    m_waitingAnswers -= count;
    return m_waitingAnswers;
}

void Breakpoint::setFilenameAndActualLine(const QString &file, int line)
{
    if (file == getFile() && line == getActualLine())
        return;
    setFile(file);
    setActualLine(line);
    emit locationChanged();
}

void Breakpoint::setActualFunction(const QString &function)
{
    if (function == m_actualFunction)
        return;
    m_actualFunction = function;
    emit locationChanged();
}

void Breakpoint::markPinned(bool pinned, const QString &address, const QString &type)
{
    QString pinAddress = address;
    QString pinType = type;
    if (isPinned() && !getPinAddress().isEmpty()) {
        if (getPinAddress() != address)
            pinAddress = QStringLiteral("<multiple addresses>");
        if (getPinType() != type)
            pinType = QStringLiteral("<multiple types>");
    }
    setPin(pinned, pinAddress, pinType);
}

void Breakpoint::retryAsPending()
{
    m_failedTo.clear();
    setPending(true);
    emit additionRequested(this);
}

void Breakpoint::removeFromModel()
{
    BreakpointModel::getInstance()->removeBreakpoint(this, true, true);
}
