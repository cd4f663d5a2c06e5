#pragma once

#include "kivutilgui_global.h"

#include <QtGlobal>

// A rectangle of cells of an MDATable, grown from an anchor cell. It is
// initialised once an anchor is set and active once it covers cells.
class KIVUTILGUI_EXPORT MDATableSelection
{
public:
    MDATableSelection() = default;
    MDATableSelection(qint64 anchorRow, qint64 anchorColumn, qint64 row, qint64 column);

    void init(qint64 row, qint64 column);
    void expandTo(qint64 row, qint64 column);
    bool operator==(const MDATableSelection &other) const;
    bool operator!=(const MDATableSelection &other) const { return !(*this == other); }

    bool isActive() const { return flags & Active; }
    bool isInitialised() const { return flags & Initialised; }

    qint64 topRow() const { return top; }
    qint64 bottomRow() const { return bottom; }
    qint64 leftCol() const { return left; }
    qint64 rightCol() const { return right; }
    qint64 anchorRow() const { return aRow; }
    qint64 anchorCol() const { return aCol; }
    qint64 numRows() const;
    qint64 numCols() const;

    bool contains(qint64 row, qint64 column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }

private:
    enum : quint8 { Active = 1, Initialised = 2 };

    quint8 flags = 0;
    qint64 top = -1;
    qint64 left = -1;
    qint64 bottom = -1;
    qint64 right = -1;
    qint64 aRow = -1;
    qint64 aCol = -1;
};
