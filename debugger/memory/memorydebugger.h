#pragma once

#include <QString>

// The memory-debugging levels as the user sees them: the stored level key
// ("none", "runtime", "low", "medium", "high" or "custom:<options>").
class MemoryDebugger
{
public:
    // The level's display name; null (and a debug message) for an unknown key.
    static QString nameForLevel(const QString &level);
};
