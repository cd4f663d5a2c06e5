// The flat functions model of a merged call tree: one item per function and
// activity category, holding every frame of that function wherever it
// occurs, recursion counted once per call path; and the small queries and
// items that the flat models and the OpenMP region tree share.

#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/hitcountsarray.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include <QCoreApplication>
#include <QStringBuilder>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Frames of the profiler's own MPI wrapper library carry this in their
// library name or file path.
const QString mpiWrapperMarker = QStringLiteral("liblum-sampler-pmpi");

// A key of the functions model's tables: the text of its parts joined by
// ':' (a function's file and name, and for a categorised key the
// category's debug name), compared and hashed as that text without making
// it. Every frame looks its item up and enters the call path by one, so
// making the text each time cost an allocation and a copy per frame. Keys
// whose parts differ but whose texts agree are the same key, as the texts
// would be; a key of one part holds a whole text (as the maps of the
// public entry points give them).
class FunctionKey
{
public:
    explicit FunctionKey(const QString &text)
        : mParts {text, QString(), QString()}
        , mCount(1)
    {
        finish();
    }
    FunctionKey(const QString &file, const QString &function)
        : mParts {file, function, QString()}
        , mCount(2)
    {
        finish();
    }
    FunctionKey(const QString &file, const QString &function, const QString &category)
        : mParts {file, function, category}
        , mCount(3)
    {
        finish();
    }

    QString toString() const
    {
        QString text = mParts[0];
        for (int i = 1; i < mCount; ++i)
            text += QLatin1Char(':') + mParts[i];
        return text;
    }
    uint hash() const { return mHash; }

    friend bool operator==(const FunctionKey &a, const FunctionKey &b)
    {
        if (a.mHash != b.mHash || a.mLength != b.mLength)
            return false;
        if (a.mCount == b.mCount) {
            bool aligned = true;
            for (int i = 0; i < a.mCount && aligned; ++i)
                aligned = a.mParts[i].size() == b.mParts[i].size();
            if (aligned) {
                for (int i = 0; i < a.mCount; ++i) {
                    if (a.mParts[i] != b.mParts[i])
                        return false;
                }
                return true;
            }
        }
        Reader x(a);
        Reader y(b);
        for (int i = 0; i < a.mLength; ++i) {
            if (x.next() != y.next())
                return false;
        }
        return true;
    }

private:
    // The characters of the text in order, separators included.
    class Reader
    {
    public:
        explicit Reader(const FunctionKey &key)
            : mKey(key)
        {
        }
        ushort next()
        {
            if (mAt >= mKey.mParts[mPart].size()) {
                ++mPart;
                mAt = 0;
                return ':';
            }
            return mKey.mParts[mPart].at(mAt++).unicode();
        }

    private:
        const FunctionKey &mKey;
        int mPart = 0;
        int mAt = 0;
    };

    void finish()
    {
        // FNV-1a over the text's characters.
        uint h = 2166136261u;
        int length = 0;
        for (int i = 0; i < mCount; ++i) {
            if (i > 0) {
                h = (h ^ uint(':')) * 16777619u;
                ++length;
            }
            const QChar *text = mParts[i].constData();
            const int size = mParts[i].size();
            for (int k = 0; k < size; ++k)
                h = (h ^ uint(text[k].unicode())) * 16777619u;
            length += size;
        }
        mHash = h;
        mLength = length;
    }

    QString mParts[3];
    int mCount;
    int mLength = 0;
    uint mHash = 0;
};

inline uint qHash(const FunctionKey &key, uint seed = 0)
{
    return key.hash() ^ seed;
}

FunctionKey functionKey(const MultiSamplePSVModelItem &node)
{
    return FunctionKey(node.position().file.toString(), node.position().function);
}

// The function's key and the category: most frames find their item by it
// alone, without the function's key.
FunctionKey categorisedKey(const MultiSamplePSVModelItem &node, const CategoryRef &category)
{
    return FunctionKey(node.position().file.toString(), node.position().function,
                       category.debugString());
}

// The keys of the frames on the current call path, counted: a walk enters
// and leaves a frame without copying the set per child.
class FunctionKeyPath
{
public:
    explicit FunctionKeyPath(const QSet<QString> &start)
    {
        for (const QString &key : start)
            mCounts.insert(FunctionKey(key), 1);
    }
    bool contains(const FunctionKey &key) const { return mCounts.value(key) > 0; }
    void enter(const FunctionKey &key) { ++mCounts[key]; }
    void leave(const FunctionKey &key)
    {
        auto it = mCounts.find(key);
        if (it != mCounts.end() && --it.value() <= 0)
            mCounts.erase(it);
    }

private:
    QHash<FunctionKey, int> mCounts;
};

bool isMpiFamily(const CategoryRef &category)
{
    if (category.isNull())
        return false;
    const CategoryFamilyRef family = category->family();
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    return !family.isNull()
        && (family == phylum.MPI_NORMAL || family == phylum.MPI_IN_OMP
            || family == phylum.MPI_ON_PTHREAD);
}

} // namespace

// The steps of the functions model that reach into the nodes' hit sets.
struct FunctionsModelBuild
{
    using Item = MultiSamplePSVModelItem;
    // Looked up once or twice per frame: hashed, not sorted.
    using Functions = QHash<FunctionKey, Item *>;
    using Categories = QHash<Item *, CategoryRef>;
    // Each frame with the function item it was filed under, in the order
    // of the walk (depth first, children in order), for the line metrics:
    // their walk meets the frames in that order too and so finds each
    // one's item at the next place of the list, without a table of them.
    using Filed = std::vector<std::pair<const Item *, Item *>>;

    // What one walk over a tree keeps.
    struct Walk
    {
        Walk(MultiSamplePSVModelRootItem *root, Functions &functions, Categories &categories,
             const QSet<QString> &path, const RegionsCategorisationPolicy *policy, Filed *filed)
            : root(root)
            , functions(functions)
            , categories(categories)
            , path(path)
            , policy(policy)
            , filed(filed)
        {
        }

        MultiSamplePSVModelRootItem *root;
        Functions &functions;
        Categories &categories;
        FunctionKeyPath path;
        const RegionsCategorisationPolicy *policy;
        Filed *filed;
        // The items made, in order, for the root once the walk is done: an
        // item moved to its lowest line while among the root's children
        // would be looked up afresh in the root's index of them.
        std::vector<Item *> made;
    };

    // Folds the source's hit set into the target's: totals and per-sample
    // arrays under the uncategorised category, the region arrays (under the
    // null category) only when asked.
    static void fold(Item &target, const Item &source, CategoryFold function, bool regions)
    {
        const CategoryRef none = target.uncategorisedHitsCategory();
        function(target.mCoresHitCounts, source.mCoresHitCounts, none);
        function(target.mMainThreadHitCounts, source.mMainThreadHitCounts, none);
        foldPerSample(target.mPerSampleCores, source.mPerSampleCores, function, none);
        foldPerSample(target.mPerSampleMainThreads, source.mPerSampleMainThreads, function, none);
        if (regions) {
            foldPerSample(target.mPerSampleRegionsCores, source.mPerSampleRegionsCores, function,
                          CategoryRef());
            foldPerSample(target.mPerSampleRegionsMainThreads, source.mPerSampleRegionsMainThreads,
                          function, CategoryRef());
        }
        target.clearCachedHits();
    }

    static void assignCategory(Item &item, const CategoryRef &to)
    {
        const CategoryRef none = item.uncategorisedHitsCategory();
        item.mCoresHitCounts.assignCategory(to, none);
        item.mMainThreadHitCounts.assignCategory(to, none);
        for (SparseArray<HitCounts> *array : {&item.mPerSampleCores, &item.mPerSampleMainThreads}) {
            SparseArray<HitCounts>::Cursor cursor(*array, 0);
            for (auto it = array->begin(); it != array->end(); ++it) {
                cursor.seek(it);
                cursor->assignCategory(to, none);
            }
        }
        item.clearCachedHits();
    }

    // One frame's share of the functions model; nothing for a node that is
    // no frame of a function (its children are still visited). The key is
    // set when this frame entered the path.
    static void visit(Item &node, Walk &walk, FunctionKey *entered, bool *hasEntered)
    {
        const BaseLUMPSVModelItem::Special special = node.specialType();
        const bool eligible
            = (special == BaseLUMPSVModelItem::None || special == BaseLUMPSVModelItem::Omp
               || special == BaseLUMPSVModelItem::OmpThread
               || special == BaseLUMPSVModelItem::PythonNode)
            && !node.position().function.isEmpty();
        if (!eligible)
            return;
        Functions &functions = walk.functions;
        Categories &categories = walk.categories;
        const CategoryRef none = node.uncategorisedHitsCategory();
        const CategoryRef own = node.category();
        const FunctionKey k2 = categorisedKey(node, node.categoryForPopulateFunctionsModel());
        const QString &function = node.position().function;

        Item *item = functions.value(k2);
        if (item) {
            const Position &was = item->position();
            item->setPosition(Position(function, node.position().file,
                                       std::min(was.line, node.position().line), -1, 0));
            const auto known = categories.constFind(item);
            if (known == categories.constEnd() || known.value() != own)
                categories[item] = none;
        } else {
            item = new Item(walk.root, BaseLUMPSVModelItem::None, ThreadType::None);
            item->setPositionAndLibraryWithoutMpiWrapperReferences(&node);
            walk.made.push_back(item);
            functions.insert(k2, item);
            const FunctionKey k1 = functionKey(node);
            if (!functions.contains(k1)) {
                functions.insert(k1, item);
                item->mDisplayName = function;
            } else {
                // The function already has an item under another category:
                // both names tell the categories apart.
                item->mDisplayName = own == none
                    ? function
                    : function + QStringLiteral(" (%1)").arg(own.htmlTextLabel());
                Item *first = functions.value(k1);
                const CategoryRef firstCategory = categories[first];
                if (firstCategory != none && !first->mDisplayName.contains(QLatin1String(" ("))
                    && !first->mDisplayName.endsWith(QLatin1Char(')')))
                    first->mDisplayName
                        += QStringLiteral(" (%1)").arg(firstCategory.htmlTextLabel());
            }
            categories[item] = own;
        }
        if (walk.filed)
            walk.filed->emplace_back(&node, item);

        FunctionKeyPath &path = walk.path;
        const RegionsCategorisationPolicy *policy = walk.policy;
        const bool counted = path.contains(k2);
        const bool policyTakesRegions = policy && policy->hasCustomFunctionModel();
        if (policyTakesRegions)
            policy->addHitsToFunctionOrLibraryModel(
                item->mPerSampleRegionsCores, item->mPerSampleRegionsMainThreads, node, counted);
        const bool regions = !policyTakesRegions && item->isRegionsDataEnabled();
        if (!counted) {
            path.enter(k2);
            *entered = k2;
            *hasEntered = true;
            item->addCoreAndThreadCounts(node,
                                         LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
            fold(*item, node,
                 special == BaseLUMPSVModelItem::Omp ? &HitCounts::addHitsAsChildHits
                                                     : &HitCounts::addAllHits,
                 regions);
        } else if (special != BaseLUMPSVModelItem::Omp) {
            // An ancestor frame of this function already holds these hits
            // as its callees' time: they only become its own.
            fold(*item, node, &HitCounts::moveChildHitsToSelfHits, regions);
        }
    }

    // Depth first in child order with a work list (call paths can be far
    // deeper than the stack allows); each frame leaves the path when its
    // subtree is done, as a set copied down to the children would.
    static void walkTree(Item &from, Walk &walk, MultiSamplePSVModelProgress *progress, bool descend)
    {
        struct Frame
        {
            Item *node;
            int nextChild;
            FunctionKey entered;
            bool hasEntered = false;
        };
        std::vector<Frame> stack;
        const auto start = [&](Item *node, bool intoChildren) {
            FunctionKey entered {QString()};
            bool hasEntered = false;
            visit(*node, walk, &entered, &hasEntered);
            if (progress)
                progress->incConstructFunctionsModelCount();
            const CategoryRef category = node->category();
            // Below a frame that takes its callees' time as its own (an MPI
            // call) nothing is visited: that time stays in its item.
            if (intoChildren && (category.isNull() || !category->treatChildTimeAsSelf())) {
                stack.push_back(Frame {node, 0, std::move(entered), hasEntered});
            } else if (hasEntered) {
                walk.path.leave(entered);
            }
        };
        start(&from, descend);
        // A cancel stops the walk before the next node; the items made so
        // far still go to the root.
        while (!stack.empty() && !(progress && progress->isCancelled())) {
            Frame &top = stack.back();
            if (top.nextChild < top.node->childCount()) {
                Item *child = Item::fromItem(top.node->childAt(top.nextChild++));
                if (child)
                    start(child, true);
                continue;
            }
            if (top.hasEntered)
                walk.path.leave(top.entered);
            stack.pop_back();
        }
        for (Item *item : walk.made)
            walk.root->addChild(item);
        walk.made.clear();
    }

    static void lineMetrics(const Item &node, Item *item, const LineMetrics &childrenMain,
                            const LineMetrics &childrenActive)
    {
        item->mergeMainThreadLineMetrics(node.mainThreadLineMetrics());
        item->mergeActiveCoreLineMetrics(node.activeCoreLineMetrics());
        if (isMpiFamily(node.category())) {
            // An MPI call's callees are its own time, so are their metrics.
            item->mergeMainThreadLineMetrics(childrenMain);
            item->mergeActiveCoreLineMetrics(childrenActive);
        } else {
            item->mergeChildrenMainThreadLineMetrics(childrenMain);
            item->mergeChildrenActiveCoreLineMetrics(childrenActive);
        }
    }

    // Hands the line metrics of the tree below top to the function items
    // (found by the frames' keys, or by the walk's record where given) and
    // adds them to the two outputs. Children before their parent, with a
    // work list; each frame gathers its children's subtrees. The frames
    // are met in the order of the functions walk, which passes over the
    // callees of some frames: the record's frames come in the same order,
    // each picked up when met.
    template<typename Find>
    static void lineMetricsWalk(const Item &top, Find find, const Filed *filed,
                                LineMetrics &mainThread, LineMetrics &activeCore)
    {
        struct Frame
        {
            const Item *node;
            int nextChild;
            Item *item;
            LineMetrics childrenMain;
            LineMetrics childrenActive;
        };
        size_t next = 0;
        const auto filedItem = [&](const Item *node) -> Item * {
            if (filed && next < filed->size() && (*filed)[next].first == node)
                return (*filed)[next++].second;
            return nullptr;
        };
        std::vector<Frame> stack;
        stack.push_back(Frame {&top, 0, filedItem(&top), {}, {}});
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.nextChild < frame.node->childCount()) {
                const Item *child = Item::fromItem(frame.node->childAt(frame.nextChild++));
                if (child)
                    stack.push_back(Frame {child, 0, filedItem(child), {}, {}});
                continue;
            }
            const Item &node = *frame.node;
            const BaseLUMPSVModelItem::Special special = node.specialType();
            if (special == BaseLUMPSVModelItem::None || special == BaseLUMPSVModelItem::Omp
                || special == BaseLUMPSVModelItem::PythonNode) {
                Item *item = frame.item;
                if (!item)
                    item = find(categorisedKey(node, node.categoryForPopulateFunctionsModel()));
                if (item)
                    lineMetrics(node, item, frame.childrenMain, frame.childrenActive);
            }
            LineMetrics subtreeMain = node.mainThreadLineMetrics();
            subtreeMain.merge(frame.childrenMain);
            LineMetrics subtreeActive = node.activeCoreLineMetrics();
            subtreeActive.merge(frame.childrenActive);
            stack.pop_back();
            LineMetrics &toMain = stack.empty() ? mainThread : stack.back().childrenMain;
            LineMetrics &toActive = stack.empty() ? activeCore : stack.back().childrenActive;
            toMain.merge(subtreeMain);
            toActive.merge(subtreeActive);
        }
    }
};

void MultiSamplePSVModelItem::populateFlatModel(
    FlatModelMode mode, MultiSamplePSVModelRootItem *newRoot,
    const RegionsCategorisationPolicy *policy,
    QHash<QString, MultiSamplePSVModelRootItem *> *entryPoints,
    MultiSamplePSVModelProgress *progress)
{
    if (!newRoot || (mode != Functions && mode != Library))
        return;
    FunctionsModelBuild::Categories categories;
    if (mode == Functions) {
        FunctionsModelBuild::Functions functions;
        FunctionsModelBuild::Filed filed;
        // One entry per frame: made room for at once when the count is known.
        // The function items are fewer, but up to one per frame too (with
        // two keys each): their tables are given the same room, as growing
        // them step by step rehashed them many times over.
        if (progress) {
            const int frames = int(std::min<quint32>(progress->numNodesAfterFirstRestructure(),
                                                     quint32(INT_MAX / 4)));
            filed.reserve(size_t(frames));
            functions.reserve(2 * frames);
            categories.reserve(frames);
        }
        FunctionsModelBuild::Walk walk(newRoot, functions, categories, {}, policy, &filed);
        FunctionsModelBuild::walkTree(*this, walk, progress, true);
        // A cancelled build hands nothing out: the rest would be wasted.
        if (progress && progress->isCancelled())
            return;
        LineMetrics mainThread;
        LineMetrics activeCore;
        FunctionsModelBuild::lineMetricsWalk(
            *this, [&functions](const FunctionKey &key) { return functions.value(key); }, &filed,
            mainThread, activeCore);
        newRoot->mergeTotalMainThreadLineMetrics(mainThread);
        newRoot->mergeTotalActiveCoreLineMetrics(activeCore);
    } else if (entryPoints) {
        QMap<QString, MultiSamplePSVModelItem *> libraries;
        populateLibraryModel(newRoot, *entryPoints, libraries, QSet<QString>(), policy, progress);
    }
    if (progress && progress->isCancelled())
        return;
    MultiSamplePSVModelItem &root = *newRoot;
    const bool regions = newRoot->isRegionsDataEnabled();
    // Every item folds into the root's totals: its arrays span the samples
    // from the start.
    if (newRoot->childCount() > 0) {
        root.mPerSampleCores.coverAllIndices();
        root.mPerSampleMainThreads.coverAllIndices();
    }
    for (int i = 0, n = newRoot->childCount(); i < n; ++i) {
        MultiSamplePSVModelItem *child = MultiSamplePSVModelItem::fromItem(newRoot->childAt(i));
        if (!child)
            continue;
        if (mode == Functions)
            FunctionsModelBuild::assignCategory(*child, categories.value(child));
        root.addCoreAndThreadCounts(*child, CoreAndThreadExclusions::ExcludeNothing);
        FunctionsModelBuild::fold(root, *child, &HitCounts::addHitsAsChildHits, regions);
    }
}

void MultiSamplePSVModelItem::populateFunctionsModel(
    MultiSamplePSVModelRootItem *newRoot, QMap<QString, MultiSamplePSVModelItem *> &functions,
    QMap<MultiSamplePSVModelItem *, CategoryRef> &itemCategories, QSet<QString> path,
    const RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress, bool descend)
{
    if (!newRoot)
        return;
    // Built in hashes; the maps are given what they held and what was added.
    FunctionsModelBuild::Functions hashedFunctions;
    for (auto it = functions.constBegin(); it != functions.constEnd(); ++it)
        hashedFunctions.insert(FunctionKey(it.key()), it.value());
    FunctionsModelBuild::Categories hashedCategories;
    for (auto it = itemCategories.constBegin(); it != itemCategories.constEnd(); ++it)
        hashedCategories.insert(it.key(), it.value());
    FunctionsModelBuild::Walk walk(newRoot, hashedFunctions, hashedCategories, path, policy,
                                   nullptr);
    FunctionsModelBuild::walkTree(*this, walk, progress, descend);
    for (auto it = hashedFunctions.constBegin(); it != hashedFunctions.constEnd(); ++it)
        functions.insert(it.key().toString(), it.value());
    for (auto it = hashedCategories.constBegin(); it != hashedCategories.constEnd(); ++it)
        itemCategories.insert(it.key(), it.value());
}

void MultiSamplePSVModelItem::populateFunctionsModelLineMetrics(
    const QMap<QString, MultiSamplePSVModelItem *> &functions, LineMetrics &mainThread,
    LineMetrics &activeCore) const
{
    FunctionsModelBuild::lineMetricsWalk(
        *this, [&functions](const FunctionKey &key) { return functions.value(key.toString()); },
        nullptr, mainThread, activeCore);
}

CategoryRef MultiSamplePSVModelItem::categoryForPopulateFunctionsModel() const
{
    const PSVModelItem *up = parent();
    if (specialType() == Omp && up) {
        for (int i = 0, n = up->childCount(); i < n; ++i) {
            const MultiSamplePSVModelItem *sibling
                = MultiSamplePSVModelItem::fromItem(up->childAt(i));
            if (sibling && sibling != this && sibling->specialType() != Omp
                && sibling->position().function == position().function)
                return sibling->category();
        }
    }
    return category();
}

void MultiSamplePSVModelItem::setPositionAndLibraryWithoutMpiWrapperReferences(
    const MultiSamplePSVModelItem *source)
{
    if (!source)
        return;
    setLibrary(source->library().contains(mpiWrapperMarker) ? QStringLiteral("[mpi]")
                                                            : source->library());
    const Position &from = source->position();
    Position to(from.function, from.file, from.line, from.column, from.address);
    if (to.file.toString().contains(mpiWrapperMarker)) {
        to.file = PathString();
        to.line = -1;
    }
    setPosition(to);
}

MultiSamplePSVModelItem *
MultiSamplePSVModelItem::createOpenMPOverheadItem(MultiSamplePSVModelRootItem *root,
                                                  MultiSamplePSVModelRootItem *source)
{
    auto *item = new MultiSamplePSVModelItem(root, Overhead, ThreadType::OmpThread);
    item->mDisplayName = QCoreApplication::translate("MultiSamplePSVModelItem",
                                                     "[OpenMP overhead (no region active)]");
    if (source)
        item->extractCategoryHitsFrom(
            *source, ApplicationActivityCategoryPhylum::instance().OMP_RUNTIME_OUT_OF_REGION);
    return item;
}

void MultiSamplePSVModelItem::extractCategoryHitsFrom(const MultiSamplePSVModelItem &source,
                                                      const CategoryRef &category)
{
    mCoresHitCounts = source.mCoresHitCounts.extractCategory(category);
    mMainThreadHitCounts = source.mMainThreadHitCounts.extractCategory(category);
    assignCategoryHits(mPerSampleCores, source.mPerSampleCores, category);
    assignCategoryHits(mPerSampleMainThreads, source.mPerSampleMainThreads, category);
    if (isRegionsDataEnabled()) {
        assignCategoryHits(mPerSampleRegionsCores, source.mPerSampleRegionsCores, category);
        assignCategoryHits(mPerSampleRegionsMainThreads, source.mPerSampleRegionsMainThreads,
                           category);
    }
    clearCachedHits();
}

qint64 MultiSamplePSVModelItem::totalRawHits() const
{
    return mCoresHitCounts.mActiveSelfAndChildHits.sum()
        + mCoresHitCounts.mSleepingSelfAndChildHits.sum();
}

int MultiSamplePSVModelItem::depth() const
{
    int steps = 0;
    for (const PSVModelItem *up = parent(); up; up = up->parent())
        ++steps;
    return steps;
}
