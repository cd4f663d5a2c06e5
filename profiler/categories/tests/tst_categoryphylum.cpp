/*
 * Checks a phylum of categories and families through the references it hands out. Most cases build
 * a small phylum of their own, look its entries up by debug name and then compare fields, family
 * links, membership, order or debug text. Because those cases build the phylum anew, a family
 * assignment or a changed order in one cannot reach another. The null reference and a
 * free-standing category object are checked without a phylum.
 */
#include "profiler/categories/categoryphylum.h"

#include <QtTest>

namespace {

// The strings of a category differ from one another, some just by case, so a look-up or accessor
// that uses the wrong field gives a visibly different result.
class SmallPhylum : public CategoryPhylum
{
public:
    SmallPhylum()
        : CategoryPhylum({CategoryFamilyObject("F1", "Family one", "in one"),
                          CategoryFamilyObject("F2", "Family two", "in two")},
                         {CategoryObject("A", "a", "a label", "A label", "in a",
                                         CategoryObject::IncludeSleepingCores),
                          CategoryObject("B", "b", "b label", "B label", "in b",
                                         CategoryObject::TreatChildTimeAsSelfInLibraryPSV),
                          CategoryObject("C", "c", "c label", "C label", "in c", {})})
    {
    }
};

} // namespace

class tst_CategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    void nullReference();
    void objectFields();
    void lookUpIsCaseSensitive();
    void firstFamilyAssignmentWins();
    void containsAllCategories_data();
    void containsAllCategories();
    void ordersAndDebugOutput();
    void variant();
};

void tst_CategoryPhylum::nullReference()
{
    const CategoryRef null;
    QVERIFY(null.isNull());
    QCOMPARE(null.htmlTextLabel(), QString());
    QCOMPARE(null.htmlLongTextLabel(), QString());
    QCOMPARE(null.jsonTextLabel(), QString());
    QCOMPARE(null.htmlDescription(), QString());
    QCOMPARE(null.debugString(), QStringLiteral("nullptr"));
    QCOMPARE(null, CategoryRef());
    // Equal references must hash alike, or a null key in a QHash could not be found again.
    QCOMPARE(qHash(null), qHash(CategoryRef()));
}

void tst_CategoryPhylum::objectFields()
{
    // Two flags are set and the others are checked to be off, so flags that shared a bit would
    // show up. The object belongs to no phylum here, and nothing has given it a family.
    const CategoryObject object("NAME", "json", "label", "Long label", "in it",
                                CategoryObject::Reclaimable
                                    | CategoryObject::TreatChildTimeAsSelfInLibraryPSV);
    QCOMPARE(object.debugString(), QStringLiteral("NAME"));
    QCOMPARE(object.jsonTextLabel(), QStringLiteral("json"));
    QCOMPARE(object.htmlTextLabel(), QStringLiteral("label"));
    QCOMPARE(object.htmlLongTextLabel(), QStringLiteral("Long label"));
    QCOMPARE(object.htmlDescription(), QStringLiteral("in it"));
    QVERIFY(object.isReclaimable());
    QVERIFY(object.treatChildTimeAsSelfInLibraryPSV());
    QVERIFY(!object.includeSleepingCores());
    QVERIFY(!object.treatChildTimeAsSelf());
    QVERIFY(!object.isMainThreadOnlyAndStretchable());
    QVERIFY(!object.useCategoryColourInPSV());
    QVERIFY(object.family().isNull());
}

void tst_CategoryPhylum::lookUpIsCaseSensitive()
{
    SmallPhylum phylum;
    QVERIFY(!phylum.findCategoryWithDebugName("A").isNull());
    QCOMPARE(phylum.findCategoryWithDebugName("A").htmlTextLabel(), QStringLiteral("a label"));
    // The string "a" is the json label of category A, so a null result also shows that this label
    // is not searched.
    QVERIFY(phylum.findCategoryWithDebugName("a").isNull());
    QVERIFY(phylum.findFamilyWithDebugName("f1").isNull());
    QCOMPARE(phylum.findFamilyWithDebugName("F1")->htmlTextLabel(), QStringLiteral("Family one"));
}

void tst_CategoryPhylum::firstFamilyAssignmentWins()
{
    SmallPhylum phylum;
    const CategoryRef a = phylum.findCategoryWithDebugName("A");
    const CategoryFamilyRef f1 = phylum.findFamilyWithDebugName("F1");
    const CategoryFamilyRef f2 = phylum.findFamilyWithDebugName("F2");
    // The second call names another family and the third repeats the first. Neither may change the
    // link, and f1 must list the category once, not twice.
    phylum.assignCategoryToFamily(a, f1);
    phylum.assignCategoryToFamily(a, f2);
    phylum.assignCategoryToFamily(a, f1);
    QCOMPARE(a->family(), f1);
    QCOMPARE(f1->categories(), QVector<CategoryRef>{a});
    QVERIFY(f2->categories().isEmpty());

    // A category of another phylum is linked on neither side.
    SmallPhylum other;
    const CategoryRef foreign = other.findCategoryWithDebugName("B");
    phylum.assignCategoryToFamily(foreign, f2);
    QVERIFY(foreign->family().isNull());
    QCOMPARE(f2->categories(), QVector<CategoryRef>{foreign});
}

void tst_CategoryPhylum::containsAllCategories_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("all");
    QTest::newRow("permutation") << QStringList{"C", "A", "B"} << true;
    QTest::newRow("one short") << QStringList{"A", "B"} << false;
    // The count of three is right here but C is missing, so comparing sizes is not enough. The
    // next row holds all three categories and fails through its fourth entry.
    QTest::newRow("repeat in place of one") << QStringList{"A", "B", "B"} << false;
    QTest::newRow("one too many") << QStringList{"A", "B", "C", "A"} << false;
    QTest::newRow("empty") << QStringList{} << false;
}

void tst_CategoryPhylum::containsAllCategories()
{
    QFETCH(QStringList, names);
    QFETCH(bool, all);
    SmallPhylum phylum;
    QVector<CategoryRef> vector;
    for (const QString &name : names)
        vector.append(phylum.findCategoryWithDebugName(name));
    QCOMPARE(phylum.containsAllCategories(vector), all);
    QCOMPARE(phylum.containsAllCategories(vector.toList()), all);
    // A superset test asks neither for completeness nor for distinct entries, so it holds for each
    // row, even those where the full match fails.
    QVERIFY(phylum.isSupersetOf(vector));
    QVERIFY(phylum.isSupersetOf({}));
    SmallPhylum other;
    // The other phylum's A has the same strings, so membership goes by which object is referred
    // to, not by its name.
    QVERIFY(!phylum.isSupersetOf({other.findCategoryWithDebugName("A")}));
}

void tst_CategoryPhylum::ordersAndDebugOutput()
{
    SmallPhylum phylum;
    QCOMPARE(phylum.categories().size(), 3);
    QCOMPARE(phylum.sleepingHitsPriorityOrder(), phylum.categories());
    QCOMPARE(phylum.timeGlyphOrder(), phylum.categories());
    QCOMPARE(phylum.toolTipOrder(), phylum.categories());
    QVERIFY(phylum.categories()[0] < phylum.categories()[1]);
    QVERIFY(!phylum.isEmpty());

    QString text;
    // The temporary QDebug is destroyed at the end of the statement, which flushes its output, so
    // the text is complete on the next line.
    QDebug(&text) << phylum;
    QCOMPARE(text.trimmed(), QStringLiteral("CategoryPhylum { A, B, C }"));

    // The old positions 2, 0 and 1 are read before the call changes them, which turns A, B, C into
    // C, A, B.
    phylum.setCategoryOrder({phylum.categories()[2], phylum.categories()[0],
                             phylum.categories()[1]});
    text.clear();
    QDebug(&text) << phylum;
    QCOMPARE(text.trimmed(), QStringLiteral("CategoryPhylum { C, A, B }"));

    text.clear();
    QDebug(&text) << CategoryRef();
    QCOMPARE(text, QStringLiteral("\"nullptr\" "));
}

void tst_CategoryPhylum::variant()
{
    SmallPhylum phylum;
    const CategoryRef b = phylum.findCategoryWithDebugName("B");
    const QVariant v = QVariant::fromValue(b);
    QCOMPARE(QMetaType::typeName(v.userType()), "CategoryRef");
    QCOMPARE(v.value<CategoryRef>(), b);
}

QTEST_APPLESS_MAIN(tst_CategoryPhylum)
#include "tst_categoryphylum.moc"
