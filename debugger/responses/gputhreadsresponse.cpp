#include "gputhreadsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace {

const QString KERNEL = QStringLiteral("kernel");
const QString LOW = QStringLiteral("low");
const QString HIGH = QStringLiteral("high");

void writeIdx(QXmlStreamWriter &writer, const QString &element, const GpuThreadIdx &idx)
{
    writer.writeStartElement(element);
    idx.writeAttributes(writer);
    writer.writeEndElement();
}

void writeEnds(QXmlStreamWriter &writer, const GpuThreadRange &range)
{
    writer.writeAttribute(CUDA_THREAD_RANGE_COUNT, QString::number(range.threadCount()));
    writeIdx(writer, LOW, range.low());
    writeIdx(writer, HIGH, range.high());
}

} // namespace

GpuThreadsResponse::GpuThreadsResponse()
    : Response(QString())
{
}

GpuThreadsResponse::GpuThreadsResponse(const QString &label)
    : Response(QString())
    , m_label(label)
{
}

GpuThreadsResponse::~GpuThreadsResponse() = default;

void GpuThreadsResponse::addThreadRange(const GpuThreadRange &range)
{
    m_ranges.append(range);
}

void GpuThreadsResponse::setKernel(PositionResponse *kernel)
{
    m_kernel = QExplicitlySharedDataPointer<PositionResponse>(kernel);
}

qint64 GpuThreadsResponse::totalThreads() const
{
    qint64 total = 0;
    for (const GpuThreadRange &range : m_ranges)
        total += range.threadCount();
    return total;
}

bool GpuThreadsResponse::containsIdx(const GpuThreadIdx &idx) const
{
    if (!idx.isValid() || !m_dimensions.isValid())
        return false;
    for (const GpuThreadRange &range : m_ranges) {
        if (range.contains(idx, m_dimensions))
            return true;
    }
    return false;
}

bool GpuThreadsResponse::containsRange(const GpuThreadRange &range) const
{
    return containsIdx(range.low()) && containsIdx(range.high());
}

GpuThreadRange GpuThreadsResponse::findCurrentRange() const
{
    const bool byIndex = m_current.isValid();
    for (const GpuThreadRange &range : m_ranges) {
        if (byIndex ? range.contains(m_current, m_dimensions)
                    : range.contains(m_currentRange, m_dimensions))
            return range;
    }
    return GpuThreadRange();
}

SaxHandler *GpuThreadsResponse::getNestedStruct(const QString &elementName)
{
    if (elementName == CUDA_THREAD_RANGE) {
        m_ranges.append(GpuThreadRange());
        return &m_ranges.last();
    }
    if (elementName == CUDA_THREAD_CURRENT)
        return &m_current;
    if (elementName == CUDA_THREAD_CURRENT_RANGE)
        return &m_currentRange;
    if (elementName == CUDA_THREAD_DIMENSIONS)
        return &m_dimensions;
    if (elementName == KERNEL) {
        setKernel(new PositionResponse);
        return m_kernel.data();
    }
    return nullptr;
}

void GpuThreadsResponse::readAttributes(const QString &elementName,
                                        const QXmlStreamAttributes &attributes)
{
    if (elementName != GPUTHREADS)
        return;
    m_deviceNumber = attributes.value(CUDA_DEVICE_NUMBER).toInt();
    m_active = attributes.value(CUDA_KERNEL_ACTIVE).toInt() != 0;
}

void GpuThreadsResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(CUDA_KERNEL_ACTIVE, QString::number(m_active ? 1 : 0));
    writer.writeAttribute(CUDA_DEVICE_NUMBER, QString::number(m_deviceNumber));
    writeIdx(writer, CUDA_THREAD_CURRENT, m_current);
    // A single selected thread is said by "current" alone.
    if (m_currentRange.threadCount() >= 2) {
        writer.writeStartElement(CUDA_THREAD_CURRENT_RANGE);
        writeEnds(writer, m_currentRange);
        writer.writeEndElement();
    }
    writeIdx(writer, CUDA_THREAD_DIMENSIONS, m_dimensions);
    if (m_kernel) {
        writer.writeStartElement(KERNEL);
        m_kernel->writeXml(writer);
        writer.writeEndElement();
    }
    for (const GpuThreadRange &range : m_ranges) {
        writer.writeStartElement(CUDA_THREAD_RANGE);
        writeEnds(writer, range);
        // A range read without a stack is written with an empty one, which
        // reads back as a stack without frames.
        writer.writeStartElement(STACK);
        if (StackResponse *stack = range.stack())
            stack->writeXml(writer);
        else
            StackResponse().writeXml(writer);
        writer.writeEndElement();
        writer.writeEndElement();
    }
}

bool GpuThreadsResponse::readData(const QDomElement &)
{
    return false;
}
