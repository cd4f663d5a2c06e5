#include "gputhreadrange.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/stackresponse.h"

#include <QCoreApplication>

GpuThreadRange::GpuThreadRange() = default;

GpuThreadRange::GpuThreadRange(const GpuThreadIdx &low, const GpuThreadIdx &high,
                               qint64 threadCount)
    : GpuThreadRange(-1, low, high, threadCount)
{
}

GpuThreadRange::GpuThreadRange(int rangeId, const GpuThreadIdx &low, const GpuThreadIdx &high,
                               qint64 threadCount)
    : m_rangeId(rangeId)
    , m_low(low)
    , m_high(high)
    , m_threadCount(threadCount)
{
}

GpuThreadRange::GpuThreadRange(const GpuThreadRange &other) = default;
GpuThreadRange &GpuThreadRange::operator=(const GpuThreadRange &other) = default;
GpuThreadRange::~GpuThreadRange() = default;

void GpuThreadRange::setStack(StackResponse *stack)
{
    m_stack = QExplicitlySharedDataPointer<StackResponse>(stack);
}

bool GpuThreadRange::contains(const GpuThreadIdx &idx, const GpuThreadIdx &d) const
{
    if (!idx.isValid())
        return false;
    // A coordinate equal to its dimension passes; the linear order decides.
    if (idx.BlockX() > d.BlockX() || idx.BlockY() > d.BlockY() || idx.BlockZ() > d.BlockZ()
        || idx.ThreadX() > d.ThreadX() || idx.ThreadY() > d.ThreadY()
        || idx.ThreadZ() > d.ThreadZ())
        return false;
    const qint64 n = idx.toIndex(d);
    return m_low.toIndex(d) <= n && n <= m_high.toIndex(d);
}

bool GpuThreadRange::contains(const GpuThreadRange &other, const GpuThreadIdx &dimensions) const
{
    return contains(other.m_low, dimensions) && contains(other.m_high, dimensions);
}

QString GpuThreadRange::toString() const
{
    return m_low.toString() + QCoreApplication::translate("GpuThreadRange", " ... ")
        + m_high.toString();
}

SaxHandler *GpuThreadRange::getNestedStruct(const QString &elementName)
{
    static const QString high = QStringLiteral("high");
    static const QString low = QStringLiteral("low");
    if (elementName == low)
        return &m_low;
    if (elementName == high)
        return &m_high;
    if (elementName == STACK) {
        setStack(new StackResponse);
        return m_stack.data();
    }
    return nullptr;
}

void GpuThreadRange::readAttributes(const QString &elementName,
                                    const QXmlStreamAttributes &attributes)
{
    if (elementName == CUDA_THREAD_RANGE)
        m_threadCount = attributes.value(CUDA_THREAD_RANGE_COUNT).toLongLong();
}
