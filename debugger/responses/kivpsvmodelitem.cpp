#include "kivpsvmodelitem.h"

#include "debugger/responses/positionresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <limits>

namespace {

constexpr int NoRank = -6;

const QString Yes = QStringLiteral("yes");

// Counts from their text form; none without the attribute. A map that is
// fresh already is left alone: most nodes of a large tree have no GPU
// threads, and each new map costs allocations.
template<typename Attributes>
void readCounts(const Attributes &attributes, const QString &name, IntProcessMap &map)
{
    if (attributes.hasAttribute(name))
        map = IntProcessMap(attributes.value(name));
    else if (!map.isEmpty() || map.flags() != 0 || map.hiddenCount() != 0 || map.total() != 0)
        map = IntProcessMap();
}

} // namespace

const QString KIVPSVModelItem::XML_PROCESSES = QStringLiteral("processes");
const QString KIVPSVModelItem::XML_GPU_THREAD_COUNTS = QStringLiteral("gpu-thread-counts");
const QString KIVPSVModelItem::XML_CURRENT_GROUP = QStringLiteral("currentGroup");
const QString KIVPSVModelItem::XML_UNEXPECTED_STOP = QStringLiteral("unexpectedStop");

KIVPSVModelItem::KIVPSVModelItem() = default;

KIVPSVModelItem::KIVPSVModelItem(const Position &position)
    : PSVModelItem(position)
{
}

KIVPSVModelItem::KIVPSVModelItem(KIVPSVModelItem *parent)
    : PSVModelItem(parent)
{
}

KIVPSVModelItem::KIVPSVModelItem(KIVPSVModelItem *parent, const Position &position)
    : PSVModelItem(parent, position)
{
}

KIVPSVModelItem::KIVPSVModelItem(const KIVPSVModelItem &other, Shallow shallow)
    : PSVModelItem(other, shallow)
{
    other.flushPending();
    m_threadCounts = other.m_threadCounts;
    m_gpuThreadCounts = other.m_gpuThreadCounts;
    m_lastGpuThreadIndex = other.m_lastGpuThreadIndex;
    m_currentGroup = other.m_currentGroup;
    m_unexpectedStop = other.m_unexpectedStop;
    m_unexpectedStopAncestor = other.m_unexpectedStopAncestor;
}

KIVPSVModelItem::KIVPSVModelItem(const KIVPSVModelItem &other)
    : KIVPSVModelItem(other, Shallow())
{
    copyChildrenFrom(other);
}

PSVModelItem *KIVPSVModelItem::cloneShallow() const
{
    return new KIVPSVModelItem(*this, Shallow());
}

PSVModelItem *KIVPSVModelItem::clone() const
{
    return new KIVPSVModelItem(*this);
}

PSVModelItem *KIVPSVModelItem::constructChild()
{
    return new KIVPSVModelItem(this);
}

KIVPSVModelItem *KIVPSVModelItem::createChild(const Position &position)
{
    return new KIVPSVModelItem(this, position);
}

int KIVPSVModelItem::rank() const
{
    return NoRank;
}

TypesafeIndex<ThreadDisplayIdTag> KIVPSVModelItem::threadId() const
{
    return TypesafeIndex<ThreadDisplayIdTag>::INVALID;
}

const VariablesResponse *KIVPSVModelItem::variables() const
{
    return nullptr;
}

void KIVPSVModelItem::closePendingRank() const
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    if (m_hasRun && m_pendingRank == m_runEnd && m_pendingCount == m_runValue) {
        ++m_runEnd;
        return;
    }
    if (m_hasRun)
        m_threadCounts.add(m_runFirst, m_runEnd, m_runValue);
    m_hasRun = false;
    // No range ends past the largest rank.
    if (m_pendingRank == std::numeric_limits<int>::max()) {
        m_threadCounts.add(m_pendingRank, m_pendingCount);
        return;
    }
    m_hasRun = true;
    m_runFirst = m_pendingRank;
    m_runEnd = m_pendingRank + 1;
    m_runValue = m_pendingCount;
}

void KIVPSVModelItem::flushPending() const
{
    closePendingRank();
    if (!m_hasRun)
        return;
    m_hasRun = false;
    m_threadCounts.add(m_runFirst, m_runEnd, m_runValue);
}

void KIVPSVModelItem::markUnexpectedStop()
{
    m_unexpectedStop = true;
    // An ancestor already marked had its own ancestors marked with it, so
    // the walk ends there: marking every level of a deep chain stays linear.
    for (PSVModelItem *p = parent(); p; p = p->parent()) {
        if (auto *kiv = dynamic_cast<KIVPSVModelItem *>(p)) {
            if (kiv->m_unexpectedStopAncestor)
                break;
            kiv->m_unexpectedStopAncestor = true;
        }
    }
}

void KIVPSVModelItem::setUnexpectedStop(bool unexpectedStop)
{
    if (unexpectedStop != m_unexpectedStop)
        markUnexpectedStop();
}

void KIVPSVModelItem::addThreads(int rank, int n, bool currentGroup, bool unexpectedStop)
{
    if (m_hasPending && m_pendingRank == rank) {
        m_pendingCount = int(uint(m_pendingCount) + uint(n));
    } else {
        closePendingRank();
        m_pendingRank = rank;
        m_pendingCount = n;
        m_hasPending = true;
    }
    if (currentGroup)
        m_currentGroup = true;
    if (unexpectedStop && !m_unexpectedStop)
        markUnexpectedStop();
}

void KIVPSVModelItem::addThread(int rank, bool currentGroup, bool unexpectedStop)
{
    addThreads(rank, 1, currentGroup, unexpectedStop);
}

void KIVPSVModelItem::addGpuThreads(int rank, TypesafeIndex<ThreadIndexTag> thread, int n,
                                    bool currentGroup, bool unexpectedStop)
{
    // Per rank: the same thread index on another rank is another host thread.
    auto last = m_lastGpuThreadIndex.find(rank);
    if (last == m_lastGpuThreadIndex.end() || *last != thread) {
        m_lastGpuThreadIndex.insert(rank, thread);
        addThreads(rank, 1, false, false);
    }
    m_gpuThreadCounts.add(rank, n);
    if (currentGroup)
        m_currentGroup = true;
    if (unexpectedStop && !m_unexpectedStop)
        markUnexpectedStop();
}

void KIVPSVModelItem::removeThread(int rank)
{
    flushPending();
    m_threadCounts.add(rank, -1);
}

CompactSet<int> KIVPSVModelItem::processes() const
{
    flushPending();
    return m_threadCounts.keys();
}

bool KIVPSVModelItem::hasThreadsForProcessSet(const CompactSet<int> &ranks) const
{
    flushPending();
    for (const Range<int> range : ranks) {
        if (!m_threadCounts.containsRange(range))
            return false;
    }
    return true;
}

int KIVPSVModelItem::totalProcesses() const
{
    flushPending();
    return int(m_threadCounts.storedSize()) + m_threadCounts.hiddenCount();
}

int KIVPSVModelItem::totalThreads() const
{
    flushPending();
    return m_threadCounts.total();
}

int KIVPSVModelItem::totalGpuThreads() const
{
    return m_gpuThreadCounts.total();
}

const IntProcessMap &KIVPSVModelItem::processToThreadCountMap() const
{
    flushPending();
    return m_threadCounts;
}

const IntProcessMap &KIVPSVModelItem::processToGpuThreadCountMap() const
{
    return m_gpuThreadCounts;
}

QString KIVPSVModelItem::getKernelName() const
{
    QString name;
    for (const KIVPSVModelItem *node = this; node && node->parent() && node->totalGpuThreads() > 0;
         node = node->parentKIVModelItem())
        name = node->position().function;
    return name;
}

KIVPSVModelItem *KIVPSVModelItem::childWithRank(int rank) const
{
    for (KIVPSVModelItem *child : kivChildren()) {
        if (child && child->processToThreadCountMap().containsRange(Range<int>(rank, rank + 1)))
            return child;
    }
    return nullptr;
}

KIVPSVModelItem *KIVPSVModelItem::findChildKIVModelItem(const Position &position) const
{
    return dynamic_cast<KIVPSVModelItem *>(findChild(position));
}

KIVPSVModelItem *KIVPSVModelItem::parentKIVModelItem() const
{
    return dynamic_cast<KIVPSVModelItem *>(parent());
}

Position KIVPSVModelItem::framePosition(const PositionResponse &frame)
{
    Position position;
    position.function = frame.function;
    position.file = frame.file;
    position.line = frame.line;
    position.column = -1;
    if (frame.address != PositionResponse::UnknownAddress)
        position.address = frame.address;
    return position;
}

KIVPSVModelItem *KIVPSVModelItem::findDescendant(const QList<PositionResponse *> &frames)
{
    KIVPSVModelItem *node = this;
    for (int i = frames.size() - 1; i >= 0 && node; --i)
        node = node->findChildKIVModelItem(framePosition(*frames.at(i)));
    return node;
}

QVector<KIVPSVModelItem *> KIVPSVModelItem::kivChildren() const
{
    QVector<KIVPSVModelItem *> list;
    list.reserve(childCount());
    for (int i = 0; i < childCount(); ++i)
        list.append(dynamic_cast<KIVPSVModelItem *>(childAt(i)));
    return list;
}

void KIVPSVModelItem::mapRanks(const QMap<int, int> &oldToNew)
{
    QVector<KIVPSVModelItem *> work{this};
    while (!work.isEmpty()) {
        KIVPSVModelItem *node = work.takeLast();
        node->flushPending();
        node->m_threadCounts.mapRanks(oldToNew);
        node->m_gpuThreadCounts.mapRanks(oldToNew);
        for (KIVPSVModelItem *child : node->kivChildren()) {
            if (child)
                work.append(child);
        }
    }
}

void KIVPSVModelItem::setBrief()
{
    QVector<KIVPSVModelItem *> work{this};
    while (!work.isEmpty()) {
        KIVPSVModelItem *node = work.takeLast();
        node->flushPending();
        node->m_threadCounts.setBrief(0, std::numeric_limits<int>::min(), false, false);
        node->m_gpuThreadCounts.setBrief(0, std::numeric_limits<int>::min(), false, false);
        for (KIVPSVModelItem *child : node->kivChildren()) {
            if (child)
                work.append(child);
        }
    }
}

void KIVPSVModelItem::extraMergePSVModelItem(const PSVModelItem &other, void *context)
{
    PSVModelItem::extraMergePSVModelItem(other, context);
    // A plain node of another tree has no counts to give.
    const auto *kiv = dynamic_cast<const KIVPSVModelItem *>(&other);
    if (!kiv)
        return;
    flushPending();
    kiv->flushPending();
    m_threadCounts.add(kiv->m_threadCounts);
    m_gpuThreadCounts.add(kiv->m_gpuThreadCounts);
    if (kiv->m_currentGroup)
        m_currentGroup = true;
    if (kiv->m_unexpectedStop && !m_unexpectedStop)
        markUnexpectedStop();
}

void KIVPSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    flushPending();
    const QString processes = m_threadCounts.toString();
    if (!processes.isEmpty())
        writer.writeAttribute(XML_PROCESSES, processes);
    if (!m_gpuThreadCounts.isEmpty())
        writer.writeAttribute(XML_GPU_THREAD_COUNTS, m_gpuThreadCounts.toString());
    if (m_currentGroup)
        writer.writeAttribute(XML_CURRENT_GROUP, Yes);
    if (m_unexpectedStop)
        writer.writeAttribute(XML_UNEXPECTED_STOP, Yes);
}

void KIVPSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlStreamAttributes(attributes);
    readOwnAttributes(attributes);
}

void KIVPSVModelItem::readPlainAttributes(const PlainMarkupTokens::Attributes &attributes)
{
    PSVModelItem::readPlainAttributes(attributes);
    readOwnAttributes(attributes);
}

template<typename Attributes>
void KIVPSVModelItem::readOwnAttributes(const Attributes &attributes)
{
    m_hasPending = false;
    m_hasRun = false;
    readCounts(attributes, XML_PROCESSES, m_threadCounts);
    readCounts(attributes, XML_GPU_THREAD_COUNTS, m_gpuThreadCounts);
    m_currentGroup = attributes.value(XML_CURRENT_GROUP) == Yes;
    setUnexpectedStop(attributes.value(XML_UNEXPECTED_STOP) == Yes);
}
