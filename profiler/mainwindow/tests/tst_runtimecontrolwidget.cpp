/*
 * Drives the widget through a profiling session by calling its progress methods and clicking its
 * child controls, then reads labels, pages and progress bars back by object name. Time comes from
 * a clock that the tests move by hand, so an hour can pass without waiting, and text that the
 * widget refreshes by itself is awaited with the QTRY macros. Calls follow the order of a session:
 * started, stopped, analysis, gathering, complete, terminated. Some tests end the session early to
 * see which message is left behind. A spy on stopProfiling tells a stop that the widget asks for
 * from one that it only displays.
 */
#include "profiler/mainwindow/runtimecontrolwidget.h"

#include "common/widgets/elidedlabel.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// A panel whose clock the test moves.
struct Panel
{
    // The numbers are the process count, the delayed start in seconds and the configured stop in
    // seconds; 0 means no delay or no configured stop.
    Panel(int processes, unsigned delayedStart, unsigned configuredStop,
          const QString &program = QStringLiteral("/work/a.out"))
        : widget(nullptr, program, processes, delayedStart, configuredStop)
        , stops(&widget, &RuntimeControlWidget::stopProfiling)
    {
        // The lambda reads the member on each call, so assigning to clock is enough to move the
        // widget's time. It captures this, so the Panel has to stay where it was built.
        widget.setClock([this] { return clock; });
    }

    // Finds a child by object name, which makes those names something the tests depend on.
    // findChild gives null unless both the name and the type match, and callers use the result
    // directly.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return widget.findChild<T *>(QLatin1String(name));
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    // The index is compared with the widget's page constants cast to int, so the order of pages in
    // the stack has to agree with those constants.
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }

    // Declared before the widget so that it is built first and destroyed last, because the widget
    // holds a function that reads it. The fixed start keeps results independent of the real time.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    RuntimeControlWidget widget;
    // Built after the widget whose signal it records; it counts from construction, so a stop
    // requested at any stage of a test is seen.
    QSignalSpy stops;
};

} // namespace

class TestRuntimeControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void configuredStopCountsDownWithoutSignalling();
    void timedStopChosenByTheUser();
    void stopNowSignalsOnce();
    void editingTheDelaySelectsAfter();
    void delayedStartSentence();
    void runtime_data();
    void runtime();
    void collectionTexts();
    void analysisAfterCollectionChangesNothing();
    void sessionEndingWhileSampling();
    void sessionEndingWhileCollecting();
    void narrowPanelKeepsItsFiguresWhole_data();
    void narrowPanelKeepsItsFiguresWhole();
};

void TestRuntimeControlWidget::startsEmpty()
{
    Panel panel(4, 0, 0);
    QCOMPARE(panel.page(), int(RuntimeControlWidget::EmptyPage));
    QCOMPARE(panel.text("labelProgramName"), QStringLiteral("/work/a.out"));
    // The label name is passed as the failure message, since otherwise a failure in the loop would
    // not say which label had text.
    for (const char *label : {"labelNumProcs", "labelNumSamples", "labelStartTime",
                              "labelRuntime", "labelDelayedStart", "labelStopTime",
                              "labelElapsedMergeTime", "labelCompilerRemarksLoadTime"})
        QVERIFY2(panel.text(label).isEmpty(), label);
    QVERIFY(panel.child<QRadioButton>("radioStopNow")->isChecked());
}

void TestRuntimeControlWidget::configuredStopCountsDownWithoutSignalling()
{
    // With a configured stop of 60 seconds the panel goes straight to the timed page when
    // profiling starts, where a panel without one shows StopNowPage.
    Panel panel(4, 0, 60);
    panel.widget.profilingStarted();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::TimedStopPage));
    auto *button = panel.child<QPushButton>("buttonCancelTimedStop");
    QCOMPARE(button->text(), QStringLiteral("Stop and Analyse"));
    // A delay that came from the configuration cannot be edited here; timedStopChosenByTheUser
    // covers the case where the user picks it.
    QVERIFY(!panel.child("comboTimeUnits")->isEnabled());
    QVERIFY(!panel.child("spinTimeDelay")->isEnabled());
    QCOMPARE(panel.text("labelTimeRemaining"), QStringLiteral("60s remaining"));
    QCOMPARE(panel.text("labelNumProcs"), QStringLiteral("4 / 4 processes running"));

    // One second past the limit. 60 - 61 would be -1, so the remaining time has to stop at 0s and
    // the bar at its full 60, while the elapsed text goes on to 61s.
    panel.clock = panel.clock.addSecs(61);
    // The widget notices the moved clock only when it next refreshes, so this waits with the event
    // loop running.
    QTRY_COMPARE(button->text(), QStringLiteral("Stopping..."));
    QVERIFY(!button->isEnabled());
    QCOMPARE(panel.text("labelTimeRemaining"), QStringLiteral("0s remaining"));
    QCOMPARE(panel.child<QProgressBar>("progressTimedStop")->value(), 60);
    // The sampler stops a configured stop itself.
    QTRY_VERIFY(panel.text("labelStopTime").startsWith(QStringLiteral("Elapsed time: 61s")));
    // Checked after the waits above, so that a signal sent during the refreshes would be counted.
    QCOMPARE(panel.stops.count(), 0);
}

void TestRuntimeControlWidget::timedStopChosenByTheUser()
{
    Panel panel(4, 0, 0);
    panel.widget.profilingStarted();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::StopNowPage));
    panel.child<QSpinBox>("spinTimeDelay")->setValue(2);
    // Index 1 is minutes, so a value of 2 gives 2 * 60 = 120 seconds in both labels below.
    panel.child<QComboBox>("comboTimeUnits")->setCurrentIndex(1);
    QVERIFY(panel.child<QRadioButton>("radioTimedStop")->isChecked());
    // The same button has two effects: with the timed choice selected it starts a countdown, and
    // with the immediate one it asks for the stop at once.
    panel.child<QPushButton>("buttonStop")->click();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::TimedStopPage));
    QCOMPARE(panel.text("labelTimeRemaining"), QStringLiteral("120s remaining"));
    QCOMPARE(panel.text("labelDelayedStart"), QStringLiteral("Sampling first 120s"));

    // Cancelling restores the first page and the sentence about the entire program. The count of 0
    // shows that neither starting nor cancelling a countdown asks for a stop.
    panel.child<QPushButton>("buttonCancelTimedStop")->click();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::StopNowPage));
    QCOMPARE(panel.text("labelDelayedStart"), QStringLiteral("Sampling entire program"));
    QCOMPARE(panel.stops.count(), 0);

    // Expiry of a stop the user set asks for the stop.
    panel.child<QComboBox>("comboTimeUnits")->setCurrentIndex(0);
    panel.child<QSpinBox>("spinTimeDelay")->setValue(1);
    panel.child<QPushButton>("buttonStop")->click();
    // Two seconds on a delay of 1 second puts the clock past the end of the countdown.
    panel.clock = panel.clock.addSecs(2);
    // At least one signal is enough here; stopNowSignalsOnce is the test that fixes the exact
    // number.
    QTRY_VERIFY(panel.stops.count() > 0);
    QCOMPARE(panel.child<QPushButton>("buttonCancelTimedStop")->text(),
             QStringLiteral("Stopping..."));
}

void TestRuntimeControlWidget::stopNowSignalsOnce()
{
    Panel panel(4, 0, 0);
    panel.widget.profilingStarted();
    auto *button = panel.child<QPushButton>("buttonStop");
    button->click();
    QCOMPARE(panel.stops.count(), 1);
    QCOMPARE(button->text(), QStringLiteral("Stopping..."));
    QVERIFY(!button->isEnabled());
    // The choices are locked together with the button, so a stop that is under way cannot be
    // turned into a timed one.
    for (const char *name : {"radioStopNow", "radioTimedStop", "spinTimeDelay", "comboTimeUnits"})
        QVERIFY2(!panel.child(name)->isEnabled(), name);
    // click() does nothing on a disabled button, so the count stays at 1.
    button->click();
    QCOMPARE(panel.stops.count(), 1);
}

void TestRuntimeControlWidget::editingTheDelaySelectsAfter()
{
    Panel panel(4, 0, 0);
    auto *after = panel.child<QRadioButton>("radioTimedStop");
    // Each edit has to change the current value, because Qt sends no change signal when a control
    // is set to what it already holds. Index 2 and the value 9 below must therefore differ from
    // the defaults.
    panel.child<QComboBox>("comboTimeUnits")->setCurrentIndex(2);
    QVERIFY(after->isChecked());
    // Puts the immediate choice back, so that the spin box is shown to select the timed one by
    // itself and not through the earlier combo box edit.
    panel.child<QRadioButton>("radioStopNow")->click();
    QVERIFY(!after->isChecked());
    panel.child<QSpinBox>("spinTimeDelay")->setValue(9);
    QVERIFY(after->isChecked());
}

void TestRuntimeControlWidget::delayedStartSentence()
{
    Panel withoutDelay(4, 0, 0);
    withoutDelay.widget.show();
    withoutDelay.widget.profilingStarted();
    QVERIFY(withoutDelay.child("labelDelayedStart")->isHidden());

    Panel panel(4, 10, 0);
    panel.widget.profilingStarted();
    // isHidden() reports the label's own hidden flag and not whether it is on screen, so it gives
    // the right answer for this panel, which is not shown.
    QVERIFY(!panel.child("labelDelayedStart")->isHidden());
    QCOMPARE(panel.text("labelDelayedStart"), QStringLiteral("Sampling from 10s"));
    // Stopping changes the sentence from "Sampling" to "Sampled" and leaves the start offset in
    // place.
    panel.widget.profilingStopped();
    QCOMPARE(panel.text("labelDelayedStart"), QStringLiteral("Sampled from 10s"));
}

void TestRuntimeControlWidget::runtime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    // 59 and 60 lie on either side of the point where the breakdown in brackets begins.
    QTest::newRow("59s") << 59 << QStringLiteral("Runtime: 59s");
    QTest::newRow("60s") << 60 << QStringLiteral("Runtime: 60s (1m 0s)");
    // 3725 = 1 * 3600 + 2 * 60 + 5, which gives 1h 2m 5s. The total also gets a thousands
    // separator.
    QTest::newRow("3725s") << 3725 << QStringLiteral("Runtime: 3,725s (1h 2m 5s)");
}

void TestRuntimeControlWidget::runtime()
{
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    Panel panel(4, 0, 0);
    panel.widget.profilingStarted();
    // The runtime is the clock's difference between started and stopped, so the clock has to move
    // between the two calls.
    panel.clock = panel.clock.addSecs(seconds);
    panel.widget.profilingStopped();
    QCOMPARE(panel.text("labelRuntime"), expected);
    QVERIFY(panel.text("labelStopTime").startsWith(QStringLiteral("Stopped on ")));
    QCOMPARE(panel.page(), int(RuntimeControlWidget::SamplesPage));
    QCOMPARE(panel.text("labelGatheringSamples"),
             QStringLiteral("Preparing collection of samples..."));
}

void TestRuntimeControlWidget::collectionTexts()
{
    Panel panel(128, 0, 0);
    panel.widget.profilingStarted();
    // The argument is the number of processes still running; the total of 128 is the one given at
    // construction.
    panel.widget.profilingProgressChanged(120);
    QCOMPARE(panel.text("labelNumProcs"), QStringLiteral("120 / 128 processes running"));
    panel.widget.profilingStopped();

    // The first argument is the number of processes still awaited and the second the analysis
    // progress. While any are awaited the label counts them, with a singular form for 1; at 0 the
    // label empties and the bar takes the 40.
    panel.widget.analysisProgressChanged(1, 0);
    QCOMPARE(panel.text("labelNumSamples"), QStringLiteral("Waiting on data from 1 process"));
    QCOMPARE(panel.text("labelGatheringSamples"), QStringLiteral("Loading samples and libraries..."));
    panel.widget.analysisProgressChanged(3, 0);
    QCOMPARE(panel.text("labelNumSamples"), QStringLiteral("Waiting on data from 3 processes"));
    panel.widget.analysisProgressChanged(0, 40);
    QVERIFY(panel.text("labelNumSamples").isEmpty());
    QCOMPARE(panel.text("labelGatheringSamples"), QStringLiteral("Analysing program..."));
    QCOMPARE(panel.child<QProgressBar>("progressSamples")->value(), 40);

    // The second argument is the sample count. It has its own singular, and 1024 is written
    // without the separator that the runtime uses.
    panel.widget.gatherSamplesStarted(10, 1);
    QCOMPARE(panel.text("labelNumSamples"), QStringLiteral("1 sample"));
    panel.widget.gatherSamplesStarted(10, 1024);
    QCOMPARE(panel.text("labelNumSamples"), QStringLiteral("1024 samples"));
    // QProgressBar ignores values outside its range, so reading 7 back also shows that the range
    // was set to admit it.
    panel.widget.gatherSamplesProgressChanged(7);
    QCOMPARE(panel.child<QProgressBar>("progressSamples")->value(), 7);
    QTRY_VERIFY(panel.text("labelElapsedMergeTime").startsWith(QStringLiteral("Collection time: ")));

    panel.widget.gatherOptimisationModelsStarted();
    // Checked without waiting, so the call itself has to write this label. The clock has not
    // moved, hence 0s.
    QCOMPARE(panel.text("labelCompilerRemarksLoadTime"), QStringLiteral("Loading time: 0s"));
    QCOMPARE(panel.text("labelGatheringSamples"), QStringLiteral("Loading compiler remarks..."));

    // Completion clears the step text but keeps the collection time, and the process count loses
    // its running part.
    panel.widget.gatherComplete();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::FinishingPage));
    QCOMPARE(panel.text("labelNumProcs"), QStringLiteral("128 processes"));
    QVERIFY(panel.text("labelGatheringSamples").isEmpty());
    QVERIFY(panel.text("labelElapsedMergeTime").startsWith(QStringLiteral("Collection time: ")));
    panel.widget.programTerminated();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::EmptyPage));
}

void TestRuntimeControlWidget::analysisAfterCollectionChangesNothing()
{
    Panel panel(4, 0, 0);
    panel.widget.profilingStarted();
    panel.widget.profilingStopped();
    panel.widget.gatherSamplesStarted(10, 5);
    // Progress that arrives after gathering began belongs to an earlier stage; neither the 2
    // processes nor the 50 may replace the collection texts.
    panel.widget.analysisProgressChanged(2, 50);
    QCOMPARE(panel.text("labelNumSamples"), QStringLiteral("5 samples"));
    QCOMPARE(panel.text("labelGatheringSamples"), QStringLiteral("Collecting and merging samples..."));
}

void TestRuntimeControlWidget::sessionEndingWhileSampling()
{
    Panel panel(4, 0, 0);
    // Termination before any start is not an error, so no message appears.
    panel.widget.programTerminated();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::EmptyPage));
    QVERIFY(panel.text("labelElapsedMergeTime").isEmpty());

    panel.widget.profilingStarted();
    panel.widget.programTerminated();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::EmptyPage));
    // The label for the collection time also carries the error message, whose wording depends on
    // the stage that was cut short.
    QCOMPARE(panel.text("labelElapsedMergeTime"), QStringLiteral("Error while running"));
    QVERIFY(panel.text("labelRuntime").startsWith(QStringLiteral("Runtime: ")));
}

void TestRuntimeControlWidget::sessionEndingWhileCollecting()
{
    Panel panel(4, 0, 0);
    panel.widget.profilingStarted();
    panel.widget.profilingStopped();
    panel.widget.analysisProgressChanged(0, 10);
    panel.widget.programTerminated();
    QCOMPARE(panel.page(), int(RuntimeControlWidget::EmptyPage));
    QCOMPARE(panel.text("labelElapsedMergeTime"), QStringLiteral("Error collecting data"));
    QCOMPARE(panel.text("labelNumProcs"), QStringLiteral("4 processes"));
}

void TestRuntimeControlWidget::narrowPanelKeepsItsFiguresWhole_data()
{
    QTest::addColumn<int>("stage");
    // Stages build on each other: 1 adds the stop, and 2 adds the stop and the collection.
    QTest::newRow("sampling") << 0;
    QTest::newRow("stopped") << 1;
    QTest::newRow("collecting") << 2;
}

// However narrow the window makes the panel, the counts and times read
// whole beside the stop controls; only the program's path is shortened.
void TestRuntimeControlWidget::narrowPanelKeepsItsFiguresWhole()
{
    QFETCH(int, stage);
    const QString program
            = QStringLiteral("/home/user/a/rather/long/path/to/the/examples/of/the/tools/wave_c");
    // 128 processes, a runtime with a breakdown and 1024 samples make the figures long, so that a
    // lack of room would show.
    Panel panel(128, 0, 0, program);
    panel.widget.profilingStarted();
    if (stage >= 1) {
        panel.clock = panel.clock.addSecs(3725);
        panel.widget.profilingStopped();
    }
    if (stage >= 2) {
        panel.widget.analysisProgressChanged(3, 0);
        panel.widget.gatherSamplesStarted(10, 1024);
    }
    panel.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel.widget));
    // A width of 1 is below what the layout allows, so the window ends up at its minimum size
    // hint. That hint therefore has to leave room for the figures.
    panel.widget.resize(1, panel.widget.height());
    QTRY_COMPARE(panel.widget.width(), panel.widget.minimumSizeHint().width());
    // Rendering makes the panel lay out and paint its labels at the new width before their elided
    // text is read.
    panel.widget.grab();
    int figures = 0;
    for (QLabel *label : panel.widget.findChildren<QLabel *>()) {
        const auto *elided = dynamic_cast<ElidedLabel *>(label);
        if (!elided || label->text().isEmpty())
            continue;
        if (label->objectName() == QLatin1String("labelProgramName")) {
            // Both ends of the path survive, so the shortening has to happen in the middle.
            QVERIFY(elided->elidedText().startsWith(QStringLiteral("/home/")));
            QVERIFY(elided->elidedText().endsWith(QStringLiteral("/wave_c")));
            continue;
        }
        QVERIFY2(elided->elidedText() == label->text(), qPrintable(label->objectName()));
        QVERIFY(panel.widget.rect().contains(label->geometry()));
        ++figures;
    }
    // Keeps the test from passing with nothing compared, as it would if the figures stopped being
    // elided labels or were all empty.
    QVERIFY(figures >= 2);
}

QTEST_MAIN(TestRuntimeControlWidget)
#include "tst_runtimecontrolwidget.moc"
