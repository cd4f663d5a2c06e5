#include "mdatableselection.h"

#include <algorithm>

MDATableSelection::MDATableSelection(qint64 anchorRow, qint64 anchorColumn, qint64 row, qint64 column)
    : flags(Active | Initialised),
      top(std::min(anchorRow, row)),
      left(std::min(anchorColumn, column)),
      bottom(std::max(anchorRow, row)),
      right(std::max(anchorColumn, column)),
      aRow(anchorRow),
      aCol(anchorColumn)
{
}

void MDATableSelection::init(qint64 row, qint64 column)
{
    aRow = top = bottom = row;
    aCol = left = right = column;
    flags = Initialised;
}

void MDATableSelection::expandTo(qint64 row, qint64 column)
{
    if (!isInitialised())
        return;
    flags |= Active;
    top = std::min(aRow, row);
    bottom = std::max(aRow, row);
    left = std::min(aCol, column);
    right = std::max(aCol, column);
}

bool MDATableSelection::operator==(const MDATableSelection &other) const
{
    return isActive() == other.isActive() && top == other.top && left == other.left
        && bottom == other.bottom && right == other.right;
}

qint64 MDATableSelection::numRows() const
{
    return top < 0 ? 0 : bottom - top + 1;
}

qint64 MDATableSelection::numCols() const
{
    return left < 0 ? 0 : right - left + 1;
}
