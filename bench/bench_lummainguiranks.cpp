// Links: strix-profiler-mainwindow strix-mainwindow strix-config strix-startup strix-utils strix-testing
// The profiler window on a profile of 100,000 ranks (a hundred per host),
// explored: bringing the actions, docks and thread-mode button in line with
// the view mode, rebuilding the summary line (program, job size, run time,
// profiled ranks) and emptying the window for the next phase. The peer is
// the widget work alone: the same summary text given to a plain QLabel and
// as many actions and docks switched.
// Goal: each of the three under 20 ms.
//
// Usage: lummainguiranks [ranks] [samples] [repeats]

#include "benchutil.h"
#include "lummainguibench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "testing/profilegenerator.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("STRIX_DISABLE_AUTO_SESSIONS", "1");
    QApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 100000);
    const int samples = argument(argc, argv, 2, 4);
    const int repeats = argument(argc, argv, 3, 5);

    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));

    PhaseClock generating;
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = ranks;
    options.ranksPerHost = 100;
    options.stacks = QStringList {QStringLiteral("main@/src/m.c:3;solve@/src/s.c:20;MPI_Recv"),
                                  QStringLiteral("main@/src/m.c:3;put@/src/p.c:8")};
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::profile(options);
    std::printf("generated %d samples over %d ranks in %.0f ms\n", samples, ranks,
                generating.wallMs());

    InteractiveBenchParser parser;
    MainWindow::getWindow()->show();
    auto logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    logic->init();
    PhaseClock exploring;
    if (!logic->showExploreWidgets(profile.get(), nullptr)) {
        std::printf("the explore display was refused\n");
        return 1;
    }
    std::printf("explore display set up in %.0f ms\n", exploring.wallMs());

    // The first call of each is timed too: nothing it builds is cached yet.
    const double firstViewModeMs = fastestMs(1, [&] { logic->updateViewModeEnabledStatus(true); });
    const double viewModeMs
            = fastestMs(repeats, [&] { logic->updateViewModeEnabledStatus(true); });
    const double firstSummaryMs = fastestMs(1, [&] { logic->updateMetricSummary(); });
    const double summaryMs = fastestMs(repeats, [&] { logic->updateMetricSummary(); });
    const QString summaryText = logic->summaryBarText()->text();
    const QString toolTip = logic->summaryBarText()->toolTip();
    const double firstClearMs = fastestMs(1, [&] { logic->clearWidgets(); });
    const double clearMs = fastestMs(repeats, [&] { logic->clearWidgets(); });
    const double worstViewModeMs = std::max(firstViewModeMs, viewModeMs);
    const double worstSummaryMs = std::max(firstSummaryMs, summaryMs);
    const double worstClearMs = std::max(firstClearMs, clearMs);

    // The peer: the widgets alone.
    QLabel label;
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 12; ++i)
        actions.push_back(std::make_unique<QAction>(QStringLiteral("Action %1").arg(i), nullptr));
    std::vector<QDockWidget *> docks;
    for (int i = 0; i < 12; ++i) {
        auto *dock = new QDockWidget(MainWindow::getWindow());
        MainWindow::getWindow()->addDockWidget(Qt::BottomDockWidgetArea, dock);
        docks.push_back(dock);
    }
    bool on = false;
    const double peerMs = fastestMs(repeats, [&] {
        on = !on;
        label.setText(on ? summaryText : QString());
        label.setToolTip(on ? toolTip : QString());
        for (const auto &action : actions)
            action->setEnabled(on);
        for (QDockWidget *dock : docks) {
            dock->setEnabled(on);
            dock->setVisible(on);
        }
    });

    std::printf("%d ranks (first call, then the fastest of %d):\n", ranks, repeats);
    std::printf("  updateViewModeEnabledStatus: %.2f ms, %.2f ms (goal < 20 ms) %s\n",
                firstViewModeMs, viewModeMs, goalVerdict(worstViewModeMs < 20));
    std::printf("  updateMetricSummary: %.2f ms, %.2f ms (goal < 20 ms) %s\n", firstSummaryMs,
                summaryMs, goalVerdict(worstSummaryMs < 20));
    std::printf("  clearWidgets: %.2f ms, %.2f ms (goal < 20 ms) %s\n", firstClearMs, clearMs,
                goalVerdict(worstClearMs < 20));
    std::printf("  plain peer, the same widget work alone: %.2f ms; ratios %.1f %.1f %.1f\n",
                peerMs, peerMs > 0 ? worstViewModeMs / peerMs : 0.0,
                peerMs > 0 ? worstSummaryMs / peerMs : 0.0,
                peerMs > 0 ? worstClearMs / peerMs : 0.0);
    logic.reset();
    MainWindow::destroyWindow();
    return worstViewModeMs < 20 && worstSummaryMs < 20 && worstClearMs < 20 ? 0 : 1;
}
