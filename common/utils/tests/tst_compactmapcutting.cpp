/*
 * Checks how CompactMap looks up one key, cuts ranges out, keeps just the part over a set, and
 * removes and sets many ranges in one call. Short texts such as "0_4=7 4_6=9" stand for maps:
 * mapOf() reads them and textOf() writes them back for comparison. The last test is randomised: it
 * holds removeThenSet() against the same steps done singly and, for unlimited maps, against a
 * std::map with one entry per key. Its generator has a fixed seed per row, so a failing row can be
 * repeated.
 */
#include "common/utils/compactmap.h"

#include <QtTest>

#include <map>
#include <random>
#include <vector>

#include <limits>

// Cutting a rank map: one key's value, removing a range, and the part of a
// map over a set of ranks.
class TestCompactMapCutting : public QObject
{
    Q_OBJECT

private slots:
    void value();
    void removeRange_data();
    void removeRange();
    void restrictedTo_data();
    void restrictedTo();
    void removeThenSet_data();
    void removeThenSet();
};

namespace {

using Map = CompactMap<int, unsigned long long>;

// "first-end=value" runs, separated by spaces.
Map mapOf(const QString &text)
{
    Map map;
    for (const QString &run : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = run.split('=');
        // The bounds are split at an underscore, which leaves a minus sign with its number:
        // "-7_9=3" sets [-7,9) to 3. The end is exclusive, as in Range.
        const QStringList bounds = parts.at(0).split('_');
        map.setRange(Range<int>(bounds.at(0).toInt(), bounds.at(1).toInt()),
                     parts.at(1).toULongLong());
    }
    return map;
}

// Writes the runs only; dumpAll() adds the hidden count and flags for maps that may be limited.
QString textOf(const Map &map)
{
    QStringList runs;
    for (auto it = map.begin(); it != map.end(); ++it)
        runs.append(
            QStringLiteral("%1_%2=%3").arg(it.range().first).arg(it.range().end).arg(it.value()));
    return runs.join(' ');
}

} // namespace

// A key outside the runs gives 0. The end is exclusive, so 5 still finds the 9 of "4_6=9" and 6
// does not.
void TestCompactMapCutting::value()
{
    const Map map = mapOf("0_4=7 4_6=9");
    QCOMPARE(map.value(0), 7ULL);
    QCOMPARE(map.value(5), 9ULL);
    QCOMPARE(map.value(6), 0ULL);
    QCOMPARE(map.value(-1), 0ULL);
}

void TestCompactMapCutting::removeRange_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty range") << "0_10=1" << 3 << 3 << "0_10=1";
    // An end below the first rank counts as empty and removes nothing.
    QTest::newRow("reversed range") << "0_10=1" << 5 << 3 << "0_10=1";
    QTest::newRow("splits a run") << "0_10=1" << 3 << 5 << "0_3=1 5_10=1";
    QTest::newRow("front") << "0_10=1" << -5 << 2 << "2_10=1";
    QTest::newRow("back") << "0_10=1" << 8 << 20 << "0_8=1";
    // Both outer runs are cut and the inner ones go: [1,10) leaves rank 0 of the first run and 10
    // to 11 of the last.
    QTest::newRow("over several runs") << "0_2=1 2_4=2 6_9=3 9_12=4" << 1 << 10 << "0_1=1 10_12=4";
    QTest::newRow("whole map") << "0_2=1 5_6=2" << 0 << 6 << "";
    QTest::newRow("gap only") << "0_2=1 5_6=2" << 2 << 5 << "0_2=1 5_6=2";
    // The widest range an int pair can state, to show that the bounds cause no overflow when they
    // are compared with the runs.
    QTest::newRow("every int") << "-7_9=3" << std::numeric_limits<int>::min()
                               << std::numeric_limits<int>::max() << "";
}

void TestCompactMapCutting::removeRange()
{
    QFETCH(QString, map);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QString, expected);

    Map cut = mapOf(map);
    // The copy shares its record with the map being cut, so a removal that wrote without parting
    // from it would show up here.
    const Map original = cut;
    cut.removeRange(Range<int>(first, end));
    QCOMPARE(textOf(cut), expected);
    QCOMPARE(textOf(original), textOf(mapOf(map))); // the copy did not change
}

void TestCompactMapCutting::restrictedTo_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << "0_10=1"
                          << ""
                          << "";
    QTest::newRow("inside one run") << "0_10=1"
                                    << "2-3,7"
                                    << "2_4=1 7_8=1";
    // The key text has inclusive ends, so "1-7" is [1,8): it trims the first run to 1_2 and the
    // last to 6_8, and the gap from 4 to 6 stays a gap.
    QTest::newRow("over runs") << "0_2=1 2_4=2 6_9=3"
                               << "1-7"
                               << "1_2=1 2_4=2 6_8=3";
    QTest::newRow("outside") << "0_2=1"
                             << "5-9"
                             << "";
}

void TestCompactMapCutting::restrictedTo()
{
    QFETCH(QString, map);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    CompactSet<int> set;
    QVERIFY(set.fromString(keys));
    QCOMPARE(textOf(mapOf(map).restrictedTo(set)), expected);
}

namespace {

// Ascending, non-overlapping ranges over [0, span) when ordered, else any
// order with overlaps (and now and then an empty one).
std::vector<Range<int>> randomRanges(std::mt19937 &random, int span, int count, bool ordered)
{
    std::vector<Range<int>> ranges;
    if (ordered) {
        int at = 0;
        for (int i = 0; i < count && at < span; ++i) {
            // The first range starts 0 to 3 past the previous end, so ordered ranges may touch but
            // not overlap; each holds 1 to 5 ranks. Reaching the span ends the list early, with
            // fewer than count entries.
            const int first = at + int(random() % 4);
            const int end = first + 1 + int(random() % 5);
            if (end > span)
                break;
            ranges.push_back(Range<int>(first, end));
            at = end;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const int first = int(random() % unsigned(span));
            ranges.push_back(Range<int>(first, first + int(random() % 6)));
        }
    }
    return ranges;
}

QString dumpAll(const Map &map)
{
    return QStringLiteral("%1 h=%2 f=%3").arg(textOf(map)).arg(map.hiddenCount()).arg(map.flags());
}

} // namespace

void TestCompactMapCutting::removeThenSet_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("span");
    QTest::addColumn<bool>("ordered");
    QTest::addColumn<bool>("limited");

    for (int seed = 1; seed <= 40; ++seed) {
        // A span of 400 gives 133 setRange calls per round, against 13 for 40, so the larger maps
        // can pass the limit of 32 runs.
        const int span = seed % 3 == 0 ? 400 : 40;
        QTest::addRow("ordered %d", seed) << seed << span << true << false;
        QTest::addRow("unordered %d", seed) << seed << span << false << false;
        QTest::addRow("limited %d", seed) << seed << span << true << true;
    }
}

// The one walk gives what removing each range and then setting each run
// gives, run for run, and what a per-key model gives.
void TestCompactMapCutting::removeThenSet()
{
    QFETCH(int, seed);
    QFETCH(int, span);
    QFETCH(bool, ordered);
    QFETCH(bool, limited);

    // One generator feeds all 20 rounds. Plain remainders are taken from it because the standard
    // fixes the output of mt19937 but not that of the distribution classes.
    std::mt19937 random(unsigned(seed) * 7919u);
    for (int round = 0; round < 20; ++round) {
        Map map;
        if (limited)
            map.setTotalSize(0, false, false);
        std::map<int, unsigned long long> model;
        for (int i = 0; i < span / 3; ++i) {
            const int first = int(random() % unsigned(span));
            const int end = first + 1 + int(random() % 8);
            // Just three values, so that neighbouring runs are often equal and have to merge.
            const unsigned long long value = 1 + random() % 3;
            map.setRange(Range<int>(first, end), value);
            for (int k = first; k < end; ++k)
                model[k] = value;
        }
        // Runs end at span + 7 at most (span - 1 + 1 + 7), so ranges over span + 8 can reach every
        // key and go past the last one.
        const std::vector<Range<int>> removed =
            randomRanges(random, span + 8, int(random() % 12), ordered);
        std::vector<Map::Run> added;
        for (const Range<int> &r : randomRanges(random, span + 8, int(random() % 12), ordered))
            added.push_back({r, 1 + random() % 3});

        const QString before = dumpAll(map);
        Map stepwise = map;
        for (const Range<int> &r : removed)
            stepwise.removeRange(r);
        for (const Map::Run &run : added)
            stepwise.setRange(run.range, run.value);
        Map walked = map;
        // Removals come first: a key in both lists ends up with its added value, and where added
        // runs overlap the later one wins.
        walked.removeThenSet(removed, added);
        QCOMPARE(dumpAll(walked), dumpAll(stepwise));
        QCOMPARE(dumpAll(map), before); // the copies' records part

        if (limited)
            continue; // the model does not cut at the limit
        for (const Range<int> &r : removed)
            for (int k = r.first; k < r.end; ++k)
                model.erase(k);
        for (const Map::Run &run : added)
            for (int k = run.range.first; k < run.range.end; ++k)
                model[k] = run.value;
        std::map<int, unsigned long long> held;
        int previousEnd = std::numeric_limits<int>::min();
        // Added and stored values start at 1, so 0 cannot make the first run look like a
        // continuation of an earlier one.
        unsigned long long previousValue = 0;
        for (auto it = walked.begin(); it != walked.end(); ++it) {
            // Equal touching runs are always one.
            QVERIFY(!(it.range().first == previousEnd && it.value() == previousValue));
            QVERIFY(it.range().first < it.range().end);
            for (int k = it.range().first; k < it.range().end; ++k)
                held[k] = it.value();
            previousEnd = it.range().end;
            previousValue = it.value();
        }
        QVERIFY(held == model);
    }
}

QTEST_GUILESS_MAIN(TestCompactMapCutting)
#include "tst_compactmapcutting.moc"
