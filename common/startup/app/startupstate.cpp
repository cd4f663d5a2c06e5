#include "common/startup/app/startupstate.h"

StartupState &StartupState::instance()
{
    // Never destroyed: the message handler may run during exit.
    static StartupState *const state = new StartupState;
    return *state;
}
