#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/intprocessmap.h"
#include "debugger/responses/psvmodelitem.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

class PositionResponse;
class VariablesResponse;

// The debugger's parallel stack node: per rank, how many threads and GPU
// threads stand at this frame, and three marks: reached by the current
// group, a thread stopped unexpectedly here, such a stop lies below.
//
// Attributes added to those of every node, each only when it has a value:
//   processes="0-3=2,5=1"  gpu-thread-counts="0=96"  currentGroup="yes"
//   unexpectedStop="yes"
// The mark of a stop below is not written: reading a marked node marks its
// ancestors again.
class KIVPSVModelItem : public PSVModelItem
{
public:
    static const QString XML_PROCESSES;
    static const QString XML_GPU_THREAD_COUNTS;
    static const QString XML_CURRENT_GROUP;
    static const QString XML_UNEXPECTED_STOP;

    KIVPSVModelItem();
    explicit KIVPSVModelItem(const Position &position);
    explicit KIVPSVModelItem(KIVPSVModelItem *parent);
    KIVPSVModelItem(KIVPSVModelItem *parent, const Position &position);
    KIVPSVModelItem(const KIVPSVModelItem &other);

    void readXmlStreamAttributes(const QXmlStreamAttributes &attributes) override;
    void readPlainAttributes(const PlainMarkupTokens::Attributes &attributes) override;
    PSVModelItem *clone() const override;
    bool isPlainPSVModelItem() const override { return false; }
    PSVModelItem *constructChild() override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    // Counts are added rank by rank and marks carried over; the last GPU
    // host threads and the mark of a stop below are not.
    void extraMergePSVModelItem(const PSVModelItem &other, void *context) override;

    // The one rank this node stands for: none (-6) here.
    virtual int rank() const;
    virtual TypesafeIndex<ThreadDisplayIdTag> threadId() const;
    virtual KIVPSVModelItem *createChild(const Position &position);
    virtual const VariablesResponse *variables() const;

    void addThreads(int rank, int n, bool currentGroup, bool unexpectedStop);
    void addThread(int rank, bool currentGroup, bool unexpectedStop);
    // The host thread counts once for consecutive ranges of its GPU threads.
    void addGpuThreads(int rank, TypesafeIndex<ThreadIndexTag> thread, int n, bool currentGroup,
                       bool unexpectedStop);
    void removeThread(int rank);
    // Marks the node and its ancestors; false never clears a mark.
    void setUnexpectedStop(bool unexpectedStop);

    CompactSet<int> processes() const;
    bool hasThreadsForProcessSet(const CompactSet<int> &ranks) const;
    int totalProcesses() const;
    int totalThreads() const;
    int totalGpuThreads() const;
    const IntProcessMap &processToThreadCountMap() const;
    const IntProcessMap &processToGpuThreadCountMap() const;
    bool isCurrentGroup() const { return m_currentGroup; }
    bool isUnexpectedStop() const { return m_unexpectedStop; }
    bool isUnexpectedStopAncestor() const { return m_unexpectedStopAncestor; }
    // The outermost frame of the run of frames with GPU threads that ends here.
    QString getKernelName() const;
    KIVPSVModelItem *childWithRank(int rank) const;
    KIVPSVModelItem *findChildKIVModelItem(const Position &position) const;
    KIVPSVModelItem *parentKIVModelItem() const;
    // The node reached by the frames (innermost first, as in a stack);
    // null when one has no match.
    KIVPSVModelItem *findDescendant(const QList<PositionResponse *> &frames);
    QVector<KIVPSVModelItem *> kivChildren() const;

    // Whole-tree operations.
    void mapRanks(const QMap<int, int> &oldToNew);
    void setBrief();

    // A frame of a stack answer as a tree position: no column, and no
    // address when the answer has none.
    static Position framePosition(const PositionResponse &frame);

protected:
    KIVPSVModelItem(const KIVPSVModelItem &other, Shallow);
    PSVModelItem *cloneShallow() const override;

private:
    template<typename Attributes>
    void readOwnAttributes(const Attributes &attributes);
    void markUnexpectedStop();
    // Counts arrive rank by rank, mostly in ascending order and alike: the
    // current rank's count and a run of ranks before it with one count wait
    // here and go into the map as one range when the pattern breaks or the
    // counts are read.
    void flushPending() const;
    void closePendingRank() const;

    mutable IntProcessMap m_threadCounts;
    IntProcessMap m_gpuThreadCounts;
    // The host thread whose GPU threads were counted last, by rank.
    QHash<int, TypesafeIndex<ThreadIndexTag>> m_lastGpuThreadIndex;
    mutable int m_pendingRank = 0;
    mutable int m_pendingCount = 0;
    mutable int m_runFirst = 0;
    mutable int m_runEnd = 0;
    mutable int m_runValue = 0;
    mutable bool m_hasPending = false;
    mutable bool m_hasRun = false;
    bool m_currentGroup = false;
    bool m_unexpectedStop = false;
    bool m_unexpectedStopAncestor = false;
};
