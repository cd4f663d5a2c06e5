// Links: strix-debugger-mainwindow strix-testing
// The debugger window's reaction to thread lists: every process of a large
// job sends its list (one thread whose stack crosses several of the
// program's files), and the window records who stands on which line of
// every file. Beside it, a plain peer records the same frames in a hash of
// per-file line tables. The longest single list is the longest time the
// GUI thread is held.
//
// Usage: kivmainguithreads [processes] [files] [frames per stack]

#include "common/mainwindow/mainwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/stacktext.h"

#include "cputime.h"

#include <QApplication>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class BenchGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setRunning(bool on) { mSessionStarted = on; }
};

// What a plain front end would keep: per file, per line, the processes.
using PlainTable = QHash<QString, QVector<QVector<const VProcess *>>>;

void plainRecord(PlainTable &table, const VProcess *process, const ThreadsResponse &threads)
{
    for (int t = 0; t < threads.getNumThreads(); ++t) {
        const ThreadResponse *thread = threads.getThread(TypesafeIndex<ThreadIndexTag>(t));
        const StackResponse *stack = thread ? thread->getStack() : nullptr;
        if (!stack)
            continue;
        for (int f = 0; f < stack->frameCount(); ++f) {
            const PositionResponse *position = stack->frameAt(f);
            if (!position || position->file.isEmpty() || position->line <= 0)
                continue;
            QVector<QVector<const VProcess *>> &lines = table[position->file];
            if (lines.size() < position->line)
                lines.resize(position->line);
            lines[position->line - 1].append(process);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int processes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;

    auto *group = new VProcessGroup(QStringLiteral("All"), QColor(0, 100, 200));
    VProcess::resize(processes);
    group->setCurrentProcessByIndex(0);

    // Process p stands in files p, p + 1, ... (modulo the file count), so
    // that every file is named and each list crosses several files.
    std::vector<QExplicitlySharedDataPointer<ThreadsResponse>> lists;
    lists.reserve(processes);
    for (int p = 0; p < processes; ++p) {
        QStringList stack;
        for (int f = 0; f < frames; ++f)
            stack << QStringLiteral("f%1@/src/file%2.c:%3")
                             .arg(f)
                             .arg((p + f) % files)
                             .arg(10 + (p % 50) + f);
        lists.push_back(StackText::threads({stack.join(QLatin1Char(';'))}));
        VProcess::at(p)->updateThreadData(lists.back().data());
    }

    BenchGui gui(*MainWindow::getWindow(), nullptr);
    gui.setRunning(true);
    TurnTimes longest;
    PhaseClock clock;
    for (int p = 0; p < processes; ++p) {
        PhaseClock turn;
        gui.receiveThreads(VProcess::at(p), lists[p].data(), false);
        longest.add(turn.wallMs(), turn.cpuMs());
    }
    const double ours = clock.wallMs();
    std::printf("thread lists of %d processes over %d files (%d frames): %.2f ms wall, %.2f ms "
                "CPU; %s (goal 100 ms), %d buffers\n",
                processes, files, frames, ours, clock.cpuMs(), longest.text("list").c_str(),
                int(gui.lineBufferPaths().size()));

    PlainTable table;
    PhaseClock plainClock;
    for (int p = 0; p < processes; ++p)
        plainRecord(table, VProcess::at(p), *lists[p]);
    const double plain = plainClock.wallMs();
    std::printf("plain per-file line tables: %.2f ms wall (%d files); ratio %.2f\n", plain,
                int(table.size()), plain > 0 ? ours / plain : 0.0);

    VProcessGroup::destroy();
    VProcess::destroy();
    MainWindow::destroyWindow();
    return 0;
}
