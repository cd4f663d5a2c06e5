// The pictures of profiles other than the slow example: a profiled Python
// script explored, and the metrics timeline showing the file read and file
// write rates.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/profiler/summarybarfit.h"
#include "screenshots/profiler/windowgrowth.h"

#include "common/editor/codeeditor.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/position.h"
#include "common/utils/syscalls.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewcolumns.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>

namespace {

const char notOnLine[] = "CodeEditor file not on correct line";

// How the stacks' text for a position whose file was not found begins.
QString notFound()
{
    const auto wordings = LUMParallelStackViewColumns::SourceWordings::translated();
    return wordings.notFound.left(wordings.notFoundAt);
}

// Whether the window has laid the metrics dock out as high as its summary
// bar and graphs of the height, and no higher.
bool metricsDockAt(const QDockWidget *dock, const QWidget *bar, int graphs)
{
    const QWidget *content = dock->widget();
    return content && content->height() == bar->sizeHint().height() + graphs
        && dock->height() <= content->geometry().bottom() + 1;
}

} // namespace

void LUMScreenshots::pythonProfilingExplore()
{
    const StateBack back(this);
    loadPython(true);
    LUMMainGUI *gui = controller();
    LUMParallelStackView *view = gui->mainThreadStacks();
    ParallelStackViewModel *model = view ? view->psvModel() : nullptr;
    if (!model)
        return;
    waitForViewFilled(view);
    const Position main(QStringLiteral("main"), QStringLiteral("././python-profiling.py"), 55, -1,
                        0);
    // The stacks read their lines with the load, before the source wait gave
    // the index the script's directory: read again, they show the script's
    // line as the editor does.
    const auto showsLine = [model, &main] {
        const QModelIndex at
            = model->findItem(main, QModelIndex(), ParallelStackViewModel::FindInSelfAndDescendants);
        return !at.isValid()
            || !at.siblingAtColumn(LUMParallelStackViewModel::SOURCE_LINE_COLUMN)
                    .data()
                    .toString()
                    .startsWith(notFound());
    };
    if (!showsLine()) {
        if (ProfilerDataSelection *selection = gui->profilerDataSelection())
            selection->recreateSourceLinesCache();
        waitUntil(showsLine, tr("the main-thread stacks with the script's lines"));
    }
    const HeightLimitsBack heights(gui->mainThreadOnlyStacksDock());
    if (FeatureDockWidget *dock = gui->mainThreadOnlyStacksDock())
        dock->setFixedHeight(200);
    gui->jumpTo(55);
    const QModelIndex found
        = model->findItem(main, QModelIndex(), ParallelStackViewModel::FindInSelfAndDescendants);
    if (found.isValid())
        view->collapse(found);
    CodeEditor *editor = gui->getActiveCodeEditor();
    if (!editor || editor->getLine() != 55) {
        qDebug("%s", notOnLine);
        throw SceneFailure(QString::fromLatin1(notOnLine));
    }
    mMainWindow->setWindowTitle(
        QStringLiteral("/home/user/tavrel/tools/examples/python_profiling.lum - %1 %2")
            .arg(toolName(), sc_version()));
    // No wider than the guide's page shows readably: the run's summary,
    // which the picture is not about, gives up the end of the sampling's
    // start rather than the window growing for it, and a library frame's
    // long name in the stacks its end. The picture is of the window, the
    // source without a text cursor.
    boundWindow(QSize(readableGrabWidth, mMainWindow->height()));
    waitFor(0);
    clearSourceFocus();
    takeScreenshot(mMainWindow, QStringLiteral("lum_python_profiling_explore.png"), false, true,
                   QRect(), false);
}

void LUMScreenshots::showMetricsFitted(const QStringList &hidden, const QStringList &shown)
{
    LUMMainGUI *gui = controller();
    MetricView *view = gui->metricView();
    QDockWidget *dock = shownMetricsDock();
    QWidget *bar = gui->summaryBar();
    if (!view || !bar)
        throw SceneFailure(tr("the window has no metrics panel"));
    // The run's summary and its start whole, not cut to an ellipsis.
    fitWindowToSummaryBar(mMainWindow, bar, [this] { waitFor(0); });
    for (const QString &metric : hidden)
        view->doToggleMetricVisibility(metric, false);
    for (const QString &metric : shown)
        view->doToggleMetricVisibility(metric, true);
    // The window fits the dock in a queued step, and its layout moves the
    // dock only in a later pass of events: how many depends on what the
    // window had pending, so the scenes before this one. A picture taken
    // any earlier shows the rows hidden as an empty band, or cuts the rows
    // shown.
    waitUntil([dock, view, bar] { return metricsDockAt(dock, bar, view->fittedHeight()); },
              tr("the metrics dock fitted to the rows shown"));
}

void LUMScreenshots::collapseMetricsTimeline()
{
    LUMMainGUI *gui = controller();
    QDockWidget *dock = shownMetricsDock();
    QWidget *bar = gui->summaryBar();
    if (!bar)
        throw SceneFailure(tr("the window has no metrics panel"));
    gui->setMetricViewHidden(true);
    // The dock keeps the graphs' minimum height until its layout's next
    // pass, so the window first stops it there and takes it down to the bar
    // later. A resize before then shares out the room it frees by what the
    // window had pending, so by the scenes before.
    waitUntil([dock, bar] { return metricsDockAt(dock, bar, 0); },
              tr("the metrics timeline collapsed to its summary bar"));
}

void LUMScreenshots::shootFileMetrics(const QString &profile, const QString &shown,
                                      const QString &fileName)
{
    loadProfile(examplePath(profile), examplesPath());
    showMetricsFitted({METRIC_RSS, METRIC_MPI_TIME_IN_CALL, METRIC_INSTR_FP}, {shown});
    // The rate's row is the picture's subject: the dock no wider than the
    // guide's page shows readably, the run's summary giving up the end of
    // the sampling's start rather than the window growing for it.
    boundWindow(QSize(readableGrabWidth, mMainWindow->height()));
    takeScreenshot(shownMetricsDock(), fileName, false, true, QRect(), true);
}

void LUMScreenshots::fileReadMetrics()
{
    const StateBack back(this);
    shootFileMetrics(QStringLiteral("lum/frontend/screenshots/file-read.lum"),
                     METRIC_BYTES_READ_PER_SEC, QStringLiteral("lum_file_read_metrics.png"));
}

void LUMScreenshots::fileWriteMetrics()
{
    const StateBack back(this);
    shootFileMetrics(QStringLiteral("lum/frontend/screenshots/file-write.lum"),
                     METRIC_BYTES_WRITTEN_PER_SEC, QStringLiteral("lum_file_write_metrics.png"));
}
