#include "common/utils/compactnumberlist.h"

#include <QCoreApplication>

namespace CompactNumberList {

namespace {

// Sets with more ranges than this may be written as one every-Nth phrase.
constexpr int MaxListedRegularRanges = 10;

// The suffix follows the last digit alone, so 11 reads "11st" and 12 "12nd":
// the phrase has always been written this way and users' logs compare it.
QString ordinalSuffix(qint64 n)
{
    switch (n % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// "every N<suffix> from first to last" when every range holds one number and
// the gaps are all equal; a null text otherwise.
QString everyNthText(const CompactSet<int> &set)
{
    auto it = set.begin();
    const Range<int> first = *it;
    if (first.size() != 1)
        return QString();
    ++it;
    const Range<int> second = *it;
    const qint64 step = qint64(second.first) - qint64(first.first);
    qint64 previous = first.first;
    for (it = set.begin(), ++it; it != set.end(); ++it) {
        const Range<int> range = *it;
        if (range.size() != 1 || qint64(range.first) - previous != step)
            return QString();
        previous = range.first;
    }
    return QStringLiteral("every %1%2 from %3 to %4")
        .arg(step)
        .arg(ordinalSuffix(step))
        .arg(first.first)
        .arg(previous);
}

} // namespace

QString toString(const CompactSet<int> &set, int maxLength, int wrapWidth, bool allowEveryNth,
                 bool *truncated, bool showTotal)
{
    if (truncated)
        *truncated = false;
    if (set.isEmpty())
        return QString();
    if (set.isLimited())
        return set.toString(showTotal);
    if (allowEveryNth && set.rangeCount() > MaxListedRegularRanges) {
        const QString every = everyNthText(set);
        if (!every.isNull())
            return every;
    }

    QString text;
    int lineLength = 0;
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        const QString item = Range<int>::toString(*it);
        if (maxLength != 0 && text.size() + item.size() >= maxLength) {
            text += QLatin1String("...");
            if (truncated)
                *truncated = true;
            if (showTotal)
                text += QLatin1Char(' ')
                    + QCoreApplication::translate("CompactNumberList", "(%0 total)")
                          .replace(QLatin1String("%0"), QString::number(set.totalSize()));
            break;
        }
        if (wrapWidth != 0 && lineLength + item.size() > wrapWidth) {
            text += QLatin1Char('\n');
            lineLength = 0;
        }
        text += item;
        lineLength += item.size();
    }
    return text;
}

} // namespace CompactNumberList
