// A saved logbook, as the logbook view opens one. What reads without error
// is written again, and the written file reads back to the same file; read
// in pieces on several threads it gives what one reader gives, error or
// not. Every event read is cloned and visited, as the view and the reports
// do with it.
//
// Input: the logbook file as UTF-8.

#include "fuzzsupport.h"

#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/responses/registerresponses.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <limits>
#include <memory>

namespace {

// Data events carry pictures.
const fuzz::Application application(&fuzz::make<QGuiApplication>);

// Touches what the consumers read of each class.
class Reader : public LogbookEvent::Visitor
{
public:
    void visit(const LogMessage *event) override
    {
        event->type();
        event->icon();
        event->text();
        event->details();
    }
    void visit(const LogOutput *event) override { event->line(); }
    void visit(const LogStop *event) override
    {
        visit(static_cast<const LogMessage *>(event));
        event->stopReason();
        event->key();
        event->isNodeMemoryLimitReached();
    }
    void visit(const LogData *event) override
    {
        event->caption();
        event->data();
    }
    void visit(const LogTracepoints *event) override { event->tracepoints(); }
    void visit(const LogAddTracepoint *event) override { event->getFunction(); }
    void visit(const LogEditTracepoint *event) override { event->getFunction(); }
    void visit(const LogRawOutput *event) override
    {
        event->asciiData();
        event->printable();
    }
    void visit(const LogLeaks *event) override
    {
        event->getCsv();
        event->getAllocationList();
    }
};

void readEvents(const LogbookModel &model)
{
    Reader reader;
    for (const QList<LogbookEvent *> *list : {&model.events(), &model.snapshotEvents()}) {
        for (const LogbookEvent *event : *list) {
            event->time();
            const std::unique_ptr<LogbookEvent> copy(event->clone());
            copy->accept(&reader);
            copy->toScript();
        }
    }
}

// Both lists and the names as a file would hold them.
struct Read
{
    bool ok = false;
    QString main;
    QString snapshot;
    QMap<int, QString> names;
};

Read described(const LogbookModel &model, bool ok)
{
    Read read;
    read.ok = ok;
    read.main = model.generateXML();
    QXmlStreamWriter writer(&read.snapshot);
    for (const LogbookEvent *event : model.snapshotEvents())
        event->generateXml(writer);
    read.names = model.tracepointNames();
    return read;
}

constexpr int never = std::numeric_limits<int>::max();

// A tracepoint hit that a file gives no time takes the moment it is read,
// which differs from one reading to the next.
QString withoutReadingMoments(QString text)
{
    static const QRegularExpression moment(QStringLiteral("time_last_updated=\"[0-9]*\""));
    return text.replace(moment, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    registerDebuggerResponses();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    // One reader.
    LogbookModel::setPieceSizes(never, never);
    LogbookModel model;
    const bool ok = model.readXML(text);
    readEvents(model);
    const Read whole = described(model, ok);
    LogbookModel copy;
    copy.copyDataFromModel(&model);
    copy.generateXML();

    // Pieces of a few elements each, on several threads.
    LogbookModel::setPieceSizes(64, 48);
    LogbookModel inPieces;
    const bool piecesOk = inPieces.readXML(text);
    LogbookModel::setPieceSizes(never, never);
    const Read pieces = described(inPieces, piecesOk);
    fuzz::check(pieces.ok == whole.ok, "a logbook read in pieces reads alike",
                QString::number(whole.ok), QString::number(pieces.ok));
    fuzz::check(withoutReadingMoments(pieces.main) == withoutReadingMoments(whole.main)
                    && withoutReadingMoments(pieces.snapshot)
                        == withoutReadingMoments(whole.snapshot)
                    && pieces.names == whole.names,
                "a logbook read in pieces reads to the same events", whole.main + whole.snapshot,
                pieces.main + pieces.snapshot);

    if (!ok)
        return 0;
    LogbookModel again;
    fuzz::check(again.readXML(whole.main), "a written logbook reads back", whole.main);
    const QString rewritten = again.generateXML();
    fuzz::check(rewritten == whole.main, "a written logbook reads back to the same logbook",
                whole.main, rewritten);
    return 0;
}
