#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The Qt message handler of the program: drops the noise Qt and the window
// system produce, turns fatal platform problems into short explanations,
// copies messages to standard error when the run shows no dialogs, feeds
// every message to the process-wide Logger and shows errors in message
// boxes otherwise (always from the GUI thread).
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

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
// The explanation appended for display; empty for most messages.
QString hint(const char *category, const QString &text);
// The line written to standard error: "category: text hint\n", without the
// category when it is missing or "default".
QByteArray consoleLine(const char *category, const QString &text, const QString &hint);

} // namespace MessageFilter
