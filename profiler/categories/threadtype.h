#pragma once

// The kind of thread a merged call-tree node runs on, decided when its hits
// are categorised; 0 until then (and for the root).
namespace ThreadType {
enum Enum : int {
    None = 0,
    Pthread = 1,
    Main = 2,
    MpiThread = 3,
    OmpThread = 4,
    MpiMonitor = 5,
    OmpMonitor = 6,
};
} // namespace ThreadType
