#pragma once

#include <QString>

class Action;
class Command;

// A command of that name to the profiler back end ("profiler") of every
// rank of the session, answered to the action (may be null). The caller
// owns the command and marks it response-expected when it waits.
Command makeProfilerCommand(const QString &name, Action *action);
