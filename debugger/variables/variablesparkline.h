#pragma once

#include <QPixmap>

class VariableRanges;

// A tiny chart of how one value is spread across the processes of the job:
// one column per range bucket, a vertical line from the bucket's lowest to
// its highest value, red where a value was not a number. 26 by 13 pixels.
class VariableSparkline : public QPixmap
{
public:
    static const int Width;  // VariableRanges::NUM_RANGES + 2
    static const int Height; // VariableRanges::NUM_RANGES * 9 / 16

    // Fully transparent.
    VariableSparkline();
    // Light grey, with a line for each bucket that holds any value.
    explicit VariableSparkline(const VariableRanges &ranges);
};
