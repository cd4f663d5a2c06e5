/*
 * Sets up the debugger's script; passing gui to the base needs KIVMainGUI's full definition.
 */
#include "screenshots/kivscreenshots.h"

#include "debugger/mainwindow/kivmaingui.h"

KIVScreenshots::KIVScreenshots(MainWindow *mainWindow, KIVMainGUI *gui, QObject *parent)
    : Screenshots(mainWindow, gui, parent)
    , mKivGui(gui)
{
}

KIVScreenshots::~KIVScreenshots() = default;
