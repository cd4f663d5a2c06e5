// Links: strix-dialogs strix-testing
// Cost of the options dialog as the main window uses it:
//  - building the dialog and loading it from the configuration store (it is
//    made on first use of the options; goal under 300 ms);
//  - setCurrentValues, which runs before every show and refills the colour
//    scheme list from the scheme files (goal under 50 ms with 200 files).
//
// The launch host is the scripted one of the tests, so that the figures are
// those of the dialog and not of a remote host. Each figure is the best of
// several rounds. Run with the offscreen platform (QT_QPA_PLATFORM=offscreen)
// where there is no display.
//
// Usage: optionsdialog [scheme files] [rounds]

#include "common/config/kivconfig.h"
#include "common/dialogs/optionsdialog.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool writeSchemes(const QString &dir, int count)
{
    if (!QDir().mkpath(dir))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/scheme%2.xml").arg(dir).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<style-scheme version=\"1.0\" "
                                  "name=\"Scheme %1\">\n  <style name=\"Text\" "
                                  "foreground=\"#202020\" background=\"#f0f0f0\"/>\n"
                                  "</style-scheme>\n")
                       .arg(i)
                       .toUtf8());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int schemes = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    ZorvaneGlobalsFixture globals;
    if (!globals.isValid()) {
        std::fprintf(stderr, "cannot make a temporary installation\n");
        return 1;
    }
    if (!writeSchemes(globals.localConfigDir() + QStringLiteral("/styles"), schemes)) {
        std::fprintf(stderr, "cannot write the scheme files\n");
        return 1;
    }
    ScriptedLaunchHost host;
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system.config"),
                     globals.scratchPath() + QStringLiteral("/user.config"));

    double build = 1e9;
    double load = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto dialog = std::make_unique<KIVOptionsDialog>();
        build = std::min(build, msSince(timer));
        for (int shown = 0; shown < 3; ++shown) {
            timer.restart();
            dialog->setCurrentValues();
            load = std::min(load, msSince(timer));
        }
    }
    std::printf("dialog built and loaded:               %8.2f ms (goal < 300)\n", build);
    std::printf("setCurrentValues with %4d schemes:     %8.2f ms (goal < 50)\n", schemes, load);
    return 0;
}
