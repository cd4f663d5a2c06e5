// Links: strix-dialogs strix-debugger-mainwindow strix-testing
// Cost of the memory debugging summary of the debugger's run dialog, which
// is rebuilt on every change of its panel and of the configuration (goal:
// 10,000 summaries under 100 ms):
//  - the summary text alone, from settings that use every part of it;
//  - the panel's update, with the settings changing between two values on
//    every call, so that the panel lays out a new text each time.
// Each figure is the best of several rounds; wall and CPU time of this
// thread. Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where
// there is no display.
//
// Usage: dialogs_runsummary [summaries] [rounds]

#include "common/config/kivconfig.h"
#include "common/dialogs/kivrundialog.h"
#include "cputime.h"
#include "gui-util/detailswidget.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The panel's update made callable from here.
class SummaryRunDialog : public KIVRunDialog
{
public:
    SummaryRunDialog()
        : KIVRunDialog(nullptr, nullptr)
    {
        memoryDebuggingDetailsWidget->setChecked(true);
    }
    using KIVRunDialog::updateMemoryDebuggingSummaryText;
};

struct Best
{
    double wall = 1e9;
    double cpu = 1e9;
    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int summaries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    ZorvaneGlobalsFixture globals;
    if (!globals.isValid()) {
        std::fprintf(stderr, "cannot make a temporary installation\n");
        return 1;
    }
    ScriptedLaunchHost host;
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system.config"),
                     globals.scratchPath() + QStringLiteral("/user.config"));
    config.setMemoryDebuggingSetting(QStringLiteral("medium"));
    config.setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=2"));
    CompactSet<int> subset;
    subset.fromString(QStringLiteral("0-3,8,10-15"));
    config.setMemoryDebuggingSubset(subset);
    config.setMemoryDebuggingBacktracesEnabled(true);
    config.setMemoryDebuggingThresholdEnabled(true);
    config.setMemoryDebuggingThreshold(1500000000LL);
    config.setMemoryDebuggingPreload(QStringLiteral("dmallocthcxx"));

    SummaryRunDialog dialog;
    int length = 0;
    Best text;
    Best panel;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        for (int i = 0; i < summaries; ++i) {
            config.setMemoryDebuggingInterval(i & 1 ? 5 : 0);
            length += KIVRunDialog::memoryDebuggingSummary(true, &config).size();
        }
        text.take(clock);
        clock.restart();
        for (int i = 0; i < summaries; ++i) {
            config.setMemoryDebuggingInterval(i & 1 ? 5 : 0);
            dialog.updateMemoryDebuggingSummaryText();
        }
        panel.take(clock);
        app.processEvents();
    }
    std::printf("%d summary texts: %.1f ms wall, %.1f ms CPU (goal: 10000 under 100 ms)\n",
                summaries, text.wall, text.cpu);
    std::printf("%d panel updates: %.1f ms wall, %.1f ms CPU (goal: 10000 under 100 ms)\n",
                summaries, panel.wall, panel.cpu);
    return length > 0 ? 0 : 1;
}
