#pragma once

#include <QtGlobal>

// The OpenMP runtime a profiled program runs on. Stored in profiles and
// answers by number: values only grow at the end. Its text forms live with
// the profiler's answers (profiler/responses/ompruntime.h).
enum class OmpRuntime : int {
    UNKNOWN = 0,
    GCC = 1,
    ICC = 2,
    PGI = 3,
    CRAY = 4,
};

inline uint qHash(const OmpRuntime &runtime, uint = 0)
{
    return static_cast<uint>(runtime);
}
