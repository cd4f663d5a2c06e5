#pragma once

#include "common/startup/messagefilter.h"

#include <QString>
#include <QtGlobal>

// The Qt message handler of the program: drops the noise Qt and the window
// system produce, turns fatal platform problems into short explanations,
// copies messages to standard error when the run shows no dialogs, feeds
// every message to the process-wide Logger and shows errors in message
// boxes otherwise (always from the GUI thread).
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);
