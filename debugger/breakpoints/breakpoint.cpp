#include "breakpoint.h"

#include "breakpointmodel.h"

Breakpoint::Breakpoint(SimpleBreakpoint::Type type, const QString &file, int line,
                       QObject *parent)
    : QObject(parent)
    , SimpleBreakpoint(type, file, line)
{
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
