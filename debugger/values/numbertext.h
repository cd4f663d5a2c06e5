#pragma once

#include <QString>

#include <QtGlobal>

#include <limits>

// Number formatting of the value answers, independent of the user's locale
// (the C locale's spelling, as the back ends write numbers).
namespace numbertext {

// printf "%.*e": mantissa, "e", sign and at least two exponent digits.
QString exponent(double value, int digitsAfterPoint);
// printf "%.*g".
QString general(double value, int significantDigits);
// A floating-point number in the C locale, white space around it allowed.
bool toDouble(const QString &text, double *value);

// A decimal unsigned 64-bit number, white space around it allowed; no
// sign, no other base.
bool toUInt64(const QString &text, quint64 *value);

// Counters that add the weights of many ranks stay at the 64-bit limit
// rather than wrap.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace numbertext
