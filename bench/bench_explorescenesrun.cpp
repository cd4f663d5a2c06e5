// The profiler's explore-view pictures as a user of the screenshot script
// waits for them: the thirty-nine explore scenes in one run over the real
// window, from the start to the last PNG, beside as many plain windows
// grabbed and saved as PNGs; and each example load the scenes make, one
// after the other in one window as the run makes them (fastest of the
// repeats), beside a plain read of the same file. Goals: the run under
// 120 s, 24 s of it the scenes' fixed pauses; each load under 2 s. Run it
// under xvfb-run with QT_QPA_PLATFORM=xcb for the figures of an X server.
//
// Usage: explorescenesrun [repeats]
// Links: strix-screenshots-profiler strix-testing strix-profiler-profile strix-config strix-startup

#include "benchutil.h"
#include "profilerloads.h"
#include "profiler/profile/profilerdata.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/profiler/tests/profilerscenes.h"
#include "screenshots/profiler/tests/profilerwindow.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The pauses the scenes make whatever the machine: the project files'
// 5 s, the thread mode's 1 s, 3 s in each CUDA kernels scene and in the
// four SPE scenes that load.
constexpr double fixedPausesMs = 24000;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    const int repeats = argument(argc, argv, 1, 3);

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QStringList &scenes = profilerscenes::exploreScenes();
    int status = 0;
    double run = 0;
    int pictures = 0;
    QStringList failures;
    {
        ProfilerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1400, 1000);
        main->show();
        LUMScreenshots script(main, window.logic.get());
        QStringList messages;
        run = medianMs(1, [&] {
            status = scenerun::runScenes(script, scenes.join(QLatin1Char(',')), &messages, {},
                                         600000);
        });
        failures = messages.filter(QStringLiteral("failed"));
        pictures = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size();
    }
    // As many plain windows of the run's size, each grabbed and saved.
    const double runPeer = medianMs(1, [&] {
        for (int i = 0; i < pictures; ++i) {
            QMainWindow plain;
            auto *tree = new QTreeWidget;
            for (int row = 0; row < 40; ++row)
                new QTreeWidgetItem(tree, {QStringLiteral("frame %1").arg(row)});
            plain.setCentralWidget(tree);
            auto *dock = new QDockWidget(QStringLiteral("Metrics"));
            dock->setWidget(new QTreeWidget);
            plain.addDockWidget(Qt::BottomDockWidgetArea, dock);
            plain.resize(1280, 960);
            plain.show();
            plain.grab().save(work.filePath(QStringLiteral("peer.png")));
        }
    });
    std::printf("%lld explore scenes in one run, %d pictures: %.1f ms (goal: under 120000 ms, "
                "%.0f ms of it fixed pauses; exit status %d); less the pauses: %.1f ms; as many "
                "plain windows grabbed and saved: %.1f ms; ratio %.1f (less the pauses %.1f)\n",
                qint64(scenes.size()), pictures, run, fixedPausesMs, status,
                run - fixedPausesMs, runPeer, runPeer > 0 ? run / runPeer : 0.0,
                runPeer > 0 ? (run - fixedPausesMs) / runPeer : 0.0);
    for (const QString &failure : qAsConst(failures))
        std::printf("  %s\n", qPrintable(failure));

    // The loads, one after the other in one window as the run makes them.
    const QList<ExampleLoads::Load> &loads = ExampleLoads::loads();
    std::vector<double> fastest(loads.size(), 1e300);
    std::vector<int> loadFailures(loads.size(), 0);
    std::vector<double> reads(loads.size(), 0);
    {
        ProfilerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1400, 1000);
        main->show();
        ExampleLoads script(main, window.logic.get());
        for (int round = 0; round < repeats; ++round)
            for (int i = 0; i < loads.size(); ++i)
                fastest[i] = std::min(fastest[i], fastestMs(1, [&] {
                    loadFailures[i] +=
                            scenerun::runScenes(script, QLatin1String(loads[i].scene)) != 0;
                }));
        for (int i = 0; i < loads.size(); ++i) {
            const QString path = window.path(QLatin1String(loads[i].profile));
            reads[i] = fastestMs(repeats, [&] {
                std::unique_ptr<ProfilerData> profile(
                    ProfilerData::createFromFile(path, nullptr, [] { return false; }));
                loadFailures[i] += profile ? 0 : 1;
            });
        }
    }
    for (int i = 0; i < loads.size(); ++i)
        std::printf("load %-15s to the end of its processing: %7.1f ms (goal: under 2000 ms, %d "
                    "failures); plain read of the file: %6.1f ms; ratio %.1f\n",
                    loads[i].scene, fastest[i], loadFailures[i], reads[i],
                    reads[i] > 0 ? fastest[i] / reads[i] : 0.0);
    QDir::setCurrent(previous);
    return 0;
}

#include "moc_profilerloads.cpp"
