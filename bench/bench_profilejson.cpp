// Links: strix-profiler-analysis-gui strix-profiler-timelines strix-profiler-profile
// The profile JSON export: a single-threaded profile of 1,000 samples with
// 100 per-sample metrics, then one of 10,000 samples with 200 (a document
// past the 128 MB that Qt 5's JSON classes hold), each saved by our writer
// and read back into a selection. The peer writes the same numbers, one a
// line, with QByteArray::number alone. Prints the times, the ratio, the
// document's size and the growth of the peak memory beside it.
//
// Usage: profilejson [samples metrics]

#include "benchutil.h"

#include "profiler/analysis/gui/profilerdatajsonexport.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

void run(int samples, int metrics)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = 4;
    options.runtimeMs = qint64(samples) * 100;
    for (int m = 0; m < metrics; ++m)
        options.sampleMetrics << QStringLiteral("metric_%1").arg(m, 3, 10, QLatin1Char('0'));
    options.value = [](int s, int r) { return qint64(s) * 7919 + r * 104729; };
    auto profile = ProfileGenerator::readBack(*ProfileGenerator::profile(options));
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());

    resetPeak();
    const long before = statusKb("VmRSS:");
    PhaseClock clock;
    const QByteArray document = ProfilerDataJsonExport(&selection).toJson();
    const double ms = clock.wallMs();
    const long grew = statusKb("VmHWM:") - before;

    PhaseClock peerClock;
    QByteArray peer;
    for (int m = 0; m < metrics * 5; ++m) {
        for (int s = 0; s < samples; ++s) {
            peer.append(QByteArray::number(double(s) * 7919.5 + m, 'g',
                                           QLocale::FloatingPointShortest));
            peer.append(",\n");
        }
    }
    const double peerMs = peerClock.wallMs();
    std::printf("%d samples x %d metrics: export %9.1f ms  peer %9.1f ms  ratio %6.2f\n", samples,
                metrics, ms, peerMs, peerMs > 0 ? ms / peerMs : 0.0);
    std::printf("  document %.1f MB (peer %.1f MB); peak memory grew %.1f MB (%.2fx the "
                "document)\n",
                document.size() / 1048576.0, peer.size() / 1048576.0, grew / 1024.0,
                document.isEmpty() ? 0.0 : grew * 1024.0 / document.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2) {
        run(argument(argc, argv, 1, 1000), argument(argc, argv, 2, 100));
        return 0;
    }
    run(1000, 100);
    run(10000, 200);
    return 0;
}
