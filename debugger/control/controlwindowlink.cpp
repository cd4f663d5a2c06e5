/*
 * Hands out one link shared program-wide, made on first call.
 */
#include "debugger/control/controlwindowlink.h"

ControlWindowLink *ControlWindowLink::instance()
{
    static ControlWindowLink link;
    return &link;
}
