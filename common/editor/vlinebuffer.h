#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "debugger/responses/gputhreadrange.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QVector>

#include <vector>

class VProcess;

// Which processes, threads and GPU threads stand on which lines of one
// source file, and the frame depths of the current thread, the current
// process and the focused processes on its lines. The main window records
// it from the stacks it receives; the editor of the file reads it for its
// tool tips and its shading. Lines count from 1.
class VLineBuffer
{
public:
    using GpuThreads = QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>>;

    VLineBuffer();
    ~VLineBuffer();

    // Recording.
    void setFrameProcesses(int line, bool onThisLine, const CompactSet<int> &ranks);
    void setFrameThreads(int rank, int line, bool onThisLine, const CompactSet<int> &threads);
    void setGpuThreads(int rank, int line, bool onThisLine, const GpuThreads &threads);
    // Entry L - 1 for line L: the depth plus one of the shallowest frame on
    // the line (1 the innermost), 0 for none.
    void setCurrentThreadFrames(const QVector<int> &depths) { m_threadFrames = depths; }
    void setCurrentProcessFrames(const QVector<int> &depths) { m_processFrames = depths; }
    void setFocusFrames(const QVector<int> &depths) { m_focusFrames = depths; }
    void clear();

    // The ranks whose current frame is on the line (onThisLine), or that
    // have the line elsewhere on their stack; empty for an unrecorded line.
    CompactSet<int> renderFrameProcesses(int line, bool onThisLine) const;
    // The display ids of the process's threads on the line in the same sense.
    CompactSet<int> renderFrameThreadsByProcess(VProcess *process, int line,
                                                bool onThisLine) const;
    GpuThreads getGpuThreadsByProcess(const VProcess *process, int line, bool onThisLine) const;

    // Tables of at least lineCount entries, valid until the next call of the
    // same function; null without a current group and process, or with
    // nothing recorded.
    int *getCurrentThreadFrames(int lineCount);
    int *getCurrentProcessFrames(int lineCount);
    int *getFocusFrames(int lineCount);

private:
    using LineKey = QPair<int, bool>;
    using RankLineKey = QPair<int, LineKey>;

    static int *table(const QVector<int> &depths, std::vector<int> &out, int lineCount);

    QHash<LineKey, CompactSet<int>> m_processes;
    QHash<RankLineKey, CompactSet<int>> m_threads;
    QHash<RankLineKey, GpuThreads> m_gpuThreads;
    QVector<int> m_threadFrames;
    QVector<int> m_processFrames;
    QVector<int> m_focusFrames;
    std::vector<int> m_threadTable;
    std::vector<int> m_processTable;
    std::vector<int> m_focusTable;
};
