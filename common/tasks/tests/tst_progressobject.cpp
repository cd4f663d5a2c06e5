/*
 * Drives a ProgressObject through its receive methods and checks the state it keeps, the signals
 * it sends and their order. A progress update reports status text, then wait text, then progress;
 * finishing reports progress before the finished signal. The last tests rely on that order: a slot
 * on an earlier signal destroys the object, and the later signal must then stay unsent.
 */
#include "common/tasks/progressobject.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

class TestProgressObject : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void progressUpdates_data();
    void progressUpdates();
    void runningClearsTheEndStates();
    void finishingCompletesTheProgress();
    void receiverMayDeleteTheObject_data();
    void receiverMayDeleteTheObject();
    void finishedReceiverMayDeleteTheObject();
};

void TestProgressObject::startsEmpty()
{
    ProgressObject progress(QStringLiteral("Search"), QStringLiteral("Wait..."));
    QCOMPARE(progress.name(), QStringLiteral("Search"));
    QCOMPARE(progress.pleaseWaitText(), QStringLiteral("Wait..."));
    // -1 stands for no progress received yet, which keeps it apart from a real 0.
    QCOMPARE(progress.progress(), -1);
    QVERIFY(progress.statusText().isNull());
    QVERIFY(!progress.isRunning() && !progress.isFinished() && !progress.isCancelled()
            && !progress.isAborted());
}

// The rows start from progress 10 and status "old", set in progressUpdates(). The last three
// columns hold the state after the call and the signals in the order they must come.
void TestProgressObject::progressUpdates_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("storedStatus");
    QTest::addColumn<QStringList>("signalsSent");
    QTest::newRow("all") << 40 << "s"
                         << "w" << 40 << "s" << QStringList {"status s", "wait w", "progress 40"};
    // A null text means no change: "old" stays and no text signal is sent, while progress goes
    // from 10 to 40.
    QTest::newRow("null texts kept")
        << 40 << QString() << QString() << 40 << "old" << QStringList {"progress 40"};
    // An empty but non-null text is a real update, so it is stored and sent. The -1 leaves
    // progress at 10 without a signal.
    QTest::newRow("empty text clears")
        << -1 << "" << QString() << 10 << "" << QStringList {"status "};
    // 101 is dropped and progress stays at 10, yet the wait text of the same call still gets
    // through.
    QTest::newRow("out of range") << 101 << QString() << "w" << 10 << "old"
                                  << QStringList {"wait w"};
}

void TestProgressObject::progressUpdates()
{
    QFETCH(int, value);
    QFETCH(QString, status);
    QFETCH(QString, wait);
    QFETCH(int, progress);
    QFETCH(QString, storedStatus);
    QFETCH(QStringList, signalsSent);
    ProgressObject object(QStringLiteral("n"), QStringLiteral("p"));
    // Sent before the slots are connected, so the signals of this setup don't end up in the list.
    object.receiveProgressUpdated(10, QStringLiteral("old"), QString());
    // One list for the three signals, because separate spies would lose the order between them.
    QStringList sent;
    connect(&object, &ProgressObject::statusTextChanged, this,
            [&](const QString &t) { sent << QStringLiteral("status ") + t; });
    connect(&object, &ProgressObject::pleaseWaitTextChanged, this,
            [&](const QString &t) { sent << QStringLiteral("wait ") + t; });
    connect(&object, &ProgressObject::progressChanged, this,
            [&](int p) { sent << QStringLiteral("progress %1").arg(p); });
    object.receiveProgressUpdated(value, status, wait);
    QCOMPARE(object.progress(), progress);
    QCOMPARE(object.statusText(), storedStatus);
    QCOMPARE(sent, signalsSent);
}

void TestProgressObject::runningClearsTheEndStates()
{
    ProgressObject object(QStringLiteral("n"), QStringLiteral("p"));
    // Cancelled and aborted don't exclude each other: both are set here, and receiveRunning() has
    // to clear both along with the abort texts.
    object.receiveCancelled();
    object.receiveAborted(QStringLiteral("r"), QStringLiteral("d"));
    QVERIFY(object.isCancelled() && object.isAborted());
    QCOMPARE(object.abortReason(), QStringLiteral("r"));
    QSignalSpy running(&object, &ProgressObject::running);
    object.receiveRunning();
    QCOMPARE(running.count(), 1);
    QVERIFY(object.isRunning());
    QVERIFY(!object.isCancelled() && !object.isAborted() && !object.isFinished());
    QVERIFY(object.abortReason().isNull() && object.abortDetails().isNull());
}

void TestProgressObject::finishingCompletesTheProgress()
{
    ProgressObject object(QStringLiteral("n"), QStringLiteral("p"));
    object.receiveRunning();
    QSignalSpy progress(&object, &ProgressObject::progressChanged);
    QSignalSpy finished(&object, &ProgressObject::finished);
    object.receiveFinished();
    QCOMPARE(progress.count(), 1);
    // No progress was received before, so finishing itself moves the value from -1 to 100.
    QCOMPARE(progress.first().first().toInt(), 100);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!object.isRunning() && object.isFinished());
    // Progress is already 100, so a second finish must not report it again.
    object.receiveFinished();
    QCOMPARE(progress.count(), 1);
}

void TestProgressObject::receiverMayDeleteTheObject_data()
{
    QTest::addColumn<int>("deletedAt");
    QTest::newRow("status") << 0;
    QTest::newRow("wait") << 1;
}

void TestProgressObject::receiverMayDeleteTheObject()
{
    QFETCH(int, deletedAt);
    auto *progress = new ProgressObject(QStringLiteral("Load"), QStringLiteral("Wait..."));
    // The guard turns null when the object is destroyed, which proves that the slot ran.
    QPointer<ProgressObject> guard(progress);
    int progressSignals = 0;
    // Connected without a context object, so it runs directly inside receiveProgressUpdated(), and
    // the object is gone when the emit returns.
    const auto end = [progress] { delete progress; };
    if (deletedAt == 0)
        connect(progress, &ProgressObject::statusTextChanged, end);
    else
        connect(progress, &ProgressObject::pleaseWaitTextChanged, end);
    // The counter belongs to the test, so it can still be read after the object is deleted.
    connect(progress, &ProgressObject::progressChanged, [&progressSignals] { ++progressSignals; });
    progress->receiveProgressUpdated(50, QStringLiteral("Reading"), QStringLiteral("Wait"));
    QVERIFY(!guard);
    QCOMPARE(progressSignals, 0);
}

void TestProgressObject::finishedReceiverMayDeleteTheObject()
{
    // In storage of the test's own, so that any touch after the end shows.
    alignas(ProgressObject) unsigned char storage[sizeof(ProgressObject)];
    constexpr unsigned char gone = 0xa5;
    // Built in place, so its life must end with an explicit destructor call and not with delete.
    auto *progress = new (storage) ProgressObject(QStringLiteral("Load"), QStringLiteral("Wait..."));
    int finishedSignals = 0;
    connect(progress, &ProgressObject::progressChanged, this, [&] {
        progress->~ProgressObject();
        // Filled after the destructor, whose own writes would otherwise spoil the pattern.
        std::memset(storage, gone, sizeof storage);
    });
    connect(progress, &ProgressObject::finished, this, [&finishedSignals] { ++finishedSignals; });
    progress->receiveFinished();
    // A write by receiveFinished() after the slot returned would change a byte. The check also
    // fails if the slot never ran, since the live object would still fill the storage.
    QVERIFY(std::all_of(std::begin(storage), std::end(storage),
                        [](unsigned char byte) { return byte == gone; }));
    QCOMPARE(finishedSignals, 0);
}

QTEST_GUILESS_MAIN(TestProgressObject)
#include "tst_progressobject.moc"
