#pragma once

#include "profiler/samples/ompruntime.h"

#include <QString>

class Position;

// Classifies a stack frame by its function name, and where needed by its
// library and the position of its caller: MPI and SHMEM calls, MPI file
// I/O, OpenMP region bodies, runtime internals and worker threads, pthread
// synchronisation, accelerator runtimes and I/O calls. Asked for every node
// of the merged call trees, so the patterns are compiled once per process.
class CategoriseFrames
{
public:
    // Prefixes MPI_, PMPI_, _PMI_, OMPI_, shmem_ (any case), or start_pes.
    static bool isAnyMpiFunction(const QString &name);
    static bool isAnyShmemFunction(const QString &name);
    // False for MPI file calls (I/O) and for non-MPI names; otherwise rest
    // gets the name after its first '_'.
    static bool isMpiFunction(const QString &name, QString &rest);
    // The operation (rest of isMpiFunction) begins with a collective's name.
    static bool isCollectiveMpiFunction(const QString &operation);

    static bool isCUDAdriverFunction(const QString &name);
    static bool isAcceleratorFunction(const QString &name, const QString &library);

    static bool isPthreadSyncFunction(const QString &name);
    // isRead is set to whether one of the read patterns matched.
    static bool isIoFunction(const QString &name, bool &isRead);

    static bool isGccOmpRegionFunction(const QString &name);
    static bool isOmpRegionFunction(const QString &name, const Position &caller);
    static bool isUnknownFunctionFromOmpLibrary(const QString &name, const Position &position);
    static bool isOmpInternalCall(const QString &name);
    static OmpRuntime identifyOmpWorkerThread(const QString &name);
    static bool isMpiWorkerThread(const QString &name);

    CategoriseFrames() = delete;
};
