#pragma once

// The kind of a profiler call tree.
namespace PsvMode {
enum Enum : int {
    // A call tree whose rows are source lines.
    Stacks = 0,
    // A flat list of functions.
    Functions = 1,
    // A tree of shared libraries.
    Libraries = 2,
    // The entry points into one shared library.
    LibraryEntryPoints = 3,
};
} // namespace PsvMode
