#include "debugger/mainwindow/kivmaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/vprocessgroup.h"

#include <QtTest>

// The controller's breakpoint commands without a session: what they refuse
// and what they do to the model's breakpoints by id.
class TestKIVMainGUIBreakpoints : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void controllerIsTheInstance();
    void breakAtLineWithoutEditorOrGroupMakesNothing();
    void toggleAndDeleteById();
};

void TestKIVMainGUIBreakpoints::cleanup()
{
    MainWindow::destroyWindow();
}

void TestKIVMainGUIBreakpoints::controllerIsTheInstance()
{
    {
        KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
        QCOMPARE(KIVMainGUI::sInstance, &logic);
        // The controller makes the one breakpoint model.
        QVERIFY(logic.getBreakpointModel());
        QCOMPARE(BreakpointModel::getInstance(), logic.getBreakpointModel());
    }
    QCOMPARE(KIVMainGUI::sInstance, nullptr);
    QCOMPARE(BreakpointModel::getInstance(), nullptr);
}

void TestKIVMainGUIBreakpoints::breakAtLineWithoutEditorOrGroupMakesNothing()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(model);
    // No file and no active editor to take one from.
    logic.breakAtLine(12, QString());
    // A file, but no current process group.
    QVERIFY(!VProcessGroup::getCurrent());
    logic.breakAtLine(12, QStringLiteral("/src/solver.c"));
    logic.tracepointAtLine(12, QStringLiteral("/src/solver.c"), {QStringLiteral("x")});
    QVERIFY(model->getBreakpoints().isEmpty());
}

void TestKIVMainGUIBreakpoints::toggleAndDeleteById()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(model);
    auto *breakpoint = new Breakpoint(QStringLiteral("/src/a.c"), 3, QString(), QString(),
                                      SimpleBreakpoint::BREAKPOINT);
    model->addBreakpoint(breakpoint, false);
    const int id = breakpoint->getId();

    logic.toggleBreakpoint(id);
    QVERIFY(!breakpoint->isEnabled());
    logic.toggleBreakpoint(id);
    QVERIFY(breakpoint->isEnabled());
    // Unknown ids change nothing.
    logic.toggleBreakpoint(id + 1000);
    logic.deleteBreakpoint(id + 1000);
    QCOMPARE(model->getBreakpoints().size(), 1);

    QPointer<Breakpoint> alive(breakpoint);
    logic.deleteBreakpoint(id);
    QVERIFY(model->getBreakpoints().isEmpty());
    QVERIFY(!alive);
}

QTEST_MAIN(TestKIVMainGUIBreakpoints)
#include "tst_kivmainguibreakpoints.moc"
