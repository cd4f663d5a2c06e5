#include "common/plist/parallelstackviewmodel.h"

int ParallelStackViewModel::getMaxTextWidthForColumn(int column) const
{
    constexpr int DefaultWidth = 80;
    if (column < 0 || column >= mMaxTextWidths.size())
        return DefaultWidth;
    return mMaxTextWidths.at(column);
}
