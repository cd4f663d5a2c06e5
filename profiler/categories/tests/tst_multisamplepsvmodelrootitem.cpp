#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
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
    QList<Sample *> list;
    for (const auto &sample : owner)
        list.append(sample.get());
    return list;
}

} // namespace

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
};

void tst_MultiSamplePSVModelRootItem::defaultRoot()
{
    const MultiSamplePSVModelRootItem root;
    QCOMPARE(root.numSamples(), 1);
    QCOMPARE(root.numProcesses(), 0);
    QCOMPARE(root.numCoresPerProcess(), 1);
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
    MultiSamplePSVModelRootItem root(processes, SamplesText::samples(texts, owner), 0, samples - 1,
                                     nullptr, nullptr, nullptr);
    QFETCH(int, coresPerProcess);
    root.setCoresPerProcess(coresPerProcess);
    QTEST(root.maximumPotentialGlobalHits(DataScope::Threads), "threads");
    QTEST(root.maximumPotentialGlobalHits(DataScope::OpenMP), "threads");
    QTEST(root.maximumPotentialGlobalHits(DataScope::MainThreadOnly), "mainThread");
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
    QCOMPARE(&root.perSampleScalingStretchComputeAndMpi(),
             &root.perSampleScaling(DataScope::OpenMP));
}

void tst_MultiSamplePSVModelRootItem::otherScalingRootIgnoresScaling()
{
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples = SamplesText::samples({"main ac=1 sc=3"}, owner);
    MultiSamplePSVModelRootItem scaling(1, samples, 0, 0, nullptr, nullptr, nullptr);
    MultiSamplePSVModelRootItem shared(1, samples, 0, 0, nullptr, nullptr, nullptr, &scaling);
    QCOMPARE(&shared.perSampleScaling(DataScope::Threads),
             &scaling.perSampleScaling(DataScope::Threads));
    QCOMPARE(&shared.perSampleRegionsScaling(DataScope::OpenMP),
             &scaling.perSampleRegionsScaling(DataScope::OpenMP));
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
    QTest::ignoreMessage(QtDebugMsg,
                         "LUM frame identification has been disabled by env. var. "
                         "STRIX_DISABLE_FRAME_IDENTIFICATION");
    QTest::ignoreMessage(QtDebugMsg,
                         "LUM frame renaming/promoting has been disabled by env. var. "
                         "STRIX_RAW_PSV_FUNCTION_NAMES");
    std::vector<std::unique_ptr<Sample>> owner;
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
    QVERIFY(!root.isFrameIdentificationDisabled());
    QVERIFY(!root.isUseRawDisplayNamesEnabled());
    QVERIFY(!root.isRestructured());
    QCOMPARE(root.numFunctions(), 1);
    // The child now answers for the outer root and scales with it.
    QVERIFY(!child->isRootNode());
    QCOMPARE(child->getRoot(), &root);
    QCOMPARE(&child->perSampleScaling(DataScope::Threads),
             &root.perSampleScaling(DataScope::Threads));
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
    const EnvSetting kivSetting("KIV_RAW_PSV_FUNCTION_NAMES", kivRaw);
    const EnvSetting lumSetting("LUM_RAW_PSV_FUNCTION_NAMES", lumRaw);
    const EnvSetting disableSetting("LUM_DISABLE_FRAME_IDENTIFICATION", lumDisable);
    const EnvSetting others[] = {{"ZORVANE_RAW_PSV_FUNCTION_NAMES", QByteArray()},
                                 {"STRIX_RAW_PSV_FUNCTION_NAMES", QByteArray()},
                                 {"KIV_DISABLE_FRAME_IDENTIFICATION", QByteArray()},
                                 {"ZORVANE_DISABLE_FRAME_IDENTIFICATION", QByteArray()},
                                 {"STRIX_DISABLE_FRAME_IDENTIFICATION", QByteArray()}};
    Q_UNUSED(others);
    QFETCH(QString, messages);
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
    owner.emplace_back(new TestSample);
    int code = 0;
    try {
        MultiSamplePSVModelRootItem root(1, pointers(owner), 0, 1, nullptr, nullptr, nullptr);
    } catch (Exception *e) {
        std::unique_ptr<Exception> owned(e);
        code = owned->getTraceAsNum();
    }
    QCOMPARE(code, 21007);
}

void tst_MultiSamplePSVModelRootItem::cancelStopsBetweenSamples()
{
    MultiSamplePSVModelProgress progress;
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(SamplesText::sample({"main ac=1"}));
    owner.emplace_back(new TestSample([&progress] { progress.cancel(); }));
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
    for (const auto &sample : owner)
        variants.append(QVariant::fromValue(*sample));
    // Anything else in the list holds no sample.
    variants.append(QVariant(42));
    const MultiSamplePSVModelRootItem fromVariants(1, variants, 0, 2, nullptr, nullptr, nullptr);
    QCOMPARE(fromVariants.numSamples(), 3);
    QCOMPARE(SamplesText::dump(fromVariants), SamplesText::dump(fromPointers));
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
    samples.insert(1, nullptr);
    const MultiSamplePSVModelRootItem root(1, samples, -1, 4, nullptr, nullptr, nullptr);
    QCOMPARE(root.numSamples(), 6);
    QCOMPARE(SamplesText::dump(root),
             QStringLiteral("main cores=2/0 self=2/0 main=0/0 samples=1,3"));
    const MultiSamplePSVModelRootItem backwards(1, samples, 3, 1, nullptr, nullptr, nullptr);
    QCOMPARE(backwards.numSamples(), 0);
    QCOMPARE(backwards.childCount(), 0);
    QCOMPARE(backwards.maximumPotentialGlobalHits(DataScope::Threads), qint64(1));
}

QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelRootItem)
#include "tst_multisamplepsvmodelrootitem.moc"
