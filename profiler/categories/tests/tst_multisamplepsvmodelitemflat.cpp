/*
 * Checks how a merged call tree is folded into a flat list of functions. Built turns compact
 * sample text into such a tree, gives frames their libraries and categorises the hits; its
 * functions() then fills a fresh root through populateFlatModel, and the tests compare the items
 * of that root with worked values. Frames are gathered by file and function, and nested frames of
 * one function count once in the totals. Further tests cover library mode, the OpenMP overhead
 * item, MPI wrapper frames and line metrics. Random trees at the end compare the result with a
 * second way of building it.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

const ApplicationActivityCategoryPhylum &activity()
{
    return ApplicationActivityCategoryPhylum::instance();
}

const MultiSamplePSVModelItem *child(const PSVModelItem &node, int i)
{
    // The cast is unchecked; it rests on the items of these trees and models being
    // MultiSamplePSVModelItem objects.
    return static_cast<const MultiSamplePSVModelItem *>(node.childAt(i));
}

// A merged tree over samples in compact text, categorised; "function=library"
// pairs give the frames their libraries.
struct Built
{
    // The samples are merged first, then the libraries are set, and the hits are categorised last,
    // when each frame has its library.
    explicit Built(const QStringList &perSample, const QMap<QString, QString> &libraries = {},
                   QSharedPointer<FootprintCategoryPhylum> footprints = {},
                   QSharedPointer<RegionsCategoryPhylum> regions = {},
                   const RegionsCategorisationPolicy *policy = nullptr)
    {
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(2, list, 0, list.size() - 1, regions, footprints,
                                                   nullptr));
        // Walks the tree with a stack of its own instead of recursion: the deepChain test merges a
        // path of 100,000 frames, too deep to rely on nested calls. The order of the visit does
        // not matter, as each node is handled alone.
        std::vector<MultiSamplePSVModelItem *> work {root.get()};
        while (!work.empty()) {
            MultiSamplePSVModelItem *node = work.back();
            work.pop_back();
            // The lookup is by function name alone, so frames of one name in different places get
            // the same library.
            if (libraries.contains(node->position().function))
                node->setLibrary(libraries.value(node->position().function));
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(const_cast<MultiSamplePSVModelItem *>(child(*node, i)));
        }
        root->calculateCategorisedHits(policy, nullptr);
    }
    // The node at a path of function names below the root.
    MultiSamplePSVModelItem &node(const QString &path) const
    {
        return SamplesText::nodeAt(*root, path);
    }
    // The functions model of the tree, as the root's restructuring makes it.
    std::unique_ptr<MultiSamplePSVModelRootItem>
    functions(const RegionsCategorisationPolicy *policy = nullptr,
              MultiSamplePSVModelProgress *progress = nullptr) const
    {
        // The new root gets no sample list but the same sample range as the tree, so its
        // per-sample hits use the same indexes. The tree's root goes in as the last argument.
        std::unique_ptr<MultiSamplePSVModelRootItem> model(new MultiSamplePSVModelRootItem(
            root->numProcesses(), QList<Sample *>(), 0, root->numSamples() - 1,
            root->regionsCategories(), root->footprintCategories(), nullptr, root.get()));
        // Copied from the tree before the model is filled, as no samples were handed to this root.
        model->setCoresPerProcess(root->numCoresPerProcess());
        root->populateFlatModel(MultiSamplePSVModelItem::Functions, model.get(), policy, nullptr,
                                progress);
        return model;
    }

    // Declared before root, so the samples are destroyed after the tree that was built from them.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// One line per item: its name, category, cores totals and self hits, and
// main-thread totals.
QString itemsText(const MultiSamplePSVModelItem &model)
{
    QStringList lines;
    for (int i = 0; i < model.childCount(); ++i) {
        const MultiSamplePSVModelItem &item = *child(model, i);
        const HitCounts &cores = item.unscaledHitCounts(DataScope::Threads);
        const HitCounts &main = item.unscaledHitCounts(DataScope::MainThreadOnly);
        // Active hits stand before each slash and sleeping ones after it: "cores=5/1 self=5/1
        // main=1/0" means 5 active and 1 sleeping in total, the same as self hits, and 1 active on
        // the main thread. The lines follow the order of the items, so comparing the text checks
        // that order too.
        lines.append(QStringLiteral("%1 [%2] cores=%3/%4 self=%5/%6 main=%7/%8")
                         .arg(item.displayName(), item.category().debugString())
                         .arg(cores.mActiveSelfAndChildHits.sum())
                         .arg(cores.mSleepingSelfAndChildHits.sum())
                         .arg(cores.activeSelfHits)
                         .arg(cores.sleepingSelfHits)
                         .arg(main.mActiveSelfAndChildHits.sum())
                         .arg(main.mSleepingSelfAndChildHits.sum()));
    }
    return lines.join(QLatin1Char('\n'));
}

LineMetrics metrics(double value)
{
    LineMetrics result;
    result.setMetric(QStringLiteral("cpu"), SampleValue(value));
    return result;
}

double cpu(const LineMetrics &metrics)
{
    // A missing metric reads as 0, so tests that must tell none from zero ask metricCount()
    // instead.
    return metrics.metric(QStringLiteral("cpu"), SampleValue(0.0)).value().to_double();
}

QSharedPointer<FootprintCategoryPhylum> regionFootprints()
{
    // Hash 1 is the list A and hash 2 the list A, B; the fp= numbers in the samples refer to them.
    return QSharedPointer<FootprintCategoryPhylum>(
        new FootprintCategoryPhylum(SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}})));
}


// A random merged tree over a few samples: functions and files from small
// pools (some names and paths with colons, MPI calls, OpenMP regions and
// runtime frames), a few paths per sample, line metrics on some nodes.
QStringList randomSamples(QRandomGenerator &random)
{
    // Some colons are placed so that joined keys can collide: function "k:m" in file "a" and
    // function "m" in file "a:k" both give "a:k:m".
    const QStringList names = {"f", "g", "h", "k:m", "k", "m", "MPI_Send", "solve._omp_fn.3",
                               "__kmp_fork_call", "a:b"};
    const QStringList files = {"a.c", "b:c.c", "x/a.c", "a", "a:k"};
    QStringList perSample;
    // Four samples with 1 to 5 paths each, and 1 to 6 frames below main on each path. bounded(n)
    // draws from 0 to n - 1, and each loop draws its limit once, before its first round.
    for (int s = 0; s < 4; ++s) {
        QStringList lines;
        for (int p = 0, paths = 1 + int(random.bounded(5)); p < paths; ++p) {
            QStringList frames {QStringLiteral("main#main")};
            for (int d = 0, depth = 1 + int(random.bounded(6)); d < depth; ++d) {
                QString frame = names.at(int(random.bounded(names.size())));
                // About three frames in four get a file and a line from 1 to 4; the rest have a
                // function only. The small pools make repeats likely, which brings recursion and
                // items shared by several frames.
                if (random.bounded(4) != 0)
                    frame += QStringLiteral("@%1:%2")
                                 .arg(files.at(int(random.bounded(files.size()))))
                                 .arg(1 + random.bounded(4));
                frames.append(frame);
            }
            // Each path has at least one active hit, so none is empty, and the main-thread count
            // of 0 or 1 never exceeds the active one.
            lines.append(QStringLiteral("%1 ac=%2 sc=%3 am=%4")
                             .arg(frames.join(QLatin1Char('>')))
                             .arg(1 + random.bounded(3))
                             .arg(random.bounded(2))
                             .arg(random.bounded(2)));
        }
        perSample.append(lines.join(QLatin1Char('\n')));
    }
    return perSample;
}

// Everything of a function item that the categories given at the end leave
// as it is: names, place, hits in total and per sample, line metrics.
QString itemDetail(const MultiSamplePSVModelItem &item)
{
    QString text = QStringLiteral("%1 | %2 | %3:%4 | %5 |")
                       .arg(item.displayName(), item.position().function,
                            item.position().file.toString())
                       .arg(item.position().line)
                       .arg(item.library());
    for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
        const HitCounts &total = item.unscaledHitCounts(scope);
        text += QStringLiteral(" %1/%2 self %3/%4 :")
                    .arg(total.mActiveSelfAndChildHits.sum())
                    .arg(total.mSleepingSelfAndChildHits.sum())
                    .arg(total.activeSelfHits)
                    .arg(total.sleepingSelfHits);
        // Each element is written with its index, so a hit filed under the wrong sample shows even
        // when the sums agree.
        const SparseArray<SampleHitCounts> &array = item.unscaledPerSampleHitCounts(scope);
        for (auto it = array.constBegin(); it != array.constEnd(); ++it)
            text += QStringLiteral(" %1=%2/%3/%4")
                        .arg(it.index())
                        .arg(it->hits().mActiveSelfAndChildHits.sum())
                        .arg(it->hits().mSleepingSelfAndChildHits.sum())
                        .arg(it->hits().activeSelfHits);
    }
    // The item's own lines come first, then those of its callees, each for the active cores and
    // then the main thread.
    text += QStringLiteral(" | lines %1 %2 %3 %4")
                .arg(cpu(item.activeCoreLineMetrics()))
                .arg(cpu(item.mainThreadLineMetrics()))
                .arg(cpu(item.childrenActiveCoreLineMetrics()))
                .arg(cpu(item.childrenMainThreadLineMetrics()));
    return text;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot named like it without the ending. There
// is no common setup: each test builds its own trees, so the tests do not depend on their order.
class tst_MultiSamplePSVModelItemFlat : public QObject
{
    Q_OBJECT

private slots:
    void functionsModel_data();
    void functionsModel();
    void secondCategoryNames_data();
    void secondCategoryNames();
    void rootTotalsAndCoreCounts();
    void rootHoldsItsFiledItems();
    void ompFrameTakesSiblingKey();
    void lineMetrics();
    void itemsStayFoundWhenTheirLineDrops();
    void mpiWrapperReferences_data();
    void mpiWrapperReferences();
    void regionsThroughPolicy();
    void otherModeBuildsNothing();
    void openMPOverheadItem();
    void extractKeepsOtherSamples();
    void smallQueries();
    void deepChain_data();
    void deepChain();
    void matchesTheMapsBuild_data();
    void matchesTheMapsBuild();
};

void tst_MultiSamplePSVModelItemFlat::functionsModel_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("expected");
    // The three nested A frames carry the same 3 hits, which count once through the outermost
    // frame and not as 9. With the second path that makes 3 + 2 = 5. The self hits come from the
    // innermost A and from the lone one.
    QTest::newRow("recursion counted once")
        << QStringList {"main#main>A>A>A ac=3 sc=1 am=1\nmain#main>A ac=2"}
        << "A [NONE] cores=5/1 self=5/1 main=1/0";
    // A occurs twice on the first path and still gets 2 there, plus 1 from the second path, so 3.
    // Its self hits are the 2 of the inner A; B owns the 1 of the second path.
    QTest::newRow("recursion through another function")
        << QStringList {"main#main>A>B>A ac=2\nmain#main>A>B ac=1"}
        << "A [NONE] cores=3/0 self=2/0 main=0/0\n"
           "B [NONE] cores=3/0 self=1/0 main=0/0";
    QTest::newRow("frames over samples add up")
        << QStringList {"main#main>solve ac=2", "main#main>solve ac=3 sc=1"}
        << "solve [NONE] cores=5/1 self=5/1 main=0/0";
    // inner gets no item of its own. Its 2 hits show in the total of MPI_Send, whose self hits
    // stay 0, and solve adds them to its own 1.
    QTest::newRow("an MPI call keeps its callees")
        << QStringList {"main#main>solve>MPI_Send>inner ac=2\nmain#main>solve ac=1"}
        << "solve [NONE] cores=3/0 self=1/0 main=0/0\n"
           "MPI_Send [MPI_P2P_MAIN_THREAD] cores=2/0 self=0/0 main=0/0";
    // The frame @x.c:3 has a file and a line but no name to make an item from; the walk still goes
    // on below it to leaf.
    QTest::newRow("a frame without a function is skipped, its callees are not")
        << QStringList {"main#main>@x.c:3>leaf ac=1"} << "leaf [NONE] cores=1/0 self=1/0 main=0/0";
    // The file is part of the key, so two items can show the same display name.
    QTest::newRow("one function in two files")
        << QStringList {"main#main>f@a.c:1 ac=1\nmain#main>f@b.c:2 ac=2"}
        << "f [NONE] cores=1/0 self=1/0 main=0/0\n"
           "f [NONE] cores=2/0 self=2/0 main=0/0";
    // worker is a root like main, so only compute is listed; running under that thread makes it
    // PTHREAD_COMPUTE.
    QTest::newRow("thread roots are no functions")
        << QStringList {"worker#thread>compute ac=2"}
        << "compute [PTHREAD_COMPUTE] cores=2/0 self=2/0 main=0/0";
    // A function's key is its file and name joined by ':': two frames whose
    // joined texts agree are one function, as their keys are one text.
    QTest::newRow("keys are the joined texts")
        << QStringList {"main#main>m@a:k:2 ac=1\nmain#main>k:m@a:3 ac=2"}
        << "m [NONE] cores=3/0 self=3/0 main=0/0";
}

void tst_MultiSamplePSVModelItemFlat::functionsModel()
{
    QFETCH(QStringList, samples);
    QFETCH(QString, expected);
    Built built(samples);
    const auto model = built.functions();
    QCOMPARE(itemsText(*model), expected);
}

void tst_MultiSamplePSVModelItemFlat::secondCategoryNames_data()
{
    // This is the name used in the samples; the next two columns are the display names of its two
    // items when the frame under the thread is met first.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Under a thread the function is pthread compute, under main plain.
    QTest::newRow("the first gains the suffix") << "helper"
                                                << "helper (Pthreads)"
                                                << "helper";
    // An item that is already listed gets no suffix when its name holds a bracket, so both items
    // read the same and only their categories tell them apart.
    QTest::newRow("a parameter list stays as it is") << "helper(int)"
                                                     << "helper(int)"
                                                     << "helper(int)";
    QTest::newRow("a name with a bracket stays as it is") << "helper (inlined) x"
                                                          << "helper (inlined) x"
                                                          << "helper (inlined) x";
}

void tst_MultiSamplePSVModelItemFlat::secondCategoryNames()
{
    QFETCH(QString, function);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // One arg() fills both places, so the function runs once under a thread and once under main.
    // The two categories differ, and that gives it two items.
    Built threadFirst({QStringLiteral("worker#thread>%1 ac=2\nmain#main>%1 ac=1").arg(function)});
    auto model = threadFirst.functions();
    QCOMPARE(model->childCount(), 2);
    QCOMPARE(child(*model, 0)->displayName(), first);
    QCOMPARE(child(*model, 0)->category(), activity().PTHREAD_COMPUTE);
    QCOMPARE(child(*model, 1)->displayName(), second);
    QCOMPARE(child(*model, 1)->category(), activity().NONE);

    // The other way round the second item is named after its category and
    // the first, being uncategorised, keeps its name.
    Built mainFirst({QStringLiteral("main#main>%1 ac=1\nworker#thread>%1 ac=2").arg(function)});
    model = mainFirst.functions();
    QCOMPARE(model->childCount(), 2);
    QCOMPARE(child(*model, 0)->displayName(), function);
    // Here the suffix is expected in each row, brackets or not: "helper(int)" becomes "helper(int)
    // (Pthreads)".
    QCOMPARE(child(*model, 1)->displayName(), function + QStringLiteral(" (Pthreads)"));
}

void tst_MultiSamplePSVModelItemFlat::rootTotalsAndCoreCounts()
{
    // A calls itself with 3 hits, and B has 2 active and 1 sleeping. The root must end at 3 + 2 =
    // 5; adding both A frames would give 8.
    Built built({"main#main>A>A ac=3 am=1\nmain#main>B ac=2 sc=1"});
    const auto model = built.functions();
    const HitCounts &total = model->unscaledHitCounts(DataScope::Threads);
    // Every item's totals as child hits: A once (outermost frame), and B.
    QCOMPARE(total.mActiveSelfAndChildHits.sum(), qint64(5));
    QCOMPARE(total.mSleepingSelfAndChildHits.sum(), qint64(1));
    // The items enter the root as child hits, so their self hits do not become its own.
    QCOMPARE(total.activeSelfHits, qint64(0));
    QCOMPARE(model->unscaledHitCounts(DataScope::MainThreadOnly).mActiveSelfAndChildHits.sum(),
             qint64(1));
    // Core counts of the frames first on their paths.
    const MultiSamplePSVModelItem &a = *child(*model, 0);
    QCOMPARE(a.counts().activeCores, quint64(3));
    QCOMPARE(model->counts().activeCores, quint64(5));
    // The self hits come from the inner A, though the total was taken from the outer one.
    QCOMPARE(a.unscaledPerSampleHitCounts(DataScope::Threads).at(0).hits().activeSelfHits,
             qint64(3));
    QCOMPARE(a.depth(), 1);
    // The items hold their position from the first frame.
    QCOMPARE(a.position().function, QStringLiteral("A"));
    QCOMPARE(model->getTotalCombinedHits(DataScope::Threads) > 0, true);
}

void tst_MultiSamplePSVModelItemFlat::rootHoldsItsFiledItems()
{
    // The root's per-sample hits are its items' as they end, filed under
    // their categories, folded in as child hits one after another: items of
    // several categories (two of one function, one that takes its callees'
    // time, one that counts sleeping cores), over samples some items miss.
    Built built({"main#main>A>MPI_Send ac=3 sc=2 am=1\nmain#main>B>pthread_mutex_lock sc=4",
                 "main#main>A ac=2\nmain#main>region@r.c:5#omp>A ac=1 sm=1",
                 "main#main>B ac=1 sc=1\nmain#main>C>MPI_Send>D ac=2"});
    const auto model = built.functions();
    // A, MPI_Send, B, pthread_mutex_lock, region and C are the functions that can make items. One
    // that runs under two categories may have two, so only a lower bound is checked.
    QVERIFY(model->childCount() >= 5);
    const CategoryRef none = activity().NONE;
    for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
        const SparseArray<SampleHitCounts> &got = model->unscaledPerSampleHitCounts(scope);
        // The array is filled at each index first, so that a sample no item touches can still be
        // read with at() below.
        SparseArray<HitCounts> expected(got.size());
        expected.coverAllIndices();
        HitCounts total;
        // Folds the items in their order in the model and does not look at the tree: the root is
        // measured against its own children, for each sample and for the total.
        for (int i = 0; i < model->childCount(); ++i) {
            const MultiSamplePSVModelItem &item = *child(*model, i);
            foldPerSample(expected, item.unscaledPerSampleHitCounts(scope),
                          &HitCounts::addHitsAsChildHits, none);
            HitCounts::addHitsAsChildHits(total, item.unscaledHitCounts(scope), none);
        }
        // Compares the text of the counts and not just their sums, so hits filed under the wrong
        // category can show.
        for (qint32 sample = 0; sample < got.size(); ++sample)
            QCOMPARE(got.at(sample).hits().toString(), expected.at(sample).toString());
        QCOMPARE(model->unscaledHitCounts(scope).toString(), total.toString());
    }
    // The items' own elements carry their categories.
    const MultiSamplePSVModelItem *send = nullptr;
    for (int i = 0; i < model->childCount(); ++i) {
        if (child(*model, i)->position().function == QLatin1String("MPI_Send"))
            send = child(*model, i);
    }
    QVERIFY(send);
    QVERIFY(send->category() != none);
    const SparseArray<SampleHitCounts> &sendHits
        = send->unscaledPerSampleHitCounts(DataScope::Threads);
    // Checks the stored samples one by one, since a category set on the item alone would leave
    // them without it.
    for (auto it = sendHits.constBegin(); it != sendHits.constEnd(); ++it)
        QCOMPARE(it->hits().category, send->category());
}

void tst_MultiSamplePSVModelItemFlat::ompFrameTakesSiblingKey()
{
    // The omp frame and its plain sibling of the same function share the
    // plain one's key; the two own categories differ, so the item ends
    // uncategorised, and the omp frame adds only child hits.
    Built built({"main#main>region@r.c:5#omp>work ac=2\nmain#main>region@r.c:9 ac=1"});
    // Confirms the premise on the tree first: the omp frame has the category OMP, yet answers NONE
    // for the functions model, which lets it share an item with the plain frame.
    const MultiSamplePSVModelItem &omp = built.node("main>region");
    QCOMPARE(omp.specialType(), BaseLUMPSVModelItem::Omp);
    QCOMPARE(omp.categoryForPopulateFunctionsModel(), activity().NONE);
    QCOMPARE(omp.category(), activity().OMP);
    const auto model = built.functions();
    // region gets 2 + 1 = 3 in total, but its self count of 1 comes from the plain frame alone.
    QCOMPARE(itemsText(*model),
             QStringLiteral("region [NONE] cores=3/0 self=1/0 main=0/0\n"
                            "work [OMP] cores=2/0 self=2/0 main=0/0"));
    // The line is the smaller of the frames', column and address none.
    QCOMPARE(child(*model, 0)->position().line, 5);
    QCOMPARE(child(*model, 0)->position().column, -1);
}

void tst_MultiSamplePSVModelItemFlat::itemsStayFoundWhenTheirLineDrops()
{
    // Enough items for the root to index its children: the item whose
    // line drops must be found at its new position, and leave cleanly.
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("main#main>f%1@a.c:%2 ac=1").arg(i).arg(100 + i));
    lines.append(QStringLiteral("main#main>x>f3@a.c:7 ac=1"));
    Built built({lines.join(QLatin1Char('\n'))});
    const auto model = built.functions();
    QCOMPARE(model->childCount(), 13);
    const MultiSamplePSVModelItem *f3 = child(*model, 3);
    QCOMPARE(f3->position().line, 7);
    QCOMPARE(model->findChild(f3->position()), f3);
    // The old position must no longer lead to the item, or the lookup would hold a stale entry.
    QVERIFY(!model->findChild(Position(QStringLiteral("f3"), QStringLiteral("a.c"), 103, 0, 0)));
    // The pointer takes over the child, so the child has to leave the root through detach() before
    // the pointer deletes it; otherwise both would own it.
    std::unique_ptr<PSVModelItem> taken(model->childAt(3));
    taken->detach();
    QVERIFY(!model->findChild(Position(QStringLiteral("f3"), QStringLiteral("a.c"), 7, -1, 0)));
}

void tst_MultiSamplePSVModelItemFlat::lineMetrics()
{
    Built built({"main#main>solve>MPI_Send>inner ac=1\nmain#main>solve>leaf ac=1"});
    // The values are powers of two, so a sum tells which frames went into it: the 14 expected for
    // the callees of solve can only be 2 + 4 + 8.
    built.node("main>solve").mergeActiveCoreLineMetrics(metrics(1));
    built.node("main>solve>MPI_Send").mergeActiveCoreLineMetrics(metrics(2));
    built.node("main>solve>MPI_Send>inner").mergeActiveCoreLineMetrics(metrics(4));
    built.node("main>solve>leaf").mergeActiveCoreLineMetrics(metrics(8));
    built.node("main>solve>leaf").mergeMainThreadLineMetrics(metrics(16));
    const auto model = built.functions();
    QCOMPARE(model->childCount(), 3);
    const MultiSamplePSVModelItem &solve = *child(*model, 0);
    const MultiSamplePSVModelItem &send = *child(*model, 1);
    const MultiSamplePSVModelItem &leaf = *child(*model, 2);
    QCOMPARE(cpu(solve.activeCoreLineMetrics()), 1.0);
    QCOMPARE(cpu(solve.childrenActiveCoreLineMetrics()), 14.0);
    QCOMPARE(cpu(solve.childrenMainThreadLineMetrics()), 16.0);
    // The MPI call's callees count as its own lines.
    QCOMPARE(cpu(send.activeCoreLineMetrics()), 6.0);
    QCOMPARE(send.childrenActiveCoreLineMetrics().metricCount(), 0);
    QCOMPARE(cpu(leaf.activeCoreLineMetrics()), 8.0);
    QCOMPARE(cpu(leaf.mainThreadLineMetrics()), 16.0);
    // 1 + 2 + 4 + 8: each frame enters the total once, inner by way of the MPI call.
    QCOMPARE(cpu(model->totalActiveCoreLineMetrics()), 15.0);
    QCOMPARE(cpu(model->totalMainThreadLineMetrics()), 16.0);
    // Only function items receive children metrics.
    QCOMPARE(built.node("main>solve").childrenActiveCoreLineMetrics().metricCount(), 0);
}

void tst_MultiSamplePSVModelItemFlat::mpiWrapperReferences_data()
{
    // Library and file are judged separately. The marker in a library replaces the whole name with
    // [mpi]; the marker in a file path empties the file and sets the line to -1.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expectedLibrary");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<int>("expectedLine");
    QTest::newRow("plain frame") << "libm.so.6"
                                 << "/src/a.c"
                                 << "libm.so.6"
                                 << "/src/a.c" << 7;
    QTest::newRow("wrapper library") << "/opt/lib/liblum-sampler-pmpi-openmpi.so"
                                     << "/src/a.c"
                                     << "[mpi]"
                                     << "/src/a.c" << 7;
    // The marker stands in a directory name here, so the whole path counts and not just the file
    // name.
    QTest::newRow("wrapper file") << "libmpi.so"
                                  << "/build/liblum-sampler-pmpi/wrap.c"
                                  << "libmpi.so"
                                  << "" << -1;
    QTest::newRow("both") << "liblum-sampler-pmpi.so"
                          << "liblum-sampler-pmpi.c"
                          << "[mpi]"
                          << "" << -1;
    QTest::newRow("the marker is case-sensitive") << "LIBLUM-SAMPLER-PMPI.so"
                                                  << "/src/a.c"
                                                  << "LIBLUM-SAMPLER-PMPI.so"
                                                  << "/src/a.c" << 7;
}

void tst_MultiSamplePSVModelItemFlat::mpiWrapperReferences()
{
    QFETCH(QString, library);
    QFETCH(QString, file);
    QFETCH(QString, expectedLibrary);
    QFETCH(QString, expectedFile);
    QFETCH(int, expectedLine);
    MultiSamplePSVModelRootItem root;
    // Line, column and address all have values of their own, so the checks can see what is
    // cleared: the line goes together with the file, while column 3 and address 0x40 stay.
    LUMPSVModelItem frame(Position(QStringLiteral("MPI_Send"), file, 7, 3, 0x40), library);
    MultiSamplePSVModelItem source(&root, frame);
    MultiSamplePSVModelItem item(&root, BaseLUMPSVModelItem::None, ThreadType::None);
    item.setPositionAndLibraryWithoutMpiWrapperReferences(&source);
    QCOMPARE(item.library(), expectedLibrary);
    QCOMPARE(item.position().file.toString(), expectedFile);
    QCOMPARE(item.position().line, expectedLine);
    QCOMPARE(item.position().function, QStringLiteral("MPI_Send"));
    QCOMPARE(item.position().column, 3);
    QCOMPARE(item.position().address, 0x40ull);
    // A null source is accepted and leaves the item as the call before made it.
    item.setPositionAndLibraryWithoutMpiWrapperReferences(nullptr);
    QCOMPARE(item.library(), expectedLibrary);
}

void tst_MultiSamplePSVModelItemFlat::regionsThroughPolicy()
{
    // Declared before the tree and the models that are built with it, so it outlives them.
    RegionsFromFootprintCategorisationPolicy policy(regionFootprints());
    // a calls itself with footprint 1, and b has footprint 2. The empty braces stand for no
    // libraries.
    Built built({"main#main>a>a ac=2 fp=1\nmain#main>b ac=3 fp=2"}, {},
                policy.footprintCategories(), policy.categories(), &policy);
    const auto withPolicy = built.functions(&policy);
    const SparseArray<HitCounts> &a
        = child(*withPolicy, 0)->unscaledPerSampleRegionsHitCounts(DataScope::Threads);
    // The policy is asked for both frames of a and adds their footprints.
    QCOMPARE(a.at(0).mActiveSelfAndChildHits.value(CategoryRef()), qint64(2));
    // Without the policy the frames' own region hits are folded like their
    // hits: the outermost frame's only.
    const auto withoutPolicy = built.functions();
    const SparseArray<HitCounts> &plain
        = child(*withoutPolicy, 0)->unscaledPerSampleRegionsHitCounts(DataScope::Threads);
    const HitCounts &frameRegions
        = built.node("main>a").unscaledPerSampleRegionsHitCounts(DataScope::Threads).at(0);
    QCOMPARE(plain.at(0).mActiveSelfAndChildHits.sum(), frameRegions.mActiveSelfAndChildHits.sum());
    // The model's root sums its items' region hits.
    const SparseArray<HitCounts> &total
        = withoutPolicy->unscaledPerSampleRegionsHitCounts(DataScope::Threads);
    // 2 from a and 3 from b; the inner a adds nothing.
    QCOMPARE(total.at(0).mActiveSelfAndChildHits.sum(), qint64(5));
}

void tst_MultiSamplePSVModelItemFlat::otherModeBuildsNothing()
{
    Built built({"main#main>solve ac=1"});
    // A root over one sample, 0 to 0. It is used for both calls below, as each of them must leave
    // it empty.
    MultiSamplePSVModelRootItem model(2, QList<Sample *>(), 0, 0, {}, {}, nullptr);
    built.root->populateFlatModel(MultiSamplePSVModelItem::FlatModelMode(2), &model, nullptr,
                                  nullptr, nullptr);
    QCOMPARE(model.childCount(), 0);
    // Library mode without a table of entry points makes no items either.
    built.root->populateFlatModel(MultiSamplePSVModelItem::Library, &model, nullptr, nullptr,
                                  nullptr);
    QCOMPARE(model.childCount(), 0);
    QVERIFY(model.unscaledHitCounts(DataScope::Threads).isEmpty());
    // A null target model has to be accepted. There is no result to compare, so the call passes by
    // returning.
    built.root->populateFlatModel(MultiSamplePSVModelItem::Functions, nullptr, nullptr, nullptr,
                                  nullptr);
}

void tst_MultiSamplePSVModelItemFlat::openMPOverheadItem()
{
    // The 2 active and 1 sleeping hits under team make up the 3 raw hits expected below; the 3
    // hits of solve must stay out.
    Built built({"team#omp_thread>work ac=2 sc=1\nmain#main>solve ac=3"});
    // Declared before item, so the item is destroyed before the root it was created for.
    MultiSamplePSVModelRootItem ompRoot(2, QList<Sample *>(), 0, 0, {}, {}, nullptr,
                                        built.root.get());
    std::unique_ptr<MultiSamplePSVModelItem> item(
        MultiSamplePSVModelItem::createOpenMPOverheadItem(&ompRoot, built.root.get()));
    QCOMPARE(item->displayName(), QStringLiteral("[OpenMP overhead (no region active)]"));
    QCOMPARE(item->specialType(), BaseLUMPSVModelItem::Overhead);
    QCOMPARE(item->threadType(), ThreadType::OmpThread);
    QCOMPARE(item->category(), activity().OMP_RUNTIME_OUT_OF_REGION);
    QCOMPARE(item->position().function, QString());
    QCOMPARE(item->totalRawHits(), qint64(3));
    const HitCounts sample = item->unscaledPerSampleHitCounts(DataScope::Threads).at(0).hits();
    // Only active hits are read here, so the sleeping one that counts in the raw total is missing.
    QCOMPARE(sample.mActiveSelfAndChildHits.value(activity().OMP_RUNTIME_OUT_OF_REGION), qint64(2));
    QCOMPARE(sample.mActiveSelfAndChildHits.value(activity().NONE), qint64(0));
    // Without the category's hits the item has none and stays uncategorised.
    Built none({"main#main>solve ac=3"});
    // The same root serves again, now with a tree that has no OpenMP thread. An item still comes
    // back, and it is empty, not null.
    item.reset(MultiSamplePSVModelItem::createOpenMPOverheadItem(&ompRoot, none.root.get()));
    QCOMPARE(item->totalRawHits(), qint64(0));
    QCOMPARE(item->category(), activity().NONE);
}

void tst_MultiSamplePSVModelItemFlat::extractKeepsOtherSamples()
{
    // The source has two samples, the second without a path; the target has hits of its own in
    // both.
    Built source({"main#main>MPI_Send ac=2", ""});
    Built target({"main#main>x ac=5", "main#main>x ac=7"});
    MultiSamplePSVModelItem &x = target.node("main>x");
    // Where the source has hits they replace those of x: at sample 0 its 5 give way to the 2 of
    // the MPI call.
    x.extractCategoryHitsFrom(source.node("main"), activity().MPI_P2P_MAIN_THREAD);
    const SparseArray<SampleHitCounts> &hits = x.unscaledPerSampleHitCounts(DataScope::Threads);
    QCOMPARE(hits.at(0).hits().mActiveSelfAndChildHits.value(activity().MPI_P2P_MAIN_THREAD),
             qint64(2));
    QCOMPARE(hits.at(0).hits().mActiveSelfAndChildHits.value(activity().NONE), qint64(0));
    // The source holds nothing at sample 1: the target's own stays.
    QCOMPARE(hits.at(1).hits().mActiveSelfAndChildHits.value(activity().NONE), qint64(7));
    // The total covers the extracted hits alone: 2, although sample 1 still holds 7.
    QCOMPARE(x.totalRawHits(), qint64(2));
}

void tst_MultiSamplePSVModelItemFlat::smallQueries()
{
    Built built({"main#main>solve>leaf ac=2 sc=3"});
    QCOMPARE(built.root->depth(), 0);
    QCOMPARE(built.node("main>solve>leaf").depth(), 3);
    // 2 active and 3 sleeping hits, spent in leaf but counted in its caller as well.
    QCOMPARE(built.node("main>solve").totalRawHits(), qint64(5));
    // The item is given a root but has not been added below it, so its depth is 0 like that of a
    // root.
    MultiSamplePSVModelItem empty(built.root.get(), BaseLUMPSVModelItem::None, ThreadType::None);
    QCOMPARE(empty.totalRawHits(), qint64(0));
    QCOMPARE(empty.depth(), 0);
}

void tst_MultiSamplePSVModelItemFlat::deepChain_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("functions") << int(MultiSamplePSVModelItem::Functions);
    QTest::newRow("library") << int(MultiSamplePSVModelItem::Library);
}

void tst_MultiSamplePSVModelItemFlat::deepChain()
{
    QFETCH(int, mode);
    // Every frame a function of its own; the libraries take turns.
    constexpr int depth = 100000;
    // A recursive walk over a path this long could exhaust the call stack, so building,
    // categorising and folding are all put to the test here.
    QStringList frames {"main#main"};
    QMap<QString, QString> libraries;
    // f0, f3, f6 and so on go to lib0.so, the frames after them to lib1.so and lib2.so, so the
    // path changes library at each step.
    for (int i = 0; i < depth; ++i) {
        frames.append(QStringLiteral("f%1").arg(i));
        libraries.insert(frames.last(), QStringLiteral("lib%1.so").arg(i % 3));
    }
    Built built({frames.join(QLatin1Char('>')) + QStringLiteral(" ac=1")}, libraries);
    MultiSamplePSVModelRootItem model(2, QList<Sample *>(), 0, 0, {}, {}, nullptr,
                                      built.root.get());
    QHash<QString, MultiSamplePSVModelRootItem *> entryPoints;
    built.root->populateFlatModel(MultiSamplePSVModelItem::FlatModelMode(mode), &model, nullptr,
                                  &entryPoints, nullptr);
    if (mode == MultiSamplePSVModelItem::Functions) {
        QCOMPARE(model.childCount(), depth);
        // The single hit sits in the last frame: the first function has it in its total, and the
        // last one as a self hit.
        QCOMPARE(
            child(model, 0)->unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum(),
            qint64(1));
        QCOMPARE(child(model, depth - 1)->unscaledHitCounts(DataScope::Threads).activeSelfHits,
                 qint64(1));
    } else {
        // One item per library. The path comes back to lib1.so at f1, f4, f7 and so on, yet that
        // library must list a single entry point.
        QCOMPARE(model.childCount(), 3);
        QCOMPARE(entryPoints.size(), 3);
        QCOMPARE(entryPoints.value(QStringLiteral("lib1.so"))->childCount(), 1);
    }
    QCOMPARE(model.unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum() > 0, true);
    // The roots in the table belong to the caller, so the test deletes them.
    qDeleteAll(entryPoints);
}

// The model as the restructuring builds it, against the public entry points
// that hand the function table over as text keys and find each frame's item
// again by its key: the same items, hits and line metrics.
void tst_MultiSamplePSVModelItemFlat::matchesTheMapsBuild_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make the trees repeatable, and the seed is the name of the row, so a failing
    // tree can be built again alone.
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void tst_MultiSamplePSVModelItemFlat::matchesTheMapsBuild()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Built built(randomSamples(random));
    // The line metrics come from the same generator, so they too depend on the seed alone. About
    // one node in three gets an active-core value and one in four a main-thread value, each from 1
    // to 9. They have to be in place before functions() folds the tree.
    std::vector<MultiSamplePSVModelItem *> work {built.root.get()};
    while (!work.empty()) {
        MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        if (random.bounded(3) == 0)
            node->mergeActiveCoreLineMetrics(metrics(1 + random.bounded(9)));
        if (random.bounded(4) == 0)
            node->mergeMainThreadLineMetrics(metrics(1 + random.bounded(9)));
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(const_cast<MultiSamplePSVModelItem *>(child(*node, i)));
    }
    const auto model = built.functions();

    // A second empty root over the same tree and sample range, to be filled by the other route.
    std::unique_ptr<MultiSamplePSVModelRootItem> plain(new MultiSamplePSVModelRootItem(
        built.root->numProcesses(), QList<Sample *>(), 0, built.root->numSamples() - 1,
        built.root->regionsCategories(), built.root->footprintCategories(), nullptr,
        built.root.get()));
    // The first call fills this table with the items it makes, keyed by text, and the line-metrics
    // call finds the items through it, so the two calls cannot change places.
    QMap<QString, MultiSamplePSVModelItem *> functions;
    QMap<MultiSamplePSVModelItem *, CategoryRef> categories;
    built.root->populateFunctionsModel(plain.get(), functions, categories, QSet<QString>(),
                                       nullptr, nullptr, true);
    // The totals come back through these two, the main thread's first; the model made by
    // functions() holds its totals itself.
    LineMetrics mainThread;
    LineMetrics activeCore;
    built.root->populateFunctionsModelLineMetrics(functions, mainThread, activeCore);

    QCOMPARE(model->childCount(), plain->childCount());
    // Two empty models would agree as well, so this makes sure that the loop has something to
    // compare.
    QVERIFY(model->childCount() > 0);
    // The items are compared index by index, so their order has to match as well as their content.
    for (int i = 0; i < model->childCount(); ++i)
        QCOMPARE(itemDetail(*child(*model, i)), itemDetail(*child(*plain, i)));
    QCOMPARE(cpu(model->totalActiveCoreLineMetrics()), cpu(activeCore));
    QCOMPARE(cpu(model->totalMainThreadLineMetrics()), cpu(mainThread));
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItemFlat)
#include "tst_multisamplepsvmodelitemflat.moc"
