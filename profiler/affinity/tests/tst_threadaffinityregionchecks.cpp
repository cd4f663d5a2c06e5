/*
 * Tests the checks that look at how processes and threads are spread over a node's regions, and
 * the analyser that runs these and the binding checks in a fixed order. The data tables describe a
 * node as topology text plus one string per process; addProcesses() turns the strings into
 * threads, and the check's comments are boiled down to a short string to compare. Separate tests
 * pin the full HTML texts, since they hold links, plurals and escaped names. The last three tests
 * run the analyser itself, for order, for silence and for repeatability.
 */
#include "checkfixture.h"

#include "profiler/affinity/threadaffinitybindingchecks.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityimbalance.h"
#include "profiler/affinity/threadaffinityoverlapchecks.h"
#include "profiler/affinity/threadaffinityoversubscription.h"
#include "profiler/affinity/threadaffinityspanningregion.h"
#include "profiler/affinity/threadaffinitytoomanyfew.h"

#include <QtTest>

namespace {

// One process per entry, its threads separated by spaces as "T:mask", T one
// of m (main), o (OpenMP) and h (an OpenMP thread the filter hides); thread
// ids count from 1 over the whole node. Pids are 100, 101, ..., ranks 0, 1, ...
void addProcesses(CheckNode &node, const QStringList &processes)
{
    // Never reset between processes: "m:0", "m:1 o:0-3" gives tids 1, 2 and 3, so the tids in
    // expected texts have to be counted over all strings before them.
    int tid = 1;
    for (int p = 0; p < processes.size(); ++p) {
        QVector<ThreadAffinityThreadData> threads;
        for (const QString &entry : processes.at(p).split(' ', Qt::SkipEmptyParts)) {
            const QChar t = entry.at(0);
            // For "o:0-3" the type is the first character and the mask text starts at index 2,
            // after the colon. An h thread differs from an o thread only in the last argument,
            // which makes the default filter drop it.
            threads << threadOf(tid++, t == 'm' ? TAA::MainThread : TAA::OpenMPThread,
                                maskFromSet(entry.mid(2)), t == 'h' ? 1 : 0);
        }
        node.addProcess(100 + p, p, threads);
    }
}

// n single-threaded processes, process i bound to PU i.
QStringList onePerPu(int n)
{
    QStringList processes;
    for (int i = 0; i < n; ++i)
        processes << QStringLiteral("m:%1").arg(i);
    return processes;
}

// "<region> #<r>:<v> #<r>:<v> <E|W|I>" per imbalance comment.
QString imbalanceSummary(const QVector<ThreadAffinityCommentPtr> &comments)
{
    QStringList parts;
    for (const auto &c : comments) {
        const auto *comment
            = dynamic_cast<const ThreadAffinityImbalance::ThreadAffinityImbalanceComment *>(
                c.data());
        // The question mark matches no expected string, so a comment of another class, or one with
        // more or fewer than one pair of regions, fails the comparison.
        if (!comment || comment->overlaps().size() != 1)
            return QStringLiteral("?");
        const auto pair = comment->overlaps().first();
        // The larger region comes first in the pair. The letter is picked by the category's
        // number, so this depends on the enum's order of error, warning, information.
        parts << QStringLiteral("%1 #%2:%3 #%4:%5 %6")
                     .arg(comment->regionIdentifier())
                     .arg(pair.first.region)
                     .arg(pair.first.value)
                     .arg(pair.second.region)
                     .arg(pair.second.value)
                     .arg(QString("EWI").at(int(comment->category())));
    }
    return parts.join("; ");
}

// Which of the ten checks made a comment, 1 to 10 in the analyser's order.
int checkOf(const ThreadAffinityComment *c)
{
    using Spanning = ThreadAffinitySpanningRegion;
    // A new check needs a branch here; otherwise its comments yield 0, which analyserOrder()
    // rejects.
    if (dynamic_cast<const ThreadAffinityNoBindingsSet::Comment *>(c))
        return 1;
    if (dynamic_cast<const ThreadAffinityOverlappingProcessMasks::Comment *>(c))
        return 2;
    if (dynamic_cast<const ThreadAffinityOverlappingThreadMasks::Comment *>(c))
        return 3;
    if (dynamic_cast<const ThreadAffinityOversubscription::Comment *>(c))
        return 4;
    if (dynamic_cast<const ThreadAffinityBoundToLogicalCores::Comment *>(c))
        return 5;
    // This is the base class of the process and the thread comment, so both count as check 6.
    if (dynamic_cast<const Spanning::ThreadAffinitySpanningRegionComment *>(c))
        return 6;
    if (dynamic_cast<const ThreadAffinityProcessImbalance::Comment *>(c))
        return 7;
    if (dynamic_cast<const ThreadAffinityThreadImbalance::Comment *>(c))
        return 8;
    if (dynamic_cast<const ThreadAffinityTooManyFewProcess::Comment *>(c))
        return 9;
    if (dynamic_cast<const ThreadAffinityTooManyFewThread::Comment *>(c))
        return 10;
    return 0;
}

// 2 packages with 8 L2 caches of one core each make 16 cores of one PU, while packages, NUMA nodes
// and L3 caches number two each.
const QString twoSockets = QStringLiteral("pack:2 numa:1 l3:1 l2:8 core:1 pu:1");

} // namespace

// The imbalance, spanning-region and too-many-or-few checks over topology
// text, and the analyser that runs all ten.
class TestThreadAffinityRegionChecks : public QObject
{
    Q_OBJECT

private slots:
    void updateRegionSizes();
    void processImbalance_data();
    void processImbalance();
    void processImbalanceText_data();
    void processImbalanceText();
    void threadImbalance_data();
    void threadImbalance();
    void crowdedRegions();
    void spanning_data();
    void spanning();
    void spanningTexts();
    void tooManyFew_data();
    void tooManyFew();
    void tooManyFewTexts();
    void analyserOrder();
    void analyserFindsNothing();
    void analyserReviewsAlike();
};

void TestThreadAffinityRegionChecks::updateRegionSizes()
{
    // The starting values lie outside the samples, 1025 above and 0 below, so region 0 with its
    // value of 2 replaces both.
    RegionValuePair smallest {-1, 1025};
    RegionValuePair largest {-1, 0};
    for (int region = 0; region < 4; ++region)
        ThreadAffinityImbalance::updateRegionSizes(smallest, largest, region,
                                                   QList<int> {2, 3, 3, 1}.at(region));
    // Regions 1 and 2 tie at 3 and the first one stays, so an equal value must not replace the one
    // already found.
    QCOMPARE(largest.region, 1);
    QCOMPARE(largest.value, 3);
    QCOMPARE(smallest.region, 3);
    QCOMPARE(smallest.value, 1);
}

void TestThreadAffinityRegionChecks::processImbalance_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("found");
    // PUs 0 to 3 lie in package 0 and 4 to 7 in package 1, which is how the masks below translate
    // into counts.
    const QString packs = "pack:2 core:4 pu:1";
    QTest::newRow("3 and 1") << packs << QStringList {"m:0", "m:1", "m:2", "m:4"}
                             << "Package #0:3 #1:1 E";
    // Five processes cannot be split evenly over two packages, so a difference of one is accepted.
    QTest::newRow("3 and 2, not a multiple")
        << packs << QStringList {"m:0", "m:1", "m:2", "m:4", "m:5"} << "";
    // The best split of five is 3 and 2, so 4 and 1 is still reported.
    QTest::newRow("4 and 1, one per PU") << packs << onePerPu(5) << "Package #0:4 #1:1 W";
    // Same counts as in the row before. Only the lone process of package 1 moved, from PU 4 to PU
    // 5, and that alone turns the warning into an error.
    QTest::newRow("4 and 1, on the second PU")
        << packs << QStringList {"m:0", "m:1", "m:2", "m:3", "m:5"} << "Package #0:4 #1:1 E";
    QTest::newRow("4 and 2, sharing a PU")
        << packs << QStringList {"m:0", "m:1", "m:2", "m:3", "m:4", "m:4"} << "Package #0:4 #1:2 E";
    QTest::newRow("only an even region shares a PU")
        << packs << QStringList {"m:0", "m:1", "m:2", "m:2", "m:4"} << "Package #0:4 #1:1 W";
    // A package without any process takes part with a count of 0.
    QTest::newRow("both on package 0")
        << packs << QStringList {"m:0", "m:1"} << "Package #0:2 #1:0 W";
    QTest::newRow("balanced") << packs << QStringList {"m:0", "m:4"} << "";
    // The mask 0-3 reaches into both packages, so this process is counted in each: 2 in package 0
    // and 1 in package 1.
    QTest::newRow("unbound main thread counts everywhere")
        << "pack:2 core:2 pu:1" << QStringList {"m:0-3", "m:0"} << "Package #0:2 #1:1 W";
    // The second process has only an OpenMP thread, on PU 2 in package 1. Regions are counted by
    // main threads, so package 1 shows 0.
    QTest::newRow("no main thread still counts")
        << "pack:2 core:2 pu:1" << QStringList {"m:0", "o:2"} << "Package #0:1 #1:0 W";
    // Each region type gets a comment of its own, outer types first. With one NUMA node per
    // package the numbers repeat.
    QTest::newRow("packages then NUMA nodes")
        << "pack:2 numa:1 core:4 pu:1" << QStringList {"m:0", "m:1", "m:2", "m:4"}
        << "Package #0:3 #1:1 E; NUMANode #0:3 #1:1 E";
    // PUs 0, 1 give cache 0 a count of 2; PUs 4 to 6 and 8 to 10 give caches 1 and 2 three each;
    // PU 12 leaves cache 3 with one. The tie goes to cache 1.
    QTest::newRow("L3 counts 2, 3, 3, 1")
        << "l3:4 core:4 pu:1"
        << QStringList {"m:0", "m:1", "m:4", "m:5", "m:6", "m:8", "m:9", "m:10", "m:12"}
        << "L3Cache #1:3 #3:1 E";
    QTest::newRow("L2 caches") << "l2:2 core:2 pu:1" << QStringList {"m:0", "m:1"}
                               << "L2Cache #0:2 #1:0 W";
    QTest::newRow("a single package") << "pack:1 core:4 pu:1" << QStringList {"m:0", "m:1"} << "";
    QTest::newRow("no topology") << "" << QStringList {"m:0", "m:1"} << "";
    QTest::newRow("no processes") << packs << QStringList {} << "";
    QTest::newRow("only hidden threads") << packs << QStringList {"h:0", "h:1"} << "";
    QTest::newRow("topology without PUs") << "pack:2" << QStringList {"m:0", "m:1"} << "";
}

void TestThreadAffinityRegionChecks::processImbalance()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, processes);
    QFETCH(QString, found);
    CheckNode node(topology);
    addProcesses(node, processes);
    QCOMPARE(imbalanceSummary(node.review(ThreadAffinityProcessImbalance())), found);
}

void TestThreadAffinityRegionChecks::processImbalanceText_data()
{
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("example");
    QTest::newRow("3 and 1") << QStringList {"m:0", "m:1", "m:2", "m:4"}
                             << "Package #0 (3 processes total) and Package #1 (1 process total)";
    // Only a count of one takes the singular, so 0 reads "processes".
    QTest::newRow("2 and 0") << QStringList {"m:0", "m:1"}
                             << "Package #0 (2 processes total) and Package #1 (0 processes total)";
}

void TestThreadAffinityRegionChecks::processImbalanceText()
{
    QFETCH(QStringList, processes);
    QFETCH(QString, example);
    // The name with angle brackets proves that node names are escaped before they enter the HTML.
    CheckNode node("pack:2 core:4 pu:1", "n<1>");
    addProcesses(node, processes);
    const auto comments = node.review(ThreadAffinityProcessImbalance());
    QCOMPARE(comments.size(), 1);
    const QString category = comments.first()->category() == Error ? "ERROR" : "WARNING";
    QCOMPARE(comments.first()->comment(),
             "<b>[" + category
                 + "]</b> n&lt;1&gt;, process imbalance detected across Packages e.g in " + example
                 + "<br/>");
    // The friendly text leaves out the node and the example, as it is not about one node.
    QCOMPARE(comments.first()->friendlyComment(),
             "<b>[" + category + "]</b> process imbalance detected across Packages<br/>");
    // Only the first process of the larger region is named, even where that region holds three.
    QCOMPARE(comments.first()->culpritProcesses().toPaddedString(0), QStringLiteral("100"));
    QCOMPARE(comments.first()->culpritRanks().toPaddedString(0), QStringLiteral("0"));
    QVERIFY(comments.first()->culpritThreads().isEmpty());
}

void TestThreadAffinityRegionChecks::threadImbalance_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("culprit");
    // Three threads cannot be split evenly over two nodes, and then the thread check stays silent
    // even at 3 and 0. The process check differs: it reports 4 and 1 out of five.
    QTest::newRow("all threads on NUMA node 0")
        << "pack:2 numa:1 core:2 pu:1" << QStringList {"m:0 o:1", "m:0"} << ""
        << "";
    QTest::newRow("3 and 1") << "pack:2 core:4 pu:1" << QStringList {"m:0 o:1 o:2 o:4"}
                             << "Package #0:3 #1:1 W"
                             << "100";
    // Pid 100 sits in package 1. Package 0 is the larger with two threads of 101 and one of 102,
    // so 101 is its first process.
    QTest::newRow("culprit is the first process of the largest region")
        << "pack:2 core:4 pu:1" << QStringList {"m:4", "m:0 o:1", "o:2"} << "Package #0:3 #1:1 W"
        << "101";
    // Eight threads could lie 4 and 4, so 5 and 3 is reported although neither count is a multiple
    // of the other.
    QTest::newRow("5 and 3 over 8 threads")
        << "pack:2 core:8 pu:1" << QStringList {"m:0 o:1 o:2 o:3 o:4 o:8 o:9 o:10"}
        << "Package #0:5 #1:3 W"
        << "100";
    QTest::newRow("4 and 3, not a multiple")
        << "pack:2 core:8 pu:1" << QStringList {"m:0 o:1 o:2 o:3 o:8 o:9 o:10"} << ""
        << "";
    // Without the two hidden threads one thread is left in each package.
    QTest::newRow("hidden threads do not count")
        << "pack:2 core:4 pu:1" << QStringList {"m:0 h:1 h:2 o:4"} << ""
        << "";
    QTest::newRow("no topology") << "" << QStringList {"m:0 o:1 o:2 o:4"} << ""
                                 << "";
}

void TestThreadAffinityRegionChecks::threadImbalance()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, processes);
    QFETCH(QString, found);
    QFETCH(QString, culprit);
    CheckNode node(topology);
    addProcesses(node, processes);
    const auto comments = node.review(ThreadAffinityThreadImbalance());
    QCOMPARE(imbalanceSummary(comments), found);
    // The comparison above has already settled whether a comment was due, so leaving here hides
    // nothing.
    if (comments.isEmpty())
        return;
    QCOMPARE(comments.first()->culpritProcesses().toPaddedString(0), culprit);
    QVERIFY(
        comments.first()->comment().contains(" thread imbalance detected across Packages e.g "));
    // Fits only rows whose larger region is package 0; a row with the larger count in package 1
    // would need another text.
    QVERIFY(comments.first()->comment().contains(" threads total) and Package #1 ("));
}

void TestThreadAffinityRegionChecks::crowdedRegions()
{
    // More threads in every region than a mask has bits.
    CheckNode node("pack:2 core:1 pu:1");
    QVector<ThreadAffinityThreadData> threads;
    // 1030 threads go to PU 0 and 1032 to PU 1, an even total that could be split equally. Both
    // counts exceed the 1025 used as a starting value in updateRegionSizes(); a search for the
    // smallest region that began there would never pick one.
    for (int i = 0; i < 1030 + 1032; ++i)
        threads << threadOf(i + 1, i == 0 ? TAA::MainThread : TAA::OpenMPThread,
                            maskOf({i < 1030 ? 0 : 1}));
    node.addProcess(100, 0, threads);
    QCOMPARE(imbalanceSummary(node.review(ThreadAffinityThreadImbalance())),
             QStringLiteral("Package #1:1032 #0:1030 W"));
}

void TestThreadAffinityRegionChecks::spanning_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("processes");
    // P or T for process or thread, N or L for NUMA nodes or L3 caches, the
    // category, and the first example; the culprit pids of each comment.
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("culprits");
    QTest::newRow("one NUMA node, one L3")
        << "pack:1 numa:1 l3:1 core:2 pu:1" << QStringList {"m:0-1"} << ""
        << "";
    // Each L3 cache covers the same PUs as its NUMA node, so only the NUMA level is reported, once
    // for the process and once for the thread.
    QTest::newRow("L3 caches are the NUMA nodes")
        << "pack:2 numa:1 l3:1 core:2 pu:1" << QStringList {"m:0-3"} << "PN E 0,1; TN E 1:0,1"
        << "100|100";
    // The tids count over both processes, so the unbound thread is number 3 and its process 101.
    QTest::newRow("unbound thread over two NUMA nodes")
        << "pack:2 numa:1 core:2 pu:1" << QStringList {"m:0", "m:1 o:0-3"} << "PN E 0,1; TN E 3:0,1"
        << "101|101";
    // Neither thread leaves its node, but their masks together cover both, so only the process is
    // reported.
    QTest::newRow("threads each in one NUMA node")
        << "pack:2 numa:1 core:2 pu:1" << QStringList {"m:0 o:2"} << "PN E 0,1"
        << "100";
    // The example names just the first two regions touched, 0 and 2.
    QTest::newRow("over NUMA nodes 0, 2 and 3")
        << "pack:4 numa:1 core:1 pu:1" << QStringList {"m:0 o:2 o:3"} << "PN E 0,2"
        << "100";
    // PUs 0-1 belong to cache 0 and 2-3 to cache 1. Pid 101 spans both through two threads and 102
    // through one, tid 4, so the process comment names both pids and the thread comment only 102.
    // Across caches a process is a warning, a thread an error.
    QTest::newRow("over L3 caches of one NUMA node")
        << "pack:1 numa:1 l3:2 core:2 pu:1" << QStringList {"m:1", "m:0 o:2", "m:0-3"}
        << "PL W 0,1; TL E 4:0,1"
        << "101-102|102";
    // Six one-thread processes use up tids 1 to 6, so the last process has 7, 8 and 9. All three
    // span both nodes, and the example names the last.
    QTest::newRow("tids 7 then 9: 9 is the example")
        << "pack:2 numa:1 core:1 pu:1"
        << QStringList {"m:0", "m:0", "m:0", "m:0", "m:0", "m:0", "m:0-1 o:0-1 o:0-1"}
        << "PN E 0,1; TN E 9:0,1"
        << "106|106";
    // The filter hides the thread from the thread finding only; the process's combined mask still
    // includes PU 2.
    QTest::newRow("a hidden thread widens its process")
        << "pack:2 numa:1 core:2 pu:1" << QStringList {"m:0 h:2"} << "PN E 0,1"
        << "100";
    QTest::newRow("no topology") << "" << QStringList {"m:0-3"} << ""
                                 << "";
    QTest::newRow("no NUMA nodes, no L3 caches")
        << "pack:2 core:2 pu:1" << QStringList {"m:0-3"} << ""
        << "";
}

void TestThreadAffinityRegionChecks::spanning()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, processes);
    QFETCH(QString, found);
    QFETCH(QString, culprits);
    CheckNode node(topology);
    addProcesses(node, processes);
    const auto comments = node.review(ThreadAffinitySpanningRegion());
    QStringList parts;
    QStringList pids;
    using Spanning = ThreadAffinitySpanningRegion;
    for (const auto &c : comments) {
        const auto *region
            = dynamic_cast<const Spanning::ThreadAffinitySpanningRegionComment *>(c.data());
        QVERIFY(region);
        const QString level = region->regionTypeName() == "NUMA nodes" ? "N" : "L";
        const QString category = QString("EWI").at(int(c->category()));
        // A comment that is neither of the two adds no part, so the joined string then fails to
        // match.
        if (const auto *p
            = dynamic_cast<const Spanning::ThreadAffinityProcessSpanningRegionComment *>(region)) {
            const auto example = p->spanExamples().first();
            parts << QStringLiteral("P%1 %2 %3,%4")
                         .arg(level, category)
                         .arg(example.first)
                         .arg(example.second);
        } else if (const auto *t
                   = dynamic_cast<const Spanning::ThreadAffinityThreadSpanningRegionComment *>(
                       region)) {
            const auto example = t->spanExamples().first();
            parts << QStringLiteral("T%1 %2 %3:%4,%5")
                         .arg(level, category)
                         .arg(std::get<0>(example))
                         .arg(std::get<1>(example))
                         .arg(std::get<2>(example));
        }
        // One entry per comment, so the culprits column needs as many parts between the bars as
        // the found column has findings.
        pids << c->culpritProcesses().toPaddedString(0);
        QVERIFY(c->culpritThreads().isEmpty());
        QVERIFY(c->description().isEmpty());
    }
    QCOMPARE(parts.join("; "), found);
    QCOMPARE(pids.join('|'), culprits);
}

void TestThreadAffinityRegionChecks::spanningTexts()
{
    CheckNode node("pack:1 numa:1 l3:2 core:2 pu:1");
    // The thread of pid 100 covers all four PUs, while pid 101 has one thread in each cache. Both
    // processes span the caches, but only 100 has a thread that does, which gives the plural in
    // the first text and the singular in the second.
    addProcesses(node, {"m:0-3", "m:0 o:3"});
    const auto comments = node.review(ThreadAffinitySpanningRegion());
    QCOMPARE(comments.size(), 2);
    QCOMPARE(
        comments.at(0)->comment(),
        QStringLiteral("<b>[WARNING]</b> node01, ranks <a href=\"#taa_select_ranks#0-1\">0-1</a> "
                       "(processes <a href=\"#taa_select_processes#100-101\">100-101</a>) spans "
                       "multiple L3 caches e.g L3 caches 0 and 1<br/>"));
    QCOMPARE(comments.at(0)->friendlyComment(),
             QStringLiteral("<b>[WARNING]</b> at least one process spans multiple L3 caches<br/>"));
    QCOMPARE(comments.at(1)->comment(),
             QStringLiteral(
                 "<b>[ERROR]</b> node01, rank <a href=\"#taa_select_ranks#0\">0</a> "
                 "(process <a href=\"#taa_select_processes#100\">100</a>) contain at least "
                 "one thread spanning multiple L3 caches e.g "
                 "<a href=\"#taa_select_threads#taa_focus#1\">1</a> over L3 caches 0 and 1<br/>"));
    QCOMPARE(comments.at(1)->friendlyComment(),
             QStringLiteral("<b>[ERROR]</b> at least one thread spans multiple L3 caches<br/>"));
}

void TestThreadAffinityRegionChecks::tooManyFew_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("processFinding");
    QTest::addColumn<QString>("threadFinding");
    QStringList fourByFour;
    // Process p takes PUs 4p to 4p + 3, so the 16 threads fill the 16 cores of twoSockets and only
    // the number of processes can be off.
    for (int p = 0; p < 4; ++p)
        fourByFour << QStringLiteral("m:%1 o:%2 o:%3 o:%4")
                          .arg(4 * p)
                          .arg(4 * p + 1)
                          .arg(4 * p + 2)
                          .arg(4 * p + 3);
    QTest::newRow("8 single-threaded on 16 cores")
        << twoSockets << onePerPu(8)
        << "number of processes allocated to node may be less than ideal. 8 are currently "
           "allocated, but consider using 16 (1 per core)"
        << "";
    // Packages and NUMA nodes also number two, but the text names the L3 cache, the innermost of
    // the three.
    QTest::newRow("4 processes of 4 threads")
        << twoSockets << fourByFour
        << "number of processes allocated to node may be greater than ideal. 4 are currently "
           "allocated, but consider using 2 (1 per L3Cache)"
        << "";
    // With a single process the advice is softened to "if possible", and the verb turns singular.
    // One thread on 16 cores brings no thread finding here.
    QTest::newRow("one process")
        << twoSockets << onePerPu(1)
        << "number of processes allocated to node may be less than ideal. 1 is currently "
           "allocated, but if possible consider using 16 (1 per core)"
        << "";
    QTest::newRow("one per core") << twoSockets << onePerPu(16) << ""
                                  << "";
    QTest::newRow("too many single-threaded")
        << "core:2 pu:1" << onePerPu(3)
        << "number of processes allocated to node may be greater than ideal. 3 are currently "
           "allocated, but consider using 2 (1 per core)"
        << "";
    QTest::newRow("threads fewer than cores")
        << "pack:1 core:8 pu:1" << QStringList {"m:0 o:1", "m:2 o:3"}
        << "number of processes allocated to node may be greater than ideal. 2 are currently "
           "allocated, but consider using 1 (1 per Package)"
        << "number of threads allocated to node may be less than ideal. 4 are currently "
           "allocated, but consider using 8 (1 per core)";
    // The node has 4 PUs but 2 cores, and the ideal goes by cores: 5 threads are compared with 2.
    QTest::newRow("threads more than cores")
        << "pack:1 core:2 pu:2" << QStringList {"m:0 o:1 o:2 o:3 o:3"} << ""
        << "number of threads allocated to node may be greater than ideal. 5 are currently "
           "allocated, but consider using 2 (1 per core)";
    QTest::newRow("NUMA nodes")
        << "numa:2 core:2 pu:1" << QStringList {"m:0 o:1"}
        << "number of processes allocated to node may be less than ideal. 1 is currently "
           "allocated, but if possible consider using 2 (1 per NUMANode)"
        << "";
    // Groups are not among the types a recommendation can be based on, and neither are bare PUs in
    // the next row, so there is no ideal number to compare with.
    QTest::newRow("no candidate type") << "group:2 pu:2" << onePerPu(3) << ""
                                       << "";
    QTest::newRow("PUs straight under the machine") << "pu:4" << onePerPu(3) << ""
                                                    << "";
    QTest::newRow("no topology") << "" << onePerPu(3) << ""
                                 << "";
    QTest::newRow("no visible process") << twoSockets << QStringList {"h:0", "h:1"} << ""
                                        << "";
}

void TestThreadAffinityRegionChecks::tooManyFew()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, processes);
    QFETCH(QString, processFinding);
    QFETCH(QString, threadFinding);
    CheckNode node(topology);
    addProcesses(node, processes);
    const QString head = QStringLiteral("<b>[INFORMATION]</b> node01, ");
    const QString tail = QStringLiteral(" for improved utilization.<br/>");
    const auto byProcess = node.review(ThreadAffinityTooManyFewProcess());
    const auto byThread = node.review(ThreadAffinityTooManyFewThread());
    // Emptiness is compared before the loop, because the loop passes over an empty result and
    // would miss an expected comment that never came.
    QCOMPARE(byProcess.isEmpty(), processFinding.isEmpty());
    QCOMPARE(byThread.isEmpty(), threadFinding.isEmpty());
    for (const auto &pair :
         {qMakePair(byProcess, processFinding), qMakePair(byThread, threadFinding)}) {
        if (pair.first.isEmpty())
            continue;
        QCOMPARE(pair.first.size(), 1);
        QCOMPARE(pair.first.first()->category(), Information);
        QCOMPARE(pair.first.first()->comment(), head + pair.second + tail);
        // The finding is about the whole node, yet only its first process is named as culprit.
        QCOMPARE(pair.first.first()->culpritProcesses().toPaddedString(0), QStringLiteral("100"));
        QCOMPARE(pair.first.first()->culpritRanks().toPaddedString(0), QStringLiteral("0"));
    }
}

void TestThreadAffinityRegionChecks::tooManyFewTexts()
{
    CheckNode single(twoSockets);
    addProcesses(single, onePerPu(1));
    const auto process = single.review(ThreadAffinityTooManyFewProcess());
    QCOMPARE(process.size(), 1);
    QCOMPARE(
        process.first()->friendlyComment(),
        QStringLiteral("<b>[INFORMATION]</b> if possible consider improving node utilization by "
                       "running 16 processes per node (1 process per core).<br/>"));
    const auto *comment
        = dynamic_cast<const ThreadAffinityTooManyFew::ThreadAffinityTooManyFewComment *>(
            process.first().data());
    QVERIFY(comment);
    QCOMPARE(comment->smallestRegionType(), 2);
    // The ideal comes first: 16 processes wanted, 1 running.
    QCOMPARE(comment->idealActual(), qMakePair(16, 1));
    QVERIFY(comment->friendlyDescription().isEmpty());

    // Three threads share one core, so the ideal is 1 and the text has to use the singular
    // "thread". There are too many rather than too few, and "if possible" is absent.
    CheckNode threads("pack:1 core:1 pu:2");
    addProcesses(threads, {"m:0 o:0 o:1"});
    const auto thread = threads.review(ThreadAffinityTooManyFewThread());
    QCOMPARE(thread.size(), 1);
    QCOMPARE(thread.first()->friendlyComment(),
             QStringLiteral("<b>[INFORMATION]</b> consider improving node utilization by running 1 "
                            "thread per node (1 thread per core).<br/>"));
}

void TestThreadAffinityRegionChecks::analyserOrder()
{
    // Unbound, overlapping and oversubscribed, spread over packages unevenly.
    CheckNode node("pack:2 numa:1 core:2 pu:2");
    // Masks 0-7 cover all 8 PUs and so count as unbound; five processes have such threads and
    // overlap. The last process is bound but puts two threads on PU 0, and its 2-3 covers a whole
    // core.
    addProcesses(node, {"m:0-7 o:0-7", "m:0-7", "m:0-7", "m:0-7", "m:0-7 o:0", "m:0 o:0 o:2-3"});
    const auto comments = ThreadAffinityExemplarAnalyser().review(
        ThreadAffinityExemplarView(node.exemplar, node.data, DefaultThreadAffinityThreadFilter(),
                                   false),
        node.data);
    QList<int> checks;
    for (const auto &comment : comments)
        checks << checkOf(comment.data());
    QList<int> sorted = checks;
    // The sorted copy equals the original only if the check numbers never fall. Repeats are fine,
    // as one check may make several comments.
    std::stable_sort(sorted.begin(), sorted.end());
    QCOMPARE(checks, sorted);
    QVERIFY(!checks.contains(0));
    // The no-bindings error comes before the oversubscription error.
    QCOMPARE(checks.first(), 1);
    QVERIFY(checks.contains(4));
    // Checks 1 and 4 are asserted above. Number 8, the thread imbalance, is not listed, so nothing
    // here says whether it reports anything.
    for (int check : {2, 3, 5, 6, 7, 9, 10})
        QVERIFY2(checks.contains(check), qPrintable(QString::number(check)));
}

void TestThreadAffinityRegionChecks::analyserFindsNothing()
{
    // Two cores with one bound process each leave no check anything to say: nothing is shared,
    // unused or uneven, and there is one process per core.
    CheckNode node("core:2 pu:1");
    addProcesses(node, {"m:0", "m:1"});
    const ThreadAffinityExemplarView view(node.exemplar, node.data,
                                          DefaultThreadAffinityThreadFilter(), false);
    QVERIFY(ThreadAffinityExemplarAnalyser().review(view, node.data).isEmpty());
}

void TestThreadAffinityRegionChecks::analyserReviewsAlike()
{
    CheckNode node(twoSockets);
    addProcesses(node, {"m:0-15", "m:0-15 o:0", "m:3"});
    const ThreadAffinityExemplarView view(node.exemplar, node.data,
                                          DefaultThreadAffinityThreadFilter(), false);
    // The same const analyser reviews twice, so a result kept from the first run would show up in
    // the second.
    const ThreadAffinityExemplarAnalyser analyser;
    const auto first = analyser.review(view, node.data);
    const auto second = analyser.review(view, node.data);
    QVERIFY(!first.isEmpty());
    QCOMPARE(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i) {
        // Compares pointers: each review has to make new comment objects, although their texts are
        // equal.
        QVERIFY(first.at(i) != second.at(i));
        QCOMPARE(first.at(i)->comment(), second.at(i)->comment());
        QCOMPARE(first.at(i)->friendlyComment(), second.at(i)->friendlyComment());
    }
}

QTEST_GUILESS_MAIN(TestThreadAffinityRegionChecks)
#include "tst_threadaffinityregionchecks.moc"
