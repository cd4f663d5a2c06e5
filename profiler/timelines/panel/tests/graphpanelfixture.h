/*
 * Supplies the test data for graph rows: run() describes a generated profile, profile() and
 * gpuProfile() build one from it, and addErrors() puts metric errors on it. A Scene then selects
 * one or two such profiles and creates panels placed on the cells of its table. The profiles have
 * to outlive the Scene, which holds plain pointers to them.
 */
#pragma once

// Profiles, a selection, a metrics panel and a one-cell table for the tests
// of the graph rows.

#include "profiler/metrics/metricerror.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace GraphPanelFixture {

// "m" and "n" sampled on every rank, "empty" defined without samples.
inline ProfileGenerator::Options run(qint64 offset = 0)
{
    ProfileGenerator::Options options;
    options.samples = 100;
    options.ranks = 4;
    options.sampleMetrics = QStringList{QStringLiteral("m"), QStringLiteral("n")};
    // Sample 0 on rank 0 gives 10 and sample 99 on rank 3 gives 1003, plus the offset. Ranks add
    // at most 3 to a step of 10, so no two pairs of sample and rank share a value. A different
    // offset makes a second profile differ from the first.
    options.value = [offset](int s, int r) { return qint64(s + 1) * 10 + r + offset; };
    options.catalogue = [](MetricDefinitions &definitions) {
        Metric empty(QStringLiteral("empty"));
        empty.setDisplayName(QStringLiteral("Empty metric"));
        empty.setDataType(QStringLiteral("int64"));
        definitions.addDefinition(empty);
    };
    return options;
}

inline std::unique_ptr<ProfilerData> profile(qint64 offset = 0)
{
    return ProfileGenerator::profile(run(offset));
}

// Calls the ProfilerData constructor directly in order to choose the GPU flags, then adds the same
// samples that run() describes.
inline std::unique_ptr<ProfilerData> gpuProfile(bool profilingOn, bool kernels)
{
    const ProfileGenerator::Options options = run();
    auto result = std::make_unique<ProfilerData>(
        options.samples, options.target, QDateTime(), options.ranks, options.nodes,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000002, Qt::UTC), ProfilerData::SamplerRanToEnd,
        QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
        ProfileGenerator::definitions(options), QStringLiteral("login1"), QSet<QString>(),
        profilingOn ? ProfilerData::GpuProfilingEnabled : ProfilerData::GpuProfilingDisabled,
        ProfilerData::CudaPcSamplingOff, ProfilerData::CudaMemcpyAnalysisOff,
        kernels ? ProfilerData::CudaUsed : ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
    for (int s = 0; s < options.samples; ++s)
        result->addSample(ProfileGenerator::sample(s, options).release());
    return result;
}

inline MetricError error(const QString &metricId, int id, const QString &message,
                         const QString &ranks, MetricError::ErrorType type)
{
    CompactSet<int> set;
    set.fromString(ranks);
    return MetricError(metricId, id, message, set, type);
}

// Works on a copy of the table and stores it back whole. Errors already there stay, unless a new
// one has the same metric, type and id.
inline void addErrors(ProfilerData &profile, const QList<MetricError> &errors)
{
    ProfilerData::MetricErrorTable table = profile.getMetricsErrors();
    for (const MetricError &each : errors)
        table[each.getMetricId()][each.getErrorType()][each.getErrorId()] = each;
    profile.setMetricErrors(table);
}

// A panel, a selection over one or two profiles and a table to place rows
// on; the profiles belong to the caller.
struct Scene
{
    Scene(ProfilerData *current, ProfilerData *baseline = nullptr)
        : view(&nomenclature, nullptr)
        , cells(4, 1)
    {
        selection.setProfilerData(current, baseline);
        table.setModel(&cells);
        table.resize(600, 400);
    }

    // The panel belongs to the caller and points at this scene's view and selection, so it should
    // go before the scene does. The table has four rows, so cell runs from 0 to 3.
    std::unique_ptr<MetricViewGraphPanel> row(const QString &metricId,
                                              const QString &type = QString(), int cell = 0)
    {
        auto result
            = std::make_unique<MetricViewGraphPanel>(metricId, type, QString(), &view, &selection);
        result->placeRowWidgetsOnTable(&table, cells.index(cell, 0));
        return result;
    }

    // Members are built in this order and destroyed in reverse: the view needs the nomenclature,
    // and the table goes before its model.
    LUMNomenclature nomenclature;
    MetricView view;
    ProfilerDataSelection selection;
    QStandardItemModel cells;
    QTableView table;
};

} // namespace GraphPanelFixture
