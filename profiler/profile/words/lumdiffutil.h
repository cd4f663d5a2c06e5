#pragma once

#include <QString>

class QPalette;

// Pieces of the texts that compare a profile with a baseline.
namespace LUMDiffUtil {

// One row of a tool-tip table: an empty cell, the label with three
// non-breaking spaces, the value; when comparing, then the baseline value
// (in the palette's baseline text colour) and the difference.
QString tooltipTableRow(const QString &label, const QString &value, bool alignRight,
                        bool comparing, const QString &baselineValue, const QString &difference,
                        const QPalette &palette);

} // namespace LUMDiffUtil
