// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-debugger-responses strix-debugger-values strix-config strix-resources
// The session's logbook view and the tracepoint log on the GUI thread while
// the answers arrive: batches of events (raw program output, messages,
// stops) and tracepoints answers (every rank of a job reporting each hit)
// come from the event loop, as the session hands them on. The logbook view
// takes the events through the offline support, as the main window
// registers it; the tracepoint log records its answers in the logbook too
// and shows them in its table, behind the process and text filters. Both
// are shown. A timer beats every 5 ms meanwhile; its longest gap is the
// longest turn of the event loop the user would wait through. The peer is
// the same events' texts appended to a plain QTreeWidget and QTableWidget.
// Goal: the GUI thread never blocked over 100 ms.
//
// Usage: logbookheartbeat [events] [batch] [hits] [ranks]

#include "benchutil.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogpanel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/logbook/ui/tracepointprocessfilter.h"
#include "debugger/logbook/ui/tracepointtextfilter.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/values/variableranges.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The events of one batch position, made once: the passing on is timed.
std::vector<std::unique_ptr<LogbookEvent>> makeEvents()
{
    std::vector<std::unique_ptr<LogbookEvent>> events;
    for (int i = 0; i < 64; ++i) {
        const CompactSet<int> ranks(i % 16);
        const QString text
            = QStringLiteral("Process %1 reached line %2 of solve.c").arg(i).arg(i * 7);
        switch (i % 3) {
        case 0:
            events.emplace_back(new LogMessage(
                LogMessage::create(i % 8 ? LogMessage::Info : LogMessage::Warning, text, ranks)));
            break;
        case 1: {
            auto *stop = new LogStop(text, ranks);
            stop->setStopReason(LogStop::UserDefinedBreakpoint);
            stop->updateTargetText();
            events.emplace_back(stop);
            break;
        }
        default:
            events.emplace_back(new LogRawOutput(ranks, QStringLiteral("program"),
                                                 QStringLiteral("output"), text.toUtf8() + "\n",
                                                 text + "\n"));
            break;
        }
    }
    return events;
}

// One hit of a tracepoint reported by every rank, as one answer.
QString answerXml(int seq, int ranks)
{
    VariableRanges r;
    r.ensureBuckets();
    QString hits;
    for (int rank = 0; rank < ranks; ++rank) {
        r.ranges[0].min = rank % 97;
        r.ranges[0].max = rank % 97;
        r.ranges[0].minMaxSet = true;
        hits += QStringLiteral("<tracepoint nodes=\"%1\" id=\"1\" seq=\"%2\">"
                               "<variable name=\"i\"><ranges min=\"%3\" max=\"%3\" "
                               "data=\"%4\"/></variable></tracepoint>")
                    .arg(rank)
                    .arg(seq)
                    .arg(rank % 97)
                    .arg(r.writeToBase64());
    }
    return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hits);
}

QString eventText(const LogbookEvent *event)
{
    if (const auto *message = dynamic_cast<const LogMessage *>(event))
        return message->text();
    if (const auto *output = dynamic_cast<const LogRawOutput *>(event))
        return output->decodedData();
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDebuggerResponses();
    const int count = argument(argc, argv, 1, 100000);
    const int batch = argument(argc, argv, 2, 500);
    const int hitCount = argument(argc, argv, 3, 200);
    const int ranks = argument(argc, argv, 4, 1000);

    const auto events = makeEvents();
    // Each answer a new hit (its own seq): the rows keep growing.
    std::vector<QString> answers;
    for (int seq = 1; seq <= hitCount; ++seq)
        answers.push_back(answerXml(seq, ranks));

    QWidget dock;
    dock.resize(900, 600);
    auto *logbook = new LogbookView(MainLogbook, &dock, nullptr);
    // The widget fills the upper half, as the logbook dock would.
    logbook->getLogbookWidget()->setGeometry(0, 0, 900, 300);
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->addLogNoReparent(logbook);

    TracepointLogModel model(nullptr);
    TracepointProcessFilter processFilter(nullptr, &model);
    TracepointTextFilter textFilter(nullptr, &processFilter);
    model.setTextFilter(&textFilter);
    auto *table = new TracepointLogView(nullptr);
    table->setModel(&textFilter);
    TracepointLogPanel panel(&dock, table, &textFilter);
    panel.setGeometry(0, 300, 900, 300);
    dock.show();
    QCoreApplication::processEvents();

    TurnMeter turns(5);
    // Each turn of arrivals brings a batch of events and, while there are
    // hits left, one tracepoints answer.
    int sent = 0;
    int hitsSent = 0;
    QTimer arrivals;
    arrivals.setInterval(0);
    PhaseClock all;
    TurnTimes arrivalTurns;
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        PhaseClock arrival;
        for (int i = 0; i < batch && sent < count; ++i, ++sent)
            support->log(events[size_t(sent) % events.size()].get());
        if (hitsSent < hitCount) {
            model.addTracepoints(answers[size_t(hitsSent)]);
            ++hitsSent;
        }
        arrivalTurns.add(arrival.wallMs(), arrival.cpuMs());
        if (sent < count || hitsSent < hitCount)
            return;
        arrivals.stop();
        // The table's batched measuring runs too before the end.
        QTimer::singleShot(800, &app, &QCoreApplication::quit);
    });
    turns.start();
    arrivals.start();
    app.exec();
    const double totalMs = all.wallMs();
    support->removeNoReparentedLog(logbook);

    const double peer = fastestMs(1, [&] {
        QTreeWidget tree;
        tree.setColumnCount(4);
        auto *top = new QTreeWidgetItem(&tree, QStringList {"0:00", "", "", "Output"});
        for (int i = 0; i < count; ++i)
            new QTreeWidgetItem(top,
                                QStringList {"0:00.000", "", "",
                                             eventText(events[size_t(i) % events.size()].get())});
        QTableWidget hits(hitCount, 3);
        for (int row = 0; row < hitCount; ++row) {
            hits.setItem(row, 0, new QTableWidgetItem(QStringLiteral("1")));
            hits.setItem(
                row, 1,
                new QTableWidgetItem(QStringLiteral("%1, ranks 0-%2").arg(ranks).arg(ranks - 1)));
            hits.setItem(row, 2, new QTableWidgetItem(QStringLiteral("i: 0-96")));
        }
    });
    std::printf("%d events in batches of %d and %d answers of %d ranks into the logbook view "
                "and the tracepoint log (%d rows): %.0f ms  peer %.0f ms  ratio %.2f\n",
                count, batch, hitCount, ranks, model.rowCount(), totalMs, peer,
                peer > 0 ? totalMs / peer : 0.0);
    // The rest of the longest turns is the views' layout and painting.
    std::printf("  arrivals: %s\n", arrivalTurns.text("arrival").c_str());
    std::printf("heartbeat: %s (goal 100 ms: %s)\n", turns.text().c_str(),
                turns.longestCpuMs() <= 100 ? "holds" : "FAILS");
    return 0;
}
