// The profiler script's loaders and waits over the real profiler window:
// the example profiles our writer saved are explored, the waits end on
// their signals or their limits, and a missing profile or source fails its
// scene by name while the others still run.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Scenes that drive the loaders and waits and note what they saw.
class Probe : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;
    // The scenes return nothing, so what they saw goes in here as text, and a test compares the
    // list once the run is over.
    QStringList seen;
    // Counts the waits of pause() that came back: 2 means the scene ran to its end, 1 that the
    // second wait did not return.
    int pauses = 0;
    // Must be set before the scenes run, because sourceAfterAnEarlyChange() hands it to its wait
    // as it stands.
    QString movedSources;
    bool fitsBeforeBound = false;

public slots:
    void slowExample()
    {
        loadSlowF90();
        // A null action is noted as "matrix=0,0", so a window without it fails the test's
        // comparison and does not crash the scene.
        QAction *matrix = windowAction(QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"));
        seen << QStringLiteral("explore=%1").arg(controller()->getWorkflow()->getCurrentPhase()
                                                 == LUMWorkflow::ExplorePhase)
             << QStringLiteral("matrix=%1,%2").arg(matrix && matrix->isEnabled())
                        .arg(matrix && matrix->isVisible())
             << QStringLiteral("dirs=%1").arg(
                        controller()->getFileIndex()->getManualSourceDirs().join(QLatin1Char(',')));
    }
    void withoutSourceWait()
    {
        // With false the load must not wait for the source. The note after it is reached only if
        // the load returns without failing the scene.
        loadWaveOpenMp(false);
        seen << QStringLiteral("quiet");
    }
    void tabbed()
    {
        // The main window is the dock's parent and the dock takes the label over in setWidget(),
        // so the window deletes both.
        auto *dock = new QDockWidget(QStringLiteral("Stacks"), mMainWindow);
        auto *view = new QLabel(QStringLiteral("view"));
        dock->setWidget(view);
        mMainWindow->addDockWidget(Qt::BottomDockWidgetArea, dock);
        mMainWindow->resize(1400, 900);
        mMainWindow->show();
        // The events of the show run first, so the dock's height and width are asked of a window
        // that is already laid out.
        waitFor(0);
        dock->resize(1300, 300);
        shootTabbedWidget(view, QStringLiteral("tabbed.png"));
    }
    void missingProfile() { loadSingleGpu(); }
    // The path does not exist, so the wait can only end at its limit, which is kept short for the
    // test's sake.
    void sourceNeverComes() { waitForFileChanged(QStringLiteral("/nowhere"), 50); }
    // The source is found in movedSources only; the editor's text changes
    // once before it comes.
    void sourceAfterAnEarlyChange()
    {
        loadWaveC();
        CodeEditor *editor = controller()->getActiveCodeEditor();
        seen << QStringLiteral("missing=%1").arg(editor && editor->isMissingLocal());
        // The timer of zero fires when events next run, which is inside the wait below, so the
        // wait meets a change that did not bring the source. With the text widget as context, the
        // call is dropped if that widget goes first.
        if (CodeEditorBaseWidget *text = editor ? editor->getBaseEditor() : nullptr)
            QTimer::singleShot(0, text, [text] { emit text->contentsChanged(); });
        waitForFileChanged(movedSources, 10000);
        // Asked for again, since the active editor may be another one after the wait.
        editor = controller()->getActiveCodeEditor();
        seen << QStringLiteral("found=%1").arg(editor && !editor->isMissingLocal());
    }
    // The GPU line metrics' set-up, the window's own queued fits of its
    // docks after the load run before the bound when asked: the heights of
    // the docks the window shows.
    void boundAfterLoad()
    {
        loadSingleGpu();
        if (fitsBeforeBound)
            settleEvents();
        // The bound comes before the larger resize to 1280 by 980, so the heights noted below are
        // those of docks that were bounded first and then given room again.
        boundWindow(QSize(1200, 800));
        collapseMetricsTimeline();
        mMainWindow->resize(1280, 980);
        settleEvents();
        // A dock behind another tab can count as visible while it is placed outside the window, so
        // its geometry is checked too.
        for (const QDockWidget *dock : mMainWindow->findChildren<QDockWidget *>())
            if (dock->isVisible() && mMainWindow->rect().intersects(dock->geometry()))
                seen << QStringLiteral("%1=%2").arg(dock->objectName()).arg(dock->height());
        // The order of findChildren() says nothing about the layout; sorted, two runs differ only
        // if a name or a height does.
        seen.sort();
    }
    // One wait of no length and one that takes time, each counted only after it returns. Other
    // tests run this scene after a failing one, to prove that the script went on.
    void pause()
    {
        waitFor(0);
        ++pauses;
        waitFor(20);
        ++pauses;
    }
};

} // namespace

// Most tests run scenes of Probe by name through runScenes(), which they expect to give 0 when the
// scenes pass and 1 when one of them fails, and then compare what the probe noted and the
// messages. The rest call the script's functions directly.
class tst_Loaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void srcDirOfInstallPath_data();
    void srcDirOfInstallPath();
    void slowExampleIsExploredWithItsSources();
    void noSourceWaitWithoutTheFlag();
    void tabbedViewIsCutToTheBound();
    void missingProfileFailsItsSceneOnly();
    void truncatedProfileFailsByName();
    void sourceThatNeverComesFailsByName();
    void sourceWaitOutlastsAnEarlyChange();
    void finishedLoadReturnsWithoutWaiting();
    void pausesEndInTheCoroutine();
    void boundWindowLaysOutAsAfterTheLoadsFits();
    void boundWidget_data();
    void boundWidget();
    void drawnWidgetSettlesAtOnce();
    void changingWidgetStopsAtTheBound();
};

void tst_Loaders::initTestCase()
{
    // Set once for the whole program, and above the 10000 that sourceAfterAnEarlyChange() passes
    // to its own wait.
    Screenshots::setWaitLimit(15000);
}

void tst_Loaders::srcDirOfInstallPath_data()
{
    QTest::addColumn<QString>("install");
    QTest::addColumn<QString>("root");
    QTest::newRow("install") << "/opt/s/install" << "/opt/s/install/..";
    // Only the ending of the text counts: "/opt/reinstall" ends in "install" and gets "/.." as
    // well, while a closing slash or a capital letter leaves the path as it is.
    QTest::newRow("reinstall") << "/opt/reinstall" << "/opt/reinstall/..";
    QTest::newRow("slash") << "/opt/install/" << "/opt/install/";
    QTest::newRow("capital") << "/opt/Install" << "/opt/Install";
}

void tst_Loaders::srcDirOfInstallPath()
{
    QFETCH(QString, install);
    QFETCH(QString, root);
    const QString previous = Singleton<ZorvaneGlobals>::instance()->installPath();
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(install);
    LUMScreenshots script(nullptr, nullptr);
    const QString got = script.srcDir();
    // The install path is shared by the whole program, so it is put back before the comparison,
    // which leaves the function when it fails.
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(previous);
    QCOMPARE(got, root);
}

void tst_Loaders::slowExampleIsExploredWithItsSources()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    Probe script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("slowExample"), &messages), 0);
    QCOMPARE(script.seen, (QStringList {QStringLiteral("explore=1"), QStringLiteral("matrix=1,1"),
                                        QStringLiteral("dirs=") + window.path("examples")}));
}

void tst_Loaders::noSourceWaitWithoutTheFlag()
{
    ProfilerWindow window;
    Probe script(MainWindow::getWindow(), window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("withoutSourceWait")), 0);
    QCOMPARE(script.seen, QStringList {QStringLiteral("quiet")});
}

void tst_Loaders::tabbedViewIsCutToTheBound()
{
    ProfilerWindow window;
    QTemporaryDir pictures;
    const QString previous = QDir::currentPath();
    // The scene names its picture without a directory, so the picture lands in the current one.
    // That is changed back before the first check that could return, and before the temporary
    // directory is removed.
    QDir::setCurrent(pictures.path());
    Probe script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("tabbed"), &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage picture(pictures.filePath(QStringLiteral("tabbed.png")));
    QCOMPARE(picture.width(), Screenshots::pageWidth);
}

void tst_Loaders::missingProfileFailsItsSceneOnly()
{
    ProfilerWindow window;
    const QString missing = window.path(
            QStringLiteral("kivdocs/userguide/screenshot-src/gpu/singlegpu.lum"));
    QVERIFY(QFile::remove(missing));
    Probe script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The failing scene comes first, so the note checked at the end can only come from a scene
    // that ran after the failure.
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("missingProfile,slowExample"),
                                 &messages),
             1);
    QVERIFY2(messages.contains(QStringLiteral(
                     "Screenshot scene missingProfile failed: The example profile %1 cannot be read")
                                       .arg(missing)),
             qPrintable(messages.join(QLatin1Char('\n'))));
    // value() gives an empty text when nothing was noted, so the comparison fails where an index
    // would run out of range.
    QCOMPARE(script.seen.value(0), QStringLiteral("explore=1"));
}

void tst_Loaders::truncatedProfileFailsByName()
{
    ProfilerWindow window;
    const QString slow = window.path(QStringLiteral("examples/slow.lum"));
    QFile file(slow);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A third of the file can still be opened and read but is no complete profile, so the message
    // expected is that it could not be loaded, not that it cannot be read.
    QVERIFY(file.resize(file.size() / 3));
    file.close();
    Probe script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("slowExample,pause"), &messages), 1);
    QVERIFY2(messages.contains(QStringLiteral(
                     "Screenshot scene slowExample failed: The profile %1 could not be loaded")
                                       .arg(slow)),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(script.pauses, 2);
}

void tst_Loaders::sourceThatNeverComesFailsByName()
{
    ProfilerWindow window;
    Probe script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("sourceNeverComes,pause"), &messages), 1);
    // The message is expected twice, once by itself and once behind the scene's name; contains()
    // matches a whole entry of the list, so neither stands in for the other.
    QVERIFY(messages.contains(QStringLiteral("CodeEditor file is not loaded despite waiting for signal")));
    QVERIFY(messages.contains(QStringLiteral(
            "Screenshot scene sourceNeverComes failed: CodeEditor file is not loaded despite "
            "waiting for signal")));
    QCOMPARE(script.pauses, 2);
}

void tst_Loaders::sourceWaitOutlastsAnEarlyChange()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    const QString moved = window.path(QStringLiteral("moved"));
    // rename() does not create directories, so the target has to exist first.
    QVERIFY(QDir().mkpath(moved));
    QVERIFY(QFile::rename(window.path(QStringLiteral("examples/wave.c")),
                          moved + QStringLiteral("/wave.c")));
    Probe script(MainWindow::getWindow(), window.logic.get());
    script.movedSources = moved;
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("sourceAfterAnEarlyChange"), &messages),
             0);
    QCOMPARE(script.seen, (QStringList {QStringLiteral("missing=1"), QStringLiteral("found=1")}));
}

void tst_Loaders::finishedLoadReturnsWithoutWaiting()
{
    ProfilerWindow window;
    Probe script(MainWindow::getWindow(), window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("slowExample")), 0);
    // The condition for the direct call below: only a load that is already finished lets it return
    // without a wait.
    QVERIFY(window.logic->profilerDataSelection()->hasBackgroundProcessingFinished());
    // Outside the script's coroutine any real wait would fail.
    script.waitForLoadFinished();
}

void tst_Loaders::pausesEndInTheCoroutine()
{
    // The pauses use neither the window nor the controller, so both may be null here.
    Probe script(nullptr, nullptr);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("pause")), 0);
    QCOMPARE(script.pauses, 2);
}

void tst_Loaders::boundWidget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("within") << QSize(300, 200) << QSize(1200, 800) << QSize(300, 200);
    // Width and height are cut separately, without keeping the shape: 1300 by 200 within 1200 by
    // 800 becomes 1200 by 200, not a smaller height too.
    QTest::newRow("too wide") << QSize(1300, 200) << QSize(1200, 800) << QSize(1200, 200);
    QTest::newRow("too tall") << QSize(300, 900) << QSize(1200, 800) << QSize(300, 800);
    QTest::newRow("both") << QSize(1300, 900) << QSize(800, 600) << QSize(800, 600);
}

void tst_Loaders::boundWidget()
{
    QFETCH(QSize, size);
    QFETCH(QSize, bound);
    QFETCH(QSize, expected);
    QWidget widget;
    widget.resize(size);
    LUMScreenshots::boundWidget(&widget, bound);
    QCOMPARE(widget.size(), expected);
}

void tst_Loaders::boundWindowLaysOutAsAfterTheLoadsFits()
{
    // Whether the load's fits of the metrics dock come before the scene
    // bounds the window or after depends on how busy the machine is; the
    // bounded window's docks stand the same either way.
    QMap<bool, QStringList> layouts;
    for (const bool before : {false, true}) {
        // A new window for each order, since the scene leaves its window resized and its docks
        // changed.
        ProfilerWindow window;
        QVERIFY(window.ready());
        Probe script(MainWindow::getWindow(), window.logic.get());
        script.fitsBeforeBound = before;
        QStringList messages;
        QVERIFY2(scenerun::runScenes(script, QStringLiteral("boundAfterLoad"), &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        // Two empty lists would compare equal below and prove nothing.
        QVERIFY(!script.seen.isEmpty());
        layouts.insert(before, script.seen);
    }
    QCOMPARE(layouts.value(true), layouts.value(false));
}

void tst_Loaders::drawnWidgetSettlesAtOnce()
{
    QLabel label(QStringLiteral("drawn"));
    label.resize(200, 50);
    // A picture that does not change gives 1, the low end of the count that
    // changingWidgetStopsAtTheBound() drives to its limit.
    QCOMPARE(LUMScreenshots::settlePicture(&label), 1);
}

namespace {

// Paints another shade at every paint: its picture never settles.
class Flicker : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The shade goes up before it is used: 1 at the first paint, 255 at the 255th, 0 at the
        // 256th. Two paints in a row therefore always differ, even where the count wraps.
        painter.fillRect(rect(), QColor::fromRgb(0, 0, (++m_shade) % 256));
    }

private:
    int m_shade = 0;
};

} // namespace

void tst_Loaders::changingWidgetStopsAtTheBound()
{
    Flicker flicker;
    flicker.resize(20, 20);
    // The limit is what ends this call, as the pictures never agree; the widget is small, so a
    // hundred rounds stay cheap.
    QCOMPARE(LUMScreenshots::settlePicture(&flicker), 100);
}

// The moc file is included at the end because the classes with Q_OBJECT are defined in this source
// and its code needs their full definitions. Flicker only overrides a virtual function and needs
// none.
SCENE_TEST_MAIN(tst_Loaders)
#include "tst_loaders.moc"
