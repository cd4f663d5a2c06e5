// The pictures of a source line's tool tip in the three focus modes and of
// the focus control, and what each leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/mainwindow/focuscontrol.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using scenerun::runScenes;

namespace {

MainWindow *shownWindow()
{
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    return main;
}

} // namespace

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
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_ToolTipScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_ToolTipScenes::lineToolTip_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("group") << "codeViewerToolTipGroup"
                           << "CodeViewerTipGroup.png";
    QTest::newRow("process") << "codeViewerToolTipProcess"
                             << "CodeViewerTipProcess.png";
    QTest::newRow("thread") << "codeViewerToolTipThread"
                            << "CodeViewerTipThread.png";
}

void tst_ToolTipScenes::lineToolTip()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    Morphable::setFocusMode(FocusGroup);
    KIVScreenshots script(main, window.logic.get());
    QStringList messages;

    QCOMPARE(runScenes(script, scene, &messages), 0);

    const QString warning
        = QStringLiteral("void KIVScreenshots::%1() : Needs fixing to use the tooltip palette!")
              .arg(scene);
    QCOMPARE(messages.count(warning), 1);
    int warnings = 0;
    for (const QString &message : messages)
        warnings += message.contains(QLatin1String("Needs fixing")) ? 1 : 0;
    QCOMPARE(warnings, 1);
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= 805);
    QCOMPARE(Morphable::getFocusMode(), FocusGroup);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

void tst_ToolTipScenes::focusControl()
{
    DebuggerWindow window;
    MainWindow *main = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVGroupDockWindow *controls = window.logic->getGroupDockWindow();
    QVERIFY(controls && controls->focusControls());
    auto *control = controls->focusControls()->findChild<FocusControl *>();
    QVERIFY(control);
    control->setEnabled(false);
    KIVScreenshots script(main, window.logic.get());
    bool enabledInPicture = false;

    QCOMPARE(runScenes(script, QStringLiteral("focusToolbar"), nullptr,
                       [&] { enabledInPicture = enabledInPicture || control->isEnabled(); }),
             0);

    QVERIFY(enabledInPicture);
    QVERIFY(!control->isEnabled());
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_focus_control_options.png"))));
}

QTEST_MAIN(tst_ToolTipScenes)
#include "tst_tooltipscenes.moc"
