// The MPI communication matrix pictures: the matrix dialog over the
// examples (as it opens, zoomed, a cell selected, the fire program's three
// runs), the run dialog's matrix panel, the window's matrix action and the
// fire program's call statistics and stacks.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/fieldroom.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/windowgrowth.h"

#include "common/mainwindow/mainwindow.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "gui-util/detailswidget.h"
#include "profiler/analysis/gui/gridheatmapview.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/mpicommheatmapmodel.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QCoreApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

#include <memory>

namespace {

const QString matrixExamples = QStringLiteral("lum/frontend/screenshots");
const QString allToAll = QStringLiteral("mpicommmatrix_p2p_16p_all.lum");
const QString ring = QStringLiteral("mpicommmatrix_ring64.lum");
const QString fireBaseline = QStringLiteral("mpicommmatrix_fire_baseline_16p.lum");
const QString fireIo = QStringLiteral("mpicommmatrix_fire_io_16p.lum");
const QString fireBalanced = QStringLiteral("mpicommmatrix_fire_balanced_16p.lum");
// Where the heat map starts a new selection's dashes.
constexpr qreal selectionDashStart = 0.5;

} // namespace

// ---- The matrix dialog ----

MpiCommMatrixDialog *LUMScreenshots::openedCommMatrixDialog(const QString &example)
{
    loadProfile(examplePath(PathString::filePath(PathString(matrixExamples), example)),
                examplesPath());
    LUMMainGUI *gui = controller();
    gui->showMpiCommMatrixDialog();
    MpiCommMatrixDialog *dialog = gui->mpiCommMatrixDialog();
    if (!dialog)
        throw SceneFailure(tr("the communication matrix dialog did not open over %1").arg(example));
    waitForCommMatrixLoaded();
    return dialog;
}

void LUMScreenshots::commMatrixDialogSwitchMatrix(const QString &name)
{
    MpiCommMatrixDialog *dialog = controller()->mpiCommMatrixDialog();
    QComboBox *chooser = dialog ? dialog->matrixChooser() : nullptr;
    if (!chooser)
        throw SceneFailure(tr("the communication matrix dialog has no matrix chooser"));
    const int index = chooser->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        throw SceneFailure(tr("the communication matrix dialog has no matrix %1").arg(name));
    chooser->setCurrentIndex(index);
    QCoreApplication::processEvents();
    waitForCommMatrixLoaded();
}

void LUMScreenshots::selectCommMatrixCell(const QPoint &cell)
{
    MpiCommMatrixDialog *dialog = controller()->mpiCommMatrixDialog();
    GridHeatmapView *view = dialog ? dialog->heatmapView() : nullptr;
    if (!view || !view->model())
        throw SceneFailure(tr("the communication matrix dialog has no heat map"));
    view->createSelectedSquare(cell);
    if (!view->hasSelectedSquare() || view->selectedCell() != cell)
        throw SceneFailure(tr("the matrix has no cell (%1, %2)").arg(cell.x()).arg(cell.y()));
    QCoreApplication::processEvents();
    waitForCommMatrixLoaded();
}

void LUMScreenshots::saveCommMatrixDialog(const QString &fileName)
{
    MpiCommMatrixDialog *dialog = controller()->mpiCommMatrixDialog();
    if (!dialog)
        throw SceneFailure(tr("the communication matrix dialog is not open"));
    // The selected cell's dashes march on a timer and are never set back: the
    // picture shows them where a new selection starts them, however long
    // this scene and the ones before it took, set once the events before
    // the grab have settled, so that no tick moves them on.
    GridHeatmapView *view = dialog->heatmapView();
    const auto dashesAtTheirStart = [view] {
        QGraphicsScene *scene = view ? view->scene() : nullptr;
        if (!scene)
            return;
        for (QGraphicsItem *item : scene->items()) {
            auto *square = qgraphicsitem_cast<QGraphicsRectItem *>(item);
            if (!square || square->pen().style() == Qt::SolidLine)
                continue;
            QPen pen = square->pen();
            pen.setDashOffset(selectionDashStart);
            square->setPen(pen);
        }
    };
    // Scaled to the guide's width where wider, as the framed pictures are.
    double scale = 1.0;
    const QPixmap picture
            = capture(dialog, false, true, QRect(), false, &scale, dashesAtTheirStart);
    savePicture(picture, fileName, scale);
}

void LUMScreenshots::commMatrixDialog()
{
    const StateBack back(this);
    openedCommMatrixDialog(allToAll);
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_dialog.png"));
}

void LUMScreenshots::commMatrixDialogZoom()
{
    const StateBack back(this);
    GridHeatmapView *view = openedCommMatrixDialog(ring)->heatmapView();
    if (!view)
        throw SceneFailure(tr("the communication matrix dialog has no heat map"));
    // Cleared first: while set, the view fits the whole matrix again.
    view->mFitInView = false;
    view->scale(2.0, 2.0);
    QCoreApplication::processEvents();
    waitForCommMatrixLoaded();
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_dialog_zoom.png"));
}

void LUMScreenshots::commMatrixDialogTimeSelection()
{
    const StateBack back(this);
    openedCommMatrixDialog(allToAll);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_TIME);
    selectCommMatrixCell(QPoint(8, 7));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_dialog_selection.png"));
}

void LUMScreenshots::commMatrixDialogBaselineTimeExample()
{
    const StateBack back(this);
    openedCommMatrixDialog(fireBaseline);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_TIME);
    selectCommMatrixCell(QPoint(4, 5));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_fire_baseline_time.png"));
}

void LUMScreenshots::commMatrixDialogBaselineVolumeExample()
{
    const StateBack back(this);
    openedCommMatrixDialog(fireBaseline);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_BYTES_TRANSFERRED);
    selectCommMatrixCell(QPoint(0, 9));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_fire_baseline_volume.png"));
}

void LUMScreenshots::commMatrixDialogIOTimeExample()
{
    const StateBack back(this);
    openedCommMatrixDialog(fireIo);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_TIME);
    selectCommMatrixCell(QPoint(8, 5));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_fire_io_time.png"));
}

void LUMScreenshots::commMatrixDialogIOVolumeExample()
{
    const StateBack back(this);
    openedCommMatrixDialog(fireIo);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_BYTES_TRANSFERRED);
    selectCommMatrixCell(QPoint(8, 7));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_fire_io_volume.png"));
}

void LUMScreenshots::commMatrixDialogBalancedTimeExample()
{
    const StateBack back(this);
    openedCommMatrixDialog(fireBalanced);
    commMatrixDialogSwitchMatrix(MPI_COMM_MATRIX_TIME);
    selectCommMatrixCell(QPoint(9, 6));
    saveCommMatrixDialog(QStringLiteral("lum_mpi_comm_matrix_fire_balanced_time.png"));
}

// ---- The run dialog's matrix panel ----

MpiCommMatrixDetailsWidget *LUMScreenshots::tickedCommMatrixPanel(KIVRun *run)
{
    if (!qobject_cast<LUMRunDialog *>(run))
        throw SceneFailure(tr("the run dialog is not the profiler's"));
    Screenshots::childField<DetailsWidget>(run, "mpiDetailsWidget")->setChecked(true);
    Screenshots::childField<MPIConfigurationWidget>(run, "mpiDetailsWidgetContents")
            ->setNumProcesses(16);
    auto *panel = Screenshots::childField<MpiCommMatrixDetailsWidget>(
            run, "LUMRunDialog::mMpiCommMatrixDetailsWidget");
    panel->setChecked(true);
    return panel;
}

void LUMScreenshots::commMatrixRunDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    Screenshots::childField<QComboBox>(run.get(), "appName")
            ->setEditText(QStringLiteral("/home/user/kiv/examples/wave_c"));
    tickedCommMatrixPanel(run.get());
    // The bar's range is the sections' laid out at the dialog's final size.
    Screenshots::settleWindowSize(run.get());
    QScrollBar *bar = Screenshots::childField<QScrollArea>(run.get(), "scrollArea")
                              ->verticalScrollBar();
    bar->setValue(bar->maximum());
    takeScreenshot(run.get(), QStringLiteral("lum_mpi_comm_matrix_run_dialog.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::commMatrixRunDialogAuto()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    takeScreenshot(tickedCommMatrixPanel(run.get()),
                   QStringLiteral("lum_mpi_comm_matrix_run_dialog_auto.png"), false, false, QRect(),
                   false);
}

void LUMScreenshots::commMatrixRunDialogManual()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    MpiCommMatrixDetailsWidget *panel = tickedCommMatrixPanel(run.get());
    for (const auto &[type, ticked] : {std::pair(1, false), std::pair(2, true), std::pair(4, true)}) {
        QCheckBox *box = panel->button(MpiCommMatrixType::value_type(type));
        if (!box)
            throw SceneFailure(tr("the matrix panel has no box of value %1").arg(type));
        box->setChecked(ticked);
    }
    // The ticks lay the dialog out again, and it may widen: pictured before
    // that has passed, the panel is at a width it leaves.
    takeScreenshot(panel, QStringLiteral("lum_mpi_comm_matrix_run_dialog_manual.png"), false, false,
                   QRect(), false);
}

// ---- The window's action and the fire program's views ----

QPixmap LUMScreenshots::grabAllRows(QTreeView *view)
{
    int rows = 0;
    for (QModelIndex index = view->model() ? view->model()->index(0, 0) : QModelIndex();
         index.isValid(); index = view->indexBelow(index))
        rows += view->visualRect(index).height();
    const QHeaderView *header = view->header();
    const int frame = 2 * view->frameWidth();
    const int height = rows + frame + (header && !header->isHidden() ? header->height() : 0)
            + (view->horizontalScrollBar()->isVisible() ? view->horizontalScrollBar()->height() : 0);
    // The layout gives the view its height back in its next pass.
    const QSize laidOut = view->size();
    view->resize(laidOut.width(), height);
    const QPixmap picture = view->grab();
    view->resize(laidOut);
    return picture;
}

void LUMScreenshots::commMatrixIcon()
{
    const StateBack back(this);
    loadProfile(examplePath(PathString::filePath(PathString(matrixExamples), allToAll)),
                examplesPath());
    QAction *action = windowAction(QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"));
    if (!action)
        throw SceneFailure(tr("the communication matrix action is not there"));
    saveIcon(action->icon(), QStringLiteral("lum_mpi_comm_matrix_icon.png"));
}

void LUMScreenshots::commMatrixBaselineExampleCallStats()
{
    const StateBack back(this);
    loadProfile(examplePath(PathString::filePath(PathString(matrixExamples), fireBaseline)),
                examplesPath());
    LUMMainGUI *gui = controller();
    gui->initMpiCallMetricsDialog();
    LUMMpiCallMetricsDialog *dialog = gui->mpiCallMetricsDialog();
    QTableView *table = dialog ? dialog->callTable() : nullptr;
    QAbstractItemModel *sorted = table ? table->model() : nullptr;
    if (!sorted || !table->selectionModel())
        throw SceneFailure(tr("the MPI call statistics dialog is not there"));
    const QModelIndex fourth = sorted->index(3, 0);
    if (!fourth.isValid())
        throw SceneFailure(tr("the MPI call statistics have fewer than four calls"));
    table->selectionModel()->select(fourth, QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
    // No wider than the guide's page shows readably: the line above the
    // table, the widest of the dialog's texts, wraps rather than holding the
    // dialog wider.
    auto *tablePanel = Screenshots::childField<QWidget>(dialog, "tableWidget");
    auto *split = Screenshots::childField<QSplitter>(dialog, "splitter");
    QLabel *intro = nullptr;
    for (QLabel *label : tablePanel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text().startsWith(QLatin1String("Statistics from all MPI calls")))
            intro = label;
    }
    // Its row's room beside the link goes to it, so that it wraps no more
    // than it must.
    QBoxLayout *introRow = nullptr;
    if (intro) {
        intro->setWordWrap(true);
        if (QLayoutItem *first = tablePanel->layout()->itemAt(0))
            introRow = qobject_cast<QBoxLayout *>(first->layout());
        if (introRow)
            introRow->setStretchFactor(intro, 1);
    }
    fieldroom::settle(dialog);
    // The splitter keeps its pane's least width until told it changed.
    split->updateGeometry();
    dialog->layout()->invalidate();
    dialog->layout()->activate();
    fieldroom::settle(dialog);
    if (dialog->width() > readableGrabWidth) {
        dialog->resize(std::max(dialog->minimumSizeHint().width(), readableGrabWidth),
                       dialog->height());
        fieldroom::settle(dialog);
    }
    // Every call's row whole: the dialog grows by the rows' height, all of
    // it given to the table's pane.
    growTablePaneToRows(dialog, split, table);
    // Scaled to the guide's width, as the matrix dialog's pictures are.
    double scale = 1.0;
    const QPixmap picture = capture(dialog, false, true, QRect(), false, &scale);
    savePicture(picture, QStringLiteral("lum_mpi_comm_matrix_fire_baseline_callstats.png"), scale);
    // The dialog as the program lays it out for the scenes after this one.
    if (intro)
        intro->setWordWrap(false);
    if (introRow)
        introRow->setStretchFactor(intro, 0);
}

void LUMScreenshots::commMatrixBaselineExamplePSV()
{
    const StateBack back(this);
    loadProfile(examplePath(PathString::filePath(PathString(matrixExamples), fireBaseline)),
                examplesPath());
    LUMParallelStackView *stacks = controller()->mainThreadStacks();
    if (!stacks || !mMainWindow)
        throw SceneFailure(tr("the window has no main-thread stacks view"));
    // Its dock in front, in a window of the guide's size: the view is as
    // wide as the window gives it.
    QDockWidget *dock = nullptr;
    for (QWidget *parent = stacks->parentWidget(); parent && !dock; parent = parent->parentWidget())
        dock = qobject_cast<QDockWidget *>(parent);
    if (!dock)
        throw SceneFailure(tr("the main-thread stacks view is in no dock"));
    dock->show();
    dock->raise();
    resizeWindow(QSize(1200, 800));
    waitForViewFilled(stacks);
    QAbstractItemModel *model = stacks->model();
    const QModelIndexList found
            = model ? model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("12 others"), 1,
                                   Qt::MatchExactly | Qt::MatchRecursive)
                    : QModelIndexList();
    if (found.isEmpty())
        throw SceneFailure(tr("the main-thread stacks have no row \"12 others\""));
    stacks->expand(found.first());
    settlePicture(stacks);
    // The view shows the row's hottest frame on its opening, and the window
    // that frame's source, whose new selection lays the view's rows out
    // afresh and closes the row again: it is opened once more, with the
    // rows above it, without that choice.
    if (!stacks->isExpanded(found.first())) {
        const QSignalBlocker quiet(stacks);
        for (QModelIndex row = found.first(); row.isValid(); row = row.parent())
            stacks->expand(row);
    }
    settlePicture(stacks);
    // Every row in view, at the width the guide shows readably, each column
    // as wide as what it shows, whatever widths an earlier scene left them
    // at (the library's, which no row of the run fills, as its title): the
    // source lines take the rest, whole, and the window grows where they
    // need more. The view widens its functions, positions and libraries to
    // their sample widths where it has room, but only those no one else has
    // sized since, which an earlier scene may have done: the fit sizes them
    // again until they hold. The widths come back for the scenes after
    // this one.
    PictureFit fit;
    fit.dock = dock;
    fit.trees = {stacks};
    const auto fitted = fitPicture(fit);
    savePictureAtPageWidth(grabAllRows(stacks),
                           QStringLiteral("lum_mpi_comm_matrix_fire_baseline_psv.png"));
}
