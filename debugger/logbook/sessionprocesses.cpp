/*
 * Holds the installed answerer in one plain pointer, without locking or ownership.
 */
#include "debugger/logbook/sessionprocesses.h"

namespace {
SessionProcesses *sCurrent = nullptr;
}

SessionProcesses *SessionProcesses::current()
{
    return sCurrent;
}

void SessionProcesses::install(SessionProcesses *processes)
{
    sCurrent = processes;
}
