/*
 * Checks how an array expression maps dimensions with inclusive bounds to display axes and to
 * element names. A helper builds expressions from plain numbers; the tests then follow an element
 * from a table offset to its text, from coordinates back to the offset, and from indices to axis
 * positions and back. Axis 0 stands for rows (y), axis 1 for columns (x) and axis 2 for z, which
 * the numbers in the test rows depend on. Where an element cannot be named, the expected answer is
 * a null text or -1.
 */
#include "common/protocol/arrayexpression.h"
#include "common/protocol/arrayresponse.h"

#include <QtTest>

namespace {

typedef QVector<long long> Bounds;

// An expression whose bound vectors, axes and replacees are given in
// dimension order.
ArrayExpression expression(const QString &text, const QStringList &replacees, int distributed,
                           const Bounds &lowers, const Bounds &uppers, const QVector<int> &axes,
                           bool columnMajor = false)
{
    // The four empty arguments are the bounds given as expressions. boundExpressions() needs those
    // and calls the constructor directly.
    return ArrayExpression(text, replacees, distributed, lowers, uppers, QStringList(), QStringList(),
                           QString(), QString(), axes, columnMajor);
}

} // namespace

class TestArrayExpression : public QObject
{
    Q_OBJECT

private slots:
    void parseReplacees_data();
    void parseReplacees();
    void defined();
    void dimensionRanges_data();
    void dimensionRanges();
    void lengths();
    void offsetToExpression_data();
    void offsetToExpression();
    void coordsToOffset_data();
    void coordsToOffset();
    void expressionsOfElements();
    void axes();
    void projections_data();
    void projections();
    void explicitlyWrittenReplacees();
    void boundExpressions();
    void fillExpressions();
    void textAndEquality();
};

void TestArrayExpression::parseReplacees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Two dollars are a literal dollar and are read together, so the i after them is plain text.
    QTest::newRow("literal dollar") << "$$i" << QStringList();
    QTest::newRow("trailing literal") << "$i$$" << QStringList{"i"};
    QTest::newRow("digit name") << "$9" << QStringList{"9"};
    QTest::newRow("dollar last") << "x$" << QStringList();
    QTest::newRow("adjacent") << "$i$j" << QStringList{"i", "j"};
    QTest::newRow("repeated") << "$i+$i" << QStringList{"i", "i"};
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("a[$\xc3\xa9t\xc3\xa9]") << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
    QTest::newRow("underscore and punctuation") << "a[$i_1-1][$j]" << QStringList{"i_1", "j"};
    QTest::newRow("one character") << "$" << QStringList();
    QTest::newRow("dollar before punctuation") << "$-1" << QStringList();
}

void TestArrayExpression::parseReplacees()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(ArrayExpression::parseReplacees(text), names);
}

void TestArrayExpression::defined()
{
    QVERIFY(!ArrayExpression().isDefined());
    // Text alone is not enough, and neither are bounds without text: both must be there.
    QVERIFY(!ArrayExpression(QStringLiteral("a[$i]")).isDefined());
    QVERIFY(ArrayExpression(QStringLiteral("a[$i]")).offsetToExpression(0).isNull());
    QVERIFY(!expression(QString(), {"i"}, 0, {0}, {9}, {0}).isDefined());
    QVERIFY(expression(QStringLiteral("a[$i]"), {"i"}, 0, {0}, {9}, {0}).isDefined());
}

void TestArrayExpression::dimensionRanges_data()
{
    QTest::addColumn<bool>("columnMajor");
    QTest::addColumn<QVector<int>>("ranges"); // dist start, dist end, normal start, normal end
    // Start and end pairs with the end exclusive. The distributed dimensions come first in
    // row-major order, leaving 1 and 2 as normal ones; in column-major order they come last, so
    // dimension 2 is distributed.
    QTest::newRow("row-major") << false << QVector<int>{0, 1, 1, 3};
    QTest::newRow("column-major") << true << QVector<int>{2, 3, 0, 2};
}

void TestArrayExpression::dimensionRanges()
{
    QFETCH(bool, columnMajor);
    QFETCH(QVector<int>, ranges);
    const ArrayExpression e = expression(QStringLiteral("a[$r][$i][$j]"), {"r", "i", "j"}, 1, {0, 0, 0},
                                         {3, 9, 19}, {2, 0, 1}, columnMajor);
    QCOMPARE((QVector<int>{e.distDimStartIndex(), e.distDimEndIndex(), e.normalDimStartIndex(),
                           e.normalDimEndIndex()}),
             ranges);
    QVERIFY(e.isDistributed());
    QCOMPARE(e.getNonDistributedDimensionCount(), 2);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(e.isDistributedDim(i), i >= ranges.at(0) && i < ranges.at(1));
}

void TestArrayExpression::lengths()
{
    const ArrayExpression e = expression(QStringLiteral("a[$r][$i][$j]"), {"r", "i", "j"}, 1, {0, 1, 0},
                                         {3, 10, 19}, {2, 0, 1});
    // Both bounds count: 1 to 10 is 10 elements. An index outside the dimensions gives length 0.
    QCOMPARE(e.getDimensionLength(1), 10);
    QCOMPARE(e.getDimensionLength(-1), 0);
    QCOMPARE(e.getDimensionLength(3), 0);
    // An empty range of dimensions gives 1, the neutral value of a product.
    QCOMPARE(e.getDimLenProduct(1, 1), 1LL);
    QCOMPARE(e.getDistDimLenProduct(), 4LL);
    QCOMPARE(e.getNormalDimLenProduct(), 200LL);
    QCOMPARE(e.getNormalDimensionLengthsString(), QStringLiteral("10x20"));
    QCOMPARE(e.getDistributedDimensionLengthsString(), QStringLiteral("4"));
    QCOMPARE(ArrayExpression().getDistributedDimensionLengthsString(), QString());

    // Products of lengths are 64-bit.
    const ArrayExpression big = expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 0, {0, 0},
                                           {99999, 99999}, {0, 1});
    QCOMPARE(big.getNormalDimLenProduct(), 10000000000LL);
}

void TestArrayExpression::offsetToExpression_data()
{
    QTest::addColumn<Bounds>("lowers");
    QTest::addColumn<Bounds>("uppers");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("element");

    // Dimensions i and j of "a[$i][$j]".
    QTest::newRow("x and y") << Bounds{0, 1} << Bounds{9, 5} << QVector<int>{1, 0} << 23 << "a[3][3]";
    // Without an x dimension y counts fastest: 7 is 2 + 1 * 5, so i is 2 and j is 1.
    QTest::newRow("y and z, no x") << Bounds{0, 0} << Bounds{4, 2} << QVector<int>{0, 2} << 7 << "a[2][1]";
    QTest::newRow("x and z") << Bounds{0, 0} << Bounds{2, 3} << QVector<int>{1, 2} << 7 << "a[1][2]";
    // Lower bound plus position taken as an int: wraps at the 64-bit limit.
    QTest::newRow("lower bound at the limit")
            << Bounds{std::numeric_limits<long long>::max(), 0} << Bounds{std::numeric_limits<long long>::max(), 9}
            << QVector<int>{0, 1} << 13 << "a[0][3]";
    // Axis 5 is none of the three, so j gets no value and the whole text is null.
    QTest::newRow("dimension on no axis") << Bounds{0, 0} << Bounds{2, 3} << QVector<int>{1, 5} << 1 << QString();
    // Bounds loaded from an answer may come in lists of different lengths: a
    // dimension without its upper bound is on no axis.
    QTest::newRow("upper bound missing") << Bounds{0, 1} << Bounds{9} << QVector<int>{1, 0} << 3 << QString();
    QTest::newRow("lower bound missing") << Bounds{0} << Bounds{9, 5} << QVector<int>{1, 0} << 3 << QString();
}

void TestArrayExpression::offsetToExpression()
{
    QFETCH(Bounds, lowers);
    QFETCH(Bounds, uppers);
    QFETCH(QVector<int>, axes);
    QFETCH(int, offset);
    QFETCH(QString, element);
    const ArrayExpression e = expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 0, lowers, uppers, axes);
    QCOMPARE(e.offsetToExpression(offset), element);
    QCOMPARE(e.offsetToExpression(offset).isNull(), element.isNull());
}

void TestArrayExpression::coordsToOffset_data()
{
    QTest::addColumn<Bounds>("lowers");
    QTest::addColumn<Bounds>("uppers");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<Bounds>("xyz");
    QTest::addColumn<long long>("offset");

    const Bounds xy0 = {0, 1};
    const Bounds xy1 = {9, 5};
    const QVector<int> xyAxes = {1, 0};
    // x is 3, y is 3 - 1 = 2 rows down, and a row has 10 columns: 2 * 10 + 3 = 23.
    QTest::newRow("inverse of 23") << xy0 << xy1 << xyAxes << Bounds{3, 3, 0} << 23LL;
    // An axis without a dimension must be given as 0; here z is 1.
    QTest::newRow("no z dimension") << xy0 << xy1 << xyAxes << Bounds{3, 3, 1} << -1LL;
    QTest::newRow("x above its bound") << xy0 << xy1 << xyAxes << Bounds{10, 1, 0} << -1LL;
    QTest::newRow("y below its bound") << xy0 << xy1 << xyAxes << Bounds{0, 0, 0} << -1LL;
    QTest::newRow("y and z") << Bounds{0, 0} << Bounds{4, 2} << QVector<int>{0, 2} << Bounds{0, 2, 1} << 7LL;
    // An index far from a far lower bound: the offset wraps in 64 bits.
    QTest::newRow("offset beyond 64 bits")
            << Bounds{-(1LL << 62), 0} << Bounds{1LL << 62, 9} << xyAxes << Bounds{1LL << 62, 0, 0}
            << std::numeric_limits<long long>::min();
    QTest::newRow("x missing, given") << Bounds{0, 0} << Bounds{4, 2} << QVector<int>{0, 2} << Bounds{1, 2, 1}
                                      << -1LL;
    // Bounds of different lengths, as an answer may bring them: only the
    // dimensions with both bounds are on their axes.
    QTest::newRow("upper bound missing") << xy0 << Bounds{9} << xyAxes << Bounds{3, 0, 0} << 3LL;
    QTest::newRow("upper bound missing, y given") << xy0 << Bounds{9} << xyAxes << Bounds{3, 3, 0} << -1LL;
    QTest::newRow("three lower bounds, one upper") << Bounds{0, 1, 2} << Bounds{9} << QVector<int>{1, 0, 2}
                                                   << Bounds{4, 0, 0} << 4LL;
}

void TestArrayExpression::coordsToOffset()
{
    QFETCH(Bounds, lowers);
    QFETCH(Bounds, uppers);
    QFETCH(QVector<int>, axes);
    QFETCH(Bounds, xyz);
    QFETCH(long long, offset);
    const ArrayExpression e = expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 0, lowers, uppers, axes);
    QCOMPARE(e.coordsToOffset(xyz.at(0), xyz.at(1), xyz.at(2)), offset);
}

void TestArrayExpression::expressionsOfElements()
{
    const ArrayExpression e = expression(QStringLiteral("x$$[$i]+$j*$i"), {"i", "j"}, 0, {0, 0}, {9, 9}, {0, 1});
    // The map goes from dimension index to value. The doubled dollar becomes one, and a negative
    // value goes in without parentheses.
    QCOMPARE(e.expressionFromCoordsMap({{0, 3}, {1, -2}}), QStringLiteral("x$[3]+-2*3"));
    // A name without a value makes the whole text null rather than leaving $j in it.
    QVERIFY(e.expressionFromCoordsMap({{0, 3}}).isNull());
    QCOMPARE(e.coordsToExpression({4, 5}), QStringLiteral("x$[4]+5*4"));
    QVERIFY(e.coordsToExpression({4}).isNull());
    QCOMPARE(e.replaceesToString({1, 0, 1}), (QStringList{"j", "i", "j"}));
}

void TestArrayExpression::axes()
{
    const ArrayExpression e = expression(QStringLiteral("a"), {"i", "j", "k"}, 0, {0, 0, 0}, {1, 1, 1}, {1, 0, 0});
    // -1 asks for dimensions that share any axis: 1 and 2 are both on axis 0. The end is
    // exclusive, so with 2 as the end dimension 1 has no partner and the list is empty.
    QCOMPARE(e.checkForSameAxis(0, 3, -1), (QList<int>{1, 2}));
    // Asked for a given axis, the dimension on it is listed even if it is alone there.
    QCOMPARE(e.checkForSameAxis(0, 3, 1), QList<int>{0});
    QCOMPARE(e.checkForSameAxis(0, 2, -1), QList<int>());
    // The highest axis in use plus one, not the number of different axes: axes 0 and 2 give 3
    // further down.
    QCOMPARE(e.getMaxAxisCount(), 2);
    QCOMPARE(e.getNonDistributedAxis(0), 1);
    QVERIFY(e.isXAxis(0));
    QVERIFY(e.isYAxis(1));
    QVERIFY(!e.isZAxis(2));
    QCOMPARE(e.getNumberOfAxis(), 3);
    QCOMPARE(expression(QStringLiteral("a"), {"i", "j"}, 0, {0, 0}, {1, 1}, {0, 2}).getMaxAxisCount(), 3);
    QCOMPARE(ArrayExpression().getMaxAxisCount(), 0);
}

void TestArrayExpression::projections_data()
{
    QTest::addColumn<Bounds>("lowers");
    QTest::addColumn<Bounds>("uppers");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<bool>("columnMajor");
    QTest::addColumn<Bounds>("indices");
    QTest::addColumn<Bounds>("positions");

    // The lengths are 3 and 4. In row-major order the last dimension counts fastest: 1 * 4 + 2 =
    // 6.
    QTest::newRow("two on one axis, row-major")
            << Bounds{0, 0} << Bounds{2, 3} << QVector<int>{0, 0} << false << Bounds{1, 2} << Bounds{6, 0, 0};
    // In column-major order the first dimension counts fastest: 1 + 2 * 3 = 7.
    QTest::newRow("two on one axis, column-major")
            << Bounds{0, 0} << Bounds{2, 3} << QVector<int>{0, 0} << true << Bounds{1, 2} << Bounds{7, 0, 0};
    // Lower bounds are taken off first: 0 - (-2) = 2 on axis 0 and 2 - 1 = 1 on axis 1.
    QTest::newRow("lower bounds, two axes")
            << Bounds{1, -2} << Bounds{3, 2} << QVector<int>{1, 0} << false << Bounds{2, 0} << Bounds{2, 1, 0};
    QTest::newRow("three axes, column-major")
            << Bounds{1, 0, 5} << Bounds{4, 2, 6} << QVector<int>{2, 1, 0} << true << Bounds{3, 1, 6}
            << Bounds{1, 1, 2};
    // Dimensions 0 and 2 share axis 0, with lengths 3 and 5: (2 - 1) + (4 - 1) * 3 = 10. Dimension
    // 1 alone gives 3 - 1 = 2.
    QTest::newRow("Fortran pair on rows, one column")
            << Bounds{1, 1, 1} << Bounds{3, 4, 5} << QVector<int>{0, 1, 0} << true << Bounds{2, 3, 4}
            << Bounds{10, 2, 0};
}

void TestArrayExpression::projections()
{
    QFETCH(Bounds, lowers);
    QFETCH(Bounds, uppers);
    QFETCH(QVector<int>, axes);
    QFETCH(bool, columnMajor);
    QFETCH(Bounds, indices);
    QFETCH(Bounds, positions);

    const ArrayExpression e = expression(QStringLiteral("a"), QStringList(), 0, lowers, uppers, axes, columnMajor);
    QCOMPARE(e.forwardProjection(indices, ArrayExpression::numberOfAxes), positions);
    QVector<unsigned long long> unsignedPositions;
    // The way back takes unsigned positions. The casts lose nothing, as the positions in the rows
    // are not negative.
    for (long long p : positions)
        unsignedPositions.append((unsigned long long)p);
    QCOMPARE(e.inverseProjection(unsignedPositions), indices);
}

void TestArrayExpression::explicitlyWrittenReplacees()
{
    const ArrayExpression rowMajor = expression(QStringLiteral("a[$r][$i]+$r+$i"), {"r", "i"}, 1, {0, 0},
                                                {3, 9}, {2, 0});
    // One entry for each time the name is written, so r comes twice; i is not distributed and is
    // left out.
    QCOMPARE(rowMajor.getExplicitlyWrittenDistributedReplacees(), (QStringList{"r", "r"}));
    const ArrayExpression columnMajor = expression(QStringLiteral("a($i,$r)"), {"i", "r"}, 1, {0, 0}, {9, 3},
                                                   {0, 2}, true);
    // In column-major order the last dimension is the distributed one, so r is found although i
    // comes first.
    QCOMPARE(columnMajor.getExplicitlyWrittenDistributedReplacees(), QStringList{"r"});
}

void TestArrayExpression::boundExpressions()
{
    // The two normal dimensions get the largest long long as upper bound and have their bounds as
    // expressions; dimension 0 is distributed and has numbers only.
    ArrayExpression e(QStringLiteral("a[$r][$i][$j]"), {"r", "i", "j"}, 1, {0, 0, 0},
                      {3, 9223372036854775807LL, 9223372036854775807LL}, {"lo(1)", "lo(2)"}, {"hi(1)", "hi(2)"},
                      QStringLiteral("$i"), QStringLiteral("$i+1"), {2, 0, 1}, false);
    QVERIFY(e.requiresDebuggerEvaluation());
    // The values go to the normal dimensions in turn, so dimension 0 keeps 0 to 3. Afterwards
    // nothing is left to evaluate, and the two dependent expressions are cleared.
    e.resolveExpressions({1, 2}, {10, 20});
    QCOMPARE(e.getZMins(), (Bounds{0, 1, 2}));
    QCOMPARE(e.getZMaxs(), (Bounds{3, 10, 20}));
    QVERIFY(!e.requiresDebuggerEvaluation());
    QVERIFY(e.getZMinExprDep().isNull());
    QVERIFY(e.getZMaxExprDep().isNull());

    // More values than dimensions are not written past the end.
    e.resolveExpressions({5, 5, 5}, {6, 6, 6});
    QCOMPARE(e.getDimensionCount(), 3);

    ArrayResponse response;
    // The bounds travel through the response to an expression that was built from text alone and
    // has none of its own.
    e.saveEvaluatedBounds(response);
    ArrayExpression other(QStringLiteral("a[$r][$i][$j]"));
    other.loadEvaluatedBounds(response);
    QCOMPARE(other.getZMins(), e.getZMins());
    QCOMPARE(other.getZMaxs(), e.getZMaxs());
}

void TestArrayExpression::fillExpressions()
{
    const ArrayExpression e = expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 0, {0, 1}, {5, 7}, {0, 1});
    QStringList list{QStringLiteral("old")};
    e.fillExpressions(list);
    // Each name is replaced by its lower bound in parentheses, and what was in the list is
    // dropped.
    QCOMPARE(list, QStringList{"a[(0)][(1)]"});

    QStringList untouched{QStringLiteral("old")};
    // An expression without bounds is not defined and must leave the list alone.
    ArrayExpression(QStringLiteral("a")).fillExpressions(untouched);
    QCOMPARE(untouched, QStringList{"old"});
}

void TestArrayExpression::textAndEquality()
{
    const ArrayExpression e = expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 1, {0, 1}, {5, 7}, {0, 1}, true);
    QCOMPARE(e.toString(), QStringLiteral("Expression: a[$i][$j] Replacees: i,j Distributed: 1 (Mins: 2 Maxs: 2 "
                                          "Axes: 2) Column Major: 1"));
    ArrayExpression copy = e;
    QVERIFY(copy == e);
    copy.setColumnMajor(false);
    QVERIFY(copy != e);
    // Starts from an equal copy again, so that the next check depends on the text alone.
    copy = e;
    copy.setExpression(QStringLiteral("b[$i][$j]"));
    QVERIFY(!(copy == e));
}

QTEST_GUILESS_MAIN(TestArrayExpression)
#include "tst_arrayexpression.moc"
