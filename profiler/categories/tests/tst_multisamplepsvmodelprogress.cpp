/*
 * Drives a progress reporter through its stage setters and checks the signals it sends, its cancel
 * flag, its timing log and the progress objects that mirror its stages. The stages share one
 * update signal, so updatesOf picks the recorded calls of a single stage out of a QSignalSpy. Log
 * lines arrive as Qt warnings, which WarningCollector catches through a file-wide pointer, and
 * that pointer serves one collector at a time. The timing switch has to be in the environment
 * before a progress is made, so the tests make theirs through makeProgress.
 */
#include "profiler/categories/multisamplepsvmodelprogress.h"

#include "common/tasks/progressobject.h"
#include "common/utils/suiteenv.h"
#include "profiler/profile/multisamplepsvmodelprogressobjects.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

using Progress = MultiSamplePSVModelProgress;

namespace {

// A Qt message handler is a plain function with no room for state, so it reaches the list through
// this pointer. It is null when no collector lives.
QStringList *collectedWarnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Other message types are dropped while this handler is installed, as nothing is passed on to
    // the previous one. The null check covers a warning that arrives when no list is set.
    if (type == QtWarningMsg && collectedWarnings)
        collectedWarnings->append(text);
}

// Collects the warning lines written while it lives.
class WarningCollector
{
public:
    WarningCollector()
    {
        // The pointer is set before the handler is installed, so the first warning caught already
        // has a list to go to. The destructor undoes the two steps in the opposite order.
        collectedWarnings = &lines;
        previous = qInstallMessageHandler(collectWarnings);
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(previous);
        collectedWarnings = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler previous;
};

// The timing log is read once, when the progress is made.
std::unique_ptr<Progress> makeProgress(bool timingLog)
{
    if (timingLog)
        qputenv("STRIX_TIME_MULTISAMPLEPSVMODEL_PROGRESS", "1");
    else
        qunsetenv("STRIX_TIME_MULTISAMPLEPSVMODEL_PROGRESS");
    // The cache is dropped after the variable changes and before the object is made. In any other
    // order the constructor could still see the value cached for an earlier test.
    discardEnvCache();
    return std::make_unique<Progress>();
}

// (percentage, text) of every update of one stage.
QList<QPair<int, QString>> updatesOf(const QSignalSpy &spy, Progress::Stage stage)
{
    // A recorded call holds the stage, the percentage and the text as arguments 0, 1 and 2. The
    // order of sending is kept, so tests can compare whole lists.
    QList<QPair<int, QString>> updates;
    for (const QList<QVariant> &call : spy) {
        if (call.at(0).value<Progress::Stage>() == stage)
            updates.append({call.at(1).toInt(), call.at(2).toString()});
    }
    return updates;
}

} // namespace

class tst_MultiSamplePSVModelProgress : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sampleSteps_data();
    void sampleSteps();
    void staleIndexOnlyMovesTheIndex();
    void gpuStepsFollowTheirOwnTotal();
    void zeroTotalsNeverDivide();
    void calculatingBarSharesThreeUnitsPerNode();
    void countingOutsideItsWindowIsIgnored();
    void cancelTellsAllFourOnce();
    void progressObjectsFollowTheirStages();
    void progressObjectsFollowAWorkerBuild();
    void cancelReachesAWorkerBuild();
    void timingLogLine_data();
    void timingLogLine();
    void timingLogOnlyWhenAsked();
    void guiStages();
};

// QtTest calls this after each test function and after each row of a data-driven one, even when a
// check has failed and returned early. A test that switched the log on therefore cannot leave it
// on for the next.
void tst_MultiSamplePSVModelProgress::cleanup()
{
    qunsetenv("STRIX_TIME_MULTISAMPLEPSVMODEL_PROGRESS");
    discardEnvCache();
}

void tst_MultiSamplePSVModelProgress::sampleSteps_data()
{
    // Indices count from 0 and the texts from 1, so index 10 of 1,000 reads 11 / 1000. The rows
    // fit a step of total / 100 in whole numbers: 1 for 150 and 199, 2 for 200 and 10 for 1,000.
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<QStringList>("texts");
    // Index 0 is covered by the start; 1,000 samples step by 10.
    QTest::newRow("1,000 samples") << 1000 << 20
                                   << QStringList{"0 / 1000", "11 / 1000", "21 / 1000"};
    QTest::newRow("150 samples report each") << 150 << 3
                                             << QStringList{"0 / 150", "2 / 150", "3 / 150",
                                                            "4 / 150"};
    QTest::newRow("199 samples report each") << 199 << 2
                                             << QStringList{"0 / 199", "2 / 199", "3 / 199"};
    // Indices 2 and 4 are multiples of the step and report as 3 and 5, while indices 1 and 3 stay
    // silent.
    QTest::newRow("200 samples step by 2") << 200 << 4
                                           << QStringList{"0 / 200", "3 / 200", "5 / 200"};
}

void tst_MultiSamplePSVModelProgress::sampleSteps()
{
    QFETCH(int, total);
    QFETCH(int, lastIndex);
    QFETCH(QStringList, texts);
    auto progress = makeProgress(false);
    // The spies are connected before the start call, because the start itself sends the 0 update
    // that the expected texts begin with.
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    QSignalSpy running(progress.get(), &Progress::stageRunning);
    progress->setAddSamplesStart(total);
    for (int index = 0; index <= lastIndex; ++index)
        progress->setAddSamplesProgress(index);
    QStringList found;
    for (const auto &update : updatesOf(updates, Progress::AddSamplesStage))
        found.append(update.second);
    QCOMPARE(found, texts);
    // The stage announces that it runs once, at its start; the steps that follow must not announce
    // it again.
    QCOMPARE(running.count(), 1);
    QCOMPARE(updatesOf(updates, Progress::AddSamplesStage).first().first, 0);

    QSignalSpy finished(progress.get(), &Progress::stageFinished);
    // Clearing the spy leaves just what completion sends, so the checks below cannot pick up an
    // earlier step.
    updates.clear();
    progress->setAddSamplesComplete();
    const auto last = updatesOf(updates, Progress::AddSamplesStage);
    QCOMPARE(last.size(), 1);
    // Completion reports the last index reached, even one between two steps, and does not round up
    // to the total. With 1,000 samples and last index 20 it sends 21 / 1000 at 21 * 100 / 1000 = 2
    // percent.
    QCOMPARE(last.first().second, QStringLiteral("%1 / %2").arg(lastIndex + 1).arg(total));
    QCOMPARE(last.first().first, (lastIndex + 1) * 100 / total);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<Progress::Stage>(), Progress::AddSamplesStage);
}

void tst_MultiSamplePSVModelProgress::staleIndexOnlyMovesTheIndex()
{
    auto progress = makeProgress(false);
    progress->setAddSamplesStart(100);
    progress->setAddSamplesProgress(5);
    // The spy is made after index 5 has been reported, so it starts empty. With a total of 100 the
    // step is 1, and silence below can only come from the index not having advanced.
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    progress->setAddSamplesProgress(5);
    progress->setAddSamplesProgress(3);
    QCOMPARE(updates.count(), 0);
    // The stored index went back to 3, so 4 reports again.
    progress->setAddSamplesProgress(4);
    QCOMPARE(updatesOf(updates, Progress::AddSamplesStage),
             (QList<QPair<int, QString>>{{5, "5 / 100"}}));
}

void tst_MultiSamplePSVModelProgress::gpuStepsFollowTheirOwnTotal()
{
    auto progress = makeProgress(false);
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    progress->setAddSamplesStart(150);
    // The three totals give different steps: 1 for 150, 10 for 1,000 and 1 for 120. If the stages
    // shared one total or one last index, the interleaved calls below would report at the wrong
    // places.
    progress->setAddGpuSamplesStart(1000);
    progress->setAddGpuMemoryTransferSamplesStart(120);
    for (int index = 1; index <= 10; ++index) {
        progress->setAddGpuSamplesProgress(index);
        progress->setAddGpuMemoryTransferSamplesProgress(index);
    }
    // Of indices 1 to 10 only 10 completes a GPU step, giving 11 / 1000. The memory transfer stage
    // reports its start and ten indices, 11 updates, and the plain samples stage has nothing
    // beyond its start.
    QCOMPARE(updatesOf(updates, Progress::AddGpuSamplesStage),
             (QList<QPair<int, QString>>{{0, "0 / 1000"}, {1, "11 / 1000"}}));
    QCOMPARE(updatesOf(updates, Progress::AddGpuMemoryTransferSamplesStage).size(), 11);
    QCOMPARE(updatesOf(updates, Progress::AddSamplesStage).size(), 1);
}

void tst_MultiSamplePSVModelProgress::zeroTotalsNeverDivide()
{
    auto progress = makeProgress(false);
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    QSignalSpy finished(progress.get(), &Progress::stageFinished);
    // With a total of 0 there is no percentage to work out. The start reports 0 / 0, the two
    // indices and the completion add no update, and the stage still finishes once.
    progress->setAddSamplesStart(0);
    progress->setAddSamplesProgress(0);
    progress->setAddSamplesProgress(1);
    progress->setAddSamplesComplete();
    QCOMPARE(updatesOf(updates, Progress::AddSamplesStage),
             (QList<QPair<int, QString>>{{0, "0 / 0"}}));
    QCOMPARE(finished.count(), 1);

    // No node after the first restructure: the bar has nothing to report.
    updates.clear();
    progress->setFirstRestructureStart();
    progress->setFirstRestructureComplete();
    progress->setCalculateHitsStart();
    progress->incCalculatedHitsCount();
    progress->setSecondRestructureStart();
    progress->incSecondRestructureNodeCount();
    progress->setSecondRestructureComplete();
    // Three units for each of 0 nodes is a total of 0. The counting calls in between add nothing,
    // yet completion still moves the bar to 100 percent.
    QCOMPARE(updatesOf(updates, Progress::RestructureStage),
             (QList<QPair<int, QString>>{{0, "0 / 0"}, {100, "0 / 0"}}));
}

void tst_MultiSamplePSVModelProgress::calculatingBarSharesThreeUnitsPerNode()
{
    auto progress = makeProgress(false);
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    QSignalSpy finished(progress.get(), &Progress::stageFinished);
    progress->setFirstRestructureStart();
    // The nodes counted between start and completion of the first restructure fix the size of the
    // bar: 100 nodes at three units each make 300.
    for (int node = 0; node < 100; ++node)
        progress->incNodesAfterFirstRestructure();
    progress->setFirstRestructureComplete();
    QCOMPARE(progress->numNodesAfterFirstRestructure(), 100u);
    QCOMPARE(progress->totalWorkInSecondRestructure(), 300u);

    // 300 units step by 3.
    progress->setCalculateHitsStart();
    // The passes share one running count. The hits take it to 4, which crosses the step at 3; the
    // functions model goes on from there to 6 and the second restructure to 9.
    for (int node = 0; node < 4; ++node)
        progress->incCalculatedHitsCount();
    progress->setCalculateHitsComplete();
    QCOMPARE(progress->calculatedHitsCount(), 4u);
    progress->setConstructFunctionsModelStart();
    progress->incConstructFunctionsModelCount(); // 5
    progress->incConstructFunctionsModelCount(); // 6
    progress->setConstructFunctionsModelComplete();
    progress->setSecondRestructureStart();
    for (int node = 0; node < 3; ++node)
        progress->incSecondRestructureNodeCount(); // 7, 8, 9
    QCOMPARE(updatesOf(updates, Progress::RestructureStage),
             (QList<QPair<int, QString>>{
                 {0, "0 / 300"}, {1, "3 / 300"}, {2, "6 / 300"}, {3, "9 / 300"}}));
    updates.clear();
    progress->setSecondRestructureComplete();
    // Completion jumps from 9 to the full 300 units, whatever was counted. The earlier passes
    // ended without finishing the stage, so its finished signal comes once, from here.
    QCOMPARE(updatesOf(updates, Progress::RestructureStage),
             (QList<QPair<int, QString>>{{100, "300 / 300"}}));
    QCOMPARE(finished.count(), 1);
}

void tst_MultiSamplePSVModelProgress::countingOutsideItsWindowIsIgnored()
{
    auto progress = makeProgress(false);
    // The node count takes this increment without a start before it. One node makes a total of 3
    // units, which is why the last check reads 1 / 3.
    progress->incNodesAfterFirstRestructure();
    QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
    progress->incConstructFunctionsModelCount();
    progress->incConstructLibraryModelCount();
    progress->incSecondRestructureNodeCount();
    progress->incSecondRestructureOmpNodeCount();
    QCOMPARE(updates.count(), 0);
    // Between start and completion one unit counts, at 1 * 100 / 3 = 33 percent. The increment
    // after completion sends nothing, and neither did the one before the start.
    progress->setConstructLibraryModelStart();
    progress->incConstructLibraryModelCount();
    progress->setConstructLibraryModelComplete();
    progress->incConstructLibraryModelCount();
    QCOMPARE(updatesOf(updates, Progress::RestructureStage),
             (QList<QPair<int, QString>>{{33, "1 / 3"}}));
}

void tst_MultiSamplePSVModelProgress::cancelTellsAllFourOnce()
{
    auto progress = makeProgress(false);
    QSignalSpy cancelled(progress.get(), &Progress::stageCancelled);
    QVERIFY(!progress->isCancelled());
    progress->cancel();
    QVERIFY(progress->isCancelled());
    // None of the stages was started, yet each is told, in the order of their enum values 0 to 3.
    // The second cancel keeps the flag and sends no further signal.
    QCOMPARE(cancelled.count(), 4);
    for (int stage = 0; stage < 4; ++stage)
        QCOMPARE(cancelled.at(stage).first().value<Progress::Stage>(), Progress::Stage(stage));
    progress->cancel();
    QVERIFY(progress->isCancelled());
    QCOMPARE(cancelled.count(), 4);
}

void tst_MultiSamplePSVModelProgress::progressObjectsFollowTheirStages()
{
    auto progress = makeProgress(false);
    const MultiSamplePSVModelProgressObjects objects(progress.get());
    QCOMPARE(objects.addSamplesProgress()->name(), QStringLiteral("Collecting samples"));
    QCOMPARE(objects.addSamplesProgress()->pleaseWaitText(),
             QStringLiteral("Collecting aggregate samples..."));
    QCOMPARE(objects.restructureProgress()->name(), QStringLiteral("Calculating"));
    QCOMPARE(objects.restructureProgress()->pleaseWaitText(), QStringLiteral("Calculating..."));
    QCOMPARE(objects.addGpuSamplesProgress()->name(), QStringLiteral("Collecting GPU samples"));
    QCOMPARE(objects.addGpuSamplesProgress()->pleaseWaitText(),
             QStringLiteral("Collecting aggregate GPU samples..."));
    QCOMPARE(objects.addGpuMemoryTransferSamplesProgress()->name(),
             QStringLiteral("Collecting GPU memory transfer samples"));
    QCOMPARE(objects.addGpuMemoryTransferSamplesProgress()->pleaseWaitText(),
             QStringLiteral("Collecting aggregate GPU memory transfer samples..."));
    // The progress is the QObject parent of these objects, so they are deleted with it and must
    // not be used after it is gone.
    QCOMPARE(objects.addSamplesProgress()->parent(), progress.get());

    ProgressObject *samples = objects.addSamplesProgress();
    progress->setAddSamplesStart(1000);
    // Sender and receiver live on one thread here, so the object has changed by the time the
    // setter returns and no event loop has to run.
    QVERIFY(samples->isRunning());
    QCOMPARE(samples->progress(), 0);
    QCOMPARE(samples->statusText(), QStringLiteral("0 / 1000"));
    progress->setAddSamplesProgress(10);
    QCOMPARE(samples->progress(), 1);
    QCOMPARE(samples->statusText(), QStringLiteral("11 / 1000"));
    progress->setAddSamplesProgress(499);
    progress->setAddSamplesComplete();
    QVERIFY(samples->isFinished());
    // The last update stands for 500 of 1,000, which is 50 percent, but finishing sets the object
    // to 100. The status text keeps the true count.
    QCOMPARE(samples->progress(), 100);
    QCOMPARE(samples->statusText(), QStringLiteral("500 / 1000"));
    QCOMPARE(samples->pleaseWaitText(), QStringLiteral("Collecting aggregate samples..."));
    QVERIFY(!objects.restructureProgress()->isRunning());

    progress->cancel();
    for (int stage = 0; stage < 4; ++stage)
        QVERIFY(objects.progressFor(Progress::Stage(stage))->isCancelled());
}

void tst_MultiSamplePSVModelProgress::progressObjectsFollowAWorkerBuild()
{
    // The build runs on a worker; its reports reach the objects on this
    // thread as queued calls, and the cancel flag crosses back.
    auto progress = makeProgress(false);
    // The objects are made on this thread before the worker starts, so they are already listening
    // when its first report is sent.
    const MultiSamplePSVModelProgressObjects objects(progress.get());
    Progress *raw = progress.get();
    // A standard thread: its join orders the threads for the thread
    // sanitizer, which cannot see QThread::wait.
    std::thread worker([raw] {
        raw->setAddSamplesStart(200);
        for (int index = 0; index < 200 && !raw->isCancelled(); ++index)
            raw->setAddSamplesProgress(index);
        raw->setAddSamplesComplete();
    });
    worker.join();
    // After the join the reports are still waiting in this thread's event queue. QTRY_VERIFY runs
    // the event loop until they are delivered; a plain QVERIFY would look too early.
    QTRY_VERIFY(objects.addSamplesProgress()->isFinished());
    QCOMPARE(objects.addSamplesProgress()->statusText(), QStringLiteral("200 / 200"));
}

void tst_MultiSamplePSVModelProgress::cancelReachesAWorkerBuild()
{
    // The worker adds samples until it sees the flag that this thread sets
    // once the first report has arrived.
    auto progress = makeProgress(false);
    const MultiSamplePSVModelProgressObjects objects(progress.get());
    Progress *raw = progress.get();
    // Declared before the worker and the joiner, so it is destroyed after the thread that writes
    // to it through a reference has been joined.
    QAtomicInt added = 0;
    std::thread worker([raw, &added] {
        raw->setAddSamplesStart(1000000000);
        for (int index = 0; index < 1000000000 && !raw->isCancelled(); ++index) {
            raw->setAddSamplesProgress(index);
            // Relaxed order is enough, because the total is read after the join, and the join
            // already orders the two threads.
            added.fetchAndAddRelaxed(1);
        }
    });
    // Stopped and joined whatever a check below finds: a joinable thread
    // ends the program.
    struct Joiner
    {
        // Declared after the worker, so this destructor runs before the worker's own. A failed
        // QTRY_VERIFY returns from the test early, and without the joiner the loop would still be
        // running at that point.
        std::thread &thread;
        Progress *progress;
        ~Joiner()
        {
            progress->cancel();
            if (thread.joinable())
                thread.join();
        }
    } joiner {worker, raw};
    QTRY_VERIFY(objects.addSamplesProgress()->isRunning());
    progress->cancel();
    // The worker reads the flag itself: waiting on the thread, not on its
    // finished signal, which queues behind every report it has sent.
    worker.join();
    // A count below the limit shows that the flag ended the loop. The worker sends no completion
    // in that case, so the samples object must be cancelled and not finished.
    QVERIFY(added.loadRelaxed() < 1000000000);
    QTRY_VERIFY(objects.restructureProgress()->isCancelled());
    QVERIFY(objects.addSamplesProgress()->isCancelled());
    QVERIFY(!objects.addSamplesProgress()->isFinished());
}

void tst_MultiSamplePSVModelProgress::timingLogLine_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("column");
    // The number is grouped by thousands and right-aligned so that the column is 15 characters
    // wide with its unit: 7 blanks, 5 characters of 1,234 and 3 of the unit.
    QTest::newRow("grouped") << qint64(1234) << QStringLiteral("       1,234 ms");
    QTest::newRow("millions") << qint64(1234567) << QStringLiteral("   1,234,567 ms");
    QTest::newRow("zero is blank") << qint64(0) << QString(15, ' ');
}

void tst_MultiSamplePSVModelProgress::timingLogLine()
{
    QFETCH(qint64, elapsed);
    QFETCH(QString, column);
    const QString line = Progress::timingLogLine("Added samples", elapsed);
    // The text is padded to 80 characters. Given just a text and one time, the line ends in two
    // blank columns as wide as the time column.
    QCOMPARE(line,
             "MultiSamplePSVModelProgress:  " + column + "   "
                 + QStringLiteral("Added samples").leftJustified(80) + " " + QString(15, ' ')
                 + " " + QString(15, ' '));
}

void tst_MultiSamplePSVModelProgress::timingLogOnlyWhenAsked()
{
    {
        // The inner block ends this collector before the next one is made. If they overlapped, the
        // first to go would clear the pointer the other still needs.
        WarningCollector warnings;
        auto progress = makeProgress(false);
        QSignalSpy updates(progress.get(), &Progress::stageProgressUpdated);
        progress->setAddSamplesStart(3);
        progress->setAddSamplesProgress(1);
        progress->setAddSamplesComplete();
        QCOMPARE(warnings.lines, QStringList());
        // The three updates are the start, index 1 and the completion; they are sent whether or
        // not the log is on.
        QCOMPARE(updates.count(), 3);
    }
    WarningCollector warnings;
    auto progress = makeProgress(true);
    progress->setAddSamplesStart(3);
    progress->setFirstRestructureStart();
    progress->incNodesAfterFirstRestructure();
    progress->setFirstRestructureComplete();
    progress->setCalculateHitsStart();
    progress->setSecondRestructureStart();
    progress->incSecondRestructureOmpNodeCount();
    progress->incSecondRestructureNodeCount();
    progress->setSecondRestructureComplete();
    progress->setConstructOmpRegionTreeStart();
    progress->setConstructOmpRegionTreeRestructuring();
    progress->setConstructOmpRegionTreeComplete();
    // The five lines come from the two starts that announce an amount of work and the three
    // completions. The other starts, the counters and the restructuring mark write none.
    QCOMPARE(warnings.lines.size(), 5);
    QCOMPARE(warnings.lines.at(0), Progress::timingLogLine("Starting to add 3 samples", 0));
    // Lines with a measured time are matched in part, since the time changes from run to run.
    // Lines logged with time 0 can be compared whole.
    QVERIFY(warnings.lines.at(1).contains("First restructure - 1 nodes"));
    QCOMPARE(warnings.lines.at(2),
             Progress::timingLogLine("Starting to calculate hits for 1 nodes", 0));
    QVERIFY(warnings.lines.at(3).contains("Second restructure - 1 nodes, 1 OpenMP"));
    QVERIFY(warnings.lines.at(4).contains(
        QRegularExpression("Construction of OpenMP region tree \\(\\d+ ms restructuring\\)")));
}

void tst_MultiSamplePSVModelProgress::guiStages()
{
    WarningCollector warnings;
    auto progress = makeProgress(true);
    // -1 means that no GUI update has started, which differs from 0, started with no stage
    // complete.
    QCOMPARE(progress->guiStagesCompleted(), -1);
    progress->setUpdateGuiStart(3);
    QCOMPARE(progress->guiStagesCompleted(), 0);
    progress->setUpdateGuiStageComplete(1, "stack view");
    progress->setUpdateGuiStageComplete(2, "functions");
    // Completion comes after two of the three announced stages. The closing line takes its number
    // from the stages completed, so it says 2 and not 3.
    progress->setUpdateGuiComplete();
    QCOMPARE(progress->guiStagesCompleted(), 2);
    QCOMPARE(warnings.lines.size(), 4);
    QCOMPARE(warnings.lines.at(0),
             Progress::timingLogLine("Starting to update the GUI (in 3 stages)", 0));
    QVERIFY(warnings.lines.at(1).contains(
        QRegularExpression("GUI update stage 1 complete \\(T \\+ \\d+ ms from start\\) : "
                           "stack view")));
    QVERIFY(warnings.lines.at(3).contains("Updating the GUI (all 2 stages)"));
}

// The guiless main makes a QCoreApplication, which the worker tests need for an event loop to
// deliver their queued calls.
QTEST_GUILESS_MAIN(tst_MultiSamplePSVModelProgress)
#include "tst_multisamplepsvmodelprogress.moc"
