#pragma once

// Which threads the profiler's views show. The numbers are those the
// command line and the saved settings carry.
namespace LUMViewMode {
enum Enum {
    Unset = 0,
    Threads = 1,
    OpenMP = 2,
    MainThreadOnly = 3,
};
} // namespace LUMViewMode
