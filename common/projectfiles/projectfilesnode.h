#pragma once

#include "common/utils/indexentry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

class ProjectFilesIndex;

// One node of the project files trees: a root, a fixed group ("Application
// Code", "Headers", ...), a directory, a file or a symbol of a file. A node
// owns its children. Directory children are kept in creation order in
// mDirs; all other children are keyed (a file by its canonical debugger
// path, anything else by its name) in mChildKeys, in creation order, and
// mChildren. Readers number the children directories first, then keys.
// Used on the GUI thread only.
class ProjectFilesNode
{
public:
    enum NodeType { Root = 0, Structural = 1, Directory = 2, File = 3, Symbol = 4 };

    explicit ProjectFilesNode(ProjectFilesIndex *index);
    ProjectFilesNode(NodeType type, ProjectFilesNode *parent, const QString &name,
                     const QString &absolutePath, bool hasLocalFile, int line,
                     IndexEntry::Type symbolType);
    ProjectFilesNode(NodeType type, ProjectFilesNode *parent, const QString &name,
                     const QString &canonicalDebuggerPath, const QString &absolutePath,
                     bool hasLocalFile, int line, IndexEntry::Type symbolType);
    // Destroys the subtree, then unlinks the node from its parent.
    virtual ~ProjectFilesNode();
    ProjectFilesNode(const ProjectFilesNode &) = delete;
    ProjectFilesNode &operator=(const ProjectFilesNode &) = delete;

    // Whether the directory chain of the path's components exists below.
    bool hasAbsDir(const QString &path);
    // The directory child of that name, or null.
    ProjectFilesNode *getDir(const QString &name);
    QSet<QString> allDescendantDirs() const;
    void allDescendantDirs(QSet<QString> &dirs) const;
    bool contains(const QString &key) const { return mChildren.contains(key); }
    // Whether a direct directory child is the path: by absolute path for an
    // absolute path, else by name; one trailing separator does not count.
    bool containsDir(const QString &path) const;
    QString canonicalDebuggerPath() const { return mCanonicalDebuggerPath; }
    int dirCount() const { return mDirs.size(); }
    int childCount() const { return mChildKeys.size(); }
    ProjectFilesNode *dirAt(int i) const { return mDirs.at(i); }
    ProjectFilesNode *childAt(int i) const
    {
        return mChildKeys.isEmpty() ? nullptr : mChildren.value(mChildKeys.at(i));
    }
    void deleteAllChildrenImpl();

    NodeType mType;
    QString mAbsolutePath;
    QString mCanonicalDebuggerPath;
    QString mName;
    ProjectFilesNode *mParent = nullptr;
    int mLine = -1;
    bool mHasLocalFile = true;
    IndexEntry::Type mSymbolType = IndexEntry::TypeUnknown;
    QVector<ProjectFilesNode *> mDirs;
    QList<QString> mChildKeys;
    QHash<QString, ProjectFilesNode *> mChildren;
    ProjectFilesIndex *mIndex = nullptr;

protected:
    // The key under which the node is held by its parent (none for a
    // directory).
    QString key() const;
    void unlinkFromParent();
};

// The building side of a node; every node the index makes is one.
class MutableProjectFilesNode : public ProjectFilesNode
{
public:
    using ProjectFilesNode::ProjectFilesNode;

    // The directory node of the path below this one, made as needed.
    MutableProjectFilesNode *absDir(const QString &path);
    MutableProjectFilesNode *dir(const QString &name);
    // The file child of that debugger path, made when missing (an existing
    // one is returned unchanged).
    MutableProjectFilesNode *file(const QString &name, const QString &canonicalDebuggerPath,
                                  const QString &absolutePath, bool hasLocalFile);
    // On a file: the symbol of that name, made when missing; it keeps its
    // first kind and its smallest positive line.
    MutableProjectFilesNode *symbol(const QString &name, int line, IndexEntry::Type type);
    void updateLine(int line);
    // Room for that many more keyed children, before adding many.
    void reserveChildren(int more);
    MutableProjectFilesNode *structural(const QString &name);
    void deleteAllChildren() { deleteAllChildrenImpl(); }
    void deleteDirectories();
    // Puts newNode (anywhere in the tree) in oldChild's place, then
    // destroys oldChild.
    void replace(ProjectFilesNode *oldChild, ProjectFilesNode *newNode);
    MutableProjectFilesNode *mutableDirAt(int i) const;
    MutableProjectFilesNode *mutableChildAt(int i) const;
    void setDirName(const QString &name);
};
