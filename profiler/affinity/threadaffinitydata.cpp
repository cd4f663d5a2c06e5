/*
 * Holds thread affinity as nested values, from snapshots by phase through exemplar nodes and
 * processes down to threads, and merges, compares, translates and stores them as XML. Merging
 * pools the processes of nodes with one name and reduces alike nodes to one with a count. Likeness
 * is judged on a node's whole process list, so data that arrives in pieces needs gatherNodes() for
 * all pieces before foldedNodes(). The top level also owns the topologies as raw pointers and
 * caches the facts worked out from them. Each readXml() starts on its own element and hands the
 * reader down level by level.
 */
#include "profiler/affinity/threadaffinitydata.h"

#include "profiler/affinity/threadaffinityenvvarhelper.h"
#include "profiler/affinity/threadaffinitytopologyfacts.h"

#include "common/protocol/response.h"
#include "debugger/values/nodecputopology.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <vector>

// Writers and readers share these names, so they are the stored format. After a change to one,
// older data loses that part: a renamed attribute reads as 0 or as empty text, and a renamed child
// element is skipped without an error.
const QString TAA::PAIR = QStringLiteral("pair");
const QString TAA::FIRST = QStringLiteral("first");
const QString TAA::SECOND = QStringLiteral("second");

const QString ThreadAffinityThreadData::XML_TAA_THREAD_DATA = QStringLiteral("taa_thread_data");
const QString ThreadAffinityThreadData::XML_TID = QStringLiteral("tid");
const QString ThreadAffinityThreadData::XML_THREAD_TYPE = QStringLiteral("thread_type");
const QString ThreadAffinityThreadData::XML_AFFINITY_MASK = QStringLiteral("affinity_mask");
const QString ThreadAffinityThreadData::XML_CLASSIFICATION = QStringLiteral("classification");

const QString ThreadAffinityProcessData::XML_TAA_PROCESS_DATA = QStringLiteral("taa_process_data");
const QString ThreadAffinityProcessData::XML_PID = QStringLiteral("pid");
const QString ThreadAffinityProcessData::XML_RANK = QStringLiteral("rank");
const QString ThreadAffinityProcessData::XML_COMMAND = QStringLiteral("command");
const QString ThreadAffinityProcessData::XML_ENV_VARS = QStringLiteral("env_vars");
const QString ThreadAffinityProcessData::XML_THREAD_DATA = QStringLiteral("thread_data");

const QString ThreadAffinityExemplar::XML_TAA_EXEMPLAR = QStringLiteral("taa_exemplar");
const QString ThreadAffinityExemplar::XML_NODE_TOPOLOGY_ID = QStringLiteral("node_topology_id");
const QString ThreadAffinityExemplar::XML_NODE_NAME = QStringLiteral("node_name");
const QString ThreadAffinityExemplar::XML_NUM_SIMILAR_NODES = QStringLiteral("num_sim_nodes");
const QString ThreadAffinityExemplar::XML_PROCESSES = QStringLiteral("processes");

const QString ThreadAffinitySnapshot::XML_TAA_SNAPSHOT = QStringLiteral("taa_snapshot");
const QString ThreadAffinitySnapshot::XML_PHASE = QStringLiteral("phase");
const QString ThreadAffinitySnapshot::XML_SNAPSHOT_EXEMPLARS = QStringLiteral("exemplars");

const QString ThreadAffinityData::XML_TAA_DATA = QStringLiteral("taa_data");
const QString ThreadAffinityData::XML_LAUNCHER_ENV_VARS = QStringLiteral("launcher_env_vars");
const QString ThreadAffinityData::XML_SNAPSHOTS = QStringLiteral("snapshots");
const QString ThreadAffinityData::XML_CPU_TOPOLOGIES = QStringLiteral("cpu_topologies");
const QString ThreadAffinityData::XML_TOPOLOGY = QStringLiteral("topology");
const QString ThreadAffinityData::XML_TOPOLOGY_ID = QStringLiteral("id");

namespace {

// Missing or malformed numbers read as 0.
int intAttribute(const QXmlStreamReader &reader, const QString &name)
{
    // Text such as 12x counts as malformed, and so does a number outside the range of int.
    bool ok = false;
    const int value = reader.attributes().value(name).toInt(&ok);
    return ok ? value : 0;
}

// Topology ids are unsigned: 3000000000 is kept here, where intAttribute() would give 0.
unsigned int uintAttribute(const QXmlStreamReader &reader, const QString &name)
{
    bool ok = false;
    const unsigned int value = reader.attributes().value(name).toUInt(&ok);
    return ok ? value : 0;
}

// Reads the start of the next child; false at the end of the element the
// reader stands in, or on a parse error.
bool nextChild(QXmlStreamReader &reader)
{
    return Response::readNextStartElement(reader);
}

// An element of no meaning here is passed over whole, so that what follows
// it is still read.
void skipElement(QXmlStreamReader &reader)
{
    Response::readNextEndElement(reader);
}

void writePairs(QXmlStreamWriter &writer, const QString &elementName,
                const QMap<QString, QString> &vars)
{
    // An empty map still writes the enclosing element, without pairs. The map is walked in key
    // order, so equal maps give the same XML.
    writer.writeStartElement(elementName);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        writer.writeStartElement(TAA::PAIR);
        writer.writeAttribute(TAA::FIRST, it.key());
        writer.writeAttribute(TAA::SECOND, it.value());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Pairs in any order of the other's items: each item of a takes the first
// untaken alike item of b.
template<typename T, typename Similar>
bool pairOff(const QVector<T> &a, const QVector<T> &b, Similar similar)
{
    // Taking the first match is enough because likeness, as used here, is an equivalence: two
    // items of b that are both like the item are like each other, so either may go. With a = [X,
    // X] and b = [X, Y], the second X finds only Y left and the result is false.
    std::vector<char> taken(size_t(b.size()), 0);
    for (const T &item : a) {
        bool found = false;
        for (int j = 0; j < b.size(); ++j) {
            if (!taken[size_t(j)] && similar(item, b.at(j))) {
                taken[size_t(j)] = 1;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    // An item left untaken means that b is the longer list: a = [X] against b = [X, X] leaves
    // index 1 over. Two empty lists pair off.
    for (char t : taken) {
        if (!t)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- thread

ThreadAffinityThreadData::ThreadAffinityThreadData(TypesafeIndex<ThreadUniqueIdTag> tid,
                                                   TAA::ThreadType threadType,
                                                   AffinityMask affinityMask,
                                                   TAA::ThreadClassification classification)
    : m_tid(tid), m_threadType(threadType), m_affinityMask(affinityMask),
      m_classification(classification)
{
}

// The default case also covers numbers outside the enumeration, because readXml() casts the stored
// number without a range check.
QString ThreadAffinityThreadData::friendlyTypeString() const
{
    switch (m_threadType) {
    case TAA::MainThread:
        return QStringLiteral("Main thread");
    case TAA::PThread:
        return QStringLiteral("pthread");
    case TAA::OpenMPThread:
        return QStringLiteral("OpenMP");
    case TAA::MpiMonitorThread:
        return QStringLiteral("MPI monitor thread");
    case TAA::GpuMonitorThread:
        return QStringLiteral("GPU monitor thread");
    default:
        return QStringLiteral("Unknown");
    }
}

// The thread id and the classification play no part, so threads of different processes and nodes
// can match.
bool ThreadAffinityThreadData::similar(const ThreadAffinityThreadData &a,
                                       const ThreadAffinityThreadData &b)
{
    return a.m_affinityMask == b.m_affinityMask && a.m_threadType == b.m_threadType;
}

void ThreadAffinityThreadData::remapAffinityMask(const QMap<int, int> &mapping)
{
    // The result is built in a second mask so that a bit already moved is not moved again. If 0
    // maps to 1 and 1 maps to 0, working in place would mix the two up.
    AffinityMask remapped;
    for (int k = 0; k < AffinityMask::Words; ++k) {
        quint64 w = m_affinityMask.word(k);
        while (w) {
            // Bit 3 of word 1 is number 67. The count of trailing zeros is undefined for 0, which
            // the loop condition rules out.
            const int bit = k * 64 + __builtin_ctzll(w);
            // Clears the lowest set bit, so the loop runs once per set bit: binary 1100 becomes
            // 1000, then 0.
            w &= w - 1;
            remapped.setBit(mapping.value(bit, 0)); // outside the mask: dropped
        }
    }
    m_affinityMask = remapped;
}

void ThreadAffinityThreadData::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(XML_TAA_THREAD_DATA);
    writer.writeAttribute(XML_TID, QString::number(m_tid.value()));
    writer.writeAttribute(XML_THREAD_TYPE, QString::number(int(m_threadType)));
    writer.writeAttribute(XML_AFFINITY_MASK, m_affinityMask.toString());
    writer.writeAttribute(XML_CLASSIFICATION, QString::number(m_classification));
    writer.writeEndElement();
}

// Only attributes are read, and the reader is left on the start tag, so the caller has to move on
// to the end tag. A reader that is not on a start element gives false without an error text.
bool ThreadAffinityThreadData::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.isStartElement())
        return false;
    if (reader.name() != XML_TAA_THREAD_DATA) {
        if (errorText) {
            *errorText = QStringLiteral("Unexpected element %1 in ThreadAffinityThreadData, was expecting %2")
                                 .arg(reader.name().toString(), XML_TAA_THREAD_DATA);
        }
        return false;
    }
    m_tid = TypesafeIndex<ThreadUniqueIdTag>(intAttribute(reader, XML_TID));
    m_threadType = TAA::ThreadType(intAttribute(reader, XML_THREAD_TYPE));
    m_classification = intAttribute(reader, XML_CLASSIFICATION);
    // The thread id has been read by now, so the message can name the thread. Type, id and
    // classification keep their new values even when the mask is refused.
    if (!AffinityMask::fromString(reader.attributes().value(XML_AFFINITY_MASK), &m_affinityMask)) {
        if (errorText) {
            *errorText = QStringLiteral("Invalid affinity mask of thread %1 in ThreadAffinityThreadData: "
                                        "only the digits 0 and 1 may appear")
                                 .arg(m_tid.value());
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- process

ThreadAffinityProcessData::ThreadAffinityProcessData(int pid, int rank, const QString &command)
    : m_pid(pid), m_rank(rank), m_command(command)
{
}

void ThreadAffinityProcessData::insertEnvironmentVariable(const QString &name,
                                                          const QString &value)
{
    // A name given twice keeps the later value.
    m_environmentVariables.insert(name, value);
}

void ThreadAffinityProcessData::addThreadData(const ThreadAffinityThreadData &thread)
{
    m_threads.append(thread);
}

void ThreadAffinityProcessData::addThreadData(TypesafeIndex<ThreadUniqueIdTag> tid,
                                              TAA::ThreadType threadType,
                                              AffinityMask affinityMask,
                                              TAA::ThreadClassification classification)
{
    m_threads.append(ThreadAffinityThreadData(tid, threadType, affinityMask, classification));
}

// The union of the masks of all threads, worked out anew on each call. A process without threads
// gives an empty mask.
AffinityMask ThreadAffinityProcessData::affinityMask() const
{
    AffinityMask mask;
    for (const ThreadAffinityThreadData &thread : m_threads)
        mask |= thread.affinityMask();
    return mask;
}

AffinityMask ThreadAffinityProcessData::mainThreadAffinityMask() const
{
    // The first main thread in the order of adding decides. An empty result means either that
    // there is no main thread or that its mask is empty.
    for (const ThreadAffinityThreadData &thread : m_threads) {
        if (thread.threadType() == TAA::MainThread)
            return thread.affinityMask();
    }
    return AffinityMask();
}

bool ThreadAffinityProcessData::similar(const ThreadAffinityProcessData &a,
                                        const ThreadAffinityProcessData &b)
{
    // This test cannot refuse what the pairing below would accept, since paired threads have equal
    // masks and so equal unions. It spares unlike processes the pairing, whose cost grows with the
    // square of the thread count. Process id, rank and environment variables are not compared.
    if (a.affinityMask() != b.affinityMask())
        return false;
    if (a.m_threads.size() != b.m_threads.size() || a.m_command != b.m_command)
        return false;
    return pairOff(a.m_threads, b.m_threads, &ThreadAffinityThreadData::similar);
}

void ThreadAffinityProcessData::remapAffinityMask(const QMap<int, int> &mapping)
{
    for (ThreadAffinityThreadData &thread : m_threads)
        thread.remapAffinityMask(mapping);
}

void ThreadAffinityProcessData::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(XML_TAA_PROCESS_DATA);
    writer.writeAttribute(XML_PID, QString::number(m_pid));
    writer.writeAttribute(XML_RANK, QString::number(m_rank));
    writer.writeAttribute(XML_COMMAND, m_command);
    writePairs(writer, XML_ENV_VARS, m_environmentVariables);
    writer.writeStartElement(XML_THREAD_DATA);
    for (const ThreadAffinityThreadData &thread : m_threads)
        thread.writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

// Threads and variables are added to those already held, so the object should be a fresh one. On
// success the child loop has run to the end of the process element, which leaves the caller no end
// tag to consume.
bool ThreadAffinityProcessData::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.isStartElement())
        return false;
    if (reader.name() != XML_TAA_PROCESS_DATA) {
        if (errorText) {
            *errorText = QStringLiteral("Unexpected element %1 in ThreadAffinityProcessData, was expecting %2")
                                 .arg(reader.name().toString(), XML_TAA_PROCESS_DATA);
        }
        return false;
    }
    m_pid = intAttribute(reader, XML_PID);
    m_rank = intAttribute(reader, XML_RANK);
    m_command = reader.attributes().value(XML_COMMAND).toString();
    // The two child elements may come in either order, and either may be missing.
    while (nextChild(reader)) {
        if (reader.name() == XML_ENV_VARS) {
            if (!ThreadAffinityData::readEnvVarMap(reader, m_environmentVariables, errorText))
                return false;
        } else if (reader.name() == XML_THREAD_DATA) {
            while (nextChild(reader)) {
                if (reader.name() != ThreadAffinityThreadData::XML_TAA_THREAD_DATA) {
                    skipElement(reader);
                    continue;
                }
                ThreadAffinityThreadData thread;
                if (!thread.readXml(reader, errorText))
                    return false;
                m_threads.append(thread);
                // The thread's readXml() stops on the start tag. Without this step the next
                // nextChild() would meet the thread's own end tag and take it for the end of the
                // list, losing the threads that follow.
                if (!Response::readNextEndElement(reader, ThreadAffinityThreadData::XML_TAA_THREAD_DATA,
                                                  errorText)) {
                    return false;
                }
            }
        } else {
            skipElement(reader);
        }
    }
    return true;
}

// ---------------------------------------------------------------- exemplar

ThreadAffinityExemplar::ThreadAffinityExemplar(unsigned int nodeTopologyId,
                                               const QString &nodeName)
    : m_nodeTopologyId(nodeTopologyId), m_nodeName(nodeName)
{
}

void ThreadAffinityExemplar::addProcessData(const ThreadAffinityProcessData &process)
{
    m_processes.append(process);
}

AffinityMask ThreadAffinityExemplar::affinityMask() const
{
    // Processes may overlap: masks with bits 0 and 1 and with bits 1 and 2 give bits 0 to 2.
    AffinityMask mask;
    for (const ThreadAffinityProcessData &process : m_processes)
        mask |= process.affinityMask();
    return mask;
}

int ThreadAffinityExemplar::numThreads() const
{
    int threads = 0;
    for (const ThreadAffinityProcessData &process : m_processes)
        threads += process.threadData().size();
    return threads;
}

// Negative ranks are passed over. With no usable rank the result is INT_MAX, so in
// mergeInterNode() such a node does not displace one that has a rank.
int ThreadAffinityExemplar::lowestRank() const
{
    int lowest = INT_MAX;
    for (const ThreadAffinityProcessData &process : m_processes) {
        if (process.rank() >= 0 && process.rank() < lowest)
            lowest = process.rank();
    }
    return lowest;
}

bool ThreadAffinityExemplar::similar(const ThreadAffinityExemplar &a,
                                     const ThreadAffinityExemplar &b)
{
    // Masks are translated through the topology of their node, so equal bits are only compared
    // between nodes of one topology id. Node names and the counts of similar nodes are ignored.
    if (a.m_nodeTopologyId != b.m_nodeTopologyId || a.m_processes.size() != b.m_processes.size())
        return false;
    // Cheap totals come before the pairing, which may compare each process with each other one,
    // and their threads in turn.
    if (a.affinityMask() != b.affinityMask() || a.numThreads() != b.numThreads())
        return false;
    return pairOff(a.m_processes, b.m_processes, &ThreadAffinityProcessData::similar);
}

void ThreadAffinityExemplar::mergeIntraNode(const ThreadAffinityExemplar &other)
{
    // Id 0 is treated as not yet known and gives way to the other's id. When both are non-zero,
    // the own id stays.
    if (other.m_nodeTopologyId != 0 && m_nodeTopologyId == 0)
        m_nodeTopologyId = other.m_nodeTopologyId;
    // A shared copy first, so that a node merged with itself stays sound.
    const QVector<ThreadAffinityProcessData> incoming = other.m_processes;
    // Processes are appended without a look at their ids, so merging the same piece twice holds
    // its processes twice. The count of similar nodes is not touched.
    m_processes += incoming;
}

void ThreadAffinityExemplar::mergeInterNode(const ThreadAffinityExemplar &other)
{
    // Name and processes move together, so the exemplar still describes one real node, the one
    // with the lowest rank. On equal ranks the own node stays, and the topology id needs no change
    // because merge() only gets here with alike nodes.
    if (other.lowestRank() < lowestRank()) {
        m_nodeName = other.m_nodeName;
        m_processes = other.m_processes;
    }
    // The one added stands for the other node itself. An exemplar with 2 similar nodes that takes
    // in one with 3 ends with 6: seven nodes in all, one of them shown.
    m_numSimilarNodes = m_numSimilarNodes + other.m_numSimilarNodes + 1;
}

void ThreadAffinityExemplar::remapAffinityMask(
        const QMap<unsigned int, const NodeCpuTopology *> &topologies)
{
    const NodeCpuTopology *topology = topologies.value(m_nodeTopologyId, nullptr);
    if (!topology)
        return; // no mapping known for this node: its masks stay
    const QMap<int, int> &mapping = topology->hwlocMapping();
    for (ThreadAffinityProcessData &process : m_processes)
        process.remapAffinityMask(mapping);
}

void ThreadAffinityExemplar::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(XML_TAA_EXEMPLAR);
    writer.writeAttribute(XML_NODE_TOPOLOGY_ID, QString::number(m_nodeTopologyId));
    writer.writeAttribute(XML_NODE_NAME, m_nodeName);
    writer.writeAttribute(XML_NUM_SIMILAR_NODES, QString::number(m_numSimilarNodes));
    writer.writeStartElement(XML_PROCESSES);
    for (const ThreadAffinityProcessData &process : m_processes)
        process.writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

// Processes are appended to those held, so this too reads into a fresh object. Children other than
// the process list are skipped.
bool ThreadAffinityExemplar::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.isStartElement())
        return false;
    if (reader.name() != XML_TAA_EXEMPLAR) {
        if (errorText) {
            *errorText = QStringLiteral("Unexpected element %1 in ThreadAffinityExemplar, was expecting %2")
                                 .arg(reader.name().toString(), XML_TAA_EXEMPLAR);
        }
        return false;
    }
    m_nodeTopologyId = uintAttribute(reader, XML_NODE_TOPOLOGY_ID);
    m_nodeName = reader.attributes().value(XML_NODE_NAME).toString();
    m_numSimilarNodes = intAttribute(reader, XML_NUM_SIMILAR_NODES);
    while (nextChild(reader)) {
        if (reader.name() != XML_PROCESSES) {
            skipElement(reader);
            continue;
        }
        while (nextChild(reader)) {
            if (reader.name() != ThreadAffinityProcessData::XML_TAA_PROCESS_DATA) {
                skipElement(reader);
                continue;
            }
            ThreadAffinityProcessData process;
            // No search for an end tag follows, unlike after a thread: the process has already
            // read up to its own end. One more step here would run past the next process.
            if (!process.readXml(reader, errorText))
                return false;
            m_processes.append(process);
        }
    }
    return true;
}

// ---------------------------------------------------------------- snapshot

ThreadAffinitySnapshot::ThreadAffinitySnapshot(const TAA::Phase &phase) : m_phase(phase) { }

void ThreadAffinitySnapshot::addExemplar(const ThreadAffinityExemplar &exemplar)
{
    m_exemplars.append(exemplar);
}

void ThreadAffinitySnapshot::merge(const ThreadAffinitySnapshot &other)
{
    // A shared copy: appending below must not move what is being walked,
    // also when a snapshot is merged with itself.
    const QVector<ThreadAffinityExemplar> incomingList = other.m_exemplars;
    // Nodes appended during the walk are candidates for the incoming ones after them, so alike
    // nodes within the other snapshot fold together too. Merging three alike nodes into an empty
    // snapshot leaves one exemplar with a count of 2.
    for (const ThreadAffinityExemplar &incoming : incomingList) {
        bool taken = false;
        for (ThreadAffinityExemplar &own : m_exemplars) {
            // The name is tested before likeness: pieces of one node must pool their processes,
            // and counting them as two similar nodes would drop one of the pieces.
            if (own.nodeName() == incoming.nodeName()) {
                own.mergeIntraNode(incoming);
                taken = true;
                break;
            }
            if (ThreadAffinityExemplar::similar(own, incoming)) {
                own.mergeInterNode(incoming);
                taken = true;
                break;
            }
        }
        if (!taken)
            m_exemplars.append(incoming);
    }
}

// Unlike merge(), this compares names only and never folds. Half-gathered nodes may look alike
// although their full process lists differ, and folding them would discard processes that cannot
// be recovered.
void ThreadAffinitySnapshot::gatherNodes(const ThreadAffinitySnapshot &other)
{
    const QVector<ThreadAffinityExemplar> incomingList = other.m_exemplars;
    for (const ThreadAffinityExemplar &incoming : incomingList) {
        auto own = std::find_if(m_exemplars.begin(), m_exemplars.end(),
                                [&incoming](const ThreadAffinityExemplar &exemplar) {
                                    return exemplar.nodeName() == incoming.nodeName();
                                });
        if (own != m_exemplars.end())
            own->mergeIntraNode(incoming);
        else
            m_exemplars.append(incoming);
    }
}

ThreadAffinitySnapshot ThreadAffinitySnapshot::foldedNodes() const
{
    // Names are unique once gathered, so merging into an empty snapshot
    // folds alike nodes and nothing else.
    ThreadAffinitySnapshot folded(m_phase);
    // In the result each exemplar carries the name and processes of the node with the lowest rank
    // in its group, and this snapshot stays as it was.
    folded.merge(*this);
    return folded;
}

void ThreadAffinitySnapshot::remapAffinityMask(
        const QMap<unsigned int, const NodeCpuTopology *> &topologies)
{
    for (ThreadAffinityExemplar &exemplar : m_exemplars)
        exemplar.remapAffinityMask(topologies);
}

void ThreadAffinitySnapshot::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(XML_TAA_SNAPSHOT);
    writer.writeAttribute(XML_PHASE, QString::number(int(m_phase)));
    writer.writeStartElement(XML_SNAPSHOT_EXEMPLARS);
    for (const ThreadAffinityExemplar &exemplar : m_exemplars)
        exemplar.writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

// The reader is left inside the snapshot element, after the exemplars, so the caller must read on
// to the snapshot's end tag.
bool ThreadAffinitySnapshot::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.isStartElement())
        return false;
    if (reader.name() != XML_TAA_SNAPSHOT) {
        if (errorText) {
            *errorText = QStringLiteral("Unexpected start element '%1' for ThreadAffinitySnapshot, was expecting '%2'")
                                 .arg(reader.name().toString(), XML_TAA_SNAPSHOT);
        }
        return false;
    }
    m_phase = TAA::Phase(intAttribute(reader, XML_PHASE));
    // "exemplars" comes first; with anything else the caller's search for
    // the snapshot's end element reports the fault.
    if (nextChild(reader) && reader.name() == XML_SNAPSHOT_EXEMPLARS) {
        // An exemplar reads up to its own end, so the loop can go straight on to the next one.
        while (nextChild(reader)) {
            if (reader.name() != ThreadAffinityExemplar::XML_TAA_EXEMPLAR) {
                skipElement(reader);
                continue;
            }
            ThreadAffinityExemplar exemplar;
            if (!exemplar.readXml(reader, errorText))
                return false;
            m_exemplars.append(exemplar);
        }
    }
    return true;
}

// ---------------------------------------------------------------- data

ThreadAffinityData::ThreadAffinityData(const ThreadAffinityData &other)
    : m_snapshots(other.m_snapshots), m_launcherEnvVars(other.m_launcherEnvVars)
{
    // Each object owns its topologies and deletes them in clearTopologies(), so a copy needs
    // clones. The cached facts are not copied: they are keyed by the address of a topology, and
    // the clones have new addresses.
    for (auto it = other.m_topologies.cbegin(); it != other.m_topologies.cend(); ++it)
        m_topologies.insert(it.key(), it.value()->clone().release());
}

ThreadAffinityData &ThreadAffinityData::operator=(const ThreadAffinityData &other)
{
    // Without this test, clearTopologies() below would empty the very maps that are to be copied.
    if (this == &other)
        return *this;
    // Clone first: the source may hold pointers we are about to delete.
    QMap<unsigned int, const NodeCpuTopology *> clones;
    for (auto it = other.m_topologies.cbegin(); it != other.m_topologies.cend(); ++it)
        clones.insert(it.key(), it.value()->clone().release());
    // Also drops the cached facts of the old topologies; those of the clones are worked out on
    // demand.
    clearTopologies();
    m_topologies = clones;
    m_snapshots = other.m_snapshots;
    m_launcherEnvVars = other.m_launcherEnvVars;
    return *this;
}

ThreadAffinityData::~ThreadAffinityData()
{
    clearTopologies();
}

// Facts go before the topologies whose addresses are their keys. Otherwise a later topology placed
// at a freed address would be given the facts of the old one. Pointers handed out by
// topologyFacts() end here.
void ThreadAffinityData::clearTopologies()
{
    {
        const std::lock_guard<std::mutex> locker(m_factsLock);
        m_facts.clear();
    }
    for (const NodeCpuTopology *topology : qAsConst(m_topologies))
        delete topology;
    // Leaves no deleted pointers in the map, which operator=() relies on when it reuses the
    // object.
    m_topologies.clear();
}

// Facts are built at the first request for a topology and kept. The pointer belongs to the cache
// and lasts until that topology is replaced or cleared, so callers must not delete it or hold it
// beyond that.
const ThreadAffinityTopologyFacts *ThreadAffinityData::topologyFacts(unsigned int id) const
{
    const NodeCpuTopology *topology = m_topologies.value(id, nullptr);
    if (!topology)
        return nullptr;
    // The lock covers the cache, which this const method changes, so several readers may ask at
    // once. The topology map is read outside it and must not be changed meanwhile.
    const std::lock_guard<std::mutex> locker(m_factsLock);
    // A first request inserts an empty entry here, which the next step fills. Building under the
    // lock keeps two threads from working out the same facts.
    std::shared_ptr<const ThreadAffinityTopologyFacts> &facts = m_facts[topology];
    if (!facts)
        facts = std::make_shared<const ThreadAffinityTopologyFacts>(*topology);
    return facts.get();
}

// Takes ownership of the topology, which must come from new and may be held under one id only,
// because each entry of the map is deleted on its own. A null pointer leaves an existing entry in
// place.
void ThreadAffinityData::addNodeCpuTopologyData(unsigned int id, const NodeCpuTopology *topology)
{
    if (!topology)
        return;
    const NodeCpuTopology *old = m_topologies.value(id, nullptr);
    // Adding the same pointer again must end here, since the delete below would free the topology
    // that is then inserted.
    if (old == topology)
        return;
    if (old) {
        const std::lock_guard<std::mutex> locker(m_factsLock);
        // Must come before the delete, since the address is the key and may be used again by a
        // later topology.
        m_facts.remove(old);
    }
    // On a new id this deletes a null pointer, which does nothing.
    delete old;
    m_topologies.insert(id, topology);
}

void ThreadAffinityData::addSnapshotData(const ThreadAffinitySnapshot &snapshot)
{
    // There is one snapshot per phase, so a second one for the same phase replaces the first and
    // is not merged with it.
    m_snapshots.insert(snapshot.phase(), snapshot);
}

// Adds to the variables already held, and a name that occurs again takes the later value.
void ThreadAffinityData::setRelevantLaunchEnvVars(const QStringList &environment)
{
    const ThreadAffinityEnvVarHelper catalogue;
    for (const QString &entry : environment) {
        // Only the first equals sign splits the entry: A=b=c gives the name A and the value b=c.
        // An entry without one is skipped, while A= gives an empty value.
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = entry.left(equals);
        if (catalogue.isEnvVarRelevant(name))
            m_launcherEnvVars.insert(name, entry.mid(equals + 1));
    }
}

QMap<QString, QString> ThreadAffinityData::launcherSubmissionScriptEnvVars() const
{
    return ThreadAffinityEnvVarHelper().filter(m_launcherEnvVars,
                                               ThreadAffinityEnvVarHelper::SubmissionScript);
}

QMap<QString, QString> ThreadAffinityData::launcherOmpEnvVars() const
{
    return ThreadAffinityEnvVarHelper().filter(m_launcherEnvVars, ThreadAffinityEnvVarHelper::OpenMP);
}

QMap<QString, QString> ThreadAffinityData::launcherOtherEnvVars() const
{
    return ThreadAffinityEnvVarHelper().xfilter(
            m_launcherEnvVars,
            ThreadAffinityEnvVarHelper::SubmissionScript | ThreadAffinityEnvVarHelper::OpenMP);
}

void ThreadAffinityData::merge(const ThreadAffinityData &other)
{
    // Suits pieces whose nodes are already complete, since alike nodes are folded at once.
    // Otherwise gatherNodes() comes first.
    mergeWith(other, &ThreadAffinitySnapshot::merge);
}

void ThreadAffinityData::gatherNodes(const ThreadAffinityData &other)
{
    mergeWith(other, &ThreadAffinitySnapshot::gatherNodes);
}

// The walk shared by merge() and gatherNodes(), which differ only in the snapshot method passed
// in. Launcher variables are not merged: this object keeps its own.
void ThreadAffinityData::mergeWith(const ThreadAffinityData &other,
                                   void (ThreadAffinitySnapshot::*mergeSnapshot)(
                                           const ThreadAffinitySnapshot &))
{
    // Merged with itself, each node would find its own name and hold its processes twice.
    if (this == &other)
        return;
    for (auto it = other.m_snapshots.cbegin(); it != other.m_snapshots.cend(); ++it) {
        auto own = m_snapshots.find(it.key());
        if (own != m_snapshots.end())
            ((*own).*mergeSnapshot)(it.value());
        else
            m_snapshots.insert(it.key(), it.value());
    }
    // For an id known to both sides the own topology stays. A new one is cloned because the other
    // object goes on owning, and later deleting, its own.
    for (auto it = other.m_topologies.cbegin(); it != other.m_topologies.cend(); ++it) {
        if (!m_topologies.contains(it.key()))
            m_topologies.insert(it.key(), it.value()->clone().release());
    }
}

ThreadAffinityData ThreadAffinityData::foldedNodes() const
{
    // Works on a full copy, topologies included, so the gathered nodes remain in this object and
    // more pieces can still be added to it.
    ThreadAffinityData folded(*this);
    for (auto it = folded.m_snapshots.begin(); it != folded.m_snapshots.end(); ++it)
        *it = it->foldedNodes();
    return folded;
}

// Topologies have to be added before this call, because nodes without one keep their masks. Each
// call maps the masks as they stand, so a second call would map bits that are already mapped.
void ThreadAffinityData::updateThreadAffintyThreadMapping()
{
    for (auto it = m_snapshots.begin(); it != m_snapshots.end(); ++it)
        it->remapAffinityMask(m_topologies);
}

void ThreadAffinityData::writeEnvVarMap(QXmlStreamWriter &writer, const QString &elementName,
                                        const QMap<QString, QString> &vars) const
{
    writePairs(writer, elementName, vars);
}

// The three parts are written even when empty. The phase of a snapshot is stored in the snapshot
// itself, whereas the id of a topology is not part of its own XML and goes on an enclosing
// element.
void ThreadAffinityData::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(XML_TAA_DATA);
    writeEnvVarMap(writer, XML_LAUNCHER_ENV_VARS, m_launcherEnvVars);
    writer.writeStartElement(XML_SNAPSHOTS);
    for (const ThreadAffinitySnapshot &snapshot : m_snapshots)
        snapshot.writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(XML_CPU_TOPOLOGIES);
    for (auto it = m_topologies.cbegin(); it != m_topologies.cend(); ++it) {
        writer.writeStartElement(XML_TOPOLOGY);
        writer.writeAttribute(XML_TOPOLOGY_ID, QString::number(it.key()));
        it.value()->writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
}

bool ThreadAffinityData::readEnvVarMap(QXmlStreamReader &reader, QMap<QString, QString> &vars,
                                       QString *errorText)
{
    // Also used for the variables of a process. Pairs are added to the map given, and a repeated
    // name takes the later value.
    while (nextChild(reader)) {
        if (reader.name() != TAA::PAIR) {
            skipElement(reader);
            continue;
        }
        vars.insert(reader.attributes().value(TAA::FIRST).toString(),
                    reader.attributes().value(TAA::SECOND).toString());
        // Moves past the end tag of the pair, which the next nextChild() would otherwise take for
        // the end of the map.
        if (!Response::readNextEndElement(reader, TAA::PAIR, errorText))
            return false;
    }
    return true;
}

bool ThreadAffinityData::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Only the launcher variables are emptied first. Snapshots and topologies already held stay
    // unless the XML brings one with the same phase or id. After a failure, whatever was read up
    // to that point remains.
    m_launcherEnvVars.clear();
    if (reader.name() != XML_TAA_DATA) {
        if (errorText) {
            *errorText = QStringLiteral("Unexpected start element '%1' for ThreadAffinityData, was expecting '%2'")
                                 .arg(reader.name().toString(), XML_TAA_DATA);
        }
        return false;
    }
    while (nextChild(reader)) {
        if (reader.name() == XML_LAUNCHER_ENV_VARS) {
            if (!readEnvVarMap(reader, m_launcherEnvVars, errorText)) {
                if (errorText) {
                    // Appended, not assigned, so that the cause reported by the inner reader stays
                    // in front.
                    errorText->append(QStringLiteral("Failed to read submission env var map '%1' for ThreadAffinityData")
                                              .arg(XML_LAUNCHER_ENV_VARS));
                }
                return false;
            }
        } else if (reader.name() == XML_SNAPSHOTS) {
            while (nextChild(reader)) {
                if (reader.name() != ThreadAffinitySnapshot::XML_TAA_SNAPSHOT) {
                    skipElement(reader);
                    continue;
                }
                ThreadAffinitySnapshot snapshot;
                if (!snapshot.readXml(reader, errorText))
                    return false;
                m_snapshots.insert(snapshot.phase(), snapshot);
                // The snapshot stops after its exemplars, so its end tag is consumed here. If it
                // held something else in their place, this is where the error comes up.
                if (!Response::readNextEndElement(reader, ThreadAffinitySnapshot::XML_TAA_SNAPSHOT,
                                                  errorText)) {
                    return false;
                }
            }
        } else if (reader.name() == XML_CPU_TOPOLOGIES) {
            while (nextChild(reader)) {
                if (reader.name() != XML_TOPOLOGY) {
                    skipElement(reader);
                    continue;
                }
                // The id is on the enclosing element and is read before the reader moves on to the
                // child. A missing id reads as 0.
                const unsigned int id = uintAttribute(reader, XML_TOPOLOGY_ID);
                while (nextChild(reader)) {
                    if (reader.name() != NodeCpuTopology::XML_OBJECT) {
                        skipElement(reader);
                        continue;
                    }
                    // Held by a smart pointer until it has been read, so that the early return on
                    // failure frees it.
                    std::unique_ptr<NodeCpuTopology> topology(new NodeCpuTopology);
                    if (!topology->readXml(reader, errorText))
                        return false;
                    // Ownership passes to the map. If one topology element holds several objects,
                    // they share the id, and each replaces and deletes the one before it.
                    addNodeCpuTopologyData(id, topology.release());
                }
            }
        } else {
            skipElement(reader);
        }
    }
    return true;
}
