/*
 * Runs the binding, overlap and oversubscription checks on small nodes built from topology text
 * and compares the comments they return. Table-driven tests come in pairs: a slot ending in _data
 * fills the rows, and Qt Test calls the slot of the same name once for each row. The others fix
 * one scenario, several of them comparing the whole HTML text with its links. Every test builds
 * its own CheckNode, so no state passes from one row to the next.
 */
#include "checkfixture.h"

#include "profiler/affinity/threadaffinitybindingchecks.h"
#include "profiler/affinity/threadaffinityoverlapchecks.h"
#include "profiler/affinity/threadaffinityoversubscription.h"

#include <QtTest>

namespace {

// Threads of one process from mask texts, ids 1, 2, ... in order.
QVector<ThreadAffinityThreadData> threadsFrom(const QStringList &masks,
                                              TAA::ThreadType type = TAA::OpenMPThread)
{
    QVector<ThreadAffinityThreadData> threads;
    for (const QString &mask : masks)
        threads << threadOf(threads.size() + 1, type, maskFromSet(mask));
    return threads;
}

// "T:mask" per thread, T one of m (main), o (OpenMP), M (MPI monitor), G
// (GPU monitor).
QVector<ThreadAffinityThreadData> typedThreads(const QStringList &entries)
{
    QVector<ThreadAffinityThreadData> threads;
    for (const QString &entry : entries) {
        // The letter is case-sensitive, as m and M are different types, and a letter other than m,
        // M or G means OpenMP. An entry must not be empty, since at(0) reads its first character.
        // "M:4" gives an MPI monitor thread whose mask text is "4", because mid(2) skips the
        // letter and the colon.
        const QChar t = entry.at(0);
        const TAA::ThreadType type = t == 'm' ? TAA::MainThread
                : t == 'M' ? TAA::MpiMonitorThread
                : t == 'G' ? TAA::GpuMonitorThread : TAA::OpenMPThread;
        threads << threadOf(threads.size() + 1, type, maskFromSet(entry.mid(2)));
    }
    return threads;
}

QStringList repeated(int count, const QString &mask)
{
    QStringList masks;
    for (int i = 0; i < count; ++i)
        masks << mask;
    return masks;
}

} // namespace

// The binding, overlap and oversubscription checks over topology text.
class TestThreadAffinityChecks : public QObject
{
    Q_OBJECT

private slots:
    void noBindings_data();
    void noBindings();
    void noBindingsText();
    void boundToLogicalCores_data();
    void boundToLogicalCores();
    void boundToLogicalCoresText();
    void overlappingProcesses();
    void overlappingProcessesWithoutRanks();
    void processesApartOrHidden();
    void overlappingThreads_data();
    void overlappingThreads();
    void overlappingThreadsExample();
    void oversubscription_data();
    void oversubscription();
    void oversubscriptionShowsOsIndexes_data();
    void oversubscriptionShowsOsIndexes();
};

void TestThreadAffinityChecks::noBindings_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QString>("culprits");
    QTest::addColumn<QString>("friendly");
    // Without a topology the number of PUs is unknown, so even a very wide mask draws no comment.
    QTest::newRow("no topology") << "" << QStringList {"0-1023"} << "" << "";
    // "core:2 pu:2" means two cores of two PUs each, PUs 0 to 3 in all. A mask of "0-3" therefore
    // covers the whole node and counts as unbound.
    QTest::newRow("all unbound") << "core:2 pu:2" << QStringList {"0-3", "0-3"} << "1-2"
                                 << "thread affinity bindings are not being set";
    // Thread 1 is bound to PU 0, so only threads 2 and 3 are culprits, and the friendly text
    // changes from a general statement to "some threads".
    QTest::newRow("one bound") << "core:2 pu:2" << QStringList {"0", "0-3", "0-3"} << "2-3"
                               << "some threads do not have thread affinity bindings set";
    // Thread 1 has no bits at all. It is not a culprit, and its presence is enough to select the
    // "some threads" wording.
    QTest::newRow("empty mask counts as bound") << "core:2 pu:2" << QStringList {"", "0-3"} << "2"
            << "some threads do not have thread affinity bindings set";
    // Eight bits on a node of four PUs: a mask that covers more than the node is as unbound as one
    // that matches it exactly.
    QTest::newRow("more bits than PUs") << "core:2 pu:2" << QStringList {"0-7"} << "1"
                                        << "thread affinity bindings are not being set";
    QTest::newRow("all bound") << "core:2 pu:2" << QStringList {"0", "1"} << "" << "";
    QTest::newRow("no visible thread") << "core:2 pu:2" << QStringList {} << "" << "";
    // Two packages without PUs give nothing to compare a mask with, so the check stays silent as
    // it does without a topology.
    QTest::newRow("topology without PUs") << "pack:2" << QStringList {"0-3"} << "" << "";
}

void TestThreadAffinityChecks::noBindings()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, masks);
    QFETCH(QString, culprits);
    QFETCH(QString, friendly);
    CheckNode node(topology);
    node.addProcess(40, 4, threadsFrom(masks));
    const auto comments = node.review(ThreadAffinityNoBindingsSet());
    // Empty culprits stand for "no comment expected". The early return also keeps first() from
    // being called on an empty list.
    if (culprits.isEmpty()) {
        QVERIFY(comments.isEmpty());
        return;
    }
    // QCOMPARE leaves the slot when it fails, so the first() calls below run only with exactly one
    // comment.
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()->category(), Error);
    QCOMPARE(comments.first()->culpritThreads().toPaddedString(0), culprits);
    QCOMPARE(comments.first()->culpritProcesses().toPaddedString(0), QStringLiteral("40"));
    QCOMPARE(comments.first()->friendlyDescription(), friendly);
    QCOMPARE(comments.first()->friendlyComment(), "<b>[ERROR]</b> " + friendly + "<br/>");
}

void TestThreadAffinityChecks::noBindingsText()
{
    CheckNode node("core:2 pu:1");
    node.addProcess(40, 4, threadsFrom({"0-1", "0-1"}));
    // Thread ids start at 1 again in each process. Ids 1 and 2 of process 40 and id 1 of process
    // 41 merge into the set 1-2, while both processes and both ranks are listed, all in a single
    // comment for the node.
    node.addProcess(41, 5, threadsFrom({"0-1"}));
    const auto comments = node.review(ThreadAffinityNoBindingsSet());
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()->comment(),
             QStringLiteral("<b>[ERROR]</b> node01, ranks <a href=\"#taa_select_ranks#4-5\">4-5</a>: "
                            "No bindings set for threads <a href=\"#taa_select_threads#1-2\">1-2</a> "
                            "from processes <a href=\"#taa_select_processes#40-41\">40-41</a>.<br/>"));
}

void TestThreadAffinityChecks::boundToLogicalCores_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("culprit");
    // PUs 0 and 1 form the first core, so a mask of PU 0 alone holds one half of it.
    QTest::newRow("one PU of an SMT core") << "core:2 pu:2" << "0" << true;
    QTest::newRow("both PUs") << "core:2 pu:2" << "0-1" << false;
    QTest::newRow("unbound") << "core:2 pu:2" << "0-3" << false;
    // PUs 0 and 1 fill the first core, but PU 2 is only half of the second. One partly covered
    // core is enough to make the thread a culprit.
    QTest::newRow("one core and one PU") << "core:2 pu:2" << "0-2" << true;
    // A core with a single PU has no sibling to leave out, so binding to it is a binding to a
    // whole core.
    QTest::newRow("one-PU cores") << "core:4 pu:1" << "0" << false;
    QTest::newRow("no topology") << "" << "0" << false;
    QTest::newRow("empty mask") << "core:2 pu:2" << "" << false;
    // Bits past the node's PUs take no part, in any word.
    QTest::newRow("one PU and PUs the node lacks") << "core:2 pu:2" << "0,4-7,200,1023" << true;
    // Once PU 700 is left out, 0-1 remains, which is the whole first core.
    QTest::newRow("both PUs and PUs the node lacks") << "core:2 pu:2" << "0-1,700" << false;
    // Nothing remains once the absent PUs are left out, and the thread is treated like one with an
    // empty mask.
    QTest::newRow("only PUs the node lacks") << "core:2 pu:2" << "64-127" << false;
}

void TestThreadAffinityChecks::boundToLogicalCores()
{
    QFETCH(QString, topology);
    QFETCH(QString, mask);
    QFETCH(bool, culprit);
    CheckNode node(topology);
    node.addProcess(40, 4, threadsFrom({mask}));
    const auto comments = node.review(ThreadAffinityBoundToLogicalCores());
    QCOMPARE(comments.size(), culprit ? 1 : 0);
    if (culprit)
        QCOMPARE(comments.first()->category(), Warning);
}

void TestThreadAffinityChecks::boundToLogicalCoresText()
{
    CheckNode node("core:2 pu:2");
    // PU 0 is half of the first core and PU 2 half of the second, so both threads are culprits and
    // the text names them as 1-2.
    node.addProcess(40, 4, threadsFrom({"0", "2"}));
    const auto comments = node.review(ThreadAffinityBoundToLogicalCores());
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()->comment(),
             QStringLiteral("<b>[WARNING]</b> node01, rank <a href=\"#taa_select_ranks#4\">4</a> "
                            "(process <a href=\"#taa_select_processes#40\">40</a>) contain at least "
                            "one thread bound to a single SMT logical core - this can cause "
                            "unnecessary jitter e.g. threads "
                            "<a href=\"#taa_select_threads#taa_focus#1-2\">1-2</a><br/>"));
}

void TestThreadAffinityChecks::overlappingProcesses()
{
    CheckNode node("core:4 pu:1");
    // Added out of id order on purpose of the pair check below: process 30 comes first, then 10,
    // then 20. All three cover the whole node, so every pair overlaps.
    node.addProcess(30, 3, threadsFrom({"0-3"}));
    node.addProcess(10, 1, threadsFrom({"0-3"}));
    node.addProcess(20, 2, threadsFrom({"0-3"}));
    const auto comments = node.review(ThreadAffinityOverlappingProcessMasks());
    QCOMPARE(comments.size(), 1);
    const auto *comment =
            dynamic_cast<const ThreadAffinityOverlappingProcessMasks::Comment *>(comments.first().data());
    // The pair lists belong to the check's own comment type, so the cast must succeed before they
    // are read. QVERIFY ends the test on null.
    QVERIFY(comment);
    QCOMPARE(comment->category(), Error);
    using Pairs = QVector<QPair<int, int>>;
    // The pairs follow the order in which the processes were added, 30 with 10, 30 with 20 and 10
    // with 20, each written with the lower id first. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(comment->overlapsProcesses(), (Pairs {{10, 30}, {20, 30}, {10, 20}}));
    // Runs parallel to the process pairs: entry i names the ranks of the processes in entry i.
    QCOMPARE(comment->overlapsRanks(), (Pairs {{1, 3}, {2, 3}, {1, 2}}));
    // The example in the text is the first pair, 10 and 30. Ranks 1 to 3 are consecutive and
    // shrink to "1-3", while the process ids have gaps and are listed one by one.
    QCOMPARE(comment->comment(),
             QStringLiteral("<b>[ERROR]</b> node01, ranks <a href=\"#taa_select_ranks#1-3\">1-3</a> "
                            "(processes <a href=\"#taa_select_processes#10,20,30\">10,20,30</a>) "
                            "overlap with at least one other process e.g. processes "
                            "<a href=\"#taa_select_processes#taa_focus#10\">10</a> and "
                            "<a href=\"#taa_select_processes#taa_focus#30\">30</a><br/>"));
    // The friendly line takes the same first pair but shows its ranks, 1 and 3, without links.
    QCOMPARE(comment->friendlyComment(),
             QStringLiteral("<b>[ERROR]</b> 3 processes have overlapping affinity masks e.g. ranks 1 "
                            "and 3<br/>"));
}

void TestThreadAffinityChecks::overlappingProcessesWithoutRanks()
{
    CheckNode node("core:2 pu:1");
    node.addProcess(7, -1, threadsFrom({"0-1"}));
    // Only PU 1 is common to both processes, and one shared PU is enough for an overlap.
    node.addProcess(8, -1, threadsFrom({"1"}));
    const auto comments = node.review(ThreadAffinityOverlappingProcessMasks());
    QCOMPARE(comments.size(), 1);
    QVERIFY(comments.first()->friendlyComment().contains(" 1 processes have"));
}

void TestThreadAffinityChecks::processesApartOrHidden()
{
    CheckNode node("core:4 pu:1");
    node.addProcess(1, 0, threadsFrom({"0-1"}));
    node.addProcess(2, 1, threadsFrom({"2-3"}));
    // Built by hand because addProcess() with threadsFrom() would give the thread classification
    // 0. With classification 1 the default filter hides it. Its mask 0-3 would overlap both other
    // processes, so the empty result shows that hidden threads take no part.
    ThreadAffinityProcessData hidden(3, 2, "app");
    hidden.addThreadData(threadOf(9, TAA::MainThread, maskFromSet("0-3"), 1));
    node.exemplar.addProcessData(hidden);
    QVERIFY(node.review(ThreadAffinityOverlappingProcessMasks()).isEmpty());
    // Threads of different processes sharing PUs are no thread overlap.
    CheckNode shared("core:4 pu:1");
    // Both threads sit on PU 0, but each process has only one thread, so there is no pair inside a
    // process to report.
    shared.addProcess(1, 0, threadsFrom({"0"}));
    shared.addProcess(2, 1, threadsFrom({"0"}));
    QVERIFY(shared.review(ThreadAffinityOverlappingThreadMasks()).isEmpty());
}

void TestThreadAffinityChecks::overlappingThreads_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("threads");
    // Holds one letter for each expected comment: A for compute threads that share PUs, B for an
    // overlap with a monitor thread, and C for threads that share PUs within one SMT core.
    QTest::addColumn<QString>("findings");
    // The shared PU 0 belongs to a core with two PUs, which makes this the milder SMT finding. In
    // the next row the core has one PU, and the same masks give the compute thread error.
    QTest::newRow("one SMT core") << "core:2 pu:2" << QStringList {"o:0", "o:0"} << "C";
    QTest::newRow("one-PU cores") << "core:2 pu:1" << QStringList {"o:0", "o:0"} << "A";
    QTest::newRow("no topology") << "" << QStringList {"o:0", "o:0"} << "A";
    QTest::newRow("monitor thread") << "core:2 pu:2" << QStringList {"m:0-3", "M:1"} << "B";
    QTest::newRow("GPU monitor") << "core:2 pu:1" << QStringList {"G:0", "o:0"} << "B";
    // The shared PUs 0 and 2 lie on different cores, so the overlap is not confined to one SMT
    // core and counts as A.
    QTest::newRow("shared PUs on two cores") << "core:2 pu:2" << QStringList {"m:0,2", "o:0,2"}
                                             << "A";
    // With two PUs per core, threads 1 and 2 share PUs 0 and 2 on two cores (A), thread 4 shares
    // PU 4 with the monitor thread 3 (B), and threads 5 and 6 share PU 6 within one core (C).
    QTest::newRow("all three")
            << "core:4 pu:2" << QStringList {"m:0,2", "o:0,2", "M:4", "o:4", "o:6", "o:6"} << "A,B,C";
    // The SMT pair comes first in the process, yet B is still expected before C: the order of the
    // comments does not follow the order of the threads.
    QTest::newRow("monitor and SMT only")
            << "core:4 pu:2" << QStringList {"o:6", "o:6", "M:4", "o:4"} << "B,C";
    // Both PUs are on the same core, but no PU is in both masks, so there is no overlap.
    QTest::newRow("apart") << "core:2 pu:2" << QStringList {"o:0", "o:1"} << "";
    // A shared PU the node lacks is on no core of it.
    QTest::newRow("SMT core and a PU the node lacks")
            << "core:2 pu:2" << QStringList {"o:0,300", "o:0,300"} << "A";
    // PUs 300 and 301 differ, so the masks share PU 0 alone. That lies within one SMT core, hence
    // C and not A.
    QTest::newRow("SMT core, other PUs the node lacks")
            << "core:2 pu:2" << QStringList {"o:0,300", "o:0,301"} << "C";
}

void TestThreadAffinityChecks::overlappingThreads()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, threads);
    QFETCH(QString, findings);
    CheckNode node(topology);
    node.addProcess(50, 5, typedThreads(threads));
    const auto comments = node.review(ThreadAffinityOverlappingThreadMasks());
    QStringList found;
    for (const auto &comment : comments) {
        const QString description = comment->description();
        // Recovers the letter from the wording. "compute thread" is looked for first, so a text
        // with that phrase counts as A whatever else it mentions, and C is what remains. A change
        // to the descriptions must keep these phrases apart.
        found << (description.contains("compute thread") ? "A"
                  : description.contains("monitor") ? "B" : "C");
        QCOMPARE(comment->category(), found.last() == "A" ? Error : Warning);
        QCOMPARE(comment->culpritProcesses().toPaddedString(0), QStringLiteral("50"));
    }
    // Joining the letters compares the number and the order of the comments as well as their
    // kinds.
    QCOMPARE(found.join(','), findings);
}

void TestThreadAffinityChecks::overlappingThreadsExample()
{
    CheckNode node("core:2 pu:1");
    // Three threads on one PU form three pairs, all gathered in a single comment. The cores have
    // one PU each, so the finding is the compute thread error.
    node.addProcess(50, 5, typedThreads({"o:0", "o:0", "o:0"}));
    const auto comments = node.review(ThreadAffinityOverlappingThreadMasks());
    QCOMPARE(comments.size(), 1);
    const auto *comment =
            dynamic_cast<const ThreadAffinityOverlappingThreadMasks::Comment *>(comments.first().data());
    QVERIFY(comment);
    // The view shows a process's threads newest first: 3, 2, 1.
    QCOMPARE(comment->overlaps().size(), 3);
    // Thread 3 is shown first and meets thread 2 first. The pair is stored with the lower id in
    // front, which gives 2 and 3.
    QCOMPARE(comment->overlaps().first().first.value(), 2);
    QCOMPARE(comment->overlaps().first().second.value(), 3);
    QCOMPARE(comment->comment(),
             QStringLiteral("<b>[ERROR]</b> node01, rank <a href=\"#taa_select_ranks#5\">5</a> "
                            "(process <a href=\"#taa_select_processes#50\">50</a>) contain at least "
                            "one compute thread which has an overlapping thread affinity mask with "
                            "another compute thread. e.g. threads "
                            "<a href=\"#taa_select_threads#taa_focus#2\">2</a> and "
                            "<a href=\"#taa_select_threads#taa_focus#3\">3</a>.<br/>"));
}

void TestThreadAffinityChecks::oversubscription_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QString>("pus");
    QTest::addColumn<QString>("processes");
    QTest::addColumn<QString>("friendly");
    // Rows with an empty pus column fill in this text only to complete the row, as the test
    // returns before reading it. In the rows that do expect a comment, "logical cores" goes with
    // cores of two PUs, and "cores" with one-PU cores or no topology.
    const QString cores = "cores are oversubscribed";
    const QString logical = "logical cores are oversubscribed";
    QTest::newRow("one thread on PU 0") << "core:2 pu:1" << QStringList {"0"} << "" << "" << cores;
    QTest::newRow("two threads on PU 0") << "core:2 pu:1" << QStringList {"0", "0"} << "0"
                                         << "100-101" << cores;
    // A thread's load is spread evenly over its mask. Each thread here puts 0.5 on both PUs, so
    // each PU carries exactly 1, which is not yet too much.
    QTest::newRow("two threads on two PUs") << "core:2 pu:1" << QStringList {"0-1", "0-1"} << ""
                                            << "" << cores;
    // Three halves put 1.5 on each PU, so both are reported along with all three processes.
    QTest::newRow("three threads on two PUs") << "core:1 pu:2" << QStringList {"0-1", "0-1", "0-1"}
                                              << "0-1" << "100-102" << logical;
    // Thread one adds 1 to PU 0, and thread two adds 0.5 to PU 0 and to PU 1. PU 0 reaches 1.5 and
    // is reported; PU 1 stays at 0.5. Both processes are named, since both use PU 0.
    QTest::newRow("1.5 and 0.5") << "core:2 pu:1" << QStringList {"0", "0-1"} << "0" << "100-101"
                                 << cores;
    // Ten additions of 0.1 in single precision end slightly above 1, at about 1.0000001, so all
    // ten PUs are expected here. Three thirds and four quarters, in the rows below, come to
    // exactly 1.
    QTest::newRow("ten threads on ten PUs, single precision")
            << "core:10 pu:1" << repeated(10, "0-9") << "0-9" << "100-109" << cores;
    QTest::newRow("three on three sums to 1") << "core:3 pu:1" << repeated(3, "0-2") << "" << ""
                                              << cores;
    QTest::newRow("four on four sums to 1") << "core:4 pu:1" << repeated(4, "0-3") << "" << ""
                                            << cores;
    // PU 0 carries 2 and PU 1 carries 1. Process 102 runs only on PU 1, so it is missing from the
    // expected processes.
    QTest::newRow("a rank on loads of 1 is not named") << "core:2 pu:1" << QStringList {"0", "0", "1"}
                                                       << "0" << "100-101" << cores;
    // A thread without bits puts no load on any PU.
    QTest::newRow("empty masks") << "core:2 pu:1" << QStringList {"", ""} << "" << "" << cores;
    // Loads can be added up from the masks alone, so this check reports even without a topology,
    // unlike the binding checks.
    QTest::newRow("no topology") << "" << QStringList {"0", "0"} << "0" << "100-101" << cores;
}

void TestThreadAffinityChecks::oversubscription()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, masks);
    QFETCH(QString, pus);
    QFETCH(QString, processes);
    QFETCH(QString, friendly);
    CheckNode node(topology);
    // Gives each mask a process of its own with a single thread: mask i belongs to process 100 + i
    // with rank i. Three masks thus make processes 100-102.
    for (int i = 0; i < masks.size(); ++i)
        node.addProcess(100 + i, i, threadsFrom({masks.at(i)}));
    const auto comments = node.review(ThreadAffinityOversubscription());
    if (pus.isEmpty()) {
        QVERIFY(comments.isEmpty());
        return;
    }
    QCOMPARE(comments.size(), 1);
    const auto *comment =
            dynamic_cast<const ThreadAffinityOversubscription::Comment *>(comments.first().data());
    QVERIFY(comment);
    QCOMPARE(comment->affectedProcessingUnits().toPaddedString(0), pus);
    QCOMPARE(comment->culpritProcesses().toPaddedString(0), processes);
    // This comment names processes and PUs but no threads.
    QVERIFY(comment->culpritThreads().isEmpty());
    QCOMPARE(comment->friendlyDescription(), friendly);
    // Only the end of the text is compared; the node, rank and process part in front of it is left
    // open.
    QVERIFY(comment->comment().endsWith(
            " contain at least one thread which is bound to an oversubscribed processing unit "
            "<a href=\"#taa_select_pus#taa_focus#" + pus + "\">" + pus + "</a>.<br/>"));
}

void TestThreadAffinityChecks::oversubscriptionShowsOsIndexes_data()
{
    QTest::addColumn<bool>("logical");
    QTest::addColumn<QString>("shown");
    QTest::newRow("OS index") << false << "8";
    QTest::newRow("logical index") << true << "1";
}

void TestThreadAffinityChecks::oversubscriptionShowsOsIndexes()
{
    QFETCH(bool, logical);
    QFETCH(QString, shown);
    // The two PUs have logical indexes 0 and 1 and OS indexes 3 and 8. The masks use logical
    // indexes, so both processes put their load on logical PU 1, which is shown as 8 or as 1
    // depending on the view's setting.
    CheckNode node("core:2 pu:1 os:3,8");
    node.addProcess(1, 0, threadsFrom({"1"}));
    node.addProcess(2, 1, threadsFrom({"1"}));
    const auto comments = node.review(ThreadAffinityOversubscription(), logical);
    QCOMPARE(comments.size(), 1);
    const auto *comment =
            dynamic_cast<const ThreadAffinityOversubscription::Comment *>(comments.first().data());
    QCOMPARE(comment->affectedProcessingUnits().toPaddedString(0), shown);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestThreadAffinityChecks)
#include "tst_threadaffinitychecks.moc"
