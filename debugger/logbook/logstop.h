#pragma once

#include "common/utils/compactset.h"

#include <QString>

// A stop of some ranks that the user is told about, as the logbook records
// it: the message shown, the ranks and why they stopped.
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

    LogStop(const QString &message, const CompactSet<int> &ranks);

    void setStopReason(StopReason reason) { mReason = reason; }
    StopReason stopReason() const { return mReason; }
    QString message() const { return mMessage; }
    const CompactSet<int> &ranks() const { return mRanks; }

    // Signals and plug-in breakpoints warn, a fatal signal is critical, the
    // rest inform.
    bool isWarning() const { return mReason == Signal || mReason == PluginBreakpoint; }
    bool isCritical() const { return mReason == FatalSignal; }

    // Hands the stop to the logbook.
    void log() const;

private:
    QString mMessage;
    CompactSet<int> mRanks;
    StopReason mReason = NoReason;
};
