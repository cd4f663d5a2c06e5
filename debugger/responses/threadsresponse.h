#pragma once

#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>

class GpuThreadIdx;
class ThreadResponse;

// The threads of one process, in the back end's order, and which of them is
// active:
//
//   <response name="threads" active="ThreadIndex:0" hidden_count="ThreadIndex:0">
//     <response name="thread" .../>   one per thread
//   </response>
//
// Each process's answer stays apart: no merging. No document form.
class ThreadsResponse : public Response
{
public:
    using Index = TypesafeIndex<ThreadIndexTag>;

    ThreadsResponse();
    ~ThreadsResponse() override;

    // The answer keeps a reference to each thread; threads of the list it
    // had before are released.
    void setContent(Index active, const QList<ThreadResponse *> &threads);
    void setActive(Index active) { m_active = active; }
    Index getActiveThreadIndex() const { return m_active; }
    Index hiddenCount() const { return m_hiddenCount; }
    // The answer takes the thread; its index comes back.
    Index addThread(ThreadResponse *thread);
    // Every thread but the active one can go.
    bool removeThread(Index index);

    int getNumThreads() const { return m_threads.size(); }
    // The index must lie inside the list.
    ThreadResponse *getThread(Index index) const;
    QList<ThreadResponse *> threads() const;
    // Null when the active index lies outside the list.
    ThreadResponse *getActiveThread() const;
    TypesafeIndex<ThreadDebuggerIdTag> getActiveThreadDebuggerId() const;
    // The smallest debugger id; invalid for no threads.
    TypesafeIndex<ThreadDebuggerIdTag> getMainThreadDebuggerId() const;
    // The (last) thread with that debugger id; invalid when none has it.
    Index getThreadIndexByDebuggerId(TypesafeIndex<ThreadDebuggerIdTag> debuggerId) const;
    // Makes the index current in the first thread whose GPU threads belong
    // to the kernel.
    void backendOnly_setCurrentGpuThread(TypesafeIndex<KernelHandleTag> kernelHandle,
                                         const GpuThreadIdx &idx);

    // Gives every thread the id the user sees: its model id when free, else
    // its debugger id when free (host threads), else a number past the
    // largest; GPU threads then by kernel handle, else by number.
    void allocateDisplayIds();
    // Threads without a displayed id put -1 in.
    CompactSet<int> displayIds() const;
    bool hasGpuThreads() const;
    bool hasStacks() const;
    // "1-3 7"; a null text for no threads.
    QString getThreadDebuggerIdListAsString() const;

    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    Index m_active = Index::ZERO;
    Index m_hiddenCount = Index::ZERO;
    QList<QExplicitlySharedDataPointer<ThreadResponse>> m_threads;
    // Debugger id to index, built on the first lookup after a change.
    mutable QHash<int, int> m_debuggerIdIndex;
};
