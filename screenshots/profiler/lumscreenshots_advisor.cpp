// The thread-affinity advisor's pictures: the whole dialog over the slow
// example, its panes and regions cut out of it, undecorated and unscaled.
#include "screenshots/profiler/lumscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/mainwindow/lummaingui.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

namespace {

template<typename Field>
Field *advisorField(QWidget *advisor, const char *name)
{
    auto *field = advisor->findChild<Field *>(QLatin1String(name));
    if (!field)
        throw Screenshots::SceneFailure(
                QStringLiteral("the field %1 is not there").arg(QLatin1String(name)));
    return field;
}

void savePlain(QWidget *widget, const QString &fileName)
{
    widget->grab().save(fileName);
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
    QWidget *first = advisorField<QWidget>(dialog, topLeft);
    QWidget *last = advisorField<QWidget>(dialog, bottomRight);
    const QPoint from = first->mapTo(dialog, QPoint(0, 0));
    const QPoint to = last->mapTo(dialog, QPoint(last->width() - 1, last->height() - 1));
    // The crop stops one pixel short of the second widget's right and bottom
    // edges.
    dialog->grab().copy(QRect(from, QSize(to.x() - from.x(), to.y() - from.y()))).save(fileName);
}

void LUMScreenshots::threadAffinityAdvisorDialog()
{
    loadSlowF90ThreadAffinity();
    savePlain(shownAdvisor(), QStringLiteral("lum_thread_affinity_advisor.png"));
}

void LUMScreenshots::threadAffinityAdvisorSnapshotSlider()
{
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    QWidget *label = advisorField<QWidget>(advisor, "mSnapshotLabel");
    auto *slider = advisorField<QSlider>(advisor, "mSnapshotSlider");
    const QPoint from = label->mapTo(advisor, QPoint(0, 0));
    const QPoint to = slider->mapTo(advisor, QPoint(slider->width() - 1, slider->height() - 1));
    advisor->grab()
            .copy(QRect(from, QPoint(from.x() + slider->width() - 1, to.y() + 4)))
            .save(QStringLiteral("lum_thread_affinity_advisor_snapshot_slider.png"));
}

void LUMScreenshots::threadAffinityAdvisorEnvVars()
{
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    advisorField<QTabWidget>(advisor, "mEnvVarsTabWidget")->setCurrentIndex(1);
    savePlain(advisorField<QWidget>(advisor, "mEnvVarsGroupBox"),
              QStringLiteral("lum_thread_affinity_advisor_env_vars.png"));
}

void LUMScreenshots::threadAffinityAdvisorNodeViewer()
{
    loadSlowF90ThreadAffinity();
    savePlain(advisorField<QWidget>(shownAdvisor(), "mTopologyView"),
              QStringLiteral("lum_thread_affinity_advisor_node_viewer.png"));
}

void LUMScreenshots::threadAffinityAdvisorProcessesThreads()
{
    loadSlowF90();
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    auto *nodes = advisorField<QListWidget>(advisor, "mExemplarNodesList");
    auto *processes = advisorField<QTableWidget>(advisor, "mProcessesOnNodeTable");
    auto *threads = advisorField<QTableWidget>(advisor, "mThreadsInProcessTable");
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
    saveCornerCrop(advisor, "mTopologyView", "mThreadsInProcessTable",
                   QStringLiteral("lum_thread_affinity_advisor_processes_threads.png"));
}

void LUMScreenshots::threadAffinityAdvisorCommentary()
{
    loadWaveOpenMp(false);
    ThreadAffinityAdvisorDialog *advisor = shownAdvisor();
    waitForTopologyLoaded();
    savePlain(advisorField<QWidget>(advisor, "mCommentaryGroupBox"),
              QStringLiteral("lum_thread_affinity_advisor_commentary.png"));
}
