// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-resources
// The HTML report: a complete report of many messages serialised with its
// scripts inlined, rows appended to a growing section file, and a leak
// report of many ranks and locations; each beside a plain peer that writes
// the same rows with QXmlStreamWriter.
//
// Usage: htmlreport [messages] [section rows] [ranks] [locations]

#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/logbook/ui/htmlreportfiles.h"

#include "benchutil.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString messageText(int i)
{
    return QStringLiteral("Process stopped at solver.c:%1 in iteration %2").arg(i % 500).arg(i);
}

// The peer: the same rows as plain XML text, without a document tree.
double peerMs(int rows)
{
    return fastestMs(1, [rows] {
        QByteArray out;
        QXmlStreamWriter writer(&out);
        writer.writeStartElement(QStringLiteral("tbody"));
        for (int i = 0; i < rows; ++i) {
            writer.writeStartElement(QStringLiteral("tr"));
            for (int c = 0; c < 4; ++c)
                writer.writeTextElement(QStringLiteral("td"), QString::number(i));
            writer.writeTextElement(QStringLiteral("td"), messageText(i));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

void report(const char *what, double ours, double peer)
{
    std::printf("%-44s %9.1f ms  peer %9.1f ms  ratio %6.2f\n", what, ours, peer,
                peer > 0 ? ours / peer : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int messages = argument(argc, argv, 1, 100000);
    const int sectionRows = argument(argc, argv, 2, 20000);
    const int ranks = argument(argc, argv, 3, 1000);
    const int locations = argument(argc, argv, 4, 100);
    QTemporaryDir dir;

    // Complete report: every message into the document, then one write.
    {
        const QFileInfo file(dir.filePath(QStringLiteral("complete.html")));
        const double ours = fastestMs(1, [&] {
            std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
                file, nullptr, QStringLiteral("Offline Log"), QStringLiteral("Offline Log"), false));
            log->open();
            for (int i = 0; i < messages; ++i) {
                LogMessage message(messageText(i), CompactSet<int>());
                log->log(&message);
            }
        });
        char what[80];
        std::snprintf(what, sizeof what, "complete report, %d messages", messages);
        report(what, ours, peerMs(messages));
    }

    // Section file: the time per row stays flat as the file grows.
    {
        const QFileInfo file(dir.filePath(QStringLiteral("section.html")));
        std::vector<std::unique_ptr<HtmlLog>> logs;
        for (HtmlLog *log : HtmlLog::create(file, nullptr, false)) {
            logs.emplace_back(log);
            log->open();
        }
        HtmlLog *section = logs.at(2).get();
        const int quarter = std::max(1, sectionRows / 4);
        // The longest single row is the longest the GUI thread waits.
        double longest = 0;
        for (int part = 0; part < 4; ++part) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < quarter; ++i) {
                LogMessage message(messageText(i), CompactSet<int>());
                QElapsedTimer row;
                row.start();
                section->log(&message);
                longest = std::max(longest, elapsedMs(row));
            }
            std::printf("section file rows %7d-%7d            %9.4f ms a row\n", part * quarter,
                        (part + 1) * quarter, elapsedMs(timer) / quarter);
        }
        std::printf("%-44s %9.4f ms\n", "longest single row", longest);
        std::printf("%-44s peer %9.4f ms a row\n", "", peerMs(quarter) / quarter);
    }

    // Leak report.
    {
        QList<RankAllocations> list;
        for (int r = 0; r < ranks; ++r) {
            RankAllocations rank;
            rank.rank = r;
            for (int l = 0; l < locations; ++l) {
                FunctionAllocations f;
                f.function = QStringLiteral("alloc_%1 (src/f%1.c:%2)").arg(l).arg(r % 50 + 1);
                f.size = quint64(1000 + (l * 37 + r) % 5000);
                f.count = 1;
                f.backtraces.append(BacktraceAllocations{f.size, 1, {QStringLiteral("malloc"), f.function}});
                rank.totals.size += f.size;
                rank.totals.count += 1;
                rank.functions.append(f);
            }
            list.append(rank);
        }
        std::sort(list.begin(), list.end(), [](const RankAllocations &a, const RankAllocations &b) {
            return a.totals.size > b.totals.size;
        });
        const LogLeaks leaks(list, ranks, QString(), ranks, locations, 5);
        const double ours = fastestMs(1, [&] {
            HtmlLog log(nullptr, QStringLiteral("Leaks"), QString(), true);
            log.printLeakReport();
            log.print(&leaks);
            const QString text = log.toString();
            Q_UNUSED(text)
        });
        char what[80];
        std::snprintf(what, sizeof what, "leak report, %d ranks x %d locations", ranks, locations);
        report(what, ours, peerMs(ranks * locations));
    }
    return 0;
}
