#pragma once

#include "common/utils/compactset.h"

// The rank-set type under the name the settings and the session use.
using ProcessRankSet = CompactSet<int>;

// The kinds of breakpoint, here rather than with the breakpoints so that the
// settings, which sit below them, can file command-line breakpoints by kind.
// SimpleBreakpoint takes them in as its own Type. Stored in saved sessions:
// only grows at the end.
struct BreakpointTypes {
    // ALL is never the kind of a breakpoint: it filters for every kind.
    enum Type { BREAKPOINT = 0, WATCHPOINT = 1, TRACEPOINT = 2, ALL = 3 };
};

// What the debugger's parallel stack view shows. Stored in configuration
// files as a number that is not range-checked when read, hence the fixed
// underlying type; only grows at the end.
enum ParallelStackMode : int {
    ParallelStackAllProcesses = 0,
    ParallelStackCurrentGroup = 1,
    ParallelStackCurrentProcess = 2,
    ParallelStackCurrentThread = 3,
};

// Where a launched program first stops.
enum StopLocation : int {
    StopAtMain = 0,
    StopAtMpiInit = 1,
};
