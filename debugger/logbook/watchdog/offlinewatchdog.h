#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

class QWidget;

// The watch an offline run keeps for modal windows that would wait for a
// user who is not there: every interval it looks for the widget that blocks
// the application, and when the same widget blocked at two checks in a row
// it logs that and asks for the session to be killed (once). Dialogs that
// an offline run drives by itself are excluded from it. One process-wide
// instance, made by createWatchdog and started only for offline runs.
class OfflineWatchdog : public QObject
{
    Q_OBJECT

public:
    ~OfflineWatchdog() override;

    // Makes the process-wide watchdog (once) and returns it.
    static OfflineWatchdog *createWatchdog();
    // Null until createWatchdog.
    static OfflineWatchdog *instance();
    // Ends the process-wide watchdog.
    static void destroyWatchdog();

    // Records the widget as not blocking until it is destroyed; does nothing
    // while there is no watchdog.
    static void excludeFromWatchdog(const QWidget *widget);
    bool isExcluded(const QWidget *widget) const;

    // Checks every OFFLINE_WATCHDOG_TIMEOUT ms (default 60000; 0 or less:
    // never).
    void startTimer();
    bool isRunning() const { return mTimer.isActive(); }
    int interval() const { return mTimer.interval(); }

signals:
    void requestKillSession();

public slots:
    void checkForBlockingWidget();
    void addToExcludedWidgets(const QWidget *widget);
    void removeFromExcludedWidgets(QObject *widget);

private:
    OfflineWatchdog() = default;

    QTimer mTimer;
    // Only compared, never used: the widget may be gone.
    const QObject *lastBlockingWidget = nullptr;
    QSet<const QObject *> excludedWidgets;
};
