#pragma once

#include <QObject>
#include <QString>

class LogAddTracepoint;
class LogEditTracepoint;
class LogLeaks;
class LogMessage;
class LogRawOutput;

// A consumer of what a session reports when nobody may be watching: the
// console and program-output logs of a run without a user, the reports and
// the logbook view. The offline support keeps them in the order they were
// registered and hands every logbook event to each of them; the events
// belong to the caller and are only read during the call.
class OfflineLog : public QObject
{
    Q_OBJECT

public:
    explicit OfflineLog(QObject *parent = nullptr);

    // The session is about to end: a log that holds back what it received
    // hands it on now. Logs that hold nothing keep this as it is.
    virtual void sessionToBeKilled();
    // The text the log captured; empty for logs that capture none.
    virtual QString toString() const;

    // One handler per kind of event; a log overrides those it shows and
    // ignores the rest.
    virtual void handleMessage(const LogMessage *message);
    virtual void handleAddTracepoint(const LogAddTracepoint *tracepoint);
    virtual void handleEditTracepoint(const LogEditTracepoint *tracepoint);
    virtual void handleRawOutput(const LogRawOutput *output);
    virtual void handleLeaks(const LogLeaks *leaks);
};
