#include "common/utils/compactmap.h"

#include <QtTest>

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
};

namespace {

using Map = CompactMap<int, unsigned long long>;

// "first-end=value" runs, separated by spaces.
Map mapOf(const QString &text)
{
    Map map;
    for (const QString &run : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = run.split('=');
        const QStringList bounds = parts.at(0).split('_');
        map.setRange(Range<int>(bounds.at(0).toInt(), bounds.at(1).toInt()),
                     parts.at(1).toULongLong());
    }
    return map;
}

QString textOf(const Map &map)
{
    QStringList runs;
    for (auto it = map.begin(); it != map.end(); ++it)
        runs.append(
            QStringLiteral("%1_%2=%3").arg(it.range().first).arg(it.range().end).arg(it.value()));
    return runs.join(' ');
}

} // namespace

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
    QTest::newRow("reversed range") << "0_10=1" << 5 << 3 << "0_10=1";
    QTest::newRow("splits a run") << "0_10=1" << 3 << 5 << "0_3=1 5_10=1";
    QTest::newRow("front") << "0_10=1" << -5 << 2 << "2_10=1";
    QTest::newRow("back") << "0_10=1" << 8 << 20 << "0_8=1";
    QTest::newRow("over several runs") << "0_2=1 2_4=2 6_9=3 9_12=4" << 1 << 10 << "0_1=1 10_12=4";
    QTest::newRow("whole map") << "0_2=1 5_6=2" << 0 << 6 << "";
    QTest::newRow("gap only") << "0_2=1 5_6=2" << 2 << 5 << "0_2=1 5_6=2";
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

QTEST_GUILESS_MAIN(TestCompactMapCutting)
#include "tst_compactmapcutting.moc"
