#include "profiler/affinity/affinitymask.h"

#include <QStringRef>

int AffinityMask::count() const
{
    int bits = 0;
    for (quint64 w : m_words)
        bits += __builtin_popcountll(w);
    return bits;
}

bool AffinityMask::isEmpty() const
{
    for (quint64 w : m_words) {
        if (w)
            return false;
    }
    return true;
}

bool AffinityMask::intersects(const AffinityMask &other) const
{
    for (int k = 0; k < Words; ++k) {
        if (m_words[k] & other.m_words[k])
            return true;
    }
    return false;
}

bool AffinityMask::contains(const AffinityMask &other) const
{
    for (int k = 0; k < Words; ++k) {
        if (other.m_words[k] & ~m_words[k])
            return false;
    }
    return true;
}

AffinityMask &AffinityMask::operator|=(const AffinityMask &other)
{
    for (int k = 0; k < Words; ++k)
        m_words[k] |= other.m_words[k];
    return *this;
}

AffinityMask AffinityMask::operator|(const AffinityMask &other) const
{
    AffinityMask result(*this);
    result |= other;
    return result;
}

AffinityMask AffinityMask::operator&(const AffinityMask &other) const
{
    AffinityMask result;
    for (int k = 0; k < Words; ++k)
        result.m_words[k] = m_words[k] & other.m_words[k];
    return result;
}

QString AffinityMask::toString() const
{
    QString text(Bits, QLatin1Char('0'));
    QChar *out = text.data();
    for (int k = 0; k < Words; ++k) {
        quint64 w = m_words[k];
        while (w) {
            const int b = __builtin_ctzll(w);
            out[Bits - 1 - (k * 64 + b)] = QLatin1Char('1');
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
