#include "common/utils/mdautils.h"
#include "common/utils/regexputils.h"

#include <QtTest>

using LL = QVector<long long>;
using ULL = QVector<unsigned long long>;
using Axes = QVector<int>;
using Pieces = QList<QPair<QString, int>>;

Q_DECLARE_METATYPE(Pieces)

namespace {

QString dimsText(const QList<MDAUtils::DimInfo> &dims)
{
    QStringList parts;
    for (const MDAUtils::DimInfo &d : dims)
        parts << QStringLiteral("(%1,%2)").arg(d.replaceeIndex).arg(d.subscriptIndex);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestArrayExpressions : public QObject
{
    Q_OBJECT

private slots:
    void projections_data()
    {
        QTest::addColumn<LL>("coords");
        QTest::addColumn<LL>("lower");
        QTest::addColumn<LL>("upper");
        QTest::addColumn<Axes>("axes");
        QTest::addColumn<int>("axisCount");
        QTest::addColumn<bool>("columnMajor");
        QTest::addColumn<LL>("positions");

        QTest::newRow("C order, shared axis")
            << LL{5, 2, 3} << LL{0, 1, 0} << LL{9, 3, 4} << Axes{0, 1, 1} << 2 << false << LL{5, 8};
        QTest::newRow("Fortran order, shared axis")
            << LL{5, 2, 3} << LL{0, 1, 0} << LL{9, 3, 4} << Axes{0, 1, 1} << 2 << true << LL{5, 10};
        QTest::newRow("negative lower bounds")
            << LL{-1, 0} << LL{-2, -1} << LL{2, 1} << Axes{0, 1} << 2 << false << LL{1, 1};
        QTest::newRow("all on one axis, C")
            << LL{1, 2} << LL{0, 0} << LL{3, 4} << Axes{0, 0} << 1 << false << LL{7};
        QTest::newRow("all on one axis, Fortran")
            << LL{1, 2} << LL{0, 0} << LL{3, 4} << Axes{0, 0} << 1 << true << LL{9};
    }

    void projections()
    {
        QFETCH(LL, coords);
        QFETCH(LL, lower);
        QFETCH(LL, upper);
        QFETCH(Axes, axes);
        QFETCH(int, axisCount);
        QFETCH(bool, columnMajor);
        QFETCH(LL, positions);

        QCOMPARE(MDAUtils::forwardProjection(coords, lower, upper, axes, axisCount, columnMajor),
                 positions);
        ULL unsignedPositions;
        for (long long p : positions)
            unsignedPositions << static_cast<unsigned long long>(p);
        QCOMPARE(MDAUtils::inverseProjection(unsignedPositions, lower, upper, axes, columnMajor),
                 coords);
    }

    void projectionEdges()
    {
        QCOMPARE(MDAUtils::forwardProjection(LL{1}, LL{0}, LL{3}, Axes{0}, 0, false), LL());
        // A dimension on an axis outside the display is skipped.
        QCOMPARE(MDAUtils::forwardProjection(LL{1, 2}, LL{0, 0}, LL{3, 3}, Axes{0, 5}, 1, false),
                 LL{1});
        // Extent 0 (upper one below lower) cannot be decoded.
        QCOMPARE(MDAUtils::inverseProjection(ULL{3}, LL{0}, LL{-1}, Axes{0}, false), LL());
    }

    void indexVectorToString()
    {
        QCOMPARE(MDAUtils::indexVectorToString(LL{5, 2, 3}), QStringLiteral("5,2,3"));
        QCOMPARE(MDAUtils::indexVectorToString(LL{-1}), QStringLiteral("-1"));
        QCOMPARE(MDAUtils::indexVectorToString(ULL{18446744073709551615ULL, 0}),
                 QStringLiteral("18446744073709551615,0"));
        QCOMPARE(MDAUtils::indexVectorToString(LL()), QString());
    }

    void split_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("replacees");
        QTest::addColumn<Pieces>("pieces");

        QTest::newRow("two subscripts") << "a[$i][$j]" << QStringList{"i", "j"}
                                        << Pieces{{"a[", 0}, {"][", 1}, {"]", -1}};
        QTest::newRow("escaped dollar") << "cost$$ + v[$i]" << QStringList{"i"}
                                        << Pieces{{"cost$ + v[", 0}, {"]", -1}};
        QTest::newRow("not a replacee") << "p->x[$k]" << QStringList{"i"}
                                        << Pieces{{"p->x[$k]", -1}};
        QTest::newRow("longer name is not a reference") << "$ii+$i" << QStringList{"i"}
                                                        << Pieces{{"$ii+", 0}, {"", -1}};
        QTest::newRow("dollar before reference") << "$$i" << QStringList{"i"}
                                                 << Pieces{{"$", 0}, {"", -1}};
        QTest::newRow("dollar at the end") << "x$" << QStringList{"i"} << Pieces{{"x$", -1}};
        QTest::newRow("non-ASCII name") << "a[$\u00e9]" << QStringList{"\u00e9"}
                                        << Pieces{{"a[", 0}, {"]", -1}};
    }

    void split()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, replacees);
        QFETCH(Pieces, pieces);
        QCOMPARE(MDAUtils::splitArrayExpression(expression, replacees), pieces);
    }

    void findLocations()
    {
        QCOMPARE(RegExpUtils::findLocations(QStringLiteral("a[$i]+$ii+$i"), QStringLiteral("i")),
                 (QVector<int>{2, 10}));
        QCOMPARE(RegExpUtils::findLocations(QStringLiteral("$$i"), QStringLiteral("i")),
                 (QVector<int>{1}));
        QCOMPARE(RegExpUtils::findLocations(QStringLiteral("abc"), QStringLiteral("i")),
                 QVector<int>());
    }

    void fillExpression()
    {
        QStringList out{QStringLiteral("kept")};
        RegExpUtils::fillExpression(out, QStringLiteral("a[$i]+$ii"), QStringLiteral("i"), 2, 3);
        QCOMPARE(out, (QStringList{"kept", "a[(2)]+$ii", "a[(3)]+$ii"}));

        RegExpUtils::fillExpression(out, QStringLiteral("a[$i]"), QStringLiteral("i"), 3, 2);
        QCOMPARE(out.size(), 3);

        QStringList negative;
        RegExpUtils::fillExpression(negative, QStringLiteral("v[$i]$$"), QStringLiteral("i"), -1, -1);
        QCOMPARE(negative, QStringList{"v[(-1)]$"});
    }

    void fillExpressions_data()
    {
        QTest::addColumn<QStringList>("expressions");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<LL>("froms");
        QTest::addColumn<LL>("tos");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("last name fastest")
            << QStringList{"m[$i][$j]"} << QStringList{"i", "j"} << LL{0, 0} << LL{1, 1}
            << QStringList{"m[(0)][(0)]", "m[(0)][(1)]", "m[(1)][(0)]", "m[(1)][(1)]"};
        QTest::newRow("one value per name")
            << QStringList{"a[$i]", "b[$i]"} << QStringList{"i"} << LL{4} << LL{4}
            << QStringList{"a[(4)]", "b[(4)]"};
        // An escaped dollar is unescaped once, after every name is filled, so
        // it never turns into a reference to a later name.
        QTest::newRow("escaped dollar stays literal")
            << QStringList{"x$$j+v[$i]"} << QStringList{"i", "j"} << LL{0, 7} << LL{0, 7}
            << QStringList{"x$(7)+v[(0)]"};
        QTest::newRow("escaped dollar without reference")
            << QStringList{"cost$$+v[$i]"} << QStringList{"i", "j"} << LL{1, 0} << LL{1, 0}
            << QStringList{"cost$+v[(1)]"};
        QTest::newRow("empty range leaves out alone")
            << QStringList{"a[$i]"} << QStringList{"i"} << LL{1} << LL{0}
            << QStringList{"previous"};
        QTest::newRow("no names leaves out alone")
            << QStringList{"a"} << QStringList() << LL() << LL() << QStringList{"previous"};
    }

    void fillExpressions()
    {
        QFETCH(QStringList, expressions);
        QFETCH(QStringList, names);
        QFETCH(LL, froms);
        QFETCH(LL, tos);
        QFETCH(QStringList, expected);
        QStringList out{QStringLiteral("previous")};
        RegExpUtils::fillExpressions(out, expressions, names, froms, tos);
        QCOMPARE(out, expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("replacees");
        QTest::addColumn<Axes>("axes");
        QTest::addColumn<int>("distributedCount");
        QTest::addColumn<bool>("fortran");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("subscriptCount");
        QTest::addColumn<QString>("dims");
        QTest::addColumn<bool>("reversed");

        const QStringList ij{"i", "j"};
        QTest::newRow("C, axes in order") << "grid[n][$i][$j]" << ij << Axes{0, 1} << 0 << false
                                          << true << "grid" << 3 << "(1,2) (0,1)" << false;
        QTest::newRow("C, axes reversed") << "grid[n][$i][$j]" << ij << Axes{1, 0} << 0 << false
                                          << true << "grid" << 3 << "(1,2) (0,1)" << true;
        QTest::newRow("C, blanks") << " p->g [ $i ] [$j ]" << ij << Axes{0, 1} << 0 << false
                                   << true << "p->g" << 2 << "(1,1) (0,0)" << false;
        QTest::newRow("C, distributed dimension")
            << "a[$i][$j]" << ij << Axes{0, 1} << 1 << false << true << "a" << 2 << "(1,1)" << false;
        QTest::newRow("C, wrong order") << "a[$j][$i]" << ij << Axes{0, 1} << 0 << false
                                        << false << "" << -1 << "" << false;
        QTest::newRow("C, no base") << "[$i]" << QStringList{"i"} << Axes{0} << 0 << false
                                    << false << "" << -1 << "" << false;
        QTest::newRow("C, trailing blank") << "a[$i] " << QStringList{"i"} << Axes{0} << 0
                                           << false << false << "" << -1 << "" << false;
        QTest::newRow("C, operator") << "a[$i+1]" << QStringList{"i"} << Axes{0} << 0 << false
                                     << false << "" << -1 << "" << false;
        QTest::newRow("C, nested brackets") << "a[b[$i]][$j]" << ij << Axes{0, 1} << 0 << false
                                            << true << "a" << 2 << "(1,1)" << false;
        QTest::newRow("Fortran") << "grid($i,$j,n)" << ij << Axes{0, 1} << 0 << true << true
                                 << "grid" << 3 << "(0,0) (1,1)" << true;
        QTest::newRow("Fortran, largest axis first")
            << "g( $i , $$j )" << ij << Axes{1, 0} << 0 << true << true << "g" << 2
            << "(0,0) (1,1)" << false;
        QTest::newRow("Fortran, nested call") << "f(g(1,2),$i)" << QStringList{"i"} << Axes{0}
                                              << 0 << true << false << "" << -1 << "" << false;
        QTest::newRow("Fortran, unmatched") << "f(a))" << QStringList{"a"} << Axes{0} << 0 << true
                                            << false << "" << -1 << "" << false;
        QTest::newRow("Fortran, not a call") << "f(a)x" << QStringList{"a"} << Axes{0} << 0 << true
                                             << false << "" << -1 << "" << false;
    }

    void parse()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, replacees);
        QFETCH(Axes, axes);
        QFETCH(int, distributedCount);
        QFETCH(bool, fortran);
        QFETCH(bool, ok);

        QString base;
        QList<MDAUtils::DimInfo> dims;
        int subscriptCount = 0;
        bool reversed = false;
        QCOMPARE(MDAUtils::parseExpressionForArrayData(expression, replacees, axes,
                                                       distributedCount, fortran, base, dims,
                                                       subscriptCount, reversed),
                 ok);
        if (!ok)
            return;
        QTEST(base, "base");
        QTEST(subscriptCount, "subscriptCount");
        QTEST(dimsText(dims), "dims");
        QTEST(reversed, "reversed");
    }
};

QTEST_GUILESS_MAIN(TestArrayExpressions)
#include "tst_arrayexpressions.moc"
