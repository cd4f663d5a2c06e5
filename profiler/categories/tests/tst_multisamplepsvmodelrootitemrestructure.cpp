/*
 * Builds small sample trees from text, runs MultiSamplePSVModelRootItem::restructure on them and
 * compares the outcome with expected trees written as plain text. Built turns the text into a root
 * item, restructure reworks that tree in place and hands further models out through pointer
 * arguments, and names() prints a tree so that one comparison covers structure, labels and hits.
 * Other tests cover the threshold arithmetic, the environment settings, cancelling a build at each
 * progress update and choosing an entry point. The models handed out belong to the caller, so the
 * tests put them into unique_ptrs.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "testing/envsetting.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Each string in perSample is one sample, and each line inside it is a call path with its hits.
// The root covers the sample range 0 to size - 1, so a list of five strings gives samples 0 to 4.
struct Built
{
    explicit Built(const QStringList &perSample, int processes = 1)
        : root(new MultiSamplePSVModelRootItem(processes, SamplesText::samples(perSample, owner), 0,
                                               perSample.size() - 1, nullptr, nullptr, nullptr))
    {
    }
    // Has to stay declared before root: members are constructed in this order, so the vector
    // exists when root's initialiser fills it. Destruction runs the other way, so the samples
    // outlive the tree built from them.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// A tree as function, display name and total hits (threads view), one line
// per node, two blanks per level.
QString names(const MultiSamplePSVModelItem &root)
{
    QStringList lines;
    // An explicit stack replaces recursion. Children are pushed last to first, so that the first
    // child is popped first and the lines come out in tree order, each parent directly above its
    // subtree. The root passed in is not printed, only what hangs below it.
    std::vector<std::pair<const MultiSamplePSVModelItem *, int>> work;
    for (int i = root.childCount() - 1; i >= 0; --i)
        work.emplace_back(static_cast<const MultiSamplePSVModelItem *>(root.childAt(i)), 0);
    while (!work.empty()) {
        // Copies the pair out of the vector. A reference would dangle after the pop_back below.
        const auto [node, depth] = work.back();
        work.pop_back();
        // A node without a function name gives a line that starts with the blank before the quote,
        // as in the expected library lines such as " 'solver' 20".
        lines << QString(depth * 2, QLatin1Char(' ')) + node->position().function
                + QLatin1String(" '") + node->displayName() + QLatin1String("' ")
                + QString::number(node->getTotalCombinedHits(DataScope::Threads));
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.emplace_back(static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)),
                              depth + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class tst_MultiSamplePSVModelRootItemRestructure : public QObject
{
    Q_OBJECT

private slots:
    void threshold_data();
    void threshold();
    void omitInsignificant_data();
    void omitInsignificant();
    void allThreeOutputs();
    void emptyRegionTreeGetsOverhead();
    void cancelledHandsOutNothing();
    void cancelAtAnyNode();
    void legacySetAsEntryPoint_data();
    void legacySetAsEntryPoint();
};

// The text is the fraction as a percentage with up to six significant digits, and the threshold is
// the share of the total cut down to a whole number. For example 12345 * 0.005 is 61.725 and gives
// 61, and 1000 * 0.0123456789 gives 12.
void tst_MultiSamplePSVModelRootItemRestructure::threshold_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("minimum");
    QTest::newRow("half a per cent") << 0.005 << 12345.0 << "0.5" << qint64(61);
    QTest::newRow("one per cent") << 0.01 << 100.0 << "1" << qint64(1);
    QTest::newRow("none") << 0.0 << 1000.0 << "0" << qint64(0);
    QTest::newRow("six digits") << 0.0123456789 << 1000.0 << "1.23457" << qint64(12);
    // Converting a NaN to an integer is undefined in C++, so this row pins the result to 0, the
    // same minimum as for a fraction of zero.
    QTest::newRow("not a number") << qQNaN() << 1000.0 << "nan" << qint64(0);
}

void tst_MultiSamplePSVModelRootItemRestructure::threshold()
{
    QFETCH(double, fraction);
    QFETCH(double, total);
    QTEST(MultiSamplePSVModelRootItem::insignificanceText(fraction), "text");
    QTEST(MultiSamplePSVModelRootItem::insignificanceThreshold(total, fraction), "minimum");
}

// Without a progress object no node count is known, so only the setting 1
// omits; a value that is not a whole number counts as unset, and the first
// prefix under which the setting is set decides.
void tst_MultiSamplePSVModelRootItemRestructure::omitInsignificant_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<bool>("omitted");
    QTest::newRow("unset") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("one") << QByteArray() << QByteArray() << QByteArray("1") << true;
    QTest::newRow("zero") << QByteArray() << QByteArray() << QByteArray("0") << false;
    QTest::newRow("one and a letter") << QByteArray() << QByteArray() << QByteArray("1x") << false;
    // KIV is set to "1x", which is no whole number, yet it still decides: the valid 1 under LUM is
    // not consulted and nothing is omitted.
    QTest::newRow("first prefix decides")
        << QByteArray("1x") << QByteArray("1") << QByteArray() << false;
    // KIV is unset here, so LUM's 1 decides and STRIX's 0 is not reached.
    QTest::newRow("second prefix") << QByteArray() << QByteArray("1") << QByteArray("0") << true;
}

void tst_MultiSamplePSVModelRootItemRestructure::omitInsignificant()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, lum);
    QFETCH(QByteArray, strix);
    QFETCH(bool, omitted);
    // The settings are named locals so that they stay alive until restructure has run. As
    // temporaries they would be gone before it is called.
    const EnvSetting kivSetting("KIV_OMIT_INSIGNIFICANT_ITEMS", kiv);
    const EnvSetting lumSetting("LUM_OMIT_INSIGNIFICANT_ITEMS", lum);
    const EnvSetting strixSetting("STRIX_OMIT_INSIGNIFICANT_ITEMS", strix);
    // The hits add up to 102, so a fraction of 0.1 puts the limit at 10. big with 100 hits stays
    // above it, small and tiny with 1 hit each fall below.
    Built built({"main@m.c:1>big@a.c:1 ac=100\nmain@m.c:1>small@a.c:2 ac=1\n"
                 "main@m.c:1>tiny@a.c:3 ac=1"});
    built.root->restructure(0.1, ExternalCodeContext::take(nullptr), DataScope::Threads, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
    const QString tree = names(*built.root);
    // The two small callees are grouped under "2 others" whether they are omitted or not. What
    // differs is whether the nodes themselves are still in the tree, and whether the label names
    // the setting that brings them back.
    QVERIFY2(tree.contains(QLatin1String("2 others")), qPrintable(tree));
    QCOMPARE(tree.contains(QLatin1String("STRIX_OMIT_INSIGNIFICANT_ITEMS=0")), omitted);
    QCOMPARE(tree.contains(QLatin1String("small")), !omitted);
}

void tst_MultiSamplePSVModelRootItemRestructure::allThreeOutputs()
{
    // The paths share the prefix program>main, so the samples merge into one tree below it. A
    // frame reads function@file:line%library, and '#' marks a frame of a special type such as the
    // program or a thread entry.
    const QString program = QStringLiteral("/opt/app/solver#program>main@m.c:3%solver>");
    const QString send = program + "solve@s.c:10%solver>MPI_Send@mpi.c:1%libmpi.so";
    const QString compute = program + "solve@s.c:10%solver>compute@c.c:5%solver";
    const QString region = program + "solve._omp_fn.0@s.c:20%solver>kernel@k.c:7%solver";
    const QString worker = "worker#thread>solve._omp_fn.0@s.c:20%solver>kernel@k.c:7%solver";
    const QString overhead = program + "__kmp_wait_template@kmp.c:9%libiomp5.so";
    const QString io = program + "io@io.c:4%libc.so.6";
    // Five samples for two processes. The ac values under the program frame add up to 25 (compute
    // 4 + 4 + 2, MPI_Send 2 + 3, the region 6 + 2, overhead 1, io 1) and the worker has 2. The am
    // values do not show up in the threads view that names() prints.
    Built built({send + " ac=2 am=1\n" + compute + " ac=4 am=1",
                 region + " ac=6 am=1\n" + overhead + " ac=1",
                 send + " ac=3 am=1\n" + compute + " ac=4", io + " ac=1 am=1\n" + compute + " ac=2",
                 region + " ac=2 am=1\n" + worker + " ac=2"},
                2);
    built.root->setCoresPerProcess(8);
    MultiSamplePSVModelRootItem *omp = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    LibraryTabModel *libraries = nullptr;
    MultiSamplePSVModelProgress progress;
    built.root->restructure(0.05, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp, &functions, &libraries,
                            nullptr, &progress);
    // Ownership is taken before the first check, because a failing QVERIFY returns from the
    // function at once and would leak raw pointers.
    const std::unique_ptr<MultiSamplePSVModelRootItem> regions(omp);
    const std::unique_ptr<MultiSamplePSVModelRootItem> flat(functions);
    const std::unique_ptr<LibraryTabModel> tab(libraries);
    QVERIFY(regions && flat && tab);
    QVERIFY(built.root->isRestructured());

    // main calls into an OpenMP region, so it is split per callee; the MPI
    // call is folded into solve, which names both callees; the region tree
    // holds the region entered from main and the overhead outside it.
    QCOMPARE(names(*built.root),
             QStringLiteral("/opt/app/solver 'solver [program]' 25\n"
                            "  main 'solve' 15\n"
                            "    solve 'compute, MPI_Send' 15\n"
                            "      compute '' 10\n"
                            "  main 'solve._omp_fn.0' 8\n"
                            "    solve._omp_fn.0 'kernel' 8\n"
                            "      kernel '' 8\n"
                            "  main '__kmp_wait_template' 1\n"
                            "    __kmp_wait_template '' 1\n"
                            "  main 'io' 1\n"
                            "    io '' 1\n"
                            "worker 'worker' 2\n"
                            "  solve._omp_fn.0 'kernel' 2\n"
                            "    kernel '' 2"));
    // One item per function, main's split frames adding up again; the
    // program and the thread entry make none.
    QCOMPARE(names(*flat),
             QStringLiteral("main 'main' 25\n"
                            "solve 'solve' 15\n"
                            "MPI_Send 'MPI_Send' 5\n"
                            "compute 'compute' 10\n"
                            "solve._omp_fn.0 'solve._omp_fn.0' 10\n"
                            "kernel 'kernel' 10\n"
                            "__kmp_wait_template '__kmp_wait_template' 1\n"
                            "io 'io' 1"));
    // The libraries' own (self) hits.
    QCOMPARE(names(*tab->libraryModel()),
             QStringLiteral(" 'solver' 20\n"
                            " 'libmpi.so' 5\n"
                            " 'libiomp5.so' 1\n"
                            " 'libc.so.6' 1"));
    // Only the region entered from main is here, with its 8 hits. The 2 hits below worker are
    // missing, which is why kernel has 8 here but 10 in the flat list. The overhead item sits
    // beside the program and carries the single __kmp_wait_template hit.
    QCOMPARE(names(*regions),
             QStringLiteral("/opt/app/solver 'solver [program]' 8\n"
                            "  main 'solve._omp_fn.0' 8\n"
                            "    solve._omp_fn.0 'kernel' 8\n"
                            "      kernel '' 8\n"
                            " '[OpenMP overhead (no region active)]' 1"));
    // The region tree has to be its own root and not point back into the tree it was made from.
    QCOMPARE(regions->getRoot(), regions.get());
}

// No call path enters a region, so the region tree has nothing but the overhead item. It must
// still be handed out, with the 3 hits of __kmp_wait_template and without the 5 of work.
void tst_MultiSamplePSVModelRootItemRestructure::emptyRegionTreeGetsOverhead()
{
    Built built({"main@m.c:1>__kmp_wait_template@k.c:5 ac=3\nmain@m.c:1>work@w.c:2 ac=5"});
    MultiSamplePSVModelRootItem *omp = nullptr;
    // The region tree is the one output asked for. The other output pointers are null, so this
    // also covers building it without the functions and library models.
    built.root->restructure(0.0, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp, nullptr, nullptr, nullptr,
                            nullptr);
    std::unique_ptr<MultiSamplePSVModelRootItem> regions(omp);
    QVERIFY(regions);
    QCOMPARE(regions->getRoot(), regions.get());
    QCOMPARE(regions->childCount(), 1);
    const auto *overhead = static_cast<const MultiSamplePSVModelItem *>(regions->childAt(0));
    QCOMPARE(overhead->displayName(), QStringLiteral("[OpenMP overhead (no region active)]"));
    QCOMPARE(overhead->getTotalCombinedHits(DataScope::Threads), 3.0);
}

void tst_MultiSamplePSVModelRootItemRestructure::cancelledHandsOutNothing()
{
    Built built({"main@m.c:1>work@w.c:2 ac=5"});
    MultiSamplePSVModelProgress progress;
    // Cancelled before restructure is even called, so no stage may finish and the three pointers
    // have to keep the null they start with.
    progress.cancel();
    MultiSamplePSVModelRootItem *omp = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    LibraryTabModel *libraries = nullptr;
    built.root->restructure(0.01, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp, &functions, &libraries,
                            nullptr, &progress);
    QVERIFY(!omp);
    QVERIFY(!functions);
    QVERIFY(!libraries);
}

// Cancelled at every progress update in turn: the build stops there, the
// tree stays whole, only the outputs of the stages done are handed out, and
// nothing leaks.
void tst_MultiSamplePSVModelRootItemRestructure::cancelAtAnyNode()
{
    const QString program = QStringLiteral("/opt/app/solver#program>main@m.c:3%solver>");
    const QString send = program + "solve@s.c:10%solver>MPI_Send@mpi.c:1%libmpi.so";
    const QString region = program + "solve._omp_fn.0@s.c:20%solver>kernel@k.c:7%solver";
    QStringList perSample;
    for (int i = 0; i < 4; ++i) {
        QStringList lines {send + " ac=3 am=1", region + " ac=4"};
        // One sample has 3 + 4 + 40 + 5 * 1 = 52 hits, which makes 208 over the four samples. Five
        // per cent of that is 10.4, while f1 to f5 collect just 4 hits each, so the build meets
        // both large and insignificant functions. The callees alternate between lib0.so and
        // lib1.so. The '%' before "lib" survives arg(), as no digit follows it.
        for (int k = 0; k < 6; ++k)
            lines << program + QStringLiteral("solve@s.c:10%solver>f%1@f.c:%2%lib%3.so ac=%4")
                                   .arg(k)
                                   .arg(k + 1)
                                   .arg(k % 2)
                                   .arg(k == 0 ? 40 : 1);
        perSample << lines.join(QLatin1Char('\n'));
    }

    // Collects which outputs each run handed out, one letter per output and '-' for none.
    // updatesWhole stays at -1 until a run gets through without being cancelled, and that ends the
    // loop.
    QSet<QString> outcomes;
    int updatesWhole = -1;
    // Run n cancels at the nth update. If a full build makes N updates, runs 1 to N are cancelled
    // and run N + 1 is the whole one. The cap of 10000 turns a build that never completes into a
    // failure instead of an endless loop.
    for (int cancelAt = 1; updatesWhole < 0; ++cancelAt) {
        QVERIFY2(cancelAt < 10000, "the build never completes");
        // Each run needs a new tree, since restructure changes the tree it is called on.
        Built built(perSample, 2);
        const double total = built.root->getTotalCombinedHits(DataScope::Threads);
        MultiSamplePSVModelProgress progress;
        int updates = 0;
        int afterCancel = 0;
        QObject::connect(&progress, &MultiSamplePSVModelProgress::stageProgressUpdated,
                         [&](MultiSamplePSVModelProgress::Stage, int percentage, const QString &) {
                             // Tested before the cancel below, so the update that cancels does not
                             // count itself. Updates at 100 per cent are left out of the count as
                             // well.
                             if (progress.isCancelled() && percentage < 100)
                                 ++afterCancel;
                             if (++updates == cancelAt)
                                 progress.cancel();
                         });
        MultiSamplePSVModelRootItem *omp = nullptr;
        MultiSamplePSVModelRootItem *functions = nullptr;
        LibraryTabModel *libraries = nullptr;
        built.root->restructure(0.05, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp, &functions, &libraries,
                                nullptr, &progress);
        // Owned straight away, as any of the three may be set after a cancel and the checks below
        // can return early.
        std::unique_ptr<MultiSamplePSVModelRootItem> ompOwner(omp);
        std::unique_ptr<MultiSamplePSVModelRootItem> functionsOwner(functions);
        std::unique_ptr<LibraryTabModel> librariesOwner(libraries);
        // Only the nodes already started finish (categorising finishes the
        // ancestors of the node it stopped at): no more than the depth.
        QVERIFY2(afterCancel <= 5,
                 qPrintable(QStringLiteral("cancel at %1: %2 more").arg(cancelAt).arg(afterCancel)));
        // A cancelled restructure may stop halfway through its work, but it must leave a
        // consistent tree and lose no hits: the total is the same 208 as before the call.
        QVERIFY(built.root->assertSanity(QStringLiteral("cancelled")));
        QCOMPARE(total, 208.0);
        QCOMPARE(built.root->getTotalCombinedHits(DataScope::Threads), total);
        if (functions)
            QVERIFY(functions->assertSanity(QStringLiteral("functions")));
        if (omp)
            QVERIFY(omp->assertSanity(QStringLiteral("regions")));
        // The outputs come in order: functions, libraries, regions.
        QVERIFY(!libraries || functions);
        QVERIFY(!omp || libraries);
        outcomes.insert(QStringLiteral("%1%2%3").arg(functions ? 'f' : '-').arg(
            libraries ? 'l' : '-').arg(omp ? 'o' : '-'));
        // True for the last run alone, whose cancelAt lies past the final update.
        if (!progress.isCancelled())
            updatesWhole = updates;
    }
    // Guards the test itself: with hardly any updates the loop would have tried too few places to
    // cancel at.
    QVERIFY(updatesWhole > 3);
    // Cancels fell before the functions model, inside the library model and
    // in the second restructure.
    QVERIFY2(outcomes.contains(QStringLiteral("---")), qPrintable(outcomes.values().join(' ')));
    QVERIFY2(outcomes.contains(QStringLiteral("f--")), qPrintable(outcomes.values().join(' ')));
    QVERIFY2(outcomes.contains(QStringLiteral("flo")), qPrintable(outcomes.values().join(' ')));
}

// The expected position mixes two sources. Function and file come from the entry if it names a
// file, otherwise from the child with the most hits, while the line is taken from the entry in
// both cases and raised to 1 if it is lower.
void tst_MultiSamplePSVModelRootItemRestructure::legacySetAsEntryPoint_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("entryFunction");
    QTest::addColumn<QString>("entryFile");
    QTest::addColumn<int>("entryLine");
    QTest::addColumn<bool>("main");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("entry with file and line") << QStringList {"a@a.c:3 ac=1"} << "start"
                                              << "s.c" << 7 << true << "start"
                                              << "s.c" << 7;
    // The entry names a function but no file, so b is chosen with 5 hits against 1. The line is
    // the entry's 9 and not b's own 4.
    QTest::newRow("busiest child") << QStringList {"a@a.c:3 ac=1\nb@b.c:4 ac=5"} << "start"
                                   << "" << 9 << true << "b"
                                   << "b.c" << 9;
    QTest::newRow("line below 1 gives 1") << QStringList {"a@a.c:3 ac=1"} << ""
                                          << "" << 0 << true << "a"
                                          << "a.c" << 1;
    QTest::newRow("equal hits: the first") << QStringList {"a@a.c:3 ac=2\nb@b.c:4 ac=2"} << ""
                                           << "" << 5 << true << "a"
                                           << "a.c" << 5;
    // Partial traces do not qualify as an entry point, so with nothing else below the root no
    // choice can be made. In this row and the next the last three columns are not compared.
    QTest::newRow("only partial children") << QStringList {"[partial trace]#partial>x ac=2"} << ""
                                           << "" << 5 << false << ""
                                           << "" << -1;
    QTest::newRow("no children") << QStringList {""} << ""
                                 << "" << 5 << false << ""
                                 << "" << -1;
}

void tst_MultiSamplePSVModelRootItemRestructure::legacySetAsEntryPoint()
{
    QFETCH(QStringList, samples);
    QFETCH(QString, entryFunction);
    QFETCH(QString, entryFile);
    QFETCH(int, entryLine);
    Built built(samples);
    // Taken before the call, so that the rows without an entry point can show that the root's
    // position is left exactly as it was.
    const Position before = built.root->position();
    built.root->legacySetAsEntryPoint(Position(entryFunction, entryFile, entryLine, -1, 0));
    QFETCH(bool, main);
    if (!main) {
        QCOMPARE(built.root->position(), before);
        QCOMPARE(built.root->specialType(), BaseLUMPSVModelItem::None);
        return;
    }
    QCOMPARE(built.root->specialType(), BaseLUMPSVModelItem::Main);
    QTEST(built.root->position().function, "function");
    QTEST(built.root->position().file.toString(), "file");
    QTEST(built.root->position().line, "line");
}

// Runs with a QCoreApplication and no GUI. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_MultiSamplePSVModelRootItemRestructure)
#include "tst_multisamplepsvmodelrootitemrestructure.moc"
