#pragma once

#include <QColor>
#include <QString>

class EditorConfig;

// The colour of an SPE table, from the editor colour scheme: a text style
// of its own for the known tables, else one per table index up to 15, else
// the palette's highlight.
class SPEColourAllocator
{
public:
    static QColor colourForTable(int tableIndex, const QString &tableName,
                                 const EditorConfig *config);
};
