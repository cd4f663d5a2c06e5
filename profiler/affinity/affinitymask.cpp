/*
 * Converts a mask to and from binary text, where a bit's place counts from the end of the text.
 */
#include "profiler/affinity/affinitymask.h"

#include <QStringRef>

QString AffinityMask::toString() const
{
    QString text(Bits, QLatin1Char('0'));
    QChar *out = text.data();
    for (int k = 0; k < Words; ++k) {
        quint64 w = m_words[k];
        while (w) {
            const int b = __builtin_ctzll(w);
            // Bit 0 of word 1 is bit 64 and lands at index 1024 - 1 - 64 = 959.
            out[Bits - 1 - (k * 64 + b)] = QLatin1Char('1');
            // Clears the lowest set bit, which ends the loop.
            w &= w - 1;
        }
    }
    return text;
}

bool AffinityMask::fromString(const QStringRef &text, AffinityMask *mask)
{
    *mask = AffinityMask();
    const int length = qMin(text.size(), int(Bits));
    const QChar *digits = text.unicode();
    for (int bit = 0; bit < length; ++bit) {
        const ushort c = digits[length - 1 - bit].unicode();
        if (c == '1') {
            mask->m_words[bit / 64] |= quint64(1) << (bit % 64);
        } else if (c != '0') {
            *mask = AffinityMask();
            return false;
        }
    }
    return true;
}
