// The files tree: application and external code, each with its directory
// tree and flat "Headers" and "Sources" groups, files and their symbols.
#include "common/projectfiles/projectfilesindex.h"

#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/protocol/exception.h"
#include "common/utils/fileutil.h"
#include "common/utils/threadhandoff.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <memory>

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

} // namespace

void ProjectFilesIndex::rebuildTreeModel()
{
    TreeChange change(this);
    mFileNodes.clear();
    mFileNodes.reserve(2
                       * (mInclusionMode == DebugInfoFiles
                              ? mDebugFiles.size() + mAdditionalLocalFiles.size()
                              : mLocalToDebugger.size()));
    // The old nodes are out of every view once the change has begun; a large
    // tree is destroyed on a pool thread rather than holding up this one (a
    // small one, or one left by a throw, here).
    auto old = std::make_shared<MutableProjectFilesNode>(nullptr);
    mApplicationCodeNode->moveChildrenTo(old.get(), true);
    mExternalCodeNode->moveChildrenTo(old.get(), true);
    for (MutableProjectFilesNode *group : {mApplicationHeadersNode, mApplicationSourcesNode,
                                           mExternalHeadersNode, mExternalSourcesNode})
        group->moveChildrenTo(old.get(), false);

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
            // Under the debugger path recorded for the file, by which its
            // editor and the session name it.
            for (const QString &file : qAsConst(mAdditionalLocalFiles)) {
                const QString debugPath
                    = getCanonicalDebuggerPathFromLocalPath(PathString::cleanPath(file));
                addFileToTree(debugPath.isEmpty() ? file : debugPath, file);
            }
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

    // Each file node keeps its file's entries and makes its symbols when
    // they are first asked for: a view shows few files' symbols. Both tables
    // are ordered by local path, so a file's debugger path is found by
    // walking the reverse table alongside.
    auto debugger = mLocalToDebugger.cbegin();
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        while (debugger != mLocalToDebugger.cend() && debugger.key() < file.key())
            ++debugger;
        const QString debugPath = debugger != mLocalToDebugger.cend() && debugger.key() == file.key()
                ? debugger.value()
                : QString();
        for (auto node = mFileNodes.constFind(debugPath);
             node != mFileNodes.cend() && node.key() == debugPath; ++node)
            node.value()->addSymbolsOf(file.value());
    }
    // The old tree goes once the new one stands, so that its release does
    // not compete with the building for the allocator.
    if (old->dirCount() + old->childCount() > DestroyedInPlace)
        QThreadPool::globalInstance()->start(
                ThreadHandOff::marked([old] { old->deleteAllChildren(); }));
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
