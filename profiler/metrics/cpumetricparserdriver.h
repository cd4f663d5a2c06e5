#pragma once

#include "profiler/metrics/cpumetriclocation.h"
#include "profiler/metrics/cpumetricparsertypes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cpumetric_yy {
class parser;
}

namespace zorvane {

int levenshteinDistance(const std::string &a, const std::string &b);

// Runs one parse of a CPU metric selection and holds what it yields:
// the events, the summary-report lines, the command word, the target, the
// global perf flags and the first error with its location. It also knows
// the event names the target CPU accepts, corrects their letter case and
// suggests near names for the ones it does not know. The scanner's state
// lives here, so drivers parse independently of each other.
class CpuMetricParserDriver
{
public:
    // Stored nowhere; numbers fixed.
    enum Command : int32_t { MetricList = 0, Help = 1, List = 2, Avail = 3, Template = 4, Default = 5, Disable = 6 };
    enum ScannerTracing { ScannerTracingOff = 0, ScannerTracingOn = 1 };
    enum ParserTracing { ParserTracingOff = 0, ParserTracingOn = 1 };

    CpuMetricParserDriver(ScannerTracing scannerTracing, ParserTracing parserTracing);
    ~CpuMetricParserDriver();
    CpuMetricParserDriver(const CpuMetricParserDriver &) = delete;
    CpuMetricParserDriver &operator=(const CpuMetricParserDriver &) = delete;

    void setScannerTracing(ScannerTracing tracing) { m_scannerTracing = tracing == ScannerTracingOn; }
    void setParserTracing(ParserTracing tracing) { m_parserTracing = tracing == ParserTracingOn; }

    // 0 accepted, 1 an error was reported, -1 an unexpected failure.
    int parse(const std::string &input, const std::string &fileName);

    const std::vector<CpuMetricDescriptor> &metricDescriptors() const { return m_descriptors; }
    const std::vector<CpuMetricYardstickLine> &yardstickLines() const { return m_yardstickLines; }
    Command command() const { return m_command; }
    bool isCommand() const { return m_command != MetricList; }
    bool hasTargetFromParsing() const { return !m_target.empty(); }
    const std::string &targetFromParsing() const { return m_target; }
    bool isOptional() const { return m_optional; }
    bool isPerfEventAttrInherit() const { return m_inherit; }
    bool isPerfEventAttrExcludeKernel() const { return m_excludeKernel; }
    bool isPerfEventAttrExcludeHv() const { return m_excludeHv; }
    bool isPerfEventAttrExcludeIdle() const { return m_excludeIdle; }
    bool isPerfEventAttrPinned() const { return m_pinned; }
    // The error at its location, the source line and a caret under it.
    std::string errorMessage() const;

    // What the grammar's actions call.
    void setCommand(Command command) { m_command = command; }
    void addMetric(const std::string &name, uint64_t type, uint64_t config, uint64_t config1, uint64_t config2);
    void addPartiallySpecifiedMetric(const std::string &name);
    void addYardstickLine(const std::string &event, CpuMetricParserTypes::YardstickLineSampleValue sampleValue,
                          CpuMetricParserTypes::YardstickLineAggregation aggregation, const std::string &group);
    void setTargetFromParsing(const std::string &target) { m_target = target; }
    void setOptional(bool on) { m_optional = on; }
    void setPerfEventAttrInherit(bool on) { m_inherit = on; }
    void setPerfEventAttrExcludeKernel(bool on) { m_excludeKernel = on; }
    void setPerfEventAttrExcludeHv(bool on) { m_excludeHv = on; }
    void setPerfEventAttrExcludeIdle(bool on) { m_excludeIdle = on; }
    void setPerfEventAttrPinned(bool on) { m_pinned = on; }
    void pushId(const std::string &name) { m_ids.push_back(name); }
    void popId(const std::string &name);
    std::string peekId() const { return m_ids.empty() ? std::string() : m_ids.back(); }

    cpumetric_yy::location location() const { return m_location; }
    cpumetric_yy::location &mutableLocation() { return m_location; }
    void reportParseError(const cpumetric_yy::location &where, const std::string &message);

    void addAcceptableEventName(const std::string &name) { m_acceptable.insert(name); }
    void clearAcceptableEventNames() { m_acceptable.clear(); }
    std::set<std::string> acceptableEventNames() const { return m_acceptable; }
    // The acceptable spelling of a name, ignoring letter case; empty when
    // the name is not acceptable.
    std::string canonicalEventName(const std::string &name) const;
    // Up to six acceptable names nearest to the name.
    std::vector<std::string> suggestEventNames(const std::string &name) const;

    int engine() const { return m_engine; }
    uint64_t eventTypeFromString(const std::string &name, bool *found = nullptr) const;
    static uint64_t perfEventTypeFromString(const std::string &name, bool *found = nullptr);
    static uint64_t defaultEventType();
    std::string supportedEventTypeStringList() const;
    static std::string supportedPerfEventTypeStringList();

    // "name{config[,type]}" with the type's short name, for display.
    std::string toFriendlyString(const CpuMetricDescriptor &descriptor) const;

    // The scanner's input: a copy of the text up to its first NUL.
    void scanBegin();
    void scanEnd();
    void deleteFlexBuffer();

    // The scanner's read position in its buffer.
    const std::string &scanBuffer() const { return m_scanBuffer; }
    size_t &scanPosition() { return m_scanPosition; }
    bool isScannerTracing() const { return m_scannerTracing; }

    static const std::map<std::string, uint64_t> &mEventTypeStringToCode();

private:
    int m_engine = 0;
    std::string m_fileName;
    std::string m_input;
    bool m_scanBufferHeld = false;
    std::string m_scanBuffer;
    size_t m_scanPosition = 0;
    bool m_scannerTracing = false;
    bool m_parserTracing = false;
    cpumetric_yy::location m_location;
    std::vector<CpuMetricDescriptor> m_descriptors;
    std::vector<CpuMetricYardstickLine> m_yardstickLines;
    Command m_command = Disable;
    cpumetric_yy::location m_errorLocation;
    std::string m_errorMessage;
    std::set<std::string> m_acceptable;
    std::deque<std::string> m_ids;
    std::string m_target;
    bool m_optional = false;
    bool m_inherit = true;
    bool m_excludeKernel = true;
    bool m_excludeHv = true;
    bool m_excludeIdle = true;
    bool m_pinned = true;
};

} // namespace zorvane
