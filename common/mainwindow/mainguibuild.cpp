// The main window's side of the build manager: where its output dock goes.
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/vcs/ui/buildoutputdockwidget.h"

BuildOutputDockWidget *MainGUI::createBuildOutputView(BuildManager *manager)
{
    auto *dock = new BuildOutputDockWidget(&mainWindow(), manager);
    mBuildOutputView = dock;
    mainWindow().addDockWidget(Qt::BottomDockWidgetArea, dock);
    if (QDockWidget *io = ioDock())
        mainWindow().tabifyDockWidget(io, dock);
    return dock;
}
