/*
 * Checks the SPE models of a profile, first through ProfilerDataSelectionSpeModels itself and then
 * through ProfilerDataSelection, which passes requests on for the selected table. Tree roots, flat
 * roots and file models are made on request and cached by table name, the file models by file as
 * well. The selection announces new roots by signals, which the tests record with QSignalSpy to
 * compare the announced pointers with the requested ones.
 */
#include "profiler/analysis/spefileprofilemodel.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselectionspemodels.h"
#include "testing/profilegenerator.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Needed to take the root pointers out of the QVariant arguments that QSignalSpy records, and it
// has to come before the first value<SPEModelRootItem *>().
Q_DECLARE_METATYPE(SPEModelRootItem *)

namespace {

// Places one value on each line from 1 to lines, ten times the line number. With 3 lines the
// values are 10, 20 and 30 at the addresses 0x1001 to 0x1003.
PositionMetricTable table(const QString &name, int lines)
{
    PositionMetricTable result(0, name, name.toUpper(), QStringLiteral("brief"),
                               QStringLiteral("full"));
    for (int line = 1; line <= lines; ++line) {
        result.addPosition(
            Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), line, 0, 0x1000 + line),
            QStringLiteral("a.out"), 0, SampleValue(qint64(line * 10)), false);
    }
    return result;
}

// One file with two SPE tables, as our writer saves it and reads it back.
std::unique_ptr<ProfilerData> profileWithTables()
{
    // Both tables refer to the same file but differ in name and length, so a model that confused
    // them could not pass as the other.
    auto profile = ProfileGenerator::profile(ProfileGenerator::Options());
    profile->appendSpePositionMetricTables(table(QStringLiteral("llc"), 3));
    profile->appendSpePositionMetricTables(table(QStringLiteral("tlb"), 2));
    return ProfileGenerator::readBack(*profile);
}

} // namespace

class tst_ProfilerDataSelectionSpeModels : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests and registers the pointer type, so that the spies can store the
    // arguments of the signals.
    void initTestCase() { qRegisterMetaType<SPEModelRootItem *>(); }
    void withoutProfileEverythingIsNull();
    void treeAndFlatRootsAreCachedApart();
    void oneFileTwoTablesTwoModels();
    void selectionHandsOutTheSelectedTable();
    void sameTableAgainOnlyAnnouncesModels();
};

// Without a profile the requests return null, and the two calls that pass on source lines and
// editor settings have to do nothing. For those two the test is that they return.
void tst_ProfilerDataSelectionSpeModels::withoutProfileEverythingIsNull()
{
    ProfilerDataSelectionSpeModels models(nullptr);
    SourceLinesCache cache;
    QVERIFY(!models.speModel(QStringLiteral("llc"), cache));
    QVERIFY(!models.speFlatModel(QStringLiteral("llc"), cache));
    QVERIFY(!models.speFileProfileModel(QStringLiteral("/src/a.c"), QStringLiteral("llc")));
    models.addSourceLines(cache);
    models.editorConfigChanged(nullptr);
}

// The same table has a tree root and a flat root, which are separate objects in separate caches.
// An empty table name gives null, while an unknown name gives an empty root that is cached too.
void tst_ProfilerDataSelectionSpeModels::treeAndFlatRootsAreCachedApart()
{
    auto profile = profileWithTables();
    QVERIFY(profile && profile->hasSpeTables());
    ProfilerDataSelectionSpeModels models(profile.get());
    SourceLinesCache cache;
    QVERIFY(!models.speModel(QString(), cache));
    SPEModelRootItem *tree = models.speModel(QStringLiteral("llc"), cache);
    SPEModelRootItem *flat = models.speFlatModel(QStringLiteral("llc"), cache);
    QVERIFY(tree && flat && tree != flat);
    QVERIFY(!tree->isFlatModel());
    QVERIFY(flat->isFlatModel());
    QCOMPARE(tree->tableName(), QStringLiteral("llc"));
    // A different source lines cache does not lead to a new root: the argument is no part of the
    // key, and the root made first is returned.
    SourceLinesCache later;
    later.filled = true;
    QCOMPARE(models.speModel(QStringLiteral("llc"), later), tree);
    QCOMPARE(models.speFlatModel(QStringLiteral("llc"), later), flat);
    // A table the profile lacks gives an empty one.
    SPEModelRootItem *none = models.speModel(QStringLiteral("nothing"), cache);
    QVERIFY(none);
    QCOMPARE(models.speModel(QStringLiteral("nothing"), cache), none);
    models.addSourceLines(later);
}

// The key is the file together with the table, so one file has a model for each table. An empty
// file name gives null, but an empty table name still gives a model.
void tst_ProfilerDataSelectionSpeModels::oneFileTwoTablesTwoModels()
{
    auto profile = profileWithTables();
    ProfilerDataSelectionSpeModels models(profile.get());
    QVERIFY(!models.speFileProfileModel(QString(), QStringLiteral("llc")));
    SPEFileProfileModel *llc
        = models.speFileProfileModel(QStringLiteral("/src/a.c"), QStringLiteral("llc"));
    SPEFileProfileModel *tlb
        = models.speFileProfileModel(QStringLiteral("/src/a.c"), QStringLiteral("tlb"));
    QVERIFY(llc && tlb && llc != tlb);
    QCOMPARE(models.speFileProfileModel(QStringLiteral("/src/a.c"), QStringLiteral("llc")), llc);
    QVERIFY(llc->rowCount() >= 4);
    QVERIFY(models.speFileProfileModel(QStringLiteral("/src/a.c"), QString()));
    models.editorConfigChanged(nullptr);
}

void tst_ProfilerDataSelectionSpeModels::selectionHandsOutTheSelectedTable()
{
    ProfilerDataSelection selection;
    // Before any profile the SPE requests answer null.
    QVERIFY(!selection.speModel(QStringLiteral("llc")));
    QVERIFY(!selection.speFileProfileModel(QStringLiteral("/src/a.c")));
    auto profile = profileWithTables();
    selection.setProfilerData(profile.get());
    // The spies are made after the profile is set, so the counts below start with the table
    // selection.
    QSignalSpy trees(&selection, &ProfilerDataSelection::speModelDataChanged);
    QSignalSpy flats(&selection, &ProfilerDataSelection::speFlatModelDataChanged);
    selection.setSpeTableSelection(QStringLiteral("tlb"));
    QCOMPARE(trees.count(), 1);
    QCOMPARE(flats.count(), 1);
    // The first argument of the signal is the root itself, and it is the one a later request gets
    // from the cache. Receivers may compare the pointers.
    auto *root = trees.at(0).at(0).value<SPEModelRootItem *>();
    QCOMPARE(root, selection.speModel(QStringLiteral("tlb")));
    QCOMPARE(root->tableName(), QStringLiteral("tlb"));
    QVERIFY(flats.at(0).at(0).value<SPEModelRootItem *>()->isFlatModel());
    QCOMPARE(selection.speFileProfileModel(QStringLiteral("/src/a.c")),
             selection.speFileProfileModel(QStringLiteral("/src/a.c")));
    // The source lines reach the SPE roots and announce them again.
    SourceLinesCache cache;
    // Passing the filled cache announces the trees a second time with the same root: the lines are
    // added to the existing root and no new one is made.
    cache.filled = true;
    selection.setSourceLinesCache(cache, profile.get());
    QCOMPARE(trees.count(), 2);
    QCOMPARE(trees.last().at(0).value<SPEModelRootItem *>(), root);
    // New profiles, new models.
    selection.setProfilerData(nullptr);
    // Removing the profile announces a null root, which tells receivers to drop the old pointer.
    // Here it also keeps the selection, which is declared first and so destroyed last, from
    // outliving a profile it still uses.
    QVERIFY(trees.last().at(0).value<SPEModelRootItem *>() == nullptr);
}

// Selecting the current table again sends no change of name but announces both roots once more, so
// a view can fetch them by repeating the selection. Selecting no table is a real change and
// announces a null tree.
void tst_ProfilerDataSelectionSpeModels::sameTableAgainOnlyAnnouncesModels()
{
    auto profile = profileWithTables();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    selection.setSpeTableSelection(QStringLiteral("llc"));
    // The signal is overloaded, so qOverload has to pick the form with the table name.
    QSignalSpy names(&selection,
                     qOverload<const QString &>(&ProfilerDataSelection::speTableSelectionChanged));
    QSignalSpy trees(&selection, &ProfilerDataSelection::speModelDataChanged);
    QSignalSpy flats(&selection, &ProfilerDataSelection::speFlatModelDataChanged);
    selection.setSpeTableSelection(QStringLiteral("llc"));
    QCOMPARE(names.count(), 0);
    QCOMPARE(trees.count(), 1);
    QCOMPARE(flats.count(), 1);
    selection.setSpeTableSelection(QString());
    QCOMPARE(names.count(), 1);
    QVERIFY(trees.last().at(0).value<SPEModelRootItem *>() == nullptr);
}

// The SPE colours come from the application palette.
QTEST_GUILESS_MAIN(tst_ProfilerDataSelectionSpeModels)
#include "tst_profilerdataselectionspemodels.moc"
