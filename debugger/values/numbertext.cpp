/*
 * Converts between numbers and their C-locale text with std::to_chars and QString's own parsers,
 * so the user's locale has no effect. The readers return false on failure and then leave the
 * caller's value as it was.
 */
#include "numbertext.h"

#include <charconv>

namespace numbertext {

namespace {

QString charsOf(double value, std::chars_format format, int precision)
{
    // 53 digits after the point, a sign, "e-308" and room to spare.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString exponent(double value, int digitsAfterPoint)
{
    // The bound keeps the text within the buffer of charsOf: sign, digit, point, 300 digits and
    // "e-308" make 308 characters.
    return charsOf(value, std::chars_format::scientific, qBound(0, digitsAfterPoint, 300));
}

QString general(double value, int significantDigits)
{
    return charsOf(value, std::chars_format::general, qBound(0, significantDigits, 300));
}

bool toDouble(const QString &text, double *value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok)
        *value = d;
    return ok;
}

bool toUInt64(const QString &text, quint64 *value)
{
    const QString trimmed = text.trimmed();
    // Refuses a sign before the conversion sees it: "+5" fails here.
    if (trimmed.isEmpty() || trimmed.at(0) < QLatin1Char('0') || trimmed.at(0) > QLatin1Char('9'))
        return false;
    bool ok = false;
    const quint64 v = trimmed.toULongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

} // namespace numbertext
