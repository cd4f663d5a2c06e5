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

Logbook *Logbook::instance()
{
    // Lives until exit; created on first use on the GUI thread.
    static Logbook *logbook = new Logbook;
    return logbook;
}
