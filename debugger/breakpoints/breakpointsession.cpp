#include "breakpointsession.h"

namespace {

// Set while a debugging session exists; used on the GUI thread only.
BreakpointSession *g_session = nullptr;

} // namespace

BreakpointSession::~BreakpointSession()
{
    uninstall(this);
}

BreakpointSession *BreakpointSession::get()
{
    return g_session;
}

void BreakpointSession::install(BreakpointSession *session)
{
    g_session = session;
}

void BreakpointSession::uninstall(BreakpointSession *session)
{
    if (g_session == session)
        g_session = nullptr;
}
