#pragma once

#include "common/utils/indexentry.h"

#include <QPixmap>

// The small picture beside a symbol of the tags index, in the files tree
// and in the find dialog. Files get the editor's file-type icons instead.
class SymbolIcons
{
public:
    // Loaded once per process, then shared.
    static QPixmap getIcon(IndexEntry::Type type);
};
