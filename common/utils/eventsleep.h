#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

// Waits while the event loop keeps running (timers, posted events and, on
// request, network events go on; user input waits). Code that must not run
// inside such a wait queues a slot call for when the outermost wait ends.
class eventSleep
{
public:
    static void exec(int milliseconds, bool allowNetworkEvents);
    // True while at least one wait is in progress.
    static bool isActive();
    // Queues a call of the named slot for the end of the outermost wait; the
    // call is dropped when the object has gone by then.
    static void invokeLater(QObject *object, const char *method);

    eventSleep() = delete;

private:
    static int sDepth;
    static QList<QPair<QPointer<QObject>, QByteArray>> sDeferred;
};
