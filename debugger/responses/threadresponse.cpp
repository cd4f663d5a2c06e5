/*
 * Carries one thread of a process through the protocol: reads it from XML, writes it back, and
 * decides which stack currently counts. Its own attributes come in through readAttributes, while
 * nested elements take two routes: getNestedStruct makes and keeps the GPU list itself, and
 * nestedResponse is handed a stack that already exists. Once a GPU list is held, getStack answers
 * from that list's current range instead of the thread's own stack, and hasDebugInfo follows it.
 */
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

} // namespace

// isGpuThread compares with these texts exactly, case included; a thread with another spelling is
// treated as a host thread.
const QString ThreadResponse::ARCHITECTURE_GPU_CUDA = QStringLiteral("cuda");
const QString ThreadResponse::ARCHITECTURE_GPU_ROCM = QStringLiteral("rocm");
const QString ThreadResponse::ARCHITECTURE_GPU_XE = QStringLiteral("xe");

// Named, so that an answer made by the factory and written can be routed
// back to its class.
ThreadResponse::ThreadResponse()
    : Response(THREAD)
{
}

ThreadResponse::~ThreadResponse() = default;

// Fields without a parameter here keep their values. A GPU list set earlier therefore stays, and
// getStack goes on answering from it rather than from the stack given.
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
    // The reference count lives in the StackResponse itself, so wrapping a plain pointer that is
    // already shared elsewhere adds to the same count. A null pointer drops the stack held before.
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
    // The list decides, not the architecture: a thread marked "cuda" without a list still answers
    // with its own stack.
    if (!m_gpuThreads)
        return m_stack.data();
    // An inactive kernel has no current stack, even when m_stack is set.
    if (!m_gpuThreads->isActive())
        return nullptr;
    const GpuThreadRange range = m_gpuThreads->findCurrentRange();
    // Both ends must be valid for the range to count; otherwise the caller gets null and a warning
    // is logged.
    if (range.low().isValid() && range.high().isValid())
        return range.stack();
    qWarning("Couldn't find current range when getting stack");
    return nullptr;
}

bool ThreadResponse::hasDebugInfo() const
{
    // Goes through getStack, so the result can change with the GPU selection; without a current
    // stack it is false.
    const StackResponse *stack = getStack();
    return stack && stack->hasDebugInfo();
}

void ThreadResponse::setCurrentGpuThread(const GpuThreadIdx &idx)
{
    if (!m_gpuThreads)
        return;
    m_gpuThreads->setCurrent(idx);
    // Low and high are the same index, which narrows the range that getStack looks up to this one
    // GPU thread.
    m_gpuThreads->setCurrentRange(GpuThreadRange(idx, idx, 1));
}

SaxHandler *ThreadResponse::getNestedStruct(const QString &elementName)
{
    if (elementName != GPUTHREADS)
        return nullptr;
    // A fresh list replaces the one held, so a second such element does not add to the first. The
    // member keeps the reference; the caller gets a plain pointer to the same object.
    m_gpuThreads = QExplicitlySharedDataPointer<GpuThreadsResponse>(new GpuThreadsResponse);
    return m_gpuThreads.data();
}

void ThreadResponse::nestedResponse(const QString &elementName, SaxHandler *child)
{
    if (elementName == STACK) {
        // A child of another class casts to null, and the stack held so far stays.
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
    // One pass over the attributes: a job's thread list has one answer per
    // thread. An attribute not given reads as an empty one.
    m_debuggerId = TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
    m_uniqueId = TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    m_modelId = TypesafeIndex<ThreadModelIdTag>::INVALID;
    m_displayId = TypesafeIndex<ThreadDisplayIdTag>::INVALID;
    m_atBreakpoint = false;
    m_isOmpControl = false;
    m_isSystem = false;
    m_architecture = QString();
    // Null rather than merely empty: writeXml leaves the attribute out only for a null text.
    m_extra = QString();
    // Only attributes that are present reach a field here, which is why every field read below is
    // reset first; an object read twice would otherwise keep old values. Unknown names are
    // ignored.
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        const QStringRef value = attribute.value();
        if (name == GID)
            m_debuggerId = TypesafeIndex<ThreadDebuggerIdTag>::fromString(value);
        else if (name == ID)
            m_uniqueId = TypesafeIndex<ThreadUniqueIdTag>::fromString(value);
        else if (name == MODELID)
            m_modelId = TypesafeIndex<ThreadModelIdTag>::fromString(value);
        else if (name == DISPLAYID)
            m_displayId = TypesafeIndex<ThreadDisplayIdTag>::fromString(value);
        else if (name == ATBREAKPOINT)
            m_atBreakpoint = value == YES;
        else if (name == IS_OMP_CONTROL)
            m_isOmpControl = value == YES;
        else if (name == IS_SYSTEM)
            m_isSystem = value == YES;
        else if (name == ARCHITECTURE)
            m_architecture = value.toString();
        else if (name == EXTRA)
            m_extra = value.toString();
    }
}

void ThreadResponse::writeXml(QXmlStreamWriter &writer) const
{
    // The caller has opened the element. Attributes must all be written before the nested
    // elements, because the stream writer accepts them only right after a start tag.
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
    // Writes the thread's own stack, even when a GPU list makes getStack choose another.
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
