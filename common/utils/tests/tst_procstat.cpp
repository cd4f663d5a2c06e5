/*
 * Feeds process stat lines to parseProcStat() and compares its result flag and the three fields it
 * fills: state, parent and start time. The rows of parse_data() hold well-formed lines, names with
 * awkward characters, and lines that are cut short or damaged. ownProcess() then reads the live
 * entry of the test process through readProcStat(), so the kernel's real format is checked as well
 * as the literals.
 */
#include "common/utils/procstat_p.h"

#include <QtTest>

#include <unistd.h>

class TestProcStat : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<char>("state");
        QTest::addColumn<int>("parent");
        QTest::addColumn<quint64>("startTime");

        // Fields 5 to 17, priority, nice, threads, an unused one, the start
        // time (field 22) and two more.
        const QByteArray tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 20 0 1 0 987654 123 456\n";
        QTest::newRow("plain") << QByteArray("42 (sleep) S 7") + tail << true << 'S' << 7
                               << quint64(987654);
        // The name runs to the last closing parenthesis, so here it is "a) b (c". Stopping at the
        // first one would take b for the state and "(c)" for the parent.
        QTest::newRow("name with blanks and parentheses")
            << QByteArray("42 (a) b (c) Z 1") + tail << true << 'Z' << 1 << quint64(987654);
        QTest::newRow("own parent") << QByteArray("1 (init) S 0") + tail << true << 'S' << 0
                                    << quint64(987654);
        // The start time is optional: a line that ends early still succeeds and leaves it at 0.
        QTest::newRow("cut before the start time")
            << QByteArray("42 (sleep) R 7 1 2 3") << true << 'R' << 7 << quint64(0);
        QTest::newRow("no parent") << QByteArray("42 (sleep) R") << false << '?' << -1
                                   << quint64(0);
        // A failed parse leaves the defaults '?', -1 and 0 in place, even though the state R
        // stands readable before the bad parent.
        QTest::newRow("parent not a number")
            << QByteArray("42 (sleep) R x") + tail << false << '?' << -1 << quint64(0);
        QTest::newRow("state of two characters")
            << QByteArray("42 (sleep) RS 7") + tail << false << '?' << -1 << quint64(0);
        QTest::newRow("no closing parenthesis")
            << QByteArray("42 (sleep S 7") + tail << false << '?' << -1 << quint64(0);
        QTest::newRow("nothing after the name") << QByteArray("42 (sleep)") << false << '?' << -1
                                                << quint64(0);
        QTest::newRow("empty") << QByteArray() << false << '?' << -1 << quint64(0);
    }

    void parse()
    {
        QFETCH(QByteArray, line);
        ProcStat stat;
        QTEST(parseProcStat(line.constData(), size_t(line.size()), &stat), "ok");
        QTEST(stat.state, "state");
        QTEST(stat.parent, "parent");
        QTEST(stat.startTime, "startTime");
    }

    void ownProcess()
    {
        ProcStat stat;
        QVERIFY(readProcStat(int(::getpid()), &stat));
        QCOMPARE(stat.parent, int(::getppid()));
        QVERIFY(stat.startTime > 0);
        // Process ids below 1 name no single process and must be refused.
        QVERIFY(!readProcStat(0, &stat));
        QVERIFY(!readProcStat(-1, &stat));
    }
};

QTEST_GUILESS_MAIN(TestProcStat)
#include "tst_procstat.moc"
