// Links: strix-debugger-mainwindow strix-mainwindow strix-debugger-session strix-testing strix-launch strix-config
// A large job's start in the shown debugger window, turn by turn: the
// completion of start-up (finishStartup with the debugger's sessionStarting:
// the group of all ranks, one group per executable in the groups panel, the
// restore, the announcements) and the automatic session file written to a
// configuration directory on disk, up to the moment every group is made and
// the file is written anew, and then while the event loop settles. Each
// round starts the job twice: first with no session file, then again as the
// next start of the same job does, restoring the file the first one wrote.
// The figures are the longest turn of the GUI thread's event loop over that
// path (its wall and processor time) and the whole path's times up to the
// file.
// Beside them, a plain peer: the same ranks grouped by their program in a
// std::map of rank vectors, shown as one row a group in a QListWidget and
// painted, the same bytes written to a file of its own and synced, all in
// one turn; the ratio is the window's processor time over the peer's.
// Goal with 100,000 ranks and 1,000 executables: no turn over 100 ms.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: kivmainguistartturns [processes] [executables] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "bench/kivmainguibench.h"
#include "bench/mainguibench.h"
#include "bench/sessionbench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedlaunch.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's identity: its inode and the time it was last written, or
// nothing when there is none. A file written anew (into a file beside it,
// then renamed) differs in either.
struct FileStamp
{
    ino_t inode = 0;
    qint64 writtenNs = 0;
    bool operator==(const FileStamp &other) const
    {
        return inode == other.inode && writtenNs == other.writtenNs;
    }
};

FileStamp stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_ino, qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Turns the event loop until the condition holds and then for `quietMs`
// more. The meter's timer ticks every millisecond, so that the loop sleeps
// between turns instead of spinning: the processor time counted is the
// window's own work.
template<typename Done>
bool turnUntil(Done done, int quietMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

struct Start
{
    TurnTimes turns;
    double wallMs = 1e300;
    double cpuMs = 1e300;

    void add(const TurnTimes &round, double wall, double cpu)
    {
        turns.add(round);
        wallMs = std::min(wallMs, wall);
        cpuMs = std::min(cpuMs, cpu);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int processes = std::max(2, argument(argc, argv, 1, 100000));
    const int executables = std::max(2, argument(argc, argv, 2, 1000));
    const int rounds = argument(argc, argv, 3, 3);

    // The automatic session file goes to a configuration directory of this
    // run's own, on the disk.
    ZorvaneGlobalsFixture globals;
    QTemporaryDir dir;
    if (!globals.isValid() || !dir.isValid()) {
        std::fprintf(stderr, "cannot make the temporary directories\n");
        return 1;
    }
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    Portal::getInstance();
    const QStringList targets = targetsOf(processes, executables);

    Start starts[2];
    const char *const kinds[2] = {"first start", "start restoring the saved session"};
    qint64 savedBytes = 0;
    int groupsMade = 0;
    QString savedText;
    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 2; ++kind) {
            ScriptedLaunch launch(0);
            auto session = makeJobSession(launch, processes, executables);
            auto logic = std::make_unique<KIVBenchLogic>(
                    session.get(), KIVBenchLogic::Window::WithMenusAndLayout);
            MainWindow *window = MainWindow::getWindow();
            window->resize(1200, 800);
            window->show();
            const QString autoSaved = logic->autoSaveSessionFileName(targets);
            if (autoSaved.isEmpty()) {
                std::fprintf(stderr, "no automatic session file name\n");
                return 1;
            }
            // A first start finds no file of an earlier round.
            if (kind == 0)
                QFile::remove(autoSaved);
            const FileStamp before = stampOf(autoSaved);
            if (kind == 1 && before.inode == 0) {
                std::fprintf(stderr, "the first start left no session file\n");
                return 1;
            }
            TurnMeter settle(1);
            settle.start();
            turnUntil([] { return true; }, 300);
            settle.stop();

            const int wanted = executables + 1;
            TurnMeter meter(1);
            meter.start();
            PhaseClock clock;
            logic->finishStartup();
            meter.turn();
            const bool done = turnUntil(
                    [&] {
                        const FileStamp now = stampOf(autoSaved);
                        return VProcessGroup::getTotal() >= wanted && now.inode != 0
                                && !(now == before);
                    },
                    0);
            const double wall = clock.wallMs();
            const double cpu = clock.cpuMs();
            turnUntil([] { return true; }, 300);
            meter.stop();
            if (!done) {
                std::fprintf(stderr, "the start did not finish: %d groups\n",
                             VProcessGroup::getTotal());
                return 1;
            }
            starts[kind].add(meter, wall, cpu);
            savedBytes = QFileInfo(autoSaved).size();
            groupsMade = VProcessGroup::getTotal();
            KIVGroupDockWindow *dock = logic->getGroupDockWindow();
            const int rows = dock && dock->getViewer() ? dock->getViewer()->getNumRows() : 0;
            std::printf("  round %d, %s: %.1f ms wall, %.1f ms cpu; %s; %d groups, %d rows "
                        "(panel %s)\n",
                        round + 1, kinds[kind], wall, cpu, meter.text().c_str(), groupsMade, rows,
                        dock && dock->isVisible() ? "shown" : "hidden");
            QFile file(autoSaved);
            if (file.open(QIODevice::ReadOnly))
                savedText = QString::fromLocal8Bit(file.readAll());
            logic->end();
            endRun(logic, session);
        }
    }

    // The peer: the same grouping, one list row a group, painted, and the
    // same bytes written and synced, in one turn.
    double peerWall = 1e300;
    double peerCpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QListWidget list;
        list.resize(400, 600);
        list.show();
        QCoreApplication::processEvents();
        PhaseClock clock;
        std::map<QString, std::vector<int>> groups;
        for (int rank = 0; rank < processes; ++rank)
            groups[targetOf(rank, processes, executables)].push_back(rank);
        list.addItem(QStringLiteral("All 0-%1").arg(processes - 1));
        for (const auto &group : groups)
            list.addItem(QStringLiteral("%1 %2-%3")
                                 .arg(QFileInfo(group.first).fileName())
                                 .arg(group.second.front())
                                 .arg(group.second.back()));
        list.repaint();
        QFile file(dir.filePath(QStringLiteral("peer.session")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(savedText.toLocal8Bit());
            file.flush();
            ::fsync(file.handle());
        }
        peerWall = std::min(peerWall, clock.wallMs());
        peerCpu = std::min(peerCpu, clock.cpuMs());
    }

    std::printf("%d processes, %d executables: %d groups, session file %lld bytes, best of %d\n",
                processes, executables, groupsMade, savedBytes, rounds);
    std::printf("  plain peer (map, list rows, synced write): %.1f ms wall, %.1f ms cpu\n",
                peerWall, peerCpu);
    for (int kind = 0; kind < 2; ++kind) {
        const Start &start = starts[kind];
        std::printf("  %s: %.1f ms wall, %.1f ms cpu to groups made and file written; "
                    "cpu ratio %.1f\n",
                    kinds[kind], start.wallMs, start.cpuMs,
                    peerCpu > 0 ? start.cpuMs / peerCpu : 0.0);
        // On a loaded machine a turn's wall time holds its waits for a
        // processor: both figures are judged.
        std::printf("    %s (bound 100 ms: wall %s, cpu %s)\n", start.turns.text().c_str(),
                    start.turns.longestWallMs() <= 100.0 ? "met" : "MISSED",
                    start.turns.longestCpuMs() <= 100.0 ? "met" : "MISSED");
    }
    return 0;
}
