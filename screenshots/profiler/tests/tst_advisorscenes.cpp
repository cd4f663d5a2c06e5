// The thread-affinity advisor's pictures over the real profiler window:
// which parts of the dialog each cuts out, and what each leaves the open
// advisor holding.
#include "screenshots/profiler/lumscreenshots.h"

#include "iconpictures.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/widgets/nodetopologyitem.h"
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

// The advisor has the size it was given, or its smallest where that is
// below what its panes need.
bool laidOut(QSize size)
{
    const QSize smallest = advisor()->minimumSizeHint();
    return advisor()->size() == size.expandedTo(smallest);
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
    void highlightOutlineHoldsStill();
    void plainPictures_data();
    void plainPictures();
    void sliderCropEndsFourPixelsBelow();
    void envVarsLeavesSubmissionScriptTab();
    void processesThreadsFindsTheNodeOfRankZero();
    void nextLoadAfterAHighlightedThread();
    void workedExampleIcons_data();
    void workedExampleIcons();
    void overlappingThreadsMarksBothRanks();
    void boundTopologyReachesTheThreadsTable();
    void boundThreadsLaidOut_data();
    void boundThreadsLaidOut();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_AdvisorScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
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

// The selected units' outline marches on and is never set back: the
// picture is the same however far it had marched before.
void tst_AdvisorScenes::highlightOutlineHoldsStill()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const QString scene = QStringLiteral("workedExample_threadAffinityTopologyOverlappingHighlighted");
    const QString file
            = mDir->filePath(QStringLiteral("lum_thread_affinity_example_topology_overlapping_highlighted.png"));
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    const QImage first(file);
    QVERIFY(!first.isNull());
    QVERIFY(QFile::remove(file));
    // As far as some steps of a slower run take it.
    NodeTopologyItem::sDashOffset += 2.5;
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    const QImage second(file);
    QCOMPARE(second.size(), first.size());
    const QRect area = scenerun::differingArea(first, second, 0);
    QVERIFY2(area.isEmpty(), qPrintable(QStringLiteral("the pictures differ from (%1, %2) to (%3, %4)")
                                                .arg(area.left())
                                                .arg(area.top())
                                                .arg(area.right())
                                                .arg(area.bottom())));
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

void tst_AdvisorScenes::nextLoadAfterAHighlightedThread()
{
    // The next load deletes the advisor after its profile: the highlighted
    // cores go with the drawing and must not reach the dialog's slots.
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(
            script,
            QStringLiteral("threadAffinityAdvisorProcessesThreads,threadAffinityAdvisorCommentary"),
            &messages);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    for (const char *file : {"lum_thread_affinity_advisor_processes_threads.png",
                             "lum_thread_affinity_advisor_commentary.png"})
        QVERIFY2(QFile::exists(mDir->filePath(QLatin1String(file))), file);
}

void tst_AdvisorScenes::workedExampleIcons_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("icon");
    QTest::newRow("error") << "workedExample_threadAffinityErrorIcon"
                           << "lum_thread_affinity_example_error_icon.png"
                           << ":/threadaffinity/taa_failed.png";
    QTest::newRow("success") << "workedExample_threadAffinitySuccessIcon"
                             << "lum_thread_affinity_example_success_icon.png"
                             << ":/threadaffinity/taa_success.png";
}

void tst_AdvisorScenes::workedExampleIcons()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, icon);
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed = scenerun::runScenes(script, scene, &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // 64 x 64, although the icon's own picture is smaller.
    const QString difference
            = iconpictures::differenceFromResource(QImage(mDir->filePath(file)), icon);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The advisor is not opened.
    QVERIFY(!advisor());
}

void tst_AdvisorScenes::overlappingThreadsMarksBothRanks()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed = scenerun::runScenes(
            script, QStringLiteral("workedExample_threadAffinityThreadsOverlapping"), &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    auto *processes = field<QTableWidget>("mProcessesOnNodeTable");
    QVERIFY(processes);
    QStringList selected;
    for (QTableWidgetItem *item : processes->selectedItems())
        selected << item->text().left(6);
    QVERIFY2(selected.contains(QStringLiteral("Rank 0")) && selected.contains(QStringLiteral("Rank 1")),
             qPrintable(selected.join(QLatin1Char(','))));
    QVERIFY(laidOut(QSize(1073, 1050)));
    QVERIFY(!QImage(mDir->filePath(
                            QStringLiteral("lum_thread_affinity_example_threads_overlapping.png")))
                     .isNull());
}

void tst_AdvisorScenes::boundTopologyReachesTheThreadsTable()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed = scenerun::runScenes(
            script, QStringLiteral("workedExample_threadAffinityTopologyBound"), &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    auto *nodes = field<QListWidget>("mExemplarNodesList");
    QVERIFY(nodes && nodes->currentItem());
    QVERIFY(nodes->currentItem()->text().startsWith(QStringLiteral("node-1")));
    const QRect from = inAdvisor(field<QWidget>("mTopologyTitleLabel"));
    const QRect to = inAdvisor(field<QWidget>("mThreadsInProcessTable"));
    const QImage picture(
            mDir->filePath(QStringLiteral("lum_thread_affinity_example_topology_bound.png")));
    QCOMPARE(picture.size(), QSize(to.right() - from.left(), to.bottom() - from.top()));
}

void tst_AdvisorScenes::boundThreadsLaidOut_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("bound") << "workedExample_threadAffinityThreadsBound"
                           << "lum_thread_affinity_example_threads_bound.png";
    QTest::newRow("unique") << "workedExample_threadAffinityThreadsUniqueBound"
                            << "lum_thread_affinity_example_threads_unique_bound.png";
}

void tst_AdvisorScenes::boundThreadsLaidOut()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed = scenerun::runScenes(script, scene, &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(laidOut(QSize(1060, 822)));
    auto *processes = field<QTableWidget>("mProcessesOnNodeTable");
    QVERIFY(processes && !processes->selectedItems().isEmpty());
    QVERIFY(processes->selectedItems().first()->text().startsWith(QStringLiteral("Rank 0")));
    QVERIFY(!QImage(mDir->filePath(file)).isNull());
}

QTEST_MAIN(tst_AdvisorScenes)
#include "tst_advisorscenes.moc"
