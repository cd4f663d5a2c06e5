#include "threadresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/stackresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace {

const QString GID = QStringLiteral("gid");
const QString ID = QStringLiteral("id");
const QString ATBREAKPOINT = QStringLiteral("atbreakpoint");
const QString IS_OMP_CONTROL = QStringLiteral("is_omp_control");
const QString IS_SYSTEM = QStringLiteral("is_system");
const QString ARCHITECTURE = QStringLiteral("architecture");
const QString MODELID = QStringLiteral("modelid");
const QString DISPLAYID = QStringLiteral("displayid");
const QString EXTRA = QStringLiteral("extra");

QString text(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : QString();
}

template<typename Tag>
TypesafeIndex<Tag> id(const QXmlStreamAttributes &attributes, const QString &name)
{
    return TypesafeIndex<Tag>::fromString(attributes.value(name).toString());
}

} // namespace

const QString ThreadResponse::ARCHITECTURE_GPU_CUDA = QStringLiteral("cuda");
const QString ThreadResponse::ARCHITECTURE_GPU_ROCM = QStringLiteral("rocm");
const QString ThreadResponse::ARCHITECTURE_GPU_XE = QStringLiteral("xe");

ThreadResponse::ThreadResponse()
    : Response(QString())
{
}

ThreadResponse::~ThreadResponse() = default;

void ThreadResponse::setContent(TypesafeIndex<ThreadDebuggerIdTag> debuggerId,
                                TypesafeIndex<ThreadUniqueIdTag> uniqueId, StackResponse *stack,
                                const QString &extra, bool atBreakpoint)
{
    m_debuggerId = debuggerId;
    m_uniqueId = uniqueId;
    setStack(stack);
    m_extra = extra;
    m_atBreakpoint = atBreakpoint;
}

void ThreadResponse::setStack(StackResponse *stack)
{
    m_stack = QExplicitlySharedDataPointer<StackResponse>(stack);
}

void ThreadResponse::setGpuThreads(
    const QExplicitlySharedDataPointer<GpuThreadsResponse> &gpuThreads)
{
    m_gpuThreads = gpuThreads;
}

bool ThreadResponse::isGpuThread() const
{
    return m_architecture == ARCHITECTURE_GPU_CUDA || m_architecture == ARCHITECTURE_GPU_ROCM
        || m_architecture == ARCHITECTURE_GPU_XE;
}

StackResponse *ThreadResponse::getStack() const
{
    if (!m_gpuThreads)
        return m_stack.data();
    if (!m_gpuThreads->isActive())
        return nullptr;
    const GpuThreadRange range = m_gpuThreads->findCurrentRange();
    if (range.low().isValid() && range.high().isValid())
        return range.stack();
    qWarning("Couldn't find current range when getting stack");
    return nullptr;
}

bool ThreadResponse::hasDebugInfo() const
{
    const StackResponse *stack = getStack();
    return stack && stack->hasDebugInfo();
}

void ThreadResponse::setCurrentGpuThread(const GpuThreadIdx &idx)
{
    if (!m_gpuThreads)
        return;
    m_gpuThreads->setCurrent(idx);
    m_gpuThreads->setCurrentRange(GpuThreadRange(idx, idx, 1));
}

SaxHandler *ThreadResponse::getNestedStruct(const QString &elementName)
{
    if (elementName != GPUTHREADS)
        return nullptr;
    m_gpuThreads = QExplicitlySharedDataPointer<GpuThreadsResponse>(new GpuThreadsResponse);
    return m_gpuThreads.data();
}

void ThreadResponse::nestedResponse(const QString &elementName, SaxHandler *child)
{
    if (elementName == STACK) {
        if (auto *stack = dynamic_cast<StackResponse *>(child))
            setStack(stack);
        return;
    }
    if (elementName == GPUTHREADS)
        return; // already held
    qWarning("Unrecognised nested response \"%s\" given to ThreadResponse",
             qPrintable(elementName));
}

void ThreadResponse::readAttributes(const QString &elementName,
                                    const QXmlStreamAttributes &attributes)
{
    if (elementName != RESPONSE || attributes.value(NAME) != THREAD)
        return;
    m_debuggerId = id<ThreadDebuggerIdTag>(attributes, GID);
    m_uniqueId = id<ThreadUniqueIdTag>(attributes, ID);
    m_modelId = id<ThreadModelIdTag>(attributes, MODELID);
    m_displayId = id<ThreadDisplayIdTag>(attributes, DISPLAYID);
    m_atBreakpoint = attributes.value(ATBREAKPOINT) == YES;
    m_isOmpControl = attributes.value(IS_OMP_CONTROL) == YES;
    m_isSystem = attributes.value(IS_SYSTEM) == YES;
    m_architecture = text(attributes, ARCHITECTURE);
    m_extra = text(attributes, EXTRA);
}

void ThreadResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(GID, m_debuggerId.toString());
    writer.writeAttribute(ID, m_uniqueId.toString());
    writer.writeAttribute(ATBREAKPOINT, flagText(m_atBreakpoint));
    writer.writeAttribute(IS_OMP_CONTROL, flagText(m_isOmpControl));
    writer.writeAttribute(IS_SYSTEM, flagText(m_isSystem));
    writer.writeAttribute(ARCHITECTURE, m_architecture);
    writer.writeAttribute(MODELID, m_modelId.toString());
    writer.writeAttribute(DISPLAYID, m_displayId.toString());
    if (!m_extra.isNull())
        writer.writeAttribute(EXTRA, m_extra);
    if (m_stack) {
        writer.writeStartElement(RESPONSE);
        writer.writeAttribute(NAME, STACK);
        m_stack->writeXml(writer);
        writer.writeEndElement();
    }
    if (m_gpuThreads) {
        writer.writeStartElement(GPUTHREADS);
        m_gpuThreads->writeXml(writer);
        writer.writeEndElement();
    }
}
