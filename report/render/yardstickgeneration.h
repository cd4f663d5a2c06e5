#pragma once

#include "report/render/yardsticktype.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace gauge {

// Renders one output of a report from its report data object (the root
// object the templates read) through a fresh template engine loaded with the
// report's templates, helpers and page head. Failures are logged; the output
// is then partial or empty.
QByteArray renderYardstickData(YardstickType type, const QJsonObject &root);

// The header rows of the report ("header-data.json"); empty when the file is
// missing or not an array.
QJsonArray yardstickHeaderData();

// The page with every script, style-sheet and image reference that names a
// readable file under directory replaced by that file's content.
QString embedResources(const QString &page, const QString &directory);

} // namespace gauge
