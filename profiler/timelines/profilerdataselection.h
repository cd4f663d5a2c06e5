#pragma once

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/datascope.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/session/lumviewmode.h"
#include "profiler/timelines/selectiontimeglyphs.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>

#include <functional>
#include <memory>

class BackgroundTaskProgress;
class EditorConfig;
class Exception;
class FileProfileModel;
class IOSummary;
class LibraryTabModel;
class LUMNomenclature;
class MetricModel;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class OptimisationRemarksModel;
class ProfilerData;
class ProfilerDataSelectionModels;
class ProfilerDataSelectionSpeModels;
class SPEFileProfileModel;
class SPEModelRootItem;
class ProfileWork;
class ProjectFilesIndex;
class PSVModelItem;
class RegionsCategorisationPolicy;
class yardstick;

namespace gauge {
class ReportDefinition;
}

// The id of the metric group listed first.
inline const QString DEFAULT_METRIC_GROUP_ID = QStringLiteral("defaultGroup");

// The selection that every profiler view follows: the current profile and,
// in a comparison, the baseline; the selected range of samples, the view
// mode and the cores per process of each side; and the models derived from
// them, one bundle per side. A new selection reaches the views through the
// signals of ten announced stages, emitted in order before select returns;
// the replaced models go in the last stage, after every view has the new
// ones. It also owns the regions policy of the current profile, the copy of
// its source lines that the views read and the comparison's alignment.
class ProfilerDataSelection : public SourceLinesCacheReceiver
{
    Q_OBJECT

public:
    explicit ProfilerDataSelection(QObject *parent = nullptr, ProjectFilesIndex *index = nullptr,
                                   LUMNomenclature *nomenclature = nullptr);
    // Views let go of the regions table before it goes with the policy.
    ~ProfilerDataSelection() override;

    // Makes the profiles (either may be null) the ones explored and selects
    // the whole of both; with a definition, the current profile's summary
    // report is computed over the whole run. False only when that selection
    // of a loaded current profile failed.
    bool setProfilerData(ProfilerData *current, ProfilerData *baseline = nullptr,
                         const gauge::ReportDefinition *definition = nullptr,
                         const QString &templateName = QString());

    // Builds the bundles of the ranges (inclusive sample indices) and
    // announces them. False, changing nothing, when a selection is being
    // made already or a build was cancelled.
    bool select(int currentStart, int currentEnd, int baselineStart, int baselineEnd,
                int currentCores, int baselineCores, bool force);

    // ---- Queries ----
    ProfilerData *currentProfilerData() const;
    ProfilerData *baselineProfilerData() const;
    ProfilerData *profilerData(LumDiffProfile profile) const;
    bool hasBaselineData() const { return !mBaselineProfile.isNull(); }
    int currentStartSampleIndex() const;
    int currentEndSampleIndex() const;
    int baselineStartSampleIndex() const;
    int baselineEndSampleIndex() const;
    int currentCoresPerProcess() const;
    int baselineCoresPerProcess() const;
    bool isSelectingAll() const;
    bool isSelectingAll(LumDiffProfile profile) const;
    bool isSelectionChanging() const { return mSelectionChanging; }
    // A select is being built on a worker or handed to the views.
    bool isBuilding() const { return mBuild != nullptr; }
    LUMViewMode::Enum viewMode() const { return mViewMode; }
    DataScope::Enum dataScopeForCurrentViewMode() const;
    bool isBaselineDataViewEnabled() const { return mBaselineDataViewEnabled; }

    MultiSamplePSVModelRootItem *psvModel() const;
    PSVModelItem *ompRegionPsvModel();
    PSVModelItem *functionsModel();
    PSVModelItem *gpuPsvModel();
    PSVModelItem *gpuMemPsvModel();
    LibraryTabModel *libraryTabModel();
    MetricModel *metricModel(LumDiffProfile profile, const QString &id) const;
    // Null while the nomenclature is gone.
    FileProfileModel *fileProfileModel(const QString &path);
    QSharedPointer<OptimisationRemarksModel> optimisationRemarksModel(const QString &path) const;

    SelectionTimeGlyphs selectingAllTimeGlyphs(LumDiffProfile profile) const;
    CpuTimeGlyphData coreUsageTimeGlyph(LumDiffProfile profile) const;
    CpuTimeGlyphData mainThreadTimeGlyph(LumDiffProfile profile) const;
    CpuTimeGlyphData getTimeGlyphData(LUMViewMode::Enum mode, LumDiffProfile profile) const;
    RegionsTimeGlyphData getRegionsTimeGlyphData(LUMViewMode::Enum mode,
                                                 LumDiffProfile profile) const;
    GpuTimeGlyphData gpuActivityTimeGlyph(LumDiffProfile profile) const;
    GpuMemoryTransferTimeGlyphData gpuMemoryTransferTimeGlyph(LumDiffProfile profile) const;

    // Invalid for a side that is not loaded and for a value of neither side.
    QDateTime samplerStartTime(LumDiffProfile profile) const;
    QDateTime jobStartTime(LumDiffProfile profile) const;
    bool isGpuProfilingEnabled(LumDiffProfile profile) const;
    bool hasGpuKernelInAnySample(LumDiffProfile profile) const;
    bool hasThreadAffinityData() const;
    bool hasMpiCommMatrixData() const;
    // Calls other than the two aggregates.
    bool hasMpiCallMetrics() const;
    // As the last whole-range selection found them.
    bool hasMpiInAnySample() const { return mMpiSeen; }
    bool hasOmpInAnySample() const { return mOmpSeen; }
    bool hasOmpRegionsInAnySample() const { return mOmpRegionsSeen; }

    // ---- Metric catalogue of both profiles ----
    // The definitions of both; the current profile's win.
    QMap<QString, Metric> metricsDefs() const;
    // The groups of both; two groups of one name under different ids are
    // told apart by " (Current)" and " (Baseline)".
    QMap<QString, MetricGroup> metricGroups() const;
    // The default group (else the smallest id) first, then by name.
    QList<MetricGroup> metricGroupsInDisplayOrder() const;

    // ---- The display time line ----
    int msCurrentSampleDuration() const;
    int msBaselineSampleDuration() const;
    int numGlobalSamples() const;
    // The selected span on the display time line, inclusive at both ends.
    qint64 selectionStartTimeMs() const;
    qint64 selectionEndTimeMs() const;
    void recalculateLumDiffFactorsForCurrentProfile();
    double lumDiffPerMillisecond() const { return mPerMillisecond; }
    double lumDiffCurrentGlyphScalingFactor() const { return mGlyphScalingFactor; }
    double lumDiffCurrentGapScalingFactor() const { return mGapScalingFactor; }
    LumDiffData *lumDiffData() const { return mLumDiffData.get(); }
    // A view of the current tree, handed it after psvDataChanged in the
    // order added: a build gives each one a turn of the event loop of its
    // own, since taking a large tree is slow. Dropped with its context.
    using PsvDataReceiver = std::function<void(PSVModelItem *current, PSVModelItem *baseline)>;
    void addPsvDataReceiver(QObject *context, PsvDataReceiver receiver);
    qint64 msGlobalStart() const { return 0; }
    qint64 msGlobalEnd() const { return mLumDiffData->getMaxDisplayTimeMs(); }
    // Recomputes the factors after the alignment changed outside.
    void refreshLumDiffData();

    // ---- Regions and source lines ----
    // Null before the first setProfilerData.
    RegionsCategorisationPolicy *currentRegionsPolicy() const { return mRegionsPolicy.get(); }
    // A new policy over the current profile's footprints (none without a
    // profile); views first hear that the old table goes, then get the new
    // one.
    void replaceRegionsPolicy();
    const SourceLinesCache &sourceLinesCache() const { return mSourceLinesCache; }
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return mRegionsFocused; }
    void maybeEmitBackgroundTasksFinished();
    bool hasBackgroundProcessingFinished() const;
    QString getSpeTableSelectedName() const { return mSpeTableName; }
    // The SPE models of the current profile, with the source lines read so
    // far; null without a profile or for an empty name.
    SPEModelRootItem *speModel(const QString &tableName);
    SPEModelRootItem *speFlatModel(const QString &tableName);
    // The per-line model of the selected SPE table for a file.
    SPEFileProfileModel *speFileProfileModel(const QString &path);
    // The summary report of the current profile over the whole run, the
    // main tree scaled to the profile's largest cores per process meanwhile
    // and left as it was; the caller owns it. Null without a definition or
    // a profile fit for the report.
    class yardstick *createYardstick(const gauge::ReportDefinition *definition,
                                     const QString &templateName);
    // The report setProfilerData computed; null when none (or while it is
    // being converted on a worker).
    class yardstick *yardstick() const { return mYardstick.get(); }

    // Long work off the GUI thread, the window's setting (off, everything
    // is done before the call returns, as the offline road expects): the
    // report of setProfilerData is converted on a worker, announced by
    // yardstickPending and yardstickReady.
    void setWorkersEnabled(bool enabled) { mWorkersEnabled = enabled; }
    bool areWorkersEnabled() const { return mWorkersEnabled; }
    // The report setProfilerData asked for is being converted.
    bool isYardstickPending() const;
    // Cancels that conversion: yardstickReady follows, without a report.
    void cancelYardstick();
    // Converts the current profile's report again when there is none and
    // none is on its way (after a cancel): false when none can be made.
    bool requestYardstick();

    // The progress calls of a selection's stages, each made on the progress
    // of a side whose bundle has data.
    void setSelectionProgressGuiStateStart(int stages, MultiSamplePSVModelProgress *current,
                                           MultiSamplePSVModelProgress *baseline) const;
    void setSelectionProgressGuiStateStageComplete(int stage, const QString &name,
                                                   MultiSamplePSVModelProgress *current,
                                                   MultiSamplePSVModelProgress *baseline) const;
    void setSelectionProgressGuiStateComplete(MultiSamplePSVModelProgress *current,
                                              MultiSamplePSVModelProgress *baseline) const;

public slots:
    void selectTimeRange(qint64 startMs, qint64 endMs);
    bool selectAll(int currentCores = -1, int baselineCores = -1, bool force = false);
    void forceRegenerate();
    void forceRegenerateAllSelection();
    void setAbsoluteCursorTimeMs(qint64 timeMs);
    void recreateSourceLinesCache();
    // Keeps the cache when it was read for the current profile (or for no
    // profile while there is none); ignores any other.
    void setSourceLinesCache(const SourceLinesCache &cache, const ProfilerData *source) override;
    void setCoresPerProcess(int coresPerProcess);
    void setViewMode(LUMViewMode::Enum mode);
    // Announces a change only, so a toggle that follows the announcement
    // does not come back.
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setRegionsFocusedTimeGlyphModeEnabledWithForcedSignal(bool enabled, bool force);
    void setBaselineDataViewEnabled(bool enabled, bool force = false);
    // The policy colours its regions afresh, the most time first.
    void resetRegionColours();
    // The SPE table the SPE views show.
    void setSpeTableSelection(const QString &name);
    void addAlignmentPoint(int sample, LumDiffProfile profile);
    void updateAlignmentPoint(int oldSample, int newSample, LumDiffProfile profile);
    void updateAlignmentPointFinished(int sample, LumDiffProfile profile);
    void deleteAlignmentPoint(int sample, LumDiffProfile profile);
    void deleteAllAlignmentPoints();
    void undoLastAlignmentPointAlteration();
    void redoLastAlignmentPointAlteration();

signals:
    void psvDataChanged(PSVModelItem *current, PSVModelItem *baseline);
    void ompRegionPsvDataChanged(PSVModelItem *current, PSVModelItem *baseline);
    void functionProfileModelChanged(PSVModelItem *current, PSVModelItem *baseline);
    void functionProfileDataScopeChanged(DataScope::Enum scope);
    void libraryProfileModelChanged(LibraryTabModel *currentModel, LibraryTabModel *baselineModel);
    void libraryProfileDataScopeChanged(DataScope::Enum scope);
    void gpuPsvDataChanged(PSVModelItem *current, PSVModelItem *baseline);
    void gpuMemPsvDataChanged(PSVModelItem *current, PSVModelItem *baseline);
    void speModelDataChanged(SPEModelRootItem *root);
    void speFlatModelDataChanged(SPEModelRootItem *root);
    void selectionChanged(ProfilerData *current, bool allCurrentSamplesSelected,
                          ProfilerData *baseline, bool allBaselineSamplesSelected);
    void selectionChanged(ProfilerDataSelection *selection, bool allCurrentSamplesSelected,
                          bool allBaselineSamplesSelected);
    void selectionChanged(int startIndexCurrent, int endIndexCurrent, int startIndexBaseline,
                          int endIndexBaseline);
    void profilerDataCleared();
    // A new current profile was set.
    void profilerDataSet();
    void absoluteCursorTimeChangedMs(qint64 timeMs);
    // Milliseconds from the start of the selection; -1 for none.
    void currentRelativeCursorTimeChangedMs(qint64 relativeTimeMs);
    void numSamplesChanged(int numSelectedCurrent, int numProcsCurrent, int numSelectedBaseline,
                           int numProcsBaseline);
    void sourceLinesCacheCreationInProgress(bool inProgress);
    void backgroundTasksFinished();
    void coresPerProcessChanged(int numCurrentCores, int numBaselineCores);
    // Before a build, with the progress of each side (null for a side that
    // is not built).
    void regeneratingMultiSamplePSVModelItem(MultiSamplePSVModelProgress *currentProgress,
                                             MultiSamplePSVModelProgress *baselineProgress);
    // Whether the current profile holds MPI activity, after each selection
    // of the whole run.
    void hasMpiDetermined(bool hasMpi);
    void hasCpuPowerDetermined(bool currentHasCpuPower, bool baselineHasCpuPower);
    void ioSummaryChanged(const IOSummary *ioSummary);
    // A new or refilled regions table; null while there is none.
    void regionsDataChanged(RegionsModelRootItem *regions);
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    void baselineDataViewChanged(bool enabled);
    void glyphColoursChanged();
    void speTableSelectionChanged(const QString &speTableName);
    void speTableSelectionChanged(ProfilerDataSelection *selection);
    // Not kept and not deleted here: the receiver reports it.
    void reportException(Exception *exception);
    void alignmentPointsChanged(const LumDiffData *lumDiffData);
    // A conversion of the report started on a worker; its progress lives
    // until yardstickReady.
    void yardstickPending(MultiSamplePSVModelProgress *progress);
    // The conversion ended: yardstick() holds its report, null after a
    // cancel or a failure.
    void yardstickReady();
    // A select built on a worker has reached every view, or (not completed)
    // was dropped, changing nothing.
    void selectionBuilt(bool completed);
    // The comparison's alignment for the stack views: the data, the
    // selected display time range and the glyph, gap and per-millisecond
    // scaling factors.
    void alignmentPointsChangedForPSVs(const LumDiffData *lumDiffData, qint64 startTimeMs,
                                       qint64 endTimeMs, double glyphScalingFactor,
                                       double gapScalingFactor, double perMillisecond);

private slots:
    void receiveProfilerDataDestroyed(QObject *profile);
    void receiveSourceLinesCacheCreationFinished();
    void configChanged(const QString &key);

private:
    // The stages in which a new selection reaches the views.
    static constexpr int stageCount = 10;
    using Bundle = std::unique_ptr<ProfilerDataSelectionModels>;
    // The progress objects of one select; a side without a build has none.
    struct Progress
    {
        MultiSamplePSVModelProgress *current = nullptr;
        MultiSamplePSVModelProgress *baseline = nullptr;
    };
    struct Conversion;
    struct Build;
    // What a select changes.
    struct Change
    {
        int currentStart = 0;
        int currentEnd = 0;
        int baselineStart = 0;
        int baselineEnd = 0;
        int cores[2] = {-1, -1};
        bool currentRangeChanged = false;
        bool baselineRangeChanged = false;
        bool currentCoresChanged = false;
        bool baselineCoresChanged = false;
        // The whole run's time glyphs are built afresh as well, for a range
        // that is not the whole run.
        bool wholeRunGlyphs = false;
    };

    ProfilerDataSelectionModels &bundle(LumDiffProfile profile) const;
    // select, with the whole run's time glyphs rebuilt first when asked.
    bool selectRanges(int currentStart, int currentEnd, int baselineStart, int baselineEnd,
                      int currentCores, int baselineCores, bool force, bool wholeRunGlyphs);
    // A bundle of a side's whole run for its time glyphs; null without a
    // profile.
    Bundle wholeRunBundle(LumDiffProfile profile, int cores, DataScope::Enum scope) const;
    const SelectionTimeGlyphs &wholeRangeGlyphs(LumDiffProfile profile) const;
    bool isLoaded(LumDiffProfile profile) const;
    int effectiveCores(LumDiffProfile profile, int cores) const;
    void clampRange(LumDiffProfile profile, int &first, int &last) const;
    void emitSelectionChangedSignals();
    // Announces the trees and hands them to every receiver.
    void emitPsvData(PSVModelItem *current, PSVModelItem *baseline);
    // Hands them to the receiver at index; false past the last.
    bool handPsvData(int receiver, PSVModelItem *current, PSVModelItem *baseline);
    void emitStages(const Progress &progress, bool coresChanged);
    void cancelSourceLinesTask();
    // The index found, lost or moved files: the lines are read again when a
    // file of the profile is found elsewhere than the lines were read from.
    void sourceFilesChanged();
    void emitSpeModels();
    void findDuplicateMetricGroupNames();
    void resetLumDiffData();
    void alignmentChanged();
    int sideSampleCount(LumDiffProfile profile) const;
    void startYardstick();
    void stopYardstick();
    // The bundles of a changed range built on a worker, then handed to the
    // views one stage per turn of the event loop.
    static void cancelQuietly(MultiSamplePSVModelProgress &progress);
    bool selectOnWorker(const Change &change);
    void buildStep();
    void scheduleBuildStep();
    // Ends a build at once: a worker is cancelled, stages left are emitted.
    void finishBuild();
    void endBuild(bool completed);
    // During a build a request waits for its end (and is dropped with a
    // build that is): true when it was kept for then.
    bool deferWhileBuilding(std::function<void()> request);

    QPointer<ProjectFilesIndex> mProjectFilesIndex;
    QPointer<ProfilerData> mCurrentProfile;
    QPointer<ProfilerData> mBaselineProfile;
    std::unique_ptr<RegionsCategorisationPolicy> mRegionsPolicy;
    SourceLinesCache mSourceLinesCache;
    qint64 mAbsoluteCursorTimeMs = -1;
    SelectionTimeGlyphs mCurrentWholeRangeGlyphs;
    SelectionTimeGlyphs mBaselineWholeRangeGlyphs;
    Bundle mCurrentModels;
    Bundle mBaselineModels;
    // Made empty with the selection, so that SPE requests before the first
    // profile answer null.
    std::unique_ptr<ProfilerDataSelectionSpeModels> mSpeModels;
    std::unique_ptr<BackgroundTaskProgress> mSourceLinesProgress;
    // Where the last read of the lines looked for the profile's files.
    QStringList mSourceLinesLocalFiles;
    QPointer<LUMNomenclature> mNomenclature;
    bool mSelectionChanging = false;
    bool mMpiSeen = false;
    bool mOmpSeen = false;
    bool mOmpRegionsSeen = false;
    bool mSourceLinesSuppressed = false;
    bool mRegionsFocused = false;
    QString mSpeTableName;
    LUMViewMode::Enum mViewMode = LUMViewMode::MainThreadOnly;
    std::unique_ptr<class yardstick> mYardstick;
    // What the report is made from, for a conversion asked for again.
    std::unique_ptr<gauge::ReportDefinition> mYardstickDefinition;
    QString mYardstickTemplateName;
    std::unique_ptr<Conversion> mConversion;
    std::unique_ptr<Build> mBuild;
    std::unique_ptr<ProfileWork> mEndedBuildWork;
    // What setProfilerData does once its selection is in.
    std::function<void()> mAfterSelection;
    QList<std::function<void()>> mDeferredRequests;
    // Source lines that came while a select without workers let events
    // through; they follow once it has ended.
    std::function<void()> mSourceLinesAfterSelection;
    QList<QPair<QPointer<QObject>, PsvDataReceiver>> mPsvDataReceivers;
    bool mWorkersEnabled = false;
    std::unique_ptr<LumDiffData> mLumDiffData;
    double mPerMillisecond = 1.0;
    double mGlyphScalingFactor = 1.0;
    double mGapScalingFactor = 1.0;
    bool mBaselineDataViewEnabled = false;
    // A display name shared by a baseline and a current group of different
    // ids: (baseline id, current id).
    QMap<QString, QPair<QString, QString>> mDuplicateGroupNames;
};
