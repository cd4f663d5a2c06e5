#include "common/utils/eventloopwatchdog.h"
#include "common/utils/eventsleep.h"
#include "common/utils/suiteenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

class Receiver : public QObject
{
    Q_OBJECT

public:
    int hits = 0;
    bool activeAtHit = true;

public slots:
    void hit()
    {
        ++hits;
        activeAtHit = eventSleep::isActive();
    }
};

volatile sig_atomic_t alarmed = 0;

void onAlarm(int)
{
    alarmed = 1;
}

void setWatchdogTimeout(const char *value)
{
    if (value)
        qputenv("STRIX_EVENT_LOOP_WATCHDOG_TIMEOUT", value);
    else
        qunsetenv("STRIX_EVENT_LOOP_WATCHDOG_TIMEOUT");
    discardEnvCache();
}

} // namespace

class TestEventSleep : public QObject
{
    Q_OBJECT

private slots:
    void timersRunDuringWait()
    {
        bool fired = false;
        bool activeInside = false;
        QTimer::singleShot(10, this, [&] {
            fired = true;
            activeInside = eventSleep::isActive();
        });
        QVERIFY(!eventSleep::isActive());
        eventSleep::exec(100, false);
        QVERIFY(fired);
        QVERIFY(activeInside);
        QVERIFY(!eventSleep::isActive());
    }

    void zeroWaitReturns()
    {
        eventSleep::exec(0, true);
        QVERIFY(!eventSleep::isActive());
    }

    void callQueuedOutsideWaitRunsAfterNextWait()
    {
        Receiver receiver;
        eventSleep::invokeLater(&receiver, "hit");
        QCoreApplication::processEvents();
        QCOMPARE(receiver.hits, 0);
        eventSleep::exec(1, false);
        // Queued, so it runs from the event loop after the wait returned.
        QCOMPARE(receiver.hits, 0);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.hits, 1, 10000);
        QVERIFY(!receiver.activeAtHit);
    }

    void callQueuedInInnerWaitRunsAfterOuterWait()
    {
        Receiver receiver;
        int hitsAfterInner = -1;
        QTimer::singleShot(5, this, [&] {
            eventSleep::exec(5, false);
            eventSleep::invokeLater(&receiver, "hit");
            eventSleep::exec(5, false);
            QCoreApplication::processEvents();
            hitsAfterInner = receiver.hits;
        });
        QTimer::singleShot(5, this, [&] { eventSleep::invokeLater(&receiver, "hit"); });
        eventSleep::exec(100, false);
        QCOMPARE(hitsAfterInner, 0);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.hits, 2, 10000);
        QVERIFY(!receiver.activeAtHit);
    }

    void callOfDeletedObjectIsDropped()
    {
        auto *receiver = new Receiver;
        Receiver survivor;
        eventSleep::invokeLater(receiver, "hit");
        eventSleep::invokeLater(&survivor, "hit");
        delete receiver;
        eventSleep::exec(1, false);
        QTRY_COMPARE_WITH_TIMEOUT(survivor.hits, 1, 10000);
    }

    void watchdogTimeout_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("timeout");
        QTest::newRow("unset") << QByteArray() << 10;
        QTest::newRow("number") << QByteArray("3") << 3;
        QTest::newRow("zero switches off") << QByteArray("0") << 0;
        QTest::newRow("not a number") << QByteArray("3s") << 10;
        QTest::newRow("negative") << QByteArray("-2") << 10;
    }

    void watchdogTimeout()
    {
        QFETCH(QByteArray, value);
        setWatchdogTimeout(value.isNull() ? nullptr : value.constData());
        EventLoopWatchdog watchdog;
        QTEST(watchdog.timeout(), "timeout");
        setWatchdogTimeout(nullptr);
    }

    void watchdogCatchesStalledLoop()
    {
        struct sigaction action = {};
        action.sa_handler = onAlarm;
        sigemptyset(&action.sa_mask);
        struct sigaction previous = {};
        QCOMPARE(sigaction(SIGALRM, &action, &previous), 0);
        setWatchdogTimeout("1");
        alarmed = 0;

        bool caught = false;
        {
            EventLoopWatchdog watchdog;
            // An idle loop is not reported: the alarm is cancelled whenever
            // the loop blocks.
            QTest::qWait(1500);
            QCOMPARE(int(alarmed), 0);

            // A handler that keeps the loop busy is.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    QElapsedTimer clock;
                    clock.start();
                    while (!alarmed && clock.elapsed() < 5000) {
                    }
                    caught = alarmed;
                },
                Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(caught, 8000);
        }
        ::alarm(0);
        sigaction(SIGALRM, &previous, nullptr);
        setWatchdogTimeout(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestEventSleep)
#include "tst_eventsleep.moc"
