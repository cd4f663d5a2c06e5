/*
 * Turns a tracepoint id into its display text through one replaceable function pointer, falling
 * back to the decimal id when none is installed.
 */
#include "debugger/logbook/tracepointtext.h"

namespace {
// Held in a function-local static, so it exists as soon as some other static initialiser calls
// setSource().
TracepointText::Source &source()
{
    static TracepointText::Source installed = nullptr;
    return installed;
}
} // namespace

void TracepointText::setSource(Source newSource)
{
    source() = newSource;
}

QString TracepointText::displayText(int id)
{
    // Passing null to setSource() restores the plain numbers.
    if (Source get = source())
        return get(id);
    return QString::number(id);
}
