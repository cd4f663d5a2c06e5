/*
 * Drives a KIVMainGUI through its public calls, through slots invoked by name and through signals
 * emitted on its panes and editors, then checks the resulting docks, viewers, dialogs and models.
 * Tests that need processes hold a GroupSession, declared before the controller so that it
 * outlives it, and script answers on its backend. The main window is shared state reached through
 * MainWindow::getWindow(): the controller's widgets are looked up among its children, and
 * cleanup() destroys it after each test so that counts start from nothing.
 */
#include "debugger/mainwindow/kivmaingui.h"
#include "groupsession.h"

#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/kivprocessdetails.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/relabelranksdialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vsystem2.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/fortranmodulespane.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/tests/cpcvalues.h"
#include "debugger/variables/variablemodel.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A controller whose session counts as running.
class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Writes the protected flag directly, so that a test can switch the controller between "no
    // session" and "session running" without launching anything.
    void setStarted(bool started) { mSessionStarted = started; }
    void setPendingSessionText(const QString &text) { mInitialSessionText = text; }
    QString pendingSessionText() const { return mInitialSessionText; }
};


// Counts the calls of the default value-watcher slot.
class Watcher : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public slots:
    // Must stay a slot with this name and no arguments: connectValueWatcher() is given only the
    // object, so the name is what links the two.
    void updateValueWatcher() { ++calls; }
};

// Counts top-level rows only; the children of an expanded value would not be included.
int rowCount(KIVEvaluateView *view)
{
    return view->model()->rowCount(QModelIndex());
}

} // namespace

// What the panes and editors ask of the controller: arrays, comparisons,
// evaluations, watchers, and the editor's wiring.
class TestKIVMainGUIRequests : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void arrayViewerTakesADereferenceWhole_data();
    void arrayViewerTakesADereferenceWhole();
    void emptyArrayViewerNeedsNoProcess();
    void comparisonTogglesSwitchModes();
    void processComparisonNeedsGroupMode();
    void relabelChoiceComparesThenAssigns();
    void relabelLeaveDropsThePendingSession();
    void evaluateTakesExpressions();
    void valueWatchersFollowEveryChange();
    void fortranModulesShowTheirDock();
    void editorsAreWiredToTheController();
    void rawCommandStopsWithTheProcesses();
};

// QtTest runs this after each test function and each data row, when the test's locals are already
// gone, so the controller is destroyed before the window. Viewers, dialogs and message boxes left
// in the window would otherwise be found by the next test's findChild() and spoil its counts.
void TestKIVMainGUIRequests::cleanup()
{
    MainWindow::destroyWindow();
}

// A dereference gets brackets because a subscript binds tighter than * in C: with [1] appended, *p
// would read as *(p[1]), while (*p)[1] indexes what p points to. p[1] needs none, and an empty
// expression must stay empty instead of becoming "()".
void TestKIVMainGUIRequests::arrayViewerTakesADereferenceWhole_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dereference") << "*p" << "(*p)";
    QTest::newRow("subscript") << "p[1]" << "p[1]";
    QTest::newRow("empty") << "" << "";
}

void TestKIVMainGUIRequests::arrayViewerTakesADereferenceWhole()
{
    QFETCH(QString, expression);
    QFETCH(QString, shown);
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MDArrayActor *first = logic.openMDArrayViewer(expression);
    QVERIFY(first);
    QCOMPARE(first->viewer()->expressionText(), shown);
    QVERIFY(first->isVisible());
    // Each request opens a viewer of its own.
    MDArrayActor *second = logic.openMDArrayViewer(expression);
    QVERIFY(second && second != first);
}

// There is deliberately no GroupSession here, so the controller has no current process. The empty
// expression succeeds all the same, as there is nothing to evaluate.
void TestKIVMainGUIRequests::emptyArrayViewerNeedsNoProcess()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QVERIFY(logic.openMDArrayViewer(QString()));

    // An expression needs a current process to pause; without one the
    // user is told and nothing opens.
    QVERIFY(!logic.openMDArrayViewer(QStringLiteral("p")));
    // The box is still open after the call has returned, so it is found as a child of the window.
    // Exactly one box also shows that the empty request before it raised none.
    const QList<QMessageBox *> boxes = MainWindow::getWindow()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->text().contains(QLatin1String("without a current process")));
    // The one actor belongs to the empty request; the refused one must not leave a hidden viewer
    // behind.
    QCOMPARE(MainWindow::getWindow()->findChildren<MDArrayActor *>().size(), 1);
}

void TestKIVMainGUIRequests::comparisonTogglesSwitchModes()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    CPCActor *actor = logic.getCPCActor();
    QVERIFY(actor && !actor->isVisible());

    // Calling by name works for a slot whatever its access, and invokeMethod() returns false when
    // no such slot exists, so the QVERIFY also guards against a renamed slot.
    QVERIFY(QMetaObject::invokeMethod(&logic, "toggleCTC"));
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->getMode(), 1);
    // Across processes over a thread comparison switches, it does not hide.
    QVERIFY(QMetaObject::invokeMethod(&logic, "toggleCPC"));
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->getMode(), 0);
    // Hiding takes the toggle of the mode that is already shown: mode 1 went to mode 0 on the
    // first toggleCPC, and only this second one closes the window.
    QVERIFY(QMetaObject::invokeMethod(&logic, "toggleCPC"));
    QVERIFY(!actor->isVisible());

    QVERIFY(!logic.getProcessDetails()->isVisible());
    QVERIFY(QMetaObject::invokeMethod(&logic, "toggleProcessDetails"));
    QVERIFY(logic.getProcessDetails()->isVisible());
    QVERIFY(QMetaObject::invokeMethod(&logic, "toggleProcessDetails"));
    QVERIFY(!logic.getProcessDetails()->isVisible());
}

void TestKIVMainGUIRequests::processComparisonNeedsGroupMode()
{
    GroupSession session;
    Morphable::setGroupMode(false);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    CPCActor *actor = logic.getCPCActor();

    // The actor is returned even though the request is ignored outside group mode, so a caller
    // cannot take a non-null result as a sign that the comparison was shown.
    QCOMPARE(logic.sendExpressionToCPC(QStringLiteral("x")), actor);
    QVERIFY(!actor->isVisible());
    QCOMPARE(logic.sendExpressionToCTC(QStringLiteral("x")), actor);
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->getMode(), 1);
    QCOMPARE(actor->getExpression(), QStringLiteral("x"));

    // Back in group mode the same call takes the open window from mode 1 to mode 0 and replaces
    // "x" with "rank".
    Morphable::setGroupMode(true);
    logic.sendExpressionToCPC(QStringLiteral("rank"));
    QCOMPARE(actor->getMode(), 0);
    QCOMPARE(actor->getExpression(), QStringLiteral("rank"));
}

void TestKIVMainGUIRequests::relabelChoiceComparesThenAssigns()
{
    GroupSession session;
    // The parallel stack view asks as the window comes up.
    session.fixture->backend.setParallelStacks({QStringLiteral("main@a.c:3")});
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    CPCActor *actor = logic.getCPCActor();

    logic.showRelabelRanksDialog();
    auto *dialog = MainWindow::getWindow()->findChild<RelabelRanksDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->expression().isEmpty());
    // Relabel with the same (empty) expression.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_autoPushButton_clicked"));
    // The dialog outlives the click and is deleted later from the event loop. The QPointer turns
    // null at that moment, and QTRY_VERIFY keeps processing events until it does.
    QPointer<RelabelRanksDialog> gone(dialog);
    QTRY_VERIFY(!gone);
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->getMode(), 0);

    // The user compares; the result relabels the ranks, once, when the
    // comparison's answers have settled.
    IdleWatcher idle;
    OfflineSupport::setIdleWatcher(&idle);
    // The watcher is a local whose address is held globally. The guard is declared after it and so
    // runs before it is destroyed, also when a failing check returns early.
    const auto unset = qScopeGuard([] { OfflineSupport::setIdleWatcher(nullptr); });
    connect(VSystem2::getVSystem2(), &VSystem2::updateIdleStatus, &idle,
            &IdleWatcher::updateLater);
    // The four answers are distinct and a permutation of 0 to 3, in reverse order, so they can
    // serve as new rank numbers.
    session.fixture->backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                                       valuesPerRank({"3", "2", "1", "0"}));
    QSignalSpy done(actor, &CPCActor::comparisonDone);
    QString refusal;
    // Has to be armed before the comparison starts, because a modal box would otherwise block the
    // test. A refusal is accepted and its text kept, so that the check below fails with the reason
    // instead of timing out.
    answerNextModal<QMessageBox>(this, [&refusal](QMessageBox *box) {
        refusal = box->text();
        box->accept();
    });
    actor->setExpressionText(QStringLiteral("id"));
    actor->startComparison();
    QTRY_COMPARE(done.count(), 1);
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QTRY_COMPARE(session.fixture->backend.sentNamed(QStringLiteral("remap node ids")).size(), 1);
    // A second comparison with the same answers must not relabel again, since the dialog's request
    // was used up by the first.
    actor->startComparison();
    QTRY_COMPARE(done.count(), 2);
    // That nothing happens cannot be polled for, so the test gives a second command 50 ms to
    // appear before it checks that the count is still 1.
    QTest::qWait(50);
    QCOMPARE(session.fixture->backend.sentNamed(QStringLiteral("remap node ids")).size(), 1);
    // The new ranks close the window.
    emit logic.ranksChanged(QStringLiteral("relabelled"));
    QVERIFY(!actor->isVisible());
}

void TestKIVMainGUIRequests::relabelLeaveDropsThePendingSession()
{
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.setPendingSessionText(QStringLiteral("<session/>"));
    logic.showRelabelRanksDialog();
    auto *dialog = MainWindow::getWindow()->findChild<RelabelRanksDialog *>();
    QVERIFY(dialog);
    // Leaving the ranks as they are drops the stored session text and does not open the comparison
    // window, unlike the relabel button.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_ignorePushButton_clicked"));
    QTRY_VERIFY(logic.pendingSessionText().isEmpty());
    QVERIFY(!logic.getCPCActor()->isVisible());

    // A session that ends takes an open dialog along.
    logic.showRelabelRanksDialog();
    QPointer<RelabelRanksDialog> open(MainWindow::getWindow()->findChild<RelabelRanksDialog *>());
    QVERIFY(open);
    // Emitted by hand, as no real session ends here; the QPointer shows that the dialog is
    // destroyed and not merely hidden.
    emit logic.sessionTerminating();
    QTRY_VERIFY(!open);
}

void TestKIVMainGUIRequests::evaluateTakesExpressions()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    KIVEvaluateView *evaluate = logic.getEvaluateView();
    QCOMPARE(rowCount(evaluate), 0);
    logic.addToEvaluate(QStringLiteral("a + b"));
    QCOMPARE(rowCount(evaluate), 1);

    // The locals pane's "Add to Evaluations" reaches the same pane.
    auto *localsUi = qobject_cast<KIVCurrentLineLocalsUi *>(logic.getLocalsView()->controller()->ui());
    QVERIFY(localsUi);
    emit localsUi->addToEvaluate(QStringLiteral("count"));
    QCOMPARE(rowCount(evaluate), 2);

    // A value changed from a pane is announced to every pane.
    QSignalSpy changed(&logic, &MainGUI::variableChanged);
    emit evaluate->controller()->peer()->variableChanged();
    emit logic.getLocalsView()->controller()->peer()->variableChanged();
    // One announcement for each pane's signal. A higher count would mean that a change echoes from
    // one pane to the other.
    QCOMPARE(changed.count(), 2);
}

void TestKIVMainGUIRequests::valueWatchersFollowEveryChange()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    Watcher watcher;
    // Connected before init(), so the link depends only on the four change signals and not on the
    // panes. Each signal calls the slot once, giving 4, and after the disconnect the count stays
    // at 4.
    logic.connectValueWatcher(&watcher);
    emit logic.processChanged();
    emit logic.threadChanged();
    emit logic.gpuThreadChanged();
    emit logic.stackChanged();
    QCOMPARE(watcher.calls, 4);
    logic.disconnectValueWatcher(&watcher);
    emit logic.processChanged();
    emit logic.stackChanged();
    QCOMPARE(watcher.calls, 4);

    // Every change makes the editors refresh.
    logic.init();
    QSignalSpy refresh(&logic, &MainGUI::refreshDocs);
    emit logic.gpuThreadChanged();
    QCOMPARE(refresh.count(), 1);
}

void TestKIVMainGUIRequests::fortranModulesShowTheirDock()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    auto *dock = MainWindow::getWindow()->findChild<QDockWidget *>(
            QStringLiteral("ModulesDockWidget"));
    // isHidden() tells the dock's own state. isVisible() would also be false when the main window
    // is not shown, and would prove nothing here.
    QVERIFY(dock && dock->isHidden());
    unsigned int generation = 0;
    // Each list below carries the current generation, so only the session flag and the list's
    // content decide whether the dock appears.
    QVERIFY(logic.getFortranModulesCurrentGeneration(generation));

    // No session: nothing reaches the pane.
    logic.receiveFortranModules({QStringLiteral("physics")}, generation);
    QVERIFY(dock->isHidden());

    logic.setStarted(true);
    // Even with a session running, an empty list does not open the dock.
    logic.receiveFortranModules({}, generation);
    QVERIFY(dock->isHidden());
    logic.receiveFortranModules({QStringLiteral("physics")}, generation);
    QVERIFY(!dock->isHidden());
    // Closed by the user, shown again by the next list.
    MainWindow::getWindow()->setDockWidgetVisible(dock, false);
    logic.receiveFortranModules({QStringLiteral("physics")}, generation);
    QVERIFY(!dock->isHidden());
}

void TestKIVMainGUIRequests::editorsAreWiredToTheController()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("solver.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main()\n{\n    return 0;\n}\n");
    // Closing flushes the text to disk before the editor opens the file.
    file.close();

    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // An empty first argument opens no editor although the second names an existing file; the same
    // call with the path in both places does.
    logic.newFile(QString(), path, true);
    QVERIFY(!logic.getEditorManager()->getEditorInActiveView(path));
    logic.newFile(path, path, true);
    auto *editor =
            qobject_cast<KIVCodeEditor *>(logic.getEditorManager()->getEditorInActiveView(path));
    QVERIFY(editor);

    emit editor->addToEvaluate(QStringLiteral("n"));
    QCOMPARE(rowCount(logic.getEvaluateView()), 1);

    emit editor->sendToCTC(QStringLiteral("i"));
    QVERIFY(logic.getCPCActor()->isVisible());
    QCOMPARE(logic.getCPCActor()->getMode(), 1);
    // The comparison window is already open in mode 1, so this also checks the switch between
    // modes from the editor. It depends on group mode, as processComparisonNeedsGroupMode shows.
    emit editor->sendToCPC(QStringLiteral("rank"));
    QCOMPARE(logic.getCPCActor()->getMode(), 0);
    QCOMPARE(logic.getCPCActor()->getExpression(), QStringLiteral("rank"));

    emit editor->viewInMDA(QStringLiteral("*q"));
    const QList<MDArrayActor *> arrays = MainWindow::getWindow()->findChildren<MDArrayActor *>();
    QCOMPARE(arrays.size(), 1);
    // The editor's request gets the same brackets as a direct openMDArrayViewer() call.
    QCOMPARE(arrays.first()->viewer()->expressionText(), QStringLiteral("(*q)"));

    emit editor->addToWatches(QStringLiteral("total"));
    // Watchpoints live in the same model as breakpoints, told apart by their type, with the
    // watched expression stored as the condition.
    const QList<Breakpoint *> watchpoints = logic.getBreakpointModel()->getBreakpoints();
    QCOMPARE(watchpoints.size(), 1);
    QCOMPARE(watchpoints.first()->getType(), SimpleBreakpoint::WATCHPOINT);
    QCOMPARE(watchpoints.first()->getCondition(), QStringLiteral("total"));
}

void TestKIVMainGUIRequests::rawCommandStopsWithTheProcesses()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    KIVRawCommand *raw = logic.getRawCommand();
    QVERIFY(raw && raw->isHidden());
    // Asked by name, as scripts do: no stop box is open.
    QString reason = QStringLiteral("unset");
    QVERIFY(QMetaObject::invokeMethod(&logic, "currentStopReason", Q_RETURN_ARG(QString, reason)));
    QVERIFY(reason.isEmpty());
    // Enabled by hand first, so that the disabled state at the end can only come from the signal.
    raw->setEnabled(true);
    emit logic.allProcessesFinished();
    QVERIFY(!raw->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestKIVMainGUIRequests)
#include "tst_kivmainguirequests.moc"
