#include "debugger/logbook/offlinenotbusyinvoke.h"

#include "debugger/logbook/notbusywatcher.h"

OfflineNotBusyInvoke::OfflineNotBusyInvoke(NotBusyWatcher *watcher, QObject *receiver,
                                           const char *member)
    : QObject(receiver)
    , mMember(member)
{
    // The member is a slot signature in SLOT()'s form, as callers name it.
    connect(this, SIGNAL(__invoke()), receiver, member);
    if (watcher && watcher->hasBusyNotRunning()) {
        connect(watcher, &NotBusyWatcher::notRunningIdle, this, &OfflineNotBusyInvoke::invoke);
        return;
    }
    invoke();
}

void OfflineNotBusyInvoke::invoke()
{
    emit __invoke();
    // Once only: later notRunningIdle() signals must not call again.
    disconnect();
    deleteLater();
}

void OfflineNotBusyInvoke::cancel()
{
    disconnect();
    deleteLater();
}
