#pragma once

#include "kivutilgui_global.h"

#include <cstddef>

namespace terminal_internal {

// The ptsname_r that Terminal::openManager calls: ::ptsname_r, unless a test
// has put one in its place to reach the path where it fails.
using PtsnameFunction = int (*)(int fd, char *buffer, std::size_t size);
extern KIVUTILGUI_EXPORT PtsnameFunction ptsnameFunction;

} // namespace terminal_internal
