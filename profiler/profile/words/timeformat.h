#pragma once

#include <QString>

// Durations as the profiler writes them: numbers in the C locale, the unit
// letters translated.

// "42s".
QString timeToString(qint64 seconds);
// Fixed notation with that many decimals: "1.50s".
QString timeToString(double seconds, int decimals);
// "1h 2m 5s", "1h 0s", "59s"; parts truncate toward zero.
QString timeToHMS(qint64 seconds);
// "1m 1s 500ms", "999ms".
QString msTimeToHMS(qint64 milliseconds);
// "1.234s", "0.050s"; a negative remainder is padded like a positive one
// ("0.00-5s" for -5 ms).
QString msTimeToString(qint64 milliseconds);
