/*
 * Runs an edit-value dialog against a scripted backend and checks which pause, depth and set
 * commands go out, for which ranks and in what order. Most tests build the dialog directly, fill
 * in expression and value, and accept it; the last ones open it through the variables pane and
 * also watch the model's signals. Accepting can block in nested modal dialogs, so a test arms its
 * answers before the call that opens them. The session, the groups, the listener and the focus
 * settings are partly static state, which is set up before each test and taken down after it in a
 * fixed order.
 */
#include "variableviewtesting.h"

#include "common/config/nomenclature.h"
#include "common/widgets/processspinbox.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/tests/stackfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/editvaluedialog.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using variableviewtesting::populate;

namespace {

// The lookup goes by object name. If the dialog's widget is renamed, findChild returns null and
// the tests that use it dereference a null pointer.
ProcessSpinBox *spinBox(EditValueDialog &dialog)
{
    return dialog.findChild<ProcessSpinBox *>(QStringLiteral("processSpinBox"));
}

QComboBox *groupBox(EditValueDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("processGroupsComboBox"));
}

QLineEdit *valueField(EditValueDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("newValue"));
}

// Asks the button box by role and not by text, so the lookup does not depend on labels or
// translation.
QPushButton *button(EditValueDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
}

// "<name> <ranks>" of every command sent, in order, leaving out those the
// session sends for itself.
QStringList sentNames(const ScriptedBackend &backend)
{
    // Commands outside this list are dropped from the result. A comparison with sentNames()
    // therefore proves the order among these three only, and an empty result does not mean that
    // nothing at all was sent.
    static const QStringList watched {QStringLiteral("pause"), CMD_SET_DEPTH, CMD_SET_VARIABLE};
    QStringList names;
    for (const ScriptedBackend::Sent &sent : backend.sent()) {
        if (watched.contains(sent.name))
            names << sent.name + QLatin1Char(' ') + sent.nodes.toString(false);
    }
    return names;
}

} // namespace

// Values set over a session of four processes: group "All" (ranks 0-3,
// rank 0 current, its frame at depth 1) and group "Odd" (ranks 1 and 3).
class tst_EditValueDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of a data-driven one, so no row sees the commands or process states of the row before.
    void init();
    void cleanup();
    void formAsBuilt();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void focusPresetsTheRank_data();
    void focusPresetsTheRank();
    void groupModeOffHidesTheTargets();
    void activatedGroupOffersItsRanks();
    void sanitisedValue_data();
    void sanitisedValue();
    void emptyValueOrExpressionStaysOpen_data();
    void emptyValueOrExpressionStaysOpen();
    void languageTagsBecomeOneDollar_data();
    void languageTagsBecomeOneDollar();
    void allPausesSyncsAndSetsTheGroup();
    void refusedPauseSetsNothing();
    void groupGoneDuringThePauseSetsNothing();
    void oneRankGetsTheValue_data();
    void oneRankGetsTheValue();
    void missingProcessSetsNothing_data();
    void missingProcessSetsNothing();
    void finishedProcessIsNotCountedAsSet();
    void helpAsksForItsPage();
    void paneSetsTheValueAndRefreshes();
    void paneKeepsPythonValuesWhole();
    void paneExplainsWhyAValueStays_data();
    void paneExplainsWhyAValueStays();

private:
    // Answers the pause question with the button and, once the progress
    // dialog is up, lets the paused ranks stop.
    void answerPause(QMessageBox::StandardButton answer, const QString &stoppingRanks);

    // Context object handed to the helpers that answer modal dialogs. It is made anew for each
    // test and is the first thing cleanup() drops.
    std::unique_ptr<QObject> mContext;
    // Holds the scripted backend that records what is sent and through which stops are injected.
    std::unique_ptr<SessionFixture> mFixture;
    // The two groups are held by pointer so that a test can destroy them at a chosen moment, as
    // groupGoneDuringThePauseSetsNothing() does.
    std::unique_ptr<VProcessGroup> mAll;
    std::unique_ptr<VProcessGroup> mOdd;
    // Registered by address in init() and unregistered in cleanup(), so the static listener
    // pointer does not outlive this object.
    RecordingListener mListener;
};

void tst_EditValueDialog::init()
{
    mContext = std::make_unique<QObject>();
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setVProcessListener(&mListener);
    mAll = std::make_unique<VProcessGroup>(QStringLiteral("All"), Qt::gray);
    mAll->addProcesses(ranks("0-3"));
    mOdd = std::make_unique<VProcessGroup>(QStringLiteral("Odd"), Qt::blue);
    mOdd->addProcesses(ranks("1,3"));
    VProcessGroup::setCurrent(mAll.get());
    mAll->setCurrentProcessByIndex(0);
    // Only rank 0 is given a stack and a chosen frame. This is why later tests expect "set depth"
    // for ranks 1 to 3 but not for rank 0.
    giveThreads(0, {"solve;compute;main"});
    VProcess::getVProcessByRank(0)->setFrame(1, true);
    // Several tests expect depth 1 in the commands sent. Checking it here makes a broken setup
    // fail at once, before the test function runs.
    QCOMPARE(VProcess::getVProcessByRank(0)->getDepth(), 1);
    // Group mode and focus mode are static and some tests change them, so they are set here and
    // put back in cleanup().
    Morphable::setGroupMode(true);
    Morphable::setFocusMode(FocusGroup);
    // Drops whatever the setup above has sent, so that each test's command list starts empty.
    mFixture->backend.clearSent();
}

// Takes things down in the reverse of their dependence: pending modal answers first, then the
// groups, and the fixture after them. A test may already have reset the groups; resetting an empty
// unique_ptr does nothing.
void tst_EditValueDialog::cleanup()
{
    mContext.reset();
    mOdd.reset();
    mAll.reset();
    VProcessGroup::destroy();
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    Morphable::setFocusMode(FocusGroup);
    Morphable::setGroupMode(true);
}

// Arms up to two answers and returns at once; they act later, while the dialog under test is
// blocked in its modal loops. It has to be called before the value is accepted.
void tst_EditValueDialog::answerPause(QMessageBox::StandardButton answer,
                                      const QString &stoppingRanks)
{
    clickNextMessageBox(mContext.get(), answer);
    // Any answer but OK refuses the pause, so no progress dialog follows and there is nothing more
    // to arm.
    if (answer != QMessageBox::Ok)
        return;
    // The ranks are captured by value because the lambda runs after this function has returned.
    // Injecting the stop from inside the progress dialog is what lets the wait end.
    answerNextModal<QProgressDialog>(mContext.get(), [this, stoppingRanks](QProgressDialog *) {
        mFixture->backend.injectNow(ScriptedBackend::stopText(-1, ranks(stoppingRanks), 3));
    });
}

void tst_EditValueDialog::formAsBuilt()
{
    EditValueDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QString("EditValue"));
    QCOMPARE(dialog.windowTitle(), QString("Edit Value"));
    QVERIFY(dialog.isSizeGripEnabled());
    auto *valueLabel = dialog.findChild<QLabel *>("newValueLabel");
    QCOMPARE(valueLabel->text(), QString("&New Value: "));
    QCOMPARE(valueLabel->textFormat(), Qt::PlainText);
    // The buddy is what makes the label's "&N" shortcut move the focus to the field. The cast is
    // there because QCOMPARE needs the same type on both sides and buddy() returns a QWidget
    // pointer.
    QCOMPARE(valueLabel->buddy(), static_cast<QWidget *>(valueField(dialog)));
    QCOMPARE(dialog.findChild<QGroupBox *>("groupBox")->title(), QString("&Applies To:"));
    QCOMPARE(dialog.findChild<QLabel *>("processGroupLabel")->text(),
             QString("&%1:").arg(Nomenclature::processGroup(true, false, true)));
    QCOMPARE(dialog.findChild<QLabel *>("processLabel")->text(),
             QString("&%1:").arg(Nomenclature::process(true, false, false, true)));
    QVERIFY(!dialog.findChild<QLabel *>("processLabel")->text().contains("MPI"));
    QCOMPARE(dialog.findChild<QDialogButtonBox *>("buttonBox")->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);

    // The groups in index order, the current one chosen, its ranks offered.
    QComboBox *groups = groupBox(dialog);
    QCOMPARE(groups->count(), 2);
    QCOMPARE(groups->itemText(0), QString("All"));
    QCOMPARE(groups->itemText(1), QString("Odd"));
    QCOMPARE(groups->currentIndex(), 0);
    ProcessSpinBox *processes = spinBox(dialog);
    QCOMPARE(processes->processes(), ranks("0-3"));
    // Rank 0 is a real choice, so the range starts one lower, at -1. With all processes selected
    // the box reads "All" instead of a number.
    QCOMPARE(processes->minimum(), -1);
    QVERIFY(processes->isAllSelected());
    QCOMPARE(processes->text(), QString("All"));
    QVERIFY(!dialog.valueSet);
}

// Only group focus presets all ranks; process and thread focus both preset the current process of
// the group.
void tst_EditValueDialog::focusPresetsTheRank_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("all");
    QTest::newRow("group") << int(FocusGroup) << true;
    QTest::newRow("process") << int(FocusProcess) << false;
    QTest::newRow("thread") << int(FocusThread) << false;
}

void tst_EditValueDialog::focusPresetsTheRank()
{
    QFETCH(int, focus);
    QFETCH(bool, all);
    Morphable::setFocusMode(FocusMode(focus));
    VProcessGroup::setCurrent(mOdd.get());
    // The argument is a rank, not a position: the group has only two members, 1 and 3, and rank 3
    // is what the spin box shows below.
    mOdd->setCurrentProcessByIndex(3);
    EditValueDialog dialog(nullptr);
    // "Odd" was created after "All", so it has index 1 in the combo box.
    QCOMPARE(groupBox(dialog)->currentIndex(), 1);
    QCOMPARE(spinBox(dialog)->processes(), ranks("1,3"));
    QCOMPARE(spinBox(dialog)->isAllSelected(), all);
    if (!all)
        QCOMPARE(spinBox(dialog)->value(), 3);
}

void tst_EditValueDialog::groupModeOffHidesTheTargets()
{
    Morphable::setGroupMode(false);
    Morphable::setFocusMode(FocusProcess);
    mAll->setCurrentProcessByIndex(2);
    EditValueDialog dialog(nullptr);
    // The dialog is never shown, so isVisible() would be false for any child. isHidden() tells
    // whether this box itself was hidden.
    QVERIFY(dialog.findChild<QGroupBox *>("groupBox")->isHidden());
    // The hidden controls still say where the value goes.
    dialog.setExpression(QStringLiteral("x"));
    dialog.setValue(QStringLiteral("4"), true);
    dialog.okClicked();
    // Rank 2 is the current process now: it keeps its frame.
    QCOMPARE(sentNames(mFixture->backend), QStringList {"set variable 2"});
    QVERIFY(dialog.valueSet);
}

void tst_EditValueDialog::activatedGroupOffersItsRanks()
{
    EditValueDialog dialog(nullptr);
    QComboBox *groups = groupBox(dialog);
    groups->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it by hand.
    emit groups->activated(1);
    QCOMPARE(spinBox(dialog)->processes(), ranks("1,3"));
    QVERIFY(spinBox(dialog)->isAllSelected());
    // The combo box still stands at index 1 here. The ranks of "All" come back all the same, so
    // the dialog goes by the signal's argument and not by the current index.
    emit groups->activated(0);
    QCOMPARE(spinBox(dialog)->processes(), ranks("0-3"));
}

// The rows pin down two steps. The value is cut at the first kind of mark found, tried in the
// order space-apostrophe, space-quote, space-bracket; then a remainder that begins with "<" is
// dropped altogether. Each mark counts only with the space before it.
void tst_EditValueDialog::sanitisedValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sanitise");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pointer to a string") << "0x4005d4 \"hello world\"" << true << "0x4005d4";
    QTest::newRow("character") << "65 'A'" << true << "65";
    QTest::newRow("symbol") << "0x400500 <main>" << true << "0x400500";
    // The apostrophe is preferred even after an earlier " <".
    QTest::newRow("apostrophe wins") << "1 <a> 'b'" << true << "1 <a>";
    // The cut falls at the quote, which leaves "0x1 <s>". The bracket is not cut as well, because
    // only one kind of mark is used per value.
    QTest::newRow("quote before symbol") << "0x1 <s> \"t\"" << true << "0x1 <s>";
    QTest::newRow("angle brackets only") << "<optimized out>" << true << "";
    // The cut at the apostrophe leaves "<repeats>", which begins with a bracket and so becomes
    // empty.
    QTest::newRow("cut leaves a bracket") << "<repeats> 'x'" << true << "";
    QTest::newRow("plain") << "42" << true << "42";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("not sanitised") << "0x4005d4 \"hello\"" << false << "0x4005d4 \"hello\"";
    QTest::newRow("not sanitised bracket") << "<class 'int'>" << false << "<class 'int'>";
}

void tst_EditValueDialog::sanitisedValue()
{
    QFETCH(QString, value);
    QFETCH(bool, sanitise);
    QFETCH(QString, shown);
    EditValueDialog dialog(nullptr);
    dialog.setValue(value, sanitise);
    QCOMPARE(dialog.editedValue(), shown);
    // The whole text is preselected, so that typing replaces the old value.
    QCOMPARE(valueField(dialog)->selectedText(), shown);
}

void tst_EditValueDialog::emptyValueOrExpressionStaysOpen_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("no value") << "x"
                              << "";
    QTest::newRow("no expression") << ""
                                   << "3";
}

void tst_EditValueDialog::emptyValueOrExpressionStaysOpen()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    EditValueDialog dialog(nullptr);
    dialog.setExpression(expression);
    dialog.setValue(value, false);
    // The dialog has to be shown first; otherwise isVisible() would be false whether or not OK had
    // closed it.
    dialog.show();
    button(dialog, QDialogButtonBox::Ok)->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.valueSet);
    QVERIFY(sentNames(mFixture->backend).isEmpty());
}

// The first language tag followed by a dollar turns into a plain "$", and later ones vanish
// together with their dollar: "[C]$a + [C++]$b" is sent as "$a + b". A tag with no dollar after
// it, or one for Python, is left alone.
void tst_EditValueDialog::languageTagsBecomeOneDollar_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("sent");
    QTest::newRow("fortran") << "[Fortran]$n"
                             << "$n";
    QTest::newRow("two tags") << "[C]$a + [C++]$b"
                              << "$a + b";
    QTest::newRow("no tag") << "s.x[2]"
                            << "s.x[2]";
    QTest::newRow("python is no tag") << "[Python]$p"
                                      << "[Python]$p";
    QTest::newRow("tag without dollar") << "[C]x"
                                        << "[C]x";
}

void tst_EditValueDialog::languageTagsBecomeOneDollar()
{
    QFETCH(QString, expression);
    QFETCH(QString, sent);
    // With process focus the only target is rank 0, which is paused and has its frame, so no pause
    // question gets in the way of the click.
    Morphable::setFocusMode(FocusProcess);
    EditValueDialog dialog(nullptr);
    dialog.setExpression(expression);
    dialog.setValue(QStringLiteral("7"), true);
    dialog.show();
    button(dialog, QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.valueSet);
    // The stored expression stays as given.
    QCOMPARE(dialog.expression(), expression);
    const QList<ScriptedBackend::Sent> set = mFixture->backend.sentNamed(CMD_SET_VARIABLE);
    QCOMPARE(set.size(), 1);
    QCOMPARE(set.first().parameters.value("variable").toString(), sent);
    QCOMPARE(set.first().parameters.value("value").toString(), QString("7"));
}

void tst_EditValueDialog::allPausesSyncsAndSetsTheGroup()
{
    VProcess::setRunning(ranks("1-2"), true);
    // Has to come before okClicked(), which does not return until the pause question and the
    // progress dialog have been answered.
    answerPause(QMessageBox::Ok, QStringLiteral("1-2"));
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("total"));
    dialog.setValue(QStringLiteral("12.5"), true);
    QVERIFY(spinBox(dialog)->isAllSelected());
    // Ranks 1-2 are running and get the pause. After the stop, ranks 1-3 are told depth 1, rank 3
    // too although it was never running, and only then does the value go to 0-3. With the last two
    // commands swapped, the expression would be evaluated in the wrong frame on those ranks.
    dialog.okClicked();
    QVERIFY(dialog.valueSet);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The members without a stack of their own are told the depth.
    QCOMPARE(sentNames(mFixture->backend),
             (QStringList {"pause 1-2", "set depth 1-3", "set variable 0-3"}));
    const ScriptedBackend::Sent set = mFixture->backend.sentNamed(CMD_SET_VARIABLE).first();
    QCOMPARE(set.parameters.value("variable").toString(), QString("total"));
    QCOMPARE(set.parameters.value("value").toString(), QString("12.5"));
    QCOMPARE(mFixture->backend.sentNamed(CMD_SET_DEPTH).first().parameters.value("depth").toInt(),
             1);
}

void tst_EditValueDialog::refusedPauseSetsNothing()
{
    VProcess::setRunning(ranks("1-2"), true);
    answerPause(QMessageBox::Cancel, QString());
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("total"));
    dialog.setValue(QStringLiteral("1"), true);
    dialog.show();
    button(dialog, QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog.valueSet);
    QVERIFY(!dialog.isVisible());
    // A refused pause still closes the dialog as accepted. Callers have to look at valueSet, not
    // at result(), to learn whether the value was set.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Not even the pause is sent, since the question comes before the command.
    QVERIFY(sentNames(mFixture->backend).isEmpty());
}

void tst_EditValueDialog::groupGoneDuringThePauseSetsNothing()
{
    VProcess::setRunning(ranks("1-2"), true);
    clickNextMessageBox(mContext.get(), QMessageBox::Ok);
    // Armed by hand instead of through answerPause(), because the groups have to be gone before
    // the stop that ends the wait is injected.
    answerNextModal<QProgressDialog>(mContext.get(), [this](QProgressDialog *) {
        // okClicked() is still on the call stack at this point. After the wait it must not use a
        // group it looked up before it.
        mOdd.reset();
        mAll.reset();
        mFixture->backend.injectNow(ScriptedBackend::stopText(-1, ranks("1-2"), 3));
    });
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("total"));
    dialog.setValue(QStringLiteral("1"), true);
    dialog.okClicked();
    QVERIFY(!mAll);
    QVERIFY(!dialog.valueSet);
    // The pause went out before the groups were destroyed; neither a depth nor a value may follow
    // it.
    QCOMPARE(sentNames(mFixture->backend), QStringList {"pause 1-2"});
}

void tst_EditValueDialog::oneRankGetsTheValue_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("sent");
    // The current process keeps its own frame.
    QTest::newRow("current") << 0 << false << QStringList {"set variable 0"};
    // A rank other than the current one has no frame chosen, so it is first told the depth of the
    // current process and then given the value.
    QTest::newRow("rank 1") << 1 << false << QStringList {"set depth 1", "set variable 1"};
    QTest::newRow("rank 2") << 2 << false << QStringList {"set depth 2", "set variable 2"};
    QTest::newRow("running rank 3")
        << 3 << true << QStringList {"pause 3", "set depth 3", "set variable 3"};
}

void tst_EditValueDialog::oneRankGetsTheValue()
{
    QFETCH(int, rank);
    QFETCH(bool, running);
    QFETCH(QStringList, sent);
    if (running) {
        VProcess::setRunning(ranks(QString::number(rank)), true);
        answerPause(QMessageBox::Ok, QString::number(rank));
    }
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("a[1]"));
    dialog.setValue(QStringLiteral("-1"), true);
    // Picking one rank replaces the preset "All", so the command goes to that rank alone and not
    // to the group.
    spinBox(dialog)->setValue(rank);
    QVERIFY(!spinBox(dialog)->isAllSelected());
    dialog.okClicked();
    QVERIFY(dialog.valueSet);
    QCOMPARE(sentNames(mFixture->backend), sent);
    const ScriptedBackend::Sent set = mFixture->backend.sentNamed(CMD_SET_VARIABLE).first();
    QCOMPARE(set.parameters.value("variable").toString(), QString("a[1]"));
    QCOMPARE(set.parameters.value("value").toString(), QString("-1"));
    // No depth is sent for rank 0, so the list would be empty there and first() must not be called
    // on it.
    if (rank != 0)
        QCOMPARE(
            mFixture->backend.sentNamed(CMD_SET_DEPTH).first().parameters.value("depth").toInt(),
            1);
}

void tst_EditValueDialog::missingProcessSetsNothing_data()
{
    QTest::addColumn<bool>("noCurrent");
    QTest::addColumn<QString>("message");
    QTest::newRow("no process for the rank") << false << "There is no process 7.";
    QTest::newRow("no current process") << true << "There is no current process.";
}

void tst_EditValueDialog::missingProcessSetsNothing()
{
    QFETCH(bool, noCurrent);
    QFETCH(QString, message);
    // Rank 7 is a member without a process in this session of four.
    VProcessGroup far(QStringLiteral("Far"), Qt::red);
    far.addProcesses(ranks("1,7"));
    VProcessGroup::setCurrent(&far);
    // 99 is not a member, so the group is left without a current process; 1 is a member that has a
    // process.
    far.setCurrentProcessByIndex(noCurrent ? 99 : 1);
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("x"));
    dialog.setValue(QStringLiteral("1"), true);
    // In the row without a current process the target is rank 1, which does exist, so the missing
    // current process is the only reason for the message.
    spinBox(dialog)->setValue(noCurrent ? 1 : 7);
    QString text;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &text);
    dialog.okClicked();
    QVERIFY(!dialog.valueSet);
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY(sentNames(mFixture->backend).isEmpty());
    // The group is a local object and still the current one. The static pointer has to be moved
    // off it before it is destroyed at the end of this function.
    VProcessGroup::setCurrent(mAll.get());
}

void tst_EditValueDialog::finishedProcessIsNotCountedAsSet()
{
    // With 1 as its last argument the injected stop leaves the process finished, as the next line
    // checks; the stops that answer a pause pass 3.
    mFixture->backend.injectNow(ScriptedBackend::stopText(-1, ranks("2"), 1));
    QVERIFY(VProcess::getVProcessByRank(2)->isFinished());
    EditValueDialog dialog(nullptr);
    dialog.setExpression(QStringLiteral("x"));
    dialog.setValue(QStringLiteral("1"), true);
    spinBox(dialog)->setValue(2);
    QString text;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &text);
    dialog.okClicked();
    QVERIFY(!dialog.valueSet);
    QVERIFY2(text.contains("The process 2 cannot take a new value."), qPrintable(text));
    QVERIFY(mFixture->backend.sentNamed(CMD_SET_VARIABLE).isEmpty());

    // The group's other members still take it.
    EditValueDialog all(nullptr);
    all.setExpression(QStringLiteral("x"));
    all.setValue(QStringLiteral("1"), true);
    // Rank 2 is not paused, so the attempt to align the frames logs this warning. Qt Test also
    // fails the test if an announced message never arrives, so this line checks the warning as
    // well as silencing it.
    QTest::ignoreMessage(QtWarningMsg,
                         "Can't synchronize stack frames - not all the processes are paused.");
    all.okClicked();
    QVERIFY(all.valueSet);
    // The finished rank 2 is left out of the target, and the set still counts as done because
    // other members took it.
    QCOMPARE(mFixture->backend.sentNamed(CMD_SET_VARIABLE).first().nodes, ranks("0-1,3"));
}

void tst_EditValueDialog::helpAsksForItsPage()
{
    EditValueDialog dialog(nullptr);
    QSignalSpy help(&dialog, &EditValueDialog::launchAssistant);
    button(dialog, QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QString("kiv/variables_and_data/change_data_values.html#change-data-values"));
}

void tst_EditValueDialog::paneSetsTheValueAndRefreshes()
{
    // Limits the target to rank 0, so that the value is the only watched command expected.
    Morphable::setFocusMode(FocusProcess);
    KIVLocalsView view;
    VariableModel *model = view.model();
    populate(*model, QStringLiteral("p=0x1000 \"hi\",n=3"), LanguageC);
    KIVVariableUi *ui = view.controller()->ui();
    QSignalSpy edited(model, &VariableModel::valueEdited);
    QSignalSpy refreshing(model, &VariableModel::modelAboutToBeRefreshed);
    QSignalSpy help(ui, &KIVVariableUi::launchAssistant);
    QString shown;
    // The lambda runs inside the dialog's modal loop. Help leaves the dialog open, so the text can
    // still be changed before OK closes it.
    answerNextModal<EditValueDialog>(mContext.get(), [&shown](EditValueDialog *dialog) {
        shown = dialog->editedValue();
        button(*dialog, QDialogButtonBox::Help)->click();
        valueField(*dialog)->setText(QStringLiteral("0x2000"));
        button(*dialog, QDialogButtonBox::Ok)->click();
    });
    // Blocks until the dialog has closed, which keeps the local captured by reference alive while
    // the lambda runs.
    ui->editValue(model->index(0, 1));
    // The pane asks for a sanitised value here: the string after the address is cut off, so 0x1000
    // "hi" is offered as 0x1000.
    QCOMPARE(shown, QString("0x1000"));
    // The pane passes the dialog's help request on through its own signal.
    QCOMPARE(help.count(), 1);
    QCOMPARE(sentNames(mFixture->backend), QStringList {"set variable 0"});
    const ScriptedBackend::Sent set = mFixture->backend.sentNamed(CMD_SET_VARIABLE).first();
    QCOMPARE(set.parameters.value("variable").toString(), QString("p"));
    QCOMPARE(set.parameters.value("value").toString(), QString("0x2000"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toModelIndex(), model->index(0, 1));
    // A successful set announces a refresh of the model exactly once, along with one valueEdited
    // for the cell that was edited.
    QCOMPARE(refreshing.count(), 1);
}

void tst_EditValueDialog::paneKeepsPythonValuesWhole()
{
    Morphable::setFocusMode(FocusProcess);
    // Rank 0 is the target, so accepting the value leads to the pause question that is refused
    // below.
    VProcess::setRunning(ranks("0"), true);
    KIVLocalsView view;
    VariableModel *model = view.model();
    // A Python value is editable in a frame of another language.
    populate(*model,
             QStringLiteral("<response name=\"variables\" language=\"c\"><variable><name>s</name>"
                            "<value ranks=\"0\"><type>str</type><scalar>'abc' &lt;str&gt;</scalar>"
                            "<language>python</language></value></variable></response>"),
             LanguageC);
    KIVVariableUi *ui = view.controller()->ui();
    QSignalSpy edited(model, &VariableModel::valueEdited);
    QSignalSpy refreshing(model, &VariableModel::modelAboutToBeRefreshed);
    QString shown;
    // Two answers are armed before the edit starts: this one accepts the dialog unchanged, the
    // next one refuses the pause that accepting asks for.
    answerNextModal<EditValueDialog>(mContext.get(), [&shown](EditValueDialog *dialog) {
        shown = dialog->editedValue();
        button(*dialog, QDialogButtonBox::Ok)->click();
    });
    // The running process is not paused: nothing is set, the row stays.
    answerPause(QMessageBox::Cancel, QString());
    // Column 0 here and column 1 in paneSetsTheValueAndRefreshes(): the edit can start from either
    // cell of a row.
    ui->editValue(model->index(0, 0));
    // Sanitising would have cut this at the space before the bracket and left only 'abc'. Python
    // values are passed on uncut.
    QCOMPARE(shown, QString("'abc' <str>"));
    QVERIFY(mFixture->backend.sentNamed(CMD_SET_VARIABLE).isEmpty());
    QCOMPARE(edited.count(), 0);
    QCOMPARE(refreshing.count(), 0);
}

void tst_EditValueDialog::paneExplainsWhyAValueStays_data()
{
    // A path of row names from the top level down, separated by slashes: "s/m" is member m of s.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("language of a top-level row")
        << "f" << "long"
        << "You cannot edit this value because the variable language (\"Fortran\")\nhas been "
           "changed from its original setting (\"C\").\n\nTo set the variable language "
           "please right click on the variable\nand select \"Edit Type/Language\".";
    // Member m has no language of its own in the response, so the Fortran in the message comes
    // from s. The advice therefore points to the top-level row and names it.
    QTest::newRow("language of a member")
        << "s/m" << "long"
        << "You cannot edit this value because the variable language (\"Fortran\")\nhas been "
           "changed from its original setting (\"C\").\n\nTo set the variable language "
           "please right click on the top-level\nitem above this variable (\"s\"), and "
           "select \"Edit Type/Language\".";
    QTest::newRow("type") << "y" << "long"
                          << "You cannot edit this value because the variable type (\"long\")\nhas "
                             "been changed from its original setting.\n\nTo set the variable type "
                             "please right click on the variable\nand select \"Edit "
                             "Type/Language\".";
    // The type is shown as written, never read as markup.
    QTest::newRow("type with markup")
        << "y" << "Vec<b>&amp;\nx"
        << "You cannot edit this value because the variable type (\"Vec<b>&amp;\nx\")\nhas "
           "been changed from its original setting.\n\nTo set the variable type "
           "please right click on the variable\nand select \"Edit Type/Language\".";
}

void tst_EditValueDialog::paneExplainsWhyAValueStays()
{
    QFETCH(QString, row);
    QFETCH(QString, type);
    QFETCH(QString, message);
    KIVLocalsView view;
    VariableModel *model = view.model();
    // Rows f and s (with its member m) are Fortran in a C frame.
    populate(*model,
             QStringLiteral("<response name=\"variables\" language=\"c\">"
                            "<variable><name>f</name><value ranks=\"0\"><type>real</type>"
                            "<scalar>1.5</scalar><language>fortran</language></value></variable>"
                            "<variable><name>s</name><value ranks=\"0\"><type>t</type>"
                            "<scalar>{...}</scalar><language>fortran</language>"
                            "<variable><name>m</name><value ranks=\"0\"><type>int</type>"
                            "<scalar>2</scalar></value></variable></value></variable>"
                            "<variable><name>y</name><value ranks=\"0\"><type>int</type>"
                            "<scalar>3</scalar></value></variable></response>"),
             LanguageC);
    // Index 2 is row y, after f and s. Its type is overridden and its language is left on
    // automatic, so its message is about the type. The override is applied for each data row and
    // has no bearing on the messages for f and s/m.
    model->setOverrideTypeAndLanguage(model->index(2, 0), type, LanguageAuto);
    QModelIndex index;
    // Walks down one level per name: each search starts at the first child of the row found
    // before, and the invalid index at the start stands for the top level.
    for (const QString &name : row.split(QLatin1Char('/'))) {
        const QModelIndexList found
            = model->match(model->index(0, 0, index), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        index = found.first();
    }
    QString text;
    QString title;
    // Starts as a value other than the expected one, so the check below fails if the box never
    // opened. Plain text is what keeps a type such as "Vec<b>" from being drawn as bold markup.
    Qt::TextFormat format = Qt::AutoText;
    answerNextModal<QMessageBox>(mContext.get(), [&text, &title, &format](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        format = box->textFormat();
        box->accept();
    });
    view.controller()->ui()->editValue(index);
    QCOMPARE(title, QString("Edit Value"));
    QCOMPARE(text, message);
    QCOMPARE(int(format), int(Qt::PlainText));
    QVERIFY(mFixture->backend.sentNamed(CMD_SET_VARIABLE).isEmpty());
}

// Creates the QApplication that the widgets need and runs the slots. The include after it supplies
// the meta-object code, which a Q_OBJECT class declared in a .cpp file has to pull in itself.
QTEST_MAIN(tst_EditValueDialog)
#include "tst_editvaluedialog.moc"
