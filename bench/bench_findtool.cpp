// The find tool over a generated tree of source-like files, against
// `grep -r` over the same tree: the throughput of both, their ratio, and
// the longest turns of the event loop while the tool searched, in wall and
// processor time (a zero-interval timer measures the gaps). The throughputs
// are the best of several rounds, the turns the longest of all of them; the
// files stay in the page cache throughout.
//
// The tool is handed the list of files (as the find dialog does); grep
// walks the tree itself.
//
// Usage: findtool [megabytes] [files] [rounds]
// Goals: the tool at least half as fast as grep on fixed strings; no turn
// over 50 ms of processor time, at any load.

#include "bench/cputime.h"
#include "common/portal/findtoolimpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Result
{
    double seconds = 0;
    TurnTimes turns;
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
    TurnMeter turns;
    tool.init(paths, expression, regex, cs);
    QElapsedTimer total;
    total.start();
    turns.start();
    // start() itself runs the first step; it counts as a turn.
    tool.start();
    turns.turn();
    loop.exec();
    turns.stop();
    result.turns = turns;
    result.seconds = total.nsecsElapsed() / 1e9;
    return result;
}

// grep over the tree; its output goes to a file, since grep stops at the
// first match of a file when it sees its output is the null device.
// Negative seconds when grep cannot be run.
Result grep(const QString &grepPath, const QStringList &options, const QString &expression,
            const QString &tree, const QString &outputPath)
{
    Result result;
    result.seconds = -1;
    QProcess process;
    process.setStandardOutputFile(outputPath, QIODevice::Truncate);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(grepPath, options + QStringList{QStringLiteral("-e"), expression, tree});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() > 1)
        return result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    QFile output(outputPath);
    if (output.open(QIODevice::ReadOnly))
        result.hits = output.readAll().count('\n');
    return result;
}

// Source-like text: a fixed mix of lines, a rare line holding the needle in
// two spellings, and now and then a comment with non-ASCII letters.
QByteArray fileContent(qint64 bytes, quint32 seed)
{
    static const char *const lines[] = {
        "    for (int i = 0; i < count; ++i) total += values[i] * scale;\n",
        "    if (!result.isValid())\n",
        "        return false;\n",
        "}\n",
        "\n",
        "static QString describe(const Entry &entry, int depth)\n",
        "{\n",
        "    const auto it = std::find_if(items.begin(), items.end(), matches);\n",
        "    // Keep the order of the entries: callers rely on it.\n",
        "    m_pending.append(std::move(item));\n",
        "#include <vector>\n",
        "        qWarning() << \"unexpected state\" << state << \"in\" << where;\n",
        "    emit changed(index(row, 0), index(row, columnCount() - 1));\n",
        "    return QStringLiteral(\"%1:%2\").arg(host).arg(port);\n",
        "\tcase Kind::Other: break;\n",
        "    auto value = lookup(key); // may be null\n",
    };
    const int lineKinds = int(sizeof lines / sizeof *lines);
    QByteArray content;
    content.reserve(int(bytes) + 256);
    quint32 state = seed * 2654435761u + 1;
    int lineNo = 0;
    while (content.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        ++lineNo;
        if (lineNo % 1009 == 0)
            content += (lineNo / 1009) % 2 ? "    // TODO: find the needle here\r\n"
                                           : "    m_Needle = NEEDLE_DEFAULT;\n";
        else if (lineNo % 397 == 0)
            content += "    // Gr\xc3\xb6\xc3\x9f"
                       "e der Tabelle, \xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xce\xb1\xce\xb2\xce\xb3\n";
        else
            content += lines[(state >> 16) % lineKinds];
    }
    return content;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 200;
    const int files = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (megabytes < 1 || files < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: findtool [megabytes] [files] [rounds]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    const qint64 perFile = std::max<qint64>(1, qint64(megabytes) * 1024 * 1024 / files);
    const int perDirectory = 100;
    qint64 written = 0;
    for (int f = 0; f < files; ++f) {
        const QString subdir
            = tree + QStringLiteral("/d%1").arg(f / perDirectory, 3, 10, QLatin1Char('0'));
        const QString path = subdir + QStringLiteral("/source%1.cpp").arg(f);
        QFile out(path);
        if ((f % perDirectory == 0 && !QDir().mkpath(subdir)) || !out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Files of different sizes around the mean.
        const qint64 size = perFile / 2 + (perFile * (f % 7)) / 6;
        out.write(fileContent(size, quint32(f)));
        written += out.size();
    }
    QStringList paths;
    QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    const double mb = written / (1024.0 * 1024.0);
    std::printf("find tool over %d files in %d directories, %.0f MB, best of %d rounds\n", files,
                (files + perDirectory - 1) / perDirectory, mb, rounds);

    const QString grepPath = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grepPath.isEmpty())
        std::printf("  (no grep on the path: no ratios)\n");
    const QString grepOutput = dir.filePath(QStringLiteral("grep.out"));

    struct Case
    {
        const char *label;
        QString expression;
        bool regex;
        bool cs;
        QStringList grepOptions;
        bool goal;
    } cases[] = {
        {"text, case-sensitive", QStringLiteral("needle"), false, true,
         {QStringLiteral("-r"), QStringLiteral("-F")}, true},
        {"text, ignoring case", QStringLiteral("NEEDLE"), false, false,
         {QStringLiteral("-r"), QStringLiteral("-F"), QStringLiteral("-i")}, true},
        {"regular expression", QStringLiteral("TODO:\\s+\\w+"), true, true,
         {QStringLiteral("-r"), QStringLiteral("-E")}, false},
    };
    for (const Case &c : cases) {
        Result best;
        Result bestGrep;
        for (int round = 0; round < rounds; ++round) {
            const Result r = search(paths, c.expression, c.regex, c.cs);
            if (round == 0 || r.seconds < best.seconds)
                best.seconds = r.seconds;
            best.turns.add(r.turns);
            best.hits = r.hits;
            if (grepPath.isEmpty())
                continue;
            const Result g = grep(grepPath, c.grepOptions, c.expression, tree, grepOutput);
            if (g.seconds >= 0 && (bestGrep.seconds <= 0 || g.seconds < bestGrep.seconds))
                bestGrep = g;
        }
        std::printf("  %-22s %7.1f MB/s, %s, %d hits", c.label, mb / best.seconds,
                    best.turns.text().c_str(), best.hits);
        if (bestGrep.seconds > 0) {
            std::printf("; grep %s %7.1f MB/s, %d lines; ratio %.2f",
                        qPrintable(c.grepOptions.join(QLatin1Char(' '))), mb / bestGrep.seconds,
                        bestGrep.hits, bestGrep.seconds / best.seconds);
        }
        std::printf(c.goal ? " (goals: ratio >= 0.5, turn cpu <= 50 ms)\n"
                           : " (goal: turn cpu <= 50 ms)\n");
    }
    return 0;
}
