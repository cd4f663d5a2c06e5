// The view scenes taken one after the other in one run, as a run of "all"
// takes them: each writes its picture, and the scenes before it leave
// nothing that stops it.
#include "screenshots/debugger/kivscreenshots.h"

#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

class tst_ViewScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun();
};

void tst_ViewScenesRun::wholeRun()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic.get());
    const QStringList &scenes = scenerun::viewScenes();
    QCOMPARE(scenes.size(), 33);
    QStringList messages;
    QElapsedTimer timer;
    timer.start();

    const int status = runScenes(script, scenes.join(QLatin1Char(',')), &messages);

    qDebug("33 scenes in %lld ms", timer.elapsed());
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).size(), 33);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
}

QTEST_MAIN(tst_ViewScenesRun)
#include "tst_viewscenesrun.moc"
