/*
 * Folds the stacks of CPU and GPU threads into one tree of frames, so that threads with the same
 * call path share nodes. The threads of an answer are taken one by one, and walkStack finds or
 * creates the node for each frame while the callers record ranks and threads on it. Merging,
 * reading and writing are handed to the root node, which does the work for the whole tree.
 */
#include "psvresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QXmlStreamReader>

PSVResponseBase::PSVResponseBase(const QString &responseName)
    : Response(responseName)
{
}

// Besides the root, the value reaches a node when walkStack next passes it, so it should be set
// before threads are added.
void PSVResponseBase::setMergeIgnoresAddress(bool ignore)
{
    m_mergeIgnoresAddress = ignore;
    root()->setMergeIgnoresAddress(ignore);
}

// Frames are taken from the highest index down, as frame 0 is the innermost. With three frames, i
// runs 2, 1, 0: frame 2 goes under the root, frame 0 becomes the deepest node, and visit gets true
// for that one alone.
template<typename Visit>
void PSVResponseBase::walkStack(const StackResponse &stack, Visit visit)
{
    KIVPSVModelItem *node = root();
    for (int i = stack.frameCount() - 1; i >= 0; --i) {
        const Position position = KIVPSVModelItem::framePosition(*stack.frameAt(i));
        KIVPSVModelItem *child = node->findChildKIVModelItem(position);
        if (!child)
            child = node->createChild(position);
        // A node's flag decides how its own children are matched, so it is set before the next
        // round searches below this child.
        child->setMergeIgnoresAddress(m_mergeIgnoresAddress);
        visit(child, i == 0);
        node = child;
    }
}

void PSVResponseBase::addThreadResponse(int rank, TypesafeIndex<ThreadIndexTag> thread,
                                        const ThreadResponse *response, bool currentGroup,
                                        bool unexpectedStop)
{
    if (!response)
        return;
    addNodeId(rank);
    if (response->isGpuThread()) {
        // A GPU thread never marks an unexpected stop.
        addGpuThreadsResponse(rank, thread, response->gpuThreads(), currentGroup, false);
        return;
    }
    // The root counts the thread even when it has no stack to walk.
    root()->addThreads(rank, 1, false, false);
    const StackResponse *stack = response->getStack();
    if (!stack)
        return;
    walkStack(*stack, [&](KIVPSVModelItem *node, bool innermost) {
        node->addThread(rank, currentGroup, unexpectedStop && innermost);
    });
}

void PSVResponseBase::addGpuThreadsResponse(int rank, TypesafeIndex<ThreadIndexTag> thread,
                                            const GpuThreadsResponse *response, bool currentGroup,
                                            bool unexpectedStop)
{
    if (!response)
        return;
    for (const GpuThreadRange &range : response->ranges()) {
        const int n = int(range.threadCount());
        // A range is added as a whole: 32 threads sharing a stack cost one walk, with n = 32 on
        // the root and on each frame.
        root()->addGpuThreads(rank, thread, n, currentGroup, unexpectedStop);
        if (const StackResponse *stack = range.stack()) {
            walkStack(*stack, [&](KIVPSVModelItem *node, bool) {
                node->addGpuThreads(rank, thread, n, currentGroup, unexpectedStop);
            });
        }
    }
}

void PSVResponseBase::addThreadsResponse(const ThreadsResponse *response, bool currentGroup,
                                         bool unexpectedStop)
{
    if (!response)
        return;
    const CompactSet<int> ranks = response->getNodeIds();
    // An answer that speaks for no rank has no threads to place.
    if (ranks.isEmpty())
        return;
    const int rank = (*ranks.begin()).first;
    const TypesafeIndex<ThreadIndexTag> active = response->getActiveThreadIndex();
    for (int i = 0; i < response->getNumThreads(); ++i) {
        const TypesafeIndex<ThreadIndexTag> index(i);
        // Just the active thread can carry the unexpected stop.
        addThreadResponse(rank, index, response->getThread(index), currentGroup,
                          unexpectedStop && index == active);
    }
}

bool PSVResponseBase::merge(Command *, Response *other)
{
    auto *psv = dynamic_cast<PSVResponseBase *>(other);
    if (!psv)
        return false;
    return merge(*psv, nullptr);
}

bool PSVResponseBase::merge(const PSVResponseBase &other, void *context)
{
    // Unmatched children move out of the other tree, const or not, so the other answer is no
    // longer complete afterwards.
    root()->mergePSVModelItem(*other.root(), context);
    mergeImpl(&other);
    return true;
}

bool PSVResponseBase::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return root()->readXml(reader, errorText);
}

// The root reads the answer's attributes as readXml has it do; they touch
// no child, so they are read once the children are.
bool PSVResponseBase::readPlainXml(PlainMarkupTokens &tokens,
                                   const QXmlStreamAttributes &attributes)
{
    // On failure the root's attributes are still untouched.
    if (!root()->readPlainChildren(tokens))
        return false;
    root()->readXmlStreamAttributes(attributes);
    return true;
}

void PSVResponseBase::writeXml(QXmlStreamWriter &writer) const
{
    root()->writeXml(writer);
}

PSVResponse::PSVResponse()
    : PSVResponseBase(PSV)
{
}
