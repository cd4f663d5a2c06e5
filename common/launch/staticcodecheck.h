#pragma once

#include "common/portal/warninglist.h"

#include <QString>
#include <QStringList>

namespace portal::internal {

// The warnings a static checker printed for one file. Line forms, the
// first that fits deciding:
//   [<file>:<line>]: <message>
//   Warning near line <n> col <c> file <file>: <message>   (or "Error near")
//   Warning: <message>                                     (or "Error: ")
//   Warning in module <module> ...: <message>              (or "Error in")
// The last two concern every file and take the following lines as their
// continuation, up to a line that starts with "Warning" or "Error", holds
// " warnings issued " or has a digit as its seventh character.
WarningList staticCodeCheckWarnings(const QStringList &output, const QString &filename);

} // namespace portal::internal
