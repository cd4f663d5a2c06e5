#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/timelines/selectiontimeglyphs.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class EditorConfig;
class FileProfileModel;
class LibraryTabModel;
class LUMNomenclature;
class MetricModel;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class ProfilerData;
class ProfilerDataSelection;
class ProjectFilesIndex;
class PSVModelItem;
class RegionsCategorisationPolicy;
class SourceLinesCache;
struct MergedTreeContext;

// Everything the profiler views derive from one profile over one range of
// samples: the merged call trees, the library model, the per-line models
// of source files and the metric models. The selection keeps one per side
// of a comparison, builds a new one for a side whose range changed and
// rescales the present one when only the cores per process change. Metric
// and per-line models are made on first request and kept.
class ProfilerDataSelectionModels : public QObject
{
    Q_OBJECT

public:
    enum BuildType {
        // Every tree.
        FULL_BUILD = 0,
        // Only the trees the whole-run glyphs come from.
        TIME_GLYPHS_BUILD = 1,
    };

    // Without a profile the range is 0 to 0 and the cores -1.
    ProfilerDataSelectionModels(ProfilerData *profile, int startIndex, int endIndex,
                                int coresPerProcess, DataScope::Enum scope,
                                ProfilerData *otherProfile);
    ~ProfilerDataSelectionModels() override;

    // Replaces the trees by the merges of the range. A cancelled progress
    // leaves the main tree null: the object is then only discarded.
    void build(ProjectFilesIndex *index, const RegionsCategorisationPolicy *policy,
               MultiSamplePSVModelProgress *progress, BuildType type);
    // The same on a worker, with the index's answers taken beforehand on
    // the GUI thread.
    void build(const MergedTreeContext &context, const RegionsCategorisationPolicy *policy,
               MultiSamplePSVModelProgress *progress, BuildType type);
    void addSourceLines(const SourceLinesCache &cache);

    // Needs the main and GPU trees, which every finished build has.
    SelectionTimeGlyphs timeGlyphs() const;

    MultiSamplePSVModelRootItem *psvModel() const { return mMainTree.get(); }
    PSVModelItem *ompRegionPsvModel() const;
    PSVModelItem *functionsModel() const;
    PSVModelItem *gpuPsvModel() const;
    PSVModelItem *gpuMemPsvModel() const;
    LibraryTabModel *libraryTabModel() const { return mLibraryModel.get(); }

    // A model over the whole run, whatever the range; for a metric only the
    // other profile has, one without samples that says so. Null for an
    // empty or unknown id, which a later request tries again.
    MetricModel *metricModel(const QString &id);
    // The per-line model of a file over this range; null for an empty path
    // or without a profile.
    FileProfileModel *fileProfileModel(const QString &path, DataScope::Enum scope,
                                       ProfilerDataSelection *selection,
                                       const LUMNomenclature *nomenclature);
    // The per-line models made so far, in path order; the caller deletes
    // them. The next request makes new ones.
    QList<FileProfileModel *> takeFileProfileModels();
    void editorConfigChanged(const EditorConfig *config);

    // Rescales the CPU trees, the library model and the metric models; the
    // GPU trees and the per-line models stay as they are.
    void setCoresPerProcess(int coresPerProcess);
    int coresPerProcess() const { return mCoresPerProcess; }
    bool hasCoresPerProcess(int coresPerProcess) const
    {
        return mCoresPerProcess == coresPerProcess;
    }
    int startIndex() const { return mStartIndex; }
    int endIndex() const { return mEndIndex; }
    int numSelectedSamples() const { return mEndIndex - mStartIndex + 1; }
    bool isForRange(int startIndex, int endIndex) const
    {
        return mStartIndex == startIndex && mEndIndex == endIndex;
    }

    // True without a profile.
    bool isSelectingAll() const;
    bool hasData() const { return !mProfile.isNull(); }
    bool hasAnyMpi() const;
    bool hasAnyOmp() const;
    bool hasAnyOmpRegions() const;
    bool hasCpuPower() const;
    bool hasGpuKernel() const;

private:
    void makeEmptyTrees();
    MetricModel *placeholderMetricModel(const QString &id) const;
    void attachIntegralModel(MetricModel *model, const ProfilerData &definitions);

    QPointer<ProfilerData> mProfile;
    QPointer<ProfilerData> mOtherProfile;
    int mStartIndex = 0;
    int mEndIndex = 0;
    int mCoresPerProcess = -1;
    DataScope::Enum mScope;
    std::unique_ptr<MultiSamplePSVModelRootItem> mMainTree;
    std::unique_ptr<MultiSamplePSVModelRootItem> mOmpRegionTree;
    std::unique_ptr<MultiSamplePSVModelRootItem> mFunctionsTree;
    std::unique_ptr<LibraryTabModel> mLibraryModel;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> mGpuTree;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> mGpuMemTree;
    QMap<QString, MetricModel *> mMetricModels;
    QMap<QString, FileProfileModel *> mFileProfileModels;
    // The metric ids whose models are being made, so that integral metrics
    // that name each other round a loop end there.
    QSet<QString> mMetricsInProgress;
};
