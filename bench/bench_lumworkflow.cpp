// The profiling session's state machine on the paths a user waits for:
// - a default profile name past 10,000 files of the names before it,
//   against one listing of the directory;
// - a whole run of 100,000 processes carried through the seven states to
//   the exploration (the sampler driver on a scripted session, the profile
//   handed over and saved), against the same driver calls and the same save
//   made directly: the difference is what the workflow adds;
// - a 1 GB profile loaded through the workflow: the longest the GUI thread
//   waits between 10 ms timer beats, and how soon a cancel raised half-way
//   ends the load, against the profile's own background load.
//
// Usage: lumworkflow [processes] [megabytes]    (default: 100000 1024)
// Links: strix-profiler-session strix-testing

#include "benchutil.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/portal/portal.h"
#include "common/protocol/command.h"
#include "common/protocol/responsefactory.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/tasks/progressobject.h"
#include "debugger/session/tests/sessionfixture.h"
#include "profiler/profile/gzip.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/samples/scalarmetric.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/session/profilersystem.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// An interactive parser over a command line that holds just the program name. wholeRun installs it
// as the global ArgParser::commandLine while its runs last, since this program's own arguments are
// sizes for the benchmark and not options of the tool.
class BenchArgParser : public InteractiveToolArgParser
{
public:
    BenchArgParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
    }
    bool isInteractive() const override { return true; }
};

// Builds the finished profile that the runs save or hand over. The node count is derived from the
// processes, 64 to a node with one added: 8 processes give 8 / 64 + 1 = 1 node, 100,000 give 1563.
// defaultNames relies on these values, because the process count, node count, the "4" and the
// fixed start time all appear in the file name it expects.
std::unique_ptr<ProfilerData> runProfile(int processes)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7));
    auto data = std::make_unique<ProfilerData>(
        0, QStringLiteral("/home/u/wave"), QDateTime(), processes, processes / 64 + 1, start, 0,
        start.addSecs(60), ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, MetricDefinitions(), QStringLiteral("login1"),
        QSet<QString> {QStringLiteral("4")}, ProfilerData::GpuProfilingDisabled,
        ProfilerData::CudaPcSamplingOff, ProfilerData::CudaMemcpyAnalysisOff,
        ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed, IOSummary(),
        ProfilerData::OmpRegionsNotUsed, QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    // Each metric starts with rank 0 and takes in the other ranks one merge at a time, so the
    // saved profile holds a value of 1000 for each process and the cost of the save grows with the
    // job size.
    for (const char *name : {"num_samples", "interval_measured"}) {
        ScalarMetric metric(0, QLatin1String(name), SampleValue(qint64(1000)));
        for (int rank = 1; rank < processes; ++rank)
            metric.merge(ScalarMetric(rank, QLatin1String(name), SampleValue(qint64(1000))));
        data->addMetric(metric);
    }
    return data;
}

// Plays the part of the sampled processes: hands the driver a complete play response with a sample
// count and a run time of 60,000 ms, the same minute that runProfile puts between start and end.
void playAnswer(ProfilerSystem *system)
{
    ProfilerPlayResponse play;
    play.setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_NUM_SAMPLES),
                                    SampleValue(qint64(1000)));
    play.setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_RUNTIME_MS),
                                    SampleValue(qint64(60000)));
    // The slot is called by name through the meta-object, so its name and the spelling of the
    // argument types must match the declaration in ProfilerSystem; a mismatch shows at run time,
    // not at compile time. The direct connection makes the call finish before this returns, which
    // the response on the stack needs.
    QMetaObject::invokeMethod(system, "processCompletePlayResponse", Qt::DirectConnection,
                              Q_ARG(Command *, nullptr), Q_ARG(Response *, &play));
}

// Turns the event loop until the condition holds (or 60 s pass).
template<typename Condition> bool spinUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // turning the loop. The events are polled without sleeping, which keeps the wait from adding
    // idle time to a measured run.
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Times the search for a free default name in a directory where the plain name and the suffixes _1
// to _9999 are taken. The goal counts as met only if the name found is also the right one.
bool defaultNames()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The generated name carries no directory, and the listing below uses QDir() as well, so both
    // work on the current directory. It has to be the temporary one until the measurements end,
    // and is put back before that directory is removed.
    QDir::setCurrent(dir.path());
    const auto data = runProfile(8);
    // Must equal what generateDefaultFilename makes of runProfile(8): 8 processes, 1 node, the
    // "4", and 2024-03-05 14:07. If either side changes alone, the files below no longer block the
    // name and the result prints as WRONG NAME.
    const QString base = QStringLiteral("wave_8p_1n_4t_2024-03-05_14-07");
    {
        QFile(base + QStringLiteral(".lum")).open(QIODevice::WriteOnly);
    }
    // With the unsuffixed file this makes 1 + 9999 = 10,000 files, so the first free suffix is
    // 10000. Each QFile is a temporary that closes at the end of its statement, so the loop
    // doesn't hold 10,000 handles open.
    for (int n = 1; n < 10000; ++n)
        QFile(QStringLiteral("%1_%2.lum").arg(base).arg(n)).open(QIODevice::WriteOnly);
    QString name;
    const double ours = fastestMs(3, [&] {
        name = LUMWorkflow::generateDefaultFilename(QStringLiteral("wave"), *data,
                                                    LUMWorkflow::kProfileExtension);
    });
    int listed = 0;
    const double peer = fastestMs(3, [&] { listed = QDir().entryList(QDir::Files).size(); });
    QDir::setCurrent(previous);
    const bool right = name == QStringLiteral("%1_10000.lum").arg(base) && listed == 10000;
    const bool met = ours <= 100 && right;
    std::printf("default name past 10,000    %9.1f ms  (%s)  peer: one directory listing "
                "%.1f ms, ratio %.2f  (goal 100 ms: %s)\n",
                ours, right ? "right name" : "WRONG NAME", peer, ours / peer, verdict(met));
    return met;
}

// Runs the same scripted session in two ways, by direct driver calls and through the workflow, and
// judges the difference. Both lambdas return their own elapsed time, so making the profile and
// waiting for the configuration request stay out of the figures.
bool wholeRun(int processes)
{
    std::printf("making a session of %d processes...\n", processes);
    PhaseClock setup;
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("s.cfg")), dir.filePath(QStringLiteral("u.cfg")));
    config.silent = true;
    BenchArgParser parser;
    // A global pointer to a local object: it is set back to null after the last run, before the
    // parser goes out of scope. The message hook is put back at the same place.
    ArgParser::commandLine = &parser;
    LUMWorkflow::setMessageHook([](const LUMWorkflow::Message &) {});
    SessionFixture fixture(processes);
    std::printf("  made in %.0f ms\n", setup.wallMs());

    auto plainRun = [&](int round) {
        auto data = runProfile(processes);
        MetricDefinitions definitions;
        QElapsedTimer timer;
        timer.start();
        ProfilerSystem system(QStringLiteral("/home/u/wave"), QDateTime(), processes, 1,
                              ProfilerSystem::MpiJob, ProfilerData::SharedSampler,
                              ProfilerData::SharedWrapper, definitions, 0, 0, false, false, false,
                              QString(), CompactSet<int>(), false, QStringLiteral("login1"),
                              MpiCommMatrixType());
        // sendCommand is overloaded in VSystem2, so the Command & version has to be picked
        // explicitly. The connection must stand before start(), or commands the driver sends from
        // there would not reach the session.
        QObject::connect(&system, &ProfilerSystem::sendCommand, fixture.session.get(),
                         qOverload<Command &>(&VSystem2::sendCommand));
        system.joinSession(fixture.session.get());
        system.start();
        playAnswer(&system);
        system.gatherSamples();
        data->writeToFile(dir.filePath(QStringLiteral("plain%1.lum").arg(round)),
                          ProfilerData::WriteGatheredRun);
        system.finish();
        system.stopFinishTimer();
        // Read before the profile is released, so that freeing the data of 100,000 ranks is not
        // counted.
        const double ms = elapsedMs(timer);
        data.reset();
        return ms;
    };
    // Acts as the surroundings of the workflow: it makes the calls and raises the signals that
    // would come from the session and the driver, and waits after each step for the phase that the
    // next one needs.
    auto workflowRun = [&](int round) {
        config.getLUMConfig()->setOutputFile(dir.filePath(QStringLiteral("wf%1").arg(round)));
        // These flags belong to the process and not to one workflow, so they are reset before each
        // round's workflow is made.
        LUMWorkflow::testOnly_resetProcessFlags();
        auto data = runProfile(processes);
        IOSummary summary;
        LUMWorkflow workflow(summary, LUMWorkflow::ConfigPhase);
        bool explored = false;
        QObject::connect(&workflow, &LUMWorkflow::requestExplorationGUI, &workflow,
                         [&explored] { explored = true; });
        bool configured = false;
        QObject::connect(&workflow, &LUMWorkflow::requestConfiguration, &workflow,
                         [&configured] { configured = true; });
        // The clock starts after the workflow has asked for its configuration; its own start-up is
        // no part of the peer's run and would distort the difference.
        spinUntil([&] { return configured; });
        QElapsedTimer timer;
        timer.start();
        workflow.runAndProfile();
        spinUntil([&] { return workflow.getCurrentPhase() == LUMWorkflow::StartupPhase; });
        workflow.setMetricDefinitions(MetricDefinitions());
        workflow.sessionInitiated();
        workflow.constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                               ProfilerData::SharedWrapper, false);
        spinUntil([&] { return workflow.getCurrentPhase() == LUMWorkflow::RunPhase; });
        ProfilerSystem *system = workflow.profilerSystem();
        // The driver starts from the event loop.
        QCoreApplication::processEvents();
        playAnswer(system);
        emit system->profilingComplete();
        spinUntil([&] { return workflow.getCurrentPhase() == LUMWorkflow::GatherPhase; });
        // release() gives up ownership: from here the profile belongs to the receiving side and
        // this lambda must not touch or delete it.
        emit system->dataReady(data.release());
        spinUntil([&] { return workflow.getCurrentPhase() == LUMWorkflow::FinishPhase; });
        emit workflow.allProcessesFinished();
        spinUntil([&] { return workflow.getCurrentPhase() == LUMWorkflow::ShutdownPhase; });
        workflow.sessionTerminating();
        workflow.sessionTerminated();
        spinUntil([&] { return explored; });
        return elapsedMs(timer);
    };
    // Shared by both lambdas and advanced on each call, so no two runs write to the same file
    // name.
    int round = 0;
    const auto [plain, ours] = fastestByTurnsMs(
        3, [&] { return plainRun(round++); }, [&] { return workflowRun(round++); });
    ArgParser::commandLine = nullptr;
    LUMWorkflow::setMessageHook(LUMWorkflow::MessageHook());
    // The goal is on the difference, not the total: 130 ms against 100 ms adds 30 ms and meets it,
    // whatever the save itself costs.
    const double added = ours - plain;
    const bool met = added <= 50;
    std::printf("run of %d processes        workflow %9.1f ms  peer: the driver and the save "
                "alone %.1f ms, ratio %.2f; added %.1f ms (goal 50 ms: %s)\n",
                processes, ours, plain, ours / plain, added, verdict(met));
    return met;
}

// Global because the background load takes a plain function as its cancel check, which can't
// capture anything. Atomic so that the check may run on another thread than the one that raises
// the cancel.
std::atomic<bool> peerCancel {false};
bool isPeerCancelled()
{
    return peerCancel.load();
}

struct LoadFigures
{
    double longestGapMs = 0;
    // Stays at -1 when no cancel was raised, which largeLoad uses to tell that case from a quick
    // one.
    double cancelSeenMs = -1;
    bool loaded = false;
};

// One load of the file, by the workflow or by the profile itself; with
// cancel, the cancel is raised at half-way.
LoadFigures load(const QString &path, bool throughWorkflow, bool cancel)
{
    LoadFigures figures;
    QEventLoop loop;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setInterval(10);
    // The gap is the time between two beats, so an idle loop already shows about 10 ms; anything
    // that blocks the thread delays the next beat and shows up as a longer gap.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        figures.longestGapMs = std::max(figures.longestGapMs, elapsedMs(sinceBeat));
        sinceBeat.restart();
    });
    QElapsedTimer sinceCancel;
    bool cancelled = false;
    auto watch = [&](ProgressObject *progress) {
        if (!cancel || !progress)
            return;
        QObject::connect(progress, &ProgressObject::progressChanged, [&](int percent) {
            // Progress can jump past 50, so the first report at or above it counts: after 48, 53
            // and 57 the cancel is raised at 53, and the flag keeps 57 from raising it again and
            // restarting the clock.
            if (percent >= 50 && !cancelled) {
                cancelled = true;
                if (throughWorkflow)
                    LUMWorkflow::cancelLoadingProfileFile();
                else
                    peerCancel = true;
                sinceCancel.start();
            }
        });
    };
    auto finish = [&](bool loaded) {
        beat.stop();
        // Counts the stretch since the last beat too; otherwise a block right at the end of the
        // load would go unseen, as the timer is already stopped.
        figures.longestGapMs = std::max(figures.longestGapMs, elapsedMs(sinceBeat));
        if (cancelled)
            figures.cancelSeenMs = elapsedMs(sinceCancel);
        figures.loaded = loaded;
        loop.quit();
    };
    sinceBeat.start();
    beat.start();
    IOSummary summary;
    std::unique_ptr<LUMWorkflow> workflow;
    std::unique_ptr<ProgressObject> progress;
    if (throughWorkflow) {
        workflow = std::make_unique<LUMWorkflow>(summary, LUMWorkflow::ConfigPhase);
        QObject::connect(workflow.get(), &LUMWorkflow::loadingFile,
                         [&](ProgressObject *current, ProgressObject *) { watch(current); });
        QObject::connect(workflow.get(), &LUMWorkflow::profileLoaded, [&] { finish(true); });
        QObject::connect(workflow.get(), &LUMWorkflow::loadFileFailed, [&] { finish(false); });
        // Started from inside the loop: quit() has no effect on a loop that isn't running, so a
        // failure reported at once would otherwise leave exec() waiting for good.
        QTimer::singleShot(0, workflow.get(),
                           [&] { workflow->loadProfileFile(path, QString()); });
    } else {
        // Clears what an earlier cancelled load left behind, or this one would be cancelled from
        // its start.
        peerCancel = false;
        progress = std::make_unique<ProgressObject>(QStringLiteral("load"), QString());
        watch(progress.get());
        // The callback owns the profile it is given, and null means that nothing was loaded.
        // finish() comes before the delete so that freeing a large profile is not part of the
        // figures.
        ProfilerData::createFromFileInBackground(path, progress.get(), &isPeerCancelled, &loop,
                                                 [&](ProfilerData *data) {
                                                     finish(data != nullptr);
                                                     delete data;
                                                 });
    }
    loop.exec();
    return figures;
}

bool largeLoad(int megabytes)
{
    QTemporaryDir dir;
    PhaseClock clock;
    int samples = 0;
    // Megabytes are decimal here: 1024 gives 1,024,000,000 bytes. The widening comes before the
    // multiplication because from 2148 MB on the product no longer fits a 32-bit int.
    const QByteArray packed = gzip::gzip(ProfileGenerator::largeDocument(
        ProfileGenerator::realisticRun(64, 64), qint64(megabytes) * 1000 * 1000, &samples));
    const QString path = dir.filePath(QStringLiteral("large.lum"));
    {
        // The inner scope closes the file, which flushes its buffer, before the loads read it. A
        // short write ends the benchmark part as not met.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size()) {
            std::printf("could not write the file\n");
            return false;
        }
    }
    std::printf("generated %d MB of XML, %d samples, %.1f MB packed, in %.0f ms\n", megabytes,
                samples, packed.size() / 1e6, clock.wallMs());
    bool allMet = true;
    for (const bool cancel : {false, true}) {
        const LoadFigures peer = load(path, false, cancel);
        const LoadFigures ours = load(path, true, cancel);
        const bool gapMet = ours.longestGapMs <= 100;
        if (!cancel) {
            std::printf("load through the workflow   longest GUI wait %.1f ms (%s); peer: the "
                        "profile's background load %.1f ms, ratio %.2f  (goal 100 ms: %s)\n",
                        ours.longestGapMs, ours.loaded ? "loaded" : "FAILED", peer.longestGapMs,
                        ours.longestGapMs / peer.longestGapMs, verdict(gapMet));
            allMet = allMet && gapMet && ours.loaded;
        } else {
            // The test for >= 0 matters: a load that ends before half-way leaves -1, which would
            // otherwise pass as being under 100 ms.
            const bool cancelMet = !ours.loaded && ours.cancelSeenMs >= 0
                && ours.cancelSeenMs <= 100;
            std::printf("cancel at half-way          seen after %.1f ms, longest GUI wait %.1f ms;"
                        " peer: seen after %.1f ms, ratio %.2f  (goal 100 ms: %s, %s)\n",
                        ours.cancelSeenMs, ours.longestGapMs, peer.cancelSeenMs,
                        ours.cancelSeenMs / peer.cancelSeenMs, verdict(cancelMet),
                        verdict(gapMet));
            allMet = allMet && cancelMet && gapMet;
        }
    }
    return allMet;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int processes = argument(argc, argv, 1, 100000);
    const int megabytes = argument(argc, argv, 2, 1024);
    if (!Portal::getSourceCodeReaderInstance())
        Portal::setLocalPortal(new InProcessPortal);
    // Static because the factory is given its address and may use it for as long as the program
    // runs.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
    bool allMet = defaultNames();
    // The call stands left of && so that it runs even when an earlier part missed its goal. Missed
    // goals show in the printed text; the exit status is 0 either way.
    allMet = wholeRun(processes) && allMet;
    allMet = largeLoad(megabytes) && allMet;
    std::printf("%s\n", allMet ? "all goals met" : "some goals NOT MET");
    return 0;
}
