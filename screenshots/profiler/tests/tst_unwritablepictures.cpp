// A profiler picture that cannot be written fails its scene, and so the
// run, whichever way the scene makes the picture: a plain grab, a crop of
// the advisor, an icon, a numbered overview or a menu.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/qshutdown/qshutdowngroup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_UnwritablePictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pictureThatCannotBeWrittenFailsTheRun_data();
    void pictureThatCannotBeWrittenFailsTheRun();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_UnwritablePictures::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_UnwritablePictures::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_UnwritablePictures::cleanup()
{
    QShutdownGroup::globalInstance()->setExitCode(0);
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

void tst_UnwritablePictures::pictureThatCannotBeWrittenFailsTheRun_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("advisor") << "threadAffinityAdvisorDialog"
                             << "lum_thread_affinity_advisor.png";
    QTest::newRow("advisor slider") << "threadAffinityAdvisorSnapshotSlider"
                                    << "lum_thread_affinity_advisor_snapshot_slider.png";
    QTest::newRow("advisor crop") << "threadAffinityAdvisorProcessesThreads"
                                  << "lum_thread_affinity_advisor_processes_threads.png";
    QTest::newRow("advisor icon") << "workedExample_threadAffinityErrorIcon"
                                  << "lum_thread_affinity_example_error_icon.png";
    QTest::newRow("button icon") << "lumDiffDeleteAllButton"
                                 << "lum_compare_profiles_deleteall.png";
    QTest::newRow("numbered window") << "lumDiffMainWindow"
                                     << "lum_compare_profiles_main_window.png";
    QTest::newRow("time menu") << "timeDisplayMenu"
                               << "time_display_menu.png";
}

void tst_UnwritablePictures::pictureThatCannotBeWrittenFailsTheRun()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    // A folder in the picture's place: no file can be written there, even
    // by a user whom permissions do not stop.
    QVERIFY(QDir(mDir->path()).mkdir(file));
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages);
    const QString joined = messages.join(QLatin1Char('\n'));
    QVERIFY2(status == 1, qPrintable(joined));
    QVERIFY2(messages.contains(QStringLiteral("Screenshot scene %1 failed: Couldn't save %2")
                                       .arg(scene, file)),
             qPrintable(joined));
    // What the program ends with.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    QVERIFY(QFileInfo(mDir->filePath(file)).isDir());
}

SCENE_TEST_MAIN(tst_UnwritablePictures)
#include "tst_unwritablepictures.moc"
