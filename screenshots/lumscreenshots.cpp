/*
 * Sets up the profiler's script; LUMMainGUI, only forward-declared in the header, must be complete
 * here.
 */
#include "screenshots/lumscreenshots.h"

#include "profiler/mainwindow/lummaingui.h"

LUMScreenshots::LUMScreenshots(MainWindow *mainWindow, LUMMainGUI *gui, QObject *parent)
    : Screenshots(mainWindow, gui, parent)
    , mLumGui(gui)
{
}

LUMScreenshots::~LUMScreenshots() = default;
