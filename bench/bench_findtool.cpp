// The find tool over generated source-like files: throughput, and the
// longest time the event loop went without a turn while it searched (a
// zero-interval timer measures the gaps).
//
// Usage: findtool [megabytes] [files]   goals: 100 MB/s or more; no turn over 100 ms

#include "common/portal/findtoolimpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Result
{
    double seconds = 0;
    qint64 longestGapMs = 0;
    int hits = 0;
};

Result search(const QStringList &paths, const QString &expression, bool regex, bool cs)
{
    FindToolImpl tool;
    Result result;
    QEventLoop loop;
    QObject::connect(&tool, &FindToolImpl::finished, &loop, [&](int hits, int, int) {
        result.hits = hits;
        loop.quit();
    });
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        result.longestGapMs = std::max(result.longestGapMs, gap.restart());
    });
    tool.init(paths, expression, regex, cs);
    QElapsedTimer total;
    total.start();
    gap.start();
    ticker.start();
    // start() itself runs the first step; it counts as a turn.
    tool.start();
    result.longestGapMs = std::max(result.longestGapMs, gap.restart());
    loop.exec();
    result.seconds = total.nsecsElapsed() / 1e9;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;

    QTemporaryDir dir;
    QStringList paths;
    const QByteArray line = "    for (int i = 0; i < count; ++i) total += values[i] * scale;\n";
    const QByteArray rare = "    // TODO: needle in the haystack\n";
    const qint64 perFile = qint64(megabytes) * 1024 * 1024 / files;
    qint64 written = 0;
    for (int f = 0; f < files; ++f) {
        const QString path = dir.filePath(QStringLiteral("source%1.cpp").arg(f));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += (i == 500) ? rare : line;
        for (qint64 n = 0; n < perFile; n += block.size())
            out.write(block);
        written += out.size();
        paths.append(path);
    }
    const double mb = written / (1024.0 * 1024.0);
    std::printf("find tool over %d files, %.0f MB\n", files, mb);

    struct Case
    {
        const char *label;
        QString expression;
        bool regex;
        bool cs;
    } cases[] = {
        {"text, case-sensitive", QStringLiteral("needle"), false, true},
        {"text, ignoring case", QStringLiteral("NEEDLE"), false, false},
        {"regular expression", QStringLiteral("TODO:\\s+\\w+"), true, true},
    };
    for (const Case &c : cases) {
        const Result r = search(paths, c.expression, c.regex, c.cs);
        std::printf("  %-22s %7.1f MB/s, longest turn %lld ms, %d hits (goals: >= 100 MB/s, "
                    "<= 100 ms)\n",
                    c.label, mb / r.seconds, static_cast<long long>(r.longestGapMs), r.hits);
    }
    return 0;
}
