#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the program's message handler drops, ends the process for or
// explains, apart from the handler itself: tests that capture messages
// ignore exactly what the program drops.
namespace MessageFilter {

enum class Verdict {
    Pass,
    Drop,
    // The process ends with status 1 after an explanation.
    ExitNoDevice,
    ExitPluginMissing,
    ExitNoDisplay,
    ExitPluginLoad,
};

// The suite settings that let some noise through.
struct Settings
{
    bool showSocketWarnings = false;
    bool showProcessWarnings = false;
    bool showX11Warnings = false;
    bool messagesToConsole = false;
    // On the offscreen platform, whose windows no screen shows.
    bool offscreenPlatform = false;
};

Verdict classify(QtMsgType type, const QString &text, const Settings &settings);
// Whether the filter drops the message only because of the platform this
// process runs on (the offscreen platform's notes, which pass on a screen):
// what a test capturing messages ignores, and nothing more.
bool isPlatformNote(QtMsgType type, const QString &text);
// The explanation appended for display; empty for most messages.
QString hint(const char *category, const QString &text);
// The line written to standard error: "category: text hint\n", without the
// category when it is missing or "default".
QByteArray consoleLine(const char *category, const QString &text, const QString &hint);

} // namespace MessageFilter
