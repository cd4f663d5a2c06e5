/*
 * Supplies a fixed placeholder text instead of walking the stack.
 */
#include "backtrace.h"

QString Backtrace::backtrace()
{
    return QStringLiteral("<backtrace not available on this platform>");
}
