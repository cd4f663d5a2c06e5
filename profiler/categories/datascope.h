#pragma once

// Which threads a hit query of the merged call tree counts.
namespace DataScope {
enum Enum : int {
    // Every thread.
    Threads = 0,
    // Every thread, main-thread-only activity stretched over the idle cores
    // of its process.
    OpenMP = 1,
    MainThreadOnly = 2,
    // The names the views know them by.
    ThreadsView = Threads,
    OpenMPView = OpenMP,
};
} // namespace DataScope

// What a node's activity glyph counts.
namespace TimeGlyphMode {
enum Enum : int {
    SelfHits = 0,
    SelfAndChildHits = 1,
};
} // namespace TimeGlyphMode
