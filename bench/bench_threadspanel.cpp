// Links: strix-debugger-mainwindow strix-debugger-session strix-testing strix-plist
// The threads panel with the threads of a large process: a cached list of
// many threads (every tenth a system thread, some with extra texts, each
// with a short stack) listed in the panel, the same threads listed again
// while the process runs (from the last known records), and the panel's
// paint of the row. Beside it, a plain peer on the same data: a bare
// process list view given the same item set, names and states directly.
//
// The panel must list 10,000 threads within 100 ms and never hold the GUI
// thread for more than 100 ms: every step is one turn of the event loop,
// and the longest turn (wall and processor time) of each round is printed
// against that bound, the worst of the rounds.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: threadspanel [threads] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "common/plist/plistrow.h"
#include "common/plist/plistview.h"
#include "debugger/mainwindow/threadgroupwidget.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QApplication>
#include <QImage>
#include <QXmlStreamAttributes>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class PeerListView : public PListView
{
public:
    QString getExtraInfoText(int) const override { return QString(); }
};

// The process's thread list as the session keeps it.
ThreadsResponse *makeThreads(int count)
{
    auto *threads = new ThreadsResponse;
    QList<ThreadResponse *> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QXmlStreamAttributes attributes;
        attributes.append(QStringLiteral("name"), QStringLiteral("thread"));
        attributes.append(QStringLiteral("gid"),
                          TypesafeIndex<ThreadDebuggerIdTag>(i + 1).toString());
        attributes.append(QStringLiteral("id"), TypesafeIndex<ThreadUniqueIdTag>(i).toString());
        attributes.append(QStringLiteral("is_system"),
                          i % 10 == 9 ? QStringLiteral("yes") : QStringLiteral("no"));
        attributes.append(QStringLiteral("displayid"),
                          TypesafeIndex<ThreadDisplayIdTag>(i + 1).toString());
        if (i % 7 == 0)
            attributes.append(QStringLiteral("extra"), QStringLiteral("worker <pool %1>").arg(i));
        auto *thread = new ThreadResponse;
        thread->readAttributes(QStringLiteral("response"), attributes);
        auto *stack = new StackResponse;
        stack->setContent(0, {QStringLiteral("#0 0x40 in work ()"), QStringLiteral("#1 main ()")},
                          {new PositionResponse(QStringLiteral("w.c"), 3, QStringLiteral("work")),
                           new PositionResponse(QStringLiteral("m.c"), 9, QStringLiteral("main"))});
        thread->setStack(stack);
        list.append(thread);
    }
    threads->setContent(TypesafeIndex<ThreadIndexTag>(count / 2), list);
    return threads;
}

struct Figures
{
    double listed = 1e300;
    double running = 1e300;
    double paint = 1e300;
    double peer = 1e300;
    TurnTimes turns;
};

double timed(const std::function<void()> &step, TurnTimes &turns)
{
    PhaseClock clock;
    step();
    const double wall = clock.wallMs();
    turns.add(wall, clock.cpuMs());
    return wall;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 10000);
    const int rounds = argument(argc, argv, 2, 5);

    FakePortal portal;
    std::unique_ptr<VSystem2> session = makeSession(portal, 1);
    makeProcessTable(session.get(), 1);
    auto *group = new VProcessGroup(QStringLiteral("All"), QColor());
    group->addProcesses(CompactSet<int>(0));
    VProcessGroup::setCurrent(group);
    group->setCurrentProcessByIndex(0);
    VProcess *process = VProcess::getVProcessByRank(0);

    Figures figures;
    {
        ThreadGroupWidget widget;
        widget.resize(900, 200);
        widget.show();
        QImage image(900, 200, QImage::Format_ARGB32);
        for (int round = 0; round < rounds; ++round) {
            process->updateThreadData(makeThreads(count));
            TurnTimes turns;
            figures.listed = std::min(figures.listed,
                                      timed([&] { widget.populateWithCurrentThreads(); }, turns));
            figures.paint = std::min(figures.paint,
                                     timed(
                                         [&] {
                                             widget.mainRow()->render(&image);
                                             QCoreApplication::processEvents();
                                         },
                                         turns));
            VProcess::setRunning(CompactSet<int>(0), true);
            figures.running = std::min(figures.running,
                                       timed([&] { widget.populateWithCurrentThreads(); }, turns));
            QCoreApplication::processEvents();
            VProcess::setRunning(CompactSet<int>(0), false);
            figures.turns.add(turns);
            if (widget.mainRow()->getNumItems() != count) {
                std::fprintf(stderr, "listed %d threads of %d\n", widget.mainRow()->getNumItems(),
                             count);
                return 1;
            }
        }
    }

    // The peer: the same items, names and states straight into a bare view.
    {
        PeerListView peer;
        peer.setNumItemStates(3);
        peer.setUsingStates(true);
        peer.resize(900, 200);
        PListRow *row = peer.addRow(QStringLiteral("Threads"), true);
        CompactSet<int> items;
        items.insertRange(Range<int>(1, count + 1), true);
        for (int round = 0; round < rounds; ++round) {
            PhaseClock clock;
            row->removeAll();
            for (int i = 1; i <= count; ++i)
                peer.setItemName(i, QString::number(i));
            row->addItems(items);
            peer.setItemsState(items, 0);
            row->selectionNew(count / 2 + 1);
            peer.setSizes(true);
            figures.peer = std::min(figures.peer, clock.wallMs());
        }
    }

    std::printf("threads panel, %d threads: listed %.1f ms (bare list view %.1f ms, ratio %.2f); "
                "listed while running %.1f ms; row paint %.1f ms\n",
                count, figures.listed, figures.peer, figures.listed / figures.peer, figures.running,
                figures.paint);
    std::printf("GUI thread: %s; bound 100 ms: %s\n", figures.turns.text().c_str(),
                figures.turns.longestWallMs() <= 100.0 ? "met" : "MISSED");
    std::printf("listing bound 100 ms: %s\n", figures.listed <= 100.0 ? "met" : "MISSED");

    VProcessGroup::destroy();
    session.reset();
    VProcess::destroy();
    VMaster::destroy();
    return 0;
}
