/*
 * Builds small call trees from frame texts such as "f a.c:3@1f" and checks PSVModelItem through
 * the dump text, the written XML and direct parent and child queries. Nodes are made with new and
 * a parent pointer and then belong to that parent; a detached or taken node has to be deleted or
 * added to a tree again. Reading, merging, copying and searching are tried on small trees, on very
 * deep and very wide ones, and in a random run against a plain list. A node type that counts its
 * living instances shows that failed reads free what they built.
 */
#include "debugger/responses/psvmodelitem.h"
#include "psvfixture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace psvfixture;

namespace {

// A node whose reader refuses the element "bad" and remembers how many of
// its kind are alive, so that a failed read can be seen to leave nothing.
class StrictItem : public PSVModelItem
{
public:
    explicit StrictItem(int *alive, PSVModelItem *parent = nullptr)
        : PSVModelItem(parent)
        , m_alive(alive)
    {
        ++*m_alive;
    }
    ~StrictItem() override { --*m_alive; }
    // Nodes met while reading are made here, so they share the strict reader and the counter.
    // Without this, nested nodes would be neither strict nor counted.
    PSVModelItem *constructChild() override { return new StrictItem(m_alive, this); }
    // Gets the elements inside a node that are not nodes themselves. Returning true accepts the
    // element, false fails the read. The failure comes with a text for "bad" and without one for
    // "quiet", which lead to different final messages.
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override
    {
        if (reader.name() == QLatin1String("quiet"))
            return false;
        if (reader.name() != QLatin1String("bad"))
            return true;
        // A read may be started without an error string, so the pointer can be null.
        if (errorText)
            *errorText = QStringLiteral("bad element");
        return false;
    }

private:
    // Borrowed from the test, which declares the counter before the tree so that it still exists
    // when the last destructor counts down.
    int *m_alive;
};

// Walks the frames from the outermost inwards and returns the node of the last one. Existing
// children are reused, so "main;g;h" after "main;f" adds g and h below the same main. New nodes
// are owned by the node above them.
PSVModelItem *plainPath(PSVModelItem *root, const QString &frames)
{
    PSVModelItem *node = root;
    for (const QString &frame : frames.split(QLatin1Char(';'))) {
        const Position p = position(frame);
        PSVModelItem *child = node->findChild(p);
        node = child ? child : new PSVModelItem(node, p);
    }
    return node;
}

// Functions of the tree in pre-order, for plain nodes.
QString plainDump(const PSVModelItem *node)
{
    return dump(node);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here; a slot ending in _data fills
// the table for the test of the same name instead. A new test has to be declared here to be run at
// all.
class TestPSVModelItem : public QObject
{
    Q_OBJECT

private slots:
    void writtenForm();
    void ignoreAddressFlagRoundTrip();
    void readingWithoutFlagKeepsIt();
    void malformedNumbers();
    void mergeByAddress_data();
    void mergeByAddress();
    void comparingTreeSwitchesParent();
    void mergeMovesUnmatched();
    void treeQueries();
    void nestedRead();
    void failingGrandchildLeavesNothing();
    void unreadExtraElementEndsNode();
    void copyIsDeepAndIgnoresAddress();
    void deepTreeNeedsNoDeepCallStack();
    void wideNodeMerges();
    void detachFromWideNode();
    void wideNodeReadFindsChildren();
    void childrenFollowPlainList_data();
    void childrenFollowPlainList();
    // The children come back in order and detached; a wide node then finds
    // none, and finds them again once they are added back in a new order.
    void takeChildrenDetachesAll()
    {
        PSVModelItem root;
        for (int i = 0; i < 20; ++i)
            new PSVModelItem(&root, position(QStringLiteral("f%1 a.c:1").arg(i)));
        // From here on the list holds the nodes and root no longer frees them.
        const QList<PSVModelItem *> taken = root.takeChildren();
        QCOMPARE(taken.size(), 20);
        QCOMPARE(root.childCount(), 0);
        // A lookup that still went through an index of the former children would return a node
        // here.
        QCOMPARE(root.findChild(position(QStringLiteral("f3 a.c:1"))), nullptr);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(taken.at(i)->position().function, QStringLiteral("f%1").arg(i));
            QCOMPARE(taken.at(i)->parent(), nullptr);
        }
        // Added from the last to the first, so f19 now leads. This also gives the nodes back to
        // root, which frees them at the end.
        for (int i = 19; i >= 0; --i)
            root.addChild(taken.at(i));
        QCOMPARE(root.firstChild(), taken.last());
        QCOMPARE(root.findChild(position(QStringLiteral("f3 a.c:1"))), taken.at(3));
        QCOMPARE(taken.at(3)->parent(), &root);
    }
};

// The default merge flag is not written, and fields without a value are left out: main has no
// file, line or address. The frame text takes the address in hex, 1f, while the XML holds it in
// decimal, 31.
void TestPSVModelItem::writtenForm()
{
    PSVModelItem root;
    new PSVModelItem(&root, position(QStringLiteral("main")));
    new PSVModelItem(&root, position(QStringLiteral("f a.c:3@1f")));
    QCOMPARE(write(root),
             QStringLiteral("<response><node function=\"main\"/>"
                            "<node function=\"f\" file=\"a.c\" line=\"3\" address=\"31\"/>"
                            "</response>"));
}

// The flag departs from its default of true, so it must appear in the text, survive the reading
// and be written again in the same way.
void TestPSVModelItem::ignoreAddressFlagRoundTrip()
{
    PSVModelItem root;
    auto *child = new PSVModelItem(&root, position(QStringLiteral("main")));
    child->setMergeIgnoresAddress(false);
    const QString text = write(root);
    QVERIFY(text.contains(QLatin1String("merge_ignores_address=\"no\"")));
    PSVModelItem back;
    QVERIFY(read(back, text));
    QCOMPARE(back.childCount(), 1);
    QCOMPARE(back.firstChild()->mergeIgnoresAddress(), false);
    QCOMPARE(write(back), text);
}

// Reads twice into the same node, to show what an absent attribute does: a missing merge flag
// leaves the current value alone, whereas a missing function clears the one read before.
void TestPSVModelItem::readingWithoutFlagKeepsIt()
{
    PSVModelItem node;
    node.setMergeIgnoresAddress(false);
    QVERIFY(read(node, QStringLiteral("<node function=\"f\"/>")));
    QCOMPARE(node.mergeIgnoresAddress(), false);
    QVERIFY(read(node, QStringLiteral("<node merge_ignores_address=\"yes\"/>")));
    QCOMPARE(node.mergeIgnoresAddress(), true);
    QCOMPARE(node.position().function, QString());
}

// A number that cannot be parsed does not fail the read but becomes 0. That differs from a line
// that is absent, which is -1.
void TestPSVModelItem::malformedNumbers()
{
    PSVModelItem root;
    QVERIFY(read(root, QStringLiteral("<r><node function=\"f\" line=\"x\" address=\"y\"/></r>")));
    const Position &p = root.firstChild()->position();
    QCOMPARE(p.line, 0);
    QCOMPARE(p.address, 0ull);
    // A line of 0 is not written, so it reads back as none.
    PSVModelItem back;
    QVERIFY(read(back, write(root)));
    QCOMPARE(back.firstChild()->position().line, -1);
}

void TestPSVModelItem::mergeByAddress_data()
{
    QTest::addColumn<bool>("ignores");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("children");
    QTest::newRow("ignored") << true << "f a.c:3@10" << "f a.c:3@20" << 1;
    QTest::newRow("compared") << false << "f a.c:3@10" << "f a.c:3@20" << 2;
    QTest::newRow("compared, equal") << false << "f a.c:3@10" << "f a.c:3@10" << 1;
    // A frame without an address matches one that has an address, even where addresses are
    // compared.
    QTest::newRow("compared, one without") << false << "f a.c:3@10" << "f a.c:3" << 1;
    QTest::newRow("other line") << true << "f a.c:3" << "f a.c:4" << 2;
    // The two paths name one file once "./" is resolved, so the frames count as equal.
    QTest::newRow("same file spelled otherwise") << true << "f /s/a.c:3" << "f /s/./a.c:3" << 1;
}

// Both trees hold main with one f below it. main matches main, so the row is decided by the two f
// frames: one child if they are equal, two if not.
void TestPSVModelItem::mergeByAddress()
{
    QFETCH(bool, ignores);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, children);
    PSVModelItem root;
    root.setMergeIgnoresAddress(ignores);
    plainPath(&root, QStringLiteral("main;") + first);
    auto other = std::make_unique<PSVModelItem>();
    other->setMergeIgnoresAddress(ignores);
    plainPath(other.get(), QStringLiteral("main;") + second);
    // The f frames are matched as children of main, so the flag is needed on both main nodes and
    // not just on the roots.
    other->firstChild()->setMergeIgnoresAddress(ignores);
    root.firstChild()->setMergeIgnoresAddress(ignores);
    root.mergePSVModelItem(*other, nullptr);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(root.firstChild()->childCount(), children);
}

// Adding a node that compares addresses turns the flag off in its new parent, and does so before
// an equal child is looked up. In the other order, 20 would be merged into 10 and one child would
// remain.
void TestPSVModelItem::comparingTreeSwitchesParent()
{
    PSVModelItem root;
    plainPath(&root, QStringLiteral("f a.c:3@10"));
    auto other = std::make_unique<PSVModelItem>();
    PSVModelItem *comparing = plainPath(other.get(), QStringLiteral("f a.c:3@20"));
    comparing->setMergeIgnoresAddress(false);
    QVERIFY(root.mergeIgnoresAddress());
    root.addPSVModelItem(comparing, nullptr);
    QVERIFY(!root.mergeIgnoresAddress());
    // The lookup already compares addresses: 10 and 20 differ.
    QCOMPARE(root.childCount(), 2);
    // The node itself was moved, not a copy of it, so its former tree is empty.
    QCOMPARE(other->childCount(), 0);
}

// main is in both trees, so the merge goes on one level down: g finds no partner there and moves
// with h below it. init finds none at the top and moves as well.
void TestPSVModelItem::mergeMovesUnmatched()
{
    PSVModelItem root;
    plainPath(&root, QStringLiteral("main;f"));
    auto other = std::make_unique<PSVModelItem>();
    plainPath(other.get(), QStringLiteral("main;g;h"));
    plainPath(other.get(), QStringLiteral("init"));
    root.mergePSVModelItem(*other, nullptr);
    QCOMPARE(plainDump(&root), QStringLiteral("{main{f,g{h}},init}"));
    // The matched node stays behind; the unmatched ones moved.
    QCOMPARE(plainDump(other.get()), QStringLiteral("{main}"));
    // The dump goes by the children and would not show a parent pointer that still leads to the
    // old tree.
    QCOMPARE(root.firstChild()->childAt(1)->parent(), root.firstChild());
}

// stack() runs from the node up to the outermost frame and leaves out the root, which stands for
// no frame. So the root gives an empty stack, main gives one entry and g gives three.
void TestPSVModelItem::treeQueries()
{
    PSVModelItem root;
    PSVModelItem *g = plainPath(&root, QStringLiteral("main;f;g"));
    QVERIFY(root.stack().isEmpty());
    QCOMPARE(root.firstChild()->stack().size(), 1);
    QStringList functions;
    for (const Position &p : g->stack())
        functions.append(p.function);
    QCOMPARE(functions, QStringList({"g", "f", "main"}));
    // Detaching a node that has no parent is allowed and changes nothing.
    root.detach();
    QCOMPARE(root.parent(), nullptr);
    PSVModelItem stranger;
    QCOMPARE(root.indexOfChild(&stranger), -1);
    QCOMPARE(g->firstChild(), nullptr);
    PSVModelItem *f = g->parent();
    g->detach();
    QCOMPARE(f->childCount(), 0);
    QCOMPARE(g->parent(), nullptr);
    // Once detached, g is no longer freed together with root.
    delete g;
}

// After each end tag the reader has to go back to the right parent: when c and b are closed, d
// joins a, and when a is closed, e joins the root.
void TestPSVModelItem::nestedRead()
{
    PSVModelItem root;
    QVERIFY(read(root, QStringLiteral("<response><node function=\"a\"><node function=\"b\">"
                                      "<node function=\"c\"/></node><node function=\"d\"/>"
                                      "</node><node function=\"e\"/></response>")));
    QCOMPARE(plainDump(&root), QStringLiteral("{a{b{c},d},e}"));
    QCOMPARE(root.firstChild()->firstChild()->firstChild()->parent(),
             root.firstChild()->firstChild());
}

// The bad element lies in the third node down, a, b, c. The failure has to undo all of a and not
// just c, while the sibling ok, complete before it, stays.
void TestPSVModelItem::failingGrandchildLeavesNothing()
{
    int alive = 0;
    {
        StrictItem root(&alive);
        QString error;
        QVERIFY(!read(root,
                      QStringLiteral("<response><node function=\"ok\"/><node function=\"a\">"
                                     "<node function=\"b\"><node function=\"c\"><bad/></node>"
                                     "</node></node></response>"),
                      &error));
        // The innermost error stays; the child of the root that holds it went.
        QCOMPARE(error, QStringLiteral("bad element"));
        QCOMPARE(plainDump(&root), QStringLiteral("{ok}"));
        // These two are root and ok; a, b and c have been freed.
        QCOMPARE(alive, 2);

        StrictItem other(&alive);
        error = QString();
        // Without an error of its own, the child failure gets the general text.
        QVERIFY(!read(other, QStringLiteral("<response><node><node><quiet/></node></node></response>"),
                      &error));
        QCOMPARE(error, QStringLiteral("failed to read child node element"));
        QCOMPARE(other.childCount(), 0);
        // A failure in the node itself is not a child's.
        QVERIFY(!read(other, QStringLiteral("<response><quiet/></response>"), nullptr));
    }
    // Both roots are gone with the block, so a count above 0 would be a node nobody freed.
    QCOMPARE(alive, 0);

    PSVModelItem plain;
    QString error;
    // A successful read leaves the error string as it was, here still null.
    QVERIFY(read(plain, QStringLiteral("<response><node/></response>"), &error));
    QVERIFY(error.isNull());
}

void TestPSVModelItem::unreadExtraElementEndsNode()
{
    // An element accepted without being read is not skipped: its end tag
    // closes the node it stands in, and what follows belongs to the parent.
    PSVModelItem root;
    QVERIFY(read(root, QStringLiteral("<response><node function=\"a\"><x/>"
                                      "<node function=\"b\"/></node></response>")));
    QCOMPARE(plainDump(&root), QStringLiteral("{a,b}"));
}

// The source compares addresses but its clone starts with the default flag again. The clone has no
// parent even though it was taken from the middle of a tree, so the caller owns it.
void TestPSVModelItem::copyIsDeepAndIgnoresAddress()
{
    PSVModelItem root;
    plainPath(&root, QStringLiteral("main;f;g"));
    plainPath(&root, QStringLiteral("main;h"));
    root.firstChild()->setMergeIgnoresAddress(false);
    std::unique_ptr<PSVModelItem> copy(root.firstChild()->clone());
    QCOMPARE(copy->parent(), nullptr);
    QVERIFY(copy->mergeIgnoresAddress());
    QCOMPARE(plainDump(copy.get()), QStringLiteral("main{f{g},h}"));
    // Equal dumps would also come from shared nodes; the pointers show that the children are new
    // ones.
    QVERIFY(copy->firstChild() != root.firstChild()->firstChild());
    QCOMPARE(copy->firstChild()->parent(), copy.get());
}

// Writing, reading, cloning and merging have to loop instead of calling themselves once per level.
// The same goes for destruction, which happens when the three trees leave this scope.
void TestPSVModelItem::deepTreeNeedsNoDeepCallStack()
{
    // Deeper than any call stack this process could recurse through.
    const int depth = 200000;
    auto root = std::make_unique<PSVModelItem>();
    PSVModelItem *node = root.get();
    for (int i = 0; i < depth; ++i)
        node = new PSVModelItem(node, Position(QStringLiteral("f%1").arg(i % 7)));
    const QString text = write(*root);
    auto back = std::make_unique<PSVModelItem>();
    QVERIFY(read(*back, text));
    std::unique_ptr<PSVModelItem> copy(back->clone());
    // In both merges every level finds its partner, so nothing moves and the chain stays one child
    // wide.
    back->mergePSVModelItem(*root, nullptr);
    root->mergePSVModelItem(*copy, nullptr);
    int levels = 0;
    for (const PSVModelItem *n = root.get(); n->firstChild(); n = n->firstChild()) {
        QCOMPARE(n->childCount(), 1);
        ++levels;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(write(*back), text);
}

void TestPSVModelItem::wideNodeMerges()
{
    // Wide enough for a merge that compares each child with every other to be felt: up to 10000
    // times 10000 comparisons.
    const int width = 10000;
    PSVModelItem root;
    auto other = std::make_unique<PSVModelItem>();
    for (int i = 0; i < width; ++i) {
        new PSVModelItem(&root, position(QStringLiteral("f%1 a.c:%2").arg(i).arg(i)));
        new PSVModelItem(other.get(), position(QStringLiteral("f%1 a.c:%2").arg(width - 1 - i)
                                                   .arg(i % 2 ? width - 1 - i : -5)));
    }
    root.mergePSVModelItem(*other, nullptr);
    // Half matched, half had another line and moved in.
    QCOMPARE(root.childCount(), width + width / 2);
    QCOMPARE(other->childCount(), width / 2);
    // A second f3 moved in with line -5, but its position differs, so the node from before the
    // merge is found.
    QCOMPARE(root.findChild(position(QStringLiteral("f3 a.c:3"))), root.childAt(3));
}

// All 20 frames are equal, so one position stands for many nodes. Removing the very node that
// answers for it must not lose the others.
void TestPSVModelItem::detachFromWideNode()
{
    PSVModelItem root;
    for (int i = 0; i < 20; ++i)
        new PSVModelItem(&root, position(QStringLiteral("f a.c:1")));
    PSVModelItem *first = root.firstChild();
    first->detach();
    QCOMPARE(root.childCount(), 19);
    // The first of the remaining equal frames now answers.
    QCOMPARE(root.findChild(position(QStringLiteral("f a.c:1"))), root.firstChild());
    delete first;
    // With 19 children left, the new one stands at index 19 and must be found next to the equal
    // frames.
    new PSVModelItem(&root, position(QStringLiteral("g")));
    QCOMPARE(root.findChild(position(QStringLiteral("g"))), root.childAt(19));
}

void TestPSVModelItem::wideNodeReadFindsChildren()
{
    // Children read from text get their positions after they joined the
    // node; a wide node still finds each of them.
    PSVModelItem source;
    for (int i = 0; i < 30; ++i)
        new PSVModelItem(&source, position(QStringLiteral("f%1 a.c:%2").arg(i).arg(i + 1)));
    PSVModelItem root;
    QVERIFY(read(root, write(source)));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(root.findChild(position(QStringLiteral("f%1 a.c:%2").arg(i).arg(i + 1))), root.childAt(i));
    auto copy = std::unique_ptr<PSVModelItem>(source.clone());
    // The copy holds the same 30 frames, so each finds its partner and none is added.
    root.mergePSVModelItem(*copy, nullptr);
    QCOMPARE(root.childCount(), 30);
}

// The seed makes a run repeatable, widest caps the creation of new children, and names is the
// number of different frames to draw from: the fewer names, the more equal frames.
void TestPSVModelItem::childrenFollowPlainList_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("widest");
    QTest::addColumn<int>("names");
    // Nodes that stay at one child or none, nodes that grow past the
    // inline child, past the index and back, with few or many equal frames.
    QTest::newRow("one child or none") << 1u << 1 << 3;
    QTest::newRow("a few") << 2u << 4 << 3;
    QTest::newRow("around the index") << 3u << 10 << 6;
    QTest::newRow("wide, equal frames") << 4u << 40 << 4;
    QTest::newRow("wide, distinct frames") << 5u << 60 << 200;
}

void TestPSVModelItem::childrenFollowPlainList()
{
    // Random additions, removals, moves, renames and takes on one node,
    // each checked against a plain list of the same children: order,
    // parents, searches (the first equal frame in order) and the written
    // tree.
    QFETCH(quint32, seed);
    QFETCH(int, widest);
    QFETCH(int, names);
    QRandomGenerator random(seed);
    // Gives 0 to n - 1, so the result can serve as an index. n must be above 0, which is why the
    // branches below test for empty lists first.
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    // The line follows from the name, so two frames are equal exactly when their names are: 4
    // gives "f4 a.c:2".
    const auto frame = [&](int name) {
        return position(QStringLiteral("f%1 a.c:%2").arg(name).arg(1 + name % 3));
    };
    PSVModelItem root;
    PSVModelItem other;
    QList<PSVModelItem *> expected;
    for (int step = 0; step < 600; ++step) {
        const int op = pick(10);
        // Once widest is reached, these draws fall through to the removal below, so a full node
        // shrinks again.
        if (op < 4 && expected.size() < widest) {
            auto *child = new PSVModelItem(&root, frame(pick(names)));
            // About one child in three gets a child of its own, so that moves and the final copy
            // carry subtrees too.
            if (pick(3) == 0)
                new PSVModelItem(child, frame(pick(names)));
            expected.append(child);
        } else if (op < 6 && !expected.isEmpty()) {
            PSVModelItem *child = expected.takeAt(pick(expected.size()));
            child->detach();
            QCOMPARE(child->parent(), nullptr);
            // Half of the detached nodes are deleted here. The rest go to other, which then owns
            // them and supplies the moves back into root.
            if (pick(2) == 0)
                delete child;
            else
                other.addChild(child);
        } else if (op == 6 && !expected.isEmpty()) {
            // The child changes its frame while it stays in root: its place in the order must not
            // change, but searches have to find it under the new frame and no longer under the old
            // one.
            expected.at(pick(expected.size()))->setPosition(frame(pick(names)));
        } else if (op == 7 && other.childCount() > 0) {
            PSVModelItem *child = other.childAt(pick(other.childCount()));
            child->detach();
            root.addChild(child);
            expected.append(child);
        } else if (op == 8 && pick(8) == 0) {
            // Reached in about one step out of 80. Adding the nodes back in reverse changes which
            // of several equal frames comes first.
            QList<PSVModelItem *> taken = root.takeChildren();
            QCOMPARE(taken, expected);
            std::reverse(taken.begin(), taken.end());
            for (PSVModelItem *child : qAsConst(taken))
                root.addChild(child);
            expected = taken;
        }
        QCOMPARE(root.childCount(), expected.size());
        QCOMPARE(root.children(), expected);
        QCOMPARE(root.firstChild(), expected.isEmpty() ? nullptr : expected.first());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(root.childAt(i), expected.at(i));
            QCOMPARE(root.indexOfChild(expected.at(i)), i);
            QCOMPARE(expected.at(i)->parent(), &root);
        }
        const Position wanted = frame(pick(names));
        // Stays null if no child has the wanted frame, which is also what findChild has to return
        // then.
        PSVModelItem *first = nullptr;
        for (PSVModelItem *child : qAsConst(expected)) {
            if (child->position() == wanted) {
                first = child;
                break;
            }
        }
        QCOMPARE(root.findChild(wanted), first);
    }
    // The copy holds the same tree, and both free without leaks.
    const std::unique_ptr<PSVModelItem> copy(root.clone());
    QCOMPARE(write(*copy), write(root));
    // This frees the children, so the pointers in expected must not be followed any more.
    root.clear();
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.children(), QList<PSVModelItem *>());
    // A cleared node indexes its new children afresh.
    for (int name = 0; name < 20; ++name)
        new PSVModelItem(&root, frame(name));
    for (int name = 0; name < 20; ++name)
        QCOMPARE(root.findChild(frame(name)), root.childAt(name));
    QCOMPARE(root.findChild(frame(20)), nullptr);
}

// Runs the tests without creating an application object. The include after it is needed because a
// Q_OBJECT class declared in a .cpp file takes its moc output from there.
QTEST_APPLESS_MAIN(TestPSVModelItem)
#include "tst_psvmodelitem.moc"
