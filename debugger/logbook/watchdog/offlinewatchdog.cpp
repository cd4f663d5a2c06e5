/*
 * Compares the widget that blocks the application at one timer tick with the one seen at the tick
 * before, and reports it when they are the same. The static functions share one instance, which
 * holds the timer, the last widget seen and the exclusions.
 */
#include "debugger/logbook/watchdog/offlinewatchdog.h"

#include "common/utils/suiteenv.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/logmessage.h"

#include <QMessageBox>
#include <QWidget>

#include <memory>

namespace {
// Returned by reference, so that the callers can fill and reset the one pointer.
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
    if (OfflineWatchdog *dog = instance())
        dog->addToExcludedWidgets(widget);
}

bool OfflineWatchdog::isExcluded(const QWidget *widget) const
{
    return excludedWidgets.contains(widget);
}

void OfflineWatchdog::addToExcludedWidgets(const QWidget *widget)
{
    // Leaving early for a known widget keeps it to one destroyed connection.
    if (!widget || excludedWidgets.contains(widget))
        return;
    excludedWidgets.insert(widget);
    // The pointer is only a key: it is dropped before it could be reused.
    connect(widget, &QObject::destroyed, this, &OfflineWatchdog::removeFromExcludedWidgets);
}

void OfflineWatchdog::removeFromExcludedWidgets(QObject *widget)
{
    excludedWidgets.remove(widget);
    // Otherwise a new widget at the same address would count as seen twice at its first check.
    if (lastBlockingWidget == widget)
        lastBlockingWidget = nullptr;
}

void OfflineWatchdog::startTimer()
{
    const int interval = suiteEnvInt("OFFLINE_WATCHDOG_TIMEOUT", 60000);
    if (interval <= 0)
        return;
    mTimer.setInterval(interval);
    // A second startTimer would otherwise run the check twice per tick.
    connect(&mTimer, &QTimer::timeout, this, &OfflineWatchdog::checkForBlockingWidget,
            Qt::UniqueConnection);
    mTimer.start();
}

void OfflineWatchdog::checkForBlockingWidget()
{
    QWidget *blocking = GuiUtil::getBlockingWidget();
    const bool excluded = blocking && excludedWidgets.contains(blocking);
    const bool showExcluded = suiteEnvFlag("OFFLINE_WATCHDOG_SHOW_EXCLUDES");
    // With an interval of 60000 ms a window is thus reported 60 to 120 seconds after it opens.
    if (blocking && blocking == lastBlockingWidget && (!excluded || showExcluded)) {
        // The kill is asked for once: no further check after it.
        if (!excluded)
            mTimer.stop();
        QString text = tr("Blocking Window '%1'.").arg(blocking->windowTitle());
        if (auto *box = qobject_cast<QMessageBox *>(blocking))
            text += tr("\nText: %1").arg(box->text());
        LogMessage::create(LogMessage::Critical, text, CompactSet<int>()).log();
        if (!excluded) {
            LogMessage::create(LogMessage::Critical, tr("Shutting down!"), CompactSet<int>()).log();
            emit requestKillSession();
        }
    }
    // Stored when null too, so a tick without a blocking widget starts the count again.
    lastBlockingWidget = blocking;
}
