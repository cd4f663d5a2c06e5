/*
 * Checks how a profile gathers metrics, tables and samples, and what it derives from them: merged
 * call trees, source-line requests, a textual summary and wording. A test usually obtains a
 * profile from the generator or the helpers below, asks it for a tree or a listing and compares
 * that with fixed expectations. Trees come back as raw pointers that the caller owns, so they go
 * straight into a unique_ptr. Range arguments are sample indexes with an inclusive last one, and
 * -1 leaves an end open. The one test with a second thread collects the worker's results first and
 * checks them after joining it.
 */
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/exception.h"
#include "common/utils/fileandlineencoding.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/samples/sample.h"
#include "testing/gpumemorytransfertext.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using ProfileGenerator::Options;

// The value serves both as the matrix's maximum and as its single cell, so maxValue() later tells
// which of two matrices with the same name was kept.
MpiCommMatrixData matrix(const QString &name, unsigned long long value)
{
    return MpiCommMatrixData(name, name.toUpper(), value, std::nullopt, {{0, 1, value}});
}

std::unique_ptr<ProfilerData> emptyGathered(int ranks)
{
    // With no generated samples, whatever a test finds in the profile is what it put there itself.
    Options options;
    options.samples = 0;
    options.ranks = ranks;
    return ProfileGenerator::profile(options);
}

// A generated profile read back from its file with the entry-function
// attributes of an old file added to its root element.
std::unique_ptr<ProfilerData> legacyProfile(const QString &entryAttributes)
{
    // The two stacks begin with different functions, main and init, so a tree that puts the whole
    // run below one entry point has really gathered them.
    Options options;
    options.samples = 3;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20"),
                                  QStringLiteral("init@b.c:7;setup@b.c:9")};
    QByteArray document
        = ProfileGenerator::profile(options)->toXml(ProfilerData::WriteSavedProfile);
    const int root = document.indexOf("<profile ");
    // A null result makes the caller's QVERIFY fail, instead of inserting text at a wrong offset.
    if (root < 0)
        return nullptr;
    // The offset 9 is the length of "<profile " with its blank, so the new attributes land
    // directly before the existing ones, and the added blank keeps the two groups apart.
    document.insert(root + 9, entryAttributes.toUtf8() + ' ');
    auto profile = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    QString error;
    if (!profile->readXml(reader, &error, nullptr)) {
        qWarning() << error;
        return nullptr;
    }
    return profile;
}

// Takes the samples over into a profile of two ranks.
std::unique_ptr<ProfilerData> withSamples(std::vector<std::unique_ptr<Sample>> &owner)
{
    // The profile has two ranks whatever the samples hold. Each release() hands the sample to the
    // profile, which leaves null pointers in the vector; it is cleared so that nobody uses them. A
    // raw pointer taken before the call still points to the sample inside the profile.
    auto profile = emptyGathered(2);
    for (auto &sample : owner)
        profile->addSample(sample.release());
    owner.clear();
    return profile;
}

// The nodes of the tree below the root, depth first, each as its function
// and its display name, indented by its depth.
QStringList treeNames(const PSVModelItem &root)
{
    QStringList names;
    std::vector<std::pair<const PSVModelItem *, int>> work;
    // Children are pushed last to first because the vector is used as a stack: the first child is
    // then popped first and the names come out in tree order.
    for (int i = root.childCount() - 1; i >= 0; --i)
        work.emplace_back(root.childAt(i), 0);
    while (!work.empty()) {
        const auto [node, depth] = work.back();
        work.pop_back();
        // An item of another type gives a line of indentation only, so it still shows up in the
        // comparison instead of being skipped.
        const auto *item = dynamic_cast<const MultiSamplePSVModelItem *>(node);
        // Two blanks stand for one level. A group node at depth 1 with no function and the display
        // name "1 other" becomes "  : 1 other".
        names << QString(depth * 2, QLatin1Char(' '))
                + (item ? item->position().function + QLatin1String(": ") + item->displayName()
                        : QString());
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.emplace_back(node->childAt(i), depth + 1);
    }
    return names;
}

QStringList summaryLabels(const ProfilerData &profile)
{
    // Keeps the order of the listing and also its empty labels, which belong to lines that
    // continue the one above.
    QStringList labels;
    for (const auto &line : profile.metadataListing())
        labels.append(line.first);
    return labels;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test of its own: it
// fills the table for the slot with the same name without the ending, which then runs once per
// row. The two names must therefore change together. A failed QVERIFY or QCOMPARE returns from the
// function it stands in, so anything that needs undoing has to be undone before the first check.
class TestProfilerDataModels : public QObject
{
    Q_OBJECT

private slots:
    void matricesOfTwoCallsAreKept();
    void speTablesJoinTheFileSets();
    void footprintTableBuildsCategories();
    void mergedTreeCoversTheRange_data();
    void mergedTreeCoversTheRange();
    void cancelledTreeIsNull();
    void treeWithoutSourceInfo();
    void buildOnAWorkerReadsNoSettings();
    void treeCountsIntoThePolicysRegions();
    void legacyTreeHangsBelowTheEntryPoint_data();
    void legacyTreeHangsBelowTheEntryPoint();
    void gpuKernelTreeCoversTheRange_data();
    void gpuKernelTreeCoversTheRange();
    void gpuSampleWithoutTreeIsReported();
    void gpuMemoryTransferTree();
    void cancelledGpuTreesAreNull();
    void summaryLines_data();
    void summaryLines();
    void summaryTexts();
    void summaryIsAnnounced();
    void wordsFollowTheProfilesThreads();
};

void TestProfilerDataModels::matricesOfTwoCallsAreKept()
{
    auto profile = emptyGathered(2);
    QVERIFY(!profile->hasMpiCommMatrixData());
    // An unknown name gives an empty optional, not a default matrix.
    QVERIFY(!profile->mpiCommMatrixData(QStringLiteral("a")).has_value());
    profile->setMpiCommMatrixData({matrix(QStringLiteral("b"), 5)}, 3, true);
    profile->setMpiCommMatrixData({matrix(QStringLiteral("a"), 7), matrix(QStringLiteral("b"), 9)},
                                  4, false);
    QVERIFY(profile->hasMpiCommMatrixData());
    const QList<MpiCommMatrixData> all = profile->mpiCommMatrixData();
    QCOMPARE(all.size(), 2);
    // The order is by name and not by arrival: b was set in the first call, a only in the second.
    QCOMPARE(all.at(0).internalName(), QStringLiteral("a"));
    QCOMPARE(all.at(1).internalName(), QStringLiteral("b"));
    // The later matrix of a name replaces the earlier one.
    QCOMPARE(profile->mpiCommMatrixData(QStringLiteral("b"))->maxValue(), 9ull);
    // The count and the flag are those of the last call. They are not accumulated: 3 and then 4
    // gives 4, not 7, and an earlier true does not survive a later false.
    QCOMPARE(profile->getUnsupportedCommunicator(), 4);
    QVERIFY(!profile->isMpiWaitsomeOrWaitallUsed());
}

void TestProfilerDataModels::speTablesJoinTheFileSets()
{
    auto profile = emptyGathered(2);
    QVERIFY(!profile->hasSpeTables());
    PositionMetricTable table(0, QStringLiteral("loads"), QStringLiteral("Loads"), QString(),
                              QString());
    QVERIFY(
        table.addPosition(Position(QStringLiteral("f"), QStringLiteral("/src/spe.c"), 42, -1, 0),
                          QString(), 0, SampleValue(qint64(3)), false));
    profile->appendSpePositionMetricTables(table);
    QVERIFY(profile->hasSpeTables());
    QCOMPARE(profile->getSpePositionMetricTables().numTables(), 1);
    QVERIFY(profile->profileFileSet().contains(QStringLiteral("/src/spe.c")));
    // Each code packs a file and a line, and the file can only be decoded with the list it was
    // encoded against. Codes and list are fetched by two calls here, so both calls must order the
    // files alike.
    const QVariantList codes = profile->sourceLinesTaskParameters(nullptr)
                                   .value(QStringLiteral("encodedPositions"))
                                   .toList();
    const QStringList files = profile->sourceLinesTaskParameters(nullptr)
                                  .value(QStringLiteral("debugFileList"))
                                  .toStringList();
    // Only the presence of the position matters, so the search does not depend on where it stands
    // among the codes.
    bool found = false;
    for (const QVariant &code : codes)
        found = found
            || (FileAndLineEncoding::decodeFile(code.toLongLong(), files)
                    == QStringLiteral("/src/spe.c")
                && FileAndLineEncoding::decodeLine(code.toLongLong()) == 42);
    QVERIFY(found);
}

void TestProfilerDataModels::footprintTableBuildsCategories()
{
    auto profile = emptyGathered(2);
    QVERIFY(profile->getFootprintCategories().isNull());
    // An empty table is enough: setting it is what creates the categories.
    FootprintsHashTable table;
    profile->setFootprintTable(table);
    // Holding the first phylum is needed for the comparison at the end. If it were freed, the
    // second could be allocated at the same address and look like the same object.
    const QSharedPointer<FootprintCategoryPhylum> first = profile->getFootprintCategories();
    QVERIFY(!first.isNull());
    profile->setFootprintTable(table);
    // A new phylum replaces the old one; whoever held the old keeps it.
    QVERIFY(profile->getFootprintCategories() != first);
}

void TestProfilerDataModels::mergedTreeCoversTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("samples");
    // The profile has five samples, indexes 0 to 4. The range 1 to 3 includes both ends and gives
    // three samples; 2 to 5 is cut at index 4 and also gives three.
    QTest::newRow("whole") << -1 << -1 << 5;
    QTest::newRow("middle") << 1 << 3 << 3;
    QTest::newRow("last index at the count") << 2 << 5 << 3;
}

void TestProfilerDataModels::mergedTreeCoversTheRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Options options;
    options.samples = 5;
    options.ranks = 3;
    auto profile = ProfileGenerator::profile(options);
    // The table has to be set before the tree is built, because the tree takes its categories from
    // the profile.
    FootprintsHashTable table;
    profile->setFootprintTable(table);
    // The 2 is the number of cores per process, which the tree hands back through
    // numCoresPerProcess(). The number of processes comes from the profile's three ranks.
    std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->mergedPSVModel(
        MergedTreeContext(), DataScope::Threads, 2, first, last, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(root);
    QTEST(root->numSamples(), "samples");
    QCOMPARE(root->numProcesses(), 3);
    QCOMPARE(root->numCoresPerProcess(), 2);
    // The tree holds its own share of the profile's footprint categories.
    QCOMPARE(root->footprintCategories(), profile->getFootprintCategories());
    // Destroying the profile first shows that a tree may outlive it without losing its categories.
    profile.reset();
    QVERIFY(!root->footprintCategories().isNull());
}

void TestProfilerDataModels::cancelledTreeIsNull()
{
    Options options;
    options.samples = 3;
    auto profile = ProfileGenerator::profile(options);
    // The progress is cancelled before the build starts and the range 0 to 2 is valid for three
    // samples, so cancelling is the only cause of the null tree.
    MultiSamplePSVModelProgress progress;
    progress.cancel();
    int reports = 0;
    // Cancelling is an outcome the user asked for, so the build must return null without reporting
    // an exception. The counter would reveal one.
    connect(profile.get(), &ProfilerData::reportException, this, [&reports] { ++reports; });
    QVERIFY(!profile->mergedPSVModel(MergedTreeContext(), DataScope::Threads, 1, 0, 2, nullptr,
                                     nullptr, nullptr, nullptr, &progress));
    QCOMPARE(reports, 0);
}

void TestProfilerDataModels::treeWithoutSourceInfo()
{
    Options options;
    options.samples = 4;
    auto profile = ProfileGenerator::profile(options);
    // This variant takes no number of cores, so the last two arguments are the range: samples 1
    // and 2 of four.
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext(), DataScope::Threads, 1, 2));
    QVERIFY(root);
    QCOMPARE(root->numSamples(), 2);
}

// A tree built on a worker reads the settings as they were taken on the GUI
// thread before the build, however the user changes them meanwhile: here
// the threshold that groups small children, changed on and on while the
// worker builds, and the external-code settings, whose every read is
// checked for its thread.
void TestProfilerDataModels::buildOnAWorkerReadsNoSettings()
{
    // The settings are written to a temporary directory so that the user's own stay untouched. It
    // is declared before the configuration and therefore removed after it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    LUMConfig *lum = config.getLUMConfig();
    QVERIFY(lum);
    QThread *gui = QThread::currentThread();
    // Atomic because a wrong read would count on the worker while the main thread is running too.
    std::atomic<int> readsOffTheGuiThread {0};
    // The source refers to local variables, so it has to be taken out again before this function
    // can return. That is why no check stands between here and the reset.
    ExternalCodeSettings::setSource([gui, &readsOffTheGuiThread] {
        if (QThread::currentThread() != gui)
            ++readsOffTheGuiThread;
        return ExternalCodeSettings();
    });

    // Under main, solve has three samples in four and tiny one: a
    // threshold of a half groups tiny, none or one above three quarters
    // keeps both.
    Options options;
    options.samples = 8;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main;solve"), QStringLiteral("main;solve"),
                                  QStringLiteral("main;solve"), QStringLiteral("main;tiny")};
    auto profile = ProfileGenerator::profile(options);
    // The context is taken while the threshold is 0.5, and the setting is changed right after.
    // From then on 0.5 exists only in the context.
    lum->setInsignificantNodeThreshold(0.5);
    const MergedTreeContext taken = MergedTreeContext::take(nullptr);
    lum->setInsignificantNodeThreshold(0.0);

    std::atomic<bool> changing {true};
    // Only the worker writes these two lists, and the main thread reads them after join(), so they
    // need no lock.
    QList<QStringList> built;
    QList<QStringList> builtWithout;
    std::thread worker([&] {
        // The body runs before the flag is tested, so at least one tree of each kind is built even
        // if the main thread finishes all its changes first.
        do {
            std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->mergedPSVModel(
                taken, DataScope::Threads, 1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
            // A failed build is recorded as an empty list. It then fails the comparison on the
            // main thread, where a check can end the test.
            built << (root ? treeNames(*root) : QStringList());
            std::unique_ptr<MultiSamplePSVModelRootItem> without(
                profile->mergedPSVModelWithoutSourceInfo(taken, DataScope::Threads, -1, -1));
            builtWithout << (without ? treeNames(*without) : QStringList());
        } while (changing.load());
    });
    // Neither value gives the tree of 0.5, so a build that read the live setting would stand out.
    // The last round, i = 1999, leaves the threshold at 0.0, which the later tree built with a
    // fresh context relies on.
    for (int i = 0; i < 2000; ++i)
        lum->setInsignificantNodeThreshold(i % 2 ? 0.0 : 0.9);
    changing.store(false);
    // The join must come before the first check: returning with a running std::thread would
    // terminate the program. After it, no build can call the source any more, so the source can be
    // reset.
    worker.join();
    ExternalCodeSettings::setSource({});

    // The reference tree is built from the same context on this thread, without anything changing
    // alongside it.
    std::unique_ptr<MultiSamplePSVModelRootItem> expected(profile->mergedPSVModel(
        taken, DataScope::Threads, 1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(expected);
    // Tiny has a quarter of main's samples, 0.25, which is below 0.5, so it moves one level down
    // below a group node. Solve has 0.75 and keeps its own node.
    const QStringList names = treeNames(*expected);
    // Grouped below the threshold taken, a half.
    QCOMPARE(names, QStringList({QStringLiteral("main: solve"), QStringLiteral("  solve: "),
                                 QStringLiteral("  : 1 other"), QStringLiteral("    tiny: ")}));
    // The threshold taken is the one that decided.
    std::unique_ptr<MultiSamplePSVModelRootItem> now(
        profile->mergedPSVModel(MergedTreeContext::take(nullptr), DataScope::Threads, 1, -1, -1,
                                nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(now);
    // If the live setting gave the same tree, the comparisons below would pass whichever threshold
    // the worker had used.
    QVERIFY2(treeNames(*now) != names, qPrintable(names.join(QLatin1Char('|'))));
    QVERIFY(!built.isEmpty());
    for (const QStringList &tree : qAsConst(built))
        QCOMPARE(tree, names);
    // The variant without source info must group in the same way, so it is held to the same names.
    for (const QStringList &tree : qAsConst(builtWithout))
        QCOMPARE(tree, names);
    QCOMPARE(readsOffTheGuiThread.load(), 0);
}

void TestProfilerDataModels::treeCountsIntoThePolicysRegions()
{
    Options options;
    options.samples = 2;
    auto profile = ProfileGenerator::profile(options);
    // The policy is built from the profile's footprint categories, which stay null until a table
    // has been set.
    FootprintsHashTable table;
    profile->setFootprintTable(table);
    RegionsFromFootprintCategorisationPolicy policy(profile->getFootprintCategories());
    std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->mergedPSVModel(
        MergedTreeContext(), DataScope::Threads, 1, -1, -1, nullptr, nullptr, nullptr, &policy, nullptr));
    QVERIFY(root);
    QVERIFY(!root->regionsCategories().isNull());
    // The tree shares the policy's own categories object and makes no copy, so what it counts is
    // visible through the policy.
    QCOMPARE(root->regionsCategories(), policy.categories());

    // Without a policy the tree must have no region categories at all, even though the profile has
    // footprint categories.
    std::unique_ptr<MultiSamplePSVModelRootItem> plain(profile->mergedPSVModel(
        MergedTreeContext(), DataScope::Threads, 1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(plain);
    QVERIFY(plain->regionsCategories().isNull());
}

void TestProfilerDataModels::legacyTreeHangsBelowTheEntryPoint_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("named file and line")
        << QStringLiteral("entryFunctionLinenum=\"12\" entryFunctionName=\"main\" "
                          "entryFunctionFile=\"/src/m.c\"")
        << QStringLiteral("/src/m.c") << 12;
    // Without a file the busiest top frame is the entry point, at line 1
    // when the file gave none.
    QTest::newRow("function only")
        << QStringLiteral("entryFunctionLinenum=\"0\" entryFunctionName=\"main\"")
        << QStringLiteral("a.c") << 1;
}

void TestProfilerDataModels::legacyTreeHangsBelowTheEntryPoint()
{
    QFETCH(QString, attributes);
    auto profile = legacyProfile(attributes);
    QVERIFY(profile);
    QCOMPARE(profile->entryFunctionPositions().size(), 1);
    std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->mergedPSVModel(
        MergedTreeContext(), DataScope::Threads, 1, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(root);
    // The stacks start with main and init, yet the root has a single child, because the entry
    // point is put above both.
    QCOMPARE(root->childCount(), 1);
    const auto *entry = MultiSamplePSVModelItem::fromItem(root->childAt(0));
    QVERIFY(entry);
    QCOMPARE(entry->specialType(), BaseLUMPSVModelItem::Main);
    QTEST(entry->position().file.toString(), "file");
    QTEST(entry->position().line, "line");
    // The whole run stands below the entry point.
    QCOMPARE(entry->childCount(), 2);

    // The source-line reader reads the entry point's line, found in the
    // tree when the file named no line.
    const QVariantMap parameters = profile->sourceLinesTaskParameters(nullptr);
    // The codes and the list to decode them with come from the same map here, so their indexes fit
    // together.
    const QStringList files = parameters.value(QStringLiteral("debugFileList")).toStringList();
    QStringList lines;
    for (const QVariant &code : parameters.value(QStringLiteral("encodedPositions")).toList())
        lines.append(QStringLiteral("%1:%2").arg(
            FileAndLineEncoding::decodeFile(code.toLongLong(), files),
            QString::number(FileAndLineEncoding::decodeLine(code.toLongLong()))));
    QFETCH(QString, file);
    QFETCH(int, line);
    // The count must be exactly one, so the entry point's line is neither left out nor requested
    // twice.
    QCOMPARE(lines.count(QStringLiteral("%1:%2").arg(file).arg(line)), 1);
}

void TestProfilerDataModels::gpuKernelTreeCoversTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("tree");
    // The three samples carry 1, 2 and 2 of each stall, which makes 5.
    QTest::newRow("whole") << -1 << -1
                           << "prog#program stalls=mem_dep=5, sync=5 samples=0,1,2 "
                              "text=prog [program]\n"
                              "  kern#cuda stalls=mem_dep=5, sync=5 samples=0,1,2 text=kern\n"
                              "    line stalls=mem_dep=5, sync=5 samples=0,1,2";
    // Starting at index 1 leaves 2 + 2 = 4, and the end 7 is cut to the last sample. The tree
    // numbers its samples from 0 again, so the profile's samples 1 and 2 appear as 0 and 1.
    QTest::newRow("from the second") << 1 << 7
                                     << "prog#program stalls=mem_dep=4, sync=4 samples=0,1 "
                                        "text=prog [program]\n"
                                        "  kern#cuda stalls=mem_dep=4, sync=4 samples=0,1 "
                                        "text=kern\n"
                                        "    line stalls=mem_dep=4, sync=4 samples=0,1";
}

void TestProfilerDataModels::gpuKernelTreeCoversTheRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    std::vector<std::unique_ptr<Sample>> owner;
    // All three samples have the same path, so they must merge into one chain of three nodes
    // instead of three chains.
    SamplesText::gpuSamples({"prog>kern>line@k.cu:12 mem_dep=1 sync=1",
                             "prog>kern>line@k.cu:12 mem_dep=2 sync=2",
                             "prog>kern>line@k.cu:12 mem_dep=2 sync=2"},
                            owner);
    auto profile = withSamples(owner);
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> root(
        profile->mergedGpuPSVModel(MergedTreeContext(), first, last, nullptr));
    QVERIFY(root);
    // These values are compared with the profile's own answers because the tree only passes them
    // on.
    QCOMPARE(root->numProcesses(), profile->numTargetProcs());
    QCOMPARE(root->isCuda(), profile->cudaUsed());
    QTEST(SamplesText::gpuDump(*root), "tree");
}

void TestProfilerDataModels::gpuSampleWithoutTreeIsReported()
{
    std::vector<std::unique_ptr<Sample>> owner;
    SamplesText::gpuSamples({"prog>kern>line@k.cu:12 sync=1", "prog>kern>line@k.cu:12 sync=1"},
                            owner);
    // The pointer has to be fetched before withSamples() empties the vector. It stays valid as
    // long as the profile lives.
    Sample *second = owner.back().get();
    auto profile = withSamples(owner);
    // Dropped after it was added: a profile takes no sample without one.
    second->setGpuPsvModel(nullptr);
    QStringList reports;
    // Sender and receiver live on the same thread, so the slot runs during the build and the list
    // is complete when the call returns. value(0) gives an empty string if the exception has no
    // messages.
    connect(profile.get(), &ProfilerData::reportException, this, [&reports](Exception *exception) {
        reports.append(exception->getMessages().value(0));
    });
    // One sample without a tree fails the whole range, with a single report, instead of being
    // skipped silently.
    QVERIFY(!profile->mergedGpuPSVModel(MergedTreeContext(), 0, 1, nullptr));
    QCOMPARE(reports, QStringList {QStringLiteral("Sample has a null GpuProfilePSVModel")});
    // The first sample alone still builds.
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> root(
        profile->mergedGpuPSVModel(MergedTreeContext(), 0, 0, nullptr));
    QVERIFY(root);
    QCOMPARE(root->numSamples(), 1);
}

void TestProfilerDataModels::gpuMemoryTransferTree()
{
    std::vector<std::unique_ptr<Sample>> owner;
    // The powers of ten make the sum show which samples went in: 110 means the second and third,
    // and the first would have added 1.
    GpuMemoryTransferText::samples({"copy hits=1", "copy hits=10", "copy hits=100"}, owner);
    auto profile = withSamples(owner);
    // The range starts at index 1 and is open at the end, so two of the three samples are merged
    // and numbered 0 and 1.
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> root(
        profile->mergedGpuMemPSVModel(MergedTreeContext(), 1, -1, nullptr));
    QVERIFY(root);
    QCOMPARE(root->numSamples(), 2);
    QCOMPARE(root->numProcesses(), profile->numTargetProcs());
    QCOMPARE(GpuMemoryTransferText::dump(*root),
             QStringLiteral("copy|copy [program] hits=110 samples=0,1"));
}

void TestProfilerDataModels::cancelledGpuTreesAreNull()
{
    std::vector<std::unique_ptr<Sample>> owner;
    SamplesText::gpuSamples({"prog>kern>line@k.cu:12 sync=1"}, owner);
    auto profile = withSamples(owner);
    // One cancelled progress serves both calls: it stays cancelled after the first, and both
    // builders must return null without a report.
    MultiSamplePSVModelProgress progress;
    progress.cancel();
    int reports = 0;
    connect(profile.get(), &ProfilerData::reportException, this, [&reports] { ++reports; });
    QVERIFY(!profile->mergedGpuPSVModel(MergedTreeContext(), -1, -1, &progress));
    QVERIFY(!profile->mergedGpuMemPSVModel(MergedTreeContext(), -1, -1, &progress));
    QCOMPARE(reports, 0);
}

void TestProfilerDataModels::summaryLines_data()
{
    QTest::addColumn<qint64>("runtimeMs");
    QTest::addColumn<int>("runSeconds");
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<bool>("sampledRuntime");
    // A runtime of -1 means that the metric is not added. The "Runtime" line needs both the metric
    // and an end after the start: it disappears in the second row despite the 6 seconds and in the
    // third despite the metric. "Sampled runtime" depends on the metric alone.
    QTest::newRow("runtime and end") << qint64(5000) << 6 << true << true;
    QTest::newRow("no runtime metric") << qint64(-1) << 6 << false << false;
    QTest::newRow("equal start and end") << qint64(5000) << 0 << false << true;
}

void TestProfilerDataModels::summaryLines()
{
    QFETCH(qint64, runtimeMs);
    QFETCH(int, runSeconds);
    // A fixed moment in UTC keeps the result independent of the clock and the time zone.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    ProfilerData profile(0, QStringLiteral("/work/a.out"), QDateTime(), 2, 1, start, 1,
                         start.addSecs(runSeconds), ProfilerData::SamplerRanToEnd, QString(),
                         ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
                         MetricDefinitions(), QString(), QSet<QString>(),
                         ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
                         ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
                         ProfilerData::RocmNotUsed, IOSummary(), ProfilerData::OmpRegionsUncertain,
                         QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    if (runtimeMs >= 0)
        profile.addMetric(ScalarMetric(0, QStringLiteral("runtime_ms"), SampleValue(runtimeMs)));
    const QStringList labels = summaryLabels(profile);
    QTEST(labels.contains(QStringLiteral("Runtime")), "runtime");
    QTEST(labels.contains(QStringLiteral("Sampled runtime")), "sampledRuntime");
    // The host name is empty and neither CUDA nor ROCm is used, so these lines must be left out,
    // not printed with an empty value.
    QVERIFY(!labels.contains(QStringLiteral("Launched from host")));
    QVERIFY(!labels.contains(QStringLiteral("GPU runtime")));
}

void TestProfilerDataModels::summaryTexts()
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // The target path is deliberately untidy: the doubled slash and the "." have to be gone from
    // the summary, and the script has to follow the path after a blank.
    ProfilerData profile(
        0, QStringLiteral("/work//bin/./a.out"), QDateTime(), 2, 1, start, 2, start.addSecs(3725),
        ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, MetricDefinitions(), QStringLiteral("login1"),
        {QStringLiteral("8"), QStringLiteral("4")}, ProfilerData::GpuProfilingDisabled,
        ProfilerData::CudaPcSamplingOff, ProfilerData::CudaMemcpyAnalysisOff,
        ProfilerData::CudaNotUsed, ProfilerData::RocmUsed, IOSummary(),
        ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QStringLiteral("/work/run.py"),
        QHash<QString, QString>());
    profile.setPrologue({{QStringLiteral("Program"), QStringLiteral("a.out -n 3")}});
    profile.addMetric(ScalarMetric(0, QStringLiteral("runtime_ms"), SampleValue(qint64(125400))));
    // The two merged values 4 and 5 average to 4.5, which the summary prints with two decimals as
    // "4.50".
    ScalarMetric threads(0, QStringLiteral("num_live_threads"), SampleValue(qint64(4)));
    threads.merge(ScalarMetric(1, QStringLiteral("num_live_threads"), SampleValue(qint64(5))));
    profile.addMetric(threads);

    // A hash keeps one text per label, so lines with an empty label cannot go into it. The two
    // OMP_NUM_THREADS values are recognised by their text and only their labels are gathered.
    QHash<QString, QString> texts;
    QStringList ompLabels;
    for (const auto &line : profile.metadataListing()) {
        if (line.second == QLatin1String("4") || line.second == QLatin1String("8"))
            ompLabels.append(line.first);
        else if (!line.first.isEmpty())
            texts.insert(line.first, line.second);
    }
    QCOMPARE(profile.metadataListing().first().first, QStringLiteral("Program"));
    // The values come from a QSet, whose order is not fixed, so either 4 or 8 may stand on the
    // labelled line. Sorting puts the empty label first and makes the comparison independent of
    // that.
    std::sort(ompLabels.begin(), ompLabels.end());
    QCOMPARE(ompLabels, (QStringList {QString(), QStringLiteral("OMP_NUM_THREADS (env var)")}));
    QCOMPARE(texts.value(QStringLiteral("Full target path")),
             QStringLiteral("/work/bin/a.out /work/run.py"));
    QCOMPARE(texts.value(QStringLiteral("Launched from host")), QStringLiteral("login1"));
    QCOMPARE(texts.value(QStringLiteral("Threads per process")), QStringLiteral("4.50"));
    // The two runtimes have different sources: this one is the span from start to end, 3725
    // seconds, while the sampled one is the metric of 125400 ms, shown as whole seconds.
    QCOMPARE(texts.value(QStringLiteral("Runtime")), QStringLiteral("3725s"));
    QCOMPARE(texts.value(QStringLiteral("Sampled runtime")), QStringLiteral("125s"));
    QCOMPARE(texts.value(QStringLiteral("GPU runtime")), QStringLiteral("ROCm"));
    // Sampling began 2 seconds after the start, the offset given to the constructor.
    QCOMPARE(texts.value(QStringLiteral("Sampling started")),
             start.addSecs(2).toString(Qt::TextDate));

    // In the aligned form the gap between label and colon depends on the other labels, so the
    // start and the rest of the line are checked separately.
    const QString aligned = profile.metadataSummary();
    QVERIFY(aligned.startsWith(QStringLiteral("Program")));
    QVERIFY(aligned.contains(QStringLiteral(": a.out -n 3\n")));
    // With a limit of 5, "a.out -n 3" keeps its first five characters and gets " ..." appended.
    // Without alignment there is no padding, so the whole line can be compared.
    const QString cut = profile.metadataSummary(5, LabelledListing::Unaligned);
    QVERIFY(cut.startsWith(QStringLiteral("Program: a.out ...\n")));
}

void TestProfilerDataModels::summaryIsAnnounced()
{
    auto profile = emptyGathered(2);
    // The spy has to exist before the announcement, as it records only what is emitted afterwards.
    // The signal must carry the same text as a direct call with default arguments.
    QSignalSpy announced(profile.get(), &ProfilerData::metadataLoaded);
    profile->announceMetadata();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), profile->metadataSummary());
}

void TestProfilerDataModels::wordsFollowTheProfilesThreads()
{
    Options threaded;
    threaded.samples = 2;
    threaded.threadsPerRank = 2;
    auto profile = ProfileGenerator::profile(threaded);
    // The wording expected below holds for a profile with several threads, so this is checked
    // first.
    QVERIFY(profile->hasMultipleThreads());

    LUMNomenclature words;
    QSignalSpy changed(&words, &LUMNomenclature::changed);
    words.profilerDataChanged(profile.get(), true);
    QCOMPARE(words.timeRange(true), QStringLiteral("Total core time"));
    QCOMPARE(changed.count(), 1);
    // Repeating the same call must not emit the signal again: the count stays at 1 and rises to 2
    // only when the profile is taken away.
    words.profilerDataChanged(profile.get(), true);
    QCOMPARE(changed.count(), 1);
    words.profilerDataChanged(nullptr, false);
    QCOMPARE(words.timeRange(false), QStringLiteral("selected time"));
    QCOMPARE(changed.count(), 2);
}

// This main creates a QCoreApplication, so the tests run without a display. The .moc file has to
// be included after the class because a Q_OBJECT class declared in a .cpp file has its meta-object
// code there.
QTEST_GUILESS_MAIN(TestProfilerDataModels)
#include "tst_profilerdatamodels.moc"
