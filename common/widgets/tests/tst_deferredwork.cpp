/*
 * Checks helpers that act later or in answer to events: queued runnables, queued message boxes,
 * one-shot connections, a visibility watcher and a dialog that keeps its height to its layout. The
 * tests start the work, let the event loop turn through the QTRY macros or processEvents, and then
 * read counters or collected values. Objects waiting for deferred deletion are flushed explicitly
 * where a result depends on them being gone. A message box blocks in its own event loop, so it is
 * answered by a timer that must be started before the box opens.
 */
#include "common/widgets/fixedheightdialog.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "common/widgets/qqueuedrunnable.h"
#include "common/widgets/singleshotconnection.h"
#include "common/widgets/visibilitywatcher.h"

#include "modalanswer.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

// Counts the calls of its slots.
class Receiver : public QObject
{
    Q_OBJECT

public:
    int yesCalls = 0;
    int noCalls = 0;
    int finishedCalls = 0;
    int plainCalls = 0;
    QMessageBox::StandardButton lastButton = QMessageBox::NoButton;

    // receivers() is protected in QObject, so the class has to expose the count itself.
    int fireConnections() const { return receivers(SIGNAL(fire())); }

public slots:
    void onYes() { ++yesCalls; }
    void onNo() { ++noCalls; }
    // The tests name this slot in a SLOT() string, which is matched as text at run time, so the
    // parameter type must keep this spelling.
    void onFinished(QMessageBox::StandardButton button)
    {
        ++finishedCalls;
        lastButton = button;
    }
    void onPlain() { ++plainCalls; }

signals:
    void fire();
};

class CountingRunnable : public QQueuedRunnable
{
public:
    explicit CountingRunnable(int *runs, QObject *parent = nullptr)
        : QQueuedRunnable(parent)
        , mRuns(runs)
    {
    }
    void run() override { ++*mRuns; }

private:
    // Points to a counter of the test, which must outlive the runnable: the count is read after
    // the runnable has deleted itself.
    int *mRuns;
};

class tst_DeferredWork : public QObject
{
    Q_OBJECT

private slots:
    void runnableRunsOnceLaterAndGoes();
    void runnableDiesWithParent();
    void question_data();
    void question();
    void informationGetsAcceptDefault();
    void warningWithoutReceiverIsShown();
    void parentGoesWhileBoxShown();
    void singleShotTwiceInOneTurn();
    void singleShotNeverAfterDeletion();
    void singleShotReceiverDestroyed();
    void visibilityWatcher();
    void fixedHeightFollowsHint();
};

void tst_DeferredWork::runnableRunsOnceLaterAndGoes()
{
    int runs = 0;
    // Becomes null when the object is deleted, which makes the self-deletion visible. The runnable
    // has no parent that could delete it instead.
    QPointer<CountingRunnable> runnable = new CountingRunnable(&runs);
    runnable->enqueue(0);
    // Even a delay of 0 must not run the work inside enqueue.
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(runnable.isNull());

    QPointer<CountingRunnable> delayed = new CountingRunnable(&runs);
    delayed->enqueue(30);
    QTRY_COMPARE(runs, 2);
    QTRY_VERIFY(delayed.isNull());
}

void tst_DeferredWork::runnableDiesWithParent()
{
    int runs = 0;
    auto parent = std::make_unique<QObject>();
    auto *runnable = new CountingRunnable(&runs, parent.get());
    runnable->enqueue(0);
    // Deletes the runnable with its parent while its run is still pending.
    parent.reset();
    // The loop is turned twice, so that a call posted only during the first turn would be noticed
    // too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

void tst_DeferredWork::question_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("yes");
    QTest::addColumn<int>("no");

    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("yes") << yesNo << int(QMessageBox::Yes) << 1 << 0;
    QTest::newRow("no") << yesNo << int(QMessageBox::No) << 0 << 1;
    QTest::newRow("ok calls neither") << okCancel << int(QMessageBox::Ok) << 0 << 0;
    QTest::newRow("cancel calls neither") << okCancel << int(QMessageBox::Cancel) << 0 << 0;
}

void tst_DeferredWork::question()
{
    QFETCH(int, buttons);
    QFETCH(int, click);
    QFETCH(int, yes);
    QFETCH(int, no);

    Receiver receiver;
    QString shownText;
    QQueuedMessageBox::question(nullptr, "Title", "Go on?", QMessageBox::StandardButtons(buttons),
                                QMessageBox::NoButton, &receiver, SLOT(onYes()), &receiver,
                                SLOT(onNo()));
    // Nothing is shown while the caller's handler still runs.
    QVERIFY(!QApplication::activeModalWidget());
    // The box is queued but not yet open, so the polling timer is in place before the box starts
    // its own loop.
    clickNextMessageBox(&receiver, QMessageBox::StandardButton(click), &shownText);
    QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), 10000);
    QCOMPARE(shownText, QStringLiteral("Go on?"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // One more turn for a slot call that may still be queued; without it the rows that expect 0
    // could pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.yesCalls, yes);
    QCOMPARE(receiver.noCalls, no);
}

void tst_DeferredWork::informationGetsAcceptDefault()
{
    Receiver receiver;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QQueuedMessageBox::information(nullptr, "Title", "Done", QMessageBox::Ok, QMessageBox::NoButton,
                                   &receiver, SLOT(onFinished(QMessageBox::StandardButton)));
    clickNextMessageBox(&receiver, QMessageBox::Ok, nullptr, &defaultButton);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.finishedCalls, 1, 10000);
    // The call passed NoButton as the default, so the box has to choose Ok by itself.
    QCOMPARE(defaultButton, QMessageBox::Ok);
    QCOMPARE(receiver.lastButton, QMessageBox::Ok);
}

void tst_DeferredWork::warningWithoutReceiverIsShown()
{
    QObject context;
    QString shownText;
    // Nobody is told the answer; the context object below serves only to own the answering timer.
    QQueuedMessageBox::warning(nullptr, "Title", "Careful", QMessageBox::Ok);
    clickNextMessageBox(&context, QMessageBox::Ok, &shownText);
    QTRY_COMPARE_WITH_TIMEOUT(shownText, QStringLiteral("Careful"), 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void tst_DeferredWork::parentGoesWhileBoxShown()
{
    auto *parent = new QWidget;
    Receiver receiver;
    QQueuedMessageBox::warning(parent, "Title", "Going", QMessageBox::Ok, QMessageBox::NoButton,
                               &receiver, SLOT(onFinished(QMessageBox::StandardButton)));
    bool deleted = false;
    // The answer deletes the parent instead of clicking a button, so the box has to go while its
    // own event loop is still running. Once it is deleted, the QPointer in answerNextModal reads
    // null and the next tick stops the timer.
    answerNextModal<QMessageBox>(&receiver, [&](QMessageBox *) {
        delete parent;
        deleted = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(deleted, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No button was chosen, so the receiver must not be told of one.
    QCOMPARE(receiver.finishedCalls, 0);
}

void tst_DeferredWork::singleShotTwiceInOneTurn()
{
    Receiver sender;
    Receiver receiver;
    singleshot_connect(&sender, SIGNAL(fire()), &receiver, SLOT(onPlain()));
    emit sender.fire();
    emit sender.fire();
    // The connection lasts until its deferred deletion, so two signals in the same turn are both
    // delivered. The slot must therefore bear more than one call.
    QCOMPARE(receiver.plainCalls, 2);
}

void tst_DeferredWork::singleShotNeverAfterDeletion()
{
    Receiver sender;
    Receiver receiver;
    singleshot_connect(&sender, SIGNAL(fire()), &receiver, SLOT(onPlain()));
    emit sender.fire();
    // Deferred deletions wait for the event loop, which does not run in this slot; this carries
    // them out at once, between the two signals.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit sender.fire();
    QCOMPARE(receiver.plainCalls, 1);
}

void tst_DeferredWork::singleShotReceiverDestroyed()
{
    Receiver sender;
    auto receiver = std::make_unique<Receiver>();
    singleshot_connect(&sender, SIGNAL(fire()), receiver.get(), SLOT(onPlain()));
    // One singleshot_connect makes two connections to the signal. Qt drops those whose receiver is
    // destroyed, so the 0 below needs the helper's connection object to be gone as well.
    QCOMPARE(sender.fireConnections(), 2);
    receiver.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The connection object went with the receiver: nothing is left that
    // could call the dead receiver.
    QCOMPARE(sender.fireConnections(), 0);
    emit sender.fire();
}

void tst_DeferredWork::visibilityWatcher()
{
    QWidget widget;
    // Declared after the widget and so destroyed before it. Qt forgets a destroyed event filter,
    // so the end of the widget cannot reach the lambdas and the list they write to.
    VisibilityWatcher watcher;
    widget.installEventFilter(&watcher);
    QStringList seen;
    connect(&watcher, &VisibilityWatcher::shown, this, [&] { seen << "shown"; });
    connect(&watcher, &VisibilityWatcher::hidden, this, [&] { seen << "hidden"; });
    connect(&watcher, &VisibilityWatcher::visibilityChanged, this,
            [&](bool visible) { seen << (visible ? "true" : "false"); });
    widget.show();
    widget.hide();
    widget.show();
    // Each change sends its own signal first and visibilityChanged after it. Show and hide events
    // are delivered within the calls, so no event loop turn is needed.
    QCOMPARE(seen, QStringList({"shown", "true", "hidden", "false", "shown", "true"}));
    QVERIFY(widget.isVisible());
}

void tst_DeferredWork::fixedHeightFollowsHint()
{
    FixedHeightDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel("one line", &dialog);
    layout->addWidget(label);
    QVERIFY(dialog.isFixedSizeConstraint());
    dialog.show();
    // The height settles only once layout events have been handled, hence the retry. A minimum
    // equal to the maximum then pins it.
    QTRY_COMPARE(dialog.maximumHeight(), dialog.minimumSizeHint().height());
    QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
    QCOMPARE(dialog.height(), dialog.minimumSizeHint().height());

    const int oneLine = dialog.height();
    label->setText("one line\ntwo lines\nthree lines\nfour lines");
    // A new label text only posts a layout request, so the growth comes with a later turn of the
    // event loop.
    QTRY_VERIFY(dialog.height() > oneLine);
    QCOMPARE(dialog.height(), dialog.minimumSizeHint().height());

    dialog.setFixedHeightConstraint(false);
    QVERIFY(!dialog.isFixedSizeConstraint());
    QVERIFY(dialog.isSizeGripEnabled());
    // Releasing the constraint has to lift the maximum as well: QWIDGETSIZE_MAX is Qt's value for
    // no limit.
    QCOMPARE(dialog.maximumHeight(), QWIDGETSIZE_MAX);
    // 200 pixels above the fitted height, which the dialog can keep only if the layout no longer
    // pulls it back.
    dialog.resize(dialog.width(), dialog.height() + 200);
    QTRY_VERIFY(dialog.height() > dialog.minimumSizeHint().height());

    dialog.setFixedHeightConstraint(true);
    QVERIFY(!dialog.isSizeGripEnabled());
    // Switching the constraint on again has to shrink the enlarged dialog without any change to
    // its contents.
    QTRY_COMPARE(dialog.height(), dialog.minimumSizeHint().height());
}

QTEST_MAIN(tst_DeferredWork)
#include "tst_deferredwork.moc"
