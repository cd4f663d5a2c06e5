/*
 * Builds the debugger's main-window controller without a session and checks that it supplies its
 * own kind of version control manager, owned by the controller and using the main window as dialog
 * parent, and also a build manager.
 */
#include "debugger/mainwindow/kivmaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"

#include <QMenu>
#include <QtTest>

class TestKIVMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void versionControlIsTheDebuggers();
};

void TestKIVMainGUI::cleanup()
{
    // The controller is a local of the test, so it is gone before the window it refers to is
    // destroyed.
    MainWindow::destroyWindow();
}

void TestKIVMainGUI::versionControlIsTheDebuggers()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.initMenuBar();
    auto *versionControl = qobject_cast<KIVVersionControlManager *>(logic.getVersionControlManager());
    QVERIFY(versionControl);
    QCOMPARE(versionControl->parent(), &logic);
    QCOMPARE(versionControl->dialogParent(), MainWindow::getWindow());
    QVERIFY(logic.getBuildManager());
}

QTEST_MAIN(TestKIVMainGUI)
#include "tst_kivmaingui.moc"
