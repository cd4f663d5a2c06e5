// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-resources
// The HTML report: a complete report of many messages and stacks tables
// (time and peak memory), a report of about 100 MB serialised with its
// scripts inlined, rows appended to a growing section file (per row and as
// the longest turn of the event loop appending them), and a leak report of
// many ranks and locations; each beside a plain peer that writes the same
// rows with QXmlStreamWriter, with the ratio and the goal.
//
// Usage: htmlreport [messages] [stacks tables] [stack rows] [section rows]
//                   [ranks] [locations] [MB]

#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/logbook/ui/htmlreportfiles.h"

#include "benchutil.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The line number repeats every 500 messages while the iteration keeps each text distinct: 1234
// gives "solver.c:234 in iteration 1234".
QString messageText(int i)
{
    return QStringLiteral("Process stopped at solver.c:%1 in iteration %2").arg(i % 500).arg(i);
}

// Row 0 carries a "* " mark. Table 12, row 405 gives "solve_405 (src/solve2.c:6)", so tables ten
// apart have equal texts.
QString frameText(int table, int row)
{
    return QStringLiteral("%1solve_%2 (src/solve%3.c:%4)")
        .arg(row == 0 ? QStringLiteral("* ") : QString())
        .arg(row)
        .arg(table % 10)
        .arg(row % 400 + 1);
}

// The first entry is a QStringList with the column titles, the others are QVariantLists of a rank
// range and a frame, so the list has rows + 1 entries.
QList<QVariant> stackRows(int table, int rows)
{
    QList<QVariant> list;
    list.append(QVariant(QStringList{QStringLiteral("Processes"), QStringLiteral("Function")}));
    for (int r = 0; r < rows; ++r)
        list.append(QVariant(QVariantList{QStringLiteral("0-%1").arg(r % 64), frameText(table, r)}));
    return list;
}

// Five cells a row: the number four times as filler for the short columns, then the text. All
// peers but the stacks tables go through here, so a change shifts their ratios together.
void writeRow(QXmlStreamWriter &writer, int i, const QString &textCell)
{
    writer.writeStartElement(QStringLiteral("tr"));
    for (int c = 0; c < 4; ++c)
        writer.writeTextElement(QStringLiteral("td"), QString::number(i));
    writer.writeTextElement(QStringLiteral("td"), textCell);
    writer.writeEndElement();
}

// The peer: the same rows as plain XML text, without a document tree.
double peerMs(int rows)
{
    // Writes to memory, so the time holds no file access; making the message texts is part of it.
    return fastestMs(1, [rows] {
        QByteArray out;
        QXmlStreamWriter writer(&out);
        writer.writeStartElement(QStringLiteral("tbody"));
        for (int i = 0; i < rows; ++i)
            writeRow(writer, i, messageText(i));
        writer.writeEndElement();
    });
}

// The goal is printed as text and not checked; a peer time of 0 prints a ratio of 0.00 instead of
// dividing by it.
void report(const char *what, double ours, double peer, const char *goal)
{
    std::printf("%-44s %9.1f ms  peer %9.1f ms  ratio %6.2f  (goal %s)\n", what, ours, peer,
                peer > 0 ? ours / peer : 0.0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. It replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int messages = argument(argc, argv, 1, 100000);
    const int stacksTables = argument(argc, argv, 2, 100);
    const int stackRowCount = argument(argc, argv, 3, 1000);
    const int sectionRows = argument(argc, argv, 4, 20000);
    const int ranks = argument(argc, argv, 5, 1000);
    const int locations = argument(argc, argv, 6, 100);
    const int megabytes = argument(argc, argv, 7, 100);
    QTemporaryDir dir;

    // Complete report: every message and stacks table into the document,
    // then serialised and written; time and the peak memory of the whole.
    {
        const QString path = dir.filePath(QStringLiteral("complete.html"));
        const qint64 before = statusKb("VmRSS");
        // If the reset fails the run goes on, and the memory line is marked, since the peak may
        // then stem from before this block.
        const bool peakReset = resetPeak();
        qint64 bytes = 0;
        // The complete report as a session writes it: opened, its sections
        // started, every event handed in, then written whole and renamed
        // over its target when the log goes.
        const double ours = fastestMs(1, [&] {
            std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
                QFileInfo(path), nullptr, QStringLiteral("Offline Log"),
                QStringLiteral("Offline Log"), false));
            // A log that cannot be opened ends the timed call early; bytes stays 0, which shows in
            // the printed report size.
            if (log->open() != 0)
                return;
            // Spreads the tables evenly: 100,000 messages and 100 tables give one at every 1,000th
            // message. The inner max keeps a table count of 0 from dividing by zero, the outer one
            // keeps the modulo below from a zero divisor when there are fewer messages than
            // tables.
            const int every = std::max(1, messages / std::max(1, stacksTables));
            int tables = 0;
            for (int i = 0; i < messages; ++i) {
                // The message lives for one pass of the loop, so the log must not keep the pointer
                // after handleMessage returns.
                LogMessage message(messageText(i), CompactSet<int>());
                log->handleMessage(&message);
                // The count is tested too because the division rounds down: 10 messages and 4
                // tables give a step of 2, which would hit five times.
                if (i % every == 0 && tables < stacksTables) {
                    QMap<LogData::Type, LogData> set;
                    set.insert(LogData::Stacks,
                               LogData::create(LogData::Stacks,
                                               QVariant(stackRows(tables++, stackRowCount)), {}));
                    log->handleData(set);
                }
            }
            // Destroying the log is what writes the file, so it belongs inside the timed call, and
            // the size can be read only afterwards.
            log.reset();
            bytes = QFileInfo(path).size();
        });
        // Read before the peer runs, so that the peer's memory is not counted.
        const qint64 peak = statusKb("VmHWM");
        // Follows the same message and table steps as above and writes to a file of its own beside
        // the report.
        const double peer = fastestMs(1, [&] {
            QFile file(path + QStringLiteral(".peer"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            QXmlStreamWriter writer(&file);
            writer.writeStartElement(QStringLiteral("tbody"));
            const int every = std::max(1, messages / std::max(1, stacksTables));
            int tables = 0;
            for (int i = 0; i < messages; ++i) {
                writeRow(writer, i, messageText(i));
                if (i % every == 0 && tables < stacksTables) {
                    writer.writeStartElement(QStringLiteral("table"));
                    for (int r = 0; r < stackRowCount; ++r) {
                        writer.writeStartElement(QStringLiteral("tr"));
                        writer.writeTextElement(QStringLiteral("td"), QStringLiteral("0-%1").arg(r % 64));
                        writer.writeTextElement(QStringLiteral("td"), frameText(tables, r));
                        writer.writeEndElement();
                    }
                    writer.writeEndElement();
                    ++tables;
                }
            }
            writer.writeEndElement();
        });
        char what[120];
        std::snprintf(what, sizeof what, "complete report, %d messages, %d x %d stacks", messages,
                      stacksTables, stackRowCount);
        report(what, ours, peer, "5000 ms");
        // The file size is in decimal MB, while the memory figures are kB divided by 1024.
        std::printf("%-44s %9.1f MB  peak %7.1f MB over %6.1f MB before%s  (goal 1024 MB)\n",
                    "  report size, peak memory", double(bytes) / 1e6, double(peak - before) / 1024,
                    double(before) / 1024, peakReset ? "" : " (peak not reset)");
    }

    // A report of about the given size serialised: the tree to text with
    // the five resources put in, then UTF-8 as written to the file.
    {
        // About 950 characters a line, so with the markup a row comes to roughly 1 kB and 1,000
        // rows to a megabyte. The angle brackets, ampersand and quotes give the serialiser
        // characters to escape.
        const QString line = QStringLiteral("Rank %1 wrote a long line of output <%2> & \"%3\" ")
                             + QString(900, QLatin1Char('x'));
        HtmlLog log(nullptr, QStringLiteral("Offline Log"), QStringLiteral("Offline Log"), false);
        log.printMessageTable();
        const int rows = std::max(1, megabytes * 1000);
        // Filling the tree is left outside the timings; the two measurements below read the same
        // finished document.
        for (int i = 0; i < rows; ++i) {
            LogMessage message(line.arg(i).arg(i % 7).arg(i % 13), CompactSet<int>());
            log.print(&message);
        }
        qint64 bytes = 0;
        const double ours = fastestMs(1, [&] { bytes = log.toString().toUtf8().size(); });
        // The bare document tree to text and UTF-8, as a baseline: what the time above has beyond
        // this is the log's own work in toString.
        const double saved = fastestMs(1, [&] { (void)log.getDocument().toString(0).toUtf8().size(); });
        const double peer = fastestMs(1, [&] {
            QByteArray out;
            QXmlStreamWriter writer(&out);
            writer.writeStartElement(QStringLiteral("tbody"));
            for (int i = 0; i < rows; ++i)
                writeRow(writer, i, line.arg(i).arg(i % 7).arg(i % 13));
            writer.writeEndElement();
        });
        char what[120];
        std::snprintf(what, sizeof what, "serialise a %.0f MB report", double(bytes) / 1e6);
        report(what, ours, peer, "3000 ms");
        std::printf("%-44s %9.1f ms  (QDomDocument::toString, no resources)\n", "", saved);
    }

    // Section file: the time per row stays flat as the file grows.
    {
        const QFileInfo file(dir.filePath(QStringLiteral("section.html")));
        std::vector<std::unique_ptr<HtmlLog>> logs;
        // create returns raw pointers; each is taken into a unique_ptr at once, so the logs are
        // destroyed at the end of the block, while the temporary directory still exists.
        for (HtmlLog *log : HtmlLog::create(file, nullptr, false)) {
            logs.emplace_back(log);
            log->open();
        }
        // Rows go to the third log of the list; at() throws if there are fewer than three.
        HtmlLog *section = logs.at(2).get();
        // Rounded down, so up to three rows are dropped: 10 rows make four parts of 2.
        const int quarter = std::max(1, sectionRows / 4);
        // The longest single row is the longest the GUI thread waits.
        double longest = 0;
        // Timed in four parts so that growth would show: if a row's cost rose with the file's
        // size, the last part would be slower than the first.
        for (int part = 0; part < 4; ++part) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < quarter; ++i) {
                LogMessage message(messageText(i), CompactSet<int>());
                QElapsedTimer row;
                // Started after the message is made, so the longest row covers the log call alone,
                // while the average of the part includes making the texts.
                row.start();
                section->log(&message);
                longest = std::max(longest, elapsedMs(row));
            }
            std::printf("section file rows %7d-%7d            %9.4f ms a row  (goal 1 ms)\n",
                        part * quarter, (part + 1) * quarter, elapsedMs(timer) / quarter);
        }
        std::printf("%-44s %9.4f ms\n", "longest single row", longest);
        std::printf("%-44s peer %9.4f ms a row\n", "", peerMs(quarter) / quarter);
    }

    // Heartbeat: a 5 ms timer measures the event loop's turns while a
    // zero timer appends one row a turn to a growing section file.
    {
        const QFileInfo file(dir.filePath(QStringLiteral("heartbeat.html")));
        std::vector<std::unique_ptr<HtmlLog>> logs;
        for (HtmlLog *log : HtmlLog::create(file, nullptr, false)) {
            logs.emplace_back(log);
            log->open();
        }
        HtmlLog *section = logs.at(2).get();
        // Runs one way of appending through an event loop of its own and returns the total time
        // with the meter's summary. Ours and the peer share it, so both carry the same timer and
        // loop overhead.
        const auto run = [&](const std::function<void(int)> &append) {
            TurnMeter meter(5);
            QEventLoop loop;
            QTimer rows;
            // A zero interval fires once per pass of the loop, which leaves room for the meter's
            // timer between two rows.
            rows.setInterval(0);
            int written = 0;
            QObject::connect(&rows, &QTimer::timeout, &loop, [&] {
                append(written);
                // Tested after the increment, so sectionRows must be at least 1. Rows 0 to
                // sectionRows - 1 are appended, then the loop ends.
                if (++written == sectionRows)
                    loop.quit();
            });
            QElapsedTimer timer;
            timer.start();
            meter.start();
            rows.start();
            loop.exec();
            meter.stop();
            return std::make_pair(elapsedMs(timer), meter.text());
        };
        const auto ours = run([&](int i) {
            LogMessage message(messageText(i), CompactSet<int>());
            section->log(&message);
        });
        QFile peerFile(dir.filePath(QStringLiteral("heartbeat-peer.html")));
        peerFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QXmlStreamWriter writer(&peerFile);
        const auto peer = run([&](int i) {
            writeRow(writer, i, messageText(i));
            // Pushes each row out of QFile's buffer, so that the peer too hands its data to the
            // system row by row instead of in large blocks.
            peerFile.flush();
        });
        char what[120];
        std::snprintf(what, sizeof what, "heartbeat, %d section rows from the loop", sectionRows);
        report(what, ours.first, peer.first, "no turn over 100 ms");
        std::printf("  ours: %s\n  peer: %s\n", ours.second.c_str(), peer.second.c_str());
    }

    // Leak report.
    {
        QList<RankAllocations> list;
        for (int r = 0; r < ranks; ++r) {
            RankAllocations rank;
            rank.rank = r;
            for (int l = 0; l < locations; ++l) {
                FunctionAllocations f;
                // Both %1 take the location. Location 2 on rank 3 gives "alloc_2 (src/f2.c:4)";
                // the line cycles through 50 values, so one location yields up to 50 distinct
                // texts over the ranks.
                f.function = QStringLiteral("alloc_%1 (src/f%1.c:%2)").arg(l).arg(r % 50 + 1);
                // Sizes run from 1000 to 5999 and differ between neighbouring ranks: location 2 on
                // rank 3 gets 1000 + 77 = 1077.
                f.size = quint64(1000 + (l * 37 + r) % 5000);
                f.count = 1;
                // One backtrace carries the function's whole size and count, and the rank's totals
                // are summed from the same values, so the three levels agree.
                f.backtraces.append(BacktraceAllocations{f.size, 1, {QStringLiteral("malloc"), f.function}});
                rank.totals.size += f.size;
                rank.totals.count += 1;
                rank.functions.append(f);
            }
            list.append(rank);
        }
        // Largest total first; ranks with equal totals may come in any order, as std::sort is not
        // stable.
        std::sort(list.begin(), list.end(), [](const RankAllocations &a, const RankAllocations &b) {
            return a.totals.size > b.totals.size;
        });
        const LogLeaks leaks(list, ranks, QString(), ranks, locations, 5);
        qint64 bytes = 0;
        double built = 0;
        double written = 0;
        // Three phases in one timed call: building the tree, turning it to UTF-8 text, and freeing
        // it. The first two are timed inside; freeing is what remains of the total, so 900 ms with
        // 500 built and 300 written leaves 100 freed.
        const double ours = fastestMs(1, [&] {
            QElapsedTimer phase;
            phase.start();
            auto log = std::make_unique<HtmlLog>(nullptr, QStringLiteral("Leaks"), QString(), true);
            log->printLeakReport();
            log->print(&leaks);
            built = elapsedMs(phase);
            phase.restart();
            bytes = log->toString().toUtf8().size();
            written = elapsedMs(phase);
            // Freed explicitly inside the call, after the second phase is read, so that tearing
            // down the tree is not booked as writing.
            log.reset();
        });
        char what[120];
        std::snprintf(what, sizeof what, "leak report, %d ranks x %d locations (%.0f MB)", ranks,
                      locations, double(bytes) / 1e6);
        // The peer writes one row per rank and location, 100,000 with the defaults.
        report(what, ours, peerMs(ranks * locations), "2000 ms");
        std::printf("  built %.1f ms, written %.1f ms, freed %.1f ms\n", built, written,
                    ours - built - written);
    }
    return 0;
}
