/*
 * Drives a DurationConfigurationWidget through its setters and its child controls, and checks how
 * the start row and the stop row bound one another. Limits are read from the spin boxes that Rows
 * looks up, while effective times and the summary text are read from the widget itself. The start
 * maximum follows the stop value less one, and the stop minimum follows the start value plus one.
 * Every test builds a new widget, so no setting carries over from one to the next. The two data
 * functions feed table rows to the setter and summary tests.
 */
#include "profiler/mainwindow/durationconfigurationwidget.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// Borrowed pointers to the widget's four controls, found by object name and type. findChild()
// gives null when either does not match, so renaming a control breaks these tests at run time, not
// at compile time. The widget owns the controls and has to outlive this struct.
struct Rows
{
    explicit Rows(DurationConfigurationWidget &widget)
        : startCheck(widget.findChild<QCheckBox *>(QStringLiteral("mStartTimeCheckBox")))
        , startSpin(widget.findChild<QSpinBox *>(QStringLiteral("mStartTimeSpinBox")))
        , stopCheck(widget.findChild<QCheckBox *>(QStringLiteral("mStopTimeCheckBox")))
        , stopSpin(widget.findChild<QSpinBox *>(QStringLiteral("mStopTimeSpinBox")))
    {
    }
    bool complete() const { return startCheck && startSpin && stopCheck && stopSpin; }

    QCheckBox *startCheck;
    QSpinBox *startSpin;
    QCheckBox *stopCheck;
    QSpinBox *stopSpin;
};

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row.
class TestDurationConfigurationWidget : public QObject
{
    Q_OBJECT

private slots:
    void newWidgetSamplesTheWholeProgram();
    void form();
    void stopRowLimitsTheStart();
    void stopOfOneSecondLeavesTheStartAMaximumOfOne();
    void largestStartMovesTheStopMinimumToTheTop();
    void startRowOffResetsTheStopMinimum();
    void timesAboveTheLargestAreTakenAsTheLargest();
    void settersEmitOnceAndARealChangeOnceMore_data();
    void settersEmitOnceAndARealChangeOnceMore();
    void unknownStateChangesNothingButIsReported();
    void userEditsFollowTheLimits();
    void summary_data();
    void summary();
};

void TestDurationConfigurationWidget::newWidgetSamplesTheWholeProgram()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    // The lines below follow the pointers, so a missing control has to stop the test here.
    QVERIFY(rows.complete());
    // A row that is off reports 0, whatever its spin box holds: the stop box shows 30 at this
    // point.
    QCOMPARE(widget.startTime(), 0u);
    QCOMPARE(widget.stopTime(), 0u);
    QVERIFY(!widget.isStartTimeEnabled());
    QVERIFY(!widget.isStopTimeEnabled());
    QCOMPARE(rows.stopSpin->value(), 30);
    QVERIFY(!rows.stopSpin->isEnabled());
    QVERIFY(!rows.startSpin->isEnabled());
    QCOMPARE(rows.startSpin->minimum(), 1);
    QCOMPARE(rows.startSpin->maximum(), 999999999);
    QCOMPARE(widget.summaryLine(), QStringLiteral("Sampling entire program"));
}

void TestDurationConfigurationWidget::form()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    QCOMPARE(widget.objectName(), QStringLiteral("DurationConfigurationWidget"));
    QCOMPARE(widget.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(rows.startCheck->text(), QStringLiteral("Start profiling after (seconds)"));
    QCOMPARE(rows.stopCheck->text(), QStringLiteral("Stop program after (seconds)"));
    // Tab order is start check box, start spin box, stop check box, stop spin box.
    QCOMPARE(rows.startCheck->nextInFocusChain(), rows.startSpin);
    QWidget *afterStartSpin = rows.startSpin->nextInFocusChain();
    // The spin box's own line edit may come between.
    while (afterStartSpin && afterStartSpin->parentWidget() == rows.startSpin)
        afterStartSpin = afterStartSpin->nextInFocusChain();
    QCOMPARE(afterStartSpin, rows.stopCheck);
    QCOMPARE(rows.stopCheck->nextInFocusChain(), rows.stopSpin);
}

void TestDurationConfigurationWidget::stopRowLimitsTheStart()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    widget.setStopTimeEnabled(true);
    QVERIFY(rows.stopSpin->isEnabled());
    // The stop value of 30 caps the start at 30 - 1 = 29, even while the start row is off.
    QCOMPARE(rows.startSpin->maximum(), 29);
    QCOMPARE(widget.stopTime(), 30u);
    widget.setStopTimeEnabled(false);
    // Turning the row off lifts the cap and makes the time read 0, but the 30 stays in the box for
    // when the row is turned on again.
    QCOMPARE(rows.startSpin->maximum(), 999999999);
    QCOMPARE(widget.stopTime(), 0u);
    QCOMPARE(rows.stopSpin->value(), 30);
}

void TestDurationConfigurationWidget::stopOfOneSecondLeavesTheStartAMaximumOfOne()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    widget.setStopTimeEnabled(true);
    widget.setStopTime(1);
    QCOMPARE(rows.stopSpin->value(), 1);
    // 1 - 1 would be 0, which is under the start minimum of 1, so the maximum is held at 1. Start
    // and stop may then be equal.
    QCOMPARE(rows.startSpin->maximum(), 1);
}

void TestDurationConfigurationWidget::largestStartMovesTheStopMinimumToTheTop()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    widget.setStartTimeEnabled(true);
    widget.setStartTime(999999999);
    QCOMPARE(widget.startTime(), 999999999u);
    // One past this start would exceed the largest time, so the stop minimum stays at 999999999
    // and equals the start.
    QCOMPARE(rows.stopSpin->minimum(), 999999999);
}

void TestDurationConfigurationWidget::startRowOffResetsTheStopMinimum()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    widget.setStartTimeEnabled(true);
    widget.setStartTime(12);
    // 12 + 1 = 13.
    QCOMPARE(rows.stopSpin->minimum(), 13);
    widget.setStartTimeEnabled(false);
    // An off start row no longer holds the stop back, so the minimum returns to 1. The 12 is kept
    // in the disabled box although startTime() reads 0.
    QCOMPARE(rows.stopSpin->minimum(), 1);
    QCOMPARE(widget.startTime(), 0u);
    QCOMPARE(rows.startSpin->value(), 12);
    QVERIFY(!rows.startSpin->isEnabled());
}

void TestDurationConfigurationWidget::timesAboveTheLargestAreTakenAsTheLargest()
{
    DurationConfigurationWidget widget;
    widget.setStopTimeEnabled(true);
    // Neither this value nor 2147483648, one past the largest signed 32-bit number, fits an int.
    // Converted without a check they would turn negative and a spin box would pull them to its
    // minimum, so the cap has to be applied while the value is still unsigned.
    widget.setStopTime(4000000000u);
    QCOMPARE(widget.stopTime(), 999999999u);
    widget.setStopTime(2147483648u);
    QCOMPARE(widget.stopTime(), 999999999u);
}

void TestDurationConfigurationWidget::settersEmitOnceAndARealChangeOnceMore_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<unsigned int>("value");
    // A setter emits once for the call itself and once more if a control really changed, hence 1
    // or 2.
    QTest::addColumn<int>("emissions");
    // 0 setStartTime, 1 setStopTime, 2 setStartTimeEnabled, 3 setStopTimeEnabled
    QTest::newRow("start value changed") << 0 << 5u << 2;
    // A new start box already holds 1, so only the call's own emission is left.
    QTest::newRow("start value unchanged") << 0 << 1u << 1;
    QTest::newRow("stop value changed") << 1 << 45u << 2;
    // 30 is the value a new stop box holds.
    QTest::newRow("stop value unchanged") << 1 << 30u << 1;
    // For setters 2 and 3 the value is a flag: nonzero turns the row on.
    QTest::newRow("start row on") << 2 << 1u << 2;
    QTest::newRow("start row stays off") << 2 << 0u << 1;
    QTest::newRow("stop row on") << 3 << 1u << 2;
    QTest::newRow("stop row stays off") << 3 << 0u << 1;
}

void TestDurationConfigurationWidget::settersEmitOnceAndARealChangeOnceMore()
{
    QFETCH(int, setter);
    QFETCH(unsigned int, value);
    QFETCH(int, emissions);
    DurationConfigurationWidget widget;
    QSignalSpy changes(&widget, &DurationConfigurationWidget::configurationChanged);
    switch (setter) {
    case 0:
        widget.setStartTime(value);
        break;
    case 1:
        widget.setStopTime(value);
        break;
    case 2:
        widget.setStartTimeEnabled(value != 0);
        break;
    default:
        widget.setStopTimeEnabled(value != 0);
        break;
    }
    QCOMPARE(changes.count(), emissions);
}

void TestDurationConfigurationWidget::unknownStateChangesNothingButIsReported()
{
    DurationConfigurationWidget widget;
    const Rows rows(widget);
    QSignalSpy changes(&widget, &DurationConfigurationWidget::configurationChanged);
    // The casts produce states the setters do not handle. Both calls still emit, giving 2 in all,
    // but the 20 reaches neither box.
    widget.setStart(static_cast<DurationConfigurationWidget::State>(7), 20);
    widget.setStop(static_cast<DurationConfigurationWidget::State>(-1), 20);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(rows.startSpin->value(), 1);
    QCOMPARE(rows.stopSpin->value(), 30);
    QVERIFY(!widget.isStartTimeEnabled());
}

void TestDurationConfigurationWidget::userEditsFollowTheLimits()
{
    DurationConfigurationWidget widget;
    widget.show();
    const Rows rows(widget);
    QTest::mouseClick(rows.startCheck, Qt::LeftButton);
    QTest::mouseClick(rows.stopCheck, Qt::LeftButton);
    QVERIFY(widget.isStartTimeEnabled());
    QVERIFY(widget.isStopTimeEnabled());
    // Each row keeps to the side of the other.
    rows.startSpin->setValue(40);
    // The stop row is at 30, so the spin box cuts 40 down to 29.
    QCOMPARE(widget.startTime(), 29u);
    rows.startSpin->setValue(20);
    QCOMPARE(rows.stopSpin->minimum(), 21);
    rows.stopSpin->setValue(10);
    // 10 is below the minimum of 21 set by the start of 20, so the stop lands on 21. That in turn
    // lowers the start maximum from 29 to 20.
    QCOMPARE(widget.stopTime(), 21u);
    QCOMPARE(rows.startSpin->maximum(), 20);
    QCOMPARE(widget.summaryLine(), QStringLiteral("Sampling from 20s to 21s"));
}

void TestDurationConfigurationWidget::summary_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<unsigned int>("start");
    QTest::addColumn<bool>("stopOn");
    QTest::addColumn<unsigned int>("stop");
    QTest::addColumn<QString>("line");
    // Rows that are off still get a value, which shows that it stays out of the summary.
    QTest::newRow("both off") << false << 5u << false << 10u
                              << QStringLiteral("Sampling entire program");
    QTest::newRow("both on") << true << 5u << true << 10u
                             << QStringLiteral("Sampling from 5s to 10s");
    QTest::newRow("start only") << true << 5u << false << 10u
                                << QStringLiteral("Sampling from 5s");
    QTest::newRow("stop only") << false << 5u << true << 60u
                               << QStringLiteral("Sampling first 60s");
}

void TestDurationConfigurationWidget::summary()
{
    QFETCH(bool, startOn);
    QFETCH(unsigned int, start);
    QFETCH(bool, stopOn);
    QFETCH(unsigned int, stop);
    QFETCH(QString, line);
    DurationConfigurationWidget widget;
    // Values go in before the rows are turned on, and they are chosen so that no limit alters
    // them. With 5 and 10, the start maximum becomes 9 and the stop minimum 6.
    widget.setStopTime(stop);
    widget.setStartTime(start);
    widget.setStopTimeEnabled(stopOn);
    widget.setStartTimeEnabled(startOn);
    QCOMPARE(widget.summaryLine(), line);
}

// Widgets need the QApplication that this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDurationConfigurationWidget)
#include "tst_durationconfigurationwidget.moc"
