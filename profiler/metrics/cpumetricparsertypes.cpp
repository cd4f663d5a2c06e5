#include "profiler/metrics/cpumetricparsertypes.h"

#include <sstream>

namespace zorvane {

std::ostream &operator<<(std::ostream &out, CpuMetricParserTypes::YardstickLineSampleValue value)
{
    switch (value) {
    case CpuMetricParserTypes::SampleMin: return out << "min";
    case CpuMetricParserTypes::SampleMax: return out << "max";
    case CpuMetricParserTypes::SampleMean: return out << "mean";
    case CpuMetricParserTypes::SampleSum: return out << "sum";
    }
    return out;
}

std::ostream &operator<<(std::ostream &out, CpuMetricParserTypes::YardstickLineAggregation value)
{
    switch (value) {
    case CpuMetricParserTypes::AggregationMin: return out << "min";
    case CpuMetricParserTypes::AggregationMax: return out << "max";
    case CpuMetricParserTypes::AggregationMean: return out << "mean";
    }
    return out;
}

void CpuMetricDescriptor::setTypeAndConfig(uint64_t type, uint64_t config, uint64_t config1, uint64_t config2)
{
    m_typeCode = type;
    m_configCode = config;
    m_config1 = config1;
    m_config2 = config2;
    m_hasTypeAndConfig = true;
}

bool CpuMetricDescriptor::operator==(const CpuMetricDescriptor &other) const
{
    return m_name == other.m_name && m_typeCode == other.m_typeCode && m_configCode == other.m_configCode
        && m_config1 == other.m_config1 && m_config2 == other.m_config2
        && m_hasTypeAndConfig == other.m_hasTypeAndConfig;
}

std::string CpuMetricDescriptor::toString() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream &operator<<(std::ostream &out, const CpuMetricDescriptor &descriptor)
{
    out << descriptor.name();
    if (!descriptor.hasTypeAndConfig())
        return out;
    out << "{0x" << std::hex << descriptor.configCode();
    if (descriptor.config1() || descriptor.config2())
        out << "/0x" << descriptor.config1();
    if (descriptor.config2())
        out << "/0x" << descriptor.config2();
    return out << std::dec << ',' << descriptor.typeCode() << '}';
}

std::string CpuMetricYardstickLine::toString() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream &operator<<(std::ostream &out, const CpuMetricYardstickLine &line)
{
    return out << "report(" << line.event() << ',' << line.sampleValue() << ',' << line.aggregation() << ','
               << line.group() << ')';
}

} // namespace zorvane
