/*
 * Turns a byte count into short text with a decimal prefix and reads such text back. Both
 * directions use one prefix table, whose order sets the scale, each entry being 1000 times the one
 * before. The text keeps two decimals, so a round trip need not restore the exact count.
 */
#include "common/widgets/humanbytes.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {
constexpr char unitPrefixes[] = {'k', 'M', 'G', 'T', 'P', 'E', 'Z', 'Y'};
} // namespace

QString humanBytes(quint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 B").arg(bytes);
    quint64 whole = bytes;
    quint64 cut = 0;
    int unit = -1;
    // Each pass goes one prefix up and keeps the three digits it cut off. 1234567 becomes 1234
    // with cut 567, then 1 with cut 234, which reads 1.23 MB. A 64-bit count gets no further than
    // E, well inside the table.
    for (;;) {
        const quint64 before = whole;
        cut = whole % 1000;
        whole /= 1000;
        ++unit;
        if (before <= 999999)
            break;
    }
    QString number;
    // 999995 ends with whole 999 and cut 995 and reads 1.00 MB.
    if (whole == 999 && cut >= 995) {
        number = QStringLiteral("1.00");
        ++unit;
    } else {
        const float value = float(cut) / 1000.0f + float(whole);
        number = QString::number(double(value), 'f', 2);
    }
    return number + QLatin1Char(' ') + QLatin1Char(unitPrefixes[unit]) + QLatin1Char('B');
}

quint64 humanBytesToULongLong(const QString &text)
{
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(' '));
    if (parts.size() != 2)
        return 0;
    bool ok = false;
    const double number = parts.at(0).toDouble(&ok);
    const QStringRef unit = parts.at(1);
    if (!ok || !unit.endsWith(QLatin1Char('B')))
        return 0;
    double factor = 1;
    if (unit.size() > 1) {
        factor = 0;
        double step = 1;
        for (const char prefix : unitPrefixes) {
            step *= 1000;
            if (unit.at(0) == QLatin1Char(prefix)) {
                factor = step;
                break;
            }
        }
        if (factor == 0)
            return 0;
    }
    const double bytes = number * factor;
    // NaN fails the first test; converting a double beyond the target range
    // is undefined, so the largest value stands for every such size.
    if (!(bytes >= 0))
        return 0;
    // The literal is 2 to the power 64, the first value too large for the result type.
    if (bytes >= 18446744073709551616.0)
        return std::numeric_limits<quint64>::max();
    return quint64(bytes);
}
