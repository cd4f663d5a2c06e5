#pragma once

#include "common/protocol/typesafeindex.h"
#include "profiler/affinity/affinitymask.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <mutex>

class NodeCpuTopology;
class ThreadAffinityTopologyFacts;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace TAA {

// The moment of the run a snapshot was taken.
enum Phase : qint32 {
    UnknownPhase = -1,
    LibraryLoadPhase = 0,
    InitPhase = 1,
    FinalizePhase = 2,
};

enum ThreadType : qint32 {
    UnknownThread = -1,
    MainThread = 0,
    PThread = 1,
    OpenMPThread = 2,
    MpiMonitorThread = 3,
    GpuMonitorThread = 4,
};

// Set by the back end: 0 keeps the thread in the analysis, anything else
// leaves it out. Stored and copied, never interpreted here.
using ThreadClassification = qint32;

// The names of one variable of the "taa_data" tree.
extern const QString PAIR;
extern const QString FIRST;
extern const QString SECOND;

} // namespace TAA

// Where the threads and processes of a profiled job were bound, for a few
// phases of the run, with nodes laid out alike folded into exemplar nodes.
//
// <taa_data>
//   <launcher_env_vars><pair first="NAME" second="value"/>...</launcher_env_vars>
//   <snapshots>
//     <taa_snapshot phase="N">
//       <exemplars>
//         <taa_exemplar node_topology_id="U" node_name="..." num_sim_nodes="N">
//           <processes>
//             <taa_process_data pid="N" rank="N" command="...">
//               <env_vars><pair first="..." second="..."/>...</env_vars>
//               <thread_data>
//                 <taa_thread_data tid="N" thread_type="N" affinity_mask="0101..."
//                                  classification="N"/>...
//   <cpu_topologies><topology id="U"><object .../></topology>...</cpu_topologies>
// </taa_data>
// Every container is written even when empty. Missing or malformed numbers
// read as 0; unknown elements are passed over whole.

// One thread: its unique id, type, mask and classification.
class ThreadAffinityThreadData
{
public:
    static const QString XML_TAA_THREAD_DATA;
    static const QString XML_TID;
    static const QString XML_THREAD_TYPE;
    static const QString XML_AFFINITY_MASK;
    static const QString XML_CLASSIFICATION;

    ThreadAffinityThreadData() = default;
    ThreadAffinityThreadData(TypesafeIndex<ThreadUniqueIdTag> tid, TAA::ThreadType threadType,
                             AffinityMask affinityMask, TAA::ThreadClassification classification);

    TypesafeIndex<ThreadUniqueIdTag> tid() const { return m_tid; }
    TAA::ThreadType threadType() const { return m_threadType; }
    const AffinityMask &affinityMask() const { return m_affinityMask; }
    TAA::ThreadClassification classification() const { return m_classification; }
    // "Main thread", "pthread", ...; "Unknown" outside the known types.
    QString friendlyTypeString() const;

    // Equal masks and equal types; the id and classification do not count.
    static bool similar(const ThreadAffinityThreadData &a, const ThreadAffinityThreadData &b);
    // Bit i moves to bit mapping[i] (bit 0 when i has no entry); a value
    // outside the mask drops the bit.
    void remapAffinityMask(const QMap<int, int> &mapping);

    QString xmlName() const { return XML_TAA_THREAD_DATA; }
    void writeXml(QXmlStreamWriter &writer) const;
    // Stays on the start element; the caller reads on to its end.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

private:
    TypesafeIndex<ThreadUniqueIdTag> m_tid = TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    TAA::ThreadType m_threadType = TAA::UnknownThread;
    AffinityMask m_affinityMask;
    TAA::ThreadClassification m_classification = 0;
};

// One process with its own environment variables and its threads.
class ThreadAffinityProcessData
{
public:
    static const QString XML_TAA_PROCESS_DATA;
    static const QString XML_PID;
    static const QString XML_RANK;
    static const QString XML_COMMAND;
    static const QString XML_ENV_VARS;
    static const QString XML_THREAD_DATA;

    ThreadAffinityProcessData() = default;
    ThreadAffinityProcessData(int pid, int rank, const QString &command);

    int pid() const { return m_pid; }
    // Negative: the process has no rank.
    int rank() const { return m_rank; }
    const QString &command() const { return m_command; }
    const QMap<QString, QString> &environmentVariables() const { return m_environmentVariables; }
    const QVector<ThreadAffinityThreadData> &threadData() const { return m_threads; }

    void insertEnvironmentVariable(const QString &name, const QString &value);
    void addThreadData(const ThreadAffinityThreadData &thread);
    void addThreadData(TypesafeIndex<ThreadUniqueIdTag> tid, TAA::ThreadType threadType,
                       AffinityMask affinityMask, TAA::ThreadClassification classification);

    // The union of the threads' masks.
    AffinityMask affinityMask() const;
    // The first main thread's mask; empty without one.
    AffinityMask mainThreadAffinityMask() const;

    // Same union, thread count and command, and the threads pair off alike
    // in any order; pid, rank and variables do not count.
    static bool similar(const ThreadAffinityProcessData &a, const ThreadAffinityProcessData &b);
    void remapAffinityMask(const QMap<int, int> &mapping);

    QString xmlName() const { return XML_TAA_PROCESS_DATA; }
    void writeXml(QXmlStreamWriter &writer) const;
    // Ends on the process's end element.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

private:
    int m_pid = -1;
    int m_rank = -1;
    QString m_command;
    QMap<QString, QString> m_environmentVariables;
    QVector<ThreadAffinityThreadData> m_threads;
};

// One exemplar node: the processes of the node that represents it and how
// many further nodes are laid out alike.
class ThreadAffinityExemplar
{
public:
    static const QString XML_TAA_EXEMPLAR;
    static const QString XML_NODE_TOPOLOGY_ID;
    static const QString XML_NODE_NAME;
    static const QString XML_NUM_SIMILAR_NODES;
    static const QString XML_PROCESSES;

    ThreadAffinityExemplar() = default;
    ThreadAffinityExemplar(unsigned int nodeTopologyId, const QString &nodeName);

    // 0: not known yet.
    unsigned int nodeTopologyId() const { return m_nodeTopologyId; }
    const QString &nodeName() const { return m_nodeName; }
    int numSimilarNodes() const { return m_numSimilarNodes; }
    const QVector<ThreadAffinityProcessData> &processes() const { return m_processes; }

    void addProcessData(const ThreadAffinityProcessData &process);

    AffinityMask affinityMask() const;
    int numThreads() const;
    // The smallest rank of 0 or more; INT_MAX when no process has one.
    int lowestRank() const;

    static bool similar(const ThreadAffinityExemplar &a, const ThreadAffinityExemplar &b);
    // A further report of the same node: its processes are appended.
    void mergeIntraNode(const ThreadAffinityExemplar &other);
    // Another node laid out alike: counted, and the node of the lower rank
    // represents both.
    void mergeInterNode(const ThreadAffinityExemplar &other);
    // The masks move onto the logical indexes of the node's topology; a
    // node whose topology is not held keeps its masks.
    void remapAffinityMask(const QMap<unsigned int, const NodeCpuTopology *> &topologies);

    QString xmlName() const { return XML_TAA_EXEMPLAR; }
    void writeXml(QXmlStreamWriter &writer) const;
    // Ends on the exemplar's end element.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

private:
    unsigned int m_nodeTopologyId = 0;
    QString m_nodeName;
    int m_numSimilarNodes = 0;
    QVector<ThreadAffinityProcessData> m_processes;
};

// The exemplar nodes of one phase, in order of first appearance.
class ThreadAffinitySnapshot
{
public:
    static const QString XML_TAA_SNAPSHOT;
    static const QString XML_PHASE;
    static const QString XML_SNAPSHOT_EXEMPLARS;

    ThreadAffinitySnapshot() = default;
    explicit ThreadAffinitySnapshot(const TAA::Phase &phase);

    TAA::Phase phase() const { return m_phase; }
    const QVector<ThreadAffinityExemplar> &exemplars() const { return m_exemplars; }

    void addExemplar(const ThreadAffinityExemplar &exemplar);
    // Each exemplar of other joins the first of ours of the same node name
    // or laid out alike, met in order, or is appended.
    void merge(const ThreadAffinitySnapshot &other);
    // Joins each exemplar of other to ours of the same node name only, or
    // appends it: answers that each hold part of a node are gathered whole
    // before alike nodes may be folded.
    void gatherNodes(const ThreadAffinitySnapshot &other);
    // The gathered nodes with alike ones folded, as merge folds them.
    ThreadAffinitySnapshot foldedNodes() const;
    void remapAffinityMask(const QMap<unsigned int, const NodeCpuTopology *> &topologies);

    QString xmlName() const { return XML_TAA_SNAPSHOT; }
    void writeXml(QXmlStreamWriter &writer) const;
    // Leaves the reader inside the snapshot, at the end of "exemplars",
    // which must be its first child; the caller reads on to the end.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

private:
    TAA::Phase m_phase = TAA::UnknownPhase;
    QVector<ThreadAffinityExemplar> m_exemplars;
};

// The thread-affinity data of a run: a snapshot per phase, the relevant
// variables of the launch environment, and the node CPU topologies, which it
// owns (copies clone them).
class ThreadAffinityData
{
public:
    static const QString XML_TAA_DATA;
    static const QString XML_LAUNCHER_ENV_VARS;
    static const QString XML_SNAPSHOTS;
    static const QString XML_CPU_TOPOLOGIES;
    static const QString XML_TOPOLOGY;
    static const QString XML_TOPOLOGY_ID;

    ThreadAffinityData() = default;
    ThreadAffinityData(const ThreadAffinityData &other);
    ThreadAffinityData &operator=(const ThreadAffinityData &other);
    ~ThreadAffinityData();

    const QMap<TAA::Phase, ThreadAffinitySnapshot> &snapshots() const { return m_snapshots; }
    const QMap<unsigned int, const NodeCpuTopology *> &cpuTopologies() const
    {
        return m_topologies;
    }
    // At least one snapshot.
    bool isValid() const { return !m_snapshots.isEmpty(); }

    // What the checks read of the topology stored under the id, worked out
    // on the first call and kept while the topology is; null when there is
    // none under the id. Safe from several threads at once.
    const ThreadAffinityTopologyFacts *topologyFacts(unsigned int id) const;

    // Takes ownership; a topology stored under the id before is deleted.
    void addNodeCpuTopologyData(unsigned int id, const NodeCpuTopology *topology);
    void addSnapshotData(const ThreadAffinitySnapshot &snapshot);

    // Keeps, of "NAME=value" entries, those the catalogue knows; a later
    // entry of a name wins.
    void setRelevantLaunchEnvVars(const QStringList &environment);
    QMap<QString, QString> launcherSubmissionScriptEnvVars() const;
    QMap<QString, QString> launcherOmpEnvVars() const;
    QMap<QString, QString> launcherOtherEnvVars() const;
    QMap<QString, QString> launcherAllRelevantEnvVars() const { return m_launcherEnvVars; }

    // Snapshots merge by phase; topologies of new ids are cloned in.
    void merge(const ThreadAffinityData &other);
    // As merge, but the snapshots only gather nodes by name; foldedNodes
    // then folds alike nodes once every part of every node has come.
    void gatherNodes(const ThreadAffinityData &other);
    ThreadAffinityData foldedNodes() const;
    // Moves every mask from OS onto logical indexes, once, on data fresh
    // from the back end.
    void updateThreadAffintyThreadMapping();

    QString xmlName() const { return XML_TAA_DATA; }
    void writeXml(QXmlStreamWriter &writer) const;
    void writeEnvVarMap(QXmlStreamWriter &writer, const QString &elementName,
                        const QMap<QString, QString> &vars) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    // Reads the "pair" children of the element the reader stands in.
    static bool readEnvVarMap(QXmlStreamReader &reader, QMap<QString, QString> &vars,
                              QString *errorText);

private:
    void clearTopologies();
    void mergeWith(const ThreadAffinityData &other,
                   void (ThreadAffinitySnapshot::*mergeSnapshot)(const ThreadAffinitySnapshot &));

    QMap<TAA::Phase, ThreadAffinitySnapshot> m_snapshots;
    QMap<QString, QString> m_launcherEnvVars;
    QMap<unsigned int, const NodeCpuTopology *> m_topologies;
    // By topology; an entry goes with its topology. Worked out on whichever
    // thread asks first; a standard mutex, which the thread sanitizer sees.
    mutable std::mutex m_factsLock;
    mutable QHash<const NodeCpuTopology *, std::shared_ptr<const ThreadAffinityTopologyFacts>>
            m_facts;
};
