#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Four samples over 1000 ms whose footprints name the regions "solve" and
// "io".
std::unique_ptr<ProfilerData> profileWithRegions()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 1000;
    auto profile = ProfileGenerator::profile(options);
    profile->setFootprintTable(SamplesText::footprints({{1, {"solve"}}, {2, {"solve", "io"}}}));
    return profile;
}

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

} // namespace

class tst_ProfilerDataSelection : public QObject
{
    Q_OBJECT

private slots:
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
};

void tst_ProfilerDataSelection::initTestCase()
{
    qRegisterMetaType<RegionsModelRootItem *>();
    TextEditor::ColorScheme scheme;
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
    QVERIFY(lastRegions(regions) != nullptr);
}

void tst_ProfilerDataSelection::replacingPolicyDropsTableFirst()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    RegionsCategorisationPolicy *before = selection.currentRegionsPolicy();
    QSignalSpy regions(&selection, &ProfilerDataSelection::regionsDataChanged);
    // The old table must still exist when views hear that it goes.
    QPointer<RegionsModelRootItem> old = before->flatRegionsViewModel();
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

void tst_ProfilerDataSelection::destroyedProfileCountsAsNone()
{
    auto profile = profileWithRegions();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    QCOMPARE(selection.msCurrentSampleDuration(), 250);
    profile.reset();
    QVERIFY(selection.currentProfilerData() == nullptr);
    QCOMPARE(selection.msCurrentSampleDuration(), 0);
    // The policy made from it keeps its own share of the footprints.
    selection.resetRegionColours();
    QCOMPARE(labels(selection.currentRegionsPolicy()->flatRegionsViewModel()),
             QStringList({"io", "solve"}));
}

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

QTEST_GUILESS_MAIN(tst_ProfilerDataSelection)
#include "tst_profilerdataselection.moc"
