#pragma once

#include <QObject>

// Arms the process alarm whenever the event loop of the creating thread
// wakes up and cancels it whenever the loop is about to block again, so that
// a loop busy for longer than the time-out receives SIGALRM. What SIGALRM
// then does is up to its handler. The alarm is process-wide: this replaces
// or cancels any other user's alarm.
class EventLoopWatchdog : public QObject
{
    Q_OBJECT

public:
    EventLoopWatchdog();
    // Cancels an alarm it armed, which nothing would cancel afterwards.
    ~EventLoopWatchdog() override;

    // Seconds; 0 when the watchdog is off.
    int timeout() const { return mTimeout; }

public slots:
    void aboutToBlock();
    void awake();

private:
    int mTimeout;
};
