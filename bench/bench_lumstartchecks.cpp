// Links: strix-profiler-mainwindow strix-mainwindow strix-launch strix-config strix-startup strix-utils strix-testing
// The profiler window's start of a run of a 200 MB program, from the call
// of startSession to the shell's start-up sequence: the program probed on
// this host by the real probe (nm and ldd on the built program), the default
// metric definitions read from an install layout by the real reader, the
// checks of the program and the launch preloads filled. The host is the
// in-process portal, saying the profiler's back end is installed. A timer
// beats every 10 ms meanwhile; its longest gap is the longest turn of the
// event loop the user would wait through. The peer runs nm and ldd on the
// same program, as a shell would.
// Goals: checks and preloads under 2 s; the GUI thread never blocked over
// 100 ms.
//
// Usage: lumstartchecks [megabytes] [runs]

#include "benchutil.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "testing/inprocessportal.h"
#include "testing/profilerbackendhost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// This host, with the profiler's back end.
class ProfilerHost : public InProcessPortal
{
public:
    ProfilerHost()
        : mInfo(systemInfoWithProfilerBackend())
    {
        initObjects();
        Portal::setRemote(this, false);
    }
    ~ProfilerHost() override { Portal::setRemote(nullptr, false); }

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        if (utils() && id == utils()->objectId() && slot == QLatin1String("getSystemInfo")
            && r.data()) {
            *static_cast<SystemInfo *>(r.data()) = mInfo;
            return true;
        }
        return InProcessPortal::invokeSlot(id, slot, async, r, args);
    }

private:
    SystemInfo mInfo;
};

// A controller whose shell start ends the measurement: the preloads are
// filled as the start-up sequence fills them, and it goes no further.
class Logic : public LUMMainGUI
{
public:
    using LUMMainGUI::LUMMainGUI;
    bool checkSharedDirectory(bool, bool required) override
    {
        if (required)
            return true;
        setPreloads();
        reached = true;
        return false;
    }
    bool reached = false;
};

bool buildProgram(const QString &directory, int megabytes, QString *program)
{
    const QString source = QDir(directory).filePath(QStringLiteral("big.c"));
    *program = QDir(directory).filePath(QStringLiteral("big"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("char big[%1] = {1};\n"
                              "int main(void) { return big[0] - 1; }\n")
                       .arg(qint64(megabytes) << 20)
                       .toLatin1());
    file.close();
    QProcess gcc;
    gcc.start(QStringLiteral("gcc"), {QStringLiteral("-O0"), QStringLiteral("-o"), *program,
                                      source});
    return gcc.waitForFinished(600000) && gcc.exitCode() == 0;
}

double peerMs(const QString &program)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &tool : {QStringLiteral("nm"), QStringLiteral("ldd")}) {
        QProcess process;
        process.start(tool, {program});
        process.waitForFinished(600000);
    }
    return elapsedMs(timer);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argument(argc, argv, 1, 200);
    const int runs = argument(argc, argv, 2, 3);

    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("install/lum/metrics"));
    root.mkpath(QStringLiteral("install/lib/64"));
    root.mkpath(QStringLiteral("install/libexec"));
    {
        QFile metrics(root.filePath(QStringLiteral("install/lum/metrics/m.xml")));
        metrics.open(QIODevice::WriteOnly);
        metrics.write("<metricdefinitions><metric id=\"cpu\"><enabled>always</enabled>"
                      "<display><displayName>CPU time</displayName><description>Time on the "
                      "processor</description></display></metric></metricdefinitions>");
    }
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(
            root.filePath(QStringLiteral("install")));
    QString program;
    if (!buildProgram(dir.path(), megabytes, &program)) {
        std::fprintf(stderr, "cannot build the %d MB program with gcc\n", megabytes);
        return 1;
    }
    const double programMb = double(QFileInfo(program).size()) / (1 << 20);

    ProfilerHost host;
    KIVConfig config(root.filePath(QStringLiteral("system")),
                     root.filePath(QStringLiteral("user")));
    config.application = program;

    std::printf("start of a run of a %.0f MB program, to the start-up sequence:\n", programMb);
    for (int run = 0; run < runs; ++run) {
        double startMs = 0;
        qint64 longestGapMs = 0;
        bool reached = false;
        int preloads = 0;
        {
            Logic logic(*MainWindow::getWindow(), nullptr);
            logic.init();
            QElapsedTimer beat;
            QTimer heartbeat;
            heartbeat.setInterval(10);
            QObject::connect(&heartbeat, &QTimer::timeout, [&beat, &longestGapMs] {
                longestGapMs = std::max(longestGapMs, beat.restart());
            });
            QElapsedTimer timer;
            QTimer::singleShot(0, &logic, [&] {
                beat.start();
                timer.start();
                logic.startSession(4, false);
            });
            heartbeat.start();
            QElapsedTimer limit;
            limit.start();
            while (!logic.reached && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            startMs = elapsedMs(timer);
            // The beat after the start's last turn.
            longestGapMs = std::max(longestGapMs, beat.elapsed());
            reached = logic.reached;
            preloads = config.preloads.size();
        }
        MainWindow::destroyWindow();
        const double peer = peerMs(program);
        std::printf("  %s: %.1f ms (goal < 2000 ms), %d preloads; longest event-loop gap %lld ms "
                    "(goal <= 100 ms)\n",
                    reached ? "checks and preloads" : "start NOT reached", startMs, preloads,
                    longestGapMs);
        std::printf("  peer nm and ldd on the program: %.1f ms; ratio %.2f\n", peer,
                    peer > 0 ? startMs / peer : 0.0);
    }
    return 0;
}
