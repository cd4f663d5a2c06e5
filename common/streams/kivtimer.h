#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QString>

// Named timing events for self-timing, switched on by the suite settings
// TIME_SELF (print each event's duration) or TIME_SELF_TRACE (append begin and
// end records to a trace file in Chrome's Trace Event Format, one JSON object
// and a comma per line). Processes of one run share a time axis through
// STRIX_TIME_SELF_REFERENCE, which the first of them sets.
//
// The settings are read once, when masterTimer is built before main() runs.
// Events may be timed from any thread.
class KIVTimer
{
public:
    KIVTimer();
    ~KIVTimer();

    KIVTimer(const KIVTimer &) = delete;
    KIVTimer &operator=(const KIVTimer &) = delete;

    static KIVTimer masterTimer;

    bool hasEvent(const QString &name) const;
    bool hasEvent(const char *name) const;
    qint64 elapsedMicroSec() const;
    qint64 elapsedMilliSec() const;

    void eventStart(const QString &name);
    void eventStart(const char *name);
    // warn: log "Event not found" when no event of that name is running.
    void eventEnd(const QString &name, bool warn = true);
    void eventEnd(const char *name, bool warn = true);

    void traceEvent(int pid, const QString &name, const char *phase);
    void traceRSS(int, const char *) {}
    void traceDebuggerRSS(int) {}

private:
    void traceEventLocked(int pid, const QString &name, const char *phase);

    mutable QMutex m_lock;
    QHash<QString, qint64> m_events; // name -> start, ms since construction
    QDateTime m_constructed;
    qint64 m_referenceOffset = 0; // microseconds
    QElapsedTimer m_elapsed;
    QFile m_traceFile;
    bool m_enabled = false;
};
