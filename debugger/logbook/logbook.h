#pragma once

// The events complete: the signals' arguments are registered as meta-types
// (QSignalSpy and queued connections copy them).
#include "debugger/logbook/logmessage.h"

#include <QObject>

// Announces each logged event as a signal, after every registered offline
// log has handled it, for the code that watches the logbook in process
// (the views' tests among them) without being an offline log.
class Logbook : public QObject
{
    Q_OBJECT

public:
    static Logbook *instance();

    // Called by the offline support for every logged event.
    void announce(const LogbookEvent *event);

signals:
    // Messages, and each stop and tracepoint action as the line the user
    // was told (a stop as an information, warning or critical line).
    void messageLogged(const LogMessage &message);
    // After its messageLogged; an edit is a LogEditTracepoint.
    void tracepointLogged(const LogAddTracepoint &tracepoint, bool edited);
    void rawOutputLogged(const LogRawOutput &output);
    void dataLogged(const LogData &data);
    // After its messageLogged, with its reason.
    void stopLogged(const LogStop &stop);
    void leaksLogged(const LogLeaks &leaks);
};
