// The value axis ticks of the memory charts.
#include "debugger/memory/kdchartutils.h"

#include <QtTest>

#include <limits>

// Checks the step, the finer step and the labelled ticks that getAnnotations() returns for a
// largest value.
class TestKDChartUtils : public QObject
{
    Q_OBJECT

private slots:
    void annotations_data();
    void annotations();
    void followsTheLocale();
};

void TestKDChartUtils::annotations_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("subStep");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // -1: the widths are left as they were.
    QTest::newRow("below one") << 0.5 << -1.0 << -1.0 << 0 << "" << "";
    QTest::newRow("seven") << 7.0 << 1.0 << 0.25 << 8 << "0" << "7";
    // A largest value that falls on a tick gets no further one: 100 / 10 gives ten steps, so
    // eleven ticks with the 0.
    QTest::newRow("hundred") << 100.0 << 10.0 << 2.5 << 11 << "0" << "100";
    // One above the tick at 100 needs another step, so the axis ends at 110.
    QTest::newRow("hundred and one") << 101.0 << 10.0 << 2.5 << 12 << "0" << "110";
    QTest::newRow("two") << 2.0 << 0.25 << 0.05 << 9 << "0.00" << "2.00";
    QTest::newRow("five thousand") << 5000.0 << 500.0 << 100.0 << 11 << "0" << "5,000";
    // 123456 lies between 6 and 7 steps of 20000, so the last tick is 7 * 20000 = 140000, the
    // eighth with the 0.
    QTest::newRow("large") << 123456.0 << 20000.0 << 5000.0 << 8 << "0" << "140,000";
    // Repeated addition leaves the eleventh sum just below 1.1.
    QTest::newRow("one") << 1.0 << 0.1 << 0.025 << 12 << "0.0" << "1.1";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1.0 << -1.0
                                  << 0 << "" << "";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1.0 << -1.0 << 0
                              << "" << "";
}

void TestKDChartUtils::annotations()
{
    QFETCH(double, largest);
    // The labels depend on the default locale, and the expected "5,000" needs a comma between
    // thousands.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Starting at -1 lets the rows that expect -1 show that neither width was written.
    double step = -1;
    double subStep = -1;
    const QMap<double, QString> ticks = KDChartUtils::getAnnotations(largest, step, subStep);
    QTEST(step, "step");
    QTEST(subStep, "subStep");
    QTEST(ticks.size(), "count");
    // first(), last() and firstKey() must not be called on an empty map.
    if (!ticks.isEmpty()) {
        QCOMPARE(ticks.firstKey(), 0.0);
        QTEST(ticks.first(), "first");
        QTEST(ticks.last(), "last");
    }
}

void TestKDChartUtils::followsTheLocale()
{
    // The same input as the row "two", whose last label is "2.00" with the US locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double step = 0;
    double subStep = 0;
    const QMap<double, QString> ticks = KDChartUtils::getAnnotations(2, step, subStep);
    QCOMPARE(ticks.last(), QStringLiteral("2,00"));
    QLocale::setDefault(QLocale::c());
}

// No application object is created, as these tests use no widgets and no event loop.
QTEST_APPLESS_MAIN(TestKDChartUtils)
#include "tst_kdchartutils.moc"
