/*
 * Checks CompactMap, which stores runs of ranks with one value each, plus a hidden count and
 * flags, by comparing its whole state as one line of text. Table rows carry a small script: run()
 * plays it onto a fresh map and gathers what setRange returned, and dump() turns the map into
 * text. Ranges are half-open, and the flag number adds 1 for limited, 2 for truncated and 4 for a
 * total that is a lower bound. The later tests call the map directly, to merge in sets and maps,
 * renumber ranks, change shared copies and try other value types.
 */
#include "common/utils/compactmap.h"

#include <QtTest>

#include <limits>

namespace {

using IntMap = CompactMap<int, int>;

// "[0,3)=1 [3,5)=2 h=1 f=3": runs, hidden count and flags in one line.
template<typename V>
QString dump(const CompactMap<int, V> &map)
{
    // Count and flags are written only when they are not 0, so a row for a plain map states just
    // its runs, and an empty map with nothing counted gives an empty text.
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << QStringLiteral("[%1,%2)=%3").arg(it.range().first).arg(it.range().end).arg(it.value());
    if (map.hiddenCount() != 0)
        parts << QStringLiteral("h=%1").arg(map.hiddenCount());
    if (map.flags() != 0)
        parts << QStringLiteral("f=%1").arg(map.flags());
    return parts.join(QLatin1Char(' '));
}

// Runs a compact script of operations on a map, separated by ";":
//   "s f e v"  setRange([f, e), v), not disjoint    "S f e v"  the same, disjoint
//   "limit"    setTotalSize(0, false, false)        "total n t l"  setTotalSize(n, t, l)
//   "clear"
// Returns the results of the setRange calls, joined by ",".
QString run(IntMap &map, const QString &script)
{
    QStringList results;
    for (const QString &op : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Skipping empty parts drops the blank after a ";", so " s 3 5 2" still has its letter at
        // index 0.
        const QStringList w = op.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.at(0) == QLatin1String("s") || w.at(0) == QLatin1String("S")) {
            const int r = map.setRange(Range<int>(w.at(1).toInt(), w.at(2).toInt()), w.at(3).toInt(),
                                       w.at(0) == QLatin1String("S"));
            results << QString::number(r);
        } else if (w.at(0) == QLatin1String("limit")) {
            map.setTotalSize(0, false, false);
        } else if (w.at(0) == QLatin1String("total")) {
            map.setTotalSize(w.at(1).toInt(), w.at(2) == QLatin1String("1"), w.at(3) == QLatin1String("1"));
        } else if (w.at(0) == QLatin1String("clear")) {
            map.clear();
        } else {
            // Ends the test program at once, so a misspelt operation in a row cannot pass for one
            // that left the map unchanged.
            qFatal("bad script op %s", qPrintable(op));
        }
    }
    return results.join(QLatin1Char(','));
}

// Leaves a free rank between the singles, as touching runs of one value would merge: count 3 and
// value 7 give "s 0 1 7;s 2 3 7;s 4 5 7;".
QString ascendingSingles(int count, int value)
{
    QString script;
    for (int i = 0; i < count; ++i)
        script += QStringLiteral("s %1 %2 %3;").arg(2 * i).arg(2 * i + 1).arg(value);
    return script;
}

// A value type without arithmetic, as per-process viewer data is.
struct Tag
{
    QString name;
    // The map joins runs whose values are equal, so equality is what a value type without
    // arithmetic still has to offer.
    bool operator==(const Tag &o) const { return name == o.name; }
};

} // namespace

// Qt Test calls the private slots; a slot named x_data fills the table for slot x, which then runs
// once per row. The object has no fields, so no test depends on what another one left behind.
class TestCompactMap : public QObject
{
    Q_OBJECT

private slots:
    void setRange_data();
    void setRange();
    void keys_data();
    void keys();
    void containsRange_data();
    void containsRange();
    void setFromSet_data();
    void setFromSet();
    void setFromMap();
    void setFromItself();
    void mapRanks_data();
    void mapRanks();
    void mapRanksWholeRangeIsCheap();
    void copyOnWrite();
    void otherValueTypes();
};

void TestCompactMap::setRange_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("results");

    QTest::newRow("overwrite middle") << "s 0 10 1; s 3 5 2" << "[0,3)=1 [3,5)=2 [5,10)=1" << "0,0";
    QTest::newRow("and back") << "s 0 10 1; s 3 5 2; s 3 5 1" << "[0,10)=1" << "0,0,0";
    QTest::newRow("covered, same value") << "s 0 10 1; s 2 4 1" << "[0,10)=1" << "0,0";
    QTest::newRow("touching, same value") << "s 0 5 1; s 5 8 1" << "[0,8)=1" << "0,0";
    QTest::newRow("touching, other value") << "s 0 5 1; s 5 8 2" << "[0,5)=1 [5,8)=2" << "0,0";
    QTest::newRow("touching below") << "s 5 8 1; s 0 5 1" << "[0,8)=1" << "0,0";
    QTest::newRow("cuts both sides") << "s 0 4 1; s 6 10 3; s 2 8 2" << "[0,2)=1 [2,8)=2 [8,10)=3"
                                     << "0,0,0";
    QTest::newRow("joins run at end") << "s 0 4 1; s 6 10 2; s 2 6 2" << "[0,2)=1 [2,10)=2"
                                      << "0,0,0";
    QTest::newRow("joins both") << "s 0 4 2; s 6 10 2; s 4 6 2" << "[0,10)=2" << "0,0,0";
    QTest::newRow("swallows runs") << "s 1 2 1; s 3 4 2; s 5 6 3; s 0 10 4" << "[0,10)=4"
                                   << "0,0,0,0";
    QTest::newRow("right part of covering run") << "s 0 10 1; s 0 4 2" << "[0,4)=2 [4,10)=1"
                                                << "0,0";
    QTest::newRow("left part of covering run") << "s 0 10 1; s 6 10 2" << "[0,6)=1 [6,10)=2"
                                               << "0,0";
    QTest::newRow("empty range") << "s 0 4 1; s 2 2 5" << "[0,4)=1" << "0,0";
    QTest::newRow("negative ranks") << "s -5 0 1; s -1 3 1" << "[-5,3)=1" << "0,0";
    // The null QString() in the record column picks the separate checks in setRange(). A row that
    // expects an empty map gives "" instead, which is empty but not null.
    QTest::newRow("limit: 33 singles") << "limit;" + ascendingSingles(33, 7)
                                       << QString() << QString();
    // 10 of 200 ranks are stored, so 190 are hidden. A disjoint run past the last stored one is
    // only counted: 190 + 5 = 195. The result is the value that went into hiding, 5 * 3 = 15.
    QTest::newRow("beyond, disjoint") << "s 90 100 1; total 200 1 0; S 200 205 3"
                                      << "[90,100)=1 h=195 f=3" << "0,15";
    // Not known to be disjoint, the 5 ranks may be among the 190 counted ones. The count stays,
    // nothing is reported, and flag 4 marks the total as a lower bound.
    QTest::newRow("beyond, not disjoint") << "s 90 100 1; total 200 1 0; s 200 205 3"
                                          << "[90,100)=1 h=190 f=7" << "0,0";
    // Ranks 100 to 109 become stored and may have been counted before, so the count falls to 190 -
    // 10 = 180 and the result takes their value back out: -(10 * 3) = -30.
    QTest::newRow("reaching beyond") << "s 90 100 1; total 200 1 0; s 95 110 3"
                                     << "[90,95)=1 [95,110)=3 h=180 f=7" << "0,-30";
    // With no stored run to compare with, a range that may already be counted is not stored; only
    // the lower bound flag records it. The disjoint row below does store it.
    QTest::newRow("nothing stored") << "total 10 1 0; s 0 2 3" << "h=10 f=7" << "0";
    QTest::newRow("nothing stored, disjoint") << "total 10 1 0; S 0 2 3" << "[0,2)=3 h=10 f=3"
                                              << "0";
    // clear() drops the runs, the 190 hidden ranks and all three flags, so the dump is empty.
    QTest::newRow("clear leaves limited mode") << "s 90 100 1; total 200 1 1; clear" << "" << "0";
    // Without truncation the total of 20 gives no hidden count; the flags are limited and lower
    // bound, 1 + 4.
    QTest::newRow("total not truncated") << "s 0 4 1; total 20 0 1" << "[0,4)=1 f=5" << "0";
}

void TestCompactMap::setRange()
{
    QFETCH(QString, script);
    QFETCH(QString, record);
    QFETCH(QString, results);

    IntMap map;
    const QString got = run(map, script);
    if (record.isNull()) {
        // 33 separate runs into a limited map: 32 kept, the last only
        // counted, and its value reported as hidden.
        QCOMPARE(map.rangeCount(), 32);
        QVERIFY(map.isTruncated());
        QCOMPARE(map.hiddenCount(), 1);
        QVERIFY(got.endsWith(QLatin1String(",0,7")));
        return;
    }
    QCOMPARE(dump(map), record);
    QCOMPARE(got, results);
}

// keys() leaves the values out, so runs that touch become one range even if their values differ,
// while the limit, the total and its ">" carry over.
void TestCompactMap::keys_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("keys");

    QTest::newRow("touching values merge") << "s 0 5 1; s 5 8 2" << "0-7";
    QTest::newRow("gaps stay") << "s 0 5 1; s 6 8 1" << "0-4,6-7";
    QTest::newRow("limited") << "s 0 5 1; limit" << "0-4,/";
    QTest::newRow("truncated") << "s 0 5 1; total 50 1 1" << "0-4,.../>50";
    QTest::newRow("empty") << "" << "";
}

void TestCompactMap::keys()
{
    QFETCH(QString, script);
    QFETCH(QString, keys);

    IntMap map;
    run(map, script);
    QCOMPARE(map.keys().toPaddedString(), keys);
}

// A range is contained when stored runs cover it without a gap, whatever their values. An empty
// range is contained even in an empty map.
void TestCompactMap::containsRange_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("contained");

    QTest::newRow("touching values") << "s 0 5 1; s 5 8 2" << 0 << 8 << true;
    QTest::newRow("gap") << "s 0 5 1; s 6 8 2" << 0 << 8 << false;
    QTest::newRow("inside a run") << "s 0 10 1" << 3 << 5 << true;
    QTest::newRow("past the end") << "s 0 10 1" << 5 << 11 << false;
    QTest::newRow("before the start") << "s 5 10 1" << 4 << 6 << false;
    QTest::newRow("empty range") << "" << 3 << 3 << true;
    QTest::newRow("empty map") << "" << 3 << 4 << false;
}

void TestCompactMap::containsRange()
{
    QFETCH(QString, script);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(bool, contained);

    IntMap map;
    run(map, script);
    QCOMPARE(map.containsRange(Range<int>(first, end)), contained);
}

void TestCompactMap::setFromSet_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("disjoint");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("result");

    QTest::newRow("plain") << "s 0 2 1" << "4-5,8" << false << "[0,2)=1 [4,6)=9 [8,9)=9" << 0;
    QTest::newRow("truncated source") << "" << "0-1,.../10" << false << "[0,2)=9 h=8 f=3" << 0;
    QTest::newRow("lower bound source") << "" << "0-1,.../>10" << false << "[0,2)=9 h=8 f=7" << 0;
    // The map hides 3 ranks and the set 8. They may be the same ones, so the counts are not added:
    // 3 stays and the total becomes a lower bound.
    QTest::newRow("both truncated") << "s 0 2 1; total 5 1 0" << "0-1,.../10" << false
                                    << "[0,2)=9 h=3 f=7" << 0;
    // Disjoint counts do add up: 3 + 8, plus 2 for [10,12), which lies past the last stored run,
    // makes 13. The result covers just the stored ranks of the set, 2 * 9 = 18.
    QTest::newRow("both truncated, disjoint") << "s 0 2 1; total 5 1 0" << "10-11,.../10" << true
                                              << "[0,2)=1 h=13 f=3" << 18;
    // A source that is limited but not truncated hides nothing, and the map stays unlimited.
    QTest::newRow("limited, not truncated source") << "" << "3,/" << false << "[3,4)=9" << 0;
}

void TestCompactMap::setFromSet()
{
    QFETCH(QString, script);
    QFETCH(QString, keys);
    QFETCH(bool, disjoint);
    QFETCH(QString, record);
    QFETCH(int, result);

    IntMap map;
    run(map, script);
    CompactSet<int> set;
    QVERIFY(set.fromString(keys));
    QCOMPARE(map.set(set, 9, disjoint), result);
    QCOMPARE(dump(map), record);
}

void TestCompactMap::setFromMap()
{
    IntMap source;
    run(source, QStringLiteral("s 0 2 5; s 2 4 6; total 10 1 0"));
    IntMap map;
    run(map, QStringLiteral("s 1 3 1; s 8 9 1"));
    // The source wins where both maps have a rank, so [1,3)=1 disappears under [0,2)=5 and [2,4)=6
    // while [8,9)=1 stays. The 10 - 4 = 6 hidden ranks and the flags of the source come along.
    QCOMPARE(map.set(source, false), 0);
    QCOMPARE(dump(map), QStringLiteral("[0,2)=5 [2,4)=6 [8,9)=1 h=6 f=3"));
    QCOMPARE(dump(source), QStringLiteral("[0,2)=5 [2,4)=6 h=6 f=3"));
}

void TestCompactMap::setFromItself()
{
    IntMap map;
    run(map, QStringLiteral("s 0 2 5; s 4 6 1"));
    // Source and target are one object here, so the runs being read must survive the writing.
    map.set(map, false);
    QCOMPARE(dump(map), QStringLiteral("[0,2)=5 [4,6)=1"));
}

using RankMap = QMap<int, int>;

void TestCompactMap::mapRanks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<RankMap>("table");
    QTest::addColumn<QString>("record");

    QTest::newRow("move one") << "s 0 4 1" << RankMap{{1, 10}} << "[0,1)=1 [2,4)=1 [10,11)=1";
    // Ranks are taken in ascending order, so when 0 and 1 both land on 5, the value of rank 1 is
    // the one that stays.
    QTest::newRow("later value wins") << "s 0 1 1; s 1 2 2" << RankMap{{0, 5}, {1, 5}} << "[5,6)=2";
    QTest::newRow("earlier overwritten by run")
        << "s 0 1 1; s 3 5 2" << RankMap{{0, 4}} << "[3,5)=2";
    // Even an empty table drops the hidden count and the flags.
    QTest::newRow("limit dropped") << "s 0 4 1; total 10 1 1" << RankMap{} << "[0,4)=1";
    QTest::newRow("keys outside") << "s 0 4 3" << RankMap{{9, 0}} << "[0,4)=3";
}

void TestCompactMap::mapRanks()
{
    QFETCH(QString, script);
    // The alias matters here: QFETCH is a macro, and the comma in QMap<int, int> would split its
    // argument in two.
    QFETCH(RankMap, table);
    QFETCH(QString, record);

    IntMap map;
    run(map, script);
    map.mapRanks(table);
    QCOMPARE(dump(map), record);
}

void TestCompactMap::mapRanksWholeRangeIsCheap()
{
    IntMap map;
    // One run of 2147483647 ranks. The test ends in reasonable time only if the map cuts the run
    // at rank 0 instead of visiting each member.
    map.setRange(Range<int>(0, std::numeric_limits<int>::max()), 4);
    map.mapRanks(RankMap{{0, -1}});
    QCOMPARE(dump(map), QStringLiteral("[-1,0)=4 [1,2147483647)=4"));
}

// Copies a map, changes one side and checks that the other still reads as before. setRange, clear,
// mapRanks and setTotalSize are each tried, as each must part from the shared record before it
// writes.
void TestCompactMap::copyOnWrite()
{
    IntMap a;
    run(a, QStringLiteral("s 0 4 1"));
    IntMap b = a;
    run(b, QStringLiteral("s 2 3 7"));
    QCOMPARE(dump(a), QStringLiteral("[0,4)=1"));
    QCOMPARE(dump(b), QStringLiteral("[0,2)=1 [2,3)=7 [3,4)=1"));

    IntMap c = a;
    a.clear();
    QCOMPARE(dump(c), QStringLiteral("[0,4)=1"));
    IntMap e = c;
    e.mapRanks(RankMap{{0, 9}});
    QCOMPARE(dump(c), QStringLiteral("[0,4)=1"));
    IntMap f = c;
    f.setTotalSize(9, true, true);
    QCOMPARE(dump(c), QStringLiteral("[0,4)=1"));

    // New maps share one empty record until they change.
    IntMap fresh;
    fresh.setTotalSize(9, true, true);
    run(fresh, QStringLiteral("s 0 4 1"));
    const IntMap untouched;
    QVERIFY(untouched.isEmpty());
    QCOMPARE(untouched.flags(), quint8(0));
    QCOMPARE(untouched.hiddenCount(), 0);
}

void TestCompactMap::otherValueTypes()
{
    CompactMap<int, long long> wide;
    wide.setTotalSize(0, false, false);
    // Fills the limited map with its 32 separate runs, so that the next one is counted and its
    // value returned.
    for (int i = 0; i < 32; ++i)
        wide.setRange(Range<int>(2 * i, 2 * i + 1), 5);
    // 3 * 5000000000 = 15000000000 does not fit the int result, which keeps the low 32 bits:
    // 15000000000 - 3 * 4294967296 = 2115098112.
    QCOMPARE(wide.setRange(Range<int>(100, 103), 5000000000LL), int(quint32(15000000000ULL)));

    CompactMap<int, unsigned long long> unsignedValues;
    unsignedValues.setRange(Range<int>(0, 2), 1);
    QCOMPARE(unsignedValues.keys().toPaddedString(), QStringLiteral("0-1"));

    CompactMap<int, Tag> tags;
    tags.setRange(Range<int>(0, 4), Tag{QStringLiteral("a")});
    tags.setRange(Range<int>(2, 6), Tag{QStringLiteral("a")});
    tags.setRange(Range<int>(6, 7), Tag{QStringLiteral("b")});
    // The two "a" ranges overlap and join to [0,6). The "b" run touches them but differs, so it
    // stays separate in the map and merges only in keys().
    QCOMPARE(tags.rangeCount(), 2);
    QCOMPARE((*tags.begin()).range, Range<int>(0, 6));
    QCOMPARE(tags.keys().toPaddedString(), QStringLiteral("0-6"));
}

QTEST_GUILESS_MAIN(TestCompactMap)
#include "tst_compactmap.moc"
