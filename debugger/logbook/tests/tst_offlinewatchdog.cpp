// Widgets excluded from the offline watchdog: only while a watchdog exists,
// and only as long as the widget lives.
#include "debugger/logbook/offlinewatchdog.h"

#include <QWidget>
#include <QtTest>

#include <memory>

// The watchdog is a single instance for the process, so each test must start and end without one.
class TestOfflineWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { OfflineWatchdog::destroyWatchdog(); }
    void nothingWithoutWatchdog();
    void excludedWhileAlive();
};

void TestOfflineWatchdog::nothingWithoutWatchdog()
{
    QWidget widget;
    QVERIFY(!OfflineWatchdog::instance());
    // An exclusion asked for before there is a watchdog is not remembered for the one created
    // later.
    OfflineWatchdog::excludeFromWatchdog(&widget);
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    // Creating a second time returns the first one.
    QCOMPARE(OfflineWatchdog::createWatchdog(), dog);
    QVERIFY(!dog->isExcluded(&widget));
}

void TestOfflineWatchdog::excludedWhileAlive()
{
    OfflineWatchdog *dog = OfflineWatchdog::createWatchdog();
    auto widget = std::make_unique<QWidget>();
    // Kept to ask about the widget after it is destroyed.
    const QWidget *address = widget.get();
    OfflineWatchdog::excludeFromWatchdog(widget.get());
    // Excluded twice, yet the widget's destruction must remove it entirely.
    OfflineWatchdog::excludeFromWatchdog(widget.get());
    QVERIFY(dog->isExcluded(address));
    widget.reset();
    QVERIFY(!dog->isExcluded(address));
    // Null is accepted and ignored.
    OfflineWatchdog::excludeFromWatchdog(nullptr);
}

// Widgets need a full QApplication.
QTEST_MAIN(TestOfflineWatchdog)
#include "tst_offlinewatchdog.moc"
