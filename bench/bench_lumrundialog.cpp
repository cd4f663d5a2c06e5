// Links: strix-profiler-mainwindow strix-testing
// Cost of the profiler's run dialog (goals: made and shown in 300 ms while
// the host's SPE check runs in the background; reading and writing every
// setting in 50 ms):
//  - the dialog made and shown over a catalogue of 500 metrics in 50 groups,
//    SPE on so that the check (a script that sleeps) starts on the showing;
//    then readConfig with updateConfig;
//  - a plain peer: the shared run dialog (without the profiler's panels)
//    made and shown, and its own readConfig with updateConfig.
// Each figure is the best of several rounds; wall and CPU time of this
// thread. Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where
// there is no display.
//
// Usage: lumrundialog [rounds]

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "cputime.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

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

class Host : public InProcessPortal
{
public:
    explicit Host(const QString &install)
        : mInstall(install)
    {
        initObjectsExcludingSessionLaunch();
        Portal::setRemote(this, false);
    }
    ~Host() override
    {
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
    QString kivPath() override { return mInstall; }

private:
    QString mInstall;
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray catalogue(int metrics, int groups)
{
    QByteArray xml = "<metricdefinitions>\n";
    for (int g = 0; g < groups; ++g) {
        xml += "<metricGroup id=\"group" + QByteArray::number(g) + "\"><displayName>Group "
            + QByteArray::number(g) + "</displayName>";
        for (int i = g; i < metrics; i += groups)
            xml += "<metric ref=\"m" + QByteArray::number(i) + "\"/>";
        xml += "</metricGroup>\n";
    }
    for (int i = 0; i < metrics; ++i)
        xml += "<metric id=\"m" + QByteArray::number(i) + "\"><enabled>"
            + (i % 2 ? "default_no" : "default_yes") + "</enabled><display><displayName>Metric "
            + QByteArray::number(i) + "</displayName></display></metric>\n";
    return xml + "</metricdefinitions>\n";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    ZorvaneGlobalsFixture globals;
    const QString install = globals.installPath();
    QDir().mkpath(install + QStringLiteral("/lum/metrics"));
    QDir().mkpath(install + QStringLiteral("/libexec"));
    writeFile(install + QStringLiteral("/lum/metrics/main.xml"), catalogue(500, 50));
    const QString check = install + QStringLiteral("/libexec/check-spe");
    writeFile(check, "#!/bin/sh\nsleep 2\nexit 0\n");
    QFile(check).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system"),
                     globals.scratchPath() + QStringLiteral("/user"));
    LUMConfig *lum = config.getLUMConfig();
    lum->setSPEEnabled(true);
    lum->setStopSamplingSeconds(45);
    lum->setEnabledMetrics({QStringLiteral("m1"), QStringLiteral("m3")});
    lum->setBuildDirectories({QStringLiteral("/src/a"), QStringLiteral("/src/b")});
    Host host(install);
    BackgroundTaskManager tasks(600000, 600000);

    Best shown, settings, peerShown, peerSettings;
    int scans = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            PhaseClock clock;
            LUMRunDialog dialog(nullptr, nullptr);
            dialog.setTaskManager(&tasks);
            dialog.show();
            app.processEvents();
            shown.take(clock);
            scans += tasks.numTasks(BackgroundTaskManager::SpeAvailabilityCheck);

            clock.restart();
            dialog.readConfig();
            dialog.updateConfig();
            settings.take(clock);
            tasks.killAll(BackgroundTaskManager::SpeAvailabilityCheck);
        }
        {
            PhaseClock clock;
            MorphableRun dialog(nullptr, nullptr);
            dialog.show();
            app.processEvents();
            peerShown.take(clock);

            clock.restart();
            dialog.readConfig();
            dialog.updateConfig();
            peerSettings.take(clock);
        }
    }
    std::printf("profiler run dialog (500 metrics, SPE check running: %d of %d showings): "
                "shown %.1f ms wall (%.1f CPU, goal 300), readConfig+updateConfig %.2f ms wall "
                "(%.2f CPU, goal 50)\n",
                scans, rounds, shown.wall, shown.cpu, settings.wall, settings.cpu);
    std::printf("shared run dialog peer: shown %.1f ms wall (%.1f CPU), readConfig+updateConfig "
                "%.2f ms wall (%.2f CPU)\n",
                peerShown.wall, peerShown.cpu, peerSettings.wall, peerSettings.cpu);
    std::printf("ratio profiler / shared (wall): shown %.2f, settings %.2f\n",
                shown.wall / std::max(peerShown.wall, 1e-3),
                settings.wall / std::max(peerSettings.wall, 1e-3));
    return scans > 0 ? 0 : 1;
}
