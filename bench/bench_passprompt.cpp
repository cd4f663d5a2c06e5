// Links: Qt5::Core
// Start-up of the passphrase prompt: the time from starting the program to
// its window being viewable on the X display. Goal: under 300 ms.
//
// Run on a display of its own, e.g. `xvfb-run -a bench/passprompt [runs]`.
// The window is looked for with xwininfo, which costs a few milliseconds a
// try: that is the resolution of the figures.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool windowIsViewable()
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("SSH")});
    if (!info.waitForFinished(5000))
        return false;
    return info.exitCode() == 0 && info.readAllStandardOutput().contains("IsViewable");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../libexec/passprompt"));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run\n");
        return 2;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QProcess prompt;
        QElapsedTimer timer;
        timer.start();
        prompt.start(program, {QStringLiteral("Enter passphrase for key:")});
        if (!prompt.waitForStarted(5000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return 1;
        }
        bool shown = false;
        while (!shown && timer.elapsed() < 10000 && prompt.state() == QProcess::Running)
            shown = windowIsViewable();
        const double ms = timer.nsecsElapsed() / 1e6;
        prompt.kill();
        prompt.waitForFinished(5000);
        if (!shown) {
            std::fprintf(stderr, "the prompt's window never appeared\n");
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("passprompt start to a shown window: median %.1f ms, best %.1f ms, worst %.1f ms "
                "over %d runs (goal: under 300 ms)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}
