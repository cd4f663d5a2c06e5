/*
 * Builds, reads, writes and merges the nodes of profiler call trees, each a stack node with a
 * special kind and an interned library name. A merge walks two trees together from their roots: a
 * node's own data goes through the virtual mergeNodeData, findMergeTarget pairs the children, and
 * children without a partner move over with their whole subtree. The search for the OpenMP runtime
 * also keeps its own stack instead of recursing. XML goes through the stream reader and writer
 * methods, while the older handler methods only throw. Interning lets most library comparisons end
 * at shared text.
 */
#include "profiler/samples/baselumpsvmodelitem.h"

#include "common/protocol/exception.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/categoriseframes.h"

#include <QVector>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace {

// Texts of the kinds, by value; SpecialCount names the number of kinds.
const char *const specialTexts[] = {
    "",
    "program",
    "main",
    "thread",
    "mpi_thread",
    "omp_thread",
    "accelerator_thread",
    "omp",
    "partial",
    "overhead",
    "mpi_monitor",
    "accelerator_monitor",
    "omp_monitor",
    "python_node",
    "callsite_tracing_overhead",
    "special-count",
};

// The node as a profiler node, or null. A node is mostly of its parent's
// class: when the parent is a profiler node of the same class, the type alone
// tells, without the class-tree search of a cast.
const BaseLUMPSVModelItem *asProfilerNode(const PSVModelItem *node, const PSVModelItem *parent,
                                          const BaseLUMPSVModelItem *profilerParent)
{
    // The node answers this itself, so plain nodes leave before any type comparison.
    if (node->isPlainPSVModelItem())
        return nullptr;
    // The static cast holds because parent and profilerParent are the same object: equal dynamic
    // types then mean that node derives from BaseLUMPSVModelItem too. Callers must never pass a
    // profilerParent that belongs to another node.
    if (profilerParent && typeid(*node) == typeid(*parent))
        return static_cast<const BaseLUMPSVModelItem *>(node);
    return dynamic_cast<const BaseLUMPSVModelItem *>(node);
}

// Asks for the first lines of a node that the next step of a merge reads, so
// that they arrive while this step merges: the nodes of the other tree are
// separate allocations, read once each, and mostly not in the cache.
inline void prefetchNode(const PSVModelItem *node)
{
    const char *bytes = reinterpret_cast<const char *>(node);
    // A prefetch is only a hint and does not fault, so a node smaller than the 256 bytes asked for
    // does no harm.
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
    __builtin_prefetch(bytes + 192);
}

// Throws a pointer, so it has to be caught as Exception *. Being noreturn lets getNestedStruct end
// without a return value.
[[noreturn]] void throwDeprecated(const char *signature)
{
    throw new Exception(21011, QStringLiteral("Use of deprecated SaxHandler method %1")
                                   .arg(QLatin1String(signature)));
}

} // namespace

const QString BaseLUMPSVModelItem::XML_SPECIAL = QStringLiteral("special");
const QString BaseLUMPSVModelItem::XML_LIBRARY = QStringLiteral("library");

BaseLUMPSVModelItem::BaseLUMPSVModelItem() = default;

BaseLUMPSVModelItem::BaseLUMPSVModelItem(BaseLUMPSVModelItem *parent, const Position &position,
                                         const QString &library)
    : PSVModelItem(parent, position)
    , m_library(library.isEmpty() ? QString() : InternStringCache::intern(library))
{
}

// Leaves the children out. The library is already interned in the other node, so copying the
// string shares its text without a look-up.
BaseLUMPSVModelItem::BaseLUMPSVModelItem(const BaseLUMPSVModelItem &other, Shallow)
    : PSVModelItem(other, Shallow())
    , m_special(other.m_special)
    , m_library(other.m_library)
{
}

BaseLUMPSVModelItem::BaseLUMPSVModelItem(const BaseLUMPSVModelItem &other)
    : BaseLUMPSVModelItem(other, Shallow())
{
    copyChildrenFrom(other);
}

// A derived class with fields of its own has to override this and clone, or its copies come out as
// this base class.
PSVModelItem *BaseLUMPSVModelItem::cloneShallow() const
{
    return new BaseLUMPSVModelItem(*this, Shallow());
}

PSVModelItem *BaseLUMPSVModelItem::clone() const
{
    return new BaseLUMPSVModelItem(*this);
}

PSVModelItem *BaseLUMPSVModelItem::constructChild()
{
    return new BaseLUMPSVModelItem(this, Position(), QString());
}

SaxHandler *BaseLUMPSVModelItem::getNestedStruct(const QString &)
{
    throwDeprecated("virtual SaxHandler *BaseLUMPSVModelItem::getNestedStruct(const QString &)");
}

void BaseLUMPSVModelItem::nestedResponse(const QString &, SaxHandler *)
{
    throwDeprecated(
        "virtual void BaseLUMPSVModelItem::nestedResponse(const QString &, SaxHandler *)");
}

void BaseLUMPSVModelItem::readAttributes(const QString &, const QXmlStreamAttributes &)
{
    throwDeprecated("virtual void BaseLUMPSVModelItem::readAttributes(const QString &, const "
                    "QXmlStreamAttributes &)");
}

void BaseLUMPSVModelItem::readParam(const QString &, const QString &)
{
    throwDeprecated("virtual void BaseLUMPSVModelItem::readParam(const QString &, const QString &)");
}

void BaseLUMPSVModelItem::readListItem(const QString &, const QString &)
{
    throwDeprecated(
        "virtual void BaseLUMPSVModelItem::readListItem(const QString &, const QString &)");
}

// Interning here keeps the rule that mergeBaseLUMPSVModelItemData and shareLibraryOf rely on: the
// stored text is the cache's copy.
void BaseLUMPSVModelItem::setLibrary(const QString &library)
{
    m_library = InternStringCache::intern(library);
}

QString BaseLUMPSVModelItem::specialToString(int special)
{
    if (special == None)
        return QString();
    // The table has an entry for SpecialCount itself, so 15 is still a valid index and gives
    // "special-count"; 16 or a negative number would read outside it.
    if (special < 0 || special > SpecialCount)
        return QStringLiteral("[unknown special: %1").arg(special);
    return QString::fromLatin1(specialTexts[special]);
}

BaseLUMPSVModelItem::Special BaseLUMPSVModelItem::specialFromString(const QStringRef &text)
{
    if (text.isEmpty())
        return None;
    // The loop stops before SpecialCount, so "special-count" is not read back as a kind. Case
    // matters: "omp" gives Omp (7), while "OMP" falls through to None like any unknown text.
    for (int kind = Program; kind < SpecialCount; ++kind) {
        if (text == QLatin1String(specialTexts[kind]))
            return Special(kind);
    }
    return None;
}

BaseLUMPSVModelItem::Special BaseLUMPSVModelItem::specialFromString(const QString &text)
{
    return specialFromString(QStringRef(&text));
}

// Relies on the order of the enum: 2 to 6 are the thread roots and 10 to 12 the monitors. Program
// (1) and Omp (7) lie outside both ranges.
bool BaseLUMPSVModelItem::isThreadEntryPoint(int special)
{
    return (special >= Main && special <= AcceleratorThread)
        || (special >= MpiMonitor && special <= OmpMonitor);
}

void BaseLUMPSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlStreamAttributes(attributes);
    // A missing attribute resets the kind to None, whereas a missing library leaves the present
    // one in place.
    m_special = attributes.hasAttribute(XML_SPECIAL)
        ? specialFromString(attributes.value(XML_SPECIAL))
        : None;
    const QStringRef library = attributes.value(XML_LIBRARY);
    if (!library.isEmpty())
        m_library = InternStringCache::intern(library.toString());
}

void BaseLUMPSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    // None is left out because the reader takes a missing attribute as None, so the kind survives
    // a round trip.
    if (m_special != None)
        writer.writeAttribute(XML_SPECIAL, specialToString(m_special));
    if (!m_library.isEmpty())
        writer.writeAttribute(XML_LIBRARY, m_library);
}

void BaseLUMPSVModelItem::mergeBaseLUMPSVModelItemData(const BaseLUMPSVModelItem &other)
{
    // A node's library is always the interned copy, so the other's can be
    // taken as it is.
    if (m_library.isEmpty()) {
        if (!other.m_library.isEmpty())
            m_library = other.m_library;
    } else if (!other.m_library.isEmpty() && !other.m_library.isSharedWith(m_library)
               && other.m_library != m_library) {
        // Reached only when both libraries are set and differ, as with "libm.so.6" and
        // "libc.so.6". The marker then stays: another marker compares equal, and any other name
        // differs and sets it again. It is interned once, so m_library still holds an interned
        // copy.
        static const QString multiple =
            InternStringCache::intern(LUM_LIBARY_STRING_FOR_MULTIPLE_LIBRARIES);
        m_library = multiple;
    }
    // Omp is the only kind that passes between nodes, and only to a node without one; otherwise
    // the target keeps its own kind.
    if (m_special == None && other.m_special == Omp)
        m_special = Omp;
}

void BaseLUMPSVModelItem::mergeNodeData(const BaseLUMPSVModelItem &other)
{
    mergeBaseLUMPSVModelItemData(other);
}

PSVModelItem *BaseLUMPSVModelItem::findMergeTarget(const PSVModelItem &item,
                                                   const BaseLUMPSVModelItem *,
                                                   bool *isProfilerNode) const
{
    // A match is a child of this node, so this node can serve as the parent in the quick type
    // test. The flag is written in either case, false when nothing matches.
    PSVModelItem *match = findChild(item.position());
    *isProfilerNode = match && asProfilerNode(match, this, this);
    return match;
}

// Consumes the other tree despite the const reference: children without a match are detached from
// it and become children of this tree. Afterwards the caller must not treat it as a complete tree.
void BaseLUMPSVModelItem::mergePSVModelItem(const PSVModelItem &other, void *context)
{
    // Each node of the other tree is cast once, when it is met as a child.
    struct Step
    {
        PSVModelItem *target;
        bool targetIsProfilerNode;
        const PSVModelItem *source;
        const BaseLUMPSVModelItem *profilerSource;
    };
    QVector<Step> work;
    Step step{this, true, &other, dynamic_cast<const BaseLUMPSVModelItem *>(&other)};
    while (true) {
        // The foreign target receives the whole source subtree in one call, so none of its
        // children go on the work list.
        if (!step.targetIsProfilerNode) {
            // A foreign node inside a profiler tree merges by its own rules.
            step.target->mergePSVModelItem(*step.source, context);
        } else {
            auto *target = static_cast<BaseLUMPSVModelItem *>(step.target);
            if (step.source->childCount() == 1)
                prefetchNode(step.source->childAt(0));
            // A plain source node has no kind or library to give, but the extra merge below still
            // sees it.
            if (step.profilerSource)
                target->mergeNodeData(*step.profilerSource);
            target->extraMergePSVModelItem(*step.source, context);
            if (step.source->childCount() == 1) {
                // A chain (one thread's path, one process's stack) needs no
                // work list: its only child would be taken from it next.
                PSVModelItem *item = step.source->childAt(0);
                const BaseLUMPSVModelItem *profilerItem =
                    asProfilerNode(item, step.source, step.profilerSource);
                bool isProfilerNode = false;
                if (PSVModelItem *match =
                        target->findMergeTarget(*item, profilerItem, &isProfilerNode)) {
                    // Going on directly leaves the work list alone, so siblings waiting there are
                    // taken only after this chain has ended.
                    step = Step{match, isProfilerNode, item, profilerItem};
                    continue;
                }
                item->detach();
                target->addChild(item);
            } else if (step.source->childCount() > 1) {
                // Detaching a child changes the source's own list, so the loop runs over a copy.
                const QList<PSVModelItem *> snapshot = step.source->children();
                // Entries below this index wait from earlier levels and must keep their order.
                // Matched children A, B, C are appended, reversed to C, B, A, and taken from the
                // end as A, B, C.
                const int firstPending = work.size();
                for (PSVModelItem *item : snapshot) {
                    const BaseLUMPSVModelItem *profilerItem =
                        asProfilerNode(item, step.source, step.profilerSource);
                    bool isProfilerNode = false;
                    if (PSVModelItem *match =
                            target->findMergeTarget(*item, profilerItem, &isProfilerNode)) {
                        work.append(Step{match, isProfilerNode, item, profilerItem});
                    } else {
                        item->detach();
                        target->addChild(item);
                    }
                }
                // Taken from the end: reversed, the children merge in their order.
                std::reverse(work.begin() + firstPending, work.end());
            }
        }
        if (work.isEmpty())
            return;
        step = work.takeLast();
    }
}

// Nodes that name a runtime themselves are not searched further down, which holds for the root as
// well.
OmpRuntime BaseLUMPSVModelItem::detectOmpRuntime() const
{
    // A post-order walk: each frame holds the result gathered from the
    // children visited so far.
    struct Frame
    {
        const PSVModelItem *node;
        int next;
        OmpRuntime result;
    };
    const auto own = [](const PSVModelItem *node) {
        return CategoriseFrames::identifyOmpWorkerThread(node->position().function);
    };
    const auto fold = [](OmpRuntime &result, OmpRuntime answer) {
        if (answer == OmpRuntime::UNKNOWN)
            return;
        // UNKNOWN has already left, so this compares two real answers. GCC followed by ICC warns
        // and leaves ICC.
        if (result != OmpRuntime::UNKNOWN && result != answer)
            qWarning("%s", qPrintable(tr("Tavrel Strix sampler: Multiple OpenMP compilers detected.")));
        result = answer;
    };
    const OmpRuntime first = own(this);
    if (first != OmpRuntime::UNKNOWN)
        return first;
    QVector<Frame> stack;
    stack.append(Frame{this, 0, OmpRuntime::UNKNOWN});
    while (true) {
        // This reference dies when the stack grows or shrinks, which is why the result is copied
        // before removeLast and the index is advanced before a child is appended.
        Frame &top = stack.last();
        if (top.next >= top.node->childCount()) {
            const OmpRuntime done = top.result;
            stack.removeLast();
            if (stack.isEmpty())
                return done;
            fold(stack.last().result, done);
            continue;
        }
        const PSVModelItem *child = top.node->childAt(top.next++);
        const OmpRuntime answer = own(child);
        if (answer != OmpRuntime::UNKNOWN)
            fold(top.result, answer);
        else
            stack.append(Frame{child, 0, OmpRuntime::UNKNOWN});
    }
}
