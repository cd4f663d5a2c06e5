/*
 * Checks the four duration formats with tables of inputs and exact texts, mostly around the points
 * where a unit appears or padding changes. The expected unit letters are the English source texts,
 * as no translator is installed.
 */
#include "profiler/profile/words/timeformat.h"

#include <QtTest>

class TestTimeFormat : public QObject
{
    Q_OBJECT

private slots:
    void seconds_data();
    void seconds();
    void hms_data();
    void hms();
    void msHms_data();
    void msHms();
    void msString_data();
    void msString();
};

void TestTimeFormat::seconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // A negative number of decimals is a marker for the whole-second overload and is never passed
    // on as a precision.
    QTest::newRow("whole") << 42.0 << -1 << "42s";
    QTest::newRow("negative whole") << -7.0 << -1 << "-7s";
    QTest::newRow("two decimals") << 1.5 << 2 << "1.50s";
    QTest::newRow("no decimals") << 2.4 << 0 << "2s";
    // Rounds to the one decimal asked for, and writes no thousands separator.
    QTest::newRow("large, no grouping") << 12345.678 << 1 << "12345.7s";
}

void TestTimeFormat::seconds()
{
    QFETCH(double, seconds);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The number of arguments separates the overloads; the cast drops nothing, as rows with the
    // marker hold whole numbers.
    if (decimals < 0)
        QCOMPARE(timeToString(qint64(seconds)), text);
    else
        QCOMPARE(timeToString(seconds, decimals), text);
}

void TestTimeFormat::hms_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0s";
    QTest::newRow("59") << qint64(59) << "59s";
    QTest::newRow("60") << qint64(60) << "1m 0s";
    QTest::newRow("3599") << qint64(3599) << "59m 59s";
    // Minutes that come to zero are left out even between hours and seconds, while seconds are
    // always written.
    QTest::newRow("3600") << qint64(3600) << "1h 0s";
    QTest::newRow("3725") << qint64(3725) << "1h 2m 5s";
    QTest::newRow("-3600") << qint64(-3600) << "-1h 0s";
    // Division and remainder both truncate toward zero, so each part carries its own sign.
    QTest::newRow("-61") << qint64(-61) << "-1m -1s";
    QTest::newRow("-59") << qint64(-59) << "-59s";
    // Hours are the largest unit: 604801 seconds are 168 hours and 1 second, not days.
    QTest::newRow("a week") << qint64(7 * 24 * 3600 + 1) << "168h 1s";
}

void TestTimeFormat::hms()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(timeToHMS(seconds), text);
}

void TestTimeFormat::msHms_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("999") << qint64(999) << "999ms";
    // The first value with a seconds part; the milliseconds stay, even at zero.
    QTest::newRow("1000") << qint64(1000) << "1s 0ms";
    QTest::newRow("61500") << qint64(61500) << "1m 1s 500ms";
    QTest::newRow("0") << qint64(0) << "0ms";
    QTest::newRow("negative") << qint64(-1500) << "-500ms";
}

void TestTimeFormat::msHms()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(msTimeToHMS(ms), text);
}

void TestTimeFormat::msString_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234") << qint64(1234) << "1.234s";
    // The remainder of 5 needs two zeros, or the text would read as 1.5 seconds.
    QTest::newRow("1005") << qint64(1005) << "1.005s";
    QTest::newRow("50") << qint64(50) << "0.050s";
    QTest::newRow("0") << qint64(0) << "0.000s";
    QTest::newRow("100") << qint64(100) << "0.100s";
    QTest::newRow("-5, as pinned") << qint64(-5) << "0.00-5s";
    QTest::newRow("-50") << qint64(-50) << "0.00-50s";
    QTest::newRow("-1234") << qint64(-1234) << "-1.00-234s";
    // More milliseconds than 32 bits can hold.
    QTest::newRow("large") << qint64(123456789012) << "123456789.012s";
}

void TestTimeFormat::msString()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(msTimeToString(ms), text);
}

QTEST_GUILESS_MAIN(TestTimeFormat)
#include "tst_timeformat.moc"
