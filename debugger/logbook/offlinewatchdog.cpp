/*
 * Keeps the one watchdog in a function-local static pointer and, inside it, a set of widget
 * addresses that isExcluded looks up. Destroying the watchdog discards the set, so a later
 * createWatchdog starts without exclusions.
 */
#include "debugger/logbook/offlinewatchdog.h"

#include <QWidget>

#include <memory>

namespace {
std::unique_ptr<OfflineWatchdog> &watchdog()
{
    static std::unique_ptr<OfflineWatchdog> instance;
    return instance;
}
} // namespace

OfflineWatchdog::~OfflineWatchdog() = default;

OfflineWatchdog *OfflineWatchdog::createWatchdog()
{
    if (!watchdog())
        watchdog().reset(new OfflineWatchdog);
    return watchdog().get();
}

OfflineWatchdog *OfflineWatchdog::instance()
{
    return watchdog().get();
}

void OfflineWatchdog::destroyWatchdog()
{
    watchdog().reset();
}

void OfflineWatchdog::excludeFromWatchdog(const QWidget *widget)
{
    // Also the context of the connection below: Qt drops that connection with the watchdog, so the
    // lambda cannot run on a deleted dog.
    OfflineWatchdog *dog = instance();
    if (!dog || !widget || dog->mExcluded.contains(widget))
        return;
    dog->mExcluded.insert(widget);
    // The pointer is only a key: it is dropped before it could be reused.
    connect(widget, &QObject::destroyed, dog,
            [dog](QObject *object) { dog->mExcluded.remove(object); });
}

bool OfflineWatchdog::isExcluded(const QWidget *widget) const
{
    return mExcluded.contains(widget);
}
