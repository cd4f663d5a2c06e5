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
    // Written and read on the GUI thread only.
    QPointer<QWidget> mainWindow;

    static StartupState &instance();
};
