// Links: strix-debugger-logbook-ui strix-debugger-logbook
// The logbook file and the text report on a made-up logbook of a million
// events (messages with details, stops, raw output, line output), about
// 200 MB of XML:
// - the logbook model writes it (generateXML); the peer writes the same
//   elements and texts with a bare QXmlStreamWriter;
// - the model reads it back (readXML); the peer walks the same text with a
//   bare QXmlStreamReader, keeping nothing;
// - the text report of the read logbook; the peer writes the same number of
//   lines through a QTextStream.
// Prints times, the ratio to the peer and the peak memory of the reading
// (the resident peak while reading above the size before it)
// beside the size of the file, and what the read events keep on the heap
// per event beside the XML per event.
//
// Usage: logbookfile [events] [kind]
// kind 1 to 4 makes every event a message, a stop, raw output or line
// output, to show one class's cost; without it they take turns.

#include "benchutil.h"

#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/ui/textlog.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <malloc.h>
#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}


void report(const char *what, double ms, double peerMs)
{
    std::printf("%-34s %9.1f ms  peer %9.1f ms  ratio %6.2f\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0);
}

CompactSet<int> ranks(int first, int last)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(first, last + 1));
    return set;
}

LogbookEvent *makeEvent(int i, int kind)
{
    const QString text = QStringLiteral("Process %1 reached the line %2 of the file "
                                        "/home/user/src/solve.c")
                             .arg(i % 512)
                             .arg(i % 9973);
    LogbookEvent *event = nullptr;
    switch (kind > 0 ? (kind - 1) % 4 : i % 4) {
    case 0: {
        auto *message = new LogMessage(LogMessage::create(LogMessage::Info, text, ranks(0, i % 64)));
        message->setDetails(QStringLiteral("details of the step: frame main, thread %1").arg(i % 8));
        event = message;
        break;
    }
    case 1: {
        auto *stop = new LogStop(text, ranks(i % 64, i % 64 + 3));
        stop->setStopReason(LogStop::UserDefinedBreakpoint);
        stop->updateTargetText();
        event = stop;
        break;
    }
    case 2:
        event = new LogRawOutput(ranks(i % 16, i % 16), QStringLiteral("program"),
                                 QStringLiteral("output"), text.toUtf8() + "\n", text + "\n");
        break;
    default:
        event = new LogOutput(QStringLiteral("0-3: "),
                              OutputLine {ranks(0, 3), QStringLiteral("output"), text + "\n"});
        break;
    }
    event->setTime(LogbookEvent::localTime(1700000000000LL + i));
    return event;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 1000000);
    const int kind = argument(argc, argv, 2, 0);

    QString xml;
    {
        LogbookModel model;
        for (int i = 0; i < count; ++i)
            model.addEvent(makeEvent(i, kind));

        PhaseClock writeClock;
        xml = model.generateXML();
        const double writeMs = writeClock.wallMs();

        QString peerText;
        PhaseClock peerClock;
        {
            QXmlStreamWriter writer(&peerText);
            writer.setAutoFormatting(true);
            writer.writeStartDocument();
            writer.writeStartElement(QStringLiteral("logbook"));
            for (const LogbookEvent *event : model.events()) {
                writer.writeStartElement(event->elementName());
                writer.writeAttribute(QStringLiteral("time"),
                                      QString::number(event->time().toMSecsSinceEpoch()));
                writer.writeAttribute(QStringLiteral("ranks"), event->ranks().toString());
                if (const auto *message = dynamic_cast<const LogMessage *>(event)) {
                    writer.writeTextElement(QStringLiteral("text"), message->text());
                    writer.writeTextElement(QStringLiteral("details"), message->details());
                } else if (const auto *raw = dynamic_cast<const LogRawOutput *>(event)) {
                    writer.writeTextElement(QStringLiteral("raw"),
                                            QString::fromLatin1(raw->data().toBase64()));
                    writer.writeStartElement(QStringLiteral("decoded"));
                    writer.writeCDATA(raw->decodedData());
                    writer.writeEndElement();
                } else if (const auto *output = dynamic_cast<const LogOutput *>(event)) {
                    writer.writeTextElement(QStringLiteral("block"), output->line().text);
                }
                writer.writeEndElement();
            }
            writer.writeEndDocument();
        }
        report("write", writeMs, peerClock.wallMs());
    }
    const double megabytes = xml.toUtf8().size() / 1e6;
    std::printf("%d events, %.1f MB of XML (UTF-8)\n", count, megabytes);

    LogbookModel read;
    // What the writing freed goes back to the system first, or the reading
    // would reuse it unseen.
    malloc_trim(0);
    const bool freshPeak = resetPeak() && statusKb("VmHWM:") >= 0;
    const long beforeKb = freshPeak ? statusKb("VmRSS:") : peakKb();
    const size_t heapBefore = mallinfo2().uordblks;
    PhaseClock readClock;
    const bool ok = read.readXML(xml);
    const double readMs = readClock.wallMs();
    const long readKb = (freshPeak ? statusKb("VmHWM:") : peakKb()) - beforeKb;
    const double heapPerEvent = (double(mallinfo2().uordblks) - double(heapBefore)) / count;
    PhaseClock peerReadClock;
    {
        QXmlStreamReader reader(xml);
        qint64 tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        if (tokens == 0)
            std::printf("no tokens\n");
    }
    report("read", readMs, peerReadClock.wallMs());
    std::printf("read %s, %d events; peak memory grew %.1f MB while reading (%.2f x the file)\n",
                ok ? "ok" : "FAILED", int(read.events().size()), readKb / 1024.0,
                megabytes > 0 ? readKb / 1024.0 / megabytes : 0.0);
    std::printf("the read events keep %.0f bytes of heap per event; %.0f bytes of XML per event\n",
                heapPerEvent, megabytes * 1e6 / count);
    xml.clear();
    xml.squeeze();

    QTemporaryDir dir;
    qint64 lines = 0;
    PhaseClock textClock;
    {
        std::unique_ptr<TextLog> text(TextLog::createTextLog(QFileInfo(dir.filePath("report.txt"))));
        TextLog::openOrExit(text.get());
        for (const LogbookEvent *event : read.events())
            text->log(event);
        text->sessionToBeKilled();
        text->close();
    }
    const double textMs = textClock.wallMs();
    {
        QFile written(dir.filePath("report.txt"));
        written.open(QIODevice::ReadOnly);
        while (!written.atEnd()) {
            written.readLine();
            ++lines;
        }
    }
    PhaseClock peerTextClock;
    {
        QFile file(dir.filePath("peer.txt"));
        file.open(QIODevice::WriteOnly);
        QTextStream stream(&file);
        for (qint64 i = 0; i < lines; ++i) {
            stream << "message (0-3): Process 17 reached the line 12 of the file "
                      "/home/user/src/solver/solve.c\n";
            // The report flushes every line to its file.
            stream.flush();
        }
    }
    report("text report", textMs, peerTextClock.wallMs());
    std::printf("%lld report lines\n", lines);
    return ok ? 0 : 1;
}
