// The gzip framing of profile files against zlib on one thread, on the same
// generated profile text: deflate with one worker and with several (one
// gzip member either way), and inflate.
//
// Usage: gzip [megabytes] [workers] [rounds]
// Links: strix-profiler-profile

#include "benchutil.h"
#include "profiler/profile/gzip.h"
#include "zlibpeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>

#include <zlib.h>

#include <cstdio>

namespace {

// Profile-like XML: samples of call-tree nodes with metrics over ranks.
QByteArray generatedProfile(qint64 bytes)
{
    static const char *const functions[]
        = {"main",         "solve",         "MPI_Recv",    "MPI_Allreduce",
           "compute_flux", "exchange_halo", "write_output"};
    QByteArray text;
    // The size is narrowed to int here and in the resize below, so the requested size must stay
    // under 2048 MiB.
    text.reserve(int(bytes + 4096));
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile numSamples=\"0\">\n";
    // The fixed seed gives the same text on every run, so packed sizes and times can be compared
    // between runs.
    QRandomGenerator random(11);
    int sample = 0;
    while (text.size() < bytes) {
        text += "  <sample index=\"" + QByteArray::number(sample++) + "\">\n";
        for (int node = 0; node < 40; ++node) {
            text += "    <node name=\"";
            // The bound 7 is the number of entries in functions; change both together or the index
            // runs past the table.
            text += functions[random.bounded(7)];
            text += "\" file=\"/home/user/src/solver/flux.c\" line=\""
                + QByteArray::number(random.bounded(2000)) + "\" active=\""
                + QByteArray::number(random.bounded(512)) + "\">\n";
            text += "      <metric id=\"cpu_time\" min=\""
                + QByteArray::number(random.bounded(1000)) + "\" max=\""
                + QByteArray::number(random.bounded(100000)) + "\" mean=\""
                + QByteArray::number(random.generateDouble() * 1000.0, 'g', 9) + "\"/>\n";
            text += "    </node>\n";
        }
        text += "  </sample>\n";
    }
    // The loop tests the size between whole samples and so overshoots; this cuts to the exact byte
    // count. The text then has no closing profile tag, which does no harm as it is packed and
    // compared as plain bytes.
    text.resize(int(bytes));
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argument(argc, argv, 1, 100);
    const int workers = argument(argc, argv, 2, 8);
    const int rounds = argument(argc, argv, 3, 3);
    // Widened before the shift: 100 becomes 104,857,600 bytes.
    const QByteArray data = generatedProfile(qint64(megabytes) << 20);
    std::printf("%d MiB of generated profile text, %d rounds\n", megabytes, rounds);

    QByteArray zlibPacked;
    // The packed bytes are kept because both inflate timings below read this same stream.
    const double zlibDeflateMs = fastestMs(rounds, [&] { zlibDeflate(data, &zlibPacked); });
    // Bytes per millisecond over 1e3 is decimal MB/s: 104,857,600 bytes in 500 ms print as 209.7.
    std::printf("zlib deflate, one thread        %9.1f ms  %6.1f MB/s  %lld bytes\n", zlibDeflateMs,
                data.size() / zlibDeflateMs / 1e3, qint64(zlibPacked.size()));

    QByteArray ours;
    for (int threads : {1, workers}) {
        // The worker count reaches gzip::gzip through the global pool, not as an argument.
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const double ms = fastestMs(rounds, [&] { ours = gzip::gzip(data); });
        std::printf("gzip::gzip, %2d worker(s)        %9.1f ms  %6.1f MB/s  %lld bytes  "
                    "speed %.2fx of zlib\n",
                    threads, ms, data.size() / ms / 1e3, qint64(ours.size()), zlibDeflateMs / ms);
        // Checked outside the timed call, on the result of the last round.
        if (gzip::ungzip(ours) != data) {
            std::printf("round trip FAILED\n");
            return 1;
        }
    }

    QByteArray unpacked;
    const double zlibInflateMs
        = fastestMs(rounds, [&] { zlibInflate(zlibPacked, &unpacked, data.size()); });
    std::printf("zlib inflate, one thread        %9.1f ms  %6.1f MB/s\n", zlibInflateMs,
                data.size() / zlibInflateMs / 1e3);
    const double oursMs = fastestMs(rounds, [&] { unpacked = gzip::ungzip(zlibPacked); });
    std::printf("gzip::ungzip                    %9.1f ms  %6.1f MB/s  speed %.2fx of zlib\n",
                oursMs, data.size() / oursMs / 1e3, zlibInflateMs / oursMs);
    // Compared before the array is emptied for the memory figure; a mismatch shows in the exit
    // code at the end.
    const bool same = unpacked == data;

    // What inflating costs beyond the content itself: the array grows to
    // the size the trailer states at once instead of doubling.
    unpacked.clear();
    // The earlier result has to be released before VmRSS is read, or it would count towards the
    // baseline and hide part of the growth.
    unpacked.squeeze();
    // Without a reset VmHWM would still hold the peak of the earlier phases, so the figure is left
    // out.
    if (resetPeak()) {
        const qint64 before = statusKb("VmRSS");
        unpacked = gzip::ungzip(zlibPacked);
        const qint64 peak = statusKb("VmHWM");
        std::printf("gzip::ungzip peak memory        %9.1f MiB for %d MiB of content (%.2fx)\n",
                    (peak - before) / 1024.0, megabytes, (peak - before) / 1024.0 / megabytes);
    }
    return same ? 0 : 1;
}
