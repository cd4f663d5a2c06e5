#pragma once

#include <QString>

class Action;
class Command;

// The sampler's start in each process: the plug-in, then its settings.
inline const QString CMD_INIT_PLUGIN = QStringLiteral("init plugin");
inline const QString CMD_LUM_INIT = QStringLiteral("lum_init");

// A command of that name to the profiler back end ("profiler") of every
// rank of the session, answered to the action (may be null). The caller
// owns the command and marks it response-expected when it waits.
Command makeProfilerCommand(const QString &name, Action *action);
