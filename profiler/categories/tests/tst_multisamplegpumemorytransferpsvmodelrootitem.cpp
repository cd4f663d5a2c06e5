/*
 * Checks how a root merges a range of samples into one tree, where its nodes take their initial
 * values from, and how restructure() groups and names them. Samples come from text lines or
 * hand-built trees, are owned by the test and passed as raw pointers. The merging happens inside
 * the root's constructor, so a progress object has to be connected, and a sample that reacts to
 * being read has to be in the list, before the root is built. The last test builds two roots from
 * the same data, once with shared trees and once with copies, and compares them down to the last
 * bit.
 */
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "testing/gpumemorytransfertext.h"

#include <QtTest>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

using Item = MultiSampleGpuMemoryTransferPSVModelItem;
using Root = MultiSampleGpuMemoryTransferPSVModelRootItem;
using Progress = MultiSamplePSVModelProgress;

namespace {

// A sample that runs a step whenever its memory-transfer tree is asked for.
class TestSample : public Sample
{
public:
    explicit TestSample(std::function<void()> onTree)
        : mOnTree(std::move(onTree))
    {
    }
    ScalarMetricsPSVModelItem *gpuMemPsv() const override
    {
        // The step runs before the tree is handed out, so a cancel issued here comes when the root
        // has already begun with this sample.
        mOnTree();
        return Sample::gpuMemPsv();
    }

private:
    std::function<void()> mOnTree;
};

// The stages a progress object announced as finished.
void finishedStages(Progress &progress, QObject *context, QList<int> *stages)
{
    QObject::connect(&progress, &Progress::stageFinished, context,
                     [stages](Progress::Stage stage) { stages->append(int(stage)); });
}

const Item *child(const PSVModelItem &node, int index)
{
    return static_cast<const Item *>(node.childAt(index));
}

// A value to the last bit of a double.
QString valueText(const SampleValue &value)
{
    // 17 significant digits are enough to tell any two different finite doubles apart, so equal
    // texts mean equal values; a shorter format could hide a difference in the last bits.
    if (value.isDouble())
        return QString::number(value.to_double(), 'g', 17);
    return value.toFullString();
}

// A table as text, every statistic in full.
QString tableText(const ScalarMetricsPSVModelItem::Metrics &table)
{
    // Equal tables give equal text as long as both list their entries in the same key order. The
    // variance and m2 are included because, like a sum of doubles, they can be rounded differently
    // when the order of merging changes.
    QStringList entries;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const ScalarMetric &m = it.value();
        entries << QStringList {it.key(),
                                m.name(),
                                QString::number(m.num()),
                                valueText(m.min()),
                                valueText(m.max()),
                                QString::number(m.minRank()),
                                QString::number(m.maxRank()),
                                valueText(m.sum()),
                                valueText(m.mean()),
                                valueText(m.variance()),
                                valueText(m.m2()),
                                m.isExact() ? "exact" : "inexact"}
                       .join(' ');
    }
    return entries.join('\n');
}

// The first difference between two merged trees, empty when they are alike
// to the last bit: positions, whole-range, per-sample and initial tables,
// and the runs the per-sample tables are kept in.
QString difference(const Item &a, const Item &b)
{
    // A list of pairs still to be compared takes the place of recursion. takeLast() goes on with
    // the last child first, so the difference reported is the first one met in that order.
    QVector<QPair<const Item *, const Item *>> work;
    work.append(qMakePair(&a, &b));
    while (!work.isEmpty()) {
        const auto [x, y] = work.takeLast();
        const QString where = x->position().function;
        if (!positionFieldsEqual(x->position(), y->position())
            || x->childCount() != y->childCount())
            return where + QStringLiteral(": node");
        if (tableText(x->metrics()) != tableText(y->metrics()))
            return where + QStringLiteral(": whole range");
        if (tableText(x->initialMetricValues()) != tableText(y->initialMetricValues()))
            return where + QStringLiteral(": initial values");
        const auto &xr = x->perSampleMetrics().runs();
        const auto &yr = y->perSampleMetrics().runs();
        if (xr.size() != yr.size())
            return where + QStringLiteral(": runs");
        // Start and length are checked before the elements, which keeps the index e valid for both
        // runs. start + e is the sample's number within the range: in a run starting at 5 the
        // third table belongs to sample 7.
        for (size_t r = 0; r < xr.size(); ++r) {
            if (xr[r].start != yr[r].start || xr[r].elements.size() != yr[r].elements.size())
                return where + QStringLiteral(": run %1").arg(r);
            for (size_t e = 0; e < xr[r].elements.size(); ++e) {
                if (tableText(xr[r].elements[e]) != tableText(yr[r].elements[e]))
                    return where + QStringLiteral(": sample %1").arg(xr[r].start + int(e));
            }
        }
        for (int i = 0; i < x->childCount(); ++i)
            work.append(qMakePair(child(*x, i), child(*y, i)));
    }
    return QString();
}

} // namespace

// Building the root over a range of samples, and restructuring the tree.
class tst_MultiSampleGpuMemoryTransferPSVModelRootItem : public QObject
{
    Q_OBJECT

private slots:
    void capacity_data();
    void capacity();
    void ranges_data();
    void ranges();
    void samplesWithoutTrees();
    void initialValues();
    void initialValuesOfARepeatedPath();
    void earlierSamplesNotNeededAreNotRead();
    void reportsProgress();
    void cancelledBeforeTheFirstSample();
    void cancelledBetweenSamples();
    void restructure_data();
    void restructure();
    void groupAtTheRootLevel();
    void unknownLeafKeepsItsName();
    void emptyTree();
    void repeatedTrees_data();
    void repeatedTrees();

private:
    QList<Sample *> samples(const QStringList &perSample);

    std::vector<std::unique_ptr<Sample>> mOwner;
};

QList<Sample *>
tst_MultiSampleGpuMemoryTransferPSVModelRootItem::samples(const QStringList &perSample)
{
    mOwner.clear();
    return GpuMemoryTransferText::samples(perSample, mOwner);
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::capacity_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("numSamples");
    QTest::addColumn<int>("numProcesses");
    QTest::addColumn<double>("perSample");
    QTest::addColumn<double>("global");

    // The capacity per sample is 1000 hits per process, and the global one is that times the
    // number of samples: here 3 × 1000 = 3000 for both.
    QTest::newRow("one sample") << 3 << 0 << 0 << 1 << 3 << 3000.0 << 3000.0;
    QTest::newRow("4 processes, 10 samples") << 4 << 0 << 9 << 10 << 4 << 4000.0 << 40000.0;
    QTest::newRow("a later range") << 2 << 5 << 9 << 5 << 2 << 2000.0 << 10000.0;
    QTest::newRow("no processes") << 0 << 0 << 9 << 10 << 0 << 0.0 << 0.0;
    QTest::newRow("negative processes") << -2 << 0 << 9 << 10 << 0 << 0.0 << 0.0;
    // An upside-down range has 0 samples and so no global capacity, while the capacity per sample,
    // which depends on the processes alone, stays 4000.
    QTest::newRow("last below first") << 4 << 5 << 3 << 0 << 4 << 4000.0 << 0.0;
    // From 0 to INT_MAX there are 2^31 places, one more than an int can hold, so the count stops
    // at INT_MAX. The next row spans 2^32 places and stops there too.
    QTest::newRow("the widest range")
        << 1 << 0 << INT_MAX << INT_MAX << 1 << 1000.0 << 1000.0 * INT_MAX;
    QTest::newRow("from the lowest to the highest")
        << 1 << INT_MIN << INT_MAX << INT_MAX << 1 << 1000.0 << 1000.0 * INT_MAX;
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::capacity()
{
    QFETCH(int, processes);
    QFETCH(int, first);
    QFETCH(int, last);
    // The list has two samples for ranges of up to INT_MAX places: the capacity follows the range
    // asked for and not the samples found in it.
    const Root root(processes, samples({"copy hits=1", "copy hits=2"}), first, last, nullptr);
    QTEST(root.numSamples(), "numSamples");
    QTEST(root.numProcesses(), "numProcesses");
    QTEST(root.maximumHitsPerSample(), "perSample");
    QTEST(root.maximumPotentialGlobalHits(), "global");
    QCOMPARE(root.getRoot(), &root);
    QVERIFY(!root.parent());
    QCOMPARE(root.perSampleMetrics().size(), root.numSamples());
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::ranges_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("numSamples");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("initialHits");

    // The numbers after samples= count from the start of the range: places 1 and 2 of the list
    // become 0 and 1. Their hits give 10 + 100 = 110, and place 0, just before the range, supplies
    // the initial value of 1.
    QTest::newRow("within") << 1 << 2 << 2 << "copy hits=110 samples=0,1" << 1;
    QTest::newRow("past the end") << 1 << 5 << 5 << "copy hits=110 samples=0,1" << 1;
    // The range starts two places before the list, so the list's sample 0 becomes number 2 and
    // sample 1 number 3, with 1 + 10 = 11 hits. No sample lies before the range, and -1 stands for
    // no initial value.
    QTest::newRow("before the start") << -2 << 1 << 4 << "copy hits=11 samples=2,3" << -1;
    QTest::newRow("wholly past the end") << 10 << 12 << 3 << QString() << -1;
    QTest::newRow("wholly before the start") << -9 << -5 << 5 << QString() << -1;
    QTest::newRow("last below first") << 2 << 1 << 0 << QString() << -1;
    QTest::newRow("the widest range")
        << 0 << INT_MAX << INT_MAX << "copy hits=111 samples=0,1,2" << -1;
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::ranges()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, tree);
    QFETCH(int, initialHits);
    const Root root(1, samples({"copy hits=1", "copy hits=10", "copy hits=100"}), first, last,
                    nullptr);
    QTEST(root.numSamples(), "numSamples");
    QCOMPARE(GpuMemoryTransferText::dump(root), tree);
    if (root.childCount() > 0) {
        const ScalarMetricsPSVModelItem::Metrics &initial = child(root, 0)->initialMetricValues();
        QCOMPARE(initial.contains(LUM_GPU_MEM_TRANSFER_HITS)
                     ? int(initial.value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t())
                     : -1,
                 initialHits);
    }
}

// Samples without a memory-transfer tree, and null places in the list, add
// nothing, in the range and before it.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::samplesWithoutTrees()
{
    QList<Sample *> list = samples({"-", "copy hits=1", "-", "copy hits=5"});
    list.insert(3, nullptr);
    // The list now reads: no tree, 1 hit, no tree, null, 5 hits. In the range 1 to 4 the two trees
    // are samples 0 and 3, so the places between them keep their numbers.
    const Root root(1, list, 1, 4, nullptr);
    QCOMPARE(GpuMemoryTransferText::dump(root), QStringLiteral("copy hits=6 samples=0,3"));
    const Root later(1, list, 4, 4, nullptr);
    QCOMPARE(GpuMemoryTransferText::dump(later), QStringLiteral("copy hits=5 samples=0"));
    QCOMPARE(
        child(later, 0)->initialMetricValues().value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t(),
        quint64(1));
}

// Each node keeps the table of the latest sample before the range that has
// its path; paths met only before the range make no nodes.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::initialValues()
{
    // For the range of sample 2, copy takes its initial 2 from sample 1, the nearest earlier one.
    // free is missing there, so its 3 comes from sample 0. old occurs before the range alone and
    // gets no node.
    const Root root(1,
                    samples({"copy hits=1\nfree hits=3\nold hits=8", "copy hits=2",
                             "copy hits=7\nfree hits=1"}),
                    2, 2, nullptr);
    QCOMPARE(GpuMemoryTransferText::dump(root),
             QStringLiteral("copy hits=7 samples=0\nfree hits=1 samples=0"));
    const auto initial = [&](int index) {
        return child(root, index)
            ->initialMetricValues()
            .value(LUM_GPU_MEM_TRANSFER_HITS)
            .sum()
            .to_uint64_t();
    };
    QCOMPARE(initial(0), quint64(2));
    QCOMPARE(initial(1), quint64(3));
    // The range's own tables are untouched by the earlier samples.
    QCOMPARE(child(root, 0)->totalGpuMemTransferHits(), quint64(7));
}

// One sample holding a path twice: the later of the two gives the values,
// whether the root takes them or they are set afterwards.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::initialValuesOfARepeatedPath()
{
    // The tree holds main>copy twice, first with 1 hit, then with 2. The initial value has to be
    // 2: the later table replaces the earlier one, where a merge would give 3.
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    for (const char *hits : {"hits=1", "hits=2"}) {
        auto *main = new ScalarMetricsPSVModelItem(tree.get(), Position(QStringLiteral("main")),
                                                   QString());
        auto *copy
            = new ScalarMetricsPSVModelItem(main, Position(QStringLiteral("copy")), QString());
        copy->mergeScalarMetricsPSVModelItemData(ScalarMetricsPSVModelItem(
            Position(), GpuMemoryTransferText::metrics({QString::fromLatin1(hits)})));
    }
    mOwner.clear();
    mOwner.emplace_back(new Sample);
    mOwner.back()->setGpuMemPsvModel(tree.release());
    mOwner.push_back(GpuMemoryTransferText::sample({"main>copy hits=9"}));
    QList<Sample *> list {mOwner.at(0).get(), mOwner.at(1).get()};

    const auto initial = [](const Root &root) {
        return child(*child(root, 0), 0)
            ->initialMetricValues()
            .value(LUM_GPU_MEM_TRANSFER_HITS)
            .sum()
            .to_uint64_t();
    };
    const Root root(1, list, 1, 1, nullptr);
    QCOMPARE(initial(root), quint64(2));
    Root set(1, list, 1, 1, nullptr);
    // The tree passed in is a temporary that is gone after this statement, so the values checked
    // in the next line have to live independently of it.
    set.setInitialMetricValues(*GpuMemoryTransferText::tree({"main>copy hits=5"}));
    QCOMPARE(initial(set), quint64(5));
    set.setInitialMetricValues(*mOwner.at(0)->gpuMemPsv());
    QCOMPARE(initial(set), quint64(2));
}

// Once every node holds the table of a later sample, the samples before
// are not asked for their trees.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::earlierSamplesNotNeededAreNotRead()
{
    int asked = 0;
    mOwner.clear();
    for (int i = 0; i < 3; ++i) {
        mOwner.emplace_back(new TestSample([&asked] { ++asked; }));
        mOwner.back()->setGpuMemPsvModel(GpuMemoryTransferText::tree({"copy hits=1"}).release());
    }
    mOwner.push_back(GpuMemoryTransferText::sample({"copy hits=2", "free hits=3"}));
    mOwner.push_back(GpuMemoryTransferText::sample({"copy hits=4", "free hits=5"}));
    QList<Sample *> list;
    for (const auto &sample : mOwner)
        list.append(sample.get());
    // Sample 3 has both copy and free, so it settles all nodes at once and the walk back ends
    // before samples 2, 1 and 0.
    const Root root(1, list, 4, 4, nullptr);
    QCOMPARE(asked, 0);
    QCOMPARE(
        child(root, 0)->initialMetricValues().value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t(),
        quint64(2));

    // A path the later samples lack sends the walk on to the first sample.
    mOwner.push_back(GpuMemoryTransferText::sample({"copy hits=6", "old hits=1"}));
    list.append(mOwner.back().get());
    // Sample 4 supplies copy, but old is in no earlier sample, so the walk goes on through samples
    // 2, 1 and 0 and asks each for its tree once, which makes 3.
    const Root later(1, list, 5, 5, nullptr);
    QCOMPARE(asked, 3);
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::reportsProgress()
{
    Progress progress;
    QList<int> finished;
    finishedStages(progress, this, &finished);
    QList<int> updates;
    connect(&progress, &Progress::stageProgressUpdated, this,
            [&](Progress::Stage stage, int percentage, const QString &) {
                if (stage == Progress::AddGpuMemoryTransferSamplesStage)
                    updates.append(percentage);
            });
    // The signals are emitted while this constructor runs, so the connections above have to exist
    // before this line. Samples 2 and 3 are merged into 3 + 4 = 7 hits.
    const Root root(1, samples({"copy hits=1", "copy hits=2", "copy hits=3", "copy hits=4"}), 2, 3,
                    &progress);
    QCOMPARE(finished, QList<int> {int(Progress::AddGpuMemoryTransferSamplesStage)});
    QVERIFY(!updates.isEmpty());
    QCOMPARE(updates.last(), 100);
    QCOMPARE(GpuMemoryTransferText::dump(root), QStringLiteral("copy hits=7 samples=0,1"));
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::cancelledBeforeTheFirstSample()
{
    Progress progress;
    progress.cancel();
    QList<int> finished;
    finishedStages(progress, this, &finished);
    const Root root(1, samples({"copy hits=1", "copy hits=2"}), 0, 1, &progress);
    QCOMPARE(root.childCount(), 0);
    QVERIFY(finished.isEmpty());
}

// The cancel flag is read before each sample: the sample that was being
// merged when the user cancelled is the last one in the tree.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::cancelledBetweenSamples()
{
    Progress progress;
    QList<int> finished;
    finishedStages(progress, this, &finished);
    mOwner.clear();
    mOwner.push_back(GpuMemoryTransferText::sample({"copy hits=1"}));
    // The second sample cancels as the root asks for its tree. It is still merged, giving 1 + 2 =
    // 3 hits, and the flag stops the loop before the third sample's 4. A stage broken off this way
    // is not announced as finished.
    mOwner.emplace_back(new TestSample([&progress] { progress.cancel(); }));
    mOwner.back()->setGpuMemPsvModel(GpuMemoryTransferText::tree({"copy hits=2"}).release());
    mOwner.push_back(GpuMemoryTransferText::sample({"copy hits=4"}));
    QList<Sample *> list;
    for (const auto &sample : mOwner)
        list.append(sample.get());
    const Root root(1, list, 0, 2, &progress);
    QCOMPARE(GpuMemoryTransferText::dump(root), QStringLiteral("copy hits=3 samples=0,1"));
    QVERIFY(finished.isEmpty());
}

// Sample 0 of 100 holds the lines; 2 processes and the fraction 0.01 give
// the hit threshold 2000.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::restructure_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("expected");

    // A dump line of a restructured tree reads function|display name. 2000 hits reach the
    // threshold and keep their place; 1999 fall short and go under a group node, which has no
    // function and is called "1 other".
    QTest::newRow("the threshold is 2000") << "app>big hits=2000\napp>small hits=1999"
                                           << "app|app [program] hits=3999 samples=0\n"
                                              "  big| hits=2000 samples=0\n"
                                              "  |1 other hits=1999 samples=0\n"
                                              "    small| hits=1999 samples=0";
    // a and c are significant and give main its name. b and d go to a group placed last, with 1500
    // + 100 = 1600 hits; the group itself is not mentioned in main's name.
    QTest::newRow("5000, 1500, 5000, 100")
        << "app>main>a hits=5000\napp>main>b hits=1500\napp>main>c hits=5000\napp>main>d hits=100"
        << "app|app [program] hits=11600 samples=0\n"
           "  main|a, c hits=11600 samples=0\n"
           "    a| hits=5000 samples=0\n"
           "    c| hits=5000 samples=0\n"
           "    |2 others hits=1600 samples=0\n"
           "      b| hits=1500 samples=0\n"
           "      d| hits=100 samples=0";
    // With no child at 2000 a group would hold all of them, so both stay in place and both appear
    // in main's name.
    QTest::newRow("none significant: nothing grouped")
        << "app>main>a hits=1500\napp>main>b hits=100"
        << "app|app [program] hits=1600 samples=0\n"
           "  main|a, b hits=1600 samples=0\n"
           "    a| hits=1500 samples=0\n"
           "    b| hits=100 samples=0";
    // The two call positions of cudaMemcpy are two nodes with 3000 and 2100 hits, but the name
    // appears once in main's display name. cudaMemcpyAsync comes first with 4000: children and
    // names are both ordered by falling hits.
    QTest::newRow("names by hits, each once")
        << "app>main>cudaMemcpy@x.cu:1 hits=3000\napp>main>cudaMemcpyAsync hits=4000\n"
           "app>main>cudaMemcpy@y.cu:2 hits=2100"
        << "app|app [program] hits=9100 samples=0\n"
           "  main|cudaMemcpyAsync, cudaMemcpy hits=9100 samples=0\n"
           "    cudaMemcpyAsync| hits=4000 samples=0\n"
           "    cudaMemcpy| hits=3000 samples=0\n"
           "    cudaMemcpy| hits=2100 samples=0";
    QTest::newRow("ties keep their order")
        << "app>main>p hits=3000\napp>main>q hits=4000\napp>main>r hits=3000"
        << "app|app [program] hits=10000 samples=0\n"
           "  main|q, p, r hits=10000 samples=0\n"
           "    q| hits=4000 samples=0\n"
           "    p| hits=3000 samples=0\n"
           "    r| hits=3000 samples=0";
    // Just the part of the path after the last slash goes into the program name; the node's
    // function keeps the full path.
    QTest::newRow("a program is named by its file")
        << "/opt/app/bin/solver>main>cudaMemcpy hits=5"
        << "/opt/app/bin/solver|solver [program] hits=5 samples=0\n"
           "  main|cudaMemcpy hits=5 samples=0\n"
           "    cudaMemcpy| hits=5 samples=0";
    QTest::newRow("a grouped child's children are never grouped")
        << "app>main>a hits=5000\napp>main>b>c hits=1000\napp>main>b>d hits=1"
        << "app|app [program] hits=6001 samples=0\n"
           "  main|a hits=6001 samples=0\n"
           "    a| hits=5000 samples=0\n"
           "    |1 other hits=1001 samples=0\n"
           "      b|c, d hits=1001 samples=0\n"
           "        c| hits=1000 samples=0\n"
           "        d| hits=1 samples=0";
    // A direct child of the root is named as a program. /bin/b has moved below the group, so it is
    // named after its child y, like an inner node.
    QTest::newRow("two programs, one insignificant") << "/bin/a>x hits=5000\n/bin/b>y hits=10"
                                                     << "/bin/a|a [program] hits=5000 samples=0\n"
                                                        "  x| hits=5000 samples=0\n"
                                                        "|1 other hits=10 samples=0\n"
                                                        "  /bin/b|y hits=10 samples=0\n"
                                                        "    y| hits=10 samples=0";
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::restructure()
{
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    QStringList perSample {lines};
    // The 99 empty samples add no nodes but count towards the capacity: 2 × 1000 × 100 = 200000
    // hits, of which 0.01 is the threshold of 2000.
    for (int i = 1; i < 100; ++i)
        perSample.append(QString());
    Root root(2, samples(perSample), 0, 99, nullptr);
    QCOMPARE(root.maximumPotentialGlobalHits() * 0.01, 2000.0);
    root.restructure(0.01, nullptr);
    QCOMPARE(GpuMemoryTransferText::dump(root), expected);
}

// A group at the root level belongs to the root and spans its samples; its
// per-sample tables merge its members', its whole-range table stays empty.
void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::groupAtTheRootLevel()
{
    // The threshold is 1 × 1000 × 4 × 0.1 = 400. /bin/a reaches it with 900; /bin/b with 5 + 7 =
    // 12 and /bin/c with 1 form the group, which sums to 13.
    Root root(1, samples({"/bin/a hits=900\n/bin/b hits=5", "/bin/b hits=7", "", "/bin/c hits=1"}),
              0, 3, nullptr);
    root.restructure(0.1, nullptr);
    QCOMPARE(root.childCount(), 2);
    const Item *group = child(root, 1);
    QCOMPARE(group->parent(), &root);
    QCOMPARE(group->getRoot(), &root);
    QCOMPARE(group->displayName(), QStringLiteral("2 others"));
    QCOMPARE(group->perSampleMetrics().size(), 4);
    // The total is 13 although the group's whole-range table is empty, so code that reads
    // metrics() of a group directly would miss its hits.
    QCOMPARE(group->totalGpuMemTransferHits(), quint64(13));
    QCOMPARE(group->perSampleMetrics().at(0).value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t(),
             quint64(5));
    QVERIFY(group->metrics().isEmpty());
    QCOMPARE(child(*group, 0)->displayName(), QStringLiteral(""));
    QCOMPARE(child(root, 0)->displayName(), QStringLiteral("a [program]"));
    QCOMPARE(root.displayName(), QStringLiteral("/bin/a"));
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::unknownLeafKeepsItsName()
{
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    auto *app
        = new ScalarMetricsPSVModelItem(tree.get(), Position(QStringLiteral("app")), QString());
    auto *main = new ScalarMetricsPSVModelItem(app, Position(QStringLiteral("main")), QString());
    new ScalarMetricsPSVModelItem(main, Position(QStringLiteral("<unknown> 0x4005d0")), QString());
    new ScalarMetricsPSVModelItem(main, Position(QStringLiteral("cudaMemcpy")), QString());
    new ScalarMetricsPSVModelItem(main, Position(QStringLiteral("x<unknown>")), QString());
    mOwner.clear();
    mOwner.emplace_back(new Sample);
    mOwner.back()->setGpuMemPsvModel(tree.release());
    Root root(1, {mOwner.back().get()}, 0, 0, nullptr);
    root.restructure(0.01, nullptr);
    const Item *named = child(*child(*child(root, 0), 0), 0);
    // A leaf whose function begins with <unknown> is shown by that function. The same text further
    // in, as in x<unknown>, does not count, and that leaf's name stays empty.
    QCOMPARE(named->displayName(), QStringLiteral("<unknown> 0x4005d0"));
    QCOMPARE(child(*child(*child(root, 0), 0), 1)->displayName(), QStringLiteral(""));
    QCOMPARE(child(*child(*child(root, 0), 0), 2)->displayName(), QStringLiteral(""));
    // QCOMPARE takes a null and an empty string as equal, so the difference is checked on its own:
    // empty is the name restructure() gave this leaf, null would mean it had not been named.
    QVERIFY(!child(*child(*child(root, 0), 0), 1)->displayName().isNull());
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::emptyTree()
{
    Root root(2, QList<Sample *>(), 0, 9, nullptr);
    root.restructure(0.5, nullptr);
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.displayName(), QStringLiteral(""));
    QVERIFY(!root.displayName().isNull());
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::repeatedTrees_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("cancelAt");
    // One letter per sample, the tree it shares with every other sample of
    // that letter; "-" is a null entry. The range runs from first to the
    // end; cancelled as that many samples of the range are asked for their
    // trees (-1: never).
    QTest::newRow("steady") << "AAAAAAA" << 0 << -1;
    QTest::newRow("phases") << "AABBBAATTTB" << 0 << -1;
    QTest::newRow("late range") << "ABTTABTAABBA" << 5 << -1;
    QTest::newRow("node met twice") << "TTTATTT" << 1 << -1;
    QTest::newRow("null entries") << "AA-AA--B" << 0 << -1;
    QTest::newRow("cancelled in a phase") << "AAAAAAAA" << 0 << 5;
    // The range is AAABBB, and its fourth sample is the first B, so the cancel falls right at the
    // change from one tree to the other.
    QTest::newRow("cancelled after a change") << "BBAAABBB" << 2 << 4;
    // Statistics with histograms, and integers whose sums leave the exact
    // range within a phase.
    QTest::newRow("histograms") << "HHHHAHHH" << 0 << -1;
    QTest::newRow("histograms late") << "AHHWHHHBB" << 3 << -1;
    QTest::newRow("wide integers") << "WWWWWBWWW" << 0 << -1;
    QTest::newRow("wide integers after others") << "ABWWWWAWW" << 1 << -1;
}

void tst_MultiSampleGpuMemoryTransferPSVModelRootItem::repeatedTrees()
{
    // Samples that repeat an earlier one share its tree, and are merged
    // from what merging that tree did: the tree must come out exactly as
    // from samples that each hold a copy of their own.
    QFETCH(QString, pattern);
    QFETCH(int, first);
    QFETCH(int, cancelAt);
    mOwner.clear();
    QMap<QChar, Sample *> originals;
    // Doubles whose sums and means round differently in another order.
    mOwner.push_back(GpuMemoryTransferText::sample(
        {"app>main>copy@c.cu:3 hits=3 bytes=1000 time=0.1 calls=2",
         "app>main>free hits=1 time=0.7 min_time=0.3,0.1", "app>late hits=2 time=1e16"}));
    // The pointers in originals stay valid while mOwner grows, since growing moves the owning
    // pointers and not the samples. In A the time of 1e16 makes rounding visible: doubles of that
    // size are 2 apart, so adding 0.1 leaves the sum unchanged.
    originals['A'] = mOwner.back().get();
    mOwner.push_back(GpuMemoryTransferText::sample(
        {"app>main>copy@c.cu:3 hits=2 bytes=10 time=0.2", "app>other hits=5 time=0.3"}));
    originals['B'] = mOwner.back().get();
    // T: a path held twice, both merged into one node, with times whose
    // sums depend on the order of the merges.
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    for (const char *time : {"time=0.1", "time=0.2"}) {
        auto *app
            = new ScalarMetricsPSVModelItem(tree.get(), Position(QStringLiteral("app")), QString());
        auto *copy
            = new ScalarMetricsPSVModelItem(app, Position(QStringLiteral("copy")), QString());
        const ScalarMetricsPSVModelItem counts(
            Position(), GpuMemoryTransferText::metrics({"hits=1", QString::fromLatin1(time)}));
        copy->mergeScalarMetricsPSVModelItemData(counts);
        app->mergeScalarMetricsPSVModelItemData(counts);
    }
    mOwner.emplace_back(new Sample);
    mOwner.back()->setGpuMemPsvModel(tree.release());
    originals['T'] = mOwner.back().get();
    // H: a time with a histogram of its ranks beside one without.
    auto histograms = std::make_unique<ScalarMetricsPSVModelItem>();
    auto *app = new ScalarMetricsPSVModelItem(histograms.get(), Position(QStringLiteral("app")),
                                              QString());
    QVector<ScalarMetric> withHistogram
        = GpuMemoryTransferText::metrics({"hits=4", "time=0.3", "bytes=7"});
    // Index 1 is the time, the second text given to metrics() above; a new order there would put
    // the histogram on another metric.
    withHistogram[1].calculateSingleRankHistogram(4, 0, SampleValue(0.0), SampleValue(1.0));
    app->mergeScalarMetricsPSVModelItemData(ScalarMetricsPSVModelItem(Position(), withHistogram));
    mOwner.emplace_back(new Sample);
    mOwner.back()->setGpuMemPsvModel(histograms.release());
    originals['H'] = mOwner.back().get();
    // W: integers near the top of their range, whose sums turn to doubles.
    mOwner.push_back(GpuMemoryTransferText::sample(
        {"app>main>copy@c.cu:3 hits=1 bytes=9000000000000000000 calls=4611686018427387904",
         "app>other hits=2 bytes=-4611686018427387904 time=0.1"}));
    // calls is 2^62, so two samples of W already make 2^63, one more than the largest signed
    // 64-bit integer.
    originals['W'] = mOwner.back().get();

    QList<Sample *> shared;
    QList<Sample *> copies;
    for (const QChar c : pattern) {
        if (c == '-') {
            shared.append(nullptr);
            copies.append(nullptr);
            continue;
        }
        // With true the new sample shares the original's tree; the plain copy two lines on gets a
        // tree of its own. The two checks at the end of the loop confirm this, because comparing
        // the roots would prove little if both lists shared or both copied.
        mOwner.emplace_back(new Sample(*originals.value(c), true));
        shared.append(mOwner.back().get());
        mOwner.emplace_back(new Sample(*originals.value(c)));
        copies.append(mOwner.back().get());
        QCOMPARE(shared.last()->gpuMemPsv(), originals.value(c)->gpuMemPsv());
        QVERIFY(copies.last()->gpuMemPsv() != originals.value(c)->gpuMemPsv());
    }
    const auto build = [&](const QList<Sample *> &list) {
        // Each root gets a new progress object, as one cancelled during the first build would stop
        // the second before its first sample.
        Progress progress;
        int asked = 0;
        connect(&progress, &Progress::stageProgressUpdated, &progress, [&] {
            // Counting starts at 1, so a cancelAt of -1 is never met. Sender and context are the
            // same object in this thread, so the lambda runs directly during the construction and
            // the cancel is in force before the next sample is read.
            if (++asked == cancelAt)
                progress.cancel();
        });
        return std::make_unique<Root>(2, list, first, list.size() - 1, &progress);
    };
    const std::unique_ptr<Root> fromShared = build(shared);
    const std::unique_ptr<Root> fromCopies = build(copies);
    // Two empty trees would also be alike, so this makes sure that something was merged.
    QVERIFY(fromCopies->childCount() > 0);
    QCOMPARE(difference(*fromShared, *fromCopies), QString());

    fromShared->restructure(0.1, nullptr);
    fromCopies->restructure(0.1, nullptr);
    // The dump covers the display names, which difference() does not look at; the second
    // comparison then covers the tables of the regrouped nodes.
    QCOMPARE(GpuMemoryTransferText::dump(*fromShared), GpuMemoryTransferText::dump(*fromCopies));
    QCOMPARE(difference(*fromShared, *fromCopies), QString());
}

QTEST_GUILESS_MAIN(tst_MultiSampleGpuMemoryTransferPSVModelRootItem)
#include "tst_multisamplegpumemorytransferpsvmodelrootitem.moc"
