/*
 * Checks how a set of region labels becomes categories with plain, JSON and rich texts, and how
 * their order and colours can be changed afterwards. The tests build a phylum from labels and
 * three format strings, look categories up with fromLabel() and compare what the phylum and its
 * timeGlyphCategoryInfo() report. Order and colours are unset at first: until they are set, orders
 * equal the storage order and colours are invalid. No state is shared between the tests apart from
 * the constant formats.
 */
#include "profiler/glyphs/regionscategoryphylum.h"

#include <QtTest>

namespace {

// %1 stands for the label. The plain format takes the label as it is, while the two rich-text
// formats get it with HTML characters escaped.
const QString labelFormat = QStringLiteral("%1");
const QString longFormat = QStringLiteral("The instrumented region <tt>%1</tt>");
const QString descriptionFormat = QStringLiteral("in the instrumented region <tt>%1</tt>");

RegionsCategoryPhylum makePhylum(const QSet<QString> &labels)
{
    return RegionsCategoryPhylum(labels, labelFormat, longFormat, descriptionFormat);
}

// Turns an order into label texts, so that a failed comparison prints names.
QStringList labelsOf(const QVector<CategoryRef> &order)
{
    QStringList labels;
    for (CategoryRef category : order)
        labels.append(category.debugString());
    return labels;
}

} // namespace

class tst_RegionsCategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    void emptyLabelSet();
    void texts_data();
    void texts();
    void emptyFormats();
    void labelTableMatchesCategories();
    void priorityOrder();
    void colours();
};

// With no labels, lookups give the null category and orders are empty. toLabel() accepts the null
// category and returns the text "nullptr".
void tst_RegionsCategoryPhylum::emptyLabelSet()
{
    const RegionsCategoryPhylum phylum(QSet<QString>(), labelFormat, longFormat,
                                       descriptionFormat);
    QVERIFY(phylum.isEmpty());
    QVERIFY(phylum.families().isEmpty());
    QVERIFY(phylum.fromLabel("a").isNull());
    QVERIFY(phylum.fromLabel(QString()).isNull());
    QCOMPARE(phylum.toLabel(CategoryRef()), QStringLiteral("nullptr"));
    QVERIFY(phylum.timeGlyphCategoryInfo()->timeGlyphOrder().isEmpty());
    QVERIFY(RegionsCategoryPhylum::createFamilyObjects().isEmpty());
}

// The JSON label keeps ASCII letters and digits, turns spaces into underscores and drops the rest.
// In "<b>x</b> & y" the brackets, slash and ampersand go, leaving "bxb__y" with one underscore for
// each of the two spaces.
void tst_RegionsCategoryPhylum::texts_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("two words") << "solve step" << "solve_step" << "solve step";
    QTest::newRow("full stop") << "a b.c" << "a_bc" << "a b.c";
    // A JSON label can end up empty, so it cannot serve to identify a region.
    QTest::newRow("only symbols") << "+-*" << "" << "+-*";
    QTest::newRow("tab removed") << "a\tb" << "ab" << "a\tb";
    QTest::newRow("markup") << "<b>x</b> & y" << "bxb__y" << "&lt;b&gt;x&lt;/b&gt; &amp; y";
    QTest::newRow("non-ASCII") << QString::fromUtf8("größe 1") << "gre_1"
                               << QString::fromUtf8("größe 1");
    // A label that itself holds placeholders must come through unchanged, which would fail if the
    // finished text were run through another substitution.
    QTest::newRow("percent sign") << "%1 and %2" << "1_and_2" << "%1 and %2";
}

void tst_RegionsCategoryPhylum::texts()
{
    QFETCH(QString, label);
    QFETCH(QString, json);
    QFETCH(QString, escaped);
    // The second label makes the lookup choose between two categories.
    const RegionsCategoryPhylum phylum = makePhylum({label, "other"});
    const CategoryRef category = phylum.fromLabel(label);
    QVERIFY(!category.isNull());
    QCOMPARE(category.debugString(), label);
    QCOMPARE(phylum.toLabel(category), label);
    QCOMPARE(category.jsonTextLabel(), json);
    // The static function must agree with the label stored in the category.
    QCOMPARE(RegionsCategoryPhylum::jsonLabelFor(label), json);
    // The plain label of the table keeps the text; rich text escapes it.
    QCOMPARE(category.htmlTextLabel(), label);
    QCOMPARE(category.htmlLongTextLabel(),
             QStringLiteral("The instrumented region <tt>%1</tt>").arg(escaped));
    QCOMPARE(category.htmlDescription(),
             QStringLiteral("in the instrumented region <tt>%1</tt>").arg(escaped));
    // These properties do not depend on the label: the same values are expected for all rows of
    // the test data.
    QVERIFY(category->includeSleepingCores());
    QVERIFY(!category->treatChildTimeAsSelf());
    QVERIFY(!category->isReclaimable());
    QVERIFY(!category->isMainThreadOnlyAndStretchable());
    QVERIFY(!category->useCategoryColourInPSV());
    QVERIFY(!category->treatChildTimeAsSelfInLibraryPSV());
    QVERIFY(category->family().isNull());
}

// Empty formats do not all act alike: the plain label stays as it is, the long label falls back to
// the escaped label and the description becomes empty.
void tst_RegionsCategoryPhylum::emptyFormats()
{
    const RegionsCategoryPhylum phylum({"a<b"}, QString(), QString(), QString());
    const CategoryRef category = phylum.fromLabel("a<b");
    QCOMPARE(category.htmlTextLabel(), QStringLiteral("a<b"));
    QCOMPARE(category.htmlLongTextLabel(), QStringLiteral("a&lt;b"));
    QCOMPARE(category.htmlDescription(), QString());
}

// The labels come from a QSet, whose iteration order is unspecified, so the orders are compared
// with the phylum's own storage order and not with A, B, C, D.
void tst_RegionsCategoryPhylum::labelTableMatchesCategories()
{
    const QSet<QString> labels{"A", "B", "C", "D"};
    const RegionsCategoryPhylum phylum = makePhylum(labels);
    QCOMPARE(phylum.categories().size(), 4);
    // Four categories and four different labels found together prove that each label has exactly
    // one category.
    QSet<QString> found;
    for (CategoryRef category : phylum) {
        QCOMPARE(phylum.fromLabel(category.debugString()), category);
        found.insert(phylum.toLabel(category));
    }
    QCOMPARE(found, labels);
    // Until a priority order is set, every order is the storage order.
    QCOMPARE(phylum.sleepingHitsPriorityOrder(), phylum.categories());
    QCOMPARE(phylum.timeGlyphOrder(), phylum.categories());
    QCOMPARE(phylum.toolTipOrder(), phylum.categories());
    QCOMPARE(phylum.timeGlyphCategoryInfo()->timeGlyphOrder(), phylum.categories());
    // Lookup is case-sensitive.
    QVERIFY(phylum.fromLabel("a").isNull());
}

// Setting the priority rearranges the stored categories too. Sleeping hits and tooltips follow the
// given order, and time glyphs use its reverse.
void tst_RegionsCategoryPhylum::priorityOrder()
{
    RegionsCategoryPhylum phylum = makePhylum({"A", "B", "C"});
    // The lookup goes by label, so the list is in a known order whatever the storage order was.
    const QVector<CategoryRef> order{phylum.fromLabel("A"), phylum.fromLabel("B"),
                                     phylum.fromLabel("C")};
    phylum.setRegionsPriorityOrder(order);
    QCOMPARE(labelsOf(phylum.categories()), (QStringList{"A", "B", "C"}));
    QCOMPARE(labelsOf(phylum.sleepingHitsPriorityOrder()), (QStringList{"A", "B", "C"}));
    QCOMPARE(labelsOf(phylum.toolTipOrder()), (QStringList{"A", "B", "C"}));
    QCOMPARE(labelsOf(phylum.timeGlyphOrder()), (QStringList{"C", "B", "A"}));
    QCOMPARE(labelsOf(phylum.timeGlyphCategoryInfo()->timeGlyphOrder()),
             (QStringList{"C", "B", "A"}));
    QCOMPARE(phylum.timeGlyphCategoryInfo()->timeGlyphOrderWithColours().size(), 3);
    // The list with colours is reversed as well, so the region with the highest priority comes
    // last.
    QCOMPARE(phylum.timeGlyphCategoryInfo()->timeGlyphOrderWithColours().last().category,
             phylum.fromLabel("A"));
}

// Plain and rescaled colours are kept apart: setting one for A and the other for B must leave the
// plain colour of B invalid. The time glyph information must show the plain and base colours set
// on the phylum.
void tst_RegionsCategoryPhylum::colours()
{
    RegionsCategoryPhylum phylum = makePhylum({"A", "B"});
    const CategoryRef a = phylum.fromLabel("A");
    const CategoryRef b = phylum.fromLabel("B");
    QVERIFY(!phylum.colourForCategory(a).isValid());
    QVERIFY(!phylum.rescaledColourForCategory(a).isValid());
    QVERIFY(!phylum.timeGlyphCategoryInfo()->backgroundColour().isValid());
    QVERIFY(!phylum.timeGlyphCategoryInfo()->unusedCapacityColour().isValid());

    phylum.setColourForCategory(a, QColor("#ff0000"));
    phylum.setRescaledColourForCategory(b, QColor("#00ff00"));
    phylum.setBaseColours(QColor("#ffffff"), QColor("#eeeeee"));
    QCOMPARE(phylum.colourForCategory(a), QColor("#ff0000"));
    QVERIFY(!phylum.colourForCategory(b).isValid());
    QCOMPARE(phylum.rescaledColourForCategory(b), QColor("#00ff00"));
    QCOMPARE(phylum.timeGlyphCategoryInfo()->colourForCategoryId(a), QColor("#ff0000"));
    QCOMPARE(phylum.timeGlyphCategoryInfo()->backgroundColour(), QColor("#ffffff"));
    QCOMPARE(phylum.timeGlyphCategoryInfo()->unusedCapacityColour(), QColor("#eeeeee"));
    // Asking for the null category gives an invalid colour.
    QVERIFY(!phylum.colourForCategory(CategoryRef()).isValid());
}

// This main creates a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(tst_RegionsCategoryPhylum)
#include "tst_regionscategoryphylum.moc"
