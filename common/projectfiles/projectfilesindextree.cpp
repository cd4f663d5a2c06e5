// The files tree: application and external code, each with its directory
// tree and flat "Headers" and "Sources" groups, files and their symbols.
#include "common/projectfiles/projectfilesindex.h"

#include "common/editor/filetypes.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/protocol/exception.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>

namespace {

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
    mApplicationCodeNode->deleteDirectories();
    mExternalCodeNode->deleteDirectories();
    for (MutableProjectFilesNode *group : {mApplicationHeadersNode, mApplicationSourcesNode,
                                           mExternalHeadersNode, mExternalSourcesNode})
        group->deleteAllChildren();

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
        throw new Exception(5080, QCoreApplication::translate("ProjectFilesIndex",
                                                              "FileInclusionMode '%0'' not known")
                                      .arg(int(mInclusionMode)));
    }
    simplifyBranch(mApplicationCodeNode);
    simplifyBranch(mExternalCodeNode);

    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        // The file's nodes are looked up once for all its symbols.
        const auto nodes = mFileNodes.values(getCanonicalDebuggerPathFromLocalPath(file.key()));
        if (nodes.isEmpty())
            continue;
        for (MutableProjectFilesNode *node : nodes)
            node->reserveChildren(file.value().size());
        for (const IndexEntry &entry : file.value()) {
            for (MutableProjectFilesNode *node : nodes)
                node->symbol(entry.displayText, entry.line, entry.type);
        }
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

    const bool application = isInternal(fileName, dir);
    const bool hasLocalFile = !localPath.isEmpty();
    const bool header = FileTypes::isHeader(hasLocalFile ? localPath : debugPath);
    MutableProjectFilesNode *group = application
            ? (header ? mApplicationHeadersNode : mApplicationSourcesNode)
            : (header ? mExternalHeadersNode : mExternalSourcesNode);
    const QString path = PathString::filePath(dir, fileName);
    mFileNodes.insert(debugPath, group->file(fileName, debugPath, path, hasLocalFile));
    if (PathString::isAbsolute(dir)) {
        MutableProjectFilesNode *top = application ? mApplicationCodeNode : mExternalCodeNode;
        mFileNodes.insert(debugPath,
                          top->absDir(dir)->file(fileName, debugPath, path, hasLocalFile));
    }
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
