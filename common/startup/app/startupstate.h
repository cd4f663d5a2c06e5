#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>

// What start-up shares with the message handler and the crash handler,
// which may run on any thread: whether messages go to standard error
// instead of message boxes, and the main window once it exists.
struct StartupState
{
    std::atomic<bool> messagesToConsole {false};
    // Whether the main window is up and not yet shutting down; the crash
    // handler reads this instead of the pointer below.
    std::atomic<bool> hasMainWindow {false};
    // Written and read on the GUI thread only.
    QPointer<QWidget> mainWindow;

    static StartupState &instance();
};
