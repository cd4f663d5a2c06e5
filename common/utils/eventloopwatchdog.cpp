/*
 * Follows the event loop through two signals of its dispatcher: waking starts a fresh alarm and
 * blocking clears it, so idle time does not count.
 */
#include "eventloopwatchdog.h"

#include "common/utils/suiteenv.h"

#include <QAbstractEventDispatcher>

#include <unistd.h>

EventLoopWatchdog::EventLoopWatchdog()
    : QObject(nullptr)
    , mTimeout(suiteEnvInt("EVENT_LOOP_WATCHDOG_TIMEOUT", 10))
{
    // alarm() takes an unsigned count: a negative one is no time-out at all.
    if (mTimeout < 0)
        mTimeout = 10;
    // instance() gives the calling thread's dispatcher. It has to exist by now, since without one
    // nothing is connected.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &EventLoopWatchdog::awake);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &EventLoopWatchdog::aboutToBlock);
    }
}

EventLoopWatchdog::~EventLoopWatchdog()
{
    aboutToBlock();
}

void EventLoopWatchdog::aboutToBlock()
{
    if (mTimeout != 0)
        ::alarm(0);
}

void EventLoopWatchdog::awake()
{
    if (mTimeout != 0)
        ::alarm(static_cast<unsigned>(mTimeout));
}
