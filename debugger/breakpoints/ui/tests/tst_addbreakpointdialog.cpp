// The add and edit breakpoint dialog over a session of eight ranks on the
// scripted back end: what it shows for each kind and focus, the checks, and
// what accepting it adds to, changes in or replaces in the model.
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/tests/stackfixture.h"
#include "common/widgets/tests/modalanswer.h"
#include "common/widgets/tests/wholetext.h"

#include "debugger/breakpoints/ui/addbreakpointdialog.h"
#include "debugger/breakpoints/ui/smallplaintextedit.h"

#include "common/mainwindow/feedback/feedback.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/processspinbox.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using Type = SimpleBreakpoint::Type;

// Searches the dialog's whole widget tree by object name and gives null if no widget of type W has
// that name. Most callers use the result unchecked, so the names in the tests must match the
// dialog's object names exactly.
template<typename W> W *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<W *>(QLatin1String(name));
}

QString summary(QWidget *dialog)
{
    auto *strip = dialog->findChild<FeedbackSummaryWidget *>();
    return strip ? strip->text() : QStringLiteral("<no summary>");
}

// Looked up by its role in the button box, because its text changes: "&Add" for a new breakpoint,
// "OK" for an edited one.
QPushButton *okButton(QWidget *dialog)
{
    return field<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
}

// Keeps the order of the entries, so a comparison with the result checks the sorting and any
// doubled entry too.
QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Threads whose display ids are given in list order (the first is active
// unless told otherwise).
void giveThreadsWithIds(int rank, const QList<int> &displayIds, int active = 0)
{
    // One stack for each id, so the list gets as many threads as there are ids. The stacks
    // themselves don't matter to the callers.
    QStringList stacks;
    for (int i = 0; i < displayIds.size(); ++i)
        stacks << QStringLiteral("main");
    auto threads = makeThreads(stacks, active);
    // The index is the place in the list, the display id is what the user reads. With {9, 5, 2}
    // and active 1, the active thread is at index 1 and shows as 5, so a mix-up of the two can't
    // go unnoticed.
    for (int i = 0; i < displayIds.size(); ++i)
        threads->getThread(ThreadIndex(i))->setDisplayId(
                TypesafeIndex<ThreadDisplayIdTag>(displayIds.at(i)));
    VProcess::getVProcessByRank(rank)->updateThreadData(threads.data());
}

// Gives -1 both for no breakpoint and for one that has no process of its own, such as a group's.
// Rank 0 is a real process, so 0 could not serve for this.
int rankOf(const Breakpoint *breakpoint)
{
    return breakpoint && breakpoint->getProcess() ? breakpoint->getProcess()->getRank() : -1;
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data function. The tests therefore share no breakpoints or groups, but what is static in
// Morphable lasts from one to the next unless init or cleanup sets it back.
class TestAddBreakpointDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshBreakpointAsksForAFile();
    void opensWithTheWholeFile_data();
    void opensWithTheWholeFile();
    void checks_data();
    void checks();
    void kinds_data();
    void kinds();
    void outOfGroupMode_data();
    void outOfGroupMode();
    void triggerCombo();
    void threadsOfAProcess();
    void focusPreselects_data();
    void focusPreselects();
    void appliesTo_data();
    void appliesTo();
    void createsEachKind();
    void emptyVariablesGiveOneEmptyText();
    void equalBreakpointIsNotAddedTwice();
    void noCurrentGroupCreatesNothing();
    void noModelCreatesNothing();
    void editLimitsInPlace();
    void editConditionReplaces();
    void editTracepointInPlace();
    void editWatchpointAlwaysReplaces();
    void editKeepsAProcessOutsideTheGroup();
    void editKeepsAThreadWithoutThreadList();
    void editedBreakpointDeleted_data();
    void editedBreakpointDeleted();
    void editShowsTheIndexPath();
    void indexMayVanish();
    void oddTexts_data();
    void oddTexts();
    void browseForAFile();
    void help_data();
    void help();
    void languageChangeKeepsTexts();
    void languageChangeKeepsAnEdit();
    void variablesFieldIsSmall();
    void focusOrder();

private:
    // Holds the eight processes, and must outlive the model and the groups that refer to them.
    std::unique_ptr<SessionFixture> m_fixture;
    // The dialogs are never handed this model; they find it through BreakpointModel::getInstance.
    // A test may reset it early to see how a dialog does without one.
    std::unique_ptr<BreakpointModel> m_model;
    // Registered by address in init, so it is a member and not a local; cleanup takes the
    // registration back.
    RecordingListener m_listener;
    // Plain pointers to groups that VProcessGroup::destroy disposes of. They are valid only
    // between init and cleanup.
    VProcessGroup *m_all = nullptr;
    VProcessGroup *m_work = nullptr;
};

// Builds the state that the tests count on: ranks 0 to 7, the groups "All" and "Work", "All"
// current with rank 3 as its current process, and group mode with the focus on the group.
void TestAddBreakpointDialog::init()
{
    // A fresh listener drops what the previous test recorded. It is registered before the
    // processes are made.
    m_listener = RecordingListener();
    VProcess::setVProcessListener(&m_listener);
    m_fixture = std::make_unique<SessionFixture>(8);
    m_model = std::make_unique<BreakpointModel>();
    // The order in which the groups are made is the order in the dialog's group combo: "All" is
    // entry 0 and "Work" entry 1. Several tests choose "Work" by that index.
    m_all = new VProcessGroup(QStringLiteral("All"), QColor());
    m_all->addProcesses(ranks("0-7"));
    m_work = new VProcessGroup(QStringLiteral("Work"), QColor());
    m_work->addProcesses(ranks("2-5"));
    VProcessGroup::setCurrent(m_all);
    // "All" holds the ranks from 0 on, so index 3 is rank 3. The focus tests expect this rank to
    // be preselected and give their threads to it.
    m_all->setCurrentProcessByIndex(3);
    // The mode is static, and outOfGroupMode turns it off without restoring it, so it has to be
    // set anew for each test.
    Morphable::setGroupMode(true);
    Morphable::setFocusMode(FocusGroup);
}

// Takes things down from the users to the used: first the model, whose breakpoints point to groups
// and processes, then the groups, then the processes, and the listener last. A test that has
// already reset the model does no harm, since resetting an empty unique_ptr does nothing.
void TestAddBreakpointDialog::cleanup()
{
    m_model.reset();
    VProcessGroup::destroy();
    m_all = m_work = nullptr;
    m_fixture.reset();
    VProcess::setVProcessListener(nullptr);
    // The focus mode is static as well, and focusPreselects leaves it on a process or a thread.
    Morphable::setFocusMode(FocusGroup);
}

// Follows the check from an empty dialog to a valid one, first for a file and then for a function.
// The summary and the OK button must agree at each step.
void TestAddBreakpointDialog::freshBreakpointAsksForAFile()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    QCOMPARE(summary(&dialog), QStringLiteral("Please enter file name."));
    QVERIFY(!okButton(&dialog)->isEnabled());
    // Typed key by key and not set as a text, so the check has to react to the user's own input.
    QTest::keyClicks(field<QLineEdit>(&dialog, "fileEdit"), QStringLiteral("solver.c"));
    QVERIFY(okButton(&dialog)->isEnabled());
    QCOMPARE(summary(&dialog), QString());

    // The choice of the radio button decides which field counts. The file name typed above is
    // still there, yet the dialog must complain again, now about the function.
    field<QRadioButton>(&dialog, "functionRadio")->click();
    QCOMPARE(summary(&dialog), QStringLiteral("Please enter a function name."));
    QVERIFY(!okButton(&dialog)->isEnabled());
    QVERIFY(field<QLineEdit>(&dialog, "functionEdit")->isEnabled());
    // The fields of the place not chosen are disabled, the line number along with the file.
    QVERIFY(!field<QLineEdit>(&dialog, "fileEdit")->isEnabled());
    QVERIFY(!field<QSpinBox>(&dialog, "lineSpin")->isEnabled());
    QTest::keyClicks(field<QLineEdit>(&dialog, "functionEdit"), QStringLiteral("solve"));
    QVERIFY(okButton(&dialog)->isEnabled());
}

void TestAddBreakpointDialog::opensWithTheWholeFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BREAKPOINT)
                                << "/home/user/kiv/examples/hello.c";
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT)
                                << "/home/user/solver/src/boundary.f90";
}

// A long path must be readable in full when the dialog opens, without the user widening it, and
// making room for it must not push a button out of the dialog.
void TestAddBreakpointDialog::opensWithTheWholeFile()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    // Set before the dialog is shown, so that the path is known when the dialog gets its first
    // size.
    dialog.setFileAndLine(file, 133);
    dialog.show();
    // The sizes of the field and the buttons mean nothing until the window is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *edit = field<QLineEdit>(&dialog, "fileEdit");
    QCOMPARE(edit->text(), file);
    // Tried again while events are processed, because the layout may still change after the window
    // is exposed.
    QTRY_VERIFY(wholetext::fieldShowsWholeText(edit));
    QCOMPARE(wholetext::buttonOutside(&dialog), QString());
}

// The message is what the summary says before anything is typed into the expression field. An
// empty message stands for a dialog that can be accepted at once.
void TestAddBreakpointDialog::checks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QString>("message");
    QTest::newRow("breakpoint with condition")
            << int(SimpleBreakpoint::BREAKPOINT) << true
            << QStringLiteral("Please enter a condition.");
    QTest::newRow("tracepoint with condition")
            << int(SimpleBreakpoint::TRACEPOINT) << true
            << QStringLiteral("Please enter a condition.");
    QTest::newRow("breakpoint without condition")
            << int(SimpleBreakpoint::BREAKPOINT) << false << QString();
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT) << false
                                << QStringLiteral("Please enter an expression.");
}

// One field, expressionEdit, holds the condition of a breakpoint or tracepoint and the expression
// of a watchpoint, so the same typing must satisfy the check for each kind.
void TestAddBreakpointDialog::checks()
{
    QFETCH(int, type);
    QFETCH(bool, condition);
    QFETCH(QString, message);
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    // Done for the watchpoint too, though its location group is hidden: a file and line must not
    // make up for the expression it lacks.
    dialog.setFileAndLine(QStringLiteral("solver.c"), 42);
    if (condition)
        field<QCheckBox>(&dialog, "conditionCheck")->click();
    QCOMPARE(summary(&dialog), message);
    QCOMPARE(okButton(&dialog)->isEnabled(), message.isEmpty());
    // In the row without a condition the box is not ticked and nothing was missing, so there the
    // typing must leave the dialog as acceptable as it was.
    QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("i > 3"));
    QCOMPARE(summary(&dialog), QString());
    QVERIFY(okButton(&dialog)->isEnabled());
}

// The columns shown and hidden hold object names, focus the name of the field that has the focus
// at first, and stopAfter the label of the last hit limit, which is worded differently for a
// tracepoint because it logs and does not stop.
void TestAddBreakpointDialog::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("stopAfter");
    QTest::newRow("breakpoint")
            << int(SimpleBreakpoint::BREAKPOINT) << QStringLiteral("Add Breakpoint")
            << QStringList {"locationGroup", "appliesToGroup", "hitLimitsGroup",
                            "conditionCheck", "threadCombo", "groupCombo"}
            << QStringList {"tracepointGroup", "expressionLabel", "triggerLabel", "triggerCombo"}
            << QStringLiteral("lineSpin") << QStringLiteral("St&op after n hits:");
    QTest::newRow("tracepoint")
            << int(SimpleBreakpoint::TRACEPOINT) << QStringLiteral("Add Tracepoint")
            << QStringList {"locationGroup", "appliesToGroup", "hitLimitsGroup",
                            "tracepointGroup", "conditionCheck", "threadCombo"}
            << QStringList {"expressionLabel", "triggerCombo"} << QStringLiteral("nameEdit")
            << QStringLiteral("L&og at most n times:");
    QTest::newRow("watchpoint")
            << int(SimpleBreakpoint::WATCHPOINT) << QStringLiteral("Add Watchpoint")
            << QStringList {"appliesToGroup", "expressionLabel", "triggerLabel", "triggerCombo",
                            "processSpin"}
            << QStringList {"locationGroup", "hitLimitsGroup", "tracepointGroup",
                            "conditionCheck", "threadCombo", "threadLabel"}
            << QStringLiteral("expressionEdit") << QStringLiteral("St&op after n hits:");
}

// The three kinds share one dialog class. This checks what sets them apart on opening, and then
// the defaults they have in common.
void TestAddBreakpointDialog::kinds()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QString, focus);
    QFETCH(QString, stopAfter);
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    QCOMPARE(dialog.windowTitle(), title);
    // The ampersand marks the letter of the keyboard shortcut; it is part of the text that text()
    // returns.
    QCOMPARE(okButton(&dialog)->text(), QStringLiteral("&Add"));
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.isSizeGripEnabled());
    for (const QString &name : shown) {
        auto *widget = dialog.findChild<QWidget *>(name);
        // The dialog is never shown here, so isVisible would be false for everything. isVisibleTo
        // tells whether the widget would appear if the dialog did.
        QVERIFY2(widget && widget->isVisibleTo(&dialog), qPrintable(name));
    }
    for (const QString &name : hidden) {
        auto *widget = dialog.findChild<QWidget *>(name);
        // The widget must exist and be hidden. Without the first condition a misspelt name would
        // pass as hidden.
        QVERIFY2(widget && !widget->isVisibleTo(&dialog), qPrintable(name));
    }
    // Works without a shown window, since a dialog remembers which child is to get the focus.
    QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focus);
    QCOMPARE(field<QLabel>(&dialog, "stopAfterLabel")->text(), stopAfter);
    QVERIFY(field<QRadioButton>(&dialog, "lineRadio")->isChecked());
    // Python is not on offer for a new breakpoint, though an edited one may have it; see
    // languageChangeKeepsAnEdit.
    QCOMPARE(comboTexts(field<QComboBox>(&dialog, "languageCombo")),
             (QStringList {"Auto", "C", "C++", "Fortran"}));
    QCOMPARE(comboTexts(field<QComboBox>(&dialog, "groupCombo")), (QStringList {"All", "Work"}));
    // Compared as text, because the spin box shows a word here in place of its number.
    QCOMPARE(field<QSpinBox>(&dialog, "stopAfterSpin")->text(), QStringLiteral("Forever"));
    QCOMPARE(field<QSpinBox>(&dialog, "triggerEverySpin")->value(), 1);
    // The buddy is the field that gets the focus when the label's shortcut is pressed.
    QCOMPARE(field<QLabel>(&dialog, "fileLabel")->buddy(), field<QWidget>(&dialog, "fileEdit"));
}

// A watchpoint has no thread choice. Without groups and processes nothing would be left in its
// "applies to" box, so the whole box goes. The other kinds keep the box for the thread combo.
void TestAddBreakpointDialog::outOfGroupMode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("groupShown");
    QTest::addColumn<bool>("threadShown");
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT) << false << false;
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BREAKPOINT) << true << true;
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT) << true << true;
}

void TestAddBreakpointDialog::outOfGroupMode()
{
    QFETCH(int, type);
    QFETCH(bool, groupShown);
    QFETCH(bool, threadShown);
    // Has to come before the dialog is made, because the widgets are looked at right after its
    // construction.
    Morphable::setGroupMode(false);
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    QCOMPARE(field<QGroupBox>(&dialog, "appliesToGroup")->isVisibleTo(&dialog), groupShown);
    QCOMPARE(field<QComboBox>(&dialog, "threadCombo")->isVisibleTo(&dialog), threadShown);
    // Looked up as plain QWidget, since the list mixes labels, a combo box and a spin box.
    for (const char *name : {"groupLabel", "groupCombo", "processLabel", "processSpin"})
        QVERIFY2(!field<QWidget>(&dialog, name)->isVisibleTo(&dialog), name);
}

// Checks the mapping between the combo's entries and the watchpoint types in both directions:
// entry 0 is read and write, 1 read only, 2 write only.
void TestAddBreakpointDialog::triggerCombo()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::WATCHPOINT, nullptr, nullptr);
    auto *trigger = field<QComboBox>(&dialog, "triggerCombo");
    QCOMPARE(comboTexts(trigger), (QStringList {"Read and write", "Read only", "Write only"}));
    QCOMPARE(dialog.selectedWatchpointType(), SimpleBreakpoint::READ_WRITE);
    trigger->setCurrentIndex(1);
    QCOMPARE(dialog.selectedWatchpointType(), SimpleBreakpoint::READ_ONLY);
    trigger->setCurrentIndex(2);
    QCOMPARE(dialog.selectedWatchpointType(), SimpleBreakpoint::WRITE_ONLY);

    // These two breakpoints never enter the model, so the test owns and deletes them.
    std::unique_ptr<Breakpoint> line(Breakpoint::createBreakpoint(
            QStringLiteral("solver.c"), 42, QString(), QString(), QStringLiteral("All"),
            LanguageAuto, false, true));
    // The combo stands at 2 from the step before. A breakpoint that is no watchpoint must put it
    // back to entry 0 and not leave the old choice.
    dialog.selectWatchpointType(line.get());
    QCOMPARE(trigger->currentIndex(), 0);
    std::unique_ptr<Breakpoint> watch(Breakpoint::createWatchpoint(
            SimpleBreakpoint::WRITE_ONLY, QStringLiteral("x"), QStringLiteral("All"),
            QStringLiteral("main"), LanguageAuto, true));
    dialog.selectWatchpointType(watch.get());
    QCOMPARE(trigger->currentIndex(), 2);
    // Again from entry 2, so that the return to 0 for a null breakpoint can be seen.
    dialog.selectWatchpointType(nullptr);
    QCOMPARE(trigger->currentIndex(), 0);
}

// Walks through the process field's values and checks the thread combo after each: all processes,
// a process with threads, one without a thread list, and all again.
void TestAddBreakpointDialog::threadsOfAProcess()
{
    // The ids are out of order on purpose, so that the sorted combo differs from the list.
    giveThreadsWithIds(3, {4, 1, 2});
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    auto *process = field<ProcessSpinBox>(&dialog, "processSpin");
    auto *threads = field<QComboBox>(&dialog, "threadCombo");
    QVERIFY(process->isAllSelected());
    // A thread can be chosen only within one process, so with all processes selected the combo is
    // disabled and offers nothing but "All".
    QVERIFY(!threads->isEnabled());
    QCOMPARE(comboTexts(threads), QStringList {"All"});

    process->setValue(3);
    QVERIFY(threads->isEnabled());
    QCOMPARE(comboTexts(threads), (QStringList {"All", "Thread 1", "Thread 2", "Thread 4"}));
    // The entry carries the display id as its data: entry 3 is "Thread 4", with the data 4. Entry
    // number and id must not be taken for each other.
    QCOMPARE(threads->itemData(3).toInt(), 4);

    // No thread list has come for rank 5 yet.
    process->setValue(5);
    QCOMPARE(comboTexts(threads), QStringList {"All"});
    // The lowest value of the field is not a rank but stands for "All".
    process->setValue(process->minimum());
    QVERIFY(!threads->isEnabled());

    // The group's members are on offer: Work holds 2 to 5, "All" below them.
    auto *groups = field<QComboBox>(&dialog, "groupCombo");
    groups->setCurrentIndex(1);
    // setCurrentIndex doesn't send the activated signal that a user's choice sends, so the test
    // makes the call itself.
    dialog.activateProcessGroup(1);
    QCOMPARE(process->processes(), ranks("2-5"));
    // The lowest rank of Work is 2, so "All" sits at 1, although 1 is also a rank that exists in
    // the session.
    QCOMPARE(process->minimum(), 1);
    QVERIFY(process->isAllSelected());
}

// A rank of -1 stands for "All" in the process field. The watchpoint row expects the process to be
// taken from a thread focus but the thread to be left out, as a watchpoint offers none.
void TestAddBreakpointDialog::focusPreselects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("thread");
    QTest::newRow("group focus") << int(SimpleBreakpoint::BREAKPOINT) << int(FocusGroup) << -1
                                 << QStringLiteral("All");
    QTest::newRow("process focus") << int(SimpleBreakpoint::BREAKPOINT) << int(FocusProcess)
                                   << 3 << QStringLiteral("All");
    // The active thread has display id 5; sorted, it is the third entry,
    // not the one after its place in the list.
    QTest::newRow("thread focus") << int(SimpleBreakpoint::BREAKPOINT) << int(FocusThread) << 3
                                  << QStringLiteral("Thread 5");
    QTest::newRow("thread focus tracepoint")
            << int(SimpleBreakpoint::TRACEPOINT) << int(FocusThread) << 3
            << QStringLiteral("Thread 5");
    QTest::newRow("thread focus watchpoint")
            << int(SimpleBreakpoint::WATCHPOINT) << int(FocusThread) << 3 << QStringLiteral("All");
}

// A new dialog starts from what the user is looking at: the group, the current process, or that
// process and its active thread.
void TestAddBreakpointDialog::focusPreselects()
{
    QFETCH(int, type);
    QFETCH(int, focus);
    QFETCH(int, rank);
    QFETCH(QString, thread);
    // The ids 9, 5, 2 with index 1 active give the combo "All", "Thread 2", "Thread 5", "Thread
    // 9". Taking the index for the id, or for a place among the sorted entries, would choose the
    // wrong thread.
    giveThreadsWithIds(3, {9, 5, 2}, 1);
    // Set before the dialog is made, since the choice is checked right after its construction.
    Morphable::setFocusMode(FocusMode(focus));
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    auto *process = field<ProcessSpinBox>(&dialog, "processSpin");
    if (rank < 0)
        QVERIFY(process->isAllSelected());
    else
        QCOMPARE(process->value(), rank);
    QCOMPARE(field<QComboBox>(&dialog, "threadCombo")->currentText(), thread);
    // The group stays preselected whatever the focus, so going back to all processes applies to
    // the current group.
    QCOMPARE(field<QComboBox>(&dialog, "groupCombo")->currentText(), QStringLiteral("All"));
}

// rank and threadEntry are what is chosen in the dialog, the other columns what the breakpoint
// must then hold. An empty group or a -1 means that the breakpoint has none.
void TestAddBreakpointDialog::appliesTo_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("threadEntry");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("process");
    QTest::addColumn<int>("thread");
    QTest::newRow("the group") << -1 << 0 << QStringLiteral("Work") << -1 << -1;
    QTest::newRow("one process") << 3 << 0 << QString() << 3 << -1;
    QTest::newRow("one thread") << 3 << 2 << QString() << 3 << 2;
}

// The group "Work" is chosen in every row, but only the first row's breakpoint belongs to it: a
// chosen process takes the place of the group, and a chosen thread narrows the process.
void TestAddBreakpointDialog::appliesTo()
{
    QFETCH(int, rank);
    QFETCH(int, threadEntry);
    QFETCH(QString, group);
    QFETCH(int, process);
    QFETCH(int, thread);
    giveThreads(3, {"main", "main", "main"});
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.setFileAndLine(QStringLiteral("solver.c"), 42);
    // The order matters: the group decides which processes are on offer, and the process decides
    // which threads are.
    field<QComboBox>(&dialog, "groupCombo")->setCurrentIndex(1);
    dialog.activateProcessGroup(1);
    auto *spin = field<ProcessSpinBox>(&dialog, "processSpin");
    spin->setValue(rank < 0 ? spin->minimum() : rank);
    // Entry 0 is "All", so with the ids 1, 2 and 3 entry 2 is "Thread 2", which gives the display
    // id 2 expected in the last row.
    field<QComboBox>(&dialog, "threadCombo")->setCurrentIndex(threadEntry);

    // Puts the breakpoint into the model itself and returns it for inspection only; the test must
    // not delete it.
    Breakpoint *created = dialog.createBreakpoint();
    QVERIFY(created);
    QVERIFY(BreakpointModel::getInstance()->getBreakpoints().contains(created));
    QCOMPARE(created->getGroup() ? created->getGroup()->getName() : QString(), group);
    QCOMPARE(rankOf(created), process);
    QCOMPARE(created->getThreadDisplayId(), thread);
    QCOMPARE(created->getFile(), QStringLiteral("solver.c"));
    QCOMPARE(created->getLine(), 42);
    // The line is the chosen place, so the function must stay empty.
    QVERIFY(created->getFunction().isEmpty());
}

// Fills in one dialog of each kind and checks that every entry arrives in the breakpoint. Each
// dialog is gone at the end of its block, while its breakpoint stays in the model.
void TestAddBreakpointDialog::createsEachKind()
{
    {
        AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
        field<QRadioButton>(&dialog, "functionRadio")->click();
        QTest::keyClicks(field<QLineEdit>(&dialog, "functionEdit"), QStringLiteral("solve"));
        field<QCheckBox>(&dialog, "conditionCheck")->click();
        QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("i == 3"));
        field<QComboBox>(&dialog, "languageCombo")->setCurrentIndex(3);
        // Three different values, none of them a default, so that limits that were swapped or not
        // passed on would show.
        field<QSpinBox>(&dialog, "startAfterSpin")->setValue(2);
        field<QSpinBox>(&dialog, "triggerEverySpin")->setValue(3);
        field<QSpinBox>(&dialog, "stopAfterSpin")->setValue(4);
        QCOMPARE(dialog.getSelectedLanguage(), LanguageFortran);
        Breakpoint *created = dialog.createBreakpoint();
        QVERIFY(created);
        QCOMPARE(created->getType(), SimpleBreakpoint::BREAKPOINT);
        QCOMPARE(created->getFunction(), QStringLiteral("solve"));
        QVERIFY(created->getFile().isEmpty());
        QCOMPARE(created->getLine(), 0);
        QCOMPARE(created->getCondition(), QStringLiteral("i == 3"));
        QCOMPARE(created->getLanguage(), LanguageFortran);
        QCOMPARE(created->startAfter(), 2);
        QCOMPARE(created->triggerEvery(), 3);
        QCOMPARE(created->stopAfter(), 4);
        // It starts out enabled and not pending, although the dialog has asked nobody yet whether
        // the place exists.
        QVERIFY(!created->isPending());
        QVERIFY(created->isEnabled());
        QCOMPARE(created->getGroup(), m_all);
    }
    {
        AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
        dialog.setFileAndLine(QStringLiteral("solver.c"), 7);
        dialog.setVariables({"a", "b[i]"});
        QTest::keyClicks(field<QLineEdit>(&dialog, "nameEdit"), QStringLiteral("progress"));
        Breakpoint *created = dialog.createBreakpoint();
        QVERIFY(created);
        QCOMPARE(created->getType(), SimpleBreakpoint::TRACEPOINT);
        QCOMPARE(created->getVariables(), (QStringList {"a", "b[i]"}));
        QCOMPARE(created->getBreakpointName(), QStringLiteral("progress"));
        QVERIFY(created->getCondition().isEmpty());
    }
    {
        AddBreakpointDialog dialog(SimpleBreakpoint::WATCHPOINT, nullptr, nullptr);
        // The scope is not a field of the dialog; the caller passes in the function in view, and
        // only the watchpoint is checked for it.
        dialog.setCurrentScope(QStringLiteral("solve"));
        QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("grid[3]"));
        field<QComboBox>(&dialog, "triggerCombo")->setCurrentIndex(2);
        Breakpoint *created = dialog.createBreakpoint();
        QVERIFY(created);
        QCOMPARE(created->getType(), SimpleBreakpoint::WATCHPOINT);
        // A watchpoint keeps its expression where the other kinds keep their condition.
        QCOMPARE(created->getCondition(), QStringLiteral("grid[3]"));
        QCOMPARE(created->getScope(), QStringLiteral("solve"));
        QCOMPARE(created->getWatchpointType(), SimpleBreakpoint::WRITE_ONLY);
        QCOMPARE(created->getGroup(), m_all);
    }
    // One from each block, so no later kind was taken for a duplicate of an earlier one.
    QCOMPARE(BreakpointModel::getInstance()->getBreakpoints().size(), 3);
}

// An empty variables field gives a list with one empty text, not an empty list, just as splitting
// an empty QString at line feeds does. Code that counts the variables has to expect this.
void TestAddBreakpointDialog::emptyVariablesGiveOneEmptyText()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
    dialog.setFileAndLine(QStringLiteral("solver.c"), 7);
    Breakpoint *created = dialog.createBreakpoint();
    QVERIFY(created);
    QCOMPARE(created->getVariables(), QStringList {QString()});
}

// Accepting the same entries twice must not give a second breakpoint, but it still has an effect:
// the user asked for a breakpoint there, so a disabled one is enabled.
void TestAddBreakpointDialog::equalBreakpointIsNotAddedTwice()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.setFileAndLine(QStringLiteral("solver.c"), 42);
    Breakpoint *first = dialog.createBreakpoint();
    QVERIFY(first);
    // Disabled first, since otherwise the last check would hold even if the second call did
    // nothing.
    first->setEnabled(false);
    // Null means here that nothing new was made, not that the request failed.
    QCOMPARE(dialog.createBreakpoint(), nullptr);
    QCOMPARE(BreakpointModel::getInstance()->getBreakpoints(), QList<Breakpoint *> {first});
    QVERIFY(first->isEnabled());
}

// The current group can go while the dialog is open. The creation has to check for it at that
// moment and not rely on what was there when the dialog was filled.
void TestAddBreakpointDialog::noCurrentGroupCreatesNothing()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.setFileAndLine(QStringLiteral("solver.c"), 42);
    VProcessGroup::setCurrent(nullptr);
    QCOMPARE(dialog.createBreakpoint(), nullptr);
    QVERIFY(BreakpointModel::getInstance()->getBreakpoints().isEmpty());
}

// The dialog looks the model up when it is accepted. Both ways of accepting, for a new and for an
// edited breakpoint, must give null when the model is gone.
void TestAddBreakpointDialog::noModelCreatesNothing()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.setFileAndLine(QStringLiteral("solver.c"), 42);
    m_model.reset();
    QCOMPARE(dialog.createBreakpoint(), nullptr);
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
}

// The hit limits can be changed on the existing breakpoint. The test loads one, checks that its
// values reach the fields, and changes nothing but limits.
void TestAddBreakpointDialog::editLimitsInPlace()
{
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.c"), 42, QString(),
                                                   QStringLiteral("i > 1"),
                                                   QStringLiteral("Process 3"), LanguageC,
                                                   false, true);
    // From here on the breakpoint is the model's, and the test only looks at it.
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    // Turns the dialog from adding to editing, which changes the title and the text of the OK
    // button. It needs no typing to be acceptable, as the loaded values are complete.
    dialog.loadBreakpointInfo(old);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Breakpoint"));
    QCOMPARE(okButton(&dialog)->text(), QStringLiteral("OK"));
    QVERIFY(okButton(&dialog)->isEnabled());
    QCOMPARE(field<QLineEdit>(&dialog, "fileEdit")->text(), QStringLiteral("solver.c"));
    QCOMPARE(field<QSpinBox>(&dialog, "lineSpin")->value(), 42);
    QVERIFY(field<QCheckBox>(&dialog, "conditionCheck")->isChecked());
    QCOMPARE(field<QLineEdit>(&dialog, "expressionEdit")->text(), QStringLiteral("i > 1"));
    QCOMPARE(field<QComboBox>(&dialog, "languageCombo")->currentText(), QStringLiteral("C"));
    // The scope text "Process 3" was resolved to rank 3, which now shows in the process field.
    QCOMPARE(field<ProcessSpinBox>(&dialog, "processSpin")->value(), 3);

    field<QSpinBox>(&dialog, "startAfterSpin")->setValue(5);
    field<QSpinBox>(&dialog, "stopAfterSpin")->setValue(9);
    // Null is the success case for a change in place: there is no new breakpoint to hand back. The
    // checks below tell it from a call that did nothing.
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
    QCOMPARE(BreakpointModel::getInstance()->getBreakpoints(), QList<Breakpoint *> {old});
    QCOMPARE(old->startAfter(), 5);
    // The limit that was not touched keeps its value of 1.
    QCOMPARE(old->triggerEvery(), 1);
    QCOMPARE(old->stopAfter(), 9);
    QCOMPARE(old->getCondition(), QStringLiteral("i > 1"));
}

// A condition can't be changed in place. The dialog makes a second breakpoint, and the old one
// stays as it was until the new one has succeeded.
void TestAddBreakpointDialog::editConditionReplaces()
{
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("Work"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    QCOMPARE(field<QComboBox>(&dialog, "groupCombo")->currentText(), QStringLiteral("Work"));
    // A breakpoint for a whole group loads as that group with all its processes selected.
    QVERIFY(field<ProcessSpinBox>(&dialog, "processSpin")->isAllSelected());
    QVERIFY(!field<QCheckBox>(&dialog, "conditionCheck")->isChecked());

    field<QCheckBox>(&dialog, "conditionCheck")->click();
    QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("n < 0"));
    // Putting the field back does not undo the need for a replacement.
    field<QCheckBox>(&dialog, "conditionCheck")->click();
    // Three clicks in all leave the box ticked, and the text typed after the first must have
    // outlived the unticking.
    field<QCheckBox>(&dialog, "conditionCheck")->click();
    Breakpoint *replacement = dialog.createOrModifyBreakpoint();
    QVERIFY(replacement);
    QVERIFY(replacement != old);
    // The link that lets the old breakpoint be removed later. If the new one fails, the user still
    // has the old one.
    QCOMPARE(replacement->breakpointToRemoveOnSuccess(), old);
    QCOMPARE(replacement->getCondition(), QStringLiteral("n < 0"));
    QCOMPARE(replacement->getGroup(), m_work);
    QVERIFY(old->getCondition().isEmpty());
    // Both are in the model for now: the old one and its replacement.
    QCOMPARE(BreakpointModel::getInstance()->getBreakpoints().size(), 2);
}

// The variables and the name of a tracepoint, like the hit limits, can be changed without a
// replacement.
void TestAddBreakpointDialog::editTracepointInPlace()
{
    Breakpoint *old = Breakpoint::createTracepoint(QStringLiteral("solver.c"), 7, QString(),
                                                   {"a"}, QStringLiteral("All"), QString(),
                                                   LanguageAuto, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Tracepoint"));
    QCOMPARE(field<SmallPlainTextEdit>(&dialog, "variablesEdit")->toPlainText(),
             QStringLiteral("a"));
    // Each line is trimmed, a blank line in between stays as an empty text, and the last line feed
    // adds no entry. So the field gives "a", an empty text and "b": three entries, not four.
    field<SmallPlainTextEdit>(&dialog, "variablesEdit")->setPlainText(QStringLiteral(" a\n\nb \n"));
    QTest::keyClicks(field<QLineEdit>(&dialog, "nameEdit"), QStringLiteral("trace"));
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
    QCOMPARE(BreakpointModel::getInstance()->getBreakpoints(), QList<Breakpoint *> {old});
    QCOMPARE(old->getVariables(), (QStringList {"a", "", "b"}));
    QCOMPARE(old->getBreakpointName(), QStringLiteral("trace"));
}

// Changes the trigger of a watchpoint from read only to read and write, which can't be done in
// place and so gives a replacement.
void TestAddBreakpointDialog::editWatchpointAlwaysReplaces()
{
    Breakpoint *old = Breakpoint::createWatchpoint(SimpleBreakpoint::READ_ONLY, QStringLiteral("x"),
                                                   QStringLiteral("All"), QStringLiteral("main"),
                                                   LanguageAuto, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::WATCHPOINT, nullptr, nullptr);
    // The frame in view now is another one; that alone forces nothing.
    dialog.setCurrentScope(QStringLiteral("solve"));
    dialog.loadBreakpointInfo(old);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Watchpoint"));
    QCOMPARE(field<QComboBox>(&dialog, "triggerCombo")->currentIndex(), 1);
    QCOMPARE(field<QLineEdit>(&dialog, "expressionEdit")->text(), QStringLiteral("x"));
    field<QComboBox>(&dialog, "triggerCombo")->setCurrentIndex(0);
    Breakpoint *replacement = dialog.createOrModifyBreakpoint();
    QVERIFY(replacement);
    QCOMPARE(replacement->breakpointToRemoveOnSuccess(), old);
    QCOMPARE(replacement->getWatchpointType(), SimpleBreakpoint::READ_WRITE);
    // The replacement takes the scope in view when the dialog was opened, "solve", and not the
    // "main" of the old watchpoint.
    QCOMPARE(replacement->getScope(), QStringLiteral("solve"));
    QCOMPARE(replacement->getCondition(), QStringLiteral("x"));
}

// The process field offers the members of the current group, but an edit must not move a
// breakpoint to another process just because its own isn't among them.
void TestAddBreakpointDialog::editKeepsAProcessOutsideTheGroup()
{
    // Work (2-5) is current; the breakpoint is on rank 7, outside it.
    VProcessGroup::setCurrent(m_work);
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("Process 7"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    // Checks the premise: without rank 7 in the breakpoint the rest would prove nothing.
    QCOMPARE(rankOf(old), 7);
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    QCOMPARE(field<ProcessSpinBox>(&dialog, "processSpin")->value(), 7);

    field<QCheckBox>(&dialog, "conditionCheck")->click();
    QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("x"));
    Breakpoint *replacement = dialog.createOrModifyBreakpoint();
    QVERIFY(replacement);
    QCOMPARE(rankOf(replacement), 7);
    // A breakpoint on one process belongs to no group, so the current group must not slip in with
    // the replacement.
    QCOMPARE(replacement->getGroup(), nullptr);
}

// The thread combo is normally filled from the process's thread list. Here that list is gone, so
// the breakpoint's own thread has to be added to the combo, or the edit would widen it to all
// threads.
void TestAddBreakpointDialog::editKeepsAThreadWithoutThreadList()
{
    giveThreads(3, {"main", "main"});
    // The scope "Thread 3.2" is rank 3 and the display id 2.
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("Thread 3.2"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    QCOMPARE(old->getThreadDisplayId(), 2);
    // The process runs again: its thread list is no longer valid.
    VProcess::setRunning(ranks("3"), true);
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    QCOMPARE(field<QComboBox>(&dialog, "threadCombo")->currentText(), QStringLiteral("Thread 2"));

    // The letter goes to the end of the loaded name and makes it "solver.cx". A changed file
    // forces a replacement, which shows whether the thread is carried over.
    QTest::keyClicks(field<QLineEdit>(&dialog, "fileEdit"), QStringLiteral("x"));
    Breakpoint *replacement = dialog.createOrModifyBreakpoint();
    QVERIFY(replacement);
    QCOMPARE(rankOf(replacement), 3);
    QCOMPARE(replacement->getThreadDisplayId(), 2);
    QCOMPARE(replacement->getFile(), QStringLiteral("solver.cx"));
}

// The two rows take the two ways an edit can go: only a limit changed, or also the line, which
// calls for a replacement.
void TestAddBreakpointDialog::editedBreakpointDeleted_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("in place") << false;
    QTest::newRow("replacement") << true;
}

// A breakpoint may be deleted while its edit dialog is open. Accepting the dialog then must
// neither touch the deleted one nor bring it back as a new one.
void TestAddBreakpointDialog::editedBreakpointDeleted()
{
    QFETCH(bool, forced);
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("All"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    if (forced)
        field<QSpinBox>(&dialog, "lineSpin")->setValue(43);
    field<QSpinBox>(&dialog, "startAfterSpin")->setValue(5);
    // After this line old is only a stale pointer for the test, so the checks go through the
    // model.
    BreakpointModel::getInstance()->removeBreakpoint(old, false, true);
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
    QVERIFY(BreakpointModel::getInstance()->getBreakpoints().isEmpty());
}

// The debugger and the user's project may know the same file by different paths. The dialog shows
// the project's path, but that difference alone must not count as a change of the file.
void TestAddBreakpointDialog::editShowsTheIndexPath()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/solver.c"}, {"/home/user/src/solver.c"});
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("/build/solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("All"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, &index, nullptr);
    // With an index, both the file and the function field get completion.
    QVERIFY(field<QLineEdit>(&dialog, "fileEdit")->completer());
    QVERIFY(field<QLineEdit>(&dialog, "functionEdit")->completer());
    dialog.loadBreakpointInfo(old);
    QCOMPARE(field<QLineEdit>(&dialog, "fileEdit")->text(),
             QStringLiteral("/home/user/src/solver.c"));
    // Only limits changed: the breakpoint keeps its debugger path.
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
    // Had the shown path been compared with the stored one, the dialog would have asked for a
    // replacement under the project's path.
    QCOMPARE(old->getFile(), QStringLiteral("/build/solver.c"));
}

// The dialog doesn't own the index and may outlive it, so it has to notice that the index is gone.
// It then shows the debugger's path as it is.
void TestAddBreakpointDialog::indexMayVanish()
{
    auto index = std::make_unique<ProjectFilesIndex>();
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("/build/solver.c"), 42, QString(),
                                                   QString(), QStringLiteral("All"),
                                                   LanguageAuto, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, index.get(), nullptr);
    // Destroyed after the dialog was made but before it needs the index to look up a path.
    index.reset();
    dialog.loadBreakpointInfo(old);
    QCOMPARE(field<QLineEdit>(&dialog, "fileEdit")->text(), QStringLiteral("/build/solver.c"));
    QVERIFY(okButton(&dialog)->isEnabled());
}

// Texts that trip careless string handling: "%1" is replaced when texts are put together with
// QString::arg, markup is swallowed where a label takes it for rich text, and the long row tests
// size alone.
void TestAddBreakpointDialog::oddTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("condition");
    QTest::newRow("placeholders") << QStringLiteral("%1 %2.c") << QString() << QStringLiteral("%1");
    QTest::newRow("function placeholders") << QString() << QStringLiteral("f%1<%2>")
                                           << QStringLiteral("a % b");
    QTest::newRow("markup") << QStringLiteral("<b>&amp;.c") << QString()
                            << QStringLiteral("i<3 && j>2");
    QTest::newRow("blanks") << QStringLiteral("   ") << QString() << QStringLiteral(" ");
    QTest::newRow("line feeds") << QStringLiteral("a\nb.c") << QString()
                                << QStringLiteral("x\n\ny");
    QTest::newRow("address") << QString() << QStringLiteral("*0x") << QString();
    QTest::newRow("long") << QString(5000, QLatin1Char('f')) << QString()
                          << QString(5000, QLatin1Char('('));
}

// Whether a text is accepted is left open. What counts is that no dialog fails on it, and that an
// accepted condition reaches the breakpoint and a later edit unchanged.
void TestAddBreakpointDialog::oddTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, function);
    QFETCH(QString, condition);
    for (int type : {int(SimpleBreakpoint::BREAKPOINT), int(SimpleBreakpoint::TRACEPOINT),
                     int(SimpleBreakpoint::WATCHPOINT)}) {
        AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
        if (function.isEmpty()) {
            dialog.setFileAndLine(file, 3);
        } else {
            field<QRadioButton>(&dialog, "functionRadio")->click();
            field<QLineEdit>(&dialog, "functionEdit")->setText(function);
        }
        // Called for each kind, though only a tracepoint shows the variables field.
        dialog.setVariables({condition, file});
        // A watchpoint needs no tick for its expression. With an empty condition the box stays
        // unticked, as ticking it would only block the dialog.
        if (!condition.isEmpty() && type != SimpleBreakpoint::WATCHPOINT)
            field<QCheckBox>(&dialog, "conditionCheck")->click();
        field<QLineEdit>(&dialog, "expressionEdit")->setText(condition);
        // A refusal is a valid outcome. The "address" row, for example, has no condition, so its
        // watchpoint lacks an expression and ends here.
        if (!okButton(&dialog)->isEnabled())
            continue;
        Breakpoint *created = dialog.createBreakpoint();
        if (!created)
            continue;
        QVERIFY(BreakpointModel::getInstance()->getBreakpoints().contains(created));
        QCOMPARE(created->getCondition(), condition);
        // Loading the result into a second dialog completes the round trip from field to
        // breakpoint and back.
        AddBreakpointDialog editor(Type(type), nullptr, nullptr);
        editor.loadBreakpointInfo(created);
        QCOMPARE(field<QLineEdit>(&editor, "expressionEdit")->text(), condition);
    }
}

// Opens the file chooser twice, first to cancel and then to choose, and checks that only the
// second changes the field.
void TestAddBreakpointDialog::browseForAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString chosen = dir.filePath(QStringLiteral("chosen.c"));
    // The chosen file must exist for the chooser to accept it; an empty one will do. The name
    // "typed.c" is only text and has no file behind it.
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FileDialog::setAllFilesLocal(true);
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    auto *edit = field<QLineEdit>(&dialog, "fileEdit");
    edit->setText(dir.filePath(QStringLiteral("typed.c")));

    QString caption;
    QString shown;
    // Set up before the click, because the click doesn't return until the chooser is closed. The
    // answer runs inside the click, which is why it can use the local variables by reference.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        caption = box->windowTitle();
        shown = box->directory().absolutePath();
        box->reject();
    });
    field<QToolButton>(&dialog, "browseButton")->click();
    QCOMPARE(caption, QStringLiteral("Choose Source File"));
    // The chooser starts in the directory of the file already typed, even though that file doesn't
    // exist.
    QCOMPARE(shown, QDir(dir.path()).absolutePath());
    QCOMPARE(edit->text(), dir.filePath(QStringLiteral("typed.c")));

    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        chooseFileInDialog(box, chosen);
        // QFileDialog makes accept protected, while it is public in QDialog; the cast reaches it,
        // and the virtual call still runs the chooser's own version.
        static_cast<QDialog *>(box)->accept();
    });
    field<QToolButton>(&dialog, "browseButton")->click();
    QCOMPARE(edit->text(), chosen);
}

// Each kind opens its own section of the manual.
void TestAddBreakpointDialog::help_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("section");
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BREAKPOINT)
                                << QStringLiteral("#add-breakpoint-window");
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT)
                                << QStringLiteral("#setting-tracepoints");
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT)
                                << QStringLiteral("#setting-watchpoints");
}

// The Help button must ask for one page and leave the dialog open, so that the user can read on
// while filling it in.
void TestAddBreakpointDialog::help()
{
    QFETCH(int, type);
    QFETCH(QString, section);
    AddBreakpointDialog dialog(Type(type), nullptr, nullptr);
    QSignalSpy pages(&dialog, &AddBreakpointDialog::launchAssistant);
    QSignalSpy finished(&dialog, &QDialog::finished);
    field<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(pages.size(), 1);
    // Only the end of the address is compared, so the test doesn't depend on where the manual
    // lies.
    QVERIFY(pages.first().first().toString().endsWith(section));
    QCOMPARE(finished.size(), 0);
}

// A change of the interface language sets all texts again. The texts that depend on the kind must
// come back right, and the user's choices must survive.
void TestAddBreakpointDialog::languageChangeKeepsTexts()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
    auto *language = field<QComboBox>(&dialog, "languageCombo");
    // Entry 2 is C++; a choice other than the first shows whether it is kept.
    language->setCurrentIndex(2);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the texts can be checked on the next line.
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Tracepoint"));
    QCOMPARE(okButton(&dialog)->text(), QStringLiteral("&Add"));
    QCOMPARE(field<QLabel>(&dialog, "stopAfterLabel")->text(),
             QStringLiteral("L&og at most n times:"));
    // Filling the combo again must neither double its entries nor put them in another order.
    QCOMPARE(comboTexts(language), (QStringList {"Auto", "C", "C++", "Fortran"}));
    QCOMPARE(dialog.getSelectedLanguage(), LanguageCxx);
    QVERIFY(!field<QLabel>(&dialog, "groupLabel")->text().isEmpty());
    QVERIFY(field<QLabel>(&dialog, "processLabel")->text().startsWith(QLatin1Char('&')));
}

// Repeats the language change on a loaded breakpoint whose language, Python, isn't among the
// combo's usual four entries, so it is easily lost when the combo is filled again.
void TestAddBreakpointDialog::languageChangeKeepsAnEdit()
{
    Breakpoint *old = Breakpoint::createBreakpoint(QStringLiteral("solver.py"), 4, QString(),
                                                   QString(), QStringLiteral("All"),
                                                   LanguagePython, false, true);
    QVERIFY(BreakpointModel::getInstance()->addValidBreakpoint(old));
    AddBreakpointDialog dialog(SimpleBreakpoint::BREAKPOINT, nullptr, nullptr);
    dialog.loadBreakpointInfo(old);
    QCOMPARE(dialog.getSelectedLanguage(), LanguagePython);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Breakpoint"));
    QCOMPARE(okButton(&dialog)->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.getSelectedLanguage(), LanguagePython);
    field<QSpinBox>(&dialog, "stopAfterSpin")->setValue(2);
    // Setting the texts again must not count as an edit by the user. If it did, this change of a
    // limit would give a replacement and not null.
    QCOMPARE(dialog.createOrModifyBreakpoint(), nullptr);
    QCOMPARE(old->stopAfter(), 2);

    // A replacement keeps the breakpoint's language.
    field<QCheckBox>(&dialog, "conditionCheck")->click();
    QTest::keyClicks(field<QLineEdit>(&dialog, "expressionEdit"), QStringLiteral("x"));
    Breakpoint *replacement = dialog.createOrModifyBreakpoint();
    QVERIFY(replacement);
    QCOMPARE(replacement->getLanguage(), LanguagePython);
}

// The fixed size keeps the dialog low, and in the dialog the Tab key must leave the field and not
// type a tab into it, as a multi-line field does by default.
void TestAddBreakpointDialog::variablesFieldIsSmall()
{
    SmallPlainTextEdit edit;
    QCOMPARE(edit.sizeHint(), QSize(192, 64));
    QCOMPARE(edit.minimumSizeHint(), QSize(192, 64));
    AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
    QVERIFY(field<SmallPlainTextEdit>(&dialog, "variablesEdit")->tabChangesFocus());
}

// Follows the Tab order of a tracepoint's dialog, the kind that shows both the location and the
// name field. Widgets that aren't in the list are passed over, so only the relative order of the
// listed ones is fixed.
void TestAddBreakpointDialog::focusOrder()
{
    const QStringList order {"lineRadio",      "fileEdit",       "browseButton",
                             "lineSpin",       "functionRadio",  "functionEdit",
                             "groupCombo",     "processSpin",    "threadCombo",
                             "nameEdit",       "startAfterSpin", "triggerEverySpin",
                             "stopAfterSpin",  "conditionCheck", "expressionEdit"};
    AddBreakpointDialog dialog(SimpleBreakpoint::TRACEPOINT, nullptr, nullptr);
    QStringList seen;
    QWidget *widget = field<QWidget>(&dialog, "lineRadio");
    // The focus chain is a ring without an end. The walk stops when all fifteen names are seen, or
    // after 200 steps if one is missing, in which case the comparison below fails and shows which.
    for (int i = 0; widget && i < 200 && seen.size() < order.size(); ++i) {
        // A name already seen is skipped, so a second round through the ring can't add it again.
        if (order.contains(widget->objectName()) && !seen.contains(widget->objectName()))
            seen << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    QCOMPARE(seen, order);
}

// Supplies a main with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAddBreakpointDialog)
#include "tst_addbreakpointdialog.moc"
