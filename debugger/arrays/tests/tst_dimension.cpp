/*
 * Checks the plain record behind one array dimension: how an index becomes a variable name, when a
 * bound expression counts as dependent on another dimension, and how expressions and numbers
 * displace each other. The data functions supply rows that their test functions fetch by column
 * name, so column names and types must agree between the two. The remaining tests build a record
 * directly and read it back.
 */
#include "debugger/arrays/dimension.h"

#include <QtTest>

#include <limits>

// The dimension record of the array expression editor.
class TestDimension : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void dependentBounds_data();
    void dependentBounds();
    void expressionsAndNumbers();
    void defaultsDescribeAnEmptyRange();
};

void TestDimension::names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("distributed");
    QTest::addColumn<QString>("name");
    // Undistributed names start at i and distributed ones at p, seven letters later. Both run to
    // z, continue with a to h, then fall back to dim plus the index.
    QTest::newRow("first subscript") << 0 << false << "i";
    QTest::newRow("subscript 7 meets the first distributed") << 7 << false << "p";
    QTest::newRow("first distributed") << 0 << true << "p";
    QTest::newRow("last before the wrap") << 17 << false << "z";
    QTest::newRow("subscript wraps to a") << 18 << false << "a";
    QTest::newRow("subscript wraps to h") << 25 << false << "h";
    QTest::newRow("subscript past the wrap") << 26 << false << "dim26";
    // The shift of seven applies before the wrap: 11 + 7 = 18, the same place as undistributed
    // index 18, hence a.
    QTest::newRow("distributed wraps to a") << 11 << true << "a";
    QTest::newRow("distributed wraps to h") << 18 << true << "h";
    // 19 + 7 = 26 is past the last letter, yet the fallback name carries the unshifted index 19,
    // not 26.
    QTest::newRow("distributed past the wrap") << 19 << true << "dim19";
    QTest::newRow("far beyond") << 29 << false << "dim29";
}

void TestDimension::names()
{
    QFETCH(int, index);
    QFETCH(bool, distributed);
    QFETCH(QString, name);
    QCOMPARE(Dimension::getDimensionName(index, distributed), name);
}

void TestDimension::dependentBounds_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("dependent");
    // A bound is dependent when a dollar sign introduces a whole variable name: one lower-case
    // letter, or dim with a number.
    QTest::newRow("names a subscript") << "$i+1" << true;
    QTest::newRow("upper case is no variable") << "$I+1" << false;
    QTest::newRow("no dollar") << "n+1" << false;
    QTest::newRow("numbered variable") << "$dim27" << true;
    QTest::newRow("alone") << "$j" << true;
    QTest::newRow("inside a call") << "f($k)" << true;
    // The letter must end the identifier, so $ij is not read as $i followed by j.
    QTest::newRow("longer identifier") << "$ij+1" << false;
    QTest::newRow("part of a word") << "x$i" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDimension::dependentBounds()
{
    QFETCH(QString, expression);
    QFETCH(bool, dependent);
    Dimension dimension(QStringLiteral("j"), false, 0, 9);
    dimension.setMinimumExpression(expression);
    dimension.setMaximumExpression(expression);
    QCOMPARE(dimension.isMinimumDependent(), dependent);
    QCOMPARE(dimension.isMaximumDependent(), dependent);
    // Fixed is not the opposite of dependent: n+1 is neither, because it is an expression without
    // a dimension variable. Only the empty expression leaves the bound fixed.
    QCOMPARE(dimension.isMinimumFixed(), expression.isEmpty());
}

void TestDimension::expressionsAndNumbers()
{
    Dimension dimension(QStringLiteral("i"), true, 3, 7);
    QVERIFY(dimension.isDistributed());
    QCOMPARE(dimension.getDisplayMode(), Dimension::NotShown);
    dimension.setMinimumExpression(QStringLiteral("lo"));
    dimension.setMaximumExpression(QStringLiteral("hi"));
    // Setting an expression replaces the number with the opposite extreme, so a stale 3 or 7
    // cannot be mistaken for the bound.
    QCOMPARE(dimension.getMinimum(), std::numeric_limits<qint64>::max());
    QCOMPARE(dimension.getMaximum(), std::numeric_limits<qint64>::min());
    QVERIFY(!dimension.isMinimumFixed());
    // Numbers displace expressions in turn: both bounds become fixed and the old text is dropped.
    dimension.setBounds(-5, 5);
    QVERIFY(dimension.isMinimumFixed());
    QVERIFY(dimension.isMaximumFixed());
    QCOMPARE(dimension.getMinimum(), -5);
    QCOMPARE(dimension.getMaximum(), 5);
    QVERIFY(dimension.getMinimumExpression().isEmpty());
}

void TestDimension::defaultsDescribeAnEmptyRange()
{
    const Dimension dimension;
    // Minimum above maximum is how a record without bounds reads as empty.
    QVERIFY(dimension.getMaximum() < dimension.getMinimum());
    QCOMPARE(dimension.getDisplayModeAsInt(), -1);
}

QTEST_APPLESS_MAIN(TestDimension)
#include "tst_dimension.moc"
