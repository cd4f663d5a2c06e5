#pragma once

#include "kivutilgui_global.h"

#include <QFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QFontMetricsF;

// The advance QFontMetrics::horizontalAdvance gives a single-line text, found
// without shaping the whole text each time: a table fills with up to
// millions of values, and shaping each one to learn the widest took most of
// the fill. Printable ASCII texts are summed from the advances of their
// characters, which the layout keeps in 1/64 pixel units, and each pair of
// neighbours is first checked to lay out as the sum of its two characters
// (no kerning, no ligature); a text with a pair that does not, or with any
// other character, is measured by the font's metrics as before.
class KIVUTILGUI_EXPORT MDATextWidths
{
public:
    MDATextWidths();
    ~MDATextWidths();

    int advance(const QFont &font, const QString &text);

private:
    static constexpr int First = 0x20;
    static constexpr int Last = 0x7e;
    static constexpr int Count = Last - First + 1;
    enum Pair : unsigned char { Unknown, Additive, Shaped };

    void useFont(const QFont &font);
    int units(const QString &text) const;

    QFont measuredFont;
    bool haveFont = false;
    std::unique_ptr<QFontMetricsF> metrics;
    // Advance of each character in 1/64 pixel units, -1 until measured.
    std::array<int, Count> single;
    std::vector<Pair> pairs;
};
