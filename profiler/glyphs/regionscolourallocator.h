#pragma once

#include "platform/texteditor/schemes/colorscheme.h"

#include <QColor>
#include <QVector>

class RegionsModelItem;

// Colours the rows of the regions table from the editor colour scheme, the
// regions with the most time first (text styles 70 to 85, one per rank),
// the rest in greys from dark to light and, beyond those, black. Lives for
// one assignment.
class RegionsColourAllocator
{
public:
    explicit RegionsColourAllocator(TextEditor::ColorScheme scheme);

    // Records every row's colour without announcing; the rows' order is
    // left as it is.
    void assignColours(QVector<RegionsModelItem *> *rows) const;
    // Exactly count colours; none for a count below 1.
    QVector<QColor> createListOfGreys(int count) const;
    QColor backgroundColour() const;
    QColor unusedCapacityColour() const;

private:
    TextEditor::ColorScheme mScheme;
    const int mNumSchemeColours = 16;
    const int mMaximumGreys = 10;
    const int mGreyUpperBound = 212;
    const int mDarkestGrey = 62;
};
