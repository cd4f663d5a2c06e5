// The summary report's definition documents: the installed full report and
// its partial reports, the partial reports users and sites add, and the
// definition text a program hands to the report library.
//
// The input is read as a full report, under the configuration of the
// installed files and under that of the library's text, and as a partial
// report over a small full one. Reading the same document twice gives the
// same definition and the same message. A definition that is read keeps
// within what a report shows, and every value it defines, stored and
// written as the report data, reads back.
//
// Input: a report definition document as UTF-8.

#include "fuzzsupport.h"

#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace {

using gauge::ReportDefinition;

const QUrl DocumentUrl(QStringLiteral("file:///fuzz/report.xml"));

const QByteArray Base = "<report xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" name=\"Base\">"
                        "<reportMetrics><reportMetric id=\"m\" displayName=\"M\" type=\"string\"/>"
                        "<reportMetric id=\"n\" displayName=\"N\" breakdownSubsection=\"s\"/></reportMetrics>"
                        "<summary><heading>H</heading><entry id=\"e\" reportMetric=\"n\"/></summary>"
                        "<subsections><subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"2\">"
                        "<entry reportMetric=\"n\"/></subsection></subsections></report>";

QString colour(const QColor &colour)
{
    return colour.isValid() ? colour.name(QColor::HexArgb) : QStringLiteral("none");
}

// Every field of the definition, in order: two reads are the same
// definition when these texts are.
QString described(const ReportDefinition &definition)
{
    QString text;
    QTextStream out(&text);
    const ReportDefinition::Config config = definition.config();
    out << config.metricPrefix << '|' << config.summaryPrefix << '|' << config.subsectionPrefix << '|'
        << config.checkReservedIds << '\n'
        << definition.reportName() << '|' << definition.reportLogo() << '|'
        << definition.reportLogoLink() << '|' << definition.sourceDocumentUrl().toString() << '\n'
        << definition.listDefinitionFiles(0);
    for (const ReportDefinition::MetricDef &m : definition.getMetricDefinitionList())
        out << "metric " << m.id << '|' << m.displayName << '|' << m.tooltip << '|' << m.units << '|'
            << colour(m.colour) << '|' << int(m.type) << '|' << int(m.version) << '|'
            << m.breakdownSubsection << '|' << m.source << '|' << m.metricRef << '|'
            << int(m.sampleValue) << '|' << int(m.aggregation) << '\n';
    const ReportDefinition::SummaryDef summary = definition.getSummaryDefinition();
    out << "summary " << summary.heading << '|' << summary.footer << '\n';
    for (const ReportDefinition::SummaryEntryDef &e : summary.entries)
        out << "entry " << e.id << '|' << e.reportMetric << '|' << e.chartLabel << '|'
            << e.description << '|' << e.requires << '|' << e.order << '|'
            << e.machineReadableOnly << '|' << e.extraReportMetric << '\n';
    for (const ReportDefinition::SubsectionDef &s : definition.getSubsectionList()) {
        out << "subsection " << s.id << '|' << s.heading << '|' << colour(s.colour) << '|' << s.text
            << '|' << s.errorMetric << '|' << s.requires << '|' << s.order << '|'
            << s.maxAdviceStrings << '\n';
        for (const ReportDefinition::SubsectionEntryDef &e : s.entries)
            out << "  " << e.reportMetric << '|' << e.displayName << '|' << colour(e.colour) << '|'
                << e.requires << '|' << e.description << '|' << int(e.unitPrefix) << '|'
                << e.machineReadableOnly << '|' << e.extraReportMetric << '|' << e.group << '|'
                << e.order << '|' << QString::number(e.maxBarValue, 'g', 17) << '|' << e.isSpacer
                << '\n';
    }
    out.flush();
    return text;
}

// A value of every type that no writer leaves out; the report's own
// version, so that no built-in metric reads as newer than the data.
QVariant sampleValue(const gauge::PMetricDefinition &definition)
{
    if (definition.id == QLatin1String("version"))
        return int(gauge::DefaultMetrics::getCurrentVersion());
    switch (definition.type) {
    case gauge::PMetricType::String:
        return QStringLiteral("text");
    case gauge::PMetricType::Bool:
        return true;
    case gauge::PMetricType::Integer:
        return 7;
    default:
        return 1.5;
    }
}

QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), value}}).toJson());
}

void checkDefinition(const ReportDefinition &definition)
{
    const QString shown = described(definition);
    for (const ReportDefinition::SubsectionDef &subsection : definition.getSubsectionList())
        fuzz::check(subsection.maxAdviceStrings <= ReportDefinition::SubsectionDef::MostAdviceStrings,
                    "a read subsection has no more advice strings than a report shows", shown);
    fuzz::check(gauge::clashingValuePaths(definition).isEmpty(),
                "the values of a read definition keep apart in the report data", shown,
                gauge::clashingValuePaths(definition));

    gauge::PMetricValues values;
    values.setMetricDefinitions(gauge::createMetricValues(definition));
    const QList<gauge::PMetricDefinition> definitions = values.getDefinitions();
    for (const gauge::PMetricDefinition &metric : definitions)
        values.set(metric.id, sampleValue(metric));
    const QJsonObject data = values.toJsonValues();
    gauge::PMetricValues again(values);
    again.clearValues();
    QString error;
    fuzz::check(again.fromJsonValues(data, &error), "every value of a definition reads back",
                shown, error);
    for (const gauge::PMetricDefinition &metric : definitions) {
        const QString first = jsonText(gauge::PMetricValue(values.get(metric.id)).toJson(metric));
        const QString second = jsonText(gauge::PMetricValue(again.get(metric.id)).toJson(metric));
        fuzz::check(first == second, "a value reads back as it was written", first, second);
    }
}

struct Read
{
    std::unique_ptr<ReportDefinition> definition;
    QString error;
};

Read readFull(const QByteArray &xml, const ReportDefinition::Config &config)
{
    Read read;
    read.definition.reset(ReportDefinition::createFromXml(
        xml, DocumentUrl, ReportDefinition::DefaultSchemaFilename, &read.error,
        ReportDefinition::ValidationErrorMode(0), config));
    return read;
}

void checkFull(const QByteArray &xml, const ReportDefinition::Config &config)
{
    const Read first = readFull(xml, config);
    const Read second = readFull(xml, config);
    fuzz::check(bool(first.definition) == bool(second.definition),
                "a full report reads alike twice", first.error, second.error);
    fuzz::check(first.error == second.error, "a full report gives the same message twice",
                first.error, second.error);
    if (!first.definition)
        return;
    fuzz::check(described(*first.definition) == described(*second.definition),
                "a full report read twice is the same definition", described(*first.definition),
                described(*second.definition));
    checkDefinition(*first.definition);
}

void checkPartial(const QByteArray &xml)
{
    const Read base = readFull(Base, ReportDefinition::Config::withoutPrefixesOrReservedIds());
    fuzz::check(bool(base.definition), "the base report reads", base.error);
    ReportDefinition first = *base.definition;
    ReportDefinition second = *base.definition;
    QString firstError;
    QString secondError;
    const bool firstRead = first.appendPartialReportFromXml(
        xml, DocumentUrl, ReportDefinition::DefaultSchemaFilename, &firstError,
        ReportDefinition::ValidationErrorMode(0));
    const bool secondRead = second.appendPartialReportFromXml(
        xml, DocumentUrl, ReportDefinition::DefaultSchemaFilename, &secondError,
        ReportDefinition::ValidationErrorMode(0));
    fuzz::check(firstRead == secondRead && firstError == secondError,
                "a partial report reads alike twice", firstError, secondError);
    // A failed partial read keeps what it added before the error, the same
    // both times.
    fuzz::check(described(first) == described(second),
                "a partial report read twice gives the same definition", described(first),
                described(second));
    if (firstRead)
        checkDefinition(first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), int(size));
    checkFull(xml, ReportDefinition::Config::withoutPrefixesOrReservedIds());
    checkFull(xml, ReportDefinition::Config());
    checkPartial(xml);
    return 0;
}
