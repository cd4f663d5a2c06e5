/*
 * Decides from a message's type and text whether it is shown, dropped or ends the process, and
 * builds the text that goes to the console. classify only returns a verdict; acting on it is left
 * to the caller. isPlatformNote compares two classify results, and the text from hint is meant to
 * be passed on to consoleLine.
 */
#include "common/startup/messagefilter.h"

#include "common/startup/branding.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>

namespace MessageFilter {

Verdict classify(QtMsgType type, const QString &text, const Settings &settings)
{
    auto starts = [&text](const char *prefix) { return text.startsWith(QLatin1String(prefix)); };
    auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };

    // These four checks come before the switch, so they hold for every message type and no setting
    // turns them off.
    if (has("QTextStream: No device"))
        return Verdict::ExitNoDevice;
    if (starts("Could not find the Qt platform plugin"))
        return Verdict::ExitPluginMissing;
    if (starts("could not connect to display"))
        return Verdict::ExitNoDisplay;
    if (starts("Could not load the Qt platform plugin"))
        return Verdict::ExitPluginLoad;

    // A noise text is dropped only under the type it is listed for. Critical and fatal messages
    // reach the default case and pass.
    switch (type) {
    case QtDebugMsg:
        if (starts("QFileSystemWatcher: skipping native engine, using only polling engine"))
            return Verdict::Drop;
        break;
    case QtInfoMsg:
        if (starts("Warning: Ignoring XDG_SESSION_TYPE=wayland on Gnome."))
            return Verdict::Drop;
        break;
    case QtWarningMsg: {
        if (starts("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL "
                   "are enabled")
            || starts("QFileSystemWatcher: failed to add paths:") || starts("~QX11PixmapData()"))
            return Verdict::Drop;
        // The offscreen platform has no window manager to hand a window's
        // size limits to, and says so at each change of a limit.
        if (settings.offscreenPlatform
            && text == QLatin1String("This plugin does not support propagateSizeHints()"))
            return Verdict::Drop;
        if (!settings.showSocketWarnings
            && (starts("QSocketNotifier:") || starts("QServerSocket:")))
            return Verdict::Drop;
        if (!settings.showProcessWarnings
            && starts("QProcess: Destroyed while process is still running"))
            return Verdict::Drop;
        // A BadAlloc error is dropped only when it concerns X_OpenFont or XInputExtension; any
        // other passes, even if it also contains "XCB error: ". The keyboard note is dropped only
        // while messages go to the console.
        if (!settings.showX11Warnings) {
            const bool badAlloc = has("X Error: ") && has("BadAlloc");
            if (badAlloc && (has("X_OpenFont") || has("XInputExtension")))
                return Verdict::Drop;
            if (!badAlloc
                && (has("XCB error: ")
                    || (settings.messagesToConsole && has("XKeyboard extension not present"))))
                return Verdict::Drop;
        }
        break;
    }
    default:
        break;
    }
    return Verdict::Pass;
}

bool isPlatformNote(QtMsgType type, const QString &text)
{
    // The two settings differ in offscreenPlatform alone, so a message that is dropped on a screen
    // as well, such as a socket warning, is not a platform note.
    const Settings onScreen;
    Settings here = onScreen;
    here.offscreenPlatform = QGuiApplication::platformName() == QLatin1String("offscreen");
    return classify(type, text, here) == Verdict::Drop
        && classify(type, text, onScreen) != Verdict::Drop;
}

QString hint(const char *category, const QString &text)
{
    // The category may be null, so it is tested before strcmp reads it.
    if (category && std::strcmp(category, "qt.qpa.xcb") == 0
        && text.startsWith(QLatin1String("X server does not support"))) {
        // One arg call replaces every %1 in the text.
        return QCoreApplication::translate(
                   "messageHandler",
                   "\n\n%1: It appears that your X11 server is incompatible with %1.\n%1: Please "
                   "refer to the \"GUI cannot connect to an X Server\" section in the %1 user "
                   "guide for more information.")
            .arg(QLatin1String(Branding::SuiteName));
    }
    return QString();
}

QByteArray consoleLine(const char *category, const QString &text, const QString &hint)
{
    QByteArray line;
    if (category && *category && std::strcmp(category, "default") != 0) {
        line += category;
        line += ": ";
    }
    // The hint brings its own leading line breaks, so nothing is put between it and the text.
    // Category "qt.qpa.xcb" with text "x" and no hint gives "qt.qpa.xcb: x" and a line end.
    line += (text + hint).toLocal8Bit();
    line += '\n';
    return line;
}

} // namespace MessageFilter
