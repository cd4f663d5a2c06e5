#pragma once

// The manager's class lives with the connection dialogs; only isAnyRemote()
// is defined beside the remote portal, for the configuration store.
#include "common/remote/connection/remotelaunchmanager.h"
