// The explore-phase pictures of the slow Fortran example: the code viewer,
// the project files, the metrics timeline and its thread mode button, the
// line metrics, a selected region of time, the main window with numbered
// callouts and the pages of the program details.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/profiler/windowlayoutback.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/syscalls.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricids.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>

#include <exception>

namespace {

const QString slowSource = QStringLiteral("examples/slow.f90");

} // namespace

QString LUMScreenshots::toolName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

void LUMScreenshots::openSourceAt(const QString &relativePath, int line)
{
    ProjectFiles *files = controller()->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    emit files->requestJumpTo(examplePath(relativePath), line);
}

QDockWidget *LUMScreenshots::shownMetricsDock() const
{
    QDockWidget *dock = controller()->metricsDock();
    if (!dock)
        throw SceneFailure(tr("the window has no metrics dock"));
    return dock;
}

CodeEditor *LUMScreenshots::activeEditor() const
{
    CodeEditor *editor = controller()->getActiveCodeEditor();
    if (!editor)
        throw SceneFailure(tr("the window shows no source file"));
    return editor;
}

void LUMScreenshots::sourceCode()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    QCoreApplication::processEvents();
    openSourceAt(slowSource, 12);
    takeScreenshot(activeEditor()->parentWidget(), QStringLiteral("lum_sourcecode_viewer.png"),
                   false, true, QRect(), true);
}

void LUMScreenshots::projectFiles()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    boundWidget(mMainWindow, QSize(225, 900));
    loadSlowF90();
    gui->addMissingFile(examplePath(slowSource));
    auto *dock = childField<QDockWidget>(mMainWindow, "ProjectFilesDockWidget");
    dock->raise();
    const HeightLimitsBack heights(dock);
    dock->setFixedHeight(250);
    waitFor(5000);
    ProjectFiles *files = gui->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    takeScreenshot(files, QStringLiteral("lum_project_files.png"), false, true, QRect(), true);
}

void LUMScreenshots::metrics()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    boundWidget(mMainWindow, QSize(1200, 800));
    takeScreenshot(shownMetricsDock(), QStringLiteral("lum_metrics_view.png"), false, true, QRect(),
                   true);
}

void LUMScreenshots::threadModeSelector()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    if (MetricView *view = gui->metricView()) {
        view->hideMetric(METRIC_INSTR_FP);
        view->hideMetric(METRIC_RSS);
    }
    waitFor(1000);
    QToolButton *button = gui->threadModeButton();
    if (!button)
        throw SceneFailure(tr("the window has no thread mode button"));
    QPixmap picture = shownMetricsDock()->grab();
    {
        QPainter painter(&picture);
        painter.setPen(QPen(QBrush(Qt::red), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(button->x() - 5, 0, button->width() + 10, button->height() + 5);
    }
    savePicture(picture.scaledToWidth(805, Qt::SmoothTransformation),
                QStringLiteral("lum_thread_mode_selector.png"));
}

void LUMScreenshots::lineMetrics()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    boundWidget(mMainWindow, QSize(1200, 800));
    openSourceAt(slowSource, 87);
    gui->setMetricViewHidden(true);
    mMainWindow->resize(1280, 926);
    LineInformationWidget *line = gui->lineInformationWidget();
    if (!line)
        throw SceneFailure(tr("the window has no line information"));
    // The panel follows the editor's caret through the event loop.
    settlePicture(line);
    takeScreenshot(line, QStringLiteral("lum_line_metrics.png"), false, true, QRect(), true);
}

void LUMScreenshots::regionOfTime()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    try {
        loadSlowF90();
        shootRegionOfTime();
    } catch (const std::exception &) {
        const QString message = QStringLiteral("Exception in %1 when creating userguide screenshot")
                                    .arg(QLatin1String(Q_FUNC_INFO));
        qDebug().noquote() << message;
        throw SceneFailure(message);
    }
}

void LUMScreenshots::shootRegionOfTime()
{
    LUMMainGUI *gui = controller();
    gui->addMissingFile(examplePath(slowSource));
    LUMParallelStackView *mainThread = gui->mainThreadStacks();
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    const int samples = profile->numSamples();
    selection->select(int(samples * 0.7), int(samples * 0.9), 0, 0, 1, 1, true);
    // The explore display opens the hottest frame's source while the index
    // may not have found it yet: the jump and the scroll need its text.
    if (CodeEditor *editor = gui->getActiveCodeEditor(); editor && editor->isMissingLocal())
        waitForFileChanged(examplePath(QStringLiteral("examples")), 10000);
    gui->jumpTo(41);
    mMainWindow->setWindowTitle(QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - %1 %2")
                                    .arg(toolName(), sc_version()));
    if (mainThread) {
        mainThread->expandAll();
        mainThread->verticalScrollBar()->setValue(mainThread->verticalScrollBar()->minimum());
    }
    if (CodeEditor *editor = gui->getActiveCodeEditor())
        if (CodeEditorBaseWidget *text = editor->getBaseEditor())
            text->verticalScrollBar()->setValue(int(text->verticalScrollBar()->maximum() * 0.26));
    mMainWindow->resize(1280, 960);
    takeScreenshot(mMainWindow, QStringLiteral("lum_region_of_time.png"), false, true, QRect(),
                   true);
}

const QVector<QPoint> &LUMScreenshots::mainWindowCallouts()
{
    static const QVector<QPoint> centres {{540, 15}, {569, 15},  {583, 60}, {613, 60},  {633, 15},
                                          {200, 80}, {520, 240}, {90, 320}, {720, 350}, {420, 540}};
    return centres;
}

void LUMScreenshots::mainWindow()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    openSourceAt(slowSource, 12);
    mMainWindow->setWindowTitle(
        QStringLiteral("%1 - %2 %3")
            .arg(toolName(), QLatin1String(Branding::SuiteName), sc_version()));
    mMainWindow->resize(1280, 960);
    QPixmap picture = decoratePixmap(mMainWindow->grab(), mMainWindow->windowTitle())
                          .scaledToWidth(800, Qt::SmoothTransformation);
    {
        QPainter painter(&picture);
        painter.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold, false));
        int number = 1;
        for (const QPoint &centre : mainWindowCallouts())
            drawLabel(&painter, centre, number++);
    }
    savePicture(picture, QStringLiteral("lum_main_window.png"));
}

void LUMScreenshots::programDetails()
{
    const WindowLayoutBack layout(mMainWindow, mLumGui);
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    gui->showMetadataSummary();
    ProgramDetailsDialog *dialog = gui->programDetailsDialog();
    if (!dialog)
        throw SceneFailure(tr("the program details did not open"));
    savePicture(dialog->grab(), QStringLiteral("program_details_metadata.png"));

    dialog->setPageToEnvironment();
    QPixmap environment = dialog->grab();
    hightlightRect(environment, 14, 63, 201, 48);
    applyBlur(environment, 272, 12, 768, 592);
    savePicture(environment, QStringLiteral("program_details_environment.png"));

    dialog->setPageToReport();
    QPixmap report = dialog->grab();
    hightlightRect(report, 14, 113, 186, 48);
    savePicture(report, QStringLiteral("program_details_report.png"));
}
