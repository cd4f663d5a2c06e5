// Links: strix-profiler-session strix-widgets
// The profiler's command line, read the way start-up reads it (the parser
// made, every option parsed and checked, ranks through the process list's
// validator):
//  - --select-ranks with 100,000 ranges against a job of 1,000,000
//    processes (goal under 200 ms); the peer splits the same text into
//    ranges and keeps those inside the job, the least any reader must do;
//  - a command line of 10,000 arguments (goal under 100 ms); the peer sorts
//    the same arguments into a table of values by option name.
// Each figure is the fastest of several rounds, the two ways by turns.
//
// Usage: lumargparser [rounds]

#include "benchutil.h"

#include "common/widgets/processsetvalidator.h"
#include "profiler/session/lumargparser.h"

#include <QCoreApplication>
#include <QHash>
#include <QVector>

#include <cstdio>

namespace {

double parseMs(const QStringList &args, int *check)
{
    QElapsedTimer timer;
    timer.start();
    LUMArgParser parser(args, Platform::Other);
    parser.parseAll();
    const double ms = elapsedMs(timer);
    *check += parser.hasError() ? 1000000 : parser.getSelectRanksText().size()
            + parser.getEnabledMetrics().size();
    return ms;
}

// Ranges split at "," and "-", read as numbers, kept inside [0, count).
double peerRanksMs(const QString &text, int count, int *check)
{
    QElapsedTimer timer;
    timer.start();
    QVector<QPair<int, int>> ranges;
    for (const QStringRef &item : text.splitRef(QLatin1Char(','))) {
        const int dash = item.indexOf(QLatin1Char('-'));
        const int first = (dash < 0 ? item : item.left(dash)).toInt();
        const int last = dash < 0 ? first : item.mid(dash + 1).toInt();
        if (first < count)
            ranges.append(qMakePair(first, qMin(last, count - 1)));
    }
    const double ms = elapsedMs(timer);
    *check += ranges.size();
    return ms;
}

double peerTableMs(const QStringList &args, int *check)
{
    QElapsedTimer timer;
    timer.start();
    QHash<QString, QStringList> table;
    for (const QString &arg : args) {
        const int equals = arg.indexOf(QLatin1Char('='));
        table[arg.left(equals)].append(equals < 0 ? QString() : arg.mid(equals + 1));
    }
    const double ms = elapsedMs(timer);
    *check += table.size();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argument(argc, argv, 1, 5);
    LUMAndYardstickCommonArgs::setRankListChecker(&ProcessSetValidator::readRankList);
    int check = 0;

    // Ranges of five ranks, ten apart, up to rank 999,994.
    QStringList items;
    for (int i = 0; i < 100000; ++i)
        items.append(QStringLiteral("%1-%2").arg(i * 10).arg(i * 10 + 4));
    const QString ranks = items.join(QLatin1Char(','));
    const QStringList rankArgs {QStringLiteral("strix"), QStringLiteral("--select-ranks=") + ranks,
                                QStringLiteral("-n"), QStringLiteral("1000000")};
    const auto [ranksMs, ranksPeerMs] = fastestByTurnsMs(
        rounds, [&] { return parseMs(rankArgs, &check); },
        [&] { return peerRanksMs(ranks, 1000000, &check); });
    std::printf("%-44s wall %8.1f ms  (goal 200 ms)\n", "select-ranks, 100,000 ranges, 1e6 ranks",
                ranksMs);
    std::printf("%-44s wall %8.1f ms  ratio %.1f\n", "peer: split and clamp the ranges",
                ranksPeerMs, ranksMs / qMax(ranksPeerMs, 0.001));

    // 10,000 arguments: metric names, excluded remarks, then the run.
    QStringList longArgs {QStringLiteral("strix")};
    for (int i = 0; i < 5000; ++i)
        longArgs.append(QStringLiteral("--enable-metrics=metric_%1").arg(i));
    for (int i = 0; i < 4996; ++i)
        longArgs.append(QStringLiteral("--exclude-compiler-remarks=pass_%1").arg(i));
    longArgs += {QStringLiteral("--profile"), QStringLiteral("--no-mpi"), QStringLiteral("./a.out"),
                 QStringLiteral("input.dat")};
    const auto [longMs, longPeerMs] = fastestByTurnsMs(
        rounds, [&] { return parseMs(longArgs, &check); },
        [&] { return peerTableMs(longArgs, &check); });
    std::printf("%-44s wall %8.1f ms  (goal 100 ms)\n", "command line of 10,000 arguments", longMs);
    std::printf("%-44s wall %8.1f ms  ratio %.1f\n", "peer: table of values by option",
                longPeerMs, longMs / qMax(longPeerMs, 0.001));
    return check > 0 ? 0 : 1;
}
