#pragma once

// A model that measures the text of a column over all its rows, so that the
// count-bar delegates draw every row's number to one width and the bars line
// up. The delegates ask any model that offers it; the others get the text's
// own width.
class ColumnTextWidths
{
public:
    virtual ~ColumnTextWidths() = default;

    virtual int getMaxTextWidthForColumn(int column) const = 0;
};
