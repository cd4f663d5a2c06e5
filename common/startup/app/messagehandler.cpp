/*
 * Routes each Qt message through one decision. The current settings and the text go to classify,
 * which has the message dropped, passed on, or answered with an explanation and the end of the
 * process. A passed message may be copied to standard error, goes to the Logger, and may open an
 * error box; only after that do fatal messages end the process, so their text is recorded first.
 * The handler can run in any thread, so widgets are touched only from the GUI thread.
 */
#include "common/startup/app/messagehandler.h"

#include "common/startup/app/startupstate.h"
#include "common/streams/backtrace.h"
#include "common/streams/logger.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/threadhandoff.h"
#include "common/utils/zorvaneglobals.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace MessageFilter;

// Flushed at once, because an abort may follow and would not write out buffered text.
void writeToStderr(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// A debug record that does not go through Qt's message functions again.
void logDirectly(const QString &text)
{
    writeToStderr(text.toLocal8Bit() + '\n');
    Singleton<Logger>::instance()->log(QtDebugMsg, QMessageLogContext(), text);
}

// Read afresh for each message, so a change of the start-up state takes effect with the next one.
Settings currentSettings()
{
    Settings settings;
    settings.showSocketWarnings = suiteEnvFlag("SHOW_QSOCKET_WARNINGS");
    settings.showProcessWarnings = suiteEnvFlag("SHOW_QPROCESS_WARNINGS");
    settings.showX11Warnings = suiteEnvFlag("SHOW_X11_WARNINGS");
    settings.messagesToConsole = StartupState::instance().messagesToConsole.load();
    settings.offscreenPlatform = StartupState::instance().offscreenPlatform.load();
    return settings;
}

// A box that does not block: the message handler may be called anywhere,
// also from inside a slot that a nested event loop would re-enter.
void showErrorBox(const QString &title, const QString &text)
{
    // With no main window the parent is null and the box is a top-level window of its own.
    QWidget *parent = StartupState::instance().mainWindow.data();
    auto *box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

[[noreturn]] void explainAndExit(Verdict verdict, const QString &text)
{
    // Each verdict gets its own explanation; those not named here are reported as a failure to
    // load the platform plugin, with Qt's own text added.
    switch (verdict) {
    case Verdict::ExitNoDevice:
        logDirectly(Backtrace::backtrace());
        break;
    case Verdict::ExitPluginMissing:
        logDirectly(QStringLiteral("Unable to find the Qt Plugins.  This is located at '%1'.\n"
                                   "Message returned: '%2'")
                        .arg(Singleton<ZorvaneGlobals>::instance()->libexecPath(), text));
        break;
    case Verdict::ExitNoDisplay:
        logDirectly(QStringLiteral("Unable to connect to display."));
        break;
    default:
        logDirectly(QStringLiteral("Unable to load Qt QPA plugin."));
        logDirectly(QStringLiteral("Message returned: '%1'").arg(text));
        break;
    }
    std::exit(1);
}

} // namespace

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const Settings settings = currentSettings();
    const Verdict verdict = classify(type, text, settings);
    if (verdict == Verdict::Drop)
        return;
    // Does not return: verdicts other than Drop and Pass end the process with status 1.
    if (verdict != Verdict::Pass)
        explainAndExit(verdict, text);

    const QString extra = hint(context.category, text);
    const bool severe = type == QtCriticalMsg || type == QtFatalMsg;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // False without a QApplication, so a console-only run has no GUI thread here. The window
    // pointer below is read only when this is true.
    const bool guiThread = app && QThread::currentThread() == app->thread();
    // Without a window (or with a fatal message, which ends the process at
    // once) a box might never be read: the message goes to standard error.
    const bool noWindow = guiThread && !StartupState::instance().mainWindow;
    // A critical message from a worker thread does not count as windowless, so without
    // messagesToConsole it reaches the log and the box but not standard error.
    if (settings.messagesToConsole || (severe && (!app || noWindow)) || type == QtFatalMsg)
        writeToStderr(consoleLine(context.category, text, extra));

    Singleton<Logger>::instance()->log(type, context, text);

    if (!settings.messagesToConsole && app && type == QtCriticalMsg) {
        const QString title = QCoreApplication::translate("messageHandler", "Error");
        const QString body = text + extra;
        if (guiThread) {
            showErrorBox(title, body);
        } else {
            // Widgets belong to the GUI thread: the box is built there.
            ThreadHandOff::invokeMethod(
                app, [title, body] { showErrorBox(title, body); }, Qt::QueuedConnection);
        }
    }

    // Aborting raises SIGABRT at the point of failure, with the stack still intact for a
    // backtrace; std::exit would run clean-up first. The same holds for failed assertions below,
    // while other fatal messages exit with status 1.
    if (text == QLatin1String("QThread: Destroyed while thread is still running"))
        std::abort();
    if (type == QtFatalMsg) {
        if (text.startsWith(QLatin1String("ASSERT")))
            std::abort();
        std::exit(1);
    }
}
