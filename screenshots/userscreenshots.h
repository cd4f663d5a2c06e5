#pragma once

#include "screenshots/screenshots.h"

#include <QPointer>

class MainGUI;
class MainWindow;

// A screenshot of the main window that the user asks for: the program's save
// dialog for the file name (FileDialog, which gives a typed name the filter's
// ".png" and asks before replacing a file), then a PNG picture of the whole
// window. The object may go as soon as take() returns. Its captures print
// nothing.
class UserScreenshots : public Screenshots
{
    Q_OBJECT

public:
    UserScreenshots(MainWindow *window, MainGUI *logic, QObject *parent = nullptr);
    ~UserScreenshots() override;

    // Asks for the file over the window, modally, and saves the picture. A
    // cancelled dialog writes nothing; a file that cannot be written gives a
    // critical message box over the window that names it.
    void take();

    // Saves a picture of the whole window under the name; false when the
    // window is gone or the file could not be written.
    static bool saveWindow(QWidget *window, const QString &fileName);

    // Makes the Window menu's Take Screenshot item of every main-window
    // logic take one: the shell, below this folder, holds the taker.
    static void installInWindowMenu();
};
