/*
 * Keeps the ordered thread list of one process with its active index, looks threads up by debugger
 * id and hands out the numbers shown to the user. A thread's position is its index, so removing
 * one shifts those behind it, and the active index has to move along. Every change of the list
 * empties the id lookup, which the next search rebuilds. Adding a thread leaves its display id
 * alone; allocateDisplayIds is a separate call that works on the threads held at that moment.
 */
#include "threadsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/threadresponse.h"

#include <QSet>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

const QString ACTIVE = QStringLiteral("active");
const QString HIDDEN_COUNT = QStringLiteral("hidden_count");

using DisplayId = TypesafeIndex<ThreadDisplayIdTag>;

// Ids come from the back end: the next number stops at the largest int
// rather than overflow.
DisplayId after(DisplayId id)
{
    // For example, 7 gives 8, while the largest int gives itself.
    return id.value() < std::numeric_limits<int>::max() ? id + 1 : id;
}

} // namespace

ThreadsResponse::ThreadsResponse()
    : Response(THREADS)
{
}

ThreadsResponse::~ThreadsResponse() = default;

void ThreadsResponse::setContent(Index active, const QList<ThreadResponse *> &threads)
{
    // Stored without a check against the list; getActiveThread compares it with the list size on
    // each call.
    m_active = active;
    m_threads.clear();
    m_threads.reserve(threads.size());
    for (ThreadResponse *thread : threads)
        m_threads.append(QExplicitlySharedDataPointer<ThreadResponse>(thread));
    m_debuggerIdIndex.clear();
}

ThreadsResponse::Index ThreadsResponse::addThread(ThreadResponse *thread)
{
    m_threads.append(QExplicitlySharedDataPointer<ThreadResponse>(thread));
    m_debuggerIdIndex.clear();
    return Index(m_threads.size() - 1);
}

bool ThreadsResponse::removeThread(Index index)
{
    // Refusing the active thread means that m_active goes on naming the same thread after any
    // removal. An index outside the list changes nothing either.
    if (index == m_active || index.value() < 0 || index.value() >= m_threads.size())
        return false;
    m_threads.removeAt(index.value());
    m_debuggerIdIndex.clear();
    // With active index 3, removing thread 1 moves it to 2, while removing thread 4 leaves it at
    // 3.
    if (index < m_active)
        --m_active;
    return true;
}

ThreadResponse *ThreadsResponse::getThread(Index index) const
{
    return m_threads.at(index.value()).data();
}

QList<ThreadResponse *> ThreadsResponse::threads() const
{
    // The pointers carry no reference of their own and last only as long as something else holds
    // the threads.
    QList<ThreadResponse *> list;
    list.reserve(m_threads.size());
    for (const auto &thread : m_threads)
        list.append(thread.data());
    return list;
}

ThreadResponse *ThreadsResponse::getActiveThread() const
{
    if (m_active.value() < 0 || m_active.value() >= m_threads.size())
        return nullptr;
    return m_threads.at(m_active.value()).data();
}

TypesafeIndex<ThreadDebuggerIdTag> ThreadsResponse::getActiveThreadDebuggerId() const
{
    const ThreadResponse *thread = getActiveThread();
    return thread ? thread->debuggerId() : TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
}

TypesafeIndex<ThreadDebuggerIdTag> ThreadsResponse::getMainThreadDebuggerId() const
{
    auto result = TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
    for (const auto &thread : m_threads) {
        // The first id replaces the invalid start value, then smaller ones win: 5, 2, 9 gives 2.
        if (!result.isValid() || thread->debuggerId() < result)
            result = thread->debuggerId();
    }
    return result;
}

ThreadsResponse::Index
ThreadsResponse::getThreadIndexByDebuggerId(TypesafeIndex<ThreadDebuggerIdTag> debuggerId) const
{
    // An empty hash means not built yet, which is why each change of the list clears it: the
    // stored positions would be stale. Inserting replaces an earlier entry, so with a repeated id
    // the later thread wins.
    if (m_debuggerIdIndex.isEmpty()) {
        for (int i = 0; i < m_threads.size(); ++i)
            m_debuggerIdIndex.insert(m_threads.at(i)->debuggerId().value(), i);
    }
    const auto it = m_debuggerIdIndex.constFind(debuggerId.value());
    return it == m_debuggerIdIndex.cend() ? Index::INVALID : Index(it.value());
}

void ThreadsResponse::backendOnly_setCurrentGpuThread(TypesafeIndex<KernelHandleTag> kernelHandle,
                                                      const GpuThreadIdx &idx)
{
    for (const auto &thread : qAsConst(m_threads)) {
        const GpuThreadsResponse *gpu = thread->gpuThreads();
        // The search ends at the first match. A handle that no thread's list has leaves everything
        // as it was.
        if (gpu && gpu->kernelHandle() == kernelHandle.value()) {
            thread->setCurrentGpuThread(idx);
            return;
        }
    }
}

// Five passes; each runs only when the one before left a thread to it.
void ThreadsResponse::allocateDisplayIds()
{
    // Holds the ids given out through take, and maxId the largest of them. Starting from zero, the
    // first plain number is 1 when nothing was taken.
    QSet<int> used;
    DisplayId maxId = DisplayId::ZERO;
    const auto take = [&](ThreadResponse &thread, DisplayId id) {
        thread.setDisplayId(id);
        used.insert(id.value());
        maxId = std::max(maxId, id);
    };

    // 1: model ids.
    bool more = false;
    // This pass goes by model ids alone. The later passes skip a thread whose display id is valid,
    // so an id set before the call survives unless this pass replaces it.
    for (const auto &thread : qAsConst(m_threads)) {
        const int model = thread->modelId().value();
        // With model ids 1, 2, 2 the first two threads get 1 and 2, and the third is left to the
        // next passes.
        if (thread->modelId().isValid() && !used.contains(model))
            take(*thread, DisplayId(model));
        else
            more = true;
    }
    if (!more)
        return;

    // 2: debugger ids of host threads.
    more = false;
    for (const auto &thread : qAsConst(m_threads)) {
        if (thread->displayId().isValid())
            continue;
        const int gid = thread->debuggerId().value();
        // Continuing that example, a host thread left over with debugger id 7 gets 7. With
        // debugger id 2, which is taken, it waits for pass 3 and gets 3. GPU threads wait for pass
        // 4 in either case.
        if (thread->isGpuThread() || !thread->debuggerId().isValid() || used.contains(gid))
            more = true;
        else
            take(*thread, DisplayId(gid));
    }
    if (!more)
        return;

    // 3: numbers for host threads, not marked as used.
    more = false;
    for (const auto &thread : qAsConst(m_threads)) {
        if (thread->displayId().isValid())
            continue;
        if (thread->isGpuThread()) {
            more = true;
        } else {
            // One past the largest id so far, so below the ceiling it meets no id given out
            // before. No entry in used is needed, since pass 4 starts above maxId for handles from
            // 0 up.
            maxId = after(maxId);
            thread->setDisplayId(maxId);
        }
    }
    if (!more)
        return;

    // 4: GPU threads by their kernel's handle, from one past the host ids.
    more = false;
    // Fixed before the loop, although take raises maxId, so that all handles shift by the same
    // amount: with a largest id of 7 the base is 8, and handle 3 becomes 11. The 64-bit sum cannot
    // overflow at the largest int.
    const qint64 base = qint64(maxId.value()) + DisplayId::ONE.value();
    for (const auto &thread : qAsConst(m_threads)) {
        if (thread->displayId().isValid())
            continue;
        if (!thread->gpuThreads() || !thread->isGpuThread() || !thread->debuggerId().isValid()) {
            more = true;
            continue;
        }
        const qint64 candidate
            = qint64(CudaUtil::threadGidToKernelHandle(thread->debuggerId()).value()) + base;
        // The limits are tested before the set is searched, so the cast to int never cuts a value.
        // A second thread with the same handle finds its id used and moves on to pass 5.
        if (candidate < 0 || candidate > std::numeric_limits<int>::max()
            || used.contains(int(candidate)))
            more = true;
        else
            take(*thread, DisplayId(int(candidate)));
    }
    if (!more)
        return;

    // 5: numbers for the GPU threads left. GPU threads without a list keep
    // no displayed id.
    for (const auto &thread : qAsConst(m_threads)) {
        if (thread->displayId().isValid() || !thread->gpuThreads() || !thread->isGpuThread())
            continue;
        // maxId already covers the ids taken in pass 4, so the count goes on above them.
        maxId = after(maxId);
        thread->setDisplayId(maxId);
    }
}

CompactSet<int> ThreadsResponse::displayIds() const
{
    CompactSet<int> ids;
    for (const auto &thread : m_threads) {
        const int id = thread->displayId().value();
        // A single id goes in as the range from id to id + 1, so 5 is given as 5 and 6. The
        // largest int is left out because adding 1 would overflow.
        if (id < std::numeric_limits<int>::max())
            ids.insertRange(Range<int>(id, id + 1), false);
    }
    return ids;
}

bool ThreadsResponse::hasGpuThreads() const
{
    return std::any_of(m_threads.cbegin(), m_threads.cend(),
                       [](const auto &thread) { return thread->gpuThreads() != nullptr; });
}

bool ThreadsResponse::hasStacks() const
{
    // Asks for the current stack, so a thread's own stack does not count while its GPU kernel is
    // inactive.
    return std::any_of(m_threads.cbegin(), m_threads.cend(),
                       [](const auto &thread) { return thread->getStack() != nullptr; });
}

QString ThreadsResponse::getThreadDebuggerIdListAsString() const
{
    if (m_threads.isEmpty())
        return QString();
    CompactSet<int> ids;
    for (const auto &thread : m_threads) {
        const int id = thread->debuggerId().value();
        if (id < std::numeric_limits<int>::max())
            ids.insertRange(Range<int>(id, id + 1), false);
    }
    // Turns the set's commas into spaces: "1-3,7" becomes "1-3 7".
    return ids.toPaddedString(0).replace(QLatin1Char(','), QLatin1Char(' '));
}

void ThreadsResponse::nestedResponse(const QString &elementName, SaxHandler *child)
{
    if (elementName != THREAD)
        return;
    if (auto *thread = dynamic_cast<ThreadResponse *>(child)) {
        // Threads join in the order their elements arrive, which is what the active index counts
        // by.
        m_threads.append(QExplicitlySharedDataPointer<ThreadResponse>(thread));
        m_debuggerIdIndex.clear();
    }
}

void ThreadsResponse::readAttributes(const QString &elementName,
                                     const QXmlStreamAttributes &attributes)
{
    // A wrong element is logged and leaves the active index and hidden count as they were.
    if (elementName != RESPONSE || attributes.value(NAME) != THREADS) {
        qWarning("Unrecognised nested response \"%s\" given to ThreadsResponse",
                 qPrintable(elementName));
        return;
    }
    m_active = Index::fromString(attributes.value(ACTIVE).toString());
    m_hiddenCount = Index::fromString(attributes.value(HIDDEN_COUNT).toString());
}

void ThreadsResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(ACTIVE, m_active.toString());
    writer.writeAttribute(HIDDEN_COUNT, m_hiddenCount.toString());
    for (const auto &thread : m_threads) {
        writer.writeStartElement(RESPONSE);
        // The name is written here because ThreadResponse::writeXml starts with the thread's other
        // attributes and opens no element for itself.
        writer.writeAttribute(NAME, THREAD);
        thread->writeXml(writer);
        writer.writeEndElement();
    }
}
