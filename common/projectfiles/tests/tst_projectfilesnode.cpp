/*
 * Builds small trees of nodes in memory and checks how they are keyed, ordered, merged and torn
 * down. Each test starts from a root without a parent, grows it through creators that hand back an
 * existing child when the key is already there, and then reads it through counts, positions and
 * key lookups. Symbols reach a file node one at a time, as a block, or as a map of tags entries;
 * the later tests hold these ways against each other, since they must give the same children in
 * the same order. Raw node pointers belong to the tree, so a deleted node has to disappear from
 * its parent at once.
 */
#include "common/projectfiles/projectfilesnode.h"

#include <QThreadPool>
#include <QtTest>

#include <thread>

#include <algorithm>
#include <memory>
#include <vector>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for its namesake, which then runs once per row.
class TestProjectFilesNode : public QObject
{
    Q_OBJECT

private slots:
    void root();
    void absDirCreatesOnce();
    void absDirOfNothing();
    void fileIsKeyedByDebuggerPath();
    void symbolKeepsSmallestPositiveLine_data();
    void symbolKeepsSmallestPositiveLine();
    void containsDir_data();
    void containsDir();
    void destroyingUnlinks();
    void deleteDirectoriesKeepsFiles();
    void directoriesComeFirst();
    void replaceAndRename();
    void symbolsInBlocks();
    void manyChildrenLookedUp();
    void symbolsOfEntries_data();
    void symbolsOfEntries();
    void symbolsOfEntriesDropped_data();
    void symbolsOfEntriesDropped();
};

void TestProjectFilesNode::root()
{
    MutableProjectFilesNode root(nullptr);
    QCOMPARE(root.mType, ProjectFilesNode::Root);
    QCOMPARE(root.mName, QStringLiteral("<Root ProjectFilesNode>"));
    QCOMPARE(root.mLine, -1);
    QVERIFY(root.mHasLocalFile);
    QVERIFY(!root.mParent);
    // A position past the end gives null instead of an out-of-range read, even when there are no
    // children.
    QCOMPARE(root.childAt(0), nullptr);
}

void TestProjectFilesNode::absDirCreatesOnce()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *group = root.structural(QStringLiteral("Application Code"));
    MutableProjectFilesNode *src = group->absDir(QStringLiteral("/home/src"));
    // Asking a second time must hand back the same pointer, or callers adding files to one
    // directory would spread them over twins.
    QCOMPARE(group->absDir(QStringLiteral("/home/src")), src);
    // dirCount covers direct children alone: the path became "/", "/home" and "/home/src" nested
    // in each other, so the group sees one directory while the set below has three.
    QCOMPARE(group->dirCount(), 1);
    QCOMPARE(src->mAbsolutePath, QStringLiteral("/home/src"));
    QCOMPARE(src->mName, QStringLiteral("src"));
    QCOMPARE(src->mType, ProjectFilesNode::Directory);
    QCOMPARE(group->allDescendantDirs(),
             (QSet<QString> {"/", "/home", "/home/src"}));
    QVERIFY(group->hasAbsDir(QStringLiteral("/home")));
    QVERIFY(!group->hasAbsDir(QStringLiteral("/home/other")));
    QCOMPARE(root.structural(QStringLiteral("Application Code")), group);
}

void TestProjectFilesNode::absDirOfNothing()
{
    MutableProjectFilesNode root(nullptr);
    // An empty path names no step to take, so absDir stays on the node it was called on, and
    // hasAbsDir agrees by answering true.
    QCOMPARE(root.absDir(QString()), &root);
    QVERIFY(root.hasAbsDir(QString()));
}

void TestProjectFilesNode::fileIsKeyedByDebuggerPath()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *dir = root.absDir(QStringLiteral("/src"));
    // With an empty local path, the absolute path is put together from the directory and the name:
    // "/src" and "a.c" give "/src/a.c". The debugger path plays no part in that.
    MutableProjectFilesNode *file = dir->file("a.c", "/build/a.c", QString(), false);
    QCOMPARE(file->mAbsolutePath, QStringLiteral("/src/a.c"));
    QCOMPARE(file->canonicalDebuggerPath(), QStringLiteral("/build/a.c"));
    QVERIFY(!file->mHasLocalFile);
    // The debugger path is the key, so this call finds the first node although the name differs.
    // The new name and the true flag are dropped; calling file again can't be used to update a
    // node.
    QCOMPARE(dir->file("b.c", "/build/a.c", "/x/b.c", true), file);
    QCOMPARE(file->mName, QStringLiteral("a.c"));
    QVERIFY(!file->mHasLocalFile);
    QVERIFY(dir->contains(QStringLiteral("/build/a.c")));
    QCOMPARE(dir->childAt(0), file);
}

void TestProjectFilesNode::symbolKeepsSmallestPositiveLine_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("kept");
    QTest::newRow("smaller wins") << QList<int> {12, 7} << 7;
    QTest::newRow("zero ignored") << QList<int> {12, 0} << 12;
    // A line that isn't positive counts as unknown: -1 is stored at first, 30 replaces it, and 40
    // is then ignored for being larger.
    QTest::newRow("first positive after -1") << QList<int> {-1, 30, 40} << 30;
}

void TestProjectFilesNode::symbolKeepsSmallestPositiveLine()
{
    QFETCH(QList<int>, lines);
    QFETCH(int, kept);
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *file = root.file("a.c", "/a.c", "/src/a.c", true);
    MutableProjectFilesNode *symbol = nullptr;
    // The first round passes TypeFunction and later ones TypeVariable, so the type check further
    // down shows that the first kind given is the one that stays.
    for (int line : lines)
        symbol = file->symbol(QStringLiteral("main"), line,
                              symbol ? IndexEntry::TypeVariable : IndexEntry::TypeFunction);
    QCOMPARE(file->childCount(), 1);
    QCOMPARE(symbol->mLine, kept);
    QCOMPARE(symbol->mSymbolType, IndexEntry::TypeFunction);
    // A symbol has no location of its own: both of its paths are those of the file above it.
    QCOMPARE(symbol->mAbsolutePath, QStringLiteral("/src/a.c"));
    QCOMPARE(symbol->canonicalDebuggerPath(), QStringLiteral("/a.c"));
}

void TestProjectFilesNode::containsDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("contained");
    QTest::newRow("absolute") << "/home" << true;
    QTest::newRow("trailing slash") << "/home/" << true;
    QTest::newRow("by name") << "home" << true;
    // Just the direct children are looked at. The tree is "/", then "home", then "u", so "/home/u"
    // lies one level too deep to be found from "/".
    QTest::newRow("deeper") << "/home/u" << false;
    QTest::newRow("other") << "/opt" << false;
}

void TestProjectFilesNode::containsDir()
{
    QFETCH(QString, path);
    QFETCH(bool, contained);
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *top = root.absDir(QStringLiteral("/"));
    top->dir(QStringLiteral("home"))->dir(QStringLiteral("u"));
    QCOMPARE(top->containsDir(path), contained);
    QVERIFY(root.containsDir(QStringLiteral("/")));
}

void TestProjectFilesNode::destroyingUnlinks()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *dir = root.absDir(QStringLiteral("/src"));
    MutableProjectFilesNode *file = dir->file("a.c", "/a.c", QString(), true);
    dir->file("b.c", "/b.c", QString(), true);
    // Deleting a child by its plain pointer has to take it out of the parent's list and lookup as
    // well; otherwise the parent would keep a dangling pointer.
    delete file;
    QCOMPARE(dir->childCount(), 1);
    QVERIFY(!dir->contains(QStringLiteral("/a.c")));
    // This deletes "/", the top of the chain that holds dir and the remaining file, so dir must
    // not be used from here on.
    delete root.mutableDirAt(0);
    QCOMPARE(root.dirCount(), 0);
}

void TestProjectFilesNode::deleteDirectoriesKeepsFiles()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *group = root.structural(QStringLiteral("Sources"));
    group->file("b.c", "/b.c", QString(), true);
    // The directory is added between the two files on purpose: removing it must leave their order
    // alone, which is the order of insertion, "/b.c" before "/a.c", and not a sorted one.
    group->absDir(QStringLiteral("/x/y"));
    group->file("a.c", "/a.c", QString(), true);
    group->deleteDirectories();
    QCOMPARE(group->dirCount(), 0);
    QCOMPARE(group->childKeys(), (QList<QString> {"/b.c", "/a.c"}));
}

void TestProjectFilesNode::directoriesComeFirst()
{
    MutableProjectFilesNode root(nullptr);
    root.file("z.c", "/z.c", QString(), true);
    root.dir(QStringLiteral("b"));
    root.dir(QStringLiteral("a"));
    QCOMPARE(root.dirCount(), 2);
    // dirAt numbers the directories by themselves and in the order they were added: "b" is 0
    // although z.c came before it, and "a" isn't sorted ahead of it.
    QCOMPARE(root.dirAt(0)->mName, QStringLiteral("b"));
    QCOMPARE(root.dirAt(1)->mName, QStringLiteral("a"));
    // The root adds no path of its own, so a directory right below it gets its name behind a
    // single slash.
    QCOMPARE(root.dirAt(1)->mAbsolutePath, QStringLiteral("/a"));
    QCOMPARE(root.childAt(0)->mName, QStringLiteral("z.c"));
}

void TestProjectFilesNode::replaceAndRename()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *group = root.structural(QStringLiteral("External Code"));
    MutableProjectFilesNode *first = group->dir(QStringLiteral("usr"));
    // A relative path is followed from the node itself, so this makes "include" below "usr" and
    // "sys" below that.
    MutableProjectFilesNode *last = first->absDir(QStringLiteral("include/sys"));
    last->file("t.h", "/usr/include/sys/t.h", QString(), true);
    // The replacement lives inside the node it replaces. It has to be taken out of that subtree
    // and given the group as its parent, keeping its own children, here t.h.
    group->replace(first, last);
    QCOMPARE(group->dirCount(), 1);
    QCOMPARE(group->dirAt(0), last);
    QCOMPARE(last->mParent, group);
    // A name may span several levels. The absolute path is worked out again from it, so a chain
    // folded into one row still points at the real directory.
    last->setDirName(QStringLiteral("usr/include/sys"));
    QCOMPARE(last->mName, QStringLiteral("usr/include/sys"));
    QCOMPARE(last->mAbsolutePath, QStringLiteral("/usr/include/sys"));
    QCOMPARE(last->childCount(), 1);

    // A keyed node in a keyed node's place keeps the position.
    MutableProjectFilesNode *a = root.structural(QStringLiteral("A"));
    root.structural(QStringLiteral("B"));
    MutableProjectFilesNode *c = a->structural(QStringLiteral("C"));
    // "C" has to land in the slot of "A", ahead of "B". Removing and appending would give
    // "External Code", "B", "C" instead.
    root.replace(a, c);
    QCOMPARE(root.childKeys(), (QList<QString> {"External Code", "C", "B"}));
    // For a structural node the name is also the key, so renaming has to change the lookup too
    // while the position stays.
    c->setDirName(QStringLiteral("D"));
    QCOMPARE(root.childKeys(), (QList<QString> {"External Code", "D", "B"}));
    QCOMPARE(root.child(QStringLiteral("D")), c);
}

void TestProjectFilesNode::symbolsInBlocks()
{
    MutableProjectFilesNode root(nullptr);
    auto *file = root.file("a.c", "/build/a.c", "/src/a.c", true);
    // A NewSymbol carries a pointer to its name, not the text, so the list holding the names must
    // stay alive and unchanged until addSymbols returns.
    const QStringList first {"x", "y", "z"};
    std::vector<MutableProjectFilesNode::NewSymbol> symbols;
    for (int i = 0; i < first.size(); ++i)
        symbols.push_back({&first.at(i), i + 1, IndexEntry::TypeFunction});
    file->addSymbols(symbols);
    QCOMPARE(QStringList(file->childKeys()), first);
    // Onto a file that has symbols, as one by one: "x" is kept, its line
    // lowered to the smaller positive one.
    const QStringList second {"x", "w"};
    file->addSymbols({{&second.at(0), 0, IndexEntry::TypeVariable},
                      {&second.at(1), 9, IndexEntry::TypeVariable}});
    QCOMPARE(file->childKeys(), (QList<QString> {"x", "y", "z", "w"}));
    QCOMPARE(file->childAt(0)->mLine, 1);
    QCOMPARE(file->childAt(0)->mSymbolType, IndexEntry::TypeFunction);
    QStringList expected = file->childKeys();
    // Forty more symbols bring the file to 44, with s0 to s39 behind the four earlier ones. Lookup
    // by key and by position must still agree at that size.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        file->symbol(name, 40 - i, IndexEntry::TypeVariable);
        expected << name;
    }
    QCOMPARE(QStringList(file->childKeys()), expected);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(file->child(expected.at(i)), file->childAt(i));
    QCOMPARE(file->symbol(QStringLiteral("s3"), 1, IndexEntry::TypeFunction), file->childAt(7));
    QCOMPARE(file->childAt(7)->mLine, 1);
    QCOMPARE(file->childAt(7)->mParent, file);
    // Destroying the file destroys its symbols (checked by the sanitizers).
    delete file;
    QCOMPARE(root.childCount(), 0);
}

void TestProjectFilesNode::manyChildrenLookedUp()
{
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *group = root.structural(QStringLiteral("Sources"));
    QList<QString> keys;
    for (int i = 0; i < 30; ++i) {
        keys << QStringLiteral("/b/%1.c").arg(i);
        group->file(QStringLiteral("%1.c").arg(i), keys.last(), QString(), true);
    }
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(group->child(keys.at(i)), group->childAt(i));
    // The nodes behind the deleted one move down by one, so "/b/5.c" is now at 4. A lookup that
    // remembers positions has to follow, which the second loop checks for every key.
    delete group->childAt(4);
    keys.removeAt(4);
    QVERIFY(!group->contains(QStringLiteral("/b/4.c")));
    QCOMPARE(group->childKeys(), keys);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(group->child(keys.at(i)), group->childAt(i));
    // Asking again for a known key gives the same node.
    QCOMPARE(group->file("x.c", "/b/7.c", QString(), true), group->child("/b/7.c"));
    // Thirty files less the deleted one; the repeated request for "/b/7.c" added nothing. Valid
    // positions are therefore 0 to 28, and both 29 and -1 give null.
    QCOMPARE(group->childCount(), 29);
    QCOMPARE(group->childAt(29), nullptr);
    QCOMPARE(group->childAt(-1), nullptr);
}

namespace {

// The keys, lines and kinds of a node's children, one "key line kind" each.
QStringList describe(const ProjectFilesNode *node)
{
    QStringList lines;
    for (int i = 0; i < node->childCount(); ++i) {
        const ProjectFilesNode *child = node->childAt(i);
        lines << QStringLiteral("%1 %2 %3").arg(child->mName).arg(child->mLine).arg(child->mSymbolType);
    }
    return lines;
}

} // namespace

void TestProjectFilesNode::symbolsOfEntries_data()
{
    // What is done first with a file given tags entries; its symbols must be
    // those of the entries added one by one, then of the step.
    QTest::addColumn<QString>("first");
    for (const char *step : {"childCount", "childAt", "child", "contains", "childKeys", "symbol",
                             "addSymbols", "addSymbolsOf", "mutableChildAt"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void TestProjectFilesNode::symbolsOfEntries()
{
    QFETCH(QString, first);
    QMultiMap<QString, IndexEntry> entries;
    auto add = [&entries](const QString &name, const QString &text, int line, IndexEntry::Type type) {
        IndexEntry e;
        e.name = name;
        e.displayText = text;
        e.line = line;
        e.type = type;
        entries.insert(name.toLower(), e);
    };
    add("Main", "main()", 9, IndexEntry::TypeFunction);
    add("main", "main()", 3, IndexEntry::TypeVariable);
    add("zeta", "zeta", 0, IndexEntry::TypeVariable);
    add("Ärger", "Ärger()", 5, IndexEntry::TypeFunction);
    add("b", "", 2, IndexEntry::TypeFunction);
    const QStringList extra {"late"};

    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *expected = root.file("a.c", "/b/a.c", "/s/a.c", false);
    // The reference file gets its symbols one by one in the map's order, as that order decides
    // both the positions and which kind is kept.
    for (const IndexEntry &e : entries)
        expected->symbol(e.displayText, e.line, e.type);
    MutableProjectFilesNode *file = root.file("a2.c", "/b/a2.c", "/s/a2.c", false);
    file->addSymbolsOf(entries);
    entries.clear(); // the file keeps its own copy

    if (first == QLatin1String("childCount")) {
        QCOMPARE(file->childCount(), expected->childCount());
    } else if (first == QLatin1String("childAt")) {
        QCOMPARE(file->childAt(1)->mName, expected->childAt(1)->mName);
    } else if (first == QLatin1String("child")) {
        // A first line of 0 is stored as it is; it is ignored only when it arrives for a symbol
        // that already has a line.
        QCOMPARE(file->child(QStringLiteral("zeta"))->mLine, 0);
    } else if (first == QLatin1String("contains")) {
        QVERIFY(file->contains(QStringLiteral("main()")));
    } else if (first == QLatin1String("childKeys")) {
        QCOMPARE(file->childKeys(), expected->childKeys());
    } else if (first == QLatin1String("symbol")) {
        file->symbol(QStringLiteral("main()"), 1, IndexEntry::TypeSubroutine);
        expected->symbol(QStringLiteral("main()"), 1, IndexEntry::TypeSubroutine);
    } else if (first == QLatin1String("addSymbols")) {
        file->addSymbols({{&extra.at(0), 4, IndexEntry::TypeFunction}});
        expected->symbol(extra.at(0), 4, IndexEntry::TypeFunction);
    } else if (first == QLatin1String("addSymbolsOf")) {
        // One of these entries shows a text the file already has, "zeta", and the other a new one,
        // so a second batch has to merge and append at once.
        QMultiMap<QString, IndexEntry> more;
        IndexEntry e;
        e.name = QStringLiteral("late");
        e.displayText = QStringLiteral("zeta");
        e.line = 7;
        e.type = IndexEntry::TypeFunction;
        more.insert(e.name, e);
        e.displayText = QStringLiteral("late()");
        more.insert(e.name, e);
        file->addSymbolsOf(more);
        for (const IndexEntry &m : more)
            expected->symbol(m.displayText, m.line, m.type);
    } else if (first == QLatin1String("mutableChildAt")) {
        QCOMPARE(file->mutableChildAt(0)->mParent, file);
    }
    // The whole list is compared after each step, so a step that made symbols twice, lost some or
    // changed their order shows up whichever way they were first asked for.
    QCOMPARE(describe(file), describe(expected));
    for (int i = 0; i < file->childCount(); ++i) {
        const ProjectFilesNode *symbol = file->childAt(i);
        QCOMPARE(symbol->mType, ProjectFilesNode::Symbol);
        QCOMPARE(symbol->mParent, file);
        // Paths and the local file flag must come from this file and not from the reference, which
        // has the same symbols but other paths.
        QCOMPARE(symbol->mAbsolutePath, QStringLiteral("/s/a2.c"));
        QCOMPARE(symbol->canonicalDebuggerPath(), QStringLiteral("/b/a2.c"));
        QVERIFY(!symbol->mHasLocalFile);
        QCOMPARE(file->child(symbol->mName), symbol);
    }
}

void TestProjectFilesNode::symbolsOfEntriesDropped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleteAllChildren") << "deleteAllChildren";
    QTest::newRow("moveChildrenTo") << "moveChildrenTo";
    QTest::newRow("destroyed") << "destroyed";
    QTest::newRow("destroyed on another thread") << "thread";
}

void TestProjectFilesNode::symbolsOfEntriesDropped()
{
    // Entries whose symbols were never asked for go with the file's
    // children (the sanitizers check that nothing leaks).
    QFETCH(QString, how);
    QMultiMap<QString, IndexEntry> entries;
    IndexEntry e;
    e.name = e.displayText = QStringLiteral("f");
    e.line = 1;
    entries.insert(e.name, e);
    // Held by a shared pointer so that the worker thread's lambda can own a share of the tree
    // while it empties it.
    auto root = std::make_shared<MutableProjectFilesNode>(nullptr);
    MutableProjectFilesNode *file = root->file("a.c", "/b/a.c", "/s/a.c", true);
    file->addSymbolsOf(entries);
    if (how == QLatin1String("deleteAllChildren")) {
        file->deleteAllChildren();
        QCOMPARE(file->childCount(), 0);
    } else if (how == QLatin1String("moveChildrenTo")) {
        MutableProjectFilesNode holder(nullptr);
        file->moveChildrenTo(&holder, false);
        QCOMPARE(file->childCount(), 0);
        // The symbols are not made just to be moved: the target stays empty and the entries are
        // dropped.
        QCOMPARE(holder.childCount(), 0);
    } else if (how == QLatin1String("destroyed")) {
        delete file;
        QCOMPARE(root->childCount(), 0);
    } else {
        std::thread worker([root] { root->deleteAllChildren(); });
        // Nothing here locks the tree, so the thread has to be joined before this one reads the
        // root again.
        worker.join();
        QCOMPARE(root->childCount(), 0);
    }
}

QTEST_GUILESS_MAIN(TestProjectFilesNode)
#include "tst_projectfilesnode.moc"
