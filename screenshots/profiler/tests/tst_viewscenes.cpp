// The scenes of the profiler window's everyday views over the real window:
// each writes its picture of the view it brings forward and leaves the view
// in the state the picture shows.
#include "screenshots/profiler/lumscreenshots.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "exampleprofiles/exampleprograms.h"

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
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        mDir->setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(mDir->path()));
    }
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
    QVERIFY(window.ready());
    LUMParallelStackView *view = scene == QLatin1String("openMpRegions")
                                         ? window.logic->ompRegionsStacks()
                                         : window.logic->functionsStacks();
    QVERIFY(view);
    // The view's tab in front as the picture is taken.
    bool shown = false;
    bool current = false;
    const auto watch = profilerscenes::untilWritten(picture, [&] {
        shown = view->isVisible();
        current = view->currentIndex().isValid();
    });
    // What the window's picture cut of the view as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(picture), [&](const QRect &area) {
                cut = subjectinpicture::cutOfView(view, MainWindow::getWindow(), area);
            });
    const savedpictures::Watch saved;
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // The scene's trees built and their progress window gone as it ends:
    // the window would hold the next scene.
    QVERIFY(!window.logic->profilerDataSelection()->isBuilding());
    QVERIFY(!MainWindow::getWindow()->findChild<MultiSamplePSVModelProgressWidget *>());
    const QImage image(mDir->filePath(picture));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(picture) >= savedpictures::leastScale,
             qPrintable(QStringLiteral("scaled %1").arg(saved.scale(picture))));
    QVERIFY(shown);
    // Every column's header, every open row and its texts whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // The hottest frame selected in the picture.
    QVERIFY(current);
}

void tst_ViewScenes::libraryTabShowsTheMpiLibrary()
{
    ProfilerWindow window;
    LibraryTab *tab = window.logic->libraryTab();
    QVERIFY(tab);
    bool shown = false;
    // The tab as the picture shows it.
    QString significant;
    QString selected;
    QString viewSelected;
    int entryPoints = -1;
    QStringList sourceDirs;
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_library_tab.png"), [&] {
        shown = tab->isVisible();
        // Before the load the tab has nothing to show.
        if (!shown || !tab->model() || !tab->libraryEntryPointsView()->model())
            return;
        significant = tab->model()->mostSignificantSelfTimeLibrary(DataScope::Threads);
        selected = tab->selectedLibrary();
        viewSelected = tab->libraryView()->selectedLibrary();
        entryPoints = tab->libraryEntryPointsView()->model()->rowCount();
        sourceDirs = window.logic->getFileIndex()->getManualSourceDirs();
    });
    const savedpictures::Watch saved;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("lumLibraryTab"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image(mDir->filePath(QStringLiteral("lum_library_tab.png")));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(QStringLiteral("lum_library_tab.png")) >= savedpictures::leastScale,
             qPrintable(QString::number(saved.scale(QStringLiteral("lum_library_tab.png")))));
    QVERIFY(shown);
    // Chosen by the scene: the program's own library spent more time.
    QVERIFY(!significant.isEmpty());
    QVERIFY(significant != QLatin1String("[mpi]"));
    QCOMPARE(selected, QStringLiteral("[mpi]"));
    QCOMPARE(viewSelected, QStringLiteral("[mpi]"));
    // Its entry points on the right.
    QVERIFY(entryPoints > 0);
    QCOMPARE(sourceDirs, QStringList {window.path(QStringLiteral("examples"))});
}

void tst_ViewScenes::customMetricShownAtItsSize()
{
    ProfilerWindow window;
    QStringList messages;
    MetricRoom room;
    const QString picture = QStringLiteral("custom-metrics-scaled.png");
    const MetricView *view = window.logic->metricView();
    // The rows shown as the picture is taken.
    QList<bool> visible;
    const std::function<void()> noteRoom = watchMetricRoom(window.logic.get(), picture, &room);
    const auto watch = [&, noteRoom] {
        noteRoom();
        if (QFileInfo::exists(picture))
            return;
        visible = {view->isMetricVisible(ExamplePrograms::customInterrupts),
                   view->isMetricVisible(METRIC_RSS), view->isMetricVisible(METRIC_INSTR_FP)};
    };
    const savedpictures::Watch saved;
    QVERIFY2(run(window, QStringLiteral("customMetrics"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image(mDir->filePath(picture));
    QVERIFY(!image.isNull());
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(picture) >= savedpictures::leastScale,
             qPrintable(QString::number(saved.scale(picture))));
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
    QCOMPARE(visible, (QList<bool> {true, false, false}));
    // The timeline fitted to the rows left: the last one whole, no empty
    // band below it.
    QCOMPARE(room.belowRows, 0);
    QVERIFY2(room.belowTimeline >= 0 && room.belowTimeline < room.rowHeight,
             qPrintable(QString::number(room.belowTimeline)));
    const QString fault = metricPictureFault(image, room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

SCENE_TEST_MAIN(tst_ViewScenes)
#include "tst_viewscenes.moc"
