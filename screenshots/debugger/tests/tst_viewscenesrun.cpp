// The view scenes taken one after the other in one run, as a run of "all"
// takes them: each writes its picture, the scenes before it leave nothing
// that changes it (the picture equals the one its scene takes alone), and
// the run leaves the window as it found it.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/mainwindow/kivparallelstackview.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

namespace {

// Keys each picture by its bare file name, so a picture from one directory can be looked up under
// the same name in another. A PNG that cannot be decoded still gets an entry, holding a null
// image: the map's size counts files, not readable pictures, which is why wholeRun() also checks
// isNull().
QMap<QString, QImage> picturesIn(const QString &directory)
{
    QMap<QString, QImage> pictures;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.png")}, QDir::Files))
        pictures.insert(name, QImage(dir.filePath(name)));
    return pictures;
}

// Needs a picture that is not null, since it reads pixel (0, 0) before anything else; wholeRun()
// checks that first. The scan stops at the first pixel that differs from that corner.
bool isOneColour(const QImage &picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// What the window shows that a scene may change and must give back.
struct WindowState
{
    QSize size;
    QString dockOfParallelStacks;
    QSize parallelStacksMinimum;
    QSize parallelStacksMaximum;
    FocusMode focus = FocusGroup;
    int processes = 0;
    int groups = 0;
    bool editorOpen = false;
    bool sessionAlive = false;

    static WindowState of(DebuggerWindow &window)
    {
        WindowState state;
        MainWindow *main = MainWindow::getWindow();
        // The sizes come from the one main window that getWindow() returns; the window passed in
        // only supplies the logic for the editor and the session.
        state.size = main->size();
        // Without a dock of this name its three fields keep their defaults, so text() prints no
        // class name and -1x-1 for both limits.
        if (auto *dock = main->findChild<QDockWidget *>(QStringLiteral("mPSVDock"))) {
            state.dockOfParallelStacks = dock->widget()
                ? QLatin1String(dock->widget()->metaObject()->className())
                : QString();
            state.parallelStacksMinimum = dock->minimumSize();
            state.parallelStacksMaximum = dock->maximumSize();
        }
        state.focus = Morphable::getFocusMode();
        state.processes = VProcess::getTotal();
        state.groups = VProcessGroup::getTotal();
        state.editorOpen = window.logic->getActiveKIVEditor() != nullptr;
        state.sessionAlive = window.logic->canKillSession();
        return state;
    }
    QString text() const
    {
        // Each arg() fills the lowest marker still open, so the calls must stay in the order of
        // the markers. The tests compare this text so that a failure prints both states in full;
        // the two flags appear as 0 or 1.
        return QStringLiteral("%1x%2 %3 %4x%5 %6x%7 focus %8 processes %9 groups %10 editor %11 "
                              "live %12")
            .arg(size.width())
            .arg(size.height())
            .arg(dockOfParallelStacks)
            .arg(parallelStacksMinimum.width())
            .arg(parallelStacksMinimum.height())
            .arg(parallelStacksMaximum.width())
            .arg(parallelStacksMaximum.height())
            .arg(int(focus))
            .arg(processes)
            .arg(groups)
            .arg(editorOpen)
            .arg(sessionAlive);
    }
    bool operator==(const WindowState &other) const
    {
        return size == other.size && dockOfParallelStacks == other.dockOfParallelStacks
            && parallelStacksMinimum == other.parallelStacksMinimum
            && parallelStacksMaximum == other.parallelStacksMaximum && focus == other.focus
            && processes == other.processes && groups == other.groups
            && editorOpen == other.editorOpen && sessionAlive == other.sessionAlive;
    }
};

} // namespace

class tst_ViewScenesRun : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the other tests, so a changed number of scenes is reported
    // before any scene runs.
    void initTestCase();
    void wholeRun();
    void sameAsAlone_data();
    void sameAsAlone();

private:
    // Filled by wholeRun() and read by sameAsAlone(). QtTest runs the slots in the order they are
    // declared, on one object, so wholeRun() must stay declared first.
    QMap<QString, QImage> mWhole;
};

void tst_ViewScenesRun::initTestCase()
{
    QCOMPARE(scenerun::viewScenes().size(), 33);
}

void tst_ViewScenesRun::wholeRun()
{
    QTemporaryDir work;
    // The run's pictures kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        work.setAutoRemove(false);
        qDebug("pictures in %s", qPrintable(work.path()));
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // Taken once the window is exposed, so that what the first show changes is not blamed on a
    // scene.
    const WindowState before = WindowState::of(window);
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QElapsedTimer timer;
    timer.start();

    const int status = runScenes(script, scenerun::viewScenes().join(QLatin1Char(',')), &messages);

    qDebug("33 scenes in %lld ms", timer.elapsed());
    // Put back before the run's result is checked, because a failing QVERIFY or QCOMPARE returns
    // from the function at once.
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    mWhole = picturesIn(work.path());
    QCOMPARE(mWhole.size(), 33);
    // Counts files of every type, so together with the count above it shows that the run wrote
    // nothing beside its 33 pictures.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).size(), 33);
    for (auto it = mWhole.cbegin(); it != mWhole.cend(); ++it) {
        QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
        QVERIFY2(!isOneColour(it.value()), qPrintable(it.key()));
    }
    // Each scene put back what it changed.
    QCOMPARE(WindowState::of(window).text(), before.text());
}

void tst_ViewScenesRun::sameAsAlone_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &scene : scenerun::viewScenes())
        QTest::newRow(qPrintable(scene)) << scene;
}

void tst_ViewScenesRun::sameAsAlone()
{
    QFETCH(QString, scene);
    // Without the pictures of the whole run there is nothing to compare with, so one failure there
    // does not turn into a failure for each scene.
    if (mWhole.isEmpty())
        QSKIP("the whole run made no pictures");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // A new window for each row, so that the scene starts without the traces of another.
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const WindowState before = WindowState::of(window);
    KIVScreenshots script(main, window.logic);
    QStringList messages;

    const int status = runScenes(script, scene, &messages);

    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    const QMap<QString, QImage> alone = picturesIn(work.path());
    // Must come before firstKey(), which needs a map that is not empty.
    QCOMPARE(alone.size(), 1);
    const QString name = alone.firstKey();
    QVERIFY2(mWhole.contains(name), qPrintable(name));
    // QImage's comparison also takes the pixel format into account, so both are brought to the
    // same one first.
    const QImage whole = mWhole.value(name).convertToFormat(QImage::Format_ARGB32);
    const QImage single = alone.first().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(whole == single, qPrintable(name + QStringLiteral(" differs in the whole run")));
    QCOMPARE(WindowState::of(window).text(), before.text());
}

QTEST_MAIN(tst_ViewScenesRun)
#include "tst_viewscenesrun.moc"
