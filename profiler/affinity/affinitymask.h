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

    int count() const;
    bool isEmpty() const;
    bool intersects(const AffinityMask &other) const;
    // Every bit of other is also set here.
    bool contains(const AffinityMask &other) const;

    AffinityMask &operator|=(const AffinityMask &other);
    AffinityMask operator|(const AffinityMask &other) const;
    AffinityMask operator&(const AffinityMask &other) const;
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
    std::array<quint64, Words> m_words;
};
