/*
 * Exercises the per-rank thread counts, GPU thread counts, current-group flag and unexpected-stop
 * marks of KIVPSVModelItem, on single nodes and through merging, copying, rank mapping and XML.
 * Most trees are built with addPath from frame names parted by semicolons and compared as one
 * string from dump. In that string the brackets hold counts as rank=threads, a star means current
 * group, an exclamation mark means an unexpected stop on the node itself, and a caret means a stop
 * somewhere below it.
 */
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/positionresponse.h"
#include "psvfixture.h"

#include <QtTest>

#include <memory>

using namespace psvfixture;

namespace {

using Index = TypesafeIndex<ThreadIndexTag>;

// Walks down one child per frame name, starting at root. Every prefix of the path must already be
// in the tree, because the node found for one name is the one searched for the next.
KIVPSVModelItem *nodeAt(KIVPSVModelItem *root, const QString &frames)
{
    KIVPSVModelItem *node = root;
    for (const QString &frame : frames.split(QLatin1Char(';')))
        node = node->findChildKIVModelItem(position(frame));
    return node;
}

} // namespace

class TestKIVPSVModelItem : public QObject
{
    Q_OBJECT

private slots:
    void countsAndCurrentGroup();
    // Qt Test runs the slot with the _data suffix first and then the plain slot once per row, so
    // the two names have to stay in step.
    void gpuThreadsCountHostThreadOnce_data();
    void gpuThreadsCountHostThreadOnce();
    void unexpectedStopMarksAncestors();
    void unexpectedStopsMarkedInTurn_data();
    void unexpectedStopsMarkedInTurn();
    void unexpectedStopOnEveryLevelOfDeepChain();
    void mergeAddsCounts();
    void mergeCarriesMarks();
    void mergeOfPlainNodeKeepsCounts();
    void kernelName();
    void findDescendant();
    void readingReplacesCounts();
    void roundTrip();
    void processSets();
    void mapRanksAndBrief();
    void copyKeepsCounts();
};

void TestKIVPSVModelItem::countsAndCurrentGroup()
{
    KIVPSVModelItem node;
    // Rank 4 goes 2, 3, 4 and back to 3 as threads are added and one is removed, while rank 2 ends
    // with 1. That gives 4 threads in 2 processes.
    node.addThreads(4, 2, false, false);
    node.addThread(4, true, false);
    QCOMPARE(node.processToThreadCountMap().toString(), QStringLiteral("4=3"));
    QVERIFY(node.isCurrentGroup());
    node.addThread(4, false, false);
    // A later thread outside the current group doesn't clear the flag that an earlier one set.
    QVERIFY(node.isCurrentGroup());
    node.addThread(2, false, false);
    node.removeThread(4);
    QCOMPARE(node.processToThreadCountMap().toString(), QStringLiteral("2=1,4=3"));
    QCOMPARE(node.totalThreads(), 4);
    QCOMPARE(node.totalProcesses(), 2);
}

void TestKIVPSVModelItem::gpuThreadsCountHostThreadOnce_data()
{
    // Each step: "rank:thread:n".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("gpuThreads");
    // Thread 2 reports twice and thread 5 once, so there are 2 host threads, while the GPU counts
    // add up to 32 + 64 + 16 = 112.
    QTest::newRow("one rank") << QStringList({"0:2:32", "0:2:64", "0:5:16"}) << "0=2"
                              << "0=112";
    // The same thread index on another rank is another host thread.
    QTest::newRow("two ranks") << QStringList({"0:2:32", "1:2:64", "0:2:16"}) << "0-1=1"
                               << "0=48,1=64";
}

void TestKIVPSVModelItem::gpuThreadsCountHostThreadOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, threads);
    QFETCH(QString, gpuThreads);
    KIVPSVModelItem node;
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(':'));
        node.addGpuThreads(parts.at(0).toInt(), Index(parts.at(1).toInt()), parts.at(2).toInt(),
                           false, false);
    }
    QCOMPARE(node.processToThreadCountMap().toString(), threads);
    QCOMPARE(node.processToGpuThreadCountMap().toString(), gpuThreads);
}

void TestKIVPSVModelItem::unexpectedStopMarksAncestors()
{
    KIVPSVModelItem root;
    KIVPSVModelItem *c = addPath(&root, QStringLiteral("a;b;c"), 0);
    addPath(&root, QStringLiteral("x"), 0);
    c->setUnexpectedStop(true);
    QCOMPARE(dump(&root), QStringLiteral("^{a[0=1]^{b[0=1]^{c[0=1]!}},x[0=1]}"));
    // Passing false leaves an existing mark in place.
    c->setUnexpectedStop(false);
    QVERIFY(c->isUnexpectedStop());
}

void TestKIVPSVModelItem::unexpectedStopsMarkedInTurn_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("expected");
    // All paths are added for rank 0, so a node's count is the number of paths through it: a has
    // 3, b has 2 and x has 1.
    const QStringList tree {QStringLiteral("a;b;c"), QStringLiteral("a;b;d"), QStringLiteral("a;e"),
                            QStringLiteral("x;y")};
    // b already carries its own mark when c is marked, and must still gain the caret for the stop
    // below it. The next row wants the same dump from the other order.
    QTest::newRow("inner then deeper")
        << tree << QStringList {QStringLiteral("a;b"), QStringLiteral("a;b;c")}
        << QStringLiteral("^{a[0=3]^{b[0=2]!^{c[0=1]!,d[0=1]},e[0=1]},x[0=1]{y[0=1]}}");
    QTest::newRow("deeper then inner")
        << tree << QStringList {QStringLiteral("a;b;c"), QStringLiteral("a;b")}
        << QStringLiteral("^{a[0=3]^{b[0=2]!^{c[0=1]!,d[0=1]},e[0=1]},x[0=1]{y[0=1]}}");
    QTest::newRow("siblings")
        << tree << QStringList {QStringLiteral("a;b;c"), QStringLiteral("a;b;d")}
        << QStringLiteral("^{a[0=3]^{b[0=2]^{c[0=1]!,d[0=1]!},e[0=1]},x[0=1]{y[0=1]}}");
    // On the way up from d, a already has its caret from e, but b in between doesn't have one yet
    // and must get it.
    QTest::newRow("branches")
        << tree << QStringList {QStringLiteral("a;e"), QStringLiteral("x;y"), QStringLiteral("a;b;d")}
        << QStringLiteral("^{a[0=3]^{b[0=2]^{c[0=1],d[0=1]!},e[0=1]!},x[0=1]^{y[0=1]!}}");
    QTest::newRow("top down")
        << tree << QStringList {QStringLiteral("a"), QStringLiteral("a;b"), QStringLiteral("a;b;c")}
        << QStringLiteral("^{a[0=3]!^{b[0=2]!^{c[0=1]!,d[0=1]},e[0=1]},x[0=1]{y[0=1]}}");
    QTest::newRow("twice")
        << tree << QStringList {QStringLiteral("x;y"), QStringLiteral("x;y")}
        << QStringLiteral("^{a[0=3]{b[0=2]{c[0=1],d[0=1]},e[0=1]},x[0=1]^{y[0=1]!}}");
}

void TestKIVPSVModelItem::unexpectedStopsMarkedInTurn()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, marked);
    QFETCH(QString, expected);
    KIVPSVModelItem root;
    for (const QString &path : paths)
        addPath(&root, path, 0);
    for (const QString &path : marked)
        nodeAt(&root, path)->setUnexpectedStop(true);
    QCOMPARE(dump(&root), expected);
}

void TestKIVPSVModelItem::unexpectedStopOnEveryLevelOfDeepChain()
{
    // Each level is marked as it is created, in the order a reader meets
    // them; this once walked to the root from every level.
    const int depth = 40000;
    KIVPSVModelItem root;
    KIVPSVModelItem *node = &root;
    // Going to the root from every one of 40000 levels would take about 800 million steps, so
    // marking that way would show up as a very slow run.
    for (int level = 0; level < depth; ++level) {
        node = node->createChild(position(QStringLiteral("f%1").arg(level)));
        node->setUnexpectedStop(true);
    }
    int marked = 0;
    for (KIVPSVModelItem *p = node; p; p = p->parentKIVModelItem()) {
        // The deepest node has nothing below it and so no caret; it is let through here and
        // checked on its own after the loop.
        if (p != node && !p->isUnexpectedStopAncestor())
            break;
        ++marked;
    }
    QCOMPARE(marked, depth + 1);
    QVERIFY(!node->isUnexpectedStopAncestor());
    QVERIFY(node->isUnexpectedStop());
    QVERIFY(!root.isUnexpectedStop());
}

void TestKIVPSVModelItem::mergeAddsCounts()
{
    KIVPSVModelItem a;
    KIVPSVModelItem b;
    a.addThreads(0, 1, false, false);
    b.addThreads(0, 2, false, false);
    b.addThreads(1, 1, false, false);
    a.mergePSVModelItem(b, nullptr);
    QCOMPARE(a.processToThreadCountMap().toString(), QStringLiteral("0=3,1=1"));
}

void TestKIVPSVModelItem::mergeCarriesMarks()
{
    KIVPSVModelItem root;
    addPath(&root, QStringLiteral("main;f"), 0);
    auto other = std::make_unique<KIVPSVModelItem>();
    KIVPSVModelItem *f = addPath(other.get(), QStringLiteral("main;f"), 1);
    f->addThread(1, true, true);
    root.mergePSVModelItem(*other, nullptr);
    // Both trees have main;f, so the nodes are joined by position: rank 1 brings 2 threads to f,
    // and main and root gain the caret along with f's own marks.
    QCOMPARE(dump(&root), QStringLiteral("^{main[0-1=1]^{f[0=1,1=2]*!}}"));
}

void TestKIVPSVModelItem::mergeOfPlainNodeKeepsCounts()
{
    // A plain node has no counts: merging one checks its kind first.
    KIVPSVModelItem root;
    addPath(&root, QStringLiteral("main"), 0);
    PSVModelItem plain;
    // The plain child has the same position as main in root, so the merge pairs the two and must
    // leave main at 0=1.
    new PSVModelItem(&plain, position(QStringLiteral("main")));
    root.mergePSVModelItem(plain, nullptr);
    QCOMPARE(dump(&root), QStringLiteral("{main[0=1]}"));
}

void TestKIVPSVModelItem::kernelName()
{
    KIVPSVModelItem root;
    KIVPSVModelItem *main = addPath(&root, QStringLiteral("main"), 0);
    // K and d have GPU threads and main has none. The name is that of the outermost GPU node on
    // the way up, so d and K both answer K.
    KIVPSVModelItem *k = root.createChild(position(QStringLiteral("K")));
    k->addGpuThreads(0, Index(1), 32, false, false);
    KIVPSVModelItem *d = k->createChild(position(QStringLiteral("d")));
    d->addGpuThreads(0, Index(1), 32, false, false);
    QCOMPARE(d->getKernelName(), QStringLiteral("K"));
    QCOMPARE(k->getKernelName(), QStringLiteral("K"));
    QCOMPARE(main->getKernelName(), QString());
    QCOMPARE(root.getKernelName(), QString());
}

void TestKIVPSVModelItem::findDescendant()
{
    KIVPSVModelItem root;
    KIVPSVModelItem *g = addPath(&root, QStringLiteral("main m.c:5;g g.c:7"), 0);
    QCOMPARE(root.findDescendant({}), &root);
    PositionResponse inner(QStringLiteral("g.c"), 7, QStringLiteral("g"));
    PositionResponse outer(QStringLiteral("m.c"), 5, QStringLiteral("main"));
    // The frames are listed innermost first, the reverse of the path in the tree. An empty list
    // gives the starting node, and a frame without a match gives null.
    QCOMPARE(root.findDescendant({&inner, &outer}), g);
    PositionResponse other(QStringLiteral("m.c"), 6, QStringLiteral("main"));
    QCOMPARE(root.findDescendant({&inner, &other}), nullptr);
}

void TestKIVPSVModelItem::readingReplacesCounts()
{
    KIVPSVModelItem node;
    node.addThreads(3, 2, true, false);
    // The element has no counts and no group attribute, so both must be gone afterwards: reading
    // replaces the old content instead of adding to it.
    QVERIFY(read(node, QStringLiteral("<node function=\"f\"/>")));
    QVERIFY(node.processToThreadCountMap().isEmpty());
    QVERIFY(!node.isCurrentGroup());
}

void TestKIVPSVModelItem::roundTrip()
{
    KIVPSVModelItem root;
    root.addThreads(0, 3, false, false);
    // The last argument gives both frames 2 threads; the thread added next raises f to 3 and sets
    // both of its marks.
    KIVPSVModelItem *f = addPath(&root, QStringLiteral("main m.c:5;f f.c:2"), 0, 2);
    f->addThread(0, true, true);
    // The address is given in hex here and written in decimal below: 7f00 is 32512.
    KIVPSVModelItem *k = root.createChild(position(QStringLiteral("K k.cu:9@7f00")));
    k->addGpuThreads(1, Index(0), 64, false, false);
    const QString text = write(root);
    QCOMPARE(text, QStringLiteral(
                 "<response processes=\"0=3\"><node function=\"main\" file=\"m.c\" line=\"5\" "
                 "processes=\"0=2\"><node function=\"f\" file=\"f.c\" line=\"2\" processes=\"0=3\" "
                 "currentGroup=\"yes\" unexpectedStop=\"yes\"/></node><node function=\"K\" "
                 "file=\"k.cu\" line=\"9\" address=\"32512\" processes=\"1=1\" "
                 "gpu-thread-counts=\"1=64\"/></response>"));
    KIVPSVModelItem back;
    QVERIFY(read(back, text));
    QCOMPARE(dump(&back), dump(&root));
    QCOMPARE(write(back), text);
}

void TestKIVPSVModelItem::processSets()
{
    KIVPSVModelItem node;
    QVERIFY(node.hasThreadsForProcessSet(CompactSet<int>()));
    node.addThread(1, false, false);
    node.addThread(2, false, false);
    CompactSet<int> set;
    // The end of a Range is left out: 1 to 3 covers ranks 1 and 2, the two the node has.
    set.insertRange(Range<int>(1, 3));
    QVERIFY(node.hasThreadsForProcessSet(set));
    set.insertRange(Range<int>(5, 6));
    QVERIFY(!node.hasThreadsForProcessSet(set));
    QCOMPARE(node.processes().toString(), QStringLiteral("1-2"));
    KIVPSVModelItem root;
    addPath(&root, QStringLiteral("a"), 0);
    KIVPSVModelItem *b = addPath(&root, QStringLiteral("b"), 1);
    QCOMPARE(root.childWithRank(1), b);
    QCOMPARE(root.childWithRank(7), nullptr);
}

void TestKIVPSVModelItem::mapRanksAndBrief()
{
    KIVPSVModelItem root;
    addPath(&root, QStringLiteral("main;f"), 0);
    addPath(&root, QStringLiteral("main;f"), 1);
    // Rank 0 becomes 10; rank 1 has no entry in the map and keeps its number.
    root.mapRanks({{0, 10}});
    QCOMPARE(dump(&root), QStringLiteral("{main[1=1,10=1]{f[1=1,10=1]}}"));
    root.setBrief();
    // The brief mark shows as a slash in the brackets and reaches the children too, as well as the
    // root, which has no counts.
    QCOMPARE(dump(&root), QStringLiteral("[/]{main[1=1,10=1,/]{f[1=1,10=1,/]}}"));
}

void TestKIVPSVModelItem::copyKeepsCounts()
{
    KIVPSVModelItem root;
    addPath(&root, QStringLiteral("main;f"), 2)->setUnexpectedStop(true);
    KIVPSVModelItem copy(root);
    QCOMPARE(dump(&copy), dump(&root));
}

// No application object is created for these tests. The class is declared in this source file, so
// the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestKIVPSVModelItem)
#include "tst_kivpsvmodelitem.moc"
