// Links: strix-profiler-analysis-gui strix-testing
// Time from asking for one of the profiler's small windows to its first
// paint: made, filled as the main window fills it, shown and painted (goal:
// each under 100 ms). Beside each, a plain peer: a bare QDialog with one
// label and an OK button, shown and painted the same way. Each figure is the
// best of several rounds; wall time of this thread. Run with the offscreen
// platform (QT_QPA_PLATFORM=offscreen) where there is no display.
//
// Usage: profilerdialogs [rounds]

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "cputime.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/analysis/gui/editbuilddirectoriesdialog.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"
#include "profiler/analysis/gui/programdetailsdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Made, shown and painted once: the first grab paints every child.
double timeShown(const std::function<std::unique_ptr<QDialog>()> &make)
{
    PhaseClock clock;
    std::unique_ptr<QDialog> dialog = make();
    dialog->show();
    dialog->grab();
    const double ms = clock.wallMs();
    dialog->hide();
    return ms;
}

std::unique_ptr<QDialog> plainPeer()
{
    auto dialog = std::make_unique<QDialog>();
    auto *layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(QStringLiteral("Performance data for a.out is being shown")));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok));
    return dialog;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                     dir.filePath(QStringLiteral("user.config")));
    QStringList directories;
    for (int i = 0; i < 200; ++i)
        directories << QStringLiteral("/home/user/build/part%1").arg(i);
    config.getLUMConfig()->setBuildDirectories(directories);
    QString environment;
    for (int i = 0; i < 500; ++i)
        environment += QStringLiteral("VARIABLE_%1=value %1\n").arg(i);
    QString report;
    for (int i = 0; i < 2000; ++i)
        report += QStringLiteral("Summary line %1: CPU time 42%%, MPI 8%%, memory 1.5 GB\n").arg(i);

    const std::pair<const char *, std::function<std::unique_ptr<QDialog>()>> windows[] = {
        {"program details (500 variables, 2000 report lines)",
         [&] {
             auto d = std::make_unique<ProgramDetailsDialog>(QStringLiteral("Details"));
             d->setContents(QStringLiteral("<b>a.out</b> on 4 nodes"), environment, report);
             return std::unique_ptr<QDialog>(std::move(d));
         }},
        {"processes and cores",
         [] {
             auto d = std::make_unique<ProcessesAndCoresDialog>();
             d->setTarget(QStringLiteral("/home/user/a.out"));
             d->setNumProcesses(64);
             d->setNumNodes(4);
             d->setCoresPerProcess(2);
             d->setMaxCoresPerProcess(8);
             d->setMaxCoresPerNode(64, 32);
             d->setAverageCoresPerProcess(2.5);
             d->setGuessedCoresPerProcess(2);
             return std::unique_ptr<QDialog>(std::move(d));
         }},
        {"build directories (200 entries)",
         [] { return std::unique_ptr<QDialog>(std::make_unique<EditBuildDirectoriesDialog>()); }},
        {"compare profiles",
         [] { return std::unique_ptr<QDialog>(std::make_unique<CompareProfilesDialog>()); }},
    };
    for (const auto &window : windows) {
        double best = 1e9;
        double peer = 1e9;
        for (int round = 0; round < rounds; ++round) {
            best = std::min(best, timeShown(window.second));
            peer = std::min(peer, timeShown(plainPeer));
            app.processEvents();
        }
        std::printf("%s: %.1f ms to first paint; plain dialog %.1f ms; ratio %.1f (goal: under "
                    "100 ms)\n",
                    window.first, best, peer, peer > 0 ? best / peer : 0.0);
    }
    return 0;
}
