// Links: strix-debugger-logbook strix-debugger-responses strix-config strix-startup strix-utils
// The logbook's event pass and its offline log base, on made-up events:
// - a million messages handed by the offline support to three registered
//   logs that count them; the peer calls the same three counters through a
//   plain list of virtual objects;
// - a hundred thousand stops of one key merged by a log in Collect mode and
//   handed on at the next message; the peer unites the same rank sets under
//   the key in a QHash;
// - the rank text of a set of a hundred thousand ranges (cut at 20
//   characters); the peer writes the same first ranges by hand;
// - what a held stop costs beyond its text: a thousand copies of one stop
//   held by a log, measured by the heap.
// Each prints the best of three rounds and the ratio to the peer.
//
// Usage: logbookevents [messages] [stops] [ranges]

#include "benchutil.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinesupport.h"

#include <QGuiApplication>
#include <QHash>

#include <malloc.h>

namespace {

class CountingLog : public OfflineLog
{
public:
    explicit CountingLog(Mode stops = Ignore)
    {
        stopMode = stops;
    }
    void handleMessage(const LogMessage *) override { ++messages; }
    void handleStop(const LogStop *stop) override { held += stop->ranks().rangeCount(); }
    QString toString() const override { return QString(); }
    qint64 messages = 0;
    qint64 held = 0;
};

struct PeerCounter
{
    virtual ~PeerCounter() = default;
    virtual void take(const LogMessage *) { ++messages; }
    qint64 messages = 0;
};

double timed(const std::function<void()> &run)
{
    double cpu = 1e300;
    for (int round = 0; round < 3; ++round) {
        PhaseClock clock;
        run();
        cpu = std::min(cpu, clock.cpuMs());
    }
    return cpu;
}

void report(const char *what, double ms, double peerMs)
{
    std::printf("%-44s %9.2f ms  peer %9.2f ms  ratio %6.2f\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int messages = argument(argc, argv, 1, 1000000);
    const int stopCount = argument(argc, argv, 2, 100000);
    const int rangeCount = argument(argc, argv, 3, 100000);

    // The pass over three logs.
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    CountingLog logs[3];
    for (CountingLog &log : logs)
        support->addLogNoReparent(&log);
    const LogMessage message = LogMessage::create(LogMessage::Info, QStringLiteral("line"), {});
    double longestMs = 0;
    const double passMs = timed([&] {
        for (int i = 0; i < messages; ++i)
            support->log(&message);
    });
    {
        for (int i = 0; i < 1000; ++i) {
            PhaseClock one;
            support->log(&message);
            longestMs = std::max(longestMs, one.wallMs());
        }
    }
    for (CountingLog &log : logs)
        support->removeNoReparentedLog(&log);
    PeerCounter peers[3];
    QList<PeerCounter *> peerList{&peers[0], &peers[1], &peers[2]};
    const double peerPassMs = timed([&] {
        for (int i = 0; i < messages; ++i) {
            const QList<PeerCounter *> pass = peerList;
            for (PeerCounter *peer : pass)
                peer->take(&message);
        }
    });
    std::printf("%d messages to three logs (goal: under 2000 ms)\n", messages);
    report("  pass", passMs, peerPassMs);
    std::printf("  longest single pass: %.3f ms (goal: under 100 ms)\n", longestMs);

    // Stops of one key merged in Collect mode.
    QList<LogStop> stops;
    stops.reserve(stopCount);
    for (int i = 0; i < stopCount; ++i) {
        LogStop stop(QStringLiteral("<what> stopped at breakpoint 1"), CompactSet<int>(2 * i));
        stop.setStopReason(LogStop::UserDefinedBreakpoint);
        stops.append(stop);
    }
    const LogMessage next = LogMessage::create(LogMessage::Info, QStringLiteral("next"), {});
    CountingLog collect(OfflineLog::Collect);
    const double mergeMs = timed([&] {
        for (const LogStop &stop : qAsConst(stops))
            collect.log(&stop);
        collect.log(&next);
    });
    const double peerMergeMs = timed([&] {
        QHash<QString, CompactSet<int>> merged;
        for (const LogStop &stop : qAsConst(stops))
            merged[LogStop::key(stop.stopReason(), stop.messageTemplate())].unite(stop.ranks());
    });
    std::printf("%d stops of one key, merged and handed on (goal: under 200 ms)\n", stopCount);
    report("  merge", mergeMs, peerMergeMs);

    // The rank text of a large set.
    CompactSet<int> wide;
    for (int i = 0; i < rangeCount; ++i)
        wide.insertRange(Range<int>(3 * i, 3 * i + (i % 2) + 1), true);
    QString text;
    const double prefixMs = timed([&] {
        for (int i = 0; i < 100; ++i)
            text = OfflineLog::getRankPrefix(wide, QString());
    }) / 100;
    QString peerText;
    const double peerPrefixMs = timed([&] {
        for (int i = 0; i < 100; ++i) {
            peerText.clear();
            for (auto it = wide.begin(); it != wide.end() && peerText.size() < 20; ++it)
                peerText += Range<int>::toString(*it) + QLatin1Char(',');
        }
    }) / 100;
    std::printf("rank text of %d ranges: \"%s\" (goal: under 1 ms)\n", rangeCount,
                qPrintable(text));
    report("  getRankPrefix", prefixMs, peerPrefixMs);

    // A held stop's cost beyond its text.
    LogStop big(QString(1000, QLatin1Char('x')) + QStringLiteral(" <what>"), wide);
    big.setStopReason(LogStop::Signal);
    const int copies = 1000;
    const size_t before = mallinfo2().uordblks;
    {
        QList<LogStop> held;
        held.reserve(copies);
        const size_t reserved = mallinfo2().uordblks;
        for (int i = 0; i < copies; ++i)
            held.append(big);
        const size_t after = mallinfo2().uordblks;
        std::printf("a held stop beyond its text: %.0f bytes (goal: at most 1024); list %zu bytes\n",
                    double(after - reserved) / copies, reserved - before);
    }
    return 0;
}
