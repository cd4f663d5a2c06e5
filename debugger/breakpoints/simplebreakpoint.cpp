#include "simplebreakpoint.h"

SimpleBreakpoint::SimpleBreakpoint(Type type, const QString &file, int line)
    : m_type(type)
    , m_file(file)
    , m_line(line)
{
}

bool SimpleBreakpoint::isConditional() const
{
    return !m_condition.isEmpty() || m_startAfter > 0 || m_triggerEvery != 1 || m_stopAfter > 0;
}

void SimpleBreakpoint::setPin(bool pin, const QString &address, const QString &type)
{
    m_pin = pin;
    m_pinAddress = address;
    m_pinType = type;
}

bool SimpleBreakpoint::isPinnedInDebugger() const
{
    return m_pin && !m_pinAddress.isEmpty() && !m_pinType.isEmpty();
}

void SimpleBreakpoint::setHitCountLimit(int startAfter, int triggerEvery, int stopAfter)
{
    m_startAfter = startAfter;
    m_triggerEvery = triggerEvery;
    m_stopAfter = stopAfter;
}
