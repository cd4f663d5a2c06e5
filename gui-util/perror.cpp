// The library's replacement of the C library's perror for the whole
// process: the toolkit's inotify file-system watcher complains through it
// about limits the user cannot change, and those complaints are dropped.

#include "kivutilgui_global.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

extern "C" KIVUTILGUI_EXPORT void perror(const char *message)
{
    const int error = errno;
    if (message && std::strstr(message, "QInotifyFileSystemWatcherEngine"))
        return;
    char textBuffer[256];
    const char *text = strerror_r(error, textBuffer, sizeof textBuffer); // GNU form: thread-safe
    const size_t messageLength = message ? std::strlen(message) : 0;
    const size_t textLength = std::strlen(text);
    // One write, so that lines from several threads do not interleave.
    char line[1024];
    size_t n = 0;
    const auto add = [&](const char *s, size_t len) {
        len = std::min(len, sizeof line - 1 - n);
        std::memcpy(line + n, s, len);
        n += len;
    };
    if (messageLength > 0) {
        add(message, messageLength);
        add(": ", 2);
    }
    add(text, textLength);
    line[n++] = '\n';
    const ssize_t written = ::write(STDERR_FILENO, line, n);
    (void)written;
    errno = error;
}
