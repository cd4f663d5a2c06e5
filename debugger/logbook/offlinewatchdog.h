#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// The watch an offline run keeps for modal windows that would wait for a
// user who is not there. Dialogs that an offline run drives by itself are
// excluded from it. One process-wide instance, made by createWatchdog.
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

private:
    OfflineWatchdog() = default;

    QSet<const QObject *> mExcluded;
};
