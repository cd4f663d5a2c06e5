#pragma once

#include "common/protocol/command.h"

class SimpleBreakpoint;

// "add watch" for the back-end debugger, built whole from a watchpoint; the
// process model sets the target ranks. A watchpoint pinned in the debugger
// is sent with its address and type instead of its condition.
//   "id": int, "language": text, "type": int (0 read, 1 write, 2 both),
//   "pin": bool (only when pinned), then "pin address" and "pin type"
//   (pinned in the debugger) or "condition": text, sent as typed.
class AddWatchpointCommand : public Command
{
public:
    AddWatchpointCommand(const SimpleBreakpoint &watchpoint, Action *action);
};
