/*
 * Runs the locals view against a scripted back end and checks its rows, the commands sent, the
 * busy state and the log entries. Except for the wiring test, each test first creates a Job, which
 * provides the session, the process group and the current process. It then scripts the locals,
 * builds the view and calls refresh on the model. Answers arrive through the event loop, so the
 * tests wait with the QTRY macros, while a plain QCOMPARE right after a call checks what happens
 * before any event is processed. The session running query and the process groups are static
 * state, so they are set up and reset explicitly.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivlocalsactor.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A stopped job of two processes whose current process is rank 0, on the
// scripted back end, with a configuration store of its own.
struct Job
{
    // The members are complete before this body runs, so the fixture's session already exists when
    // the processes join the group.
    Job()
    {
        // The groups' registry owns the group.
        auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
        all->addProcesses(ranks("0-1"));
        all->setCurrentProcessByIndex(0);
        fixture.session->setStartupFinished(true);
    }
    // The body of a destructor runs before the members go, so the groups are destroyed while the
    // fixture still lives. One test destroys the groups itself, so this call can be the second
    // one.
    ~Job() { VProcessGroup::destroy(); }

    // The order of these members matters: the directory comes first because the paths of the
    // configuration are built from it, and it goes last because members are destroyed in reverse
    // order.
    QTemporaryDir dir;
    KIVConfig config {dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user"))};
    SessionFixture fixture {2};
};

// Turns the top-level rows into "name=value" strings from columns 0 and 1, so that one comparison
// covers number, order and content. Children are not visited: "s{m=2}" comes out as "s={...}".
QStringList rows(const VariableModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex name = model->index(row, 0);
        texts << name.data().toString() + QLatin1Char('=') + model->index(row, 1).data().toString();
    }
    return texts;
}

// Finds the timer by its type alone, so the result is the clearing timer only as long as the actor
// has no other QTimer below it. Without a timer the result is null.
QTimer *clearTimer(KIVLocalsActor *actor)
{
    return actor->findChild<QTimer *>();
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, with initTestCase before the
// first test and cleanupTestCase after the last. The slot ending in _data fills the table for the
// test of the same name, which then runs once for each row.
class tst_KIVLocalsPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void paneIsMadeOfItsSixObjects();
    void addToEvaluationsLeadsTheMenu();
    void opensWideEnoughForAPointer();
    void refreshShowsTheFramesLocals();
    void noCurrentProcessEmptiesThePane();
    void runningProcessEmptiesThePane();
    void answerInTimeReplacesTheRows();
    void lateAnswerClearsFirst();
    void answerWithoutLocalsEndsTheRefresh_data();
    void answerWithoutLocalsEndsTheRefresh();
    void newerRefreshWins();
    void burstOfChangesLogsOneLocalsEntry();
};

void tst_KIVLocalsPane::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, so the type has to be registered before a spy
    // is set on dataLogged.
    qRegisterMetaType<LogData>();
    // As the window answers it: from the end of the start-up until the
    // session goes. A pane that goes while its answers are due cancels them.
    ActorBase::setSessionRunningQuery([] {
        // The session is looked up at every call instead of being captured, because the tests
        // create and drop their sessions while this one query stays installed. Between two
        // sessions the answer is false.
        const VSystem2 *session = VSystem2::getVSystem2();
        return session && session->hasStartupFinished();
    });
}

void tst_KIVLocalsPane::cleanupTestCase()
{
    ActorBase::setSessionRunningQuery(nullptr);
}

// Needs no Job, since the constructor of the view alone has to create and connect these objects.
void tst_KIVLocalsPane::paneIsMadeOfItsSixObjects()
{
    KIVLocalsView view;
    VariableModel *model = view.model();
    // QCOMPARE wants both sides to have the same type, hence the casts to the base class here and
    // below.
    QCOMPARE(model->actor(), static_cast<VariableActor *>(view.actor()));
    QCOMPARE(view.actor()->parent(), &view);
    QVERIFY(view.actor()->simultaneousSilentActionsAllowed());
    KIVLocalsController *controller = view.controller();
    QCOMPARE(controller->parent(), &view);
    QCOMPARE(controller->peer()->model(), model);
    // The meta object gives the class of the object at run time, whatever the declared type of the
    // pointer returned by peer().
    QCOMPARE(QString(controller->peer()->metaObject()->className()),
             QStringLiteral("LocalsController"));
    KIVLocalsUi *ui = controller->ui();
    QVERIFY(ui);
    QCOMPARE(view.ui(), static_cast<VariableUi *>(ui));
    QCOMPARE(controller->peer()->ui(), static_cast<VariableUi *>(ui));
    QVERIFY(model->shouldEscapedTopLevelItem());
}

void tst_KIVLocalsPane::addToEvaluationsLeadsTheMenu()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("p=0x10,n=3"));
    KIVLocalsView view;
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QCOMPARE(view.actions().first()->text(), QStringLiteral("&Add to Evaluations"));
    QCOMPARE(view.actions().at(1)->text(), QStringLiteral("Add &Watchpoint"));
    QCOMPARE(view.actions().last()->text(), QStringLiteral("Sort &Members Alphabetically"));

    // The row's vector length goes with it, its print format does not.
    const QModelIndex p = view.model()->index(0, 0);
    // The length 4 is what turns "p" into "(*(p))@4" below. The hexadecimal format set next must
    // leave no trace in that expression.
    view.model()->setVectorElementCount(p, 4);
    view.model()->setViewMode(p, ViewModeHexadecimal);
    QTRY_VERIFY(!view.model()->isRefreshing());
    // The index is taken again because a QModelIndex must not be relied on once the model has
    // changed, and both settings above may have updated the row.
    view.setCurrentIndex(view.model()->index(0, 0));
    QAction *add = view.actions().first();
    QVERIFY(add->isEnabled());
    // The spy has to exist before the trigger. The signal is expected within trigger() itself, so
    // the count is compared without waiting.
    QSignalSpy added(view.controller()->ui(), &KIVCurrentLineLocalsUi::addToEvaluate);
    add->trigger();
    QCOMPARE(added.count(), 1);
    // The first at(0) picks the emission, the second its first argument.
    const QString expression = added.at(0).at(0).toString();
    QCOMPARE(expression, QStringLiteral("(*(p))@4"));
}

void tst_KIVLocalsPane::opensWideEnoughForAPointer()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("argv=0x7ffd5e8c2a48,n=3"));
    KIVLocalsView view;
    // As the window opens it: the configured name column, then the size
    // the pane asks for, before any locals arrived.
    view.resizeVariableNameColumn(170);
    view.resize(view.sizeHint());
    view.show();
    // Column widths and scroll bars are only meaningful once the window is laid out and exposed,
    // so the measurements wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);

    // The pointer's whole text fits its cell, and nothing scrolls.
    QCOMPARE(view.model()->index(0, 1).data().toString(), QStringLiteral("0x7ffd5e8c2a48"));
    // The call goes through QAbstractItemView, where this method is public. It is virtual, so the
    // view's own version still does the measuring.
    const int needed = static_cast<QAbstractItemView &>(view).sizeHintForColumn(1);
    QVERIFY2(view.columnWidth(1) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(view.columnWidth(1)).arg(needed)));
    QVERIFY(!view.horizontalScrollBar()->isVisible());
}

void tst_KIVLocalsPane::refreshShowsTheFramesLocals()
{
    Job job;
    // The second argument is the language reported with the locals. It has to end up as the
    // default language of the model, checked below as LanguageFortran.
    job.fixture.backend.setLocals(QStringLiteral("a=1,s{m=2},t=\"hi\""), QStringLiteral("fortran"));
    KIVLocalsView view;
    // Both spies are set before the refresh, because busyChanged is already emitted inside the
    // refresh() call.
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    QSignalSpy busy(view.actor(), &Actor::busyChanged);
    view.model()->refresh();
    // The refresh makes the pane busy until the answer.
    QCOMPARE(busy.count(), 1);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(rows(view.model()), (QStringList {"a=1", "s={...}", "t=\"hi\""}));
    QCOMPARE(view.model()->defaultLanguage(), LanguageFortran);
    QVERIFY(!view.actor()->isBusy());
    // One refresh sends one request, without parameters and only to rank 0, the current process,
    // although the job has two.
    const QList<ScriptedBackend::Sent> sent = job.fixture.backend.sentNamed(CMD_GET_VARIABLES);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, QStringLiteral("debugger"));
    QVERIFY(sent.at(0).responseExpected);
    QCOMPARE(sent.at(0).nodes, ranks("0"));
    QVERIFY(sent.at(0).parameters.isEmpty());
}

void tst_KIVLocalsPane::noCurrentProcessEmptiesThePane()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1"));
    KIVLocalsView view;
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 1);
    // With its group gone there is no current process any more, while the session and the back end
    // go on.
    VProcessGroup::destroy();
    // Created after the first refresh has filled the pane, so that the count below belongs to the
    // second one.
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    job.fixture.backend.clearSent();
    view.model()->refresh();
    // The rows go within the refresh() call, but the end of the refresh may be signalled later, so
    // only the signal is waited for.
    QCOMPARE(view.model()->rowCount(), 0);
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(job.fixture.backend.sent().isEmpty());
}

void tst_KIVLocalsPane::runningProcessEmptiesThePane()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1,b=2"));
    KIVLocalsView view;
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());
    // Gives row 1, which is "b", a length of 3. The end of the test looks for this number after
    // the row has been removed and filled in again.
    view.model()->setVectorElementCount(view.model()->index(1, 0), 3);
    // The row is evaluated again with its new length.
    QTRY_COMPARE(view.model()->pendingFetches(), 0);

    // The back end keeps the process running until it is paused.
    job.fixture.backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    VProcess::play(ranks("0"));
    QTRY_VERIFY(VProcess::getCurrent()->isRunning());
    job.fixture.backend.clearSent();
    // No event is processed between this call and the two checks, so the pane empties at once and
    // does not depend on the clearing timer.
    view.model()->refresh();
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(job.fixture.backend.sentNamed(CMD_GET_VARIABLES).isEmpty());

    // Stopped again: the next refresh fills it, with the row's setting kept.
    VProcess::pause(ranks("0"), false);
    QTRY_VERIFY(VProcess::getCurrent()->isReady());
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());
    // The old row was removed with the others, so the 3 must have been kept outside the row and
    // applied to the new "b".
    QCOMPARE(view.model()->variableItem(view.model()->index(1, 0)).vectorElementCount(), 3);
}

void tst_KIVLocalsPane::answerInTimeReplacesTheRows()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1"));
    KIVLocalsView view;
    view.model()->refresh();
    // Looked up before the event loop runs again, so neither the answer nor the timeout can have
    // come in between and the timer must still be active.
    QTimer *timer = clearTimer(view.actor());
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    // An answer has 100 milliseconds to replace the rows directly. Only after that are the old
    // rows cleared.
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isActive());
    QTRY_COMPARE(view.model()->rowCount(), 1);
    // The answer stopped the timer: nothing is cleared after it.
    QVERIFY(!timer->isActive());
}

void tst_KIVLocalsPane::lateAnswerClearsFirst()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1,b=2"));
    KIVLocalsView view;
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());

    // Held answers keep the request open past the 100 milliseconds, so the timer fires with
    // certainty.
    job.fixture.backend.setHoldAnswers(true);
    job.fixture.backend.setLocals(QStringLiteral("a=5,b=6"));
    view.model()->refresh();
    // No event has been processed since the refresh, so the timer cannot have fired and "a=1" and
    // "b=2" still stand.
    QCOMPARE(view.model()->rowCount(), 2);
    // The stale rows go while the request still runs.
    QTRY_COMPARE(view.model()->rowCount(), 0);
    QVERIFY(view.actor()->isBusy());
    job.fixture.backend.release();
    QTRY_COMPARE(rows(view.model()), (QStringList {"a=5", "b=6"}));
}

void tst_KIVLocalsPane::answerWithoutLocalsEndsTheRefresh_data()
{
    // The single column selects how the back end answers: with an exception, with a reply of a
    // different command, or with a list that has no locals.
    QTest::addColumn<QString>("answer");
    QTest::newRow("refused") << "refused";
    QTest::newRow("another kind of answer") << "other";
    QTest::newRow("no variables") << "empty";
}

void tst_KIVLocalsPane::answerWithoutLocalsEndsTheRefresh()
{
    QFETCH(QString, answer);
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1"));
    KIVLocalsView view;
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 1);
    QTRY_VERIFY(!view.model()->isRefreshing());

    if (answer == QLatin1String("empty")) {
        job.fixture.backend.setLocals(QString());
    } else {
        // Replaces the answer to this one command. The function runs later, when the command
        // arrives, so it captures the string by value. Each reply carries the uid and nodes of its
        // request, which ties it to the refresh under test.
        job.fixture.backend.setAnswer(
            CMD_GET_VARIABLES, [answer](const ScriptedBackend::Sent &sent) {
                if (answer == QLatin1String("other"))
                    return QStringList {ScriptedBackend::plainAnswerText(QStringLiteral("whatis"),
                                                                         sent.uid, sent.nodes)};
                return QStringList {ScriptedBackend::exceptionText(
                    sent.uid, sent.nodes, 1, QStringLiteral("No frame selected."))};
            });
    }
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    view.model()->refresh();
    // Ended, and the previous frame's locals are not left standing.
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(!view.actor()->isBusy());
    // A timer left running could clear the rows of a later refresh, so it must be stopped on these
    // paths too.
    QVERIFY(!clearTimer(view.actor())->isActive());
}

// Two refreshes are open at once and both answers are released together. Only "new=2" may be
// shown, and only one end of refresh may be signalled.
void tst_KIVLocalsPane::newerRefreshWins()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("old=1"));
    KIVLocalsView view;
    job.fixture.backend.setHoldAnswers(true);
    view.model()->refresh();
    job.fixture.backend.setLocals(QStringLiteral("new=2"));
    view.model()->refresh();
    // The second refresh does not wait for the first: both requests have gone out.
    QCOMPARE(job.fixture.backend.sentNamed(CMD_GET_VARIABLES).size(), 2);
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    job.fixture.backend.release();
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(rows(view.model()), QStringList {"new=2"});
    // The extra turns of the event loop give an answer to the older request time to show up, so
    // that the repeated checks would catch it overwriting the rows or ending a refresh twice.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rows(view.model()), QStringList {"new=2"});
    QCOMPARE(refreshed.count(), 1);
}

void tst_KIVLocalsPane::burstOfChangesLogsOneLocalsEntry()
{
    Job job;
    job.fixture.backend.setLocals(QStringLiteral("a=1,b=2"));
    KIVLocalsView view;
    QCOMPARE(view.controller()->logMode(), LogData::Locals);
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    // An empty pane logs nothing.
    view.model()->clear();
    QCoreApplication::processEvents();
    QCOMPARE(logged.count(), 0);

    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());
    // Filling the pane may log more than once, so the test asks for at least one entry and
    // examines the last.
    QTRY_VERIFY(logged.count() > 0);
    const LogData entry = logged.last().at(0).value<LogData>();
    QCOMPARE(entry.type(), LogData::Locals);
    // The keys of a QVariantMap are sorted, so this comparison says which locals were logged but
    // not in which order the pane shows them.
    QCOMPARE(entry.data().toMap().keys(), (QStringList {"a", "b"}));
    QVERIFY(entry.ranks().isEmpty());

    // Many changes in one go: one entry.
    logged.clear();
    VariableModel *model = view.model();
    // Rows 0 and 1 take turns, and each of the 20 type names differs from the others, so no step
    // repeats a value. The loop never returns to the event loop, which is what makes this one
    // burst.
    for (int i = 0; i < 20; ++i)
        model->setType(model->index(i % 2, 0), QStringLiteral("long %1").arg(i));
    QTRY_COMPARE(logged.count(), 1);
    // A second entry would come late, so the count is checked again after some more events.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(logged.count(), 1);
    QCOMPARE(logged.at(0).at(0).value<LogData>().type(), LogData::Locals);
}

// Supplies a main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_KIVLocalsPane)
#include "tst_kivlocalspane.moc"
