#pragma once

#include <QString>

// How the profiler prints a share of time, by the time display mode (the
// numbers of the time display menu: 0 percentages, 1 a unit chosen by size,
// 2 weeks, 3 days, 4 hours, 5 minutes, 6 seconds, 7 milliseconds). Pure
// functions, apart from the window so that the data libraries can word
// their tool tips alike.

// A duration in milliseconds as a number with the precision and a unit
// letter; empty for the percentage mode and unknown modes.
QString formatTimeForDisplayMode(int mode, int precision, double milliseconds);

// A share of hits: "12.50%" of the total in the percentage mode, otherwise
// the core time of the hits (hits times the duration of one sample).
QString formatValueForDisplayMode(int msPerSample, int mode, int precision, double value,
                                  double total);
// The same text appended to text: an export writes millions of them.
void appendValueForDisplayMode(QString &text, int msPerSample, int mode, int precision,
                               double value, double total);
