// The files tree: application and external code, each with its directory
// tree and flat "Headers" and "Sources" groups, files and their symbols.
#include "common/projectfiles/projectfilesindex.h"

#include "common/editor/filetypes.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/protocol/exception.h"
#include "common/utils/fileutil.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace {

// Up to this many files and directories below the groups, an old tree is
// destroyed at once.
constexpr int DestroyedInPlace = 1000;

// Pairs the tree-change signals even when the rebuild throws.
class TreeChange
{
public:
    explicit TreeChange(ProjectFilesIndex *index)
        : mIndex(index)
    {
        emit mIndex->beginChangingTreeModel();
    }
    ~TreeChange() { emit mIndex->endChangingTreeModel(); }
    TreeChange(const TreeChange &) = delete;
    TreeChange &operator=(const TreeChange &) = delete;

private:
    ProjectFilesIndex *mIndex;
};

// The distinct symbols of a file's entries, as adding them one by one
// would leave them: in the order first met, each with the kind of its first
// entry and the smallest positive line. table is scratch room for an open
// hash of the texts.
void gatherSymbols(const QMultiMap<QString, IndexEntry> &entries,
                   std::vector<MutableProjectFilesNode::NewSymbol> &symbols, std::vector<int> &table)
{
    symbols.clear();
    const int count = entries.size();
    if (count == 0)
        return;
    size_t tableSize = 4;
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    table.assign(tableSize, -1);
    const size_t mask = tableSize - 1;
    for (const IndexEntry &entry : entries) {
        size_t at = qHash(entry.displayText) & mask;
        while (true) {
            const int held = table[at];
            if (held < 0) {
                table[at] = int(symbols.size());
                symbols.push_back({&entry.displayText, entry.line, entry.type});
                break;
            }
            MutableProjectFilesNode::NewSymbol &first = symbols[size_t(held)];
            if (*first.name == entry.displayText) {
                if (entry.line > 0 && (first.line <= 0 || first.line > entry.line))
                    first.line = entry.line;
                break;
            }
            at = (at + 1) & mask;
        }
    }
}

} // namespace

void ProjectFilesIndex::rebuildTreeModel()
{
    TreeChange change(this);
    mFileNodes.clear();
    // The old nodes are out of every view once the change has begun; a large
    // tree is destroyed on a pool thread rather than holding up this one.
    auto old = std::make_shared<MutableProjectFilesNode>(nullptr);
    mApplicationCodeNode->moveChildrenTo(old.get(), true);
    mExternalCodeNode->moveChildrenTo(old.get(), true);
    for (MutableProjectFilesNode *group : {mApplicationHeadersNode, mApplicationSourcesNode,
                                           mExternalHeadersNode, mExternalSourcesNode})
        group->moveChildrenTo(old.get(), false);
    if (old->dirCount() + old->childCount() > DestroyedInPlace)
        QThreadPool::globalInstance()->start([old] { old->deleteAllChildren(); });
    old.reset();

    // Directory nodes are remembered by path until the chains are joined.
    struct Building
    {
        ProjectFilesIndex *index;
        ~Building()
        {
            index->mBuildingTree = false;
            index->mBuildingDirs.clear();
        }
    };
    {
        Building building {this};
        mBuildingTree = true;
        switch (mInclusionMode) {
        case AllIndexedFiles:
            for (auto it = mLocalToDebugger.cbegin(); it != mLocalToDebugger.cend(); ++it)
                addFileToTree(it.value(), it.key());
            break;
        case DebugInfoFiles:
            for (const QString &debugPath : qAsConst(mDebugFiles))
                addFileToTree(debugPath, getLocalPath(debugPath, DoNotAdd, CachesOnly));
            for (const QString &file : qAsConst(mAdditionalLocalFiles))
                addFileToTree(file, file);
            break;
        default:
            throw new Exception(5080,
                                QCoreApplication::translate("ProjectFilesIndex",
                                                            "FileInclusionMode '%0'' not known")
                                    .arg(int(mInclusionMode)));
        }
    }
    simplifyBranch(mApplicationCodeNode);
    simplifyBranch(mExternalCodeNode);

    // Each file's symbols are gathered once, then made in one block on each
    // of the file's nodes.
    std::vector<MutableProjectFilesNode::NewSymbol> symbols;
    std::vector<int> table;
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        const auto nodes = mFileNodes.values(getCanonicalDebuggerPathFromLocalPath(file.key()));
        if (nodes.isEmpty())
            continue;
        gatherSymbols(file.value(), symbols, table);
        for (MutableProjectFilesNode *node : nodes)
            node->addSymbols(symbols);
    }
}

void ProjectFilesIndex::addFileToTree(const QString &debugPath, const QString &localPath)
{
    QString fileName;
    QString dir;
    if (!localPath.isEmpty()) {
        const PathString local(localPath);
        fileName = local.fileName();
        dir = local.path();
    }
    if (fileName.isEmpty())
        fileName = PathString(debugPath).fileName();
    if (dir.isEmpty())
        dir = PathString::cleanPath(PathString(debugPath).path());
    if (fileName.isEmpty())
        return;
    if (fileName.startsWith(QLatin1Char('<')) && localPath.isEmpty())
        return;

    // While building, what a directory gives is looked at once.
    BuildingDir *building = nullptr;
    if (mBuildingTree) {
        auto known = mBuildingDirs.find(dir);
        if (known == mBuildingDirs.end()) {
            known = mBuildingDirs.insert(dir, BuildingDir());
            known->internal = isInternal(QString(), dir);
        }
        building = &known.value();
    }
    const bool application = building ? building->internal || FileUtil::isPythonSourceCode(fileName)
                                      : isInternal(fileName, dir);
    const bool hasLocalFile = !localPath.isEmpty();
    const bool header = FileTypes::isHeader(hasLocalFile ? localPath : debugPath);
    MutableProjectFilesNode *group = application
            ? (header ? mApplicationHeadersNode : mApplicationSourcesNode)
            : (header ? mExternalHeadersNode : mExternalSourcesNode);
    const QString path = PathString::filePath(dir, fileName);
    MutableProjectFilesNode *top = nullptr;
    if (PathString::isAbsolute(dir)) {
        top = application ? mApplicationCodeNode : mExternalCodeNode;
        if (building) {
            MutableProjectFilesNode *&known = building->nodes[application ? 1 : 0];
            if (!known)
                known = top->absDir(dir);
            top = known;
        } else {
            top = top->absDir(dir);
        }
    }
    if (mBuildingTree && !mFileNodes.contains(debugPath)) {
        // While building, a debugger path not met yet has no node anywhere.
        // The index's own copies of the paths are shared where they match.
        const QString name = InternStringCache::intern(fileName);
        const QString absolute = path == localPath ? localPath : InternStringCache::intern(path);
        const QString &canonical = debugPath;
        mFileNodes.insert(debugPath, group->newFile(name, canonical, absolute, hasLocalFile));
        if (top)
            mFileNodes.insert(debugPath, top->newFile(name, canonical, absolute, hasLocalFile));
        return;
    }
    mFileNodes.insert(debugPath, group->file(fileName, debugPath, path, hasLocalFile));
    if (top)
        mFileNodes.insert(debugPath, top->file(fileName, debugPath, path, hasLocalFile));
}

void ProjectFilesIndex::addSymbolToTree(const QString &debugPath, const QString &text, int line,
                                        IndexEntry::Type type)
{
    const auto nodes = mFileNodes.values(debugPath);
    for (MutableProjectFilesNode *node : nodes)
        node->symbol(text, line, type);
}

QList<ProjectFilesNode *> ProjectFilesIndex::getNodesForFile(QString debugPath) const
{
    QList<ProjectFilesNode *> nodes;
    const auto found = mFileNodes.values(debugPath);
    for (MutableProjectFilesNode *node : found)
        nodes.append(node);
    return nodes;
}

bool ProjectFilesIndex::simplifyBranch(MutableProjectFilesNode *top)
{
    MutableProjectFilesNode *node = top;
    MutableProjectFilesNode *first = nullptr;
    QStringList names;
    // The fixed groups beside the top's directories are not part of the chain.
    while (node->dirCount() == 1 && (node == top || node->childCount() == 0)) {
        node = node->mutableDirAt(0);
        if (!first)
            first = node;
        names.append(node->mName);
    }
    if (names.size() < 2 || !first->mParent)
        return false;
    static_cast<MutableProjectFilesNode *>(first->mParent)->replace(first, node);
    node->setDirName(PathString::joinPath(names));
    return true;
}
