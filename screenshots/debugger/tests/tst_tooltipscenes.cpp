// The pictures of a source line's tool tip in the three focus modes and of
// the focus control, and what each leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/mainwindow/focuscontrol.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debuggerwindow.h"
#include "gui-util/tiplabel.h"
#include "scenerun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using scenerun::runScenes;

// Each data row builds its own window, but the focus mode is set through a static function and the
// working directory belongs to the whole process, so both have to be put back between tests.
class tst_ToolTipScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineToolTip_data();
    void lineToolTip();
    void focusControl();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_ToolTipScenes::init()
{
    // The scenes write their pictures under relative names, so the working directory is moved to
    // the temporary one and the old one is kept for cleanup().
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_ToolTipScenes::cleanup()
{
    // Runs after each data row. The pictures are deleted so that a file found by the next row can
    // only come from its own scene.
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_ToolTipScenes::lineToolTip_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    // Text that must be absent, which proves that the tip belongs to one focus alone. The colon
    // matters in the group's row: "511 Processes: ranks 1-511" does contain "1 Process", but not
    // "1 Process: rank 1".
    QTest::addColumn<QString>("notShown");
    // Each focus its own tip: the group's processes, the current process
    // alone, its threads alone.
    QTest::newRow("group") << "codeViewerToolTipGroup"
                           << "CodeViewerTipGroup.png"
                           << "511 Processes: ranks 1-511"
                           << "1 Process: rank 1";
    QTest::newRow("process") << "codeViewerToolTipProcess"
                             << "CodeViewerTipProcess.png"
                             << "1 Process: rank 1"
                             << "511";
    QTest::newRow("thread") << "codeViewerToolTipThread"
                            << "CodeViewerTipThread.png"
                            << "1 Thread (Rank 1): #1"
                            << "Process";
}

void tst_ToolTipScenes::lineToolTip()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // A known mode to start from, so that the comparison near the end can tell whether the scene
    // put the focus back after switching it.
    Morphable::setFocusMode(FocusGroup);
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QString text;
    QSize textSize;

    // Text and size are copied while the scene runs, as the label need not outlive it. Should
    // several labels exist, the last one visited counts.
    QCOMPARE(runScenes(script, scene, &messages,
                       [&] {
                           for (TipLabel *label : main->findChildren<TipLabel *>()) {
                               text = label->text();
                               textSize = label->sizeHint();
                           }
                       }),
             0);

    // A scene can return 0 and still have logged a message that asks for fixing, so the messages
    // are searched as well.
    for (const QString &message : messages)
        QVERIFY2(!message.contains(QLatin1String("Needs fixing")), qPrintable(message));
    // This check also catches a tip that was never seen: the text would be empty, and the check
    // for absent text below would pass on it.
    QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY2(!text.contains(notShown), qPrintable(text));
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    // The whole tip, in the tool-tip colour inside its frame.
    QVERIFY(picture.width() >= textSize.width() && picture.height() >= textSize.height());
    const QColor toolTip(255, 249, 221);
    // Three pixels in from the lower right corner lies the tip's background; in a picture of
    // 300x80 that is the pixel 297,77. The middles of the left and bottom edges must differ from
    // it, which shows that the frame is there.
    QCOMPARE(picture.pixelColor(picture.width() - 3, picture.height() - 3), toolTip);
    QVERIFY(picture.pixelColor(0, picture.height() / 2) != toolTip);
    QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() - 1) != toolTip);
    QCOMPARE(Morphable::getFocusMode(), FocusGroup);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

void tst_ToolTipScenes::focusControl()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVGroupDockWindow *controls = window.logic->getGroupDockWindow();
    QVERIFY(controls && controls->focusControls());
    auto *control = controls->focusControls()->findChild<FocusControl *>();
    QVERIFY(control);
    // Disabled beforehand, so the control can be enabled during the scene only if the scene does
    // it, and the scene has to disable it again.
    control->setEnabled(false);
    KIVScreenshots script(main, window.logic);
    bool enabledInPicture = false;

    // One sighting is enough: once the control was seen enabled, later calls do not clear the
    // flag.
    QCOMPARE(runScenes(script, QStringLiteral("focusToolbar"), nullptr,
                       [&] { enabledInPicture = enabledInPicture || control->isEnabled(); }),
             0);

    QVERIFY(enabledInPicture);
    QVERIFY(!control->isEnabled());
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_focus_control_options.png"))));
}

SCENE_TEST_MAIN(tst_ToolTipScenes)
#include "tst_tooltipscenes.moc"
