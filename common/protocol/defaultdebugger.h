#pragma once

#include <QString>

// The back-end debugger used when none is configured: "gdb".
QString g_defaultDebugger();
