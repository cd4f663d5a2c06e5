#include "debugger/logbook/boxes/messageboxlog.h"

#include <QMessageBox>
#include <QTextDocument>

LogMessage MessageBoxLog::convert(const QMessageBox *box)
{
    LogMessage message;
    if (!box)
        return message;
    const QString text = box->text();
    if (box->textFormat() == Qt::RichText
        || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        message.setText(document.toPlainText());
    } else {
        message.setText(text);
    }
    switch (box->icon()) {
    case QMessageBox::Warning:
        message.setType(LogMessage::Warning);
        break;
    case QMessageBox::Critical:
        message.setType(LogMessage::Critical);
        break;
    case QMessageBox::Question:
        message.setType(LogMessage::Question);
        break;
    default:
        message.setType(LogMessage::Information);
        break;
    }
    message.setIcon(box->iconPixmap());
    message.setDetails(box->detailedText());
    return message;
}
