// The run, launch and core pictures, and the settings each leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_RunScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void singleProcessLeavesGroupMode();
    void manualLaunchIsSwitchedOff();
    void briskLaunchKeepsItsSettings_data();
    void briskLaunchKeepsItsSettings();
    void rankWarningLeavesTheHandler();
    void coreFilesInTheGivenOrder();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_RunScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_RunScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_RunScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("single") << "runDialogSingleProc" << "kiv_run_dialog_single_process.png";
    QTest::newRow("multi") << "runDialogMultiproc" << "kiv_run_dialog_multi_process.png";
    QTest::newRow("details") << "runDialogMPIDetails" << "apx_set_mpi_run.png";
    QTest::newRow("brisk") << "kivBriskLaunch" << "kiv_brisk_launch_run_dialog.png";
    QTest::newRow("mmult") << "workedExample_mmult_kiv_run" << "mmult_kiv_run.png";
    QTest::newRow("manual") << "manualLaunch1" << "kiv_manual_launch_window.png";
    QTest::newRow("progress") << "manualLaunchProgress" << "kiv_manual_launch_progress.png";
    QTest::newRow("core") << "kivCoreDialog" << "kiv_open_core_files_window.png";
    QTest::newRow("ranks") << "mpiRankWarning" << "kiv_mpi_rank_error.png";
}

void tst_RunScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1200, 900);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic.get());
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    if (scene != QLatin1String("runDialogMPIDetails"))
        QVERIFY(picture.width() <= 805);
    // No dialog of the scene is left.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu"),
                 qPrintable(widget->metaObject()->className()));
}

void tst_RunScenes::singleProcessLeavesGroupMode()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic.get());
    Morphable::setGroupMode(false);
    Morphable::setSingleProcessMode(true);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runDialogSingleProc")), 0);
    QVERIFY(Morphable::isGroupMode());
    QVERIFY(!Morphable::isSingleProcessMode());
}

void tst_RunScenes::manualLaunchIsSwitchedOff()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic.get());
    window.config->setManualLaunchModeEnabled(true);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("manualLaunch1")), 0);
    QVERIFY(!window.config->manualLaunchModeEnabled);
}

void tst_RunScenes::briskLaunchKeepsItsSettings_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("brisk") << "kivBriskLaunch" << QStringList {"-np", "4", "examples/wave_c"};
    QTest::newRow("mmult") << "workedExample_mmult_kiv_run" << QStringList {"-n", "8", "./mmult_c"};
}

void tst_RunScenes::briskLaunchKeepsItsSettings()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, arguments);
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic.get());
    scenerun::WindowTexts shown("KIVRun");
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    // The pictured dialog shows them too.
    const QString texts = shown.texts.join(QLatin1Char('|'));
    QVERIFY2(shown.texts.contains(QStringLiteral("mpirun ") + arguments.join(QLatin1Char(' '))),
             qPrintable(texts));
    QVERIFY2(shown.texts.contains(arguments.join(QLatin1Char(' '))), qPrintable(texts));
    QVERIFY(window.config->briskLaunchMode);
    QCOMPARE(window.config->getMpiRun(LaunchConfig::FromBriskLaunch), QStringLiteral("mpirun"));
    QCOMPARE(window.config->getMpiArguments(LaunchConfig::FromBriskLaunch), arguments);
}

void tst_RunScenes::rankWarningLeavesTheHandler()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("mpiRankWarning")), 0);
    QVERIFY(QFileInfo::exists(mWork.filePath(QStringLiteral("kiv_mpi_rank_error.png"))));
    auto *handler = main->findChild<GuiExceptionHandler *>();
    QVERIFY(handler);
    for (const QString &key : handler->dialogKeys())
        QVERIFY(!handler->dialog(key));
    QVERIFY(main->findChildren<ParallelMessageBox *>().isEmpty());
}

void tst_RunScenes::coreFilesInTheGivenOrder()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic.get());
    scenerun::WindowTexts shown("CoreDialog");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("kivCoreDialog")), 0);
    const QString texts = shown.texts.join(QLatin1Char('|'));
    int at = -1;
    for (const char *core : {"core.1234", "core.2345", "core.3456", "core.4567"}) {
        const int next = texts.indexOf(QLatin1String(core));
        QVERIFY2(next > at, qPrintable(texts));
        at = next;
    }
}

QTEST_MAIN(tst_RunScenes)
#include "tst_runscenes.moc"
