#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

class QPalette;

// The colours, brushes and tool-tip tables of a profile compared with a
// baseline profile.
namespace LUMDiffUtil {

// "~~": a baseline value that matches the current one.
QString baselineEquivalent();
// False for equal values; otherwise whether they differ by strictly more
// than the larger of the two thresholds.
bool significantDifference(const qint64 &value, const qint64 &baseline, const qint64 &threshold,
                           qint64 minimumThreshold);

// Hatching painted over the solid gap brush between compared profiles.
QBrush gapBackgroundPattern();
QBrush aligmentPointGlyphPattern();
QBrush gapBackgroundSolid();
QColor alignmentPointColour();

// The palette's placeholder-text colour of its current group.
QColor baselineTextColour(const QPalette &palette);
// The text in a font of the baseline colour.
QString colourBaselineText(const QString &text, const QPalette &palette);

// A tool tip is one start element, rows and section headers, and one end
// element. The start element heads the current, baseline and change columns
// when comparing.
QString tooltipTableStartElement(bool comparing, const QPalette &palette);
QString tooltipTableEndElement();
QString tooltipTableSectionHeaderRow(const QString &title);
// One row: an empty cell, the label with three non-breaking spaces, the
// value; when comparing, then the baseline value (in the baseline colour)
// and the change.
QString tooltipTableRow(const QString &label, const QString &value, bool alignRight,
                        bool comparing, const QString &baselineValue, const QString &change,
                        const QPalette &palette);

} // namespace LUMDiffUtil
