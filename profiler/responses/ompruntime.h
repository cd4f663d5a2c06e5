#pragma once

#include "profiler/samples/ompruntime.h"

#include <QSet>
#include <QString>

#include <iosfwd>

class QDebug;

// The text forms ("unknown", "gcc", "icc", "pgi", "cray") of the members,
// joined with "," in the set's own order; a value outside the enumeration
// gives an empty item.
QString ompRuntimeEnumSetToStringList(const QSet<OmpRuntime> &runtimes);
// Parts separated by "," (empty parts skipped); a part that is none of the
// text forms (compared exactly) stands for UNKNOWN.
QSet<OmpRuntime> ompRuntimeEnumSetFromStringList(const QString &text);

// "OmpRuntime::GCC" and so on; nothing for a value outside the enumeration.
std::ostream &operator<<(std::ostream &stream, const OmpRuntime &runtime);
QDebug operator<<(QDebug debug, const OmpRuntime &runtime);
