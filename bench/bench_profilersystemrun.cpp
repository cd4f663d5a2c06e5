// Links: strix-profiler-session strix-testing strix-config strix-startup
// The sampler driver through the run of a large job: a session of n ranks
// on the scripted back end (made as a real start-up makes it), the driver
// joined to it and started, and then every rank's three answers of the run:
// its sampler's start-up report ("lum_sampler_init"), its progress report
// when it stops sampling and its answer to the play command, each rank
// alone, as the back end sends them. The answers are read beforehand, so
// that their parsing is not timed; they go in as the session hands them on:
// the reports to the driver's listener entry, the play answers to the play
// command's action, which merges each and calls the driver back; after the
// last, the action completes and the driver builds the profile. A batch of
// answers goes in each turn of the event loop. Timed: from the first answer
// until the driver has said profiling is complete, with the longest turn;
// the same run through an action alone, without the driver, gives the
// action's merging of the play answers, and the rest is the driver's own
// time. The peer keeps the same figures with plain code on the same
// answers: it adds up the stopped counts, ands the wrapped flags, takes the
// largest sample count and restarts a timer for each play answer. The ratio
// is the driver's own CPU time over the peer's. Run at a tenth, three
// tenths and the whole of n, to show how it grows.
//
// Usage: profilersystemrun [ranks] [answers per turn]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/session/profilersystem.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

using ResponsePointer = QExplicitlySharedDataPointer<Response>;

// The answers of one rank, as the back end writes them.
QStringList rankTexts(int rank)
{
    ProfilerSamplerInitResponse init(rank % 2 == 0);
    init.setNodeId(rank);
    ProfilerProgressResponse stopped(ProfilerProgressResponse::Status::Stopped, 0, 0);
    stopped.setNodeId(rank);
    ProfilerPlayResponse play(rank, false, 1000 + rank % 7, 20000 + rank % 11, {}, false, false,
                              false, {}, QString(), QStringLiteral("x86_64"), {});
    play.setStopReason(1);
    play.setNodeId(rank);
    return {init.toString(), stopped.toString(), play.toString()};
}

ResponsePointer parsed(const QString &text)
{
    return ResponsePointer(ResponseFactory::getFactory()->createResponse(text));
}

struct Answers
{
    QList<ResponsePointer> reports; // start-up and progress, rank by rank
    QList<ResponsePointer> plays;
};

Answers readAnswers(int processes)
{
    Answers answers;
    for (int rank = 0; rank < processes; ++rank) {
        const QStringList texts = rankTexts(rank);
        answers.reports << parsed(texts.at(0)) << parsed(texts.at(1));
        answers.plays << parsed(texts.at(2));
    }
    return answers;
}

struct PeerResult
{
    int stopped = 0;
    bool wrapped = true;
    int largestSamples = 0;
};

PeerResult peerRun(const Answers &answers)
{
    PeerResult result;
    QTimer timer;
    timer.setSingleShot(true);
    for (const ResponsePointer &report : answers.reports) {
        if (const auto *init = dynamic_cast<const ProfilerSamplerInitResponse *>(report.data()))
            result.wrapped = result.wrapped && init->wrappedMpi();
        else if (const auto *progress
                 = dynamic_cast<const ProfilerProgressResponse *>(report.data()))
            result.stopped += progress->numStopped();
    }
    for (const ResponsePointer &play : answers.plays) {
        const auto *answer = static_cast<const ProfilerPlayResponse *>(play.data());
        result.largestSamples
            = std::max(result.largestSamples,
                       answer->metric(QString::fromLatin1(METRIC_NUM_SAMPLES)).max().to_int());
        timer.start(10000);
    }
    return result;
}

struct Pass
{
    bool complete = false;
    double wallMs = 0;
    double cpuMs = 0;
    double reportsCpuMs = 0;
    double playsCpuMs = 0;
    TurnTimes turns;
};

// One run's answers through a new driver joined to the session. Without the
// driver's part, only the play command's action takes the play answers: it
// merges them as the session has it do for any command, which is not the
// driver's own time.
Pass deliver(SessionFixture &fixture, const Answers &answers, int perTurn, bool driverPart)
{
    const int processes = int(answers.plays.size());
    MetricDefinitions definitions;
    auto driver = std::make_unique<ProfilerSystem>(
        QStringLiteral("/work/a.out"), QDateTime::currentDateTime(), processes, processes / 64 + 1,
        ProfilerSystem::MpiJob, ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
        definitions, 0, 0, false, false, false, QString(), VProcess::getAllRanks(), false,
        QStringLiteral("login1"), MpiCommMatrixType(MpiCommMatrixType::Auto));
    VSystem2 *session = fixture.session.get();
    QObject::connect(driver.get(), &ProfilerSystem::sendCommand, session,
                     [session](Command &command) { session->sendCommand(command); });
    driver->joinSession(session);
    bool complete = false;
    int warnings = 0;
    int stoppedSignals = 0;
    QObject::connect(driver.get(), &ProfilerSystem::profilingComplete,
                     [&complete] { complete = true; });
    QObject::connect(driver.get(), &ProfilerSystem::noMpiWrapperWarning,
                     [&warnings] { ++warnings; });
    QObject::connect(driver.get(), &ProfilerSystem::profilingStopped,
                     [&stoppedSignals] { ++stoppedSignals; });
    driver->start();
    Pass pass;
    Action *action = driver->findChild<Action *>();
    if (!action)
        return pass;
    if (!driverPart) {
        QObject::disconnect(action, nullptr, driver.get(), nullptr);
        QObject::connect(action, &Action::completeMergedResponse, [&complete] { complete = true; });
    }

    PhaseClock total;
    int reports = 0;
    int plays = 0;
    while (plays < processes) {
        PhaseClock turn;
        // A turn takes the reports and play answers of perTurn ranks.
        PhaseClock part;
        if (driverPart) {
            const int reportEnd = std::min(int(answers.reports.size()), reports + 2 * perTurn);
            for (; reports < reportEnd; ++reports)
                driver->responseReceived(answers.reports.at(reports).data());
        }
        pass.reportsCpuMs += part.cpuMs();
        part.restart();
        const int playEnd = std::min(processes, plays + perTurn);
        for (; plays < playEnd; ++plays)
            action->responseReceived(nullptr, answers.plays.at(plays).data());
        if (plays == processes)
            action->complete(nullptr);
        pass.playsCpuMs += part.cpuMs();
        QCoreApplication::processEvents();
        pass.turns.add(turn.wallMs(), turn.cpuMs());
    }
    while (!complete) {
        PhaseClock turn;
        QCoreApplication::processEvents();
        pass.turns.add(turn.wallMs(), turn.cpuMs());
    }
    pass.wallMs = total.wallMs();
    pass.cpuMs = total.cpuMs();
    pass.complete = complete
        && (!driverPart || (warnings == 1 && stoppedSignals == 1 && driver->hasSamples()));
    return pass;
}

void run(int processes, int perTurn)
{
    PhaseClock setup;
    auto fixture = std::make_unique<SessionFixture>(processes);
    const Answers answers = readAnswers(processes);
    const double setupMs = setup.wallMs();

    const Pass merging = deliver(*fixture, answers, perTurn, false);
    const Pass whole = deliver(*fixture, answers, perTurn, true);
    const double ownCpuMs = whole.cpuMs - merging.cpuMs;

    PhaseClock peer;
    const PeerResult result = peerRun(answers);
    const double peerWallMs = peer.wallMs();
    const double peerCpuMs = peer.cpuMs();
    const bool peerRight
        = result.stopped == processes && !result.wrapped && result.largestSamples == 1006;

    std::printf("%7d ranks (setup %.0f ms, %d answers): %s, wall %7.1f ms, cpu %7.1f ms, of which"
                " the action's merging %.1f ms and the driver's own %.1f ms (reports %.1f, play"
                " answers %.1f), %s; peer wall %6.1f ms, cpu %6.1f ms (%s); ratio of the driver's"
                " own cpu %5.1f; goal at 100000 ranks: the driver's own 1000 ms, turns under 100"
                " ms\n",
                processes, setupMs, int(answers.reports.size() + answers.plays.size()),
                whole.complete && merging.complete ? "complete" : "INCOMPLETE", whole.wallMs,
                whole.cpuMs, merging.cpuMs, ownCpuMs, whole.reportsCpuMs,
                whole.playsCpuMs - merging.playsCpuMs, whole.turns.text().c_str(), peerWallMs,
                peerCpuMs, peerRight ? "counted" : "MISCOUNTED",
                ownCpuMs / std::max(peerCpuMs, 0.001));
    std::fflush(stdout);

    fixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
    const int processes = argument(argc, argv, 1, 100000);
    const int perTurn = argument(argc, argv, 2, 1000);
    std::printf("the run of a job: start-up, progress and play answers of each rank alone, "
                "%d ranks' answers a turn\n",
                perTurn);
    for (const int n : {std::max(1, processes / 10), std::max(1, processes * 3 / 10), processes})
        run(n, perTurn);
    return 0;
}
