#pragma once

#include <QString>

// The granularity that process control and the debugger's views apply to.
// Values are stored and sent to peers: only ever add at the end.
enum FocusMode {
    FocusGroup = 0,
    FocusProcess = 1,
    FocusThread = 2,
};

// "group", "process", "thread"; "unknown" for any other value.
QString focusModeToString(FocusMode mode);
// The mode named exactly (case-sensitive) by text, or -1.
int focusModeFromString(const QString &text);
