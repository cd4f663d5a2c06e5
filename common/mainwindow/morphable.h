#pragma once

// Which threads the thread views hide. Stored in configuration files and sent
// to the debuggers as a number: only grows at the end.
enum ThreadsHidden {
    HideNone = 0,
    HideOpenMpControl = 1,
    HideSystem = 2,
};

// Mix-in of every view that follows the program-wide modes. Constructing one
// registers it with the broadcast and destroying it takes it out again; a
// changed mode reaches every registered view through its hook.
class Morphable
{
public:
    Morphable();
    virtual ~Morphable();

    Morphable(const Morphable &) = delete;
    Morphable &operator=(const Morphable &) = delete;

    static ThreadsHidden getThreadsHidden();
    // Does nothing when the mode is unchanged; otherwise stores it and tells
    // every registered view.
    static void setThreadsHidden(ThreadsHidden mode);

    // Whether the window works on a group of processes rather than one.
    static bool isGroupMode();
    static void setGroupMode(bool group);

protected:
    virtual void threadsHiddenChanged(ThreadsHidden mode);
};
