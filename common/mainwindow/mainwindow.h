#pragma once

#include <QMainWindow>

// The single main window both tools share. Created on first use after the
// application object exists; start-up destroys it before the application.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static MainWindow *getWindow();
    // Deletes the window, when there is one; the next getWindow() makes a
    // new one.
    static void destroyWindow();

private:
    MainWindow();
};
