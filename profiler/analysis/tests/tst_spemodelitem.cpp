/*
 * Checks the item tree that SPEModelRootItem builds from a table of positions and counts. In Tree
 * mode, positions that share a function and a file hang under a group row, while a pair with a
 * single position becomes a plain row; Flat mode gives each position a row of its own below the
 * root. The tables come from text whose fields are function, file, line, count and library, with -
 * for a missing name. Source texts are added afterwards with addSourceLines, and the root owns the
 * items below it.
 */
#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QtTest>

using spefixture::table;

namespace {

// Tree mode gives three rows, since f in /p/a.c has three positions, and Flat mode five. The
// counts are 1.5 + 2.5 + 4 = 8 for that group and 8 + 8 + 16 = 32 in total.
const QString FTable = QStringLiteral("f /p/a.c 3 1.5 libf.so\n"
                                      "f /p/a.c 7 2.5 libf.so\n"
                                      "f /p/a.c 9 4 libf.so\n"
                                      "f /p/b.c 2 8 libf.so\n"
                                      "g /p/a.c 5 16 libg.so\n");

// The child of the root with that function and file.
const SPEModelItem *rowOf(const SPEModelItem &root, const QString &function, const QString &file)
{
    // Looks at direct children only and returns the first match, or null.
    for (const SPEModelItem *child : root.getChildren()) {
        if (child->position().function == function && child->position().file.toString() == file)
            return child;
    }
    return nullptr;
}

} // namespace

class tst_SPEModelItem : public QObject
{
    Q_OBJECT

private slots:
    void defaultItem();
    void groupsByFunctionAndFile();
    void onePositionPerPairIsNotGrouped();
    void flatHasOneRowPerPosition();
    void emptyTable();
    void findAndIndexOfChild();
    void sourceLines();
    void deletingTheRootFreesEveryItem();
};

void tst_SPEModelItem::defaultItem()
{
    const SPEModelItem item;
    QVERIFY(!item.getRoot());
    QVERIFY(!item.getParent());
    QCOMPARE(item.childCount(), 0);
    QCOMPARE(item.position().line, -1);
    QVERIFY(item.hits().empty());
    QVERIFY(item.sumChildrenHits().empty());
    QVERIFY(item.libraryName().isNull());
    QVERIFY(!item.hasSourceLines());
}

void tst_SPEModelItem::groupsByFunctionAndFile()
{
    const SPEModelRootItem root(2, table(FTable, QStringLiteral("n"), QStringLiteral("Refills")),
                                SPEModelRootItem::Tree);
    QCOMPARE(root.getRoot(), &root);
    QCOMPARE(root.tableIndex(), 2);
    QCOMPARE(root.tableName(), QStringLiteral("n"));
    QCOMPARE(root.tableDisplayName(), QStringLiteral("Refills"));
    // The largest count of a single position, g's 16, not a sum.
    QCOMPARE(root.maxHits().to_double(), 16.0);
    QVERIFY(!root.isFlatModel());
    QCOMPARE(root.childCount(), 3);

    const SPEModelItem *group = rowOf(root, QStringLiteral("f"), QStringLiteral("/p/a.c"));
    QVERIFY(group);
    QCOMPARE(group->childCount(), 3);
    QCOMPARE(group->position().line, 0);
    QCOMPARE(group->position().column, -1);
    QVERIFY(group->hits() == 0);
    QVERIFY(!group->hits().isDouble());
    QCOMPARE(group->sumChildrenHits().to_double(), 8.0);
    QCOMPARE(group->libraryName(), QStringLiteral("libf.so"));
    QList<int> lines;
    for (const SPEModelItem *child : group->getChildren()) {
        QCOMPARE(child->getParent(), group);
        QCOMPARE(child->getRoot(), &root);
        lines << child->position().line;
    }
    // The children follow the order of the table, which is not fixed, so the lines are sorted
    // before comparing.
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, QList<int>({3, 7, 9}));

    // The same function in another file is a row of its own.
    const SPEModelItem *plain = rowOf(root, QStringLiteral("f"), QStringLiteral("/p/b.c"));
    QVERIFY(plain);
    QCOMPARE(plain->childCount(), 0);
    QCOMPARE(plain->position().line, 2);
    QCOMPARE(plain->hits().to_double(), 8.0);
    // The root's sum has to look below the group, whose own count is 0: 8 + 8 + 16.
    QCOMPARE(root.sumChildrenHits().to_double(), 32.0);
}

void tst_SPEModelItem::onePositionPerPairIsNotGrouped()
{
    // f occurs twice but in different files, so each pair of function and file has one position
    // and no group arises.
    const SPEModelRootItem root(0, table("f /a.c 1 2\ng /a.c 2 3\nf /b.c 4 5\n"),
                                SPEModelRootItem::Tree);
    QCOMPARE(root.childCount(), 3);
    for (const SPEModelItem *child : root.getChildren())
        QCOMPARE(child->childCount(), 0);
    QVERIFY(root.sumChildrenHits() == 10);
}

void tst_SPEModelItem::flatHasOneRowPerPosition()
{
    const SPEModelRootItem root(0, table(FTable), SPEModelRootItem::Flat);
    QVERIFY(root.isFlatModel());
    QCOMPARE(root.childCount(), 5);
    for (const SPEModelItem *child : root.getChildren()) {
        QCOMPARE(child->childCount(), 0);
        QVERIFY(child->position().line > 0);
    }
    QCOMPARE(root.sumChildrenHits().to_double(), 32.0);
}

void tst_SPEModelItem::emptyTable()
{
    const SPEModelRootItem root(0, PositionMetricTable(), SPEModelRootItem::Tree);
    QCOMPARE(root.childCount(), 0);
    QVERIFY(root.maxHits().empty());
}

void tst_SPEModelItem::findAndIndexOfChild()
{
    SPEModelRootItem root(0, table(FTable), SPEModelRootItem::Tree);
    // Paths compare as paths; the address does not count.
    SPEModelItem *found = root.findChild(Position("f", "/p//a.c", 7, -1, 99));
    QVERIFY(found);
    QCOMPARE(found->position().line, 7);
    // The search from the root went down to a grandchild, so it has a row in its group but none in
    // the root, where indexOfChild gives -1.
    QCOMPARE(found->getParent()->indexOfChild(found), found->rowInParent());
    QVERIFY(!root.findChild(Position("f", "/p/a.c", 8, -1, 0)));
    QCOMPARE(root.indexOfChild(found), -1);
    // The search includes the item it starts from.
    QCOMPARE(root.findChild(root.position()), &root);
}

void tst_SPEModelItem::sourceLines()
{
    SPEModelRootItem root(0, table("f /p/a.c 1 1\nf /p/a.c 2 1\nf /p/a.c 5 1\nh /p/x.c 1 1\n"
                                   "k - 0 1\n"),
                          SPEModelRootItem::Tree);
    // While the cache is being read its notice stands in every line.
    root.addSourceLines(SourceLinesCache());
    const SPEModelItem *group = rowOf(root, QStringLiteral("f"), QStringLiteral("/p/a.c"));
    // A notice is shown but does not count as source text.
    QVERIFY(!group->hasSourceLines());
    QVERIFY(!root.hasSourceLines());
    QCOMPARE(group->getChildren().first()->sourceLine(),
             QStringLiteral("Reading source files, please wait..."));

    const SourceLinesCache cache = spefixture::sourceLines(
        {{QStringLiteral("/p/a.c"), {QStringLiteral("int a;"), QString(QLatin1String(""))}}});
    // A second call replaces the notices of the first.
    root.addSourceLines(cache);
    QVERIFY(!group->hasSourceLines());
    for (const SPEModelItem *child : group->getChildren()) {
        switch (child->position().line) {
        case 1:
            QCOMPARE(child->sourceLine(), QStringLiteral("int a;"));
            break;
        case 2:
            // Set but empty: present.
            QVERIFY(child->hasSourceLines());
            QVERIFY(child->sourceLine().isEmpty());
            break;
        default:
            // A line the cache does not hold for a file it holds.
            QVERIFY(!child->hasSourceLines());
        }
    }
    const SPEModelItem *other = rowOf(root, QStringLiteral("h"), QStringLiteral("/p/x.c"));
    QVERIFY(other->sourceLine().contains(QStringLiteral("needs regenerating")));
    // Neither file nor line: nothing asked.
    QVERIFY(!rowOf(root, QStringLiteral("k"), QString())->hasSourceLines());
}

void tst_SPEModelItem::deletingTheRootFreesEveryItem()
{
    // The sanitizer build reports a leak or a double free.
    auto root = std::make_unique<SPEModelRootItem>(0, table(FTable), SPEModelRootItem::Tree);
    SPEModelItem *group = root->findChild(Position("f", "/p/a.c", 0, -1, 0));
    QVERIFY(group);
    // The child added by hand joins the three from the table and has to go with the root as they
    // do.
    group->addChild(Position("f", "/p/a.c", 11, -1, 0), SampleValue(1), QString());
    QCOMPARE(group->childCount(), 4);
    root.reset();
}

QTEST_GUILESS_MAIN(tst_SPEModelItem)
#include "tst_spemodelitem.moc"
