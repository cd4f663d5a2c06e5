// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-config strix-resources
// The logbook view: raw output events into the tree (with the longest
// single event and the memory per event), stops of one key merged into one
// entry, the offline rewrite of a large logbook as an HTML report, opening a
// large saved report, and painting an HTML cell of a large table; each
// beside a plain peer doing the same with Qt alone.
//
// Usage: logbookview [output events] [stops] [report events] [open MB] [table rows]

#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"

#include "benchutil.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A ratio above 1 means the logbook's code took longer than the plain Qt peer: 30 ms against 20 ms
// prints 1.50. A peer time of zero prints 0.00 instead of dividing by it.
void report(const char *what, double ours, double peer)
{
    std::printf("%-48s %9.1f ms  peer %9.1f ms  ratio %6.2f\n", what, ours, peer,
                peer > 0 ? ours / peer : 0.0);
}

// Resident memory in KB, from the kernel's status file.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without a readable status file the size is 0 both before and after, so the growth printed
    // later comes out as 0 rather than stopping the run.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The six characters of the label are cut off, the padding trimmed and the unit split
        // away: "VmRSS:   5120 kB" gives 5120. value(0) yields an empty array if nothing is left,
        // which converts to 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

QString outputLine(int i)
{
    return QStringLiteral("iteration %1: residual 0.%2\n").arg(i).arg(i % 9973);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed;
    // this lets the views run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int outputs = argument(argc, argv, 1, 100000);
    const int stops = argument(argc, argv, 2, 100000);
    const int reportEvents = argument(argc, argv, 3, 100000);
    const int openMb = argument(argc, argv, 4, 200);
    const int tableRows = argument(argc, argv, 5, 2000);
    QTemporaryDir dir;
    const CompactSet<int> rank0 = CompactSet<int>(0);

    // Raw output events into the session's logbook.
    {
        QWidget dock;
        auto *view = new LogbookView(MainLogbook, &dock, nullptr);
        double longest = 0;
        // Taken once the view exists, so that the fixed cost of the widgets stays out of the
        // memory per event.
        const long before = residentKb();
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < outputs; ++i) {
            const QString text = outputLine(i);
            // Every seventh event (0, 7, 14 and so on) goes to the error channel, the others to
            // the output channel.
            const LogRawOutput event(rank0, QStringLiteral("program"),
                                     i % 7 ? QStringLiteral("output") : QStringLiteral("error"),
                                     text.toUtf8(), text);
            // Started after the event is built: the longest single event covers log() alone, while
            // the total also holds the making of the texts and the turns of the event loop.
            QElapsedTimer one;
            one.start();
            view->log(&event);
            longest = std::max(longest, elapsedMs(one));
            // Work the view puts off to the event loop gets its turn at events 0, 1000, 2000 and
            // so on, instead of piling up until the end.
            if (i % 1000 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double ours = elapsedMs(total);
        // Read before the peer runs, whose own tree would otherwise be counted as the view's
        // memory.
        const long grown = residentKb() - before;
        const double peer = fastestMs(1, [outputs] {
            QTreeWidget tree;
            tree.setColumnCount(4);
            auto *top = new QTreeWidgetItem(&tree, QStringList{"0:00", "", "", "Output"});
            for (int i = 0; i < outputs; ++i)
                new QTreeWidgetItem(top, QStringList{"0:00.000", "", "", outputLine(i).trimmed()});
        });
        char what[80];
        std::snprintf(what, sizeof what, "%d raw output events into the view", outputs);
        report(what, ours, peer);
        std::printf("%-48s %9.2f ms\n", "  longest single event", longest);
        std::printf("%-48s %9.2f KB\n", "  memory per event (tree and model)",
                    double(grown) / outputs);
    }

    // Stops of one key merged into one entry.
    {
        QWidget dock;
        auto *view = new LogbookView(MainLogbook, &dock, nullptr);
        const LogMessage play = LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"),
                                                   CompactSet<int>());
        view->log(&play);
        QList<LogStop> events;
        events.reserve(stops);
        for (int i = 0; i < stops; ++i) {
            // Text and stop reason are the same each time, so all these stops share one key. Only
            // the rank differs: stop i brings rank i, and the merged set ends as 0 to stops - 1.
            LogStop stop(QStringLiteral("Process stopped at breakpoint 1 in solve (solver.c:42)"),
                         CompactSet<int>(i));
            stop.setStopReason(LogStop::UserDefinedBreakpoint);
            events << stop;
        }
        // Only the tree and the merge: the model's clones are timed above.
        // The turn ends inside: the tree hears of the merged ranks then.
        const double ours = fastestMs(1, [&] {
            // The qualified name switches off virtual dispatch for this one call, so the view's
            // own log() is passed by. Virtual methods called from inside the base still reach the
            // view.
            for (const LogStop &stop : qAsConst(events))
                view->OfflineLog::log(&stop);
            QCoreApplication::processEvents();
        });
        const double peer = fastestMs(1, [&] {
            QMap<QString, CompactSet<int>> merged;
            QTreeWidgetItem item;
            for (const LogStop &stop : qAsConst(events)) {
                // The first stop of a key creates an empty set here; later ones find it, and the
                // reference lets unite() change it in place.
                CompactSet<int> &ranks = merged[stop.key()];
                ranks.unite(stop.ranks());
                // The peer makes the rank text anew after each stop, not once at the end of the
                // turn.
                item.setText(1, ranks.toString(false));
            }
        });
        char what[80];
        std::snprintf(what, sizeof what, "%d stops of one key merged", stops);
        report(what, ours, peer);
        std::printf("%-48s %9d\n", "  entries", view->getLogbookWidget()->tree()->topLevelItemCount());
    }

    // The offline rewrite of a large logbook, and opening a large report.
    {
        QWidget dock;
        auto *view = new LogbookView(MainLogbook, &dock, nullptr);
        for (int i = 0; i < reportEvents; ++i) {
            // One event in ten is a stop. As i is then a multiple of 10, i % 500 takes 50 values
            // (0, 10, up to 490), so the same stop texts come back every 500 events.
            if (i % 10 == 0) {
                LogStop stop(QStringLiteral("Process stopped at solver.c:%1").arg(i % 500), rank0);
                stop.setStopReason(LogStop::UserDefinedBreakpoint);
                view->log(&stop);
            } else {
                const QString text = outputLine(i);
                const LogRawOutput event(rank0, QStringLiteral("program"),
                                         QStringLiteral("output"), text.toUtf8(), text);
                view->log(&event);
            }
        }
        const QString target = dir.filePath(QStringLiteral("rewrite.html"));
        const double ours = fastestMs(1, [&] { view->exportHtml(target, false); });
        const double peer = fastestMs(1, [&] {
            QFile file(dir.filePath(QStringLiteral("peer.html")));
            file.open(QIODevice::WriteOnly);
            QXmlStreamWriter writer(&file);
            writer.writeStartElement(QStringLiteral("table"));
            for (const LogbookEvent *event : view->getLogbookModel()->events()) {
                writer.writeStartElement(QStringLiteral("tr"));
                writer.writeTextElement(QStringLiteral("td"), event->elementName());
                writer.writeEndElement();
            }
            writer.writeEndElement();
            // generateXML() runs inside the timed body, so the peer's time includes building the
            // XML as well as writing it.
            writer.writeComment(view->getLogbookModel()->generateXML());
        });
        char what[80];
        std::snprintf(what, sizeof what, "offline rewrite of %d events", reportEvents);
        report(what, ours, peer);
        std::printf("%-48s %9.1f MB\n", "  report size",
                    double(QFileInfo(target).size()) / (1 << 20));

        // Grown to the size asked for: the same events again.
        const qint64 wanted = qint64(openMb) << 20;
        // Counts the events already logged as the first copy. With 200 MB wanted and a report of
        // 30 MB, the division gives 6 and copies is 7, so the loop below adds six more. A report
        // already larger than wanted gives 1 and adds none. The lower bound of 1 keeps an empty or
        // absent file from dividing by zero.
        const int copies = int(wanted / std::max<qint64>(1, QFileInfo(target).size())) + 1;
        // A list of its own, because log() below adds to the model while this one is being walked.
        const QList<LogbookEvent *> events = view->getLogbookModel()->events();
        for (int copy = 1; copy < copies; ++copy) {
            for (const LogbookEvent *event : events)
                view->log(event);
        }
        // Writes over the first report, so the size read next and both openings are of the grown
        // one.
        view->exportHtml(target, false);
        const double size = double(QFileInfo(target).size()) / (1 << 20);
        LogbookView pane(CompareLeft, nullptr, nullptr);
        const double open = fastestMs(1, [&] { pane.openHtml(target); });
        const double openPeer = fastestMs(1, [&] {
            QFile file(target);
            file.open(QIODevice::ReadOnly);
            QXmlStreamReader reader(&file);
            while (!reader.atEnd())
                reader.readNext();
        });
        // The count comes from the pane that opened the file, so it shows what the reading brought
        // in, not what was logged.
        std::snprintf(what, sizeof what, "open a %.0f MB logbook (%d events)", size,
                      int(pane.getLogbookModel()->events().size()));
        report(what, open, openPeer);
    }

    // An HTML cell of a large table painted.
    {
        QWidget dock;
        auto *view = new LogbookView(MainLogbook, &dock, nullptr);
        QString html = QStringLiteral("<table>");
        for (int i = 0; i < tableRows; ++i)
            html += QStringLiteral("<tr><td>%1</td><td>solve (solver.c:%2)</td></tr>").arg(i).arg(i);
        html += QStringLiteral("</table>");
        QTreeWidget *tree = view->getLogbookWidget()->tree();
        auto *item = new QTreeWidgetItem;
        item->setText(3, html);
        item->setData(3, Qt::UserRole, 1);
        tree->addTopLevelItem(item);
        // Valid only once the item is in the tree; the view is new and nothing was logged to it,
        // so the cell is in row 0.
        const QModelIndex index = tree->model()->index(0, 3);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        // Set after initFrom(), which fills in the tree's own rectangle along with its font and
        // palette.
        option.rect = QRect(0, 0, 800, 600);
        QImage image(800, 600, QImage::Format_ARGB32);
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter painter(&image);
        // The first paint lays the document out; later ones reuse it.
        const double first
            = fastestMs(1, [&] { tree->itemDelegate()->paint(&painter, option, index); });
        const double ours
            = fastestMs(5, [&] { tree->itemDelegate()->paint(&painter, option, index); });
        const double peer = fastestMs(5, [&] {
            // Saved and restored in each round, so the clip does not carry over into the next.
            painter.save();
            painter.setClipRect(option.rect);
            // Draws just the lines that fit: 600 / 16 gives 37, with baselines from 12 to 588,
            // however many rows the table has.
            for (int i = 0; i < 600 / 16; ++i)
                painter.drawText(QPoint(0, 16 * i + 12), QStringLiteral("%1 solve (solver.c:%1)").arg(i));
            painter.restore();
        });
        char what[80];
        std::snprintf(what, sizeof what, "HTML cell of %d table rows painted", tableRows);
        report(what, ours, peer);
        std::printf("%-48s %9.1f ms\n", "  first paint, laying the document out", first);
    }
    return 0;
}
