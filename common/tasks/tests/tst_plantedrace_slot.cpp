// A race planted on purpose, built only with the thread sanitizer
// (scripts/tsan), where the test passes only when the sanitizer reports it:
// the suppressions of Qt's queued-call templates must not hide a race in a
// slot that such a call reaches.
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
int plantedValue = 0;
} // namespace

class Receiver : public QObject
{
    Q_OBJECT

public:
    std::atomic<bool> called {false};
    int seen = -1;

signals:
    void ping();

public slots:
    void onPing()
    {
        seen = plantedValue;
        called = true;
    }
};

class tst_PlantedRaceSlot : public QObject
{
    Q_OBJECT

private slots:
    void writeBesideAQueuedSlot()
    {
        // The sanitizer sees such a pair nearly always, not always: a few
        // rounds make the report certain.
        for (int round = 0; round < 10; ++round) {
            Receiver receiver;
            connect(&receiver, &Receiver::ping, &receiver, &Receiver::onPing,
                    Qt::QueuedConnection);
            std::thread sender([&receiver] {
                emit receiver.ping();
                plantedValue = 2; // after the post: unordered with the slot
            });
            QTRY_VERIFY_WITH_TIMEOUT(receiver.called, 20000);
            sender.join();
            QVERIFY(receiver.seen != -1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PlantedRaceSlot)
#include "tst_plantedrace_slot.moc"
