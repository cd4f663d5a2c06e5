// The library model of a merged call tree: one item per library with the
// time of the library's own code, for each library a root of its entry
// points (the functions through which the program enters it, with the time
// below them), and the library's account of its entry frames' hits and of
// the libraries it calls and that call it.

#include "profiler/categories/countedpathset.h"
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
    MultiSamplePSVModelItem *find(MultiSamplePSVModelRootItem *points, const Position &lookup)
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
        for (MultiSamplePSVModelItem *point : mPoints.value({points, lookup.function})) {
            if (point->specialType() == BaseLUMPSVModelItem::None
                && PathString::fileNamesEqual(point->position().file, lookup.file))
                return point;
        }
        return nullptr;
    }
    void add(MultiSamplePSVModelRootItem *points, MultiSamplePSVModelItem *point)
    {
        mPoints[{points, point->position().function}].append(point);
    }
    // Before the root is deleted: a later root at its address starts afresh.
    void forget(const MultiSamplePSVModelRootItem *points)
    {
        mIndexed.remove(points);
        for (auto it = mPoints.begin(); it != mPoints.end();) {
            if (it.key().first == points)
                it = mPoints.erase(it);
            else
                ++it;
        }
    }

private:
    QSet<const MultiSamplePSVModelRootItem *> mIndexed;
    QHash<QPair<const MultiSamplePSVModelRootItem *, QString>, QVector<MultiSamplePSVModelItem *>>
        mPoints;
};

} // namespace

// The steps of the library model that reach into the nodes' hit sets.
struct LibraryModelBuild
{
    using Item = MultiSamplePSVModelItem;
    using Root = MultiSamplePSVModelRootItem;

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

    // The library item of the frame's raw library and its entry-point root,
    // both made on first sight.
    static Item *libraryItem(const Item &node, Root *root, QHash<QString, Root *> &entryPoints,
                             QMap<QString, Item *> &libraries, EntryPointIndex &index)
    {
        const QString &raw = node.library();
        if (Item *known = libraries.value(raw))
            return known;
        auto *item = new Item(root, BaseLUMPSVModelItem::None, ThreadType::None);
        const QString name = libraryDisplayName(raw);
        item->setLibrary(name);
        item->mDisplayName = name;
        root->addChild(item);
        libraries.insert(raw, item);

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
        if (Root *replaced = entryPoints.value(name)) {
            index.forget(replaced);
            delete replaced;
        }
        entryPoints.insert(name, points.release());
        return item;
    }

    static void entryPoint(const Item &node, Root *points, EntryPointIndex &index)
    {
        Position lookup(node.position().function, node.position().file, -1, -1, 0);
        if (lookup.file.toString().contains(mpiWrapperMarker))
            lookup.file = PathString();
        Item *point = index.find(points, lookup);
        if (!point) {
            point = new Item(points, BaseLUMPSVModelItem::None, ThreadType::None);
            point->setPositionAndLibraryWithoutMpiWrapperReferences(&node);
            point->mDisplayName = node.position().function;
            points->addChild(point);
            index.add(points, point);
        }
        const int line = node.position().line;
        if (line > 0 && line < point->position().line) {
            Position lowered = point->position();
            lowered.line = line;
            point->setPosition(lowered);
        }
        fold(*point, node, &HitCounts::addHitsAsChildHits, point->isRegionsDataEnabled());
        node.addAllFootprintsTo(*point);
    }

    // One frame's share; the raw library is set when this frame entered
    // the path.
    static void visit(const Item &node, Root *root, QHash<QString, Root *> &entryPoints,
                      QMap<QString, Item *> &libraries, CountedPathSet &path,
                      EntryPointIndex &index, const RegionsCategorisationPolicy *policy,
                      QString *entered, bool *hasEntered)
    {
        const BaseLUMPSVModelItem::Special special = node.specialType();
        const bool eligible = !node.isRootNode()
            && (special == BaseLUMPSVModelItem::None || special == BaseLUMPSVModelItem::Omp
                || special == BaseLUMPSVModelItem::OmpThread
                || special == BaseLUMPSVModelItem::PythonNode);
        if (!eligible)
            return;
        const QString &raw = node.library();
        Item *item = libraryItem(node, root, entryPoints, libraries, index);
        Root *points = entryPoints.value(item->library());

        const bool entry = !path.contains(raw);
        if (entry) {
            path.enter(raw);
            *entered = raw;
            *hasEntered = true;
            item->addCoreAndThreadCounts(node,
                                         LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
            root->addHitsForLibrary(item->library(), node.mCoresHitCounts,
                                    node.mMainThreadHitCounts, node.mPerSampleCores,
                                    node.mPerSampleMainThreads, node.mPerSampleRegionsCores,
                                    node.mPerSampleRegionsMainThreads);
        }
        const bool policyTakesRegions = policy && policy->hasCustomFunctionModel();
        if (policyTakesRegions)
            policy->addHitsToFunctionOrLibraryModel(
                item->mPerSampleRegionsCores, item->mPerSampleRegionsMainThreads, node, !entry);
        fold(*item, node, &HitCounts::addSelfHitsAsChildHits,
             !policyTakesRegions && item->isRegionsDataEnabled());

        if (const Item *parent = node.parentMultiSampleModelItem()) {
            if (parent->library() != raw) {
                if (const Item *caller = libraries.value(parent->library()))
                    root->registerDirectChildLibrary(caller->library(), item->library());
            }
        }
        if (entry && points)
            entryPoint(node, points, index);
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
        QString entered;
        bool hasEntered = false;
    };
    CountedPathSet libraries(path);
    EntryPointIndex index;
    std::vector<Frame> stack;
    const auto start = [&](MultiSamplePSVModelItem *node) {
        QString entered;
        bool hasEntered = false;
        LibraryModelBuild::visit(*node, newRoot, entryPoints, libraryItems, libraries, index,
                                 policy, &entered, &hasEntered);
        if (progress)
            progress->incConstructLibraryModelCount();
        const CategoryRef category = node->category();
        // Below a frame that keeps its callees' time in its library (an MPI
        // call) nothing is visited.
        if (category.isNull() || !category->treatChildTimeAsSelfInLibraryPSV())
            stack.push_back(Frame {node, 0, entered, hasEntered});
        else if (hasEntered)
            libraries.leave(entered);
    };
    start(this);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.nextChild < top.node->childCount()) {
            if (MultiSamplePSVModelItem *child
                = MultiSamplePSVModelItem::fromItem(top.node->childAt(top.nextChild++)))
                start(child);
            continue;
        }
        if (top.hasEntered)
            libraries.leave(top.entered);
        stack.pop_back();
    }
}
