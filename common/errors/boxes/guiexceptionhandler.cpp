/*
 * Files each box under a key derived from its message, so a repeated report adds ranks or a count
 * to the box already on screen. handleException() brackets the base class's handling with a
 * nesting counter shared by all handlers, while showMessage() and showHtmlMessage() both end in
 * show(), which chooses between console, silence, a scheduled restart and a box. The map holds
 * guarded pointers and does not own the boxes; a box announces its own deletion, which leads to
 * removeDialog(). clear() belongs before a new session, because it forgets the filed boxes and any
 * pending restart.
 */
#include "common/errors/boxes/guiexceptionhandler.h"

#include "common/errors/boxes/parallelmessagebox.h"
#include "common/errors/consoleexceptionhandler.h"
#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/protocol/exception.h"
#include "common/utils/htmlutil.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/toplevelwindow.h"
#include "debugger/logbook/offlinesupport.h"

#include <QApplication>
#include <QRegularExpression>

int GuiExceptionHandler::activeCount = 0;
bool GuiExceptionHandler::sExceptionReceived = false;

namespace {

constexpr int kRestartDelayMs = 2000;

} // namespace

GuiExceptionHandler::GuiExceptionHandler(bool interactive, QWidget *parent)
    : ExceptionHandler(interactive, parent), m_parentWidget(parent)
{
    // One shot per request: a repeating timer would emit restartSession() every two seconds.
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(kRestartDelayMs);
    connect(&m_restartTimer, &QTimer::timeout, this, &GuiExceptionHandler::restartSessionNow);
}

GuiExceptionHandler::~GuiExceptionHandler() = default;

QMessageBox::Icon GuiExceptionHandler::iconFromSeverity(ExceptionSeverity severity)
{
    switch (severity) {
    case SeverityCritical:
        return QMessageBox::Critical;
    case SeverityWarning:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Information;
    }
}

// The messages 'Cannot read "a.c"' and 'Cannot read "b.c"' both give 'Cannot read ' and so share a
// box. Text after the first newline does not count, and an empty pair of quotes stays, as the
// expressions need at least one character between them.
QString GuiExceptionHandler::messageKey(const QString &message)
{
    static const QRegularExpression doubleQuoted(QStringLiteral("\"[^\"]+\""));
    static const QRegularExpression singleQuoted(QStringLiteral("'[^']+'"));
    const int end = message.indexOf(QLatin1Char('\n'));
    QString key = end < 0 ? message : message.left(end);
    // Most messages quote nothing: skip the expressions for them.
    if (key.contains(QLatin1Char('"')))
        key.remove(doubleQuoted);
    if (key.contains(QLatin1Char('\'')))
        key.remove(singleQuoted);
    return key;
}

ParallelMessageBox *GuiExceptionHandler::dialog(const QString &key) const
{
    return m_dialogs.value(key);
}

void GuiExceptionHandler::handleException(Exception *e)
{
    // Only the outermost call emits active(): a report handled inside another finds the count at 1
    // or more and leaves the signal to the outer one.
    if (activeCount == 0)
        emit active(true);
    sExceptionReceived = true;
    ++activeCount;
    ExceptionHandler::handleException(e);
    if (--activeCount == 0)
        emit active(false);
}

void GuiExceptionHandler::clear()
{
    // A restart meant for the session that failed must not end the one
    // being started now.
    m_restartTimer.stop();
    m_restartPending = false;
    // This forgets the boxes without closing them, so the next report with the same key gets a new
    // box.
    m_dialogs.clear();
    sExceptionReceived = false;
}

void GuiExceptionHandler::removeDialog(const QString &key)
{
    // Only the box filed under the key may remove it: an old box of the
    // same key, deleted after clear(), must leave the new one in place.
    auto it = m_dialogs.find(key);
    if (it == m_dialogs.end())
        return;
    // sender() is null when this is called directly rather than through a signal; the entry then
    // goes whichever box it holds.
    QObject *box = sender();
    if (box && it.value() && it.value() != box)
        return;
    m_dialogs.erase(it);
}

void GuiExceptionHandler::delayedRestartSession()
{
    // Further critical reports do not push the restart back: the two seconds run from the first
    // one.
    if (m_restartPending)
        return;
    m_restartPending = true;
    m_restartTimer.start();
}

void GuiExceptionHandler::restartSessionNow()
{
    emit restartSession();
    // Reset after the signal, so that a critical report raised by a directly connected slot starts
    // no second timer while the flag still stands.
    m_restartPending = false;
}

void GuiExceptionHandler::showMessage(const Exception &e, const ExceptionUiInfo &info)
{
    ExceptionUiInfo copy = info;
    copy.htmlMessage = copy.message;
    // A plain message can quote the program ("x<b>1"), which must not be
    // taken for markup.
    show(e, copy, Qt::PlainText);
}

void GuiExceptionHandler::showHtmlMessage(const Exception &e, const ExceptionUiInfo &info)
{
    ExceptionUiInfo copy = info;
    // The stripped text serves for the key and the test for an empty message; the box itself
    // displays htmlMessage.
    copy.message = HtmlUtil::stripHtml(info.htmlMessage);
    show(e, copy, Qt::AutoText);
}

QWidget *GuiExceptionHandler::boxParent(bool startupFinished) const
{
    QWidget *window = startupFinished ? QApplication::activeWindow() : TopLevelWindow::get();
    // A box over a dialog or tool window would go with it: climb to a plain
    // top-level window.
    while (window && window->windowType() != Qt::Window && window->parentWidget())
        window = window->parentWidget()->window();
    // May be null when the handler's own parent is gone too; the box then has no parent.
    return window ? window : m_parentWidget.data();
}

void GuiExceptionHandler::fillBox(ParallelMessageBox *box, const ExceptionUiInfo &info,
                                  Qt::TextFormat format)
{
    // setMessage() has to come first: it puts back the Ok button, which addExtraButton() then
    // replaces with Cancel.
    box->setMessage(info.htmlMessage, iconFromSeverity(info.severity), format);
    if (!info.details.isEmpty())
        box->setDetailedText(info.details);
    if (!info.extraButtonText.isNull()) {
        box->addExtraButton(info.extraButtonText);
        if (info.extraButtonSignal)
            connect(box, SIGNAL(extraButtonClicked(QString)), this, info.extraButtonSignal);
    }
    box->setHelp(info.helpPage);
}

void GuiExceptionHandler::show(const Exception &e, const ExceptionUiInfo &info,
                               Qt::TextFormat format)
{
    // In an offline run even a consideration goes on to a box.
    const bool consoleOnly = info.severity == SeverityConsideration && !OfflineSupport::isOffline();
    if (suiteEnvFlag("SHOW_CONSOLE_EXCEPTIONS") || consoleOnly)
        ConsoleExceptionHandler::printMessage(e, info);
    if (consoleOnly)
        return;

    const std::shared_ptr<ErrorSessionInfo> session = sessionInfo();
    const bool isDebugger = context().toolIsDebugger();
    const bool startupFinished = session && session->hasStartupFinished();

    if (info.severity == SeverityCritical) {
        if (session && (session->isLaunchedManually() || startupFinished) && e.isFromKIVDebugger()
            && !e.hasNodeIds() && e.isManualLaunch())
            return;
        const bool fromRunningDebugger = session && isDebugger && startupFinished
            && e.isFromKIVDebugger();
        // Scheduled ahead of the test for an empty message, so a critical report without text
        // still ends the session.
        if (info.endsSession && !fromRunningDebugger
            && !suiteEnvFlag("NO_RESTART_ON_CRITICAL_ERROR"))
            delayedRestartSession();
    }

    if (info.message.isEmpty())
        return;

    const QString key = messageKey(info.message);
    ParallelMessageBox *box = m_dialogs.value(key);
    if (box) {
        // A visible box keeps the text, icon and details of its first report and only gains ranks
        // or a count. A hidden one starts afresh, but keeps its key and the two connections made
        // at its creation.
        if (!box->isVisible()) {
            box->clear();
            fillBox(box, info, format);
        }
    } else {
        box = new ParallelMessageBox(boxParent(startupFinished));
        box->setKey(key);
        connect(box, &ParallelMessageBox::deleting, this, &GuiExceptionHandler::removeDialog);
        fillBox(box, info, format);
        connect(box, &ParallelMessageBox::launchAssistant, this,
                &ExceptionHandler::launchAssistant);
        m_dialogs.insert(key, box);
    }

    CompactSet<int> ranks = e.getNodeIds();
    // Negative ids are the job's helpers (the MPI starter and the like).
    ranks.removeRange(Range<int>(-6, 0));
    // A report whose only id is -1 has no rank left here and is counted as a repeat instead. A
    // count of 0 is taken as 1.
    if (!ranks.isEmpty())
        box->addProcessSet(ranks);
    else
        box->ref(std::max(e.getCount(), 1));

    // Shown only after the ranks or the count are in, since showing builds the text at once.
    if (!box->isVisible()) {
        box->show();
        box->setFocus();
    }
}
