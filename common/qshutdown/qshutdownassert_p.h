#pragma once

#include "common/utils/suiteenv.h"

// The suite's assertions: skipped when IGNORE_ASSERTS is on; a failure is
// fatal, or only critical when NONFATAL_ASSERTS is on.
void qshutdownAssertFailed(const char *condition, const char *file, int line, const char *message);

#define QSHUTDOWN_ASSERT(condition, message)                                                       \
    do {                                                                                           \
        if (!suiteEnvFlag("IGNORE_ASSERTS") && !(condition))                                       \
            qshutdownAssertFailed(#condition, "common/qshutdown/qshutdowngroup.cpp", __LINE__,     \
                                  message);                                                        \
    } while (false)
