#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>

// Follows one build of a merged call tree from the samples to the finished
// views: it turns the builders' counts into the percentages and "done /
// total" texts of four progress displays, keeps a timing log of every stage
// (warning lines, only under the suite variable
// TIME_MULTISAMPLEPSVMODEL_PROGRESS) and carries the cancel request that the
// builders poll between samples and nodes.
//
// The progress displays are ProgressObjects, which live in a higher layer:
// this object addresses them through the stage signals below, and the layer
// that owns ProgressObject connects one to each stage
// (MultiSamplePSVModelProgressObjects in profiler/profile). A build may run
// on a worker thread; the signals then reach the displays as queued calls.
// Only the cancel flag is shared between threads, and it is atomic.
class MultiSamplePSVModelProgress : public QObject
{
    Q_OBJECT

public:
    // The four progress displays of one build, in the order they are made.
    enum Stage {
        AddSamplesStage,
        RestructureStage,
        AddGpuSamplesStage,
        AddGpuMemoryTransferSamplesStage,
    };
    Q_ENUM(Stage)
    static constexpr int stageCount = 4;

    explicit MultiSamplePSVModelProgress(QObject *parent = nullptr);
    ~MultiSamplePSVModelProgress() override;

    // The title and please-wait text of a stage's display, translated.
    static QString stageTitle(Stage stage);
    static QString stagePleaseWaitText(Stage stage);
    // One line of the timing log: the elapsed time ("1,234 ms", blank for 0)
    // right-justified, then the phase text.
    static QString timingLogLine(const QString &phase, qint64 elapsedMs);

    quint32 numNodesAfterFirstRestructure() const { return mNodesAfterFirstRestructure; }
    quint32 totalWorkInSecondRestructure() const { return 3 * mNodesAfterFirstRestructure; }
    quint32 calculatedHitsCount() const { return mCalculatedHitsCount; }
    bool isCancelled() const { return mCancelled.load(std::memory_order_relaxed); }
    // -1 before setUpdateGuiStart.
    int guiStagesCompleted() const { return mGuiStagesCompleted; }

    void setAddSamplesStart(int samples);
    void setAddSamplesProgress(int sampleIndex);
    void setAddSamplesComplete();

    void setFirstRestructureStart();
    // Once for every node the first restructure visits.
    void incNodesAfterFirstRestructure() { ++mNodesAfterFirstRestructure; }
    void setFirstRestructureComplete();

    void setCalculateHitsStart();
    void incCalculatedHitsCount();
    void setCalculateHitsComplete();

    void setConstructFunctionsModelStart();
    void incConstructFunctionsModelCount();
    void setConstructFunctionsModelComplete();

    void setConstructLibraryModelStart();
    void incConstructLibraryModelCount();
    void setConstructLibraryModelComplete();

    void setConstructOmpRegionTreeStart();
    void incConstructOmpRegionNodeCount() { ++mOmpRegionTreeNodeCount; }
    void setConstructOmpRegionTreeRestructuring();
    void setConstructOmpRegionTreeComplete();

    void setSecondRestructureStart();
    void incSecondRestructureOmpNodeCount();
    void incSecondRestructureNodeCount();
    void setSecondRestructureComplete();

    void setAddGpuSamplesStart(int samples);
    void setAddGpuSamplesProgress(int sampleIndex);
    void setAddGpuSamplesComplete();

    void setAddGpuMemoryTransferSamplesStart(int samples);
    void setAddGpuMemoryTransferSamplesProgress(int sampleIndex);
    void setAddGpuMemoryTransferSamplesComplete();

    void setUpdateGuiStart(int stages);
    void setUpdateGuiStageComplete(int stage, const QString &description);
    void setUpdateGuiComplete();

public slots:
    // Marks the build cancelled and tells the four displays, once.
    void cancel();

signals:
    // What a stage's display is told: it started, a percentage (outside
    // 0..100 it keeps its old one) with a status text, it finished, or the
    // build was cancelled.
    void stageRunning(MultiSamplePSVModelProgress::Stage stage);
    void stageProgressUpdated(MultiSamplePSVModelProgress::Stage stage, int percentage,
                              const QString &statusText);
    void stageFinished(MultiSamplePSVModelProgress::Stage stage);
    void stageCancelled(MultiSamplePSVModelProgress::Stage stage);

private:
    struct SampleCounter
    {
        quint32 total = 0;
        int lastIndex = 0;
    };

    void startSamples(Stage stage, SampleCounter &counter, QElapsedTimer &timer, int samples,
                      const QString &phase);
    void sampleProgress(Stage stage, SampleCounter &counter, int sampleIndex);
    void completeSamples(Stage stage, const SampleCounter &counter, const QElapsedTimer &timer,
                         const QString &phase);
    void updateSecondRestructureProgress();
    void logPhase(const QString &phase, qint64 elapsedMs) const;

    QElapsedTimer mAddSamplesTimer;
    QElapsedTimer mFirstRestructureTimer;
    QElapsedTimer mCalculateHitsTimer;
    QElapsedTimer mSecondRestructureTimer;
    QElapsedTimer mOmpRegionTreeTimer;
    QElapsedTimer mOmpRegionTreeRestructuringTimer;
    QElapsedTimer mFunctionsModelTimer;
    QElapsedTimer mLibraryModelTimer;
    QElapsedTimer mUpdateGuiTimer;
    QElapsedTimer mAddGpuSamplesTimer;
    QElapsedTimer mAddGpuMemoryTransferSamplesTimer;

    SampleCounter mSamples;
    quint32 mNodesAfterFirstRestructure = 0;
    quint32 mCalculatedHitsCount = 0;
    quint32 mSecondRestructureOmpNodeCount = 0;
    quint32 mSecondRestructureNodeCount = 0;
    qint32 mOmpRegionTreeNodeCount = 0;
    quint32 mFunctionsModelCount = 0;
    quint32 mLibraryModelCount = 0;
    qint64 mLastGuiStageMs = 0;
    bool mSecondRestructureActive = false;
    bool mFunctionsModelActive = false;
    bool mLibraryModelActive = false;
    int mGuiStageTotal = 0;
    int mGuiStagesCompleted = -1;
    std::atomic<bool> mCancelled{false};
    bool mTimingLogEnabled = false;
    SampleCounter mGpuSamples;
    SampleCounter mGpuMemoryTransferSamples;
};
