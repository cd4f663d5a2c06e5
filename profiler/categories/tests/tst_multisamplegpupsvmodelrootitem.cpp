#include "common/protocol/exception.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(MultiSamplePSVModelProgress::Stage)

namespace {

using Root = MultiSampleGpuPSVModelRootItem;

// The GPU stage's finishing announcements.
int gpuStagesFinished(const QSignalSpy &spy)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).value<MultiSamplePSVModelProgress::Stage>()
            == MultiSamplePSVModelProgress::AddGpuSamplesStage)
            ++count;
    }
    return count;
}

} // namespace

// Merging the GPU trees of a range of samples into one tree.
class tst_MultiSampleGpuPSVModelRootItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mergesPaths();
    void kindsKeepNodesApart();
    void ranges_data();
    void ranges();
    void cancelled();
    void sampleWithoutTree();
    void wideNodes();
};

void tst_MultiSampleGpuPSVModelRootItem::initTestCase()
{
    qRegisterMetaType<MultiSamplePSVModelProgress::Stage>();
}

void tst_MultiSampleGpuPSVModelRootItem::mergesPaths()
{
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples = SamplesText::gpuSamples(
        {"prog>kern>line@k.cu:12 mem_dep=3 sync=1",
         "prog>kern>line@k.cu:12 mem_dep=2\nprog>kern>other@k.cu:14 sync=4"},
        owner);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    Root root(2, true, samples, 0, 1, &progress);
    QCOMPARE(gpuStagesFinished(finished), 1);
    QCOMPARE(root.numSamples(), 2);
    QCOMPARE(root.numProcesses(), 2);
    QVERIFY(root.isCuda());
    QCOMPARE(root.maximumPotentialGlobalHits(), 4.0);
    QCOMPARE(root.getRoot(), &root);
    QCOMPARE(SamplesText::gpuDump(root),
             "prog#program stalls=mem_dep=5, sync=5 samples=0,1\n"
             "  kern#cuda stalls=mem_dep=5, sync=5 samples=0,1\n"
             "    line stalls=mem_dep=5, sync=1 samples=0,1\n"
             "    other stalls=sync=4 samples=1");
    QCOMPARE(root.stalls().toString(), "mem_dep=5, sync=5");
    const auto *kernel = static_cast<MultiSampleGpuPSVModelItem *>(root.childAt(0)->childAt(0));
    const auto *line = static_cast<MultiSampleGpuPSVModelItem *>(kernel->childAt(0));
    QCOMPARE(line->perSampleStalls().size(), 2);
    QCOMPARE(line->perSampleStalls().at(0).toString(), "mem_dep=3, sync=1");
    QCOMPARE(line->perSampleStalls().at(1).toString(), "mem_dep=2");
    QCOMPARE(line->position().file.toString(), "k.cu");
    QCOMPARE(line->position().line, 12);
    QCOMPARE(static_cast<const MultiSampleGpuPSVModelItem *>(line)->parent(), kernel);
    QCOMPARE(const_cast<MultiSampleGpuPSVModelItem *>(line)->getRoot(), &root);
    // Each sample's kernel counts one hit, as the sample's node did.
    QCOMPARE(kernel->numActiveKernelHits(), quint64(2));
    // Nothing is named before restructuring.
    QVERIFY(line->displayName().isNull());
    // A negative number of processes is none: no negative capacity.
    const Root negative(-3, true, samples, 0, 1, nullptr);
    QCOMPARE(negative.numProcesses(), 0);
    QCOMPARE(negative.maximumPotentialGlobalHits(), 0.0);
}

void tst_MultiSampleGpuPSVModelRootItem::kindsKeepNodesApart()
{
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples
        = SamplesText::gpuSamples({"prog>kern#cuda>x@k.cu:1 sync=1\nprog>kern#>x@k.cu:1 sync=2",
                                   "prog>kern#cuda>x@k.cu:1 sync=4"},
                                  owner);
    Root root(1, true, samples, 0, 1, nullptr);
    QCOMPARE(SamplesText::gpuDump(root),
             "prog#program stalls=sync=7 samples=0,1\n"
             "  kern#cuda stalls=sync=5 samples=0,1\n"
             "    x stalls=sync=5 samples=0,1\n"
             "  kern stalls=sync=2 samples=0\n"
             "    x stalls=sync=2 samples=0");
}

void tst_MultiSampleGpuPSVModelRootItem::ranges_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("merged");
    // Sample i of the list has i + 1 stalls on one line.
    QTest::newRow("whole") << 3 << 0 << 2 << 3 << "1@0 2@1 3@2";
    QTest::newRow("middle") << 3 << 1 << 1 << 1 << "2@0";
    QTest::newRow("first above last") << 3 << 2 << 0 << 0 << "";
    QTest::newRow("far apart") << 3 << INT_MAX << INT_MIN << 0 << "";
    QTest::newRow("beyond the end") << 3 << 2 << 5 << 4 << "3@0";
    QTest::newRow("before the start") << 3 << -2 << 0 << 3 << "1@2";
    QTest::newRow("no samples listed") << 0 << 0 << 2 << 3 << "";
}

void tst_MultiSampleGpuPSVModelRootItem::ranges()
{
    QFETCH(int, listed);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, samples);
    QFETCH(QString, merged);
    std::vector<std::unique_ptr<Sample>> owner;
    QStringList texts;
    for (int i = 0; i < listed; ++i)
        texts << QStringLiteral("p>k>l@k.cu:1 sync=%1").arg(i + 1);
    QList<Sample *> list = SamplesText::gpuSamples(texts, owner);
    // A null entry merges nothing either.
    if (!list.isEmpty())
        list.append(nullptr);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    Root root(4, true, list, first, last, &progress);
    QCOMPARE(gpuStagesFinished(finished), 1);
    QCOMPARE(root.numSamples(), samples);
    QCOMPARE(root.maximumPotentialGlobalHits(), 4.0 * samples);
    QStringList got;
    for (auto it = root.perSampleStalls().constBegin(); it != root.perSampleStalls().constEnd();
         ++it)
        got << QStringLiteral("%1@%2").arg(it->value(GpuProfilerStallReason::sync)).arg(it.index());
    QCOMPARE(got.join(' '), merged);
    QCOMPARE(root.perSampleStalls().size(), samples);

    // Restructuring, glyphs and texts of an empty range divide by nothing.
    root.restructure(0.5, &progress);
    const GpuTimeGlyphData glyph = root.getTimeGlyphData();
    QCOMPARE(glyph.numSamples(), samples);
    if (samples == 0) {
        QCOMPARE(root.childCount(), 0);
        QCOMPARE(glyph.maximumPotentialHits, qint64(0));
        QCOMPARE(
            glyph.getToolTip(nullptr, 100, TimeDisplayMode::Percentage, TimeGlyphData::Program),
            QString());
        QCOMPARE(glyph.detailsString(false, 0, -1, nullptr, 0, -1), QString());
    }
}

void tst_MultiSampleGpuPSVModelRootItem::cancelled()
{
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples
        = SamplesText::gpuSamples({"p>k>l@k.cu:1 sync=1", "p>k>l@k.cu:1 sync=2"}, owner);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    progress.cancel();
    Root root(1, false, samples, 0, 1, &progress);
    QCOMPARE(gpuStagesFinished(finished), 0);
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.numSamples(), 2);
    QVERIFY(!root.isCuda());

    // Cancelled while merging: the samples merged so far make a whole tree,
    // totals included.
    const QList<Sample *> more = SamplesText::gpuSamples(
        {"p>k>l@k.cu:1 sync=1", "p>k>l@k.cu:1 sync=2", "p>k>l@k.cu:1 sync=4"}, owner);
    MultiSamplePSVModelProgress midway;
    QSignalSpy midwayFinished(&midway, &MultiSamplePSVModelProgress::stageFinished);
    // The first update past the start comes as the second sample begins.
    connect(&midway, &MultiSamplePSVModelProgress::stageProgressUpdated, &midway,
            [&midway](MultiSamplePSVModelProgress::Stage, int percentage, const QString &) {
                if (percentage > 0)
                    midway.cancel();
            });
    Root part(1, true, more, 0, 2, &midway);
    QVERIFY(midway.isCancelled());
    QCOMPARE(gpuStagesFinished(midwayFinished), 0);
    QCOMPARE(part.childCount(), 1);
    const auto *line
        = static_cast<const MultiSampleGpuPSVModelItem *>(part.childAt(0)->childAt(0)->childAt(0));
    QVERIFY(line->perSampleStalls().at(2).isEmpty());
    QCOMPARE(line->sumOfStallHits(),
             line->perSampleStalls().at(0).sum() + line->perSampleStalls().at(1).sum());
    QCOMPARE(part.sumOfStallHits(), line->sumOfStallHits());
}

void tst_MultiSampleGpuPSVModelRootItem::sampleWithoutTree()
{
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> samples
        = SamplesText::gpuSamples({"p>k>l@k.cu:1 sync=1", "p>k>l@k.cu:1 sync=2"}, owner);
    samples.at(1)->setGpuPsvModel(nullptr);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    int code = 0;
    QString message;
    try {
        Root root(1, true, samples, 0, 1, &progress);
        QFAIL("the sample without a GPU tree was merged");
    } catch (Exception *e) {
        code = e->getTraceAsNum();
        message = e->getMessages().value(0);
        delete e;
    }
    // The part-built tree is freed on the way out (the leak checker sees
    // to that) and the stage never completes.
    QCOMPARE(code, 21007);
    QCOMPARE(message, "Sample has a null GpuProfilePSVModel");
    QCOMPARE(gpuStagesFinished(finished), 0);
}

void tst_MultiSampleGpuPSVModelRootItem::wideNodes()
{
    // Many lines under one kernel, met in a different order by each sample:
    // the merge still finds each line's one node.
    std::vector<std::unique_ptr<Sample>> owner;
    QStringList first;
    QStringList second;
    for (int i = 0; i < 40; ++i) {
        first << QStringLiteral("p>k>f@k.cu:%1 sync=1").arg(i + 1);
        second.prepend(QStringLiteral("p>k>f@k.cu:%1 sync=2").arg(i + 1));
    }
    second << "p>k>f@k.cu:1#cuda sync=5";
    const QList<Sample *> samples
        = SamplesText::gpuSamples({first.join('\n'), second.join('\n'), first.join('\n')}, owner);
    Root root(1, true, samples, 0, 2, nullptr);
    const PSVModelItem *kernel = root.childAt(0)->childAt(0);
    QCOMPARE(kernel->childCount(), 41);
    for (int i = 0; i < 40; ++i) {
        const auto *line = static_cast<const MultiSampleGpuPSVModelItem *>(kernel->childAt(i));
        QCOMPARE(line->position().line, i + 1);
        QCOMPARE(line->sumOfStallHits(), 4.0);
        QCOMPARE(line->perSampleStalls().at(1).value(GpuProfilerStallReason::sync), 2.0);
    }
    const auto *other = static_cast<const MultiSampleGpuPSVModelItem *>(kernel->childAt(40));
    QCOMPARE(other->specialType(), GpuProfilePSVModelItem::Cuda);
    QCOMPARE(other->sumOfStallHits(), 5.0);

    // After restructuring moved the children, another sample still merges
    // into the right nodes.
    root.restructure(0, nullptr);
    auto *lines = static_cast<MultiSampleGpuPSVModelItem *>(root.childAt(0)->childAt(0));
    const auto &sampleKernel = static_cast<const GpuProfilePSVModelItem &>(
        *owner.front()->gpuPsv()->childAt(0)->childAt(0));
    lines->copyInSampleModel(sampleKernel, 0);
    QCOMPARE(lines->childCount(), 41);
    QCOMPARE(lines->sumOfStallHits(), 40.0 * 4 + 5 + 40);
}

QTEST_GUILESS_MAIN(tst_MultiSampleGpuPSVModelRootItem)

#include "tst_multisamplegpupsvmodelrootitem.moc"
