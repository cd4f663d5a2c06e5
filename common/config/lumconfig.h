#pragma once

#include "common/config/configmap.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "profiler/responses/mpicommmatrixtype.h"
#include "profiler/samples/optimisationremark.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// The profiler's settings: metrics to enable or disable, columns of the stack
// and SPE tables, time display and graph sizes, call-tree post-processing,
// sampling, GPU and SPE options, the MPI communication matrix, configurable
// CPU metrics, build directories and the compiler-remarks filters.
//
// The configuration store owns it, offers it every block of a file that the
// store itself does not claim (eatTriplet), and lets it fill its couples when
// a system or user file is written. Setters announce changes through
// lumConfigChanged with the name of a notification group (the constants
// below); the store turns that into its keyed, coalesced notification.
class LUMConfig : public QObject
{
    Q_OBJECT

public:
    // Blocks of the configuration files, and notification groups.
    static inline const QString PROFILER_METRICS = QStringLiteral("lum metrics");
    static inline const QString ENABLED_METRICS = QStringLiteral("enabled metrics");
    static inline const QString DISABLED_METRICS = QStringLiteral("disabled metrics");
    static inline const QString PROFILER_PSV = QStringLiteral("lum parallel stack view");
    static inline const QString PROFILER_PROGRAM_DETAILS = QStringLiteral("lum program details");
    static inline const QString PROFILER_TIME_DISPLAY = QStringLiteral("lum time display");
    static inline const QString PROFILER_METRIC_GRAPHS = QStringLiteral("lum metric graphs");
    static inline const QString PROFILER_POSTPROCESSING = QStringLiteral("lum postprocessing");
    static inline const QString PROFILER_EDITOR = QStringLiteral("lum editor");
    static inline const QString PROFILER_GLYPHS = QStringLiteral("lum time glyphs");
    // A notification group only: no block of this name is read or written.
    static inline const QString PROFILER_DURATION = QStringLiteral("lum sampler duration");
    static inline const QString PROFILER_CONFIGURABLE_METRICS
        = QStringLiteral("configurable metrics");
    static inline const QString PROFILER_GPU_CONFIG = QStringLiteral("gpu profiling");
    static inline const QString PROFILER_SPE_CONFIG = QStringLiteral("spe configuration");
    static inline const QString PROFILER_SPE_TABLE = QStringLiteral("lum spe table");
    static inline const QString PROFILER_USER_BUILD_CONFIG = QStringLiteral("user build");
    static inline const QString PROFILER_RECENT_USER_BUILD_CONFIG
        = QStringLiteral("recent user build directories");
    static inline const QString PROFILER_COMPILER_REMARKS = QStringLiteral("compiler remarks");
    static inline const QString PROFILER_TAA_DIALOG = QStringLiteral("taa configuration");
    static inline const QString PROFILER_RECENT_EXCLUDED_OPTIMISATION_PASSES_CONFIG
        = QStringLiteral("recent excluded optimization passes");
    static inline const QString PROFILER_MPI_COMM_MATRIX = QStringLiteral("mpi comm matrix");

    // Background of the profiler's views when the editor's colour scheme
    // gives none.
    static inline const QColor DEFAULT_BACKGROUND_COLOUR = QColor(240, 240, 240);

    // The most entries each recent list keeps.
    static constexpr int RECENT_LIST_CAPACITY = 16;

    explicit LUMConfig(QObject *parent = nullptr);
    ~LUMConfig() override;

    // Every setting back to its default; the recent lists become empty.
    // Announces nothing.
    void setDefaults();
    // Older files need no conversion of the profiler's blocks.
    void migrateSettings(int version);

    // Offers one couple of a file: true when the block is one of ours (also
    // when its key is unknown, which is reported through unrecognised),
    // false when the block belongs to someone else. Announces nothing.
    bool eatTriplet(const QString &block, const QString &key, const QString &value);

    // Set the couples of the system-level or user-level blocks in a table
    // about to be written, leaving other entries alone; the recent lists
    // replace their blocks whole.
    void writeToSystemConfigMap(ConfigMap &map) const;
    void writeToUserConfigMap(ConfigMap &map) const;

    // What the metric view restores when its layout is reset.
    static int defaultNormalMetricGraphHeight() { return 50; }
    static int defaultLumDiffMetricGraphHeight() { return 35; }
    static int defaultMetricViewAutoResizeCap() { return 425; }

    // The run dialog offers these as choices and adds what it accepts.
    RecentlyUsedItemsModel &recentBuildDirectories() { return mRecentBuildDirectories; }
    RecentlyUsedItemsModel &recentExcludedOptimisationPasses()
    {
        return mRecentExcludedOptimisationPasses;
    }

    QStringList getEnabledMetrics() const { return mEnabledMetrics; }
    QStringList getDisabledMetrics() const { return mDisabledMetrics; }

    bool getPsvSelfColumnVisible() const { return mPsvSelfColumn; }
    bool getPsvChildColumnVisible() const { return mPsvChildColumn; }
    bool getPsvMpiColumnVisible() const { return mPsvMpiColumn; }
    bool getPsvOmpOverheadColumnVisible() const { return mPsvOmpOverheadColumn; }
    bool getPsvPositionColumnVisible() const { return mPsvPositionColumn; }
    bool getPsvSourceColumnVisible() const { return mPsvSourceColumn; }
    bool getPsvRegionsTimeColumnVisible() const { return mPsvRegionsTimeColumn; }
    bool getPsvLibraryColumnVisible() const { return mPsvLibraryColumn; }

    int getTimeDisplayMode() const { return mTimeDisplayMode; }
    int getNormalMetricGraphHeight() const { return mNormalMetricGraphHeight; }
    int getLumDiffMetricGraphHeight() const { return mLumDiffMetricGraphHeight; }
    int getMetricViewAutoResizeCap() const { return mMetricViewAutoResizeCap; }
    // Not slots: the metric view calls them while it lays itself out.
    void setNormalMetricGraphHeight(int height);
    void setLumDiffMetricGraphHeight(int height);
    void setMetricViewAutoResizeCap(int cap);

    bool getAutoFoldUnsampledBlocks() const { return mAutoFoldUnsampledBlocks; }
    double getInsignificantNodeThreshold() const { return mInsignificantNodeThreshold; }
    bool getTreatNoDebugAsExternal() const { return mTreatNoDebugAsExternal; }
    bool getIncludeExternalInPSV() const { return mIncludeExternalInPsv; }
    QString getOutputFile() const { return mOutputFile; }
    unsigned int getDelayStartSamplingSeconds() const { return mDelayStartSamplingSeconds; }
    unsigned int getStopSamplingSeconds() const { return mStopSamplingSeconds; }

    bool isCudaPcSamplingEnabled() const { return mCudaPcSampling; }
    bool isCudaMemcpyAnalysisEnabled() const { return mCudaMemcpyAnalysis; }

    bool isSPEEnabled() const { return mSpeEnabled; }
    bool isSPEPopUpHidden() const { return mSpePopUpHidden; }
    QString getSPEFilter() const { return mSpeFilter; }
    bool getSPEPositionColumnVisible() const { return mSpePositionColumn; }
    bool getSPESourceColumnVisible() const { return mSpeSourceColumn; }
    bool getSPEHitsColumnVisible() const { return mSpeHitsColumn; }
    bool getSPELibraryColumnVisible() const { return mSpeLibraryColumn; }

    MpiCommMatrixType mpiCommMatrixType() const { return mMpiCommMatrixType; }

    // True when this run captures the environment; otherwise, with
    // includeStored, the choice kept in the user file. The session driver
    // asks without it, so only an explicit choice for this run counts there.
    bool captureEnvironmentVariables(bool includeStored) const;

    QStringList buildDirectories() const { return mBuildDirectories; }
    bool compilerRemarksEnabled() const { return mCompilerRemarksEnabled; }
    QVector<RemarkKind> compilerRemarkKindHidden() const { return mHiddenRemarkKinds; }
    QSet<QString> optimisationPassHidden() const { return mHiddenOptimisationPasses; }
    bool embedCompilerRemarks() const { return mEmbedCompilerRemarks; }
    QVector<RemarkKind> excludedCompilerRemarkKinds() const { return mExcludedRemarkKinds; }
    QSet<QString> excludedOptimisationPasses() const { return mExcludedOptimisationPasses; }

    QString getSelectedRanks() const { return mSelectedRanks; }
    QString getPerfMetricsString() const { return mPerfMetrics; }
    QString getTargetHostCpuId() const { return mTargetHostCpuId; }
    QString getTargetHostProbeFile() const { return mTargetHostProbeFile; }
    bool getTAADisplayLogicalIndexes() const { return mTaaLogicalIndexes; }

    // One reader per block: key and value of one couple. An unknown key is
    // reported through unrecognised and changes nothing.
    void eatMetricsCouple(const QString &key, const QString &value);
    void eatPsvCouple(const QString &key, const QString &value);
    void eatProgramDetailsCouple(const QString &key, const QString &value);
    void eatUserBuildCouple(const QString &key, const QString &value);
    void eatRecentUserBuildList(const QString &key, const QString &value);
    void eatCompilerRemarksCouple(const QString &key, const QString &value);
    void eatRecentExcludedOptimisationPasses(const QString &key, const QString &value);
    void eatTimeDisplayCouple(const QString &key, const QString &value);
    void eatMetricGraphsCouple(const QString &key, const QString &value);
    void eatPostprocessingCouple(const QString &key, const QString &value);
    void eatEditorCouple(const QString &key, const QString &value);
    void eatGlyphsCouple(const QString &key, const QString &value);
    void eatConfigurableMetricsCouple(const QString &key, const QString &value);
    void eatGpuConfigCouple(const QString &key, const QString &value);
    void eatSpeConfigCouple(const QString &key, const QString &value);
    void eatSpeTableCouple(const QString &key, const QString &value);
    void eatTaaCouple(const QString &key, const QString &value);
    void eatMpiCommMatrixCouple(const QString &key, const QString &value);

public slots:
    void setEnabledMetrics(const QStringList &metrics);
    void setDisabledMetrics(const QStringList &metrics);
    // Metric ids named by the enable or disable option: they join that list
    // (stored ids keep their place, duplicates dropped) and leave the other,
    // so the option applied last wins over the files and the other option.
    void applyCommandLineEnabledMetrics(const QStringList &metrics);
    void applyCommandLineDisabledMetrics(const QStringList &metrics);

    void setPsvSelfColumnVisible(bool visible);
    void setPsvChildColumnVisible(bool visible);
    void setPsvMpiColumnVisible(bool visible);
    void setPsvOmpOverheadColumnVisible(bool visible);
    void setPsvPositionColumnVisible(bool visible);
    void setPsvSourceColumnVisible(bool visible);
    void setPsvRegionsTimeColumnVisible(bool visible);
    void setPsvLibraryColumnVisible(bool visible);

    void setTimeDisplayMode(int mode);

    void setAutoFoldUnsampledBlocks(bool fold);
    // Clamped to 0-1.
    void setInsignificantNodeThreshold(double threshold);
    void setTreatNoDebugAsExternal(bool external);
    void setIncludeExternalInPSV(bool include);
    void setOutputFile(const QString &file);
    void setDelayStartSamplingSeconds(unsigned int seconds);
    void setStopSamplingSeconds(unsigned int seconds);

    void setCudaPcSamplingEnabled(bool enabled);
    void setCudaMemcpyAnalysisEnabled(bool enabled);

    void setSPEEnabled(bool enabled);
    void setSPEPopUpHidden(bool hidden);
    void setSPEFilter(const QString &filter);
    void setSPEPositionColumnVisible(bool visible);
    void setSPESourceColumnVisible(bool visible);
    void setSPEHitsColumnVisible(bool visible);
    void setSPELibraryColumnVisible(bool visible);

    void setMpiCommMatrixType(MpiCommMatrixType type);

    // capture is this run's value; store also makes it the kept choice (the
    // run dialog stores, the command line does not).
    void setCaptureEnvironmentVariables(bool capture, bool store);

    // A changed list also goes on top of the recent build directories.
    void setBuildDirectories(const QStringList &directories);
    void setCompilerRemarksEnabled(bool enabled);
    void setCompilerRemarkKindHidden(RemarkKind kind, bool hide);
    void setOptimisationPassHidden(const QString &pass, bool hide);
    void setEmbedCompilerRemarks(bool embed);
    // Each name is a remark kind ("Failed", "Success", "Information") or an
    // optimisation pass; both excluded lists are replaced.
    void setExcludedCompilerRemarks(const QSet<QString> &types);

    void setSelectedRanks(const QString &ranks);
    void setPerfMetricsString(const QString &metrics);
    void setTargetHostCpuId(const QString &cpuId);
    void setTargetHostProbeFile(const QString &file);
    void setTAADisplayLogicalIndexes(bool logical);

signals:
    // A setting of the notification group changed.
    void lumConfigChanged(const QString &group);
    // A key of one of our blocks that we do not know.
    void unrecognised(const QString &block, const QString &key, const QString &value);

private:
    // Stores the value and announces the group when it differs.
    template<typename T> void setOnChange(T &setting, const T &value, const QString &group);
    // Stores the value and announces the group whatever it was.
    template<typename T> void setAlways(T &setting, const T &value, const QString &group);

    QStringList mEnabledMetrics;
    QStringList mDisabledMetrics;
    bool mPsvSelfColumn = false;
    bool mPsvChildColumn = false;
    bool mPsvMpiColumn = false;
    bool mPsvOmpOverheadColumn = false;
    bool mPsvPositionColumn = false;
    bool mPsvSourceColumn = false;
    bool mPsvRegionsTimeColumn = false;
    bool mPsvLibraryColumn = false;
    int mTimeDisplayMode = 0;
    int mNormalMetricGraphHeight = 0;
    int mLumDiffMetricGraphHeight = 0;
    int mMetricViewAutoResizeCap = 0;
    bool mAutoFoldUnsampledBlocks = false;
    double mInsignificantNodeThreshold = 0;
    bool mTreatNoDebugAsExternal = false;
    bool mIncludeExternalInPsv = false;
    QString mOutputFile;
    unsigned int mDelayStartSamplingSeconds = 0;
    unsigned int mStopSamplingSeconds = 0;
    bool mCudaPcSampling = false;
    bool mCudaMemcpyAnalysis = false;
    bool mSpeEnabled = false;
    bool mSpePopUpHidden = false;
    QString mSpeFilter;
    bool mSpePositionColumn = false;
    bool mSpeSourceColumn = false;
    bool mSpeHitsColumn = false;
    bool mSpeLibraryColumn = false;
    MpiCommMatrixType mMpiCommMatrixType;
    bool mCaptureEnvironmentRun = false;
    bool mCaptureEnvironmentStored = false;
    QStringList mBuildDirectories;
    RecentlyUsedItemsModel mRecentBuildDirectories {RECENT_LIST_CAPACITY};
    bool mCompilerRemarksEnabled = false;
    QVector<RemarkKind> mHiddenRemarkKinds;
    QSet<QString> mHiddenOptimisationPasses;
    bool mEmbedCompilerRemarks = false;
    QVector<RemarkKind> mExcludedRemarkKinds;
    QSet<QString> mExcludedOptimisationPasses;
    RecentlyUsedItemsModel mRecentExcludedOptimisationPasses {RECENT_LIST_CAPACITY};
    QString mSelectedRanks;
    QString mPerfMetrics;
    QString mTargetHostCpuId;
    QString mTargetHostProbeFile;
    bool mTaaLogicalIndexes = false;
};
