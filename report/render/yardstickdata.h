#pragma once

#include "report/model/reportdefinition.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The parts of the report data object that depend on the definition alone:
// made once per report and placed in the root object of every output. Each
// function that can fail empties *error first (a null pointer is allowed),
// sets a message on failure and then returns an empty part.
namespace gauge::json {

QJsonObject createBrandingData(const ReportDefinition &definition);
QJsonObject createSummaryData(const ReportDefinition &definition, QString *error);
QJsonArray createSubsectionsData(const ReportDefinition &definition, QString *error);
QJsonObject createColoursData(const ReportDefinition &definition, QString *error);

// "data:image/png;base64,..." of the file, empty when it cannot be read.
QString convertPngFileToBase64DataUri(const QString &path);

// Shared by the functions above.
ReportDefinition::MetricDef findMetricDefinition(const QList<ReportDefinition::MetricDef> &metrics,
                                                 const QString &id);
QJsonObject createSubsectionData(const ReportDefinition &definition,
                                 const ReportDefinition::SubsectionDef &subsection, QString *error);
QJsonArray subsectionAdviceTemplates(const ReportDefinition::Config &config,
                                     const ReportDefinition::SubsectionDef &subsection);
QString subsectionEntryColourName(const ReportDefinition &definition,
                                  const ReportDefinition::SubsectionDef &subsection,
                                  const ReportDefinition::SubsectionEntryDef &entry, int position);
// [hue or -1, saturation %, lightness %]
QJsonArray colourToHslArray(const QColor &colour);

} // namespace gauge::json
