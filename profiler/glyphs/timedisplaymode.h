#pragma once

// How a share of time is printed: a percentage of the total, or a core time
// (hits times the duration of one sample) in a unit. The values are those
// of the profiler's time display menu and its setting.
namespace TimeDisplayMode {
enum Enum : int {
    Percentage = 0,
    Auto = 1,
    Weeks = 2,
    Days = 3,
    Hours = 4,
    Minutes = 5,
    Seconds = 6,
    Milliseconds = 7,
};
} // namespace TimeDisplayMode
