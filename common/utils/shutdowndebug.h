#pragma once

// True while the suite debug switch DEBUG_SHUTDOWN is on; the process
// killers and the shutdown group write their traces only then.
bool shutdownDebugEnabled();
