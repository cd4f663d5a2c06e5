/*
 * Turns the calls made while a profile model is built into stage signals for a display and, when
 * an environment flag asks for it, into timing lines in the log. The three sample stages share one
 * start, progress and complete path, each with its own counter and timer. The restructure stage
 * instead adds up the counts of several steps on one bar, whose length comes from the nodes
 * counted in the first restructure, so that pass has to run before the others. Cancelling raises a
 * flag and tells the display; the passes over the tree look at the flag themselves.
 */
#include "profiler/categories/multisamplepsvmodelprogress.h"

#include "common/utils/suiteenv.h"

#include <QDebug>
#include <QLocale>

#include <climits>

namespace {

// An invalid timer has not measured anything: 0 rather than its garbage.
qint64 elapsedOf(const QElapsedTimer &timer)
{
    return timer.isValid() ? timer.elapsed() : 0;
}

// Percentages are computed wide so that no count can wrap them; a value
// past 100 is left for the display to ignore.
int percentage(quint64 done, quint64 total)
{
    // The total must not be zero, which each caller checks first. The division rounds down, so 299
    // of 300 gives 99, and the cap keeps the cast to int in range.
    return int(qMin<quint64>(done * 100 / total, INT_MAX));
}

QString doneOverTotal(quint64 done, quint64 total)
{
    return QStringLiteral("%1 / %2").arg(done).arg(total);
}

// A step of total / 100 reports every hundredth count; small totals report
// every count.
quint64 stepFor(quint64 total)
{
    // A total of 1050 gives a step of 10, while 199 gives 1 and 50 gives 0. The result is used as
    // a divisor, so it must never be 0.
    const quint64 step = total / 100;
    return step < 2 ? 1 : step;
}

} // namespace

// The environment flag is read once here, so changing it later has no effect on this object.
MultiSamplePSVModelProgress::MultiSamplePSVModelProgress(QObject *parent)
    : QObject(parent)
    , mTimingLogEnabled(suiteEnvFlag("TIME_MULTISAMPLEPSVMODEL_PROGRESS"))
{
    // Signals carry a Stage, and Qt can queue such a signal to another thread only when the type
    // is registered.
    qRegisterMetaType<MultiSamplePSVModelProgress::Stage>();
}

MultiSamplePSVModelProgress::~MultiSamplePSVModelProgress() = default;

QString MultiSamplePSVModelProgress::stageTitle(Stage stage)
{
    switch (stage) {
    case AddSamplesStage:
        return tr("Collecting samples");
    case RestructureStage:
        return tr("Calculating");
    case AddGpuSamplesStage:
        return tr("Collecting GPU samples");
    case AddGpuMemoryTransferSamplesStage:
        return tr("Collecting GPU memory transfer samples");
    }
    // Reached only by a value outside the four stages. Without a default label a compiler can warn
    // when a new stage has no title.
    return QString();
}

QString MultiSamplePSVModelProgress::stagePleaseWaitText(Stage stage)
{
    switch (stage) {
    case AddSamplesStage:
        return tr("Collecting aggregate samples...");
    case RestructureStage:
        return tr("Calculating...");
    case AddGpuSamplesStage:
        return tr("Collecting aggregate GPU samples...");
    case AddGpuMemoryTransferSamplesStage:
        return tr("Collecting aggregate GPU memory transfer samples...");
    }
    return QString();
}

void MultiSamplePSVModelProgress::startSamples(Stage stage, SampleCounter &counter,
                                               QElapsedTimer &timer, int samples,
                                               const QString &phase)
{
    // A negative count becomes 0, which turns percentages off for the whole stage while the
    // running and finished signals still go out.
    counter.total = quint32(qMax(samples, 0));
    timer.start();
    emit stageRunning(stage);
    emit stageProgressUpdated(stage, 0, doneOverTotal(0, counter.total));
    logPhase(phase, 0);
}

void MultiSamplePSVModelProgress::sampleProgress(Stage stage, SampleCounter &counter,
                                                 int sampleIndex)
{
    // A total of 0 has no percentage; a negative index has no place in it.
    if (sampleIndex > counter.lastIndex && sampleIndex >= 0 && counter.total > 0) {
        const quint64 index = quint64(sampleIndex);
        // With 1000 samples the step is 10: index 0 reports 1 / 1000, index 10 reports 11 / 1000,
        // and index 990 is the last to report. completeSamples sends the final count.
        if (index % stepFor(counter.total) == 0) {
            emit stageProgressUpdated(stage, percentage(index + 1, counter.total),
                                      doneOverTotal(index + 1, counter.total));
        }
    }
    // Stored even when nothing was emitted, because completeSamples takes its count from here.
    counter.lastIndex = sampleIndex;
}

void MultiSamplePSVModelProgress::completeSamples(Stage stage, const SampleCounter &counter,
                                                  const QElapsedTimer &timer,
                                                  const QString &phase)
{
    // The closing report shows how far the samples got rather than assuming all were added: a last
    // index of 899 out of 1000 gives 900 / 1000 and 90 percent.
    if (counter.total > 0 && counter.lastIndex >= 0) {
        const quint64 done = quint64(counter.lastIndex) + 1;
        emit stageProgressUpdated(stage, percentage(done, counter.total),
                                  doneOverTotal(done, counter.total));
    }
    emit stageFinished(stage);
    logPhase(phase, elapsedOf(timer));
}

void MultiSamplePSVModelProgress::setAddSamplesStart(int samples)
{
    startSamples(AddSamplesStage, mSamples, mAddSamplesTimer, samples,
                 tr("Starting to add %1 samples").arg(samples));
}

void MultiSamplePSVModelProgress::setAddSamplesProgress(int sampleIndex)
{
    sampleProgress(AddSamplesStage, mSamples, sampleIndex);
}

void MultiSamplePSVModelProgress::setAddSamplesComplete()
{
    completeSamples(AddSamplesStage, mSamples, mAddSamplesTimer, tr("Added samples"));
}

void MultiSamplePSVModelProgress::setFirstRestructureStart()
{
    // The restructure stage opens here and stays open through the hit calculation and the second
    // restructure; setSecondRestructureComplete finishes it.
    emit stageRunning(RestructureStage);
    mFirstRestructureTimer.start();
}

void MultiSamplePSVModelProgress::setFirstRestructureComplete()
{
    logPhase(tr("First restructure - %1 nodes").arg(mNodesAfterFirstRestructure),
             elapsedOf(mFirstRestructureTimer));
}

void MultiSamplePSVModelProgress::setCalculateHitsStart()
{
    emit stageProgressUpdated(RestructureStage, 0,
                              QStringLiteral("0 / %1").arg(totalWorkInSecondRestructure()));
    mCalculateHitsTimer.start();
    logPhase(tr("Starting to calculate hits for %1 nodes").arg(mNodesAfterFirstRestructure), 0);
}

void MultiSamplePSVModelProgress::incCalculatedHitsCount()
{
    // This count has no active flag, unlike those of the flat models and the second restructure,
    // so every call moves the bar.
    ++mCalculatedHitsCount;
    updateSecondRestructureProgress();
}

void MultiSamplePSVModelProgress::setCalculateHitsComplete()
{
    logPhase(tr("Calculating hits - %1 nodes").arg(mCalculatedHitsCount),
             elapsedOf(mCalculateHitsTimer));
}

void MultiSamplePSVModelProgress::setConstructFunctionsModelStart()
{
    mFunctionsModelActive = true;
    mFunctionsModelCount = 0;
    mFunctionsModelTimer.start();
}

void MultiSamplePSVModelProgress::incConstructFunctionsModelCount()
{
    if (!mFunctionsModelActive)
        return;
    ++mFunctionsModelCount;
    updateSecondRestructureProgress();
}

void MultiSamplePSVModelProgress::setConstructFunctionsModelComplete()
{
    // Only the flag is cleared. The count stays, since the bar still includes the work it stands
    // for.
    mFunctionsModelActive = false;
    logPhase(tr("Construction of flat functions model"), elapsedOf(mFunctionsModelTimer));
}

void MultiSamplePSVModelProgress::setConstructLibraryModelStart()
{
    mLibraryModelActive = true;
    mLibraryModelCount = 0;
    mLibraryModelTimer.start();
}

void MultiSamplePSVModelProgress::incConstructLibraryModelCount()
{
    if (!mLibraryModelActive)
        return;
    ++mLibraryModelCount;
    updateSecondRestructureProgress();
}

void MultiSamplePSVModelProgress::setConstructLibraryModelComplete()
{
    mLibraryModelActive = false;
    logPhase(tr("Construction of flat library model"), elapsedOf(mLibraryModelTimer));
}

void MultiSamplePSVModelProgress::setConstructOmpRegionTreeStart()
{
    mOmpRegionTreeTimer.start();
}

void MultiSamplePSVModelProgress::setConstructOmpRegionTreeRestructuring()
{
    // This timer runs inside the one for the whole tree, so the log gives the restructuring time
    // as a part of the total. If restructuring was never started, that part reads 0.
    mOmpRegionTreeRestructuringTimer.start();
}

void MultiSamplePSVModelProgress::setConstructOmpRegionTreeComplete()
{
    logPhase(tr("Construction of OpenMP region tree (%1 ms restructuring)")
                 .arg(elapsedOf(mOmpRegionTreeRestructuringTimer)),
             elapsedOf(mOmpRegionTreeTimer));
}

void MultiSamplePSVModelProgress::setSecondRestructureStart()
{
    // The counts start again for each second restructure, but the hit count is kept because it
    // fills the earlier part of the same bar.
    mSecondRestructureNodeCount = 0;
    mSecondRestructureOmpNodeCount = 0;
    mSecondRestructureActive = true;
    mSecondRestructureTimer.start();
}

void MultiSamplePSVModelProgress::incSecondRestructureOmpNodeCount()
{
    // This count goes to the log line only. OpenMP nodes are also counted by
    // incSecondRestructureNodeCount, so adding both to the bar would count them twice.
    if (mSecondRestructureActive)
        ++mSecondRestructureOmpNodeCount;
}

void MultiSamplePSVModelProgress::incSecondRestructureNodeCount()
{
    if (!mSecondRestructureActive)
        return;
    ++mSecondRestructureNodeCount;
    updateSecondRestructureProgress();
}

void MultiSamplePSVModelProgress::setSecondRestructureComplete()
{
    mSecondRestructureActive = false;
    // Sent outright because the counted work need not reach the budget, for instance when children
    // are deleted or merged on the way.
    emit stageProgressUpdated(RestructureStage, 100,
                              QStringLiteral("%1 / %1").arg(totalWorkInSecondRestructure()));
    emit stageFinished(RestructureStage);
    logPhase(tr("Second restructure - %1 nodes, %2 OpenMP")
                 .arg(mSecondRestructureNodeCount)
                 .arg(mSecondRestructureOmpNodeCount),
             elapsedOf(mSecondRestructureTimer));
}

void MultiSamplePSVModelProgress::updateSecondRestructureProgress()
{
    // The bar budgets three units per node of the first-restructured tree,
    // shared by the hit calculation, the second restructure and the flat
    // models.
    const quint32 done = mCalculatedHitsCount + mSecondRestructureNodeCount
        + mFunctionsModelCount + mLibraryModelCount;
    if (done < mSecondRestructureNodeCount)
        return; // wrapped
    // Widened before multiplying so that a large tree cannot wrap the total. With 1000 nodes the
    // total is 3000 and the step 30, so a done count of 1500 reports 50 percent.
    const quint64 total = 3 * quint64(mNodesAfterFirstRestructure);
    if (total == 0)
        return;
    // Each counter goes up by one and calls here at once, so no multiple of the step is jumped
    // over.
    if (done % stepFor(total) != 0)
        return;
    emit stageProgressUpdated(RestructureStage, percentage(done, total),
                              doneOverTotal(done, total));
}

void MultiSamplePSVModelProgress::setAddGpuSamplesStart(int samples)
{
    startSamples(AddGpuSamplesStage, mGpuSamples, mAddGpuSamplesTimer, samples,
                 tr("Starting to add %1 GPU samples").arg(samples));
}

void MultiSamplePSVModelProgress::setAddGpuSamplesProgress(int sampleIndex)
{
    sampleProgress(AddGpuSamplesStage, mGpuSamples, sampleIndex);
}

void MultiSamplePSVModelProgress::setAddGpuSamplesComplete()
{
    completeSamples(AddGpuSamplesStage, mGpuSamples, mAddGpuSamplesTimer,
                    tr("Added GPU samples"));
}

void MultiSamplePSVModelProgress::setAddGpuMemoryTransferSamplesStart(int samples)
{
    startSamples(AddGpuMemoryTransferSamplesStage, mGpuMemoryTransferSamples,
                 mAddGpuMemoryTransferSamplesTimer, samples,
                 tr("Starting to add %1 GPU memory transfer samples").arg(samples));
}

void MultiSamplePSVModelProgress::setAddGpuMemoryTransferSamplesProgress(int sampleIndex)
{
    sampleProgress(AddGpuMemoryTransferSamplesStage, mGpuMemoryTransferSamples, sampleIndex);
}

void MultiSamplePSVModelProgress::setAddGpuMemoryTransferSamplesComplete()
{
    completeSamples(AddGpuMemoryTransferSamplesStage, mGpuMemoryTransferSamples,
                    mAddGpuMemoryTransferSamplesTimer, tr("Added GPU memory transfer samples"));
}

void MultiSamplePSVModelProgress::setUpdateGuiStart(int stages)
{
    mGuiStageTotal = stages;
    mGuiStagesCompleted = 0;
    mLastGuiStageMs = 0;
    mUpdateGuiTimer.start();
    logPhase(tr("Starting to update the GUI (in %1 stages)").arg(stages), 0);
}

void MultiSamplePSVModelProgress::setUpdateGuiStageComplete(int stage, const QString &description)
{
    ++mGuiStagesCompleted;
    const qint64 elapsed = elapsedOf(mUpdateGuiTimer);
    // The timer runs on from the start of the update, so a stage's own time is the difference:
    // stages ending at 40 and 100 ms took 40 and 60 ms. The last value must be replaced only after
    // the subtraction.
    const qint64 stageMs = elapsed - mLastGuiStageMs;
    mLastGuiStageMs = elapsed;
    // The description is filled in last, so a percent marker inside it is not taken for a place to
    // fill.
    logPhase(tr("GUI update stage %1 complete (T + %2 ms from start) : %3")
                 .arg(stage)
                 .arg(elapsed)
                 .arg(description),
             stageMs);
}

void MultiSamplePSVModelProgress::setUpdateGuiComplete()
{
    logPhase(tr("Updating the GUI (all %1 stages)").arg(mGuiStagesCompleted),
             elapsedOf(mUpdateGuiTimer));
}

// Returns without waiting for the work to stop: the restructuring passes test for a cancel before
// each node and leave the tree whole when they find one. The exchange tests and sets in one step,
// so of two simultaneous calls only one emits.
void MultiSamplePSVModelProgress::cancel()
{
    // Once only: a display whose cancel button is wired back to this slot
    // would otherwise bounce the request between the two for ever.
    if (mCancelled.exchange(true))
        return;
    // Every stage is told, whichever is running. The cast relies on the stages being numbered from
    // 0 without gaps.
    for (int stage = 0; stage < stageCount; ++stage)
        emit stageCancelled(Stage(stage));
}

void MultiSamplePSVModelProgress::logPhase(const QString &phase, qint64 elapsedMs) const
{
    if (mTimingLogEnabled)
        qWarning().noquote() << timingLogLine(phase, elapsedMs);
}

QString MultiSamplePSVModelProgress::timingLogLine(const QString &phase, qint64 elapsedMs)
{
    // The items of one log line as a debug stream writes them, one blank
    // apart: the elapsed column, the phase and two empty columns.
    const QString column = elapsedMs != 0
        ? QLocale(QLocale::English).toString(elapsedMs) + QStringLiteral(" ms")
        : QString();
    // An elapsed time of 12345 ms becomes "12,345 ms", set to the right in 15 places; 0 leaves the
    // column blank, which suits lines that mark a start. Padding never cuts, so a phase longer
    // than 80 characters is kept whole and pushes the later columns along.
    const QChar blank(' ');
    return QStringLiteral("MultiSamplePSVModelProgress: ") + blank + column.rightJustified(15, blank)
        + blank + blank + blank + phase.leftJustified(80, blank) + blank + QString(15, blank)
        + blank + QString(15, blank);
}
