#include "debugger/logbook/logmessage.h"

#include <QMessageBox>
#include <QTextDocument>

LogMessage LogMessage::convert(const QMessageBox *box)
{
    LogMessage message;
    if (!box)
        return message;
    const QString text = box->text();
    if (box->textFormat() == Qt::RichText
        || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        message.m_text = document.toPlainText();
    } else {
        message.m_text = text;
    }
    switch (box->icon()) {
    case QMessageBox::Warning:
        message.m_type = Warning;
        break;
    case QMessageBox::Critical:
        message.m_type = Critical;
        break;
    case QMessageBox::Question:
        message.m_type = Question;
        break;
    default:
        message.m_type = Information;
        break;
    }
    message.m_icon = box->iconPixmap();
    message.m_details = box->detailedText();
    return message;
}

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
