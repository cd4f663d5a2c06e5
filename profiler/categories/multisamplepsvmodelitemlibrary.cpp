// The library model of a merged call tree: one item per library with the
// time of the library's own code, for each library a root of its entry
// points (the functions through which the program enters it, with the time
// below them), and the library's account of its entry frames' hits and of
// the libraries it calls and that call it.

#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

const QString mpiWrapperMarker = QStringLiteral("liblum-sampler-pmpi");

using FoldFunction = void (*)(HitCounts &, const HitCounts &, const CategoryRef &);

void foldPerSample(SparseArray<HitCounts> &target, const SparseArray<HitCounts> &source,
                   FoldFunction fold, const CategoryRef &category)
{
    SparseArray<HitCounts>::Cursor cursor(target, 0);
    for (auto it = source.begin(); it != source.end(); ++it) {
        cursor.seek(it);
        fold(*cursor, *it, category);
    }
}

MultiSamplePSVModelItem *asMerged(PSVModelItem *node)
{
    if (!node || node->isPlainPSVModelItem())
        return nullptr;
    const LUMPSVModelItem *item = static_cast<BaseLUMPSVModelItem *>(node)->asLUMPSVModelItem();
    if (!item || !item->isMultiSamplePSVModelItem())
        return nullptr;
    return static_cast<MultiSamplePSVModelItem *>(const_cast<LUMPSVModelItem *>(item));
}

QString libraryDisplayName(const QString &library)
{
    if (library.contains(mpiWrapperMarker))
        return QStringLiteral("[mpi]");
    if (library.isEmpty())
        return QStringLiteral("[other]");
    return library;
}

// The raw library names of the frames on the current call path, counted
// (see the functions model: the same answers as a set copied down to every
// child, without the copies).
class PathLibraries
{
public:
    explicit PathLibraries(const QSet<QString> &start)
    {
        for (const QString &library : start)
            mCounts.insert(library, 1);
    }
    bool contains(const QString &library) const { return mCounts.value(library) > 0; }
    void enter(const QString &library) { ++mCounts[library]; }
    void leave(const QString &library)
    {
        auto it = mCounts.find(library);
        if (it != mCounts.end() && --it.value() <= 0)
            mCounts.erase(it);
    }

private:
    QHash<QString, int> mCounts;
};

} // namespace

// The steps of the library model that reach into the nodes' hit sets.
struct LibraryModelBuild
{
    using Item = MultiSamplePSVModelItem;
    using Root = MultiSamplePSVModelRootItem;

    static void fold(Item &target, const Item &source, FoldFunction function, bool regions)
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
                             QMap<QString, Item *> &libraries)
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
        delete entryPoints.value(name);
        entryPoints.insert(name, points.release());
        return item;
    }

    static void entryPoint(const Item &node, Root *points)
    {
        Position lookup(node.position().function, node.position().file, -1, -1, 0);
        if (lookup.file.toString().contains(mpiWrapperMarker))
            lookup.file = PathString();
        Item *point = asMerged(points->findChildLUMModelItem(lookup, BaseLUMPSVModelItem::None,
                                                             LUMPositionCompare::FunctionAndFile));
        if (!point) {
            point = new Item(points, BaseLUMPSVModelItem::None, ThreadType::None);
            point->setPositionAndLibraryWithoutMpiWrapperReferences(&node);
            point->mDisplayName = node.position().function;
            points->addChild(point);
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
                      QMap<QString, Item *> &libraries, PathLibraries &path,
                      const RegionsCategorisationPolicy *policy, QString *entered, bool *hasEntered)
    {
        const BaseLUMPSVModelItem::Special special = node.specialType();
        const bool eligible = !node.isRootNode()
            && (special == BaseLUMPSVModelItem::None || special == BaseLUMPSVModelItem::Omp
                || special == BaseLUMPSVModelItem::OmpThread
                || special == BaseLUMPSVModelItem::PythonNode);
        if (!eligible)
            return;
        const QString &raw = node.library();
        Item *item = libraryItem(node, root, entryPoints, libraries);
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
            entryPoint(node, points);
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
    PathLibraries libraries(path);
    std::vector<Frame> stack;
    const auto start = [&](MultiSamplePSVModelItem *node) {
        QString entered;
        bool hasEntered = false;
        LibraryModelBuild::visit(*node, newRoot, entryPoints, libraryItems, libraries, policy,
                                 &entered, &hasEntered);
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
            if (MultiSamplePSVModelItem *child = asMerged(top.node->childAt(top.nextChild++)))
                start(child);
            continue;
        }
        if (top.hasEntered)
            libraries.leave(top.entered);
        stack.pop_back();
    }
}
