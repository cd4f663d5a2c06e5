// The thread-affinity advisor's pictures: the whole dialog over the slow
// example, its panes and regions cut out of it, undecorated and unscaled.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/editorfocus.h"

#include "common/mainwindow/mainwindow.h"
#include "common/widgets/nodetopologyitem.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/mainwindow/lummaingui.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>

#include <algorithm>
#include <functional>

namespace {

void savePlain(QWidget *widget, const QString &fileName)
{
    // At the size the window system gave, its layouts passed.
    Screenshots::settleWindowSize(widget);
    // The selection's outline marches on a timer: shown where it starts,
    // however long the scenes before took.
    NodeTopologyItem::sDashOffset = 0;
    Screenshots::savePicture(widget->grab(), fileName);
}

// The picture of a pane or of the whole advisor, wider than the guide's
// page, scaled to it.
void saveScaled(QWidget *widget, const QString &fileName)
{
    NodeTopologyItem::sDashOffset = 0;
    double scale = 1.0;
    const QPixmap picture = Screenshots::capture(widget, false, true, QRect(), false, &scale);
    Screenshots::savePicture(picture, fileName, scale);
}

// The commentary pane as high as its last comment needs: the advisor grows
// by what the text still scrolls, all of it given to the pane, whose bound
// of a few lines is lifted for the picture.
void wholeCommentary(QWidget *advisor, const std::function<void()> &settle)
{
    auto *text = Screenshots::childField<QTextBrowser>(advisor, "mCommentaryTextBrowser");
    auto *split = Screenshots::childField<QSplitter>(advisor, "mCommentarySplitter");
    QWidget *pane = Screenshots::childField<QWidget>(advisor, "mCommentaryGroupBox");
    QScrollBar *bar = text->verticalScrollBar();
    for (int round = 0; round < 6 && bar->maximum() > bar->minimum(); ++round) {
        const int missing = bar->maximum() - bar->minimum();
        const QList<int> sizes = split->sizes();
        pane->setMaximumHeight(std::max(pane->maximumHeight(), pane->height() + missing));
        advisor->resize(advisor->width(), advisor->height() + missing);
        Screenshots::settleWindowSize(advisor);
        if (sizes.size() == 2)
            split->setSizes({sizes.at(0), split->sizes().at(0) + split->sizes().at(1) - sizes.at(0)});
        settle();
    }
    if (bar->maximum() > bar->minimum())
        throw Screenshots::SceneFailure(QStringLiteral("the advisor's commentary does not fit"));
}

} // namespace

ThreadAffinityAdvisorDialog *LUMScreenshots::shownAdvisor()
{
    controller()->showThreadAffinityAdvisorDialog();
    auto *advisor = mMainWindow ? mMainWindow->findChild<ThreadAffinityAdvisorDialog *>(
                                          QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorDialog"))
                                : nullptr;
    if (!advisor)
        throw SceneFailure(tr("the thread-affinity advisor did not open"));
    return advisor;
}

void LUMScreenshots::saveCornerCrop(QWidget *dialog, const char *topLeft, const char *bottomRight,
                                    const QString &fileName)
{
    QWidget *first = Screenshots::childField<QWidget>(dialog, topLeft);
    QWidget *last = Screenshots::childField<QWidget>(dialog, bottomRight);
    const QPoint from = first->mapTo(dialog, QPoint(0, 0));
    const QPoint to = last->mapTo(dialog, QPoint(last->width() - 1, last->height() - 1));
    // The selection's outline marches on a timer and is never set back: the
    // picture shows it where it starts, however long the scenes took.
    NodeTopologyItem::sDashOffset = 0;
    // The crop stops one pixel short of the second widget's right and bottom
    // edges.
    savePicture(dialog->grab().copy(QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))),
                fileName);
}

void LUMScreenshots::threadAffinityAdvisorDialog()
{
    const StateBack back(this);
    loadSlowF90ThreadAffinity();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    wholeCommentary(advisor, [this] { waitForTopologyLoaded(); });
    saveScaled(advisor, QStringLiteral("lum_thread_affinity_advisor.png"));
}

void LUMScreenshots::threadAffinityAdvisorSnapshotSlider()
{
    const StateBack back(this);
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    QWidget *label = Screenshots::childField<QWidget>(advisor, "mSnapshotLabel");
    auto *slider = Screenshots::childField<QSlider>(advisor, "mSnapshotSlider");
    // The slider as one about to be moved, its window active and itself
    // the focus, whatever an earlier view of the advisor left focused.
    const EditorFocus focus(slider);
    settleWindowSize(advisor);
    const QPoint from = label->mapTo(advisor, QPoint(0, 0));
    const QPoint to = slider->mapTo(advisor, QPoint(slider->width() - 1, slider->height() - 1));
    savePicture(advisor->grab().copy(
                        QRect(from, QPoint(from.x() + slider->width() - 1, to.y() + 4))),
                QStringLiteral("lum_thread_affinity_advisor_snapshot_slider.png"));
}

void LUMScreenshots::threadAffinityAdvisorEnvVars()
{
    const StateBack back(this);
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    Screenshots::childField<QTabWidget>(advisor, "mEnvVarsTabWidget")->setCurrentIndex(1);
    // The process-specific pane shows the variables of the processes
    // selected: the first process of the first node, unless one is.
    auto *nodes = Screenshots::childField<QListWidget>(advisor, "mExemplarNodesList");
    auto *processes = Screenshots::childField<QTableWidget>(advisor, "mProcessesOnNodeTable");
    if (processes->selectedItems().isEmpty()) {
        // The advisor lists the profile's nodes once it has read them.
        waitUntil([nodes] { return nodes->count() > 0; },
                  tr("lum_thread_affinity_advisor_env_vars.png: the advisor's nodes"));
        if (processes->rowCount() == 0) {
            nodes->setCurrentRow(0);
            QCoreApplication::processEvents();
        }
        if (processes->rowCount() > 0) {
            processes->selectRow(0);
            QCoreApplication::processEvents();
        }
    }
    savePlain(Screenshots::childField<QWidget>(advisor, "mEnvVarsGroupBox"),
              QStringLiteral("lum_thread_affinity_advisor_env_vars.png"));
}

void LUMScreenshots::threadAffinityAdvisorNodeViewer()
{
    const StateBack back(this);
    loadSlowF90ThreadAffinity();
    savePlain(Screenshots::childField<QWidget>(shownAdvisor(), "mTopologyView"),
              QStringLiteral("lum_thread_affinity_advisor_node_viewer.png"));
}

void LUMScreenshots::threadAffinityAdvisorProcessesThreads()
{
    const StateBack back(this);
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    auto *nodes = Screenshots::childField<QListWidget>(advisor, "mExemplarNodesList");
    auto *processes = Screenshots::childField<QTableWidget>(advisor, "mProcessesOnNodeTable");
    auto *threads = Screenshots::childField<QTableWidget>(advisor, "mThreadsInProcessTable");
    QList<QTableWidgetItem *> found;
    int row = 0;
    do {
        nodes->setCurrentRow(row);
        QCoreApplication::processEvents();
        found = processes->findItems(QStringLiteral("Rank 0"), Qt::MatchStartsWith);
        ++row;
    } while (found.isEmpty() && row < nodes->count());
    // Without a node hosting rank 0 the picture shows the last node tried.
    if (!found.isEmpty()) {
        processes->selectRow(found.first()->row());
        QCoreApplication::processEvents();
        threads->selectRow(1);
        advisor->threadsSelected();
        QCoreApplication::processEvents();
    }
    // The topology marks the selected thread's cores in passes of its own.
    waitForTopologyLoaded();
    // From the topology's corner, but as high as the nodes' caption, which
    // stands above the topology's top, and then as high as the topology's
    // title, which reaches below the caption's top: the crop would slice
    // either.
    QWidget *topology = Screenshots::childField<QWidget>(advisor, "mTopologyView");
    QPoint from = topology->mapTo(advisor, QPoint(0, 0));
    for (const char *name : {"mExemplarNodesLabel", "mTopologyTitleLabel"}) {
        QWidget *above = Screenshots::childField<QWidget>(advisor, name);
        const QRect rect(above->mapTo(advisor, QPoint(0, 0)), above->size());
        if (rect.bottom() >= from.y())
            from.setY(std::min(from.y(), rect.top()));
    }
    QPoint to = threads->mapTo(advisor, QPoint(threads->width() - 1, threads->height() - 1));
    // One pixel short of the threads table's right and bottom edges, unless
    // the topology's note below it reaches lower.
    QWidget *note = Screenshots::childField<QWidget>(advisor, "mTopologyDetailsLabel");
    if (note->isVisibleTo(advisor))
        to.setY(std::max(to.y(), note->mapTo(advisor, QPoint(0, note->height())).y()));
    NodeTopologyItem::sDashOffset = 0;
    savePicture(advisor->grab().copy(QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))),
                QStringLiteral("lum_thread_affinity_advisor_processes_threads.png"));
}

void LUMScreenshots::threadAffinityAdvisorCommentary()
{
    const StateBack back(this);
    loadWaveOpenMp(false);
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    waitForTopologyLoaded();
    wholeCommentary(advisor, [this] { waitForTopologyLoaded(); });
    saveScaled(Screenshots::childField<QWidget>(advisor, "mCommentaryGroupBox"),
               QStringLiteral("lum_thread_affinity_advisor_commentary.png"));
}

// ---- The worked example on thread affinity ----

namespace {

// The first item whose text starts with the text, or null.
template<typename Item, typename View> Item *firstStartingWith(View *view, const char *text)
{
    const QList<Item *> found = view->findItems(QLatin1String(text), Qt::MatchStartsWith);
    return found.isEmpty() ? nullptr : found.first();
}

void selectProcess(QWidget *advisor)
{
    auto *processes = Screenshots::childField<QTableWidget>(advisor, "mProcessesOnNodeTable");
    if (QTableWidgetItem *item = firstStartingWith<QTableWidgetItem>(processes, "Rank 0"))
        processes->selectRow(item->row());
}

void markProcesses(QWidget *advisor)
{
    auto *processes = Screenshots::childField<QTableWidget>(advisor, "mProcessesOnNodeTable");
    for (const char *rank : {"Rank 0", "Rank 1"}) {
        if (QTableWidgetItem *item = firstStartingWith<QTableWidgetItem>(processes, rank))
            item->setSelected(true);
    }
}

void selectNode(QWidget *advisor)
{
    auto *nodes = Screenshots::childField<QListWidget>(advisor, "mExemplarNodesList");
    if (QListWidgetItem *item = firstStartingWith<QListWidgetItem>(nodes, "node-1"))
        nodes->setCurrentItem(item);
}

void highlightThread(ThreadAffinityAdvisorDialog *advisor)
{
    Screenshots::childField<QTableWidget>(advisor, "mThreadsInProcessTable")->selectRow(1);
    advisor->threadsSelected();
    QCoreApplication::processEvents();
}

// The topology pane back at the width it had before the location pane
// beside it widened for the threads it lists: the advisor grows by what the
// pane lost, so that the topology's pictures, with a thread highlighted or
// without, cut out the same pane at the same size.
bool keepTopologyWidth(QWidget *advisor, const QList<int> &before)
{
    auto *panes = Screenshots::childField<QSplitter>(advisor, "mHorizontalSplitter");
    bool grew = false;
    for (int round = 0; round < 3; ++round) {
        // The panes as the advisor lays them out for their contents.
        Screenshots::settleWindowSize(advisor);
        const QList<int> sizes = panes->sizes();
        if (before.size() != 3 || sizes.size() != 3 || sizes.at(1) >= before.at(1))
            return grew;
        grew = true;
        advisor->resize(advisor->width() + before.at(1) - sizes.at(1), advisor->height());
        // The panes measured at the size the window system gave, not at
        // one the advisor passes through on the way.
        Screenshots::settleWindowSize(advisor);
        const QList<int> grown = panes->sizes();
        const int total = grown.at(0) + grown.at(1) + grown.at(2);
        panes->setSizes({before.at(0), before.at(1), total - before.at(0) - before.at(1)});
    }
    return grew;
}

void layOut(QWidget *advisor, QSize size, const QList<int> &panes, const QList<int> &locations)
{
    advisor->resize(size);
    Screenshots::childField<QSplitter>(advisor, "mHorizontalSplitter")->setSizes(panes);
    Screenshots::childField<QSplitter>(advisor, "mLocationGroupBoxSplitter")->setSizes(locations);
}

} // namespace

void LUMScreenshots::loadAffinityExample(int example)
{
    const QString profile
            = PathString::filePath(srcDir(), QStringLiteral("lum/frontend/screenshots/"
                                                            "threadaffinityexample%1.lum")
                                                     .arg(example));
    loadProfile(profile, examplesPath());
}

ThreadAffinityAdvisorDialog *LUMScreenshots::openedAffinityExample(int example)
{
    loadAffinityExample(example);
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    waitForTopologyLoaded();
    return advisor;
}

void LUMScreenshots::saveAdvisorIcon(const QString &fileName)
{
    QAction *action = windowAction(QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorAction"));
    if (!action)
        throw SceneFailure(tr("the thread-affinity advisor's action is not there"));
    saveIcon(action->icon(), fileName);
}

void LUMScreenshots::workedExample_threadAffinityErrorIcon()
{
    const StateBack back(this);
    loadAffinityExample(1);
    saveAdvisorIcon(QStringLiteral("lum_thread_affinity_example_error_icon.png"));
}

void LUMScreenshots::workedExample_threadAffinityTopologyOverlapping()
{
    const StateBack back(this);
    saveCornerCrop(openedAffinityExample(1), "mTopologyTitleLabel", "mTopologyView",
                   QStringLiteral("lum_thread_affinity_example_topology_overlapping.png"));
}

void LUMScreenshots::workedExample_threadAffinityCommentaryOverlapping()
{
    const StateBack back(this);
    ThreadAffinityAdvisorDialog *advisor = openedAffinityExample(1);
    wholeCommentary(advisor, [this] { waitForTopologyLoaded(); });
    // The crop of the label and the text, one pixel short of the text's
    // right and bottom edges, scaled to the guide's width where wider.
    QWidget *label = Screenshots::childField<QWidget>(advisor, "mCommentaryLabel");
    QWidget *text = Screenshots::childField<QWidget>(advisor, "mCommentaryTextBrowser");
    const QPoint from = label->mapTo(advisor, QPoint(0, 0));
    const QPoint to = text->mapTo(advisor, QPoint(text->width() - 1, text->height() - 1));
    NodeTopologyItem::sDashOffset = 0;
    savePictureAtPageWidth(
            advisor->grab().copy(QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))),
            QStringLiteral("lum_thread_affinity_example_commentary_overlapping.png"));
}

void LUMScreenshots::workedExample_threadAffinityThreadsOverlapping()
{
    const StateBack back(this);
    ThreadAffinityAdvisorDialog *advisor = openedAffinityExample(1);
    markProcesses(advisor);
    QCoreApplication::processEvents();
    layOut(advisor, QSize(1073, 1050), {267, 484, 292}, {132, 91, 524});
    saveCornerCrop(advisor, "mProcessesOnNodeLabel", "mThreadsInProcessTable",
                   QStringLiteral("lum_thread_affinity_example_threads_overlapping.png"));
}

void LUMScreenshots::workedExample_threadAffinityTopologyOverlappingHighlighted()
{
    const StateBack back(this);
    ThreadAffinityAdvisorDialog *advisor = openedAffinityExample(1);
    const QList<int> panes
            = Screenshots::childField<QSplitter>(advisor, "mHorizontalSplitter")->sizes();
    selectProcess(advisor);
    QCoreApplication::processEvents();
    highlightThread(advisor);
    // The highlight zooms the topology: the picture waits until it holds
    // still, and again where the pane is given its width back.
    waitForTopologyLoaded();
    if (keepTopologyWidth(advisor, panes))
        waitForTopologyLoaded();
    saveCornerCrop(advisor, "mTopologyTitleLabel", "mTopologyView",
                   QStringLiteral("lum_thread_affinity_example_topology_overlapping_highlighted.png"));
}

void LUMScreenshots::workedExample_threadAffinityTopologyBound()
{
    const StateBack back(this);
    ThreadAffinityAdvisorDialog *advisor = openedAffinityExample(2);
    selectNode(advisor);
    waitForTopologyLoaded();
    saveCornerCrop(advisor, "mTopologyTitleLabel", "mThreadsInProcessTable",
                   QStringLiteral("lum_thread_affinity_example_topology_bound.png"));
}

void LUMScreenshots::saveBoundThreads(int example, const QList<int> &panes, const QString &fileName)
{
    ThreadAffinityAdvisorDialog *advisor = openedAffinityExample(example);
    selectNode(advisor);
    QCoreApplication::processEvents();
    selectProcess(advisor);
    QCoreApplication::processEvents();
    layOut(advisor, QSize(1060, 822), panes, {171, 199, 149});
    saveCornerCrop(advisor, "mThreadsInProcessLabel", "mThreadsInProcessTable", fileName);
}

void LUMScreenshots::workedExample_threadAffinityThreadsBound()
{
    const StateBack back(this);
    saveBoundThreads(2, {250, 488, 292},
                     QStringLiteral("lum_thread_affinity_example_threads_bound.png"));
}

void LUMScreenshots::workedExample_threadAffinitySuccessIcon()
{
    const StateBack back(this);
    loadAffinityExample(3);
    saveAdvisorIcon(QStringLiteral("lum_thread_affinity_example_success_icon.png"));
}

void LUMScreenshots::workedExample_threadAffinityThreadsUniqueBound()
{
    const StateBack back(this);
    saveBoundThreads(3, {251, 488, 291},
                     QStringLiteral("lum_thread_affinity_example_threads_unique_bound.png"));
}
