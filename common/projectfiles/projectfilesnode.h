#pragma once

#include "common/utils/indexentry.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <vector>

class MutableProjectFilesNode;
class ProjectFilesIndex;

// One node of the project files trees: a root, a fixed group ("Application
// Code", "Headers", ...), a directory, a file or a symbol of a file. A node
// owns its children. Directory children are kept in creation order in
// mDirs; all other children are keyed (a file by its canonical debugger
// path, anything else by its name), in creation order. Readers number the
// children directories first, then keyed ones. A file's symbols are made in
// blocks owned by the file (a tree holds many of them), never one by one on
// the heap, and are never moved to another parent. A file given tags entries
// makes their symbols when its children are first read.
// Used on the GUI thread only; a subtree taken out of the index's tree may be
// destroyed on another thread.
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
    bool contains(const QString &key) const { return child(key) != nullptr; }
    // The keyed child of that key, or null.
    ProjectFilesNode *child(const QString &key) const;
    // The keys of the keyed children, in their order.
    QList<QString> childKeys() const;
    // Whether a direct directory child is the path: by absolute path for an
    // absolute path, else by name; one trailing separator does not count.
    bool containsDir(const QString &path) const;
    QString canonicalDebuggerPath() const { return mCanonicalDebuggerPath; }
    int dirCount() const { return mDirs.size(); }
    int childCount() const
    {
        makePendingSymbols();
        return mChildList.size();
    }
    ProjectFilesNode *dirAt(int i) const { return mDirs.at(i); }
    ProjectFilesNode *childAt(int i) const
    {
        makePendingSymbols();
        return i >= 0 && i < mChildList.size() ? mChildList.at(i) : nullptr;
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
    ProjectFilesIndex *mIndex = nullptr;

protected:
    // A block of symbol nodes built in place.
    struct SymbolBlock
    {
        MutableProjectFilesNode *nodes;
        int used;
        int capacity;
        SymbolBlock *next;
    };

    // The key under which the node is held by its parent (none for a
    // directory).
    const QString &key() const { return mType == File ? mCanonicalDebuggerPath : mName; }
    void unlinkFromParent();
    void appendChild(ProjectFilesNode *child);
    // Makes the symbols a file was given as tags entries, on first need.
    void makePendingSymbols() const
    {
        if (!mPendingSymbols.isEmpty())
            makeSymbolsOfEntries();
    }
    void makeSymbolsOfEntries() const;
    // Forgets the key table after a keyed child left or changed its key.
    void keysChanged();

    // Keyed children in order; looked up through mKeyTable once there are
    // more than a few, the table filled on demand.
    QVector<ProjectFilesNode *> mChildList;
    mutable QHash<QString, ProjectFilesNode *> mKeyTable;
    // The blocks, the one symbols are made in first.
    SymbolBlock *mSymbolBlocks = nullptr;
    // A file's tags entries whose symbols are not made yet: a large tree
    // makes the symbols of a file only when they are first asked for.
    mutable QMultiMap<QString, IndexEntry> mPendingSymbols;
    mutable int mKeyTableSize = 0;
    // Made in a block of the parent's, destroyed with it.
    bool mInBlock = false;

private:
    // Destroys the blocks' nodes and releases their room.
    static void destroyBlocks(SymbolBlock *blocks);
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
    // A file child for a debugger path that no child has yet, made without
    // looking; the strings are kept as given.
    MutableProjectFilesNode *newFile(const QString &name, const QString &canonicalDebuggerPath,
                                     const QString &absolutePath, bool hasLocalFile);
    // On a file: the symbol of that name, made when missing; it keeps its
    // first kind and its smallest positive line.
    MutableProjectFilesNode *symbol(const QString &name, int line, IndexEntry::Type type);
    // One symbol to add with addSymbols.
    struct NewSymbol
    {
        const QString *name;
        int line;
        IndexEntry::Type type;
    };
    // On a file: the symbols (of distinct names), as symbol() would add them
    // one after another; a file without symbols takes them in one block.
    void addSymbols(const std::vector<NewSymbol> &symbols);
    // On a file: a symbol for each distinct display text of the tags entries
    // (in table order), as symbol() would add them entry by entry. A file
    // without symbols keeps the entries (a shallow copy) and makes the
    // symbols when its children are first asked for.
    void addSymbolsOf(const QMultiMap<QString, IndexEntry> &entries);
    void updateLine(int line);
    // Room for that many more keyed children, before adding many.
    void reserveChildren(int more);
    MutableProjectFilesNode *structural(const QString &name);
    void deleteAllChildren() { deleteAllChildrenImpl(); }
    void deleteDirectories();
    // Moves the children (only the directories when asked) to holder, a
    // node outside the tree; they are destroyed with it.
    void moveChildrenTo(MutableProjectFilesNode *holder, bool directoriesOnly);
    // Puts newNode (anywhere in the tree) in oldChild's place, then
    // destroys oldChild; neither is a symbol.
    void replace(ProjectFilesNode *oldChild, ProjectFilesNode *newNode);
    MutableProjectFilesNode *mutableDirAt(int i) const;
    MutableProjectFilesNode *mutableChildAt(int i) const;
    void setDirName(const QString &name);

private:
    // A symbol node in this node's last block, or in a new block of room
    // nodes when that one is full.
    MutableProjectFilesNode *makeSymbol(const QString &name, int line, IndexEntry::Type type,
                                        int room);
    // A new first block of room for count nodes.
    void newBlock(int count);
};
