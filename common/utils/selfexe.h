#pragma once

#include <QString>

// The file to execute to start this program again: the running executable as
// the kernel knows it, so a program started by a bare name from PATH finds
// itself. Falls back on argv[0] when /proc is not there; empty when neither
// names an existing file.
QString programToRestart(int argc, char **argv);
