/*
 * Exercises KIVVariableActor against a scripted backend and checks which requests it sends and
 * what the answers do to a VariableModel. A test builds a Pane, scripts an answer under a command
 * name, calls the actor directly or through the model, and then reads the recorded requests, the
 * busy state, the pending fetches or the rows. Requests are recorded as soon as they are made, but
 * answers take effect in later event loop turns, so results are waited for with the QTRY macros.
 * Holding answers back opens a gap in which a test can cancel, replace rows or look at the busy
 * state. Running ranks, the current group and the focus mode are static state shared by the tests,
 * which is why cleanup() resets them.
 */
#include "paneanswers.h"
#include "variableviewtesting.h"

#include "debugger/session/actorbase.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/kivvariableactor.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"
#include "testing/envsetting.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using paneanswers::variables;
using variableviewtesting::populate;

namespace {

// A pane whose refresh asks nothing: the shared requests are under test.
class PaneActor : public KIVVariableActor
{
public:
    using KIVVariableActor::KIVVariableActor;
    // What remains is the cancelling half of a refresh. It adds no entry to the backend's record,
    // so tests can compare exact request counts.
    void refresh() override { cancel(); }
};

// A session of four processes, all in the current group, with a pane on
// rank 0 whose session has finished starting.
struct Pane
{
    // Index 0 of ranks 0 to 3 is rank 0, which is why requests for a single process are expected
    // to go to nodes "0" throughout.
    Pane()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-3"));
        all.setCurrentProcessByIndex(0);
        // The query is static and captures this Pane, so a Pane must stay where it was built. It
        // reads the flag at each call, so a test can change started after construction.
        ActorBase::setSessionRunningQuery([this] { return started; });
        model = new VariableModel(&view);
        actor = new PaneActor(model, &view);
        // The actor is in place before the view gets the model, so a request caused by attaching
        // the view would already find it.
        model->setActor(actor);
        view.setModel(model);
    }
    // Without this the static query would keep a pointer to a destroyed Pane. The body runs before
    // the members go, so the query is cleared while the view, group and session are still whole.
    ~Pane() { ActorBase::setSessionRunningQuery(nullptr); }

    // Returns a list by value, so a list taken earlier does not grow with later requests; a test
    // has to ask again.
    QList<ScriptedBackend::Sent> sent(const QString &name) const
    {
        return fixture.backend.sentNamed(name);
    }

    // Member order matters: the session is built first and destroyed last, so the group and the
    // view, declared after it, go away while the backend still exists.
    SessionFixture fixture {4};
    VProcessGroup all;
    bool started = true;
    TestVariableView view;
    VariableModel *model = nullptr;
    PaneActor *actor = nullptr;
};

// Reads column 0, the names; the tests read values from column 1. An invalid parent gives the
// top-level rows.
QStringList childNames(const VariableModel *model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, apart from cleanup(), which it calls after every test
// and data row, and the _data slots, which fill the table for the slot of the same name.
class tst_KIVVariableActor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fetchPutsTheAnswerUnderTheRow();
    void fetchWithoutRootIsBusyAndEnds();
    void fetchStripsOuterLevels();
    void fetchForAGoneRowOnlyEnds();
    void fetchWithoutReadyProcessEndsAtOnce();
    void cancelledFetchStillEnds();
    void sparklines_data();
    void sparklines();
    void sparklineAnswerReachesTheModel();
    void cancelledSparklinesAreDropped();
    void typeAnswer_data();
    void typeAnswer();
    void typeWhileBusyAsksNothing();
    void setValueSendsTheVariable();
    void slowAnswerClearsTheValues();
    void fastAnswerKeepsTheValues();
    void answerInTheTurnOfTheTimeoutKeepsTheValues();
};

// Also runs after a failed test, when the test's own Pane has already been destroyed. Ranks left
// running would make the next test's requests be refused, and a left-over focus would change which
// sparkline command is sent.
void tst_KIVVariableActor::cleanup()
{
    const ProcessSet running = VProcess::getRunningSet();
    VProcess::setRunning(running, false);
    VProcessGroup::destroy();
    Morphable::setFocusMode(FocusGroup);
}

// The answer is held so that both forms of isBusy() can be checked while the request is
// outstanding: the plain form leaves out a fetch for an existing row, the form with true counts
// it.
void tst_KIVVariableActor::fetchPutsTheAnswerUnderTheRow()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("s=\\{...\\},n=1"), LanguageC);
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                                   variables(QStringLiteral("s{a=1,b=2}"), QStringLiteral("c")));
    const QModelIndex s = pane.model->index(0, 0);
    pane.fixture.backend.setHoldAnswers(true);
    pane.actor->fetchMore(s, QStringLiteral("s"), 0);
    // A fetch for an existing row keeps the pane free.
    QVERIFY(!pane.actor->isBusy());
    QVERIFY(pane.actor->isBusy(true));
    pane.fixture.backend.release();
    // The answer's outer level s is the row itself, so with 0 levels to strip only its members a
    // and b appear below it.
    QTRY_COMPARE(childNames(pane.model, s), (QStringList {"a", "b"}));
    const QList<ScriptedBackend::Sent> sent = pane.sent(CMD_EVALUATE_EXPRESSION);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0"));
    QCOMPARE(sent.first().parameters.value("expression").toString(), QString("s"));
    QCOMPARE(sent.first().parameters.value("limit").toString(), QString("1000"));
    // Values without a language of their own take the answer's.
    QCOMPARE(pane.model->variableItem(pane.model->index(0, 0, s)).actualLanguage(), LanguageC);
}

// An invalid index means there is no row to wait on, so the fetch counts as the pane's own request
// and makes plain isBusy() true, unlike a fetch for an existing row.
void tst_KIVVariableActor::fetchWithoutRootIsBusyAndEnds()
{
    Pane pane;
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, variables(QStringLiteral("x=1")));
    pane.fixture.backend.setHoldAnswers(true);
    QSignalSpy busy(pane.actor, &Actor::busyChanged);
    // The refresh has to come before the fetch, because a refresh cancels outstanding requests and
    // would drop a fetch already under way. It sends nothing itself, so the last check depends on
    // the fetch coming to its end.
    pane.model->refresh();
    pane.actor->fetchMore(QModelIndex(), QStringLiteral("x"), 0);
    QVERIFY(pane.actor->isBusy());
    // One signal for the start of the fetch; the refresh before it must not have emitted any.
    QCOMPARE(busy.count(), 1);
    pane.fixture.backend.release();
    QTRY_VERIFY(!pane.actor->isBusy());
    QCOMPARE(busy.last().at(0).toBool(), false);
    // The fetch ended: nothing keeps the refresh from ending.
    QTRY_VERIFY(!pane.model->isRefreshing());
}

void tst_KIVVariableActor::fetchStripsOuterLevels()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("m=\\{...\\}"), LanguageC);
    // The answer for a[1][2] nests it in two levels that belong to parents.
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                                   variables(QStringLiteral("a{row{m{x=1,y=2}}}")));
    const QModelIndex m = pane.model->index(0, 0);
    // Two levels are stripped: a and row are dropped, m is the row that was asked for, and its
    // members x and y become the children.
    pane.actor->fetchMore(m, QStringLiteral("a[1][2]"), 2);
    QTRY_COMPARE(childNames(pane.model, m), (QStringList {"x", "y"}));
}

// An answer may come after its row has been replaced. It must still lower the pending count, but
// must not add rows anywhere.
void tst_KIVVariableActor::fetchForAGoneRowOnlyEnds()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("s=\\{...\\}"), LanguageC);
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, variables(QStringLiteral("s{a=1}")));
    pane.fixture.backend.setHoldAnswers(true);
    // Fetched through the model rather than the actor, because pendingFetches() is the model's
    // count.
    pane.model->fetchMore(pane.model->index(0, 0));
    QCOMPARE(pane.model->pendingFetches(), 1);
    // Replaces s by t while the answer is held, so the row the fetch was made for no longer exists
    // when the answer is released.
    populate(*pane.model, QStringLiteral("t=2"), LanguageC);
    pane.fixture.backend.release();
    QTRY_COMPARE(pane.model->pendingFetches(), 0);
    QCOMPARE(childNames(pane.model, QModelIndex()), QStringList {"t"});
    // Row 0 is now t. No children here means the member a was not put under the row that took the
    // place of s.
    QCOMPARE(pane.model->rowCount(pane.model->index(0, 0)), 0);
}

// Covers the two ways of having nobody to ask: the current process is running, or index -1 leaves
// no current process. The counts are compared without waiting, so the fetch has to end within
// fetchMore() itself.
void tst_KIVVariableActor::fetchWithoutReadyProcessEndsAtOnce()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("s=\\{...\\}"), LanguageC);
    VProcess::setRunning(ranks("0"), true);
    pane.model->fetchMore(pane.model->index(0, 0));
    QCOMPARE(pane.model->pendingFetches(), 0);
    pane.all.setCurrentProcessByIndex(-1);
    pane.model->fetchMore(pane.model->index(0, 0));
    QCOMPARE(pane.model->pendingFetches(), 0);
    QVERIFY(pane.sent(CMD_EVALUATE_EXPRESSION).isEmpty());
}

void tst_KIVVariableActor::cancelledFetchStillEnds()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("s=\\{...\\}"), LanguageC);
    pane.fixture.backend.setHoldAnswers(true);
    pane.model->fetchMore(pane.model->index(0, 0));
    QCOMPARE(pane.model->pendingFetches(), 1);
    // A refresh cancels every outstanding request of the pane; the fetch
    // it cancelled must not stay counted, or no refresh would end again.
    pane.actor->cancel();
    // The answers are still held and are not released in this test, so the count has to fall
    // because of the cancel and not because of an answer.
    QTRY_COMPARE(pane.model->pendingFetches(), 0);
    QSignalSpy refreshed(pane.model, &VariableModel::modelRefreshed);
    pane.model->refresh();
    // Ended by hand, since the pane's refresh sends no request whose answer could end it.
    pane.model->endModelRefresh();
    QTRY_COMPARE(refreshed.count(), 1);
}

// An empty "sent" means that no request is expected. Group focus sends the list command to the
// ready ranks of the group; process and thread focus send the across-threads command to rank 0.
// The setting and a Python frame hold back the second command but not the first.
void tst_KIVVariableActor::sparklines_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QByteArray>("disable");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("python");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("nodes");
    const QString list = CMD_EVALUATE_EXPRESSION_LIST;
    const QString threads = CMD_EVALUATE_EXPRESSION_LIST_ACROSS_THREADS;
    const QByteArray unset;
    QTest::newRow("group") << int(FocusGroup) << unset << true << "" << false << true << false
                           << list << "0-3";
    // With ranks 1 and 3 of the four running, 0 and 2 are left to ask.
    QTest::newRow("group: ready ranks only")
        << int(FocusGroup) << unset << true << "1,3" << false << true << false << list << "0,2";
    QTest::newRow("group ignores the setting")
        << int(FocusGroup) << QByteArray("1") << true << "" << false << true << false << list
        << "0-3";
    QTest::newRow("process") << int(FocusProcess) << unset << true << "" << false << true << false
                             << threads << "0";
    QTest::newRow("thread") << int(FocusThread) << unset << true << "" << false << true << false
                            << threads << "0";
    QTest::newRow("process, disabled") << int(FocusProcess) << QByteArray("1") << true << ""
                                       << false << true << false << "" << "";
    // Together with the "off" row this shows that the value is read and not just its presence:
    // "yes" disables, "off" does not.
    QTest::newRow("thread, disabled by any word")
        << int(FocusThread) << QByteArray("yes") << true << "" << false << true << false << ""
        << "";
    QTest::newRow("process, setting off") << int(FocusProcess) << QByteArray("off") << true << ""
                                          << false << true << false << threads << "0";
    QTest::newRow("not started") << int(FocusGroup) << unset << false << "" << false << true
                                 << false << "" << "";
    QTest::newRow("python frame") << int(FocusProcess) << unset << true << "" << true << true
                                  << false << "" << "";
    QTest::newRow("python frame in group focus")
        << int(FocusGroup) << unset << true << "" << true << true << false << list << "0-3";
    QTest::newRow("no current group") << int(FocusGroup) << unset << true << "" << false << false
                                      << false << "" << "";
    QTest::newRow("busy") << int(FocusGroup) << unset << true << "" << false << true << true << ""
                          << "";
}

void tst_KIVVariableActor::sparklines()
{
    QFETCH(int, focus);
    QFETCH(QByteArray, disable);
    QFETCH(bool, started);
    QFETCH(QString, running);
    QFETCH(bool, python);
    QFETCH(bool, group);
    QFETCH(bool, busy);
    QFETCH(QString, sent);
    QFETCH(QString, nodes);
    // Declared before the Pane, so the variable is set while the actor is built as well as when it
    // builds the request, and the setting outlives both.
    EnvSetting setting("STRIX_DISABLE_THREAD_SPARKLINES", disable);
    Pane pane;
    pane.started = started;
    Morphable::setFocusMode(FocusMode(focus));
    if (python) {
        // The scripted frames are in C files: this one is renamed.
        pane.fixture.backend.setAnswer(
            QStringLiteral("get threads"), [](const ScriptedBackend::Sent &sent) {
                const QString text = ScriptedBackend::threadsText(
                    sent.uid, sent.nodes,
                    ScriptedBackend::threadsFromStacks({QStringLiteral("main;solver")}));
                return QStringList {QString(text).replace(QLatin1String("solver.c"),
                                                          QLatin1String("solver.py"))};
            });
        VProcess *process = VProcess::getVProcessByRank(0);
        process->getThreads();
        // getThreads() only starts the request; the stack exists once the scripted answer has been
        // taken in.
        QTRY_VERIFY(process->getCurrentStack());
        const StackResponse *stack = process->getCurrentStack();
        // Guards frameAt() below against an index outside the stack, since a failing check leaves
        // the function.
        QVERIFY2(stack->frameCount() > 0 && stack->frame() >= 0, "no frame");
        // Confirms that the renaming took hold. Otherwise a Python row would be testing an
        // ordinary C frame.
        QCOMPARE(stack->frameAt(stack->frame())->file, QString("solver.py"));
    }
    if (!running.isEmpty())
        VProcess::setRunning(ranks(running), true);
    if (busy) {
        // A fetch for the root is the pane's own, busy request.
        pane.fixture.backend.setHoldAnswers(true);
        pane.actor->fetchMore(QModelIndex(), QStringLiteral("x"), 0);
        QVERIFY(pane.actor->isBusy());
    }
    // The model is current, so the group goes only now.
    VProcessGroup *current = VProcessGroup::getCurrent();
    if (!group)
        VProcessGroup::setCurrent(nullptr);
    // The three lists run in parallel: x has the value 5 and tag 1, y has 7 and tag 2.
    pane.actor->requestSparklines({"x", "y"}, {"5", "7"}, {1, 2});
    // Put back before the first check, because a failing check returns at once and would leave the
    // group unset while the Pane is torn down.
    VProcessGroup::setCurrent(current);
    const QList<ScriptedBackend::Sent> lists = pane.sent(CMD_EVALUATE_EXPRESSION_LIST);
    const QList<ScriptedBackend::Sent> acrossThreads
        = pane.sent(CMD_EVALUATE_EXPRESSION_LIST_ACROSS_THREADS);
    // Counts both commands together, so sending the right one and the other as well fails too.
    QCOMPARE(lists.size() + acrossThreads.size(), sent.isEmpty() ? 0 : 1);
    if (sent.isEmpty())
        return;
    // The sum is 1 here, so exactly one of the lists has an entry and first() is called on that
    // one.
    const ScriptedBackend::Sent request0 = lists.isEmpty() ? acrossThreads.first() : lists.first();
    QCOMPARE(request0.name, sent);
    QCOMPARE(request0.nodes, ranks(nodes));
    const QVariantMap &parameters = request0.parameters;
    QCOMPARE(parameters.value("expressions").toStringList(), (QStringList {"x", "y"}));
    QCOMPARE(parameters.value("baselinevalues").toStringList(), (QStringList {"5", "7"}));
    QVERIFY2(parameters.contains("tags"), qPrintable(parameters.keys().join(',')));
    QCOMPARE(parameters.value("values").toString(), QString("no"));
    QCOMPARE(parameters.value("statistics").toString(), QString("yes"));
    QCOMPARE(parameters.value("disable functions").toString(), QString("yes"));
}

void tst_KIVVariableActor::sparklineAnswerReachesTheModel()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x^1=5,y^2=7"), LanguageC);
    // The answer is scripted for the group form of the request, so this relies on the group focus
    // that cleanup() puts back after the rows of sparklines(). The tags ^1 and ^2 match the tags
    // passed with the request.
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                                   variables(QStringLiteral("x^1=5,y^2=7")));
    QSignalSpy received(pane.model, &VariableModel::statisticsResponseReceived);
    pane.actor->requestSparklines({"x", "y"}, {"5", "7"}, {1, 2});
    QTRY_COMPARE(received.count(), 1);
    // The request was silent: the pane was never busy.
    QVERIFY(!pane.actor->isBusy());
}

void tst_KIVVariableActor::cancelledSparklinesAreDropped()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x^1=5"), LanguageC);
    pane.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                                   variables(QStringLiteral("x^1=5")));
    pane.fixture.backend.setHoldAnswers(true);
    QSignalSpy received(pane.model, &VariableModel::statisticsResponseReceived);
    pane.actor->requestSparklines({"x"}, {"5"}, {1});
    // Cancelled before the release, so the answer goes out for a request that nobody wants any
    // more.
    pane.actor->cancel();
    pane.fixture.backend.release();
    // The signal must not come, so there is nothing to wait for. Two turns give the answer, and
    // what it may queue in the first, the chance to arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 0);
}

void tst_KIVVariableActor::typeAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("type") << "double" << "double";
    // The populated row x has the type int, which an empty answer must not overwrite with nothing.
    QTest::newRow("empty answer keeps the type") << "" << "int";
}

void tst_KIVVariableActor::typeAnswer()
{
    QFETCH(QString, answer);
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5"), LanguageC);
    pane.fixture.backend.setAnswer(CMD_GET_TYPE, paneanswers::type(answer));
    const QModelIndex x = pane.model->index(0, 0);
    pane.actor->requestType(x, QStringLiteral("x"));
    const QList<ScriptedBackend::Sent> sent = pane.sent(CMD_GET_TYPE);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().parameters.value("var").toString(), QString("x"));
    QCOMPARE(sent.first().nodes, ranks("0"));
    QVERIFY(!pane.actor->isBusy());
    // Waits for the silent request to finish instead of for the type to change: in the empty row
    // the type stays the same, so waiting for it would pass before the answer came.
    QTRY_VERIFY(!pane.actor->isBusy(true));
    QTEST(pane.model->variableItem(x).actualType(), "shown");
}

// Checks two reasons for not asking in one test, so the record is compared once, at the end, and
// must be empty for both.
void tst_KIVVariableActor::typeWhileBusyAsksNothing()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5"), LanguageC);
    pane.fixture.backend.setHoldAnswers(true);
    pane.actor->fetchMore(QModelIndex(), QStringLiteral("x"), 0);
    QVERIFY(pane.actor->isBusy());
    pane.actor->requestType(pane.model->index(0, 0), QStringLiteral("x"));
    // Ends the root fetch, so that the second request is refused for want of a current process and
    // not because the pane is still busy.
    pane.actor->cancel();
    pane.all.setCurrentProcessByIndex(-1);
    pane.actor->requestType(pane.model->index(0, 0), QStringLiteral("x"));
    QVERIFY(pane.sent(CMD_GET_TYPE).isEmpty());
}

void tst_KIVVariableActor::setValueSendsTheVariable()
{
    Pane pane;
    pane.actor->setValue(QStringLiteral("x"), QStringLiteral("42"));
    QList<ScriptedBackend::Sent> sent = pane.sent(CMD_SET_VARIABLE);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0"));
    QCOMPARE(sent.first().parameters.value("variable").toString(), QString("x"));
    QCOMPARE(sent.first().parameters.value("value").toString(), QString("42"));
    // A running process is not written to.
    VProcess::setRunning(ranks("0"), true);
    pane.actor->setValue(QStringLiteral("x"), QStringLiteral("43"));
    // The record is cumulative: still 1 means that the second call sent nothing.
    QCOMPARE(pane.sent(CMD_SET_VARIABLE).size(), 1);
}

// Nothing stops the timer here, so it runs out. The values in column 1 are emptied while the rows
// and their names stay, so the pane keeps its shape while it waits.
void tst_KIVVariableActor::slowAnswerClearsTheValues()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5,y=7"), LanguageC);
    pane.actor->startClearTimer();
    QTRY_VERIFY(pane.model->index(0, 1).data().toString().isEmpty());
    QCOMPARE(childNames(pane.model, QModelIndex()), (QStringList {"x", "y"}));
    QVERIFY(pane.model->index(1, 1).data().toString().isEmpty());
}

void tst_KIVVariableActor::fastAnswerKeepsTheValues()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5"), LanguageC);
    pane.actor->startClearTimer();
    pane.actor->stopClearTimer();
    // The wait has to outlast the clear timer, or a timer that was not stopped would go unnoticed.
    QTest::qWait(200);
    QCOMPARE(pane.model->index(0, 1).data().toString(), QString("5"));
}

// Covers the narrow case in which the timer has already fired when stopClearTimer() is called:
// clearing that was merely queued by then must not happen.
void tst_KIVVariableActor::answerInTheTurnOfTheTimeoutKeepsTheValues()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5"), LanguageC);
    // Finds the timer as a child object of the actor, so the test depends on the actor owning a
    // QTimer and on the clear timer being the one found.
    auto *timer = pane.actor->findChild<QTimer *>();
    QVERIFY(timer);
    // The answer arrives right after the timeout, in the same turn; a mark
    // queued then comes after whatever the timeout queued.
    bool marked = false;
    QObject mark;
    // Slots run in the order in which they were connected, so this one follows a handler the actor
    // connected earlier. Using mark as context ends the connection before the variables the lambda
    // captures go away.
    connect(timer, &QTimer::timeout, &mark, [&] {
        pane.actor->stopClearTimer();
        QMetaObject::invokeMethod(&mark, [&] { marked = true; }, Qt::QueuedConnection);
    });
    pane.actor->startClearTimer();
    // Waits for the mark and not for the value, which is "5" from the start and would match before
    // the timer had fired.
    QTRY_VERIFY(marked);
    QCOMPARE(pane.model->index(0, 1).data().toString(), QString("5"));
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_KIVVariableActor)
#include "tst_kivvariableactor.moc"
