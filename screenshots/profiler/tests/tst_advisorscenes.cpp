// The thread-affinity advisor's pictures over the real profiler window:
// which parts of the dialog each cuts out, and what each leaves the open
// advisor holding.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ThreadAffinityAdvisorDialog *advisor()
{
    return MainWindow::getWindow()->findChild<ThreadAffinityAdvisorDialog *>(
            QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorDialog"));
}

template<typename T> T *field(const char *name)
{
    return advisor() ? advisor()->findChild<T *>(QLatin1String(name)) : nullptr;
}

// A widget's rectangle in the advisor's coordinates.
QRect inAdvisor(QWidget *widget)
{
    return QRect(widget->mapTo(advisor(), QPoint(0, 0)), widget->size());
}

} // namespace

class tst_AdvisorScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void slowExampleHoldsAffinityData();
    void plainPictures_data();
    void plainPictures();
    void sliderCropEndsFourPixelsBelow();
    void envVarsLeavesSubmissionScriptTab();
    void processesThreadsFindsTheNodeOfRankZero();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_AdvisorScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_AdvisorScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_AdvisorScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

void tst_AdvisorScenes::slowExampleHoldsAffinityData()
{
    ProfilerWindow window;
    QVERIFY(window.examplesWritten);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed
            = scenerun::runScenes(script, QStringLiteral("threadAffinityAdvisorDialog"), &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(window.logic->profilerDataSelection()->hasThreadAffinityData(),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(advisor() && advisor()->isVisible());
    const QImage picture(mDir->filePath(QStringLiteral("lum_thread_affinity_advisor.png")));
    // Undecorated and unscaled: the dialog's own size.
    QCOMPARE(picture.size(), advisor()->size() * advisor()->devicePixelRatioF());
}

void tst_AdvisorScenes::plainPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("widget");
    QTest::newRow("node viewer") << "threadAffinityAdvisorNodeViewer"
                                 << "lum_thread_affinity_advisor_node_viewer.png"
                                 << "mTopologyView";
    QTest::newRow("env vars") << "threadAffinityAdvisorEnvVars"
                              << "lum_thread_affinity_advisor_env_vars.png"
                              << "mEnvVarsGroupBox";
    QTest::newRow("commentary") << "threadAffinityAdvisorCommentary"
                                << "lum_thread_affinity_advisor_commentary.png"
                                << "mCommentaryGroupBox";
}

void tst_AdvisorScenes::plainPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, widget);
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    QVERIFY2(advisor(), qPrintable(messages.join(QLatin1Char('\n'))));
    auto *pictured = advisor()->findChild<QWidget *>(widget);
    QVERIFY(pictured);
    const QImage picture(mDir->filePath(file));
    QCOMPARE(picture.size(), pictured->size() * pictured->devicePixelRatioF());
}

void tst_AdvisorScenes::sliderCropEndsFourPixelsBelow()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("threadAffinityAdvisorSnapshotSlider")), 0);
    auto *label = field<QWidget>("mSnapshotLabel");
    auto *slider = field<QSlider>("mSnapshotSlider");
    QVERIFY(label && slider);
    const QImage picture(
            mDir->filePath(QStringLiteral("lum_thread_affinity_advisor_snapshot_slider.png")));
    QCOMPARE(picture.width(), slider->width());
    QCOMPARE(picture.height(), inAdvisor(slider).bottom() + 4 - inAdvisor(label).top() + 1);
}

void tst_AdvisorScenes::envVarsLeavesSubmissionScriptTab()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("threadAffinityAdvisorEnvVars")), 0);
    auto *tabs = field<QTabWidget>("mEnvVarsTabWidget");
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Submission Script"));
}

void tst_AdvisorScenes::processesThreadsFindsTheNodeOfRankZero()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("threadAffinityAdvisorProcessesThreads")),
             0);
    auto *nodes = field<QListWidget>("mExemplarNodesList");
    auto *processes = field<QTableWidget>("mProcessesOnNodeTable");
    auto *threads = field<QTableWidget>("mThreadsInProcessTable");
    auto *topology = field<QWidget>("mTopologyView");
    QVERIFY(nodes && processes && threads && topology);
    // Only the second node hosts rank 0; the first was tried first.
    QCOMPARE(nodes->currentRow(), 1);
    const QList<QTableWidgetItem *> selected = processes->selectedItems();
    QVERIFY(!selected.isEmpty());
    QVERIFY(selected.first()->text().startsWith(QStringLiteral("Rank 0")));
    QVERIFY(threads->selectionModel()->isRowSelected(1, QModelIndex()));
    // One pixel short of the threads table's right and bottom edges.
    const QImage picture(
            mDir->filePath(QStringLiteral("lum_thread_affinity_advisor_processes_threads.png")));
    const QRect from = inAdvisor(topology);
    const QRect to = inAdvisor(threads);
    QCOMPARE(picture.size(), QSize(to.right() - from.left(), to.bottom() - from.top()));
}

QTEST_MAIN(tst_AdvisorScenes)
#include "tst_advisorscenes.moc"
