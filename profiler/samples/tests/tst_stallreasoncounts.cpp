/*
 * Checks a container of stall amounts keyed by reason, and the XML names of the reasons. The cases
 * separate what is stored from what counts: a zero entry is recorded and printed, yet it neither
 * fills the container nor makes it unequal to another. Iteration and text follow the order of the
 * enum, not of insertion.
 */
#include "profiler/samples/stallreasoncounts.h"

#include <QtTest>

#include <sstream>

using R = GpuProfilerStallReason;

class tst_StallReasonCounts : public QObject
{
    Q_OBJECT

private slots:
    void xmlNames_data();
    void xmlNames();
    void counting();
    void zeroEntries();
    void equality();
    void text();
};

void tst_StallReasonCounts::xmlNames_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("name");
    const char *const names[]
        = {"unknown", "invalid",  "none",      "inst_fetch",  "exec_dep",     "mem_dep",
           "texture", "sync",     "const_mem", "pipe_busy",   "mem_throttle", "not_selected",
           "other",   "sleeping", "dropped",   "invalid_last"};
    // The reasons start at -1, so the index is r + 1: -1 gives names[0], "unknown", and 14 gives
    // names[15], "invalid_last".
    for (int r = -1; r <= 14; ++r)
        QTest::newRow(names[r + 1]) << r << QString::fromLatin1(names[r + 1]);
    // One past the last reason yields an error text carrying the number.
    QTest::newRow("out of range") << 15 << "Internal error: unhandled GpuProfilerStallReason - 15";
}

void tst_StallReasonCounts::xmlNames()
{
    QFETCH(int, reason);
    QFETCH(QString, name);
    QCOMPARE(R::toXmlString(R::Enum(reason)), name);
}

void tst_StallReasonCounts::counting()
{
    StallReasonCounts c;
    QVERIFY(c.isEmpty());
    QCOMPARE(c.sum(), 0.0);
    // inc() on a reason without an entry starts from zero.
    c.inc(R::mem_dep, 2.5);
    QCOMPARE(c.value(R::mem_dep), 2.5);
    c.set(R::sync, 1.0);
    c.inc(R::sync, 2.0);
    QCOMPARE(c.value(R::sync), 3.0);
    QCOMPARE(c.value(R::texture), 0.0);
    QCOMPARE(c.sum(), 5.5);

    StallReasonCounts d;
    d.set(R::sync, 1.0);
    d.set(R::other, 0.0);
    // The second argument is added into the first: sync becomes 3 + 1 = 4. Reading texture above
    // created no entry, so three remain.
    StallReasonCounts::addStalls(c, d);
    QCOMPARE(c.value(R::sync), 4.0);
    // A zero entry is carried over.
    QCOMPARE(c.numRecordedStalls(), 3);
    QList<R::Enum> order;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        order.append(it.key());
    QCOMPARE(order, (QList<R::Enum> {R::mem_dep, R::sync, R::other}));
    c.clear();
    QCOMPARE(c.numRecordedStalls(), 0);
}

void tst_StallReasonCounts::zeroEntries()
{
    StallReasonCounts zeros;
    zeros.set(R::sync, 0.0);
    zeros.set(R::texture, 0.0);
    QVERIFY(zeros.isEmpty());
    QCOMPARE(zeros, StallReasonCounts());
    QCOMPARE(zeros.numRecordedStalls(), 2);
    QCOMPARE(zeros.toString(), QStringLiteral("texture=0, sync=0"));

    StallReasonCounts nan;
    // NaN does not compare equal to zero, so the entry counts as filled, and it differs even from
    // itself.
    nan.set(R::sync, qQNaN());
    QVERIFY(!nan.isEmpty());
    QVERIFY(nan != nan);
}

void tst_StallReasonCounts::equality()
{
    StallReasonCounts a;
    StallReasonCounts b;
    // An amount under invalid_last is left out of the comparison, whereas one under unknown takes
    // part.
    a.set(R::invalid_last, 4.0);
    QCOMPARE(a, b);
    a.set(R::unknown, 1.0);
    QVERIFY(a != b);
    b.set(R::unknown, 1.0);
    b.set(R::dropped, 0.0);
    QCOMPARE(a, b);
}

void tst_StallReasonCounts::text()
{
    StallReasonCounts c;
    c.set(R::other, 1.5);
    c.set(R::sync, 3.0);
    QCOMPARE(c.toString(), QStringLiteral("sync=3, other=1.5"));
    // Amounts print with six significant digits, so 1234567 turns to exponent form.
    c.set(R::mem_dep, 1234567.0);
    QCOMPARE(c.toString(), QStringLiteral("mem_dep=1.23457e+06, sync=3, other=1.5"));

    QString debugText;
    // The trailing 1 shows that the operator leaves QDebug's automatic spacing switched on.
    QDebug(&debugText) << StallReasonCounts() << 1;
    QCOMPARE(debugText, QStringLiteral("StallReasonCounts(\"\") 1 "));
    std::ostringstream out;
    out << c;
    QCOMPARE(QString::fromStdString(out.str()), "{" + c.toString() + "}");
}

QTEST_APPLESS_MAIN(tst_StallReasonCounts)
#include "tst_stallreasoncounts.moc"
