#pragma once

#include <QString>

// Process-wide string interning: equal texts handed to intern() come back as
// one shared string, so that the many repeated names and paths of large data
// (stack frames, samples) cost one copy. Safe to call from any thread.
class InternStringCache
{
public:
    // The shared copy of a text equal to s. A null string stays null and an
    // empty one stays empty.
    static QString intern(const QString &s);

    InternStringCache() = delete;
};
