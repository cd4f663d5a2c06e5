/*
 * Calls the controller's breakpoint commands directly and reads the outcome from the breakpoint
 * model, the views and their docks. Breakpoints are addressed by id, and the model resolves an id
 * to its object. Tests that need a process group declare a GroupSession before the controller, so
 * that the group outlives it; the others show what happens with no group. The main window is
 * shared through a static accessor and destroyed after each test.
 */
#include "debugger/mainwindow/kivmaingui.h"
#include "groupsession.h"

#include "common/mainwindow/mainwindow.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/addbreakpointdialog.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/responses/watchaddedresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/protocol/exception.h"

#include <QAction>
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
    void viewsSitInDisabledDocks();
    void watchpointsNeedAScope();
    void watchpointOfTheGroupIsFoundAgain();
    void editFromAMenuActionReadsItsId();
    void refusedWatchpointIsReported();
    void sessionEndDropsTheBreakpoints();
};


void TestKIVMainGUIBreakpoints::cleanup()
{
    MainWindow::destroyWindow();
}

void TestKIVMainGUIBreakpoints::controllerIsTheInstance()
{
    {
        // The inner scope destroys the controller at its closing brace, so the checks after it see
        // the state left by the destructor: both static pointers must be null again, or the next
        // controller would meet a stale instance.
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
    // A location alone is not enough: a breakpoint belongs to a group or a process, so without one
    // both commands return without adding anything.
    logic.breakAtLine(12, QStringLiteral("/src/solver.c"));
    logic.tracepointAtLine(12, QStringLiteral("/src/solver.c"), {QStringLiteral("x")});
    QVERIFY(model->getBreakpoints().isEmpty());
}

void TestKIVMainGUIBreakpoints::toggleAndDeleteById()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(model);
    // Allocated on the heap with no parent because the model takes it over; deleting it by id
    // below also frees it.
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

    // QPointer turns null when its object is destroyed. Checked straight after the call, with no
    // event loop in between, it proves that the deletion is immediate and not deferred.
    QPointer<Breakpoint> alive(breakpoint);
    logic.deleteBreakpoint(id);
    QVERIFY(model->getBreakpoints().isEmpty());
    QVERIFY(!alive);
}

void TestKIVMainGUIBreakpoints::viewsSitInDisabledDocks()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // Each breakpoint type has its own view and its own dock. The object names are compared
    // exactly, so renaming a dock means changing this table too.
    const struct {
        SimpleBreakpoint::Type type;
        const char *objectName;
        const char *title;
    } expected[] = {{SimpleBreakpoint::BREAKPOINT, "mBreakpointDock", "Breakpoints"},
                    {SimpleBreakpoint::WATCHPOINT, "mWatchpointDock", "Watchpoints"},
                    {SimpleBreakpoint::TRACEPOINT, "mTracepointDock", "Tracepoints"}};
    for (const auto &dock : expected) {
        KIVBreakpointView *view = logic.breakpointView(dock.type);
        QVERIFY(view);
        QCOMPARE(view->type(), dock.type);
        auto *parent = qobject_cast<FeatureDockWidget *>(view->parentWidget());
        QVERIFY(parent);
        QCOMPARE(parent->objectName(), QString::fromLatin1(dock.objectName));
        QCOMPARE(parent->windowTitle(), QString::fromLatin1(dock.title));
        // No session has started, so the docks exist but cannot be used yet.
        QVERIFY(!parent->isEnabled());
        // Tabbed with the program's output.
        QVERIFY(MainWindow::getWindow()->tabifiedDockWidgets(logic.ioDock()).contains(parent));
    }
}

void TestKIVMainGUIBreakpoints::watchpointsNeedAScope()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    // Process focus with no current process: nothing to scope it to.
    VProcessGroup::setCurrent(nullptr);
    Morphable::setFocusMode(FocusProcess);
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::WRITE_ONLY);
    QVERIFY(logic.getBreakpointModel()->getBreakpoints().isEmpty());
}

void TestKIVMainGUIBreakpoints::watchpointOfTheGroupIsFoundAgain()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    BreakpointModel *model = logic.getBreakpointModel();
    // The focus is on the group here, so the watchpoint is scoped to the session's whole group.
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::WRITE_ONLY);
    QCOMPARE(model->getBreakpoints().size(), 1);
    Breakpoint *watchpoint = model->getBreakpoints().first();
    QCOMPARE(watchpoint->getType(), SimpleBreakpoint::WATCHPOINT);
    QCOMPARE(watchpoint->getCondition(), QStringLiteral("counter"));
    QCOMPARE(watchpoint->getWatchpointType(), SimpleBreakpoint::WRITE_ONLY);
    QCOMPARE(watchpoint->getGroup(), session.all.get());

    // The same again re-enables that one instead of adding a second.
    watchpoint->setEnabled(false);
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::WRITE_ONLY);
    // Compares pointers, so a replacement with equal contents would fail.
    QCOMPARE(model->getBreakpoints(), QList<Breakpoint *> {watchpoint});
    QVERIFY(watchpoint->isEnabled());

    // In process focus it belongs to the current process.
    Morphable::setFocusMode(FocusProcess);
    // Expression and access type are unchanged, but the scope is now a process, not the group.
    // Scope is part of what makes two watchpoints the same, so this one is added as a second.
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::WRITE_ONLY);
    QCOMPARE(model->getBreakpoints().size(), 2);
    // The session's current process is the one of rank 2.
    QCOMPARE(model->getBreakpoints().last()->getProcess(), VProcess::getVProcessByRank(2));
}

void TestKIVMainGUIBreakpoints::editFromAMenuActionReadsItsId()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    // An id the model does not hold opens no dialog; a sender that is no
    // action is ignored.
    QAction action;
    action.setData(12345);
    // triggered carries a bool, so the bool overload must be picked by name. That overload does
    // not use the value as an id: it finds the id in the data of the action that sent the signal.
    connect(&action, &QAction::triggered, &logic, qOverload<bool>(&KIVMainGUI::editBreakpoint));
    action.trigger();
    // Called directly, there is no sending action to read an id from.
    logic.editBreakpoint(true);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(MainWindow::getWindow()->findChildren<AddBreakpointDialog *>().isEmpty());

    // A breakpoint the model holds opens its dialog, non-modal.
    logic.breakAtLine(7, QStringLiteral("/src/solver.c"));
    // value(0) gives a null pointer on an empty list, where first() would not be allowed, so a
    // missing breakpoint ends in a failed check.
    Breakpoint *breakpoint = logic.getBreakpointModel()->getBreakpoints().value(0);
    QVERIFY(breakpoint);
    action.setData(breakpoint->getId());
    action.trigger();
    const QList<AddBreakpointDialog *> dialogs =
            MainWindow::getWindow()->findChildren<AddBreakpointDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(!dialogs.first()->isModal());
    // The dialog frees itself once closed, so nothing else has to delete it, and a pointer to it
    // must not be kept past that.
    QVERIFY(dialogs.first()->testAttribute(Qt::WA_DeleteOnClose));
    dialogs.first()->close();
}

void TestKIVMainGUIBreakpoints::refusedWatchpointIsReported()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::WRITE_ONLY);
    Breakpoint *watchpoint = logic.getBreakpointModel()->getBreakpoints().value(0);
    QVERIFY(watchpoint);

    QStringList reported;
    // The text is copied inside the handler, so the test does not depend on how long the exception
    // object lives.
    connect(&logic, &MainGUI::reportException, this, [&reported](Exception *error) {
        reported << QString::number(error->getTraceAsNum()) + QLatin1Char(' ')
                        + error->getMessages().join(QLatin1Char('|'));
    });
    WatchAddedResponse answer;
    // The answer is matched to its watchpoint by id. The report must name that watchpoint's
    // expression and also carry the debugger's own message.
    answer.setContent(watchpoint->getId(), false, false, QStringLiteral("No symbol \"counter\""));
    logic.watchFailed(&answer);
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith(QStringLiteral("5032 Could not set a watchpoint on "
                                                        "expression counter")),
             qPrintable(reported.first()));
    QVERIFY(reported.first().contains(QStringLiteral("No symbol \"counter\"")));
}

void TestKIVMainGUIBreakpoints::sessionEndDropsTheBreakpoints()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.breakAtLine(7, QStringLiteral("/src/solver.c"));
    logic.addWatchpoint(QStringLiteral("counter"), SimpleBreakpoint::READ_WRITE);
    QCOMPARE(logic.getBreakpointModel()->getBreakpoints().size(), 2);
    // Drops what was sent while the two breakpoints were set up, so the check below sees just the
    // commands caused by ending the session.
    session.fixture->backend.clearSent();
    logic.killSession(false);
    QVERIFY(logic.getBreakpointModel()->getBreakpoints().isEmpty());
    // Gone with the session: nothing is sent to take them off.
    QVERIFY(session.fixture->backend.sentNamed(QStringLiteral("delete breakpoint")).isEmpty());
    // The dock goes back to the disabled state it has without a session.
    QVERIFY(!logic.breakpointView(SimpleBreakpoint::BREAKPOINT)->parentWidget()->isEnabled());
}

QTEST_MAIN(TestKIVMainGUIBreakpoints)
#include "tst_kivmainguibreakpoints.moc"
