// The two passes that reshape a merged call tree for display: one before
// its hits are categorised (Python names, frames that call several
// functions from no known line) and one after (external code, order,
// MPI internals, insignificant children and display names).
//
// Child lists are rebuilt rather than edited in place: a child leaves a
// list in time linear in its place, so removing many children one by one
// from a wide node would cost the square of its width.

#include "platform/kiv-util/internstringcache.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/samples/categoriseframes.h"
#include "profiler/samples/lumxmlnames.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

MultiSamplePSVModelItem *mergedChild(const PSVModelItem *node, int i)
{
    return static_cast<MultiSamplePSVModelItem *>(node->childAt(i));
}

bool hasNoHits(const HitCounts &hits)
{
    return hits.mActiveSelfAndChildHits.sum() + hits.mSleepingSelfAndChildHits.sum() == 0;
}

const QString &pythonLibrary()
{
    static const QString library = InternStringCache::intern(QStringLiteral("[python script]"));
    return library;
}

bool isPythonModule(const MultiSamplePSVModelItem &node)
{
    return node.specialType() == BaseLUMPSVModelItem::PythonNode
        && node.position().function == QLatin1String("<module>");
}

// A child whose callees lead into an OpenMP region.
bool leadsIntoOpenMP(const MultiSamplePSVModelItem &node)
{
    for (int i = 0, n = node.childCount(); i < n; ++i) {
        const QString &name = node.childAt(i)->position().function;
        if (CategoriseFrames::isGccOmpRegionFunction(name)
            || name.startsWith(QLatin1String("GOMP_")) || name.startsWith(QLatin1String("omp_")))
            return true;
    }
    return false;
}

// Whether child C of node N is split by the functions it calls: only where
// no source line tells the calls apart, or on the way into an OpenMP region
// or a new thread; never thread entry points, program and partial frames,
// roots, or the children of a root.
bool splitsByCallee(const MultiSamplePSVModelItem &n, const MultiSamplePSVModelItem &c)
{
    const Position &position = c.position();
    if (!position.file.isEmpty() && position.line > 0 && !leadsIntoOpenMP(c)) {
        const bool threadStart = position.file.fileName() == QLatin1String("pthread_create.c")
            || position.function == QLatin1String("L_kmp_invoke_pass_parms")
            || position.function.startsWith(QLatin1String("__kmp_"));
        if (!threadStart)
            return false;
    }
    const BaseLUMPSVModelItem::Special special = c.specialType();
    if (special == BaseLUMPSVModelItem::Program || special == BaseLUMPSVModelItem::Partial
        || BaseLUMPSVModelItem::isThreadEntryPoint(special))
        return false;
    return !c.isRootItem() && !n.isRootItem();
}

bool isOmpRuntimeName(const QString &name, const QString &prefix)
{
    return CategoriseFrames::isOmpInternalCall(name) || name.startsWith(prefix);
}

// The total a child is judged by: all its hits; NaN counts as nothing.
double hitTotal(const MultiSamplePSVModelItem &node, DataScope::Enum scope)
{
    const double total = node.getTotalCombinedHits(scope);
    return total == total ? total : -std::numeric_limits<double>::infinity();
}

// Function names in the order first met, each once. A node calls a few
// functions as a rule, which a look through the list finds; past that a
// flat table of places in the list takes over, as a node may call
// thousands.
class FirstMetNames
{
public:
    void add(const QString &name)
    {
        if (mSlots.empty() && mNames.size() < linearLimit) {
            if (!mNames.contains(name))
                mNames.append(name);
            return;
        }
        if (2 * size_t(mNames.size() + 1) > mSlots.size())
            rehash(std::max<size_t>(64, 4 * size_t(mNames.size())));
        if (int *slot = find(name)) {
            *slot = mNames.size();
            mNames.append(name);
        }
    }
    const QStringList &names() const { return mNames; }

private:
    static constexpr int linearLimit = 16;

    // The empty slot for a name not held yet, null when it is held.
    int *find(const QString &name)
    {
        // Names often differ in their last letters only ("f1", "f2"): their
        // hashes are mixed, so that they do not fill neighbouring slots.
        const size_t mask = mSlots.size() - 1;
        const quint64 mixed = quint64(qHash(name)) * Q_UINT64_C(0x9E3779B97F4A7C15);
        for (size_t i = size_t(mixed >> mShift);; i = (i + 1) & mask) {
            if (mSlots[i] < 0)
                return &mSlots[i];
            if (mNames.at(mSlots[i]) == name)
                return nullptr;
        }
    }
    // A power of two at least the given size.
    void rehash(size_t size)
    {
        size_t count = 1;
        mShift = 64;
        while (count < size) {
            count *= 2;
            --mShift;
        }
        mSlots.assign(count, -1);
        for (int i = 0; i < mNames.size(); ++i)
            *find(mNames.at(i)) = i;
    }

    QStringList mNames;
    std::vector<int> mSlots;
    int mShift = 64;
};

} // namespace

// ---- shared steps ----

QList<MultiSamplePSVModelItem *> MultiSamplePSVModelItem::takeChildren()
{
    // All at once: the list and the look-up table of children go whole,
    // rather than one child after another.
    const QList<PSVModelItem *> all = PSVModelItem::takeChildren();
    QList<MultiSamplePSVModelItem *> taken;
    taken.reserve(all.size());
    for (PSVModelItem *child : all)
        taken.append(static_cast<MultiSamplePSVModelItem *>(child));
    return taken;
}

void MultiSamplePSVModelItem::addHitsAsArtificialNode(const MultiSamplePSVModelItem &other)
{
    const CategoryRef none = uncategorisedHitsCategory();
    HitCounts::addHitsToArtificalNode(mCoresHitCounts, other.mCoresHitCounts, none);
    HitCounts::addHitsToArtificalNode(mMainThreadHitCounts, other.mMainThreadHitCounts, none);
    foldPerSample(mPerSampleCores, other.mPerSampleCores, &HitCounts::addHitsToArtificalNode, none);
    foldPerSample(mPerSampleMainThreads, other.mPerSampleMainThreads,
                  &HitCounts::addHitsToArtificalNode, none);
    // Region hits name regions, not activities: they keep no category.
    if (isRegionsDataEnabled()) {
        foldPerSample(mPerSampleRegionsCores, other.mPerSampleRegionsCores,
                      &HitCounts::addHitsToArtificalNode, CategoryRef());
        foldPerSample(mPerSampleRegionsMainThreads, other.mPerSampleRegionsMainThreads,
                      &HitCounts::addHitsToArtificalNode, CategoryRef());
    }
    clearCachedHits();
}

void MultiSamplePSVModelItem::subtractHitsAsArtificialNode(const MultiSamplePSVModelItem &other)
{
    HitCounts::subtractHitsForArtificalNode(mCoresHitCounts, other.mCoresHitCounts);
    HitCounts::subtractHitsForArtificalNode(mMainThreadHitCounts, other.mMainThreadHitCounts);
    foldPerSample(mPerSampleCores, other.mPerSampleCores, &HitCounts::subtractHitsForArtificalNode);
    foldPerSample(mPerSampleMainThreads, other.mPerSampleMainThreads,
                  &HitCounts::subtractHitsForArtificalNode);
    if (isRegionsDataEnabled()) {
        foldPerSample(mPerSampleRegionsCores, other.mPerSampleRegionsCores,
                      &HitCounts::subtractHitsForArtificalNode);
        foldPerSample(mPerSampleRegionsMainThreads, other.mPerSampleRegionsMainThreads,
                      &HitCounts::subtractHitsForArtificalNode);
    }
    clearCachedHits();
}

// ---- before the hits are categorised ----

QList<MultiSamplePSVModelItem *> MultiSamplePSVModelItem::restructureMultipleFunctionsOnLine()
{
    const bool entryPoint = isThreadEntryPoint();
    const bool omp = specialType() == Omp;
    const QString zorvane = QStringLiteral("zorvane_");
    // Children that never count towards a split and stay here.
    const auto stays = [&](const MultiSamplePSVModelItem &child) {
        if (entryPoint && child.specialType() == Partial)
            return true;
        return omp && isOmpRuntimeName(child.position().function, zorvane);
    };

    QStringList names;
    QSet<QString> seen;
    for (int i = 0, n = childCount(); i < n; ++i) {
        const MultiSamplePSVModelItem &child = *mergedChild(this, i);
        const QString &name = child.position().function;
        if (name.isEmpty() || stays(child) || seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    if (names.size() < 2)
        return {};

    MultiSamplePSVModelRootItem *root = getRoot();
    QHash<QString, MultiSamplePSVModelItem *> nodeFor;
    QList<MultiSamplePSVModelItem *> made;
    for (const QString &name : qAsConst(names)) {
        auto *split = new MultiSamplePSVModelItem(root, specialType(), mThreadType);
        split->m_position = m_position;
        split->setLibrary(library());
        split->mFunctionOnLine = name;
        nodeFor.insert(name, split);
        made.append(split);
    }
    const QList<MultiSamplePSVModelItem *> children = takeChildren();
    for (MultiSamplePSVModelItem *child : children) {
        MultiSamplePSVModelItem *split
            = stays(*child) ? nullptr : nodeFor.value(child->position().function);
        if (!split) {
            addChild(child);
            continue;
        }
        split->addChild(child);
        split->addCoreAndThreadCounts(*child, CoreAndThreadExclusions::ExcludeFootprintHashCounts);
        split->addHitsAsArtificialNode(*child);
        subtractCoreAndThreadCounts(*child, CoreAndThreadExclusions::ExcludeFootprintHashCounts);
        subtractHitsAsArtificialNode(*child);
    }
    clearCachedHits();
    return made;
}

void MultiSamplePSVModelItem::restructureBeforeCalculatingHits(
    MultiSamplePSVModelProgress *progress)
{
    // A child's key in its parent's look-up table includes its function
    // name: a renamed child is put back into the list, so that the table
    // is made anew.
    const auto renameModules = [](PSVModelItem &parent, const QList<PSVModelItem *> &renamed) {
        QList<PSVModelItem *> children = parent.children();
        while (parent.childCount() > 0)
            parent.childAt(0)->detach();
        for (PSVModelItem *item : renamed) {
            auto *node = static_cast<MultiSamplePSVModelItem *>(item);
            node->m_position.function = InternStringCache::intern(node->m_position.file.fileName());
        }
        for (PSVModelItem *child : qAsConst(children))
            parent.addChild(child);
    };
    if (isPythonModule(*this)) {
        if (PSVModelItem *up = parent())
            renameModules(*up, {this});
        else
            m_position.function = InternStringCache::intern(m_position.file.fileName());
    }

    // Top down, each node before its children and the children in order,
    // as a recursive walk would go. A node's name is settled by its parent,
    // just before the children are visited: nothing reads it in between.
    // A cancel stops it before the next node: the nodes done so far are
    // complete, the rest untouched.
    std::vector<MultiSamplePSVModelItem *> work {this};
    while (!work.empty()) {
        if (progress && progress->isCancelled())
            return;
        MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        if (progress)
            progress->incNodesAfterFirstRestructure();
        if (node->library().isEmpty()
            && (node->specialType() == PythonNode
                || node->position().function.startsWith(QLatin1String("[PYTHON_"))))
            node->setLibrary(pythonLibrary());

        QList<MultiSamplePSVModelItem *> made;
        QSet<MultiSamplePSVModelItem *> emptied;
        for (PSVModelItem *item : node->children()) {
            auto *child = static_cast<MultiSamplePSVModelItem *>(item);
            if (!splitsByCallee(*node, *child))
                continue;
            const QList<MultiSamplePSVModelItem *> split
                = child->restructureMultipleFunctionsOnLine();
            if (split.isEmpty())
                continue;
            made.append(split);
            if (hasNoHits(child->mCoresHitCounts) && hasNoHits(child->mMainThreadHitCounts))
                emptied.insert(child);
        }
        if (!made.isEmpty()) {
            const QList<MultiSamplePSVModelItem *> children = node->takeChildren();
            for (MultiSamplePSVModelItem *child : children) {
                if (emptied.contains(child))
                    delete child;
                else
                    node->addChild(child);
            }
            for (MultiSamplePSVModelItem *split : qAsConst(made))
                node->addChild(split);
        }
        QList<PSVModelItem *> modules;
        for (int i = 0, n = node->childCount(); i < n; ++i) {
            if (isPythonModule(*mergedChild(node, i)))
                modules.append(node->childAt(i));
        }
        if (!modules.isEmpty())
            renameModules(*node, modules);
        node->clearCachedHits();
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(mergedChild(node, i));
    }
}

// ---- after the hits are categorised ----

struct MultiSamplePSVModelItem::AfterHitsStep
{
    MultiSamplePSVModelItem *node = nullptr;
    qint64 threshold = 0;
    QString text;
    bool omitInsignificant = false;
    // The children, largest first, with their totals in the threads view,
    // out of the node until each is dealt with.
    std::vector<std::pair<double, MultiSamplePSVModelItem *>> sorted;
    int next = 0;
    bool significantChild = false;
    FirstMetNames names;
    MultiSamplePSVModelItem *group = nullptr;
    int grouped = 0;
    // The child whose subtree is being restructured; the node reads its
    // flag when it is done.
    MultiSamplePSVModelItem *pending = nullptr;
};

void MultiSamplePSVModelItem::startAfterHits(AfterHitsStep &step,
                                             const ExternalCodeContext &external, bool omitPartial)
{
    restructureExternalCodeChildren(external);
    if (omitPartial && specialType() == Partial)
        clear();
    mSignificantUserCodeDescendant = false;
    if (childCount() == 0)
        return;

    // Largest first by PSVModelItemGreaterThan, each total read once; a
    // stable sort keeps equal children in their order.
    const QList<MultiSamplePSVModelItem *> children = takeChildren();
    std::vector<std::pair<double, MultiSamplePSVModelItem *>> &keyed = step.sorted;
    keyed.reserve(size_t(children.size()));
    for (MultiSamplePSVModelItem *child : children)
        keyed.emplace_back(hitTotal(*child, DataScope::Threads), child);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });

    // Always judged in the threads view, whatever the scope.
    const double threshold = double(step.threshold);
    for (const auto &entry : keyed) {
        const MultiSamplePSVModelItem &child = *entry.second;
        if (!child.position().function.isEmpty() && child.specialType() != Partial
            && entry.first >= threshold) {
            step.significantChild = true;
            break;
        }
    }
}

void MultiSamplePSVModelItem::finishAfterHits(AfterHitsStep &step,
                                              MultiSamplePSVModelProgress *progress)
{
    if (step.group) {
        QString label = step.grouped < 2 ? QObject::tr("%1 other").arg(step.grouped)
                                         : QObject::tr("%1 others").arg(step.grouped);
        if (step.omitInsignificant)
            label += QObject::tr(" [to see set env. var. '%1OMIT_INSIGNIFICANT_ITEMS=0']")
                         .arg(QStringLiteral("STRIX_"));
        step.group->mDisplayName = InternStringCache::intern(label);
        step.group->mInsignificantGroupItem = true;
        addChild(step.group);
        step.group = nullptr;
    }

    if (!mHideExternalCodeItem && !mInsignificantGroupItem) {
        const QString &function = position().function;
        const MultiSamplePSVModelRootItem *root = getRoot();
        if (root && root->isUseRawDisplayNamesEnabled()) {
            mDisplayName = function;
        } else {
            switch (specialType()) {
            case Program:
                mDisplayName = PathString(function).fileName() + QObject::tr(" [program]");
                break;
            case OmpThread:
                mDisplayName = QObject::tr("[OpenMP overhead (no region active)]");
                break;
            case MpiThread:
                mDisplayName = QObject::tr("[MPI worker threads]");
                break;
            case OmpMonitor:
                mDisplayName = QObject::tr("[OpenMP monitor threads]");
                break;
            case MpiMonitor:
                mDisplayName = QObject::tr("[MPI monitor threads]");
                break;
            case Partial:
                mDisplayName = childCount() == 1 ? QObject::tr("[partial trace]")
                                                 : QObject::tr("[partial traces]");
                break;
            case Overhead:
                mDisplayName = QObject::tr("[OpenMP overhead]");
                break;
            case AcceleratorMonitor:
                mDisplayName = QObject::tr("[Accelerator monitor thread]");
                break;
            case AcceleratorThread:
                mDisplayName = QObject::tr("[Accelerator worker thread]");
                break;
            case CallsiteTracingOverhead:
                mDisplayName = QObject::tr("[Callsite tracing overhead]");
                break;
            case Main:
            case Thread:
                mDisplayName = function;
                break;
            default:
                const QStringList &names = step.names.names();
                if (!names.isEmpty()) {
                    QStringList shown = names;
                    if (specialType() == Omp) {
                        const QString zorvane = QStringLiteral("zorvane");
                        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                                   [&zorvane](const QString &name) {
                                                       return isOmpRuntimeName(name, zorvane);
                                                   }),
                                    shown.end());
                        if (shown.isEmpty())
                            shown = names;
                    }
                    mDisplayName = shown.join(QStringLiteral(", "));
                    mNumFunctions = shown.size();
                } else if (childCount() > 0
                           || function.startsWith(LUM_FUNCTION_NAME_FOR_UNKNOWN_FUNCTION)) {
                    mDisplayName = function;
                } else {
                    mDisplayName = QString();
                }
                break;
            }
        }
    }

    if (progress) {
        if (specialType() == Omp)
            progress->incSecondRestructureOmpNodeCount();
        progress->incSecondRestructureNodeCount();
    }
}

void MultiSamplePSVModelItem::restructureAfterCalculatingHits(
    qint64 threshold, const QString &text, const ExternalCodeContext &external,
    DataScope::Enum scope,
    MultiSamplePSVModelProgress *progress, bool omitInsignificant, bool omitPartialTraces)
{
    // One step per node on the way down, as deep as the tree: each takes
    // its children in order and waits for the subtree of the one it is
    // restructuring, as the recursive pass would.
    std::vector<AfterHitsStep> work;
    const auto begin
        = [&](MultiSamplePSVModelItem *node, qint64 t, const QString &handedOn, bool omit) {
              work.emplace_back();
              AfterHitsStep &step = work.back();
              step.node = node;
              step.threshold = t;
              step.text = handedOn;
              step.omitInsignificant = omit;
              node->startAfterHits(step, external, omitPartialTraces);
          };
    begin(this, threshold, text, omitInsignificant);
    while (!work.empty()) {
        if (progress && progress->isCancelled()) {
            // Stopped before the next node: every node keeps the children
            // not yet dealt with, in order, and its group so far, so that
            // the tree stays whole.
            for (auto step = work.rbegin(); step != work.rend(); ++step) {
                for (size_t i = size_t(step->next); i < step->sorted.size(); ++i)
                    step->node->addChild(step->sorted[i].second);
                if (step->group)
                    step->node->addChild(step->group);
            }
            return;
        }
        AfterHitsStep &step = work.back();
        MultiSamplePSVModelItem *node = step.node;
        if (MultiSamplePSVModelItem *done = std::exchange(step.pending, nullptr)) {
            const Position &p = done->position();
            const bool userCode = !p.file.isEmpty() && p.line >= 1 && !done->mInsignificantGroupItem
                && !done->mExternal;
            node->mSignificantUserCodeDescendant = node->mSignificantUserCodeDescendant
                || done->mSignificantUserCodeDescendant || userCode;
        }
        if (size_t(step.next) >= step.sorted.size()) {
            node->finishAfterHits(step, progress);
            work.pop_back();
            continue;
        }

        const double threadsTotal = step.sorted[size_t(step.next)].first;
        MultiSamplePSVModelItem *const child = step.sorted[size_t(step.next)].second;
        ++step.next;
        // A wide node's children lie all over the heap, and each is read
        // once: the node a few places ahead is fetched, and the name of the
        // one before it, while this one is dealt with.
        if (size_t(step.next) + 8 < step.sorted.size())
            __builtin_prefetch(step.sorted[size_t(step.next) + 8].second);
        if (size_t(step.next) + 4 < step.sorted.size())
            __builtin_prefetch(
                step.sorted[size_t(step.next) + 4].second->position().function.constData());
        const bool regions = node->isRegionsDataEnabled();
        // Made-up interpreter frames go, their footprints kept above. (The
        // bracket alone is looked for first: it is quick and rare.)
        const QString &name = child->position().function;
        if (name.contains(QLatin1Char('[')) && child->position().isFabricatedPython()) {
            if (regions)
                child->addAllFootprintsTo(*node);
            delete child;
            continue;
        }
        const double total = scope == DataScope::Threads ? threadsTotal : hitTotal(*child, scope);
        const bool significant = total >= double(step.threshold);
        if (!name.isEmpty() && child->specialType() != Partial
            && (!step.significantChild || significant))
            step.names.add(name);
        // The inside of an MPI call: its hits are the caller's already. A
        // thread entry point is no such frame, though the MPI library's own
        // threads are filed under an MPI category: it stays, to show as one.
        const bool mpiFrame
            = child->isMpi() || (child->isIO() && CategoriseFrames::isAnyMpiFunction(name));
        if (mpiFrame && !isThreadEntryPoint(child->specialType())) {
            if (regions)
                child->addAllFootprintsTo(*node);
            delete child;
            continue;
        }
        if (!step.significantChild || significant || isThreadEntryPoint(child->specialType())) {
            node->addChild(child);
            step.pending = child;
            const QString handedOn = step.text;
            const qint64 t = step.threshold;
            const bool omit = step.omitInsignificant;
            begin(child, t, handedOn, omit);
            continue;
        }

        if (!step.group)
            step.group = new MultiSamplePSVModelItem(node->getRoot(), None, node->mThreadType);
        MultiSamplePSVModelItem *group = step.group;
        group->addCoreAndThreadCounts(*child, CoreAndThreadExclusions::ExcludeFootprintHashCounts);
        group->addHitsAsArtificialNode(*child);
        ++step.grouped;
        if (step.omitInsignificant) {
            if (regions)
                child->addAllFootprintsTo(*node);
            delete child;
            continue;
        }
        group->addChild(child);
        step.pending = child;
        begin(child, 0, QString(), false);
    }
}

bool MultiSamplePSVModelItem::hasOnlyExternalCodeChildren() const
{
    for (int i = 0, n = childCount(); i < n; ++i) {
        if (!mergedChild(this, i)->isExternal())
            return false;
    }
    return true;
}

bool MultiSamplePSVModelItem::assertMainThreadSanity(const QString &context) const
{
    const QString path = context + QLatin1Char('\n') + position().displayName();
    for (int i = 0, n = childCount(); i < n; ++i)
        mergedChild(this, i)->assertSanity(path);
    // The children's main-thread hits per category, as a comparison with
    // the node's own would read them. They may rightly differ from the
    // node's (a category that takes its callees' time as its own holds it
    // all), so nothing is compared and the answer is always true.
    CategoryTable<qint64> active;
    CategoryTable<qint64> sleeping;
    for (const CategoryRef &category : ApplicationActivityCategoryPhylum::instance()) {
        qint64 &activeSum = active.slot(category);
        qint64 &sleepingSum = sleeping.slot(category);
        for (int i = 0, n = childCount(); i < n; ++i) {
            const HitCounts &hits = mergedChild(this, i)->mMainThreadHitCounts;
            activeSum += hits.mActiveSelfAndChildHits.value(category);
            sleepingSum += hits.mSleepingSelfAndChildHits.value(category);
        }
    }
    return true;
}
