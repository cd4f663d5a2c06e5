#pragma once

// Which threads the thread views hide. Stored in configuration files and sent
// to the debuggers as a number: only grows at the end.
enum ThreadsHidden {
    HideNone = 0,
    HideOpenMpControl = 1,
    HideSystem = 2,
};
