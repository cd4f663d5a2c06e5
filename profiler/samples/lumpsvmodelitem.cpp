#include "profiler/samples/lumpsvmodelitem.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/utils/decimaltext.h"
#include "common/utils/intprocessmap.h"

#include <QDebug>
#include <QVector>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace {

const QString activeCoresName = QStringLiteral("active_cores");
const QString sleepingCoresName = QStringLiteral("sleeping_cores");
const QString activeMainThreadsName = QStringLiteral("active_main_threads");
const QString sleepingMainThreadsName = QStringLiteral("sleeping_main_threads");
const QString processesName = QStringLiteral("processes");
const QString activeCorePrefix = QStringLiteral("ac_");
const QString mainThreadPrefix = QStringLiteral("mt_");

quint64 nonNegative(int value)
{
    return value < 0 ? 0 : quint64(value);
}

bool isOmpPair(int a, int b)
{
    return (a == BaseLUMPSVModelItem::None && b == BaseLUMPSVModelItem::Omp)
        || (a == BaseLUMPSVModelItem::Omp && b == BaseLUMPSVModelItem::None);
}

bool hasFileAndLine(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

// The kind test of a search: equal, or none and omp unless the search asks
// for the exact kind.
inline bool kindMatches(int kind, int special, LUMPositionCompare compare)
{
    if (kind == special)
        return true;
    return compare != LUMPositionCompare::FullPositionExactSpecial && isOmpPair(kind, special);
}

// The child as a profiler node when it has the position in every field
// and a kind the compare accepts, else null: a full-position search's test
// of one child. Inline: a thread's merge asks it of the one child of each
// node of a chain.
inline const BaseLUMPSVModelItem *fullPositionMatch(const PSVModelItem *item,
                                                    const Position &position, int special,
                                                    LUMPositionCompare compare)
{
    // Most children differ in their position, which every node has: that is
    // asked before the node's class.
    if (!positionFieldsEqual(item->position(), position))
        return nullptr;
    // A plain parallel stack node has no kind to compare; a node of this
    // class, as children mostly are, is told by its type alone.
    if (typeid(*item) != typeid(LUMPSVModelItem) && item->isPlainPSVModelItem())
        return nullptr;
    const auto *child = static_cast<const BaseLUMPSVModelItem *>(item);
    return kindMatches(child->specialType(), special, compare) ? child : nullptr;
}

} // namespace

const QString LUMPSVModelItem::XML_FOOTPRINT = QStringLiteral("footprint");
const QString LUMPSVModelItem::XML_FOOTPRINT_HASH = QStringLiteral("hash");

// ---- Counts ----

LUMPSVModelItem::Counts &LUMPSVModelItem::Counts::operator-=(const Counts &other)
{
    activeCores -= other.activeCores;
    sleepingCores -= other.sleepingCores;
    activeMainThreads -= other.activeMainThreads;
    sleepingMainThreads -= other.sleepingMainThreads;
    return *this;
}

bool LUMPSVModelItem::Counts::operator==(const Counts &other) const
{
    return activeCores == other.activeCores && sleepingCores == other.sleepingCores
        && activeMainThreads == other.activeMainThreads
        && sleepingMainThreads == other.sleepingMainThreads;
}

void LUMPSVModelItem::Counts::increment(CoreStatus status, bool mainThread)
{
    switch (status) {
    case CoreStatus::Active:
        ++(mainThread ? activeMainThreads : activeCores);
        return;
    case CoreStatus::Sleeping:
        ++(mainThread ? sleepingMainThreads : sleepingCores);
        return;
    }
    throw new Exception(21014, QStringLiteral("Unexpected CoreStatus value '%1', expected %2 or %3")
                                   .arg(int(status))
                                   .arg(int(CoreStatus::Active))
                                   .arg(int(CoreStatus::Sleeping)));
}

bool LUMPSVModelItem::Counts::readFromXmlAttributes(const QXmlStreamAttributes &attributes)
{
    activeCores = decimaltext::toULongLong(attributes.value(activeCoresName));
    sleepingCores = decimaltext::toULongLong(attributes.value(sleepingCoresName));
    activeMainThreads = decimaltext::toULongLong(attributes.value(activeMainThreadsName));
    sleepingMainThreads = decimaltext::toULongLong(attributes.value(sleepingMainThreadsName));
    return true;
}

void LUMPSVModelItem::Counts::writeToXmlAttributes(QXmlStreamWriter &writer) const
{
    const auto write = [&writer](const QString &name, quint64 value) {
        if (value != 0)
            writer.writeAttribute(name, QString::number(value));
    };
    write(activeCoresName, activeCores);
    write(sleepingCoresName, sleepingCores);
    write(activeMainThreadsName, activeMainThreads);
    write(sleepingMainThreadsName, sleepingMainThreads);
}

QString LUMPSVModelItem::Counts::toDebugString() const
{
    return QStringLiteral("active=%1(%2) sleeping=%3(%4)")
        .arg(activeCores)
        .arg(activeMainThreads)
        .arg(sleepingCores)
        .arg(sleepingMainThreads);
}

// ---- the node ----

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A free cell is poisoned but for its link, so that a use after its node
// was freed is still caught, and the leak checker still follows the links.
#define STRIX_FREE_CELL(cell)                                                                      \
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char *>(cell) + sizeof(void *),                     \
                              sizeof(LUMPSVModelItem) - sizeof(void *))
#define STRIX_USE_CELL(cell) ASAN_UNPOISON_MEMORY_REGION(cell, sizeof(LUMPSVModelItem))
#else
#define STRIX_FREE_CELL(cell) ((void)(cell))
#define STRIX_USE_CELL(cell) ((void)(cell))
#endif

namespace {

// Nodes live in cells of slabs: a node costs its own size, without the
// allocator's header and rounding (a tenth of a node), and the nodes of a
// backtrace lie side by side. A slab is never given back: its free cells
// go to the next nodes, of any thread.
struct FreeCell
{
    FreeCell *next;
};

constexpr size_t nodeCellBytes = sizeof(LUMPSVModelItem);
static_assert(nodeCellBytes % alignof(LUMPSVModelItem) == 0, "cells follow each other");
static_assert(nodeCellBytes >= sizeof(FreeCell), "a free cell holds its link");
// Below the size that the allocator maps on its own.
constexpr size_t cellsPerSlab = 1000;

// The cells every thread has given up: those of exited threads and the
// surplus of threads that freed far more than they make. They are kept in
// the batches they were given up in, each batch's first cell holding its
// length and last cell, so that a thread takes a whole batch at once rather
// than walking cold cells one by one under the lock.
struct SharedBatch
{
    FreeCell cell; // the first cell of the batch, linked to the rest
    SharedBatch *nextBatch;
    FreeCell *last;
    size_t count;
};
static_assert(sizeof(SharedBatch) <= nodeCellBytes, "a batch's first cell holds its header");

#if defined(__SANITIZE_ADDRESS__)
#define STRIX_HEAD_CELL(cell) ASAN_UNPOISON_MEMORY_REGION(cell, sizeof(SharedBatch))
#else
#define STRIX_HEAD_CELL(cell) ((void)(cell))
#endif

std::mutex sharedCellsMutex;
SharedBatch *sharedBatches = nullptr;
size_t sharedCellCount = 0;

// Makes the chain first..last, of count cells, a batch heading the list.
SharedBatch *headBatch(FreeCell *first, FreeCell *last, size_t count, SharedBatch *nextBatch)
{
    STRIX_HEAD_CELL(first);
    auto *batch = reinterpret_cast<SharedBatch *>(first);
    batch->nextBatch = nextBatch;
    batch->last = last;
    batch->count = count;
    return batch;
}

void shareCells(FreeCell *first, FreeCell *last, size_t count)
{
    std::lock_guard<std::mutex> lock(sharedCellsMutex);
    last->next = nullptr;
    sharedBatches = headBatch(first, last, count, sharedBatches);
    sharedCellCount += count;
}

// The cells of one thread: those it freed (any thread's cells), and the
// unused rest of its newest slab. Trivially destructible, so that it can
// still be asked while the thread's other objects go at its exit; the
// keeper below shares its cells then and closes it.
struct NodeCells
{
    FreeCell *free;
    FreeCell *freeLast;
    int freeCount;
    char *fresh;
    char *freshEnd;
    bool closed;
};
thread_local NodeCells nodeCells {nullptr, nullptr, 0, nullptr, nullptr, false};
// A worker keeps what it frees for the samples it makes next: cells passed
// between threads come to lie beside cells that other threads write, and
// workers merging over such cells slowed down up to threefold as a run went
// on. 2^18 cells, 24 MB a thread, hold the copies of a thousand samples.
constexpr int maxFreeCells = 1 << 18;

void pushFreeCell(NodeCells &cells, void *block)
{
    auto *cell = static_cast<FreeCell *>(block);
    cell->next = cells.free;
    if (!cells.free)
        cells.freeLast = cell;
    cells.free = cell;
    ++cells.freeCount;
}

struct NodeCellKeeper
{
    ~NodeCellKeeper()
    {
        NodeCells &cells = nodeCells;
        cells.closed = true;
        // The unused rest of the slab becomes free cells like any other.
        for (; cells.fresh != cells.freshEnd; cells.fresh += nodeCellBytes)
            pushFreeCell(cells, cells.fresh);
        if (cells.free)
            shareCells(cells.free, cells.freeLast, size_t(cells.freeCount));
        cells.free = cells.freeLast = nullptr;
        cells.freeCount = 0;
    }
};

// Made with the thread's first slab, first batch taken or first freed
// cell; shares its cells at its exit.
void keepNodeCells(const NodeCells &cells)
{
    if (!cells.closed)
        static thread_local NodeCellKeeper keeper;
}

void *newNodeCell(NodeCells &cells)
{
    if (cells.free) {
        FreeCell *cell = cells.free;
        STRIX_USE_CELL(cell);
        cells.free = cell->next;
        --cells.freeCount;
        return cell;
    }
    if (cells.fresh != cells.freshEnd) {
        void *cell = cells.fresh;
        cells.fresh += nodeCellBytes;
        STRIX_USE_CELL(cell);
        return cell;
    }
    FreeCell *taken = nullptr;
    {
        // A share of the cells others gave up before a new slab.
        std::lock_guard<std::mutex> lock(sharedCellsMutex);
        if (SharedBatch *batch = sharedBatches) {
            FreeCell *first = &batch->cell;
            FreeCell *rest = first->next;
            if (cells.closed) {
                // A thread past its exit takes one, as it shares what it frees.
                sharedBatches = rest ? headBatch(rest, batch->last, batch->count - 1, batch->nextBatch)
                                     : batch->nextBatch;
                sharedCellCount -= 1;
            } else {
                sharedBatches = batch->nextBatch;
                sharedCellCount -= batch->count;
                cells.free = rest;
                cells.freeLast = rest ? batch->last : nullptr;
                cells.freeCount = int(batch->count - 1);
            }
            STRIX_USE_CELL(first);
            taken = first;
        }
    }
    // Taken cells go back at the thread's exit like its own: a worker whose
    // first cells are a batch would lose them otherwise.
    keepNodeCells(cells);
    if (taken)
        return taken;
    auto *slab = static_cast<char *>(::operator new(nodeCellBytes * cellsPerSlab));
    STRIX_FREE_CELL(slab);
    for (size_t i = 1; i < cellsPerSlab; ++i)
        STRIX_FREE_CELL(slab + i * nodeCellBytes);
    if (cells.closed) {
        // A thread past its exit hands the slab on at once.
        for (size_t i = 1; i + 1 < cellsPerSlab; ++i)
            reinterpret_cast<FreeCell *>(slab + i * nodeCellBytes)->next
                = reinterpret_cast<FreeCell *>(slab + (i + 1) * nodeCellBytes);
        shareCells(reinterpret_cast<FreeCell *>(slab + nodeCellBytes),
                   reinterpret_cast<FreeCell *>(slab + (cellsPerSlab - 1) * nodeCellBytes),
                   cellsPerSlab - 1);
    } else {
        cells.fresh = slab + nodeCellBytes;
        cells.freshEnd = slab + nodeCellBytes * cellsPerSlab;
    }
    STRIX_USE_CELL(slab);
    return slab;
}

} // namespace

void *LUMPSVModelItem::operator new(size_t size)
{
    if (size != nodeCellBytes)
        return ::operator new(size);
    return newNodeCell(nodeCells);
}

void LUMPSVModelItem::operator delete(void *block, size_t size)
{
    if (size != nodeCellBytes) {
        ::operator delete(block);
        return;
    }
    NodeCells &cells = nodeCells;
    STRIX_FREE_CELL(block);
    if (cells.closed) {
        auto *cell = static_cast<FreeCell *>(block);
        shareCells(cell, cell, 1);
        return;
    }
    if (!cells.free)
        keepNodeCells(cells);
    pushFreeCell(cells, block);
    if (cells.freeCount > maxFreeCells) {
        // A thread that frees what others made gives the surplus on.
        shareCells(cells.free, cells.freeLast, size_t(cells.freeCount));
        cells.free = cells.freeLast = nullptr;
        cells.freeCount = 0;
    }
}

LUMPSVModelItem::~LUMPSVModelItem()
{
    // Only a node that still has its one child walks: the nodes freed here,
    // and those a general clear frees, have none left, so no destructor
    // below walks again. Freeing a host's backtraces waits on memory, and
    // the destructors would write to every node: a node that owns only its
    // cell is given back without them.
    if (childCount() != 1)
        return;
    PSVModelItem *below = childAt(0);
    below->detach();
    const auto ownChain = [](const PSVModelItem *node) {
        return node && typeid(*node) == typeid(LUMPSVModelItem) && node->childCount() <= 1;
    };
    while (ownChain(below)) {
        auto *node = static_cast<LUMPSVModelItem *>(below);
        below = node->childCount() == 1 ? node->childAt(0) : nullptr;
        const bool plain = node->ownsOnlyItsCell();
        // A child that outlives the node here is let go by it first.
        if (below && (!plain || !ownChain(below)))
            below->detach();
        if (plain)
            LUMPSVModelItem::operator delete(node, sizeof(LUMPSVModelItem));
        else
            delete node;
    }
    if (below) {
        // The rest is freed the general way, childless node by childless
        // node, so that no destructor below walks a chain of its own: a
        // walk per derived node would nest as deep as the tree.
        below->clear();
        delete below;
    }
}

bool LUMPSVModelItem::ownsOnlyItsCell() const
{
    const auto uncounted = [](const QString &text) {
        return const_cast<QString &>(text).data_ptr()->ref.isStatic();
    };
    return !m_extras && holdsChildrenInline() && uncounted(m_position.function)
        && uncounted(m_position.file.toString()) && uncounted(library());
}

size_t LUMPSVModelItem::spareNodeBytes()
{
    const NodeCells &cells = nodeCells;
    size_t spare = size_t(cells.freeCount) * nodeCellBytes + size_t(cells.freshEnd - cells.fresh);
    std::lock_guard<std::mutex> lock(sharedCellsMutex);
    return spare + sharedCellCount * nodeCellBytes;
}

LUMPSVModelItem::LUMPSVModelItem() = default;

LUMPSVModelItem::LUMPSVModelItem(const Position &position, const QString &library)
    : BaseLUMPSVModelItem(nullptr, position, library)
{
}

LUMPSVModelItem::LUMPSVModelItem(const Position &position, int activeCores, int sleepingCores,
                                 int activeMainThreads, int sleepingMainThreads,
                                 const QString &library)
    : BaseLUMPSVModelItem(nullptr, position, library)
{
    setCounts(Counts(nonNegative(activeCores), nonNegative(sleepingCores),
                     nonNegative(activeMainThreads), nonNegative(sleepingMainThreads)));
}

LUMPSVModelItem::LUMPSVModelItem(BaseLUMPSVModelItem *parent, const Position &position,
                                 const QString &library)
    : BaseLUMPSVModelItem(parent, position, library)
{
}

LUMPSVModelItem::LUMPSVModelItem(const LUMPSVModelItem &other, Shallow)
    : BaseLUMPSVModelItem(other, Shallow())
    , m_counts(other.m_counts)
{
    if (other.m_extras)
        m_extras = std::make_unique<Extras>(*other.m_extras);
}

LUMPSVModelItem::LUMPSVModelItem(const LUMPSVModelItem &other)
    : LUMPSVModelItem(other, Shallow())
{
    copyChildrenFrom(other);
}

PSVModelItem *LUMPSVModelItem::cloneShallow() const
{
    return new LUMPSVModelItem(*this, Shallow());
}

PSVModelItem *LUMPSVModelItem::clone() const
{
    return new LUMPSVModelItem(*this);
}

PSVModelItem *LUMPSVModelItem::constructChild()
{
    return new LUMPSVModelItem(this, Position(), QString());
}

LUMPSVModelItem *LUMPSVModelItem::parentLUMModelItem() const
{
    PSVModelItem *p = parent();
    if (!p || p->isPlainPSVModelItem())
        return nullptr;
    return dynamic_cast<LUMPSVModelItem *>(p);
}

const LineMetrics &LUMPSVModelItem::noLineMetrics()
{
    static const LineMetrics none;
    return none;
}

LUMPSVModelItem::Extras::Extras(const Extras &other)
    : footprintHashCounts(other.footprintHashCounts)
    , lineMetrics(other.lineMetrics)
    , wideCounts(other.wideCounts ? std::make_unique<Counts>(*other.wideCounts) : nullptr)
{
}

LUMPSVModelItem::LineMetricsPair &LUMPSVModelItem::ownLineMetrics()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return m_extras->lineMetrics;
}

QMap<quint64, LUMPSVModelItem::Counts> &LUMPSVModelItem::ownFootprintHashCounts()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return m_extras->footprintHashCounts;
}

void LUMPSVModelItem::clearFootprintHashCounts()
{
    if (!m_extras)
        return;
    m_extras->footprintHashCounts.clear();
    if (m_extras->isEmpty())
        m_extras.reset();
}

void LUMPSVModelItem::setCounts(const Counts &counts)
{
    if ((counts.activeCores | counts.sleepingCores | counts.activeMainThreads
         | counts.sleepingMainThreads)
        <= 0xffffffffu) {
        m_counts = NarrowCounts {quint32(counts.activeCores), quint32(counts.sleepingCores),
                                 quint32(counts.activeMainThreads),
                                 quint32(counts.sleepingMainThreads)};
        if (m_extras && m_extras->wideCounts) {
            m_extras->wideCounts.reset();
            if (m_extras->isEmpty())
                m_extras.reset();
        }
        return;
    }
    m_counts = NarrowCounts();
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    if (m_extras->wideCounts)
        *m_extras->wideCounts = counts;
    else
        m_extras->wideCounts = std::make_unique<Counts>(counts);
}

void LUMPSVModelItem::incrementCountsBeyondNarrow(CoreStatus status, bool mainThread)
{
    Counts counted = counts();
    counted.increment(status, mainThread);
    setCounts(counted);
}

void LUMPSVModelItem::mergeLineMetrics(const LineMetrics &other, bool mainThread)
{
    // A merge of none changes nothing.
    if (other.metricCount() == 0)
        return;
    LineMetricsPair &own = ownLineMetrics();
    (mainThread ? own.mainThread : own.activeCore).merge(other);
}

void LUMPSVModelItem::mergeMainThreadLineMetrics(const LineMetrics &lineMetrics)
{
    mergeLineMetrics(lineMetrics, true);
}

void LUMPSVModelItem::mergeActiveCoreLineMetrics(const LineMetrics &lineMetrics)
{
    mergeLineMetrics(lineMetrics, false);
}

// ---- XML ----

void LUMPSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    BaseLUMPSVModelItem::readXmlStreamAttributes(attributes);
    if (attributes.hasAttribute(activeCoresName) || attributes.hasAttribute(sleepingCoresName)
        || attributes.hasAttribute(activeMainThreadsName)
        || attributes.hasAttribute(sleepingMainThreadsName)) {
        Counts read;
        read.readFromXmlAttributes(attributes);
        setCounts(read);
    } else if (attributes.hasAttribute(processesName)) {
        const IntProcessMap processes(attributes.value(processesName).toString());
        const quint64 ranks = quint64(processes.storedSize()) + quint64(processes.hiddenCount());
        setCounts(Counts(ranks, 0, ranks, 0));
    }
    // Each replaces what the node held; a node that held none and reads
    // none keeps holding none.
    if (m_extras) {
        m_extras->lineMetrics.activeCore.readFromAttributes(activeCorePrefix, attributes, nullptr);
        m_extras->lineMetrics.mainThread.readFromAttributes(mainThreadPrefix, attributes, nullptr);
        return;
    }
    LineMetricsPair read;
    read.activeCore.readFromAttributes(activeCorePrefix, attributes, nullptr);
    read.mainThread.readFromAttributes(mainThreadPrefix, attributes, nullptr);
    if (!read.isEmpty())
        ownLineMetrics() = std::move(read);
}

bool LUMPSVModelItem::readXml(QXmlStreamReader &reader, QString *errorText)
{
    clearFootprintHashCounts();
    return BaseLUMPSVModelItem::readXml(reader, errorText);
}

bool LUMPSVModelItem::readExtraXml(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() == XML_FOOTPRINT) {
        const QXmlStreamAttributes attributes = reader.attributes();
        bool ok = false;
        quint64 hash = attributes.value(XML_FOOTPRINT_HASH).toULongLong(&ok, 16);
        if (!ok)
            hash = 0;
        ownFootprintHashCounts()[hash].readFromXmlAttributes(attributes);
        return Response::readNextEndElement(reader, XML_FOOTPRINT, errorText);
    }
    const QString name = reader.name().toString();
    if (Response::readNextEndElement(reader))
        return true;
    if (errorText)
        *errorText = tr("failed to read %1 end element").arg(name);
    return false;
}

void LUMPSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    BaseLUMPSVModelItem::writeExtraXml(writer);
    counts().writeToXmlAttributes(writer);
    if (const LineMetricsPair *own = lineMetrics()) {
        own->activeCore.writeAsAttributes(activeCorePrefix, writer);
        own->mainThread.writeAsAttributes(mainThreadPrefix, writer);
    }
    if (!hasFootprintHashCounts())
        return;
    const QMap<quint64, Counts> &footprints = m_extras->footprintHashCounts;
    for (auto it = footprints.constBegin(); it != footprints.constEnd(); ++it) {
        writer.writeStartElement(XML_FOOTPRINT);
        writer.writeAttribute(XML_FOOTPRINT_HASH, QString::number(it.key(), 16));
        it.value().writeToXmlAttributes(writer);
        writer.writeEndElement();
    }
}

// ---- searching ----

bool LUMPSVModelItem::childMatches(const BaseLUMPSVModelItem *child, const Position &position,
                                   int special, LUMPositionCompare compare)
{
    const Position &p = child->position();
    switch (compare) {
    case LUMPositionCompare::FullPosition:
    case LUMPositionCompare::FullPositionExactSpecial:
        if (!positionFieldsEqual(p, position))
            return false;
        break;
    case LUMPositionCompare::FunctionAndFile:
        if (p.function != position.function || !PathString::fileNamesEqual(p.file, position.file))
            return false;
        break;
    case LUMPositionCompare::FileOnly:
        if (!PathString::fileNamesEqual(p.file, position.file))
            return false;
        break;
    default:
        return false;
    }
    return kindMatches(child->specialType(), special, compare);
}

PSVModelItem *LUMPSVModelItem::findChild(const Position &position) const
{
    return PSVModelItem::findChild(position);
}

const BaseLUMPSVModelItem *LUMPSVModelItem::findChildLUMModelItem(
    const Position &position, int special, LUMPositionCompare compare) const
{
    // Below the generic index's threshold a walk is as quick.
    constexpr int indexedFrom = 8;
    if (childCount() >= indexedFrom
        && (compare == LUMPositionCompare::FullPosition
            || compare == LUMPositionCompare::FullPositionExactSpecial)) {
        // A child equal in every field also passes the generic, indexed
        // test, and the generic search returns the first such child: when
        // that one matches here it is the answer, when there is none there
        // is no answer. Only a near miss needs the walk below, so nodes with
        // very many children stay quick.
        const PSVModelItem *candidate = PSVModelItem::findChild(position);
        if (!candidate)
            return nullptr;
        if (candidate->isPlainPSVModelItem())
            return nullptr;
        const auto *base = static_cast<const BaseLUMPSVModelItem *>(candidate);
        if (childMatches(base, position, special, compare))
            return base;
    }
    const int count = childCount();
    const bool fullPosition = compare == LUMPositionCompare::FullPosition
        || compare == LUMPositionCompare::FullPositionExactSpecial;
    for (int i = 0; i < count; ++i) {
        const PSVModelItem *item = childAt(i);
        if (fullPosition) {
            if (const BaseLUMPSVModelItem *child
                = fullPositionMatch(item, position, special, compare))
                return child;
            continue;
        }
        if (typeid(*item) != typeid(LUMPSVModelItem) && item->isPlainPSVModelItem())
            continue;
        const auto *child = static_cast<const BaseLUMPSVModelItem *>(item);
        if (childMatches(child, position, special, compare))
            return child;
    }
    return nullptr;
}

BaseLUMPSVModelItem *LUMPSVModelItem::findChildLUMModelItem(const Position &position, int special,
                                                            LUMPositionCompare compare)
{
    return const_cast<BaseLUMPSVModelItem *>(
        static_cast<const LUMPSVModelItem *>(this)->findChildLUMModelItem(position, special,
                                                                          compare));
}

const BaseLUMPSVModelItem *LUMPSVModelItem::recursiveFindChildLUMModelItem(
    const Position &position, int special, LUMPositionCompare compare) const
{
    // Depth first over nodes, each node's children tried before descending.
    QVector<const LUMPSVModelItem *> pending;
    pending.append(this);
    while (!pending.isEmpty()) {
        const LUMPSVModelItem *node = pending.takeLast();
        if (const BaseLUMPSVModelItem *found =
                node->findChildLUMModelItem(position, special, compare))
            return found;
        for (int i = node->childCount() - 1; i >= 0; --i) {
            const auto *child = dynamic_cast<const LUMPSVModelItem *>(node->childAt(i));
            if (child && child->childCount() > 0)
                pending.append(child);
        }
    }
    return nullptr;
}

BaseLUMPSVModelItem *LUMPSVModelItem::recursiveFindChildLUMModelItem(const Position &position,
                                                                     int special,
                                                                     LUMPositionCompare compare)
{
    return const_cast<BaseLUMPSVModelItem *>(
        static_cast<const LUMPSVModelItem *>(this)->recursiveFindChildLUMModelItem(
            position, special, compare));
}

// ---- merging ----

void LUMPSVModelItem::mergeLUMPSVModelItemData(const LUMPSVModelItem &other)
{
    addCoreAndThreadCounts(other, CoreAndThreadExclusions::ExcludeNothing);
    // Most nodes carry no line metrics.
    if (const LineMetricsPair *own = other.lineMetrics()) {
        mergeLineMetrics(own->mainThread, true);
        mergeLineMetrics(own->activeCore, false);
    }
}

void LUMPSVModelItem::mergeNodeData(const BaseLUMPSVModelItem &other)
{
    if (const LUMPSVModelItem *node = other.asLUMPSVModelItem())
        mergeLUMPSVModelItemData(*node);
    BaseLUMPSVModelItem::mergeNodeData(other);
}

PSVModelItem *LUMPSVModelItem::findMergeTarget(const PSVModelItem &item,
                                               const BaseLUMPSVModelItem *profilerItem,
                                               bool *isProfilerNode) const
{
    // Children of a profiler node are taken to be profiler nodes.
    *isProfilerNode = true;
    const int special = profilerItem ? profilerItem->specialType() : None;
    return const_cast<BaseLUMPSVModelItem *>(
        findChildLUMModelItem(item.position(), special, LUMPositionCompare::FullPosition));
}

void LUMPSVModelItem::mergePSVModelItem(const PSVModelItem &other, void *context)
{
    // Nodes of other classes (derived ones, plain ones) merge by the
    // general walk, which asks each node's class at each step.
    if (typeid(*this) != typeid(LUMPSVModelItem)) {
        BaseLUMPSVModelItem::mergePSVModelItem(other, context);
        return;
    }
    mergeSameClassTree(other, context);
}

inline void LUMPSVModelItem::mergeSameClassData(const LUMPSVModelItem &other)
{
    mergeLUMPSVModelItemData(other);
    // The base class's merge changes nothing for the same interned library
    // and a kind it keeps, the common node.
    if (!library().isSharedWith(other.library())
        || (specialType() == None && other.specialType() == Omp))
        mergeBaseLUMPSVModelItemData(other);
}

void LUMPSVModelItem::mergeSameClassTree(const PSVModelItem &other, void *context)
{
    // The general walk's steps in its order (depth first, children in
    // their order), with the steps whose two nodes are both of exactly this
    // class done here without asking their classes: the node data, the
    // child search and the base class's empty extra merge are this class's
    // own. Any other step is the general walk's, from that step on: a
    // popped step's whole subtree is done before the steps below it, so the
    // order stays the same.
    struct Step
    {
        BaseLUMPSVModelItem *target;
        const PSVModelItem *source;
        // Both nodes of exactly this class.
        bool own;
    };
    const auto isOwn = [](const PSVModelItem *node) {
        return typeid(*node) == typeid(LUMPSVModelItem);
    };
    // The step that a child of an own target merges in, as the general
    // walk finds it; false when the child has no match.
    const auto childStep = [&isOwn](const LUMPSVModelItem *target, const PSVModelItem *item,
                                    Step *next) {
        const bool ownItem = isOwn(item);
        int special = None;
        if (ownItem) {
            special = static_cast<const LUMPSVModelItem *>(item)->specialType();
        } else if (!item->isPlainPSVModelItem()) {
            if (const auto *node = dynamic_cast<const BaseLUMPSVModelItem *>(item))
                special = node->specialType();
        }
        const BaseLUMPSVModelItem *match = target->LUMPSVModelItem::findChildLUMModelItem(
            item->position(), special, LUMPositionCompare::FullPosition);
        if (!match)
            return false;
        *next = Step{const_cast<BaseLUMPSVModelItem *>(match), item, ownItem && isOwn(match)};
        return true;
    };
    std::vector<Step> work;
    std::vector<PSVModelItem *> snapshot;
    Step step{this, &other, isOwn(&other)};
    while (true) {
        if (!step.own) {
            step.target->BaseLUMPSVModelItem::mergePSVModelItem(*step.source, context);
        } else {
            auto *target = static_cast<LUMPSVModelItem *>(step.target);
            const auto *source = static_cast<const LUMPSVModelItem *>(step.source);
            const int children = source->childCount();
            if (children == 1) {
                // The child was asked for one step ago, as the grandchild:
                // its own child is asked for now, two steps ahead of its
                // use, as one step is too short to hide a read.
                const PSVModelItem *next = source->childAt(0);
                prefetch(next);
                if (next->childCount() == 1)
                    prefetch(next->childAt(0));
            }
            target->mergeSameClassData(*source);
            if (children == 1) {
                // A chain (one thread's path, one process's stack) needs no
                // work list.
                PSVModelItem *item = source->childAt(0);
                if (childStep(target, item, &step))
                    continue;
                item->detach();
                target->addChild(item);
            } else if (children > 1) {
                snapshot.clear();
                for (int i = 0; i < children; ++i)
                    snapshot.push_back(source->childAt(i));
                const size_t firstPending = work.size();
                for (PSVModelItem *item : snapshot) {
                    Step next{};
                    if (childStep(target, item, &next)) {
                        work.push_back(next);
                    } else {
                        item->detach();
                        target->addChild(item);
                    }
                }
                // Taken from the end: reversed, the children merge in their order.
                std::reverse(work.begin() + std::ptrdiff_t(firstPending), work.end());
            }
        }
        if (work.empty())
            return;
        step = work.back();
        work.pop_back();
    }
}

void LUMPSVModelItem::addPSVModelItem(PSVModelItem *item, void *context)
{
    bool isProfilerNode = false;
    if (PSVModelItem *match = findMergeTarget(
            *item, dynamic_cast<const BaseLUMPSVModelItem *>(item), &isProfilerNode)) {
        match->mergePSVModelItem(*item, context);
        return;
    }
    item->detach();
    addChild(item);
}

// ---- thread backtraces ----

void LUMPSVModelItem::mergeThreadIntoModel(const LUMPSVModelItem *thread, CoreStatus status,
                                           bool mainThread, quint64 footprintHash)
{
    // The backtrace is a chain, so the walk down it needs no stack.
    LUMPSVModelItem *node = this;
    // A node found by its full position, or made from it, has the thread
    // frame's position: only the first node, and a node a derived class's
    // search gave, need the position check.
    bool samePosition = false;
    while (thread) {
        const int children = thread->childCount();
        if (children >= 2) {
            throw new Exception(
                21013, QStringLiteral("Thread backtrace contains node with %1 children: expected 0 "
                                      "or 1")
                           .arg(children));
        }
        const PSVModelItem *below = children == 1 ? thread->childAt(0) : nullptr;
        if (below)
            prefetch(below);
        if (!samePosition && hasFileAndLine(thread->position())
            && hasFileAndLine(node->position())
            && !positionFieldsEqual(thread->position(), node->position())) {
            throw new Exception(21015,
                                QStringLiteral("Attempt to merge LUM PSV node for '%1' into a node "
                                               "for '%2'")
                                    .arg(thread->position().displayName(),
                                         node->position().displayName()));
        }
        node->incrementCounts(status, mainThread);
        if (node->specialType() == None)
            node->setSpecial(thread->specialType());
        if (const LineMetricsPair *own = thread->lineMetrics())
            node->mergeLineMetrics(mainThread ? own->mainThread : own->activeCore, mainThread);
        if (!below) {
            if (footprintHash != 0)
                node->ownFootprintHashCounts()[footprintHash].increment(status, mainThread);
            return;
        }
        // Backtraces are chains of one class: the type tells without a cast.
        const auto *next = typeid(*below) == typeid(*thread)
            ? static_cast<const LUMPSVModelItem *>(below)
            : dynamic_cast<const LUMPSVModelItem *>(below);
        if (!next)
            return;
        // This class's own search, called directly, matches full positions;
        // the one child of a node of a chain, the common case, it tests
        // here, without the search's call.
        const bool ownSearch = typeid(*node) == typeid(LUMPSVModelItem);
        const BaseLUMPSVModelItem *found = !ownSearch
            ? node->findChildLUMModelItem(next->position(), next->specialType(),
                                          LUMPositionCompare::FullPosition)
            : node->childCount() == 1
            ? fullPositionMatch(node->childAt(0), next->position(), next->specialType(),
                                LUMPositionCompare::FullPosition)
            : static_cast<const LUMPSVModelItem *>(node)->LUMPSVModelItem::findChildLUMModelItem(
                next->position(), next->specialType(), LUMPositionCompare::FullPosition);
        const LUMPSVModelItem *match = !found ? nullptr
            : typeid(*found) == typeid(LUMPSVModelItem)
            ? static_cast<const LUMPSVModelItem *>(found)
            : found->asLUMPSVModelItem();
        auto *child = const_cast<LUMPSVModelItem *>(match);
        samePosition = ownSearch || !child;
        if (!child) {
            child = new LUMPSVModelItem(node, next->position(), QString());
            child->shareLibraryOf(*next);
        }
        node = child;
        thread = next;
    }
}

void LUMPSVModelItem::addCoreAndThreadCounts(const LUMPSVModelItem &other,
                                             CoreAndThreadExclusions exclusions)
{
    addCounts(other);
    if (exclusions == CoreAndThreadExclusions::ExcludeFootprintHashCounts
        || !other.hasFootprintHashCounts())
        return;
    QMap<quint64, Counts> &own = ownFootprintHashCounts();
    const QMap<quint64, Counts> &theirs = other.m_extras->footprintHashCounts;
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it)
        own[it.key()] += it.value();
}

void LUMPSVModelItem::subtractCoreAndThreadCounts(const LUMPSVModelItem &other,
                                                  CoreAndThreadExclusions exclusions)
{
    Counts left = counts();
    left -= other.counts();
    setCounts(left);
    if (exclusions == CoreAndThreadExclusions::ExcludeFootprintHashCounts)
        return;
    if (!hasFootprintHashCounts() || !other.hasFootprintHashCounts())
        return;
    QMap<quint64, Counts> &own = m_extras->footprintHashCounts;
    const QMap<quint64, Counts> &theirs = other.m_extras->footprintHashCounts;
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it)
        own[it.key()] -= it.value();
}

bool LUMPSVModelItem::hasMultipleThreads() const
{
    QVector<const PSVModelItem *> pending;
    pending.append(this);
    while (!pending.isEmpty()) {
        const auto *node = dynamic_cast<const LUMPSVModelItem *>(pending.takeLast());
        if (!node)
            continue;
        const Counts c = node->counts();
        if (c.activeCores + c.sleepingCores > c.activeMainThreads + c.sleepingMainThreads)
            return true;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->childAt(i));
    }
    return false;
}

bool LUMPSVModelItem::assertIsLUMPSVModelItemTree() const
{
    // Tree order: the first plain node met is the one reported.
    QVector<const PSVModelItem *> pending;
    for (int i = childCount() - 1; i >= 0; --i)
        pending.append(childAt(i));
    while (!pending.isEmpty()) {
        const PSVModelItem *node = pending.takeLast();
        if (node->isPlainPSVModelItem()) {
            QStringList lines;
            for (const PSVModelItem *p = node; p; p = p->parent())
                lines.append(QStringLiteral("     %1").arg(p->position().displayName()));
            qDebug() << "bool LUMPSVModelItem::assertIsLUMPSVModelItemTree() const"
                     << ": Plain PSVModelItem found in LUMPSVModelItem tree:\n"
                     << lines.join(QLatin1Char('\n'));
            return false;
        }
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->childAt(i));
    }
    return true;
}

// ---- debug texts ----

QString LUMPSVModelItem::toDebugString(int indent) const
{
    QString text;
    QVector<std::pair<const PSVModelItem *, int>> pending;
    pending.append({this, indent});
    while (!pending.isEmpty()) {
        const auto [item, level] = pending.takeLast();
        const auto *node = dynamic_cast<const LUMPSVModelItem *>(item);
        if (!node)
            continue;
        text += QStringLiteral("  ").repeated(level) + QStringLiteral("|-  ");
        const Position &p = node->position();
        if (!p.function.isEmpty() || !p.file.isEmpty())
            text += p.displayName();
        text += node->library() + QStringLiteral("  <") + node->counts().toDebugString()
            + QLatin1Char('>');
        if (node->hasFootprintHashCounts()) {
            QStringList entries;
            const QMap<quint64, Counts> &footprints = node->m_extras->footprintHashCounts;
            for (auto it = footprints.constBegin(); it != footprints.constEnd(); ++it)
                entries.append(QString::number(it.key()) + QLatin1Char(':')
                               + it.value().toDebugString());
            text += QStringLiteral("  footprintHashes={") + entries.join(QStringLiteral(", "))
                + QLatin1Char('}');
        }
        text += QLatin1Char('\n');
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append({node->childAt(i), level + 1});
    }
    return text;
}

void print_children(QDebug &debug, const PSVModelItem *node, int depth)
{
    // Each entry: a child, its index and its depth below the printed node.
    struct Entry
    {
        const PSVModelItem *node;
        int index;
        int depth;
    };
    QVector<Entry> pending;
    const auto push = [&pending](const PSVModelItem *parent, int depth) {
        for (int i = parent->childCount() - 1; i >= 0; --i)
            pending.append(Entry{parent->childAt(i), i, depth});
    };
    push(node, depth);
    while (!pending.isEmpty()) {
        const Entry entry = pending.takeLast();
        const auto *child = dynamic_cast<const LUMPSVModelItem *>(entry.node);
        debug << qPrintable(QString(entry.depth + 1, QLatin1Char('-')))
              << qPrintable(QStringLiteral("-> [%1][%2] ").arg(entry.depth + 1).arg(entry.index))
              << entry.node->position()
              << qPrintable(QStringLiteral(", library=%1").arg(child ? child->library() : QString()))
              << qPrintable(QStringLiteral(", numChildren=%1, numFootprints=%2")
                                .arg(entry.node->childCount())
                                .arg(child ? child->footprintHashCounts().size() : 0))
              << "\n";
        push(entry.node, entry.depth + 1);
    }
}

QDebug operator<<(QDebug debug, const LUMPSVModelItem &node)
{
    debug.nospace() << "PSVModelItem(" << node.position() << ",numChildren=" << node.childCount()
                    << ")\n";
    print_children(debug, &node, 0);
    debug.space();
    return debug;
}
