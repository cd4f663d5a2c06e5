/*
 * Turns flags into yes or no and back, reading more spellings than it writes.
 */
#include "common/config/config.h"

QString Config::boolToYesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool Config::strToBool(const QString &value)
{
    return value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
