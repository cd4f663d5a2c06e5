// The slow example's explore-phase scenes over the real profiler window:
// each writes its picture, the region of time selects from 70 to 90 per
// cent of the samples, the main window carries its ten discs, and the
// details pages are framed and blurred where they should be and nowhere
// else.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/picturedinstallation.h"
#include "screenshots/profiler/sourcefit.h"
#include "screenshots/profiler/summarybarfit.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/shownpaths.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/projectfiles/projectfiles.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/instructionsperlinewidget.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumparallelstackview.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Takes the region of time over a profile the test wrote, or over none.
class Probe : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;
    QString profile;

public slots:
    void regionOfOwnProfile()
    {
        if (!profile.isEmpty())
            loadProfile(profile, QString());
        shootRegionOfTime();
    }
};

bool isRed(const QColor &colour)
{
    return colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
}

bool isDark(const QColor &colour)
{
    return colour.lightness() < 60;
}

// Whether a pixel of the image within `reach` of the point is red.
bool redNear(const QImage &image, QPoint point, int reach = 2)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) {
            const QPoint at = point + QPoint(dx, dy);
            if (image.rect().contains(at) && isRed(image.pixelColor(at)))
                return true;
        }
    return false;
}

} // namespace

class tst_SlowExampleScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenesWriteTheirPictures_data();
    void scenesWriteTheirPictures();
    void regionOfTimeSelectsSeventyToNinetyPerCent_data();
    void regionOfTimeSelectsSeventyToNinetyPerCent();
    void regionOfTimeWithoutAProfileTakesNothing();
    void regionOfTimeFailureIsNamed();
    void threadModeSelectorFramesTheButton();
    void mainWindowCarriesTenDiscs();
    void programDetailsFrameAndBlurTheirAreas();
    void withoutTheWindowScenesFailByName();

private:
    int run(LUMScreenshots &script, const QString &scenes, QStringList *messages);
    QImage picture(const QString &name) const { return QImage(mDir->filePath(name)); }
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_SlowExampleScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_SlowExampleScenes::init()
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

void tst_SlowExampleScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_SlowExampleScenes::run(LUMScreenshots &script, const QString &scenes, QStringList *messages)
{
    const int status = scenerun::runScenes(script, scenes, messages);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_SlowExampleScenes::scenesWriteTheirPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("source") << "sourceCode"
                            << "lum_sourcecode_viewer.png";
    QTest::newRow("project files") << "projectFiles"
                                   << "lum_project_files.png";
    QTest::newRow("metrics") << "metrics"
                             << "lum_metrics_view.png";
    QTest::newRow("line metrics") << "lineMetrics"
                                  << "lum_line_metrics.png";
    QTest::newRow("region") << "regionOfTime"
                            << "lum_region_of_time.png";
}

void tst_SlowExampleScenes::scenesWriteTheirPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QSize before = main->size();
    LUMMainGUI *gui = window.logic.get();
    // The window as the picture shows it: the scene's end gives it back to
    // its welcome page, and the editor and the rows go with the profile.
    QString editorPath;
    int editorLine = -1;
    bool missing = true;
    bool rss = false;
    bool floatingPoint = false;
    QString title;
    QStringList projectFiles;
    // The metrics' labels cut short, and how wide their dock is.
    QStringList metricLabelsCut {QStringLiteral("never seen")};
    int metricsDockWidth = -1;
    // How much of the project files' rows lies right of the panel, and
    // their texts cut short.
    int projectFilesHidden = -1;
    int projectFilesNeeded = -1;
    QStringList projectFilesCut;
    // What the source view lacks to show its lines in view whole.
    int sourceWidthMissing = -1;
    int sourceHeightMissing = -1;
    // The lines the line panel shows, whether the editor's line is among
    // those in view, and the stacks' rows chosen.
    int panelFirst = -1;
    int panelLast = -1;
    bool editorLineInView = false;
    QStringList stacksChosen {QStringLiteral("never seen")};
    const auto watch = profilerscenes::untilWritten(file, [&] {
        if (const MetricView *metrics = gui->metricView()) {
            metricLabelsCut.clear();
            for (const MetricTableView *table :
                 {metrics->pinnedMetricsTableView(), metrics->metricsTableView()})
                if (table && table->isVisible())
                    metricLabelsCut << subjectinpicture::cutCellTexts(table)
                                    << subjectinpicture::cellsNarrowerThanDrawn(table);
        }
        if (const QDockWidget *dock = gui->metricsDock())
            metricsDockWidth = dock->width();
        projectFiles.clear();
        if (ProjectFiles *files = gui->getProjectFiles()) {
            QTreeView *tree = files->getTreeView();
            // As the panel writes them.
            shownpaths::shownCells(tree, tree->rootIndex(),
                                   [&projectFiles](const QString &text) { projectFiles << text; });
            projectFilesHidden = tree->horizontalScrollBar()->maximum();
            projectFilesNeeded = files->width() + projectFilesHidden;
            projectFilesCut = subjectinpicture::cutCellTexts(tree);
        }
        CodeEditor *editor = gui->getActiveCodeEditor();
        editorPath = editor ? editor->getDebugPath() : QString();
        editorLine = editor ? editor->getLine() : -1;
        missing = !editor || editor->isMissingLocal();
        if (editor) {
            sourceWidthMissing = widthMissingForLinesInView(editor->getBaseEditor());
            sourceHeightMissing = heightMissingForLines(editor->getBaseEditor(), 1);
            editorLineInView = lineInView(editor->getBaseEditor(), editorLine);
        }
        if (const LineInformationWidget *lines = gui->lineInformationWidget()) {
            panelFirst = lines->panel()->firstLine();
            panelLast = lines->panel()->lastLine();
        }
        if (LUMParallelStackView *stacks = gui->mainThreadStacks()) {
            stacksChosen.clear();
            for (const QModelIndex &row : stacks->selectionModel()->selectedRows())
                stacksChosen << QStringLiteral("selected ") + row.data().toString();
            const QModelIndex current = stacks->currentIndex();
            if (current.isValid())
                stacksChosen << QStringLiteral("current ")
                                        + current.siblingAtColumn(0).data().toString();
        }
        rss = gui->metricView()->isMetricVisible(METRIC_RSS);
        floatingPoint = gui->metricView()->isMetricVisible(METRIC_INSTR_FP);
        title = main->windowTitle();
    });
    // What the window's picture of the region cut of the main-thread
    // stacks as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(main, mDir->filePath(file), [&](const QRect &area) {
        if (LUMParallelStackView *view = gui->mainThreadStacks())
            cut = subjectinpicture::cutOfView(view, main, area);
        // The source lines are not the region's subject: a long one may give
        // up its end rather than the window its readable width.
        for (int i = cut.size() - 1; i >= 0; --i)
            if (cut.at(i).endsWith(QLatin1String("of column \"Source\" cut by its column")))
                cut.removeAt(i);
    });
    const savedpictures::Watch saved;
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages, watch);
    if (status != 0)
        qWarning().noquote() << messages.filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    QCOMPARE(status, 0);
    const QImage image = picture(file);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(file) >= savedpictures::leastScale,
             qPrintable(QStringLiteral("scaled %1").arg(saved.scale(file))));
    // The scene gives the window back at the size it found it.
    QCOMPARE(main->size(), before);
    if (scene == QLatin1String("sourceCode")) {
        QVERIFY2(editorPath.endsWith(QLatin1String("slow.f90")), qPrintable(editorPath));
        QCOMPARE(editorLine, 12);
        // Its lines in view whole, the last not cut at the bottom.
        QVERIFY2(sourceWidthMissing <= 0, qPrintable(QString::number(sourceWidthMissing)));
        QVERIFY2(sourceHeightMissing <= 0, qPrintable(QString::number(sourceHeightMissing)));
    } else if (scene == QLatin1String("projectFiles")) {
        auto *dock = main->findChild<QDockWidget *>(QStringLiteral("ProjectFilesDockWidget"));
        QVERIFY(dock);
        // Its height is fixed for the picture only.
        QVERIFY(dock->minimumHeight() != dock->maximumHeight());
        // The examples folder where an installation keeps it, at the path
        // every picture names, whatever folder the run found it in.
        QVERIFY2(projectFiles.contains(picturedInstallation() + QStringLiteral("/examples")),
                 qPrintable(projectFiles.join(QLatin1String(", "))));
        // Its paths whole, not scrolled to their start nor cut short.
        QCOMPARE(projectFilesHidden, 0);
        QVERIFY2(projectFilesCut.isEmpty(), qPrintable(projectFilesCut.join(QLatin1Char('\n'))));
        // The panel as narrow as the bound of its window where its paths
        // leave it that, and docked again.
        QVERIFY2(image.width() <= std::max(225, projectFilesNeeded + 2),
                 qPrintable(QString::number(image.width())));
        QVERIFY(!dock->isFloating());
    } else if (scene == QLatin1String("metrics")) {
        QVERIFY(rss);
        QVERIFY(floatingPoint);
        // The graphs' labels whole in a dock no wider than the guide's page
        // shows readably: the run's summary, not the picture's subject,
        // gives way.
        QVERIFY2(metricLabelsCut.isEmpty(), qPrintable(metricLabelsCut.join(QLatin1Char('\n'))));
        QVERIFY2(metricsDockWidth <= readableGrabWidth,
                 qPrintable(QString::number(metricsDockWidth)));
    } else if (scene == QLatin1String("lineMetrics")) {
        // The timeline is hidden for the picture only.
        QVERIFY(!gui->metricView()->isHidden());
        QCOMPARE(editorLine, 87);
    } else if (scene == QLatin1String("regionOfTime")) {
        // The guide's title under the tool's own name.
        QCOMPARE(title, QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - %1 %2")
                                .arg(ProfilerTool::instance()->getFriendlyName(), sc_version()));
        QVERIFY(!missing);
        // The source, in view, and the line panel at the scene's line, no
        // row of the stacks naming another.
        QCOMPARE(editorLine, 41);
        QVERIFY(editorLineInView);
        QCOMPARE(panelFirst, 41);
        QCOMPARE(panelLast, 41);
        QVERIFY2(stacksChosen.isEmpty(), qPrintable(stacksChosen.join(QLatin1String(", "))));
        // The stacks' headers, open rows and texts whole.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
}

void tst_SlowExampleScenes::regionOfTimeSelectsSeventyToNinetyPerCent_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("ten") << 10 << 7 << 9;
    QTest::newRow("three") << 3 << 2 << 2;
}

void tst_SlowExampleScenes::regionOfTimeSelectsSeventyToNinetyPerCent()
{
    QFETCH(int, samples);
    QFETCH(int, first);
    QFETCH(int, last);
    ProfilerWindow window;
    ProfileGenerator::Options options;
    options.samples = samples;
    options.stacks = QStringList {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")};
    const QString path = window.path(QStringLiteral("region.lum"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ProfileGenerator::profile(options)->toXml(ProfilerData::WriteSavedProfile));
    file.close();
    MainWindow *main = MainWindow::getWindow();
    Probe script(main, window.logic.get());
    script.profile = path;
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("regionOfOwnProfile"), &messages), 0);
    ProfilerDataSelection *selection = window.logic->profilerDataSelection();
    QTRY_COMPARE(selection->currentStartSampleIndex(), first);
    QTRY_COMPARE(selection->currentEndSampleIndex(), last);
    QVERIFY(!picture(QStringLiteral("lum_region_of_time.png")).isNull());
    // 960 high, taller where the stacks' rows need it, and as wide as the
    // guide's page shows readably.
    QCOMPARE(main->width(), readableWindowWidth);
    QVERIFY2(main->height() >= 960, qPrintable(QString::number(main->height())));
}

void tst_SlowExampleScenes::regionOfTimeWithoutAProfileTakesNothing()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    Probe script(main, window.logic.get());
    QCOMPARE(run(script, QStringLiteral("regionOfOwnProfile"), nullptr), 0);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList());
}

void tst_SlowExampleScenes::regionOfTimeFailureIsNamed()
{
    ProfilerWindow window;
    QVERIFY(QFile::remove(window.path(QStringLiteral("examples/slow.lum"))));
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    const QString message = QStringLiteral(
        "Exception in void LUMScreenshots::regionOfTime() when creating userguide screenshot");
    // The scene fails; the next is still taken.
    QCOMPARE(run(script, QStringLiteral("regionOfTime,timeDisplayMenu"), &messages), 1);
    QVERIFY2(messages.contains(message), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(messages.contains(QStringLiteral("Screenshot scene regionOfTime failed: ") + message));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files),
             QStringList {QStringLiteral("time_display_menu.png")});
}

void tst_SlowExampleScenes::threadModeSelectorFramesTheButton()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    MetricRoom room;
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("threadModeSelector"), &messages,
                                 watchMetricRoom(window.logic.get(),
                                                 QStringLiteral("lum_thread_mode_selector.png"),
                                                 &room)),
             0);
    const QImage image = picture(QStringLiteral("lum_thread_mode_selector.png"));
    QCOMPARE(image.width(), Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(QStringLiteral("lum_thread_mode_selector.png")) >= savedpictures::leastScale,
             qPrintable(QString::number(saved.scale(QStringLiteral("lum_thread_mode_selector.png")))));
    // Fitted to the rows left: no empty band where the hidden rows were.
    const QString fault = metricPictureFault(image, room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    LUMMainGUI *gui = window.logic.get();
    QVERIFY(!gui->metricView()->isMetricVisible(METRIC_RSS));
    QVERIFY(!gui->metricView()->isMetricVisible(METRIC_INSTR_FP));
    // The frame in the scaled picture: left and right edges at the button's
    // middle height, the bottom edge below its middle.
    const QToolButton *button = gui->threadModeButton();
    const double scale = double(Screenshots::pageWidth) / gui->metricsDock()->width();
    const int middle = int(button->height() / 2 * scale);
    const int left = int((button->x() - 5) * scale);
    const int right = int((button->x() + button->width() + 5) * scale);
    const int centre = int((button->x() + button->width() / 2) * scale);
    const int bottom = int((button->height() + 5) * scale);
    QVERIFY2(left < 0 || redNear(image, QPoint(left, middle)),
             qPrintable(QStringLiteral("left %1,%2").arg(left).arg(middle)));
    QVERIFY(redNear(image, QPoint(right, middle)));
    QVERIFY(redNear(image, QPoint(centre, bottom)));
    QVERIFY(!redNear(image, QPoint(centre, middle), 0));
}

void tst_SlowExampleScenes::mainWindowCarriesTenDiscs()
{
    // The widest window the overview's 800 pixels show at three quarters.
    const int overviewReadable = Screenshots::overviewWidth * 4 / 3 - 2;
    const savedpictures::Watch saved;
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QSize before = main->size();
    QStringList messages;
    QStringList tabs;
    // The window as its picture shows it: its size, each disc's widget's
    // place and its centre, and the window grabbed without the discs.
    struct Mark
    {
        QRect marked;
        QPoint centre;
        bool toolButton = false;
        bool threadMode = false;
    };
    QList<Mark> marks;
    QSize size;
    // The line the line dock tells of, and whether it shows a breakdown.
    int shownLine = 0;
    bool lineBrokenDown = false;
    QImage plain;
    bool busy = false;
    const auto notePicture = [&] {
        tabs.clear();
        for (const CodeEditor *editor : window.logic->getEditorManager()->getAllEditors())
            tabs << editor->getLocalPath();
        // Laid out for the picture (960 high, as wide as the overview shows
        // readably), its parts shown; not the grab's own paints seen again
        // from the grab below.
        if (busy || main->height() != 960 || main->width() != overviewReadable)
            return;
        // A grab from within a paint would paint the window inside its own
        // paint: the plain picture, and the callouts, which grab the window
        // to find clear places, are taken between the paints, the last time
        // just before the scene's grab.
        const QList<QWidget *> widgets = main->findChildren<QWidget *>();
        const bool painting = main->testAttribute(Qt::WA_WState_InPaintEvent)
            || std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget *widget) {
                   return widget->testAttribute(Qt::WA_WState_InPaintEvent);
               });
        if (painting)
            return;
        busy = true;
        QList<QPair<QWidget *, QPoint>> callouts;
        try {
            callouts = script.mainWindowCallouts();
        } catch (const Screenshots::SceneFailure &) {
            busy = false;
            return;
        }
        size = main->size();
        const LineInformationPanel *panel = window.logic->lineInformationWidget()->panel();
        shownLine = panel->firstLine();
        lineBrokenDown = panel->overviewWidget()->isVisibleTo(panel)
            && panel->overviewModel()->rowCount() > 0;
        marks.clear();
        for (const auto &callout : qAsConst(callouts)) {
            QWidget *widget = callout.first;
            marks << Mark {QRect(widget->mapTo(main, QPoint()), widget->size()), callout.second,
                           qobject_cast<QToolButton *>(widget) != nullptr,
                           widget == window.logic->threadModeButton()};
        }
        plain = main->grab().toImage();
        busy = false;
    };
    QCOMPARE(scenerun::runScenes(
                 script, QStringLiteral("mainWindow"), &messages,
                 profilerscenes::untilWritten(QStringLiteral("lum_main_window.png"), notePicture)),
             0);
    // The example open once as the picture is taken.
    QCOMPARE(tabs, QStringList {window.path(QStringLiteral("examples/slow.f90"))});
    QCOMPARE(
        main->windowTitle(),
        QStringLiteral("%1 - %2 %3")
                .arg(ProfilerTool::instance()->getFriendlyName(), QLatin1String(Branding::SuiteName),
                     sc_version()));
    // The scene gives the window back at the size it found it.
    QCOMPARE(main->size(), before);

    // 960 high, and as wide as the overview's 800 pixels show at three
    // quarters of the window's size.
    QCOMPARE(size, QSize(overviewReadable, 960));
    QCOMPARE(plain.size(), size);
    const QImage image = picture(QStringLiteral("lum_main_window.png"));
    QVERIFY2(saved.scale(QStringLiteral("lum_main_window.png")) >= savedpictures::leastScale,
             qPrintable(QString::number(saved.scale(QStringLiteral("lum_main_window.png")))));
    QCOMPARE(image.width(), 800);
    const double scale = 800.0 / (size.width() + 2);
    const QPoint origin(1, qRound(image.height() / scale) - size.height() - 1);
    QCOMPARE(marks.size(), 10);
    // The discs of the tool bar, the activity graph and the thread mode
    // button read 1 to 5 from left to right.
    QStringList firstFive;
    for (int i = 0; i < 5; ++i)
        firstFive << QStringLiteral("%1 at %2,%3")
                             .arg(i + 1)
                             .arg(marks.at(i).centre.x())
                             .arg(marks.at(i).centre.y());
    for (int i = 1; i < 5; ++i)
        QVERIFY2(marks.at(i - 1).centre.x() < marks.at(i).centre.x(),
                 qPrintable(firstFive.join(QLatin1String(", "))));
    // Disc 9 marks the time spent on the line the editor shows.
    QCOMPARE(shownLine, 12);
    QVERIFY(lineBrokenDown);
    const int r = LUMScreenshots::mainWindowCalloutRadius(size.width());
    for (int i = 0; i < marks.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QRect marked = marks.at(i).marked;
        const QPoint centre = marks.at(i).centre;
        const QRect disc(centre - QPoint(r, r), QSize(2 * r, 2 * r));
        // On its widget: the thread mode button's disc hangs from its edge,
        // the tool buttons' stand just beside them, clear of their icons.
        if (marks.at(i).threadMode) {
            QVERIFY2(marked.intersects(disc) && marked.contains(centre.x(), marked.bottom()),
                     qPrintable(number));
        } else if (marks.at(i).toolButton) {
            const QPoint nearest(qBound(marked.left(), centre.x(), marked.right()),
                                 qBound(marked.top(), centre.y(), marked.bottom()));
            const QPoint d = centre - nearest;
            const int away = d.x() * d.x() + d.y() * d.y();
            QVERIFY2(away > r * r && away <= (r + 4) * (r + 4),
                     qPrintable(QStringLiteral("%1 at %2,%3 from its button %4,%5 %6x%7")
                                    .arg(number)
                                    .arg(centre.x())
                                    .arg(centre.y())
                                    .arg(marked.x())
                                    .arg(marked.y())
                                    .arg(marked.width())
                                    .arg(marked.height())));
        } else {
            QVERIFY2(marked.contains(centre), qPrintable(number));
        }
        // Clear of every other disc.
        for (int j = 0; j < i; ++j) {
            const QPoint d = centre - marks.at(j).centre;
            QVERIFY2(d.x() * d.x() + d.y() * d.y() >= 4 * r * r,
                     qPrintable(QStringLiteral("%1 on %2").arg(number).arg(j + 1)));
        }
        // Drawn there in the picture, dark left of and above its number.
        const QPoint at = ((QPointF(centre + origin)) * scale).toPoint();
        const int pictureR = int(r * scale) - 3;
        QVERIFY2(isDark(image.pixelColor(at - QPoint(pictureR, 0))), qPrintable(number));
        QVERIFY2(isDark(image.pixelColor(at - QPoint(0, pictureR))), qPrintable(number));
        // Over no text nor icon.
        for (int y = disc.top(); y <= disc.bottom(); ++y)
            for (int x = disc.left(); x <= disc.right(); ++x) {
                const QPoint point(x, y);
                const QPoint d = point - centre;
                if (d.x() * d.x() + d.y() * d.y() > r * r || !plain.rect().contains(point))
                    continue;
                QVERIFY2(!isDark(plain.pixelColor(point)),
                         qPrintable(QStringLiteral("%1 covers text at %2,%3").arg(number).arg(x).arg(y)));
            }
    }
}

void tst_SlowExampleScenes::programDetailsFrameAndBlurTheirAreas()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QString metadataText;
    QSize shownSize;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("program_details_metadata.png"), [&] {
                const ProgramDetailsDialog *shown = window.logic->programDetailsDialog();
                const auto *text = shown ? shown->findChild<QTextEdit *>(
                                                   QStringLiteral("programDetailsDialogMetadataText"))
                                         : nullptr;
                metadataText = text ? text->toPlainText() : QString();
                shownSize = shown ? shown->size() : QSize();
            });
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("programDetails"), &messages, watch), 0);
    // The example's program where an installation keeps it, at the path
    // every picture names, whatever folder the run found it in.
    const QString target = picturedInstallation() + QStringLiteral("/examples/slow");
    QVERIFY2(metadataText.contains(QStringLiteral(": ") + target + QLatin1Char('\n')),
             qPrintable(metadataText));
    // Readable at the guide's width.
    for (const char *name : {"program_details_metadata.png", "program_details_environment.png",
                             "program_details_report.png"}) {
        const savedpictures::Saved taken = saved.saved.value(QLatin1String(name));
        QVERIFY2(taken.size.width() <= Screenshots::pageWidth
                         && taken.scale >= savedpictures::leastScale,
                 qPrintable(QStringLiteral("%1 %2 wide, scaled by %3")
                                    .arg(QLatin1String(name))
                                    .arg(taken.size.width())
                                    .arg(taken.scale)));
    }
    const QImage metadata = picture(QStringLiteral("program_details_metadata.png"));
    const QImage environment = picture(QStringLiteral("program_details_environment.png"));
    const QImage report = picture(QStringLiteral("program_details_report.png"));
    // The scene gives the window back without its profile: the same
    // dialog opened again, as the scene opens it, gives the plain pages.
    LUMMainGUI *gui = window.logic.get();
    QVERIFY(gui->loadProfileFile(window.path(QStringLiteral("examples/slow.lum")), QString()));
    QTRY_VERIFY_WITH_TIMEOUT(gui->inExplorePhase() && gui->profilerDataSelection()->currentProfilerData()
                                     && !gui->profilerDataSelection()->isBuilding(),
                             60000);
    gui->showMetadataSummary();
    ProgramDetailsDialog *dialog = window.logic->programDetailsDialog();
    QVERIFY(dialog);
    // Every page has its text, so that each item is offered.
    auto *pages = dialog->findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 3);
    for (int row = 0; row < pages->count(); ++row)
        QVERIFY(!pages->item(row)->isHidden());
    // The dialog at the size the scene gave it, its pictures scaled from
    // there to the guide's width.
    QVERIFY(shownSize.isValid());
    dialog->resize(shownSize);
    const double scale = double(metadata.width()) / shownSize.width();
    const auto asSaved = [](const QImage &grab) {
        return grab.width() > Screenshots::pageWidth
                ? grab.scaledToWidth(Screenshots::pageWidth, Qt::SmoothTransformation)
                : grab;
    };
    const auto scaled = [scale](const QRect &rect) {
        return QRect(QPoint(int(std::floor(rect.left() * scale)), int(std::floor(rect.top() * scale))),
                     QPoint(int(std::ceil(rect.right() * scale)),
                            int(std::ceil(rect.bottom() * scale))));
    };
    const QSize pictured = asSaved(dialog->grab().toImage()).size();
    QCOMPARE(metadata.size(), pictured);
    QCOMPARE(environment.size(), pictured);
    QCOMPARE(report.size(), pictured);

    // Each frame round its page's entry: red on its four sides, none over
    // the entry's icon and text.
    const auto checkFrame = [&](const QImage &framedPicture, int row) {
        pages->setCurrentRow(row);
        QRect item(pages->viewport()->mapTo(dialog, pages->visualItemRect(pages->item(row)).topLeft()),
                   pages->visualItemRect(pages->item(row)).size());
        const QImage plain = dialog->grab().toImage();
        // The entry's icon and text: the pixels unlike the selection's blue.
        const QColor selection = plain.pixelColor(item.right() - 1, item.center().y());
        QRect drawn;
        for (int y = item.top() + 2; y <= item.bottom() - 2; ++y)
            for (int x = item.left() + 2; x <= item.right() - 2; ++x) {
                const QColor c = plain.pixelColor(x, y);
                if (qAbs(c.red() - selection.red()) + qAbs(c.green() - selection.green())
                        + qAbs(c.blue() - selection.blue())
                    > 60)
                    drawn |= QRect(x, y, 1, 1);
            }
        QVERIFY(drawn.isValid());
        drawn = scaled(drawn);
        item = scaled(item);
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                QVERIFY2(!isRed(framedPicture.pixelColor(x, y)),
                         qPrintable(QStringLiteral("red over the entry at %1,%2").arg(x).arg(y)));
        // Red on each side between the entry and a few pixels beyond its
        // row: an icon narrower than its place leaves a gap before the frame.
        const auto redOutward = [&](QPoint from, QPoint step, int toRowEdge) {
            for (int d = 0; d <= toRowEdge + 8; ++d)
                if (framedPicture.rect().contains(from + d * step)
                    && isRed(framedPicture.pixelColor(from + d * step)))
                    return true;
            return false;
        };
        const QPoint middle = drawn.center();
        QVERIFY(redOutward(QPoint(middle.x(), drawn.top()), QPoint(0, -1), drawn.top() - item.top()));
        QVERIFY(redOutward(QPoint(middle.x(), drawn.bottom()), QPoint(0, 1),
                           item.bottom() - drawn.bottom()));
        QVERIFY(redOutward(QPoint(drawn.left(), middle.y()), QPoint(-1, 0),
                           drawn.left() - item.left()));
        QVERIFY(redOutward(QPoint(drawn.right(), middle.y()), QPoint(1, 0),
                           item.right() - drawn.right()));
    };
    checkFrame(environment, 1);
    if (QTest::currentTestFailed())
        return;
    checkFrame(report, 2);
    if (QTest::currentTestFailed())
        return;

    // Away from the frame and the blur the picture is the plain page.
    // (Scaled alike, but for the smoothing's reach of a pixel or two.)
    dialog->setPageToEnvironment();
    const QImage plain = asSaved(dialog->grab().toImage()).convertToFormat(environment.format());
    auto *stack = dialog->findChild<QWidget *>(QStringLiteral("programDetailsDialogStackedContent"));
    QVERIFY(stack);
    const QRect blurred = scaled(QRect(stack->mapTo(dialog, QPoint()), stack->size()))
                                  .adjusted(-2, -2, 2, 2);
    const QRect aroundFrame =
            scaled(LUMScreenshots::programDetailsFrame(dialog).adjusted(-3, -3, 4, 4))
                    .adjusted(-2, -2, 2, 2);
    int blurredDifferences = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QPoint at(x, y);
            const bool same = plain.pixel(at) == environment.pixel(at);
            if (blurred.contains(at))
                blurredDifferences += same ? 0 : 1;
            else if (!aroundFrame.contains(at) && !same)
                QFAIL(qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
        }
    QVERIFY(blurredDifferences > 0);
    dialog->setPageToReport();
}

void tst_SlowExampleScenes::withoutTheWindowScenesFailByName()
{
    ProfilerWindow window;
    LUMScreenshots script(nullptr, window.logic.get());
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("mainWindow,lineMetrics"), &messages), 1);
    for (const QString scene : {"mainWindow", "lineMetrics"})
        QVERIFY2(messages.contains(QStringLiteral("Screenshot scene %1 failed: the profiler's "
                                                  "window is not there")
                                       .arg(scene)),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList());
}

SCENE_TEST_MAIN(tst_SlowExampleScenes)
#include "tst_slowexamplescenes.moc"
