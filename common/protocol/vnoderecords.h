#pragma once

#include <QVector>

// Plain C records through which answers cross the C-style interface of the
// protocol library. Every record and array comes from the C allocator and
// owns what it points to; free them with the functions below.

// One list of variables (built by the variables answer).
struct VNodeVariables
{
    char **names;            // count + 1 entries, null-terminated; entries may be null
    VNodeVariables **children; // count entries; null where there is no nested list
    char **values;           // as names
    char **types;            // as names
    char **rttiTypes;        // as names
    int *languages;          // count + 1 entries
    int *tags;               // count + 1 entries
    int *pointerLocations;   // count entries
    int variableCount;
};

// The status of one process (built by the back-end side).
struct VNodeStatus
{
    char *signal;
    char *signalDescription;
    char *oldValue;
    char *newValue;
    char *newTarget;
    char *cudaKernelName;
    QVector<int> *breakpoints; // never null in a record from v_new_status
    int state;
    int pid;
    int stopThread;
};

// A stop: the status record (may be null) and the watches deleted by it.
struct VNodeStop
{
    VNodeStatus *status;
    int *deletedWatches;
    int deletedWatchCount;
    char symbolsChanged;
    char gpuContextEvent;
};

// Each of these ignores a null record.
void v_free_variables(VNodeVariables *record);
VNodeStatus *v_new_status();
void v_free_status(VNodeStatus *record);
void v_free_stop(VNodeStop *record);
