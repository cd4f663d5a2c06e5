/*
 * Feeds small stack trees to KIVParallelStackViewModel and compares what it shows with counts
 * worked out by hand. A tree is built in a PSVResponse, either from stack text with ranks or from
 * the threads of a scripted session, and show() hands its root to the model. find() then locates a
 * node by function name, and the checks read that node's cells, tool tip or threads. Session,
 * words and model are made anew around each test, so a mode or sort order set in one does not
 * reach the next.
 */
#include "debugger/mainwindow/kivparallelstackviewmodel.h"
#include "threadsession.h"

#include "debugger/responses/psvresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "testing/stacktext.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QtTest>

// The debugger's stack tree model: count columns, paradigm titles, tool
// tips and the threads through a node.
class TestKIVParallelStackViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and for a data-driven one
    // around each data row.
    void init();
    void cleanup();
    void columnsAndCounts();
    void toolTipRanks_data();
    void toolTipRanks();
    void toolTipWithoutDebugInfo();
    void toolTipThreadIdsAreCut();
    void threadsThroughANode();
    void unknownRanksGiveNoThreads();

private:
    void show(PSVResponse &tree, bool allRanks = true)
    {
        mModel->setPsvData(tree.root(), allRanks, QFontMetrics(QFont()));
    }
    // The first node of the function at or below start, depth first.
    QModelIndex find(const QString &function, QModelIndex start = QModelIndex())
    {
        // Each child is compared before its own subtree, and a subtree is finished before the next
        // row, so with a name that occurs twice the current row order decides which node is found.
        // An invalid start means the top level.
        for (int row = 0; row < mModel->rowCount(start); ++row) {
            const QModelIndex child = mModel->index(row, 0, start);
            if (mModel->modelItem(child)->position().function == function)
                return child;
            const QModelIndex below = find(function, child);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    }
    QString toolTip(const QModelIndex &index)
    {
        return mModel->data(index, Qt::ToolTipRole).toString();
    }

    // Members are destroyed in reverse order, so the model goes before the words and the session
    // it was created after. cleanup() keeps the same order, and a new member the model depends on
    // belongs above it.
    std::unique_ptr<ThreadSession> mSession;
    std::unique_ptr<ParadigmWords> mWords;
    std::unique_ptr<KIVParallelStackViewModel> mModel;
};

void TestKIVParallelStackViewModel::init()
{
    mSession = std::make_unique<ThreadSession>();
    mWords = std::make_unique<ParadigmWords>(false);
    mModel = std::make_unique<KIVParallelStackViewModel>();
}

void TestKIVParallelStackViewModel::cleanup()
{
    mModel.reset();
    mWords.reset();
    mSession.reset();
}

void TestKIVParallelStackViewModel::columnsAndCounts()
{
    PSVResponse tree;
    // Ranks 0-3 bring two threads each and rank 4 one, so main has 4 * 2 + 1 = 9 threads, solve
    // has 5 and io has 4.
    StackText::addToTree(tree, ranks("0-3"), {"main@a.c:3;solve@a.c:20", "main@a.c:3;io@b.c:7"});
    StackText::addToTree(tree, ranks("4"), {"main@a.c:3;solve@a.c:20"});
    // Attached before the first data arrives, so that the tester also watches the model being
    // filled, sorted and emptied below. In QtTest mode a broken model rule fails this test.
    QAbstractItemModelTester tester(mModel.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    show(tree);
    QCOMPARE(mModel->columnCount(), 4);
    QCOMPARE(mModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Processes"));
    QCOMPARE(mModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Threads"));
    QCOMPARE(mModel->headerData(3, Qt::Horizontal).toString(), QStringLiteral("GPU Threads"));
    const QModelIndex solve = find(QStringLiteral("solve"));
    QVERIFY(solve.isValid());
    const ProcessCountBar bar =
            solve.sibling(solve.row(), KIVParallelStackViewModel::PROCS_COLUMN)
                    .data()
                    .value<ProcessCountBar>();
    QCOMPARE(bar.count, 5);
    QCOMPARE(bar.total, 5);
    // The cell's text and its width use the count only.
    const QModelIndex io = find(QStringLiteral("io"));
    const QModelIndex threads = io.sibling(io.row(), KIVParallelStackViewModel::THREADS_COLUMN);
    // The total is that of the whole tree, 9, although only 4 threads pass through io.
    QCOMPARE(threads.data().value<ProcessCountBar>().total, 9);
    QCOMPARE(mModel->stringAt(threads), QStringLiteral("4"));
    // The braces matter: with round brackets this line would declare a function taking a function,
    // not a variable.
    const QFontMetrics metrics{QFont()};
    QCOMPARE(mModel->getTextWidth(threads.data(), metrics),
             metrics.horizontalAdvance(QStringLiteral("4")));
    // Sorting by a count column orders the rows by it.
    mModel->sort(KIVParallelStackViewModel::THREADS_COLUMN, Qt::DescendingOrder);
    // Looked up after the sort, because an index fetched earlier may no longer stand for the same
    // row. Descending puts solve with 5 threads before io with 4, and ascending turns them round.
    const QModelIndex main = find(QStringLiteral("main"));
    QCOMPARE(mModel->index(0, 0, main).data().toString(), QStringLiteral("solve (a.c:20)"));
    mModel->sort(KIVParallelStackViewModel::THREADS_COLUMN, Qt::AscendingOrder);
    QCOMPARE(mModel->index(0, 0, main).data().toString(), QStringLiteral("io (b.c:7)"));
    // No value is compared for this call; it runs the model with allRanks false while the tester
    // is still attached. The null root after it must leave no rows.
    show(tree, false);
    mModel->setPsvData(nullptr, true, metrics);
    QCOMPARE(mModel->rowCount(), 0);
}

void TestKIVParallelStackViewModel::toolTipRanks_data()
{
    // The column names and types must match the QFETCH lines of toolTipRanks(), which looks the
    // values up by name at run time.
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("four") << "0-3" << 0 << "4 Processes: ranks 0-3";
    QTest::newRow("one, group mode") << "2" << 1 << "1 Process: rank 2";
    QTest::newRow("current process mode lists no ranks") << "0-3" << 2 << "";
}

void TestKIVParallelStackViewModel::toolTipRanks()
{
    QFETCH(QString, ranks);
    QFETCH(int, mode);
    QFETCH(QString, paragraph);
    PSVResponse tree;
    // The local variable hides the helper function of the same name, hence the leading colons.
    StackText::addToTree(tree, ::ranks(ranks), {"main@a.c:3"});
    show(tree);
    mModel->setPsvMode(ParallelStackMode(mode));
    const QString tip = toolTip(find(QStringLiteral("main")));
    QVERIFY2(tip.startsWith(QStringLiteral("<p style='white-space:pre;'><tt>a.c</tt>:3</p>")),
             qPrintable(tip));
    // An empty paragraph in the data means that the word rank may not occur anywhere in the tip;
    // otherwise the paragraph must stand there as a whole, from its opening tag to its closing
    // one.
    if (paragraph.isEmpty())
        QVERIFY(!tip.contains(QStringLiteral("rank")));
    else
        QVERIFY2(tip.contains(QStringLiteral("<p style='white-space:pre;'>") + paragraph
                              + QStringLiteral("</p>")),
                 qPrintable(tip));
}

void TestKIVParallelStackViewModel::toolTipWithoutDebugInfo()
{
    PSVResponse tree;
    // memcpy and poll are given without a file, so their nodes have no position to show.
    StackText::addToTree(tree, ranks("0"), {"main@a.c:3;memcpy", "main@a.c;poll"});
    show(tree);
    QVERIFY(toolTip(find(QStringLiteral("memcpy"))).startsWith(
            QStringLiteral("<p style='white-space:pre;'>(no debug info)</p>")));
    // A file without a line is no debug information either.
    QVERIFY(toolTip(find(QStringLiteral("poll"))).contains(QStringLiteral("(no debug info)")));
}

// In the current process's modes the tool tip lists the display ids of the
// threads through the node, cut after 100 characters.
void TestKIVParallelStackViewModel::toolTipThreadIdsAreCut()
{
    QList<ScriptedThread> threads;
    for (int i = 0; i < 60; ++i) {
        ScriptedThread thread;
        thread.stack = i % 2 ? QStringLiteral("main;idle") : QStringLiteral("main;work");
        // Ids start at 1000 and go up in twos, so a tip that listed thread positions instead of
        // display ids could not match.
        thread.displayId = 1000 + 2 * i;
        threads << thread;
    }
    QVERIFY(mSession->giveThreads(threads));
    PSVResponse tree;
    tree.addThreadsResponse(mSession->process()->peekThreads(), true, false);
    show(tree);
    mModel->setPsvMode(ParallelStackCurrentProcess);
    const QString tip = toolTip(find(QStringLiteral("work")));
    QString ids;
    // The even threads run work: 30 ids from 1000 to 1116 in steps of 4. With commas that is 30 *
    // 5 - 1 = 149 characters, long enough to be cut.
    for (int i = 0; i < 60; i += 2)
        ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(1000 + 2 * i);
    // The cut counts characters, not ids. The first 100 are twenty groups of five, from 1000 to
    // 1076 with its comma, and the closing tag follows directly. The count before the list still
    // says 30.
    QVERIFY2(tip.contains(QStringLiteral("30 Threads: #") + ids.left(100) + QStringLiteral("</p>")),
             qPrintable(tip));
    QVERIFY(!tip.contains(ids.left(101)));
}

// A thread counts for a node only through the node's own path: the same
// function under another parent is not this node.
void TestKIVParallelStackViewModel::threadsThroughANode()
{
    // Threads are numbered by their place in this list: c is reached through a by threads 0 and 3
    // and through b by thread 1, while thread 2 passes a but ends in e.
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks(
            {"main;a;c", "main;b;c", "main;a;e", "main;a;c"})));
    PSVResponse tree;
    tree.addThreadsResponse(mSession->process()->peekThreads(), true, false);
    show(tree);
    const QModelIndex a = find(QStringLiteral("a"));
    const QModelIndex b = find(QStringLiteral("b"));
    // Starting from a and b keeps the two nodes named c apart; a search from the top would return
    // the same one twice.
    const QModelIndex underA = find(QStringLiteral("c"), a);
    const QModelIndex underB = find(QStringLiteral("c"), b);
    QVERIFY(underA.isValid() && underB.isValid() && underA != underB);
    // The argument 3 is the rank whose threads are asked for, not a number of threads.
    QCOMPARE(mModel->getThreads(a, 3).toString(false), QStringLiteral("0,2-3"));
    QCOMPARE(mModel->getThreads(underA, 3).toString(false), QStringLiteral("0,3"));
    QCOMPARE(mModel->getThreads(underB, 3).toString(false), QStringLiteral("1"));
    // The stack runs from the outermost function to the node itself: main, a, c.
    QCOMPARE(mModel->getStackForIndex(underA).size(), 3);
    QCOMPARE(mModel->getStackForIndex(underA).first().function, QStringLiteral("main"));
    QVERIFY(mModel->getGpuThreads(underA, 3).isEmpty());
}

void TestKIVParallelStackViewModel::unknownRanksGiveNoThreads()
{
    PSVResponse tree;
    // The tree comes from text alone, so it can name ranks for which the session has no process or
    // no threads. The model must then answer with empty results.
    StackText::addToTree(tree, ranks("0,77"), {"main@a.c:3"});
    show(tree);
    mModel->setPsvMode(ParallelStackCurrentProcess);
    const QModelIndex main = find(QStringLiteral("main"));
    // Rank 77 has no process; rank 0 has no thread list yet.
    QVERIFY(mModel->getThreads(main, 77).isEmpty());
    QVERIFY(mModel->getThreads(main, 0).isEmpty());
    QVERIFY(mModel->getGpuRangesForCurrentThread(main, 77).isEmpty());
    QVERIFY(!toolTip(main).contains(QStringLiteral("Thread")));
}

// The class has Q_OBJECT in a source file, so the generated moc code has to be included here,
// after the class is defined.
QTEST_MAIN(TestKIVParallelStackViewModel)
#include "tst_kivparallelstackviewmodel.moc"
