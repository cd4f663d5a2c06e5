// Links: strix-debugger-logbook-ui strix-debugger-logbook strix-utils
// The logging of a run without a user, on the GUI thread while the answers
// arrive: a million events (message boxes, stops, output lines, raw output)
// come in batches from the event loop, as the session hands them on, and
// the offline support passes each to the console log, the program-output
// log and the text report; the program output also goes through the
// output summary. A timer beats every 5 ms meanwhile; its longest gap is
// the longest turn of the event loop the user would wait through. The text
// report is closed (written under its real name) at the end, inside a turn.
// Standard output and standard error go to /dev/null, as a run's output
// would to a file.
// Goal: the GUI thread never blocked over 100 ms.
//
// Usage: offlineheartbeat [events] [batch]

#include "benchutil.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/offlineoutputlog.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/textlog.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The events of one batch position, made once: the pass is what is timed.
std::vector<std::unique_ptr<LogbookEvent>> makeEvents()
{
    std::vector<std::unique_ptr<LogbookEvent>> events;
    for (int i = 0; i < 64; ++i) {
        const CompactSet<int> ranks(i % 16);
        const QString text = QStringLiteral("Process %1 reached line %2 of solve.c").arg(i).arg(i * 7);
        switch (i % 4) {
        case 0:
            events.emplace_back(new LogMessage(LogMessage::create(
                i % 8 ? LogMessage::Info : LogMessage::Warning, text, ranks)));
            break;
        case 1: {
            auto *stop = new LogStop(text, ranks);
            stop->setStopReason(LogStop::UserDefinedBreakpoint);
            stop->updateTargetText();
            events.emplace_back(stop);
            break;
        }
        case 2:
            events.emplace_back(new LogRawOutput(ranks, QStringLiteral("program"),
                                                 QStringLiteral("output"),
                                                 text.toUtf8() + "\n", text + "\n"));
            break;
        default:
            events.emplace_back(new LogOutput(QStringLiteral("0: "),
                                              OutputLine {ranks, QStringLiteral("output"),
                                                          text + "\n"}));
            break;
        }
    }
    return events;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 1000000);
    const int batch = argument(argc, argv, 2, 2000);
    // The figures go to the standard output this program was given.
    const int kept = ::dup(STDOUT_FILENO);
    FILE *out = kept >= 0 ? ::fdopen(kept, "w") : nullptr;
    if (!out || !std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        return 1;

    QTemporaryDir dir;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    auto *console = new CmdlineOfflineLog;
    auto *output = new OfflineOutputLog;
    TextLog *report = TextLog::createTextLog(QFileInfo(dir.filePath(QStringLiteral("run.txt"))));
    if (report->open() != 0) {
        std::fprintf(out, "cannot open the text report: %s\n", qPrintable(report->errorString()));
        return 1;
    }
    support->addLog(console);
    support->addLog(output);
    support->addLog(report);
    IOSummary summary;
    const auto events = makeEvents();

    TurnMeter turns(5);
    int sent = 0;
    PhaseClock all;
    QTimer arrivals;
    arrivals.setInterval(0);
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        for (int i = 0; i < batch && sent < count; ++i, ++sent) {
            const LogbookEvent *event = events[size_t(sent) % events.size()].get();
            support->log(event);
            if (const auto *line = dynamic_cast<const LogOutput *>(event))
                summary.append(line->line().text, IOChannel::Stdout);
        }
        if (sent < count)
            return;
        arrivals.stop();
        report->close();
        QTimer::singleShot(20, &app, &QCoreApplication::quit);
    });
    turns.start();
    arrivals.start();
    app.exec();
    const double totalMs = all.wallMs();
    const bool written = QFileInfo(dir.filePath(QStringLiteral("run.txt"))).size() > 0;

    std::fprintf(out, "%d events in batches of %d through three logs and the output summary: "
                      "%.0f ms, report %s\n",
                 count, batch, totalMs, written ? "written" : "MISSING");
    std::fprintf(out, "heartbeat: %s (goal 100 ms: %s)\n", turns.text().c_str(),
                 turns.longestCpuMs() <= 100 ? "holds" : "FAILS");
    return 0;
}
