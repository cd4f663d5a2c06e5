/*
 * Makes the SPE models on request and hands out the same pointer for the same key afterwards. Tree
 * and flat roots share one path through root(), which looks in the given hash, else builds from
 * the profile's table, adds the source lines and stores the result. Per-line models are kept by
 * path and then by table. Later source lines go to the roots only, and editor colours to the
 * per-line models only.
 */
#include "profiler/timelines/profilerdataselectionspemodels.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "profiler/analysis/spefileprofilemodel.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/profile/profilerdata.h"

ProfilerDataSelectionSpeModels::ProfilerDataSelectionSpeModels(ProfilerData *profile)
    : mProfile(profile)
{
}

// The containers hold plain pointers, so the models are deleted by hand. Callers must not delete
// what they were given.
ProfilerDataSelectionSpeModels::~ProfilerDataSelectionSpeModels()
{
    qDeleteAll(mTreeModels);
    qDeleteAll(mFlatModels);
    for (const auto &byTable : qAsConst(mFileModels))
        qDeleteAll(byTable);
}

SPEModelRootItem *ProfilerDataSelectionSpeModels::root(QHash<QString, SPEModelRootItem *> &roots,
                                                       const QString &tableName,
                                                       SourceLinesCache &cache, bool tree)
{
    // Checked before the lookup, so once the profile is gone even a root made earlier is no longer
    // handed out.
    if (!mProfile || tableName.isEmpty())
        return nullptr;
    if (SPEModelRootItem *made = roots.value(tableName))
        return made;
    const PositionMetricTables &tables = mProfile->getSpePositionMetricTables();
    auto *made = new SPEModelRootItem(tables.indexOf(tableName), tables.table(tableName),
                                      tree ? SPEModelRootItem::Tree : SPEModelRootItem::Flat);
    // Gives a new root the lines read so far; those read later arrive through addSourceLines.
    made->addSourceLines(cache);
    roots.insert(tableName, made);
    return made;
}

SPEModelRootItem *ProfilerDataSelectionSpeModels::speModel(const QString &tableName,
                                                           SourceLinesCache &cache)
{
    return root(mTreeModels, tableName, cache, true);
}

SPEModelRootItem *ProfilerDataSelectionSpeModels::speFlatModel(const QString &tableName,
                                                               SourceLinesCache &cache)
{
    return root(mFlatModels, tableName, cache, false);
}

SPEFileProfileModel *ProfilerDataSelectionSpeModels::speFileProfileModel(const QString &path,
                                                                         const QString &tableName)
{
    if (!mProfile || path.isEmpty())
        return nullptr;
    // value() returns an empty map for an unknown path and inserts nothing, so a miss leaves no
    // entry behind.
    if (SPEFileProfileModel *made = mFileModels.value(path).value(tableName))
        return made;
    const PositionMetricTables &tables = mProfile->getSpePositionMetricTables();
    const KIVConfig *config = KIVConfig::getInstance();
    auto *made
        = new SPEFileProfileModel(nullptr, path, tables.table(tableName), tables.indexOf(tableName),
                                  config ? config->getEditorConfig() : nullptr);
    // Here operator[] does create the inner map for a path's first table. One path asked for with
    // two tables gets two models.
    mFileModels[path].insert(tableName, made);
    return made;
}

void ProfilerDataSelectionSpeModels::addSourceLines(const SourceLinesCache &cache)
{
    for (SPEModelRootItem *made : qAsConst(mTreeModels))
        made->addSourceLines(cache);
    for (SPEModelRootItem *made : qAsConst(mFlatModels))
        made->addSourceLines(cache);
}

void ProfilerDataSelectionSpeModels::editorConfigChanged(const EditorConfig *config)
{
    for (const auto &byTable : qAsConst(mFileModels)) {
        for (SPEFileProfileModel *model : byTable)
            model->updateColours(config);
    }
}
