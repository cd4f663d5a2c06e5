#include "profiler/metrics/cpumetricparserdriver.h"

#include "profiler/metrics/cpumetricparser.hh"

#include <algorithm>
#include <exception>
#include <limits>
#include <sstream>

namespace cpumetric_yy {

std::ostream &operator<<(std::ostream &out, const position &where)
{
    if (where.filename)
        out << *where.filename << ':';
    return out << where.line << '.' << where.column;
}

std::ostream &operator<<(std::ostream &out, const location &where)
{
    const int endColumn = where.end.column > 0 ? where.end.column - 1 : 0;
    out << where.begin;
    if (where.end.filename && (!where.begin.filename || *where.begin.filename != *where.end.filename))
        out << '-' << *where.end.filename << ':' << where.end.line << '.' << endColumn;
    else if (where.begin.line < where.end.line)
        out << '-' << where.end.line << '.' << endColumn;
    else if (where.begin.column < endColumn)
        out << '-' << endColumn;
    return out;
}

std::string toString(const location &where)
{
    std::ostringstream out;
    out << where;
    return out.str();
}

} // namespace cpumetric_yy

namespace zorvane {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string lowered(const std::string &text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

// The edit distance of a text already in upper case and another, in rows
// that the caller keeps across calls. Above the limit the exact figure does
// not matter: the count stops at limit + 1 once a whole row exceeds it.
int distanceFromUpper(const std::string &aUpper, const std::string &b, int limit, std::vector<int> &rows,
                      std::string &bUpper)
{
    if (aUpper.empty())
        return int(b.size());
    if (b.empty())
        return int(aUpper.size());
    const int lengthGap = int(aUpper.size() > b.size() ? aUpper.size() - b.size() : b.size() - aUpper.size());
    if (lengthGap > limit)
        return limit + 1;
    bUpper.resize(b.size());
    for (size_t j = 0; j < b.size(); ++j)
        bUpper[j] = upper(b[j]);
    const size_t width = b.size() + 1;
    rows.resize(2 * width);
    int *previous = rows.data();
    int *current = previous + width;
    for (size_t j = 0; j < width; ++j)
        previous[j] = int(j);
    const char *bu = bUpper.data();
    for (size_t i = 0; i < aUpper.size(); ++i) {
        const char ca = aUpper[i];
        int left = int(i + 1);
        int diagonal = previous[0];
        int rowMinimum = left;
        current[0] = left;
        for (size_t j = 0; j < b.size(); ++j) {
            const int up = previous[j + 1];
            int value = diagonal + (ca != bu[j] ? 1 : 0);
            const int insertOrDelete = (up < left ? up : left) + 1;
            value = value < insertOrDelete ? value : insertOrDelete;
            current[j + 1] = value;
            rowMinimum = value < rowMinimum ? value : rowMinimum;
            left = value;
            diagonal = up;
        }
        if (rowMinimum > limit)
            return limit + 1;
        std::swap(previous, current);
    }
    return previous[b.size()];
}

constexpr size_t kMaxComparedNameLength = 256;

std::string uppered(const std::string &text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

} // namespace

int levenshteinDistance(const std::string &a, const std::string &b)
{
    if (a == b)
        return 0;
    std::vector<int> rows;
    std::string bUpper;
    return distanceFromUpper(uppered(a), b, std::numeric_limits<int>::max() - 1, rows, bUpper);
}

const std::map<std::string, uint64_t> &CpuMetricParserDriver::mEventTypeStringToCode()
{
    // The numbering of Linux perf's event types; built once, read only.
    static const std::map<std::string, uint64_t> table = {
        {"PERF_TYPE_HARDWARE", 0}, {"PERF_TYPE_SOFTWARE", 1}, {"PERF_TYPE_HW_CACHE", 3},
        {"PERF_TYPE_RAW", 4},      {"hw", 0},                 {"sw", 1},
        {"cache", 3},              {"raw", 4},
    };
    return table;
}

CpuMetricParserDriver::CpuMetricParserDriver(ScannerTracing scannerTracing, ParserTracing parserTracing)
    : m_scannerTracing(scannerTracing == ScannerTracingOn)
    , m_parserTracing(parserTracing == ParserTracingOn)
{
    mEventTypeStringToCode();
}

CpuMetricParserDriver::~CpuMetricParserDriver()
{
    deleteFlexBuffer();
}

int CpuMetricParserDriver::parse(const std::string &input, const std::string &fileName)
{
    m_descriptors.clear();
    m_yardstickLines.clear();
    m_ids.clear();
    m_errorMessage.clear();
    m_errorLocation = cpumetric_yy::location();
    m_command = Disable;
    m_optional = false;
    m_inherit = m_excludeKernel = m_excludeHv = m_excludeIdle = m_pinned = true;
    m_target.clear();

    m_fileName = fileName;
    m_input = input;
    m_location = cpumetric_yy::location(m_fileName.empty() ? nullptr : &m_fileName);
    try {
        scanBegin();
        cpumetric_yy::parser parser(*this);
        parser.set_debug_level(m_parserTracing ? 1 : 0);
        const int result = parser.parse();
        scanEnd();
        return result;
    } catch (const std::exception &) {
        scanEnd();
        if (!m_errorMessage.empty())
            m_errorMessage += '\n';
        m_errorMessage += "Exception when parsing " + cpumetric_yy::toString(m_location) + " :\n    " + m_input
            + '\n';
        return -1;
    }
}

void CpuMetricParserDriver::addMetric(const std::string &name, uint64_t type, uint64_t config, uint64_t config1,
                                      uint64_t config2)
{
    m_descriptors.emplace_back(name, type, config, config1, config2);
    m_command = MetricList;
}

void CpuMetricParserDriver::addPartiallySpecifiedMetric(const std::string &name)
{
    m_descriptors.emplace_back(name);
    m_command = MetricList;
}

void CpuMetricParserDriver::addYardstickLine(const std::string &event,
                                             CpuMetricParserTypes::YardstickLineSampleValue sampleValue,
                                             CpuMetricParserTypes::YardstickLineAggregation aggregation,
                                             const std::string &group)
{
    m_yardstickLines.emplace_back(event, sampleValue, aggregation, group);
}

void CpuMetricParserDriver::popId(const std::string &)
{
    if (!m_ids.empty())
        m_ids.pop_back();
}

void CpuMetricParserDriver::reportParseError(const cpumetric_yy::location &where, const std::string &message)
{
    m_errorLocation = where;
    m_errorMessage = message;
}

std::string CpuMetricParserDriver::errorMessage() const
{
    if (m_errorMessage.empty())
        return std::string();
    std::string text = cpumetric_yy::toString(m_errorLocation) + ": " + m_errorMessage + '\n';
    const std::string source = m_input.substr(0, m_input.find('\0'));
    size_t start = 0;
    for (int line = 1; line < m_errorLocation.begin.line && start != std::string::npos; ++line) {
        start = source.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return text;
    const size_t stop = source.find('\n', start);
    const std::string line = source.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    if (line.empty())
        return text;
    text += "      | " + line + "\n        ";
    const int length = int(line.size());
    const int column = m_errorLocation.begin.column;
    if (column >= 1 && column <= length) {
        int last = column;
        if (m_errorLocation.end.line == m_errorLocation.begin.line)
            last = std::min(std::max(column, m_errorLocation.end.column - 1), length);
        text += std::string(size_t(column - 1), ' ') + '^' + std::string(size_t(last - column), '~') + '\n';
    }
    return text;
}

std::string CpuMetricParserDriver::canonicalEventName(const std::string &name) const
{
    if (m_acceptable.empty() || m_acceptable.count(name))
        return name;
    // Only names of the same length can be equal but for letter case.
    const std::string key = lowered(name);
    for (const std::string &candidate : m_acceptable) {
        if (candidate.size() == name.size() && lowered(candidate) == key)
            return candidate;
    }
    return std::string();
}

std::vector<std::string> CpuMetricParserDriver::suggestEventNames(const std::string &name) const
{
    std::vector<std::pair<int, const std::string *>> scored;
    scored.reserve(m_acceptable.size());
    // Each distance costs the two lengths multiplied: a name longer than
    // any event name is compared by its head alone, so that pasted text
    // cannot keep the caller busy for minutes. Such a name is near none.
    const std::string key = uppered(name.substr(0, kMaxComparedNameLength));
    std::vector<int> rows;
    std::string bUpper;
    // A chain of six names starting at the nearest reaches at most five
    // beyond it: names farther than that from the nearest so far are out,
    // whatever their exact distance.
    int nearest = std::numeric_limits<int>::max() - 8;
    for (const std::string &candidate : m_acceptable) {
        const int distance = candidate == name ? 0 : distanceFromUpper(key, candidate, nearest + 5, rows, bUpper);
        nearest = std::min(nearest, distance);
        scored.emplace_back(distance, &candidate);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (size_t i = 0; i < scored.size() && names.size() < 6; ++i) {
        if (i > 0 && scored[i].first > scored[i - 1].first + 1)
            break;
        names.push_back(*scored[i].second);
    }
    return names;
}

uint64_t CpuMetricParserDriver::eventTypeFromString(const std::string &name, bool *found) const
{
    if (m_engine == 0)
        return perfEventTypeFromString(name, found);
    if (found)
        *found = false;
    return 0;
}

uint64_t CpuMetricParserDriver::perfEventTypeFromString(const std::string &name, bool *found)
{
    const auto &table = mEventTypeStringToCode();
    const auto it = table.find(name);
    if (found)
        *found = it != table.end();
    return it == table.end() ? 0 : it->second;
}

uint64_t CpuMetricParserDriver::defaultEventType()
{
    return perfEventTypeFromString("PERF_TYPE_RAW");
}

std::string CpuMetricParserDriver::supportedEventTypeStringList() const
{
    return m_engine == 0 ? supportedPerfEventTypeStringList() : std::string();
}

std::string CpuMetricParserDriver::supportedPerfEventTypeStringList()
{
    std::string list;
    for (const auto &entry : mEventTypeStringToCode()) {
        if (!list.empty())
            list += ", ";
        list += entry.first;
    }
    return list;
}

std::string CpuMetricParserDriver::toFriendlyString(const CpuMetricDescriptor &descriptor) const
{
    std::string text = descriptor.name();
    if (!descriptor.hasTypeAndConfig())
        return text;
    text += '{' + std::to_string(descriptor.configCode());
    if (descriptor.typeCode() != defaultEventType()) {
        text += ',';
        const char *shortName = nullptr;
        for (const char *candidate : {"hw", "sw", "cache"}) {
            if (perfEventTypeFromString(candidate) == descriptor.typeCode())
                shortName = candidate;
        }
        text += shortName ? std::string(shortName) : std::to_string(descriptor.typeCode());
    }
    return text + '}';
}

void CpuMetricParserDriver::scanBegin()
{
    deleteFlexBuffer();
    m_scanBuffer = m_input.substr(0, m_input.find('\0'));
    m_scanPosition = 0;
    m_scanBufferHeld = true;
}

void CpuMetricParserDriver::scanEnd()
{
    deleteFlexBuffer();
}

void CpuMetricParserDriver::deleteFlexBuffer()
{
    if (!m_scanBufferHeld)
        return;
    std::string().swap(m_scanBuffer);
    m_scanPosition = 0;
    m_scanBufferHeld = false;
}

} // namespace zorvane
