/*
 * Checks how the GPU trees of a range of samples are merged under one root, mostly by building
 * small trees from text, constructing a root over them and comparing a dump or the summed stalls.
 * A spy on the progress object tells whether the merging stage was announced as finished, which a
 * cancelled or failed merge must not do. Roots are given raw sample pointers, so the vector owning
 * the samples is declared first and outlives them. The last test merges samples that share trees
 * and samples that hold copies, and compares the two results to the last bit.
 */
#include "common/protocol/exception.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <memory>
#include <vector>

// A spy keeps each signal argument as a QVariant, and value<Stage>() can take the stage back out
// of it only if the enum is declared as a metatype.
Q_DECLARE_METATYPE(MultiSamplePSVModelProgress::Stage)

namespace {

using Root = MultiSampleGpuPSVModelRootItem;

// The GPU stage's finishing announcements.
int gpuStagesFinished(const QSignalSpy &spy)
{
    int count = 0;
    // Each entry of the spy is the argument list of one emission, with the stage first.
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).value<MultiSamplePSVModelProgress::Stage>()
            == MultiSamplePSVModelProgress::AddGpuSamplesStage)
            ++count;
    }
    return count;
}

// The first difference between two merged trees, empty when they are alike
// to the last bit: positions, kinds, hits, whole-range and per-sample stall
// counts, and the runs the per-sample counts are kept in.
QString difference(const MultiSampleGpuPSVModelItem &a, const MultiSampleGpuPSVModelItem &b)
{
    // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
    // values. With six digits, 0.1 and the next double above it would both read 0.1.
    const auto counts = [](const StallReasonCounts &c) {
        QStringList entries;
        for (auto it = c.constBegin(); it != c.constEnd(); ++it)
            entries << QStringLiteral("%1:%2").arg(int(it.key())).arg(it.value(), 0, 'g', 17);
        return entries.join(' ');
    };
    // Pairs still to compare, kept in a list instead of recursing. Taking from the end visits the
    // last child first, so of several differences the one reported need not be the topmost in a
    // dump.
    QVector<QPair<const MultiSampleGpuPSVModelItem *, const MultiSampleGpuPSVModelItem *>> work;
    work.append(qMakePair(&a, &b));
    while (!work.isEmpty()) {
        const auto [x, y] = work.takeLast();
        const QString where = x->position().function;
        // Equal child counts are settled here, before the loop at the bottom walks both child
        // lists with one index.
        if (!positionFieldsEqual(x->position(), y->position())
            || x->specialType() != y->specialType() || x->childCount() != y->childCount())
            return where + QStringLiteral(": node");
        if (x->numProcessWithActiveKernelHits() != y->numProcessWithActiveKernelHits()
            || x->numActiveKernelHits() != y->numActiveKernelHits())
            return where + QStringLiteral(": hits");
        if (counts(x->stalls()) != counts(y->stalls()))
            return where + QStringLiteral(": stalls ") + counts(x->stalls()) + " / "
                + counts(y->stalls());
        const auto &xr = x->perSampleStalls().runs();
        const auto &yr = y->perSampleStalls().runs();
        // Runs are compared as stored: one run of samples 0 to 3 and two runs of 0 to 1 and 2 to 3
        // would count as different even with equal values.
        if (xr.size() != yr.size())
            return where + QStringLiteral(": runs");
        for (size_t r = 0; r < xr.size(); ++r) {
            if (xr[r].start != yr[r].start || xr[r].elements.size() != yr[r].elements.size())
                return where + QStringLiteral(": run %1").arg(r);
            for (size_t e = 0; e < xr[r].elements.size(); ++e) {
                // Elements follow on from the start of their run, so element 2 of a run starting
                // at 5 is reported as sample 7.
                if (counts(xr[r].elements[e]) != counts(yr[r].elements[e]))
                    return where + QStringLiteral(": sample %1").arg(xr[r].start + int(e));
            }
        }
        for (int i = 0; i < x->childCount(); ++i)
            work.append(qMakePair(static_cast<const MultiSampleGpuPSVModelItem *>(x->childAt(i)),
                                  static_cast<const MultiSampleGpuPSVModelItem *>(y->childAt(i))));
    }
    return QString();
}

} // namespace

// Merging the GPU trees of a range of samples into one tree.
class tst_MultiSampleGpuPSVModelRootItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the tests, so the stage type is registered before the first
    // spy is made.
    void initTestCase();
    void mergesPaths();
    void kindsKeepNodesApart();
    void ranges_data();
    void ranges();
    void cancelled();
    void sampleWithoutTree();
    void wideNodes();
    void repeatedTrees_data();
    void repeatedTrees();
};

void tst_MultiSampleGpuPSVModelRootItem::initTestCase()
{
    qRegisterMetaType<MultiSamplePSVModelProgress::Stage>();
}

void tst_MultiSampleGpuPSVModelRootItem::mergesPaths()
{
    std::vector<std::unique_ptr<Sample>> owner;
    // Frames are joined by > from the outermost inward. Kinds are left out here; the dump below
    // shows that prog then counts as a program and kern as cuda.
    const QList<Sample *> samples = SamplesText::gpuSamples(
        {"prog>kern>line@k.cu:12 mem_dep=3 sync=1",
         "prog>kern>line@k.cu:12 mem_dep=2\nprog>kern>other@k.cu:14 sync=4"},
        owner);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    // Both ends of the range count, so two processes over samples 0 to 1 give a maximum of 2 * 2 =
    // 4 hits.
    Root root(2, true, samples, 0, 1, &progress);
    QCOMPARE(gpuStagesFinished(finished), 1);
    QCOMPARE(root.numSamples(), 2);
    QCOMPARE(root.numProcesses(), 2);
    QVERIFY(root.isCuda());
    QCOMPARE(root.maximumPotentialGlobalHits(), 4.0);
    QCOMPARE(root.getRoot(), &root);
    // For line the samples add up to 3 + 2 = 5 of mem_dep, while other was met in the second
    // sample alone. The parents carry the sums of the paths below them: sync is 1 + 4 = 5.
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
    // The empty kind after # makes a plain kern at the same position as the cuda one. The second
    // sample must join the cuda node, giving 1 + 4 = 5, and leave the plain one at 2; the program
    // above both holds 7.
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
    // Subtracting these ends would overflow an int, so their order has to be settled before the
    // samples are counted.
    QTest::newRow("far apart") << 3 << INT_MAX << INT_MIN << 0 << "";
    // The list has four entries once the null is appended. Samples 2 to 5 make four slots: the
    // first gets the sample with 3 stalls, the second meets the null, and the last two lie past
    // the list.
    QTest::newRow("beyond the end") << 3 << 2 << 5 << 4 << "3@0";
    // Slots count from first, not from the start of the list: entry 0 lands in slot 0 - (-2) = 2,
    // behind two empty ones.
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
    // The stage is announced once in each row, also when the range is empty and there was nothing
    // to merge.
    QCOMPARE(gpuStagesFinished(finished), 1);
    QCOMPARE(root.numSamples(), samples);
    QCOMPARE(root.maximumPotentialGlobalHits(), 4.0 * samples);
    QStringList got;
    // The iterator skips samples without counts, whereas size() below covers the whole range:
    // "beyond the end" gives the text 3@0 but a size of 4.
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
    // Cancelled before the root exists, so nothing is merged. The number of samples is still 2, as
    // it comes from the range asked for.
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
                // This runs inside the constructor of part, since a connection within one thread
                // is direct. The update of 0 percent is let through, or the merge would be
                // cancelled at its very start.
                if (percentage > 0)
                    midway.cancel();
            });
    Root part(1, true, more, 0, 2, &midway);
    QVERIFY(midway.isCancelled());
    QCOMPARE(gpuStagesFinished(midwayFinished), 0);
    QCOMPARE(part.childCount(), 1);
    const auto *line
        = static_cast<const MultiSampleGpuPSVModelItem *>(part.childAt(0)->childAt(0)->childAt(0));
    // The sum is checked against slots 0 and 1 instead of a fixed number, so the test holds
    // whether the second sample was still merged (1 + 2 = 3) or not (1).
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
    // The first sample keeps its tree, so nodes have already been built when the merge comes to
    // the missing one.
    samples.at(1)->setGpuPsvModel(nullptr);
    MultiSamplePSVModelProgress progress;
    QSignalSpy finished(&progress, &MultiSamplePSVModelProgress::stageFinished);
    int code = 0;
    QString message;
    try {
        Root root(1, true, samples, 0, 1, &progress);
        QFAIL("the sample without a GPU tree was merged");
    } catch (Exception *e) {
        // The exception is thrown as a pointer, so the handler has to delete it, after copying out
        // the code and the message.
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
        // Nodes stand in the order in which the first sample met them. Each line sums 1 + 2 + 1 =
        // 4 over the three samples.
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
    // Merging the first sample's kernel into slot 0 again must find the nodes in their new places
    // and add no child. Its 40 lines of one stall raise the sum from 40 * 4 + 5 = 165 to 205.
    lines->copyInSampleModel(sampleKernel, 0);
    QCOMPARE(lines->childCount(), 41);
    QCOMPARE(lines->sumOfStallHits(), 40.0 * 4 + 5 + 40);
}

void tst_MultiSampleGpuPSVModelRootItem::repeatedTrees_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("cancelAt");
    // One letter per sample, the tree it shares with every other sample of
    // that letter; "-" is a null entry. Cancelled at the first progress
    // update of that percentage or more (-1: never).
    QTest::newRow("steady") << "AAAAAAAA" << -1;
    QTest::newRow("phases") << "AAABBBAAATTTB" << -1;
    QTest::newRow("alternating") << "ABABABAB" << -1;
    QTest::newRow("node met twice") << "TTTATTT" << -1;
    QTest::newRow("codes outside the table") << "OOOAOO" << -1;
    QTest::newRow("null entries") << "AA-AA--B" << -1;
    QTest::newRow("cancelled in a phase") << "AAAAAAAAAA" << 50;
    // B takes over at the sixth of ten samples, so 60 percent lies past the change of tree.
    QTest::newRow("cancelled after a change") << "AAAAABBBBB" << 60;
}

void tst_MultiSampleGpuPSVModelRootItem::repeatedTrees()
{
    // Samples that repeat an earlier one share its tree, and are merged
    // from what merging that tree did: the tree must come out exactly as
    // from samples that each hold a copy of their own.
    QFETCH(QString, pattern);
    QFETCH(int, cancelAt);
    std::vector<std::unique_ptr<Sample>> owner;
    QMap<QChar, Sample *> originals;
    // Counts whose sums round differently in another order.
    const QList<Sample *> made = SamplesText::gpuSamples(
        {"p>k>l@k.cu:1 mem_dep=0.1 sync=1e16\np>k>m@k.cu:2 sync=0.3\np>j>l@k.cu:1 exec_dep=0.7",
         "p>k>l@k.cu:1 mem_dep=0.2 sync=1\np>k>n@k.cu:5 pipe_busy=1e-9", "p>k>l@k.cu:1 sync=0.1",
         "p>k>m@k.cu:2 mem_dep=0.3"},
        owner);
    originals['A'] = made.at(0);
    originals['B'] = made.at(1);
    // T: a kernel holding two alike lines, both merged into one node.
    originals['T'] = made.at(2);
    auto *kernel
        = static_cast<GpuProfilePSVModelItem *>(made.at(2)->gpuPsv()->childAt(0)->childAt(0));
    StallReasonCounts twin;
    twin.inc(GpuProfilerStallReason::sync, 0.7);
    // The kernel's first line already has this position, so each T sample adds to one merged node
    // twice, 0.1 and then 0.7.
    auto *second = new GpuProfilePSVModelItem(kernel, SamplesText::frame("l@k.cu:1"),
                                              GpuProfilePSVModelItem::None);
    second->mergeGpuProfilePSVModelItemData(
        GpuProfilePSVModelItem(Position(), GpuProfilePSVModelItem::None, 1, 2, twin));
    // O: a code past the known ones.
    originals['O'] = made.at(3);
    StallReasonCounts odd;
    odd.inc(GpuProfilerStallReason::invalid_last, 0.1);
    odd.inc(GpuProfilerStallReason::sync, 0.2);
    auto *line = static_cast<GpuProfilePSVModelItem *>(
        made.at(3)->gpuPsv()->childAt(0)->childAt(0)->childAt(0));
    line->mergeGpuProfilePSVModelItemData(
        GpuProfilePSVModelItem(Position(), GpuProfilePSVModelItem::None, 3, 1, odd));

    QList<Sample *> shared;
    QList<Sample *> copies;
    for (const QChar c : pattern) {
        if (c == '-') {
            shared.append(nullptr);
            copies.append(nullptr);
            continue;
        }
        // With true the new sample shares the original's GPU tree, without it the tree is copied.
        // The checks below make sure of both, as the comparison would otherwise prove nothing.
        // Growing owner moves the unique pointers, not the samples, so the raw pointers stay
        // valid.
        owner.emplace_back(new Sample(*originals.value(c), true));
        shared.append(owner.back().get());
        owner.emplace_back(new Sample(*originals.value(c)));
        copies.append(owner.back().get());
        QCOMPARE(shared.last()->gpuPsv(), originals.value(c)->gpuPsv());
        QVERIFY(copies.last()->gpuPsv() != originals.value(c)->gpuPsv());
    }
    // Both roots are built and cancelled in the same way. The progress object lives only for the
    // build; the later restructuring is given none.
    const auto build = [&](const QList<Sample *> &list) {
        MultiSamplePSVModelProgress progress;
        connect(&progress, &MultiSamplePSVModelProgress::stageProgressUpdated, &progress,
                [&progress, cancelAt](MultiSamplePSVModelProgress::Stage, int percentage,
                                      const QString &) {
                    if (cancelAt >= 0 && percentage >= cancelAt)
                        progress.cancel();
                });
        return std::make_unique<Root>(2, true, list, 0, list.size() - 1, &progress);
    };
    const std::unique_ptr<Root> fromShared = build(shared);
    const std::unique_ptr<Root> fromCopies = build(copies);
    // Two empty trees would be alike too, so make sure that something was merged, also in the
    // cancelled rows.
    QVERIFY(fromCopies->childCount() > 0);
    QCOMPARE(difference(*fromShared, *fromCopies), QString());

    // And so are its restructured form and glyphs.
    fromShared->restructure(0.1, nullptr);
    fromCopies->restructure(0.1, nullptr);
    QCOMPARE(SamplesText::gpuDump(*fromShared), SamplesText::gpuDump(*fromCopies));
    QCOMPARE(difference(*fromShared, *fromCopies), QString());
}

QTEST_GUILESS_MAIN(tst_MultiSampleGpuPSVModelRootItem)

#include "tst_multisamplegpupsvmodelrootitem.moc"
