/*
 * Tests SectionMap, which stores hidden sections as runs in a red-black tree and converts between
 * section indices and the positions left once hidden ones are skipped. The helpers reach the tree
 * through d_func() and check its structure as well as its answers. Fixed cases cover merging,
 * splitting, spans and the ends of the qint64 range. A long random sequence then compares the map
 * with a plain set of hidden indices.
 */
#include "gui-util/sectionmap.h"

#include <QRandomGenerator>
#include <QtTest>

#include <set>

namespace {

// Hidden sections from start to start + count - 1, copied out of a node.
struct Run
{
    qint64 start;
    qint64 count;
};

// Walks the tree and checks order, separation, colours and totals. Returns
// the black height, or -1 after a failed check (with the reason in `why`).
int checkNode(const SectionMapNode *n, const SectionMapNode *parent, qint64 *total,
              std::vector<Run> *runs, QString *why)
{
    if (!n) {
        *total = 0;
        // An empty subtree counts as one black level, so a valid height is at least 1 and cannot
        // be mistaken for -1.
        return 1;
    }
    // The root is checked against nullptr, which checkTree passes in.
    if (n->parent != parent) {
        *why = QStringLiteral("bad parent link at %1").arg(n->start);
        return -1;
    }
    if (n->count < 1) {
        *why = QStringLiteral("empty run at %1").arg(n->start);
        return -1;
    }
    // Colour 0 is red and 1 is black.
    if (n->colour == 0 && ((n->left && n->left->colour == 0) || (n->right && n->right->colour == 0))) {
        *why = QStringLiteral("red node with red child at %1").arg(n->start);
        return -1;
    }
    qint64 lt = 0, rt = 0;
    // Left subtree, own run, right subtree: this order makes runs come out sorted whenever the
    // tree is ordered, which checkTree then verifies.
    const int lh = checkNode(n->left, n, &lt, runs, why);
    if (lh < 0)
        return -1;
    runs->push_back({n->start, n->count});
    const int rh = checkNode(n->right, n, &rt, runs, why);
    if (rh < 0)
        return -1;
    // Equal black heights, together with no red node having a red child, are what keep the tree's
    // depth logarithmic.
    if (lh != rh) {
        *why = QStringLiteral("black heights differ at %1").arg(n->start);
        return -1;
    }
    // Compares the stored totals with sums built up from the leaves, so a total missed in a
    // rotation or removal shows up at the node concerned.
    if (lt != n->leftTotal || rt != n->rightTotal) {
        *why = QStringLiteral("wrong totals at %1").arg(n->start);
        return -1;
    }
    *total = lt + rt + n->count;
    // Only black nodes add to the height; a red one passes its children's height on.
    return lh + (n->colour == 1 ? 1 : 0);
}

// Empty string when the map's tree is sound and equals `expected` (in order).
QString checkTree(const SectionMap &map, std::vector<Run> *runsOut = nullptr)
{
    const SectionMapNode *root = map.d_func().root;
    if (root && root->colour != 1)
        return QStringLiteral("red root");
    qint64 total = 0;
    std::vector<Run> runs;
    QString why;
    if (checkNode(root, nullptr, &total, &runs, &why) < 0)
        return why;
    // Starting at 1 compares neighbours only, so an empty or one-run tree passes. The last run's
    // end is never computed, which matters when it reaches the largest qint64 and the sum would
    // overflow.
    for (size_t i = 1; i < runs.size(); ++i) {
        const Run &a = runs[i - 1];
        // Touching counts as an error too, because neighbouring runs must have been merged: 5 with
        // count 1 next to 6 gives 6 >= 6.
        if (a.start + a.count >= runs[i].start)
            return QStringLiteral("runs %1 and %2 touch or overlap").arg(a.start).arg(runs[i].start);
    }
    // Reached only by a sound tree; after a failure the caller's vector keeps its old contents.
    if (runsOut)
        *runsOut = runs;
    return QString();
}

// Gives 0 for an empty tree and also for an unsound one, because checkTree then leaves runs
// untouched.
int nodeCount(const SectionMap &map)
{
    std::vector<Run> runs;
    checkTree(map, &runs);
    return int(runs.size());
}

// The obvious model: a set of hidden indices.
struct NaiveMap
{
    std::set<qint64> hidden;

    qint64 hiddenBefore(qint64 s) const
    {
        // lower_bound stops at s itself, so s is not counted even when hidden.
        return qint64(std::distance(hidden.begin(), hidden.lower_bound(s)));
    }
    qint64 sectionPos(qint64 s) const
    {
        // With 2 and 5 to 7 hidden, section 7 walks back to 5 and has one hidden index before it,
        // giving position 4.
        if (hidden.count(s)) { // a hidden section sits where its run begins
            while (hidden.count(s - 1))
                --s;
        }
        return s - hiddenBefore(s);
    }
};

} // namespace

class tst_SectionMap : public QObject
{
    Q_OBJECT

private slots:
    void emptyMap_data();
    void emptyMap();
    void mergesAdjacentHides();
    void showSplitsAndRemoves();
    void positionsInsideRun();
    void spanHiddenTest_data();
    void spanHiddenTest();
    void hugeSpanIsOneRun();
    void hideSpanOverRuns();
    void showSpanAcrossRuns();
    void extremeIndices();
    void randomAgainstNaiveModel_data();
    void randomAgainstNaiveModel();
};

void tst_SectionMap::emptyMap_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-17);
    QTest::newRow("large") << (qint64(1) << 60);
    QTest::newRow("min") << std::numeric_limits<qint64>::min();
    QTest::newRow("max") << std::numeric_limits<qint64>::max();
}

void tst_SectionMap::emptyMap()
{
    QFETCH(qint64, value);
    SectionMap map;
    // With nothing hidden both conversions are the identity, right up to the ends of the range.
    QCOMPARE(map.sectionPos(value), value);
    QCOMPARE(map.sectionAt(value), value);
    QVERIFY(!map.isSectionHidden(value));
}

void tst_SectionMap::mergesAdjacentHides()
{
    SectionMap map;
    map.hideSection(5);
    map.hideSection(7);
    QCOMPARE(nodeCount(map), 2);
    // Section 6 touches both runs, so three pieces must end up as the single run 5 to 7.
    map.hideSection(6);
    QCOMPARE(checkTree(map), QString());
    QCOMPARE(nodeCount(map), 1);
    QCOMPARE(map.d_func().root->start, qint64(5));
    QCOMPARE(map.d_func().root->count, qint64(3));
    // Three sections are hidden before 8, so it sits at 8 - 3 = 5; in return, position 5 belongs
    // to 8, not to the hidden 5.
    QCOMPARE(map.sectionPos(8), qint64(5));
    QCOMPARE(map.sectionAt(5), qint64(8));
    map.hideSection(6); // already hidden: nothing changes
    QCOMPARE(map.d_func().root->count, qint64(3));
}

void tst_SectionMap::showSplitsAndRemoves()
{
    SectionMap map;
    map.hideSections(5, 7);
    // Showing the middle of 5 to 7 leaves two runs of one section each.
    map.showSection(6);
    std::vector<Run> runs;
    QCOMPARE(checkTree(map, &runs), QString());
    QCOMPARE(int(runs.size()), 2);
    QCOMPARE(runs[0].start, qint64(5));
    QCOMPARE(runs[0].count, qint64(1));
    QCOMPARE(runs[1].start, qint64(7));
    QCOMPARE(runs[1].count, qint64(1));
    // A run of one section disappears with its node instead of staying with count 0, which
    // checkNode rejects.
    map.showSection(5);
    QCOMPARE(checkTree(map, &runs), QString());
    QCOMPARE(int(runs.size()), 1);
    QCOMPARE(runs[0].start, qint64(7));
    map.showSection(100); // not hidden
    QCOMPARE(nodeCount(map), 1);
}

void tst_SectionMap::positionsInsideRun()
{
    SectionMap map;
    // Both ends are included, so this hides ten sections.
    map.hideSections(10, 19);
    for (qint64 s = 10; s <= 19; ++s)
        QCOMPARE(map.sectionPos(s), qint64(10));
    // The first shown section after the run shares position 10 with the hidden ones, and
    // sectionAt(10) resolves to this shown one.
    QCOMPARE(map.sectionPos(20), qint64(10));
    QCOMPARE(map.sectionAt(10), qint64(20));
    QCOMPARE(map.sectionAt(9), qint64(9));
}

void tst_SectionMap::spanHiddenTest_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<bool>("hidden");
    // The test hides 10 to 19. The answer is true only if the whole span is hidden, so one shown
    // section at either end makes it false.
    QTest::newRow("whole run") << qint64(10) << qint64(19) << true;
    QTest::newRow("past the end") << qint64(10) << qint64(20) << false;
    QTest::newRow("first shown") << qint64(9) << qint64(12) << false;
    QTest::newRow("inner part") << qint64(12) << qint64(15) << true;
}

void tst_SectionMap::spanHiddenTest()
{
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(bool, hidden);
    SectionMap map;
    map.hideSections(10, 19);
    QCOMPARE(map.isSectionHidden(first, last), hidden);
}

void tst_SectionMap::hugeSpanIsOneRun()
{
    SectionMap map;
    // Storage grows with the number of runs, not of sections: 10^12 hidden sections need one node.
    map.hideSections(0, 999999999999LL);
    QCOMPARE(nodeCount(map), 1);
    QCOMPARE(map.d_func().root->count, qint64(1000000000000LL));
    QCOMPARE(map.sectionAt(0), qint64(1000000000000LL));
    // Hiding the same span again over scattered holes stays immediate.
    for (qint64 s = 1; s < 1000000000000LL; s *= 7)
        map.showSection(s);
    // The loop showed the powers of 7 from 1 to 7^14, fifteen holes that cut the run into sixteen.
    // Hiding the span again has to absorb them all.
    map.hideSections(0, 999999999999LL);
    QCOMPARE(checkTree(map), QString());
    QCOMPARE(nodeCount(map), 1);
    map.showSections(0, 999999999999LL);
    QCOMPARE(nodeCount(map), 0);
}

void tst_SectionMap::hideSpanOverRuns()
{
    SectionMap map;
    map.hideSections(2, 4);
    map.hideSections(7, 9);
    // The span starts inside one run and ends inside the other, so the result is their union with
    // the gap: 2 to 9, eight sections.
    map.hideSections(3, 8);
    std::vector<Run> runs;
    QCOMPARE(checkTree(map, &runs), QString());
    QCOMPARE(int(runs.size()), 1);
    QCOMPARE(runs[0].start, qint64(2));
    QCOMPARE(runs[0].count, qint64(8));
}

void tst_SectionMap::showSpanAcrossRuns()
{
    SectionMap map;
    map.hideSections(0, 9);
    map.hideSections(20, 29);
    map.hideSections(40, 49);
    // Cuts the first run to 0 to 4, removes the middle one entirely and cuts the last to 45 to 49.
    map.showSections(5, 44);
    std::vector<Run> runs;
    QCOMPARE(checkTree(map, &runs), QString());
    QCOMPARE(int(runs.size()), 2);
    QCOMPARE(runs[0].start, qint64(0));
    QCOMPARE(runs[0].count, qint64(5));
    QCOMPARE(runs[1].start, qint64(45));
    QCOMPARE(runs[1].count, qint64(5));
    map.showSections(9, 3); // reversed span: nothing
    QCOMPARE(nodeCount(map), 2);
}

void tst_SectionMap::extremeIndices()
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    SectionMap map;
    // Together with the next call this makes a run that ends at the largest index, so one past its
    // end does not fit in a qint64.
    map.hideSection(max);
    map.hideSection(max - 1);
    map.hideSection(min);
    QCOMPARE(checkTree(map), QString());
    QCOMPARE(nodeCount(map), 2);
    QVERIFY(map.isSectionHidden(max - 1, max));
    // The run starts at max - 1 and one hidden section, min, lies before it: max - 1 - 1 = max -
    // 2.
    QCOMPARE(map.sectionPos(max), max - 2);
    map.showSection(max);
    QVERIFY(!map.isSectionHidden(max));
    map.clear();
    // The full range has 2^64 sections, more than a qint64 count can hold. The test fixes only
    // that the tree stays valid and the lower end is hidden.
    map.hideSections(min, max); // cut to the widest run
    QCOMPARE(checkTree(map), QString());
    QVERIFY(map.isSectionHidden(min));
}

void tst_SectionMap::randomAgainstNaiveModel_data()
{
    QTest::addColumn<QList<qint64>>("bases");
    QTest::addColumn<int>("width");
    // A dense range, -20 to 119, where runs meet, merge and split often.
    QTest::newRow("small") << QList<qint64>{-20} << 140;
    // Four narrow windows far apart, so that hidden counts from low windows must carry over to
    // positions near 2^62.
    QTest::newRow("62-bit") << QList<qint64>{0, qint64(1) << 40, (qint64(1) << 61) + 12345,
                                             (qint64(1) << 62) - 64}
                            << 64;
}

// Random hides and shows of single sections and spans, checked after every
// step against a set of hidden indices.
void tst_SectionMap::randomAgainstNaiveModel()
{
    QFETCH(QList<qint64>, bases);
    QFETCH(int, width);
    // The fixed seed repeats the same steps on every run, so the step number in a failure message
    // can be reproduced.
    QRandomGenerator rng(20240611);
    SectionMap map;
    NaiveMap naive;
    auto randomIndex = [&] { return bases.at(rng.bounded(bases.size())) + rng.bounded(width); };

    for (int step = 0; step < 3000; ++step) {
        const int op = rng.bounded(5);
        qint64 a = randomIndex();
        // For width 140 this gives a - 2 to a + 33, so now and then the span is reversed.
        qint64 b = a + rng.bounded(width / 4 + 1) - 2;
        switch (op) {
        case 0:
            map.hideSection(a);
            naive.hidden.insert(a);
            break;
        case 1:
            map.showSection(a);
            naive.hidden.erase(a);
            break;
        case 2:
            // Hiding gets its ends put in order; showing below does not, so there a reversed span
            // must change nothing, just as the set's loop runs zero times.
            if (b < a)
                std::swap(a, b);
            map.hideSections(a, b);
            for (qint64 s = a; s <= b; ++s)
                naive.hidden.insert(s);
            break;
        case 3:
            map.showSections(a, b);
            for (qint64 s = a; s <= b; ++s)
                naive.hidden.erase(s);
            break;
        default:
            // Clears on about one step in 200, which leaves the tree time to grow in between.
            if (rng.bounded(40) == 0) {
                map.clear();
                naive.hidden.clear();
            }
            break;
        }
        const QString why = checkTree(map);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(why)));
        // The tree is checked after each step, but the comparison of answers runs only on every
        // seventh, because the set counts its elements one by one.
        if (step % 7 != 0)
            continue;
        for (qint64 base : bases) {
            // Goes two sections past each side of the window to catch errors just outside it.
            for (qint64 s = base - 2; s < base + width + 2; ++s) {
                const bool hidden = naive.hidden.count(s) != 0;
                QCOMPARE(map.isSectionHidden(s), hidden);
                QCOMPARE(map.sectionPos(s), naive.sectionPos(s));
                // Only a shown section can be found again from its position; a hidden one shares
                // its position with the next shown one.
                if (!hidden) {
                    const qint64 pos = s - naive.hiddenBefore(s);
                    QCOMPARE(map.sectionAt(pos), s);
                }
            }
        }
        qint64 total = 0;
        // The root's two subtree totals plus its own count cover the whole tree, and an empty map
        // keeps 0.
        if (const SectionMapNode *root = map.d_func().root)
            total = root->leftTotal + root->rightTotal + root->count;
        QCOMPARE(total, qint64(naive.hidden.size()));
    }
}

// No widgets or pixmaps are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_SectionMap)
#include "tst_sectionmap.moc"
