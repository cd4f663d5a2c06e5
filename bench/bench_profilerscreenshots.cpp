// What the profiler's screenshot script waits for: the load of an example
// profile, from the request to the end of its processing, beside a plain
// read of the same file; and the settle wait over a dialog as large as the
// profiler's analysis dialogs, per pass and in passes, beside one plain
// grab of it.
//
// Usage: profilerscreenshots [repeats]
// Links: strix-screenshots-profiler strix-testing strix-profiler-profile strix-config strix-startup

#include "benchutil.h"
#include "profilerloads.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/profiler/tests/profilerwindow.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <utility>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    const int repeats = argument(argc, argv, 1, 11);

    // A fresh window each time: the load is the first of its session.
    int failures = 0;
    QString slow;
    const double load = fastestMs(repeats, [&] {
        ProfilerWindow window;
        slow = window.path(QStringLiteral("examples/slow.lum"));
        ExampleLoads script(MainWindow::getWindow(), window.logic.get());
        failures += scenerun::runScenes(script, QStringLiteral("slow")) != 0;
    });
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("slow.lum"));
    {
        ProfilerWindow window;
        QFile::copy(window.path(QStringLiteral("examples/slow.lum")), copy);
    }
    const double read = fastestMs(repeats, [&] {
        std::unique_ptr<ProfilerData> profile(ProfilerData::createFromFile(copy, nullptr, [] { return false; }));
        if (!profile)
            ++failures;
    });
    std::printf("example profile load, window set-up included, to the end of its processing: "
                "%.1f ms (goal: under 2000 ms, %d failures); plain read of the file: %.1f ms; "
                "ratio %.1f\n",
                load, failures, read, read > 0 ? load / read : 0.0);

    // The GPU examples, each in a fresh window as well, beside a plain read
    // of the same file.
    const std::pair<const char *, const char *> gpuExamples[] = {
            {"cuda", "kivdocs/userguide/screenshot-src/gpu/singlegpu.lum"},
            {"rocm", "lum/frontend/screenshots/rocm.lum"},
            {"transfers", "lum/frontend/screenshots/only_transfers.lum"}};
    for (const auto &[scene, path] : gpuExamples) {
        int gpuFailures = 0;
        const double gpuLoad = fastestMs(repeats, [&] {
            ProfilerWindow window;
            ExampleLoads script(MainWindow::getWindow(), window.logic.get());
            gpuFailures += scenerun::runScenes(script, QLatin1String(scene)) != 0;
        });
        const QString gpuCopy = copyDir.filePath(QStringLiteral("gpu.lum"));
        {
            ProfilerWindow window;
            QFile::remove(gpuCopy);
            QFile::copy(window.path(QLatin1String(path)), gpuCopy);
        }
        const double gpuRead = fastestMs(repeats, [&] {
            std::unique_ptr<ProfilerData> profile(
                    ProfilerData::createFromFile(gpuCopy, nullptr, [] { return false; }));
            if (!profile)
                ++gpuFailures;
        });
        std::printf("GPU example load (%s), window set-up included, to the end of its processing: "
                    "%.1f ms (goal: under 2000 ms, %d failures); plain read of the file: %.1f ms; "
                    "ratio %.1f\n",
                    scene, gpuLoad, gpuFailures, gpuRead, gpuRead > 0 ? gpuLoad / gpuRead : 0.0);
    }

    QDialog dialog;
    auto *grid = new QGridLayout(&dialog);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 6; ++column) {
            if (column % 2 == 0)
                grid->addWidget(new QLabel(QStringLiteral("Figure %1.%2").arg(row).arg(column)),
                                row, column);
            else
                grid->addWidget(new QLineEdit(QString::number(row * 1000 + column)), row, column);
        }
    dialog.resize(1073, 1050);
    dialog.show();
    int passes = 0;
    const double settle = fastestMs(repeats, [&] { passes = LUMScreenshots::settlePicture(&dialog); });
    const double grab = fastestMs(repeats, [&] { dialog.grab(); });
    // The wait grabs once before its first pass.
    const double pass = std::max(0.0, settle - grab) / std::max(1, passes);
    std::printf("settle wait over a %dx%d dialog: %.1f ms in all, %d passes after the first grab, "
                "%.1f ms a pass (goals: under 20 ms a pass, at most 3 passes); one plain grab: "
                "%.1f ms; ratio of a pass to a grab %.1f\n",
                dialog.width(), dialog.height(), settle, passes, pass, grab,
                grab > 0 ? pass / grab : 0.0);
    return 0;
}

#include "moc_profilerloads.cpp"
