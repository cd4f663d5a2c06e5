/*
 * Runs the registers view against scripted answers to the register, evaluation and set commands.
 * Pane brings up the session, the process group and the view, and its refreshAndWait() starts a
 * refresh and returns once the model reports its end. The tests then change the state of the
 * process or the way the back end answers, refresh again, and compare the rows and the commands
 * sent. Running flags, groups and the session running query are static state, which cleanup()
 * resets after each test.
 */
#include "paneanswers.h"

#include "debugger/session/actorbase.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/kivregistersactor.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using paneanswers::variables;

namespace {

// An escaped brace or comma belongs to the text of a value, an unescaped one is structure. So xmm0
// first arrives as a row with the text "{...}", and the second string gives it two children,
// v4_int and v2_int, whose comma-separated numbers stay together in one value each.
const QString Registers = QStringLiteral("rip=0x401136,xmm0=\\{...\\},eflags=0x246");
const QString Xmm0 = QStringLiteral("xmm0{v4_int=\\{1\\, 2\\, 3\\, 4\\},v2_int=\\{5\\, 6\\}}");

// A session of two processes in the current group, with the Registers pane
// on rank 0.
struct Pane
{
    Pane()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-1"));
        all.setCurrentProcessByIndex(0);
        // The first answer lists the registers, the second is the detail returned when a composite
        // one is evaluated. The type "vec128" given here is expected on composite registers only.
        fixture.backend.setAnswer(CMD_GET_REGISTERS,
                                  variables(Registers, QStringLiteral("c"),
                                            QStringLiteral("vec128")));
        fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                                  variables(Xmm0, QStringLiteral("c"), QStringLiteral("vec128")));
    }

    VariableModel *model() const { return view.model(); }
    // Counts from the start of the session or from the last clearSent().
    int sent(const QString &name) const { return fixture.backend.sentNamed(name).size(); }
    // Without an argument this lists the registers themselves, with the index of a register it
    // lists the children of that one.
    QStringList names(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList list;
        for (int row = 0; row < model()->rowCount(parent); ++row)
            list << model()->index(row, 0, parent).data().toString();
        return list;
    }
    QStringList values() const
    {
        QStringList list;
        for (int row = 0; row < model()->rowCount(); ++row)
            list << model()->index(row, 1).data().toString();
        return list;
    }
    // The spy is set before the refresh so that an early signal is not missed. A timeout fails the
    // test, but QTRY_COMPARE then returns only from this helper and the calling test runs on.
    void refreshAndWait()
    {
        QSignalSpy refreshed(model(), &VariableModel::modelRefreshed);
        model()->refresh();
        QTRY_COMPARE(refreshed.count(), 1);
    }

    // The order matters: the session is there before the group and the view, and the view goes
    // first, while the other two still exist.
    SessionFixture fixture {2};
    VProcessGroup all;
    KIVRegistersView view;
};

// Searches the "View As" submenu among the actions of the view. Texts are compared exactly,
// including the ampersand of the shortcut, and the result is null if nothing matches, so callers
// check it before use.
QAction *viewAsEntry(QWidget *view, const QString &text)
{
    for (QAction *action : view->actions()) {
        if (action->text() == QLatin1String("&View As") && action->menu()) {
            for (QAction *entry : action->menu()->actions()) {
                if (entry->text() == text)
                    return entry;
            }
        }
    }
    return nullptr;
}

} // namespace

class tst_KIVRegistersPane : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void paneIsBuiltOnItsActor();
    void compositeRegistersAreFetchedAndKeepTheirType();
    void runningProcessEmptiesThePane();
    void withoutProcessThePaneIsEmpty();
    void lateAnswerClearsTheValuesFirst();
    void refreshOverAnOutstandingFetchEndsAfterItsAnswer();
    void viewAsDefaultRefreshes_data();
    void viewAsDefaultRefreshes();
    void setValueWritesTheRegister();
    void sparklinesFollowARefresh();
    void answerOfAnotherKindEndsTheRefresh();
};

// Qt Test runs this after each test and each data row, also when a check failed. By then the local
// Pane of the test is gone.
void tst_KIVRegistersPane::cleanup()
{
    ActorBase::setSessionRunningQuery(nullptr);
    // A test that ends early at a failed check can leave rank 0 marked as running, so whatever is
    // still marked is reset before the groups go.
    const ProcessSet running = VProcess::getRunningSet();
    VProcess::setRunning(running, false);
    VProcessGroup::destroy();
}

void tst_KIVRegistersPane::paneIsBuiltOnItsActor()
{
    KIVRegistersView view;
    QVERIFY(view.actor());
    QCOMPARE(view.model()->actor(), static_cast<VariableActor *>(view.actor()));
    // Model and actor refer to each other, so both directions are checked.
    QCOMPARE(view.actor()->model(), view.model());
    QCOMPARE(view.actor()->parent(), &view);
    QCOMPARE(view.controller()->parent(), &view);
    QVERIFY(view.dragEnabled());
    QCOMPARE(view.header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVERIFY(view.actor()->simultaneousSilentActionsAllowed());
}

void tst_KIVRegistersPane::compositeRegistersAreFetchedAndKeepTheirType()
{
    Pane pane;
    pane.refreshAndWait();
    QCOMPARE(pane.sent(CMD_GET_REGISTERS), 1);
    QCOMPARE(pane.names(), (QStringList {"rip", "xmm0", "eflags"}));
    const QModelIndex xmm0 = pane.model()->index(1, 0);
    // The children come from a separate evaluation that may still be under way when the refresh
    // ends, hence the waiting comparison.
    QTRY_COMPARE(pane.names(xmm0), (QStringList {"v4_int", "v2_int"}));
    // Only the composite value was asked for, under its "$" name.
    const QList<ScriptedBackend::Sent> fetches
        = pane.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!fetches.isEmpty());
    for (const ScriptedBackend::Sent &fetch : fetches)
        QVERIFY2(fetch.parameters.value("expression").toString().contains("$xmm0"),
                 qPrintable(fetch.parameters.value("expression").toString()));
    // The composite register carries the type and language of the answer as its own override. The
    // plain one, rip, has no override type and stays on LanguageAuto, while the model's default
    // language is C.
    const VariableItem composite = pane.model()->variableItem(xmm0);
    QCOMPARE(composite.overrideType(), QString("vec128"));
    QCOMPARE(composite.overrideLanguage(), LanguageC);
    const VariableItem plain = pane.model()->variableItem(pane.model()->index(0, 0));
    QVERIFY(plain.overrideType().isEmpty());
    QCOMPARE(plain.overrideLanguage(), LanguageAuto);
    QCOMPARE(pane.model()->defaultLanguage(), LanguageC);
    QVERIFY(!pane.view.actor()->isBusy());
}

void tst_KIVRegistersPane::runningProcessEmptiesThePane()
{
    Pane pane;
    pane.refreshAndWait();
    pane.fixture.backend.clearSent();
    // Sets the flag directly, without a command to the back end, so the change is in force when
    // the refresh starts.
    VProcess::setRunning(ranks("0"), true);
    // Called without refreshAndWait(), because this refresh does not end while the process runs.
    pane.model()->refresh();
    QCOMPARE(pane.sent(CMD_GET_REGISTERS), 0);
    QCOMPARE(pane.model()->rowCount(), 0);
    // The refresh waits for the next stop.
    QVERIFY(pane.model()->isRefreshing());
    VProcess::setRunning(ranks("0"), false);
    pane.refreshAndWait();
    QCOMPARE(pane.names(), (QStringList {"rip", "xmm0", "eflags"}));
}

void tst_KIVRegistersPane::withoutProcessThePaneIsEmpty()
{
    Pane pane;
    pane.refreshAndWait();
    pane.fixture.backend.clearSent();
    // The index -1 leaves the group without a current process. Unlike with a running process, the
    // refresh does end here, with no rows and no request.
    pane.all.setCurrentProcessByIndex(-1);
    pane.refreshAndWait();
    QCOMPARE(pane.model()->rowCount(), 0);
    QCOMPARE(pane.sent(CMD_GET_REGISTERS), 0);
}

void tst_KIVRegistersPane::lateAnswerClearsTheValuesFirst()
{
    Pane pane;
    pane.refreshAndWait();
    QCOMPARE(pane.values().first(), QString("0x401136"));
    pane.fixture.backend.setHoldAnswers(true);
    QSignalSpy refreshed(pane.model(), &VariableModel::modelRefreshed);
    pane.model()->refresh();
    QVERIFY(pane.view.actor()->isBusy());
    // Only the values are blanked while the answer is late. The three rows and their names stay,
    // as the next line checks.
    QTRY_COMPARE(pane.values(), (QStringList {"", "", ""}));
    QCOMPARE(pane.names(), (QStringList {"rip", "xmm0", "eflags"}));
    // Holding is switched off before the release, so that requests following the refresh, such as
    // the evaluation of xmm0, are answered as usual.
    pane.fixture.backend.setHoldAnswers(false);
    pane.fixture.backend.release();
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(pane.values().first(), QString("0x401136"));
}

void tst_KIVRegistersPane::refreshOverAnOutstandingFetchEndsAfterItsAnswer()
{
    Pane pane;
    pane.refreshAndWait();
    pane.fixture.backend.setHoldAnswers(true);
    // Opens one fetch, for rip, and the held answers keep it open while the refresh starts.
    pane.model()->fetchMore(pane.model()->index(0, 0));
    QCOMPARE(pane.model()->pendingFetches(), 1);
    QSignalSpy refreshed(pane.model(), &VariableModel::modelRefreshed);
    // The refresh cancels the fetch; the fetch is still counted out, but
    // only once the refresh's own answer is in.
    pane.model()->refresh();
    // Keeps the event loop turning for 50 milliseconds, so that a refresh ending too early would
    // show up in the count below.
    QTest::qWait(50);
    QCOMPARE(refreshed.count(), 0);
    QVERIFY(pane.model()->isRefreshing());
    pane.fixture.backend.setHoldAnswers(false);
    pane.fixture.backend.release();
    QTRY_COMPARE(refreshed.count(), 1);
    // The count has to return to 0 after the cancelled fetch. The last refresh of this test shows
    // that nothing of it holds up later ones.
    QCOMPARE(pane.model()->pendingFetches(), 0);
    QCOMPARE(pane.names(), (QStringList {"rip", "xmm0", "eflags"}));
    // And the next refresh ends as well.
    pane.refreshAndWait();
}

void tst_KIVRegistersPane::viewAsDefaultRefreshes_data()
{
    QTest::addColumn<QString>("entry");
    // The number of register requests expected after the entry is triggered: going back to the
    // default format asks the back end again, hexadecimal does not.
    QTest::addColumn<int>("refreshes");
    QTest::newRow("default") << "&Default" << 1;
    QTest::newRow("hexadecimal") << "&Hexadecimal" << 0;
}

void tst_KIVRegistersPane::viewAsDefaultRefreshes()
{
    QFETCH(QString, entry);
    QFETCH(int, refreshes);
    Pane pane;
    pane.refreshAndWait();
    pane.fixture.backend.clearSent();
    // The entry acts on the current row, so one has to be chosen before the action is looked up
    // and triggered.
    pane.view.setCurrentIndex(pane.model()->index(0, 0));
    QAction *action = viewAsEntry(&pane.view, entry);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    // For "&Hexadecimal" no register request is expected, so this wait may be over at once, and
    // the count of 0 is then compared.
    QTRY_VERIFY(!pane.model()->isRefreshing());
    QCOMPARE(pane.sent(CMD_GET_REGISTERS), refreshes);
}

void tst_KIVRegistersPane::setValueWritesTheRegister()
{
    Pane pane;
    // Needs no refresh beforehand. The command goes out within the call, to rank 0 only, and keeps
    // the "$" of the register name.
    pane.view.actor()->setValue(QStringLiteral("$rip"), QStringLiteral("0x401200"));
    const QList<ScriptedBackend::Sent> sent = pane.fixture.backend.sentNamed(CMD_SET_VARIABLE);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0"));
    QCOMPARE(sent.first().parameters.value("variable").toString(), QString("$rip"));
    QCOMPARE(sent.first().parameters.value("value").toString(), QString("0x401200"));
}

void tst_KIVRegistersPane::sparklinesFollowARefresh()
{
    Pane pane;
    // The query stays installed beyond this test's Pane, until cleanup() removes it.
    ActorBase::setSessionRunningQuery([] { return true; });
    pane.refreshAndWait();
    // A second after the refresh, the spread of the registers is asked.
    QTRY_COMPARE_WITH_TIMEOUT(pane.sent(CMD_EVALUATE_EXPRESSION_LIST), 1, 5000);
    const ScriptedBackend::Sent sent
        = pane.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).first();
    // The spread compares processes, so this request goes to both ranks of the group and not just
    // to the current one.
    QCOMPARE(sent.nodes, ranks("0-1"));
    const QStringList expressions = sent.parameters.value("expressions").toStringList();
    QVERIFY2(expressions.contains("$rip"), qPrintable(expressions.join('|')));
}

void tst_KIVRegistersPane::answerOfAnotherKindEndsTheRefresh()
{
    Pane pane;
    pane.refreshAndWait();
    // The reply has the uid of the request but the content of another command, so it is matched to
    // the refresh without bringing any registers.
    pane.fixture.backend.setAnswer(CMD_GET_REGISTERS, [](const ScriptedBackend::Sent &sent) {
        return QStringList {
            ScriptedBackend::plainAnswerText(QStringLiteral("whatis"), sent.uid, sent.nodes)};
    });
    // The wait is itself a check: the refresh has to end on such an answer too. The registers
    // shown before keep their rows.
    pane.refreshAndWait();
    QCOMPARE(pane.names(), (QStringList {"rip", "xmm0", "eflags"}));
    QVERIFY(!pane.view.actor()->isBusy());
}

// The view is a widget, so the test needs the QApplication that this macro creates.
QTEST_MAIN(tst_KIVRegistersPane)
#include "tst_kivregisterspane.moc"
