/*
 * Opens the controller's separate windows over a scripted session and checks when one is created,
 * when an existing one is used again and when it goes. Windows that need stopped processes first
 * ask to pause the running ones, and the tests answer that question from a handler registered
 * beforehand, since the question blocks its caller. Requests are counted on the back end, which
 * shows whether a window asked the debugger or used what it had. The session's end is played by
 * sessionTerminating, sessionEnding() or both. Each test builds its own controller on the shared
 * main window, and cleanup() then destroys that window.
 */
#include "debugger/mainwindow/kivmaingui.h"
#include "groupsession.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/memory/memorystatistics.h"
#include "debugger/memory/memoryusagedialog.h"
#include "debugger/session/commandnames.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/variables/assembly/assemblyviewer.h"
#include "debugger/variables/disassemblywindow.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A controller whose session counts as running, with its protected slots
// in reach.
class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Sets the flag by hand, so that code which wants a running session goes ahead without a real
    // start.
    void setStarted(bool started) { mSessionStarted = started; }
    using KIVMainGUI::closeMessageQueueDialog;
    using KIVMainGUI::openLogbookWindow;
    using KIVMainGUI::toggleMessageQueueDialog;
    using KIVMainGUI::sessionEnding;
};

// Searches the whole main window by object name and gives null if there is no such dock. Callers
// use the result directly, so the controller's init() must have run.
QDockWidget *dockNamed(const QString &name)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}


} // namespace

// The debugger's separate windows: how each is made, kept, shown and let go.
class TestKIVMainGUITools : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void messageQueueDialogToggles();
    void refusedPauseLeavesTheMessageQueuesHidden();
    void memoryWindowsNeedThePause_data();
    void memoryWindowsNeedThePause();
    void memoryUsageShowsEveryRank();
    void logbookWindowIsReused();
    void disassemblyWindowsGoWithTheSession();
    void assemblyPageFollowsAssemblyMode();
    void closingAnUnshownPageLeavesAssemblyMode();
    void assemblyPageServesTwoSessions();
    void signalDispositionsAreStoredWhenAccepted_data();
    void signalDispositionsAreStoredWhenAccepted();
};

void TestKIVMainGUITools::cleanup()
{
    // The controller and session are locals of the test and already gone by now. The next
    // getWindow() makes a new window, so child counts start from nothing.
    MainWindow::destroyWindow();
}

void TestKIVMainGUITools::messageQueueDialogToggles()
{
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // Closing before there is a dialog must do nothing, and above all must not create one.
    logic.closeMessageQueueDialog();
    QVERIFY(!MainWindow::getWindow()->findChild<MessageQueueDialog *>());

    // Every process stopped: nothing to ask, the dialog shows.
    MessageQueueDialog *dialog = logic.openMessageQueueDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), MainWindow::getWindow());
    QVERIFY(!dialog->isMessageQueueLibraryFailed());
    QCOMPARE(logic.getMessageQueueSystem()->views(), QList<MessageQueueDialog *>{dialog});
    QCOMPARE(dialog->groupName(), QStringLiteral("All"));
    // Asking again gives the same dialog; unlike the memory windows, there is one for the whole
    // controller.
    QCOMPARE(logic.openMessageQueueDialog(), dialog);

    // Hiding a visible dialog asks nothing, even with running processes.
    VProcess::setRunning(ranks("0-3"), true);
    // Watches only while this test runs.
    QObject watch;
    // A question here would block the test, so the handler closes it before reporting the failure.
    // It is bound to the local object and ends with it, and so cannot catch a dialog of a later
    // test.
    answerNextModal<QWidget>(&watch, [](QWidget *widget) {
        widget->close();
        QFAIL("no question expected");
    });
    // The dialog is visible, so toggling hides it, and hiding needs no stopped processes.
    logic.toggleMessageQueueDialog();
    QVERIFY(!dialog->isVisible());
    QVERIFY(session.fixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
    // Closing a dialog that is already hidden leaves it hidden. It is kept and not deleted, as the
    // count of one shows.
    logic.closeMessageQueueDialog();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(MainWindow::getWindow()->findChildren<MessageQueueDialog *>().size(), 1);
}

void TestKIVMainGUITools::refusedPauseLeavesTheMessageQueuesHidden()
{
    GroupSession session;
    // Running processes are what makes opening the dialog ask for a pause.
    VProcess::setRunning(ranks("0-3"), true);
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // Must be registered before the dialog is opened, because the message box runs its own event
    // loop inside that call.
    clickNextMessageBox(this, QMessageBox::Cancel);
    MessageQueueDialog *dialog = logic.openMessageQueueDialog();
    // The dialog is made and returned even when the pause is refused; it just stays hidden. A
    // caller must not take a non-null result to mean that it is showing.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(session.fixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

void TestKIVMainGUITools::memoryWindowsNeedThePause_data()
{
    QTest::addColumn<bool>("statistics");
    QTest::newRow("current memory usage") << false;
    QTest::newRow("overall memory stats") << true;
}

// Both memory windows follow the same rules, so one body runs for either, with the command, the
// opening call and the count chosen by the flag.
void TestKIVMainGUITools::memoryWindowsNeedThePause()
{
    QFETCH(bool, statistics);
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    const QString command = statistics ? CMD_GET_MEM_STATS : CMD_GET_MEM_USAGE;
    // The return type is spelled out because the two branches return different dialog classes,
    // which a lambda cannot bring together by itself.
    const auto open = [&logic, statistics]() -> QDialog * {
        if (statistics)
            return logic.openMemoryStatistics();
        return logic.openMemoryUsageDialog();
    };
    const auto openCount = [&logic, statistics] {
        return statistics ? logic.memoryStatisticsWindows().size()
                          : logic.memoryUsageDialogs().size();
    };

    // Running processes and a refused pause: no window.
    VProcess::setRunning(ranks("1-2"), true);
    clickNextMessageBox(this, QMessageBox::Cancel);
    // Refusing the pause gives null here, where the message queue dialog would return a hidden
    // window.
    QVERIFY(!open());
    QCOMPARE(openCount(), 0);
    QVERIFY(!MainWindow::getWindow()->findChild<MemoryUsageDialog *>());
    QVERIFY(!MainWindow::getWindow()->findChild<MemoryStatistics *>());
    QVERIFY(session.fixture->backend.sentNamed(command).isEmpty());

    // Stopped: each call opens a window of its own, which asks the
    // unfinished members of the group.
    VProcess::setRunning(ranks("1-2"), false);
    // Rank 3 ends with this stop, so of ranks 0 to 3 just 0 to 2 are left to be asked.
    session.fixture->backend.injectNow(ScriptedBackend::stopText(-1, ranks("3"), 1));
    QCOMPARE(VProcess::getFinishedSet().toString(false), QStringLiteral("3"));
    // Guarded pointers, which turn null when the window is deleted. That is how the end of the
    // session is checked below.
    QPointer<QDialog> first = open();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->parent(), MainWindow::getWindow());
    QPointer<QDialog> second = open();
    QVERIFY(second && second != first);
    QCOMPARE(openCount(), 2);
    const QList<ScriptedBackend::Sent> asked = session.fixture->backend.sentNamed(command);
    // One request for each window opened, so the second does not share the first one's answer.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().nodes.toString(false), QStringLiteral("0-2"));

    // The session's end takes them all.
    logic.sessionEnding();
    // The windows are gone as soon as the call returns, with no turn of the event loop in between.
    QVERIFY(!first);
    QVERIFY(!second);
    QCOMPARE(openCount(), 0);
    // A window the user had deleted first is no trouble.
    QPointer<QDialog> third = open();
    // The controller must notice that the window is gone: the session's end may not delete it a
    // second time or keep counting it.
    delete third.data();
    logic.sessionEnding();
    QCOMPARE(openCount(), 0);
}

void TestKIVMainGUITools::memoryUsageShowsEveryRank()
{
    GroupSession session;
    QHash<int, MemoryUsageResponse::UsageTable> tables;
    // One allocation for each rank, of 100, 200, 300 and 400, all from the same site. The ranks
    // must still get rows of their own.
    for (int rank = 0; rank < 4; ++rank)
        tables.insert(rank, ScriptedBackend::usageTable(rank, {100 * quint64(rank + 1)}));
    // Set before the dialog is opened, because opening it is what sends the request.
    session.fixture->backend.setMemoryUsage(tables);
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MemoryUsageDialog *dialog = logic.openMemoryUsageDialog();
    QVERIFY(dialog);
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("mAllocationsList"));
    QVERIFY(list);
    // One row per process, each naming the allocating site.
    QAbstractItemModel *model = list->model();
    // The answers are handled by the event loop, so the rows are waited for.
    QTRY_COMPARE(model->rowCount(), 4);
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        // The site may stand in any column, so the whole row is gathered first. If the text is
        // missing, the row's contents are printed with the failure.
        QVERIFY2(texts.contains(QStringLiteral("f0 (f0.c:0)")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }
}

// The logbook window reads no process, so this test runs without a session on the back end.
void TestKIVMainGUITools::logbookWindowIsReused()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.openLogbookWindow();
    QPointer<LogbookCompareWindow> window =
            MainWindow::getWindow()->findChild<LogbookCompareWindow *>();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("logbook files comparison window"));
    // Made titled for the comparison, shown in single mode.
    QCOMPARE(window->windowTitle(), QStringLiteral("Logbook View"));
    QVERIFY(!window->isModal());
    QCOMPARE(window->geometry(), QRect(400, 400, 1000, 400));
    QVERIFY(window->isVisible());
    QVERIFY(window->isSingleWindowMode());
    // Single mode is a matter of hiding: both views exist, and the right one is merely not shown.
    QVERIFY(!window->leftView()->getLogbookWidget()->isHidden());
    QVERIFY(window->rightView()->getLogbookWidget()->isHidden());

    // A comparison in between; the logbook window comes back single.
    window->setCompareWindowMode();
    QCOMPARE(logic.getLogbookCompareWindow(), window.data());
    logic.openLogbookWindow();
    QCOMPARE(MainWindow::getWindow()->findChildren<LogbookCompareWindow *>().size(), 1);
    QVERIFY(window->isSingleWindowMode());

    // Closed by the user: the window goes once its close is over, and the
    // next request makes a new one.
    window->close();
    // Still valid right after close(): the deletion waits for the event loop, so code running
    // during the close can use the window.
    QVERIFY(window);
    QTRY_VERIFY(!window);
    LogbookCompareWindow *next = logic.getLogbookCompareWindow();
    QVERIFY(next);
    QCOMPARE(logic.getLogbookCompareWindow(), next);
    // Called twice on purpose. The second call comes while the deletion is still pending, or has
    // nothing left to delete, and must do no harm.
    logic.deleteLogbookCompareWindow();
    logic.deleteLogbookCompareWindow();
    QTRY_VERIFY(MainWindow::getWindow()->findChildren<LogbookCompareWindow *>().isEmpty());
}

void TestKIVMainGUITools::disassemblyWindowsGoWithTheSession()
{
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // The menu's window asks at once with an empty symbol: the debugger
    // lists the function the process stands in.
    QPointer<DisassemblyWindow> empty = logic.openDisassemblyWindow();
    QVERIFY(empty && empty->isVisible());
    QVERIFY(empty->symbolText().isEmpty());
    QCOMPARE(session.fixture->backend.sentNamed(QStringLiteral("disassemble")).size(), 1);

    QPointer<DisassemblyWindow> first = logic.openDisassemblyWindow(QStringLiteral("main"));
    QPointer<DisassemblyWindow> second =
            logic.openDisassemblyWindow(QStringLiteral("ns::solve(int)"));
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    // The name is put in single quotes, so that a C++ signature with its colons and parentheses
    // reaches the debugger as one symbol.
    QCOMPARE(first->symbolText(), QStringLiteral("'main'"));
    QCOMPARE(second->symbolText(), QStringLiteral("'ns::solve(int)'"));
    QStringList symbols;
    for (const ScriptedBackend::Sent &sent :
         session.fixture->backend.sentNamed(QStringLiteral("disassemble")))
        symbols << sent.parameters.value(QStringLiteral("symbol")).toString();
    // One request for each window in the order of opening; the first carries an empty symbol
    // without quotes.
    QCOMPARE(symbols, (QStringList {"", "'main'", "'ns::solve(int)'"}));

    // The signal alone is enough to close them all. Their deletion is left to the event loop,
    // hence the wait.
    emit logic.sessionTerminating();
    QTRY_VERIFY(!first && !second && !empty);
}

void TestKIVMainGUITools::assemblyPageFollowsAssemblyMode()
{
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.setStarted(true);
    KIVGroupDockWindow *dock = logic.getGroupDockWindow();
    CodeViewContainerProxy *view = logic.getEditorManager()->codeViewer1();
    // The viewer is not part of init(); it is made by initializeAssemblyViewer() or on first
    // opening.
    QVERIFY(!logic.getAssemblyViewer());

    logic.initializeAssemblyViewer();
    QPointer<AssemblyViewer> viewer = logic.getAssemblyViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isHidden());
    // Made but not shown: the page joins the code view when assembly mode is entered.
    QVERIFY(!view->find(QStringLiteral("Disassembly")));
    QCOMPARE(viewer->codeViewContainer(), view);
    QCOMPARE(viewer->parallelStackView(), logic.getParallelStackView());
    // A second call must keep the viewer that exists, or pointers to it held elsewhere would go
    // stale.
    logic.initializeAssemblyViewer();
    QCOMPARE(logic.getAssemblyViewer(), viewer.data());

    // The current process stands in main once its threads are in: a
    // position the page can ask a listing for.
    VProcess::getCurrent()->getThreads(false);
    QTRY_COMPARE(VProcess::getCurrent()->getPosition().function, QStringLiteral("main"));
    // Entering assembly mode from the dock opens the page with the registers.
    dock->setAssemblyMode(true);
    emit dock->openAssemblyViewer();
    QCOMPARE(view->find(QStringLiteral("Disassembly")), viewer.data());
    QCOMPARE(view->currentPage(), viewer.data());
    QVERIFY(!dockNamed(QStringLiteral("Registers"))->isHidden());
    QCOMPARE(session.fixture->backend.sentNamed(QStringLiteral("disassemble /m")).size(), 1);
    // The same position is not asked for again; the same page shows.
    const int pages = view->count();
    QCOMPARE(logic.openAssemblyViewer(), viewer.data());
    QCOMPARE(view->count(), pages);
    // Still one request: the listing for this position is kept and shown again.
    QCOMPARE(session.fixture->backend.sentNamed(QStringLiteral("disassemble /m")).size(), 1);

    // Closing undoes all that opening did: the page leaves the code view, the registers hide and
    // the mode is left. The viewer itself survives with its listing.
    logic.closeAssemblyViewer();
    QVERIFY(!view->find(QStringLiteral("Disassembly")));
    QVERIFY(dockNamed(QStringLiteral("Registers"))->isHidden());
    QVERIFY(!dock->inAssemblyMode());
    QVERIFY(viewer);

    // The session's end drops the listing and closes the page.
    logic.openAssemblyViewer();
    // The listing outlived the closing of the page, so this opening sends no request.
    QVERIFY(viewer->hasCachedListing());
    emit logic.sessionTerminating();
    QVERIFY(!viewer->hasCachedListing());
    QVERIFY(!view->find(QStringLiteral("Disassembly")));
    logic.openAssemblyViewer();
    // Two requests in all: the first opening, and this one after the session's end had dropped the
    // listing. The openings in between used the kept one.
    QCOMPARE(session.fixture->backend.sentNamed(QStringLiteral("disassemble /m")).size(), 2);
}

// The page is made once and kept from one session to the next, while the
// editors' tables of names go with each session.
void TestKIVMainGUITools::assemblyPageServesTwoSessions()
{
    GroupSession session;
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.setStarted(true);
    VProcess::getCurrent()->getThreads(false);
    QTRY_COMPARE(VProcess::getCurrent()->getPosition().function, QStringLiteral("main"));
    // Builds a listing of the given number of instructions plus three fixed lines, so 3 gives 6
    // lines and 40 gives 43. Instruction 2 reads 0x0000000000401002 <+2>, the address being padded
    // to 16 hex digits.
    const auto listing = [](int instructions) {
        QStringList lines {QStringLiteral("Dump of assembler code for function main:"),
                           QStringLiteral("5\t{")};
        for (int i = 0; i < instructions; ++i)
            lines << QStringLiteral("   0x%1 <+%2>:\tnop").arg(0x401000 + i, 16, 16,
                                                                 QLatin1Char('0')).arg(i);
        lines << QStringLiteral("End of assembler dump.");
        return lines;
    };
    const auto shownLines = [&logic] {
        return logic.getAssemblyViewer()->getBaseEditor()->document()->blockCount();
    };
    // The short listing must be in place before the page opens, as opening it sends the request.
    session.fixture->backend.setDisassembly(QStringLiteral("/src/main.c"), listing(3), {});
    AssemblyViewer *viewer = logic.openAssemblyViewer();
    QVERIFY(viewer);
    QTRY_VERIFY(shownLines() >= 5);
    const int firstLines = shownLines();

    // The signal comes first, while the session still exists, and sessionEnding() follows. The
    // viewer must survive both, without its listing.
    emit logic.sessionTerminating();
    logic.sessionEnding();
    QCOMPARE(logic.getAssemblyViewer(), viewer);
    QVERIFY(!viewer->hasCachedListing());

    // The next session's listing is longer: the page's table of names
    // grows with its lines.
    session.fixture->backend.setDisassembly(QStringLiteral("/src/main.c"), listing(40), {});
    // The position has not changed, so the new listing arrives only because the old one was
    // dropped when the first session ended.
    QCOMPARE(logic.openAssemblyViewer(), viewer);
    // The new listing has 37 more lines than the first, so a growth of more than 30 shows that it
    // has replaced it.
    QTRY_VERIFY(shownLines() > firstLines + 30);
    // The margin of names is read as the page paints.
    QVERIFY(!viewer->grab().isNull());
    // Made for its effect alone: looking up a name on a line must work with the table rebuilt for
    // the second session.
    viewer->getBaseEditor()->lineAnnotationIndex(2, 1);
    logic.closeAssemblyViewer();
}

void TestKIVMainGUITools::closingAnUnshownPageLeavesAssemblyMode()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    KIVGroupDockWindow *dock = logic.getGroupDockWindow();
    dock->setAssemblyMode(true);
    // No viewer was ever made here. Closing still has to leave assembly mode, and may not create a
    // viewer just to close it.
    logic.closeAssemblyViewer();
    QVERIFY(!dock->inAssemblyMode());
    QVERIFY(!logic.getAssemblyViewer());
    // Resetting without a viewer is harmless too, and does not bring the mode back.
    logic.resetAssemblyViewer();
    QVERIFY(!dock->inAssemblyMode());
}

void TestKIVMainGUITools::signalDispositionsAreStoredWhenAccepted_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    // Accepting adds the edited SIGSEGV to the entry that was there; cancelling leaves that entry
    // alone.
    QTest::newRow("accepted") << true << "SIGSEGV=ignore SIGUSR1=stop";
    QTest::newRow("cancelled") << false << "SIGUSR1=stop";
}

void TestKIVMainGUITools::signalDispositionsAreStoredWhenAccepted()
{
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    // SIGUSR1 is stored as stop while the signal table below says ignore. The dialog has to show
    // Stop for it, as the stored choice goes before the default.
    config.setSignalDispositions({{QStringLiteral("SIGUSR1"), QStringLiteral("stop")}});
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // After the window's start, which takes the host's list.
    SignalDispositionDialog::setSignals(
            {Signal(QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation fault"),
                    QStringLiteral("stop")),
             Signal(QStringLiteral("SIGUSR1"), QStringLiteral("User signal 1"),
                    QStringLiteral("ignore"))});
    // Filled by the handler through a reference, so it must outlive the dialog.
    QStringList shown;
    answerNextModal<SignalDispositionDialog>(this, [&shown, accept](SignalDispositionDialog *dialog) {
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QAbstractItemModel *model = tree->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            // Noted before the edit that follows, so the list holds what the dialog showed when it
            // opened.
            shown << name + QLatin1Char('=') + model->index(row, 2).data().toString();
            if (name == QLatin1String("SIGSEGV"))
                model->setData(model->index(row, 2), QStringLiteral("ignore"));
        }
        // The edit is made in both runs; the way the dialog is closed is the one difference, so it
        // alone decides what is stored.
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    logic.showSignalDispositionDialog();
    // Sorted so that the comparison does not depend on the order of the rows.
    shown.sort();
    // The Action column reads as the user sees it; the table keeps the words.
    QCOMPARE(shown, (QStringList {"SIGSEGV=Default (stop)", "SIGUSR1=Stop"}));
    QStringList entries;
    const QMap<QString, QString> dispositions = config.getSignalDispositions();
    // The map is ordered by key, so SIGSEGV comes before SIGUSR1, as in the expected text.
    for (auto it = dispositions.cbegin(); it != dispositions.cend(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(entries.join(QLatin1Char(' ')), stored);
    QVERIFY(MainWindow::getWindow()->findChildren<SignalDispositionDialog *>().isEmpty());
    // The signal table belongs to the dialog's class and outlives this test, so it is emptied
    // again for the next one.
    SignalDispositionDialog::setSignals({});
}

QTEST_MAIN(TestKIVMainGUITools)
#include "tst_kivmainguitools.moc"
