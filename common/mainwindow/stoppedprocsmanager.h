#pragma once

#include "common/utils/compactset.h"

#include <QObject>
#include <QTimer>

// Told of every stop and process change, it keeps a snapshot of the ranks
// that are ready. Stops come in bursts: each one restarts a one-second
// timer, and a report or clear stops it.
class StoppedProcsManager : public QObject
{
    Q_OBJECT

public:
    explicit StoppedProcsManager(QObject *parent = nullptr);

    void stopReceived();
    const CompactSet<int> &readySnapshot() const { return mReady; }
    bool isTimerActive() const { return mTimer.isActive(); }

public slots:
    void reportStopped();
    // Nothing in group mode, where the snapshot follows the group.
    void procChanged();
    void clear();

private:
    CompactSet<int> mReady;
    QTimer mTimer;
};
