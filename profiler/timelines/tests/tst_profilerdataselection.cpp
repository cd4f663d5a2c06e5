/*
 * Tests ProfilerDataSelection with generated profiles: what it announces, in what order, and what
 * it keeps when a load, a select or a report conversion is refused, cancelled or cut short. A
 * typical test loads a profile, attaches signal spies, makes a change and compares both the
 * signals and the state afterwards. Tests that turn workers on wait with QTRY macros, because a
 * build then ends after the call that started it has returned. The colour source set in
 * initTestCase serves the whole run, while the source for file queries is set and reset by the
 * tests that read files.
 */
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfileslookups.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/projectfilesqueries.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardstick.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"
#include "testing/signalorder.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Four samples over 1000 ms whose footprints name the regions "solve" and
// "io".
std::unique_ptr<ProfilerData> profileWithRegions()
{
    // Four samples over 1000 ms make 250 ms each, the figure that destroyedProfileCountsAsNone
    // expects.
    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 1000;
    auto profile = ProfileGenerator::profile(options);
    profile->setFootprintTable(SamplesText::footprints({{1, {"solve"}}, {2, {"solve", "io"}}}));
    return profile;
}

// The region names of a table in sorted order, so that a comparison does not depend on the order
// of the rows. A null table gives an empty list just as an empty table does, so a test that has to
// tell them apart checks the pointer too.
QStringList labels(RegionsModelRootItem *regions)
{
    QStringList result;
    if (!regions)
        return result;
    for (const RegionsModelItem *row : regions->rootRow().getChildren())
        result << row->getRegionName();
    result.sort();
    return result;
}

RegionsModelRootItem *lastRegions(const QSignalSpy &spy)
{
    return spy.isEmpty() ? nullptr : spy.last().at(0).value<RegionsModelRootItem *>();
}

// Two ranks of two threads each in OpenMP-free code with MPI.
ProfileGenerator::Options threadedRun(int samples = 8, qint64 runtimeMs = 800)
{
    // The defaults of 8 samples over 800 ms make 100 ms per sample, the figure behind the times
    // expected below. Two threads per rank matter to the tests that set cores per process, since a
    // profile without multiple threads is held at one core.
    ProfileGenerator::Options options;
    options.samples = samples;
    options.runtimeMs = runtimeMs;
    options.ranks = 2;
    options.threadsPerRank = 2;
    // The MPI_Recv frame gives the run the MPI that mpiSeenAfterWholeRange looks for.
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv"),
                                  QStringLiteral("main@a.c:3;work@a.c:30")};
    return options;
}

ProfileGenerator::Options singleThreaded(int samples = 4)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = 3;
    return options;
}

// A catalogue of groups, by id and display name.
std::function<void(MetricDefinitions &)> groups(const QList<QPair<QString, QString>> &list)
{
    // The lambda copies the list, because it is stored in the options and runs after this function
    // has returned.
    return [list](MetricDefinitions &definitions) {
        for (const auto &[id, name] : list)
            definitions.addGroup(MetricGroup(id, name));
    };
}

std::unique_ptr<ProfilerData> profileWithGroups(const QList<QPair<QString, QString>> &list)
{
    ProfileGenerator::Options options;
    options.catalogue = groups(list);
    return ProfileGenerator::readBack(*ProfileGenerator::profile(options));
}

QStringList groupLabels(const QList<MetricGroup> &list)
{
    // Each group becomes "id=name", such as "a=CPU", so one comparison covers the id, the display
    // name and the order.
    QStringList result;
    for (const MetricGroup &group : list)
        result << group.getId() + QLatin1Char('=') + group.getDisplayName();
    return result;
}

// QMap hands out its values in key order, so these labels follow the map's keys, whatever order
// the catalogue had.
QStringList groupLabels(const QMap<QString, MetricGroup> &map)
{
    return groupLabels(map.values());
}

} // namespace

// These let QVariant, and with it QSignalSpy, carry the types, so that value<T>() can read them
// back from a recorded signal. They stand outside the unnamed namespace because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(DataScope::Enum)
Q_DECLARE_METATYPE(PSVModelItem *)
Q_DECLARE_METATYPE(const LumDiffData *)

class tst_ProfilerDataSelection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase before the tests and cleanupTestCase after them. A slot whose name
    // ends in _data fills the table for the test it is named after, which then runs once per row.
    void initTestCase();
    void cleanupTestCase();
    void startsWithoutProfile();
    void profileBringsItsRegions();
    void replacingPolicyDropsTableFirst();
    void resetRegionColoursColoursRows();
    void sampleDuration_data();
    void sampleDuration();
    void sourceLinesOnlyFromCurrentProfile();
    void destroyedProfileCountsAsNone();
    void destructionDropsTable();
    void regionsFocusedModeAnnouncesChangesOnly();
    void loadingNothingAnnouncesInOrder();
    void oneProfileCountsItsSamplesAndRanks();
    void destroyingTheBaselineUnloadsBoth();
    void unforcedRepeatDoesNothing();
    void nestedSelectIsRefused();
    void cancelledBuildKeepsTheSelection();
    void coresOfSingleThreadedAndMissingSides();
    void coresPerProcessOnASubRange();
    void coresBelowOneAreRefused();
    void viewModeReannouncesScopes();
    void subRangeKeepsWholeRunGlyphs();
    void mpiSeenAfterWholeRange();
    void mpiCallMetricsIgnoreAggregates();
    void timesOfSides();
    void groupsSharingNames();
    void groupsOfOneIdAppearOnce();
    void groupDisplayOrder();
    void metricDefinitionsUnion();
    void factorsOfOneProfile();
    void factorsWhenBaselineReachesFurther();
    void currentSideWithoutTimeKeepsGapFactor();
    void cursorTimes();
    void draggingWithoutPointEmitsNothing();
    void alignmentEditsReachTheComparison();
    void sourceLinesOfTheBaselineAreIgnored();
    void selectTimeRangeSelectsSamples();
    void speTableNameAnnouncedOnChange();
    void forcedRegionsModeSignal();
    void displayTimeLineEnds();
    void sourceLinesComeFromABackgroundTask();
    void sourceFoundLaterReachesTheStacks();
    void rebuildsAreRefusedWhileSelecting();
    void indicesBeyondTheEndsAreClamped_data();
    void indicesBeyondTheEndsAreClamped();
    void profileDestroyedWhileSelecting();
    void summaryReportLeavesTheTreeAsFound();
    void summaryReportOnAWorker();
    void profileGoesDuringTheConversion_data();
    void profileGoesDuringTheConversion();
    void profileGoesDuringTheBuild_data();
    void profileGoesDuringTheBuild();
    void stagesOnAWorkerKeepTheirOrder();
    void requestsDuringABuildFollowIt();
    void wholeRunGlyphsAreRebuiltAsASelectIs_data();
    void wholeRunGlyphsAreRebuiltAsASelectIs();
    void sourceLinesWaitForTheSelectsEnd();
    void reportConversionStartsOnceAnnounced();
    void treeReceiversTakeTurns_data();
    void treeReceiversTakeTurns();
};

// The spies store signal arguments by their registered type, so the registration has to come
// before the first test creates one.
void tst_ProfilerDataSelection::initTestCase()
{
    qRegisterMetaType<DataScope::Enum>();
    qRegisterMetaType<PSVModelItem *>();
    qRegisterMetaType<const LumDiffData *>();
    qRegisterMetaType<RegionsModelRootItem *>();
    TextEditor::ColorScheme scheme;
    // Each style gets a colour whose red part is the style number and whose green part is 1. A row
    // coloured from this scheme can then be recognised by green() == 1, as profileBringsItsRegions
    // does.
    for (int style = 70; style <= 85; ++style) {
        TextEditor::Format format;
        format.setForeground(QColor(style, 1, 2));
        scheme.setFormatFor(TextEditor::TextStyle(style), format);
    }
    RegionsCategorisationPolicy::setColourSchemeSource([scheme] { return scheme; });
}

void tst_ProfilerDataSelection::cleanupTestCase()
{
    RegionsCategorisationPolicy::setColourSchemeSource({});
}

void tst_ProfilerDataSelection::startsWithoutProfile()
{
    ProfilerDataSelection selection;
    QVERIFY(selection.currentProfilerData() == nullptr);
    QVERIFY(selection.currentRegionsPolicy() == nullptr);
    QCOMPARE(selection.msCurrentSampleDuration(), 0);
    // Nothing to recolour, and no crash.
    selection.resetRegionColours();
}

// Loading brings a policy and announces its table. Unloading announces a table again, an empty one
// and not null, so that views still have a model to show.
void tst_ProfilerDataSelection::profileBringsItsRegions()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    QSignalSpy regions(&selection, &ProfilerDataSelection::regionsDataChanged);
    QSignalSpy set(&selection, &ProfilerDataSelection::profilerDataSet);
    selection.setProfilerData(profile.get());

    QCOMPARE(selection.currentProfilerData(), profile.get());
    QVERIFY(selection.currentRegionsPolicy() != nullptr);
    QCOMPARE(set.count(), 1);
    RegionsModelRootItem *table = selection.currentRegionsPolicy()->flatRegionsViewModel();
    QCOMPARE(lastRegions(regions), table);
    QCOMPARE(labels(table), QStringList({"io", "solve"}));
    // Colours come from the scheme before anyone hears of the profile.
    for (const RegionsModelItem *row : table->rootRow().getChildren())
        QCOMPARE(row->getColour().green(), 1);

    // Taking the profile away leaves an empty table and no announcement.
    selection.setProfilerData(nullptr);
    QCOMPARE(set.count(), 1);
    QVERIFY(selection.currentProfilerData() == nullptr);
    QVERIFY(labels(lastRegions(regions)).isEmpty());
    // labels() is empty for null as well, so this is the line that shows a table was announced.
    QVERIFY(lastRegions(regions) != nullptr);
}

// The signal carries a plain pointer, so the order matters: null is announced while the old table
// is still alive, then the old table goes, and the new one is announced last.
void tst_ProfilerDataSelection::replacingPolicyDropsTableFirst()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    RegionsCategorisationPolicy *before = selection.currentRegionsPolicy();
    QSignalSpy regions(&selection, &ProfilerDataSelection::regionsDataChanged);
    // The old table must still exist when views hear that it goes.
    QPointer<RegionsModelRootItem> old = before->flatRegionsViewModel();
    // Turns true only if the slot sees null while the QPointer still holds, so a missing null
    // announcement fails the test as well.
    bool oldAliveAtNull = false;
    QObject listener;
    connect(&selection, &ProfilerDataSelection::regionsDataChanged, &listener,
            [&](RegionsModelRootItem *table) {
                if (!table)
                    oldAliveAtNull = !old.isNull();
            });
    selection.replaceRegionsPolicy();
    QCOMPARE(regions.count(), 2);
    QVERIFY(regions.at(0).at(0).value<RegionsModelRootItem *>() == nullptr);
    QVERIFY(oldAliveAtNull);
    QVERIFY(old.isNull());
    QCOMPARE(regions.at(1).at(0).value<RegionsModelRootItem *>(),
             selection.currentRegionsPolicy()->flatRegionsViewModel());
    QCOMPARE(labels(lastRegions(regions)), QStringList({"io", "solve"}));
}

// The reset gives the row back the colour it had from the load and announces the same table again.
// It sends no glyphColoursChanged of its own, as the single count at the end shows.
void tst_ProfilerDataSelection::resetRegionColoursColoursRows()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    RegionsModelRootItem *table = selection.currentRegionsPolicy()->flatRegionsViewModel();
    RegionsModelItem *solve = table->rootRow().findChildWithLabel("solve");
    const QColor assigned = solve->getColour();
    solve->setColour(QColor(1, 2, 3), false);
    QSignalSpy regions(&selection, &ProfilerDataSelection::regionsDataChanged);
    QSignalSpy colours(&selection, &ProfilerDataSelection::glyphColoursChanged);
    selection.resetRegionColours();
    QCOMPARE(solve->getColour(), assigned);
    QCOMPARE(regions.count(), 1);
    QCOMPARE(lastRegions(regions), table);

    // The policy's colour announcements come through the selection.
    solve->setColour(QColor(4, 5, 6), true);
    QCOMPARE(colours.count(), 1);
}

// 1000 ms over 4 samples is 250. For 2 ms over 4 the plain quotient is 0.5, which the int
// conversion in msCurrentSampleDuration would cut to 0, so the expected 1 has to come from the
// profile's average. No samples must give 0 and not a division by zero.
void tst_ProfilerDataSelection::sampleDuration_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<qint64>("runtimeMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("four over a second") << 4 << qint64(1000) << 250;
    QTest::newRow("short run") << 4 << qint64(2) << 1;
    QTest::newRow("no samples") << 0 << qint64(1000) << 0;
}

void tst_ProfilerDataSelection::sampleDuration()
{
    QFETCH(int, samples);
    QFETCH(qint64, runtimeMs);
    ProfileGenerator::Options options;
    options.samples = samples;
    options.runtimeMs = runtimeMs;
    auto profile = ProfileGenerator::profile(options);
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QTEST(selection.msCurrentSampleDuration(), "expected");
}

// A cache comes with the profile it was read for and is taken only if that is the current one,
// compared by pointer. This keeps lines read for an earlier profile from reaching a later one.
void tst_ProfilerDataSelection::sourceLinesOnlyFromCurrentProfile()
{
    auto current = profileWithRegions();
    auto other = profileWithRegions();
    ProfilerDataSelection selection;
    SourceLinesCache cache;
    cache.filled = true;
    cache.linesByPosition.insert(7, QStringLiteral("x = 1;"));

    // No profile yet: only a cache of no profile is taken.
    selection.setSourceLinesCache(cache, other.get());
    QVERIFY(!selection.sourceLinesCache().filled);
    selection.setSourceLinesCache(cache, nullptr);
    QVERIFY(selection.sourceLinesCache().filled);

    // A new profile drops the old lines.
    selection.setProfilerData(current.get());
    QVERIFY(!selection.sourceLinesCache().filled);
    selection.setSourceLinesCache(cache, other.get());
    QVERIFY(!selection.sourceLinesCache().filled);
    selection.setSourceLinesCache(cache, current.get());
    QVERIFY(selection.sourceLinesCache().filled);
    QCOMPARE(selection.sourceLinesCache().linesByPosition.value(7), QStringLiteral("x = 1;"));
}

// The selection does not own the profile, so it has to notice the destruction. Outside a select it
// unloads at once, while the profile is being destroyed, and the checks below need no event loop.
void tst_ProfilerDataSelection::destroyedProfileCountsAsNone()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QCOMPARE(selection.msCurrentSampleDuration(), 250);
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    profile.reset();
    QVERIFY(selection.currentProfilerData() == nullptr);
    QCOMPARE(selection.msCurrentSampleDuration(), 0);
    // The selection unloads it: a policy of no footprints, nothing selected.
    QCOMPARE(cleared.count(), 1);
    QVERIFY(labels(selection.currentRegionsPolicy()->flatRegionsViewModel()).isEmpty());
    QCOMPARE(selection.currentEndSampleIndex(), 0);
}

// The spy outlives the selection and keeps what it recorded, so a signal sent during destruction
// can be read after the object has gone.
void tst_ProfilerDataSelection::destructionDropsTable()
{
    auto profile = profileWithRegions();
    auto selection = std::make_unique<ProfilerDataSelection>();
    selection->setProfilerData(profile.get());
    QSignalSpy regions(selection.get(), &ProfilerDataSelection::regionsDataChanged);
    selection.reset();
    QCOMPARE(regions.count(), 1);
    QVERIFY(lastRegions(regions) == nullptr);
}

// Of the four calls below two change the value, the first true and the last false, and only these
// two are announced.
void tst_ProfilerDataSelection::regionsFocusedModeAnnouncesChangesOnly()
{
    ProfilerDataSelection selection;
    QSignalSpy changed(&selection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged);
    QVERIFY(!selection.isRegionsFocusedTimeGlyphModeEnabled());

    selection.setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(changed.count(), 0);
    selection.setRegionsFocusedTimeGlyphModeEnabled(true);
    selection.setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(selection.isRegionsFocusedTimeGlyphModeEnabled());
    selection.setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

// A load of nothing goes through the stages of a real one, with null progress objects but non-null
// trees. In numSamplesChanged the current side counts as 0 samples and 0 ranks and the missing
// baseline as -1; the cores are -1 for both.
void tst_ProfilerDataSelection::loadingNothingAnnouncesInOrder()
{
    ProfilerDataSelection selection;
    // Pointers are recorded as ptr or null, so the expected list does not depend on addresses.
    SignalOrder order(&selection);
    QVERIFY(selection.setProfilerData(nullptr, nullptr));
    // The null regions table precedes the new one, the progress pair precedes the trees built
    // under it, and profilerDataCleared comes last, after the stages. profilerDataSet is absent,
    // as it belongs to loads that bring a profile.
    const QStringList golden {
        "regionsFocusedTimeGlyphModeChanged(false)",
        "regionsDataChanged(null)",
        "regionsDataChanged(ptr)",
        "ioSummaryChanged(null)",
        "regeneratingMultiSamplePSVModelItem(null,null)",
        "psvDataChanged(ptr,ptr)",
        "ompRegionPsvDataChanged(ptr,ptr)",
        "selectionChanged(null,true,null,true)",
        "selectionChanged(ptr,true,true)",
        "selectionChanged(0,0,0,0)",
        "coresPerProcessChanged(-1,-1)",
        "functionProfileDataScopeChanged(DataScope::Enum)",
        "functionProfileModelChanged(ptr,ptr)",
        "hasCpuPowerDetermined(false,false)",
        "libraryProfileDataScopeChanged(DataScope::Enum)",
        "libraryProfileModelChanged(ptr,ptr)",
        "gpuPsvDataChanged(ptr,ptr)",
        "gpuMemPsvDataChanged(ptr,ptr)",
        "hasMpiDetermined(false)",
        "numSamplesChanged(0,0,-1,-1)",
        "speModelDataChanged(null)",
        "speFlatModelDataChanged(null)",
        "profilerDataCleared()",
    };
    QCOMPARE(order.entries, golden);
    QVERIFY(selection.isSelectingAll());
    QCOMPARE(selection.currentCoresPerProcess(), -1);
}

// The four numbers are the samples and ranks of the current side and then of the baseline, where
// -1 marks the missing side. Indices are inclusive, so 8 samples end at 7.
void tst_ProfilerDataSelection::oneProfileCountsItsSamplesAndRanks()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    QSignalSpy counts(&selection, &ProfilerDataSelection::numSamplesChanged);
    QSignalSpy set(&selection, &ProfilerDataSelection::profilerDataSet);
    QVERIFY(selection.setProfilerData(profile.get()));
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0), QList<QVariant>({8, 2, -1, -1}));
    QCOMPARE(set.count(), 1);
    QCOMPARE(selection.currentEndSampleIndex(), 7);
    QCOMPARE(selection.currentCoresPerProcess(), profile->guessNumCoresPerProcess());
    QVERIFY(selection.isSelectingAll());
    QVERIFY(!selection.isBaselineDataViewEnabled());
    QVERIFY(selection.psvModel()->childCount() > 0);
    QCOMPARE(selection.numGlobalSamples(), 8);
}

// Losing the baseline also takes the current profile out of the selection, although that one is
// still alive.
void tst_ProfilerDataSelection::destroyingTheBaselineUnloadsBoth()
{
    auto current = ProfileGenerator::profile(threadedRun());
    auto baseline = ProfileGenerator::profile(threadedRun(4));
    ProfilerDataSelection selection;
    QSignalSpy view(&selection, &ProfilerDataSelection::baselineDataViewChanged);
    QVERIFY(selection.setProfilerData(current.get(), baseline.get()));
    QCOMPARE(view.count(), 1);
    QVERIFY(selection.hasBaselineData());
    QCOMPARE(selection.baselineEndSampleIndex(), 3);
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    baseline.reset();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(selection.currentProfilerData() == nullptr);
    QVERIFY(selection.baselineProfilerData() == nullptr);
    // Unloading leaves the views' choice to show a baseline as it was.
    QVERIFY(selection.isBaselineDataViewEnabled());
    QCOMPARE(view.count(), 1);
}

// A select for the range and cores already in force returns true without building or announcing:
// true means that the selection is as asked, not that work was done. Only force takes it through
// the stages again.
void tst_ProfilerDataSelection::unforcedRepeatDoesNothing()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    SignalOrder order(&selection);
    MultiSamplePSVModelRootItem *tree = selection.psvModel();
    QVERIFY(selection.select(0, 7, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QVERIFY(selection.selectAll());
    QVERIFY(order.entries.isEmpty());
    QCOMPARE(selection.psvModel(), tree);
    // Forced, every stage is announced again.
    QVERIFY(selection.selectAll(-1, -1, true));
    QVERIFY(order.names().contains(QStringLiteral("gpuMemPsvDataChanged")));
    QCOMPARE(order.names().last(), QStringLiteral("numSamplesChanged"));
}

// A slot that answers psvDataChanged with another select runs inside the first one. The inner call
// returns false even though it is forced, and the outer range of 2 to 5 stands.
void tst_ProfilerDataSelection::nestedSelectIsRefused()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    bool nested = true;
    bool changing = false;
    QObject context;
    connect(&selection, &ProfilerDataSelection::psvDataChanged, &context, [&] {
        changing = selection.isSelectionChanging();
        nested = selection.select(1, 2, 0, 0, 1, 1, true);
    });
    QVERIFY(selection.select(2, 5, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QVERIFY(!nested);
    QVERIFY(changing);
    QCOMPARE(selection.currentStartSampleIndex(), 2);
    QCOMPARE(selection.currentEndSampleIndex(), 5);
    QVERIFY(!selection.isSelectionChanging());
}

// The progress objects are announced before the build, which gives a receiver the chance to cancel
// it. A cancelled select returns false and leaves the range and the tree as they were, and views
// hear of no new tree, so there is nothing for them to take back.
void tst_ProfilerDataSelection::cancelledBuildKeepsTheSelection()
{
    qRegisterMetaType<MultiSamplePSVModelProgress *>();
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    MultiSamplePSVModelRootItem *tree = selection.psvModel();
    QObject context;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &context,
            [](MultiSamplePSVModelProgress *current, MultiSamplePSVModelProgress *) {
                if (current)
                    current->cancel();
            });
    QSignalSpy trees(&selection, &ProfilerDataSelection::psvDataChanged);
    QVERIFY(!selection.select(1, 3, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QCOMPARE(trees.count(), 0);
    QCOMPARE(selection.currentStartSampleIndex(), 0);
    QCOMPARE(selection.currentEndSampleIndex(), 7);
    QCOMPARE(selection.psvModel(), tree);
    QVERIFY(!selection.isSelectionChanging());
}

// The cores asked for are bounded by what each side has: 8 becomes 1 for a profile without
// multiple threads, and -1 for the baseline that is not there.
void tst_ProfilerDataSelection::coresOfSingleThreadedAndMissingSides()
{
    auto profile = ProfileGenerator::profile(singleThreaded());
    QVERIFY(!profile->hasMultipleThreads());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QVERIFY(selection.select(1, 2, 0, 0, 8, 8, false));
    QCOMPARE(selection.currentCoresPerProcess(), 1);
    QCOMPARE(selection.baselineCoresPerProcess(), -1);
}

// Changing the cores rebuilds the tree over the range in force, here 2 to 4, and does not fall
// back to the whole run.
void tst_ProfilerDataSelection::coresPerProcessOnASubRange()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    QVERIFY(profile->hasMultipleThreads());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QVERIFY(selection.select(2, 4, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QSignalSpy cores(&selection, &ProfilerDataSelection::coresPerProcessChanged);
    selection.setCoresPerProcess(4);
    QCOMPARE(selection.currentStartSampleIndex(), 2);
    QCOMPARE(selection.currentEndSampleIndex(), 4);
    QCOMPARE(selection.currentCoresPerProcess(), 4);
    QCOMPARE(selection.psvModel()->numCoresPerProcess(), 4);
    QVERIFY(!cores.isEmpty());
    QCOMPARE(cores.last().at(0).toInt(), 4);
}

// The setter keeps the count in force rather than raising 0 or -3 to 1.
void tst_ProfilerDataSelection::coresBelowOneAreRefused()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    const int before = selection.currentCoresPerProcess();
    for (int cores : {0, -3}) {
        selection.setCoresPerProcess(cores);
        QCOMPARE(selection.currentCoresPerProcess(), before);
    }
    // Passed to select, they stand for the profile's own count.
    QVERIFY(selection.select(0, 7, 0, 0, 0, 0, true));
    QVERIFY(selection.currentCoresPerProcess() >= 1);
}

// The view mode decides the data scope of the function and library profiles. Setting the mode
// already in force announces nothing; a new mode sends one signal for each of the two.
void tst_ProfilerDataSelection::viewModeReannouncesScopes()
{
    qRegisterMetaType<DataScope::Enum>();
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QCOMPARE(selection.dataScopeForCurrentViewMode(), DataScope::MainThreadOnly);
    QSignalSpy functions(&selection, &ProfilerDataSelection::functionProfileDataScopeChanged);
    QSignalSpy libraries(&selection, &ProfilerDataSelection::libraryProfileDataScopeChanged);
    selection.setViewMode(LUMViewMode::MainThreadOnly);
    QCOMPARE(functions.count(), 0);
    selection.setViewMode(LUMViewMode::OpenMP);
    QCOMPARE(functions.count(), 1);
    QCOMPARE(libraries.count(), 1);
    QCOMPARE(functions.at(0).at(0).value<DataScope::Enum>(), DataScope::OpenMP);
    selection.setViewMode(LUMViewMode::Threads);
    QCOMPARE(libraries.last().at(0).value<DataScope::Enum>(), DataScope::Threads);
}

// These glyphs belong to the whole run: after samples 2 to 3 are selected they still count 8
// samples and not 2. For a missing baseline an empty glyph comes back.
void tst_ProfilerDataSelection::subRangeKeepsWholeRunGlyphs()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QCOMPARE(selection.mainThreadTimeGlyph(LumDiffProfile::Current).numSamples(), 8);
    QVERIFY(selection.select(2, 3, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QCOMPARE(selection.mainThreadTimeGlyph(LumDiffProfile::Current).numSamples(), 8);
    QCOMPARE(selection.getTimeGlyphData(LUMViewMode::Threads, LumDiffProfile::Current).numSamples(),
             8);
    QVERIFY(selection.coreUsageTimeGlyph(LumDiffProfile::Baseline).isEmpty());
    QVERIFY(!selection.isSelectingAll());
}

// Whether the run uses MPI is settled from the whole run at load. A sub-range could lack the MPI
// samples and give another answer, so selecting one does not announce it again.
void tst_ProfilerDataSelection::mpiSeenAfterWholeRange()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    QSignalSpy mpi(&selection, &ProfilerDataSelection::hasMpiDetermined);
    selection.setProfilerData(profile.get());
    QCOMPARE(mpi.count(), 1);
    QCOMPARE(mpi.at(0).at(0).toBool(), selection.hasMpiInAnySample());
    QVERIFY(selection.hasMpiInAnySample());
    QVERIFY(selection.select(1, 2, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QCOMPARE(mpi.count(), 1);
}

// The run has MPI in its stacks, as mpiSeenAfterWholeRange shows, but that alone does not count as
// MPI call metrics. The first check covers a selection with no profile.
void tst_ProfilerDataSelection::mpiCallMetricsIgnoreAggregates()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    QVERIFY(!selection.hasMpiCallMetrics());
    selection.setProfilerData(profile.get());
    QVERIFY(!selection.hasMpiCallMetrics());
    QVERIFY(!selection.hasThreadAffinityData());
    QVERIFY(!selection.hasMpiCommMatrixData());
}

// A cast can pass a side that the enum does not have. Times for -1 and 7 come back invalid, as for
// a missing baseline, whereas profilerData answers 5 with the current profile.
void tst_ProfilerDataSelection::timesOfSides()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QVERIFY(selection.samplerStartTime(LumDiffProfile::Current).isValid());
    QVERIFY(!selection.samplerStartTime(LumDiffProfile::Baseline).isValid());
    QVERIFY(!selection.jobStartTime(LumDiffProfile(7)).isValid());
    QVERIFY(!selection.samplerStartTime(LumDiffProfile(-1)).isValid());
    QVERIFY(!selection.isGpuProfilingEnabled(LumDiffProfile::Baseline));
    QCOMPARE(selection.profilerData(LumDiffProfile(5)), profile.get());
}

// Two groups with different ids but the same display name would look alike in a list, so each gets
// its side in brackets. "Main" occurs once and stays unmarked.
void tst_ProfilerDataSelection::groupsSharingNames()
{
    auto current = profileWithGroups({{"a", "CPU"}, {"defaultGroup", "Main"}});
    auto baseline = profileWithGroups({{"b", "CPU"}});
    QVERIFY(current && baseline);
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QCOMPARE(groupLabels(selection.metricGroups()),
             QStringList({"a=CPU (Current)", "b=CPU (Baseline)", "defaultGroup=Main"}));
    // metricGroups goes by id, where "defaultGroup" sorts last; the display order puts it first.
    QCOMPARE(groupLabels(selection.metricGroupsInDisplayOrder()).first(),
             QStringLiteral("defaultGroup=Main"));
    // Alone, nothing is marked.
    selection.setProfilerData(current.get());
    QCOMPARE(groupLabels(selection.metricGroups()), QStringList({"a=CPU", "defaultGroup=Main"}));
    selection.setProfilerData(nullptr, baseline.get());
    QVERIFY(selection.metricGroups().isEmpty());
    QVERIFY(selection.metricGroupsInDisplayOrder().isEmpty());
    QVERIFY(selection.metricsDefs().isEmpty());
}

// Here the id decides: "a" on both sides is one group, listed once and without a mark, and "c"
// from the baseline joins it.
void tst_ProfilerDataSelection::groupsOfOneIdAppearOnce()
{
    auto current = profileWithGroups({{"a", "CPU"}});
    auto baseline = profileWithGroups({{"a", "CPU"}, {"c", "IO"}});
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QCOMPARE(groupLabels(selection.metricGroups()), QStringList({"a=CPU", "c=IO"}));
}

void tst_ProfilerDataSelection::groupDisplayOrder()
{
    // No default group: the smallest id leads; names equal but for case
    // keep the order of their ids.
    auto current = profileWithGroups(
        {{"m", "zeta"}, {"b", "io"}, {"a", "Zulu"}, {"d", "IO"}, {"c", "alpha"}});
    // By name alone "Zulu" would come last, after "zeta"; it leads because its id "a" is the
    // smallest. The rest go by name without regard to case: alpha, io and IO, zeta, with "b"
    // before "d" for the equal pair.
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get());
    QCOMPARE(groupLabels(selection.metricGroupsInDisplayOrder()),
             QStringList({"a=Zulu", "c=alpha", "b=io", "d=IO", "m=zeta"}));
}

// A metric that one side lacks is still listed for the comparison. Asking that side for it gives a
// model that holds an error text, not null.
void tst_ProfilerDataSelection::metricDefinitionsUnion()
{
    ProfileGenerator::Options one;
    one.sampleMetrics = QStringList {QStringLiteral("x"), QStringLiteral("y")};
    ProfileGenerator::Options two;
    two.sampleMetrics = QStringList {QStringLiteral("y"), QStringLiteral("z")};
    auto current = ProfileGenerator::profile(one);
    auto baseline = ProfileGenerator::profile(two);
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QCOMPARE(selection.metricsDefs().keys(), QStringList({"x", "y", "z"}));
    QVERIFY(selection.metricModel(LumDiffProfile::Baseline, QStringLiteral("x")));
    QCOMPARE(selection.metricModel(LumDiffProfile::Baseline, QStringLiteral("x"))->getFirstError(),
             QStringLiteral("Metric is not present in this profile"));
}

// With one profile the selection ends where the current side ends, so both scaling factors are 1
// and only the span varies: 799 - 0 + 1 = 800 ms for the run and 399 - 300 + 1 = 100 ms for sample
// 3.
void tst_ProfilerDataSelection::factorsOfOneProfile()
{
    auto profile = ProfileGenerator::profile(threadedRun(8, 800));
    ProfilerDataSelection selection;
    QSignalSpy factors(&selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs);
    selection.setProfilerData(profile.get());
    QCOMPARE(factors.count(), 1);
    QCOMPARE(selection.selectionStartTimeMs(), qint64(0));
    QCOMPARE(selection.selectionEndTimeMs(), qint64(799));
    QCOMPARE(selection.lumDiffCurrentGlyphScalingFactor(), 1.0);
    QCOMPARE(selection.lumDiffCurrentGapScalingFactor(), 1.0);
    QCOMPARE(selection.lumDiffPerMillisecond(), 1.0 / 800);
    // One sample: its span, inclusive.
    QVERIFY(selection.select(3, 3, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QCOMPARE(selection.selectionStartTimeMs(), qint64(300));
    QCOMPARE(selection.selectionEndTimeMs(), qint64(399));
    QCOMPARE(selection.lumDiffPerMillisecond(), 1.0 / 100);
    QCOMPARE(factors.last().at(1).toLongLong(), qint64(300));
}

// Both sides start at 0. The baseline ends at 999 and the current side at 499, so the current side
// covers 500 of 1000 ms and its glyph factor is 0.5. No points are set, so there are no gaps to
// take off and the gap factor is 1.
void tst_ProfilerDataSelection::factorsWhenBaselineReachesFurther()
{
    auto current = ProfileGenerator::profile(threadedRun(10, 500));
    auto baseline = ProfileGenerator::profile(threadedRun(10, 1000));
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QCOMPARE(selection.lumDiffCurrentGlyphScalingFactor(), 0.5);
    QCOMPARE(selection.lumDiffCurrentGapScalingFactor(), 1.0);
    // The current side reaching further: 1.
    selection.setProfilerData(baseline.get(), current.get());
    QCOMPARE(selection.lumDiffCurrentGlyphScalingFactor(), 1.0);
}

// The current run lasts 0 ms, so its covered time is 0 and a plain quotient for the gaps would be
// 0/0, which is NaN. The baseline of 400 ms keeps the end at 399, so the factors are still worked
// out and announced.
void tst_ProfilerDataSelection::currentSideWithoutTimeKeepsGapFactor()
{
    auto current = ProfileGenerator::profile(threadedRun(4, 0));
    auto baseline = ProfileGenerator::profile(threadedRun(4, 400));
    ProfilerDataSelection selection;
    QSignalSpy factors(&selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs);
    selection.setProfilerData(current.get(), baseline.get());
    QVERIFY(!factors.isEmpty());
    // Argument 4 is the gap factor, after the data, the two times and the glyph factor.
    const double gap = factors.last().at(4).toDouble();
    QVERIFY(!qIsNaN(gap));
    QCOMPARE(gap, 1.0);
    QCOMPARE(selection.lumDiffCurrentGapScalingFactor(), 1.0);
}

// Selecting samples 2 to 5 of 100 ms each starts the selection at 200 ms, so a cursor at 200 has
// the relative time 0. The -5 means no cursor and reaches both signals as -1.
void tst_ProfilerDataSelection::cursorTimes()
{
    auto profile = ProfileGenerator::profile(threadedRun(8, 800));
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QVERIFY(selection.select(2, 5, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QSignalSpy absolute(&selection, &ProfilerDataSelection::absoluteCursorTimeChangedMs);
    QSignalSpy relative(&selection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs);
    selection.setAbsoluteCursorTimeMs(-5);
    QCOMPARE(absolute.last().at(0).toLongLong(), qint64(-1));
    QCOMPARE(relative.last().at(0).toLongLong(), qint64(-1));
    selection.setAbsoluteCursorTimeMs(200);
    QCOMPARE(absolute.last().at(0).toLongLong(), qint64(200));
    QCOMPARE(relative.last().at(0).toLongLong(), qint64(0));
}

// A drag names its point by the sample it sits on. There is none at 3, so updateAlignmentPoint
// returns before the comparison changes, and not even the scaling signal goes out.
void tst_ProfilerDataSelection::draggingWithoutPointEmitsNothing()
{
    auto current = ProfileGenerator::profile(threadedRun(10, 1000));
    auto baseline = ProfileGenerator::profile(threadedRun(5, 1000));
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    SignalOrder order(&selection);
    selection.updateAlignmentPoint(3, 4, LumDiffProfile::Current);
    QVERIFY(order.entries.isEmpty());
}

// Takes one point through its life: added at 4, moved to 6, released, deleted, then brought back
// by undo and removed again by redo. The add, the move and the release emit alignmentPointsChanged
// once each, which gives the count of 3 after the release.
void tst_ProfilerDataSelection::alignmentEditsReachTheComparison()
{
    auto current = ProfileGenerator::profile(threadedRun(10, 1000));
    auto baseline = ProfileGenerator::profile(threadedRun(5, 1000));
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QSignalSpy changed(&selection, &ProfilerDataSelection::alignmentPointsChanged);
    QSignalSpy factors(&selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs);
    const LumDiffData *data = selection.lumDiffData();
    selection.addAlignmentPoint(4, LumDiffProfile::Current);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(factors.count(), 1);
    QCOMPARE(data->count(), 1);
    QCOMPARE(data->getAllAlignmentPointsSortedByUserSelection().at(0)->getSample(
                 LumDiffProfile::Current),
             4);
    selection.updateAlignmentPoint(4, 6, LumDiffProfile::Current);
    // The release names the sample that the point has by now, 6 and not 4.
    selection.updateAlignmentPointFinished(6, LumDiffProfile::Current);
    QCOMPARE(data->getAllAlignmentPointsSortedByUserSelection().at(0)->getSample(
                 LumDiffProfile::Current),
             6);
    QCOMPARE(changed.count(), 3);
    selection.deleteAlignmentPoint(6, LumDiffProfile::Current);
    QCOMPARE(data->count(), 0);
    selection.undoLastAlignmentPointAlteration();
    QCOMPARE(data->count(), 1);
    selection.redoLastAlignmentPointAlteration();
    QCOMPARE(data->count(), 0);
    selection.addAlignmentPoint(2, LumDiffProfile::Baseline);
    selection.deleteAllAlignmentPoints();
    QCOMPARE(data->count(), 0);
    QCOMPARE(selection.currentEndSampleIndex(), 9);

    // With one profile the comparison changes but no one is told.
    selection.setProfilerData(current.get());
    QSignalSpy alone(&selection, &ProfilerDataSelection::alignmentPointsChanged);
    selection.addAlignmentPoint(2, LumDiffProfile::Current);
    QCOMPARE(alone.count(), 0);
}

// Source lines serve the current profile only. Those of the baseline are dropped without a signal,
// while accepted lines announce the trees again.
void tst_ProfilerDataSelection::sourceLinesOfTheBaselineAreIgnored()
{
    auto current = ProfileGenerator::profile(threadedRun());
    auto baseline = ProfileGenerator::profile(threadedRun(4));
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    SourceLinesCache cache;
    cache.filled = true;
    QSignalSpy trees(&selection, &ProfilerDataSelection::psvDataChanged);
    selection.setSourceLinesCache(cache, baseline.get());
    QCOMPARE(trees.count(), 0);
    QVERIFY(!selection.sourceLinesCache().filled);
    selection.setSourceLinesCache(cache, current.get());
    QCOMPARE(trees.count(), 1);
    QVERIFY(selection.sourceLinesCache().filled);
    // Without a files index no task starts: nothing is in progress.
    QSignalSpy progress(&selection, &ProfilerDataSelection::sourceLinesCacheCreationInProgress);
    selection.recreateSourceLinesCache();
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toBool(), false);
    QVERIFY(selection.hasBackgroundProcessingFinished());
}

// At 100 ms per sample, 250 falls into sample 2 (200 to 299) and 520 into sample 5 (500 to 599);
// samples touched in part are selected whole. Times beyond either end are cut to the run, which
// makes it the full selection.
void tst_ProfilerDataSelection::selectTimeRangeSelectsSamples()
{
    auto profile = ProfileGenerator::profile(threadedRun(8, 800));
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    selection.selectTimeRange(250, 520);
    QCOMPARE(selection.currentStartSampleIndex(), 2);
    QCOMPARE(selection.currentEndSampleIndex(), 5);
    selection.selectTimeRange(-100, 100000);
    QVERIFY(selection.isSelectingAll());
}

// One signal name has two overloads, one with the table name and one with the selection, so
// qOverload has to choose. Both go out for a change and neither for the repeat.
void tst_ProfilerDataSelection::speTableNameAnnouncedOnChange()
{
    ProfilerDataSelection selection;
    QSignalSpy names(&selection,
                     qOverload<const QString &>(&ProfilerDataSelection::speTableSelectionChanged));
    QSignalSpy selections(
        &selection,
        qOverload<ProfilerDataSelection *>(&ProfilerDataSelection::speTableSelectionChanged));
    selection.setSpeTableSelection(QStringLiteral("llc"));
    selection.setSpeTableSelection(QStringLiteral("llc"));
    QCOMPARE(names.count(), 1);
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selection.getSpeTableSelectedName(), QStringLiteral("llc"));
}

// The second argument forces the signal even if the value does not change; without it the setter
// stays quiet.
void tst_ProfilerDataSelection::forcedRegionsModeSignal()
{
    ProfilerDataSelection selection;
    QSignalSpy changed(&selection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged);
    selection.setRegionsFocusedTimeGlyphModeEnabledWithForcedSignal(false, false);
    QCOMPARE(changed.count(), 0);
    selection.setRegionsFocusedTimeGlyphModeEnabledWithForcedSignal(false, true);
    QCOMPARE(changed.count(), 1);
    // A new profile switches the mode off and says so.
    auto profile = ProfileGenerator::profile(threadedRun());
    selection.setRegionsFocusedTimeGlyphModeEnabled(true);
    selection.setProfilerData(profile.get());
    QVERIFY(!selection.isRegionsFocusedTimeGlyphModeEnabled());
    QCOMPARE(changed.last().at(0).toBool(), false);
}

// The display time line lasts as long as the longer run, here the baseline's 1000 ms rather than
// the current side's 500. msGlobalEnd is the time just past the last sample, one more than the
// inclusive selectionEndTimeMs. With no profile it is 0.
void tst_ProfilerDataSelection::displayTimeLineEnds()
{
    auto current = ProfileGenerator::profile(threadedRun(10, 500));
    auto baseline = ProfileGenerator::profile(threadedRun(10, 1000));
    ProfilerDataSelection selection;
    QCOMPARE(selection.msGlobalEnd(), qint64(0));
    selection.setProfilerData(current.get(), baseline.get());
    QCOMPARE(selection.msGlobalStart(), qint64(0));
    QCOMPARE(selection.msGlobalEnd(), qint64(1000));
    QCOMPARE(selection.msBaselineSampleDuration(), 100);
}

// Follows source lines from a file on disk to the stacks. The load starts the read and announces
// the trees at once, still without lines; when the lines have come, the trees are announced a
// second time.
void tst_ProfilerDataSelection::sourceLinesComeFromABackgroundTask()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.c"));
    QFile source(path);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("int x;\nint main() {\n  return x;\n}\n");
    source.close();
    // The path is passed through unchanged, so finding files through the index plays no part in
    // this test.
    ProjectFilesQueries::setSource([](ProjectFilesIndex *) {
        return ProjectFilesQueries([](const QString &file) { return file; },
                                   [](const QString &) { return true; });
    });
    ProfileGenerator::Options options;
    options.stacks = QStringList {QStringLiteral("main@%1:2;f@%1:3").arg(path)};
    auto profile = ProfileGenerator::profile(options);
    ProjectFilesIndex index(nullptr, {dir.path()});
    ProfilerDataSelection selection(nullptr, &index, nullptr);
    QSignalSpy inProgress(&selection, &ProfilerDataSelection::sourceLinesCacheCreationInProgress);
    QSignalSpy finished(&selection, &ProfilerDataSelection::backgroundTasksFinished);
    QSignalSpy trees(&selection, &ProfilerDataSelection::psvDataChanged);
    selection.setProfilerData(profile.get());
    QCOMPARE(inProgress.count(), 1);
    QCOMPARE(trees.count(), 1);
    // The result arrives while the event loop runs, which QTRY_VERIFY sees to as it waits; a plain
    // QVERIFY would look too early.
    QTRY_VERIFY(selection.sourceLinesCache().filled);
    QCOMPARE(selection.sourceLinesCache().getSourceLine(path, 2), QStringLiteral("int main() {"));
    QCOMPARE(trees.count(), 2);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(inProgress.last().at(0).toBool(), false);
    QVERIFY(selection.hasBackgroundProcessingFinished());
    ProjectFilesQueries::setSource({});
}

// A source recorded by a relative name that the index finds only once the
// user gives its folder (as Browse... does) is read into the stacks' lines.
void tst_ProfilerDataSelection::sourceFoundLaterReachesTheStacks()
{
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("script.py")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("import sys\nx = f(1)\n");
    source.close();
    ProjectFilesQueries::setSource([](ProjectFilesIndex *index) {
        // Each call takes the index's lookups as they are at that moment, so queries made after
        // the folder was added can find the file. The shared pointer keeps that copy alive for as
        // long as the query function needs it.
        const auto lookups = std::make_shared<const ProjectFilesLookups>(index->lookups());
        return ProjectFilesQueries([lookups](const QString &file) { return lookups->localPath(file); },
                                   [](const QString &) { return true; });
    });
    const QString recorded = QStringLiteral("././script.py");
    ProfileGenerator::Options options;
    options.stacks = QStringList {QStringLiteral("main@%1:2").arg(recorded)};
    auto profile = ProfileGenerator::profile(options);
    ProjectFilesIndex index;
    index.addDebugFiles(profile->profileFileSet());
    ProfilerDataSelection selection(nullptr, &index, nullptr);
    QSignalSpy inProgress(&selection, &ProfilerDataSelection::sourceLinesCacheCreationInProgress);
    selection.setProfilerData(profile.get());
    QTRY_VERIFY(selection.sourceLinesCache().filled);
    QTRY_VERIFY(selection.hasBackgroundProcessingFinished());
    QCOMPARE(selection.sourceLinesCache().getSourceLine(recorded, 2), QString());
    const int reads = inProgress.count();
    index.addSourceDirectory(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(selection.sourceLinesCache().getSourceLine(recorded, 2),
                              QStringLiteral("x = f(1)"), 60000);
    QVERIFY(inProgress.count() > reads);
    ProjectFilesQueries::setSource({});
}

// The calls in the slot would replace or rebuild things while the select is still working. They
// are refused: setProfilerData says so by returning false, and the others leave no trace in the
// state compared below.
void tst_ProfilerDataSelection::rebuildsAreRefusedWhileSelecting()
{
    // What an event handled during a long build may ask for.
    auto profile = ProfileGenerator::profile(threadedRun());
    auto other = ProfileGenerator::profile(threadedRun(4));
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    const int cores = selection.currentCoresPerProcess();
    RegionsCategorisationPolicy *policy = selection.currentRegionsPolicy();
    bool loaded = true;
    QObject context;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &context, [&] {
        loaded = selection.setProfilerData(other.get());
        selection.setViewMode(LUMViewMode::Threads);
        selection.setCoresPerProcess(cores + 3);
        selection.forceRegenerate();
        selection.forceRegenerateAllSelection();
        selection.replaceRegionsPolicy();
    });
    QVERIFY(selection.select(1, 4, 0, 0, cores, -1, false));
    QVERIFY(!loaded);
    QCOMPARE(selection.currentProfilerData(), profile.get());
    QCOMPARE(selection.viewMode(), LUMViewMode::MainThreadOnly);
    QCOMPARE(selection.currentCoresPerProcess(), cores);
    QCOMPARE(selection.currentRegionsPolicy(), policy);
    QCOMPARE(selection.currentStartSampleIndex(), 1);
    QCOMPARE(selection.currentEndSampleIndex(), 4);
}

// The run has the indices 0 to 7. A first index of 20 becomes 0 and not 7, so 20 and 3 select 0 to
// 3 and are not swapped. A pair inside the run but in the wrong order, 5 and 2, is swapped.
void tst_ProfilerDataSelection::indicesBeyondTheEndsAreClamped_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("expectedFirst");
    QTest::addColumn<int>("expectedLast");
    QTest::newRow("both beyond") << -5 << 1000 << 0 << 7;
    QTest::newRow("first beyond the end") << 20 << 3 << 0 << 3;
    QTest::newRow("reversed") << 5 << 2 << 2 << 5;
    QTest::newRow("inside") << 2 << 6 << 2 << 6;
}

void tst_ProfilerDataSelection::indicesBeyondTheEndsAreClamped()
{
    QFETCH(int, first);
    QFETCH(int, last);
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    // Selecting sample 1 first makes each row a real change. The first row ends at 0 to 7, which
    // is already in force right after the load, and an unforced select would then emit no
    // numSamplesChanged.
    QVERIFY(selection.select(1, 1, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QSignalSpy counts(&selection, &ProfilerDataSelection::numSamplesChanged);
    // The baseline indices -3 and 99 have no side to apply to and must not matter; the count for
    // that side stays -1.
    QVERIFY(selection.select(first, last, -3, 99, selection.currentCoresPerProcess(), -1, false));
    QTEST(selection.currentStartSampleIndex(), "expectedFirst");
    QTEST(selection.currentEndSampleIndex(), "expectedLast");
    QFETCH(int, expectedFirst);
    QFETCH(int, expectedLast);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), expectedLast - expectedFirst + 1);
    QCOMPARE(counts.at(0).at(2).toInt(), -1);
}

// The baseline goes while the select is handing out its trees. The select still runs to its end
// and returns true. The unloading may follow through the event loop, so the test waits for it,
// unlike destroyedProfileCountsAsNone, where it is immediate.
void tst_ProfilerDataSelection::profileDestroyedWhileSelecting()
{
    auto current = ProfileGenerator::profile(threadedRun());
    auto baseline = ProfileGenerator::profile(threadedRun(4));
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    QObject context;
    connect(&selection, &ProfilerDataSelection::psvDataChanged, &context, [&] {
        context.disconnect();
        baseline.reset();
    });
    QVERIFY(selection.select(1, 2, 0, 1, selection.currentCoresPerProcess(),
                             selection.baselineCoresPerProcess(), false));
    QTRY_COMPARE(cleared.count(), 1);
    QVERIFY(selection.currentProfilerData() == nullptr);
    QVERIFY(selection.isSelectingAll());
}

// createYardstick gives null without a definition, whether or not a profile is loaded. When it is
// given one, it must leave the tree at the cores that were set before.
void tst_ProfilerDataSelection::summaryReportLeavesTheTreeAsFound()
{
    auto profile = ProfileGenerator::profile(threadedRun());
    ProfilerDataSelection selection;
    QVERIFY(selection.createYardstick(nullptr, QString()) == nullptr);
    selection.setProfilerData(profile.get());
    QVERIFY(selection.yardstick() == nullptr);
    QVERIFY(selection.createYardstick(nullptr, QStringLiteral("default")) == nullptr);

    // The selection only hands the definition on; what the report makes of
    // it is the report's.
    const gauge::ReportDefinition empty;
    const gauge::ReportDefinition *definition = &empty;
    // Five above the profile's maximum cannot be mistaken for it: if the conversion left the tree
    // at the maximum, the comparison after it would fail.
    selection.setCoresPerProcess(profile->maxNumCoresPerProcess() + 5);
    const int cores = selection.psvModel()->numCoresPerProcess();
    QVERIFY(cores != profile->maxNumCoresPerProcess());
    std::unique_ptr<yardstick> report(selection.createYardstick(definition, QString()));
    QCOMPARE(selection.psvModel()->numCoresPerProcess(), cores);

    // A profile of the first file version cannot feed a report.
    auto old = ProfileGenerator::readBack(*profile, 1);
    QVERIFY(old);
    QVERIFY(!old->isYardstickCompatible());
    selection.setProfilerData(old.get(), nullptr, definition, QString());
    QVERIFY(selection.yardstick() == nullptr);
}

// With workers on, setProfilerData only starts the build, and profilerDataSet has not been sent
// when it returns. The conversion of the report runs between yardstickPending and yardstickReady.
void tst_ProfilerDataSelection::summaryReportOnAWorker()
{
    auto profile = ProfileGenerator::profile(threadedRun(200));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(true);
    QSignalSpy built(&selection, &ProfilerDataSelection::selectionBuilt);
    QSignalSpy pending(&selection, &ProfilerDataSelection::yardstickPending);
    QSignalSpy ready(&selection, &ProfilerDataSelection::yardstickReady);
    QSignalSpy set(&selection, &ProfilerDataSelection::profilerDataSet);
    const gauge::ReportDefinition empty;
    QVERIFY(selection.setProfilerData(profile.get(), nullptr, &empty, QString()));
    // The selection is built first, then the report is converted.
    QVERIFY(selection.isBuilding());
    QCOMPARE(set.count(), 0);
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(built.count(), 1);
    QCOMPARE(built.first().at(0).toBool(), true);
    QCOMPARE(set.count(), 1);
    QCOMPARE(pending.count(), 1);
    QVERIFY(pending.first().at(0).value<MultiSamplePSVModelProgress *>());
    QVERIFY(selection.yardstick());
    QVERIFY(!selection.isYardstickPending());
    // The report is there already, so the request is answered with true and starts no second
    // conversion.
    QVERIFY(selection.requestYardstick());
    QCOMPARE(pending.count(), 1);

    // Cancelled as it starts, the conversion leaves no report; asked
    // again, one comes.
    QObject context;
    bool cancelNext = true;
    connect(&selection, &ProfilerDataSelection::yardstickPending, &context, [&] {
        // std::exchange clears the flag as it reads it, so only the next conversion is cancelled
        // and the one asked for later goes through.
        if (!std::exchange(cancelNext, false))
            return;
        QVERIFY(selection.isYardstickPending());
        selection.cancelYardstick();
    });
    QVERIFY(selection.setProfilerData(profile.get(), nullptr, &empty, QString()));
    // yardstickReady also ends a cancelled conversion, so whoever waits for it is released either
    // way; yardstick() tells whether there is a report.
    QTRY_COMPARE(ready.count(), 2);
    QCOMPARE(pending.count(), 2);
    QVERIFY(!selection.yardstick());
    QVERIFY(selection.requestYardstick());
    QCOMPARE(pending.count(), 3);
    QTRY_COMPARE(ready.count(), 3);
    QVERIFY(selection.yardstick());

    // Without a definition there is nothing to convert.
    QVERIFY(selection.setProfilerData(profile.get(), nullptr, nullptr, QString()));
    QTRY_COMPARE(set.count(), 3);
    QVERIFY(!selection.isYardstickPending());
    QVERIFY(!selection.requestYardstick());
}

void tst_ProfilerDataSelection::profileGoesDuringTheConversion_data()
{
    QTest::addColumn<bool>("ownerFinishesWorkFirst");
    QTest::newRow("as the workflow ends exploration") << true;
    QTest::newRow("deleted outright") << false;
}

// The conversion must have ended before its profile is gone. In one row the owner calls finishWork
// first, in the other the destruction alone has to bring it about; both ways there is one
// yardstickReady and no report.
void tst_ProfilerDataSelection::profileGoesDuringTheConversion()
{
    QFETCH(bool, ownerFinishesWorkFirst);
    auto profile = ProfileGenerator::profile(threadedRun(200));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(true);
    QSignalSpy ready(&selection, &ProfilerDataSelection::yardstickReady);
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    // The conversion's worker waits at its first progress report until it
    // is cancelled: the profile goes mid-conversion.
    QSemaphore gate;
    QObject context;
    connect(&selection, &ProfilerDataSelection::yardstickPending, &context,
            [&](MultiSamplePSVModelProgress *progress) {
                // Qt::DirectConnection runs the lambda on the worker's thread, where it holds up
                // the conversion. A queued call would run on the test's own thread and block that
                // instead.
                connect(
                        progress, &MultiSamplePSVModelProgress::stageProgressUpdated, &context,
                        [&gate, progress] {
                            // Nothing releases the gate, so tryAcquire is only a wait of 5 ms
                            // between looks at isCancelled, and the loop ends when the conversion
                            // is cancelled.
                            while (!progress->isCancelled() && !gate.tryAcquire(1, 5)) {
                            }
                        },
                        Qt::DirectConnection);
            });
    const gauge::ReportDefinition empty;
    QVERIFY(selection.setProfilerData(profile.get(), nullptr, &empty, QString()));
    QTRY_VERIFY(selection.isYardstickPending());
    QTest::qWait(20);
    // Still pending after the event loop has run for a while, so the worker is really held and the
    // profile goes in the middle of the conversion, not after it.
    QVERIFY(selection.isYardstickPending());
    if (ownerFinishesWorkFirst) {
        profile->finishWork();
        QCOMPARE(ready.count(), 1);
        QVERIFY(!profile->hasWork());
    }
    profile.reset();
    QCOMPARE(ready.count(), 1);
    QVERIFY(!selection.yardstick());
    QVERIFY(!selection.isYardstickPending());
    QTRY_COMPARE(cleared.count(), 1);
    QVERIFY(selection.currentProfilerData() == nullptr);
    // Nothing late arrives for the profile that went.
    QTest::qWait(50);
    QCOMPARE(ready.count(), 1);
    QVERIFY(!selection.yardstick());
}

void tst_ProfilerDataSelection::profileGoesDuringTheBuild_data()
{
    QTest::addColumn<bool>("whileHandingOver");
    QTest::newRow("while the worker builds") << false;
    QTest::newRow("while the views get the stages") << true;
}

// In the first row the worker is held in its build, so finishWork cancels it: selectionBuilt
// carries false and the views get no library model. In the second row the build is done and its
// stages are being handed out; finishWork then lets the rest go out, and selectionBuilt carries
// true.
void tst_ProfilerDataSelection::profileGoesDuringTheBuild()
{
    QFETCH(bool, whileHandingOver);
    auto profile = ProfileGenerator::profile(threadedRun(200));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(true);
    QSignalSpy built(&selection, &ProfilerDataSelection::selectionBuilt);
    QSignalSpy psv(&selection, &ProfilerDataSelection::psvDataChanged);
    QSignalSpy libraries(&selection, &ProfilerDataSelection::libraryProfileModelChanged);
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    QSemaphore gate;
    QObject context;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &context,
            [&, first = true](MultiSamplePSVModelProgress *current,
                              MultiSamplePSVModelProgress *) mutable {
                // Only the first announcement can set the gate, so a later build is not held. In
                // the row for handing over none is set at all.
                if (!std::exchange(first, false) || whileHandingOver || !current)
                    return;
                connect(
                        current, &MultiSamplePSVModelProgress::stageProgressUpdated, &context,
                        [&gate, current] {
                            while (!current->isCancelled() && !gate.tryAcquire(1, 5)) {
                            }
                        },
                        Qt::DirectConnection);
            });
    QVERIFY(selection.setProfilerData(profile.get()));
    QVERIFY(selection.isBuilding());
    // The wait stops once the first tree is out, with later stages such as the library model still
    // to come.
    if (whileHandingOver)
        QTRY_COMPARE(psv.count(), 1);
    // The owner ends it as the workflow does, then the profile goes.
    profile->finishWork();
    QVERIFY(!selection.isBuilding());
    QCOMPARE(built.count(), 1);
    // Handed over, the views got every stage; cancelled, none.
    QCOMPARE(built.first().at(0).toBool(), whileHandingOver);
    QCOMPARE(libraries.count(), whileHandingOver ? 1 : 0);
    profile.reset();
    QTRY_COMPARE(cleared.count(), 1);
    QVERIFY(selection.currentProfilerData() == nullptr);
    QTest::qWait(50);
    QCOMPARE(built.count(), 1);
}

// Views must see the same sequence of signals with and without workers. selectionBuilt is taken
// out of both lists before they are compared, and the arguments are not compared.
void tst_ProfilerDataSelection::stagesOnAWorkerKeepTheirOrder()
{
    auto profile = ProfileGenerator::profile(threadedRun(20));
    QStringList order[2];
    for (const bool workers : {false, true}) {
        ProfilerDataSelection selection;
        selection.setWorkersEnabled(workers);
        SignalOrder signalOrder(&selection);
        QVERIFY(selection.setProfilerData(profile.get()));
        QTRY_VERIFY(!selection.isBuilding());
        order[workers] = signalOrder.names();
        order[workers].removeAll(QStringLiteral("selectionBuilt"));
        QVERIFY(selection.psvModel());
        QVERIFY(selection.psvModel()->numSamples() > 0);
    }
    QCOMPARE(order[1], order[0]);
}

// With workers on, requests made during a build are kept and carried out afterwards, whereas
// rebuildsAreRefusedWhileSelecting shows them refused without workers. Samples last 4000 / 40 =
// 100 ms, so 1000 to 1999 ms means samples 10 to 19; the test asks only that both ends lie inside
// the run.
void tst_ProfilerDataSelection::requestsDuringABuildFollowIt()
{
    auto profile = ProfileGenerator::profile(threadedRun(40, 4000));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(true);
    QVERIFY(selection.setProfilerData(profile.get()));
    QVERIFY(selection.isBuilding());
    // Asked while the trees are built, the requests follow in their order.
    selection.setViewMode(LUMViewMode::Threads);
    selection.selectTimeRange(1000, 1999);
    selection.setCoresPerProcess(3);
    QCOMPARE(selection.viewMode(), LUMViewMode::MainThreadOnly);
    // The cores belong to the last request, so waiting for them as well as for the build covers
    // all three.
    QTRY_VERIFY(!selection.isBuilding() && selection.currentCoresPerProcess() == 3);
    QCOMPARE(selection.viewMode(), LUMViewMode::Threads);
    QVERIFY(!selection.isSelectingAll());
    const int start = selection.currentStartSampleIndex();
    const int end = selection.currentEndSampleIndex();
    QVERIFY(start > 0);
    QVERIFY(end < profile->numSamples() - 1);
    QCOMPARE(selection.psvModel()->numCoresPerProcess(), 3);
    // Scaled again while a build runs, the range stays.
    selection.forceRegenerate();
    QVERIFY(selection.isBuilding());
    // The call names no range, so the sub-range has to survive both the running rebuild and the
    // change of cores.
    selection.setCoresPerProcess(2);
    QTRY_VERIFY(!selection.isBuilding() && selection.currentCoresPerProcess() == 2);
    QCOMPARE(selection.currentStartSampleIndex(), start);
    QCOMPARE(selection.currentEndSampleIndex(), end);
}


void tst_ProfilerDataSelection::wholeRunGlyphsAreRebuiltAsASelectIs_data()
{
    QTest::addColumn<bool>("workers");
    QTest::newRow("in the call") << false;
    QTest::newRow("on a worker") << true;
}

void tst_ProfilerDataSelection::wholeRunGlyphsAreRebuiltAsASelectIs()
{
    // The regions are categorised afresh over a sub-range: the whole run's
    // glyphs and the range are rebuilt as one select, on the worker when
    // there are workers, and refusing other rebuilds throughout.
    QFETCH(bool, workers);
    auto profile = ProfileGenerator::profile(threadedRun(40, 4000));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(workers);
    QVERIFY(selection.setProfilerData(profile.get()));
    QTRY_VERIFY(!selection.isBuilding());
    const int cores = selection.currentCoresPerProcess();
    QVERIFY(selection.select(2, 5, 0, 0, cores, -1, false));
    QTRY_VERIFY(!selection.isBuilding());

    // What held at the moment a stage ran. The slot only records it, and the checks are made
    // afterwards on the test's thread, since the slot may run on a worker.
    struct Report
    {
        bool guiThread;
        bool selectionChanging;
    };
    QMutex mutex;
    QList<Report> reports;
    int announced = 0;
    QObject context;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &context,
            [&](MultiSamplePSVModelProgress *current, MultiSamplePSVModelProgress *baseline) {
                ++announced;
                for (MultiSamplePSVModelProgress *progress : {current, baseline}) {
                    if (!progress)
                        continue;
                    connect(
                            progress, &MultiSamplePSVModelProgress::stageRunning, &context,
                            [&] {
                                // With the direct connection the slot runs on the thread that
                                // builds, so the current thread tells where the stage ran.
                                const bool gui = QThread::currentThread() == qApp->thread();
                                const QMutexLocker lock(&mutex);
                                // The selection is asked only on its own thread. For a report from
                                // a worker true is put in, so the later check of this value has
                                // meaning just for the row without workers.
                                reports.append({gui, gui ? selection.isSelectionChanging() : true});
                            },
                            Qt::DirectConnection);
                }
            });
    // Emitted by hand, which sets off the rebuild without a real change to the categories.
    emit selection.currentRegionsPolicy()->regionCategorisationChanged();
    QTRY_VERIFY(!selection.isBuilding());
    QCOMPARE(announced, 1);
    const QMutexLocker lock(&mutex);
    // The whole run's main tree and the range's, each reporting its stages.
    QVERIFY(reports.size() >= 2);
    for (const Report &report : qAsConst(reports)) {
        QCOMPARE(report.guiThread, !workers);
        QVERIFY(report.selectionChanging);
    }
    QCOMPARE(selection.currentStartSampleIndex(), 2);
    QCOMPARE(selection.currentEndSampleIndex(), 5);
    QVERIFY(!selection.isSelectingAll());
    QCOMPARE(selection.mainThreadTimeGlyph(LumDiffProfile::Current).numSamples(), 40);
}

void tst_ProfilerDataSelection::sourceLinesWaitForTheSelectsEnd()
{
    // Without workers a select lets events through as it builds; source
    // lines that come meanwhile reach the new trees once it has ended,
    // never the trees being replaced.
    auto profile = ProfileGenerator::profile(threadedRun(20));
    ProfilerDataSelection selection;
    QVERIFY(selection.setProfilerData(profile.get()));
    SourceLinesCache cache;
    cache.filled = true;
    cache.linesByPosition.insert(7, QStringLiteral("x = 1;"));
    // Kept for comparison only and not read through, since the select may delete the tree it
    // points to.
    const PSVModelItem *replaced = selection.psvModel();
    QObject context;
    bool changing = false;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &context,
            [&] {
                changing = selection.isSelectionChanging();
                selection.setSourceLinesCache(cache, profile.get());
            });
    QSignalSpy trees(&selection, &ProfilerDataSelection::psvDataChanged);
    QVERIFY(selection.select(2, 5, 0, 0, selection.currentCoresPerProcess(), -1, false));
    QVERIFY(changing);
    QCOMPARE(trees.count(), 1);
    PSVModelItem *installed = selection.psvModel();
    QVERIFY(installed != replaced);
    QCOMPARE(trees.first().at(0).value<PSVModelItem *>(), installed);
    QTRY_VERIFY(selection.sourceLinesCache().filled);
    QCOMPARE(selection.sourceLinesCache().linesByPosition.value(7), QStringLiteral("x = 1;"));
    // The second announcement brings the same tree again: the lines were put in without a rebuild.
    QCOMPARE(trees.count(), 2);
    QCOMPARE(trees.last().at(0).value<PSVModelItem *>(), installed);
}

void tst_ProfilerDataSelection::reportConversionStartsOnceAnnounced()
{
    // A receiver of yardstickPending hears every report of the progress:
    // the worker starts once the announcement has been made. Were the
    // worker running during it, a report would come within the wait.
    auto profile = ProfileGenerator::profile(threadedRun(200));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(true);
    QSignalSpy ready(&selection, &ProfilerDataSelection::yardstickReady);
    QSemaphore reported;
    QAtomicInt reports = 0;
    bool reportDuringTheAnnouncement = false;
    bool pendingDuringTheAnnouncement = false;
    QObject context;
    connect(&selection, &ProfilerDataSelection::yardstickPending, &context,
            [&](MultiSamplePSVModelProgress *progress) {
                // The report already counts as pending while the signal is out, so a receiver can
                // cancel from its slot, as summaryReportOnAWorker does.
                pendingDuringTheAnnouncement = selection.isYardstickPending();
                connect(
                        progress, &MultiSamplePSVModelProgress::stageProgressUpdated, &context,
                        [&] {
                            reports.ref();
                            reported.release();
                        },
                        Qt::DirectConnection);
                // Blocks this thread for up to half a second. As the connection is direct, a
                // worker already running would release the semaphore from its own thread in that
                // time; false means that no report came.
                reportDuringTheAnnouncement = reported.tryAcquire(1, 500);
            });
    const gauge::ReportDefinition empty;
    QVERIFY(selection.setProfilerData(profile.get(), nullptr, &empty, QString()));
    QTRY_COMPARE(ready.count(), 1);
    QVERIFY(pendingDuringTheAnnouncement);
    QVERIFY(!reportDuringTheAnnouncement);
    // Guards the test itself: with no report at all, the wait during the announcement would prove
    // nothing.
    QVERIFY(reports.loadAcquire() > 0);
    QVERIFY(selection.yardstick());
}

void tst_ProfilerDataSelection::treeReceiversTakeTurns_data()
{
    QTest::addColumn<bool>("workers");
    QTest::addColumn<QStringList>("expected");
    // In the call, what a receiver posts runs only after the whole load has returned, so the
    // "after" entries fall behind "omp" and are cut off before the comparison.
    QTest::newRow("in the call")
        << false << QStringList {"psv", "r0", "r1", "r2", "omp"};
    // Built on a worker, what a receiver posts runs before the next one.
    QTest::newRow("on a worker")
        << true
        << QStringList {"psv", "r0", "after r0", "r1", "after r1", "r2", "after r2", "omp"};
}

// Receivers added with addPsvDataReceiver get the trees in the order they were added, after
// psvDataChanged and before ompRegionPsvDataChanged.
void tst_ProfilerDataSelection::treeReceiversTakeTurns()
{
    QFETCH(bool, workers);
    QFETCH(QStringList, expected);
    auto profile = ProfileGenerator::profile(threadedRun(20));
    ProfilerDataSelection selection;
    selection.setWorkersEnabled(workers);
    QStringList seen;
    QObject context;
    // The context of a receiver that is added between r0 and r1. It is destroyed before the load,
    // so no "gone" may appear and the order of the others must hold.
    auto gone = std::make_unique<QObject>();
    connect(&selection, &ProfilerDataSelection::psvDataChanged, &context,
            [&] { seen << QStringLiteral("psv"); });
    connect(&selection, &ProfilerDataSelection::ompRegionPsvDataChanged, &context,
            [&] { seen << QStringLiteral("omp"); });
    for (int i = 0; i < 3; ++i) {
        if (i == 1) {
            // A receiver whose context has gone is skipped.
            selection.addPsvDataReceiver(gone.get(), [&](PSVModelItem *, PSVModelItem *) {
                seen << QStringLiteral("gone");
            });
        }
        selection.addPsvDataReceiver(&context, [&, i](PSVModelItem *current, PSVModelItem *) {
            // The new tree is already installed when the receivers are called, so they can ask the
            // selection for it.
            QCOMPARE(current, selection.psvModel());
            const QString name = QStringLiteral("r%1").arg(i);
            seen << name;
            // A zero timer fires at a later turn of the event loop, so its entry shows whether the
            // loop ran before the next receiver was called.
            QTimer::singleShot(0, &context, [&, name] { seen << "after " + name; });
        });
    }
    gone.reset();
    QVERIFY(selection.setProfilerData(profile.get()));
    QTRY_VERIFY(!selection.isBuilding());
    // Without workers isBuilding is already false when the load returns, before the timers have
    // fired; this waits for the last of them.
    QTRY_VERIFY(seen.contains(QStringLiteral("after r2")));
    const int omp = seen.indexOf(QStringLiteral("omp"));
    QVERIFY(omp >= 0);
    QStringList upToOmp = seen.mid(0, omp + 1);
    QCOMPARE(upToOmp, expected);
}

// The main function made here creates a QCoreApplication, so the test needs no display. The
// include below it is needed because a class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_GUILESS_MAIN(tst_ProfilerDataSelection)
#include "tst_profilerdataselection.moc"
