#pragma once

// The signal value lives with the utilities, below both the launch values
// (a host's description carries a signal table) and the answers.
#include "common/utils/debuggersignal.h"
