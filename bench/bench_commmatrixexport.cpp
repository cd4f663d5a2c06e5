// Links: strix-profiler-mainwindow strix-profiler-responses strix-profiler-profile-words
// The export of a profile's MPI communication matrices as the offline run
// writes it, table built and files written: 1,024 ranks x 3 dense matrices
// (1M pairs) as text and as CSV, goal 3 s each and 300 MB of peak memory;
// 100,000 ranks x 6 neighbours, goal 2 s. The peer writes one plain CSV row
// per pair straight from the matrices' rows, with no table of pairs: the
// least any export of the same rows must do.
//
// Usage: commmatrixexport [dense ranks (1024)] [sparse ranks (100000)]

#include "benchutil.h"

#include "common/utils/suiteenv.h"
#include "profiler/mainwindow/mpicommmatrixexportwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Makes three matrices from a formula, then times the text and CSV writers on them, first for a
// dense set and then for a sparse one. Each measurement goes through one helper, which takes the
// writer's time and peak memory before it runs the plain peer on the same list. The output files
// share one temporary directory and are overwritten from run to run.
QList<MpiCommMatrixData> matrices(int ranks, int neighbours)
{
    QList<MpiCommMatrixData> result;
    const char *const names[] = {"mpi_comm_calls", "mpi_comm_bytes", "mpi_comm_time"};
    for (int m = 0; m < 3; ++m) {
        QList<std::tuple<int, int, unsigned long long>> values;
        values.reserve(ranks * neighbours);
        for (int s = 0; s < ranks; ++s) {
            for (int k = 0; k < neighbours; ++k) {
                // With at least as many neighbours as ranks, k is the destination itself, the
                // sender included. Otherwise a rank sends to the ones after it, wrapping at the
                // end: with 100,000 ranks, rank 99,999 sends to 0 through 5.
                const int d = neighbours >= ranks ? k : (s + k + 1) % ranks;
                // The figures repeat from run to run and stay within 0 to 999; sender 1 to
                // destination 2 in matrix 0 gives 7 + 26 = 33.
                values.append({s, d, (unsigned long long)((s * 7 + d * 13 + m) % 1000)});
            }
        }
        result.append(MpiCommMatrixData(QString::fromLatin1(names[m]),
                                        QStringLiteral("Matrix %1").arg(m), 999, std::nullopt,
                                        values));
    }
    return result;
}

void peer(const QList<MpiCommMatrixData> &list, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    // Only the first matrix is walked: the three hold the same pairs, and a pair gets one row. The
    // list must not be empty.
    const MpiCommMatrixData &first = list.first();
    for (auto line = first.lines().cbegin(); line != first.lines().cend(); ++line) {
        for (auto bucket = line.value().cbegin(); bucket != line.value().cend(); ++bucket) {
            // Destinations are kept as half-open ranges under their bucket, so a range from 3 to 6
            // writes rows for 3, 4 and 5. The bucket is written counting from 1.
            for (const Range<int> range : bucket.value()) {
                for (int d = range.first; d < range.end; ++d)
                    out << line.key() << ',' << d << ',' << bucket.key() + 1 << ",,\n";
            }
        }
    }
}

template<typename Write>
void timed(const char *what, double goalMs, const Write &write, const std::function<void()> &plain)
{
    // The resident size is taken before the peak is reset, so that the difference printed below is
    // what the writer added to the matrices already in memory.
    const qint64 before = statusKb("VmRSS");
    const bool peakReset = resetPeak();
    // A single round, as the peak belongs to one run; it is read before the peer starts, which
    // would otherwise count towards it.
    const double ms = fastestMs(1, write);
    const qint64 peak = statusKb("VmHWM");
    const double peerMs = fastestMs(1, plain);
    std::printf("%-40s %8.1f ms   peer %8.1f ms   ratio %5.1f   (goal %.0f ms)", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goalMs);
    // Without a reset the high-water mark could stem from earlier work, so no memory figure is
    // printed.
    if (peakReset)
        std::printf("   peak %.1f MB over %.1f MB (goal 300 MB)", (peak - before) / 1024.0,
                    before / 1024.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int dense = argument(argc, argv, 1, 1024);
    const int sparse = argument(argc, argv, 2, 100000);
    qputenv("STRIX_MPI_MATRIX_NUM_BUCKETS", "20");
    // Dropped after the variable is set and before the first matrix is made, so that no value
    // cached earlier is used in its place.
    discardEnvCache();
    QTemporaryDir dir;

    const auto run = [&dir](const QList<MpiCommMatrixData> &list, const char *label,
                            double goalMs) {
        const QString text = dir.filePath(QStringLiteral("comm.txt"));
        const QString pairs = dir.filePath(QStringLiteral("comm.csv"));
        const QString bounds = dir.filePath(QStringLiteral("comm.bounds.csv"));
        const QString plain = dir.filePath(QStringLiteral("peer.csv"));
        // The temporary string behind qPrintable lives until the whole call returns, so the label
        // stays valid while timed prints it.
        timed(qPrintable(QStringLiteral("%1, text").arg(QLatin1String(label))), goalMs,
              [&] {
                  QFile file(text);
                  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                  // Declared after its file, the stream is destroyed first and flushes into a file
                  // still open; both happen inside the lambda, so the flush and close are timed
                  // too.
                  QTextStream out(&file);
                  MpiCommMatrixDataExport::writeText(out, list);
              },
              [&] { peer(list, plain); });
        timed(qPrintable(QStringLiteral("%1, CSV").arg(QLatin1String(label))), goalMs,
              [&] {
                  QFile pairFile(pairs);
                  QFile boundsFile(bounds);
                  pairFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
                  boundsFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
                  QTextStream pairOut(&pairFile);
                  QTextStream boundsOut(&boundsFile);
                  MpiCommMatrixDataExport::writeCsv(pairOut, boundsOut, list);
              },
              [&] { peer(list, plain); });
    };

    QElapsedTimer made;
    made.start();
    {
        // The inner scope frees the dense matrices before the sparse ones are made, so the two
        // sets are never held together.
        const QList<MpiCommMatrixData> list = matrices(dense, dense);
        std::printf("%d ranks x 3 dense matrices made in %.0f ms\n", dense, elapsedMs(made));
        run(list, "dense", 3000);
    }
    made.restart();
    const QList<MpiCommMatrixData> list = matrices(sparse, 6);
    std::printf("%d ranks x 6 neighbours x 3 matrices made in %.0f ms\n", sparse, elapsedMs(made));
    run(list, "sparse", 2000);
    return 0;
}
