#pragma once

#include <QtGlobal>

#include <cstddef>

// The fields of /proc/<pid>/stat that the process queries need. Read with
// one system call and no allocation: process trees and watchers read it for
// every process of the machine.
struct ProcStat
{
    char state = '?';
    int parent = -1;
    // Clock ticks since boot; with the pid it names one process for good.
    quint64 startTime = 0;
};

// False when the process has gone or its line cannot be read.
bool readProcStat(int pid, ProcStat *stat);
// The start time of the process, which with the pid names one process for
// good: a pid seen again with another start time is another process. 0 when
// no process of that pid can be read.
quint64 processStartTime(int pid);
// Reads the fields from the text of a stat line; false when the state or the
// parent is missing. A line cut short before the start time leaves it 0.
bool parseProcStat(const char *text, size_t size, ProcStat *stat);
