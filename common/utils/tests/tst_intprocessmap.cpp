/*
 * Checks IntProcessMap, which assigns int values to int ranks and has a text form such as
 * "0-3=2,5=1", optionally ended by a "/" item with overall counts. The text rows parse an input,
 * compare the normalised output and the totals, and parse again from that output and from the
 * middle of a longer string. The operation rows start from a parsed map, change it through apply()
 * and compare text and total. The other slots cover the maximum, the independence of copies and
 * the passage through QVariant.
 */
#include "common/utils/intprocessmap.h"

#include <QVariant>
#include <QtTest>

#include <limits>

namespace {

// Stands for "no value total" in setBrief() and is what max() returns for an empty map.
constexpr int IntMin = std::numeric_limits<int>::min();

// A set that cannot be parsed is a mistake in the table, so it ends the program instead of failing
// a row.
CompactSet<int> rankSet(const QString &text)
{
    CompactSet<int> set;
    if (!set.fromString(text))
        qFatal("bad rank set %s", qPrintable(text));
    return set;
}

// Applies one operation written as words:
//   "add r x"  "addRange f e x"  "addSet <set> x"  "addMap <map>"
//   "set r v d"  "setRange f e v d"  "setSet <set> v d"  "setMap <map> d"
//   "brief n vt t l" (vt "min": none)  "clear"
void apply(IntProcessMap &map, const QString &op)
{
    const QStringList w = op.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString &name = w.at(0);
    // Words are counted from 0 with the operation's name first, so arguments begin at 1. Text that
    // is no number turns into 0.
    auto num = [&](int i) { return w.at(i) == QLatin1String("min") ? IntMin : w.at(i).toInt(); };
    if (name == QLatin1String("add"))
        map.add(num(1), num(2));
    else if (name == QLatin1String("addRange"))
        map.add(num(1), num(2), num(3));
    else if (name == QLatin1String("addSet"))
        map.add(rankSet(w.at(1)), num(2));
    else if (name == QLatin1String("addMap"))
        map.add(IntProcessMap(w.at(1)));
    else if (name == QLatin1String("set"))
        map.set(num(1), num(2), num(3) != 0);
    else if (name == QLatin1String("setRange"))
        map.set(num(1), num(2), num(3), num(4) != 0);
    else if (name == QLatin1String("setSet"))
        map.set(rankSet(w.at(1)), num(2), num(3) != 0);
    else if (name == QLatin1String("setMap"))
        map.set(IntProcessMap(w.at(1)), num(2) != 0);
    else if (name == QLatin1String("brief"))
        map.setBrief(num(1), num(2), num(3) != 0, num(4) != 0);
    else if (name == QLatin1String("clear"))
        map.clear();
    else
        qFatal("bad op %s", qPrintable(op));
}

} // namespace

class TestIntProcessMap : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void operations_data();
    void operations();
    void maxOfValues();
    void copyOnWrite();
    void variant();
};

void TestIntProcessMap::text_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("prefixTotal");
    QTest::addColumn<int>("hiddenCount");

    QTest::newRow("runs") << "0-3=2,5=1" << "0-3=2,5=1" << 9 << 9 << 0;
    // The tail gives 100 ranks and a value total of 230. Five ranks are stored, so 100 - 5 = 95
    // are hidden, and the stored ones add up to 4 * 2 + 1 = 9.
    QTest::newRow("brief, truncated") << "0-3=2,5=1,.../100=230" << "0-3=2,5=1,.../100=230" << 230
                                      << 9 << 95;
    QTest::newRow("lower bound") << "0-3=2,5=1,.../>100=230" << "0-3=2,5=1,.../>100=230" << 230
                                 << 9 << 95;
    // A bare slash marks the map as brief with nothing left out, so the totals come from the
    // stored ranks.
    QTest::newRow("brief, not truncated") << "0-3=2,5=1,/" << "0-3=2,5=1,/" << 9 << 9 << 0;
    QTest::newRow("brief, empty") << "/" << "/" << 0 << 0 << 0;
    QTest::newRow("dots only") << "..." << ".../0=0" << 0 << 0 << 0;
    // A missing count and total are filled in from what is stored: one rank with value 4.
    QTest::newRow("no count") << "0=4,.../>" << "0=4,.../>1=4" << 4 << 4 << 0;
    // Without an equals sign the number serves as rank and value alike.
    QTest::newRow("no equals sign") << "7" << "7=7" << 7 << 7 << 0;
    QTest::newRow("range without value") << "3-5" << "0=0" << 0 << 0 << 0;
    // An unreadable rank counts as 0; the item is not rejected.
    QTest::newRow("bad rank") << "x=3" << "0=3" << 3 << 3 << 0;
    QTest::newRow("reversed") << "5-2=1" << "" << 0 << 0 << 0;
    // The end of a run lies one past its last rank, and for the largest int that end does not
    // exist, so nothing is stored.
    QTest::newRow("no end past int") << "2147483647=1" << "" << 0 << 0 << 0;
    // Ranks 2 and 3 take the later value: 2 * 2 + 4 * 3 = 16.
    QTest::newRow("later overwrites") << "0-3=2,2-5=3" << "0-1=2,2-5=3" << 16 << 16 << 0;
    QTest::newRow("same values merge") << "0=1,1=1" << "0-1=1" << 2 << 2 << 0;
    // The first minus belongs to the number, the second separates, the third belongs to the end:
    // ranks -3 to -1.
    QTest::newRow("negative ranks") << "-3--1=2" << "-3--1=2" << 6 << 6 << 0;
    QTest::newRow("empty") << "" << "" << 0 << 0 << 0;
    QTest::newRow("items after brief ignored") << "1=1,/,2=2" << "1=1,/" << 1 << 1 << 0;
    // An empty item reads as rank 0 with value 0 and therefore shows up in the output; the two
    // rows below get theirs from a comma at the end.
    QTest::newRow("empty item") << "1=1,,2=2" << "0=0,1=1,2=2" << 3 << 3 << 0;
    QTest::newRow("trailing comma") << "4=2," << "0=0,4=2" << 2 << 2 << 0;
    QTest::newRow("comma only") << "," << "0=0" << 0 << 0 << 0;
}

void TestIntProcessMap::text()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, total);
    QFETCH(int, prefixTotal);
    QFETCH(int, hiddenCount);

    const IntProcessMap map(input);
    QCOMPARE(map.toString(), output);
    QCOMPARE(map.total(), total);
    QCOMPARE(map.totalLowerBound(), total);
    QCOMPARE(map.prefixTotal(), prefixTotal);
    QCOMPARE(map.hiddenCount(), hiddenCount);

    // The output must be a fixed point: parsing it again gives the same text and total, even where
    // the input was malformed.
    const IntProcessMap again(output);
    QCOMPARE(again.toString(), output);
    QCOMPARE(again.total(), total);

    // The same text where an attribute holds it, amid other text.
    const QString tag = QStringLiteral("<node processes=\"") + input
        + QStringLiteral(",9=9\" line=\"12\"/>");
    // The opening text is 17 characters long. The ",9=9" that follows the input would add a rank
    // if the parser read beyond the end of its reference.
    const IntProcessMap inPlace(tag.midRef(17, input.size()));
    QCOMPARE(inPlace.toString(), output);
    QCOMPARE(inPlace.total(), total);
    QCOMPARE(inPlace.prefixTotal(), prefixTotal);
    QCOMPARE(inPlace.hiddenCount(), hiddenCount);
    QCOMPARE(inPlace.flags(), map.flags());
}

void TestIntProcessMap::operations_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("total");

    QTest::newRow("add to absent rank") << "" << "add 5 3" << "5=3" << 3;
    // The run is split around rank 2, and the parts on either side keep their value.
    QTest::newRow("add inside a run") << "0-3=2" << "add 2 1" << "0-1=2,2=3,3=2" << 9;
    // The end is exclusive: ranks 0 to 9 get 1 more, giving 2 * 1 + 2 * 6 + 6 * 1 = 20.
    QTest::newRow("add over gaps") << "2-3=5" << "addRange 0 10 1" << "0-1=1,2-3=6,4-9=1" << 20;
    QTest::newRow("add empty range") << "2-3=5" << "addRange 4 4 1" << "2-3=5" << 10;
    // The four ranks of the complete map are all stored in the truncated one, so the count stays
    // exact at 100 and the total grows by 4 * 2 to 238.
    QTest::newRow("add truncated map") << "0-3=2" << "addMap 0-3=2,.../100=230"
                                       << "0-3=4,.../100=238" << 238;
    // With ranks hidden on both sides the count turns into a lower bound. The stored ranks now
    // give 4 * 3 = 12 and 12 of hidden value remain, 24 in all.
    QTest::newRow("add two truncated") << "0-3=2,.../10=20" << "addMap 0-3=1,.../10=10"
                                       << "0-3=3,.../>10=24" << 24;
    // Rank 10 may or may not be among the hidden ones, so it is not stored, the count becomes a
    // lower bound and the total stays.
    QTest::newRow("add beyond truncated") << "0-3=2,.../10=20" << "add 10 1"
                                          << "0-3=2,.../>10=20" << 20;
    // Rank 4 directly follows the stored ranks and can be stored, but it may have been hidden
    // before, so the total does not grow.
    QTest::newRow("add touching truncated") << "0-3=2,.../10=20" << "add 4 1"
                                            << "0-3=2,4=1,.../>10=20" << 20;
    // Only ranks 2 and 3 are stored on both sides; they add 2 to the total of 20, and ranks 4 to 7
    // just loosen the count.
    QTest::newRow("add range past truncated") << "0-3=2,.../10=20" << "addRange 2 8 1"
                                              << "0-1=2,2-3=3,.../>10=22" << 22;
    // The set has 10 ranks, 3 of them stored. The stored values come to 1 + 2 + 1 = 4, and the 7
    // hidden ranks add 1 each.
    QTest::newRow("add truncated set") << "1=1" << "addSet 0-2,.../10 1"
                                       << "0=1,1=2,2=1,.../10=11" << 11;
    QTest::newRow("add set with nothing stored") << "1=1" << "addSet .../10 1" << "1=1" << 1;
    QTest::newRow("set truncated map") << "" << "setMap 0-1=3,.../5=10 0" << "0-1=3,.../5=10"
                                       << 10;
    // The value applies to the hidden ranks too: 5 * 2 = 10.
    QTest::newRow("set truncated set") << "" << "setSet 0-1,.../5 2 0" << "0-1=2,.../5=10" << 10;
    // The last argument promises that the ranks are not among the hidden ones, so they can be
    // counted exactly: 10 + 2 ranks and 20 + 2 * 5 = 30. The next row lacks that promise and gets
    // a lower bound.
    QTest::newRow("set beyond, disjoint") << "0-3=2,.../10=20" << "setSet 20-21 5 1"
                                          << "0-3=2,.../12=30" << 30;
    QTest::newRow("set beyond") << "0-3=2,.../10=20" << "setSet 20-21 5 0"
                                << "0-3=2,.../>10=20" << 20;
    QTest::newRow("set a rank") << "0-3=2" << "set 4 2 0" << "0-4=2" << 10;
    QTest::newRow("set inside a run") << "0-3=2" << "set 1 5 0" << "0=2,1=5,2-3=2" << 11;
    // As in parsing, the largest int cannot be held; the map stays as it is, and in the next row
    // so do the counts of the tail.
    QTest::newRow("set the last int") << "0-3=2" << "set 2147483647 5 0" << "0-3=2" << 8;
    QTest::newRow("set the last int, brief") << "0-3=2,.../10=20" << "set 2147483647 5 1"
                                             << "0-3=2,.../10=20" << 20;
    // Ranks 2 to 5 join the run before them because the values are equal: 6 * 2 + 1 = 13.
    QTest::newRow("set a range") << "0-1=2,6=1" << "setRange 2 6 2 0" << "0-5=2,6=1" << 13;
    QTest::newRow("set an empty range") << "0-1=2" << "setRange 4 2 7 0" << "0-1=2" << 4;
    // A brief map that hides nothing can still grow and remains brief.
    QTest::newRow("set a range, limited") << "0-1=2,/" << "setRange 2 4 2 0" << "0-3=2,/" << 8;
    QTest::newRow("set a rank beyond, brief") << "0-3=2,.../10=20" << "set 20 5 0"
                                              << "0-3=2,.../>10=20" << 20;
    QTest::newRow("set a rank beyond, brief, disjoint") << "0-3=2,.../10=20" << "set 20 5 1"
                                                        << "0-3=2,.../11=25" << 25;
    QTest::newRow("brief, empty") << "" << "brief 0 min 0 0"
                                           << "/" << 0;
    QTest::newRow("make brief") << "0-3=2,5=1" << "brief 0 min 0 0" << "0-3=2,5=1,/" << 9;
    QTest::newRow("brief with totals") << "0-3=2,5=1" << "brief 100 230 1 0"
                                       << "0-3=2,5=1,.../100=230" << 230;
    // Given no value total, the map falls back on the sum of its stored ranks, 4 * 2 + 1 = 9.
    QTest::newRow("brief without value total") << "0-3=2,5=1" << "brief 100 min 1 0"
                                               << "0-3=2,5=1,.../100=9" << 9;
    QTest::newRow("clear") << "0-3=2,.../10=20" << "clear" << "" << 0;
}

void TestIntProcessMap::operations()
{
    QFETCH(QString, initial);
    QFETCH(QString, op);
    QFETCH(QString, result);
    QFETCH(int, total);

    IntProcessMap map(initial);
    apply(map, op);
    QCOMPARE(map.toString(), result);
    QCOMPARE(map.total(), total);
}

void TestIntProcessMap::maxOfValues()
{
    QCOMPARE(IntProcessMap().max(), IntMin);
    QCOMPARE(IntProcessMap(QStringLiteral("0-3=2,5=7,6=-1")).max(), 7);
    // The search must not start from 0, or a map with only negative values would report a maximum
    // it does not contain.
    QCOMPARE(IntProcessMap(QStringLiteral("6=-1")).max(), -1);
}

// Copies share both records; a change to either side stays on that side,
// the hidden value total included.
void TestIntProcessMap::copyOnWrite()
{
    const QString text = QStringLiteral("0-3=2,5=1,.../100=230");
    IntProcessMap original(text);
    IntProcessMap copy = original;
    // Changes only the tail, so this catches a copy that separates the stored ranks but goes on
    // sharing the totals.
    original.setBrief(50, 60, true, false);
    QCOMPARE(copy.toString(), text);
    QCOMPARE(copy.total(), 230);
    QCOMPARE(original.total(), 60);

    // Now the copy made last is the one that changes, first in its ranks and then by being
    // emptied.
    IntProcessMap other = copy;
    other.add(0, 1);
    other.clear();
    QCOMPARE(copy.toString(), text);

    IntProcessMap self(QStringLiteral("0-1=2"));
    // The source is the map being changed; each value must be added exactly once, 2 + 2 = 4, and
    // not be read again after its change.
    self.add(self);
    QCOMPARE(self.toString(), QStringLiteral("0-1=4"));

    // New maps share one empty record until they change.
    IntProcessMap fresh;
    fresh.setBrief(50, 60, true, false);
    QCOMPARE(fresh.total(), 60);
    // Created after the change above, it would show 60 if setBrief() had written into the shared
    // empty record.
    const IntProcessMap untouched;
    QCOMPARE(untouched.total(), 0);
    QCOMPARE(untouched.toString(), QString());
}

void TestIntProcessMap::variant()
{
    // The lookup by name succeeds only if the type has been registered under exactly this name.
    QVERIFY(QMetaType::type("IntProcessMap") != QMetaType::UnknownType);
    const IntProcessMap map(QStringLiteral("0-3=2,.../10=20"));
    const QVariant v = QVariant::fromValue(map);
    QCOMPARE(v.value<IntProcessMap>().toString(), map.toString());
    QCOMPARE(v.value<IntProcessMap>().total(), 20);
}

QTEST_GUILESS_MAIN(TestIntProcessMap)
#include "tst_intprocessmap.moc"
