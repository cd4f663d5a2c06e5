// Links: strix-profiler-analysis-gui strix-profiler-analysis strix-profiler-responses
// The MPI call statistics window over 500 call kinds of a 100,000-rank job,
// each with its two 30-bin histograms: the window made, its table filled
// and sorted by the time in calls, and the first call's statistics and
// histogram shown and painted, goal 200 ms (peer: a plain table widget
// filled with the same texts and sorted).
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there
// is no display.
//
// Usage: mpicallstatistics [call kinds (500)] [ranks (100000)]

#include "benchutil.h"

#include "profiler/analysis/gui/lummpicallmetricsdialog.h"

#include <QApplication>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace {

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-58s %9.1f ms   peer %8.1f ms   ratio %6.1f   (goal %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

MpiCallMetrics rankBundle(int rank, int kinds)
{
    QVector<unsigned long long> sizeLimits;
    QVector<double> timeLimits;
    for (int i = 0; i < 29; ++i) {
        sizeLimits.append(1ULL << (i + 2));
        timeLimits.append(1e-6 * (1 << i));
    }
    MpiCallMetrics bundle(rank);
    for (int k = 0; k < kinds; ++k) {
        QVector<quint64> counts(30, 0);
        counts[(k + rank) % 30] = quint64(k % 7 + 1);
        QVector<unsigned long long> sizeTotals(30, 0);
        QVector<double> timeTotals(30, 0.0);
        const QString name = k == 0 ? QStringLiteral("collective")
            : k == 1                ? QStringLiteral("point-to-point")
                                    : QStringLiteral("MPI_Call_%1").arg(k);
        bundle.addCall(MpiCallMetric(rank, name, SampleValue(qulonglong(k % 13 + rank % 3)),
                                     SampleValue(qulonglong(k * 64)), SampleValue(qulonglong(k * 32)),
                                     SampleValue(0.001 * ((k * 37) % 500) + 0.0001 * rank),
                                     MPICallHistogram<unsigned long long>(sizeLimits, counts, sizeTotals),
                                     MPICallHistogram<double>(timeLimits, counts, timeTotals)));
    }
    return bundle;
}

// The job's statistics over the ranks: bundles of powers of two made by
// merging one with a copy of itself, then those of the count's bits merged.
MpiCallMetrics job(int kinds, int ranks)
{
    MpiCallMetrics power = rankBundle(0, kinds);
    power.merge(rankBundle(1, kinds));
    MpiCallMetrics result;
    bool first = true;
    int left = ranks / 2;
    while (left > 0) {
        if (left & 1) {
            if (first)
                result = power;
            else
                result.merge(power);
            first = false;
        }
        left >>= 1;
        if (left > 0) {
            MpiCallMetrics copy = power;
            power.merge(copy);
        }
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int kinds = argument(argc, argv, 1, 500);
    const int ranks = argument(argc, argv, 2, 100000);
    const MpiCallMetrics metrics = job(kinds, ranks);
    std::printf("%d call kinds over %llu ranks\n", int(metrics.calls().size()),
                (unsigned long long)metrics.numMerged());

    const double ms = fastestMs(3, [&] {
        LUMMpiCallMetricsDialog dialog(metrics);
        dialog.show();
        dialog.repaint();
        QCoreApplication::processEvents();
    });
    const double peerMs = fastestMs(3, [&] {
        QTableWidget table(0, 5);
        const QSet<QString> calls = metrics.calls();
        const QStringList names(calls.begin(), calls.end());
        table.setRowCount(names.size());
        for (int row = 0; row < names.size(); ++row) {
            const MpiCallMetric call = metrics.metricsFor(names.at(row));
            table.setItem(row, 0, new QTableWidgetItem(names.at(row)));
            table.setItem(row, 1, new QTableWidgetItem(QString::number(call.numCalls().mean().to_double(), 'f', 2)));
            table.setItem(row, 2, new QTableWidgetItem(QString::number(call.timeSeconds().mean().to_double(), 'f', 2)));
            table.setItem(row, 3, new QTableWidgetItem(QString::number(call.numBytesSent().mean().to_double(), 'f', 2)));
            table.setItem(row, 4, new QTableWidgetItem(QString::number(call.numBytesRecv().mean().to_double(), 'f', 2)));
        }
        table.sortItems(2, Qt::DescendingOrder);
        table.show();
        table.repaint();
        QCoreApplication::processEvents();
    });
    char what[128];
    std::snprintf(what, sizeof what, "%d call kinds: window filled, sorted, first call shown", kinds);
    report(what, ms, peerMs, "200 ms");
    return 0;
}
