#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/picturedinstallation.h"
#include "screenshots/profiler/dockfit.h"
#include "screenshots/profiler/installedpaths.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/summarybarfit.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/glyphs/view/regionsview.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

const QString screenshotsDir = QStringLiteral("lum/frontend/screenshots");
const QString examplesDir = QStringLiteral("examples");
const QString gpuDir = QStringLiteral("kivdocs/userguide/screenshot-src/gpu");
const QString pythonDir = QStringLiteral("kivdocs/userguide/screenshot-src/python");
const QString speDir = QStringLiteral("kivdocs/userguide/screenshot-src/spe");
const QString caliperDir = QStringLiteral("kivdocs/userguide/screenshot-src/caliper");
constexpr int sourceWaitMs = 10000;
const char fileNotLoaded[] = "CodeEditor file is not loaded despite waiting for signal";

QString inDirectory(const QString &directory, const QString &fileName)
{
    return PathString::filePath(PathString(directory), fileName);
}

} // namespace

LUMScreenshots::LUMScreenshots(MainWindow *mainWindow, LUMMainGUI *gui, QObject *parent)
    : Screenshots(mainWindow, gui, parent)
    , mLumGui(gui)
{
    // Each scene pictures the window as a user sees it once the trees have
    // come: built in the load, they are there when the load has ended.
    if (gui)
        gui->setTreesBuiltInBackground(false);
    // The window start-up gives follows the screen: the pictures do not.
    if (mainWindow)
        mainWindow->resize(runWindowSize());
    // The pictures name the examples where an installed program keeps them,
    // whatever folder this run found them in.
    if (mainWindow && gui) {
        ProjectFiles *files = gui->getProjectFiles();
        new InstalledPaths(mainWindow, files ? files->getTreeView() : nullptr,
                           srcDir().toString(), picturedInstallation(), this);
    }
    // What the scenes wait for comes from the profile's read, its trees and
    // its source lines: a wait lasts as long as their building does.
    setWorkInProgress([this] {
        if (mLoad && mLoad->pending)
            return true;
        const ProfilerDataSelection *selection
                = mLumGui ? mLumGui->profilerDataSelection() : nullptr;
        return selection
            && (selection->isBuilding() || !selection->hasBackgroundProcessingFinished());
    });
}

LUMScreenshots::~LUMScreenshots()
{
    setWorkInProgress({});
}

void LUMScreenshots::LoadOutcome::end()
{
    if (!pending)
        return;
    pending = false;
    if (Waiter *waiting = waiter)
        QMetaObject::invokeMethod(waiting, [waiting] { waiting->arrived(); }, Qt::QueuedConnection);
}

void LUMScreenshots::LoadOutcome::reached(bool LoadOutcome::*step)
{
    this->*step = true;
    if (read && explored)
        end();
}

PathString LUMScreenshots::srcDir() const
{
    return PathString(removeInstallPath(Singleton<ZorvaneGlobals>::instance()->installPath()));
}

QString LUMScreenshots::examplePath(const QString &relativePath) const
{
    return PathString::filePath(srcDir(), relativePath);
}

QString LUMScreenshots::examplesPath() const
{
    return examplePath(examplesDir);
}

QString LUMScreenshots::gpuExamplesPath() const
{
    return examplePath(gpuDir);
}

LUMMainGUI *LUMScreenshots::controller() const
{
    // The scenes take the window as well as the controller.
    if (!mLumGui || !mMainWindow)
        throw SceneFailure(tr("the profiler's window is not there"));
    return mLumGui;
}

QAction *LUMScreenshots::windowAction(const QString &name) const
{
    if (QAction *action = controller()->findChild<QAction *>(name))
        return action;
    return mMainWindow ? mMainWindow->findChild<QAction *>(name) : nullptr;
}

// ---- Loading ----

void LUMScreenshots::waitForLoadFinished()
{
    LUMMainGUI *gui = controller();
    LUMWorkflow *workflow = gui->getWorkflow();
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    if (!workflow || !selection)
        throw SceneFailure(tr("the profiler's window has no session"));
    // The read runs in the background: until the state machine has the
    // profile the selection knows nothing of its processing.
    if (mLoad) {
        if (mLoad->pending) {
            Waiter waiter(tr("the profile %1 to load").arg(mLoad->profile));
            mLoad->waiter = &waiter;
            waiter.wait([] {});
        }
        const std::unique_ptr<LoadOutcome> load = std::move(mLoad);
        if (load->failed)
            throw SceneFailure(tr("The profile %1 could not be loaded").arg(load->profile));
    }
    // With a user the trees are built on a worker and reach the views over
    // several turns: the scenes take pictures of them.
    if (selection->isBuilding()) {
        Waiter built(tr("the profile's call trees"));
        connect(selection, &ProfilerDataSelection::selectionBuilt, &built, &Waiter::arrived,
                Qt::QueuedConnection);
        built.wait([] {});
    }
    if (selection->hasBackgroundProcessingFinished())
        return;
    Waiter waiter(tr("the profile's background processing"));
    connect(workflow, &LUMWorkflow::explorePhaseBackgroundProcessingFinished, &waiter,
            &Waiter::arrived, Qt::QueuedConnection);
    // The selection tells the end of its processing itself as well, should
    // the window not pass it on to the state machine.
    connect(selection, &ProfilerDataSelection::backgroundTasksFinished, &waiter,
            &Waiter::arrived, Qt::QueuedConnection);
    waiter.wait([] {});
}

void LUMScreenshots::loadProfile(const QString &profile, const QString &sourceDirectory,
                                 const QString &baseline)
{
    LUMMainGUI *gui = controller();
    LUMWorkflow *workflow = gui->getWorkflow();
    QStringList files {profile};
    if (!baseline.isEmpty())
        files << baseline;
    for (const QString &path : qAsConst(files)) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            throw SceneFailure(tr("The example profile %1 cannot be read").arg(path));
    }
    if (!workflow)
        throw SceneFailure(tr("the profiler's window has no session"));
    // Watched from before the request, so that an outcome told at once is
    // not missed.
    auto load = std::make_unique<LoadOutcome>();
    load->profile = profile;
    LoadOutcome *outcome = load.get();
    connect(workflow, &LUMWorkflow::requestExplorationGUI, outcome,
            [outcome] { outcome->reached(&LoadOutcome::read); });
    // The window may put off its display of the profile until the source
    // index is ready; the profile is not selected before then.
    connect(gui, &LUMMainGUI::explorePhaseStarted, outcome,
            [outcome] { outcome->reached(&LoadOutcome::explored); });
    connect(workflow, &LUMWorkflow::loadFileFailed, outcome, [outcome] {
        outcome->failed = true;
        outcome->end();
    });
    mLoad = std::move(load);
    if (!gui->loadProfileFile(profile, baseline)) {
        mLoad.reset();
        throw SceneFailure(tr("The profile %1 could not be loaded").arg(profile));
    }
    if (!sourceDirectory.isEmpty())
        if (ProjectFilesIndex *index = gui->getFileIndex())
            index->setManualSourceDirs(QStringList {sourceDirectory}, true);
    waitForLoadFinished();
    // A profile whose own code the window cannot tell apart brings up its
    // question about the code directories. Left open it blocks the window,
    // which then retries its welcome page each second and so ends a later
    // scene's profile: it goes unanswered, the index as it was. Hidden and
    // deleted, not closed: closing the last shown window ends the run.
    if (mMainWindow)
        for (QDialog *question : mMainWindow->findChildren<QDialog *>(
                     QStringLiteral("LUMMainGUI::internalDirsDialog")))
            if (question->isVisible()) {
                question->hide();
                question->deleteLater();
            }
}

void LUMScreenshots::loadWaveC()
{
    loadProfile(examplePath(inDirectory(screenshotsDir, QStringLiteral("wave_c.lum"))),
                examplesPath());
}

void LUMScreenshots::loadWaveOpenMp(bool waitForSource)
{
    const QString sources = examplesPath();
    loadProfile(examplePath(inDirectory(screenshotsDir, QStringLiteral("wave_openmp.lum"))),
                sources);
    CodeEditor *editor = controller()->getActiveCodeEditor();
    if (waitForSource && editor && editor->isMissingLocal())
        waitForFileChanged(sources, sourceWaitMs);
}

void LUMScreenshots::loadSlowF90()
{
    const QString sources = examplesPath();
    loadProfile(inDirectory(sources, QStringLiteral("slow.lum")), sources);
    // The scenes show the action whatever the profile holds.
    if (QAction *matrix = windowAction(QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"))) {
        matrix->setEnabled(true);
        matrix->setVisible(true);
    }
    QCoreApplication::processEvents();
}

void LUMScreenshots::loadSlowF90ThreadAffinity()
{
    loadSlowF90();
    if (QAction *advisorAction
        = windowAction(QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorAction")))
        advisorAction->trigger();
    auto *advisor = mMainWindow ? mMainWindow->findChild<ThreadAffinityAdvisorDialog *>() : nullptr;
    if (!advisor)
        throw SceneFailure(tr("the thread-affinity advisor did not open"));
    auto *nodes = Screenshots::childField<QListWidget>(advisor, "mExemplarNodesList");
    // The advisor fills its node list a moment after it opens, making the
    // first node current: the second is chosen once the list is there.
    waitUntil([nodes] { return nodes->count() > 0; }, tr("the advisor's exemplar nodes"));
    if (nodes->count() < 2)
        throw SceneFailure(tr("the thread-affinity advisor lists fewer than two exemplar nodes"));
    nodes->setCurrentRow(1);
    QCoreApplication::processEvents();
    if (auto *topology = advisor->findChild<QGraphicsView *>(QStringLiteral("mTopologyView"))) {
        topology->setTransform(QTransform(), false);
        topology->horizontalScrollBar()->setValue(20);
        topology->verticalScrollBar()->setValue(73);
    }
    // The chosen node's topology drawn, however long a busy machine takes.
    waitForTopologyLoaded();
}

void LUMScreenshots::loadSingleGpu()
{
    const QString sources = gpuExamplesPath();
    loadProfile(inDirectory(sources, QStringLiteral("singlegpu.lum")), sources);
}

void LUMScreenshots::loadSingleGpuNoAnalysis()
{
    const QString sources = gpuExamplesPath();
    loadProfile(inDirectory(sources, QStringLiteral("noanalysis.lum")), sources);
}

void LUMScreenshots::loadRocm(bool waitForSource)
{
    const QString sources = gpuExamplesPath();
    loadProfile(examplePath(inDirectory(screenshotsDir, QStringLiteral("rocm.lum"))), sources);
    CodeEditor *editor = controller()->getActiveCodeEditor();
    if (waitForSource && editor && editor->isMissingLocal())
        waitForFileChanged(sources, sourceWaitMs);
}

void LUMScreenshots::loadPython(bool waitForSource)
{
    const QString sources = examplePath(pythonDir);
    loadProfile(examplePath(inDirectory(screenshotsDir, QStringLiteral("python_profiling.lum"))),
                QString());
    LUMMainGUI *gui = controller();
    emit gui->selectedPositionChanged(QStringLiteral("logistic_map_python"),
                                      QStringLiteral("python-profiling.py"), 55,
                                      LUM::PositionChangeReason(1));
    CodeEditor *editor = gui->getActiveCodeEditor();
    if (waitForSource && (!editor || editor->isMissingLocal()))
        waitForFileChanged(sources, sourceWaitMs);
}

void LUMScreenshots::loadSpeMatrixMult()
{
    const QString sources = examplePath(speDir);
    loadProfile(inDirectory(sources, QStringLiteral("matrix_spe.lum")), sources);
}

void LUMScreenshots::loadSpeSlowF()
{
    const QString sources = examplePath(speDir);
    loadProfile(inDirectory(sources, QStringLiteral("slow_f_cache.lum")), sources);
}

void LUMScreenshots::loadCaliperSlowF()
{
    const QString sources = examplePath(caliperDir);
    loadProfile(inDirectory(sources, QStringLiteral("slow_caliper.lum")), sources);
    auto *regions = mMainWindow ? mMainWindow->findChild<RegionsView *>(
                                          QStringLiteral("LUMMainGUI::mRegionsView"))
                                : nullptr;
    QAbstractItemModel *model = regions ? regions->model() : nullptr;
    if (!model)
        throw SceneFailure(tr("the window has no regions view"));
    // The model takes the state it is given: each of these regions gets
    // the other one, the first stays as loaded.
    for (int row = 1; row <= 3 && row < model->rowCount(); ++row) {
        const QModelIndex box = model->index(row, 0);
        const bool checked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
}

// ---- Waits ----

void LUMScreenshots::waitForFileChanged(QString directory, int timeoutMs)
{
    LUMMainGUI *gui = controller();
    QTimer limit;
    limit.setSingleShot(true);
    EditorManager *editors = gui->getEditorManager();
    // The text may change before the file comes (the editor shows its
    // missing-file page first, or another editor takes the view): the wait
    // goes on until the active editor has its file or the time-out ends.
    for (bool first = true;; first = false) {
        CodeEditor *editor = gui->getActiveCodeEditor();
        if (!first && ((editor && !editor->isMissingLocal()) || !limit.isActive()))
            break;
        Waiter waiter(tr("the source file"));
        if (editor)
            if (CodeEditorBaseWidget *text = editor->getBaseEditor())
                connect(text, &CodeEditorBaseWidget::contentsChanged, &waiter, &Waiter::arrived,
                        Qt::QueuedConnection);
        if (editors)
            connect(editors, &EditorManager::editorChanged, &waiter, &Waiter::arrived,
                    Qt::QueuedConnection);
        connect(&limit, &QTimer::timeout, &waiter, &Waiter::arrived, Qt::QueuedConnection);
        waiter.wait([&] {
            if (!first)
                return;
            if (ProjectFilesIndex *index = gui->getFileIndex())
                index->setManualSourceDirs(QStringList {directory}, true);
            limit.start(std::max(0, timeoutMs));
        });
    }
    CodeEditor *editor = gui->getActiveCodeEditor();
    if (!editor || editor->isMissingLocal()) {
        qDebug("%s", fileNotLoaded);
        throw SceneFailure(QString::fromLatin1(fileNotLoaded));
    }
}

void LUMScreenshots::layOutWholeSource()
{
    CodeEditor *editor = controller()->getActiveCodeEditor();
    CodeEditorBaseWidget *text = editor ? editor->getBaseEditor() : nullptr;
    if (!text)
        return;
    // A block's bounding rectangle lays it out, and the layout's width
    // follows its widest laid-out line.
    QAbstractTextDocumentLayout *layout = text->document()->documentLayout();
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
}

void LUMScreenshots::waitFor(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    Screenshots::waitFor(&timer, &QTimer::timeout,
                         [&timer, milliseconds] { timer.start(std::max(0, milliseconds)); },
                         tr("a pause of %1 ms").arg(milliseconds));
}

void LUMScreenshots::waitForRequestJumpTo(const QString &relativePath, int line, int timeoutMs)
{
    LUMMainGUI *gui = controller();
    ProjectFiles *files = gui->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    QTimer limit;
    limit.setSingleShot(true);
    Waiter waiter(tr("%1 at line %2").arg(relativePath).arg(line));
    if (CodeEditor *editor = gui->getActiveCodeEditor())
        if (CodeEditorBaseWidget *text = editor->getBaseEditor())
            connect(text, &CodeEditorBaseWidget::contentsChanged, &waiter, &Waiter::arrived,
                    Qt::QueuedConnection);
    connect(&limit, &QTimer::timeout, &waiter, &Waiter::arrived, Qt::QueuedConnection);
    const QString path = examplePath(relativePath);
    waiter.wait([&] {
        emit files->requestJumpTo(path, line);
        // A file the editor already showed does not change its text: the
        // wait ends after one pass instead of at the time-out.
        const CodeEditor *editor = gui->getActiveCodeEditor();
        const bool shown = editor && !editor->isMissingLocal()
                && (editor->getDebugPath() == path || editor->getLocalPath() == path);
        limit.start(shown ? 0 : std::max(0, timeoutMs));
    });
}

int LUMScreenshots::settlePicture(QWidget *widget, int passes)
{
    if (!widget)
        throw SceneFailure(tr("there is no dialog to wait for"));
    QImage previous = widget->grab().toImage();
    int pass = 0;
    while (pass < passes) {
        ++pass;
        QCoreApplication::processEvents();
        QImage current = widget->grab().toImage();
        if (current == previous)
            break;
        previous = std::move(current);
    }
    return pass;
}

void LUMScreenshots::waitForTopologyLoaded()
{
    settlePicture(mMainWindow ? mMainWindow->findChild<ThreadAffinityAdvisorDialog *>() : nullptr);
}

void LUMScreenshots::waitForCommMatrixLoaded()
{
    settlePicture(mMainWindow ? mMainWindow->findChild<MpiCommMatrixDialog *>() : nullptr);
}

// ---- Capture helpers ----

void LUMScreenshots::boundWidget(QWidget *widget, QSize largest)
{
    if (!widget)
        return;
    widget->resize(std::min(widget->width(), largest.width()),
                   std::min(widget->height(), largest.height()));
}

void LUMScreenshots::boundWindow(QSize largest)
{
    resizeWindow(shownWindow()->size().boundedTo(largest));
}

void LUMScreenshots::resizeWindow(QSize size)
{
    MainWindow *window = shownWindow();
    window->resize(size);
    // The load fitted the metrics dock to its graphs at whichever size the
    // window had when the window's queued fit came: in a smaller window the
    // docks below give up room for it, in a larger one they need not. Fitted
    // again at the new size, the layout no longer follows how soon the load
    // ended.
    if (QLayout *layout = window->layout())
        layout->activate();
    if (mLumGui)
        mLumGui->adjustMetricWidgetsDockHeight(0);
    settleWindowSize(window);
}

std::unique_ptr<FittedPicture> LUMScreenshots::fitPicture(const PictureFit &declared)
{
    PictureFit fit = declared;
    if (!fit.window)
        fit.window = shownWindow();
    if (!fit.bound.isEmpty())
        boundWindow(fit.bound);
    layOutNow(fit.window);
    auto fitted = std::make_unique<FittedPicture>(fit);
    // Settled in place between the fit's steps, without handing the loop to
    // other work: a profile's trees that came meanwhile would change the rows
    // under it. On X the window's measure waits for the size it asked for.
    fitted->fit([window = fit.window] {
        layOutNow(window);
        settleWindowSize(window);
    });
    return fitted;
}

void LUMScreenshots::shootTabbedWidget(QWidget *widget, const QString &fileName)
{
    QWidget *dock = widget ? widget->parentWidget() : nullptr;
    QWidget *window = dock ? dock->parentWidget() : nullptr;
    QStackedWidget *stack = mGui ? mGui->welcomeStack() : nullptr;
    QWidget *central = stack ? stack->parentWidget() : nullptr;
    if (!window || !central)
        throw SceneFailure(tr("%1: the view is not docked in the window").arg(fileName));
    // The area is taken from the window as it is laid out now, after what
    // the scene changed (a window just bounded, a dock just fitted). The
    // window's layout keeps the dock's size: a dock resized by hand would
    // be put back in the next pass of the layout, in the grab, and the area
    // would cut it.
    if (QLayout *layout = window->layout())
        layout->activate();
    settleEvents();
    // The dock no wider than the guide's page shows at a readable scale:
    // the window gives up what it has over, as far as its least width lets
    // it, the run's summary, which the picture does not show, giving way.
    // (Its height the scene chose for the rows it shows.)
    const SummaryBarGivesWay summaryGivesWay(
            mLumGui && dock != mLumGui->metricsDock() ? mLumGui->summaryBar() : nullptr);
    settleEvents();
    // No further than its trees keep their columns whole: a scene that
    // could not fit them in that width keeps the width they need. Trees
    // side by side share what the window gives up: a few rounds, each by
    // the least room a tree has left.
    QList<QTreeView *> trees = widget->findChildren<QTreeView *>();
    if (auto *tree = qobject_cast<QTreeView *>(widget))
        trees << tree;
    for (int round = 0; round < 4; ++round) {
        int over = dock->width() - readableGrabWidth;
        for (QTreeView *tree : qAsConst(trees))
            if (tree->isVisible())
                over = std::min(over, tree->width() - widthForColumnTexts(tree));
        const int least = std::max(window->minimumSizeHint().width(), window->minimumWidth());
        const int width = std::max(least, window->width() - over);
        if (over <= 0 || width >= window->width())
            break;
        window->resize(width, window->height());
        if (QLayout *layout = window->layout())
            layout->activate();
        settleEvents();
    }
    const QPoint centralAt = central->mapTo(window, QPoint(0, 0));
    const QPoint dockAt = dock->mapTo(window, QPoint(0, 0));
    const QRect area(QPoint(centralAt.x(), centralAt.y() + central->height()),
                     QPoint(centralAt.x() + dock->width() - 1, dockAt.y() + dock->height() - 1));
    takeScreenshot(window, fileName, false, true, area, false);
}
