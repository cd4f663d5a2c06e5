#pragma once

#include <QString>

// What the user is asked when a breakpoint could not be set on some or all
// ranks and may be retried as pending (set when a library defines it).
struct PendingBreakpointFacts
{
    QString function; // empty for a breakpoint by file and line
    QString file;
    bool addedSomewhere = false;
    QString failedRanks; // rank texts, e.g. "ranks 0-1"
    QString addedRanks;
    bool interactive = true;
    bool pythonFunctionCandidate = false;
};

QString pendingBreakpointQuestion(const PendingBreakpointFacts &facts);
QString pendingBreakpointTitle(bool tracepoint);
