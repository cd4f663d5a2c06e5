// Links: strix-profiler-mainwindow strix-mainwindow strix-debugger-session strix-testing strix-launch strix-config
// The profiler window's share of a large offline run: a job of 100,000
// processes started without a user from the profiler's controller (the
// program's checks, the definitions it waits for, the preloads and the
// launch environment, then the shell's start-up of the session model over
// the scripted launch system, every back end reporting in), up to the
// completed start-up, and then the end of the session. The peer is the same
// job through the shared controller alone, which the profiler's adds to;
// the difference is what the profiler's window costs beyond the job.
// Goal: the profiler's window costs under 1 s beyond the job.
//
// Usage: lumofflinestart [processes] [rounds]

#include "benchutil.h"

#include "common/config/kivconfig.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricdefinitions.h"
#include "testing/profilerbackendhost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class Tool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return false; }
    bool requiresSampler() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel LUM"); }
    QString getShortFriendlyName() const override { return QStringLiteral("LUM"); }
};

class Parser : public InteractiveToolArgParser
{
public:
    Parser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return false; }
};

template<typename Done> bool turnUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 300000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Times
{
    double startMs = 0;
    double endMs = 0;
    bool complete = false;
};

// One job through the controller, from the start to the completed start-up
// and from the end to the terminated session.
template<typename Logic> Times runJob(int processes, bool profiler)
{
    Times times;
    ProfilerLaunch launch(processes);
    Portal::setRemote(&launch, false);
    {
        Logic logic(*MainWindow::getWindow(), ArgParser::commandLine);
        logic.init();
        bool complete = false;
        bool terminated = false;
        QObject::connect(&logic, &MainGUI::sessionStartupComplete, [&complete] { complete = true; });
        QObject::connect(&logic, &MainGUI::sessionTerminated, [&terminated] { terminated = true; });
        QElapsedTimer timer;
        timer.start();
        logic.startSession(processes, false);
        if (profiler) {
            // The host's reader answers with its catalogue.
            if (auto *lum = qobject_cast<LUMMainGUI *>(&logic)) {
                if (DefaultMetricDefinitionsReader *reader = lum->defaultMetricDefinitionsReader())
                    emit reader->defaultMetricDefinitionsLoaded(MetricDefinitions());
            }
        }
        times.complete = turnUntil([&complete] { return complete; });
        times.startMs = elapsedMs(timer);
        timer.restart();
        logic.killSession(false);
        turnUntil([&terminated] { return terminated; });
        times.endMs = elapsedMs(timer);
    }
    OfflineSupport::setIdleWatcher(nullptr);
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    Portal::setRemote(nullptr, false);
    MainWindow::destroyWindow();
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int processes = argument(argc, argv, 1, 100000);
    const int rounds = argument(argc, argv, 2, 2);

    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.setSharedDirectory(QString());
    config.application = QStringLiteral("/home/user/app");
    Tool tool;
    ZorvaneTool::setCurrentTool(&tool);
    Parser parser;
    ArgParser::commandLine = &parser;

    std::printf("offline start and end of a job of %d processes:\n", processes);
    for (int round = 0; round < rounds; ++round) {
        const Times lum = runJob<LUMMainGUI>(processes, true);
        const Times shared = runJob<MainGUI>(processes, false);
        const double lumMs = lum.startMs + lum.endMs;
        const double sharedMs = shared.startMs + shared.endMs;
        std::printf("  profiler window: start %.1f ms%s, end %.1f ms\n", lum.startMs,
                    lum.complete ? "" : " (NOT complete)", lum.endMs);
        std::printf("  peer shared window: start %.1f ms%s, end %.1f ms; ratio %.2f\n",
                    shared.startMs, shared.complete ? "" : " (NOT complete)", shared.endMs,
                    sharedMs > 0 ? lumMs / sharedMs : 0.0);
        std::printf("  the profiler window beyond the job: %.1f ms (goal < 1000 ms)\n",
                    lumMs - sharedMs);
    }
    ArgParser::commandLine = nullptr;
    ZorvaneTool::setCurrentTool(nullptr);
    return 0;
}
