/*
 * Turns a metric selection text and a target CPU id into a list of event descriptors with their
 * perf codes, and renders that list as strings and catalogue metrics. The text comes in through
 * setMetrics() and the CPU through setTargetCpu(), in either order; both lead to reparse(), which
 * rebuilds the list from the stored text. The command, attributes and yardstick lines stay in the
 * parser driver and are read from there on demand. Events added or removed by hand change just the
 * list, so the next reparse() discards those edits.
 */
#include "profiler/metrics/cpumetricselector.h"

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitiondata.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricsource.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <algorithm>
#include <set>

using zorvane::CpuMetricDescriptor;
using zorvane::CpuMetricParserDriver;
using zorvane::CpuMetricYardstickLine;

// Ties the catalogue together: the source is registered under this id, and each metric made here
// names it as its source.
const char *const CpuMetricSelector::PerfMetricSourceId = "perf_event_src";

namespace {

// The driver works with std::string and the Qt side with QString; this and fromUtf8() convert
// between them as UTF-8, so names outside ASCII survive the round trip.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

CpuMetricSelector::CpuMetricSelector(const QDir &eventsRootDir)
    : m_driver(std::make_unique<CpuMetricParserDriver>(CpuMetricParserDriver::ScannerTracingOff,
                                                       CpuMetricParserDriver::ParserTracingOff))
    , m_factory(eventsRootDir)
{
}

// Finds the event tables from the installed metrics path, so ZorvaneGlobals must already be able
// to give that path.
CpuMetricSelector::CpuMetricSelector()
    : CpuMetricSelector(
        PmuEvent::Factory::getEventsRootDirFromMetricsDir(Singleton<ZorvaneGlobals>::instance()->metricsPath()))
{
}

CpuMetricSelector::~CpuMetricSelector() = default;

// The first parse is needed to learn whether the text names a target itself. If it does, that
// target replaces the current one and setTargetCpu() parses the text again with the target's
// events known; the result of the second pass is the one returned.
bool CpuMetricSelector::setMetrics(const QString &selection, const QString &fileName)
{
    m_rawInputString = selection;
    m_rawInputFileName = fileName;
    bool result = reparse();
    if (m_driver->hasTargetFromParsing())
        result = setTargetCpu(fromUtf8(m_driver->targetFromParsing()), PerfProbe());
    return result;
}

bool CpuMetricSelector::reparse()
{
    m_errorMessage.clear();
    m_selectedEvents.clear();
    const int result = m_driver->parse(utf8(m_rawInputString), std::string());
    m_selectedEvents = m_driver->metricDescriptors();
    // Codes can be looked up only for a known target. A descriptor that got its type and config
    // from the text keeps them.
    if (!m_targetCpu.isEmpty()) {
        for (CpuMetricDescriptor &descriptor : m_selectedEvents) {
            if (!descriptor.hasTypeAndConfig())
                assignEventCode(descriptor);
        }
    }
    m_errorMessage = fromUtf8(m_driver->errorMessage());
    // The hint is put in front only if something stayed unresolved or went wrong, so a selection
    // whose events all have codes passes on an unrecognised CPU. It also makes the message
    // non-empty, and thus the result false, even where the parse itself returned 0. On a
    // recognised CPU an event without codes adds no message here; isUsable() tells of it.
    if (!m_cpuRecognised && (hasEventWithoutCodes() || !m_errorMessage.isEmpty()))
        m_errorMessage.prepend(getCpuIdNotRecognisedMessage());
    // A failed parse counts as a failure even if the driver left no message.
    if (result != 0)
        return false;
    return m_errorMessage.isEmpty();
}

// Order matters: the factory call fills in arch, arch selects the code extractor, and extractor,
// recognised flag and event names must all be in place before the closing reparse() uses them. An
// empty id returns false before any of this, without a new parse.
bool CpuMetricSelector::setTargetCpu(const QString &cpuId, const PerfProbe &probe)
{
    m_targetCpu = cpuId;
    m_driver->clearAcceptableEventNames();
    m_categories.clear();
    if (cpuId.isEmpty())
        return false;

    // Stays None unless the factory sets it, and None is what marks the CPU as not recognised.
    PmuEvent::Arch arch = PmuEvent::None;
    QList<PmuEvent> events;
    const QVector<PmuEvent> probed = probe.events();
    if (!probed.isEmpty()) {
        // The host's own generalised events replace the installed ones.
        events.reserve(probed.size());
        for (const PmuEvent &event : probed)
            events.append(event);
        // Generalised events are left out here because the probed ones already stand for them; the
        // other branch has no probed events and takes them from the tables.
        events += m_factory.getEvents(cpuId, PmuEvent::ExcludeGeneralisedPerfEvents, &arch);
    } else {
        events = m_factory.getEvents(cpuId, PmuEvent::IncludeGeneralisedPerfEvents, &arch);
    }
    m_codeExtractor = PmuEventCodeExtractor::createEventCodeExtractorForArch(arch);
    m_cpuRecognised = arch != PmuEvent::None;

    for (const PmuEvent &event : qAsConst(events)) {
        const PmuEvent::DataType type = event.getDataType();
        // Entries of this type are not offered by name: they get neither an acceptable name nor a
        // place in the lookup map.
        if (type == PmuEvent::Metric)
            continue;
        const QString name = event.getName();
        if (name.isEmpty())
            continue;
        if (type == PmuEvent::Counter) {
            const PmuCounter counter = event.toCounter();
            // Skipped before its name is registered, so a counter usable just for sampling is
            // neither listed nor added as an acceptable name.
            if (counter.isProcessorEventBasedSamplingOnly())
                continue;
            m_categories[counter.getCategory()].append(name);
        }
        // An event that is not a counter gets this far without a category: it can be selected by
        // name but does not appear in the category lists.
        m_driver->addAcceptableEventName(utf8(name));
        // The key is lower case, matching the lookups in assignEventCode() and getEvent().
        // insert() replaces an entry with the same key, so of two events whose names differ only
        // in case the later one is found.
        m_eventsByName.insert(name.toLower(), event);
    }
    // Sorted once here, so that the category accessors can hand out the lists as they are.
    for (QVector<QString> &names : m_categories)
        std::sort(names.begin(), names.end());
    return reparse();
}

void CpuMetricSelector::assignEventCode(CpuMetricDescriptor &descriptor) const
{
    // Codes already present win over the table, which also makes a second call harmless.
    if (descriptor.hasTypeAndConfig())
        return;
    const auto it = m_eventsByName.constFind(fromUtf8(descriptor.name()).toLower());
    // Codes come from the target's extractor; without a target there is
    // none, and the event stays without codes.
    if (it == m_eventsByName.constEnd() || !m_codeExtractor)
        return;
    const PmuCounter counter = it.value().toCounter();
    descriptor.setTypeAndConfig(quint64(qint64(counter.getPerfEventType())),
                                m_codeExtractor->extractEventCode(counter), counter.getMSRValue(), 0);
}

bool CpuMetricSelector::hasEventWithoutCodes() const
{
    // False for an empty selection, so isUsable() accepts one.
    return std::any_of(m_selectedEvents.cbegin(), m_selectedEvents.cend(),
                       [](const CpuMetricDescriptor &d) { return !d.hasTypeAndConfig(); });
}

QString CpuMetricSelector::getCpuIdNotRecognisedMessage() const
{
    // The line feed at the end keeps the hint on a line of its own when reparse() puts it before
    // the driver's message.
    return tr("The CPU id '%1' of the target host is not recognised. Only the generalized metrics known to "
              "Linux Perf are supported on this hardware.")
               .arg(m_targetCpu)
        + QLatin1Char('\n');
}

// Apart from "optional", an attribute is written when its flag in the driver is off. With
// inheritance off and the hypervisor not excluded, the list is "noinherit" and "noexclude=hv". The
// words are ones the scanner knows as keywords.
QStringList CpuMetricSelector::globalAttributeStrings() const
{
    QStringList attributes;
    if (m_driver->isOptional())
        attributes << QStringLiteral("optional");
    if (!m_driver->isPerfEventAttrInherit())
        attributes << QStringLiteral("noinherit");
    if (!m_driver->isPerfEventAttrPinned())
        attributes << QStringLiteral("nopinned");
    if (!m_driver->isPerfEventAttrExcludeKernel())
        attributes << QStringLiteral("noexclude=kernel");
    if (!m_driver->isPerfEventAttrExcludeHv())
        attributes << QStringLiteral("noexclude=hv");
    if (!m_driver->isPerfEventAttrExcludeIdle())
        attributes << QStringLiteral("noexclude=idle");
    return attributes;
}

QString CpuMetricSelector::friendlyString(GlobalAttributeFormat format) const
{
    // A default selection is shown as this one word; neither its attributes nor its events are
    // listed, whatever the format.
    if (isDefaultMetrics())
        return QStringLiteral("default");
    QStringList items;
    const QStringList attributes = globalAttributeStrings();
    if (format == IncludeGlobalAttributes && !attributes.isEmpty())
        items << QLatin1Char('[') + attributes.join(QLatin1Char(',')) + QLatin1Char(']');
    for (const CpuMetricDescriptor &descriptor : m_selectedEvents) {
        const std::string canonical = m_driver->canonicalEventName(descriptor.name());
        // The driver's canonical spelling is preferred; an event for which it has none is written
        // out by the descriptor instead.
        items << fromUtf8(canonical.empty() ? m_driver->toFriendlyString(descriptor) : canonical);
    }
    return items.join(QLatin1String("; "));
}

QString CpuMetricSelector::fullySpecifiedString() const
{
    QStringList items;
    if (!m_targetCpu.isEmpty())
        items << QStringLiteral("[target='%1']").arg(m_targetCpu);
    // A default selection names no events here, just the target and the optional attribute: for
    // target 'X-1' the text is "[target='X-1']; [optional]".
    if (isDefaultMetrics()) {
        items << QStringLiteral("[optional]");
        return items.join(QLatin1String("; "));
    }
    const QStringList attributes = globalAttributeStrings();
    if (!attributes.isEmpty())
        items << QLatin1Char('[') + attributes.join(QLatin1Char(',')) + QLatin1String("]; ");
    for (const CpuMetricDescriptor &descriptor : m_selectedEvents)
        items << fromUtf8(descriptor.toString());
    for (const CpuMetricYardstickLine &line : m_driver->yardstickLines())
        items << QLatin1Char('[') + fromUtf8(line.toString()) + QLatin1Char(']');
    return items.join(QLatin1String("; "));
}

bool CpuMetricSelector::isDefaultMetrics() const
{
    return m_driver->command() == CpuMetricParserDriver::Default;
}

bool CpuMetricSelector::isDisabled() const
{
    return m_driver->command() == CpuMetricParserDriver::Disable;
}

bool CpuMetricSelector::isTargetHostRequired() const
{
    // Has no default label, so a compiler that warns about unhandled enumerators can point here
    // when a command is added. Until it is listed, a new command would count as needing no target.
    switch (m_driver->command()) {
    case CpuMetricParserDriver::MetricList:
    case CpuMetricParserDriver::List:
    case CpuMetricParserDriver::Avail:
    case CpuMetricParserDriver::Template:
    case CpuMetricParserDriver::Default:
        return true;
    case CpuMetricParserDriver::Help:
    case CpuMetricParserDriver::Disable:
        break;
    }
    return false;
}

// A plain metric list and the default selection are the commands that need a target yet are not
// information only; compare isTargetHostRequired().
bool CpuMetricSelector::isShowInformationOnly() const
{
    switch (m_driver->command()) {
    case CpuMetricParserDriver::Help:
    case CpuMetricParserDriver::List:
    case CpuMetricParserDriver::Avail:
    case CpuMetricParserDriver::Template:
        return true;
    default:
        return false;
    }
}

bool CpuMetricSelector::isUsable() const
{
    // A default selection passes even with unresolved events; an explicit one needs codes for
    // every event in it.
    return isDefaultMetrics() || !hasEventWithoutCodes();
}

void CpuMetricSelector::assignMetricDefaultDisplayProperties(Metric &metric) const
{
    metric.setSignificantFigures(3);
    metric.setDecimalPlaces(2);
    metric.setDisplayFactor(1.0);
    metric.setAutoDisplayFactor(true);
    metric.setDisplayType(QStringLiteral("cpu_events"));
    metric.setGraphColour(QStringLiteral("SpecialLine6"));
    metric.setNormalizePercentagesToCoresPerProcess(false);
    metric.setClampPercentages(false);
}

void CpuMetricSelector::assignMetricPerfEventLibraryProperties(Metric &metric) const
{
    metric.setEnabled(true);
    // Must be the id under which addToMetricDefinitions() registers the source, because that is
    // the metric's link to the library and its functions.
    metric.setSourceId(QLatin1String(PerfMetricSourceId));
    metric.setDataType(QStringLiteral("double"));
    metric.setBackfill(false);
    metric.setOnePerNode(false);
    metric.setConfigurationFilenameEnvironmentVariable(QString());
    metric.setConfigurationFilenameDefaultValue(QString());
    metric.setCustomData(QString());
}

std::vector<CpuMetricYardstickLine> CpuMetricSelector::yardstickLines() const
{
    std::vector<CpuMetricYardstickLine> lines = m_driver->yardstickLines();
    // Lines given in the selection replace the generated ones entirely; the two are not mixed.
    // Otherwise each selected event gets one line with the mean as both sample and aggregation,
    // and an event selected twice gets two.
    if (!lines.empty())
        return lines;
    lines.reserve(m_selectedEvents.size());
    for (const CpuMetricDescriptor &descriptor : m_selectedEvents)
        lines.emplace_back(descriptor.name(), zorvane::CpuMetricParserTypes::SampleMean,
                           zorvane::CpuMetricParserTypes::AggregationMean, "cpu_events_per_second");
    return lines;
}

QString CpuMetricSelector::eventNameToMetricId(const QString &name, MetricType type) const
{
    QString kind;
    if (type == RateMetric)
        kind = QStringLiteral("rate");
    else if (type == TotalMetric)
        kind = QStringLiteral("total");
    // Both arguments go into one arg() call, so a '%' sequence inside an event name is not taken
    // for a placeholder.
    QString id = QStringLiteral("com.tavrel.strix.metrics.perf_event.%1.%2").arg(name, kind);
    // For the rate of "mem-loads:u" the id ends in "mem_loads.u.rate". The event name cannot be
    // recovered from the id, so the metrics carry it separately as their definition data.
    id.replace(QLatin1Char(':'), QLatin1Char('.'));
    id.replace(QLatin1Char('-'), QLatin1Char('_'));
    return id;
}

// Compares with the descriptor's own equality and gives the first match, or -1 if there is none.
qint32 CpuMetricSelector::indexOfSelectedEvent(const CpuMetricDescriptor &descriptor) const
{
    const auto it = std::find(m_selectedEvents.cbegin(), m_selectedEvents.cend(), descriptor);
    return it == m_selectedEvents.cend() ? -1 : qint32(it - m_selectedEvents.cbegin());
}

// Appends the descriptor as given, with no check for duplicates and no code lookup;
// getMetricDescriptor() makes one with codes where they are known.
void CpuMetricSelector::addSelectedEvent(const CpuMetricDescriptor &descriptor)
{
    m_selectedEvents.push_back(descriptor);
}

void CpuMetricSelector::removeSelectedEvent(int index)
{
    // The caller passes a valid index; one that is not removes nothing.
    if (index >= 0 && size_t(index) < m_selectedEvents.size())
        m_selectedEvents.erase(m_selectedEvents.begin() + index);
}

QVector<QString> CpuMetricSelector::eventsForCategory(const QString &category) const
{
    // An unknown category gives an empty list and, unlike operator[], value() does not create an
    // entry for it.
    return m_categories.value(category);
}

// Ignores case. An unknown name gives a default-constructed event, not an error.
PmuEvent CpuMetricSelector::getEvent(const QString &name) const
{
    return m_eventsByName.value(name.toLower());
}

PmuEvent CpuMetricSelector::getEvent(const std::string &name) const
{
    return getEvent(fromUtf8(name));
}

// Always returns a descriptor; for an unknown name or without a target it has no codes, which the
// caller can see from hasTypeAndConfig().
CpuMetricDescriptor CpuMetricSelector::getMetricDescriptor(const QString &name) const
{
    CpuMetricDescriptor descriptor(utf8(name));
    if (m_codeExtractor)
        assignEventCode(descriptor);
    return descriptor;
}

void CpuMetricSelector::addToMetricDefinitions(MetricDefinitions &definitions) const
{
    definitions.setTargetCpuId(m_targetCpu);

    MetricSource source(QLatin1String(PerfMetricSourceId), QStringLiteral("lib-perf_event.so"));
    // The sampler library receives the whole selection as this one text, while each metric below
    // carries just its event's name.
    source.setMetricDefinitionData(MetricDefinitionData(fullySpecifiedString()));
    source.setStartProfilingFunctionName(QStringLiteral("zorvane_perf_event_start_profiling"));
    source.setStopProfilingFunctionName(QStringLiteral("zorvane_perf_event_stop_profiling"));
    definitions.addSource(source);

    MetricGroup group(QStringLiteral("ConfiguredCpuMetrics"), tr("Linux perf CPU events"),
                      tr("CPU metrics obtained via perf_event_open"));
    // Metric ids are built from the event name, so a second descriptor of the same name would
    // define the same two ids again.
    std::set<std::string> seen;
    for (const CpuMetricDescriptor &descriptor : m_selectedEvents) {
        if (!seen.insert(descriptor.name()).second)
            continue;
        const QString name = fromUtf8(descriptor.name());
        const QString rateId = eventNameToMetricId(name, RateMetric);
        const QString totalId = eventNameToMetricId(name, TotalMetric);
        // Just the rate joins the group; the total is tied to it as its integral metric below.
        group.addMetricId(rateId);

        Metric rate(rateId, 0);
        assignMetricDefaultDisplayProperties(rate);
        assignMetricPerfEventLibraryProperties(rate);
        rate.setFunctionName(QStringLiteral("zorvane_perf_event_getEventsSinceLastSample"));
        rate.setInitFunctionName(QStringLiteral("zorvane_perf_event_init_getEventsSinceLastSample"));
        rate.setMetricDefinitionData(MetricDefinitionData(name));
        // The function delivers the events since the last sample; dividing by the sample time
        // makes that the rate which the "/s" units promise. The total below is already a running
        // count, so it is accumulated and not divided.
        rate.setDivideBySampleTime(true);
        rate.setUnits(QStringLiteral("/s"));
        rate.setIntegralMetric(totalId);
        rate.setAccumulate(false);
        rate.setDisplayName(name);
        rate.setDisplayUnits(tr("events /s"));
        rate.setDescription(getEvent(name).getDescription());
        definitions.addDefinition(rate);

        Metric total(totalId, 0);
        assignMetricDefaultDisplayProperties(total);
        assignMetricPerfEventLibraryProperties(total);
        total.setFunctionName(QStringLiteral("zorvane_perf_event_getTotalEvents"));
        total.setInitFunctionName(QStringLiteral("zorvane_perf_event_init_getTotalEvents"));
        total.setMetricDefinitionData(MetricDefinitionData(name));
        total.setDivideBySampleTime(false);
        total.setUnits(QStringLiteral("events"));
        total.setIntegralMetric(QString());
        total.setAccumulate(true);
        total.setDisplayName(tr("Total %1 events").arg(name));
        total.setDisplayUnits(QString());
        total.setDescription(tr("Total number of %1 events since sampling started").arg(name));
        definitions.addDefinition(total);
    }
    definitions.addGroup(group);
}
