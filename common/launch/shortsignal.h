#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The short name ("SIGSEGV") of a signal number 1 to 31 of this platform,
// or null outside that range. The text is static.
const char *strshortsignal(int signo);

#ifdef __cplusplus
}
#endif
