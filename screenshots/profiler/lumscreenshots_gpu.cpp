// The profiler's GPU pictures: a CUDA example with and without kernel
// analysis, its memory transfers and warp stalls, the GPU part of the run
// dialog, and a ROCm example.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/editorfocus.h"
#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/sourcefit.h"
#include "screenshots/profiler/summarybarfit.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/parallelstackviewmodel.h"
#include "common/projectfiles/projectfiles.h"
#include "common/run/kivrun.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/syscalls.h"
#include "gui-util/detailswidget.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

namespace {

const QString cudaSource = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/device.cu");
// A line of the CUDA example's kernel that has line metrics.
constexpr int cudaKernelLine = 73;
constexpr int sourceWaitMs = 10000;
constexpr int kernelsSettleMs = 3000;
const QSize usualBound(1200, 800);
// The lines a source picture shows round its line.
constexpr int sourcePictureLines = 7;
// The most a kernels dock takes of the bounded window.
constexpr int tallestDock = 500;

// The source's line in the middle of the lines round it, each whole, the
// window larger where it must be, wherever an earlier scene scrolled the
// source or left the docks: the line is centred again each time the
// window has laid itself out.
template <typename Settle>
void fitWindowToLinesRound(QWidget *window, QPlainTextEdit *text, Settle settle)
{
    const auto centred = [text, settle] {
        settle();
        text->centerCursor();
        text->horizontalScrollBar()->setValue(0);
    };
    centred();
    fitWindowToSourceLines(window, text, sourcePictureLines, centred);
}

// A GPU call tree's dock at the readable width or what its columns need,
// each column as wide as what it shows, with every open row in it.
PictureFit callTreeFit(QDockWidget *dock, QTreeView *view)
{
    PictureFit fit;
    fit.dock = dock;
    fit.trees = {view};
    return fit;
}

} // namespace

MainWindow *LUMScreenshots::shownWindow() const
{
    if (!mMainWindow)
        throw SceneFailure(tr("the main window is not there"));
    return mMainWindow;
}

MetricView *LUMScreenshots::metricsTimeline() const
{
    MetricView *view = controller()->metricView();
    if (!view || !controller()->metricsDock())
        throw SceneFailure(tr("the window has no metrics timeline"));
    return view;
}

LUMGpuParallelStackView *LUMScreenshots::gpuKernelsView() const
{
    LUMGpuParallelStackView *view = controller()->gpuStacks();
    if (!view)
        throw SceneFailure(tr("the window has no GPU kernels view"));
    return view;
}

FeatureDockWidget *LUMScreenshots::gpuKernelsViewDock() const
{
    FeatureDockWidget *dock = controller()->gpuKernelsDock();
    if (!dock || !dock->widget())
        throw SceneFailure(tr("the window has no GPU kernels dock"));
    return dock;
}

void LUMScreenshots::requestCudaKernelLine()
{
    ProjectFiles *files = controller()->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    emit files->requestJumpTo(examplePath(cudaSource), cudaKernelLine);
}

CodeEditor *LUMScreenshots::activeEditorAtLine(int line, const QString &failure)
{
    CodeEditor *editor = controller()->getActiveCodeEditor();
    if (editor)
        editor->jumpTo(line, 0, false);
    // The editor keeps to its document: a shorter source ends elsewhere.
    if (!editor || editor->getLine() != line) {
        qDebug("%s", qPrintable(failure));
        throw SceneFailure(failure);
    }
    return editor;
}

void LUMScreenshots::readableMetricsDock()
{
    // The rows are the picture's subject: the dock no wider than the
    // guide's page shows readably, the run's summary giving up the end of
    // the sampling's start rather than the window growing for it.
    boundWindow(QSize(readableGrabWidth, shownWindow()->height()));
    waitFor(0);
}

// ---- CUDA ----

void LUMScreenshots::gpuCudaLineMetrics()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    MainWindow *window = shownWindow();
    loadSingleGpu();
    boundWindow(usualBound);
    requestCudaKernelLine();
    collapseMetricsTimeline();
    // Bounded first, so that the picture does not depend on the window's
    // size before the scene.
    window->resize(1280, 980);
    LineInformationWidget *lines = gui->lineInformationWidget();
    if (!lines)
        throw SceneFailure(tr("the window has no line information dock"));
    takeScreenshot(lines, QStringLiteral("lum_gpu_line_metrics.png"), false, true, QRect(), true);
}

void LUMScreenshots::gpuCudaSourceCode()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadSingleGpu();
    boundWindow(usualBound);
    waitForRequestJumpTo(cudaSource, cudaKernelLine, sourceWaitMs);
    CodeEditor *editor = gui->getActiveCodeEditor();
    if (!editor || !editor->getBaseEditor() || !editor->parentWidget())
        throw SceneFailure(tr("the window shows no source"));
    editor->getBaseEditor()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The kernel's lines in view end inside the picture.
    fitWindowToLinesRound(shownWindow(), editor->getBaseEditor(), [this] { waitFor(0); });
    const EditorFocus focus(editor->getBaseEditor());
    takeScreenshot(editor->parentWidget(), QStringLiteral("lum_gpu_source_code.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::gpuCudaRunDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    childField<QComboBox>(run.get(), "appName")
            ->setEditText(QStringLiteral("/home/user/code/gpucode.exe"));
    childField<DetailsWidget>(run.get(), "GPU Run Details")->setState(DetailsWidget::Expanded);
    childField<QCheckBox>(run.get(), "GPU Kernel Analysis")->setChecked(true);
    takeScreenshot(run.get(), QStringLiteral("lum_gpu_run_dialog.png"), false, true, QRect(), true);
}

void LUMScreenshots::shootCudaKernels(bool analysis, const QString &fileName)
{
    if (analysis)
        loadSingleGpu();
    else
        loadSingleGpuNoAnalysis();
    boundWindow(usualBound);
    requestCudaKernelLine();
    waitFor(kernelsSettleMs);
    LUMGpuParallelStackView *view = gpuKernelsView();
    FeatureDockWidget *dock = gpuKernelsViewDock();
    view->expandAll();
    if (analysis)
        view->verticalScrollBar()->setValue(0);
    // The view makes its hottest row current as it opens: the picture shows
    // the kernels as they are, no row of them chosen.
    if (QItemSelectionModel *rows = view->selectionModel())
        rows->clear();
    dock->raise();
    // Every kernel row and column whole, each column no wider than its
    // texts need, the bounded window larger where it must be and the
    // picture no narrower. The columns' widths are the picture's own: the
    // ROCm scenes show the view as it comes. Without kernel analysis the
    // breakdown's bars are empty, and so are the stall and position
    // columns: their room goes to the kernels' source hint.
    using Model = LUMGpuParallelStackViewModel;
    PictureFit fit = callTreeFit(dock, view);
    if (!analysis) {
        fit.hidden = {Model::TIME_COLUMN};
        fit.hiddenWhenEmpty = {Model::COMPUTE_COLUMN, Model::BLOCKED_COLUMN,
                               Model::POSITION_COLUMN};
    }
    const auto fitted = fitPicture(fit);
    shootTabbedWidget(dock->widget(), fileName);
}

void LUMScreenshots::gpuCudaKernelsView()
{
    const StateBack back(this);
    shootCudaKernels(true, QStringLiteral("lum_gpu_kernels.png"));
}

void LUMScreenshots::gpuCudaKernelsViewNoAnalysis()
{
    const StateBack back(this);
    shootCudaKernels(false, QStringLiteral("lum_gpu_kernels_no_analysis.png"));
}

void LUMScreenshots::gpuCudaMemoryTransfersMetrics()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/gpu-memory-transfers.lum")),
                gpuExamplesPath());
    showMetricsFitted({METRIC_RSS, METRIC_INSTR_FP},
                      {QStringLiteral("gpu_htod_bytes_transferred_per_second"),
                       QStringLiteral("gpu_dtoh_bytes_transferred_per_second"),
                       QStringLiteral("gpu_offdevice_bytes_transferred_per_second")});
    readableMetricsDock();
    takeScreenshot(gui->metricsDock(), QStringLiteral("lum_gpu_memory_transfer_metrics.png"),
                   false, true, QRect(), true);
}

void LUMScreenshots::gpuCudaMemoryTransfersCallsites()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/only_transfers.lum")),
                gpuExamplesPath());
    FeatureDockWidget *dock = gui->gpuMemoryTransfersDock();
    LUMGpuMemoryTransferParallelStackView *view = gui->gpuMemStacks();
    if (!dock || !view)
        throw SceneFailure(tr("the window has no GPU memory transfers view"));
    dock->raise();
    boundWindow(usualBound);
    // The picture's top edge shows the last line in view of the source
    // above: opened in a window of another size before the scene, the source
    // would show other lines at the same size.
    if (CodeEditor *editor = gui->getActiveCodeEditor())
        if (QPlainTextEdit *text = editor->getBaseEditor())
            text->centerCursor();
    // Every call site and column whole, each column no wider than its texts
    // need, the bounded window larger where it must be.
    const auto fitted = fitPicture(callTreeFit(dock, view));
    shootTabbedWidget(view, QStringLiteral("lum_gpu_memory_transfer_callsites.png"));
}

void LUMScreenshots::gpuWarpStallReasons()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadSingleGpu();
    showMetricsFitted({METRIC_RSS, METRIC_INSTR_FP}, {});
    readableMetricsDock();
    takeScreenshot(gui->metricsDock(), QStringLiteral("lum_gpu_warp_stalls.png"), false, true,
                   QRect(), true);
}

// ---- ROCm ----

void LUMScreenshots::gpuRocmKernelsView()
{
    const StateBack back(this);
    loadRocm(false);
    LUMGpuParallelStackView *view = gpuKernelsView();
    FeatureDockWidget *dock = gpuKernelsViewDock();
    dock->raise();
    resizeWindow(QSize(800, 800));
    // The kernels' source hints whole, the columns ROCm does not fill given
    // up: the window grows wider where 800 cuts them.
    PictureFit fit = callTreeFit(dock, view);
    fit.tallest = tallestDock;
    fit.hidden = {LUMGpuParallelStackViewModel::COMPUTE_COLUMN,
                  LUMGpuParallelStackViewModel::BLOCKED_COLUMN,
                  LUMGpuParallelStackViewModel::POSITION_COLUMN};
    const auto fitted = fitPicture(fit);
    shootTabbedWidget(dock->widget(), QStringLiteral("lum_gpu_rocm_kernels.png"));
}

void LUMScreenshots::gpuRocmMetricsView()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadRocm(false);
    boundWindow(usualBound);
    MetricView *metrics = metricsTimeline();
    metrics->doPreset(QStringLiteral("rocm_group"), MetricView::ResizeToFit);
    metrics->showMetric(QStringLiteral("rocm.gpu_power"));
    const HeightLimitsBack heights(metrics);
    metrics->setFixedHeight(315);
    waitFor(0);
    readableMetricsDock();
    takeScreenshot(gui->metricsDock(), QStringLiteral("lum_gpu_rocm_metrics.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::gpuRocmProfiling()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    MainWindow *window = shownWindow();
    loadRocm(true);
    MetricView *metrics = metricsTimeline();
    metrics->doPreset(QStringLiteral("rocm_group"), MetricView::ResizeToFit);
    // The window shrinks for its picture; the timeline keeps the height
    // that shows the group's rows (its fitted height is its maximum).
    const HeightLimitsBack heights(metrics);
    metrics->setMinimumHeight(metrics->maximumHeight());
    // Ends the scene unless the source shows its line.
    activeEditorAtLine(13, QStringLiteral("CodeEditor not at expected line"));
    gpuKernelsViewDock()->raise();
    if (LineInformationWidget *lines = gui->lineInformationWidget())
        lines->hide();
    LUMGpuParallelStackView *view = gpuKernelsView();
    view->hideColumn(LUMGpuParallelStackViewModel::POSITION_COLUMN);
    view->hideColumn(LUMGpuParallelStackViewModel::COMPUTE_COLUMN);
    view->hideColumn(LUMGpuParallelStackViewModel::BLOCKED_COLUMN);
    view->resizeColumnToContents(ParallelStackViewModel::FUNCTION_NAME_COLUMN);
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    window->setWindowTitle(QStringLiteral("/home/user/tavrel/tools/examples/rocm.lum - %1 %2")
                                   .arg(tool ? tool->getFriendlyName() : QString(), sc_version()));
    // The picture is of the window, the source without a text cursor. The
    // ROCm rows, source and kernels are its subject: the window shrinks no
    // further than the guide's page shows readably, and the run's summary
    // gives up the end of the sampling's start rather than hold it wider.
    window->resize(readableWindowWidth, window->height());
    waitFor(0);
    const LeastWidthHold readable(window, readableWindowWidth);
    clearSourceFocus();
    takeScreenshot(window, QStringLiteral("lum_gpu_rocm_profiling.png"), true, true, QRect(),
                   false);
}

void LUMScreenshots::gpuSourceCode()
{
    const StateBack back(this);
    loadRocm(true);
    CodeEditor *editor
            = activeEditorAtLine(99, QStringLiteral("CodeEditor not at expected line 99"));
    CodeEditorBaseWidget *text = editor->getBaseEditor();
    if (!editor->parentWidget() || !text)
        throw SceneFailure(tr("the window shows no source"));
    fitWindowToLinesRound(shownWindow(), text, [this] { waitFor(0); });
    const EditorFocus focus(text);
    takeScreenshot(editor->parentWidget(), QStringLiteral("lum_gpu_waiting_source_code.png"), false,
                   true, QRect(), true);
}
