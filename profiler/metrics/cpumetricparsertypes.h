#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zorvane {

namespace CpuMetricParserTypes {
// Written as their lower-case words; numbers fixed.
enum YardstickLineSampleValue : int32_t { SampleMin = 0, SampleMax = 1, SampleMean = 2, SampleSum = 3 };
enum YardstickLineAggregation : int32_t { AggregationMin = 0, AggregationMax = 1, AggregationMean = 2 };
} // namespace CpuMetricParserTypes

std::ostream &operator<<(std::ostream &out, CpuMetricParserTypes::YardstickLineSampleValue value);
std::ostream &operator<<(std::ostream &out, CpuMetricParserTypes::YardstickLineAggregation value);

// One perf event of a selection: its name and, when the selection
// or the CPU's tables gave them, its perf type and configuration words.
class CpuMetricDescriptor
{
public:
    CpuMetricDescriptor() = default;
    explicit CpuMetricDescriptor(const std::string &name)
        : m_name(name)
    {
    }
    CpuMetricDescriptor(const std::string &name, uint64_t type, uint64_t config, uint64_t config1,
                        uint64_t config2)
        : m_name(name)
        , m_typeCode(type)
        , m_configCode(config)
        , m_config1(config1)
        , m_config2(config2)
        , m_hasTypeAndConfig(true)
    {
    }

    const std::string &name() const { return m_name; }
    uint64_t typeCode() const { return m_typeCode; }
    uint64_t configCode() const { return m_configCode; }
    uint64_t config1() const { return m_config1; }
    uint64_t config2() const { return m_config2; }
    bool hasTypeAndConfig() const { return m_hasTypeAndConfig; }

    void setName(const std::string &name) { m_name = name; }
    void setTypeAndConfig(uint64_t type, uint64_t config, uint64_t config1, uint64_t config2);

    bool operator==(const CpuMetricDescriptor &other) const;
    bool operator!=(const CpuMetricDescriptor &other) const { return !(*this == other); }

    // "name{0xconfig[/0xconfig1[/0xconfig2]],type}", which parses back to
    // this descriptor; the bare name when it has no codes.
    std::string toString() const;

private:
    std::string m_name;
    uint64_t m_typeCode = 0;
    uint64_t m_configCode = 0;
    uint64_t m_config1 = 0;
    uint64_t m_config2 = 0;
    bool m_hasTypeAndConfig = false;
};

std::ostream &operator<<(std::ostream &out, const CpuMetricDescriptor &descriptor);

// A line the summary report shows for an event: which statistic of its
// samples, aggregated how, in which group.
class CpuMetricYardstickLine
{
public:
    CpuMetricYardstickLine() = default;
    CpuMetricYardstickLine(const std::string &event, CpuMetricParserTypes::YardstickLineSampleValue sampleValue,
                           CpuMetricParserTypes::YardstickLineAggregation aggregation,
                           const std::string &group)
        : m_event(event)
        , m_sampleValue(sampleValue)
        , m_aggregation(aggregation)
        , m_group(group)
    {
    }

    const std::string &event() const { return m_event; }
    CpuMetricParserTypes::YardstickLineSampleValue sampleValue() const { return m_sampleValue; }
    CpuMetricParserTypes::YardstickLineAggregation aggregation() const { return m_aggregation; }
    const std::string &group() const { return m_group; }

    bool operator==(const CpuMetricYardstickLine &other) const
    {
        return m_event == other.m_event && m_sampleValue == other.m_sampleValue
            && m_aggregation == other.m_aggregation && m_group == other.m_group;
    }

    // "report(event,sample,aggregation,group)", the report attribute.
    std::string toString() const;

private:
    std::string m_event;
    CpuMetricParserTypes::YardstickLineSampleValue m_sampleValue = CpuMetricParserTypes::SampleMean;
    CpuMetricParserTypes::YardstickLineAggregation m_aggregation = CpuMetricParserTypes::AggregationMean;
    std::string m_group;
};

std::ostream &operator<<(std::ostream &out, const CpuMetricYardstickLine &line);

} // namespace zorvane
