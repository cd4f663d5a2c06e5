/*
 * Compares the time display texts with fixed strings and, over many values, with what
 * QString::number writes. Functions ending in _data fill a table, and Qt Test calls the partner
 * once per row, which fetches the columns by name. Modes are the bare numbers of the time display
 * menu. translatedUnits also changes shared state: it installs a translator on the application and
 * removes it before comparing the translated texts.
 */
#include "profiler/mainwindow/timedisplay/positionchangereason.h"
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
    void automaticUnit_data();
    void automaticUnit();
    void share_data();
    void share();
    void translatedUnits();
    void numbersAsQtWritesThem_data();
    void numbersAsQtWritesThem();
    void positionReasonTravels();
};

namespace {

// Answers the unit letters as a translation would, each told apart by its
// disambiguation.
class UnitTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int) const override
    {
        if (qstrcmp(context, "QObject") != 0 || !disambiguation)
            return QString();
        if (qstrcmp(source, "h") == 0
            && qstrcmp(disambiguation, "character indicating 'hours'") == 0)
            return QStringLiteral("Std");
        if (qstrcmp(source, "ms") == 0
            && qstrcmp(disambiguation, "characters indicating 'milliseconds'") == 0)
            return QStringLiteral("Ms");
        // A null answer makes Qt fall back to the source text, so a letter not listed above, such
        // as "s", stays as it is.
        return QString();
    }
    // For an empty translator installTranslator returns false and sends no LanguageChange event,
    // so the letters kept by the formatter would not be renewed.
    bool isEmpty() const override { return false; }
};

} // namespace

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
    // The automatic mode leaves milliseconds at 100, not at 1000: 100 / 1000 gives 0.10s, while 99
    // stays 99.00ms.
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
    // value() passes 20 ms a sample: 3 * 20 = 60 ms, or 0.06s. The total of 8 plays no part
    // outside the percentage mode.
    QTest::newRow("seconds") << 6 << 2 << 3.0 << 8.0 << "0.06s";
    QTest::newRow("auto") << 1 << 1 << 3000.0 << 8.0 << "1.0m";
}

// One decimal, as the views print: the unit changes at a tenth of a second
// and at a minute, and what is no number stays in milliseconds.
void tst_TimeDisplayFormat::automaticUnit_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("just under a tenth of a second") << 99.9 << "99.9ms";
    QTest::newRow("a tenth of a second") << 100.0 << "0.1s";
    QTest::newRow("a minute") << 60000.0 << "1.0m";
    // Comparisons with NaN are false, so no larger unit is taken. The expected number comes from
    // QString::number, so the row does not rely on how NaN is spelled.
    QTest::newRow("not a number") << qQNaN() << QString(QString::number(qQNaN(), 'f', 1) + "ms");
}

void tst_TimeDisplayFormat::automaticUnit()
{
    QFETCH(double, ms);
    QFETCH(QString, text);
    QCOMPARE(formatTimeForDisplayMode(1, 1, ms), text);
    // QCOMPARE would take a null and an empty string as equal; isNull tells them apart.
    QVERIFY(formatTimeForDisplayMode(0, 1, ms).isNull());
}

// 150 of 1000 samples at 10 ms a sample.
void tst_TimeDisplayFormat::share_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << 6 << "1.50s";
    QTest::newRow("percentage") << 0 << "15.00%";
}

void tst_TimeDisplayFormat::share()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QCOMPARE(formatValueForDisplayMode(10, mode, 2, 150, 1000), text);
}

void tst_TimeDisplayFormat::translatedUnits()
{
    // Texts written before the language changes, in it, and after it.
    QCOMPARE(formatTimeForDisplayMode(4, 1, 5400000), QStringLiteral("1.5h"));
    // The text above has already made the formatter keep the plain letters. Installing the
    // translator sends LanguageChange to the application, where the formatter's event filter
    // counts it, so the next text fetches the letters anew; removal does the same for the last
    // comparison.
    UnitTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString hours = formatTimeForDisplayMode(4, 1, 5400000);
    const QString milliseconds = formatTimeForDisplayMode(1, 0, 12);
    const QString seconds = formatTimeForDisplayMode(6, 0, 2000);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(hours, QStringLiteral("1.5Std"));
    QCOMPARE(milliseconds, QStringLiteral("12Ms"));
    QCOMPARE(seconds, QStringLiteral("2s"));
    QCOMPARE(formatTimeForDisplayMode(4, 1, 5400000), QStringLiteral("1.5h"));
}

// The numbers of the texts are QString::number's with 'f', whatever the
// value: halfway values, signs, non-numbers, huge and tiny values, odd
// precisions, and many values spread over every size.
void tst_TimeDisplayFormat::numbersAsQtWritesThem_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<int>>("precisions");
    const QVector<int> usual{0, 1, 2, 3, 6};
    // 0.125 lies exactly between 0.12 and 0.13, and 1.0625 between 1.062 and 1.063. The formatter
    // leaves such values to QString::number at that precision.
    QTest::newRow("halfway") << QVector<double>{0.5, 1.5, 2.5, 0.125, 0.375, 1.0625, 0.25, 3.75}
                             << usual;
    QTest::newRow("signs and zeros")
        << QVector<double>{0.0, -0.0, -1.5, -0.001, -2.5, -123.456, 0.004, 0.005} << usual;
    QTest::newRow("no numbers") << QVector<double>{qQNaN(), -qQNaN(), qInf(), -qInf()} << usual;
    // The largest double has 309 digits before the point; with 17 decimals that makes 327
    // characters, which the formatter's buffer of 400 holds.
    QTest::newRow("huge and tiny")
        << QVector<double>{1e23, 1e60, 1e300, 1.7976931348623157e308, 1e-300, 4.9e-324,
                           9007199254740993.0, 123456789012345678.0}
        << QVector<int>{0, 2, 17};
    // The formatter uses std::to_chars for precisions 0 to 20, so 19 and 20 lie inside that range
    // and -1, 21 and 30 outside it.
    QTest::newRow("odd precisions") << QVector<double>{1.25, 3.14159, 0.1}
                                    << QVector<int>{-1, 19, 20, 21, 30};
    QVector<double> spread;
    // A fixed seed gives the same values on each run, so a failure can be repeated. It must not be
    // 0, since shifts and exclusive ors would then yield 0 forever.
    quint64 state = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The upper 53 bits divided by 2^53 give a fraction from 0 up to, but not including, 1;
        // the exponent added below runs from -20 to 59.
        const double unit = double(state >> 11) / 9007199254740992.0;
        spread << std::ldexp(unit, int(state % 80) - 20);
    }
    QTest::newRow("spread") << spread << QVector<int>{0, 1, 2, 4};
}

void tst_TimeDisplayFormat::numbersAsQtWritesThem()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<int>, precisions);
    for (int precision : precisions) {
        for (double value : values) {
            const QString expected = QString::number(value, 'f', precision);
            // The same operations in the same order as in the formatter, so that rounding and
            // overflow agree: the largest double times 100 is infinite on both sides.
            const QString share = QString::number(value * 100.0 / 200.0, 'f', precision);
            if (formatTimeForDisplayMode(7, precision, value) != expected + "ms"
                || formatValueForDisplayMode(1, 0, precision, value, 200) != share + "%") {
                QFAIL(qPrintable(QStringLiteral("%1 at precision %2: %3, not %4")
                                     .arg(value, 0, 'g', 17)
                                     .arg(precision)
                                     .arg(formatTimeForDisplayMode(7, precision, value), expected)));
            }
        }
    }
}

void tst_TimeDisplayFormat::positionReasonTravels()
{
    // Carried through queued signals and spies as a value of its own.
    const QVariant reason = QVariant::fromValue(LUM::SpeTableSelection);
    // A failed conversion would give a value-initialised enum, 0, which is CallTreeSelection;
    // testing with 4 tells a real round trip from that.
    QCOMPARE(reason.value<LUM::PositionChangeReason>(), LUM::SpeTableSelection);
    QCOMPARE(int(LUM::CallTreeSelection), 0);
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

// An application object without a GUI is enough: the translator and the formatter's language watch
// both attach to it.
QTEST_GUILESS_MAIN(tst_TimeDisplayFormat)
#include "tst_timedisplayformat.moc"
