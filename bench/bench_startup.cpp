// Links: Qt5::Core
// Start-up of the program itself: the time from starting strix to its main
// window shown, exposed and painted, and its memory at that moment (VmRSS,
// and VmHWM, the peak), beside a plain Qt Widgets main window with menus, a
// tool bar, a dock and a status bar (bench/startuppeer) started the same way
// in the same run. Both report their first shown window on a FIFO named by
// STRIX_REPORT_FIRST_SHOW; both run offscreen in a fresh home of this run's
// own, so no user settings count. The runs alternate between the two
// programs, after one start of each that is not counted (it writes the first
// configuration and warms the file cache).
// Goal: at most 1.5x the plain window's time and 2x its RSS.
// The program is stopped the moment its report arrives, so that what is read
// of it is what it had then, not the work it goes on with after the show.
// On a shared (virtual) machine each processor runs at a speed of its own,
// up to a half apart, and drifting: both programs run on the one processor
// the benchmark starts on, so that a turn compares their work at one speed.
// Each turn's figures are printed too, and the median of the turns' own CPU
// ratios.
// Last, what strix has at that moment that the plain window has not: the
// shared libraries it maps beyond the plain window's and its threads.
//
// Usage: startup [runs] [program]  (another strix, e.g. of an older build,
// in a bin/ beside the same libexec/)
#include "bench/benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Start
{
    double wallMs = 0;
    double cpuMs = 0; // the child's threads' time on the processor
    double rssMb = 0;
    double peakMb = 0;
    QSet<QString> libraries; // the file names of the shared objects mapped
    int threads = 0;
};

// The file names of the shared objects the process maps.
QSet<QString> mappedLibraries(qint64 pid)
{
    QSet<QString> names;
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        names.insert(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    }
    return names;
}

// A kB field of /proc/<pid>/status, in MB.
double statusMb(const QByteArray &status, const char *field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The time on the processor of the process's threads, in ms, from each
// thread's schedstat (nanoseconds; /proc/<pid>/stat counts 10 ms ticks).
double cpuMs(qint64 pid)
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            ns += file.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

class Starter
{
public:
    bool prepare()
    {
        if (!m_home.isValid())
            return false;
        m_fifo = m_home.filePath(QStringLiteral("shown"));
        if (::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) != 0)
            return false;
        // Read and write: the FIFO never reports an end between programs.
        m_reader = ::open(QFile::encodeName(m_fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const QByteArray home = QFile::encodeName(m_home.path());
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : m_environment.keys()) {
            if (name.startsWith(QLatin1String("STRIX_")) || name.startsWith(QLatin1String("KIV"))
                || name.startsWith(QLatin1String("LUM")) || name.startsWith(QLatin1String("ZORVANE"))
                || name.startsWith(QLatin1String("XDG_")) || name.startsWith(QLatin1String("QT_")))
                m_environment.remove(name);
        }
        m_environment.remove(QStringLiteral("DISPLAY"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("STRIX_REPORT_FIRST_SHOW"), m_fifo);
        return m_reader >= 0;
    }

    ~Starter()
    {
        if (m_reader >= 0)
            ::close(m_reader);
    }

    // Starts the program, waits for its report, reads its memory and kills it.
    bool start(const QString &program, Start &out)
    {
        QProcess child;
        child.setProcessEnvironment(m_environment);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        child.setStandardInputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        child.start(program, QStringList());
        if (!child.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return false;
        }
        bool shown = false;
        while (!shown && timer.elapsed() < 60000) {
            pollfd ready {m_reader, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                shown = true;
                break;
            }
            if (child.waitForFinished(0))
                break;
        }
        out.wallMs = double(timer.nsecsElapsed()) / 1e6;
        if (shown) {
            ::kill(pid_t(child.processId()), SIGSTOP);
            QFile status(QStringLiteral("/proc/%1/status").arg(child.processId()));
            const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
            out.rssMb = statusMb(text, "VmRSS:");
            out.peakMb = statusMb(text, "VmHWM:");
            out.cpuMs = cpuMs(child.processId());
            out.libraries = mappedLibraries(child.processId());
            out.threads = QDir(QStringLiteral("/proc/%1/task").arg(child.processId()))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .size();
            char line[64];
            while (::read(m_reader, line, sizeof line) > 0) {
            }
        }
        child.kill();
        child.waitForFinished(10000);
        if (!shown)
            std::fprintf(stderr, "%s showed no window\n", qPrintable(program));
        return shown;
    }

private:
    QTemporaryDir m_home;
    QString m_fifo;
    int m_reader = -1;
    QProcessEnvironment m_environment;
};

double lowest(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

struct Series
{
    std::vector<double> wall, cpu, rss, peak;

    void add(const Start &start)
    {
        wall.push_back(start.wallMs);
        cpu.push_back(start.cpuMs);
        rss.push_back(start.rssMb);
        peak.push_back(start.peakMb);
    }

    void print(const char *name) const
    {
        std::printf("%-12s wall best %7.1f median %7.1f ms  cpu best %7.1f median %7.1f ms  "
                    "VmRSS best %6.1f median %6.1f MB  VmHWM median %6.1f MB\n",
                    name, lowest(wall), median(wall), lowest(cpu), median(cpu), lowest(rss),
                    median(rss), median(peak));
    }
};

void ratio(const char *what, double strix, double peer, double goal)
{
    const double r = strix / peer;
    std::printf("  %-22s %5.2fx  (goal <= %.1fx: %s)\n", what, r, goal, r <= goal ? "holds" : "FAILS");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argument(argc, argv, 1, 7);
    const QString strix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(STRIX_PROGRAM);
    const QString peer = QStringLiteral(STARTUP_PEER);

    // The children inherit the benchmark's processor.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (cpu >= 0)
        CPU_SET(cpu, &one);
    if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0) {
        std::fprintf(stderr, "cannot keep the runs on one processor\n");
        return 1;
    }

    Starter starter;
    if (!starter.prepare()) {
        std::fprintf(stderr, "cannot make the temporary home and its FIFO\n");
        return 1;
    }
    Start start;
    if (!starter.start(strix, start) || !starter.start(peer, start))
        return 1;
    Series strixRuns;
    Series peerRuns;
    Start lastStrix;
    Start lastPeer;
    std::vector<double> turnRatios;
    std::printf("each turn, CPU and wall time in ms (strix, then the plain window):\n");
    for (int run = 0; run < runs; ++run) {
        if (!starter.start(strix, lastStrix))
            return 1;
        strixRuns.add(lastStrix);
        if (!starter.start(peer, lastPeer))
            return 1;
        peerRuns.add(lastPeer);
        std::printf("  %3d  strix cpu %6.1f wall %6.1f  plain window cpu %6.1f wall %6.1f  "
                    "cpu %4.2fx\n",
                    run + 1, lastStrix.cpuMs, lastStrix.wallMs, lastPeer.cpuMs, lastPeer.wallMs,
                    lastStrix.cpuMs / lastPeer.cpuMs);
        turnRatios.push_back(lastStrix.cpuMs / lastPeer.cpuMs);
    }

    std::printf("start to the first shown window, %d runs each, offscreen, on processor %d:\n",
                runs, cpu);
    strixRuns.print("strix");
    peerRuns.print("plain window");
    std::printf("strix / plain window (medians):\n");
    ratio("wall time", median(strixRuns.wall), median(peerRuns.wall), 1.5);
    ratio("CPU time", median(strixRuns.cpu), median(peerRuns.cpu), 1.5);
    ratio("VmRSS", median(strixRuns.rss), median(peerRuns.rss), 2.0);
    ratio("VmHWM", median(strixRuns.peak), median(peerRuns.peak), 2.0);
    std::printf("  CPU time of each turn   %5.2fx  (median of the turns' own ratios)\n",
                median(turnRatios));

    QStringList extra = (lastStrix.libraries - lastPeer.libraries).values();
    extra.sort();
    std::printf("at the first shown window, strix has beyond the plain window:\n");
    std::printf("  %d more shared libraries (%d against %d): %s\n", int(extra.size()),
                int(lastStrix.libraries.size()), int(lastPeer.libraries.size()),
                qPrintable(extra.join(QStringLiteral(", "))));
    std::printf("  %d threads against %d\n", lastStrix.threads, lastPeer.threads);
    return 0;
}
