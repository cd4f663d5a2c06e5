/*
 * Calls eventStart and eventEnd with one stored name, so the two always match.
 */
#include "common/startup/app/scopedtimerevent.h"

#include "common/streams/kivtimer.h"

ScopedTimerEvent::ScopedTimerEvent(const QString &name)
    : m_name(name)
{
    KIVTimer::masterTimer.eventStart(m_name);
}

ScopedTimerEvent::~ScopedTimerEvent()
{
    KIVTimer::masterTimer.eventEnd(m_name, true);
}
