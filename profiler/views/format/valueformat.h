#pragma once

#include "profiler/glyphs/timedisplaymode.h"

#include <QString>

// As formatValueForDisplayMode, but a share too small to read as a
// percentage says so: "<0.1%" rather than "0.0%", so that a row with some
// activity never looks idle.
QString formatValueForDisplayModeWithFloor(int msPerSample, TimeDisplayMode::Enum mode,
                                           int precision, double value, double total);
// The same text appended to text.
void appendValueForDisplayModeWithFloor(QString &text, int msPerSample,
                                        TimeDisplayMode::Enum mode, int precision, double value,
                                        double total);
