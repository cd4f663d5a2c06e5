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
    };
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return fallback;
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
