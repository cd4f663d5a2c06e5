#pragma once

#include "common/utils/compactset.h"

// The ranks a memory window asks: the current group's unfinished ones, none
// without a session (nobody would answer, nor free the request).
CompactSet<int> memoryWindowRanks();
