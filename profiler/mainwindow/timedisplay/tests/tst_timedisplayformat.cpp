#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QtTest>

class tst_TimeDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void time_data();
    void time();
    void value_data();
    void value();
};

void tst_TimeDisplayFormat::time_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("weeks") << 2 << 6.048e8 << "1.00w";
    QTest::newRow("days") << 3 << 4.32e7 << "0.50d";
    QTest::newRow("hours") << 4 << 5400000.0 << "1.50h";
    QTest::newRow("minutes") << 5 << 90000.0 << "1.50m";
    QTest::newRow("seconds") << 6 << 2500.0 << "2.50s";
    QTest::newRow("milliseconds") << 7 << 2500.0 << "2500.00ms";
    QTest::newRow("auto weeks") << 1 << 1.2096e9 << "2.00w";
    QTest::newRow("auto days") << 1 << 8.64e7 << "1.00d";
    QTest::newRow("auto hours") << 1 << 3600000.0 << "1.00h";
    QTest::newRow("auto minutes") << 1 << 60000.0 << "1.00m";
    QTest::newRow("auto seconds from 100 ms") << 1 << 100.0 << "0.10s";
    QTest::newRow("auto milliseconds") << 1 << 99.0 << "99.00ms";
    QTest::newRow("percentage mode") << 0 << 100.0 << "";
    QTest::newRow("unknown mode") << 9 << 100.0 << "";
}

void tst_TimeDisplayFormat::time()
{
    QFETCH(int, mode);
    QFETCH(double, ms);
    QFETCH(QString, text);
    QCOMPARE(formatTimeForDisplayMode(mode, 2, ms), text);
}

void tst_TimeDisplayFormat::value_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("percentage") << 0 << 2 << 1.0 << 8.0 << "12.50%";
    QTest::newRow("percentage, one decimal") << 0 << 1 << 1.0 << 3.0 << "33.3%";
    QTest::newRow("no total") << 0 << 2 << 1.0 << 0.0 << "0.00%";
    QTest::newRow("seconds") << 6 << 2 << 3.0 << 8.0 << "0.06s";
    QTest::newRow("auto") << 1 << 1 << 3000.0 << 8.0 << "1.0m";
}

void tst_TimeDisplayFormat::value()
{
    QFETCH(int, mode);
    QFETCH(int, precision);
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(QString, text);
    QCOMPARE(formatValueForDisplayMode(20, mode, precision, value, total), text);
}

QTEST_APPLESS_MAIN(tst_TimeDisplayFormat)
#include "tst_timedisplayformat.moc"
