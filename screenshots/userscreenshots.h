#pragma once

#include "screenshots/screenshots.h"

#include <QPointer>

class MainGUI;
class MainWindow;

// A screenshot of the main window that the user asks for: a save dialog for
// the file name, then a picture of the whole window in the format the name's
// suffix gives. The dialog is left to the event loop; the object may go as
// soon as take() returns. Its captures print nothing.
class UserScreenshots : public Screenshots
{
    Q_OBJECT

public:
    UserScreenshots(MainWindow *window, MainGUI *logic, QObject *parent = nullptr);
    ~UserScreenshots() override;

    // Opens the save dialog over the window. A cancelled dialog writes
    // nothing; a file that cannot be written is left unwritten silently.
    void take();

    // Saves a picture of the whole window under the name; false when the
    // window is gone or the file could not be written.
    static bool saveWindow(QWidget *window, const QString &fileName);

    // Makes the Window menu's Take Screenshot item of every main-window
    // logic take one: the shell, below this folder, holds the taker.
    static void installInWindowMenu();
};
