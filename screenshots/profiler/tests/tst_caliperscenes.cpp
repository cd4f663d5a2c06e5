// The pictures of the Caliper example over the real profiler window: its
// selected regions in the metrics timeline, the regions tab and the whole
// window in region-focused activity.
#include "screenshots/profiler/lumscreenshots.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/syscalls.h"
#include "profiler/glyphs/view/regionsview.h"
#include "profiler/glyphs/view/regionsviewitemmodel.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackview.h"
#include "exampleprofiles/examplecaliper.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class tst_CaliperScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void exampleHoldsItsRegions();
    void selectedRegionsHideThreeRowsAndTakeTheTimelineAlone();
    void regionsTabInFront();
    void allRegionsViewFramedWithTheMadeUpTitle();
    void regionsInTheirOwnColours();
    void missingExampleFailsEachSceneByName();

private:
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
            const std::function<void()> &watch = {});
    std::unique_ptr<QTemporaryDir> mDir;
    // The pictures saved, each with its scale.
    std::unique_ptr<savedpictures::Watch> mSaved;
    QString mPreviousDir;
};

void tst_CaliperScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_CaliperScenes::init()
{
    mSaved = std::make_unique<savedpictures::Watch>();
    mDir = std::make_unique<QTemporaryDir>();
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        mDir->setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(mDir->path()));
    }
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_CaliperScenes::cleanup()
{
    mSaved.reset();
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_CaliperScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                           const std::function<void()> &watch)
{
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_CaliperScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("chart") << "caliperSelectedRegions" << "lum_caliper_selected_regions_chart.png";
    QTest::newRow("tab") << "caliperRegionsTab" << "lum_caliper_regions_tab.png";
    QTest::newRow("window") << "caliperAllRegionsView" << "lum_caliper_all_regions_view.png";
}

void tst_CaliperScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    QVERIFY2(run(window, scene, &messages) == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 100 && picture.width() <= Screenshots::pageWidth);
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
}

void tst_CaliperScenes::exampleHoldsItsRegions()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    // The regions as the picture shows them: the scene's end gives the
    // window back to its welcome page, and the regions go with the profile.
    QStringList labels;
    QStringList times;
    QList<int> states;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_caliper_regions_tab.png"), [&] {
                QAbstractItemModel *model = window.logic->regionsView()
                        ? window.logic->regionsView()->model()
                        : nullptr;
                if (!model)
                    return;
                labels.clear();
                times.clear();
                states.clear();
                for (int row = 0; row < model->rowCount(); ++row) {
                    labels << model->index(row, 2).data().toString();
                    times << model->index(row, 3).data().toString();
                    states << model->index(row, 0).data(Qt::CheckStateRole).toInt();
                }
            });
    QVERIFY2(run(window, QStringLiteral("caliperRegionsTab"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(labels.size(), ExampleCaliper::regions().size());
    // Every region took time in the example.
    for (int row = 0; row < labels.size(); ++row)
        QVERIFY2(!times.at(row).isEmpty(), qPrintable(labels.at(row)));
    QCOMPARE(states.size(), labels.size());
    QStringList sorted = labels;
    sorted.sort();
    QStringList expected = ExampleCaliper::regions();
    expected.sort();
    QCOMPARE(sorted, expected);
    // The loader leaves the first region as loaded and toggles the next
    // three.
    QVERIFY(states.size() > 4);
    QCOMPARE(states.at(0), int(Qt::Unchecked));
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(states.at(row), int(Qt::Checked));
    QCOMPARE(states.at(4), int(Qt::Unchecked));
}

void tst_CaliperScenes::selectedRegionsHideThreeRowsAndTakeTheTimelineAlone()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    MetricView *metrics = window.logic->metricView();
    QVERIFY(metrics);
    const QString file = QStringLiteral("lum_caliper_selected_regions_chart.png");
    QSize size;
    // Where the timeline's rows end as it is grabbed.
    MetricRoom room;
    QStringList hiddenThen;
    QStringList visible;
    // Only the scene's own steps may fit the time line to the rows it
    // hides: the window's read of the profile's source lines fits it again
    // as it ends, at a time the scene does not set (mostly before the
    // picture, later on a loaded machine), so each read is ended as it
    // starts.
    QObject reads;
    QObject::connect(
        window.logic->profilerDataSelection(),
        &ProfilerDataSelection::sourceLinesCacheCreationInProgress, &reads, [](bool inProgress) {
            if (inProgress)
                BackgroundTaskManager::getInstance()->killAll(BackgroundTaskManager::SourceLines);
        });
    const auto watch = profilerscenes::untilWritten(file, [&] {
        hiddenThen.clear();
        for (const QString &hidden : {METRIC_INSTR_FP, METRIC_BIGGLYPH_MAIN_THREAD, METRIC_RSS})
            if (!metrics->isMetricVisible(hidden))
                hiddenThen << hidden;
        visible = metrics->visibleMetrics();
        size = metrics->size();
        room.lastRowBottom = std::max(lastShownRowBottom(metrics->pinnedMetricsTableView(), metrics),
                                      lastShownRowBottom(metrics->metricsTableView(), metrics));
        room.rowHeight = metrics->getMetricGraphPanelHeight();
        room.dockWidth = metrics->width();
    });
    QVERIFY2(run(window, QStringLiteral("caliperSelectedRegions"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    for (const QString &hidden : {METRIC_INSTR_FP, METRIC_BIGGLYPH_MAIN_THREAD, METRIC_RSS})
        QVERIFY2(hiddenThen.contains(hidden), qPrintable(hidden));
    QVERIFY2(visible.contains(METRIC_BIGGLYPH_REGIONS), qPrintable(visible.join(',')));
    QVERIFY2(visible.contains(METRIC_BIGGLYPH_APPLICATION_ACTIVITY), qPrintable(visible.join(',')));
    // The timeline's own size as it was grabbed, scaled to the width limit;
    // the dock's summary bar is not in it.
    const QImage picture(mDir->filePath(file));
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(mSaved->scale(file) >= savedpictures::leastScale,
             qPrintable(QString::number(mSaved->scale(file))));
    QVERIFY(size.width() > 0);
    const int width = std::min(Screenshots::pageWidth, size.width());
    QCOMPARE(picture.width(), width);
    QVERIFY(qAbs(picture.height() - size.height() * width / size.width()) <= 1);
    // Fitted to the rows left: no empty band where the hidden rows were.
    const QString fault = metricPictureFault(picture, room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_CaliperScenes::regionsTabInFront()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    bool shown = false;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_caliper_regions_tab.png"), [&] {
                shown = window.logic->regionsDock() && window.logic->regionsDock()->isVisible()
                        && window.logic->regionsView() && window.logic->regionsView()->isVisible();
            });
    // What the window's picture cut of the regions as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(QStringLiteral("lum_caliper_regions_tab.png")),
            [&](const QRect &area) {
                // The regions' figures are drawn as percentages and bars:
                // their cells are read by what their delegate draws.
                RegionsView *regions = window.logic->regionsView();
                cut = subjectinpicture::cutOfView(regions, MainWindow::getWindow(), area)
                              .filter(QRegularExpression(QStringLiteral("^(header|row) ")));
                cut << subjectinpicture::cellsNarrowerThanDrawn(regions);
            });
    QVERIFY2(run(window, QStringLiteral("caliperRegionsTab"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // In front as the picture is taken.
    QVERIFY(shown);
    // Every region and column whole, their text no smaller than the
    // program's own at the guide's width.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    const double scale = mSaved->scale(QStringLiteral("lum_caliper_regions_tab.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
}

void tst_CaliperScenes::allRegionsViewFramedWithTheMadeUpTitle()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    bool shown = false;
    MainWindow *main = MainWindow::getWindow();
    QString title;
    bool focused = false;
    bool actionFound = false;
    bool checked = false;
    bool current = false;
    QSize size;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_caliper_all_regions_view.png"), [&] {
                LUMParallelStackView *view = window.logic->mainThreadStacks();
                shown = view && view->isVisible();
                current = view && view->currentIndex().isValid();
                title = main->windowTitle();
                focused = window.logic->profilerDataSelection()
                                  ->isRegionsFocusedTimeGlyphModeEnabled();
                auto *action = main->findChild<QAction *>(
                        QStringLiteral("LUMMainGUI::mRegionsViewEnabledAction"));
                if (!action)
                    action = window.logic->findChild<QAction *>(
                            QStringLiteral("LUMMainGUI::mRegionsViewEnabledAction"));
                actionFound = action;
                checked = action && action->isChecked();
                size = main->size();
            });
    // What the window's picture cut of the stacks and of the timeline's
    // rows as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            main, mDir->filePath(QStringLiteral("lum_caliper_all_regions_view.png")),
            [&](const QRect &area) {
                cut.clear();
                if (LUMParallelStackView *view = window.logic->mainThreadStacks())
                    cut << subjectinpicture::cutOfView(view, main, area);
                // The source lines are not the regions' subject: a long one
                // may give up its end rather than the window its readable
                // width.
                for (int i = cut.size() - 1; i >= 0; --i)
                    if (cut.at(i).endsWith(
                                QLatin1String("of column \"Source\" cut by its column")))
                        cut.removeAt(i);
                if (MetricView *metrics = window.logic->metricView())
                    for (const QTableView *table :
                         {metrics->pinnedMetricsTableView(), metrics->metricsTableView()})
                        if (table->isVisible())
                            cut << subjectinpicture::cutOfView(table, main, area);
            });
    QVERIFY2(run(window, QStringLiteral("caliperAllRegionsView"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // Every column's header, every open row of the stacks and every row of
    // the timeline, and their texts, whole, but for the source's.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // The guide's title under the tool's own name.
    QCOMPARE(title, QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - %1 %2")
                            .arg(ProfilerTool::instance()->getFriendlyName(), sc_version()));
    // Every view in region-focused activity, the action telling so.
    QVERIFY(focused);
    QVERIFY(actionFound);
    QVERIFY(checked);
    QVERIFY(shown);
    QVERIFY(current);
    // Scaled to the page's width; the frame's title bar makes it taller than the
    // window's own grab at that scale.
    const QImage picture(mDir->filePath(QStringLiteral("lum_caliper_all_regions_view.png")));
    QCOMPARE(picture.width(), Screenshots::pageWidth);
    // No wider than the guide's page shows at a readable scale: the stacks
    // fit in that width, and the run's summary, which the picture is not
    // about, gives way.
    const double scale = mSaved->scale(QStringLiteral("lum_caliper_all_regions_view.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    QVERIFY(size.width() > 0);
    QVERIFY(picture.height() > size.height() * Screenshots::pageWidth / size.width() + 10);
}

void tst_CaliperScenes::regionsInTheirOwnColours()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    // The regions as the picture shows them.
    struct Region
    {
        QString name;
        QColor colour;
        bool checked;
    };
    QList<Region> regions;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_caliper_all_regions_view.png"), [&] {
                QAbstractItemModel *model = window.logic->regionsView()
                        ? window.logic->regionsView()->model()
                        : nullptr;
                if (!model)
                    return;
                regions.clear();
                for (int row = 0; row < model->rowCount(); ++row)
                    regions.append(
                            {model->index(row, RegionsViewItemModel::LabelColumn).data().toString(),
                             model->index(row, RegionsViewItemModel::LegendColumn)
                                     .data()
                                     .value<QColor>(),
                             model->index(row, 0).data(Qt::CheckStateRole).toInt()
                                     == Qt::Checked});
            });
    QVERIFY2(run(window, QStringLiteral("caliperAllRegionsView"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(regions.size() >= 4);
    const QImage picture(mDir->filePath(QStringLiteral("lum_caliper_all_regions_view.png")));
    QVERIFY(!picture.isNull());
    QSet<QRgb> colours;
    for (const Region &region : qAsConst(regions)) {
        const QString &name = region.name;
        const QColor &colour = region.colour;
        QVERIFY2(colour.isValid() && colour != QColor(Qt::black), qPrintable(name));
        colours.insert(colour.rgb());
        if (!region.checked)
            continue;
        // A shown region's bars are in the picture in its colour.
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                pixels += picture.pixel(x, y) == colour.rgb() ? 1 : 0;
        QVERIFY2(pixels > 50, qPrintable(name));
    }
    QCOMPARE(colours.size(), regions.size());
}

void tst_CaliperScenes::missingExampleFailsEachSceneByName()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    const QString profile =
            window.path(QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"));
    QVERIFY(QFile::remove(profile));
    QStringList messages;
    QVERIFY(run(window, QStringLiteral("caliperSelectedRegions,caliperRegionsTab,caliperAllRegionsView"),
                &messages)
            != 0);
    const QStringList failures = messages.filter(QStringLiteral("failed"));
    QCOMPARE(failures.size(), 3);
    for (const QString &scene :
         {QStringLiteral("caliperSelectedRegions"), QStringLiteral("caliperRegionsTab"),
          QStringLiteral("caliperAllRegionsView")})
        QVERIFY2(!failures.filter(scene).isEmpty() && failures.filter(scene).first().contains(profile),
                 qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY(QDir(mDir->path()).entryList(QDir::Files).isEmpty());
}

SCENE_TEST_MAIN(tst_CaliperScenes)
#include "tst_caliperscenes.moc"
