/*
 * Drives a SuppressionDialog against a scripted back end and checks which stack frames it lists,
 * which row it preselects and what accepting it adds to the memory debugger. Thread answers reach
 * the dialog in two ways: as the back end's reply to "get threads", or by a direct call of
 * threadsResponseReceived while the back end holds its answers. The fixture is rebuilt around each
 * test, and the MemoryWindowLink singleton points at its window and memory debugger in between.
 */
#include "debugger/memory/suppressiondialog.h"

#include "common/config/kivconfig.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/responses/threadsresponse.h"
#include "testing/stacktext.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

// A frame of the failing thread's stack, below the memory-debugging
// library's own frames, becomes a suppression of the session's memory
// debugger.
class TestSuppressionDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each test function and around each data row, so no
    // suppression carries over from one row to the next.
    void init();
    void cleanup();
    void rowsAndDefault_data();
    void rowsAndDefault();
    void okAddsTheChosenFrame();
    void cachedThreadsSendNoRequest();
    void answerForAnotherRankIsIgnored();
    void noActiveThreadLeavesTheListEmpty();

private:
    QStringList rows(const SuppressionDialog &dialog) const;
    // Answers "get threads" of the rank with one thread of this stack.
    void answerThreads(const QString &stack, int active = 0);

    // Lives as long as the test object, so the two config paths are the same in each test.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<QWidget> mWindow;
    // Made with mWindow as its parent, hence no delete in cleanup; usable only between init and
    // cleanup.
    MemoryDebugger *mMemory = nullptr;
};

void TestSuppressionDialog::init()
{
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // Four processes, ranks 0 to 3; the tests open the dialog for rank 2.
    mFixture = std::make_unique<SessionFixture>(4);
    mWindow = std::make_unique<QWidget>();
    mMemory = new MemoryDebugger(mWindow.get());
    MemoryWindowLink::instance()->setMainWindow(mWindow.get());
    // Reads mMemory when called, not now, and captures this, so cleanup has to take it out again.
    MemoryWindowLink::instance()->memoryDebugger = [this] { return mMemory; };
}

void TestSuppressionDialog::cleanup()
{
    // The singleton outlives the test, so its function goes before the objects it leads to. The
    // rest is torn down in reverse order of creation.
    MemoryWindowLink::instance()->memoryDebugger = nullptr;
    mWindow.reset();
    mFixture.reset();
    mConfig.reset();
}

QStringList TestSuppressionDialog::rows(const SuppressionDialog &dialog) const
{
    QStringList texts;
    // Found by object name: the dialog's list must stay named "listWidget".
    const auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The current row is marked with " *"; with no current row, currentRow is -1 and no text gets
    // the mark.
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text() + (list->currentRow() == i ? QStringLiteral(" *") : "");
    return texts;
}

void TestSuppressionDialog::answerThreads(const QString &stack, int active)
{
    // Call this before the dialog is made or the threads are asked for, so that the stack is in
    // place when the request arrives. One stack gives one thread, which the default active index 0
    // selects.
    mFixture->backend.setThreads(ScriptedBackend::threadsFromStacks({stack}), active);
}

void TestSuppressionDialog::rowsAndDefault_data()
{
    // Outermost first; the back end puts the frame n places from the
    // innermost at line 10 + n of "<function>.c".
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("library frames skipped, allocator not chosen")
            << "main;compute;free;dmalloc_b;dmalloc_a"
            << QStringList{"free (free.c:12)", "compute (compute.c:13) *", "main (main.c:14)"};
    // With no frame but allocators left, the choice falls back to the innermost listed one.
    QTest::newRow("only allocators: row 0")
            << "malloc;free;dmalloc_a"
            << QStringList{"free (free.c:11) *", "malloc (malloc.c:12)"};
    QTest::newRow("only library frames") << "dmalloc_x;dmalloc_y" << QStringList();
    QTest::newRow("no library frames") << "main;solve"
                                       << QStringList{"solve (solve.c:10) *", "main (main.c:11)"};
}

void TestSuppressionDialog::rowsAndDefault()
{
    QFETCH(QString, stack);
    answerThreads(stack);
    SuppressionDialog dialog(2, mWindow.get());
    // Rank 2 is not the current process: its threads are asked for.
    QTRY_VERIFY(!mFixture->backend.sentNamed(QStringLiteral("get threads")).isEmpty());
    QFETCH(QStringList, rows);
    // The answer arrives through the event loop, hence the retry. The fetched variable hides the
    // method of the same name, hence this->.
    QTRY_COMPARE(this->rows(dialog), rows);
}

void TestSuppressionDialog::okAddsTheChosenFrame()
{
    answerThreads(QStringLiteral("main;compute;free;dmalloc_b;dmalloc_a"));
    SuppressionDialog dialog(2, mWindow.get());
    // Accepting before the rows are there would leave nothing to add.
    QTRY_COMPARE(rows(dialog).size(), 3);
    // Drops the requests made while opening, so that only what accept sends is counted below.
    mFixture->backend.clearSent();
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(mMemory->suppressions().size(), 1);
    const Suppression &added = mMemory->suppressions().first();
    // The frame counts from the first listed row, not from the innermost frame: free is 0 and
    // compute 1, although compute is 3 in the whole stack.
    QCOMPARE(added.frame(), 1);
    QCOMPARE(added.position().function, QStringLiteral("compute"));
    QCOMPARE(added.position().line, 13);
    // The whole list went to every rank.
    const QList<ScriptedBackend::Sent> sent =
            mFixture->backend.sentNamed(QStringLiteral("set memory debugging settings"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
}

void TestSuppressionDialog::cachedThreadsSendNoRequest()
{
    answerThreads(QStringLiteral("main;compute"));
    VProcess *process = VProcess::getVProcessByRank(2);
    process->getThreads(true);
    // The dialog may only be made once the process holds valid threads; otherwise it would have to
    // ask for them.
    QTRY_VERIFY(process->threadsValid() && process->peekThreads());
    mFixture->backend.clearSent();
    SuppressionDialog dialog(2, mWindow.get());
    // Filled before it is ever shown, with nothing asked.
    QCOMPARE(rows(dialog), (QStringList{"compute (compute.c:10) *", "main (main.c:11)"}));
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("get threads")).isEmpty());
}

void TestSuppressionDialog::answerForAnotherRankIsIgnored()
{
    // With answers held back, only the direct calls below can fill the list.
    mFixture->backend.setHoldAnswers(true);
    SuppressionDialog dialog(2, mWindow.get());
    QExplicitlySharedDataPointer<ThreadsResponse> other =
            StackText::threads({QStringLiteral("main@a.c:3")});
    other->setNodeIds(ranks("1"));
    dialog.threadsResponseReceived(other.data());
    QVERIFY(rows(dialog).isEmpty());
    QExplicitlySharedDataPointer<ThreadsResponse> mine =
            StackText::threads({QStringLiteral("main@a.c:3")});
    // An answer shared by several ranks counts as soon as the dialog's rank 2 is among them.
    mine->setNodeIds(ranks("2-3"));
    dialog.threadsResponseReceived(mine.data());
    QCOMPARE(rows(dialog), QStringList{"main (a.c:3) *"});
    // Once filled, later answers change nothing.
    dialog.threadsResponseReceived(other.data());
    dialog.threadsResponseReceived(mine.data());
    QCOMPARE(rows(dialog), QStringList{"main (a.c:3) *"});
}

void TestSuppressionDialog::noActiveThreadLeavesTheListEmpty()
{
    mFixture->backend.setHoldAnswers(true);
    SuppressionDialog dialog(2, mWindow.get());
    QExplicitlySharedDataPointer<ThreadsResponse> threads =
            StackText::threads({QStringLiteral("main@a.c:3")});
    threads->setNodeIds(ranks("2"));
    // The answer has a single thread, so index 5 matches none and there is no stack to list.
    threads->setActive(ThreadsResponse::Index(5));
    dialog.threadsResponseReceived(threads.data());
    QVERIFY(rows(dialog).isEmpty());
    // Accepting with an empty list has to work too, and adds nothing.
    dialog.accept();
    QVERIFY(mMemory->suppressions().isEmpty());
}

QTEST_MAIN(TestSuppressionDialog)
#include "tst_suppressiondialog.moc"
