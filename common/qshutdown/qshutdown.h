#pragma once

#include <QList>

class QShutdownDeleter;
class QShutdownGroup;

// Mix-in base of every long-lived object that takes part in the orderly
// shutdown: asked once to shut down, it finishes in its own time and then
// calls shutdownFinished(). Constructing one adds it to the process-wide
// group. Used on the GUI thread only.
class QShutdown
{
public:
    QShutdown();
    // Leaves every group, finishing first when it was shutting down.
    virtual ~QShutdown();

    // How long the shutdown caused by the Unix signal should wait first.
    virtual int signalShutdownDelayMs(int signal) const;
    // Begins the participant's own shutdown, which ends, at once or later,
    // with shutdownFinished().
    virtual void shutdown() = 0;

    // Starts this participant's shutdown unless it already runs; with
    // deleteWhenFinished the participant is deleted from the event loop once
    // it has finished.
    void shutdownOnce(bool deleteWhenFinished = false);
    // Reports to every group of the participant that it has finished; acts once.
    void shutdownFinished();
    bool shuttingDown() const { return mShuttingDown; }

    QShutdown(const QShutdown &) = delete;
    QShutdown &operator=(const QShutdown &) = delete;

private:
    friend class QShutdownGroup;
    friend class QShutdownDeleter;

    void startShutdown(bool deleteWhenFinished);

    QList<QShutdownGroup *> mGroups;
    QShutdownDeleter *mDeleter = nullptr;
    bool mShuttingDown = false;
    bool mFinished = false;
    bool mDeleteWhenFinished = false;
};
