// Widgets excluded from the offline watchdog: only while a watchdog exists,
// and only as long as the widget lives.
#include "debugger/logbook/watchdog/offlinewatchdog.h"

#include "common/utils/suiteenv.h"
#include "debugger/logbook/logmessage.h"

#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

// Most cases call checkForBlockingWidget by hand, so that the number of checks is exact; the last
// one leaves it to the real timer. The environment is process-wide, so a test that sets a variable
// also removes it, and each change is followed by discardEnvCache.
class TestOfflineWatchdog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so no exclusion or running
    // timer carries over to the next.
    void cleanup() { OfflineWatchdog::destroyWatchdog(); }
    void nothingWithoutWatchdog();
    void excludedWhileAlive();
    void interval_data();
    void interval();
    void blockingTwiceAsksForKill_data();
    void blockingTwiceAsksForKill();
    void watchesARunningBox();
};

void TestOfflineWatchdog::nothingWithoutWatchdog()
{
    QWidget widget;
    QVERIFY(!OfflineWatchdog::instance());
    // Has to come before createWatchdog: an exclusion made without an instance is dropped and not
    // kept for later, as the last check shows.
    OfflineWatchdog::excludeFromWatchdog(&widget);
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    QCOMPARE(OfflineWatchdog::createWatchdog(), dog);
    QVERIFY(!dog->isExcluded(&widget));
}

void TestOfflineWatchdog::excludedWhileAlive()
{
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    auto widget = std::make_unique<QWidget>();
    // Kept as a key for the lookup after the widget is gone; it is not dereferenced.
    const QWidget *address = widget.get();
    OfflineWatchdog::excludeFromWatchdog(widget.get());
    // The repeated exclusion must change nothing: one destroyed signal still has to clear the
    // entry.
    OfflineWatchdog::excludeFromWatchdog(widget.get());
    QVERIFY(dog->isExcluded(address));
    widget.reset();
    QVERIFY(!dog->isExcluded(address));
    // With a watchdog present the null pointer reaches addToExcludedWidgets, which has to ignore
    // it; the test only needs to get past this call.
    OfflineWatchdog::excludeFromWatchdog(nullptr);
}

void TestOfflineWatchdog::interval_data()
{
    QTest::addColumn<QByteArray>("value"); // null: not set
    QTest::addColumn<int>("interval"); // 0: not started

    QTest::newRow("default") << QByteArray() << 60000;
    QTest::newRow("set") << QByteArray("250") << 250;
    // The leading 250 must not be taken: a value that is no number as a whole gives the default.
    QTest::newRow("not a whole number") << QByteArray("250ms") << 60000;
    QTest::newRow("zero: never") << QByteArray("0") << 0;
    QTest::newRow("negative: never") << QByteArray("-5") << 0;
}

void TestOfflineWatchdog::interval()
{
    QFETCH(QByteArray, value);
    QFETCH(int, interval);

    // A null array means an unset variable, while an empty one would set it to an empty value.
    if (value.isNull())
        qunsetenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT");
    else
        qputenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT", value);
    discardEnvCache();
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    dog->startTimer();
    // Removed before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the variable set for later tests.
    qunsetenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT");
    discardEnvCache();
    QCOMPARE(dog->isRunning(), interval > 0);
    if (interval > 0)
        QCOMPARE(dog->interval(), interval);
}

void TestOfflineWatchdog::blockingTwiceAsksForKill_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::addColumn<bool>("excluded");
    QTest::addColumn<QByteArray>("showExcludes");
    QTest::addColumn<int>("checks");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<int>("kills");

    QTest::newRow("one check") << false << false << QByteArray() << 1 << QStringList() << 0;
    QTest::newRow("dialog") << false << false << QByteArray() << 2
                            << QStringList {"Blocking Window 'Choose'.", "Shutting down!"} << 1;
    QTest::newRow("message box")
        << true << false << QByteArray() << 2
        << QStringList {"Blocking Window 'Choose'.\nText: Which one?", "Shutting down!"} << 1;
    QTest::newRow("excluded") << false << true << QByteArray() << 3 << QStringList() << 0;
    // Three checks give two reports: the first only remembers the dialog, the second and third
    // each log it. The exclusion still holds back the shutdown line and the kill, and the timer
    // runs on.
    QTest::newRow("excluded, shown")
        << false << true << QByteArray("yes") << 3
        << QStringList {"Blocking Window 'Choose'.", "Blocking Window 'Choose'."} << 0;
}

// The first check finds the widget, the second acts on it and stops the
// timer, so that a kill is asked for once.
void TestOfflineWatchdog::blockingTwiceAsksForKill()
{
    QFETCH(bool, messageBox);
    QFETCH(bool, excluded);
    QFETCH(QByteArray, showExcludes);
    QFETCH(int, checks);
    QFETCH(QStringList, logged);
    QFETCH(int, kills);

    if (showExcludes.isNull())
        qunsetenv("KIV_OFFLINE_WATCHDOG_SHOW_EXCLUDES");
    else
        qputenv("KIV_OFFLINE_WATCHDOG_SHOW_EXCLUDES", showExcludes);
    // Long enough that no tick of the timer adds a check to those counted below, yet the timer
    // runs, so that its state at the end tells whether a kill stopped it.
    qputenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT", "100000");
    discardEnvCache();

    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    QSignalSpy kill(dog, &OfflineWatchdog::requestKillSession);
    QStringList texts;
    const QMetaObject::Connection listening = connect(
        Logbook::instance(), &Logbook::messageLogged, this,
        [&texts](const LogMessage &message) { texts.append(message.text()); });
    dog->startTimer();

    std::unique_ptr<QDialog> dialog;
    if (messageBox)
        dialog.reset(new QMessageBox(QMessageBox::Question, QString(), QStringLiteral("Which one?")));
    else
        dialog.reset(new QDialog);
    dialog->setWindowTitle(QStringLiteral("Choose"));
    dialog->setWindowModality(Qt::ApplicationModal);
    if (excluded)
        OfflineWatchdog::excludeFromWatchdog(dialog.get());
    // Unlike exec(), show() returns at once, so the loop below can make the checks itself.
    dialog->show();

    for (int check = 0; check < checks; ++check)
        dog->checkForBlockingWidget();

    // The lambda writes to a local list, so it is disconnected before any comparison can leave the
    // function.
    disconnect(listening);
    qunsetenv("KIV_OFFLINE_WATCHDOG_SHOW_EXCLUDES");
    qunsetenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT");
    discardEnvCache();
    QCOMPARE(texts, logged);
    QCOMPARE(kill.size(), kills);
    QCOMPARE(dog->isRunning(), kills == 0);
}

// The timer's own checks, from inside the box's event loop: the kill closes
// the box, as the session's end would.
void TestOfflineWatchdog::watchesARunningBox()
{
    // The first tick inside exec() remembers the box and the next one reports it, about 60 ms
    // after the start.
    qputenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT", "30");
    discardEnvCache();
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    dog->startTimer();
    qunsetenv("STRIX_OFFLINE_WATCHDOG_TIMEOUT");
    discardEnvCache();
    QCOMPARE(dog->interval(), 30);

    QStringList texts;
    const QMetaObject::Connection listening = connect(
        Logbook::instance(), &Logbook::messageLogged, this,
        [&texts](const LogMessage &message) { texts.append(message.text()); });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Stuck"), QStringLiteral("Nobody here"));
    int kills = 0;
    // Nobody presses a button, so exec() returns only through this slot. With the box as context
    // the connection ends when the box is destroyed.
    connect(dog, &OfflineWatchdog::requestKillSession, &box, [&box, &kills] {
        ++kills;
        box.done(QMessageBox::Cancel);
    });
    QCOMPARE(box.exec(), int(QMessageBox::Cancel));
    // Lets events run for more than three intervals before the counts are compared, so that a late
    // kill or log line would be counted.
    QTest::qWait(100);
    disconnect(listening);
    QCOMPARE(kills, 1);
    QCOMPARE(texts, (QStringList {"Blocking Window 'Stuck'.\nText: Nobody here", "Shutting down!"}));
    QVERIFY(!dog->isRunning());
}

QTEST_MAIN(TestOfflineWatchdog)
#include "tst_offlinewatchdog.moc"
