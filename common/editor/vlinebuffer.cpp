#include "common/editor/vlinebuffer.h"

#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <algorithm>

VLineBuffer::VLineBuffer() = default;
VLineBuffer::~VLineBuffer() = default;

void VLineBuffer::setFrameProcesses(int line, bool onThisLine, const CompactSet<int> &ranks)
{
    m_processes.insert({line, onThisLine}, ranks);
}

void VLineBuffer::setFrameThreads(int rank, int line, bool onThisLine,
                                  const CompactSet<int> &threads)
{
    m_threads.insert({rank, {line, onThisLine}}, threads);
}

void VLineBuffer::setGpuThreads(int rank, int line, bool onThisLine, const GpuThreads &threads)
{
    m_gpuThreads.insert({rank, {line, onThisLine}}, threads);
}

void VLineBuffer::clear()
{
    m_processes.clear();
    m_threads.clear();
    m_gpuThreads.clear();
    m_threadFrames.clear();
    m_processFrames.clear();
    m_focusFrames.clear();
}

CompactSet<int> VLineBuffer::renderFrameProcesses(int line, bool onThisLine) const
{
    return m_processes.value({line, onThisLine});
}

CompactSet<int> VLineBuffer::renderFrameThreadsByProcess(VProcess *process, int line,
                                                         bool onThisLine) const
{
    if (!process)
        return CompactSet<int>();
    return m_threads.value({process->getRank(), {line, onThisLine}});
}

VLineBuffer::GpuThreads VLineBuffer::getGpuThreadsByProcess(const VProcess *process, int line,
                                                            bool onThisLine) const
{
    if (!process)
        return GpuThreads();
    return m_gpuThreads.value({process->getRank(), {line, onThisLine}});
}

int *VLineBuffer::table(const QVector<int> &depths, std::vector<int> &out, int lineCount)
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !group->getCurrentVProcess() || depths.isEmpty())
        return nullptr;
    // Callers read lineCount entries whatever was recorded: pad with "no frame".
    out.assign(size_t(std::max({lineCount, int(depths.size()), 1})), 0);
    std::copy(depths.cbegin(), depths.cend(), out.begin());
    return out.data();
}

int *VLineBuffer::getCurrentThreadFrames(int lineCount)
{
    return table(m_threadFrames, m_threadTable, lineCount);
}

int *VLineBuffer::getCurrentProcessFrames(int lineCount)
{
    return table(m_processFrames, m_processTable, lineCount);
}

int *VLineBuffer::getFocusFrames(int lineCount)
{
    return table(m_focusFrames, m_focusTable, lineCount);
}
