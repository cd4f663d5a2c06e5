#pragma once

#include "common/utils/compactset.h"

#include <limits>

// How rows show their items; the text forms are saved in settings.
enum GroupDisplayView : int { AutomaticView = 0, DetailedView = 1, SummaryView = 2 };
enum PListItemShape : int { EllipseShape = 0, RectangleShape = 1 };

// The rank-set type under the name the process list's signals use.
using ProcessSet = CompactSet<int>;

// Process-list drag payloads: the rank-set text form in the local 8-bit encoding.
inline const char *plistMimeType() { return "text/vnd.kiv-process-list"; }

namespace PListSets {
inline bool contains(const CompactSet<int> &set, int item)
{
    return set.contains(CompactSet<int>(item));
}
// Smallest member; -1 for an empty set.
inline int first(const CompactSet<int> &set)
{
    return set.isEmpty() ? -1 : (*set.begin()).first;
}
// Largest member; -1 for an empty set.
inline int last(const CompactSet<int> &set)
{
    if (set.isEmpty())
        return -1;
    auto it = set.end();
    --it;
    return (*it).end - 1;
}
inline int count(const CompactSet<int> &set)
{
    return int(qBound<qint64>(0, set.totalSize(), std::numeric_limits<int>::max()));
}
} // namespace PListSets
