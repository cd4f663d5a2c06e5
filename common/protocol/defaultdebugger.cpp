/*
 * Builds the default debugger's name from a literal, without run-time allocation.
 */
#include "defaultdebugger.h"

QString g_defaultDebugger()
{
    return QStringLiteral("gdb");
}
