// Links: strix-debugger-mainwindow strix-debugger-session strix-testing strix-plist
// The debugger's parallel stack pane on a large job, without a session:
//  1. A full request: `answers` answers of ranks/answers ranks each, going
//     through the request's action into its template and on to the view,
//     which shows the growing tree as the answers arrive; the longest
//     single answer is the longest event-loop turn.
//  2. An incremental answer of one rank merged into the shown tree.
//  3. The tool tip of a node at depth `depth`, listing the ranks, and in
//     the current process's mode listing which of its `threads` cached
//     threads pass through the node.
// Beside each, a plain peer on the same data: the bare answer merge.
// Prints times in ms and the ratio to the peer.
//
// Usage: parallelstackview [ranks] [answers] [nodes] [depth] [threads]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "common/protocol/command.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/responses/psvresponse.h"
#include "testing/stacktext.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stacks whose inner frames differ with the variant, so that the merged
// tree has about `nodes` nodes over `depth`-deep stacks.
QStringList stacksFor(int variant, int nodes, int depth)
{
    QStringList stacks;
    QString outer = QStringLiteral("main@app.c:1");
    for (int d = 1; d < depth / 2; ++d)
        outer += QStringLiteral(";level_%1@app.c:%2").arg(d).arg(10 + d);
    const int branches = std::max(1, nodes / std::max(1, depth / 2));
    QString inner = outer;
    for (int d = depth / 2; d < depth; ++d)
        inner += QStringLiteral(";kernel_%1_%2@k.c:%3")
                         .arg(variant % branches)
                         .arg(d)
                         .arg((variant % branches) * 1000 + d);
    stacks << inner;
    return stacks;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 100000);
    const int answers = argument(argc, argv, 2, 1024);
    const int nodes = argument(argc, argv, 3, 6000);
    const int depth = argument(argc, argv, 4, 100);
    const int threadCount = argument(argc, argv, 5, 1000);
    const int perAnswer = (ranks + answers - 1) / answers;

    std::vector<QExplicitlySharedDataPointer<PSVResponse>> parts;
    for (int a = 0; a < answers; ++a) {
        QExplicitlySharedDataPointer<PSVResponse> part(new PSVResponse);
        const int first = a * perAnswer;
        const int end = std::min(ranks, first + perAnswer);
        CompactSet<int> set;
        set.insertRange(Range<int>(first, end));
        StackText::addToTree(*part, set, stacksFor(a, nodes, depth));
        part->setNodeIds(set);
        parts.push_back(part);
    }

    // The peer: the same answers merged into one template, nothing shown.
    PhaseClock peerClock;
    {
        QExplicitlySharedDataPointer<PSVResponse> merged(new PSVResponse);
        for (const auto &part : parts)
            merged->merge(*part, nullptr);
    }
    const double peerMs = peerClock.wallMs();

    KIVParallelStackView view;
    view.resize(900, 600);
    view.show();
    // The request's action collects the answers into its template and hands
    // the grown template to the view after each one, as the session does.
    auto *action = new PSVActorAction(&view);
    action->setTemplateResponse(new PSVResponse);
    QObject::connect(action, qOverload<Command *, Response *>(&Action::mergedResponse), &view,
                     qOverload<Command *, Response *>(&KIVParallelStackView::psvResponseReceived));
    CompactSet<int> all;
    all.insertRange(Range<int>(0, ranks));
    action->addRanks(all);
    TurnTimes longest;
    PhaseClock fullClock;
    for (const auto &part : parts) {
        PhaseClock turn;
        action->responseReceived(nullptr, part.data());
        QCoreApplication::processEvents();
        longest.add(turn.wallMs(), turn.cpuMs());
    }
    // The last copy shown waits for no timer: the complete tree is shown
    // with the last answer.
    auto *shown = static_cast<PSVResponse *>(action->mergedResponse());
    const double fullMs = fullClock.wallMs();
    std::printf("full request: %d ranks, %d answers        wall %8.1f ms (goal 2000)\n", ranks,
                answers, fullMs);
    std::printf("answers as event-loop turns: %s (goal 100)\n", longest.text("answer").c_str());
    std::printf("peer: bare merge of the answers           wall %8.1f ms  ratio %.1f\n", peerMs,
                fullMs / std::max(0.001, peerMs));

    QExplicitlySharedDataPointer<PSVResponse> extra(new PSVResponse);
    StackText::addToTree(*extra, CompactSet<int>(ranks), stacksFor(7, nodes, depth));
    PSVActorAction incremental(&view);
    incremental.merge = true;
    PhaseClock incrementalClock;
    view.psvResponseReceived(&incremental, nullptr, extra.data());
    const double incrementalMs = incrementalClock.wallMs();
    const double incrementalCpuMs = incrementalClock.cpuMs();
    PhaseClock logClock;
    QCoreApplication::processEvents();
    const double logMs = logClock.wallMs();
    const double logCpuMs = logClock.cpuMs();
    PhaseClock peerMergeClock;
    shown->merge(*extra, nullptr);
    const double peerMergeMs = peerMergeClock.wallMs();
    std::printf("incremental merge and show                wall %8.1f ms  cpu %8.1f ms "
                "(goal 50)\n",
                incrementalMs, incrementalCpuMs);
    std::printf("the next turn: the tree logged            wall %8.1f ms  cpu %8.1f ms "
                "(goal 100)\n",
                logMs, logCpuMs);
    std::printf("peer: bare merge of one answer            wall %8.1f ms  ratio %.1f\n",
                peerMergeMs, incrementalMs / std::max(0.001, peerMergeMs));

    QModelIndex index = view.psvModel()->index(0, 0);
    for (int d = 1; d < depth && view.psvModel()->rowCount(index) > 0; ++d)
        index = view.psvModel()->index(0, 0, index);
    PhaseClock tipClock;
    const QString tip = view.psvModel()->data(index, Qt::ToolTipRole).toString();
    const double tipMs = tipClock.wallMs();
    PhaseClock peerTipClock;
    const QString plain = QStringLiteral("%1:%2").arg(view.psvModel()->modelItem(index)->position().file.toString())
                                  .arg(view.psvModel()->modelItem(index)->position().line);
    const double peerTipMs = peerTipClock.wallMs();
    std::printf("tool tip at depth %d (%d chars)          wall %8.3f ms (goal 20)\n",
                view.psvModel()->depthOf(index), int(tip.size()), tipMs);
    std::printf("peer: plain position text                 wall %8.3f ms  ratio %.1f\n",
                peerTipMs, tipMs / std::max(0.0001, peerTipMs));

    // The current process's threads: every other one through the deep node.
    FakePortal portal;
    std::unique_ptr<VSystem2> session = makeSession(portal, 1);
    makeProcessTable(session.get(), 1);
    auto *group = new VProcessGroup(QStringLiteral("All"), QColor());
    group->addProcesses(CompactSet<int>(0));
    VProcessGroup::setCurrent(group);
    group->setCurrentProcessByIndex(0);
    QStringList texts;
    for (int t = 0; t < threadCount; ++t)
        texts << stacksFor(t % 2 ? 1 : 0, nodes, depth).first();
    const QExplicitlySharedDataPointer<ThreadsResponse> cached = StackText::threads(texts);
    VProcess::getVProcessByRank(0)->updateThreadData(cached.data());
    {
        KIVParallelStackView threadView;
        threadView.setMode(ParallelStackCurrentProcess, false);
        QExplicitlySharedDataPointer<PSVResponse> tree(new PSVResponse);
        for (int t = 0; t < threadCount; ++t)
            tree->addThreadResponse(0, ThreadsResponse::Index(t),
                                    cached->getThread(ThreadsResponse::Index(t)), true, false);
        threadView.psvResponseReceived(nullptr, nullptr, tree.data());
        const QAbstractItemModel *model = threadView.psvModel();
        QModelIndex deep = model->index(0, 0);
        for (int d = 1; d < depth && model->rowCount(deep) > 0; ++d)
            deep = model->index(0, 0, deep);
        PhaseClock threadTipClock;
        const QString threadTip = model->data(deep, Qt::ToolTipRole).toString();
        const double threadTipMs = threadTipClock.wallMs();
        // The peer: each thread's stack checked once against the node's path.
        const QList<Position> path = threadView.kivModel()->getStackForIndex(deep);
        const ThreadsResponse *list = VProcess::getVProcessByRank(0)->peekThreads();
        PhaseClock peerThreadClock;
        int through = 0;
        for (int t = 0; t < list->getNumThreads(); ++t)
            through += list->getThread(ThreadsResponse::Index(t))->getStack()->hasFrameAtPath(path, true);
        const double peerThreadMs = peerThreadClock.wallMs();
        std::printf("tool tip at depth %d, %d of %d threads  wall %8.3f ms (goal 20)\n",
                    threadView.psvModel()->depthOf(deep), through, threadCount, threadTipMs);
        std::printf("peer: one path check per thread           wall %8.3f ms  ratio %.1f\n",
                    peerThreadMs, threadTipMs / std::max(0.0001, peerThreadMs));
        if (!threadTip.contains(QStringLiteral("#")))
            std::fprintf(stderr, "the tool tip lists no threads\n");
    }
    VProcessGroup::destroy();
    session.reset();
    VProcess::destroy();
    VMaster::destroy();
    return 0;
}
