/*
 * Drives ProgressWidget through the receive slots of a ProgressObject and reads the result from
 * its child widgets, which are looked up by object name. The cases cover the page shown at each
 * kind of end, the bar and label texts, an object destroyed before its widget, and a widget
 * deleted during its own update. ProgressDialog is tested apart, for how a fraction becomes a
 * percentage and when it closes the dialog.
 */
#include "common/tasks/progressobject.h"
#include "common/widgets/progresswidget.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QtTest>

class tst_ProgressWidget : public QObject
{
    Q_OBJECT

private slots:
    void withoutObject();
    void updateMayRunEventsThatDeleteIt_data();
    void updateMayRunEventsThatDeleteIt();
    void endPages_data();
    void endPages();
    void abortWithoutReasonShowsNoBox();
    void followsTheObject();
    void overrideText();
    void forgetsADestroyedObject();
    void dialogFraction_data();
    void dialogFraction();
};

// Finds the page stack by object name. findChild() gives null if the name changes in the widget,
// and the callers use the result unchecked.
static QStackedWidget *stack(ProgressWidget &widget)
{
    return widget.findChild<QStackedWidget *>(QStringLiteral("finishedTickStack"));
}

static QString pleaseWait(ProgressWidget &widget)
{
    return widget.findChild<QLabel *>(QStringLiteral("labelPleaseWait"))->text();
}

void tst_ProgressWidget::withoutObject()
{
    // The label shows rich text, so the angle brackets of the title must arrive escaped or they
    // would be read as a tag.
    ProgressWidget widget(QStringLiteral("Loading <files>"));
    QCOMPARE(pleaseWait(widget), QStringLiteral("<strong>Loading &lt;files&gt;</strong>"));
    QCOMPARE(stack(widget)->currentIndex(), int(ProgressWidget::EmptyPage));
    QVERIFY(!widget.findChild<QProgressBar *>(QStringLiteral("progressBar"))->isEnabled());
    // The braces matter: with parentheses around QString() this would declare a function. A null
    // text has to leave the label empty, without a bare pair of strong tags.
    ProgressWidget empty{QString()};
    QVERIFY(pleaseWait(empty).isEmpty());
}

void tst_ProgressWidget::endPages_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("page");
    QTest::newRow("running") << "running" << int(ProgressWidget::EmptyPage);
    QTest::newRow("finished") << "finished" << int(ProgressWidget::DonePage);
    QTest::newRow("cancelled") << "cancelled" << int(ProgressWidget::AbortPage);
    QTest::newRow("aborted") << "aborted" << int(ProgressWidget::AbortPage);
}

void tst_ProgressWidget::endPages()
{
    QFETCH(QString, end);
    QFETCH(int, page);

    ProgressObject progress(QStringLiteral("Job"), QStringLiteral("Wait"));
    ProgressWidget widget(&progress);
    progress.receiveRunning();
    // The running row matches no branch, so the widget stays on EmptyPage after receiveRunning()
    // alone.
    if (end == QLatin1String("finished"))
        progress.receiveFinished();
    else if (end == QLatin1String("cancelled"))
        progress.receiveCancelled();
    else if (end == QLatin1String("aborted"))
        progress.receiveAborted(QString(), QString());
    QCOMPARE(stack(widget)->currentIndex(), page);
    QVERIFY(widget.findChild<QProgressBar *>(QStringLiteral("progressBar"))->isEnabled());
}

void tst_ProgressWidget::abortWithoutReasonShowsNoBox()
{
    ProgressObject progress(QStringLiteral("Job"), QStringLiteral("Wait"));
    ProgressWidget widget(&progress);
    QSignalSpy displayed(&widget, &ProgressWidget::abortedAndErrorDisplayed);
    // Taken after the widget exists, as it is a top-level window itself; an error box would then
    // raise the count by one.
    const int windowsBefore = QApplication::topLevelWidgets().size();
    progress.receiveAborted(QString(), QStringLiteral("details"));
    // The signal comes once even though the empty reason means that no box is shown, so whoever
    // waits for it still goes on.
    QCOMPARE(displayed.count(), 1);
    QCOMPARE(stack(widget)->currentIndex(), int(ProgressWidget::AbortPage));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
}

void tst_ProgressWidget::followsTheObject()
{
    ProgressObject progress(QStringLiteral("Job"), QStringLiteral("Wait"));
    ProgressWidget widget(&progress);
    progress.receiveProgressUpdated(40, QStringLiteral("file 4 of 10"), QStringLiteral("Reading"));
    QCOMPARE(widget.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 40);
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("labelStatus"))->text(),
             QStringLiteral("file 4 of 10"));
    QCOMPARE(pleaseWait(widget), QStringLiteral("<strong>Reading</strong>"));
    // Finishing alone moves the bar from 40 to 100; no update with 100 was sent.
    progress.receiveFinished();
    QCOMPARE(widget.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 100);
}

void tst_ProgressWidget::overrideText()
{
    ProgressObject progress(QStringLiteral("Job"), QStringLiteral("Wait"));
    ProgressWidget widget(&progress);
    widget.setOverridePleaseWaitText(QStringLiteral("Mine"));
    progress.receiveProgressUpdated(10, QString(), QStringLiteral("Theirs"));
    QCOMPARE(pleaseWait(widget), QStringLiteral("<strong>Mine</strong>"));
    // Clearing the override brings back Theirs, which arrived while Mine was shown, so the widget
    // must remember texts it does not display.
    widget.setOverridePleaseWaitText(QString());
    QCOMPARE(pleaseWait(widget), QStringLiteral("<strong>Theirs</strong>"));
    progress.receiveProgressUpdated(20, QString(), QStringLiteral("Later"));
    QCOMPARE(pleaseWait(widget), QStringLiteral("<strong>Later</strong>"));
}

void tst_ProgressWidget::forgetsADestroyedObject()
{
    // Held by pointer so that it can be destroyed before the widget, the reverse of the usual
    // order on the stack.
    auto progress = std::make_unique<ProgressObject>(QStringLiteral("Job"), QStringLiteral("W"));
    ProgressWidget widget(progress.get());
    progress->receiveFinished();
    progress.reset();
    QVERIFY(!widget.progressObject());
    // The finished state went with the object: the update must not reach for it and falls back
    // from DonePage to EmptyPage.
    widget.updateRunningStatus(false);
    QCOMPARE(stack(widget)->currentIndex(), int(ProgressWidget::EmptyPage));
}

void tst_ProgressWidget::dialogFraction_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("closed");
    QTest::newRow("start") << 0.0 << 0 << false;
    // The percentage is cut off, not rounded: 99.9 gives 99, so 100 appears only together with
    // closing. Beyond the end, 1.5 is held at 100.
    QTest::newRow("almost") << 0.999 << 99 << false;
    QTest::newRow("done") << 1.0 << 100 << true;
    QTest::newRow("past the end") << 1.5 << 100 << true;
}

void tst_ProgressWidget::dialogFraction()
{
    QFETCH(double, fraction);
    QFETCH(int, value);
    QFETCH(bool, closed);

    ProgressDialog dialog;
    dialog.setMinimumDuration(0);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.setProgress(fraction);
    QCOMPARE(dialog.value(), value);
    QCOMPARE(accepted.count(), closed ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !closed);
    dialog.reset();
    QCOMPARE(dialog.value(), 0);
}

void tst_ProgressWidget::updateMayRunEventsThatDeleteIt_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("progress") << false;
    QTest::newRow("abort") << true;
}

void tst_ProgressWidget::updateMayRunEventsThatDeleteIt()
{
    // Queued work that deletes it (the page that holds it closed meanwhile)
    // runs under the update, which touches nothing of it afterwards.
    QFETCH(bool, abort);
    // On the heap, because the queued call deletes it; the QPointer turns null when that happens.
    auto *widget = new ProgressWidget(QStringLiteral("Loading"));
    QPointer<ProgressWidget> guard(widget);
    ProgressObject progress(QStringLiteral("Job"), QStringLiteral("Wait"));
    widget->setProgressObject(&progress);
    // Queued, so it runs only once events are processed. The test runs no event loop itself before
    // the check, so a null guard shows that the update did.
    QMetaObject::invokeMethod(
            qApp, [guard] { delete guard.data(); }, Qt::QueuedConnection);
    if (abort)
        widget->updateAborted(true);
    else
        widget->updateProgressBar(50, true);
    QVERIFY(!guard);
}

// The widgets need a QApplication, which QTEST_MAIN creates when building with QtWidgets.
QTEST_MAIN(tst_ProgressWidget)
#include "tst_progresswidget.moc"
