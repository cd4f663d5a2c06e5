#pragma once

#include <QStringRef>

// Numbers of protocol text read where they stand. QStringRef's own
// conversions copy the text to Latin-1 and go through the locale code; the
// large answers hold millions of short plain numbers, which these read
// directly. Any other text goes to QStringRef's conversion, so the results
// are always QStringRef's (0 for a text that is no number).
namespace decimaltext {

// QStringRef::toInt() (base 10).
inline int toInt(const QStringRef &text)
{
    const int size = text.size();
    const QChar *c = text.unicode();
    int i = size > 0 && c[0] == QLatin1Char('-') ? 1 : 0;
    // Up to nine digits cannot overflow.
    if (size <= i || size - i > 9)
        return text.toInt();
    int value = 0;
    for (; i < size; ++i) {
        const uint digit = uint(c[i].unicode()) - '0';
        if (digit > 9)
            return text.toInt();
        value = value * 10 + int(digit);
    }
    return c[0] == QLatin1Char('-') ? -value : value;
}

// The number of a text of at most Digits plain digits, which cannot
// overflow T, read in place; any other text goes to fallback.
template<typename T, int Digits, typename Fallback>
inline T plainDigits(const QStringRef &text, Fallback fallback)
{
    const int size = text.size();
    if (size == 0 || size > Digits)
        return fallback();
    const QChar *c = text.unicode();
    T value = 0;
    for (int i = 0; i < size; ++i) {
        const uint digit = uint(c[i].unicode()) - '0';
        if (digit > 9)
            return fallback();
        value = value * 10 + digit;
    }
    return value;
}

// QStringRef::toUInt() (base 10).
inline uint toUInt(const QStringRef &text)
{
    return plainDigits<uint, 9>(text, [&text] { return text.toUInt(); });
}

// QStringRef::toULongLong() (base 10).
inline qulonglong toULongLong(const QStringRef &text)
{
    return plainDigits<qulonglong, 19>(text, [&text] { return text.toULongLong(); });
}

} // namespace decimaltext
