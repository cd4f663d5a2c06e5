#pragma once

#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

class GpuThreadIdx;
class GpuThreadsResponse;
class StackResponse;

// One thread of a process, nested in a "threads" answer:
//
//   <response name="thread" gid="ThreadDebuggerId:7" id="ThreadUniqueId:3"
//             atbreakpoint="no" is_omp_control="no" is_system="no"
//             architecture="x86_64" modelid="ThreadModelId:1"
//             displayid="ThreadDisplayId:1" extra="...">     extra only when set
//     <response name="stack" .../>      when the thread has a stack
//     <gputhreads .../>                 when it stands for a GPU kernel
//   </response>
//
// Flags read as true only for "yes"; an id text of another kind or form
// reads as the invalid id. No document form of its own.
class ThreadResponse : public Response
{
public:
    static const QString ARCHITECTURE_GPU_CUDA;
    static const QString ARCHITECTURE_GPU_ROCM;
    static const QString ARCHITECTURE_GPU_XE;

    // Made by code: no answer name (the threads answer writes the element).
    ThreadResponse();
    ~ThreadResponse() override;

    // The thread takes the stack.
    void setContent(TypesafeIndex<ThreadDebuggerIdTag> debuggerId,
                    TypesafeIndex<ThreadUniqueIdTag> uniqueId, StackResponse *stack,
                    const QString &extra, bool atBreakpoint);
    void setStack(StackResponse *stack);
    void setGpuThreads(const QExplicitlySharedDataPointer<GpuThreadsResponse> &gpuThreads);
    void setArchitecture(const QString &architecture) { m_architecture = architecture; }
    void setAtBreakpoint(bool atBreakpoint) { m_atBreakpoint = atBreakpoint; }
    void setModelId(TypesafeIndex<ThreadModelIdTag> id) { m_modelId = id; }
    void setDisplayId(TypesafeIndex<ThreadDisplayIdTag> id) { m_displayId = id; }

    TypesafeIndex<ThreadDebuggerIdTag> debuggerId() const { return m_debuggerId; }
    TypesafeIndex<ThreadUniqueIdTag> uniqueId() const { return m_uniqueId; }
    TypesafeIndex<ThreadModelIdTag> modelId() const { return m_modelId; }
    TypesafeIndex<ThreadDisplayIdTag> displayId() const { return m_displayId; }
    const QString &architecture() const { return m_architecture; }
    // Null when no extra text was set.
    const QString &extra() const { return m_extra; }
    bool atBreakpoint() const { return m_atBreakpoint; }
    bool isSystem() const { return m_isSystem; }
    bool isOmpControl() const { return m_isOmpControl; }
    GpuThreadsResponse *gpuThreads() const { return m_gpuThreads.data(); }
    // The thread's own stack; see getStack for the one that counts.
    StackResponse *ownStack() const { return m_stack.data(); }

    // "cuda", "rocm" or "xe", exactly.
    bool isGpuThread() const;
    // The current stack: the thread's own, or for a thread with GPU threads
    // that of the current range while the kernel is active. May be null.
    StackResponse *getStack() const;
    bool hasDebugInfo() const;
    // Makes the index the current GPU thread, and the range of it alone the
    // current range. The thread must have GPU threads.
    void setCurrentGpuThread(const GpuThreadIdx &idx);

    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    QExplicitlySharedDataPointer<GpuThreadsResponse> m_gpuThreads;
    QExplicitlySharedDataPointer<StackResponse> m_stack;
    QString m_architecture;
    QString m_extra;
    TypesafeIndex<ThreadDebuggerIdTag> m_debuggerId;
    TypesafeIndex<ThreadUniqueIdTag> m_uniqueId;
    bool m_atBreakpoint = false;
    TypesafeIndex<ThreadModelIdTag> m_modelId;
    TypesafeIndex<ThreadDisplayIdTag> m_displayId;
    bool m_isSystem = false;
    bool m_isOmpControl = false;
};
