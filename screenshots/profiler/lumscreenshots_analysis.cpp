#include "screenshots/profiler/lumscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"

#include <memory>

void LUMScreenshots::processesAndCoresDialog()
{
    // Never shown: the capture renders it off screen, and it goes with the
    // scene.
    auto dialog = std::make_unique<ProcessesAndCoresDialog>(MainWindow::getWindow());
    dialog->setTarget(QStringLiteral("wave_openmp"));
    dialog->setNumProcesses(256);
    dialog->setNumNodes(16);
    dialog->setCoresPerProcess(4);
    dialog->setMaxCoresPerProcess(4);
    dialog->setAverageCoresPerProcess(4.0);
    dialog->setGuessedCoresPerProcess(4);
    dialog->setMaxCoresPerNode(4, 4);
    takeScreenshot(dialog.get(), QStringLiteral("lum_processes_and_cores.png"), false, true,
                   QRect(), true);
}
