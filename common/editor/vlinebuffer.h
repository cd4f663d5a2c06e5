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
#include <unordered_map>
#include <vector>

class GpuThreadsResponse;
class KIVPSVModelItem;
class VProcess;

// The smallest frame number (1 the innermost) by line, for the lines that
// have a frame; 0 for every other line. Only those lines are stored: a back
// end may name any line up to VLineBuffer::MaxLine, and a table indexed by
// line would grow to it once per thread.
class LineFrames
{
public:
    int at(int line) const;
    // Keeps the smaller of the stored and the given frame number; lines
    // outside 1..MaxLine are no lines.
    void setMin(int line, int frame);
    // The number of lines that have a frame.
    int size() const { return int(m_frames.size()); }
    bool isEmpty() const { return m_frames.empty(); }
    void clear() { m_frames.clear(); }
    // Lines 1..lines laid out in the table (index line - 1), 0 where none.
    void fill(QVector<int> &table, int lines) const;

private:
    std::unordered_map<int, int> m_frames;
};

// One process's share of a line buffer: where its threads and GPU threads
// stand on the lines of the file, and the smallest frame number at which
// each thread and the whole process reach each line. Every table is keyed
// by line and holds only the lines that something stands on.
class VProcessLineBuffer
{
public:
    using GpuThreadMap = QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>>;

    explicit VProcessLineBuffer(const VProcess *process);
    VProcessLineBuffer(const VProcessLineBuffer &) = delete;
    VProcessLineBuffer &operator=(const VProcessLineBuffer &) = delete;
    ~VProcessLineBuffer();

    const LineFrames &processMinFrames() const { return m_processMinFrames; }
    // Null when none of the thread's frames lay in the file.
    const LineFrames *threadMinFrames(TypesafeIndex<ThreadIndexTag> thread) const;

private:
    friend class VLineBuffer;

    // Whether the process this buffer was made for still exists: a process
    // deleted during the session leaves its address to be reused.
    bool isFor(const VProcess *process) const;

    std::unordered_map<int, CompactSet<int>> topFrameThreads;
    std::unordered_map<int, CompactSet<int>> stackFrameThreads;
    std::unordered_map<int, GpuThreadMap> topFrameGpuThreads;
    std::unordered_map<int, GpuThreadMap> stackFrameGpuThreads;
    QMap<TypesafeIndex<ThreadIndexTag>, LineFrames> m_threadMinFrames;
    LineFrames m_processMinFrames;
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

    // The ranks whose innermost frame (onThisLine) or an outer frame stands
    // on the line; empty for a line past the recorded ones.
    CompactSet<int> renderFrameProcesses(int line, bool onThisLine) const;
    // The displayed ids of the process's threads in the same sense.
    CompactSet<int> renderFrameThreadsByProcess(VProcess *process, int line, bool onThisLine);
    // The GPU thread ranges of the process by CPU thread; a shared empty map
    // where there are none.
    const GpuThreadMap &getGpuThreadsByProcess(const VProcess *process, int line,
                                               bool onThisLine) const;

    // Per-line frame numbers of `lines` entries (index line - 1), laid out
    // for the caller: each function has a table of its own, valid until it
    // is called again or the buffer goes. Null without a current group and
    // process, and for more than MaxLine lines (see the functions for the
    // rest).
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
    static int *laidOut(const LineFrames &frames, int lines, QVector<int> &table);

    QString m_fileName;
    LineFrames groupMinFrames;
    std::unordered_map<int, CompactSet<int>> topFrameProcesses;
    std::unordered_map<int, CompactSet<int>> stackFrameProcesses;
    std::map<const VProcess *, std::unique_ptr<VProcessLineBuffer>> processBuffers;
    // What the frame functions hand out, as long as the file's text.
    QVector<int> m_processTable;
    QVector<int> m_threadTable;
    QVector<int> m_focusTable;
};
