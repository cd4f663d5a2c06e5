#pragma once

#include <QPointer>
#include <QWidget>

class IdleWatcher;
class MainGUI;

// Pictures of the main window taken each time the program becomes idle,
// when the suite setting SCREENSHOT_ON_IDLE is on: its text is the path
// prefix, so the pictures are <prefix>-0.png, <prefix>-1.png and so on.
class Screenshot
{
public:
    Screenshot() = delete;

    // The window the pictures grab: the main window, handed over by the
    // program's start-up in every run.
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow() { return sWindow; }

    // One picture when the setting is on and a window is set. A picture
    // that cannot be saved warns once and switches the pictures off for
    // the rest of the run.
    static void takeScreenshotIfEnabled();
    // A picture at each switch of the watcher from busy to idle.
    static void takeAtIdle(IdleWatcher *watcher);
    // The same for the idle watcher of every session the controller starts.
    static void takeAtIdlePoints(MainGUI *gui);

    // The number in the next picture's name.
    static int screenshotId() { return sScreenshotId; }

private:
    // Not owned; null until set, and again once the window is gone.
    static QPointer<QWidget> sWindow;
    static int sScreenshotId;
    static bool sSwitchedOff;
};
