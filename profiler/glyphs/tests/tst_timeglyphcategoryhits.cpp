/*
 * Runs TimeGlyphCategoryHits against a reference, either a QMap or entry-by-entry adds through
 * operator[], and compares content and order. The categories come from one static phylum, so the
 * tests all work with the same twenty. Tables are mostly compared through text(), which rounds,
 * with single values checked where exact results matter. Where a test has a _data function of the
 * same name, Qt Test runs it once per row.
 */
#include "profiler/glyphs/timeglyphcategoryhits.h"
#include "profiler/glyphs/timeglyphdata.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Twenty categories, so that tables cross from the inline entries into the
// shared array and past the size where look-ups switch to binary search.
class TwentyCategories : public CategoryPhylum
{
public:
    TwentyCategories()
        : CategoryPhylum({}, objects())
    {
    }
    CategoryRef at(int i) const
    {
        // The look-up is by debug name, so i must lie in 0 to 19, the range objects() makes names
        // for.
        return findCategoryWithDebugName(QStringLiteral("C%1").arg(i));
    }

private:
    static QVector<CategoryObject> objects()
    {
        QVector<CategoryObject> result;
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("C%1").arg(i);
            result.append(CategoryObject(name, name, name, name, name, {}));
        }
        return result;
    }
};

const TwentyCategories &phylum()
{
    // Built on first use and kept until exit, so the references handed out belong to one phylum
    // throughout the run.
    static TwentyCategories p;
    return p;
}

// The hits as text, in their order: "C3=1 C7=2".
template<typename Map> QString text(const Map &map)
{
    QStringList parts;
    // QString::number keeps six significant digits here and writes NaN as "nan". Two tables
    // holding NaN therefore match as text, while a difference in the last bits goes unseen.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key().debugString() + QLatin1Char('=') + QString::number(double(it.value()));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_TimeGlyphCategoryHits : public QObject
{
    Q_OBJECT

private slots:
    void behavesAsAMap_data();
    void behavesAsAMap();
    void copiesAreIndependent_data();
    void copiesAreIndependent();
    void recordAlgebraUnchanged();
    void addingTablesAsAMap_data();
    void addingTablesAsAMap();
};

// A script of operations: "+3:2" inserts category 3 with 2 hits, "[3]+=2"
// adds through operator[], "-3" removes, "c" clears. After each step the
// table must equal a QMap driven the same way, in content and order.
void tst_TimeGlyphCategoryHits::behavesAsAMap_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::newRow("empty") << QStringList {};
    QTest::newRow("inline, out of order") << QStringList {"+5:1", "+1:2", "+3:3"};
    QTest::newRow("spills past three") << QStringList {"+5:1", "+1:2", "+3:3", "+0:4", "+9:5"};
    QTest::newRow("replace keeps one entry") << QStringList {"+2:1", "+2:7", "[2]+=1"};
    // Ends as C0=5 C1=8 C4=4 C9=4, since the first add to a category starts from 0.
    QTest::newRow("adds create entries") << QStringList {"[4]+=1", "[1]+=2", "[4]+=3", "[9]+=4",
                                                         "[0]+=5", "[1]+=6"};
    // Four entries shrink to C1 and C3. Removing the absent 9 must change nothing, and the last
    // insert has to go in front of both.
    QTest::newRow("remove back to inline")
        << QStringList {"+1:1", "+2:2", "+3:3", "+4:4", "-2", "-9", "-4", "+0:5"};
    // The second "-2" removes from a table that is already empty.
    QTest::newRow("remove inline")
        << QStringList {"+1:1", "+2:2", "+3:3", "-1", "-3", "-2", "-2"};
    // The order jumps about, so inserts land in the middle of the table and not just at its end.
    // C13 ends at 1+5=6, and removing the first and last category leaves eighteen.
    QTest::newRow("twenty, binary search")
        << QStringList {"+19:1", "+0:1",  "+10:1", "+5:1",  "+15:1", "+1:1", "+18:1",
                        "+2:1",  "+17:1", "+3:1",  "+16:1", "+4:1",  "+14:1", "+6:1",
                        "+13:1", "+7:1",  "+12:1", "+8:1",  "+11:1", "+9:1", "[13]+=5",
                        "-0",    "-19"};
    QTest::newRow("clear then refill") << QStringList {"+1:1", "+2:2", "+3:3", "+4:4", "c",
                                                       "+7:1", "[6]+=2"};
    // An entry with 0 hits is still an entry, and -5 plus infinity gives infinity.
    QTest::newRow("odd values") << QStringList {"+1:-5", "+2:nan", "+3:0", "[1]+=inf"};
}

void tst_TimeGlyphCategoryHits::behavesAsAMap()
{
    QFETCH(QStringList, script);
    TimeGlyphCategoryHits hits;
    QMap<CategoryRef, float> map;
    const auto number = [](const QString &t) {
        if (t == QLatin1String("nan"))
            return std::numeric_limits<float>::quiet_NaN();
        if (t == QLatin1String("inf"))
            return std::numeric_limits<float>::infinity();
        return t.toFloat();
    };
    // For the empty script the body does not run, which leaves only the final check of a table
    // made from an empty map.
    for (const QString &step : script) {
        if (step == QLatin1String("c")) {
            hits.clear();
            map.clear();
        } else if (step.startsWith(QLatin1Char('+'))) {
            const QStringList parts = step.mid(1).split(QLatin1Char(':'));
            const CategoryRef c = phylum().at(parts[0].toInt());
            const auto it = hits.insert(c, number(parts[1]));
            QCOMPARE(it.key(), c);
            map.insert(c, number(parts[1]));
        } else if (step.startsWith(QLatin1Char('['))) {
            // For "[13]+=5", close is 3, so the category is the two characters from 1 and the
            // amount starts at 6, after "]+=".
            const int close = step.indexOf(QLatin1Char(']'));
            const CategoryRef c = phylum().at(step.mid(1, close - 1).toInt());
            const float add = number(step.mid(close + 3));
            hits[c] += add;
            map[c] += add;
        } else if (step.startsWith(QLatin1Char('-'))) {
            const CategoryRef c = phylum().at(step.mid(1).toInt());
            // Both return the number of entries removed: 1, or 0 when the category was absent.
            QCOMPARE(hits.remove(c), map.remove(c));
        }
        QCOMPARE(text(hits), text(map));
        QCOMPARE(hits.size(), map.size());
        QCOMPARE(hits.isEmpty(), map.isEmpty());
        QCOMPARE(hits.keys(), map.keys());
        QCOMPARE(text(hits.toMap()), text(map));
        for (int i = 0; i < 20; ++i) {
            const CategoryRef c = phylum().at(i);
            QCOMPARE(hits.contains(c), map.contains(c));
            // No script stores -1, so this default tells a missing category from one held with 0
            // hits.
            const float got = hits.value(c, -1.0f);
            const float want = map.value(c, -1.0f);
            // NaN is unequal to itself, so a pair of NaNs has to be accepted separately.
            QVERIFY2(got == want || (std::isnan(got) && std::isnan(want)),
                     qPrintable(step + QLatin1Char(' ') + c.debugString()));
            QCOMPARE(hits.constFind(c) != hits.constEnd(), map.contains(c));
        }
    }
    // A table made from the map is the same table.
    QCOMPARE(text(TimeGlyphCategoryHits(map)), text(map));
}

void tst_TimeGlyphCategoryHits::copiesAreIndependent_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("inline") << 2;
    QTest::newRow("shared array") << 8;
}

void tst_TimeGlyphCategoryHits::copiesAreIndependent()
{
    QFETCH(int, entries);
    TimeGlyphCategoryHits original;
    for (int i = 0; i < entries; ++i)
        original.insert(phylum().at(i), float(i + 1));
    TimeGlyphCategoryHits copy = original;
    QVERIFY(copy == original);
    // The first write to the copy, which must leave the original's entry at 1. The copy goes from
    // 1 to 11 here and to 12 in the loop below.
    copy[phylum().at(0)] += 10;
    // Neither row fills category 15, so this adds an entry to the copy alone.
    copy.insert(phylum().at(15), 3);
    for (auto it = copy.begin(); it != copy.end(); ++it)
        *it += 1;
    QCOMPARE(original.value(phylum().at(0)), 1.0f);
    QVERIFY(!original.contains(phylum().at(15)));
    QCOMPARE(original.size(), entries);
    QVERIFY(copy != original);
    QCOMPARE(copy.value(phylum().at(0)), 12.0f);
}

// The record operations read and write the table through the map
// interface; their results are those of a map.
void tst_TimeGlyphCategoryHits::recordAlgebraUnchanged()
{
    const auto make = [](std::initializer_list<std::pair<int, float>> hits, float maxHits) {
        TimeGlyphHitCounts r;
        for (const auto &h : hits)
            r.hits.insert(phylum().at(h.first), h.second);
        r.maxHits = maxHits;
        r.unset = false;
        return r;
    };
    TimeGlyphHitCounts sum = make({{4, 1}, {2, 2}, {9, 3}}, 10);
    // Hits and capacities both add up: C4 is 1+2=3 and maxHits is 10+4=14. The total of 15 may
    // exceed that capacity, as += does not raise it.
    sum += make({{1, 1}, {4, 2}, {7, 1}, {12, 5}}, 4);
    QCOMPARE(text(sum.hits), QStringLiteral("C1=1 C2=2 C4=3 C7=1 C9=3 C12=5"));
    QCOMPARE(sum.maxHits, 14.0f);
    QCOMPARE(sum.totalHits(), 15.0f);

    TimeGlyphHitCounts merged = make({{3, 6}}, 8);
    // Unlike +=, merge does not add the capacities to 14. The hits come to 8+3=11, above both 8
    // and 6, so maxHits becomes 11 and the record is marked rescaled.
    merged.merge(make({{3, 2}, {5, 3}}, 6));
    QCOMPARE(text(merged.hits), QStringLiteral("C3=8 C5=3"));
    QCOMPARE(merged.maxHits, 11.0f);
    QVERIFY(merged.rescaled);
    QVERIFY(merged.isProbablyEqual(merged));
    // C3 and maxHits agree with the merged record, but C5 is missing.
    QVERIFY(!merged.isProbablyEqual(make({{3, 8}}, 11)));
}

void tst_TimeGlyphCategoryHits::addingTablesAsAMap_data()
{
    QTest::addColumn<int>("entries");
    // Counts inserts, not distinct categories: one drawn twice replaces its value, so the added
    // table may be smaller.
    QTest::addColumn<int>("addedEntries");
    QTest::addColumn<bool>("addedInside");
    // Inline and shared tables, the added categories all held already or
    // not, an empty side, and tables past the binary-search size.
    QTest::newRow("inline, same categories") << 3 << 3 << true;
    // With false the categories are drawn from all twenty, so some may be held already.
    QTest::newRow("inline, new categories") << 2 << 3 << false;
    QTest::newRow("shared, fewer categories added") << 8 << 5 << true;
    QTest::newRow("shared, new categories") << 6 << 6 << false;
    QTest::newRow("into an empty table") << 0 << 5 << false;
    QTest::newRow("an empty table added") << 5 << 0 << true;
    QTest::newRow("large tables") << 20 << 18 << true;
    QTest::newRow("large, new categories") << 17 << 19 << false;
}

// One pass over both tables gives what adding entry by entry through the
// map interface does, bit for bit (odd values included), and leaves the
// tables it shares an array with as they were.
void tst_TimeGlyphCategoryHits::addingTablesAsAMap()
{
    QFETCH(int, entries);
    QFETCH(int, addedEntries);
    QFETCH(bool, addedInside);
    const float odd[] = {0.0f,
                         -0.0f,
                         -2.5f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         1e-7f,
                         3e6f};
    for (int seed = 0; seed < 20; ++seed) {
        QRandomGenerator random {quint32(seed)};
        TimeGlyphCategoryHits table;
        QList<int> held;
        for (int i = 0; i < 20 && held.size() < entries; ++i) {
            // Takes category i with chance (still needed) / (still left), which gives exactly the
            // number of entries asked for. Once both are equal, each remaining category is taken.
            if (int(random.bounded(20 - i)) < entries - held.size()) {
                held.append(i);
                table.insert(phylum().at(i), odd[random.bounded(7)] + float(seed));
            }
        }
        TimeGlyphCategoryHits added;
        for (int k = 0; k < addedEntries; ++k) {
            // The check for an empty list keeps held.at() from being called with nothing to pick.
            const int category = addedInside && !held.isEmpty()
                ? held.at(int(random.bounded(held.size())))
                : int(random.bounded(20));
            added.insert(phylum().at(category), odd[random.bounded(7)]);
        }
        // A second holder of the same content while addFrom() writes; its text must still be the
        // one taken before.
        const TimeGlyphCategoryHits shared = table;
        const QString before = text(table);
        TimeGlyphCategoryHits expected = table;
        for (auto it = added.constBegin(); it != added.constEnd(); ++it)
            expected[it.key()] += it.value();
        table.addFrom(added);
        QCOMPARE(text(table), text(expected));
        QCOMPARE(table.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const float value = table.value(it.key());
            // Compares bytes because == would miss the sign of zero and reject NaN. Adding -0.0 to
            // a new category gives 0+(-0.0)=+0.0, so addFrom() may not simply copy the added value
            // into a new entry.
            QCOMPARE(std::memcmp(&value, &it.value(), sizeof value), 0);
        }
        QCOMPARE(text(shared), before);

        // Added to itself.
        TimeGlyphCategoryHits twice = expected;
        TimeGlyphCategoryHits doubled = expected;
        // Walks expected and writes to doubled, so the values read are not changed by the loop.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            doubled[it.key()] += it.value();
        // Source and target are the same table here, so each value must be doubled exactly once, 3
        // becoming 6.
        twice.addFrom(twice);
        QCOMPARE(text(twice), text(doubled));
    }
}

// The tests need no application object. The moc file is included below because the Q_OBJECT class
// is declared in a source file.
QTEST_APPLESS_MAIN(tst_TimeGlyphCategoryHits)
#include "tst_timeglyphcategoryhits.moc"
