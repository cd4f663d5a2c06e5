#pragma once

#include <QPointer>
#include <QWidget>

// The window that pictures taken at idle points grab: the main window,
// handed over by the program's start-up in every run.
class Screenshot
{
public:
    Screenshot() = delete;

    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow() { return sWindow; }

private:
    // Not owned; null until set, and again once the window is gone.
    static QPointer<QWidget> sWindow;
};
