// The pictures of two compared runs of the slow example and of the metrics
// panel's buttons and presets, over the real profiler window.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/editorfocus.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/sourcefit.h"
#include "screenshots/profiler/summarybarfit.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/parallelstackviewmodel.h"
#include "common/projectfiles/projectfiles.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumcodeeditor.h"
#include "profiler/views/lumparallelstackview.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {


// Where each alignment point is added and where it is dragged to, as
// shares of the current run's samples.
struct AlignmentStep
{
    LumDiffProfile profile;
    double added;
    double moved;
};
constexpr AlignmentStep alignmentSteps[] = {
    {LumDiffProfile::Current, 0.978, 0.746},
    {LumDiffProfile::Baseline, 0.412, 0.519},
    {LumDiffProfile::Current, 0.504, 0.507},
};

// The lines the comparison's source picture shows.
constexpr int compareSourceLines = 8;

int sampleAt(double share, int samples)
{
    return int(share * double(samples));
}

QToolButton *panelButton(MetricView *panel, const char *name)
{
    return Screenshots::childField<QToolButton>(panel, name);
}

MainWindow *resized(MainWindow *window, int width, int height)
{
    if (!window)
        throw Screenshots::SceneFailure(QStringLiteral("the main window is not there"));
    window->resize(width, height);
    return window;
}

// Where the overview's disc on the stacks stands in the functions' column,
// just after the longest of the names in the rows it spans, clear of them
// and of the rows' graphs; null where the column has no room for it.
QPoint besideStackNames(const LUMParallelStackView *stacks, const QWidget *window)
{
    const QHeaderView *header = stacks->header();
    const int column = ParallelStackViewModel::FUNCTION_NAME_COLUMN;
    if (!stacks->model() || header->isSectionHidden(column))
        return QPoint();
    // The disc's radius with room round it, in the window's pixels.
    const int radius = int(std::ceil(1.5 * Screenshots::overviewLabelRadius()
                                     / Screenshots::overviewScale(window)));
    const QWidget *viewport = stacks->viewport();
    const int middle = viewport->height() / 2;
    const int left = header->sectionViewportPosition(column);
    int end = left;
    for (QModelIndex row = stacks->indexAt(QPoint(0, 0)); row.isValid();
         row = stacks->indexBelow(row)) {
        const QRect place = stacks->visualRect(row.siblingAtColumn(column));
        if (place.top() > middle + radius)
            break;
        if (place.bottom() < middle - radius)
            continue;
        const QModelIndex cell = row.siblingAtColumn(column);
        if (!cell.data().toString().isEmpty())
            end = std::max(end, place.left() + stacks->sizeHintForIndex(cell).width());
    }
    const int x = end + radius;
    if (x + radius > left + header->sectionSize(column))
        return QPoint();
    return Screenshots::overviewPoint(window, viewport->mapTo(window, QPoint(x, middle)));
}

} // namespace

MetricView *LUMScreenshots::metricsPanel() const
{
    MetricView *panel = controller()->metricView();
    if (!panel)
        throw SceneFailure(tr("the field LUMMainGUI::mMetricViewWidget is not there"));
    return panel;
}

QPixmap LUMScreenshots::iconPicture(const QIcon &icon)
{
    const QSize size(iconSize, iconSize);
    QPixmap drawn = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    if (drawn.isNull())
        return drawn;
    // The icon's own pictures are smaller than the guide's, and asking for
    // a size never enlarges one.
    drawn.setDevicePixelRatio(1.0);
    if (drawn.size() != size)
        drawn = drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (drawn.size() == size)
        return drawn;
    // One that is not square keeps its proportions, centred.
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap((iconSize - drawn.width()) / 2, (iconSize - drawn.height()) / 2, drawn);
    painter.end();
    return picture;
}

void LUMScreenshots::saveIcon(const QIcon &icon, const QString &fileName)
{
    savePicture(iconPicture(icon), fileName);
}

void LUMScreenshots::openSlowSource()
{
    ProjectFiles *files = controller()->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    emit files->requestJumpTo(examplePath(QStringLiteral("examples/slow.f90")), 12);
}

void LUMScreenshots::loadLumDiffProfiles()
{
    const QString examples = examplesPath();
    loadProfile(PathString::filePath(PathString(examples), QStringLiteral("slow2.lum")), examples,
                PathString::filePath(PathString(examples), QStringLiteral("slow.lum")));
}

void LUMScreenshots::loadLumDiffProfilesWithAlignmentPoints()
{
    loadLumDiffProfiles();
    ProfilerDataSelection *selection = controller()->profilerDataSelection();
    const ProfilerData *current = selection ? selection->currentProfilerData() : nullptr;
    if (!current)
        return;
    const int samples = current->numSamples();
    for (const AlignmentStep &step : alignmentSteps) {
        const int added = sampleAt(step.added, samples);
        const int moved = sampleAt(step.moved, samples);
        selection->addAlignmentPoint(added, step.profile);
        selection->updateAlignmentPoint(added, moved, step.profile);
        selection->updateAlignmentPointFinished(moved, step.profile);
    }
}

void LUMScreenshots::compareprofilesDialog()
{
    const StateBack back(this);
    // Never shown: the capture renders it off screen, and it goes with the
    // scene.
    auto dialog = std::make_unique<CompareProfilesDialog>(MainWindow::getWindow());
    takeScreenshot(dialog.get(), QStringLiteral("lum_compare_profiles_dialog.png"));
}

void LUMScreenshots::lumDiffMainWindow()
{
    MainWindow *window = mMainWindow;
    if (!window)
        throw SceneFailure(tr("the main window is not there"));
    const StateBack back(this);
    loadLumDiffProfiles();
    openSlowSource();
    // The guide's title is the picture's alone.
    struct TitleBack
    {
        QPointer<QWidget> window;
        QString title;
        ~TitleBack()
        {
            if (window)
                window->setWindowTitle(title);
        }
    } titleBack {window, window->windowTitle()};
    window->setWindowTitle(productWindowTitle());
    // 960 high and no wider than the overview's 800 pixels show at three
    // quarters of the program's size. The run's summary, which the overview
    // does not mark, gives up the end of the sampling's start there.
    window->resize(overviewReadableWidth, 960);
    // The docks and the source view take their sizes in the next passes.
    settlePicture(window);
    // The stacks from their first row, however far a view of them shorter
    // than this one scrolled to show the selected row, each column as wide
    // as what it shows whatever widths an earlier scene left it, the
    // functions' column with room beside its names for the disc.
    LUMParallelStackView *stacks = mLumGui ? mLumGui->mainThreadStacks() : nullptr;
    const ColumnWidthsBack widths(stacks);
    if (stacks) {
        stacks->scrollToTop();
        sizeColumnsToTexts(stacks);
        QHeaderView *header = stacks->header();
        const int column = ParallelStackViewModel::FUNCTION_NAME_COLUMN;
        const int disc = 2 * int(std::ceil(1.5 * overviewLabelRadius() / overviewScale(window)));
        header->resizeSection(column, header->sectionSize(column) + disc + 4);
        settlePicture(window);
    }
    QCoreApplication::processEvents();
    // The picture is of the window, the source without a text cursor.
    clearSourceFocus();
    settlePicture(window);
    const QList<QPoint> callouts = comparisonCallouts();
    if (callouts.size() != 4)
        throw SceneFailure(tr("lum_compare_profiles_main_window.png: the window does not show the "
                              "alignment points, the selection, the source and the stacks"));
    savePicture(numberedOverview(window, callouts),
                QStringLiteral("lum_compare_profiles_main_window.png"), overviewScale(window));
}

QList<QPoint> LUMScreenshots::comparisonCallouts() const
{
    MainWindow *window = mMainWindow;
    LUMMainGUI *gui = mLumGui;
    MetricView *panel = gui ? gui->metricView() : nullptr;
    CodeEditor *editor = gui ? gui->getActiveCodeEditor() : nullptr;
    struct Mark
    {
        QWidget *widget;
        QPointF share;
    };
    const Mark marked[] = {
            {panel ? panel->findChild<QWidget *>(QStringLiteral("MetricView::mLumDiffPanel"))
                   : nullptr,
             {0.75, 0.5}},
            {panel ? panel->findChild<QWidget *>(QStringLiteral("MetricView::mDetailsLabel"))
                   : nullptr,
             {0.9, 0.5}},
            {editor ? editor->parentWidget() : nullptr, {0.12, 0.35}},
            {gui ? gui->mainThreadStacks() : nullptr, {0.1, 0.5}}};
    if (!window)
        return {};
    QList<QPoint> centres;
    for (const auto &[widget, share] : marked) {
        if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            return {};
        const QPoint inWindow = widget->mapTo(
                window, QPoint(int(widget->width() * share.x()), int(widget->height() * share.y())));
        centres << overviewPoint(window, inWindow);
    }
    // The selection's details: the disc just after their text, which is as
    // long as the selection makes it, rather than over the room beyond it.
    if (auto *details = dynamic_cast<const MetricViewDetailsLabel *>(marked[1].widget)) {
        const QPoint end = details->mapTo(window, QPoint(details->shownTextEnd(),
                                                         details->height() / 2));
        const int right = overviewPoint(window, details->mapTo(window, details->rect().topRight()))
                                  .x()
                - overviewLabelRadius();
        centres[1] = overviewPoint(window, end) + QPoint(overviewLabelRadius() + 2, 0);
        centres[1].setX(std::min(centres[1].x(), right));
    }
    // The source: the disc at the end of the time glyphs' column, on the
    // hot line's bar rather than over the figure before it, wherever the
    // window's width leaves the column within the viewer.
    if (CodeEditorBaseWidget *text = editor ? editor->getBaseEditor() : nullptr) {
        const QPoint end = text->extraArea()->mapTo(
                window, QPoint(text->lineAnnotationWidth(LUMCodeEditor::TimeGlyphColumn), 0));
        centres[2].setX(overviewPoint(window, end).x() - overviewLabelRadius() - 1);
    }
    // The stacks: the disc in the functions' column, just after the longest
    // of the names in the rows it spans, rather than over a row's graph.
    if (auto *stacks = qobject_cast<const LUMParallelStackView *>(marked[3].widget))
        if (const QPoint clear = besideStackNames(stacks, window); !clear.isNull())
            centres[3] = clear;
    return centres;
}


void LUMScreenshots::lumDiffMetricsView()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    resized(mMainWindow, 900, 900);
    // The selection's details whole, with the changes against the
    // baseline at their end: the window widens by what they lack.
    waitFor(0);
    MetricView *panel = metricsPanel();
    if (auto *details = panel->findChild<MetricViewDetailsLabel *>(
                QStringLiteral("MetricView::mDetailsLabel"))) {
        const int missing = details->wholeTextWidth() - details->width();
        if (missing > 0) {
            resized(mMainWindow, mMainWindow->width() + missing, 900);
            waitFor(0);
        }
    }
    takeScreenshot(panel, QStringLiteral("lum_compare_profiles_metrics_view.png"));
}

void LUMScreenshots::lumDiffAlignmentPoints()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    resized(mMainWindow, 900, 600);
    takeScreenshot(Screenshots::childField<QWidget>(metricsPanel(), "MetricView::mLumDiffPanel"),
                   QStringLiteral("lum_compare_profiles_alignment_points.png"));
}

void LUMScreenshots::lumDiffDeleteAllButton()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    saveIcon(panelButton(metricsPanel(), "MetricView::mDeleteAllAlignmentPointsButton")->icon(),
             QStringLiteral("lum_compare_profiles_deleteall.png"));
}

void LUMScreenshots::lumDiffUndoButton()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    saveIcon(panelButton(metricsPanel(), "MetricView::mUndoLastAlignmentPointChangeButton")->icon(),
             QStringLiteral("lum_compare_profiles_undo.png"));
}

void LUMScreenshots::lumDiffRedoButton()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    saveIcon(panelButton(metricsPanel(), "MetricView::mRedoLastAlignmentPointChangeButton")->icon(),
             QStringLiteral("lum_compare_profiles_redo.png"));
}

void LUMScreenshots::metricHeightIcon()
{
    const StateBack back(this);
    loadSlowF90();
    saveIcon(panelButton(metricsPanel(), "MetricView::mChangeGraphHeightButton")->icon(),
             QStringLiteral("lum_change_metric_height.png"));
}

void LUMScreenshots::lumDiffSourceCode()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    resized(mMainWindow, 1000, 600);
    openSlowSource();
    EditorManager *editors = controller()->getEditorManager();
    CodeEditor *editor = editors ? editors->getActiveEditor() : nullptr;
    QWidget *viewer = editor ? editor->parentWidget() : nullptr;
    if (!viewer)
        throw SceneFailure(tr("there is no active code editor"));
    // The text cursor shown steadily at the line, whichever window an
    // earlier scene left active.
    // Lines enough to read around the hot line, each whole.
    waitFor(0);
    fitWindowToSourceLines(mMainWindow, editor->getBaseEditor(), compareSourceLines,
                           [this] { waitFor(0); });
    const EditorFocus focus(editor->getBaseEditor());
    takeScreenshot(viewer, QStringLiteral("lum_compare_profiles_sourcecode_viewer.png"));
}

void LUMScreenshots::lumDiffPSV()
{
    const StateBack back(this);
    loadLumDiffProfilesWithAlignmentPoints();
    MainWindow *window = resized(mMainWindow, 1100, 600);
    openSlowSource();
    auto *dock = Screenshots::childField<QDockWidget>(window, "mMainThreadOnlyPSVDockWidget");
    LUMParallelStackView *stacks = mLumGui ? mLumGui->mainThreadStacks() : nullptr;
    if (!stacks)
        throw SceneFailure(tr("lum_compare_profiles_psv.png: the window shows no stacks"));
    // Every stack in view: beside the comparison's timelines, which the
    // picture of the dock does not show, the window cannot come down to
    // its 600 pixels and leaves the stacks room for half of their rows.
    mLumGui->setMetricViewHidden(true);
    settlePicture(window);
    resized(window, 1100, 600);
    settlePicture(window);
    // From their first row, however far a shorter view of them scrolled,
    // every row in view, at the guide's readable width, each column as wide
    // as what it shows, the window wider where the source lines need it;
    // the capture narrows it no further.
    PictureFit fit;
    fit.dock = dock;
    fit.trees = {stacks};
    fit.tallest = window->height();
    const auto fitted = fitPicture(fit);
    shootTabbedWidget(dock->widget(), QStringLiteral("lum_compare_profiles_psv.png"));
}

void LUMScreenshots::selectAll()
{
    const StateBack back(this);
    loadSlowF90();
    saveIcon(panelButton(metricsPanel(), "MetricsView_SelectAllButton")->icon(),
             QStringLiteral("lum_select_all_button.png"));
}

void LUMScreenshots::changeMetricsButton()
{
    const StateBack back(this);
    loadSlowF90();
    saveIcon(panelButton(metricsPanel(), "MetricView_ChangeMetricsButton")->icon(),
             QStringLiteral("lum_change_metrics_button.png"));
}

void LUMScreenshots::autoVerticalZoom()
{
    const StateBack back(this);
    loadSlowF90();
    // The toggle has no name of its own: it is the panel's one checkable
    // button that shows the vertical zoom picture.
    const QImage zoom = QIcon(QStringLiteral(":/zoom/viewmag_vertical_button.png"))
                                .pixmap(64, 64)
                                .toImage();
    for (QToolButton *button : metricsPanel()->findChildren<QToolButton *>()) {
        if (button->isCheckable() && !zoom.isNull()
            && button->icon().pixmap(64, 64).toImage() == zoom) {
            saveIcon(button->icon(), QStringLiteral("lum_auto_vertical_zoom_button.png"));
            return;
        }
    }
    throw SceneFailure(tr("the metrics panel has no vertical auto-zoom toggle"));
}

void LUMScreenshots::ncclAllMetrics()
{
    const StateBack back(this);
    loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/nccl-basic-p2p-coll-mix.lum")),
                QString());
    MainWindow *window = resized(mMainWindow, 1200, 800);
    MetricView *panel = metricsPanel();
    panel->doPreset(QStringLiteral("NCCL_group"), MetricView::ResizeToFit);
    panel->showMetric(QStringLiteral("nccl_collective_op_duration"));
    panel->showMetric(QStringLiteral("nccl_p2p_op_duration"));
    // The two rows are the picture's subject: the dock no wider than the
    // guide's page shows readably, the run's summary without the sampling's
    // start rather than the window growing for it (there is no room left
    // for any of its value, and its caption alone would say nothing).
    const SummaryBarGivesWay sampledLeftOut(controller()->summaryBar(),
                                            SummaryBarGivesWay::SamplingStartLeftOut);
    if (!sampledLeftOut.givesWay())
        throw SceneFailure(tr("lum_gpu_nccl_metrics.png: the summary bar shows no sampling start"));
    settlePicture(window);
    readableMetricsDock();
    settlePicture(window);
    // As high as its rows, for the picture only.
    struct HeightBack
    {
        QPointer<QWidget> panel;
        int least;
        int most;
        ~HeightBack()
        {
            if (panel) {
                panel->setMinimumHeight(least);
                panel->setMaximumHeight(most);
            }
        }
    } heightBack {panel, panel->minimumHeight(), panel->maximumHeight()};
    settlePicture(panel);
    // The fit the preset gave it, which its size hint may pass by a view's
    // default an earlier scene left behind.
    const int fitted = panel->maximumHeight();
    panel->setFixedHeight(fitted);
    auto *dock = Screenshots::childField<QDockWidget>(window, "MetricsDock");
    window->resizeDocks({dock}, {fitted + dock->height() - dock->widget()->height()}, Qt::Vertical);
    settlePicture(panel);
    takeScreenshot(dock, QStringLiteral("lum_gpu_nccl_metrics.png"));
}
