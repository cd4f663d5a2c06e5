#pragma once

#include <QColor>

// Colours that tell process and thread groups apart, the same in every view.
// Group 0 (all processes) and numbers outside a table are grey (#a3a3a3).

// Seven hues at saturation 80 and value 255, repeating from group 8.
QColor getKIVReducedColor(int n);
QColor getKIVColor(int n);
// Brighter (highlight) and paler (faded) forms of a group's colour.
QColor getKIVSuperColor(int n);
QColor getKIVSuperColor(const QColor &c);
QColor getKIVFadedColor(int n);
QColor getKIVFadedColor(const QColor &c);
// Fixed tables of twelve, ten and twelve colours.
QColor getKIVRainbowColor(int n);
QColor getKIVAlternateColor(int n);
QColor getKIVNormalColor(int n);
