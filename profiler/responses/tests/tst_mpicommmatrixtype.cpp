/*
 * Checks how MpiCommMatrixType turns into text and back, how its flags are tested and set, and
 * which display texts its values get. Parsing takes the words in any order, while writing uses one
 * fixed order, so toString() also parses its own output again. The tests share no state: each
 * builds its values afresh or fetches them from its data table.
 */
#include "profiler/responses/mpicommmatrixtype.h"

#include <QtTest>

// Lets a value travel through QTest::addColumn() and QFETCH, which handle each cell by its meta
// type.
Q_DECLARE_METATYPE(MpiCommMatrixType)

class tst_MpiCommMatrixType : public QObject
{
    Q_OBJECT

private slots:
    void fromString_data();
    void fromString();
    void toString_data();
    void toString();
    void isEnabled();
    void setEnabled();
    void names_data();
    void names();
    void debugText();
};

using T = MpiCommMatrixType;

void tst_MpiCommMatrixType::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MpiCommMatrixType>("expected");

    QTest::newRow("auto") << "auto" << T(T::Auto);
    QTest::newRow("calls,time") << "calls,time" << T(T::Calls | T::Time);
    QTest::newRow("time,calls") << "time,calls" << T(T::Calls | T::Time);
    // Empty parts are skipped, not treated as unknown words: only "calls" and "time" remain of the
    // five parts.
    QTest::newRow("empty parts") << ",calls,,time," << T(T::Calls | T::Time);
    QTest::newRow("all") << "bytes,time,auto,calls" << T(T::Auto | T::Calls | T::Bytes | T::Time);
    QTest::newRow("auto with others kept") << "auto,calls" << T(T::Auto | T::Calls);
    QTest::newRow("empty") << "" << T();
    QTest::newRow("null") << QString() << T();
    // Words are not trimmed, so " time" is unknown, and one unknown word empties the whole result:
    // "calls" is lost too.
    QTest::newRow("leading space") << "calls, time" << T();
    QTest::newRow("case differs") << "Auto" << T();
    QTest::newRow("unknown word spoils all") << "calls,bogus" << T();
}

void tst_MpiCommMatrixType::fromString()
{
    QFETCH(QString, text);
    QFETCH(MpiCommMatrixType, expected);
    QCOMPARE(T::fromString(text), expected);
}

void tst_MpiCommMatrixType::toString_data()
{
    QTest::addColumn<MpiCommMatrixType>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << T() << "";
    QTest::newRow("auto") << T(T::Auto) << "auto";
    QTest::newRow("time and calls") << T(T::Time | T::Calls) << "calls,time";
    QTest::newRow("all") << T(T::Time | T::Bytes | T::Calls | T::Auto) << "auto,calls,bytes,time";
}

void tst_MpiCommMatrixType::toString()
{
    QFETCH(MpiCommMatrixType, type);
    QFETCH(QString, expected);
    QCOMPARE(type.toString(), expected);
    QCOMPARE(T::fromString(type.toString()), type);
}

void tst_MpiCommMatrixType::isEnabled()
{
    // None counts as enabled just when no flag is set, so it works as a test for emptiness and not
    // as a bit test.
    QVERIFY(T().isEnabled(T::None));
    QVERIFY(T().isEmpty());
    QVERIFY(!T(T::Auto).isEnabled(T::None));
    QVERIFY(!T(T::Auto).isEnabled(T::Calls));
    QVERIFY(T(T::Calls | T::Bytes).isEnabled(T::Bytes));
}

void tst_MpiCommMatrixType::setEnabled()
{
    T type;
    type.setEnabled(T::Calls, true);
    type.setEnabled(T::Time, true);
    QCOMPARE(type, T(T::Calls | T::Time));
    type.setEnabled(T::Calls, false);
    QCOMPARE(type, T(T::Time));
    // None has no bits to clear, so the call must leave Time as it was.
    type.setEnabled(T::None, false);
    QCOMPARE(type, T(T::Time));
}

void tst_MpiCommMatrixType::names_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("none") << 0 << "No MPI comm matrix" << "No MPI comm matrix";
    QTest::newRow("calls") << 2 << "# MPI calls made" << "The total number of MPI calls made";
    QTest::newRow("time") << 8 << "Time in MPI calls" << "Time spent waiting for MPI calls to return";
    // 3 sets two bits and 16 lies beyond the known flags. Neither is a single type, so both get
    // the fallback name and an empty tooltip.
    QTest::newRow("two flags") << 3 << "unknown-mpi-comm-matrix-type" << "";
    QTest::newRow("beyond") << 16 << "unknown-mpi-comm-matrix-type" << "";
}

void tst_MpiCommMatrixType::names()
{
    QFETCH(int, value);
    QFETCH(QString, displayName);
    QFETCH(QString, tooltip);
    const auto type = static_cast<T::value_type>(value);
    QCOMPARE(T::displayName(type), displayName);
    QCOMPARE(T::tooltip(type), tooltip);
    QVERIFY(T::tooltip(type).isEmpty() == tooltip.isEmpty());
    QVERIFY(T::tooltip(T::Auto).contains(QLatin1String(".lum file")));
}

void tst_MpiCommMatrixType::debugText()
{
    QString text;
    // The temporary QDebug ends with this statement, so all its output is in the string before the
    // comparison. The 10 is Calls (2) plus Time (8).
    QDebug(&text).nospace() << T(T::Calls | T::Time);
    QCOMPARE(text, QStringLiteral("\"calls,time\"(10)"));
}

QTEST_GUILESS_MAIN(tst_MpiCommMatrixType)
#include "tst_mpicommmatrixtype.moc"
