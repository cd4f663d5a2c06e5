// The explore-phase pictures of the slow Fortran example: the code viewer,
// the project files, the metrics timeline and its thread mode button, the
// line metrics, a selected region of time, the main window with numbered
// callouts and the pages of the program details.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/sourcefit.h"
#include "screenshots/profiler/summarybarfit.h"
#include "screenshots/profiler/windowgrowth.h"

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
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString slowSource = QStringLiteral("examples/slow.f90");
// The line the region of time's source and line panel show.
constexpr int regionLine = 41;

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

void LUMScreenshots::clearSourceFocus()
{
    if (CodeEditor *editor = controller()->getActiveCodeEditor())
        if (QWidget *text = editor->getBaseEditor(); text && text->hasFocus())
            text->clearFocus();
}

void LUMScreenshots::sourceCode()
{
    const StateBack back(this);
    loadSlowF90();
    QCoreApplication::processEvents();
    openSourceAt(slowSource, 12);
    // The lines in view whole: their ends inside the picture, and the last
    // not cut at the bottom, wherever the window left the editor's edge.
    CodeEditor *editor = activeEditor();
    waitFor(0);
    fitWindowToSourceLines(mMainWindow, editor->getBaseEditor(), 1, [this] { waitFor(0); });
    takeScreenshot(editor->parentWidget(), QStringLiteral("lum_sourcecode_viewer.png"), false,
                   true, QRect(), true);
}

void LUMScreenshots::projectFiles()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    boundWindow(QSize(225, 900));
    loadSlowF90();
    gui->addMissingFile(examplePath(slowSource));
    auto *dock = childField<QDockWidget>(mMainWindow, "ProjectFilesDockWidget");
    dock->raise();
    // The window keeps a least width far above the bound, and its bottom
    // docks span it: the panel is pictured in its dock taken out of the
    // window, bounded as the window would be. The window's layout, given
    // back at the end, docks it again.
    if (mMainWindow->width() > 225) {
        dock->setFloating(true);
        boundWidget(dock, QSize(225, 900));
    }
    const HeightLimitsBack heights(dock);
    dock->setFixedHeight(250);
    // Taken out of the window, the dock draws its own title bar and frame
    // within that height where the platform leaves a floating dock
    // undecorated (an X display); elsewhere the window's frame around it
    // holds them. The panel is as high on every platform.
    if (QWidget *panel = dock->widget(); panel && dock->isFloating()) {
        settleWindowSize(dock);
        dock->setFixedHeight(250 + dock->height() - panel->height());
    }
    waitFor(5000);
    ProjectFiles *files = gui->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    // The panel's paths whole: it is wider than the bound where they need
    // it, rather than scrolled to their start.
    if (QTreeView *tree = files->getTreeView())
        growWindowUntilWhole(
                dock->isFloating() ? static_cast<QWidget *>(dock) : mMainWindow,
                [tree] { return QSize(tree->horizontalScrollBar()->maximum(), 0); },
                [this] { waitFor(0); });
    takeScreenshot(files, QStringLiteral("lum_project_files.png"), false, true, QRect(), true);
}

void LUMScreenshots::metrics()
{
    const StateBack back(this);
    loadSlowF90();
    // Bounded to 1200 x 800, and narrower still: the graphs and their
    // labels are the picture's subject, so the dock is no wider than the
    // guide's page shows readably, the run's summary giving up the end of
    // the sampling's start rather than the window growing for it.
    boundWindow(QSize(std::min(1200, readableGrabWidth), 800));
    waitFor(0);
    takeScreenshot(shownMetricsDock(), QStringLiteral("lum_metrics_view.png"), false, true, QRect(),
                   true);
}

void LUMScreenshots::threadModeSelector()
{
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    showMetricsFitted({METRIC_INSTR_FP, METRIC_RSS}, {});
    // The button is the picture's subject: the dock no wider than the
    // guide's page shows readably, the run's summary giving up the end of
    // the sampling's start rather than the window growing for it.
    boundWindow(QSize(readableGrabWidth, mMainWindow->height()));
    settleEvents();
    QToolButton *button = gui->threadModeButton();
    if (!button)
        throw SceneFailure(tr("the window has no thread mode button"));
    QPixmap picture = shownMetricsDock()->grab();
    {
        QPainter painter(&picture);
        painter.setPen(QPen(QBrush(Qt::red), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(button->x() - 5, 0, button->width() + 10, button->height() + 5);
    }
    savePictureAtPageWidth(picture, QStringLiteral("lum_thread_mode_selector.png"));
}

void LUMScreenshots::lineMetrics()
{
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    boundWindow(QSize(1200, 800));
    openSourceAt(slowSource, 87);
    collapseMetricsTimeline();
    mMainWindow->resize(1280, 926);
    LineInformationWidget *line = gui->lineInformationWidget();
    if (!line)
        throw SceneFailure(tr("the window has no line information"));
    // The capture lets the panel follow the editor's caret first.
    takeScreenshot(line, QStringLiteral("lum_line_metrics.png"), false, true, QRect(), true);
}

void LUMScreenshots::regionOfTime()
{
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
        waitForFileChanged(examplesPath(), 10000);
    gui->jumpTo(regionLine);
    mMainWindow->setWindowTitle(QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - %1 %2")
                                    .arg(toolName(), sc_version()));
    if (mainThread) {
        {
            // Opened whole, without the view's choice of a hottest frame
            // as each row opens, which would take the source and the line
            // panel away from the scene's line.
            const QSignalBlocker quiet(mainThread);
            mainThread->expandAll();
        }
        // No row chosen: the stacks name no line other than the source's.
        if (QItemSelectionModel *rows = mainThread->selectionModel())
            rows->clear();
        mainThread->verticalScrollBar()->setValue(mainThread->verticalScrollBar()->minimum());
    }
    if (CodeEditor *editor = gui->getActiveCodeEditor())
        if (CodeEditorBaseWidget *text = editor->getBaseEditor())
            text->verticalScrollBar()->setValue(int(text->verticalScrollBar()->maximum() * 0.26));
    // 960 high, as wide as the guide's page shows readably. The run's
    // summary bar is not the picture's subject: the start of the sampling
    // gives up its end there rather than the window grow.
    resizeWindow(QSize(readableWindowWidth, 960));
    // The stacks' open rows whole, and their figures, functions and
    // positions: the window grows where it cuts them. The source lines are
    // not the picture's subject: a long one gives up its end rather than
    // the window grow wider than the guide's page shows readably.
    std::unique_ptr<FittedPicture> fitted;
    if (FeatureDockWidget *dock = gui->mainThreadOnlyStacksDock(); dock && mainThread) {
        PictureFit fit;
        fit.dock = dock;
        fit.trees = {mainThread};
        fit.endsGiveWay = LUMParallelStackViewModel::SOURCE_LINE_COLUMN;
        fitted = fitPicture(fit);
    }
    // The scene's line in view, where the scroll left it out once the
    // window has its size.
    waitFor(0);
    if (CodeEditor *editor = gui->getActiveCodeEditor())
        if (CodeEditorBaseWidget *text = editor->getBaseEditor();
            text && !lineInView(text, regionLine))
            text->centerCursor();
    // The picture is of the window, the source without a text cursor.
    clearSourceFocus();
    layOutWholeSource();
    takeScreenshot(mMainWindow, QStringLiteral("lum_region_of_time.png"), false, true, QRect(),
                   true);
}

namespace {

// A point of the widget, by fractions of its width and height, in the
// window's coordinates.
QPoint within(const QWidget *widget, const QWidget *window, double x, double y)
{
    return widget->mapTo(window, QPoint(int(widget->width() * x), int(widget->height() * y)));
}

} // namespace

int LUMScreenshots::mainWindowCalloutRadius(int windowWidth)
{
    // drawLabel's radius in the scaled picture, taken back to the window.
    const int radius = 2 * QFontMetrics(overviewFont()).height() / 3;
    return int(std::ceil(radius * (windowWidth + 2) / double(overviewWidth)));
}

QList<QPair<QWidget *, QPoint>> LUMScreenshots::mainWindowCallouts() const
{
    LUMMainGUI *gui = controller();
    QMainWindow *window = mMainWindow;
    const int r = mainWindowCalloutRadius(window->width());
    auto *bar = window->findChild<QToolBar *>(QStringLiteral("LUMMainGUI::MetricsWidgetsToolBar"));
    const auto toolButton = [this, bar](const char *action) -> QWidget * {
        QAction *found = windowAction(QLatin1String(action));
        return bar && found ? bar->widgetForAction(found) : nullptr;
    };
    QWidget *matrix = toolButton("LUMMainGUI::mMpiCommMatrixAction");
    QWidget *advisor = toolButton("LUMMainGUI::mThreadAffinityAdvisorAction");
    QWidget *mode = gui->threadModeButton();
    auto *activity = window->findChild<QWidget *>(QStringLiteral("bigglyph_core_usage_graphs"));
    auto *mainThread = window->findChild<QWidget *>(QStringLiteral("bigglyph_main_thread_graphs"));
    CodeEditor *editor = gui->getActiveCodeEditor();
    auto *tabs = editor ? qobject_cast<QTabWidget *>(editor->parentWidget()->parentWidget()) : nullptr;
    CodeEditorBaseWidget *text = editor ? editor->getBaseEditor() : nullptr;
    LineInformationWidget *line = gui->lineInformationWidget();
    LUMParallelStackView *stacks = gui->mainThreadStacks();
    for (QWidget *widget : std::initializer_list<QWidget *> {matrix, advisor, mode, activity,
                                                              mainThread, tabs, text, line, stacks})
        if (!widget || !widget->isVisible())
            throw SceneFailure(tr("the main window does not show every part its overview marks"));
    // The tool buttons' discs stand just below them, clear of their icons,
    // and spread apart where the buttons are narrower than the discs. The
    // thread mode button's hangs from its lower edge, below its text.
    const int apart = 2 * r + 2;
    const int belowButtons = matrix->mapTo(window, QPoint(0, matrix->height())).y() + r + 1;
    int matrixX = matrix->mapTo(window, QPoint(matrix->width() / 2, 0)).x();
    int advisorX = advisor->mapTo(window, QPoint(advisor->width() / 2, 0)).x();
    if (advisorX - matrixX < apart) {
        const int spread = apart - (advisorX - matrixX);
        matrixX -= spread / 2;
        advisorX += spread - spread / 2;
    }
    const QPoint matrixAt(matrixX, belowButtons);
    const QPoint advisorAt(advisorX, belowButtons);
    QPoint modeAt = mode->mapTo(window, QPoint(mode->width() / 2, mode->height() + 3 * r / 4));
    // The activity graph's two discs move along it, each the least from
    // its point, clear of the discs placed before it, and where they can,
    // right of the disc numbered before them and left of the thread mode
    // button's right end: the discs 1 to 5 read in their order from left to
    // right.
    QList<QPoint> placed {matrixAt, advisorAt};
    const QRect graph(activity->mapTo(window, QPoint()), activity->size());
    const int modeRight = mode->mapTo(window, QPoint(mode->width(), 0)).x() - r;
    const auto clear = [&placed, apart](const QPoint &centre) {
        for (const QPoint &other : qAsConst(placed)) {
            const QPoint d = centre - other;
            if (d.x() * d.x() + d.y() * d.y() < apart * apart)
                return false;
        }
        return true;
    };
    const auto alongGraph = [&placed, &graph, apart, modeRight, &clear](const QPoint &wanted,
                                                                         int after) {
        for (const bool inOrder : {true, false}) {
            for (int step = 0; step < graph.width(); ++step) {
                for (const int x : {wanted.x() + step, wanted.x() - step}) {
                    const QPoint centre(x, wanted.y());
                    if (x - apart / 2 >= graph.left() && x + apart / 2 <= graph.right()
                        && (!inOrder || (x > after && x < modeRight)) && clear(centre)) {
                        placed << centre;
                        return centre;
                    }
                }
            }
        }
        return wanted;
    };
    const QPoint activityAt = alongGraph(within(activity, window, 0.67, 0.5), advisorAt.x());
    const QPoint activityNextAt
            = alongGraph(within(activity, window, 0.72, 0.5), activityAt.x());
    // The thread mode button's disc hangs from the button's middle, or
    // further right along its lower edge where the graph's discs need the
    // room.
    for (int x = modeAt.x(); x <= modeRight; ++x) {
        const QPoint centre(x, modeAt.y());
        if (x > activityNextAt.x() && clear(centre)) {
            modeAt = centre;
            break;
        }
    }
    // The tab bar right of the tabs, the editor's margin left of the text,
    // the stacks' last column (the library, empty for a program's own code).
    const QRect tabBar = tabs->tabBar()->geometry();
    const QPoint tabsAt = tabs->mapTo(window, QPoint(tabs->width() * 9 / 10, tabBar.center().y()));
    const QPoint marginAt = text->mapTo(
        window, QPoint(text->viewport()->x() * 55 / 100, text->height() / 2));
    // The window as the grab shows it, for discs that stand clear of text.
    const QImage shown = window->grab().toImage();
    QHeaderView *header = stacks->header();
    const int last = header->logicalIndex(header->count() - 1);
    // Its disc stands where it covers none of that column's texts.
    const QRect lastColumn(stacks->viewport()->mapTo(
                                   window, QPoint(header->sectionViewportPosition(last), 0)),
                           QSize(header->sectionSize(last), stacks->viewport()->height()));
    const QPoint stacksAt = clearLabelCentre(
            shown, lastColumn,
            QPoint(lastColumn.center().x(), lastColumn.top() + lastColumn.height() / 2), r + r / 4);
    // The line dock is full of its rows: its disc stands nearest the
    // dock's right half where it covers none of them, with room to spare
    // so that it does not touch their text once the picture is scaled.
    const QPoint lineAt = clearLabelCentre(shown,
                                           QRect(line->mapTo(window, QPoint()), line->size()),
                                           within(line, window, 0.64, 0.58), r + r / 4);
    return {{matrix, matrixAt},
            {advisor, advisorAt},
            {activity, activityAt},
            {activity, activityNextAt},
            {mode, modeAt},
            {mainThread, within(mainThread, window, 0.07, 0.5)},
            {tabs, tabsAt},
            {text, marginAt},
            {line, lineAt},
            {stacks, stacksAt}};
}

void LUMScreenshots::mainWindow()
{
    const StateBack back(this);
    loadSlowF90();
    openSourceAt(slowSource, 12);
    mMainWindow->setWindowTitle(
        QStringLiteral("%1 - %2 %3")
            .arg(toolName(), QLatin1String(Branding::SuiteName), sc_version()));
    // 960 high and no wider than the overview's 800 pixels show at three
    // quarters of the program's size. The run's summary, which the overview
    // does not mark, gives up the end of the sampling's start there.
    resizeWindow(QSize(overviewReadableWidth, 960));
    // The discs are placed from the window as the grab shows it: the
    // window's parts, the source without a text cursor.
    settleEvents();
    // The stacks from their first row, wherever an earlier scene left them:
    // the run's rows are more than the dock shows.
    if (LUMParallelStackView *stacks = controller()->mainThreadStacks()) {
        stacks->scrollToTop();
        settleEvents();
    }
    clearSourceFocus();
    QList<QPoint> centres;
    for (const auto &callout : mainWindowCallouts())
        centres << overviewPoint(mMainWindow, callout.second);
    const QPixmap picture = numberedOverview(mMainWindow, centres);
    savePicture(picture, QStringLiteral("lum_main_window.png"), overviewScale(mMainWindow));
}

namespace {

// A report view's lines wrapped at its edge while it lives, its preformatted
// lines too; the view's own wrapping and lines come back after.
class ReportWrapped
{
public:
    explicit ReportWrapped(QTextEdit *view)
        : mView(view)
    {
        if (!mView)
            return;
        mWrap = mView->lineWrapMode();
        QTextDocument *document = mView->document();
        mUndo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(true);
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        QTextBlockFormat breakable;
        breakable.setNonBreakableLines(false);
        all.mergeBlockFormat(breakable);
        mView->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    ~ReportWrapped()
    {
        if (!mView)
            return;
        mView->setLineWrapMode(mWrap);
        mView->document()->undo();
        mView->document()->setUndoRedoEnabled(mUndo);
    }
    ReportWrapped(const ReportWrapped &) = delete;
    ReportWrapped &operator=(const ReportWrapped &) = delete;

private:
    QPointer<QTextEdit> mView;
    QTextEdit::LineWrapMode mWrap = QTextEdit::NoWrap;
    bool mUndo = false;
};

} // namespace

QRect LUMScreenshots::programDetailsFrame(ProgramDetailsDialog *dialog)
{
    auto *pages = dialog->findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    if (!pages || !pages->currentItem())
        throw SceneFailure(tr("the program details show no page list"));
    // The frame runs round the entry's icon and text, its five-pixel pen
    // clear of both.
    QListWidgetItem *item = pages->currentItem();
    QStyleOptionViewItem option;
    option.initFrom(pages);
    option.rect = pages->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = item->text();
    option.icon = item->icon();
    option.decorationSize = pages->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.font = pages->font();
    option.fontMetrics = pages->fontMetrics();
    QStyle *style = pages->style();
    const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, pages);
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, pages);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pages) + 1;
    text.setWidth(qMin(text.width(), pages->fontMetrics().horizontalAdvance(item->text()) + 2 * margin));
    const QRect content = icon.united(text).adjusted(-5, -4, 5, 4);
    return QRect(pages->viewport()->mapTo(dialog, content.topLeft()), content.size());
}

void LUMScreenshots::programDetails()
{
    const StateBack back(this);
    loadSlowF90();
    LUMMainGUI *gui = controller();
    gui->showMetadataSummary();
    ProgramDetailsDialog *dialog = gui->programDetailsDialog();
    if (!dialog)
        throw SceneFailure(tr("the program details did not open"));
    // The report's lines whole: its sentences, longer than any page, wrap
    // at the view's edge for the pictures rather than being cut there, and
    // the dialog ends above the report's first line that it would cut.
    auto *reportText
            = dialog->findChild<QTextEdit *>(QStringLiteral("programDetailsDialogTxtReportText"));
    const ReportWrapped wrapped(reportText);
    const QSize dialogSize = dialog->size();
    if (reportText) {
        // As wide as reads on the page, for the report's tables.
        dialog->resize(std::max(dialog->width(), readableGrabWidth), dialog->height());
        dialog->setPageToReport();
        settleEvents();
        const QWidget *view = reportText->viewport();
        const QRect line = reportText->cursorRect(
                reportText->cursorForPosition(QPoint(0, view->height() - 1)));
        if (line.bottom() >= view->height() && line.top() > 0)
            dialog->resize(dialog->width(), dialog->height() - (view->height() - line.top()));
        dialog->setPageToMetadataSummary();
        settleEvents();
    }
    // Each page at the guide's width: the dialog's own size shows at more
    // than three quarters of the program's there.
    savePictureAtPageWidth(dialog->grab(), QStringLiteral("program_details_metadata.png"));

    dialog->setPageToEnvironment();
    QPixmap environment = dialog->grab();
    const QRect environmentItem = programDetailsFrame(dialog);
    hightlightRect(environment, environmentItem.x(), environmentItem.y(), environmentItem.width(),
                   environmentItem.height());
    // The environment's values are the user's own.
    if (auto *stack = dialog->findChild<QWidget *>(
            QStringLiteral("programDetailsDialogStackedContent"))) {
        const QRect values(stack->mapTo(dialog, QPoint()), stack->size());
        applyBlur(environment, values.x(), values.y(), values.width(), values.height());
    }
    savePictureAtPageWidth(environment, QStringLiteral("program_details_environment.png"));

    dialog->setPageToReport();
    settleEvents();
    QPixmap report = dialog->grab();
    const QRect reportItem = programDetailsFrame(dialog);
    hightlightRect(report, reportItem.x(), reportItem.y(), reportItem.width(), reportItem.height());
    savePictureAtPageWidth(report, QStringLiteral("program_details_report.png"));
    dialog->resize(dialogSize);
}
