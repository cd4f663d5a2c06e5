/*
 * Recomputes the rank counts on request and derives signals from them. Requests made through
 * updateLater() end in updateNow(), which reads the session's busy set and the running and
 * finished sets of VProcess, then drives two single-shot timers: one reports the counts, the other
 * leads to the idle signal. Activity goes through myActive(), which stops the idle timer and takes
 * back an idle state already announced.
 */
#include "idlewatcher.h"

#include "vprocess.h"
#include "vsystem2.h"

#include "common/streams/kivtimer.h"
#include "common/utils/suiteenv.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int defaultIdleDelayMs = 200;
constexpr int busyCountReportMs = 100;

} // namespace

int IdleWatcher::parseIdleDelay(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // "+50" gives 50 and "50 ms" gives 200. Digits that overflow an int pass the pattern, so ok is
    // tested as well.
    if (text.isNull() || !number.match(text).hasMatch())
        return defaultIdleDelayMs;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultIdleDelayMs;
}

IdleWatcher::IdleWatcher()
    : mIdleDelay(parseIdleDelay(suiteEnvText("IDLE_DELAY")))
{
    mIdleTimer.setSingleShot(true);
    mBusyCountTimer.setSingleShot(true);
    connect(&mIdleTimer, &QTimer::timeout, this, &IdleWatcher::myIdle);
    connect(&mBusyCountTimer, &QTimer::timeout, this, &IdleWatcher::emitNewBusyCount);
}

IdleWatcher::~IdleWatcher()
{
    // Listeners that were told of idleness get the matching active signal before the watcher goes.
    myActive();
}

void IdleWatcher::myActive()
{
    if (mIdleTimer.isActive())
        mIdleTimer.stop();
    if (mIsIdle) {
        mIsIdle = false;
        emit active();
    }
}

void IdleWatcher::updateLater()
{
    if (mUpdatePending)
        return;
    // Must be set before the call: on the watcher's own thread updateNow() runs at once and clears
    // the flag at its end. Set afterwards, it would stay true and block later requests.
    mUpdatePending = true;
    QMetaObject::invokeMethod(this, "updateNow", Qt::AutoConnection);
}

void IdleWatcher::updateNow()
{
    // Guards against a request made while this update runs.
    mUpdatePending = true;
    const ProcessSet &running = VProcess::getRunningSet();
    mRunningCount = int(running.storedSize());
    ProcessSet busy;
    if (VSystem2 *session = VSystem2::getVSystem2())
        busy = session->getBusySet();
    // With ranks 0 to 3 busy, 0 and 1 running and 3 finished, only rank 2 counts.
    mBusyCount = int(busy.subtracted(running).subtracted(VProcess::getFinishedSet()).storedSize());
    mPausedCount = VProcess::getTotal() - mRunningCount;
    // A timer already running is not restarted, so steady updates can't postpone the report; it
    // sends the counts current when it fires.
    if (!mBusyCountTimer.isActive())
        mBusyCountTimer.start(busyCountReportMs);

    if (VProcess::anyRunning()) {
        if (!mAnyRunning) {
            mAnyRunning = true;
            emit anyRunning();
        }
    } else if (mAnyRunning) {
        mAnyRunning = false;
        emit allPaused();
        KIVTimer::masterTimer.eventEnd("play", false);
        KIVTimer::masterTimer.eventEnd("pause", false);
        KIVTimer::masterTimer.eventEnd("step", false);
    }

    if (mBusyCount > 0 || mRunningCount > 0)
        myActive();
    else
        mIdleTimer.start(std::max(0, mIdleDelay)); // a negative setting means at once
    mUpdatePending = false;
}

void IdleWatcher::myIdle()
{
    if (mIsIdle)
        return;
    // The counts go out now instead of at the timer's end, so listeners have them before the idle
    // signal.
    mBusyCountTimer.stop();
    emitNewBusyCount();
    mIsIdle = true;
    emit idle();
}

void IdleWatcher::emitNewBusyCount()
{
    emit busyCountChanged(mBusyCount, mRunningCount, mPausedCount);
    if (mBusyCount == 0)
        emit notRunningIdle();
}
