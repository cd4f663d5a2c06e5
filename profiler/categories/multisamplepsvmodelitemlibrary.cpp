// The library model of a merged call tree: one item per library with the
// time of the library's own code, for each library a root of its entry
// points (the functions through which the program enters it, with the time
// below them), and the library's account of its entry frames' hits and of
// the libraries it calls and that call it.

#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

const QString mpiWrapperMarker = QStringLiteral("liblum-sampler-pmpi");

QString libraryDisplayName(const QString &library)
{
    if (library.contains(mpiWrapperMarker))
        return QStringLiteral("[mpi]");
    if (library.isEmpty())
        return QStringLiteral("[other]");
    return library;
}

// The entry points of the entry-point roots by function name, each list in
// child order: finding an entry point costs a hash look-up instead of a walk
// over every entry point of its library. A root is indexed on first use, so
// that entry points made before this build are found too.
class EntryPointIndex
{
public:
    MultiSamplePSVModelItem *find(MultiSamplePSVModelRootItem *points, const QString &function,
                                  const QString &file)
    {
        if (!mIndexed.contains(points)) {
            mIndexed.insert(points);
            for (int i = 0, n = points->childCount(); i < n; ++i) {
                if (MultiSamplePSVModelItem *point
                    = MultiSamplePSVModelItem::fromItem(points->childAt(i)))
                    add(points, point);
            }
        }
        // As LUMPSVModelItem::findChildLUMModelItem with the function and file
        // compared: the first such entry point of kind none.
        const int key = findKey(points, function, keyHash(points, function));
        if (key < 0)
            return nullptr;
        const bool plainFile = plainPath(file);
        for (int at = mKeys[size_t(key)].first; at >= 0; at = mPoints[size_t(at)].next) {
            const Point &point = mPoints[size_t(at)];
            if (point.special != BaseLUMPSVModelItem::None)
                continue;
            // Two different paths with nothing to tidy name different files.
            if (point.plainFile && plainFile ? point.file == file
                                             : PathString::fileNamesEqual(point.file, file))
                return point.item;
        }
        return nullptr;
    }
    void add(MultiSamplePSVModelRootItem *points, MultiSamplePSVModelItem *point)
    {
        const QString &function = point->position().function;
        const uint hash = keyHash(points, function);
        int key = findKey(points, function, hash);
        if (key < 0) {
            if (2 * (mKeys.size() + 1) > mSlots.size())
                grow(4 * (mKeys.size() + 1));
            mKeys.push_back(Key {points, function, hash, -1, -1});
            key = int(mKeys.size() - 1);
            place(size_t(key));
        }
        const QString &file = point->position().file;
        mPoints.push_back(Point {point, file, point->specialType(), plainPath(file), -1});
        const int at = int(mPoints.size() - 1);
        Key &held = mKeys[size_t(key)];
        if (held.last < 0)
            held.first = at;
        else
            mPoints[size_t(held.last)].next = at;
        held.last = at;
    }
    // Before the root is deleted: a later root at its address starts afresh.
    void forget(const MultiSamplePSVModelRootItem *points)
    {
        mIndexed.remove(points);
        for (Key &key : mKeys) {
            if (key.points == points)
                key.points = nullptr;
        }
    }

private:
    // Whether a path surely has nothing that PathString::fileNamesEqual
    // would tidy away: no "//", no "/." (so no "/./" and no ending "/."),
    // no leading "./" and no ending "/". Entry points keep their file
    // while indexed, so theirs is looked at once.
    static bool plainPath(const QString &path)
    {
        const QChar *text = path.constData();
        const int size = path.size();
        if (size == 0)
            return true;
        if (text[size - 1] == QLatin1Char('/'))
            return false;
        if (size > 1 && text[0] == QLatin1Char('.') && text[1] == QLatin1Char('/'))
            return false;
        for (int i = 0; i + 1 < size; ++i) {
            if (text[i] == QLatin1Char('/')
                && (text[i + 1] == QLatin1Char('/') || text[i + 1] == QLatin1Char('.')))
                return false;
        }
        return true;
    }

    // The entry points of one root and function name, a list through the
    // points in the order they were added.
    struct Key
    {
        const MultiSamplePSVModelRootItem *points; // null once forgotten
        QString function;
        uint hash;
        int first;
        int last;
    };
    // The kind and file of the entry point are kept here: the look-up
    // passes over the other points of the function, scattered on the heap,
    // and reading each one's kind and file cost a cache miss apiece.
    struct Point
    {
        MultiSamplePSVModelItem *item;
        QString file;
        BaseLUMPSVModelItem::Special special;
        bool plainFile;
        int next;
    };

    static uint keyHash(const MultiSamplePSVModelRootItem *points, const QString &function)
    {
        return qHash(function) ^ uint(qHash(quintptr(points)) * 0x9e3779b9u);
    }
    // Open addressing over the keys: an index holds an entry per entry
    // point of every library, tens of thousands, which as hash nodes and
    // lists cost two allocations each.
    int findKey(const MultiSamplePSVModelRootItem *points, const QString &function,
                uint hash) const
    {
        if (mSlots.empty())
            return -1;
        for (size_t at = hash & mMask;; at = (at + 1) & mMask) {
            const int slot = mSlots[at];
            if (slot < 0)
                return -1;
            const Key &key = mKeys[size_t(slot)];
            if (key.hash == hash && key.points == points && key.function == function)
                return slot;
        }
    }
    void grow(size_t room)
    {
        size_t size = 64;
        while (size < room)
            size *= 2;
        mSlots.assign(size, -1);
        mMask = size - 1;
        for (size_t i = 0; i < mKeys.size(); ++i)
            place(i);
    }
    void place(size_t key)
    {
        size_t at = mKeys[key].hash & mMask;
        while (mSlots[at] >= 0)
            at = (at + 1) & mMask;
        mSlots[at] = int(key);
    }

    QSet<const MultiSamplePSVModelRootItem *> mIndexed;
    std::vector<Key> mKeys;
    std::vector<Point> mPoints;
    std::vector<int> mSlots;
    size_t mMask = 0;
};

} // namespace

// The steps of the library model that reach into the nodes' hit sets.
struct LibraryModelBuild
{
    using Item = MultiSamplePSVModelItem;
    using Root = MultiSamplePSVModelRootItem;

    // A raw library name's item and entry-point root, as the maps give them,
    // and the name's place among those seen, by which the call path counts
    // it.
    struct Library
    {
        Item *item = nullptr;
        Root *points = nullptr;
        int id = -1;
    };

    // What one build keeps besides the maps it fills.
    struct Build
    {
        Build(Root *root, QHash<QString, Root *> &entryPoints, QMap<QString, Item *> &libraries,
              const QSet<QString> &path, const RegionsCategorisationPolicy *policy)
            : root(root)
            , entryPoints(entryPoints)
            , libraries(libraries)
            , policy(policy)
        {
            for (const QString &raw : path)
                ++onPath[size_t(known(raw).id)];
        }

        // The maps' answers for a raw library, remembered (also when there
        // is none), so that a frame costs one look-up.
        Library known(const QString &raw)
        {
            const auto found = seen.constFind(raw);
            if (found != seen.constEnd())
                return found.value();
            Library library;
            library.item = libraries.value(raw);
            if (library.item)
                library.points = entryPoints.value(library.item->library());
            library.id = int(onPath.size());
            onPath.push_back(0);
            seen.insert(raw, library);
            return library;
        }

        Root *root;
        QHash<QString, Root *> &entryPoints;
        QMap<QString, Item *> &libraries;
        // How often each raw library seen stands on the current call path:
        // a library has an entry frame on a path only once.
        std::vector<int> onPath;
        const RegionsCategorisationPolicy *policy;
        EntryPointIndex index;
        QHash<QString, Library> seen;
        // Caller and callee items already registered with the root.
        QSet<QPair<const Item *, const Item *>> calls;
        // The nodes whose subtree holds footprints of any kind.
        QSet<const Item *> footprinted;
    };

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

    static bool holdsFootprints(const Item &node)
    {
        return !node.footprintHashCounts().isEmpty()
            || !node.mPerSampleFootprintsCores.runs().empty()
            || !node.mPerSampleFootprintsMainThreads.runs().empty();
    }

    // Every node of the tree whose subtree holds footprints, children
    // before their parent, with a work list.
    static QSet<const Item *> footprintedNodes(const Item &top)
    {
        QSet<const Item *> footprinted;
        std::vector<std::pair<const Item *, int>> stack {{&top, 0}};
        while (!stack.empty()) {
            auto &frame = stack.back();
            if (frame.second < frame.first->childCount()) {
                if (const Item *child = Item::fromItem(frame.first->childAt(frame.second++)))
                    stack.emplace_back(child, 0);
                continue;
            }
            const Item *node = frame.first;
            stack.pop_back();
            if (footprinted.contains(node) || holdsFootprints(*node)) {
                footprinted.insert(node);
                if (!stack.empty())
                    footprinted.insert(stack.back().first);
            }
        }
        return footprinted;
    }

    // Item::addAllFootprintsTo, passing over the subtrees without any
    // footprints: at their nodes it adds and takes away the same counts and
    // folds empty arrays.
    static void addFootprints(const Item &node, Item &target, const QSet<const Item *> &footprinted)
    {
        if (!footprinted.contains(&node))
            return;
        std::vector<const Item *> work {&node};
        while (!work.empty()) {
            const Item *at = work.back();
            work.pop_back();
            if (!footprinted.contains(at))
                continue;
            if (holdsFootprints(*at)) {
                target.addCoreAndThreadCounts(*at, Item::CoreAndThreadExclusions::ExcludeNothing);
                target.subtractCoreAndThreadCounts(
                    *at, Item::CoreAndThreadExclusions::ExcludeFootprintHashCounts);
                foldPerSample(target.mPerSampleFootprintsCores, at->mPerSampleFootprintsCores,
                              &HitCounts::increment);
                foldPerSample(target.mPerSampleFootprintsMainThreads,
                              at->mPerSampleFootprintsMainThreads, &HitCounts::increment);
            }
            for (int i = at->childCount() - 1; i >= 0; --i) {
                if (const Item *child = Item::fromItem(at->childAt(i)))
                    work.push_back(child);
            }
        }
    }

    // The library item of the frame's raw library and its entry-point root,
    // both made on first sight.
    static Library libraryItem(const Item &node, Build &build)
    {
        const QString &raw = node.library();
        const Library known = build.known(raw);
        if (known.item)
            return known;
        Root *root = build.root;
        auto *item = new Item(root, BaseLUMPSVModelItem::None, ThreadType::None);
        // Every frame of the library folds into the item: its arrays span
        // the samples from the start.
        item->mPerSampleCores.coverAllIndices();
        item->mPerSampleMainThreads.coverAllIndices();
        if (item->isRegionsDataEnabled()) {
            item->mPerSampleRegionsCores.coverAllIndices();
            item->mPerSampleRegionsMainThreads.coverAllIndices();
        }
        const QString name = libraryDisplayName(raw);
        item->setLibrary(name);
        item->mDisplayName = name;
        root->addChild(item);
        build.libraries.insert(raw, item);

        const Root *source = node.getRoot();
        std::unique_ptr<Root> points(new Root(root->numProcesses(), QList<Sample *>(), 0,
                                              root->numSamples() - 1, root->regionsCategories(),
                                              root->footprintCategories(), nullptr,
                                              const_cast<Root *>(source)));
        if (source)
            points->setCoresPerProcess(source->numCoresPerProcess());
        points->setLibrary(
            QCoreApplication::translate("MultiSamplePSVModelItem", "Entry points to %1").arg(name));
        // Two raw libraries of the MPI wrapper share the display name: the
        // later root replaces the earlier, which nothing refers to then.
        Root *made = points.release();
        if (Root *replaced = build.entryPoints.value(name)) {
            build.index.forget(replaced);
            delete replaced;
        }
        build.entryPoints.insert(name, made);
        // Every item of that name now finds the new root.
        for (Library &library : build.seen) {
            if (library.item && library.item->library() == name)
                library.points = made;
        }
        const Library library {item, made, known.id};
        build.seen.insert(raw, library);
        return library;
    }

    static void entryPoint(const Item &node, Root *points, Build &build)
    {
        // Looked up by function and file, the file of the MPI wrapper as none.
        const QString &file = node.position().file.toString();
        Item *point = build.index.find(points, node.position().function,
                                       file.contains(mpiWrapperMarker) ? QString() : file);
        if (!point) {
            point = new Item(points, BaseLUMPSVModelItem::None, ThreadType::None);
            point->setPositionAndLibraryWithoutMpiWrapperReferences(&node);
            point->mDisplayName = node.position().function;
            points->addChild(point);
            build.index.add(points, point);
        }
        const int line = node.position().line;
        if (line > 0 && line < point->position().line) {
            Position lowered = point->position();
            lowered.line = line;
            point->setPosition(lowered);
        }
        fold(*point, node, &HitCounts::addHitsAsChildHits, point->isRegionsDataEnabled());
        addFootprints(node, *point, build.footprinted);
    }

    // One frame's share; the raw library is set when this frame entered
    // the path.
    static void visit(const Item &node, Build &build, int *entered)
    {
        const BaseLUMPSVModelItem::Special special = node.specialType();
        const bool eligible = !node.isRootNode()
            && (special == BaseLUMPSVModelItem::None || special == BaseLUMPSVModelItem::Omp
                || special == BaseLUMPSVModelItem::OmpThread
                || special == BaseLUMPSVModelItem::PythonNode);
        if (!eligible)
            return;
        Root *root = build.root;
        const QString &raw = node.library();
        const Library library = libraryItem(node, build);
        Item *item = library.item;
        Root *points = library.points;

        const bool entry = build.onPath[size_t(library.id)] == 0;
        if (entry) {
            ++build.onPath[size_t(library.id)];
            *entered = library.id;
            item->addCoreAndThreadCounts(node,
                                         LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
            root->addHitsForLibrary(item->library(), node.mCoresHitCounts,
                                    node.mMainThreadHitCounts, node.mPerSampleCores,
                                    node.mPerSampleMainThreads, node.mPerSampleRegionsCores,
                                    node.mPerSampleRegionsMainThreads);
        }
        const RegionsCategorisationPolicy *policy = build.policy;
        const bool policyTakesRegions = policy && policy->hasCustomFunctionModel();
        if (policyTakesRegions)
            policy->addHitsToFunctionOrLibraryModel(
                item->mPerSampleRegionsCores, item->mPerSampleRegionsMainThreads, node, !entry);
        fold(*item, node, &HitCounts::addSelfHitsAsChildHits,
             !policyTakesRegions && item->isRegionsDataEnabled());

        if (const Item *parent = node.parentMultiSampleModelItem()) {
            if (parent->library() != raw) {
                const Item *caller = build.known(parent->library()).item;
                // Registering a pair again changes nothing.
                if (caller && !build.calls.contains({caller, item})) {
                    build.calls.insert({caller, item});
                    root->registerDirectChildLibrary(caller->library(), item->library());
                }
            }
        }
        if (entry && points)
            entryPoint(node, points, build);
    }
};

void MultiSamplePSVModelItem::populateLibraryModel(
    MultiSamplePSVModelRootItem *newRoot,
    QHash<QString, MultiSamplePSVModelRootItem *> &entryPoints,
    QMap<QString, MultiSamplePSVModelItem *> &libraryItems, QSet<QString> path,
    const RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress)
{
    if (!newRoot)
        return;
    // Depth first in child order with a work list; a frame's library leaves
    // the path when the frame's subtree is done.
    struct Frame
    {
        MultiSamplePSVModelItem *node;
        int nextChild;
        // The raw library this frame put on the path, or -1.
        int entered;
    };
    LibraryModelBuild::Build build(newRoot, entryPoints, libraryItems, path, policy);
    build.footprinted = LibraryModelBuild::footprintedNodes(*this);
    std::vector<Frame> stack;
    const auto start = [&](MultiSamplePSVModelItem *node) {
        int entered = -1;
        LibraryModelBuild::visit(*node, build, &entered);
        if (progress)
            progress->incConstructLibraryModelCount();
        const CategoryRef category = node->category();
        // Below a frame that keeps its callees' time in its library (an MPI
        // call) nothing is visited.
        if (category.isNull() || !category->treatChildTimeAsSelfInLibraryPSV())
            stack.push_back(Frame {node, 0, entered});
        else if (entered >= 0)
            --build.onPath[size_t(entered)];
    };
    start(this);
    // A cancel stops the walk before the next node; what was made belongs
    // to the new root and the entry-point table already.
    while (!stack.empty() && !(progress && progress->isCancelled())) {
        Frame &top = stack.back();
        if (top.nextChild < top.node->childCount()) {
            if (MultiSamplePSVModelItem *child
                = MultiSamplePSVModelItem::fromItem(top.node->childAt(top.nextChild++)))
                start(child);
            continue;
        }
        if (top.entered >= 0)
            --build.onPath[size_t(top.entered)];
        stack.pop_back();
    }
}
