#pragma once

#include "common/launch/systeminfo.h"
#include "profiler/metrics/cpumetricparsertypes.h"
#include "profiler/metrics/targetprocessor.h"
#include "report/model/reportdefinition.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CpuMetricSelector;
class MetricDefinitions;

namespace gauge {

// Assembles the report definition a profile is reported against: the
// installed full report, then the partial reports of the template, of the
// processor architecture, of the user (or PARTIAL_REPORT_SOURCE) and of the
// installation, and a section for the run's perf-event CPU metrics. Keeps
// the definition it last built.
class YardstickDefinitionLoader : public QObject
{
    Q_OBJECT

public:
    YardstickDefinitionLoader();
    ~YardstickDefinitionLoader() override;

    // On failure one message goes into error; what was read stays kept.
    void load(const MetricDefinitions &metricDefinitions, const QString &templateName,
              bool skipArchitecture, bool useSystemInfo, QString &error);
    // The kept definition (null before a load), owned by the loader.
    const ReportDefinition *definition() const { return m_definition.get(); }
    // Appends a line for each report metric whose profiler metric the
    // definitions lack.
    void check(const MetricDefinitions &metricDefinitions, QString &errors) const;

    void getTargetArchAndProcessorType(bool useSystemInfo,
                                       SystemInfo::TargetArchitecture &architecture,
                                       TargetProcessor::Enum &processor,
                                       const MetricDefinitions &metricDefinitions) const;
    void addPartialReportsFromPath(QStringList &list, const QString &path) const;
    void removeDuplicatePartialReportFileNames(QStringList &list) const;
    // Appends the section of the run's perf-event metrics; false, with the
    // reason in *error, when the definition refuses it.
    bool addPartialReportFromCpuMetricsSelector(const CpuMetricSelector &selector,
                                                QString *error = nullptr);
    QString descriptionForSampleValueAndAggregation(
        const QString &eventName,
        const zorvane::CpuMetricParserTypes::YardstickLineSampleValue &sampleValue,
        const zorvane::CpuMetricParserTypes::YardstickLineAggregation &aggregation) const;
    ReportDefinition::SampleValueType
    cpuMetricToYardstickEnum(zorvane::CpuMetricParserTypes::YardstickLineSampleValue value) const;
    ReportDefinition::AggregationType
    cpuMetricToYardstickEnum(zorvane::CpuMetricParserTypes::YardstickLineAggregation value) const;

    // The 64-bit PowerPC architecture, which the launch values do not name.
    static constexpr SystemInfo::TargetArchitecture PowerPc64 = SystemInfo::TargetArchitecture(3);

private:
    std::unique_ptr<ReportDefinition> m_definition;
};

} // namespace gauge
