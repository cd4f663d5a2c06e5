#include "metricvalueset.h"

#include "report/model/defaultmetrics.h"

#include <QObject>

namespace gauge {

namespace {

PMetricDefinition definitionOf(const ReportDefinition::MetricDef &metric,
                               const ReportDefinition::Config &config)
{
    PMetricDefinition definition(metric.jsonId(config));
    definition.valuePath = definition.id;
    definition.type = metric.type;
    definition.units = metric.units;
    definition.displayName = metric.displayName;
    definition.version = quint8(metric.version);
    return definition;
}

PMetricDefinition adviceOf(const QString &id, const QString &displayName)
{
    PMetricDefinition definition(id);
    definition.valuePath = id;
    definition.type = PMetricType::String;
    definition.displayName = displayName;
    definition.optional = true;
    return definition;
}

} // namespace

QList<PMetricDefinition> createMetricValues(const ReportDefinition &definition)
{
    const ReportDefinition::Config config = definition.config();
    QList<PMetricDefinition> list;
    for (const ReportDefinition::MetricDef &metric : definition.getMetricDefinitionList())
        list.append(definitionOf(metric, config));
    for (const ReportDefinition::SummaryEntryDef &entry : definition.getSummaryDefinition().entries)
        list.append(adviceOf(entry.adviceJsonValue(config), QObject::tr("Advice")));
    for (const ReportDefinition::SubsectionDef &subsection : definition.getSubsectionList()) {
        for (int n = 1; n <= subsection.maxAdviceStrings; ++n)
            list.append(adviceOf(subsection.adviceJsonValue(config, unsigned(n)),
                                 QObject::tr("Advice %1").arg(n)));
    }
    const DefaultMetricVersion::Enum version = DefaultMetrics::getCurrentVersion();
    for (const auto &builtIns : {DefaultMetrics::getInternalMetrics(version),
                                 DefaultMetrics::getRequiredApplicationDetailsMetrics(version),
                                 DefaultMetrics::getOptionalApplicationDetailsMetrics(version)}) {
        for (const ReportDefinition::MetricDef &metric : builtIns)
            list.append(definitionOf(metric, config));
    }
    return list;
}

} // namespace gauge
