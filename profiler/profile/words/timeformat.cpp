/*
 * Turns seconds or milliseconds into short texts by integer division and remainder, adding a
 * translated unit to each part. The millisecond form with hours and minutes builds on timeToHMS,
 * and the seconds letter comes from one helper throughout.
 */
#include "profiler/profile/words/timeformat.h"

#include <QCoreApplication>

namespace {

QString secondsSuffix()
{
    // The third argument is part of the lookup, telling this "s" from other uses of the letter.
    return QCoreApplication::translate("QObject", "s", "character indicating 'seconds'");
}

} // namespace

QString timeToString(qint64 seconds)
{
    return QString::number(seconds) + secondsSuffix();
}

QString timeToString(double seconds, int decimals)
{
    return QString::number(seconds, 'f', decimals) + secondsSuffix();
}

QString timeToHMS(qint64 seconds)
{
    QString hours;
    // Hours appear once a full one is reached in either direction: 3725 gives 1 hour, then 125
    // within the hour gives 2 minutes, and 5 seconds remain.
    if (seconds < -3599 || seconds > 3599) {
        hours = QString::number(seconds / 3600)
            + QCoreApplication::translate("QObject", "h ", "character indicating 'hours'");
    }
    QString minutes;
    const qint64 withinHour = seconds % 3600;
    if (withinHour < -59 || withinHour > 59) {
        minutes = QString::number(withinHour / 60)
            + QCoreApplication::translate("QObject", "m ", "character indicating 'minutes'");
    }
    const QString rest = QString::number(seconds % 60) + secondsSuffix();
    // The three-argument form substitutes in one pass, so a percent sign in a translated unit is
    // not taken for a placeholder.
    return QStringLiteral("%0%1%2").arg(hours, minutes, rest);
}

QString msTimeToHMS(qint64 milliseconds)
{
    QString text;
    if (milliseconds > 999)
        text = timeToHMS(milliseconds / 1000) + QLatin1Char(' ');
    return text + QString::number(milliseconds % 1000)
        + QCoreApplication::translate("QObject", "ms", "milliseconds abbreviation");
}

QString msTimeToString(qint64 milliseconds)
{
    const qint64 remainder = milliseconds % 1000;
    const QLatin1String padding = remainder <= 9 ? QLatin1String("00")
        : remainder <= 99                       ? QLatin1String("0")
                                                : QLatin1String("");
    return QString::number(milliseconds / 1000) + QLatin1Char('.') + padding
        + QString::number(remainder) + secondsSuffix();
}
