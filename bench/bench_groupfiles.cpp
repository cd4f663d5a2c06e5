// Links: strix-debugger-mainwindow strix-testing
// Loading a process group file into the process groups panel of a large
// session: n groups (default 1,000) over a job of p processes (default
// 100,000), each group a block of p / n ranks and 50 ranks spread over the
// job, so that its rank text has about 50 items. The figure is the whole
// load as the "Load groups..." entry does it: reading the file, parsing
// it, replacing the panel's rows and the session's groups, taking the
// breakpoints off and setting them again, and laying the panel out once;
// the panel is shown, so its repaint follows in the next turns. The groups
// are made a slice per turn of the event loop.
//
// The GUI thread must never be held for more than 100 ms: the longest turn
// of the event loop from the load until the panel has settled is printed
// (wall and processor time), the worst of the rounds. The load itself must
// stay within 1 s.
//
// The peer is a bare QDomDocument parse of the same file with each group's
// rank text read into a rank set and cut to the job's ranks, kept in plain
// structs; the ratio is the panel's processor time over the peer's.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: groupfiles [groups] [processes] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString groupFile(int groups, int processes)
{
    const int block = std::max(1, processes / groups);
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<groups>\n"
                                  "    <colorcount>%1</colorcount>\n"
                                  "    <viewmode>AutomaticView</viewmode>\n")
                           .arg(groups + 2);
    for (int i = 0; i < groups; ++i) {
        CompactSet<int> ranks;
        const int first = (i * block) % processes;
        ranks.insertRange(Range<int>(first, std::min(processes, first + block)));
        for (int k = 0; k < 50; ++k) {
            const int r = int((qint64(i) * 7919 + qint64(k) * 1999) % processes);
            ranks.insertRange(Range<int>(r, r + 1));
        }
        text += QStringLiteral("    <group>\n        <name>Group %1</name>\n"
                               "        <color>%2</color>\n"
                               "        <processes>%3</processes>\n    </group>\n")
                        .arg(i)
                        .arg(4278190080u + uint(i) * 2654435u % 16777216u)
                        .arg(ranks.toPaddedString(0));
    }
    text += QStringLiteral("</groups>\n");
    return text;
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}

struct PlainGroup
{
    QString name;
    unsigned colour;
    CompactSet<int> ranks;
};

void peerLoad(const QString &path, const CompactSet<int> &all, std::vector<PlainGroup> &out)
{
    out.clear();
    QDomDocument doc;
    doc.setContent(readFile(path));
    for (QDomElement group = doc.documentElement().firstChildElement(QStringLiteral("group"));
         !group.isNull(); group = group.nextSiblingElement(QStringLiteral("group"))) {
        CompactSet<int> ranks;
        ranks.fromString(group.firstChildElement(QStringLiteral("processes")).text());
        out.push_back({group.firstChildElement(QStringLiteral("name")).text(),
                       group.firstChildElement(QStringLiteral("color")).text().toUInt(),
                       ranks.intersected(all)});
    }
}

// Turns the event loop until nothing is left for it: the panel's posted
// size change and its repaint.
void settle(TurnMeter &meter)
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        meter.turn();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int groups = argument(argc, argv, 1, 1000);
    const int processes = std::max(2, argument(argc, argv, 2, 100000));
    const int rounds = argument(argc, argv, 3, 3);

    FakePortal portal;
    std::unique_ptr<VSystem2> session = makeSession(portal, processes);
    makeProcessTable(session.get(), processes);
    const CompactSet<int> all = VProcess::getAllRanks();
    BreakpointModel model;

    KIVProcessGroupWidget panel(nullptr, "Process Groups");
    panel.resize(900, 400);
    panel.show();
    panel.reset();
    panel.addGroup(QStringLiteral("All"), true);
    panel.addProcesses(QStringLiteral("All"), all);
    QCoreApplication::processEvents();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("groups.kgf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.write(groupFile(groups, processes).toUtf8());
    }

    std::printf("group file load, %d groups over %d processes (%lld bytes), best of %d\n", groups,
                processes, qint64(QFileInfo(path).size()), rounds);
    double loadWall = 1e300;
    double loadCpu = 1e300;
    TurnTimes turns;
    for (int round = 0; round < rounds; ++round) {
        TurnMeter meter;
        meter.start();
        PhaseClock clock;
        // CPU time of the GUI thread over all the load's turns.
        panel.loadGroupFile(path);
        meter.turn();
        while (panel.isLoading()) {
            QCoreApplication::processEvents();
            meter.turn();
        }
        loadWall = std::min(loadWall, clock.wallMs());
        loadCpu = std::min(loadCpu, clock.cpuMs());
        settle(meter);
        meter.stop();
        turns.add(meter);
        if (panel.getNumRows() != groups + 1 || VProcessGroup::getTotal() != groups + 1)
            std::printf("warning: %d rows, %d session groups\n", panel.getNumRows(),
                        VProcessGroup::getTotal());
    }

    std::vector<PlainGroup> plain;
    double peerWall = 1e300;
    double peerCpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        peerLoad(path, all, plain);
        peerWall = std::min(peerWall, clock.wallMs());
        peerCpu = std::min(peerCpu, clock.cpuMs());
    }

    std::printf("panel load (wall/cpu ms) %7.1f/%7.1f (bound 1000), peer %6.1f/%6.1f (%zu groups),"
                " cpu ratio %5.1f\n",
                loadWall, loadCpu, peerWall, peerCpu, plain.size(),
                loadCpu / std::max(peerCpu, 0.001));
    std::printf("%s (bound 100 ms)\n", turns.text().c_str());

    panel.reset();
    VProcessGroup::destroy();
    return 0;
}
