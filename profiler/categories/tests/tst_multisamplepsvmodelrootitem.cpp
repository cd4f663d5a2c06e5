/*
 * Builds trees merged from many samples and checks their counts, scaling, settings, cancellation
 * and exact stored form. Most inputs are short text lines that SamplesText turns into sample
 * trees, and the results are compared as text dumps. The larger tests merge the same input along
 * two paths, one through the constructor with its shortcuts and one the plain way, and require
 * identical dumps. Samples belong to vectors of unique pointers in the tests, while the roots are
 * given lists of plain pointers. TestSample steps into a build at the moment its tree is asked
 * for, to throw or to cancel.
 */
#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "testing/envsetting.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A sample whose call tree is missing, or which runs a step when its tree
// is asked for (to cancel a build in the middle).
class TestSample : public Sample
{
public:
    explicit TestSample(std::function<void()> onTree = nullptr)
        : mOnTree(std::move(onTree))
    {
    }
    // The hook runs before the tree is returned, so a cancel made in it arrives when the build has
    // already begun this sample. That sample is therefore still expected in the merged tree.
    LUMPSVModelItem *psv() const override
    {
        if (!mOnTree)
            throw new Exception(21007, QStringLiteral("Sample has a null LUMPSVModel"));
        mOnTree();
        return Sample::psv();
    }

private:
    std::function<void()> mOnTree;
};

QList<Sample *> pointers(const std::vector<std::unique_ptr<Sample>> &owner)
{
    // The list borrows the samples, and the owner must outlive any use of it. The order is kept,
    // because a sample's place in the list decides its index in the merged tree.
    QList<Sample *> list;
    for (const auto &sample : owner)
        list.append(sample.get());
    return list;
}

// Every element of every per-sample array of every node, with its runs'
// extents, and each node's counts: all that merging writes.
QString fullDump(const MultiSamplePSVModelItem &root)
{
    const auto table = [](const CategoryTable<qint64> &t) {
        QStringList entries;
        for (const auto &entry : t)
            entries.append(entry.category.debugString() + QLatin1Char(':')
                           + QString::number(entry.value));
        return entries.join(QLatin1Char(','));
    };
    // Over the packed hits and the plain footprints alike.
    const auto array = [&](const auto &a) {
        // Each run is written with its start and length, so [3+2] is a run of two elements from
        // sample 3. Two arrays with the same values but split into different runs thus give
        // different dumps.
        QStringList elements;
        // Room for plainHits to unpack an element into. The result may refer to it, so each
        // element is written out before the next one is unpacked.
        HitCounts scratch;
        for (const auto &run : a.runs()) {
            elements.append(QStringLiteral("[%1+%2]").arg(run.start).arg(run.elements.size()));
            for (const auto &element : run.elements) {
                const HitCounts &h = plainHits(element, scratch);
                elements.append(
                    QStringLiteral("%1|%2|%3/%4|%5")
                        .arg(table(h.mActiveSelfAndChildHits), table(h.mSleepingSelfAndChildHits))
                        .arg(h.activeSelfHits)
                        .arg(h.sleepingSelfHits)
                        .arg(h.category.debugString()));
            }
        }
        return elements.join(QLatin1Char(' '));
    };
    QStringList lines;
    // Nodes wait on an explicit stack with their depth, so the walk does not recurse however deep
    // the tree is.
    QVector<QPair<const MultiSamplePSVModelItem *, int>> work {{&root, 0}};
    while (!work.isEmpty()) {
        const auto [node, depth] = work.takeLast();
        const LUMPSVModelItem::Counts &c = node->counts();
        QString line = QString(depth * 2, QLatin1Char(' ')) + SamplesText::nodeLine(*node)
            + QStringLiteral(" counts=%1/%2/%3/%4")
                  .arg(c.activeCores)
                  .arg(c.sleepingCores)
                  .arg(c.activeMainThreads)
                  .arg(c.sleepingMainThreads);
        // QMap iterates in key order, so the hashes are written in the same order however they
        // were merged.
        const QMap<quint64, LUMPSVModelItem::Counts> hashes = node->footprintHashCounts();
        for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it)
            line += QStringLiteral(" hash=%1:%2/%3")
                        .arg(it.key())
                        .arg(it->activeCores)
                        .arg(it->activeMainThreads);
        lines.append(line);
        for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
            lines.append(QStringLiteral("    hits ")
                         + array(node->unscaledPerSampleHitCounts(scope)));
            lines.append(QStringLiteral("    footprints ")
                         + array(node->unscaledPerSampleFootprints(scope)));
        }
        // The stack hands back its last entry first. Pushing the children in reverse makes them
        // come out in their own order, each followed by its subtree.
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.append(
                {static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)), depth + 1});
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Test functions with a _data partner run once for each of its rows. Several of the larger ones
// compare whole dumps, so a change to what merging writes shows up even where the totals stay
// equal.
class tst_MultiSamplePSVModelRootItem : public QObject
{
    Q_OBJECT

private slots:
    void defaultRoot();
    void maximumPotentialGlobalHits_data();
    void maximumPotentialGlobalHits();
    void noCoresCountsHits();
    void scalingFollowsCoresPerProcess();
    void otherScalingRootIgnoresScaling();
    void rootAboveRoot();
    void settings_data();
    void settings();
    void sampleWithoutTreeThrows();
    void cancelStopsBetweenSamples();
    void variantsMergeAsSamples();
    void rangeBeyondTheList();
    void repeatedTreesMergeAsDistinctOnes_data();
    void repeatedTreesMergeAsDistinctOnes();
    void repeatedTreeWithRepeatedFrames();
    void cancelInRepeatedTrees();
    void wideNodesMergeAsSearched_data();
    void wideNodesMergeAsSearched();
    void childIndexTellsKeysApart_data();
    void childIndexTellsKeysApart();
    void blocksMergeAsSamplesOneByOne_data();
    void blocksMergeAsSamplesOneByOne();
};

void tst_MultiSamplePSVModelRootItem::defaultRoot()
{
    const MultiSamplePSVModelRootItem root;
    QCOMPARE(root.numSamples(), 1);
    QCOMPARE(root.numProcesses(), 0);
    QCOMPARE(root.numCoresPerProcess(), 1);
    // No processes times one core each gives 0 cores. The potential hits below are 1 all the same,
    // so a share taken of them has no zero divisor.
    QCOMPARE(root.totalAvailableCores(), qint64(0));
    QVERIFY(root.isRestructured());
    QVERIFY(root.isRootItem());
    QVERIFY(root.isRootNode());
    QCOMPARE(root.getRoot(), &root);
    QVERIFY(!root.isRegionsDataEnabled());
    QVERIFY(root.regionsCategories().isNull());
    QVERIFY(root.footprintCategories().isNull());
    QVERIFY(!root.hasOmpHits());
    for (const DataScope::Enum scope :
         {DataScope::Threads, DataScope::OpenMP, DataScope::MainThreadOnly})
        QCOMPARE(root.maximumPotentialGlobalHits(scope), qint64(1));
    QCOMPARE(root.perSampleScaling(DataScope::Threads).size(), 1);
    QVERIFY(root.perSampleScaling(DataScope::Threads).first().isValid());
    // No regions: their scalings stay empty.
    QVERIFY(!root.perSampleRegionsScaling(DataScope::Threads).first().isValid());
}

void tst_MultiSamplePSVModelRootItem::maximumPotentialGlobalHits_data()
{
    // The thread figure is processes * cores * samples, 4 * 8 * 3 = 96. The main-thread figure
    // leaves out the cores, as a process has one main thread: 4 * 3 = 12.
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("coresPerProcess");
    QTest::addColumn<int>("samples");
    QTest::addColumn<qint64>("threads");
    QTest::addColumn<qint64>("mainThread");
    QTest::newRow("4 x 8 over 3 samples") << 4 << 8 << 3 << qint64(96) << qint64(12);
    QTest::newRow("1 x 1") << 1 << 1 << 2 << qint64(2) << qint64(2);
    QTest::newRow("4 x 8 over 1 sample") << 4 << 8 << 1 << qint64(32) << qint64(4);
}

void tst_MultiSamplePSVModelRootItem::maximumPotentialGlobalHits()
{
    QFETCH(int, processes);
    QFETCH(int, samples);
    std::vector<std::unique_ptr<Sample>> owner;
    QStringList texts;
    for (int i = 0; i < samples; ++i)
        texts.append(QStringLiteral("main ac=1"));
    // Both ends of the range belong to it, so 0 to samples - 1 takes the whole list. The cores are
    // set after the build, and the maximum has to follow.
    MultiSamplePSVModelRootItem root(processes, SamplesText::samples(texts, owner), 0, samples - 1,
                                     nullptr, nullptr, nullptr);
    QFETCH(int, coresPerProcess);
    root.setCoresPerProcess(coresPerProcess);
    QTEST(root.maximumPotentialGlobalHits(DataScope::Threads), "threads");
    QTEST(root.maximumPotentialGlobalHits(DataScope::OpenMP), "threads");
    QTEST(root.maximumPotentialGlobalHits(DataScope::MainThreadOnly), "mainThread");
    // A scope outside the enum falls back to one hit for each sample.
    QCOMPARE(root.maximumPotentialGlobalHits(DataScope::Enum(7)), qint64(samples));
    // A node asks its root.
    const auto *main = static_cast<const MultiSamplePSVModelItem *>(root.childAt(0));
    QTEST(main->maximumPotentialGlobalHits(DataScope::Threads), "threads");
}

// With no processes the hits of the tree are their own 100 per cent.
void tst_MultiSamplePSVModelRootItem::noCoresCountsHits()
{
    std::vector<std::unique_ptr<Sample>> owner;
    MultiSamplePSVModelRootItem root(0, SamplesText::samples({"main ac=3 sc=2 am=1"}, owner), 0, 0,
                                     nullptr, nullptr, nullptr);
    // The 3 active and 2 sleeping hits add up to 5, and the main thread has a single active hit.
    QCOMPARE(root.maximumPotentialGlobalHits(DataScope::Threads), qint64(5));
    QCOMPARE(root.maximumPotentialGlobalHits(DataScope::MainThreadOnly), qint64(1));
}

void tst_MultiSamplePSVModelRootItem::scalingFollowsCoresPerProcess()
{
    std::vector<std::unique_ptr<Sample>> owner;
    MultiSamplePSVModelRootItem root(1, SamplesText::samples({"main ac=1 sc=3"}, owner), 0, 0,
                                     nullptr, nullptr, nullptr);
    const auto *main = static_cast<const MultiSamplePSVModelItem *>(root.childAt(0));
    // One core, taken by the active thread: the sleeping ones get no room.
    QCOMPARE(main->getSleepingHits(DataScope::Threads), 0.0);
    // The main-thread scaling allows one hit per process and does not depend on the cores, so it
    // reads the same here as after the change below.
    QCOMPARE(root.perSampleScaling(DataScope::MainThreadOnly).first().maxHits, qint64(1));
    root.setCoresPerProcess(4);
    QCOMPARE(root.numCoresPerProcess(), 4);
    QCOMPARE(root.totalAvailableCores(), qint64(4));
    // Four cores: the three sleeping threads fill the three free ones, and
    // the answer cached before is not kept.
    QCOMPARE(main->getSleepingHits(DataScope::Threads), 3.0);
    QCOMPARE(root.perSampleScaling(DataScope::Threads).first().maxHits, qint64(4));
    // The main-thread scaling stays one hit per process, factor 1.
    QCOMPARE(root.perSampleScaling(DataScope::MainThreadOnly).first().maxHits, qint64(1));
    QVERIFY(root.perSampleScaling(DataScope::MainThreadOnly).first().isIdentity());
    // Addresses are compared: the two calls must return one and the same object, not merely equal
    // values.
    QCOMPARE(&root.perSampleScalingStretchComputeAndMpi(),
             &root.perSampleScaling(DataScope::OpenMP));
}

void tst_MultiSamplePSVModelRootItem::otherScalingRootIgnoresScaling()
{
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples = SamplesText::samples({"main ac=1 sc=3"}, owner);
    // Declared before the root that uses it, so it is destroyed after it. The other root reads
    // this one's scalings instead of keeping its own.
    MultiSamplePSVModelRootItem scaling(1, samples, 0, 0, nullptr, nullptr, nullptr);
    MultiSamplePSVModelRootItem shared(1, samples, 0, 0, nullptr, nullptr, nullptr, &scaling);
    QCOMPARE(&shared.perSampleScaling(DataScope::Threads),
             &scaling.perSampleScaling(DataScope::Threads));
    QCOMPARE(&shared.perSampleRegionsScaling(DataScope::OpenMP),
             &scaling.perSampleRegionsScaling(DataScope::OpenMP));
    // Setting the cores on the dependent root changes the number it reports but not the scaling it
    // shares, which still allows 1 hit.
    shared.setCoresPerProcess(4);
    QCOMPARE(shared.numCoresPerProcess(), 4);
    QCOMPARE(scaling.perSampleScaling(DataScope::Threads).first().maxHits, qint64(1));
    // The scaling root's change is seen by the other at once.
    scaling.setCoresPerProcess(4);
    QCOMPARE(shared.perSampleScaling(DataScope::Threads).first().maxHits, qint64(4));
}

void tst_MultiSamplePSVModelRootItem::rootAboveRoot()
{
    const EnvSetting disabled("STRIX_DISABLE_FRAME_IDENTIFICATION", "1");
    const EnvSetting raw("STRIX_RAW_PSV_FUNCTION_NAMES", "1");
    // ignoreMessage also expects: the test fails if the line does not appear. The child root
    // prints both lines while it is built, so they have to be announced before that.
    QTest::ignoreMessage(QtDebugMsg,
                         "LUM frame identification has been disabled by env. var. "
                         "STRIX_DISABLE_FRAME_IDENTIFICATION");
    QTest::ignoreMessage(QtDebugMsg,
                         "LUM frame renaming/promoting has been disabled by env. var. "
                         "STRIX_RAW_PSV_FUNCTION_NAMES");
    std::vector<std::unique_ptr<Sample>> owner;
    // Made with new because it becomes a child of the outer root; the test itself never deletes
    // it.
    auto *child = new MultiSamplePSVModelRootItem(
        2, SamplesText::samples({"main ac=2 am=1", "main ac=1 sc=1"}, owner), 0, 1, nullptr,
        nullptr, nullptr);
    child->setCoresPerProcess(2);
    child->setSpecial(BaseLUMPSVModelItem::Program);
    const MultiSamplePSVModelRootItem root(*child);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(root.childAt(0), child);
    QCOMPARE(root.numSamples(), 2);
    QCOMPARE(root.numProcesses(), 2);
    QCOMPARE(root.numCoresPerProcess(), 2);
    QCOMPARE(root.specialType(), BaseLUMPSVModelItem::Program);
    // The outer root takes samples, processes, cores and special type from its child, but not the
    // two switches, although the variables are still set.
    QVERIFY(!root.isFrameIdentificationDisabled());
    QVERIFY(!root.isUseRawDisplayNamesEnabled());
    QVERIFY(!root.isRestructured());
    QCOMPARE(root.numFunctions(), 1);
    // The child now answers for the outer root and scales with it.
    QVERIFY(!child->isRootNode());
    QCOMPARE(child->getRoot(), &root);
    QCOMPARE(&child->perSampleScaling(DataScope::Threads),
             &root.perSampleScaling(DataScope::Threads));
    // 2 processes * 2 cores * 2 samples = 8, now answered through the outer root.
    QCOMPARE(child->maximumPotentialGlobalHits(DataScope::Threads), qint64(8));
    const auto *main = static_cast<const MultiSamplePSVModelItem *>(child->childAt(0));
    QCOMPARE(main->getRoot(), &root);
    // The outer root holds the child's hits as those of one artificial node.
    QCOMPARE(SamplesText::nodeLine(root), SamplesText::nodeLine(*child));
    QCOMPARE(root.getActiveHits(DataScope::Threads), child->getActiveHits(DataScope::Threads));
    QCOMPARE(root.counts(), child->counts());
    QVERIFY(root.assertSanity(QStringLiteral("above")));
}

// The switches from the suite settings: the first prefix set decides, and
// the debug line names the variable in force.
void tst_MultiSamplePSVModelRootItem::settings_data()
{
    // The first three columns are values of environment variables, where a null array stands for a
    // variable that is not set. The rest is what the root should then report and print.
    QTest::addColumn<QByteArray>("kivRaw");
    QTest::addColumn<QByteArray>("lumRaw");
    QTest::addColumn<QByteArray>("lumDisable");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("messages");
    QTest::newRow("KIV_ 1 beats LUM_ off")
        << QByteArray("1") << QByteArray("off") << QByteArray() << true << false
        << "LUM frame renaming/promoting has been disabled by env. var. KIV_RAW_PSV_FUNCTION_NAMES";
    QTest::newRow("LUM_ off alone")
        << QByteArray() << QByteArray("off") << QByteArray() << false << false << "";
    // The first variable found settles the matter even when it says no; the search does not go on
    // to the next prefix.
    QTest::newRow("KIV_ no beats LUM_ yes")
        << QByteArray("no") << QByteArray("yes") << QByteArray() << false << false << "";
    QTest::newRow("LUM_ disables identification")
        << QByteArray() << QByteArray() << QByteArray("yes") << false << true
        << "LUM frame identification has been disabled by env. var. "
           "LUM_DISABLE_FRAME_IDENTIFICATION";
    QTest::newRow("empty value counts as set")
        << QByteArray("") << QByteArray() << QByteArray() << true << false
        << "LUM frame renaming/promoting has been disabled "
           "by env. var. KIV_RAW_PSV_FUNCTION_NAMES";
}

void tst_MultiSamplePSVModelRootItem::settings()
{
    QFETCH(QByteArray, kivRaw);
    QFETCH(QByteArray, lumRaw);
    QFETCH(QByteArray, lumDisable);
    // The settings are made before the root and live to the end of the test, since the root looks
    // at the environment while it is built.
    const EnvSetting kivSetting("KIV_RAW_PSV_FUNCTION_NAMES", kivRaw);
    const EnvSetting lumSetting("LUM_RAW_PSV_FUNCTION_NAMES", lumRaw);
    const EnvSetting disableSetting("LUM_DISABLE_FRAME_IDENTIFICATION", lumDisable);
    // The remaining prefixes are held unset, so a variable in the environment that runs the tests
    // cannot decide a row.
    const EnvSetting others[] = {{"ZORVANE_RAW_PSV_FUNCTION_NAMES", QByteArray()},
                                 {"STRIX_RAW_PSV_FUNCTION_NAMES", QByteArray()},
                                 {"KIV_DISABLE_FRAME_IDENTIFICATION", QByteArray()},
                                 {"ZORVANE_DISABLE_FRAME_IDENTIFICATION", QByteArray()},
                                 {"STRIX_DISABLE_FRAME_IDENTIFICATION", QByteArray()}};
    Q_UNUSED(others);
    QFETCH(QString, messages);
    // A row without a message expects none, so nothing is announced for it.
    if (!messages.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(messages));
    const MultiSamplePSVModelRootItem root;
    QTEST(root.isUseRawDisplayNamesEnabled(), "raw");
    QTEST(root.isFrameIdentificationDisabled(), "disabled");
}

// The exception of a sample without a tree leaves the constructor; the
// samples merged before it go with the part-built root (the sanitizer
// build reports any leak).
void tst_MultiSamplePSVModelRootItem::sampleWithoutTreeThrows()
{
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(SamplesText::sample({"main>solve ac=2"}));
    // Made without a hook, so asking this sample for its tree throws.
    owner.emplace_back(new TestSample);
    int code = 0;
    // The exception leaves the constructor, so no root object ever exists here. The pointer caught
    // is put under a unique_ptr at once, which deletes it after the code is read.
    try {
        MultiSamplePSVModelRootItem root(1, pointers(owner), 0, 1, nullptr, nullptr, nullptr);
    } catch (Exception *e) {
        std::unique_ptr<Exception> owned(e);
        code = owned->getTraceAsNum();
    }
    // The code starts at 0, so a build that throws nothing fails here as well.
    QCOMPARE(code, 21007);
}

void tst_MultiSamplePSVModelRootItem::cancelStopsBetweenSamples()
{
    // Declared before the samples, as the hook of the second one holds a reference to it.
    MultiSamplePSVModelProgress progress;
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(SamplesText::sample({"main ac=1"}));
    owner.emplace_back(new TestSample([&progress] { progress.cancel(); }));
    // The qualified call goes past the override, so filling in the tree does not set off the
    // cancel before the build starts.
    SamplesText::addLine(*owner.back()->Sample::psv(), QStringLiteral("main ac=1"));
    owner.push_back(SamplesText::sample({"main ac=1"}));
    MultiSamplePSVModelRootItem root(1, pointers(owner), 0, 2, nullptr, nullptr, &progress);
    QVERIFY(progress.isCancelled());
    // Samples 0 and 1 were merged, sample 2 was not, and the root was not
    // finished: its scalings are the default ones.
    QCOMPARE(SamplesText::nodeLine(*static_cast<const MultiSamplePSVModelItem *>(root.childAt(0))),
             QStringLiteral("main cores=2/0 self=2/0 main=0/0 samples=0,1"));
    QVERIFY(!root.perSampleScaling(DataScope::Threads).first().isValid());

    // Cancelled before the build: nothing is merged.
    MultiSamplePSVModelRootItem none(1, pointers(owner), 0, 2, nullptr, nullptr, &progress);
    QCOMPARE(none.childCount(), 0);
}

void tst_MultiSamplePSVModelRootItem::variantsMergeAsSamples()
{
    const QStringList texts {"main>a ac=2 am=1", "main>b sc=1\nmain>a ac=1"};
    std::vector<std::unique_ptr<Sample>> owner;
    const MultiSamplePSVModelRootItem fromPointers(1, SamplesText::samples(texts, owner), 0, 1,
                                                   nullptr, nullptr, nullptr);
    QList<QVariant> variants;
    // The variant holds a copy of the sample, so this list does not depend on the owner's objects.
    for (const auto &sample : owner)
        variants.append(QVariant::fromValue(*sample));
    // Anything else in the list holds no sample.
    variants.append(QVariant(42));
    const MultiSamplePSVModelRootItem fromVariants(1, variants, 0, 2, nullptr, nullptr, nullptr);
    // The value that is not a sample still takes up a place, which makes 3 samples in the range
    // although just two were merged.
    QCOMPARE(fromVariants.numSamples(), 3);
    QCOMPARE(SamplesText::dump(fromVariants), SamplesText::dump(fromPointers));
    // Node a gets 2 hits from sample 0 and 1 from sample 1. Its parent adds the sleeping hit of b,
    // which gives 3/1 on the line of main.
    QCOMPARE(SamplesText::dump(fromVariants),
             QStringLiteral("main cores=3/1 self=0/0 main=1/0 samples=0,1\n"
                            "  a cores=3/0 self=3/0 main=1/0 samples=0,1\n"
                            "  b cores=0/1 self=0/1 main=0/0 samples=1"));
}

// Places outside the list, and null entries, hold no sample: the tree has
// the range's size and only the samples that exist.
void tst_MultiSamplePSVModelRootItem::rangeBeyondTheList()
{
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> samples = SamplesText::samples({"main ac=1", "main ac=1"}, owner);
    // The list is now sample, null, sample, at places 0, 1 and 2.
    samples.insert(1, nullptr);
    // The range from -1 to 4 has 6 places and the tree numbers them from 0, so list places 0 and 2
    // become samples 1 and 3.
    const MultiSamplePSVModelRootItem root(1, samples, -1, 4, nullptr, nullptr, nullptr);
    QCOMPARE(root.numSamples(), 6);
    QCOMPARE(SamplesText::dump(root),
             QStringLiteral("main cores=2/0 self=2/0 main=0/0 samples=1,3"));
    // A range that ends before it starts is empty, not an error. The potential hits are then 1, as
    // for a default root.
    const MultiSamplePSVModelRootItem backwards(1, samples, 3, 1, nullptr, nullptr, nullptr);
    QCOMPARE(backwards.numSamples(), 0);
    QCOMPARE(backwards.childCount(), 0);
    QCOMPARE(backwards.maximumPotentialGlobalHits(DataScope::Threads), qint64(1));
}

void tst_MultiSamplePSVModelRootItem::repeatedTreesMergeAsDistinctOnes_data()
{
    // The seed fixes the random choices, so a failing row can be run again with the same trees.
    // The longest phase limits how many places in a row are drawn from one tree.
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("trees");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("longestPhase");
    // Plain paths only: no frame's kind is ever judged, every tree planned.
    QTest::addColumn<bool>("plain");
    QTest::newRow("steady phases") << 1 << 3 << 60 << 12 << false;
    QTest::newRow("every sample another tree") << 2 << 4 << 40 << 1 << false;
    QTest::newRow("one tree") << 3 << 1 << 30 << 30 << false;
    QTest::newRow("many trees, short phases") << 4 << 8 << 80 << 4 << false;
    QTest::newRow("seed 5") << 5 << 5 << 70 << 9 << false;
    QTest::newRow("seed 6") << 6 << 2 << 50 << 20 << false;
    QTest::newRow("plain, steady phases") << 7 << 3 << 60 << 12 << true;
    QTest::newRow("plain, short phases") << 8 << 6 << 80 << 3 << true;
    QTest::newRow("plain, one tree") << 9 << 1 << 25 << 25 << true;
}

// Samples that share a tree are merged from a plan of the tree's first
// merge; the same samples each with a tree of its own merge afresh every
// time. Both must write the same tree to the last element: random trees
// with repeated paths, both scopes, footprints, OpenMP regions found by
// their names, kinds that differ between samples and partial traces, in
// phases with gaps.
void tst_MultiSamplePSVModelRootItem::repeatedTreesMergeAsDistinctOnes()
{
    QFETCH(int, seed);
    QFETCH(int, trees);
    QFETCH(int, samples);
    QFETCH(int, longestPhase);
    QFETCH(bool, plain);
    QRandomGenerator random {quint32(seed)};
    // These paths contain no OpenMP names, marked kinds or partial traces, which the other list
    // mixes in.
    const QStringList plainPaths {"main>solve>MPI_Send", "main>solve>kernel@k.c:4",
                                  "main>solve",          "main>a>b>c>d",
                                  "main>a>b>e",          "main>io>write%libc.so"};
    const QStringList allPaths {"main>solve>MPI_Send",
                                "main>solve>kernel@k.c:4",
                                "main>solve",
                                "main>region>foo._omp_fn.0",
                                "main>region#omp>foo._omp_fn.0>inner",
                                "main>io>write%libc.so",
                                "main>io>write%libc.so>sys",
                                "main>[partial trace]>deep",
                                "main>a>b>c>d",
                                "main>a>b>e",
                                "main>a#thread>b",
                                "other>a"};
    const QStringList &paths = plain ? plainPaths : allPaths;
    // The texts are drawn once and used for both lists, so a shared tree and its separate twins
    // start from the same lines.
    std::vector<QStringList> texts;
    for (int t = 0; t < trees; ++t) {
        QStringList lines;
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            QString line = paths.at(int(random.bounded(paths.size())));
            for (const char *key : {"ac", "sc", "am", "sm"}) {
                // A key is left out one time in three and may also be drawn as 0, so nodes with
                // some counts missing are covered.
                if (random.bounded(3) != 0)
                    line += QStringLiteral(" %1=%2").arg(QLatin1String(key)).arg(random.bounded(4));
            }
            if (random.bounded(2) == 0)
                line += QStringLiteral(" fp=%1").arg(random.bounded(1, 4), 0, 16);
            lines.append(line);
        }
        texts.push_back(lines);
    }
    std::vector<std::unique_ptr<Sample>> shared;
    for (const QStringList &lines : texts)
        shared.push_back(SamplesText::sample(lines));
    std::vector<std::unique_ptr<Sample>> own;
    QList<Sample *> sharing;
    QList<Sample *> owning;
    while (sharing.size() < samples) {
        const int tree = int(random.bounded(trees));
        const int phase = 1 + int(random.bounded(longestPhase));
        for (int i = 0; i < phase && sharing.size() < samples; ++i) {
            // An empty place goes into both lists at the same index. It uses up one place of the
            // phase, so the same tree often goes on after the gap.
            if (random.bounded(10) == 0) {
                sharing.append(nullptr);
                owning.append(nullptr);
                continue;
            }
            // One list repeats a single object, which lets the build recognise the tree. The other
            // gets a new sample from the same lines, which looks like a new tree each time.
            sharing.append(shared[size_t(tree)].get());
            own.push_back(SamplesText::sample(texts[size_t(tree)]));
            owning.append(own.back().get());
        }
    }
    const QSharedPointer<FootprintCategoryPhylum> footprints(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}, {3, {"C"}}})));
    const MultiSamplePSVModelRootItem planned(2, sharing, 0, samples - 1, nullptr, footprints,
                                              nullptr);
    const MultiSamplePSVModelRootItem fresh(2, owning, 0, samples - 1, nullptr, footprints,
                                            nullptr);
    // Without this check two empty trees would compare as equal and prove nothing.
    QVERIFY(planned.childCount() > 0);
    // Line by line, so that a failure shows the node and array that differ.
    const QStringList plannedLines = fullDump(planned).split(QLatin1Char('\n'));
    const QStringList freshLines = fullDump(fresh).split(QLatin1Char('\n'));
    // The loop stops at the shorter dump. The sizes are compared after it, so a differing line is
    // reported before a mere difference in length.
    for (int i = 0; i < std::min(plannedLines.size(), freshLines.size()); ++i)
        QCOMPARE(plannedLines.at(i), freshLines.at(i));
    QCOMPARE(plannedLines.size(), freshLines.size());
    QCOMPARE(planned.hasOmpRegionSetFromPatternMatching(),
             fresh.hasOmpRegionSetFromPatternMatching());
}

// A tree whose node has two children of one position (a sampler's tree
// may hold them): both merge into one node, twice in each sample. Samples
// sharing the tree merge as samples with a tree of their own.
void tst_MultiSamplePSVModelRootItem::repeatedTreeWithRepeatedFrames()
{
    // Each call builds the same tree anew: main with two children at position x, the first with a
    // child y and the second with a child z.
    const auto makeSample = [] {
        std::unique_ptr<Sample> sample(new Sample);
        auto *main = new LUMPSVModelItem(Position(QStringLiteral("main")), 5, 2, 1, 1, QString());
        sample->psv()->addChild(main);
        for (int i = 0; i < 2; ++i) {
            auto *x = new LUMPSVModelItem(Position(QStringLiteral("x")), 2 + i, i, i, 0, QString());
            main->addChild(x);
            x->addChild(new LUMPSVModelItem(Position(QString::fromLatin1(i == 0 ? "y" : "z")), 1, i,
                                            0, 0, QString()));
        }
        return sample;
    };
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(makeSample());
    std::vector<std::unique_ptr<Sample>> other {};
    other.push_back(makeSample());
    QList<Sample *> sharing;
    QList<Sample *> owning;
    std::vector<std::unique_ptr<Sample>> own;
    for (int k = 0; k < 12; ++k) {
        // Samples 0 to 3 and 8 to 11 use one object and the ones between use another of equal
        // content, with a gap at 6. The first tree thus comes back after a different one.
        Sample *shared = k < 4 || k >= 8 ? owner.front().get() : other.front().get();
        sharing.append(k == 6 ? nullptr : shared);
        own.push_back(makeSample());
        owning.append(k == 6 ? nullptr : own.back().get());
    }
    const MultiSamplePSVModelRootItem planned(1, sharing, 0, 11, nullptr, nullptr, nullptr);
    const MultiSamplePSVModelRootItem fresh(1, owning, 0, 11, nullptr, nullptr, nullptr);
    QCOMPARE(fullDump(planned), fullDump(fresh));
    // The two x nodes bring 2 and 3 active hits and 0 and 1 sleeping ones, so a sample adds 5/1
    // and 11 samples make 55/11. Their children take 2 active and 1 sleeping of these, which
    // leaves 3/0 for x itself, 33/0 in total.
    QCOMPARE(SamplesText::nodeLine(SamplesText::nodeAt(planned, QStringLiteral("main>x"))),
             QStringLiteral("x cores=55/11 self=33/0 main=11/0 samples=0,1,2,3,4,5,7,8,9,10,11"));
}

// A cancel while samples repeat one tree keeps the samples before it, as
// merging each afresh would.
void tst_MultiSamplePSVModelRootItem::cancelInRepeatedTrees()
{
    MultiSamplePSVModelProgress progress;
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(SamplesText::sample({"main>a ac=1", "main>b am=2"}));
    owner.emplace_back(new TestSample([&progress] { progress.cancel(); }));
    SamplesText::addLine(*owner.back()->Sample::psv(), QStringLiteral("main>c ac=1"));
    QList<Sample *> samples;
    // Samples 0 to 4 repeat one tree, sample 5 cancels while its own tree is asked for, and the
    // repeats at 6 to 8 must not be merged.
    for (int k = 0; k < 5; ++k)
        samples.append(owner.front().get());
    samples.append(owner.back().get());
    for (int k = 0; k < 3; ++k)
        samples.append(owner.front().get());
    const MultiSamplePSVModelRootItem root(1, samples, 0, 8, nullptr, nullptr, &progress);
    QVERIFY(progress.isCancelled());
    // Sample 5 counts in full although the cancel came in it: 5 hits from a and 1 from c make the
    // 6 of main. The main-thread figure is 5 times 2, all from b.
    QCOMPARE(SamplesText::dump(root),
             QStringLiteral("main cores=6/0 self=0/0 main=10/0 samples=0,1,2,3,4,5\n"
                            "  a cores=5/0 self=5/0 main=0/0 samples=0,1,2,3,4\n"
                            "  b cores=0/0 self=0/0 main=10/0 samples=0,1,2,3,4\n"
                            "  c cores=1/0 self=1/0 main=0/0 samples=5"));
}

// No application object is made, as none of these tests runs an event loop. The test functions
// defined further down are declared in the class above, so they may follow this line.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelRootItem)
#include "tst_multisamplepsvmodelrootitem.moc"

void tst_MultiSamplePSVModelRootItem::wideNodesMergeAsSearched_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("samples");
    QTest::newRow("seed 1") << 1 << 40;
    QTest::newRow("seed 2") << 2 << 60;
    QTest::newRow("seed 3") << 3 << 25;
    QTest::newRow("seed 4") << 4 << 80;
}

// A build finds the children of wide nodes again from what its earlier
// samples found; merging every sample into a root with plain searches must
// write the same tree: wide nodes whose children differ in line, file or
// kind only, OpenMP regions found by their names (which change a child's
// kind in the middle of the build) and partial traces.
void tst_MultiSamplePSVModelRootItem::wideNodesMergeAsSearched()
{
    QFETCH(int, seed);
    QFETCH(int, samples);
    QRandomGenerator random {quint32(seed)};
    QStringList paths;
    // Twelve names under one parent make main a wide node. The later paths reuse some of these
    // names with another file, line or kind, so the name alone does not identify a child.
    for (int i = 0; i < 12; ++i)
        paths.append(QStringLiteral("main>w%1").arg(i));
    for (int i = 0; i < 4; ++i)
        paths.append(QStringLiteral("main>w%1@w.c:%2").arg(i).arg(10 + i % 2));
    paths << "main>w1@x.c:10"
          << "main>w2#omp"
          << "main>region>foo._omp_fn.0"
          << "main>region#omp>foo._omp_fn.0>inner"
          << "main>[partial trace]>deep"
          << "main>[partial trace]"
          << "main>w3>a"
          << "main>a#thread>b";
    // A second wide node, below a child of the first, so that children of different parents are
    // looked up in the same build.
    for (int i = 0; i < 10; ++i)
        paths.append(QStringLiteral("main>w0>v%1").arg(i));
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> list;
    for (int k = 0; k < samples; ++k) {
        // About one place in twelve stays empty, which leaves gaps between the samples that nodes
        // appear in.
        if (random.bounded(12) == 0) {
            list.append(nullptr);
            continue;
        }
        QStringList lines;
        const int count = 1 + int(random.bounded(10));
        for (int i = 0; i < count; ++i) {
            QString line = paths.at(int(random.bounded(paths.size())));
            for (const char *key : {"ac", "sc", "am", "sm"}) {
                if (random.bounded(3) != 0)
                    line += QStringLiteral(" %1=%2").arg(QLatin1String(key)).arg(random.bounded(4));
            }
            lines.append(line);
        }
        owner.push_back(SamplesText::sample(lines));
        list.append(owner.back().get());
    }
    const MultiSamplePSVModelRootItem indexed(2, list, 0, samples - 1, nullptr, nullptr, nullptr);
    // Every place empty, then each sample merged with searches only.
    MultiSamplePSVModelRootItem searched(2, QList<Sample *>() << nullptr, 0, samples - 1, nullptr,
                                         nullptr, nullptr);
    // Samples go in by rising index, the order the constructor's result is compared with. The
    // index passed is the sample's place in the arrays, so skipping an empty place keeps the later
    // ones where they belong.
    for (int k = 0; k < samples; ++k) {
        if (list.at(k))
            searched.copyInSampleModel(*list.at(k)->psv(), k);
    }
    // Makes sure that the random lines did give main many children; a narrow tree would leave the
    // lookup for wide nodes untested.
    QVERIFY(SamplesText::nodeAt(indexed, QStringLiteral("main")).childCount() >= 8);
    const QStringList indexedLines = fullDump(indexed).split(QLatin1Char('\n'));
    const QStringList searchedLines = fullDump(searched).split(QLatin1Char('\n'));
    for (int i = 0; i < std::min(indexedLines.size(), searchedLines.size()); ++i)
        QCOMPARE(indexedLines.at(i), searchedLines.at(i));
    QCOMPARE(indexedLines.size(), searchedLines.size());
    QCOMPARE(indexed.hasOmpRegionSetFromPatternMatching(),
             searched.hasOmpRegionSetFromPatternMatching());
}

void tst_MultiSamplePSVModelRootItem::childIndexTellsKeysApart_data()
{
    // The number chooses the one part of the key that differs between entries; the others stay
    // equal.
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("entries");
    QTest::newRow("function") << 0 << 3;
    QTest::newRow("file") << 1 << 3;
    QTest::newRow("line") << 2 << 3;
    QTest::newRow("column") << 3 << 3;
    QTest::newRow("address") << 4 << 3;
    QTest::newRow("kind") << 5 << 3;
    QTest::newRow("parent") << 6 << 3;
    // Enough to grow the table several times and fill runs of slots.
    QTest::newRow("line, many") << 2 << 5000;
    QTest::newRow("parent, many") << 6 << 5000;
    QTest::newRow("function, many") << 0 << 5000;
    QTest::newRow("kind, many") << 5 << 5000;
}

// Frames that differ in any one field of their keys find their own child,
// however many the index holds; a cleared index finds none.
void tst_MultiSamplePSVModelRootItem::childIndexTellsKeysApart()
{
    QFETCH(int, field);
    QFETCH(int, entries);
    MultiSamplePSVModelItem::ChildIndex index;
    // Only the addresses of these elements matter, as parent keys. The vector is const and never
    // grows, so the addresses stay valid and distinct.
    const std::vector<int> parents(static_cast<size_t>(entries), 0);
    std::vector<std::unique_ptr<MultiSamplePSVModelItem>> children;
    const QString file = QStringLiteral("a.c");
    QStringList names;
    for (int i = 0; i < entries; ++i)
        names.append(QStringLiteral("f%1").arg(i));
    const auto frame = [&](int i) {
        return Position(field == 0 ? names.at(i) : names.at(0), field == 1 ? names.at(i) : file,
                        field == 2 ? i : 1, field == 3 ? i : 1, field == 4 ? quint64(i) : 0);
    };
    const auto kind = [&](int i) { return field == 5 ? i : 0; };
    const auto parent
        = [&](int i) -> const void * { return field == 6 ? &parents[size_t(i)] : &parents[0]; };
    for (int i = 0; i < entries; ++i) {
        children.emplace_back(new MultiSamplePSVModelItem(1));
        // Looked up before it is inserted, with the earlier entries already there, so a match on a
        // key that differs in one part would show at once.
        QVERIFY(!index.find(parent(i), frame(i), kind(i)));
        index.insert(parent(i), frame(i), kind(i), children.back().get());
    }
    // Looked up again after the last insertion, so entries that moved when the table grew must
    // still lead to their own child.
    for (int i = 0; i < entries; ++i)
        QCOMPARE(index.find(parent(i), frame(i), kind(i)), children[size_t(i)].get());
    // A null child is not kept.
    index.insert(parent(0), Position(QStringLiteral("none")), 0, nullptr);
    QVERIFY(!index.find(parent(0), Position(QStringLiteral("none")), 0));
    // Clearing forgets the entries; the children belong to the vector above and are still alive.
    index.clear();
    for (int i = 0; i < entries; ++i)
        QVERIFY(!index.find(parent(i), frame(i), kind(i)));
}

void tst_MultiSamplePSVModelRootItem::blocksMergeAsSamplesOneByOne_data()
{
    // Together the columns vary the number of samples, repeated siblings, the place of a cancel
    // and the density of gaps.
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("samples");
    // Children repeated within a sample's node, some of another kind.
    QTest::addColumn<int>("repeats");
    // The sample in whose tree the build is cancelled, -1 for none.
    QTest::addColumn<int>("cancelAt");
    // One place in this many is empty (on average).
    QTest::addColumn<int>("emptyEvery");
    QTest::newRow("few samples") << 11 << 5 << 0 << -1 << 15;
    QTest::newRow("one block and more") << 12 << 90 << 0 << -1 << 15;
    QTest::newRow("repeated children") << 13 << 150 << 3 << -1 << 15;
    QTest::newRow("many repeated children") << 14 << 200 << 12 << -1 << 15;
    QTest::newRow("seed 15") << 15 << 130 << 5 << -1 << 15;
    QTest::newRow("seed 16") << 16 << 260 << 2 << -1 << 15;
    QTest::newRow("cancel in the first block") << 17 << 120 << 3 << 40 << 15;
    QTest::newRow("cancel at a block's end") << 18 << 160 << 3 << 65 << 15;
    QTest::newRow("cancel late") << 19 << 200 << 6 << 150 << 15;
    // The first sample cancels the build and is still expected in the result, so the tree is not
    // empty.
    QTest::newRow("cancel at the first") << 20 << 50 << 2 << 0 << 15;
    // Stretches of consecutive samples broken often, lone ones among them.
    QTest::newRow("many empty places") << 21 << 240 << 3 << -1 << 2;
    QTest::newRow("every other place empty") << 22 << 180 << 1 << -1 << 1;
}

// Samples with trees of their own are merged in blocks, node by node; each
// sample merged in turn with plain searches must write the same tree to the
// last element and run: random trees with wide nodes, paths repeated within
// a node, frames of one position but another kind in one node and between
// samples, OpenMP regions found by their names (which change a child's kind
// in the middle of a block), partial traces, footprints, empty places, and
// a cancel in the middle of the build (the samples up to the one it came
// in are merged).
void tst_MultiSamplePSVModelRootItem::blocksMergeAsSamplesOneByOne()
{
    QFETCH(int, seed);
    QFETCH(int, samples);
    QFETCH(int, repeats);
    QFETCH(int, cancelAt);
    QFETCH(int, emptyEvery);
    QRandomGenerator random {quint32(seed)};
    QStringList paths;
    // 24 names make a wide node, and the remainder spreads x0 to x2 over them, so equal names
    // occur under different parents.
    for (int i = 0; i < 24; ++i)
        paths.append(QStringLiteral("main>w%1>x%2").arg(i).arg(i % 3));
    paths << "main>solve>kernel@k.c:4"
          << "main>solve>kernel@k.c:5"
          << "main>solve>kernel@j.c:4"
          << "main>region>foo._omp_fn.0>inner"
          << "main>region#omp>foo._omp_fn.0"
          << "main>region>bar"
          << "main>w1#omp>foo._omp_fn.1"
          << "main>[partial trace]>deep"
          << "main>[partial trace]"
          << "main>a>b>c>d>e>f"
          << "main>a#thread>b"
          << "other>a";
    const QSharedPointer<FootprintCategoryPhylum> footprints(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}, {3, {"C"}}})));
    // Outlives the samples declared after it, as a hook may hold a reference to it. It is passed
    // to the build in rows without a cancel too.
    MultiSamplePSVModelProgress progress;
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> list;
    for (int k = 0; k < samples; ++k) {
        // 1: the odd places.
        const bool empty = emptyEvery == 1 ? k % 2 == 1 : random.bounded(emptyEvery) == 0;
        // The sample that cancels is never left empty, because its hook has to be reached for the
        // row to mean anything.
        if (k != cancelAt && empty) {
            list.append(nullptr);
            continue;
        }
        QStringList lines;
        const int count = 1 + int(random.bounded(12));
        for (int i = 0; i < count; ++i) {
            QString line = paths.at(int(random.bounded(paths.size())));
            for (const char *key : {"ac", "sc", "am", "sm"}) {
                if (random.bounded(3) != 0)
                    line += QStringLiteral(" %1=%2").arg(QLatin1String(key)).arg(random.bounded(4));
            }
            if (random.bounded(3) == 0)
                line += QStringLiteral(" fp=%1").arg(random.bounded(1, 4), 0, 16);
            lines.append(line);
        }
        // Both branches add exactly one sample, so the back of the owner is the one filled in
        // below.
        if (k == cancelAt)
            owner.emplace_back(new TestSample([&progress] { progress.cancel(); }));
        else
            owner.emplace_back(new Sample);
        // Reached past the override, so building the tree does not trigger the cancel.
        LUMPSVModelItem &tree = *owner.back()->Sample::psv();
        for (const QString &line : lines)
            SamplesText::addLine(tree, line);
        // Copies of random nodes beside them, some of the other kind, each
        // with a child of its own.
        for (int r = 0; r < repeats; ++r) {
            // Collected again in each round, so a copy made earlier can itself be copied or get a
            // sibling. The root is walked but not listed, as it has no parent to hold a copy.
            std::vector<LUMPSVModelItem *> nodes;
            std::vector<LUMPSVModelItem *> walk {&tree};
            while (!walk.empty()) {
                LUMPSVModelItem *node = walk.back();
                walk.pop_back();
                for (int i = 0; i < node->childCount(); ++i) {
                    auto *child = static_cast<LUMPSVModelItem *>(node->childAt(i));
                    nodes.push_back(child);
                    walk.push_back(child);
                }
            }
            // Lines without counts leave the tree empty.
            if (nodes.empty())
                break;
            LUMPSVModelItem *original = nodes[size_t(random.bounded(int(nodes.size())))];
            if (!original->parent())
                continue;
            auto *copy
                = new LUMPSVModelItem(original->position(), 1 + int(random.bounded(3)),
                                      int(random.bounded(2)), int(random.bounded(2)), 0, QString());
            // The copy becomes an OpenMP node, a node without a kind, or keeps the kind of its
            // original, each about one time in three.
            const int kind = int(random.bounded(3));
            copy->setSpecial(kind == 0       ? BaseLUMPSVModelItem::Omp
                                 : kind == 1 ? BaseLUMPSVModelItem::None
                                             : original->specialType());
            // The first name is one that marks its parent as an OpenMP region when found by name,
            // so a copy can change its kind during the merge; the second name has no such effect.
            copy->addChild(new LUMPSVModelItem(Position(random.bounded(2) == 0
                                                            ? QStringLiteral("foo._omp_fn.0")
                                                            : QStringLiteral("y")),
                                               1, 0, 0, 0, QString()));
            // The copy goes under the original's own parent, which gives that node two children of
            // one position.
            static_cast<LUMPSVModelItem *>(original->parent())->addChild(copy);
        }
        list.append(owner.back().get());
    }
    const MultiSamplePSVModelRootItem blocks(2, list, 0, samples - 1, nullptr, footprints,
                                             &progress);
    // A cancel must have come in exactly the rows that ask for one. This also shows that the build
    // reached the sample with the hook.
    QCOMPARE(progress.isCancelled(), cancelAt >= 0);
    // Every place empty, then each sample merged with searches only, up to
    // the one the cancel came in.
    MultiSamplePSVModelRootItem searched(2, QList<Sample *>() << nullptr, 0, samples - 1, nullptr,
                                         footprints, nullptr);
    // The sample that cancelled is included. With cancelAt 40, samples 0 to 40 are merged here and
    // the rest stay empty, as in the cancelled build.
    const int last = cancelAt >= 0 ? cancelAt : samples - 1;
    for (int k = 0; k <= last; ++k) {
        // The hook is bypassed again, since the comparison tree needs just the sample's data.
        if (list.at(k))
            searched.copyInSampleModel(*list.at(k)->Sample::psv(), k);
    }
    QVERIFY(blocks.childCount() > 0);
    const QStringList blockLines = fullDump(blocks).split(QLatin1Char('\n'));
    const QStringList searchedLines = fullDump(searched).split(QLatin1Char('\n'));
    for (int i = 0; i < std::min(blockLines.size(), searchedLines.size()); ++i)
        QCOMPARE(blockLines.at(i), searchedLines.at(i));
    QCOMPARE(blockLines.size(), searchedLines.size());
    // This flag belongs to the root and is not part of the dump, so it is compared on its own.
    QCOMPARE(blocks.hasOmpRegionSetFromPatternMatching(),
             searched.hasOmpRegionSetFromPatternMatching());
}
