/*
 * Pins the colour functions to fixed values, row by row: the main palette by hue, its highlighted
 * and faded forms by HSV triples, and three further tables by hex name. The colour tables repeat
 * once the group number passes their length. Group 0 and the negative numbers that miss the table
 * come out grey, while some negative numbers land on an entry.
 */
#include "common/mainwindow/groupcolours.h"

#include <QtTest>

class TestGroupColours : public QObject
{
    Q_OBJECT

private slots:
    void mainPalette_data();
    void mainPalette();
    void variants_data();
    void variants();
    void tables_data();
    void tables();
};

// Rows: group number, then the expected hue (-1 for grey).
void TestGroupColours::mainPalette_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("hue");
    QTest::newRow("all processes") << 0 << -1;
    QTest::newRow("1") << 1 << 230;
    QTest::newRow("2") << 2 << 140;
    QTest::newRow("4") << 4 << 5;
    QTest::newRow("7") << 7 << 95;
    QTest::newRow("8 repeats 1") << 8 << 230;
    // The rows agree with an index of (n - 1) % 7, where the C++ remainder keeps the sign: -6
    // gives -7 % 7 = 0, the first colour, while -1 gives -2, which is no entry, hence grey.
    QTest::newRow("-6 lands on 1") << -6 << 230;
    QTest::newRow("-1 is grey") << -1 << -1;
    QTest::newRow("-7 is grey") << -7 << -1;
}

void TestGroupColours::mainPalette()
{
    QFETCH(int, n);
    QFETCH(int, hue);
    const QColor colour = getKIVColor(n);
    QCOMPARE(colour, getKIVReducedColor(n));
    QCOMPARE(colour.alpha(), 255);
    // QColor reports hue -1 for a colour without saturation, so grey rows are checked by name and
    // leave before the saturation check, which they could not pass.
    if (hue < 0) {
        QCOMPARE(colour.name(), QStringLiteral("#a3a3a3"));
        return;
    }
    QCOMPARE(colour.hsvHue(), hue);
    QCOMPARE(colour.hsvSaturation(), 80);
    QCOMPARE(colour.value(), 255);
}

// Rows: group number, then hue, saturation and value of the highlight and
// of the faded form.
void TestGroupColours::variants_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("super");
    QTest::addColumn<QString>("faded");
    // Starting from 230 80 255, the highlight lowers only the saturation, and the faded form
    // lowers both saturation and value. Grey has no saturation to lower, so its value moves
    // instead: from 163 up to 181, or down to 135.
    QTest::newRow("1") << 1 << "230 62 255" << "230 20 212";
    QTest::newRow("grey") << 0 << "-1 0 181" << "-1 0 135";
    QTest::newRow("out of the table") << -3 << "-1 0 181" << "-1 0 135";
}

void TestGroupColours::variants()
{
    QFETCH(int, n);
    QFETCH(QString, super);
    QFETCH(QString, faded);
    // Joins the three numbers into one string, so a failing comparison prints the whole colour at
    // once.
    const auto hsv = [](const QColor &c) {
        return QStringLiteral("%1 %2 %3").arg(c.hsvHue()).arg(c.hsvSaturation()).arg(c.value());
    };
    QCOMPARE(hsv(getKIVSuperColor(n)), super);
    QCOMPARE(hsv(getKIVFadedColor(n)), faded);
    // Deriving a variant from the group's main colour has to give the same result as deriving it
    // from the number, so callers may use either form.
    QCOMPARE(getKIVSuperColor(getKIVColor(n)), getKIVSuperColor(n));
    QCOMPARE(getKIVFadedColor(getKIVColor(n)), getKIVFadedColor(n));
    if (n == 0) {
        QCOMPARE(getKIVSuperColor(n).name(), QStringLiteral("#b5b5b5"));
        QCOMPARE(getKIVFadedColor(n).name(), QStringLiteral("#878787"));
    }
}

// Rows: which table, group number, expected colour.
void TestGroupColours::tables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("colour");
    QTest::newRow("rainbow 0") << "rainbow" << 0 << "#a3a3a3";
    QTest::newRow("rainbow 1") << "rainbow" << 1 << "#bfa37f";
    QTest::newRow("rainbow 11") << "rainbow" << 11 << "#bf7fa3";
    QTest::newRow("rainbow 12") << "rainbow" << 12 << "#e17fa0";
    // This table repeats every 12: 12, 24 and -12 all leave remainder 0 and share a colour. Group
    // 0 leaves 0 as well but must stay grey, so it cannot simply go through the remainder.
    QTest::newRow("rainbow 24") << "rainbow" << 24 << "#e17fa0";
    QTest::newRow("rainbow -1") << "rainbow" << -1 << "#a3a3a3";
    QTest::newRow("rainbow -12") << "rainbow" << -12 << "#e17fa0";
    QTest::newRow("rainbow -2") << "rainbow" << -2 << "#a3a3a3";
    QTest::newRow("alternate 1") << "alternate" << 1 << "#e17fa0";
    QTest::newRow("alternate 10") << "alternate" << 10 << "#a3bf7f";
    // Here the period is 10, counted from 1: (11 - 1) % 10 and (-9 - 1) % 10 are both 0, the
    // colour of group 1.
    QTest::newRow("alternate 11") << "alternate" << 11 << "#e17fa0";
    QTest::newRow("alternate -1") << "alternate" << -1 << "#a3a3a3";
    QTest::newRow("alternate -9") << "alternate" << -9 << "#e17fa0";
    QTest::newRow("normal 2") << "normal" << 2 << "#81cc1f";
    QTest::newRow("normal 12") << "normal" << 12 << "#7fa3bf";
    // Twelve entries counted from 1, so 13 wraps to the start while 12 still has a colour of its
    // own.
    QTest::newRow("normal 13") << "normal" << 13 << "#e17fa0";
    QTest::newRow("normal 0") << "normal" << 0 << "#a3a3a3";
}

void TestGroupColours::tables()
{
    QFETCH(QString, table);
    QFETCH(int, n);
    QFETCH(QString, colour);
    // A table name other than the first two falls through to the normal table, so a misspelt name
    // in a row would test that one.
    const QColor c = table == QLatin1String("rainbow")     ? getKIVRainbowColor(n)
                     : table == QLatin1String("alternate") ? getKIVAlternateColor(n)
                                                           : getKIVNormalColor(n);
    QCOMPARE(c.name(), colour);
    QCOMPARE(c.alpha(), 255);
}

// QColor needs no window system, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestGroupColours)
#include "tst_groupcolours.moc"
