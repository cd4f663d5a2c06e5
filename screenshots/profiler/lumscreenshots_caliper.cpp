// The profiler's pictures of a program whose code regions are marked by
// Caliper annotations: the selected regions in the metrics timeline, the
// regions tab, and the whole window in region-focused activity.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/profiler/picturefit.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/syscalls.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QHeaderView>

namespace {

const QSize mainWindowBound(1200, 800);
// The timeline alone is pictured: a window no wider than the guide's page
// shows at a readable scale leaves its summary bar, not in the picture,
// to make do.
const QSize chartBound(readableGrabWidth, 800);

} // namespace

void LUMScreenshots::caliperSelectedRegions()
{
    const StateBack back(this);
    loadCaliperSlowF();
    MetricView *metrics = controller()->metricView();
    if (!metrics)
        throw SceneFailure(tr("the window has no metrics timeline"));
    boundWindow(mainWindowBound);
    // Hidden as a user hides them, so that the timeline is fitted to the
    // rows left.
    showMetricsFitted({METRIC_INSTR_FP, METRIC_BIGGLYPH_MAIN_THREAD, METRIC_RSS}, {});
    // The fit widens the window for the summary bar, which the picture of
    // the timeline leaves out.
    boundWindow(chartBound);
    waitFor(0);
    // The timeline itself, not the rest of its dock.
    takeScreenshot(metrics, QStringLiteral("lum_caliper_selected_regions_chart.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::caliperRegionsTab()
{
    const StateBack back(this);
    loadCaliperSlowF();
    boundWindow(mainWindowBound);
    FeatureDockWidget *dock = controller()->regionsDock();
    if (!dock || !dock->widget())
        throw SceneFailure(tr("the window has no regions tab"));
    // The explore display's own raise of its stacks goes through first.
    waitFor(0);
    dock->raise();
    shootTabbedWidget(dock->widget(), QStringLiteral("lum_caliper_regions_tab.png"));
}

void LUMScreenshots::caliperAllRegionsView()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadCaliperSlowF();
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    LUMParallelStackView *view = gui->mainThreadStacks();
    FeatureDockWidget *dock = gui->mainThreadOnlyStacksDock();
    if (!tool || !view || !dock || !mMainWindow)
        throw SceneFailure(tr("the window has no main-thread stacks"));
    gui->setRegionsFocusedTimeGlyphModeEnabled(true);
    waitForViewFilled(view);
    view->expandAll();
    waitFor(0);
    dock->raise();
    view->selectHottestFrame();
    view->raise();
    // The picture is of the regions, the source without a text cursor.
    clearSourceFocus();
    // The picture's frame shows the title; the grab itself has no title bar.
    mMainWindow->setWindowTitle(
            QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - %1 %2")
                    .arg(tool->getFriendlyName(), sc_version()));
    // As narrow as the guide's page shows at a readable scale, growing for
    // what the summary bar and the stacks need whole.
    boundWindow(QSize(readableWindowWidth, mainWindowBound.height()));
    // Every timeline row, every open row of the stacks and their headers
    // whole: the bounded window grows where it must. No row is shown or
    // hidden here, so the timeline is asked to fit its rows itself.
    MetricView *metrics = metricsTimeline();
    metrics->forceResizeHeight(metrics->getMetricGraphPanelHeight(), MetricView::ResizeToFit);
    showMetricsFitted({}, {});
    // The stacks take their room from the central area, not from the
    // timeline's rows (the fitted height is its maximum).
    const HeightLimitsBack heights(metrics);
    metrics->setMinimumHeight(metrics->maximumHeight());
    // The regions are the picture's subject, not the run's summary, which
    // the fit above grew the window for: the window is as narrow as the
    // guide's page shows readably again, the summary giving up the end of
    // the sampling's start. Every open row of the stacks and each column as wide as its header
    // and rows, no wider: the stacks' figures give the room their defaults
    // keep to the source beside them. The source lines are not its subject
    // either: a long one gives up its end rather than the window grow wider
    // than the guide's page shows readably. The other columns' texts stay
    // whole, the window wider where they need it.
    PictureFit fit;
    fit.bound = QSize(readableWindowWidth, mMainWindow->height());
    fit.dock = dock;
    fit.trees = {view};
    fit.endsGiveWay = LUMParallelStackViewModel::SOURCE_LINE_COLUMN;
    const auto fitted = fitPicture(fit);
    takeScreenshot(mMainWindow, QStringLiteral("lum_caliper_all_regions_view.png"), false, true,
                   QRect(), true);
}
