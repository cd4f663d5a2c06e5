#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/dockfit.h"
#include "screenshots/profiler/picturefit.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace {

// A metric of a sampler plug-in that the example profile carries.
const QString customMetric = QStringLiteral("com.zorvane.metrics.custom1.interrupts");

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The most the library dock takes of the window.
constexpr int tallestDock = 500;

// A window whose docks' pictures the guide's page shows readably.
const QSize readableBound(readableGrabWidth, 800);

} // namespace

void LUMScreenshots::waitForViewFilled(QAbstractItemView *view)
{
    while (view->model() && view->model()->rowCount() == 0) {
        Waiter waiter(tr("the rows of %1").arg(view->objectName()));
        QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, &waiter, &Waiter::arrived,
                Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::modelReset, &waiter, &Waiter::arrived,
                Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::layoutChanged, &waiter, &Waiter::arrived,
                Qt::QueuedConnection);
        waiter.wait([] {});
    }
}

void LUMScreenshots::timeDisplayMenu()
{
    const StateBack back(this);
    QMenu *menu = controller()->timeDisplayModeMenu();
    if (!menu)
        throw SceneFailure(tr("the window has no time display menu"));
    // The controller reads these actions again on every toggle: they are
    // changed in place, never replaced.
    for (QAction *action : menu->actions()) {
        if (withoutAmpersands(action->text()) == QLatin1String("Auto"))
            action->setChecked(true);
        if (withoutAmpersands(action->text()) == QLatin1String("Percentages"))
            action->setVisible(false);
    }
    savePicture(menu->grab(), QStringLiteral("time_display_menu.png"));
}

void LUMScreenshots::openMpRegions()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadWaveOpenMp(false);
    if (ProjectFiles *files = gui->getProjectFiles())
        emit files->requestJumpTo(examplePath(QStringLiteral("examples/wave_openmp.c")), 216);
    waitForLoadFinished();
    LUMParallelStackView *view = gui->ompRegionsStacks();
    FeatureDockWidget *dock = gui->ompRegionsDock();
    if (!view || !dock)
        throw SceneFailure(tr("the window has no OpenMP regions view"));
    waitForViewFilled(view);
    view->expandAll();
    // The explore display raises its stacks dock through the event loop:
    // that raise goes first, so the view's own stays in front.
    waitFor(0);
    dock->raise();
    view->raise();
    view->selectHottestFrame();
    // The regions' times, functions and source lines whole in a dock no
    // wider than the guide's page shows readably, each column no wider than
    // its texts: the columns this profile leaves empty (MPI, overhead,
    // library) and the positions, which the source lines beside them
    // stand for, give up their room, and so does the run's summary, which
    // the picture does not show. The dock keeps its height.
    using Model = LUMParallelStackViewModel;
    PictureFit fit;
    fit.bound = readableBound;
    fit.dock = dock;
    fit.trees = {view};
    fit.tallest = 0;
    fit.hidden = {Model::POSITION_COLUMN};
    fit.hiddenWhenEmpty = {Model::MPI_COLUMN, Model::OMP_OVERHEAD_COLUMN, Model::LIBRARY_COLUMN};
    fit.summary = gui->summaryBar();
    const auto fitted = fitPicture(fit);
    shootTabbedWidget(dock->widget(), QStringLiteral("lum_openmp_regions_view.png"));
    // The explore's switch to the OpenMP view builds the trees once more;
    // a build that lasts puts up its modal progress window, which would
    // hold the next scene until the build ends and the window goes.
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    QWidget *window = mMainWindow;
    waitUntil(
            [selection, window] {
                return (!selection || !selection->isBuilding())
                        && (!window || !window->findChild<MultiSamplePSVModelProgressWidget *>());
            },
            tr("the OpenMP view's trees to be built"));
}

void LUMScreenshots::lumFunctionsView()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadWaveOpenMp(false);
    LUMParallelStackView *view = gui->functionsStacks();
    FeatureDockWidget *dock = gui->functionsDock();
    if (!view || !dock)
        throw SceneFailure(tr("the window has no functions view"));
    waitForViewFilled(view);
    waitFor(0);
    dock->raise();
    view->raise();
    // Every function's row whole: the dock grows taller where it must; its
    // columns whole in a dock no wider than the guide's page shows readably,
    // the self times' glyphs at the view's own width.
    PictureFit fit;
    fit.bound = readableBound;
    fit.dock = dock;
    fit.trees = {view};
    fit.kept = {LUMParallelStackViewModel::TIME_COLUMN};
    const auto fitted = fitPicture(fit);
    view->selectHottestFrame();
    shootTabbedWidget(view, QStringLiteral("lum_functions_view.png"));
}

void LUMScreenshots::lumLibraryTab()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    // The libraries are there once the profile's background processing has
    // ended: before it the picture would be of an empty view.
    const QString profile = QStringLiteral("lum/frontend/screenshots/mmult_c_optimize_Ofast.lum");
    loadProfile(examplePath(profile), examplesPath());
    LibraryTab *tab = gui->libraryTab();
    FeatureDockWidget *dock = gui->libraryDock();
    if (!tab || !dock)
        throw SceneFailure(tr("the window has no library view"));
    waitForViewFilled(tab->libraryView());
    waitFor(0);
    dock->raise();
    tab->raise();
    tab->setSelectedLibrary(QStringLiteral("[mpi]"));
    // Every library and every entry point of the chosen one, whatever
    // height the scenes before left the dock.
    fitDockToRows(mMainWindow, dock, {tab->libraryView(), tab->libraryEntryPointsView()},
                  tallestDock);
    shootTabbedWidget(tab, QStringLiteral("lum_library_tab.png"));
}

void LUMScreenshots::customMetrics()
{
    const StateBack back(this);
    loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/custom-metrics.lum")),
                examplesPath());
    resizeWindow(QSize(800, 800));
    showMetricsFitted({METRIC_RSS, METRIC_INSTR_FP}, {customMetric});
    // The custom metric's row is the picture's subject: the window keeps its
    // 800 pixels, the run's summary giving up the end of the sampling's
    // start rather than the window growing for it.
    boundWindow(QSize(800, mMainWindow->height()));
    takeScreenshot(shownMetricsDock(), QStringLiteral("custom-metrics-scaled.png"), false, true,
                   QRect(), true);
}
