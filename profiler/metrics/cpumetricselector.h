/*
 * Declares the object that holds one selection text, one target CPU and what results from
 * combining them. Callers supply the text with setMetrics() and the CPU with setTargetCpu(), then
 * check the returned flag, errorMessage() and isUsable() before using the rendered strings or the
 * catalogue metrics. The const members just read the state left by the last parse and by later
 * edits of the event list, so their answers change after either setter.
 */
#pragma once

#include "profiler/metrics/cpumetricparserdriver.h"
#include "profiler/metrics/perfprobe.h"
#include "profiler/metrics/pmuevent.h"
#include "profiler/metrics/pmueventcodeextractor.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class Metric;
class MetricDefinitions;

// One CPU metric selection together with one target CPU: parses the
// selection, resolves the named events in the target CPU's PMU tables,
// and renders the result for display, for the sampler, for the summary
// report and as metrics of a catalogue. The information commands' texts
// (help, event lists, template) are made here too.
class CpuMetricSelector
{
    Q_DECLARE_TR_FUNCTIONS(CpuMetricSelector)

public:
    static const char *const PerfMetricSourceId;

    // Decides whether friendlyString() puts the bracketed attribute list before the events.
    enum GlobalAttributeFormat { ExcludeGlobalAttributes = 0, IncludeGlobalAttributes = 1 };
    enum AvailText { AvailOnePerLine = 0, AvailInColumns = 1 };
    // Selects the last part of a metric id: "rate" or "total".
    enum MetricType { RateMetric = 0, TotalMetric = 1 };

    explicit CpuMetricSelector(const QDir &eventsRootDir);
    // Over the tables below the installed metric definitions.
    CpuMetricSelector();
    ~CpuMetricSelector();
    // The parser driver and the code extractor are owned through unique_ptr, so two selectors
    // cannot share them.
    CpuMetricSelector(const CpuMetricSelector &) = delete;
    CpuMetricSelector &operator=(const CpuMetricSelector &) = delete;

    bool setMetrics(const QString &selection, const QString &fileName);
    bool setTargetCpu(const QString &cpuId, const PerfProbe &probe);
    QString targetCpu() const { return m_targetCpu; }

    void assignEventCode(zorvane::CpuMetricDescriptor &descriptor) const;
    bool hasEventWithoutCodes() const;
    QString getCpuIdNotRecognisedMessage() const;
    QString rawInputFilename() const { return m_rawInputFileName; }
    QString rawInputString() const { return m_rawInputString; }
    QStringList globalAttributeStrings() const;
    QString friendlyString(GlobalAttributeFormat format) const;
    QString fullySpecifiedString() const;
    bool isDefaultMetrics() const;
    bool isDisabled() const;
    // Goes by the file name passed to setMetrics(); the selection text itself is passed in by the
    // caller in both cases.
    bool isFromFile() const { return !m_rawInputFileName.isEmpty(); }
    bool isTargetHostRequired() const;
    bool isShowInformationOnly() const;
    bool isUsable() const;
    QString errorMessage() const { return m_errorMessage; }

    // The texts of the information commands; null for other commands.
    QString informationText(const QString &friendlyName, const QString &launcherName) const;
    QString getHelpText(const QString &friendlyName, const QString &launcherName) const;
    QString getAvailText(const QString &friendlyName, const QString &launcherName, AvailText form) const;
    QString getTemplateText(const QString &friendlyName, const QString &launcherName) const;
    QString getTextInColumns(const QVector<QString> &texts, qint32 availableWidth) const;

    void assignMetricDefaultDisplayProperties(Metric &metric) const;
    void assignMetricPerfEventLibraryProperties(Metric &metric) const;
    std::vector<zorvane::CpuMetricYardstickLine> yardstickLines() const;
    QString eventNameToMetricId(const QString &name, MetricType type) const;

    // Returns a copy, so changes to it do not reach the selector; use addSelectedEvent() and
    // removeSelectedEvent() for that.
    std::vector<zorvane::CpuMetricDescriptor> selectedEvents() const { return m_selectedEvents; }
    qint32 indexOfSelectedEvent(const zorvane::CpuMetricDescriptor &descriptor) const;
    void addSelectedEvent(const zorvane::CpuMetricDescriptor &descriptor);
    void removeSelectedEvent(int index);
    QMap<QString, QVector<QString>> allEvents() const { return m_categories; }
    QVector<QString> eventsForCategory(const QString &category) const;
    PmuEvent getEvent(const QString &name) const;
    PmuEvent getEvent(const std::string &name) const;
    PmuEvent::Factory getEventFactory() const { return m_factory; }
    zorvane::CpuMetricDescriptor getMetricDescriptor(const QString &name) const;
    void addToMetricDefinitions(MetricDefinitions &definitions) const;

private:
    bool reparse();

    // Kept as given, because setTargetCpu() has to parse the text again once the events of the new
    // CPU are known.
    QString m_rawInputString;
    QString m_rawInputFileName;
    QString m_targetCpu;
    QString m_errorMessage;
    // Refilled by each reparse(), in the order in which the driver delivers the descriptors.
    std::vector<zorvane::CpuMetricDescriptor> m_selectedEvents;
    // Keyed by the lower-case event name; a lookup must lower its key as well.
    QMap<QString, PmuEvent> m_eventsByName;
    // Category to sorted event names, for counters only.
    QMap<QString, QVector<QString>> m_categories;
    // Null until a target has been set, and then no event can get codes from the tables.
    std::unique_ptr<PmuEventCodeExtractor> m_codeExtractor;
    // Starts false, so before a first target is set an unresolved event is reported like one on an
    // unrecognised CPU.
    bool m_cpuRecognised = false;
    std::unique_ptr<zorvane::CpuMetricParserDriver> m_driver;
    PmuEvent::Factory m_factory;
};
