/*
 * Runs the dispatcher by hand until a timer expires, counts nested waits in sDepth, and posts the
 * calls collected meanwhile once the outermost wait ends.
 */
#include "eventsleep.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QTimer>

int eventSleep::sDepth = 0;
QList<QPair<QPointer<QObject>, QByteArray>> eventSleep::sDeferred;

void eventSleep::exec(int milliseconds, bool allowNetworkEvents)
{
    ++sDepth;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);

    // WaitForMoreEvents blocks between events instead of spinning; the timer's own expiry ends the
    // last block.
    QEventLoop::ProcessEventsFlags flags =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents;
    if (!allowNetworkEvents)
        flags |= QEventLoop::ExcludeSocketNotifiers;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher && timer.isActive())
        dispatcher->processEvents(flags);

    if (--sDepth > 0)
        return; // an inner wait: the calls stay queued for the outer one
    const auto calls = sDeferred;
    sDeferred.clear();
    for (const auto &call : calls) {
        // Posting the call keeps the slot from running inside exec().
        if (call.first)
            QMetaObject::invokeMethod(call.first.data(), call.second.constData(),
                                      Qt::QueuedConnection);
    }
}

bool eventSleep::isActive()
{
    return sDepth > 0;
}

void eventSleep::invokeLater(QObject *object, const char *method)
{
    // Outside a wait, the call stays here until the next outermost wait ends.
    sDeferred.append(qMakePair(QPointer<QObject>(object), QByteArray(method)));
}
