/*
 * Table-driven checks of how a value and its unit text become a display unit and a factor, how a
 * prefix is found from its exponent and standard, and how a unit text splits into prefix and unit.
 * Qt Test runs each test slot once per row of the slot with the same name plus "_data", and the
 * test fetches the columns by name, so names and types must match on both sides. The factor is
 * what the value is divided by for display: 5000 W with factor 1000 reads 5 kW.
 */
#include "common/widgets/autodisplayfactor.h"

#include <QtTest>

#include <limits>

class tst_AutoDisplayFactor : public QObject
{
    Q_OBJECT

private slots:
    void entryPoint_data();
    void entryPoint();
    void emptyValue();
    void findPrefix_data();
    void findPrefix();
    void parsing_data();
    void parsing();
};

void tst_AutoDisplayFactor::entryPoint_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<QString>("expectedUnit");
    QTest::addColumn<double>("expectedFactor");

    const double inf = std::numeric_limits<double>::infinity();
    // Built from its code point, so the expected text does not depend on the encoding of the
    // source. The Greek letter mu looks the same but would not compare equal.
    const QString micro = QString(QChar(0x00B5));
    QTest::newRow("W 5000") << "W" << 5000.0 << true << "kW" << 1000.0;
    QTest::newRow("W 0.5 early exit") << "W" << 0.5 << true << "W" << 1.0;
    QTest::newRow("W 999.9 stays") << "W" << 999.9 << true << "W" << 1.0;
    QTest::newRow("W 1000") << "W" << 1000.0 << true << "kW" << 1000.0;
    // Seconds scale downwards as well, 0.005 / 0.001 = 5 ms, while 0.5 W above keeps its unit.
    QTest::newRow("s 0.005") << "s" << 0.005 << true << "ms" << 0.001;
    QTest::newRow("s 0.001") << "s" << 0.001 << true << "ms" << 0.001;
    // Upwards, seconds stop at the plain unit: there is no step to ks.
    QTest::newRow("s 5000 capped") << "s" << 5000.0 << true << "s" << 1.0;
    QTest::newRow("s 90") << "s" << 90.0 << true << "s" << 1.0;
    QTest::newRow("s 0.0000005 nano") << "s" << 0.0000005 << true << "ns" << 1e-9;
    QTest::newRow("s 0.000005 micro") << "s" << 0.000005 << true << micro + "s" << 1e-6;
    QTest::newRow("s zero") << "s" << 0.0 << true << "s" << 1.0;
    QTest::newRow("W zero early exit") << "W" << 0.0 << true << "W" << 1.0;
    // The factor is relative to the unit passed in, not to the base unit: 5000 ms / 1000 = 5 s.
    QTest::newRow("ms 5000") << "ms" << 5000.0 << true << "s" << 1000.0;
    QTest::newRow("B decimal") << "B" << 5000000.0 << true << "MB" << 1000000.0;
    // The flag picks the prefix family for a plain byte unit: 5000000 / 1048576 is about 4.77 MiB,
    // where the decimal row gives 5 MB.
    QTest::newRow("B binary") << "B" << 5000000.0 << false << "MiB" << 1048576.0;
    // A prefix already in the text outweighs the flag: kB is decimal, so the next step is 1000 and
    // not 1024.
    QTest::newRow("kB") << "kB" << 5000.0 << false << "MB" << 1000.0;
    QTest::newRow("B/s") << "B/s" << 2048.0 << false << "KiB/s" << 1024.0;
    // The spelled-out unit follows the scaled value: 1000 / 1000 is exactly 1 and takes the
    // singular, 5000 / 1000 = 5 the plural.
    QTest::newRow("watts singular") << "watts" << 1000.0 << true << "kilowatt" << 1000.0;
    QTest::newRow("watts plural") << "watts" << 5000.0 << true << "kilowatts" << 1000.0;
    // A unit that is not recognised keeps its whole text and gets the prefix symbol and a blank in
    // front. The same holds for "us", which is not read as a prefixed second, and for the
    // lower-case "joule".
    QTest::newRow("free unit") << "instructions" << 5000000.0 << true << "M instructions"
                               << 1000000.0;
    QTest::newRow("us is a free unit") << "us" << 5000.0 << true << "k us" << 1000.0;
    QTest::newRow("lower-case joule is free") << "joule" << 5000.0 << true << "k joule"
                                              << 1000.0;
    QTest::newRow("Joule") << "Joule" << 5000.0 << true << "kilojoules" << 1000.0;
    QTest::newRow("mB 5") << "mB" << 5.0 << true << "mB" << 1.0;
    QTest::newRow("mB 5000") << "mB" << 5000.0 << true << "B" << 1000.0;
    // With two slashes a large value yields an empty unit and factor 1, while a small one leaves
    // early and gets its text back unchanged.
    QTest::newRow("two slashes") << "B/s/s" << 5000.0 << true << "" << 1.0;
    QTest::newRow("two slashes small") << "B/s/s" << 0.5 << true << "B/s/s" << 1.0;
    // An infinite value ends at the largest prefix.
    QTest::newRow("infinite W") << "W" << inf << true << "YW" << 1e24;
    // A prefix given as a word is replaced by a word: 5000000 kilo is 5 giga, a factor of 1000000.
    QTest::newRow("prefix word") << "kilo cycles" << 5000000.0 << true << "giga cycles"
                                 << 1000000.0;
    QTest::newRow("leading blank") << " W" << 5000.0 << true << "k W" << 1000.0;
    QTest::newRow("PiB") << "PiB" << 5.0 << false << "PiB" << 1.0;
    QTest::newRow("unknown words") << "foo bar" << 5000.0 << true << "k foo bar" << 1000.0;
}

void tst_AutoDisplayFactor::entryPoint()
{
    QFETCH(QString, unit);
    QFETCH(double, value);
    QFETCH(bool, decimal);
    QFETCH(QString, expectedUnit);
    QFETCH(double, expectedFactor);

    // Neither start value is expected by a row, so an output that the call leaves untouched fails
    // the test.
    QString unitOut = QStringLiteral("unchanged");
    double factor = -1;
    AutoDisplayFactor::getUnitsAndDisplayFactor(unit, SampleValue(value), unitOut, factor,
                                                decimal);
    QCOMPARE(unitOut, expectedUnit);
    // The comparison is relative, so it suits 1e-9 as well as 1e24. It would not work against an
    // expected 0, which no row has.
    QVERIFY2(qFuzzyCompare(factor, expectedFactor), qPrintable(QString::number(factor)));
}

void tst_AutoDisplayFactor::emptyValue()
{
    QString unitOut = QStringLiteral("x");
    double factor = 0;
    AutoDisplayFactor::getUnitsAndDisplayFactor(QStringLiteral("W"), SampleValue(), unitOut,
                                                factor, true);
    // Stricter than isEmpty: an empty string that is not null would fail.
    QVERIFY(unitOut.isNull());
    QCOMPARE(factor, 1.0);

    // Integer values are read as doubles; NaN passes the small-value exit and
    // keeps its prefix.
    AutoDisplayFactor::getUnitsAndDisplayFactor(QStringLiteral("B"),
                                                SampleValue(quint64(3u << 20)), unitOut,
                                                factor, false);
    // 3u << 20 is 3145728, that is 3 x 1048576.
    QCOMPARE(unitOut, QStringLiteral("MiB"));
    QCOMPARE(factor, 1048576.0);
    AutoDisplayFactor::getUnitsAndDisplayFactor(QStringLiteral("kW"), SampleValue(qQNaN()),
                                                unitOut, factor, true);
    QCOMPARE(unitOut, QStringLiteral("kW"));
    QCOMPARE(factor, 1.0);
}

void tst_AutoDisplayFactor::findPrefix_data()
{
    QTest::addColumn<int>("exponent");
    // The number of a Standard::Enum value, cast back in the test: the rows use 1 for decimal, 2
    // for binary and 0 for none.
    QTest::addColumn<int>("standard");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("null");

    QTest::newRow("kilo") << 1 << 1 << "k" << false;
    QTest::newRow("kibi") << 1 << 2 << "Ki" << false;
    // A failed lookup has an empty symbol, but so has the valid prefix with exponent 0 in the next
    // rows. Only isNull tells them apart.
    QTest::newRow("no binary milli") << -1 << 2 << "" << true;
    QTest::newRow("plain decimal") << 0 << 1 << "" << false;
    QTest::newRow("plain none") << 0 << 0 << "" << false;
    QTest::newRow("beyond yotta") << 9 << 1 << "" << true;
}

void tst_AutoDisplayFactor::findPrefix()
{
    QFETCH(int, exponent);
    QFETCH(int, standard);
    QFETCH(QString, symbol);
    QFETCH(bool, null);

    const AutoDisplayFactor::Prefix prefix = AutoDisplayFactor::findPrefix(
        exponent, AutoDisplayFactor::Standard::Enum(standard));
    QCOMPARE(prefix.isNull(), null);
    QCOMPARE(prefix.symbol, symbol);
    // For a null prefix the exponent and standard are left unchecked.
    if (!null) {
        QCOMPARE(prefix.exponent, exponent);
        QCOMPARE(int(prefix.standard), standard);
    }
}

void tst_AutoDisplayFactor::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("unitSymbol");
    // The number of the unit's type: 1 in the rows with a recognised unit, 2 in those with a free
    // one such as "cycles".
    QTest::addColumn<int>("unitType");
    QTest::addColumn<bool>("symbolic");

    QTest::newRow("W") << "W" << 0 << "W" << 1 << true;
    QTest::newRow("kW") << "kW" << 1 << "W" << 1 << true;
    // Spelled-out words are reduced to the symbol W, and only the symbolic flag records that the
    // text was written in words.
    QTest::newRow("kilowatts") << "kilowatts" << 1 << "W" << 1 << false;
    QTest::newRow("PiB") << "PiB" << 5 << "B" << 1 << true;
    QTest::newRow("Wh") << "Wh" << 0 << "Wh" << 1 << true;
    QTest::newRow("k cycles") << "k cycles" << 1 << "cycles" << 2 << true;
    QTest::newRow("us") << "us" << 0 << "us" << 2 << true;
}

void tst_AutoDisplayFactor::parsing()
{
    QFETCH(QString, text);
    QFETCH(int, exponent);
    QFETCH(QString, unitSymbol);
    QFETCH(int, unitType);
    QFETCH(bool, symbolic);

    // Decimal is passed for each row, PiB included, whose binary prefix must be recognised all the
    // same.
    const AutoDisplayFactor::PrefixedUnit unit(text, AutoDisplayFactor::Standard::Decimal);
    QCOMPARE(unit.prefix.exponent, exponent);
    QCOMPARE(unit.unit.symbol, unitSymbol);
    QCOMPARE(int(unit.unit.type), unitType);
    QCOMPARE(unit.symbolic, symbolic);
    QVERIFY(!unit.isNull());
}

QTEST_GUILESS_MAIN(tst_AutoDisplayFactor)
#include "tst_autodisplayfactor.moc"
