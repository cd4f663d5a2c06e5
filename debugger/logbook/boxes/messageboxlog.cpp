#include "debugger/logbook/boxes/messageboxlog.h"

#include "common/utils/htmlutil.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>

LogMessage MessageBoxLog::convert(const QMessageBox *box)
{
    if (!box)
        return LogMessage();
    QString text = box->text();
    // A box told its format says whether its text is markup.
    const Qt::TextFormat format = box->textFormat();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        text = HtmlUtil::stripHtml(text);
    LogMessage message;
    switch (box->icon()) {
    case QMessageBox::NoIcon:
        message = LogMessage::create(LogMessage::NoIcon, text, CompactSet<int>());
        break;
    case QMessageBox::Information:
        message = LogMessage::create(LogMessage::Information, text, CompactSet<int>());
        break;
    case QMessageBox::Warning:
        message = LogMessage::create(LogMessage::Warning, text, CompactSet<int>());
        break;
    case QMessageBox::Critical:
        message = LogMessage::create(LogMessage::Critical, text, CompactSet<int>());
        break;
    case QMessageBox::Question:
        message = LogMessage::create(LogMessage::Question, text, CompactSet<int>());
        break;
    default:
        break;
    }
    message.setIcon(box->iconPixmap());
    message.setDetails(box->detailedText());
    return message;
}

QPixmap MessageBoxLog::standardIcon(LogMessage::StandardIcon icon)
{
    // The style is the widget application's; a program without one has no
    // standard pictures.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QPixmap();
    return QMessageBox::standardIcon(QMessageBox::Icon(icon));
}

namespace {
// The logbook stands below the widgets; its messages get the style's icons
// from here whenever the boxes are linked in.
[[maybe_unused]] const bool sStandardIconsInstalled
    = (LogMessage::setStandardIconSource(&MessageBoxLog::standardIcon), true);
} // namespace
