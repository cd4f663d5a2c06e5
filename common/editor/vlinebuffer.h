#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "debugger/responses/gputhreadrange.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class GpuThreadsResponse;
class KIVPSVModelItem;
class VProcess;

// One process's share of a line buffer: where its threads and GPU threads
// stand on the lines of the file, and the smallest frame number (1 the
// innermost) at which each thread and the whole process reach each line.
// Every vector is indexed by line - 1; a frame number 0 means no frame.
class VProcessLineBuffer
{
public:
    using GpuThreadMap = QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>>;

    explicit VProcessLineBuffer(const VProcess *process);
    VProcessLineBuffer(const VProcessLineBuffer &) = delete;
    VProcessLineBuffer &operator=(const VProcessLineBuffer &) = delete;
    ~VProcessLineBuffer();

    const QVector<int> &processMinFrames() const { return m_processMinFrames; }
    // Null when none of the thread's frames lay in the file.
    const QVector<int> *threadMinFrames(TypesafeIndex<ThreadIndexTag> thread) const;

private:
    friend class VLineBuffer;

    // Whether the process this buffer was made for still exists: a process
    // deleted during the session leaves its address to be reused.
    bool isFor(const VProcess *process) const;

    QVector<CompactSet<int>> topFrameThreads;
    QVector<CompactSet<int>> stackFrameThreads;
    std::vector<std::unique_ptr<GpuThreadMap>> topFrameGpuThreads;
    std::vector<std::unique_ptr<GpuThreadMap>> stackFrameGpuThreads;
    QMap<TypesafeIndex<ThreadIndexTag>, QVector<int>> m_threadMinFrames;
    QVector<int> m_processMinFrames;
    QPointer<const VProcess> m_process;
};

// Which processes, threads and GPU threads stand on which lines of one
// source file, and how deep in their stacks. The main window owns one per
// file and rebuilds its two halves: the group half from the parallel stack
// tree (every process of the session), and one process half per process
// from that process's cached thread list. The editor of the file reads it
// for its tool tips and its shading. Lines count from 1.
class VLineBuffer
{
public:
    using GpuThreadMap = VProcessLineBuffer::GpuThreadMap;

    // Lines past this are taken as no line: no source file has so many, and
    // a vector grown to a back end's wild line number would exhaust memory.
    static constexpr int MaxLine = 1 << 22;

    explicit VLineBuffer(const QString &fileName);
    VLineBuffer(const VLineBuffer &) = delete;
    VLineBuffer &operator=(const VLineBuffer &) = delete;
    ~VLineBuffer();

    const QString &fileName() const { return m_fileName; }

    // The process's buffer, made empty when it has none; null only for a
    // null process.
    VProcessLineBuffer *getVProcessLineBuffer(const VProcess *process);

    // The group half.
    // Every child of the root; the root itself stands on no line.
    void addPSVModel(const KIVPSVModelItem *root);
    // The node and its subtree; returns the node's frame number.
    int addPSVModelItem(const KIVPSVModelItem *node);
    void clearProcessGroups();

    // The process halves.
    void addProcess(VProcess *process);
    // The buffer may be null: it is fetched at the first frame in the file.
    void addGpuThreadsForThread(TypesafeIndex<ThreadIndexTag> thread,
                                const GpuThreadsResponse &gpuThreads, VProcess *process,
                                VProcessLineBuffer *buffer);
    void removeProcess(VProcess *process);
    // The group half keeps these ranks until it is rebuilt.
    void removeProcesses(const CompactSet<int> &ranks);

    // Keeps the smaller of the stored and the given frame number at the
    // index (0 is none), growing the vector as lines grow.
    static void setMinFrame(QVector<int> &frames, int index, int frame);

    // The ranks whose innermost frame (onThisLine) or an outer frame stands
    // on the line; empty for a line past the recorded ones.
    CompactSet<int> renderFrameProcesses(int line, bool onThisLine) const;
    // The displayed ids of the process's threads in the same sense.
    CompactSet<int> renderFrameThreadsByProcess(VProcess *process, int line, bool onThisLine);
    // The GPU thread ranges of the process by CPU thread; a shared empty map
    // where there are none.
    const GpuThreadMap &getGpuThreadsByProcess(const VProcess *process, int line,
                                               bool onThisLine) const;

    // Per-line frame numbers of at least `lines` entries, pointing into the
    // buffer until it next changes; null without a current group and
    // process (see the functions for the rest).
    int *getCurrentProcessFrames(int lines);
    // Also null when the current thread has no frame in the file.
    int *getCurrentThreadFrames(int lines);
    // By focus: the current group's, process's or thread's frames.
    int *getFocusFrames(int lines);

private:
    bool namesThisFile(const QString &file) const;
    void recordNode(const KIVPSVModelItem *node, int frame);
    void recordFrame(VProcessLineBuffer *buffer, TypesafeIndex<ThreadIndexTag> thread, int line,
                     int frame);
    static int *grownTo(QVector<int> &frames, int lines);

    QString m_fileName;
    QVector<int> groupMinFrames;
    QVector<CompactSet<int>> topFrameProcesses;
    QVector<CompactSet<int>> stackFrameProcesses;
    std::map<const VProcess *, std::unique_ptr<VProcessLineBuffer>> processBuffers;
};
