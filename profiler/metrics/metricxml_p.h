#pragma once

#include <QCoreApplication>
#include <QString>

class QXmlStreamReader;

// Helpers the readers of the metric definition file share.
namespace metricxml {

inline QString tr(const char *text)
{
    return QCoreApplication::translate("MetricDefinitions", text);
}

inline void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

inline QLatin1String latin(const char *text)
{
    return QLatin1String(text);
}

// The definition file the reader reads, or "<unknown>".
QString fileName(const QXmlStreamReader &reader);
// "<prefix><file>:<line>: Skipping unexpected element: <name>", with the
// file and line only when withPlace.
void warnSkipping(const QXmlStreamReader &reader, const char *prefix, bool withPlace = true);

} // namespace metricxml
