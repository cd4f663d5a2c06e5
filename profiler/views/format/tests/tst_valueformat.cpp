/*
 * Runs formatValueForDisplayModeWithFloor over a table of rows at 10 ms per sample, checking both
 * sides of the 0.1 percent floor and that time modes bypass it.
 */
#include "profiler/views/format/valueformat.h"

#include <QtTest>

class tst_ValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
};

void tst_ValueFormat::format_data()
{
    // Names and types must match the QFETCH calls in format, and each row streams its values in
    // this order. The mode travels as an int and is cast back there.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("expected");

    QTest::newRow("share") << 0 << 1 << 25.0 << 100.0 << "25.0%";
    QTest::newRow("just at the floor") << 0 << 1 << 1.0 << 1000.0 << "0.1%";
    QTest::newRow("below the floor") << 0 << 1 << 1.0 << 100000.0 << "<0.1%";
    QTest::newRow("below the floor, more digits") << 0 << 3 << 0.5 << 1000.0 << "<0.1%";
    QTest::newRow("nothing") << 0 << 1 << 0.0 << 100.0 << "<0.1%";
    // Time modes print the core time, however small.
    QTest::newRow("milliseconds") << 7 << 1 << 1.0 << 100000.0 << "10.0ms";
    // 300 samples of 10 ms are 3000 ms, printed with two decimals.
    QTest::newRow("seconds") << 6 << 2 << 300.0 << 1000.0 << "3.00s";
}

void tst_ValueFormat::format()
{
    QFETCH(int, mode);
    QFETCH(int, precision);
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(QString, expected);
    QCOMPARE(formatValueForDisplayModeWithFloor(10, TimeDisplayMode::Enum(mode), precision, value,
                                                total),
             expected);
}

QTEST_APPLESS_MAIN(tst_ValueFormat)
#include "tst_valueformat.moc"
