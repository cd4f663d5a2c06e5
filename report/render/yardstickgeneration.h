#pragma once

#include "report/model/pmetric.h"
#include "report/render/yardsticktype.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace gauge {

// Renders one output of a report: its prepared parts (yardstickdata.h) with
// the header rows, the values and the metric definitions. As
// renderYardstickData on failure.
QByteArray generateYardstick(YardstickType type, const PMetricValues &values,
                             const QJsonObject &brandingData, const QJsonObject &summaryData,
                             const QJsonArray &subsectionsData, const QJsonObject &coloursData,
                             QString *error = nullptr);

// Renders one output of a report from its report data object (the root
// object the templates read) through a fresh template engine loaded with the
// report's templates, helpers and page head. A template, script or rendering
// that fails gives empty output and its message in error; without an error
// text the message is logged.
QByteArray renderYardstickData(YardstickType type, const QJsonObject &root,
                               QString *error = nullptr);

// The header rows of the report ("header-data.json"); empty when the file is
// missing or not an array.
QJsonArray yardstickHeaderData();

// The page with every script, style-sheet and image reference that names a
// readable file under directory replaced by that file's content.
QString embedResources(const QString &page, const QString &directory);

} // namespace gauge
