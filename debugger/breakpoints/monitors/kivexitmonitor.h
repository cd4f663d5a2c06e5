#pragma once

#include "common/mainwindow/exitmonitor.h"

// The debugger's exit monitor: it sets the exit, abort, throw and catch
// breakpoints and the stop-on settings that the "stops" configuration asks
// for. Memory debugging in a run without a user needs the exit breakpoints
// whatever the setting: the leak report is made when a process exits.
class KIVExitMonitor : public ExitMonitor
{
    Q_OBJECT
public:
    explicit KIVExitMonitor(QObject *parent);

    void addBreakpoints(const CompactSet<int> &ranks) override;
};
