/*
 * Checks the categories made from a table of footprints, where each entry is a hash with a
 * sequence of region labels. The tests look categories up by hash and back, compare the texts a
 * category shows, and check the label order guessed from all the sequences. Every test builds its
 * own phylum from literal entries, so no state passes from one to the next.
 */
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/samples/footprintshashtable.h"
#include "testing/samplestext.h"

#include <QtTest>

using Entries = QList<QPair<quint64, QStringList>>;
// The alias is needed here because the macro would split the spelled-out type at its comma.
Q_DECLARE_METATYPE(Entries)

class tst_FootprintCategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests, but a slot ending in _data only supplies rows to the
    // test it is named after, which then runs once per row.
    void emptyTable();
    void texts_data();
    void texts();
    void lookups();
    void labelOrder_data();
    void labelOrder();
};

void tst_FootprintCategoryPhylum::emptyTable()
{
    // Braces, since parentheses around FootprintsHashTable() would declare a function instead of
    // an object.
    const FootprintCategoryPhylum phylum {FootprintsHashTable()};
    QVERIFY(phylum.isEmpty());
    QVERIFY(phylum.families().isEmpty());
    QVERIFY(phylum.guessLabelOrder().isEmpty());
    // 0 is also what toHash answers for a null category, so it must not find one here.
    QVERIFY(phylum.fromHash(0).isNull());
    QVERIFY(phylum.fromHash(255).isNull());
}

// The texts of the one category of a table with one entry; rich-text
// labels carry the labels escaped, the JSON label and the debug name raw.
void tst_FootprintCategoryPhylum::texts_data()
{
    QTest::addColumn<quint64>("hash");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("debug");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("longLabel");
    QTest::addColumn<QString>("description");
    // 255 is ff in hex: the hash appears without prefix or padding.
    QTest::newRow("two labels") << quint64(255) << QStringList {"A", "B"} << "ff"
                                << "A,B"
                                << "A,B"
                                << "A,B (hex hash ff)"
                                << "The sequence of region labels: <tt>A,B</tt>";
    QTest::newRow("markup shows as written")
        << quint64(0x1234abcd) << QStringList {"<b>", "x&y"} << "1234abcd"
        << "<b>,x&y"
        << "&lt;b&gt;,x&amp;y"
        << "&lt;b&gt;,x&amp;y (hex hash 1234abcd)"
        << "The sequence of region labels: <tt>&lt;b&gt;,x&amp;y</tt>";
    // The largest 64-bit value has to come out as sixteen f digits, which a signed or narrower
    // conversion would not give.
    QTest::newRow("non-ASCII and blanks kept")
        << quint64(0xffffffffffffffffULL) << QStringList {QString::fromUtf8("zählen"), "a b"}
        << "ffffffffffffffff" << QString::fromUtf8("zählen,a b") << QString::fromUtf8("zählen,a b")
        << QString::fromUtf8("zählen,a b (hex hash ffffffffffffffff)")
        << QString::fromUtf8("The sequence of region labels: <tt>zählen,a b</tt>");
    // An entry without labels still makes a category; its joined text is empty, so the long label
    // starts with the blank before the bracket.
    QTest::newRow("empty sequence") << quint64(7) << QStringList() << "7"
                                    << ""
                                    << ""
                                    << " (hex hash 7)"
                                    << "The sequence of region labels: <tt></tt>";
}

void tst_FootprintCategoryPhylum::texts()
{
    QFETCH(quint64, hash);
    QFETCH(QStringList, labels);
    const FootprintCategoryPhylum phylum(SamplesText::footprints({{hash, labels}}));
    QCOMPARE(phylum.categories().size(), 1);
    const CategoryRef c = phylum.categories().first();
    QCOMPARE(phylum.fromHash(hash), c);
    QCOMPARE(phylum.toHash(c), hash);
    QCOMPARE(phylum.toFootprint(c), labels);
    // QTEST compares with the named column of the current row, so the names here must match those
    // in texts_data.
    QTEST(c.debugString(), "debug");
    QTEST(c.jsonTextLabel(), "json");
    QTEST(c.htmlTextLabel(), "html");
    QTEST(c.htmlLongTextLabel(), "longLabel");
    QTEST(c.htmlDescription(), "description");
    QVERIFY(!c->includeSleepingCores());
    QVERIFY(!c->treatChildTimeAsSelf());
    QVERIFY(c.object()->family().isNull());
}

void tst_FootprintCategoryPhylum::lookups()
{
    const FootprintCategoryPhylum phylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}, {3, {"A", "A"}}}));
    QCOMPARE(phylum.categories().size(), 3);
    // The debug name is the hash in hex; below 10 that equals the decimal text QString::number
    // makes.
    for (quint64 hash : {1, 2, 3}) {
        const CategoryRef c = phylum.fromHash(hash);
        QVERIFY(!c.isNull());
        QCOMPARE(phylum.toHash(c), hash);
        QCOMPARE(c.debugString(), QString::number(hash));
    }
    // The repeated label must survive, as a footprint is a sequence and not a set.
    QCOMPARE(phylum.toFootprint(phylum.fromHash(3)), (QStringList {"A", "A"}));
    QVERIFY(phylum.fromHash(4).isNull());
    // Null and foreign categories give the neutral answers.
    QCOMPARE(phylum.toHash(CategoryRef()), quint64(0));
    QVERIFY(phylum.toFootprint(CategoryRef()).isEmpty());
    // Same hash and label as an entry of the first phylum, yet its category counts as foreign
    // there.
    const FootprintCategoryPhylum other(SamplesText::footprints({{1, {"A"}}}));
    QCOMPARE(phylum.toHash(other.fromHash(1)), quint64(0));
    QVERIFY(phylum.toFootprint(other.fromHash(1)).isEmpty());
    // All orders are the table's order.
    QCOMPARE(phylum.timeGlyphOrder(), phylum.categories());
    QCOMPARE(phylum.toolTipOrder(), phylum.categories());
    QCOMPARE(phylum.sleepingHitsPriorityOrder(), phylum.categories());
}

void tst_FootprintCategoryPhylum::labelOrder_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("nesting by length")
        << Entries {{1, {"A", "B", "C"}}, {2, {"A"}}, {3, {"A", "B"}}}
        << QStringList {"A", "B", "C"};
    // The sequences of the row above under other hashes and in another order must give the same
    // answer.
    QTest::newRow("other table order")
        << Entries {{9, {"A", "B"}}, {5, {"A", "B", "C"}}, {1, {"A"}}}
        << QStringList {"A", "B", "C"};
    QTest::newRow("repeated label once") << Entries {{1, {"A", "A"}}} << QStringList {"A"};
    QTest::newRow("empty sequence adds nothing")
        << Entries {{1, {}}, {2, {"X"}}} << QStringList {"X"};
    // Taking the sequences as listed would give outer, inner; the expected order fits taking the
    // shorter sequence first.
    QTest::newRow("inner label alone comes first")
        << Entries {{1, {"outer", "inner"}}, {2, {"inner"}}} << QStringList {"inner", "outer"};
}

void tst_FootprintCategoryPhylum::labelOrder()
{
    QFETCH(Entries, entries);
    const FootprintCategoryPhylum phylum(SamplesText::footprints(entries));
    QTEST(phylum.guessLabelOrder(), "order");
}

// No application object is created, so the tests cannot rely on one. The moc output is included
// because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(tst_FootprintCategoryPhylum)
#include "tst_footprintcategoryphylum.moc"
