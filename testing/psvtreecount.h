#pragma once

#include "debugger/responses/psvmodelitem.h"

#include <vector>

// The number of nodes of a call tree, the root included; a work list, so
// that trees far deeper than the stack allows can be counted.
inline int countNodes(const PSVModelItem &root)
{
    int count = 0;
    std::vector<const PSVModelItem *> work {&root};
    while (!work.empty()) {
        const PSVModelItem *node = work.back();
        work.pop_back();
        ++count;
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(node->childAt(i));
    }
    return count;
}
