#include "common/projectfiles/projectfilesnode.h"

#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <algorithm>
#include <vector>

namespace {

QString joined(const QString &parentPath, const QString &name)
{
    return PathString::filePath(parentPath.isEmpty() ? QStringLiteral("/") : parentPath, name);
}

QString withoutTrailingSeparator(const QString &path)
{
    if (PathString::isRoot(path))
        return path;
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path.left(path.size() - 1);
    return path;
}

} // namespace

ProjectFilesNode::ProjectFilesNode(ProjectFilesIndex *index)
    : mType(Root)
    , mName(QStringLiteral("<Root ProjectFilesNode>"))
    , mIndex(index)
{
}

ProjectFilesNode::ProjectFilesNode(NodeType type, ProjectFilesNode *parent, const QString &name,
                                   const QString &absolutePath, bool hasLocalFile, int line,
                                   IndexEntry::Type symbolType)
    : mType(type)
    , mAbsolutePath(absolutePath)
    , mName(name)
    , mParent(parent)
    , mLine(line)
    , mHasLocalFile(hasLocalFile)
    , mSymbolType(symbolType)
    , mIndex(parent ? parent->mIndex : nullptr)
{
    if (!parent)
        return;
    if (type == Directory) {
        parent->mDirs.append(this);
    } else {
        parent->mChildKeys.append(name);
        parent->mChildren.insert(name, this);
    }
}

ProjectFilesNode::ProjectFilesNode(NodeType type, ProjectFilesNode *parent, const QString &name,
                                   const QString &canonicalDebuggerPath,
                                   const QString &absolutePath, bool hasLocalFile, int line,
                                   IndexEntry::Type symbolType)
    : mType(type)
    , mAbsolutePath(absolutePath)
    , mCanonicalDebuggerPath(canonicalDebuggerPath)
    , mName(name)
    , mParent(parent)
    , mLine(line)
    , mHasLocalFile(hasLocalFile)
    , mSymbolType(symbolType)
    , mIndex(parent ? parent->mIndex : nullptr)
{
    if (!parent)
        return;
    parent->mChildKeys.append(canonicalDebuggerPath);
    parent->mChildren.insert(canonicalDebuggerPath, this);
}

ProjectFilesNode::~ProjectFilesNode()
{
    deleteAllChildrenImpl();
    unlinkFromParent();
}

QString ProjectFilesNode::key() const
{
    return mType == File ? mCanonicalDebuggerPath : mName;
}

void ProjectFilesNode::unlinkFromParent()
{
    if (!mParent)
        return;
    if (mType == Directory) {
        mParent->mDirs.removeOne(this);
    } else {
        const QString k = key();
        mParent->mChildKeys.removeOne(k);
        mParent->mChildren.remove(k);
    }
    mParent = nullptr;
}

ProjectFilesNode *ProjectFilesNode::getDir(const QString &name)
{
    for (ProjectFilesNode *dir : qAsConst(mDirs)) {
        if (dir->mType == Directory && dir->mName == name)
            return dir;
    }
    return nullptr;
}

bool ProjectFilesNode::hasAbsDir(const QString &path)
{
    ProjectFilesNode *node = this;
    const QStringList components = PathString::splitPath(InternStringCache::intern(path));
    for (const QString &component : components) {
        node = node->getDir(component);
        if (!node)
            return false;
    }
    return true;
}

QSet<QString> ProjectFilesNode::allDescendantDirs() const
{
    QSet<QString> dirs;
    allDescendantDirs(dirs);
    return dirs;
}

void ProjectFilesNode::allDescendantDirs(QSet<QString> &dirs) const
{
    for (const ProjectFilesNode *dir : mDirs) {
        dirs.insert(dir->mAbsolutePath);
        if (!dir->mDirs.isEmpty())
            dir->allDescendantDirs(dirs);
    }
}

bool ProjectFilesNode::containsDir(const QString &path) const
{
    const QString wanted = withoutTrailingSeparator(path);
    const bool absolute = PathString::isAbsolute(wanted);
    for (const ProjectFilesNode *dir : mDirs) {
        if (absolute ? withoutTrailingSeparator(dir->mAbsolutePath) == wanted
                     : dir->mName == wanted)
            return true;
    }
    return false;
}

void ProjectFilesNode::deleteAllChildrenImpl()
{
    if (mDirs.isEmpty() && mChildren.isEmpty())
        return;
    // Each child is destroyed once, even if it were held twice.
    std::vector<ProjectFilesNode *> gathered(mDirs.cbegin(), mDirs.cend());
    gathered.reserve(gathered.size() + size_t(mChildren.size()));
    for (ProjectFilesNode *child : qAsConst(mChildren))
        gathered.push_back(child);
    std::sort(gathered.begin(), gathered.end());
    gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
    mDirs.clear();
    mChildKeys.clear();
    mChildren.clear();
    for (ProjectFilesNode *child : gathered) {
        child->mParent = nullptr;
        delete child;
    }
}

MutableProjectFilesNode *MutableProjectFilesNode::absDir(const QString &path)
{
    MutableProjectFilesNode *node = this;
    const QStringList components = PathString::splitPath(InternStringCache::intern(path));
    for (const QString &component : components)
        node = node->dir(component);
    return node;
}

MutableProjectFilesNode *MutableProjectFilesNode::dir(const QString &name)
{
    if (ProjectFilesNode *found = getDir(name))
        return static_cast<MutableProjectFilesNode *>(found);
    const QString interned = InternStringCache::intern(name);
    return new MutableProjectFilesNode(Directory, this, interned, joined(mAbsolutePath, interned),
                                       true, -1, IndexEntry::TypeUnknown);
}

MutableProjectFilesNode *MutableProjectFilesNode::file(const QString &name,
                                                       const QString &canonicalDebuggerPath,
                                                       const QString &absolutePath,
                                                       bool hasLocalFile)
{
    if (ProjectFilesNode *found = mChildren.value(canonicalDebuggerPath))
        return static_cast<MutableProjectFilesNode *>(found);
    const QString path = absolutePath.isEmpty() ? joined(mAbsolutePath, name) : absolutePath;
    return new MutableProjectFilesNode(File, this, InternStringCache::intern(name),
                                       InternStringCache::intern(canonicalDebuggerPath),
                                       InternStringCache::intern(path), hasLocalFile, -1,
                                       IndexEntry::TypeUnknown);
}

MutableProjectFilesNode *MutableProjectFilesNode::symbol(const QString &name, int line,
                                                         IndexEntry::Type type)
{
    if (ProjectFilesNode *found = mChildren.value(name)) {
        auto *existing = static_cast<MutableProjectFilesNode *>(found);
        existing->updateLine(line);
        return existing;
    }
    auto *node = new MutableProjectFilesNode(Symbol, this, name, mAbsolutePath, mHasLocalFile,
                                             line, type);
    node->mCanonicalDebuggerPath = mCanonicalDebuggerPath;
    return node;
}

void MutableProjectFilesNode::reserveChildren(int more)
{
    mChildKeys.reserve(mChildKeys.size() + more);
    mChildren.reserve(mChildren.size() + more);
}

void MutableProjectFilesNode::updateLine(int line)
{
    if (line <= 0)
        return;
    if (mLine <= 0 || mLine > line)
        mLine = line;
}

MutableProjectFilesNode *MutableProjectFilesNode::structural(const QString &name)
{
    if (ProjectFilesNode *found = mChildren.value(name))
        return static_cast<MutableProjectFilesNode *>(found);
    return new MutableProjectFilesNode(Structural, this, name, QString(), true, -1,
                                       IndexEntry::TypeUnknown);
}

void MutableProjectFilesNode::deleteDirectories()
{
    std::vector<ProjectFilesNode *> gathered(mDirs.cbegin(), mDirs.cend());
    std::sort(gathered.begin(), gathered.end());
    gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
    mDirs.clear();
    for (ProjectFilesNode *dir : gathered) {
        dir->mParent = nullptr;
        delete dir;
    }
}

void MutableProjectFilesNode::replace(ProjectFilesNode *oldChild, ProjectFilesNode *newNode)
{
    auto *newMutable = static_cast<MutableProjectFilesNode *>(newNode);
    newMutable->unlinkFromParent();
    const QString newKey = newMutable->key();
    const QString oldKey = static_cast<MutableProjectFilesNode *>(oldChild)->key();
    const bool newIsDir = newNode->mType == Directory;
    if (oldChild->mType == Directory) {
        const int at = mDirs.indexOf(oldChild);
        if (newIsDir) {
            mDirs[at] = newNode;
        } else {
            mDirs.remove(at);
            mChildKeys.append(newKey);
            mChildren.insert(newKey, newNode);
        }
    } else if (newIsDir) {
        mChildKeys.removeOne(oldKey);
        mChildren.remove(oldKey);
        mDirs.append(newNode);
    } else {
        const int at = mChildKeys.indexOf(oldKey);
        mChildKeys[at] = newKey;
        mChildren.remove(oldKey);
        mChildren.insert(newKey, newNode);
    }
    newNode->mParent = this;
    // Already unlinked: the old child must not remove the new one's entry.
    oldChild->mParent = nullptr;
    delete oldChild;
}

MutableProjectFilesNode *MutableProjectFilesNode::mutableDirAt(int i) const
{
    return static_cast<MutableProjectFilesNode *>(dirAt(i));
}

MutableProjectFilesNode *MutableProjectFilesNode::mutableChildAt(int i) const
{
    return static_cast<MutableProjectFilesNode *>(childAt(i));
}

void MutableProjectFilesNode::setDirName(const QString &name)
{
    if (mType != Directory && mParent) {
        const int at = mParent->mChildKeys.indexOf(mName);
        if (at >= 0)
            mParent->mChildKeys[at] = name;
        mParent->mChildren.remove(mName);
        mParent->mChildren.insert(name, this);
    }
    mName = name;
}
