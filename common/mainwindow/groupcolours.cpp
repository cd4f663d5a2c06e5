/*
 * Maps a group number to a colour without keeping any state. The plain colour comes from a cycle
 * of hues, the highlight and faded forms are computed from it in HSV, and three further functions
 * read fixed tables through one bounds-checked lookup.
 */
#include "common/mainwindow/groupcolours.h"

#include <iterator>

namespace {

const QRgb Grey = 0xa3a3a3;

const int MainHues[] = {230, 140, 50, 5, 275, 185, 95};

const QRgb Rainbow[] = {0xe17fa0, 0xbfa37f, 0xfff656, 0xa3bf7f, 0x81cc1f, 0x7fbfa3,
                        0x7fbfbf, 0x7fa3bf, 0x9cc7e6, 0xa37fbf, 0xe1b3f7, 0xbf7fa3};
const QRgb Alternate[] = {0xe17fa0, 0x9cc7e6, 0x81cc1f, 0xe1b3f7, 0x7fbfbf,
                          0xfff656, 0x7fa3bf, 0xbfa37f, 0xa37fbf, 0xa3bf7f};
const QRgb Normal[] = {0xe17fa0, 0x81cc1f, 0x9cc7e6, 0xe1b3f7, 0xfff656, 0x7fbfbf,
                       0xbf7fa3, 0xa37fbf, 0xbfa37f, 0xa3bf7f, 0x7fbfa3, 0x7fa3bf};

QColor grey()
{
    return QColor(Grey);
}

// Entry 1..size of a table; anything else (a negative remainder) is grey.
template<std::size_t Size>
QColor entry(const QRgb (&table)[Size], int position)
{
    // C++ gives a remainder the sign of the dividend: for n = -1, (n - 1) % 10 + 1 is -1, which
    // must not index the table.
    if (position < 1 || position > int(Size))
        return grey();
    return QColor(table[position - 1]);
}

} // namespace

QColor getKIVReducedColor(int n)
{
    if (n == 0)
        return grey();
    // Group 8 gives 7 % 7 + 1 = 1, the first hue again.
    const int position = (n - 1) % int(std::size(MainHues)) + 1;
    if (position < 1)
        return grey();
    return QColor::fromHsv(MainHues[position - 1], 80, 255);
}

QColor getKIVColor(int n)
{
    return getKIVReducedColor(n);
}

QColor getKIVSuperColor(int n)
{
    return getKIVSuperColor(getKIVColor(n));
}

QColor getKIVSuperColor(const QColor &c)
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
    c.getHsv(&hue, &saturation, &value);
    // 255 becomes 283 and is capped at 255 below; saturation 80 becomes 62.
    value = value * 10 / 9;
    return QColor::fromHsv(hue, saturation * 7 / 9, value >= 256 ? 255 : value);
}

QColor getKIVFadedColor(int n)
{
    return getKIVFadedColor(getKIVColor(n));
}

QColor getKIVFadedColor(const QColor &c)
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
    c.getHsv(&hue, &saturation, &value);
    // Integer arithmetic: saturation 80 becomes 20 and value 255 becomes 212.
    return QColor::fromHsv(hue, saturation / 4, value * 160 / 192);
}

QColor getKIVRainbowColor(int n)
{
    // No n - 1 here, unlike the other tables: group 1 takes the second entry and group 12 the
    // first.
    return n == 0 ? grey() : entry(Rainbow, n % 12 + 1);
}

QColor getKIVAlternateColor(int n)
{
    return n == 0 ? grey() : entry(Alternate, (n - 1) % 10 + 1);
}

QColor getKIVNormalColor(int n)
{
    return n == 0 ? grey() : entry(Normal, (n - 1) % 12 + 1);
}
