/*
 * Builds message boxes and then runs, shows or only logs them, depending on
 * OfflineSupport::isOffline(). The information, warning and critical entry points choose an icon
 * and a title and end in showMsg() or showMsgNonBlock(), which both echo the text to standard
 * error first. Offline, showMsg() still runs exec(), and a timer in OfflineMessageBoxHandler logs
 * and closes the box from inside that event loop. showMsgNonBlock() has no loop to rely on, so
 * offline it logs the box directly.
 */
#include "debugger/logbook/boxes/offlineboxes.h"

#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/boxes/messageboxlog.h"
#include "debugger/logbook/offlinesupport.h"

#include <QAbstractButton>
#include <QTimer>

#include <cstdio>

namespace {

// With no current tool the title is an empty string.
QString toolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// The caller owns the box. A parent would delete it only at its own destruction, so each caller
// arranges an earlier deletion.
QMessageBox *createBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                       const QString &text, const QString &details)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (!details.isEmpty())
        box->setDetailedText(details);
    return box;
}

// The text is written as given, so markup stays in the output, and the details are not echoed.
void echoToStandardError(const QString &title, const QString &text)
{
    if (!suiteEnvFlag("ERRORS_TO_STDERR"))
        return;
    fprintf(stderr, "[%s]\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    fflush(stderr);
}

} // namespace

int OfflineBoxes::showMsg(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                          const QString &text, const QString &details, Qt::TextFormat format)
{
    QMessageBox *box = createBox(icon, parent, title, text, details);
    // Set before the box can be logged, because the log strips markup from the text unless the
    // format is plain.
    box->setTextFormat(format);
    echoToStandardError(title, text);
    // Has to come before exec(), which blocks until the box is closed. The timer it starts fires
    // inside exec()'s own event loop.
    answer(box, QMessageBox::Ok, 500);
    const int result = box->exec();
    delete box;
    return result;
}

void OfflineBoxes::showMsgNonBlock(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                   const QString &text, const QString &details)
{
    QMessageBox *box = createBox(icon, parent, title, text, details);
    echoToStandardError(title, text);
    if (!OfflineSupport::isOffline()) {
        // The pointer is not kept after show(), so the box has to delete itself when the user
        // closes it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        return;
    }
    // The log entry is made from a real box, so one is built even though it is not shown. It is
    // never closed either, hence the explicit delete.
    MessageBoxLog::convert(box).log();
    delete box;
}

int OfflineBoxes::infoMsg(QWidget *parent, const QString &title, const QString &text,
                          const QString &details, Qt::TextFormat format)
{
    return showMsg(QMessageBox::Information, parent, title, text, details, format);
}

int OfflineBoxes::warningMsg(QWidget *parent, const QString &title, const QString &text,
                             const QString &details)
{
    // With Qt::AutoText, Qt decides from the text itself whether to render it as rich text; only
    // the titled infoMsg() lets its caller choose the format.
    return showMsg(QMessageBox::Warning, parent, title, text, details, Qt::AutoText);
}

int OfflineBoxes::criticalMsg(QWidget *parent, const QString &title, const QString &text,
                              const QString &details)
{
    return showMsg(QMessageBox::Critical, parent, title, text, details, Qt::AutoText);
}

int OfflineBoxes::infoMsg(QWidget *parent, const QString &text)
{
    return showMsg(QMessageBox::Information, parent, toolName(), text, QString(), Qt::AutoText);
}

int OfflineBoxes::warningMsg(QWidget *parent, const QString &text)
{
    return showMsg(QMessageBox::Warning, parent, toolName(), text, QString(), Qt::AutoText);
}

int OfflineBoxes::criticalMsg(QWidget *parent, const QString &text)
{
    return showMsg(QMessageBox::Critical, parent, toolName(), text, QString(), Qt::AutoText);
}

void OfflineBoxes::infoMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                   const QString &details)
{
    showMsgNonBlock(QMessageBox::Information, parent, title, text, details);
}

void OfflineBoxes::warningMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                      const QString &details)
{
    showMsgNonBlock(QMessageBox::Warning, parent, title, text, details);
}

void OfflineBoxes::criticalMsgNonBlock(QWidget *parent, const QString &title,
                                       const QString &text, const QString &details)
{
    showMsgNonBlock(QMessageBox::Critical, parent, title, text, details);
}

void OfflineBoxes::infoMsgNonBlock(QWidget *parent, const QString &text)
{
    showMsgNonBlock(QMessageBox::Information, parent, toolName(), text, QString());
}

void OfflineBoxes::warningMsgNonBlock(QWidget *parent, const QString &text)
{
    showMsgNonBlock(QMessageBox::Warning, parent, toolName(), text, QString());
}

void OfflineBoxes::criticalMsgNonBlock(QWidget *parent, const QString &text)
{
    showMsgNonBlock(QMessageBox::Critical, parent, toolName(), text, QString());
}

void OfflineBoxes::answer(QMessageBox *box, int button, int msec)
{
    if (!box || !OfflineSupport::isOffline())
        return;
    // No pointer is kept: the handler becomes a child of the box and is destroyed with it.
    new OfflineMessageBoxHandler(box, button, msec);
}

OfflineMessageBoxHandler::OfflineMessageBoxHandler(QMessageBox *box, int button, int msec)
    : QObject(box)
    , mButton(button)
{
    // The constructor can be called without going through OfflineBoxes::answer(); this check keeps
    // such a handler idle when there is a user.
    if (OfflineSupport::isOffline()) {
        // A negative time-out from the settings answers at once rather than
        // never: a run without a user must not wait for one.
        QTimer::singleShot(msec < 0 ? 0 : msec, this, &OfflineMessageBoxHandler::answer);
    }
}

void OfflineMessageBoxHandler::answer()
{
    // The box is reached through the parent set in the constructor, so the handler stores no
    // second pointer to it.
    auto *box = qobject_cast<QMessageBox *>(parent());
    if (!box)
        return;
    // Logged first, closed second: the logs see the box as it was shown.
    MessageBoxLog::convert(box).log();
    // A standard button of the box is pressed, so that exec() returns its
    // value and code that asks which button closed the box gets it too.
    if (QAbstractButton *pressed = box->button(QMessageBox::StandardButton(mButton)))
        pressed->click();
    else
        box->done(mButton);
}
