/*
 * Builds, searches and tears down the nodes of the project files trees. A constructor given a
 * parent enters the new node in that parent's lists, which hands over its ownership. Lookups by
 * key go through child(), which first makes symbols still held as tags entries, then walks the
 * children or asks a hash table filled on demand. Code that takes out or rekeys a keyed child
 * calls keysChanged(); an append needs no such call. Symbols live in blocks and die with them,
 * while other children are deleted one by one, their parent pointer cleared first.
 */
#include "common/projectfiles/projectfilesnode.h"

#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// Up to this many keyed children are looked up by a walk, without a table.
constexpr int FewChildren = 8;
// The smallest block of symbol nodes.
constexpr int SmallestBlock = 8;

// The distinct symbols of a file's entries, as adding them one by one
// would leave them: in the order first met, each with the kind of its first
// entry and the smallest positive line.
std::vector<MutableProjectFilesNode::NewSymbol>
distinctSymbols(const QMultiMap<QString, IndexEntry> &entries)
{
    std::vector<MutableProjectFilesNode::NewSymbol> symbols;
    const int count = entries.size();
    if (count == 0)
        return symbols;
    symbols.reserve(size_t(count));
    // An open hash of the texts met, by their place in symbols.
    size_t tableSize = 4;
    // Ends at a power of two at least twice the count, so that a mask can stand in for a modulo: 5
    // entries give 16 slots and mask 15. At least half the slots stay free, so every probe below
    // reaches a match or a free slot and the loop ends.
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    std::vector<int> table(tableSize, -1);
    const size_t mask = tableSize - 1;
    for (const IndexEntry &entry : entries) {
        size_t at = qHash(entry.displayText) & mask;
        while (true) {
            const int held = table[at];
            if (held < 0) {
                table[at] = int(symbols.size());
                // Keeps a pointer to the text inside the map, so the map's data must outlive the
                // returned symbols.
                symbols.push_back({&entry.displayText, entry.line, entry.type});
                break;
            }
            MutableProjectFilesNode::NewSymbol &first = symbols[size_t(held)];
            if (*first.name == entry.displayText) {
                // Lines of zero or below count as unknown: lines -1, 40, 12 and 0 for one text
                // leave 12.
                if (entry.line > 0 && (first.line <= 0 || first.line > entry.line))
                    first.line = entry.line;
                break;
            }
            at = (at + 1) & mask;
        }
    }
    return symbols;
}

QString joined(const QString &parentPath, const QString &name)
{
    // An empty parent path, as the root and structural nodes have, is taken as "/".
    return PathString::filePath(parentPath.isEmpty() ? QStringLiteral("/") : parentPath, name);
}

QString withoutTrailingSeparator(const QString &path)
{
    // A root path is left whole, since its separator is part of it. Elsewhere just one separator
    // goes: "src//" becomes "src/".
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
    // Must agree with unlinkFromParent(), which picks the list to search by the same type test.
    if (type == Directory)
        parent->mDirs.append(this);
    else
        parent->appendChild(this);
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
    if (parent)
        parent->appendChild(this);
}

ProjectFilesNode::~ProjectFilesNode()
{
    // Children go first, while this node's lists are still whole. The unlink after it does nothing
    // if a parent destroying its children has already cleared mParent, which spares a linear
    // search for each child.
    deleteAllChildrenImpl();
    unlinkFromParent();
}

void ProjectFilesNode::appendChild(ProjectFilesNode *child)
{
    // The key table may stay as it is: it covers the first mKeyTableSize children, and child()
    // enters later ones when next asked.
    mChildList.append(child);
}

void ProjectFilesNode::keysChanged()
{
    // Both must be reset together: a size left above zero would make child() skip the children it
    // believes already entered.
    mKeyTable.clear();
    mKeyTableSize = 0;
}

ProjectFilesNode *ProjectFilesNode::child(const QString &key) const
{
    // Has to come before the count is read, as it may add children.
    makePendingSymbols();
    const int count = mChildList.size();
    if (count <= FewChildren) {
        for (ProjectFilesNode *child : mChildList) {
            if (child->key() == key)
                return child;
        }
        return nullptr;
    }
    // Enters only the children appended since the last lookup: with 20 in the table and 23 in the
    // list, places 20 to 22 are added. This relies on the first mKeyTableSize children being
    // unchanged, which keysChanged() ensures by starting over.
    if (mKeyTableSize < count) {
        if (mKeyTableSize == 0)
            mKeyTable.reserve(count);
        for (int i = mKeyTableSize; i < count; ++i) {
            ProjectFilesNode *child = mChildList.at(i);
            // The first child of a key wins, as in the walk.
            ProjectFilesNode *&slot = mKeyTable[child->key()];
            if (!slot)
                slot = child;
        }
        mKeyTableSize = count;
    }
    // A missing key gives null, the default value of a pointer.
    return mKeyTable.value(key);
}

QList<QString> ProjectFilesNode::childKeys() const
{
    makePendingSymbols();
    QList<QString> keys;
    keys.reserve(mChildList.size());
    for (const ProjectFilesNode *child : mChildList)
        keys.append(child->key());
    return keys;
}

void ProjectFilesNode::unlinkFromParent()
{
    if (!mParent)
        return;
    // Directories are not in the key table, so only the other branch has to reset it.
    if (mType == Directory) {
        mParent->mDirs.removeOne(this);
    } else {
        mParent->mChildList.removeOne(this);
        mParent->keysChanged();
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
    // Walks down one component at a time and creates nothing, unlike absDir(). A path without
    // components gives true, as the walk then ends at this node.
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
    // The separator is cut from the stored absolute path too, so it does not matter which side
    // carries one.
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
    // Entries not yet turned into symbols are dropped first, and the lists are read directly
    // rather than through childCount(), so that destroying a file does not make its symbols just
    // to delete them.
    if (!mPendingSymbols.isEmpty())
        mPendingSymbols = QMultiMap<QString, IndexEntry>();
    if (mDirs.isEmpty() && mChildList.isEmpty() && !mSymbolBlocks)
        return;
    // Each child is destroyed once, even if it were held twice; symbols go
    // with their blocks.
    std::vector<ProjectFilesNode *> gathered(mDirs.cbegin(), mDirs.cend());
    for (ProjectFilesNode *child : qAsConst(mChildList)) {
        if (!child->mInBlock)
            gathered.push_back(child);
    }
    if (gathered.size() > 1) {
        // Sorted by address only to bring duplicates together for unique(); the order of
        // destruction means nothing.
        std::sort(gathered.begin(), gathered.end());
        gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
    }
    // The lists and the table are emptied before any child dies, so they hold no dangling pointers
    // meanwhile.
    mDirs.clear();
    mChildList.clear();
    keysChanged();
    for (ProjectFilesNode *child : gathered) {
        // Keeps the child's destructor from searching a parent's lists. For children taken over by
        // moveChildrenTo(), the pointer still names the former parent, which may be gone.
        child->mParent = nullptr;
        delete child;
    }
    SymbolBlock *blocks = mSymbolBlocks;
    mSymbolBlocks = nullptr;
    destroyBlocks(blocks);
}

void ProjectFilesNode::destroyBlocks(SymbolBlock *blocks)
{
    std::allocator<MutableProjectFilesNode> allocator;
    while (blocks) {
        SymbolBlock *block = blocks;
        // Read before the block is deleted below.
        blocks = block->next;
        // Only the first used slots hold built nodes; the rest is raw memory on which no
        // destructor may run. The release below needs the full capacity, as it was allocated.
        for (int i = 0; i < block->used; ++i) {
            block->nodes[i].mParent = nullptr;
            block->nodes[i].~MutableProjectFilesNode();
        }
        allocator.deallocate(block->nodes, size_t(block->capacity));
        delete block;
    }
}

MutableProjectFilesNode *MutableProjectFilesNode::absDir(const QString &path)
{
    MutableProjectFilesNode *node = this;
    const QStringList components = PathString::splitPath(InternStringCache::intern(path));
    // Each step returns the existing directory or makes it, so one call can build a whole chain. A
    // path without components returns this node.
    for (const QString &component : components)
        node = node->dir(component);
    return node;
}

MutableProjectFilesNode *MutableProjectFilesNode::dir(const QString &name)
{
    if (ProjectFilesNode *found = getDir(name))
        return static_cast<MutableProjectFilesNode *>(found);
    const QString interned = InternStringCache::intern(name);
    // The constructor enters the node in mDirs, so the result is owned by this node and not by the
    // caller.
    return new MutableProjectFilesNode(Directory, this, interned, joined(mAbsolutePath, interned),
                                       true, -1, IndexEntry::TypeUnknown);
}

MutableProjectFilesNode *MutableProjectFilesNode::file(const QString &name,
                                                       const QString &canonicalDebuggerPath,
                                                       const QString &absolutePath,
                                                       bool hasLocalFile)
{
    // Looked up by debugger path, not by name: two files of the same name with different debugger
    // paths become two children.
    if (ProjectFilesNode *found = child(canonicalDebuggerPath))
        return static_cast<MutableProjectFilesNode *>(found);
    const QString path = absolutePath.isEmpty() ? joined(mAbsolutePath, name) : absolutePath;
    return newFile(InternStringCache::intern(name), InternStringCache::intern(canonicalDebuggerPath),
                   InternStringCache::intern(path), hasLocalFile);
}

MutableProjectFilesNode *MutableProjectFilesNode::newFile(const QString &name,
                                                          const QString &canonicalDebuggerPath,
                                                          const QString &absolutePath,
                                                          bool hasLocalFile)
{
    return new MutableProjectFilesNode(File, this, name, canonicalDebuggerPath, absolutePath,
                                       hasLocalFile, -1, IndexEntry::TypeUnknown);
}

MutableProjectFilesNode *MutableProjectFilesNode::symbol(const QString &name, int line,
                                                         IndexEntry::Type type)
{
    // The lookup also makes any held entries, so a symbol among them is found here rather than
    // made twice.
    if (ProjectFilesNode *found = child(name)) {
        auto *existing = static_cast<MutableProjectFilesNode *>(found);
        existing->updateLine(line);
        return existing;
    }
    // New blocks grow with the number of symbols: adding one by one gives blocks of 8, 8, 16 and
    // 32, for a total room of 8, 16, 32 and 64. Older blocks stay where they are, so pointers to
    // symbols remain valid.
    return makeSymbol(name, line, type, std::max(SmallestBlock, childCount()));
}

void MutableProjectFilesNode::newBlock(int count)
{
    const int capacity = std::max(count, 1);
    // The new block becomes the first and links to the former one. makeSymbol() looks at the first
    // block only, so room left in an older one is not used again.
    mSymbolBlocks = new SymbolBlock {
        std::allocator<MutableProjectFilesNode>().allocate(size_t(capacity)), 0, capacity,
        mSymbolBlocks};
}

void MutableProjectFilesNode::addSymbols(const std::vector<NewSymbol> &symbols)
{
    // Symbols of entries given earlier are made first, so they keep their place ahead of the new
    // ones.
    makePendingSymbols();
    // With children present a name may already be taken, so each symbol goes through the lookup in
    // symbol().
    if (!mChildList.isEmpty()) {
        for (const NewSymbol &symbol : symbols)
            this->symbol(*symbol.name, symbol.line, symbol.type);
        return;
    }
    const int count = int(symbols.size());
    if (count == 0)
        return;
    mChildList.reserve(count);
    // Nothing to clash with, so lookups are skipped; this is why the names must be distinct. The
    // block has exactly the room needed.
    newBlock(count);
    for (const NewSymbol &symbol : symbols)
        makeSymbol(*symbol.name, symbol.line, symbol.type, count);
}

void MutableProjectFilesNode::addSymbolsOf(const QMultiMap<QString, IndexEntry> &entries)
{
    if (entries.isEmpty())
        return;
    // Tests the members directly, since childCount() would make the held symbols. If entries are
    // already held, addSymbols() makes those first and then merges the new ones.
    if (mChildList.isEmpty() && mPendingSymbols.isEmpty()) {
        mPendingSymbols = entries;
        return;
    }
    addSymbols(distinctSymbols(entries));
}

void ProjectFilesNode::makeSymbolsOfEntries() const
{
    // Only a MutableProjectFilesNode, never a const object, holds entries.
    auto *self = static_cast<MutableProjectFilesNode *>(const_cast<ProjectFilesNode *>(this));
    // The copy keeps the texts alive while addSymbols() reads them through pointers. The member
    // must be emptied before that call, which itself asks for pending symbols and would otherwise
    // recurse without end.
    const QMultiMap<QString, IndexEntry> entries = mPendingSymbols;
    mPendingSymbols = QMultiMap<QString, IndexEntry>();
    self->addSymbols(distinctSymbols(entries));
}

MutableProjectFilesNode *MutableProjectFilesNode::makeSymbol(const QString &name, int line,
                                                             IndexEntry::Type type, int room)
{
    if (!mSymbolBlocks || mSymbolBlocks->used == mSymbolBlocks->capacity)
        newBlock(room);
    SymbolBlock &block = *mSymbolBlocks;
    // Built in place in the block; the constructor appends it to mChildList like any keyed child.
    auto *node = new (block.nodes + block.used) MutableProjectFilesNode(
        Symbol, this, name, mAbsolutePath, mHasLocalFile, line, type);
    // Counted only once built, so that destroyBlocks() does not destroy an unbuilt slot.
    ++block.used;
    // Tells deleteAllChildrenImpl() not to delete this node by itself, as its memory belongs to
    // the block.
    node->mInBlock = true;
    node->mCanonicalDebuggerPath = mCanonicalDebuggerPath;
    return node;
}

void MutableProjectFilesNode::reserveChildren(int more)
{
    mChildList.reserve(mChildList.size() + more);
}

void MutableProjectFilesNode::updateLine(int line)
{
    // The same rule as in distinctSymbols(), so that adding in bulk and one by one give the same
    // line.
    if (line <= 0)
        return;
    if (mLine <= 0 || mLine > line)
        mLine = line;
}

MutableProjectFilesNode *MutableProjectFilesNode::structural(const QString &name)
{
    if (ProjectFilesNode *found = child(name))
        return static_cast<MutableProjectFilesNode *>(found);
    // The empty absolute path makes directories created below a structural node start at "/".
    return new MutableProjectFilesNode(Structural, this, name, QString(), true, -1,
                                       IndexEntry::TypeUnknown);
}

void MutableProjectFilesNode::deleteDirectories()
{
    std::vector<ProjectFilesNode *> gathered(mDirs.cbegin(), mDirs.cend());
    std::sort(gathered.begin(), gathered.end());
    gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
    // Keyed children, their table and the symbol blocks are left alone, as directories have no
    // part in them.
    mDirs.clear();
    for (ProjectFilesNode *dir : gathered) {
        dir->mParent = nullptr;
        delete dir;
    }
}

void MutableProjectFilesNode::moveChildrenTo(MutableProjectFilesNode *holder, bool directoriesOnly)
{
    // The moved nodes keep their parent pointer: the holder clears it before
    // destroying them, and nothing else reaches them.
    holder->mDirs += mDirs;
    mDirs.clear();
    if (directoriesOnly)
        return;
    // Symbols not made yet go with the children.
    mPendingSymbols = QMultiMap<QString, IndexEntry>();
    holder->mChildList += mChildList;
    mChildList.clear();
    keysChanged();
    // The blocks must follow their symbols, or the holder would keep pointers into memory freed
    // with this node. The whole chain goes in front of the holder's: A, B here and X there become
    // A, B, X.
    if (mSymbolBlocks) {
        SymbolBlock *last = mSymbolBlocks;
        while (last->next)
            last = last->next;
        last->next = holder->mSymbolBlocks;
        holder->mSymbolBlocks = mSymbolBlocks;
        mSymbolBlocks = nullptr;
    }
}

void MutableProjectFilesNode::replace(ProjectFilesNode *oldChild, ProjectFilesNode *newNode)
{
    Q_ASSERT(!static_cast<MutableProjectFilesNode *>(oldChild)->mInBlock
             && !static_cast<MutableProjectFilesNode *>(newNode)->mInBlock);
    // Must come before the place is looked up: if the new node stands ahead of the old one in the
    // same list, removing it shifts the old one from 1 to 0. It also saves a new node lying below
    // the old child from being destroyed with it.
    static_cast<MutableProjectFilesNode *>(newNode)->unlinkFromParent();
    const bool newIsDir = newNode->mType == Directory;
    if (oldChild->mType == Directory) {
        // The old child must be a child of this node, as the index is used without a test for -1.
        const int at = mDirs.indexOf(oldChild);
        if (newIsDir) {
            mDirs[at] = newNode;
        } else {
            // The place is kept only within one list. When a directory gives way to a keyed node,
            // or the reverse, the new node goes to the end of the other list.
            mDirs.remove(at);
            appendChild(newNode);
        }
    } else if (newIsDir) {
        mChildList.removeOne(oldChild);
        keysChanged();
        mDirs.append(newNode);
    } else {
        const int at = mChildList.indexOf(oldChild);
        mChildList[at] = newNode;
        keysChanged();
    }
    newNode->mParent = this;
    // Already unlinked: the old child must not remove the new one's entry.
    oldChild->mParent = nullptr;
    delete oldChild;
}

MutableProjectFilesNode *MutableProjectFilesNode::mutableDirAt(int i) const
{
    // The index must be below dirCount(), whereas mutableChildAt() gives null for one out of
    // range.
    return static_cast<MutableProjectFilesNode *>(dirAt(i));
}

MutableProjectFilesNode *MutableProjectFilesNode::mutableChildAt(int i) const
{
    return static_cast<MutableProjectFilesNode *>(childAt(i));
}

void MutableProjectFilesNode::setDirName(const QString &name)
{
    // Changes the name alone: the absolute paths of this node and of those below it stay as they
    // were. The parent's table has to be reset because the name is the key of keyed nodes other
    // than files.
    mName = name;
    if (mType != Directory && mParent)
        static_cast<MutableProjectFilesNode *>(mParent)->keysChanged();
}
