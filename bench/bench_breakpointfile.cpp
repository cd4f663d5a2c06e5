// Links: strix-debugger-session strix-debugger-breakpoints strix-testing strix-config strix-startup
// Loading a breakpoint file of n breakpoints and tracepoints (every element
// distinct, half for the group of all processes, half for single
// processes) into the breakpoint model of a session of 64 processes: the
// whole load (parse, create, match, set on the processes, announce; the
// commands go to a portal double), alone and with a trivial listener on
// the model's signals (as the views are). The peer is a bare QDomDocument
// parse of the same file and plain objects made of its attributes; the
// ratio is the model's time with the listener over the peer's. Doubling n
// should double the time; where the peer grows faster than that, so does
// the heap the two share.
//
// Usage: breakpointfile [n] [rounds]

#include "benchutil.h"
#include "sessionbench.h"

#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/vprocessgroup.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QVector>

#include <cstdio>
#include <vector>

namespace {

constexpr int kProcesses = 64;

QString fileText(int count)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<breakpoints>\n");
    for (int i = 0; i < count; ++i) {
        const QString scope = i % 2 ? QStringLiteral("process %1").arg(i % kProcesses)
                                    : QStringLiteral("All");
        const QString file = QStringLiteral("/home/user/src/module%1/file%2.c").arg(i % 7).arg(i % 50);
        text += QStringLiteral("    <breakpoint type=\"%1\" enabled=\"yes\" appliesto=\"%2\""
                               " condition=\"%3\" language=\"auto\" filename=\"file%4.c\""
                               " line=\"%5\" function=\"\" fullpath=\"%6\" pending=\"no\"%7/>\n")
                    .arg(i % 3 ? QStringLiteral("breakpoint") : QStringLiteral("tracepoint"), scope,
                         i % 5 ? QString() : QStringLiteral("i &gt; %1").arg(i),
                         QString::number(i % 50), QString::number(10 + i), file,
                         i % 3 ? QString() : QStringLiteral(" variables=\"a, b[i], f(x, y)\""));
    }
    text += QStringLiteral("</breakpoints>\n");
    return text;
}

// What the peer makes of an element.
struct PlainBreakpoint
{
    QString type;
    bool enabled;
    QString scope;
    QString condition;
    QString file;
    int line;
    QStringList variables;
};

void peerLoad(const QString &text, std::vector<PlainBreakpoint> &out)
{
    out.clear();
    QDomDocument doc;
    doc.setContent(text);
    const QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        out.push_back({e.attribute(QStringLiteral("type")),
                       e.attribute(QStringLiteral("enabled")) == QLatin1String("yes"),
                       e.attribute(QStringLiteral("appliesto")),
                       e.attribute(QStringLiteral("condition")),
                       e.attribute(QStringLiteral("fullpath")),
                       e.attribute(QStringLiteral("line")).toInt(),
                       e.attribute(QStringLiteral("variables")).split(QLatin1Char(','))});
    }
}

struct Times
{
    double wall = 1e300;
    double cpu = 1e300;
};

// The best wall and CPU times of the rounds; prepare runs untimed before
// each. On a busy machine the CPU time is the steadier figure.
Times bestOf(int rounds, const std::function<void()> &run,
             const std::function<void()> &prepare = [] {})
{
    Times best;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        PhaseClock clock;
        run();
        best.wall = std::min(best.wall, clock.wallMs());
        best.cpu = std::min(best.cpu, clock.cpuMs());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argument(argc, argv, 1, 1000);
    const int rounds = argument(argc, argv, 2, 5);

    FakePortal portal;
    std::unique_ptr<VSystem2> session = makeSession(portal, kProcesses);
    makeProcessTable(session.get(), kProcesses);
    VProcessGroup all(QStringLiteral("All"), QColor());
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, kProcesses));
    all.addProcesses(ranks);
    BreakpointModel model;

    std::printf("breakpoint file load, %d processes, best of %d\n", kProcesses, rounds);
    for (int count = std::max(1, largest / 4); count <= largest; count *= 2) {
        const QString text = fileText(count);
        std::vector<PlainBreakpoint> plain;
        const Times peer = bestOf(rounds, [&] { peerLoad(text, plain); });
        const auto load = [&] {
            model.loadWithoutCheckingKey(text, BreakpointModel::SESSION,
                                         SimpleBreakpoint::BREAKPOINT);
        };
        // Each round starts from an empty model, and the portal double
        // forgets the commands of the last round (it keeps every one).
        const auto empty = [&] {
            model.clear(true, true, SimpleBreakpoint::ALL);
            QCoreApplication::processEvents();
            portal.clearCalls();
        };
        const Times alone = bestOf(rounds, load, empty);
        int heard = 0;
        QObject listener;
        QObject::connect(&model, &BreakpointModel::breakpointAdded, &listener,
                         [&heard](Breakpoint *) { ++heard; });
        QObject::connect(&model, &BreakpointModel::breakpointRemoved, &listener,
                         [&heard](Breakpoint *) { ++heard; });
        QObject::connect(&model, &BreakpointModel::breakpointChanged, &listener,
                         [&heard](Breakpoint *) { ++heard; });
        const Times listened = bestOf(rounds, load, empty);
        std::printf("%6d elements (wall/cpu ms): model %6.1f/%6.1f, with listener %6.1f/%6.1f"
                    " (%d signals), peer %6.1f/%6.1f (%zu objects), cpu ratio %4.1f\n",
                    count, alone.wall, alone.cpu, listened.wall, listened.cpu, heard / rounds,
                    peer.wall, peer.cpu, plain.size(), listened.cpu / std::max(peer.cpu, 0.001));
    }
    model.clear(false, true, SimpleBreakpoint::ALL);
    return 0;
}
