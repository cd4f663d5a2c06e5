#include "mdatablewidths.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

MDATextWidths::MDATextWidths()
{
    single.fill(-1);
}

MDATextWidths::~MDATextWidths() = default;

void MDATextWidths::useFont(const QFont &font)
{
    if (haveFont && font == measuredFont)
        return;
    measuredFont = font;
    haveFont = true;
    metrics = std::make_unique<QFontMetricsF>(font);
    single.fill(-1);
    pairs.assign(size_t(Count) * Count, Unknown);
}

// The unrounded advance the layout gives, back in its 1/64 pixel units.
int MDATextWidths::units(const QString &text) const
{
    return int(std::lround(metrics->horizontalAdvance(text) * 64));
}

int MDATextWidths::advance(const QFont &font, const QString &text)
{
    useFont(font);
    const QChar *chars = text.constData();
    const int n = text.size();
    qint64 sum = 0;
    int previous = -1;
    for (int i = 0; i < n; ++i) {
        const ushort u = chars[i].unicode();
        if (u < First || u > Last)
            return QFontMetrics(font).horizontalAdvance(text);
        const int k = u - First;
        if (single[size_t(k)] < 0)
            single[size_t(k)] = units(QString(QChar(u)));
        if (previous >= 0) {
            Pair &pair = pairs[size_t(previous) * Count + size_t(k)];
            if (pair == Unknown) {
                const QChar two[2] = {QChar(ushort(previous + First)), QChar(u)};
                pair = units(QString(two, 2)) == single[size_t(previous)] + single[size_t(k)] ? Additive : Shaped;
            }
            if (pair == Shaped)
                return QFontMetrics(font).horizontalAdvance(text);
        }
        sum += single[size_t(k)];
        previous = k;
    }
    // Rounded as the layout rounds its fixed-point width to whole pixels.
    return int((sum + 32) >> 6);
}
