#pragma once

// The OpenMP runtime a profiled program runs on. Stored in profiles and
// answers by number: values only grow at the end.
enum class OmpRuntime : int {
    UNKNOWN = 0,
    GCC = 1,
    ICC = 2,
    PGI = 3,
    CRAY = 4,
};
