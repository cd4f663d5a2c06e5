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
