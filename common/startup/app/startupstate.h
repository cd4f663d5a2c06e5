#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>

// What start-up shares with the message handler and the crash handler,
// which may run on any thread: whether messages go to standard error
// instead of message boxes, whether the windows are drawn offscreen, and
// the main window once it exists.
struct StartupState
{
    std::atomic<bool> messagesToConsole {false};
    // The application runs on Qt's offscreen platform (a run without a user
    // picks it): no screen shows its windows.
    std::atomic<bool> offscreenPlatform {false};
    // Whether the main window is up and not yet shutting down; the crash
    // handler reads this instead of the pointer below.
    std::atomic<bool> hasMainWindow {false};
    // Written and read on the GUI thread only.
    QPointer<QWidget> mainWindow;

    static StartupState &instance();
};
