/*
 * The constructor does all the work: it reads the watchpoint once and keeps no reference to it.
 */
#include "addwatchpointcommand.h"

#include "commandnames.h"

#include "debugger/breakpoints/simplebreakpoint.h"

AddWatchpointCommand::AddWatchpointCommand(const SimpleBreakpoint &watchpoint, Action *action)
    : Command(CMD_ADD_WATCH, XML_TARGET_DEBUGGER, action)
{
    setResponseExpected(true);
    addParameter(QStringLiteral("id"), watchpoint.getId());
    addParameter(QStringLiteral("language"),
                 Language::languageToInternalString(watchpoint.getLanguage()));
    addParameter(QStringLiteral("type"), int(watchpoint.getWatchpointType()));
    // The two pin tests are independent: a watchpoint that is pinned, but not in the debugger,
    // sends "pin" together with its condition and no address.
    if (watchpoint.isPinned())
        addParameter(QStringLiteral("pin"), true);
    if (watchpoint.isPinnedInDebugger()) {
        addParameter(QStringLiteral("pin address"), watchpoint.getPinAddress());
        addParameter(QStringLiteral("pin type"), watchpoint.getPinType());
    } else {
        addParameter(QStringLiteral("condition"), watchpoint.getCondition());
    }
}
