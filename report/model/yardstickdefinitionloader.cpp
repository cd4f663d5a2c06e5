/*
 * Builds one report definition in a fixed sequence. Load first collects the paths of partial
 * reports, then reads the full report, appends a section generated from the perf-event metrics,
 * and last appends the collected files in list order. The list's order matters twice: it decides
 * which of two files with the same name is used and in what order the files are appended. The
 * result lives in m_definition, which the generated section and check both work on, so load has to
 * run before either has an effect. The first failure ends the load with a message.
 */
#include "yardstickdefinitionloader.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace gauge {

namespace {

// The name without a prefix. Reading the value and naming the variable in a message both start
// from this bare form, and settingVariableName puts a prefix in front.
const char PartialReportSource[] = "PARTIAL_REPORT_SOURCE";

// The name of the first form of the setting that is set, the last form's
// name when none of the others is.
QString settingVariableName(const char *name)
{
    // The last prefix is left out of the loop because it is the answer when no earlier one
    // matches. With three prefixes, 0 and 1 are tested and 2 is returned untested; with a single
    // prefix the loop does not run at all.
    for (int i = 0; i + 1 < suiteenv::prefixCount; ++i) {
        const QByteArray variable = QByteArray(suiteenv::prefix(i)) + name;
        if (qEnvironmentVariableIsSet(variable.constData()))
            return QString::fromLatin1(variable);
    }
    return QString::fromLatin1(QByteArray(suiteenv::prefix(suiteenv::prefixCount - 1)) + name);
}

} // namespace

YardstickDefinitionLoader::YardstickDefinitionLoader() = default;

YardstickDefinitionLoader::~YardstickDefinitionLoader() = default;

// Paths are gathered before anything is read, so a bad PARTIAL_REPORT_SOURCE returns while the
// definition of an earlier load is still in place. Once the full report has been read, the earlier
// definition is gone, and a later failure leaves the new one with whatever was appended up to
// then.
void YardstickDefinitionLoader::load(const MetricDefinitions &metricDefinitions,
                                     const QString &templateName, bool skipArchitecture,
                                     bool useSystemInfo, QString &error)
{
    const QString fullReport = DefaultMetrics::reportDefinitionFilePath();
    const QString templateDir = DefaultMetrics::reportDefinitionTemplateDir();
    QStringList partialReports;
    // The default template adds no partial report. Another name maps to a file in the template
    // directory, so "abc" gives report-abc.xml. Its existence is not tested here, so a name
    // without a file shows up only when the append loop tries to read it.
    if (templateName != DefaultMetrics::templateName())
        partialReports.append(
            PathString::filePath(templateDir, QStringLiteral("report-%1.xml").arg(templateName)));
    if (!skipArchitecture) {
        // Both variables are uninitialised here; the call below sets them to Unknown before it
        // looks at anything else.
        SystemInfo::TargetArchitecture architecture;
        TargetProcessor::Enum processor;
        getTargetArchAndProcessorType(useSystemInfo, architecture, processor, metricDefinitions);
        QString file;
        // AArch64 is chosen by architecture alone, while PowerPC also needs a known processor.
        // PowerPC with any other processor leaves the file name empty, and no architecture report
        // is added.
        if (architecture == SystemInfo::AARCH64)
            file = QStringLiteral("report-aarch64-perf.xml");
        else if (architecture == PowerPc64 && processor == TargetProcessor::Power8)
            file = QStringLiteral("report-power8-perf.xml");
        else if (architecture == PowerPc64 && processor == TargetProcessor::Power9)
            file = QStringLiteral("report-power9-perf.xml");
        if (!file.isEmpty())
            partialReports.append(PathString::filePath(templateDir, file));
    }

    const QString source = suiteEnvText(PartialReportSource);
    // A source that is set but missing is an error, whereas a missing default directory further
    // down simply contributes nothing. The message names the variable through settingVariableName,
    // since the setting can be given under more than one prefix.
    if (!source.isEmpty() && !QFileInfo::exists(source)) {
        error = tr("Partial report source location specified by %1 does not exist; location=%2")
                    .arg(settingVariableName(PartialReportSource), source);
        return;
    }
    // A set source takes the place of the user's own reports directory rather than adding to it.
    // It may be a single file or a directory.
    const QString userLocation = !source.isEmpty()
        ? source
        : PathString::joinPath({Singleton<ZorvaneGlobals>::instance()->localConfigDir(),
                                QStringLiteral("yardstick"), QStringLiteral("reports")});
    // The user's location goes in ahead of the installed partials. Duplicate removal keeps the
    // earlier of two different paths, so a user's file replaces an installed one of the same name;
    // swapping these calls would reverse that. The template and architecture files come earlier
    // still and win over both.
    addPartialReportsFromPath(partialReports, userLocation);
    addPartialReportsFromPath(partialReports, DefaultMetrics::reportDefinitionPartialsDir());
    removeDuplicatePartialReportFileNames(partialReports);

    QString readError;
    m_definition.reset(ReportDefinition::createFromFile(
        fullReport, ReportDefinition::DefaultSchemaFilename, &readError,
        ReportDefinition::ValidationErrorMode(0),
        ReportDefinition::Config::withoutPrefixesOrReservedIds()));
    // Either sign counts as failure: no definition, or a message alongside one. In the second case
    // the definition that was read stays in m_definition although the load reports an error.
    if (!m_definition || !readError.isEmpty()) {
        error = QStringLiteral("error when loading report definition; error=%1").arg(readError);
        return;
    }

    const QMap<QString, MetricSource> sources = metricDefinitions.getSources();
    const auto perf = sources.constFind(QLatin1String(CpuMetricSelector::PerfMetricSourceId));
    // Runs without a perf source skip the generated section and go straight on to the files. When
    // there is one, its data is the metric text from which the selector is filled.
    if (perf != sources.constEnd()) {
        CpuMetricSelector selector;
        selector.setMetrics(perf->data().toString(), QString());
        // The generated section is a partial report like the files: one
        // refused stops the ones after it.
        if (!addPartialReportFromCpuMetricsSelector(selector, &readError)) {
            error = QStringLiteral("error when appending partial report definition; error=%1")
                        .arg(readError);
            return;
        }
    }

    // Files are appended one at a time to the same definition, so those before a broken one remain
    // in it and those after it are never tried.
    for (const QString &file : qAsConst(partialReports)) {
        const bool appended = m_definition->appendPartialReportFromFile(
            file, ReportDefinition::DefaultSchemaFilename, &readError,
            ReportDefinition::ValidationErrorMode(0));
        // The reader refuses an empty required attribute without a word of
        // its own; such a file stops the rest as any other broken one does.
        if (!appended && readError.isEmpty())
            readError = tr("File '%1' was refused: a required attribute is empty").arg(file);
        // The message decides, not the returned flag: a file that was appended but left a message
        // also ends the load. This is why a refusal without a message has to be given one just
        // above.
        if (!readError.isEmpty()) {
            error = QStringLiteral("error when appending partial report definition; error=%1")
                        .arg(readError);
            return;
        }
    }
}

// Uses the definition load has kept, so its result covers the partial reports and the generated
// section as well as the full report.
void YardstickDefinitionLoader::check(const MetricDefinitions &metricDefinitions,
                                      QString &errors) const
{
    // Nothing kept, nothing to check: the load has said why already.
    if (!m_definition)
        return;
    const QMap<QString, Metric> metrics = metricDefinitions.getAllMetrics();
    for (const ReportDefinition::MetricDef &metric : m_definition->getMetricDefinitionList()) {
        // Only entries whose source is "metric" refer to a profiler metric by metricRef, so
        // entries with other sources are passed over. Each message begins with a newline and is
        // added to the text already in errors, which lets several misses, or earlier messages,
        // share one string.
        if (metric.source == QLatin1String("metric") && !metrics.contains(metric.metricRef))
            errors += QStringLiteral("\nMetric %1 (referenced by report metric %2) is not defined.")
                          .arg(metric.metricRef, metric.id);
    }
}

// Tries one route and stops there: the running system if asked for, else the architecture recorded
// in the definitions, else the names of the metric groups. Whatever the route cannot tell remains
// Unknown, which load treats as no architecture report.
void YardstickDefinitionLoader::getTargetArchAndProcessorType(
    bool useSystemInfo, SystemInfo::TargetArchitecture &architecture,
    TargetProcessor::Enum &processor, const MetricDefinitions &metricDefinitions) const
{
    architecture = SystemInfo::Unknown;
    processor = TargetProcessor::Unknown;
    // There is no fallback from this route: without a portal, its utils or valid information, the
    // architecture stays Unknown even if the definitions could name it. The processor is not
    // filled in either, so load can pick only the AArch64 file from here.
    if (useSystemInfo) {
        Portal *portal = Portal::getInstance();
        PortalUtils *utils = portal ? portal->utils() : nullptr;
        if (utils) {
            const Maybe<SystemInfo> info = utils->getSystemInfo();
            if (info.isValid())
                architecture = info.value().getTargetArchitecture();
        }
        return;
    }
    // Recorded information settles the matter even when its architecture is neither of the two
    // names below; the groups are then not consulted.
    if (metricDefinitions.hasArchitectureInfo()) {
        const QString arch = metricDefinitions.getSystemArch();
        if (arch == QLatin1String("aarch64"))
            architecture = SystemInfo::AARCH64;
        else if (arch == QLatin1String("ppc64"))
            architecture = PowerPc64;
        processor = metricDefinitions.getProcessorType();
        return;
    }
    // With nothing recorded, the presence of an overview group stands for the platform. The tests
    // run in order and the first match wins, so definitions holding both the power8 and power9
    // groups count as Power8. The general powerpc64 group is also read as Power8.
    const QMap<QString, MetricGroup> groups = metricDefinitions.getGroups();
    if (groups.contains(QStringLiteral("aarch64_perf_overview_metrics"))) {
        architecture = SystemInfo::AARCH64;
    } else if (groups.contains(QStringLiteral("power8_perf_overview_metrics"))
               || groups.contains(QStringLiteral("powerpc64_perf_overview_metrics"))) {
        architecture = PowerPc64;
        processor = TargetProcessor::Power8;
    } else if (groups.contains(QStringLiteral("power9_perf_overview_metrics"))) {
        architecture = PowerPc64;
        processor = TargetProcessor::Power9;
    }
}

// Accepts a file or a directory, and adds nothing for a path that is neither, so optional
// locations need no test by the caller.
void YardstickDefinitionLoader::addPartialReportsFromPath(QStringList &list,
                                                          const QString &path) const
{
    const QFileInfo info(path);
    // A file named directly is taken whatever its suffix; the xml test applies only to files found
    // in a directory.
    if (info.isFile()) {
        list.append(path);
        return;
    }
    if (!info.isDir())
        return;
    // Sorting by name without regard to case gives a repeatable order, which becomes the order of
    // appending. Subdirectories are not entered.
    const QFileInfoList files =
        QDir(path).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        const QString absolute = file.absoluteFilePath();
        if (PathString(absolute).suffix() == QLatin1String("xml"))
            list.append(absolute);
    }
}

// Compares file names without their directories. Given /a/x.xml, /b/y.xml and /b/x.xml, the third
// is dropped because x.xml has been seen, leaving the first two in order.
void YardstickDefinitionLoader::removeDuplicatePartialReportFileNames(QStringList &list) const
{
    // The loop walks a copy because it removes entries from the list itself.
    const QStringList paths = list;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString name = PathString(path).fileName();
        if (seen.contains(name))
            list.removeOne(path);
        else
            seen.insert(name);
    }
}

// Turns each yardstick line of the selector into a pair, a report metric and a subsection entry
// that shows it, then hands all pairs over in one call. Without a definition it returns false and
// leaves *error untouched.
bool YardstickDefinitionLoader::addPartialReportFromCpuMetricsSelector(
    const CpuMetricSelector &selector, QString *error)
{
    if (!m_definition)
        return false;
    ReportDefinition::SubsectionDef subsection;
    subsection.id = QStringLiteral("com.tavrel.strix.perf_event");
    subsection.heading = tr("CPU Metrics");
    subsection.colour = QColor::fromHsl(108, 65, 50, 255);
    subsection.text = tr("Configured Linux perf event metrics:");
    subsection.order = -1000;
    subsection.maxAdviceStrings = 2;

    static const int palette[8][2] = {{62, 60}, {64, 38}, {64, 38}, {64, 38},
                                      {65, 50}, {64, 38}, {64, 38}, {64, 38}};
    QList<ReportDefinition::MetricDef> metrics;
    const std::vector<zorvane::CpuMetricYardstickLine> lines = selector.yardstickLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const zorvane::CpuMetricYardstickLine &line = lines[i];
        const QString eventName = QString::fromStdString(line.event());
        // This one id ties three things together: it names the report metric, it is the metricRef
        // that check looks up among the profiler metrics, and it is what the entry below points
        // at. Changing it in one place only would break the link.
        const QString id = selector.eventNameToMetricId(eventName, CpuMetricSelector::RateMetric);
        ReportDefinition::MetricDef metric;
        metric.id = id;
        metric.displayName = eventName;
        metric.tooltip = descriptionForSampleValueAndAggregation(eventName, line.sampleValue(),
                                                                 line.aggregation());
        metric.units = QStringLiteral("/s");
        const int *shade = palette[i % 8];
        metric.colour = QColor::fromHsl(108, shade[0], shade[1], 255);
        metric.type = PMetricType::Double;
        metric.source = QStringLiteral("metric");
        metric.metricRef = id;
        metric.sampleValue = cpuMetricToYardstickEnum(line.sampleValue());
        metric.aggregation = cpuMetricToYardstickEnum(line.aggregation());
        metrics.append(metric);

        ReportDefinition::SubsectionEntryDef entry;
        entry.reportMetric = id;
        entry.description = selector.getEvent(eventName).getDescription();
        entry.group = QString::fromStdString(line.group());
        // Steps of ten keep the lines in the selector's order: the first three get 0, 10 and 20.
        entry.order = int(10 * i);
        subsection.entries.append(entry);
    }
    return m_definition->appendSubsection(metrics, subsection,
                                          QStringLiteral("--perf-metrics string"), error);
}

// Picks a sentence by the two enum values and puts the event name in place of %1. The literals are
// only marked for translation in the table; the lookup happens at the return, so a change of
// language is followed although the table is static.
QString YardstickDefinitionLoader::descriptionForSampleValueAndAggregation(
    const QString &eventName,
    const zorvane::CpuMetricParserTypes::YardstickLineSampleValue &sampleValue,
    const zorvane::CpuMetricParserTypes::YardstickLineAggregation &aggregation) const
{
    using namespace zorvane::CpuMetricParserTypes;
    // By sample value (minimum, maximum, mean, total), then aggregation
    // (minimum, maximum, mean).
    static const char *const texts[4][3] = {
        {QT_TR_NOOP("Take the minimum number of %1 events/second across all processes for each sample interval, then from that take the minimum value across all sample intervals"),
         QT_TR_NOOP("Take the minimum number of %1 events/second across all processes for each sample interval, then from that take the maximum value across all sample intervals"),
         QT_TR_NOOP("Take the minimum number of %1 events/second across all processes for each sample interval, then from that take the mean value across all sample intervals")},
        {QT_TR_NOOP("Take the maximum number of %1 events/second across all processes for each sample interval, then from that take the minimum value across all sample intervals"),
         QT_TR_NOOP("Take the maximum number of %1 events/second across all processes for each sample interval, then from that take the maximum value across all sample intervals"),
         QT_TR_NOOP("Take the maximum number of %1 events/second across all processes for each sample interval, then from that take the mean value across all sample intervals")},
        {QT_TR_NOOP("Take the average (mean) number of %1 events/second across all processes for each sample interval, then from that take the minimum value across all sample intervals"),
         QT_TR_NOOP("Take the average (mean) number of %1 events/second across all processes for each sample interval, then from that take the maximum value across all sample intervals"),
         QT_TR_NOOP("Mean number of %1 events/second, averaged across all processes and then time")},
        {QT_TR_NOOP("Take the total number of %1 events/second across all processes for each sample interval, then from that take the minimum value across all sample intervals"),
         QT_TR_NOOP("Take the total number of %1 events/second across all processes for each sample interval, then from that take the maximum value across all sample intervals"),
         QT_TR_NOOP("Take the total number of %1 events/second across all processes for each sample interval, then from that take the mean value across all sample intervals")},
    };
    const int s = int(sampleValue);
    const int a = int(aggregation);
    // The values index the table directly, so its rows and columns must stay in the enums' order.
    // Anything outside the ranges yields a null string instead of reading past the table.
    if (s < SampleMin || s > SampleSum || a < AggregationMin || a > AggregationMean)
        return QString();
    return tr(texts[s][a]).arg(eventName);
}

// The report's enum is shifted by one against the parser's, so 0 becomes 1 and 3 becomes 4. Values
// outside 0 to 3 become SampleValueUnset. The numbers are cast, not matched by name, so both enums
// must keep their order.
ReportDefinition::SampleValueType YardstickDefinitionLoader::cpuMetricToYardstickEnum(
    zorvane::CpuMetricParserTypes::YardstickLineSampleValue value) const
{
    const int v = int(value);
    return v >= 0 && v <= 3 ? ReportDefinition::SampleValueType(v + 1)
                            : ReportDefinition::SampleValueUnset;
}

// Same shift by one as for sample values, but with three valid inputs: 0 to 2 become 1 to 3, and a
// 3 is already AggregationUnset.
ReportDefinition::AggregationType YardstickDefinitionLoader::cpuMetricToYardstickEnum(
    zorvane::CpuMetricParserTypes::YardstickLineAggregation value) const
{
    const int a = int(value);
    return a >= 0 && a <= 2 ? ReportDefinition::AggregationType(a + 1)
                            : ReportDefinition::AggregationUnset;
}

} // namespace gauge
