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

// The functions model's build table: every key (categorised and plain)
// with the item it names, and every item with the category it is filed
// under, once known. The keys live in one open-addressed table of places
// in a list, the items in a list of their own in the order they were
// added: a build adds up to two keys and an item per frame, hundreds of
// thousands of them, which as hash nodes cost an allocation each to make
// and to free.
class FunctionTable
{
public:
    struct Entry
    {
        MultiSamplePSVModelItem *item;
        CategoryRef category;
        bool filed;
    };

    void reserve(int keys)
    {
        mKeys.reserve(size_t(std::max(keys, 0)));
        grow(size_t(std::max(keys, 0)));
    }

    // The place of the key's item in the item list; -1 when none.
    int find(const FunctionKey &key) const
    {
        if (mSlots.empty())
            return -1;
        for (size_t at = key.hash() & mMask;; at = (at + 1) & mMask) {
            const qint32 slot = mSlots[at];
            if (slot < 0)
                return -1;
            if (mKeys[size_t(slot)].first == key)
                return mKeys[size_t(slot)].second;
        }
    }
    // A key that the table does not hold, for the item at the place.
    void add(const FunctionKey &key, int item)
    {
        if (2 * (mKeys.size() + 1) > mSlots.size())
            grow(2 * (mKeys.size() + 1));
        mKeys.emplace_back(key, item);
        place(mKeys.size() - 1);
    }
    int addItem(MultiSamplePSVModelItem *item)
    {
        mItems.push_back(Entry {item, CategoryRef(), false});
        return int(mItems.size() - 1);
    }
    // The place of an item known to the table (of the tables handed in);
    // -1 when none.
    int itemPlace(const MultiSamplePSVModelItem *item) const
    {
        for (size_t i = 0; i < mItems.size(); ++i) {
            if (mItems[i].item == item)
                return int(i);
        }
        return -1;
    }
    Entry &entry(int place) { return mItems[size_t(place)]; }
    const Entry &entry(int place) const { return mItems[size_t(place)]; }
    int itemCount() const { return int(mItems.size()); }
    // Every key with its item, in the order added.
    template<typename Visit>
    void forEachKey(Visit visit) const
    {
        for (const auto &key : mKeys)
            visit(key.first, mItems[size_t(key.second)].item);
    }

private:
    void grow(size_t keys)
    {
        size_t room = 16;
        while (room < 2 * keys)
            room *= 2;
        if (room <= mSlots.size())
            return;
        mSlots.assign(room, -1);
        mMask = room - 1;
        for (size_t i = 0; i < mKeys.size(); ++i)
            place(i);
    }
    void place(size_t key)
    {
        size_t at = mKeys[key].first.hash() & mMask;
        while (mSlots[at] >= 0)
            at = (at + 1) & mMask;
        mSlots[at] = qint32(key);
    }

    std::vector<std::pair<FunctionKey, int>> mKeys;
    std::vector<Entry> mItems;
    std::vector<qint32> mSlots;
    size_t mMask = 0;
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
    using Functions = FunctionTable;
    // Each frame with the function item it was filed under, in the order
    // of the walk (depth first, children in order), for the line metrics:
    // their walk meets the frames in that order too and so finds each
    // one's item at the next place of the list, without a table of them.
    using Filed = std::vector<std::pair<const Item *, Item *>>;

    // What one walk over a tree keeps.
    struct Walk
    {
        Walk(MultiSamplePSVModelRootItem *root, Functions &functions, const QSet<QString> &path,
             const RegionsCategorisationPolicy *policy, Filed *filed)
            : root(root)
            , functions(functions)
            , path(path)
            , policy(policy)
            , filed(filed)
        {
        }

        MultiSamplePSVModelRootItem *root;
        Functions &functions;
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

    // Files the item under its category (totals and per-sample elements),
    // then folds its hits into the root as fold does, each per-sample
    // element given its category on the way into the root rather than in a
    // walk of its own first: the elements lie all over the heap, and a
    // second walk fetched each of them again. The fold passes over the same
    // (empty) elements the walk did, and an element that the category
    // leaves empty is not folded, as before.
    static void assignCategoryAndFoldInto(Item &root, Item &item, const CategoryRef &to,
                                          bool regions)
    {
        const CategoryRef none = item.uncategorisedHitsCategory();
        item.mCoresHitCounts.assignCategory(to, none);
        item.mMainThreadHitCounts.assignCategory(to, none);
        item.clearCachedHits();
        root.addCoreAndThreadCounts(item, Item::CoreAndThreadExclusions::ExcludeNothing);
        const CategoryRef rootNone = root.uncategorisedHitsCategory();
        HitCounts::addHitsAsChildHits(root.mCoresHitCounts, item.mCoresHitCounts, rootNone);
        HitCounts::addHitsAsChildHits(root.mMainThreadHitCounts, item.mMainThreadHitCounts,
                                      rootNone);
        HitCounts scratch;
        const auto assignAndFold = [&to, &none, &rootNone, &scratch](
                                       SampleHitCounts &target, const SampleHitCounts &source) {
            // The item's own element, handed over read-only by the fold.
            auto &element = const_cast<SampleHitCounts &>(source);
            element.change([&](HitCounts &h) { h.assignCategory(to, none); });
            if (element.isEmpty())
                return;
            const HitCounts &hits = element.plain(scratch);
            target.change(
                [&](HitCounts &into) { HitCounts::addHitsAsChildHits(into, hits, rootNone); });
        };
        root.mPerSampleCores.foldFrom(item.mPerSampleCores, assignAndFold);
        root.mPerSampleMainThreads.foldFrom(item.mPerSampleMainThreads, assignAndFold);
        if (regions) {
            foldPerSample(root.mPerSampleRegionsCores, item.mPerSampleRegionsCores,
                          &HitCounts::addHitsAsChildHits, CategoryRef());
            foldPerSample(root.mPerSampleRegionsMainThreads, item.mPerSampleRegionsMainThreads,
                          &HitCounts::addHitsAsChildHits, CategoryRef());
        }
        item.clearCachedHits();
        root.clearCachedHits();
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
        const CategoryRef none = node.uncategorisedHitsCategory();
        const CategoryRef own = node.category();
        const FunctionKey k2 = categorisedKey(node, node.categoryForPopulateFunctionsModel());
        const QString &function = node.position().function;

        Item *item = nullptr;
        const int found = functions.find(k2);
        if (found >= 0) {
            FunctionTable::Entry &known = functions.entry(found);
            item = known.item;
            const Position &was = item->position();
            item->setPosition(Position(function, node.position().file,
                                       std::min(was.line, node.position().line), -1, 0));
            if (!known.filed || known.category != own) {
                known.filed = true;
                known.category = none;
            }
        } else {
            item = new Item(walk.root, BaseLUMPSVModelItem::None, ThreadType::None);
            item->setPositionAndLibraryWithoutMpiWrapperReferences(&node);
            walk.made.push_back(item);
            const int made = functions.addItem(item);
            functions.add(k2, made);
            const FunctionKey k1 = functionKey(node);
            const int firstFound = functions.find(k1);
            if (firstFound < 0) {
                functions.add(k1, made);
                item->mDisplayName = function;
            } else {
                // The function already has an item under another category:
                // both names tell the categories apart.
                item->mDisplayName = own == none
                    ? function
                    : function + QStringLiteral(" (%1)").arg(own.htmlTextLabel());
                FunctionTable::Entry &first = functions.entry(firstFound);
                // Asked for, the first item's category counts as known.
                first.filed = true;
                const CategoryRef firstCategory = first.category;
                if (firstCategory != none
                    && !first.item->mDisplayName.contains(QLatin1String(" ("))
                    && !first.item->mDisplayName.endsWith(QLatin1Char(')')))
                    first.item->mDisplayName
                        += QStringLiteral(" (%1)").arg(firstCategory.htmlTextLabel());
            }
            FunctionTable::Entry &entry = functions.entry(made);
            entry.filed = true;
            entry.category = own;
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
    FunctionsModelBuild::Functions functions;
    if (mode == Functions) {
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
        }
        FunctionsModelBuild::Walk walk(newRoot, functions, {}, policy, &filed);
        FunctionsModelBuild::walkTree(*this, walk, progress, true);
        // A cancelled build hands nothing out: the rest would be wasted.
        if (progress && progress->isCancelled())
            return;
        LineMetrics mainThread;
        LineMetrics activeCore;
        FunctionsModelBuild::lineMetricsWalk(
            *this,
            [&functions](const FunctionKey &key) {
                const int found = functions.find(key);
                return found < 0 ? nullptr : functions.entry(found).item;
            },
            &filed, mainThread, activeCore);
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
    // The items the walk made end the root's children, in the table's order.
    const int firstMade = newRoot->childCount() - functions.itemCount();
    for (int i = 0, n = newRoot->childCount(); i < n; ++i) {
        MultiSamplePSVModelItem *child = MultiSamplePSVModelItem::fromItem(newRoot->childAt(i));
        if (!child)
            continue;
        if (mode == Functions) {
            int place = i - firstMade;
            if (place < 0 || functions.entry(place).item != child)
                place = functions.itemPlace(child);
            const bool filed = place >= 0 && functions.entry(place).filed;
            FunctionsModelBuild::assignCategoryAndFoldInto(
                root, *child, filed ? functions.entry(place).category : CategoryRef(), regions);
            continue;
        }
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
    // Built in the walk's table; the maps are given what they held and what
    // was added.
    FunctionsModelBuild::Functions table;
    QHash<MultiSamplePSVModelItem *, int> places;
    const auto placeOf = [&](MultiSamplePSVModelItem *item) {
        const auto found = places.constFind(item);
        if (found != places.constEnd())
            return found.value();
        const int place = table.addItem(item);
        places.insert(item, place);
        return place;
    };
    // A key without an item names nothing: a frame of it makes one.
    for (auto it = functions.constBegin(); it != functions.constEnd(); ++it) {
        const FunctionKey key(it.key());
        if (it.value() && table.find(key) < 0)
            table.add(key, placeOf(it.value()));
    }
    for (auto it = itemCategories.constBegin(); it != itemCategories.constEnd(); ++it) {
        if (!it.key())
            continue;
        FunctionTable::Entry &entry = table.entry(placeOf(it.key()));
        entry.filed = true;
        entry.category = it.value();
    }
    FunctionsModelBuild::Walk walk(newRoot, table, path, policy, nullptr);
    FunctionsModelBuild::walkTree(*this, walk, progress, descend);
    table.forEachKey([&functions](const FunctionKey &key, MultiSamplePSVModelItem *item) {
        functions.insert(key.toString(), item);
    });
    for (int i = 0; i < table.itemCount(); ++i) {
        const FunctionTable::Entry &entry = table.entry(i);
        if (entry.filed && entry.item)
            itemCategories.insert(entry.item, entry.category);
    }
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
