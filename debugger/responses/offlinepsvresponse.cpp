/*
 * Implements a stack tree whose nodes can also hold variables and the thread they came from, and
 * the response that merges such trees. A node merge first combines the variables, then decides
 * whose values stay as the exemplar, and leaves counts and marks to the base class. The current
 * rank reaches the nodes as an untyped context pointer. In XML the thread is an attribute and the
 * variables are a nested element.
 */
#include "offlinepsvresponse.h"

#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/values/variablesresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int NoRank = -6;

const QString CurrentRank = QStringLiteral("current_rank");

int smallestRank(const VariablesResponse &variables)
{
    const CompactSet<int> ranks = variables.getNodeIds();
    // Relies on the set giving its ranges in ascending order: for 2-5,9 the first range starts at
    // 2.
    return ranks.isEmpty() ? NoRank : (*ranks.begin()).first;
}

bool hasStop(const OfflinePSVModelItem &node)
{
    return node.isUnexpectedStop() || node.isUnexpectedStopAncestor();
}

} // namespace

const QString OfflinePSVModelItem::XML_THREAD = QStringLiteral("thread");

// Tells whether the candidate replaces the holder. A node at or above an unexpected stop beats one
// that is not; on a tie the current rank wins, then the smaller rank. With current rank 3 and
// equal marks, candidate 3 replaces holder 0 and candidate 1 replaces holder 2, but candidate 1
// does not replace holder 3.
bool OfflinePSVModelItem::CompareForMakeExemplar::operator()(
    const OfflinePSVModelItem &holder, const OfflinePSVModelItem &candidate) const
{
    const bool candidateStop = hasStop(candidate);
    const bool holderStop = hasStop(holder);
    if (candidateStop && !holderStop)
        return true;
    if (candidateStop != holderStop)
        return false;
    const int candidateRank = candidate.rank();
    if (candidateRank == m_currentRank)
        return true;
    const int holderRank = holder.rank();
    return holderRank != m_currentRank && candidateRank < holderRank;
}

OfflinePSVModelItem::OfflinePSVModelItem() = default;

OfflinePSVModelItem::OfflinePSVModelItem(KIVPSVModelItem *parent)
    : KIVPSVModelItem(parent)
{
}

OfflinePSVModelItem::OfflinePSVModelItem(KIVPSVModelItem *parent, const Position &position)
    : KIVPSVModelItem(parent, position)
{
}

// Copies the node without its children. The copy gets its own VariablesResponse, as each node
// deletes the one it holds.
OfflinePSVModelItem::OfflinePSVModelItem(const OfflinePSVModelItem &other, Shallow shallow)
    : KIVPSVModelItem(other, shallow)
    , m_variables(other.m_variables ? std::make_unique<VariablesResponse>(*other.m_variables)
                                    : nullptr)
    , m_threadId(other.m_threadId)
{
}

OfflinePSVModelItem::OfflinePSVModelItem(const OfflinePSVModelItem &other)
    : OfflinePSVModelItem(other, Shallow())
{
    // The shallow constructor leaves the children out, so they are added once this node's own
    // members are set.
    copyChildrenFrom(other);
}

// Defined where VariablesResponse is a complete type, which deleting it through the unique_ptr
// requires.
OfflinePSVModelItem::~OfflinePSVModelItem() = default;

PSVModelItem *OfflinePSVModelItem::cloneShallow() const
{
    return new OfflinePSVModelItem(*this, Shallow());
}

PSVModelItem *OfflinePSVModelItem::clone() const
{
    return new OfflinePSVModelItem(*this);
}

// Overridden so that new children are of this class too and can hold variables.
PSVModelItem *OfflinePSVModelItem::constructChild()
{
    return new OfflinePSVModelItem(this);
}

KIVPSVModelItem *OfflinePSVModelItem::createChild(const Position &position)
{
    return new OfflinePSVModelItem(this, position);
}

void OfflinePSVModelItem::setVariables(VariablesResponse *variables)
{
    // The node takes ownership. Resetting to the pointer already held would delete the object and
    // keep its address, hence the test.
    if (variables != m_variables.get())
        m_variables.reset(variables);
}

int OfflinePSVModelItem::rank() const
{
    // Own variables settle the answer, even when their rank set is empty and the result is NoRank.
    if (m_variables)
        return smallestRank(*m_variables);
    // The first node below, in order, that answers a rank: a node with
    // variables answers for its subtree, one without passes the question on.
    QVector<const PSVModelItem *> work;
    // Pushed last to first, so that takeLast gives the children in tree order and the search runs
    // depth first without recursion.
    for (int i = childCount() - 1; i >= 0; --i)
        work.append(childAt(i));
    while (!work.isEmpty()) {
        const auto *node = dynamic_cast<const OfflinePSVModelItem *>(work.takeLast());
        if (!node)
            continue;
        if (node->m_variables) {
            const int rank = smallestRank(*node->m_variables);
            if (rank != NoRank)
                return rank;
            // Variables without ranks close this branch; the search goes on with the next waiting
            // node.
            continue;
        }
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.append(node->childAt(i));
    }
    return NoRank;
}

void OfflinePSVModelItem::compareScalarValues(const OfflinePSVModelItem &other)
{
    if (m_variables && other.m_variables)
        m_variables->compareScalarValues(*other.m_variables);
}

void OfflinePSVModelItem::makeExemplar(const OfflinePSVModelItem &candidate,
                                       const CompareForMakeExemplar &compare)
{
    if (!m_variables || !candidate.m_variables || !compare(*this, candidate))
        return;
    // The candidate's values take over, but the ranges gathered here must survive, so the copy
    // takes them in before it replaces the old variables. Working on a copy leaves the other tree
    // unchanged. The thread id moves along so that it still matches the values.
    auto copy = std::make_unique<VariablesResponse>(*candidate.m_variables);
    copy->compareScalarValues(*m_variables);
    copy->mergeRanges(*m_variables);
    m_variables = std::move(copy);
    m_threadId = candidate.m_threadId;
}

void OfflinePSVModelItem::extraMergePSVModelItem(const PSVModelItem &other, void *context)
{
    // A node of another kind has no variables to give; its counts still
    // merge below.
    if (const auto *offline = dynamic_cast<const OfflinePSVModelItem *>(&other)) {
        if (offline->m_variables) {
            if (m_variables) {
                m_variables->compareScalarValues(*offline->m_variables);
                m_variables->mergeRanges(*offline->m_variables);
            } else {
                // With nothing here yet, the other node's variables are copied together with their
                // thread.
                m_variables = std::make_unique<VariablesResponse>(*offline->m_variables);
                m_threadId = offline->m_threadId;
            }
        }
        // The context must point to an int, as OfflinePSVResponse::merge passes it; null means
        // that no current rank is given.
        const int currentRank = context ? *static_cast<const int *>(context) : NoRank;
        makeExemplar(*offline, CompareForMakeExemplar(currentRank));
    }
    // The exemplar is chosen on the marks as they were before this merge.
    KIVPSVModelItem::extraMergePSVModelItem(other, context);
}

void OfflinePSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    KIVPSVModelItem::writeExtraXml(writer);
    // Has to precede the nested element, since QXmlStreamWriter takes attributes only directly
    // after a start element.
    writer.writeAttribute(XML_THREAD, m_threadId.toString());
    if (m_variables) {
        writer.writeStartElement(VARIABLES);
        // Just the smallest rank is written, and readExtraXml restores it as the node id.
        writer.writeAttribute(CMD_NODES, QString::number(smallestRank(*m_variables)));
        m_variables->writeXml(writer);
        writer.writeEndElement();
    }
}

void OfflinePSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    KIVPSVModelItem::readXmlStreamAttributes(attributes);
    readThread(attributes);
}

void OfflinePSVModelItem::readPlainAttributes(const PlainMarkupTokens::Attributes &attributes)
{
    KIVPSVModelItem::readPlainAttributes(attributes);
    readThread(attributes);
}

// Serves both attribute types, which need only hasAttribute and value. Without the attribute the
// thread id stays as it is.
template<typename Attributes>
void OfflinePSVModelItem::readThread(const Attributes &attributes)
{
    if (attributes.hasAttribute(XML_THREAD)) {
        m_threadId = TypesafeIndex<ThreadDisplayIdTag>::fromString(
            attributes.value(XML_THREAD).toString());
    }
}

bool OfflinePSVModelItem::readExtraXml(QXmlStreamReader &reader, QString *errorText)
{
    // Another element is no error; the reader is left where it stands.
    if (reader.name() != VARIABLES)
        return true;
    auto variables = std::make_unique<VariablesResponse>();
    // The rank must be taken before readXml moves the reader on, as the attributes belong to the
    // current start element.
    variables->setNodeId(reader.attributes().value(CMD_NODES).toInt());
    if (!variables->readXml(reader, errorText))
        return false;
    // Assigned only after a complete read, so a failure keeps the earlier variables.
    m_variables = std::move(variables);
    return true;
}

OfflinePSVResponse::OfflinePSVResponse()
    : PSVResponseBase(OFFLINE_PSV)
{
}

bool OfflinePSVResponse::merge(Command *command, Response *other)
{
    // Without a command, rank 0 counts as the current one.
    const int currentRank = command ? command->getValue(CurrentRank, 0).toInt() : 0;
    auto *offline = dynamic_cast<OfflinePSVResponse *>(other);
    if (!offline)
        return false;
    return merge(*offline, currentRank);
}

bool OfflinePSVResponse::merge(const OfflinePSVResponse &other, int currentRank)
{
    // The pointer refers to this call's parameter, so it is valid only until the merge returns and
    // must not be stored.
    return PSVResponseBase::merge(other, &currentRank);
}
