#include "debugger/logbook/logmessage.h"

LogMessage LogMessage::create(Type type, const QString &text, const CompactSet<int> &ranks)
{
    LogMessage message;
    message.m_type = type;
    message.m_text = text;
    message.m_ranks = ranks;
    return message;
}

void LogMessage::log() const
{
    emit Logbook::instance()->messageLogged(*this);
}

LogMessage::Type LogMessage::typeFromName(const QString &name, Type fallback)
{
    static const struct {
        const char *name;
        Type type;
    } names[] = {
        {"select", Select},
        {"user-action-change-stack-frame", ChangeStackFrame},
        {"focus", Focus},
        {"info", Info},
        {"progress-play", ProgressPlay},
        {"progress-step-into", ProgressStepInto},
        {"progress-step-over", ProgressStepOver},
        {"progress-step-out", ProgressStepOut},
        {"pause", Pause},
        {"snapshot", Snapshot},
        {"group", Group},
        {"user-action-add-breakpoint", AddBreakpoint},
        {"user-action-remove-breakpoint", RemoveBreakpoint},
        {"user-action-add-tracepoint", AddTracepoint},
        {"user-action-edit-tracepoint", EditTracepoint},
        {"user-action-remove-tracepoint", RemoveTracepoint},
        {"user-action-add-watchpoint", AddWatchpoint},
        {"user-action-edit-watchpoint", EditWatchpoint},
        {"user-action-remove-watchpoint", RemoveWatchpoint},
        {"user-action-evaluation", Evaluation},
    };
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return fallback;
}

LogAddTracepoint::LogAddTracepoint(const QString &function, const QString &file, int line,
                                   int tracepointId, const QString &text,
                                   const CompactSet<int> &ranks)
    : m_function(function)
    , m_file(file)
    , m_line(line)
    , m_tracepointId(tracepointId)
{
    setType(AddTracepoint);
    setText(text);
    setRanks(ranks);
}

void LogAddTracepoint::log() const
{
    Logbook *logbook = Logbook::instance();
    emit logbook->messageLogged(*this);
    emit logbook->tracepointLogged(*this, type() == EditTracepoint);
}

LogEditTracepoint::LogEditTracepoint(const QString &function, const QString &file, int line,
                                     int tracepointId, const QString &text,
                                     const CompactSet<int> &ranks)
    : LogAddTracepoint(function, file, line, tracepointId, text, ranks)
{
    setType(EditTracepoint);
}

LogRawOutput::LogRawOutput(const CompactSet<int> &ranks, const QString &source,
                           const QString &channel, const QByteArray &data, const QString &decoded)
    : m_ranks(ranks)
    , m_source(source)
    , m_channel(channel)
    , m_data(data)
    , m_decoded(decoded)
{
}

void LogRawOutput::log() const
{
    emit Logbook::instance()->rawOutputLogged(*this);
}

Logbook *Logbook::instance()
{
    // Lives until exit; created on first use on the GUI thread.
    static Logbook *logbook = new Logbook;
    return logbook;
}
