#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logstop.h"

#include <QMetaType>
#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

// One message the user was shown, as the session's logbook records it.
class LogMessage
{
public:
    // Message boxes give the first four; the rest are records of what the
    // user did or chose. Only grows at the end.
    enum Type {
        Information,
        Warning,
        Critical,
        Question,
        Select,
        ChangeStackFrame,
        Focus,
        Info,
        ProgressPlay,
        ProgressStepInto,
        ProgressStepOver,
        ProgressStepOut,
        Pause,
        Snapshot,
        Group,
        AddBreakpoint,
        RemoveBreakpoint,
        AddTracepoint,
        EditTracepoint,
        RemoveTracepoint,
        AddWatchpoint,
        EditWatchpoint,
        RemoveWatchpoint,
        Evaluation,
    };

    // The type of a logbook name ("select", "progress-play", ...); the
    // fallback for a name the logbook does not know.
    static Type typeFromName(const QString &name, Type fallback = Info);

    static LogMessage create(Type type, const QString &text, const CompactSet<int> &ranks);

    // A message box's record is made by MessageBoxLog::convert (in the
    // logbook's boxes), from these.
    void setText(const QString &text) { m_text = text; }
    void setDetails(const QString &details) { m_details = details; }
    void setType(Type type) { m_type = type; }
    void setIcon(const QPixmap &icon) { m_icon = icon; }
    void setRanks(const CompactSet<int> &ranks) { m_ranks = ranks; }
    // Hands the message to the logbook.
    void log() const;

    QString text() const { return m_text; }
    QString details() const { return m_details; }
    Type type() const { return m_type; }
    QPixmap icon() const { return m_icon; }
    CompactSet<int> ranks() const { return m_ranks; }

private:
    QString m_text;
    QString m_details;
    Type m_type = Information;
    QPixmap m_icon;
    CompactSet<int> m_ranks;
};

Q_DECLARE_METATYPE(LogMessage)

// A tracepoint the user added: the message, and where the tracepoint stands
// and its id, so that logs can match its later hits.
class LogAddTracepoint : public LogMessage
{
public:
    LogAddTracepoint() = default;
    LogAddTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                     const QString &text, const CompactSet<int> &ranks);

    QString getFunction() const { return m_function; }
    QString getFile() const { return m_file; }
    int getLine() const { return m_line; }
    int getId() const { return m_tracepointId; }
    // Hands the event to the logbook, as a message and as a tracepoint event.
    void log() const;

private:
    QString m_function;
    QString m_file;
    int m_line = 0;
    int m_tracepointId = -1;
};

Q_DECLARE_METATYPE(LogAddTracepoint)

// A tracepoint the user changed (its variables); the same fields.
class LogEditTracepoint : public LogAddTracepoint
{
public:
    LogEditTracepoint() = default;
    LogEditTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                      const QString &text, const CompactSet<int> &ranks);
};

Q_DECLARE_METATYPE(LogEditTracepoint)

// Program output as the back end delivered it: the ranks whose output it
// is, where it came from and on which channel (as the back end named them),
// the bytes as written and the back end's decoded text (may be empty).
class LogRawOutput
{
public:
    LogRawOutput() = default;
    LogRawOutput(const CompactSet<int> &ranks, const QString &source, const QString &channel,
                 const QByteArray &data, const QString &decoded);

    CompactSet<int> ranks() const { return m_ranks; }
    QString source() const { return m_source; }
    QString channel() const { return m_channel; }
    QByteArray data() const { return m_data; }
    QString decodedData() const { return m_decoded; }
    // Hands the event to the logbook.
    void log() const;

private:
    CompactSet<int> m_ranks;
    QString m_source;
    QString m_channel;
    QByteArray m_data;
    QString m_decoded;
};

Q_DECLARE_METATYPE(LogRawOutput)

// Where logged messages go; the logbook view listens to it.
class Logbook : public QObject
{
    Q_OBJECT

public:
    static Logbook *instance();

signals:
    void messageLogged(const LogMessage &message);
    // Also sent as messageLogged; an edit is a LogEditTracepoint.
    void tracepointLogged(const LogAddTracepoint &tracepoint, bool edited);
    void rawOutputLogged(const LogRawOutput &output);
    // Program state kept for the offline logs (a stack, the locals, ...).
    void dataLogged(const LogData &data);
    // A stop the user is told of, after its messageLogged, with its reason.
    void stopLogged(const LogStop &stop);
    // A leak report of the job.
    void leaksLogged(const LogLeaks &leaks);
};
