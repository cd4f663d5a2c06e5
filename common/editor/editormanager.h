#pragma once

// The editor manager: for now the scope of the navigation direction, which
// the navigation history shares with it. The manager itself (open, save and
// close from the menus, split views) is still to come.
class EditorManager
{
public:
    enum NavigationDirection { Forwards = 0, Backwards = 1 };

    EditorManager() = delete;
};
