#pragma once

#include <QList>

#include <algorithm>

// The per-rank tables of a merged answer under a rank limit: appended in
// arrival order while within the limit; once over it, sorted stably and cut
// to the limit, after which the list stays sorted. New tables then go
// straight to their place, which gives what sorting the whole list again
// would give (an equal table goes after those already there), without a
// sort per merged answer.
template<typename T, typename Before>
void appendWithinLimit(QList<T> &list, const QList<T> &added, int limit, bool &sorted,
                       Before before)
{
    if (limit <= 0 || !sorted) {
        list.append(added);
        if (limit > 0 && list.size() > limit) {
            std::stable_sort(list.begin(), list.end(), before);
            list.erase(list.begin() + limit, list.end());
            sorted = true;
        }
        return;
    }
    for (const T &item : added) {
        const auto place = std::upper_bound(list.begin(), list.end(), item, before);
        if (place - list.begin() >= limit)
            continue;
        list.insert(place, item);
        if (list.size() > limit)
            list.removeLast();
    }
}
