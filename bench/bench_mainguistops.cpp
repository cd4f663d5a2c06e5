// Links: strix-mainwindow strix-debugger-session strix-testing strix-launch
// A burst of unexpected stops reaching the main window: n single-rank stops
// (a signal each, none of the current process) handed to the process model
// the way the session does, through the main window's listener and its
// signals to a view that counts them, then one turn of the event loop.
// The automatic switch must be armed for the first stop's rank only.
// Goal: 10,000 stops under 250 ms.
//
// Usage: mainguistops [stops] [runs]

#include "bench/benchutil.h"
#include "bench/mainguibench.h"
#include "bench/sessionbench.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"
#include "testing/scriptedbackend.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerDebuggerResponses();
    const int stops = argument(argc, argv, 1, 10000);
    const int runs = argument(argc, argv, 2, 3);
    const int processes = stops + 1;
    for (int run = 0; run < runs; ++run) {
        FakePortal portal;
        auto session = makeSession(portal, processes);
        makeProcessTable(session.get(), processes);
        auto logic = std::make_unique<BenchLogic>(session.get());
        logic->connectStopsAndOutput();
        logic->finishStartup();

        // Ranks 1..n stop; rank 0 stays current and running.
        std::vector<QExplicitlySharedDataPointer<Response>> answers;
        answers.reserve(size_t(stops));
        for (int i = 0; i < stops; ++i)
            answers.emplace_back(ResponseFactory::getFactory()->createResponse(
                    ScriptedBackend::stopText(0, CompactSet<int>(i + 1), 3,
                                              QStringLiteral("SIGSEGV"))));
        int shown = 0;
        int chosen = 0;
        int lastRank = -1;
        QObject::connect(logic.get(), &MainGUI::processesJustStoppedWithMessage, logic.get(),
                         [&](const CompactSet<int> &, const QString &message) {
                             shown += message.isEmpty() ? 0 : 1;
                             if (logic->autoSwitchRank() != lastRank) {
                                 lastRank = logic->autoSwitchRank();
                                 ++chosen;
                             }
                         });

        PhaseClock clock;
        for (const auto &answer : answers)
            VProcess::receiveMessage(answer.data());
        QCoreApplication::processEvents();
        const double wall = clock.wallMs();
        const double cpu = clock.cpuMs();
        std::printf("%d single-rank stops: %.1f ms wall, %.1f ms CPU, %d shown, switch to rank "
                    "%d chosen %d time(s), armed %s (goal < 250 ms)\n",
                    stops, wall, cpu, shown, logic->autoSwitchRank(), chosen,
                    logic->isAutoSwitchArmed() ? "yes" : "no");

        answers.clear();
        endRun(logic, session);
    }
    return 0;
}
