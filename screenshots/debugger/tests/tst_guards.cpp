// The guards that give the debugger window a made-up session: what each
// sets up and that everything is back once they are gone.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debuggerwindow.h"

#include <QDockWidget>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Makes a fresh debugger window for a test, puts scoped guards on it, checks the state while they
// live and checks again after their block. The free functions give the tests their expected rank
// sets and find docks by object name through the static main window, so they need the window that
// init() made. Most tests follow the same path: note or set a known state, enter a block with the
// guard, leave it, compare. The refused file differs, as its guard throws while being made.
ProcessSet multiplesBelow(int step, int n)
{
    ProcessSet set;
    // Starts at rank 0, so 0 is in the set whenever n is above 0: step 2 and n 8 give 0, 2, 4 and
    // 6. The step must be at least 1 or the loop would not end; the caller passes k + 1.
    for (int rank = 0; rank < n; rank += step)
        set.insertRange(Range<int>(rank, rank + 1));
    return set;
}

QDockWidget *dockNamed(const QString &name)
{
    // Null when no dock has that object name, which the caller has to check before using it.
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}

QStringList panelDockNames()
{
    // The order counts: the states before and after are gathered in two walks over this list and
    // compared position by position.
    return {QStringLiteral("ProjectFilesDockWidget"), QStringLiteral("LocalVariableDockWidget"),
            QStringLiteral("CurrentLineDockWidget"),  QStringLiteral("StackDockWidget"),
            QStringLiteral("mEvaluateDock"),          QStringLiteral("mPSVDock"),
            QStringLiteral("mIODock"),                QStringLiteral("mBreakpointDock")};
}

} // namespace

class tst_Guards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processGroups_data();
    void processGroups();
    void widgetEnabler_data();
    void widgetEnabler();
    void guiEnablerPutsEverythingBack();
    void sessionAlive();
    void nodeListFile();
    void processChanger();
    void processChangerWithoutGroups();
    void filesOfTheProgram();
    void relativeFileRefused();

private:
    // Owned here and replaced for each test function and each data row, as Qt Test runs init() and
    // cleanup() around both.
    std::unique_ptr<DebuggerWindow> mWindow;
};

void tst_Guards::init()
{
    mWindow = std::make_unique<DebuggerWindow>();
}

void tst_Guards::cleanup()
{
    // Destroyed here and not by the next assignment in init(), which would build the new window
    // while the old one still exists.
    mWindow.reset();
}

void tst_Guards::processGroups_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("512 ranks, 5 groups")
        << 512 << 5
        << QStringList {QStringLiteral("All"), QStringLiteral("Group 1"),
                        QStringLiteral("Group 2"), QStringLiteral("Group 3"),
                        QStringLiteral("Group 4")};
    // Five groups are asked for but only "All" is expected with two ranks, and the row asking for
    // no group still expects "All".
    QTest::newRow("2 ranks, 5 groups") << 2 << 5 << QStringList {QStringLiteral("All")};
    QTest::newRow("one group") << 512 << 1 << QStringList {QStringLiteral("All")};
    QTest::newRow("no group") << 512 << 0 << QStringList {QStringLiteral("All")};
}

void tst_Guards::processGroups()
{
    QFETCH(int, ranks);
    QFETCH(int, groups);
    QFETCH(QStringList, names);
    // Declared outside the block because the guard takes its address: the program has to outlive
    // the guard.
    KIVScreenshots::HelloCProgram program(ranks);
    {
        KIVScreenshots::EnsureProcessGroups guard(mWindow->logic, &program, groups);
        QCOMPARE(VProcess::getTotal(), ranks);
        QStringList made;
        for (int i = 0; i < VProcessGroup::getTotal(); ++i)
            made.append(VProcessGroup::getVProcessGroup(i)->getName());
        QCOMPARE(made, names);
        // The group at index k holds the multiples of k + 1. With 512 ranks, index 0 has every
        // rank and index 4 has 0, 5, 10 up to 510.
        for (int k = 0; k < names.size(); ++k)
            QCOMPARE(VProcessGroup::getVProcessGroup(k)->getMemberRanks(),
                     multiplesBelow(k + 1, ranks));
        QCOMPARE(VProcessGroup::getCurrent(), VProcessGroup::getVProcessGroup(0));
        QCOMPARE(VProcess::getCurrentRank(), 0);
        // Node 5 exists only with at least six ranks, so the row with two ranks skips these
        // checks.
        if (ranks > 5) {
            VMaster *master = VMaster::getVMasterByNodeId(5);
            QVERIFY(master);
            QCOMPARE(master->getHostNamesAndAddresses(), QStringList {QStringLiteral("comp001")});
            QCOMPARE(master->getTargetPid(), 1003);
            QCOMPARE(master->getPath(), QStringLiteral("/5"));
        }
    }
    // The guard is gone: processes, groups and masters must all be empty again, not just the
    // groups it was asked for.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(VMaster::getVMasterByNodeId(0), nullptr);
}

void tst_Guards::widgetEnabler_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("disabler");
    // Each row must flip the widget's state, since the test expects the opposite of "enabled"
    // inside the block. The disabler is given true, so it can only be tested on an enabled widget.
    QTest::newRow("enabler false on an enabled widget") << true << false;
    QTest::newRow("enabler on a disabled widget") << false << false;
    QTest::newRow("disabler on an enabled widget") << true << true;
}

void tst_Guards::widgetEnabler()
{
    QFETCH(bool, enabled);
    QFETCH(bool, disabler);
    QWidget widget;
    widget.setEnabled(enabled);
    {
        // One base pointer takes either kind of guard, so the end of the block destroys both in
        // the same way.
        std::unique_ptr<KIVScreenshots::WidgetEnabler> guard;
        if (disabler)
            guard = std::make_unique<KIVScreenshots::WidgetDisabler>(&widget, true);
        else
            guard = std::make_unique<KIVScreenshots::WidgetEnabler>(&widget, !enabled);
        QCOMPARE(widget.isEnabled(), !enabled);
    }
    QCOMPARE(widget.isEnabled(), enabled);
}

void tst_Guards::guiEnablerPutsEverythingBack()
{
    KIVMainGUI *gui = mWindow->logic;
    QList<bool> before;
    for (const QString &name : panelDockNames()) {
        QDockWidget *dock = dockNamed(name);
        QVERIFY2(dock, qPrintable(name));
        // Disabled first, so that the enabler has something to change and something to put back.
        dock->setEnabled(false);
        // Read back from the dock instead of assumed, so the later comparison is with what the
        // dock really reported.
        before.append(dock->isEnabled());
    }
    gui->getGroupDockWindow()->setEnabled(false);
    // Differs from the mode set inside the block; with the same mode, a changer that did nothing
    // would go unnoticed.
    Morphable::setFocusMode(FocusGroup);
    {
        // The guards end in reverse order: the focus mode goes back first, then the docks.
        KIVScreenshots::GUIEnabler enabler(gui);
        KIVScreenshots::FocusChanger focus(FocusProcess);
        for (const QString &name : panelDockNames())
            QVERIFY2(dockNamed(name)->isEnabled(), qPrintable(name));
        QVERIFY(gui->getGroupDockWindow()->isEnabled());
        // Live only while it was made.
        QVERIFY(!KIVScreenshots::isSessionAlive(gui));
        QCOMPARE(Morphable::getFocusMode(), FocusProcess);
    }
    QCOMPARE(Morphable::getFocusMode(), FocusGroup);
    QList<bool> after;
    for (const QString &name : panelDockNames())
        after.append(dockNamed(name)->isEnabled());
    // Compares whole lists, so a single dock left enabled is enough to fail.
    QCOMPARE(after, before);
    QVERIFY(!gui->getGroupDockWindow()->isEnabled());
    QVERIFY(!KIVScreenshots::isSessionAlive(gui));
}

void tst_Guards::sessionAlive()
{
    KIVMainGUI *gui = mWindow->logic;
    // The starting point has to be no session, or the check inside the block would prove nothing.
    QVERIFY(!gui->canKillSession());
    {
        KIVScreenshots::EnsureSessionAlive alive(gui);
        QVERIFY(gui->canKillSession());
        QVERIFY(gui->isEditingAllowed());
    }
    QVERIFY(!gui->canKillSession());
}

void tst_Guards::nodeListFile()
{
    KIVConfig *config = KIVConfig::getInstance();
    QVERIFY(config);
    // Holds a variable on purpose: a guard that saved the expanded path would put back a different
    // text than was stored.
    const QString stored = QStringLiteral("${HOME}/my-nodes");
    config->setNodeListFile(stored);
    QString temporary;
    {
        KIVScreenshots::TempNodesListFile nodes;
        // Kept outside the block, as the path is needed after the guard to see that its file was
        // deleted.
        temporary = config->getNodeListFile(false);
        QVERIFY(temporary != stored);
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a newline at the end would fail.
        QCOMPARE(file.readAll(), QByteArray("localhost"));
    }
    // Back as it was stored, not expanded.
    QCOMPARE(config->getNodeListFile(false), stored);
    QVERIFY(!QFile::exists(temporary));
}

void tst_Guards::processChanger()
{
    KIVScreenshots::HelloCProgram program(8);
    // The changer needs processes to choose from: eight ranks make rank 3 a valid one.
    KIVScreenshots::EnsureProcessGroups groups(mWindow->logic, &program, 1);
    QCOMPARE(VProcess::getCurrentRank(), 0);
    {
        KIVScreenshots::ProcessChanger changer(3);
        QCOMPARE(VProcess::getCurrentRank(), 3);
    }
    QCOMPARE(VProcess::getCurrentRank(), 0);
}

void tst_Guards::processChangerWithoutGroups()
{
    QCOMPARE(VProcessGroup::getTotal(), 0);
    {
        // With no process group there is no rank 3 to change to; making and destroying the changer
        // must neither fail nor create a group.
        KIVScreenshots::ProcessChanger changer(3);
        QCOMPARE(VProcessGroup::getTotal(), 0);
    }
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

void tst_Guards::filesOfTheProgram()
{
    KIVMainGUI *gui = mWindow->logic;
    ProjectFilesIndex *index = gui->getFileIndex();
    QVERIFY(index);
    KIVScreenshots::HelloCProgram program(4);
    const QString hello = program.fileList().first();
    // The file must be on disk first, so that the index is tested with a real local file.
    QVERIFY(QFile::exists(hello));
    {
        KIVScreenshots::EnsureFiles files(gui, &program);
        QVERIFY(index->getAdditionalLocalFiles().contains(hello));
    }
    // Looked up again by the same path, which was copied before the guard and is still valid here.
    QVERIFY(!index->getAdditionalLocalFiles().contains(hello));
}

void tst_Guards::relativeFileRefused()
{
    // A program whose file is no absolute path, as with no install path.
    class Relative : public KIVScreenshots::Program
    {
    public:
        QStringList fileList() override { return {QStringLiteral("examples/hello.c")}; }
    };
    Relative program;
    KIVMainGUI *gui = mWindow->logic;
    // The exception comes out of the constructor, so the destructor never runs and cannot undo
    // anything. That is why the index is checked afterwards: the path must not have been added
    // before the throw.
    QVERIFY_EXCEPTION_THROWN(KIVScreenshots::EnsureFiles(gui, &program),
                             Screenshots::SceneFailure);
    QVERIFY(!gui->getFileIndex()->getAdditionalLocalFiles().contains(QStringLiteral("examples/hello.c")));
}

SCENE_TEST_MAIN(tst_Guards)
#include "tst_guards.moc"
