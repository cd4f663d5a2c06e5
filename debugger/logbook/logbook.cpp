/*
 * Turns each logged event into Qt signals. announce() sends a visitor through the event's
 * accept(), and the overload chosen for the event's type emits the matching signals on the shared
 * Logbook. Stops and tracepoint actions are emitted twice, first as a plain message and then in
 * detail, so a listener to messages alone still sees them.
 */
#include "debugger/logbook/logbook.h"

#include "debugger/logbook/logmessage.h"

namespace {

class Announcer : public LogbookEvent::Visitor
{
public:
    explicit Announcer(Logbook *logbook)
        : mLogbook(logbook)
    {
    }
    void visit(const LogMessage *event) override { emit mLogbook->messageLogged(*event); }
    // Line output and tracepoint hits have no listener here: the logs
    // take them.
    void visit(const LogOutput *) override {}
    void visit(const LogStop *event) override
    {
        // Critical is tested first, so it wins for a stop that is also a warning.
        const LogMessage::Type type = event->isCritical() ? LogMessage::Critical
                : event->isWarning()                      ? LogMessage::Warning
                                                          : LogMessage::Information;
        LogMessage line(event->text(), event->ranks());
        line.setType(type);
        line.setIcon(event->icon());
        // Carries over the stop's own time; a new event is stamped with the moment it is made.
        line.setTime(event->time());
        // The line is a local: a directly connected slot may use the reference only during the
        // call.
        emit mLogbook->messageLogged(line);
        emit mLogbook->stopLogged(*event);
    }
    void visit(const LogData *event) override { emit mLogbook->dataLogged(*event); }
    void visit(const LogTracepoints *) override {}
    void visit(const LogAddTracepoint *event) override
    {
        emit mLogbook->messageLogged(*event);
        emit mLogbook->tracepointLogged(*event, false);
    }
    void visit(const LogEditTracepoint *event) override
    {
        emit mLogbook->messageLogged(*event);
        emit mLogbook->tracepointLogged(*event, true);
    }
    void visit(const LogRawOutput *event) override { emit mLogbook->rawOutputLogged(*event); }
    void visit(const LogLeaks *event) override { emit mLogbook->leaksLogged(*event); }

private:
    Logbook *mLogbook;
};

} // namespace

Logbook *Logbook::instance()
{
    // Lives until exit; created on first use on the GUI thread.
    static Logbook *logbook = new Logbook;
    return logbook;
}

void Logbook::announce(const LogbookEvent *event)
{
    if (!event)
        return;
    Announcer announcer(this);
    event->accept(&announcer);
}
