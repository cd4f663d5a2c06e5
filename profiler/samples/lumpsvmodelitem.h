#pragma once

#include "profiler/samples/baselumpsvmodelitem.h"
#include "profiler/samples/linemetrics.h"

#include <QMap>

#include <memory>

class QDebug;

// The status of the core a thread sample was taken on. Stored by number.
enum class CoreStatus : int {
    Active = 0,
    Sleeping = 1,
};

// How a child is matched against a searched position.
enum class LUMPositionCompare : int {
    FullPosition = 0, // all fields; kinds equal or one none and one omp
    FunctionAndFile = 1,
    FileOnly = 2,
    FullPositionExactSpecial = 3, // all fields; kinds equal
};

// A node of one sample's call tree: the thread samples that passed through
// the frame, split by core status and by whether a thread counted as a core
// or as a main thread, the same counts per region footprint, and metric
// values of the line for active cores and for main threads.
//
// <node ...position... special=".." library=".."
//       active_cores="n" sleeping_cores="n" active_main_threads="n"
//       sleeping_main_threads="n" ac_<metric>="v" mt_<metric>="v">
//   <footprint hash="1f3a" active_cores="n" .../>*
//   <node>..</node>*
// </node>
// Counts of 0 are left out. The older attribute processes="0-3=1,.." stands
// for active cores and main threads when no count is given.
class LUMPSVModelItem : public BaseLUMPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(LUMPSVModelItem)

public:
    static const QString XML_FOOTPRINT;
    static const QString XML_FOOTPRINT_HASH;

    struct Counts
    {
        Counts() = default;
        Counts(quint64 activeCores, quint64 sleepingCores, quint64 activeMainThreads,
               quint64 sleepingMainThreads)
            : activeCores(activeCores)
            , sleepingCores(sleepingCores)
            , activeMainThreads(activeMainThreads)
            , sleepingMainThreads(sleepingMainThreads)
        {
        }

        // Inline: merges add the counts of every node they pass.
        Counts &operator+=(const Counts &other)
        {
            activeCores += other.activeCores;
            sleepingCores += other.sleepingCores;
            activeMainThreads += other.activeMainThreads;
            sleepingMainThreads += other.sleepingMainThreads;
            return *this;
        }
        Counts &operator-=(const Counts &other);
        bool operator==(const Counts &other) const;
        bool operator!=(const Counts &other) const { return !(*this == other); }
        // Throws Exception* 21014 for a status other than active or sleeping.
        void increment(CoreStatus status, bool mainThread);
        bool readFromXmlAttributes(const QXmlStreamAttributes &attributes);
        void writeToXmlAttributes(QXmlStreamWriter &writer) const;
        QString toDebugString() const;

        quint64 activeCores = 0;
        quint64 sleepingCores = 0;
        quint64 activeMainThreads = 0;
        quint64 sleepingMainThreads = 0;
    };

    enum class CoreAndThreadExclusions : int {
        ExcludeNothing = 0,
        ExcludeFootprintHashCounts = 1,
    };

    LUMPSVModelItem();
    LUMPSVModelItem(const Position &position, const QString &library);
    // Negative counts are taken as 0.
    LUMPSVModelItem(const Position &position, int activeCores, int sleepingCores,
                    int activeMainThreads, int sleepingMainThreads, const QString &library);
    LUMPSVModelItem(BaseLUMPSVModelItem *parent, const Position &position, const QString &library);
    LUMPSVModelItem(const LUMPSVModelItem &other);
    // Frees the chain of nodes of this class below the node (a thread's
    // backtrace) in one loop.
    ~LUMPSVModelItem() override;

    // Nodes of this class come and go by the ten thousand (a host's thread
    // backtraces go after each conversion, the next one's tree is built
    // anew), and a sample holds hundreds: they live in cells of slabs, which
    // cost no allocator header or rounding, and each thread keeps the cells
    // it freed for the nodes it makes next. A node may be freed on any
    // thread. Other sizes (derived classes) go to the global operators.
    static void *operator new(size_t size);
    static void operator delete(void *block, size_t size);
    // The memory kept for the nodes this thread makes next: its own free
    // cells and those every thread shares (measures of the memory in use).
    static size_t spareNodeBytes();
    // Asks for the lines of a node that a walk reads some steps later, so
    // that they arrive while it works: the nodes of a tree are separate
    // allocations, mostly not in the cache. A cell need not start on a
    // line, so its last byte is asked for too. Any node may be given; the
    // lines of this class's size are asked for.
    static void prefetch(const void *node)
    {
        const char *bytes = static_cast<const char *>(node);
        for (size_t offset = 0; offset < sizeof(LUMPSVModelItem); offset += 64)
            __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + sizeof(LUMPSVModelItem) - 1);
    }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void readXmlStreamAttributes(const QXmlStreamAttributes &attributes) override;
    void mergePSVModelItem(const PSVModelItem &other, void *context) override;
    PSVModelItem *clone() const override;
    PSVModelItem *constructChild() override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override;
    void addPSVModelItem(PSVModelItem *item, void *context) override;

    virtual PSVModelItem *findChild(const Position &position) const;
    virtual BaseLUMPSVModelItem *findChildLUMModelItem(const Position &position, int special,
                                                       LUMPositionCompare compare);
    virtual const BaseLUMPSVModelItem *findChildLUMModelItem(const Position &position,
                                                             int special,
                                                             LUMPositionCompare compare) const;
    // Breadth first within a node: all children of a node are tried before
    // the search descends into the first of them.
    virtual BaseLUMPSVModelItem *recursiveFindChildLUMModelItem(const Position &position,
                                                                int special,
                                                                LUMPositionCompare compare);
    virtual const BaseLUMPSVModelItem *recursiveFindChildLUMModelItem(
        const Position &position, int special, LUMPositionCompare compare) const;
    virtual bool isMultiSamplePSVModelItem() const { return false; }
    const LUMPSVModelItem *asLUMPSVModelItem() const override { return this; }

    LUMPSVModelItem *parentLUMModelItem() const;

    Counts counts() const
    {
        if (m_extras && m_extras->wideCounts)
            return *m_extras->wideCounts;
        return Counts(m_counts.activeCores, m_counts.sleepingCores, m_counts.activeMainThreads,
                      m_counts.sleepingMainThreads);
    }
    QMap<quint64, Counts> footprintHashCounts() const
    {
        return m_extras ? m_extras->footprintHashCounts : QMap<quint64, Counts>();
    }
    const LineMetrics &mainThreadLineMetrics() const
    {
        const LineMetricsPair *own = lineMetrics();
        return own ? own->mainThread : noLineMetrics();
    }
    const LineMetrics &activeCoreLineMetrics() const
    {
        const LineMetricsPair *own = lineMetrics();
        return own ? own->activeCore : noLineMetrics();
    }
    void mergeMainThreadLineMetrics(const LineMetrics &lineMetrics);
    void mergeActiveCoreLineMetrics(const LineMetrics &lineMetrics);

    void mergeLUMPSVModelItemData(const LUMPSVModelItem &other);

    // Counts the backtrace that starts at the thread node (a chain of nodes
    // with at most one child each) on this node and on the matching path
    // below it, creating the nodes that are missing; the innermost frame also
    // counts the footprint hash (0: none). Throws Exception* 21013 for a
    // frame with two or more children and 21015 for frames that differ
    // although both have a file and a line.
    void mergeThreadIntoModel(const LUMPSVModelItem *thread, CoreStatus status, bool mainThread,
                              quint64 footprintHash);
    // This node's counts alone, not its subtree's.
    void addCoreAndThreadCounts(const LUMPSVModelItem &other, CoreAndThreadExclusions exclusions);
    void subtractCoreAndThreadCounts(const LUMPSVModelItem &other,
                                     CoreAndThreadExclusions exclusions);
    // Some node of the subtree counts more cores than main threads.
    bool hasMultipleThreads() const;
    // No plain parallel stack node below this one; logs the path of the
    // first one found.
    bool assertIsLUMPSVModelItemTree() const;

    QString toDebugString(int indent) const;

protected:
    LUMPSVModelItem(const LUMPSVModelItem &other, Shallow);
    PSVModelItem *cloneShallow() const override;
    void mergeNodeData(const BaseLUMPSVModelItem &other) override;
    PSVModelItem *findMergeTarget(const PSVModelItem &item, const BaseLUMPSVModelItem *profilerItem,
                                  bool *isProfilerNode) const override;

private:
    // Reads the same element from its bytes, footprints included.
    friend class SampleByteReader;

    static bool childMatches(const BaseLUMPSVModelItem *child, const Position &position,
                             int special, LUMPositionCompare compare);
    // The merge of a node of exactly this class: the same steps as the
    // general walk, without asking the class of nodes of this class.
    void mergeSameClassTree(const PSVModelItem &other, void *context);
    // The node data of one step of it: what mergeNodeData does for a node
    // of this class.
    void mergeSameClassData(const LUMPSVModelItem &other);

    // Not every node carries line metrics (energy shares, metrics of a
    // line), footprints (the innermost frames of backtraces) or counts
    // beyond 32 bits, so these are held apart and only by the nodes that
    // have some: the node stays small, and a tree is quicker to walk, merge
    // and free. The line metrics lie in the side block itself, as nodes with
    // a line mostly carry them: such a node costs one allocation, not two.
    struct LineMetricsPair
    {
        bool isEmpty() const
        {
            return activeCore.metricCount() == 0 && mainThread.metricCount() == 0;
        }

        LineMetrics activeCore;
        LineMetrics mainThread;
    };
    struct Extras
    {
        Extras() = default;
        Extras(const Extras &other);
        Extras &operator=(const Extras &other) = delete;

        bool isEmpty() const
        {
            return footprintHashCounts.isEmpty() && lineMetrics.isEmpty() && !wideCounts;
        }

        QMap<quint64, Counts> footprintHashCounts;
        // Empty ones stand for none.
        LineMetricsPair lineMetrics;
        // The counts, once one of them is beyond 32 bits.
        std::unique_ptr<Counts> wideCounts;
    };
    // The counts as the node holds them while all fit in 32 bits, as they
    // do but for corrupt input or runs of billions of samples: half the
    // size of the counts themselves.
    struct NarrowCounts
    {
        quint32 activeCores = 0;
        quint32 sleepingCores = 0;
        quint32 activeMainThreads = 0;
        quint32 sleepingMainThreads = 0;
    };
    bool hasWideCounts() const { return m_extras && m_extras->wideCounts; }
    // The node owns nothing but its cell: no side block, no array of
    // children, and names without a reference count (interned ones, or
    // none), so that it may be given back without its destructors.
    bool ownsOnlyItsCell() const;
    void setCounts(const Counts &counts);
    // Inline: merges add the counts of every node they pass. Sums wrap at
    // 64 bits, as the counts' own sums do.
    void addCounts(const LUMPSVModelItem &other)
    {
        if (!other.hasWideCounts()) {
            const NarrowCounts &o = other.m_counts;
            addCounts(Counts(o.activeCores, o.sleepingCores, o.activeMainThreads,
                             o.sleepingMainThreads));
        } else {
            addCounts(*other.m_extras->wideCounts);
        }
    }
    void addCounts(const Counts &other)
    {
        if (!hasWideCounts()) {
            const quint64 a = m_counts.activeCores + other.activeCores;
            const quint64 b = m_counts.sleepingCores + other.sleepingCores;
            const quint64 c = m_counts.activeMainThreads + other.activeMainThreads;
            const quint64 d = m_counts.sleepingMainThreads + other.sleepingMainThreads;
            if ((a | b | c | d) <= 0xffffffffu) {
                m_counts = NarrowCounts {quint32(a), quint32(b), quint32(c), quint32(d)};
                return;
            }
        }
        Counts sum = counts();
        sum += other;
        setCounts(sum);
    }
    // Counts::increment on the node's counts. Inline: a thread's merge
    // counts every node of its path.
    void incrementCounts(CoreStatus status, bool mainThread)
    {
        if (!hasWideCounts()) {
            quint32 *field = nullptr;
            switch (status) {
            case CoreStatus::Active:
                field = mainThread ? &m_counts.activeMainThreads : &m_counts.activeCores;
                break;
            case CoreStatus::Sleeping:
                field = mainThread ? &m_counts.sleepingMainThreads : &m_counts.sleepingCores;
                break;
            }
            if (field && *field != 0xffffffffu) {
                ++*field;
                return;
            }
        }
        incrementCountsBeyondNarrow(status, mainThread);
    }
    // Beyond 32 bits, or a status the counts' own increment throws for.
    void incrementCountsBeyondNarrow(CoreStatus status, bool mainThread);
    static const LineMetrics &noLineMetrics();
    const LineMetricsPair *lineMetrics() const
    {
        return m_extras ? &m_extras->lineMetrics : nullptr;
    }
    LineMetricsPair &ownLineMetrics();
    bool hasFootprintHashCounts() const
    {
        return m_extras && !m_extras->footprintHashCounts.isEmpty();
    }
    QMap<quint64, Counts> &ownFootprintHashCounts();
    void clearFootprintHashCounts();
    // Merges the other's line metrics into the one the flag names, when it
    // has any.
    void mergeLineMetrics(const LineMetrics &other, bool mainThread);

    NarrowCounts m_counts;
    std::unique_ptr<Extras> m_extras;
};

// Each child below the node, one line per child: dashes for the depth, its
// place, its position, library, children and footprints.
void print_children(QDebug &debug, const PSVModelItem *node, int depth);
QDebug operator<<(QDebug debug, const LUMPSVModelItem &node);
