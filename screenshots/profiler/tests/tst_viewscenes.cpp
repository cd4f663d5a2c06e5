// The scenes of the profiler window's everyday views over the real window:
// each writes its picture of the view it brings forward and leaves the view
// in the state the picture shows.
#include "screenshots/profiler/lumscreenshots.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/exampleexplore.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

class tst_ViewScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void timeDisplayMenuChecksAutoAndHidesPercentages();
    void viewScenesWriteTheirPictures_data();
    void viewScenesWriteTheirPictures();
    void libraryTabShowsTheMpiLibrary();
    void customMetricShownAtItsSize();

private:
    // Runs the scenes over a new profiler window; the messages of a failure
    // name the scene.
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
            const std::function<void()> &watch = {});
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_ViewScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_ViewScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_ViewScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_ViewScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                        const std::function<void()> &watch)
{
    // A run of the tool pictures the shown window.
    MainWindow::getWindow()->resize(1400, 900);
    MainWindow::getWindow()->show();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    // A failure's own message comes last, after the capture's chatter.
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_ViewScenes::timeDisplayMenuChecksAutoAndHidesPercentages()
{
    ProfilerWindow window;
    QMenu *menu = window.logic->timeDisplayModeMenu();
    QVERIFY(menu);
    const int entries = menu->actions().size();
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("timeDisplayMenu"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!QImage(mDir->filePath(QStringLiteral("time_display_menu.png"))).isNull());
    // Hidden, not removed.
    QCOMPARE(menu->actions().size(), entries);
    int autos = 0;
    for (QAction *action : menu->actions()) {
        const QString text = action->text().remove(QLatin1Char('&'));
        if (text == QLatin1String("Auto")) {
            ++autos;
            QVERIFY(action->isChecked());
        }
        QCOMPARE(action->isVisible(), text != QLatin1String("Percentages"));
    }
    QCOMPARE(autos, 1);
}

void tst_ViewScenes::viewScenesWriteTheirPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("picture");
    QTest::newRow("regions") << "openMpRegions" << "lum_openmp_regions_view.png";
    QTest::newRow("functions") << "lumFunctionsView" << "lum_functions_view.png";
}

void tst_ViewScenes::viewScenesWriteTheirPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, picture);
    ProfilerWindow window;
    QVERIFY(window.examplesWritten);
    LUMParallelStackView *view = scene == QLatin1String("openMpRegions")
                                         ? window.logic->ompRegionsStacks()
                                         : window.logic->functionsStacks();
    QVERIFY(view);
    // The view's tab in front as the picture is taken.
    bool shown = false;
    const auto watch = profilerscenes::untilWritten(picture, [&] { shown = view->isVisible(); });
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image(mDir->filePath(picture));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
    QVERIFY(shown);
    // The hottest frame stays selected for the next scene.
    QVERIFY(view->currentIndex().isValid());
}

void tst_ViewScenes::libraryTabShowsTheMpiLibrary()
{
    ProfilerWindow window;
    LibraryTab *tab = window.logic->libraryTab();
    QVERIFY(tab);
    bool shown = false;
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_library_tab.png"),
                                                    [&] { shown = tab->isVisible(); });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("lumLibraryTab"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image(mDir->filePath(QStringLiteral("lum_library_tab.png")));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
    QVERIFY(shown);
    // Chosen by the scene: the program's own library spent more time.
    QVERIFY(tab->model()->mostSignificantSelfTimeLibrary(DataScope::Threads)
            != QLatin1String("[mpi]"));
    QCOMPARE(tab->selectedLibrary(), QStringLiteral("[mpi]"));
    QCOMPARE(tab->libraryView()->selectedLibrary(), QStringLiteral("[mpi]"));
    // Its entry points on the right.
    QVERIFY(tab->libraryEntryPointsView()->model()->rowCount() > 0);
    QCOMPARE(window.logic->getFileIndex()->getManualSourceDirs(),
             QStringList {window.path(QStringLiteral("examples"))});
}

void tst_ViewScenes::customMetricShownAtItsSize()
{
    ProfilerWindow window;
    QStringList messages;
    MetricRoom room;
    const QString picture = QStringLiteral("custom-metrics-scaled.png");
    QVERIFY2(run(window, QStringLiteral("customMetrics"), &messages,
                 watchMetricRoom(window.logic.get(), picture, &room))
                 == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image(mDir->filePath(picture));
    QVERIFY(!image.isNull());
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), QSize(1400, 900));
    const MetricView *view = window.logic->metricView();
    QVERIFY(view->isMetricVisible(ExampleExplore::customInterrupts));
    QVERIFY(!view->isMetricVisible(METRIC_RSS));
    QVERIFY(!view->isMetricVisible(METRIC_INSTR_FP));
    // The timeline fitted to the rows left: the last one whole, no empty
    // band below it.
    QCOMPARE(room.belowRows, 0);
    QVERIFY2(room.belowTimeline >= 0 && room.belowTimeline < view->getMetricGraphPanelHeight(),
             qPrintable(QString::number(room.belowTimeline)));
    const QString fault = metricPictureFault(image, room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(tst_ViewScenes)
#include "tst_viewscenes.moc"
