#pragma once

#include <QString>

// What the pipe reader and writer share: taking a descriptor over in
// non-blocking mode and giving it back.
namespace pipedescriptor {

// Checks that fd is open for reading (or writing) and switches it to
// non-blocking mode; *oldFlags receives the status flags to put back.
// On failure returns false and fills *error.
bool takeOver(int fd, bool forWriting, int *oldFlags, QString *error);

// Puts the old status flags back and closes fd. The standard descriptors 0, 1
// and 2 are pointed at /dev/null instead, so that their numbers are not handed
// out again to the next file the process opens.
void release(int fd, int oldFlags);

// Text of the current errno.
QString errorText(int error);

} // namespace pipedescriptor
