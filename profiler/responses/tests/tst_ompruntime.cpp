/*
 * Checks the conversion between sets of OmpRuntime values and comma-separated text, and how single
 * values are streamed. Reading maps every word it does not know to UNKNOWN, while writing leaves
 * out values that have no name. Since a set has no order of its own, the round trip compares sets
 * and never the text.
 */
#include "profiler/responses/ompruntime.h"

#include <QtTest>

#include <sstream>

using Runtimes = QSet<OmpRuntime>;
Q_DECLARE_METATYPE(Runtimes)

class tst_OmpRuntime : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
    void roundTrip_data();
    void roundTrip();
    void outOfRangeValue();
    void streams();
};

void tst_OmpRuntime::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Runtimes>("expected");

    QTest::newRow("empty") << "" << Runtimes();
    QTest::newRow("one") << "icc" << Runtimes{OmpRuntime::ICC};
    // The empty part vanishes, but the unknown "x" is kept as UNKNOWN, so the set has two members.
    QTest::newRow("empty part and stranger")
            << "gcc,,x" << Runtimes{OmpRuntime::GCC, OmpRuntime::UNKNOWN};
    // Names match exactly: another case or a leading space makes a known name UNKNOWN.
    QTest::newRow("case differs") << "GCC" << Runtimes{OmpRuntime::UNKNOWN};
    QTest::newRow("space") << " cray" << Runtimes{OmpRuntime::UNKNOWN};
    QTest::newRow("all") << "cray,pgi,icc,gcc,unknown"
                         << Runtimes{OmpRuntime::UNKNOWN, OmpRuntime::GCC, OmpRuntime::ICC,
                                     OmpRuntime::PGI, OmpRuntime::CRAY};
}

void tst_OmpRuntime::fromText()
{
    QFETCH(QString, text);
    QFETCH(Runtimes, expected);
    QCOMPARE(ompRuntimeEnumSetFromStringList(text), expected);
}

void tst_OmpRuntime::roundTrip_data()
{
    QTest::addColumn<Runtimes>("runtimes");
    QTest::newRow("empty") << Runtimes();
    QTest::newRow("one") << Runtimes{OmpRuntime::PGI};
    QTest::newRow("three") << Runtimes{OmpRuntime::CRAY, OmpRuntime::GCC, OmpRuntime::UNKNOWN};
}

void tst_OmpRuntime::roundTrip()
{
    QFETCH(Runtimes, runtimes);
    const QString text = ompRuntimeEnumSetToStringList(runtimes);
    QCOMPARE(ompRuntimeEnumSetFromStringList(text), runtimes);
    // The order of the text does not matter.
    QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Reversing the parts gives a text in another order, which must still be read as the same set.
    std::reverse(parts.begin(), parts.end());
    QCOMPARE(ompRuntimeEnumSetFromStringList(parts.join(QLatin1Char(','))), runtimes);
}

void tst_OmpRuntime::outOfRangeValue()
{
    // 9 matches no enumerator. Such a value is skipped when writing, so a set of just this one
    // gives an empty text.
    const Runtimes runtimes{static_cast<OmpRuntime>(9)};
    QCOMPARE(ompRuntimeEnumSetToStringList(runtimes), QString());
    // The hash is the enumerator's own number, here 3.
    QCOMPARE(qHash(OmpRuntime::PGI), 3u);
}

void tst_OmpRuntime::streams()
{
    std::ostringstream out;
    // The unnamed value 7 prints nothing, so the text ends right after the bar.
    out << OmpRuntime::CRAY << '|' << static_cast<OmpRuntime>(7);
    QCOMPARE(QString::fromStdString(out.str()), QStringLiteral("OmpRuntime::CRAY|"));
    QString text;
    QDebug(&text).nospace() << OmpRuntime::GCC;
    QCOMPARE(text, QStringLiteral("OmpRuntime::GCC"));
}

QTEST_GUILESS_MAIN(tst_OmpRuntime)
#include "tst_ompruntime.moc"
