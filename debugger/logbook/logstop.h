#pragma once

#include "common/utils/compactset.h"

#include <QMetaType>
#include <QString>

// A stop of some ranks that the user is told about, as the logbook records
// it: the message shown, the ranks and why they stopped.
//
// The message is written with the placeholder "<what>" where the stopped
// thing is named; the text shown names it as "Process" (several ranks, or
// no one thread), the thread's name when the stop's one rank stopped in a
// known thread, or "Thread".
class LogStop
{
public:
    // 0 is a plain stop without a reason.
    enum StopReason {
        NoReason = 0,
        Other = 1,
        DefaultBreakpoint = 2,
        UserDefinedBreakpoint = 3,
        MemoryError = 4,
        Signal = 5,
        FatalSignal = 6,
        Watchpoint = 7,
        PluginBreakpoint = 8,
        Fork = 9,
        Exec = 10,
        Exit = 11,
        Tracepoint = 12,
        CudaKernelLaunch = 13,
        InsertBreakpointFailed = 14,
        Snapshot = 15,
    };

    LogStop()
        : LogStop(QString(), CompactSet<int>())
    {
    }
    LogStop(const QString &message, const CompactSet<int> &ranks);

    void setStopReason(StopReason reason) { mReason = reason; }
    StopReason stopReason() const { return mReason; }
    // The back end's reason for a memory error ("buffer overflow"); empty
    // for other stops.
    void setMemoryErrorReason(const QString &reason) { mMemoryErrorReason = reason; }
    const QString &memoryErrorReason() const { return mMemoryErrorReason; }
    // The unique id of the thread that stopped; -1 when the stop concerns no
    // one thread. The caller recomputes the text after setting it.
    void setThreadUniqueId(int id) { mThreadUniqueId = id; }
    int threadUniqueId() const { return mThreadUniqueId; }
    // The thread's name as the text shows it ("Thread 2"); null while not
    // known.
    void setThreadName(const QString &name) { mThreadName = name; }
    const QString &threadName() const { return mThreadName; }

    // The text shown: the message with the placeholder replaced.
    QString message() const { return mText; }
    // The message as made, placeholder and all.
    const QString &messageTemplate() const { return mMessage; }
    const CompactSet<int> &ranks() const { return mRanks; }
    // Computes the text shown from the message, the ranks and the thread,
    // and returns it.
    QString updateTargetText();

    // Signals and plug-in breakpoints warn, a fatal signal is critical, the
    // rest inform.
    bool isWarning() const { return mReason == Signal || mReason == PluginBreakpoint; }
    bool isCritical() const { return mReason == FatalSignal; }

    // Hands the stop to the logbook.
    void log() const;

private:
    QString mMessage;
    QString mText;
    CompactSet<int> mRanks;
    StopReason mReason = NoReason;
    QString mMemoryErrorReason;
    int mThreadUniqueId = -1;
    QString mThreadName;
};

Q_DECLARE_METATYPE(LogStop)
