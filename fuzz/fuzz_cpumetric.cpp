// The CPU metric selection a user writes on the command line or in a file
// ("--cpu-metrics"), parsed by the selection grammar and resolved by the
// selector against the PMU tables of a target CPU. What the parser takes
// gives descriptors and report lines whose texts parse back to each of
// them; what the selector takes gives a fully specified text that the
// selector takes again, to the same selection and the same text.
//
// Input: the selection as UTF-8. The tables know one x86 CPU,
// "GenuineIntel-6-55-4", with a few events, and the host's "cycles".

#include "fuzzsupport.h"

#include "profiler/metrics/cpumetricparserdriver.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

using zorvane::CpuMetricDescriptor;
using zorvane::CpuMetricParserDriver;
using zorvane::CpuMetricYardstickLine;

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

void writeTable(const QString &root, const QString &relative, const QByteArray &bytes)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fuzz::fail(QStringLiteral("the PMU tables are written"));
}

// The tables below a folder of our own, written once.
const QString &tablesRoot()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        if (!dir.isValid())
            fuzz::fail(QStringLiteral("a temporary folder for the PMU tables"));
        const QString path = dir.path();
        writeTable(path, QStringLiteral("gpl/linux/x86/mapfile.csv"),
                   "GenuineIntel-6-55-[01234],v1,skylakex,core\n");
        writeTable(path, QStringLiteral("gpl/linux/x86/skylakex/cache.json"), R"([
    {"EventName": "L1D.HIT", "EventCode": "0x51", "Category": "Cache", "BriefDescription": "Hits"},
    {"EventName": "L1D.MISS", "EventCode": "0x52", "UMask": "0x3", "Category": "Cache"}
]
)");
        writeTable(path, QStringLiteral("gpl/linux/x86/skylakex/pipeline.json"), R"([
    {"EventName": "INST_RETIRED.ANY", "EventCode": "0xC0", "UMask": "0x01", "CounterMask": "2",
     "Category": "Pipeline", "BriefDescription": "Instructions retired",
     "PublicDescription": "Counts retired instructions"},
    {"EventName": "a-b:c", "EventCode": "0x3", "Category": "Pipeline", "MSRValue": "0x7"},
    {"EventName": "PEBS_ONLY", "EventCode": "0x4", "Category": "Pipeline", "PEBS": "2"},
    {"MetricName": "IPC", "MetricExpr": "a / b", "MetricGroup": "Pipeline"}
]
)");
        writeTable(path, QStringLiteral("probe/kernel_provided_events.json"), R"([
    {"EventName": "cycles", "EventCode": "0x0", "PerfEventType": "0", "BriefDescription": "CPU cycles"}
]
)");
        return path;
    }();
    return root;
}

// The parser alone: each descriptor and report line parses back from its
// text.
void parseAlone(const std::string &input)
{
    CpuMetricParserDriver driver(CpuMetricParserDriver::ScannerTracingOff,
                                 CpuMetricParserDriver::ParserTracingOff);
    driver.addAcceptableEventName("cycles");
    driver.addAcceptableEventName("INST_RETIRED.ANY");
    const int result = driver.parse(input, "selection.txt");
    const std::string message = driver.errorMessage();
    if (result != 0)
        return;
    const std::vector<CpuMetricDescriptor> descriptors = driver.metricDescriptors();
    const std::vector<CpuMetricYardstickLine> lines = driver.yardstickLines();
    for (const CpuMetricDescriptor &descriptor : descriptors) {
        driver.toFriendlyString(descriptor);
        const std::string text = descriptor.toString();
        CpuMetricParserDriver again(CpuMetricParserDriver::ScannerTracingOff,
                                    CpuMetricParserDriver::ParserTracingOff);
        fuzz::check(again.parse(text, std::string()) == 0,
                    "an event's text parses", q(text), q(again.errorMessage()));
        fuzz::check(again.metricDescriptors().size() == 1
                        && again.metricDescriptors().front() == descriptor,
                    "an event's text parses back to the event", q(text),
                    again.metricDescriptors().empty()
                        ? QString()
                        : q(again.metricDescriptors().front().toString()));
    }
    for (const CpuMetricYardstickLine &line : lines) {
        const std::string text = "[" + line.toString() + "]";
        CpuMetricParserDriver again(CpuMetricParserDriver::ScannerTracingOff,
                                    CpuMetricParserDriver::ParserTracingOff);
        fuzz::check(again.parse(text, std::string()) == 0, "a report line's text parses",
                    q(text), q(again.errorMessage()));
        fuzz::check(again.yardstickLines().size() == 1 && again.yardstickLines().front() == line,
                    "a report line's text parses back to the line", q(text),
                    again.yardstickLines().empty() ? QString()
                                                   : q(again.yardstickLines().front().toString()));
    }
}

QStringList described(const CpuMetricSelector &selector)
{
    QStringList lines;
    lines << QStringLiteral("target %1").arg(selector.targetCpu())
          << QStringLiteral("default %1 disabled %2")
                 .arg(selector.isDefaultMetrics())
                 .arg(selector.isDisabled())
          << selector.globalAttributeStrings().join(QLatin1Char(','));
    for (const CpuMetricDescriptor &descriptor : selector.selectedEvents())
        lines << q(descriptor.toString());
    for (const CpuMetricYardstickLine &line : selector.yardstickLines())
        lines << q(line.toString());
    return lines;
}

void select(const QString &input)
{
    const QDir root(tablesRoot());
    CpuMetricSelector selector(root);
    const bool taken = selector.setMetrics(input, QString());
    selector.errorMessage();
    selector.friendlyString(CpuMetricSelector::IncludeGlobalAttributes);
    selector.friendlyString(CpuMetricSelector::ExcludeGlobalAttributes);
    selector.isUsable();
    selector.isTargetHostRequired();
    if (selector.isShowInformationOnly()) {
        selector.informationText(QStringLiteral("Profiler"), QStringLiteral("mpirun"));
        return;
    }
    if (!taken)
        return;
    MetricDefinitions definitions;
    selector.addToMetricDefinitions(definitions);

    const QString text = selector.fullySpecifiedString();
    // The default events are named by no event: their text, "[optional]"
    // after the target, tells the sampler to take what it can of its own.
    if (selector.isDefaultMetrics())
        return;
    CpuMetricSelector again(root);
    fuzz::check(again.setMetrics(text, QString()), "a fully specified selection is taken", text,
                again.errorMessage());
    const QStringList expected = described(selector);
    const QStringList got = described(again);
    fuzz::check(got == expected, "a fully specified selection gives the same selection",
                expected.join(QLatin1Char('\n')), got.join(QLatin1Char('\n')));
    fuzz::check(again.fullySpecifiedString() == text,
                "a fully specified selection specifies itself", text,
                again.fullySpecifiedString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    parseAlone(input);
    select(QString::fromStdString(input));
    return 0;
}
