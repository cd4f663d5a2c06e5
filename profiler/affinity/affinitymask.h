#pragma once

#include <QString>

#include <array>

class QStringRef;

// A fixed set of 1024 bits, bit i standing for the processing unit with
// index i of a node; held as 16 words, word k holding bits 64k to 64k+63.
// Bits outside 0-1023 are never read or written: setting one does nothing.
class AffinityMask
{
public:
    static constexpr int Bits = 1024;
    static constexpr int Words = Bits / 64;

    AffinityMask() { m_words.fill(0); }

    bool testBit(int i) const
    {
        return i >= 0 && i < Bits && (m_words[i / 64] >> (i % 64)) & 1u;
    }
    void setBit(int i)
    {
        if (i >= 0 && i < Bits)
            m_words[i / 64] |= quint64(1) << (i % 64);
    }
    quint64 word(int k) const { return m_words[k]; }
    void setWord(int k, quint64 value) { m_words[k] = value; }

    // Inline, as the affinity checks test masks against each other in
    // their innermost loops.
    int count() const
    {
        int bits = 0;
        for (quint64 w : m_words) {
            if (w)
                bits += wordCount(w);
        }
        return bits;
    }
    bool isEmpty() const
    {
        quint64 any = 0;
        for (quint64 w : m_words)
            any |= w;
        return any == 0;
    }
    bool intersects(const AffinityMask &other) const
    {
        quint64 common = 0;
        for (int k = 0; k < Words; ++k)
            common |= m_words[size_t(k)] & other.m_words[size_t(k)];
        return common != 0;
    }
    // Every bit of other is also set here.
    bool contains(const AffinityMask &other) const
    {
        quint64 missing = 0;
        for (int k = 0; k < Words; ++k)
            missing |= other.m_words[size_t(k)] & ~m_words[size_t(k)];
        return missing == 0;
    }

    // As intersects and contains over the first `words` words alone: the
    // same answers when other holds no bit beyond them, as a region of a
    // topology whose PUs all lie there. The checks test every thread
    // against every region, and most nodes have fewer than 64 PUs.
    bool intersects(const AffinityMask &other, int words) const
    {
        quint64 common = 0;
        for (int k = 0; k < words; ++k)
            common |= m_words[size_t(k)] & other.m_words[size_t(k)];
        return common != 0;
    }
    bool contains(const AffinityMask &other, int words) const
    {
        quint64 missing = 0;
        for (int k = 0; k < words; ++k)
            missing |= other.m_words[size_t(k)] & ~m_words[size_t(k)];
        return missing == 0;
    }

    AffinityMask &operator|=(const AffinityMask &other)
    {
        for (int k = 0; k < Words; ++k)
            m_words[size_t(k)] |= other.m_words[size_t(k)];
        return *this;
    }
    AffinityMask operator|(const AffinityMask &other) const
    {
        AffinityMask result(*this);
        result |= other;
        return result;
    }
    AffinityMask operator&(const AffinityMask &other) const
    {
        AffinityMask result(*this);
        for (int k = 0; k < Words; ++k)
            result.m_words[size_t(k)] &= other.m_words[size_t(k)];
        return result;
    }
    bool operator==(const AffinityMask &other) const { return m_words == other.m_words; }
    bool operator!=(const AffinityMask &other) const { return m_words != other.m_words; }

    // 1024 digits, bit 1023 first and bit 0 last.
    QString toString() const;
    // The last character is bit 0, read leftwards; a shorter text fills the
    // low bits, of a longer one only its first 1024 characters count. An
    // empty text gives an empty mask. False, with an empty mask, for a
    // character other than 0 and 1.
    static bool fromString(const QStringRef &text, AffinityMask *mask);

private:
    // The set bits of one word, without the library call a build for any
    // x86-64 makes of the builtin.
    static int wordCount(quint64 w)
    {
        w -= (w >> 1) & 0x5555555555555555ull;
        w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
        w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
        return int((w * 0x0101010101010101ull) >> 56);
    }

    std::array<quint64, Words> m_words;
};
