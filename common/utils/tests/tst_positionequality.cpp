/*
 * Compares a base position with variants that differ from it in one field at a time, then uses
 * positions as keys in a real QHash. The table rows and the test slot each build the base
 * themselves, so the two must be kept identical.
 */
#include "common/utils/position.h"

#include <QHash>
#include <QtTest>

// Positions as hash keys: equal positions hash alike, and every field takes
// part in equality.
class TestPositionEquality : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void equalPositionsHashAlike();
};

void TestPositionEquality::fields_data()
{
    QTest::addColumn<Position>("other");
    QTest::addColumn<bool>("equal");
    const Position base(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 20, 3, 0x400);
    QTest::newRow("same") << base << true;
    QTest::newRow("function")
            << Position(QStringLiteral("solve2"), QStringLiteral("/src/a.c"), 20, 3, 0x400) << false;
    QTest::newRow("line")
            << Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 21, 3, 0x400) << false;
    QTest::newRow("column")
            << Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 20, -1, 0x400) << false;
    QTest::newRow("address")
            << Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 20, 3, 0) << false;
    QTest::newRow("file")
            << Position(QStringLiteral("solve"), QStringLiteral("/src/b.c"), 20, 3, 0x400) << false;
    // The hash reads the file's text, so the text alone decides.
    QTest::newRow("file spelt otherwise")
            << Position(QStringLiteral("solve"), QStringLiteral("/src//a.c"), 20, 3, 0x400) << false;
}

void TestPositionEquality::fields()
{
    QFETCH(Position, other);
    QFETCH(bool, equal);
    const Position base(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 20, 3, 0x400);
    QCOMPARE(base == other, equal);
    QCOMPARE(base != other, !equal);
    // Unequal positions may share a hash value by chance, so only equal ones are compared.
    if (equal)
        QCOMPARE(qHash(base), qHash(other));
}

void TestPositionEquality::equalPositionsHashAlike()
{
    QHash<Position, int> table;
    table.insert(Position(QStringLiteral("f"), QStringLiteral("x.c"), 1, -1, 0), 1);
    // Equal to the first key, so its value 1 is replaced by 2 and no entry is added. The next key
    // differs in its line, which makes two entries in all.
    table.insert(Position(QStringLiteral("f"), QStringLiteral("x.c"), 1, -1, 0), 2);
    table.insert(Position(QStringLiteral("f"), QStringLiteral("x.c"), 2, -1, 0), 3);
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.value(Position(QStringLiteral("f"), QStringLiteral("x.c"), 1, -1, 0)), 2);
    // An absent key gives a default-constructed int, which is 0.
    QCOMPARE(table.value(Position()), 0);
}

QTEST_GUILESS_MAIN(TestPositionEquality)
#include "tst_positionequality.moc"
