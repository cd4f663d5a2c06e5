#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/fieldroom.h"
#include "screenshots/profiler/windowgrowth.h"

#include "common/mainwindow/mainwindow.h"
#include "platform/charts/chart.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"
#include "profiler/mainwindow/lummaingui.h"

#include <QItemSelectionModel>
#include <QLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>

#include <algorithm>
#include <memory>

void LUMScreenshots::lumMpiCallStatisticsDialog()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadSlowF90();
    // A new dialog over the loaded profile, never shown: the captures
    // render it off screen.
    gui->initMpiCallMetricsDialog();
    LUMMpiCallMetricsDialog *dialog = gui->mpiCallMetricsDialog();
    if (!dialog)
        throw SceneFailure(tr("the MPI call statistics dialog is not there"));
    auto *table = childField<QTableView>(dialog, "mpiCallTable");
    // Without a second call nothing is selected, and the pictures are taken
    // all the same.
    table->selectionModel()->select(dialog->proxy()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect
                                            | QItemSelectionModel::Rows);
    childField<QRadioButton>(dialog, "timeButton")->click();
    auto *call = childField<LUMMpiCallMetricWidget>(dialog, "mpiCallWidget");
    if (!call->chart())
        throw SceneFailure(tr("the MPI call statistics have no histogram"));
    // The table's panel no wider than the guide's page shows at a readable
    // scale, as far as the dialog's least width lets it, and every call's
    // row whole: the dialog grows by the rows' height, all of it given to
    // the table's pane.
    auto *tablePanel = childField<QWidget>(dialog, "tableWidget");
    fieldroom::settle(dialog);
    if (const int over = tablePanel->width() - readableGrabWidth; over > 0) {
        dialog->resize(std::max(dialog->minimumSizeHint().width(), dialog->width() - over),
                       dialog->height());
        fieldroom::settle(dialog);
    }
    auto *split = childField<QSplitter>(dialog, "splitter");
    growTablePaneToRows(dialog, split, table);
    takeScreenshot(tablePanel, QStringLiteral("lum_mpi_call_statistics_table.png"), false, true,
                   QRect(), true);
    takeScreenshot(call->chart(), QStringLiteral("lum_mpi_call_statistics_histogram.png"), false,
                   true, QRect(), true);
    // The call's name and statistics, 10 pixels wider each side than their
    // layout and without the histogram mode box at its foot.
    auto *stats = call->findChild<QLayout *>(QStringLiteral("callStats"));
    if (!stats)
        throw SceneFailure(tr("the field callStats is not there"));
    const QRect contents = stats->contentsRect();
    const int modeBox = childField<QWidget>(call, "histogramModeBox")->height();
    takeScreenshot(call, QStringLiteral("lum_mpi_call_statistics_stats.png"), false, true,
                   QRect(QPoint(contents.left() - 10, contents.top()),
                         QPoint(contents.right() + 10, contents.bottom() - modeBox)),
                   true);
}

void LUMScreenshots::processesAndCoresDialog()
{
    const StateBack back(this);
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
    // The job's 1024 cores, 4 for each of 256 processes, fill its 16 nodes
    // of 64 cores each.
    dialog->setMaxCoresPerNode(64, 64);
    takeScreenshot(dialog.get(), QStringLiteral("lum_processes_and_cores.png"), false, true,
                   QRect(), true);
}
