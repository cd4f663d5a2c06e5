// The raw command dock over a session of four ranks on the scripted back
// end, whose debuggers answer "raw input" rank by rank on both channels,
// with the main window's controller passing the answers on: what is sent
// to whom, the history, the per-rank output with its colours, the delayed
// refresh, the process choice and clearing.
#include "debugger/mainwindow/kivrawcommand.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/tests/sessionfixture.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/responsefactory.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/processspinbox.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// QFETCH and addColumn<FocusMode> pass the value through QVariant, which needs the type declared
// to the meta-type system.
Q_DECLARE_METATYPE(FocusMode)

namespace {

// Takes the first child of that type at any depth, so it suits types the dock holds once. The
// dock's contents have to be built by then: before the first show or use there is nothing to find.
// Where assertions are compiled out, a missing widget comes back as null.
template<typename W> W *part(QWidget *dock)
{
    W *widget = dock->findChild<W *>();
    Q_ASSERT(widget);
    return widget;
}

// The label of what was sent last (a plain label as far as findChild can
// tell).
ElidedLabel *commandLabel(KIVRawCommand &dock)
{
    // findChildren goes by the meta-object, dynamic_cast by the C++ type, so only the cast can
    // tell the elided label from the plain ones. The first one found is taken.
    for (QLabel *label : dock.findChildren<QLabel *>())
        if (auto *elided = dynamic_cast<ElidedLabel *>(label))
            return elided;
    Q_ASSERT(false);
    return nullptr;
}

// What a tool tip shows: rich text as the tip renders it.
QString shownTip(const QString &tip)
{
    // Rendering undoes the markup: a command escaped correctly comes back as it was typed, while
    // an unescaped "<b>" would be swallowed as a tag.
    QTextDocument document;
    document.setHtml(tip);
    // U+2028 is the line separator inside a paragraph, as a line break in the markup gives. As a
    // newline it compares with plain text.
    return document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}

QString label(KIVRawCommand &dock)
{
    return commandLabel(dock)->text();
}

// "E:" for the echo colour (RGB 90, 120, 145), "R:" for the error colour
// (RGB 176, 64, 64), "-:" for the default, then the line; one entry per line
// of the output. The colours are written out, so that a change of the
// dock's own constants shows here.
QStringList colouredLines(KIVRawCommand &dock)
{
    auto *edit = part<QPlainTextEdit>(&dock);
    const QColor normal = edit->palette().color(QPalette::Text);
    QStringList lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        // Output that ends in a newline leaves an empty last block: "bt\n" is the two blocks "bt"
        // and "". Only that last one is dropped, so an empty line in the middle still counts.
        if (block.text().isEmpty() && !block.next().isValid())
            break;
        // The first fragment stands for the whole line, so a change of colour further along the
        // line does not show here.
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        // A colour that matches none of the three stays in the entry by its name, such as
        // "#ff0000:", so a failed comparison prints what was really used.
        QString key = colour.name() + QLatin1Char(':');
        if (colour == QColor(90, 120, 145))
            key = QStringLiteral("E:");
        else if (colour == QColor(176, 64, 64))
            key = QStringLiteral("R:");
        else if (colour == normal)
            key = QStringLiteral("-:");
        lines << key + block.text();
    }
    return lines;
}

// The three lines a rank's answer adds, in the order the dock shows them. For "bt" and rank 2 they
// are "E:bt", "-:bt answered by rank 2" and "R:bt warned on rank 2". The back end's own line
// functions give the texts, trimmed because a block's text has no newline.
QStringList answerOf(const QString &command, int rank)
{
    return {QStringLiteral("E:") + command,
            QStringLiteral("-:")
                + QString::fromUtf8(ScriptedBackend::rawOutputLine(command, rank)).trimmed(),
            QStringLiteral("R:")
                + QString::fromUtf8(ScriptedBackend::rawErrorLine(command, rank)).trimmed()};
}

// Index 0 is the top of the list, so the newest entry comes first under the box's insert-at-top
// policy.
QStringList historyOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// A new session, group and dock are set up around every test function. A command goes from the
// dock to the scripted back end, whose answer reaches the controller as the process listener; the
// controller emits rawData, and the dock stores the answer and refreshes after a delay. Tests
// therefore check what was sent right after send(), and what is shown only after settle().
class TestKIVRawCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithNothingSent();
    void sendsToTheReadyRanksOfTheFocus_data();
    void sendsToTheReadyRanksOfTheFocus();
    void commandIsShownAsWritten();
    void answersShowPerRankWithTheirColours();
    void burstRefreshesOnceAfterTheLastAnswer();
    void sendButtonAddsToTheHistoryOnce();
    void nothingToSendSendsNothing();
    void noCurrentProcessSendsNothing();
    void runningRanksArePausedFirst();
    void declinedPauseSendsNothing();
    void processChoiceFollowsTheCurrentProcess();
    void clearFromTheOutputMenu();
    void disableDisablesTheDock();
    void contentsWaitForTheFirstShowOrUse_data();
    void contentsWaitForTheFirstShowOrUse();

private:
    // Four ranks in the group "All", rank 2 its current process, group focus.
    void startSession();
    // Fills the command line and clicks the button. Return in the line takes another way into the
    // history, so the test of that presses the key itself.
    void send(const QString &command);
    // Waits for the answers and the refresh after them.
    void settle();

    // Holds the scripted back end, whose record of sent commands the tests read.
    std::unique_ptr<SessionFixture> fixture;
    // Registered as the process listener, so it has to live until the listener is set back to
    // null.
    std::unique_ptr<KIVMainGUI> logic;
    // The current group at the start. A test that makes a local group current has to replace it
    // before that group goes out of scope.
    std::unique_ptr<VProcessGroup> all;
    std::unique_ptr<KIVRawCommand> dock;
};

void TestKIVRawCommand::init()
{
    // Runs before every test function. Registering a type again is harmless, as it keeps its id.
    qRegisterMetaType<FocusMode>();
    startSession();
}

void TestKIVRawCommand::cleanup()
{
    // The order matters. The dock goes before the group and session it works on. The listener is
    // cleared only after the fixture is gone, so the pointer is still good during the fixture's
    // teardown, and before the controller dies, so it never dangles. The window goes last because
    // the controller was built on a reference to it.
    dock.reset();
    all.reset();
    fixture.reset();
    VProcess::setVProcessListener(nullptr);
    logic.reset();
    MainWindow::destroyWindow();
    // The focus mode is static and outlives the session, so a test that set process or thread
    // focus would otherwise pass it on to the next one.
    Morphable::setFocusMode(FocusGroup);
}

void TestKIVRawCommand::startSession()
{
    logic = std::make_unique<KIVMainGUI>(*MainWindow::getWindow(), nullptr);
    // Set before the fixture is built, so that the listener is in place while the session starts.
    VProcess::setVProcessListener(logic.get());
    fixture = std::make_unique<SessionFixture>(4);
    all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
    // The ranks come from the fixture's four processes, so the group is filled only after the
    // session exists.
    all->addProcesses(ranks("0-3"));
    VProcessGroup::setCurrent(all.get());
    all->setCurrentProcessByIndex(2);
    Morphable::setFocusMode(FocusGroup);
    dock = std::make_unique<KIVRawCommand>();
    // This connection is how answers get to the dock. Without it commands would still be sent, but
    // the output would stay empty.
    QObject::connect(logic.get(), &MainGUI::rawData, dock.get(), &KIVRawCommand::commandOutput);
    dock->show();
    // Showing the dock builds its contents, which part() relies on, and the simulated clicks want
    // a window that is on screen. QVERIFY leaves only this helper when it fails, but QtTest then
    // skips the test function, since the failure happened within init().
    QVERIFY(QTest::qWaitForWindowExposed(dock.get()));
}

void TestKIVRawCommand::send(const QString &command)
{
    dock->setCommand(command);
    QTest::mouseClick(part<QPushButton>(dock.get()), Qt::LeftButton);
}

void TestKIVRawCommand::settle()
{
    // The asked ranks count as running until they answer, so an empty running set means that the
    // answers are in. QTRY_VERIFY keeps the event loop going meanwhile, which the answers need to
    // arrive.
    QTRY_VERIFY(VProcess::getRunningSet().isEmpty());
    // The refresh is put off by UpdateDelayMs after the latest answer. The 50 ms on top leave room
    // for a timer that fires late.
    QTest::qWait(KIVRawCommand::UpdateDelayMs + 50);
}

void TestKIVRawCommand::startsWithNothingSent()
{
    QCOMPARE(dock->objectName(), QStringLiteral("Raw Command"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Raw Command"));
    QCOMPARE(label(*dock), QStringLiteral("No command sent"));
    // The spin box is hidden together with its container, so the parent is asked. isHidden() reads
    // the widget's own flag and does not depend on whether the dock is visible.
    QVERIFY(part<ProcessSpinBox>(dock.get())->parentWidget()->isHidden());
    auto *box = part<QComboBox>(dock.get());
    QVERIFY(box->isEditable());
    // With duplicates off, Return on a command already in the list would not insert it again, and
    // an older command could not come back to the top.
    QVERIFY(box->duplicatesEnabled());
    QCOMPARE(box->insertPolicy(), QComboBox::InsertAtTop);
    // The completer Qt gives an editable box ignores case. For commands that would be a trap:
    // typing "p X" could be completed to an earlier "p x".
    QCOMPARE(box->completer()->caseSensitivity(), Qt::CaseSensitive);
    QVERIFY(!box->completer()->wrapAround());
    QVERIFY(part<QPushButton>(dock.get())->isDefault());
    auto *output = part<QPlainTextEdit>(dock.get());
    QVERIFY(output->isReadOnly());
    QVERIFY(!output->isUndoRedoEnabled());
    QCOMPARE(dock->getOutput(), QString());
}

void TestKIVRawCommand::sendsToTheReadyRanksOfTheFocus_data()
{
    QTest::addColumn<FocusMode>("focus");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("sentTo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("choice");

    // Group focus sends to the group's four ranks, names the group in the label and offers a
    // choice between the ranks.
    QTest::newRow("group") << FocusGroup << "0-3"
                           << "0-3"
                           << "Command sent to Workers: info locals" << true;
    // Still named after the group, but with a single rank there is nothing to choose, so the
    // choice stays hidden.
    QTest::newRow("group of one") << FocusGroup << "3"
                                  << "3"
                                  << "Command sent to Workers: info locals" << false;
    // Only the current process is asked although the group has four members, and the label names
    // the process instead of the group.
    QTest::newRow("process") << FocusProcess << "0-3"
                             << "3"
                             << "Command sent to process 3: info locals" << false;
    // Raw commands go to a whole process, so thread focus gives the same result as process focus.
    QTest::newRow("thread") << FocusThread << "0-3"
                            << "3"
                            << "Command sent to process 3: info locals" << false;
}

void TestKIVRawCommand::sendsToTheReadyRanksOfTheFocus()
{
    QFETCH(FocusMode, focus);
    QFETCH(QString, members);
    QFETCH(QString, sentTo);
    QFETCH(QString, shown);
    QFETCH(bool, choice);

    // Named differently from the "All" of the set-up, so the name in the label can only come from
    // the group that is current when the command is sent.
    VProcessGroup workers(QStringLiteral("Workers"), QColor());
    workers.addProcesses(ranks(members));
    VProcessGroup::setCurrent(&workers);
    workers.setCurrentProcessByIndex(3);
    Morphable::setFocusMode(focus);

    send(QStringLiteral("info locals"));
    // Read without waiting: the command has to be with the back end by the time the click returns.
    // One entry for all the ranks means one message to the set, not one per rank.
    const QList<ScriptedBackend::Sent> sent
        = fixture->backend.sentNamed(QStringLiteral("raw input"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks(sentTo));
    QCOMPARE(sent.first().target, QStringLiteral("debugger"));
    QVERIFY(sent.first().responseExpected);
    QCOMPARE(sent.first().parameters.value(QStringLiteral("debugger cmd")).toString(),
             QStringLiteral("info locals"));
    QCOMPARE(label(*dock), shown);
    QCOMPARE(shownTip(commandLabel(*dock)->toolTip()), QStringLiteral("info locals"));
    // The choice depends on how many ranks were asked, so it is already right here, before an
    // answer has come.
    QCOMPARE(!part<ProcessSpinBox>(dock.get())->parentWidget()->isHidden(), choice);
    // The asked ranks run until they answer.
    QCOMPARE(VProcess::getRunningSet(), ranks(sentTo));
    // Sending empties the line; the text lives on in the history.
    QCOMPARE(part<QComboBox>(dock.get())->currentText(), QString());

    settle();
    QCOMPARE(VProcess::getRunningSet(), CompactSet<int>());
    // The spin box offers the ranks that answered. That holds for a single rank too, where the box
    // is hidden.
    QCOMPARE(part<ProcessSpinBox>(dock.get())->processes(), ranks(sentTo));
    QCOMPARE(colouredLines(*dock), answerOf(QStringLiteral("info locals"), 3));
    // Workers is destroyed at the end of this function, so the current group is changed while
    // Workers still exists.
    VProcessGroup::setCurrent(all.get());
}

// A command is code: "a<b>&c" is no markup, in the label or its tip.
void TestKIVRawCommand::commandIsShownAsWritten()
{
    VProcessGroup workers(QStringLiteral("Workers"), QColor());
    workers.addProcesses(ranks("0-3"));
    VProcessGroup::setCurrent(&workers);
    workers.setCurrentProcessByIndex(3);
    Morphable::setFocusMode(FocusGroup);
    // Read as markup, "<b>" would vanish and turn the rest bold, and in a label "&c" could become
    // an underlined c. The label has to show plain text, and the tool tip, which Qt may take for
    // rich text, has to be escaped.
    const QString command = QStringLiteral("print a<b>&c");
    send(command);
    QCOMPARE(label(*dock), QStringLiteral("Command sent to Workers: ") + command);
    QCOMPARE(shownTip(commandLabel(*dock)->toolTip()), command);
    settle();
    // Workers is local, so it must not stay current after the function returns.
    VProcessGroup::setCurrent(nullptr);
}

void TestKIVRawCommand::answersShowPerRankWithTheirColours()
{
    send(QStringLiteral("info locals"));
    settle();
    auto *spin = part<ProcessSpinBox>(dock.get());
    QCOMPARE(spin->processes(), ranks("0-3"));
    // The current process's output is shown first.
    QCOMPARE(spin->value(), 2);
    QCOMPARE(colouredLines(*dock), answerOf(QStringLiteral("info locals"), 2));

    // The other rank's output is already stored, so changing the choice shows it at once, without
    // a new command or a wait.
    spin->setValue(0);
    QCOMPARE(colouredLines(*dock), answerOf(QStringLiteral("info locals"), 0));

    // A second command's answers follow the first's, each led by its echo.
    send(QStringLiteral("bt"));
    settle();
    // The spin box was left on rank 0. The new command brings the display back to the current
    // process, rank 2, and its earlier output is kept above the new lines.
    QCOMPARE(colouredLines(*dock),
             answerOf(QStringLiteral("info locals"), 2) + answerOf(QStringLiteral("bt"), 2));
    // getOutput() gives the text of the rank on display, echoes and warnings included, with a
    // newline after every line.
    QCOMPARE(dock->getOutput(),
             QStringLiteral("info locals\ninfo locals answered by rank 2\ninfo locals warned on "
                            "rank 2\nbt\nbt answered by rank 2\nbt warned on rank 2\n"));
}

void TestKIVRawCommand::burstRefreshesOnceAfterTheLastAnswer()
{
    // Sets the label and the echo without sending, so the back end adds no answers of its own and
    // the test decides when they arrive.
    dock->setCommandText(QStringLiteral("All"), QStringLiteral("p x"));
    // Builds an answer from one rank out of protocol text. The empty last argument is the error
    // text, which is why no "warned" line is expected below.
    auto answer = [](int rank) {
        return parse(ScriptedBackend::rawOutputText(
            7, CompactSet<int>(rank), ScriptedBackend::rawOutputLine("p x", rank), QByteArray()));
    };
    auto *spin = part<ProcessSpinBox>(dock.get());
    auto *output = part<QPlainTextEdit>(dock.get());
    int refreshes = 0;
    QObject counting;
    // The connection belongs to the local object "counting". It is declared after the counter and
    // so destroyed before it, which ends the connection before the lambda's reference goes stale.
    // contentsChanged can come several times in one refresh, so the count is compared with zero or
    // an earlier count, never with one.
    connect(output->document(), &QTextDocument::contentsChanged, &counting, [&] { ++refreshes; });

    // The response is a temporary that lives to the end of the statement, so commandOutput() has
    // to take what it needs before it returns; the refresh comes much later. The static_cast is
    // unchecked and relies on the text being a raw output answer.
    for (int rank = 0; rank < 3; ++rank)
        dock->commandOutput(static_cast<RawOutputResponse *>(answer(rank).data()));
    QTest::qWait(KIVRawCommand::UpdateDelayMs / 2);
    QCOMPARE(refreshes, 0);
    QCOMPARE(spin->processes(), CompactSet<int>());
    // Another answer puts the refresh off again.
    dock->commandOutput(static_cast<RawOutputResponse *>(answer(3).data()));
    // By now 1/2 + 3/4 = 1.25 delays have passed since the first three answers, but only 3/4 since
    // the fourth. A timer that was not restarted would have fired already.
    QTest::qWait(KIVRawCommand::UpdateDelayMs * 3 / 4);
    QCOMPARE(refreshes, 0);
    QTRY_COMPARE(spin->processes(), ranks("0-3"));
    const int afterOne = refreshes;
    QVERIFY(afterOne > 0);
    // Two more delays without a change show that the four answers shared one refresh and that no
    // second timer was left running.
    QTest::qWait(KIVRawCommand::UpdateDelayMs * 2);
    QCOMPARE(refreshes, afterOne);
    // The rank on display is 2, the current process, although rank 3 answered last.
    QCOMPARE(dock->getOutput(), QStringLiteral("p x\np x answered by rank 2\n"));
    // Nothing to show is no answer.
    dock->commandOutput(nullptr);
}

void TestKIVRawCommand::sendButtonAddsToTheHistoryOnce()
{
    auto *box = part<QComboBox>(dock.get());
    send(QStringLiteral("info locals"));
    QCOMPARE(historyOf(box), QStringList {"info locals"});
    settle();

    // Return: the box puts it at the top itself, and the dock adds nothing.
    dock->setCommand(QStringLiteral("bt"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(historyOf(box), (QStringList {"bt", "info locals"}));
    // One message per command: Return in the box must not send "bt" twice.
    QCOMPARE(fixture->backend.sentNamed(QStringLiteral("raw input")).size(), 2);
    settle();

    // The top entry sent again with the button is not added twice.
    box->setCurrentIndex(0);
    QTest::mouseClick(part<QPushButton>(dock.get()), Qt::LeftButton);
    QCOMPARE(historyOf(box), (QStringList {"bt", "info locals"}));
    settle();
    // An older entry goes to the top again: duplicates are kept.
    box->setCurrentIndex(1);
    QTest::mouseClick(part<QPushButton>(dock.get()), Qt::LeftButton);
    QCOMPARE(historyOf(box), (QStringList {"info locals", "bt", "info locals"}));
    // The four are "info locals", "bt", "bt" and "info locals". A repeated command is sent again
    // even when the history leaves it out.
    QCOMPARE(fixture->backend.sentNamed(QStringLiteral("raw input")).size(), 4);
}

void TestKIVRawCommand::nothingToSendSendsNothing()
{
    // No text.
    QTest::mouseClick(part<QPushButton>(dock.get()), Qt::LeftButton);
    // The check for empty text comes before the history, so a click on an empty line leaves no
    // blank entry.
    QCOMPARE(part<QComboBox>(dock.get())->count(), 0);
    // No current group: nobody in focus.
    VProcessGroup::setCurrent(nullptr);
    // In group focus a missing group means an empty set of ranks. The text goes into the history,
    // but there is nobody to send it to.
    send(QStringLiteral("info locals"));
    QVERIFY(fixture->backend.sentNamed(QStringLiteral("raw input")).isEmpty());
    // The label changes only when a command is really sent.
    QCOMPARE(label(*dock), QStringLiteral("No command sent"));
    // The text stays in the line and in the history.
    QCOMPARE(historyOf(part<QComboBox>(dock.get())), QStringList {"info locals"});
    VProcessGroup::setCurrent(all.get());
}

void TestKIVRawCommand::noCurrentProcessSendsNothing()
{
    VProcessGroup::setCurrent(nullptr);
    Morphable::setFocusMode(FocusProcess);
    send(QStringLiteral("info locals"));
    // The explanation does not wait for an answer.
    auto *box = dock->findChild<QMessageBox *>();
    // send() has returned with the box still open, so the box does not block. It is found as a
    // child of the dock.
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(),
             QStringLiteral("You cannot perform this operation without a current process.\n"
                            "Make sure you have a non-empty process group selected."));
    QVERIFY(fixture->backend.sentNamed(QStringLiteral("raw input")).isEmpty());
    QCOMPARE(label(*dock), QStringLiteral("No command sent"));
    // The text has left the line but stays in the history.
    QCOMPARE(part<QComboBox>(dock.get())->currentText(), QString());
    QCOMPARE(historyOf(part<QComboBox>(dock.get())), QStringList {"info locals"});
    VProcessGroup::setCurrent(all.get());
}

void TestKIVRawCommand::runningRanksArePausedFirst()
{
    fixture->backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    VProcess::play(ranks("1"), false);
    // Makes sure that rank 1 is running, since otherwise no question would come up and the test
    // would prove nothing.
    QCOMPARE(VProcess::getRunningSet(), ranks("1"));
    // Arranged before the send, because the question comes up during the click and has to be
    // answered for send() to return.
    clickNextMessageBox(this, QMessageBox::Ok);
    send(QStringLiteral("info locals"));
    const QList<ScriptedBackend::Sent> sent
        = fixture->backend.sentNamed(QStringLiteral("raw input"));
    QCOMPARE(sent.size(), 1);
    // Rank 1 is not left out or served separately: after the pause the four ranks get the command
    // in a single message.
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QCOMPARE(label(*dock), QStringLiteral("Command sent to All: info locals"));
}

void TestKIVRawCommand::declinedPauseSendsNothing()
{
    fixture->backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    VProcess::play(ranks("1"), false);
    clickNextMessageBox(this, QMessageBox::Cancel);
    send(QStringLiteral("info locals"));
    QVERIFY(fixture->backend.sentNamed(QStringLiteral("raw input")).isEmpty());
    QCOMPARE(label(*dock), QStringLiteral("No command sent"));
    // Declining clears the line, as a missing current process does, so the command has to be
    // fetched back from the history.
    QCOMPARE(part<QComboBox>(dock.get())->currentText(), QString());
    QCOMPARE(historyOf(part<QComboBox>(dock.get())), QStringList {"info locals"});
}

void TestKIVRawCommand::processChoiceFollowsTheCurrentProcess()
{
    VProcessGroup evens(QStringLiteral("Evens"), QColor());
    evens.addProcesses(ranks("0,2"));
    VProcessGroup::setCurrent(&evens);
    // The argument is meant as a rank, not a position: this group has only two members, and rank 2
    // is the one expected to be shown.
    evens.setCurrentProcessByIndex(2);
    send(QStringLiteral("info locals"));
    settle();
    auto *spin = part<ProcessSpinBox>(dock.get());
    QCOMPARE(spin->processes(), ranks("0,2"));
    QCOMPARE(spin->value(), 2);

    evens.setCurrentProcessByIndex(0);
    dock->selectCurrentProcess();
    QCOMPARE(spin->value(), 0);
    QCOMPARE(colouredLines(*dock), answerOf(QStringLiteral("info locals"), 0));

    // A rank without output is not offered.
    evens.setCurrentProcessByIndex(1);
    dock->selectCurrentProcess();
    QCOMPARE(spin->value(), 0);
    // One step up from 0 lands on 2, as the box steps through the ranks with output and skips 1.
    spin->stepBy(1);
    QCOMPARE(spin->value(), 2);
    QCOMPARE(colouredLines(*dock), answerOf(QStringLiteral("info locals"), 2));
    VProcessGroup::setCurrent(all.get());
}

void TestKIVRawCommand::clearFromTheOutputMenu()
{
    send(QStringLiteral("info locals"));
    settle();
    // There has to be output first, or the empty results after clearing would mean nothing.
    QVERIFY(!dock->getOutput().isEmpty());
    QStringList entries;
    // The menu is a popup, not a modal dialog: it is answered once it is up.
    auto *timer = new QTimer(this);
    // showOutputContextMenu() returns only once the menu has closed, so the menu is answered from
    // a timer that keeps firing until a popup is up. This is also why capturing the local list by
    // reference works: it is filled before the call below returns.
    connect(timer, &QTimer::timeout, this, [timer, &entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the entry is triggered, so the menu is not answered twice. deleteLater()
        // is used because the timer is still emitting its own signal here.
        timer->stop();
        timer->deleteLater();
        for (QAction *action : menu->actions())
            entries << action->text();
        menu->actions().last()->trigger();
        // Triggering an action from code does not close the menu, and the call that opened it is
        // waiting for that.
        menu->close();
    });
    timer->start(20);
    dock->showOutputContextMenu(QPoint(5, 5));
    // Clear comes on top of the other entries of the output's menu and does not replace them.
    QVERIFY(entries.size() > 2);
    QCOMPARE(entries.last(), QStringLiteral("Clear"));
    QCOMPARE(label(*dock), QStringLiteral("No command sent"));
    QCOMPARE(commandLabel(*dock)->toolTip(), QString());
    QCOMPARE(part<ProcessSpinBox>(dock.get())->processes(), CompactSet<int>());
    QCOMPARE(dock->getOutput(), QString());
    // What was received before is gone too.
    dock->updateOutputSelect();
    QCOMPARE(dock->getOutput(), QString());
    QCOMPARE(part<ProcessSpinBox>(dock.get())->processes(), CompactSet<int>());
}

void TestKIVRawCommand::disableDisablesTheDock()
{
    dock->disable();
    QVERIFY(!dock->isEnabled());
    // Qt passes the disabled state down to child widgets, so disabling the dock is enough to block
    // sending.
    QVERIFY(!part<QPushButton>(dock.get())->isEnabled());
}

// "use" names the first call made on a new dock, and "builds" tells whether that call has to
// create the contents. Calls that set or show something do; the others have to cope with a dock
// that has no widgets yet.
void TestKIVRawCommand::contentsWaitForTheFirstShowOrUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("builds");
    QTest::newRow("shown") << "show" << true;
    QTest::newRow("command set") << "setCommand" << true;
    QTest::newRow("command text set") << "setCommandText" << true;
    QTest::newRow("output shown") << "displayOutput" << true;
    QTest::newRow("process changed") << "selectCurrentProcess" << false;
    QTest::newRow("cleared") << "clear" << false;
    QTest::newRow("disabled") << "disable" << false;
    QTest::newRow("output read") << "getOutput" << false;
}

void TestKIVRawCommand::contentsWaitForTheFirstShowOrUse()
{
    QFETCH(QString, use);
    QFETCH(bool, builds);
    KIVRawCommand late;
    // Named and titled from the start, for the window's layout and menu.
    QCOMPARE(late.objectName(), QStringLiteral("Raw Command"));
    QCOMPARE(late.windowTitle(), QStringLiteral("Raw Command"));
    // A dock widget has no inner widget until one is set, so null here means that nothing has been
    // built.
    QVERIFY(!late.widget());
    QVERIFY(late.findChildren<QPlainTextEdit *>().isEmpty());

    if (use == QLatin1String("show")) {
        late.show();
        QVERIFY(QTest::qWaitForWindowExposed(&late));
    } else if (use == QLatin1String("setCommand")) {
        late.setCommand(QStringLiteral("info frame"));
    } else if (use == QLatin1String("setCommandText")) {
        late.setCommandText(QStringLiteral("Group All"), QStringLiteral("info frame"));
    } else if (use == QLatin1String("displayOutput")) {
        late.displayOutput(0);
    } else if (use == QLatin1String("selectCurrentProcess")) {
        late.selectCurrentProcess();
    } else if (use == QLatin1String("clear")) {
        late.clear();
    } else if (use == QLatin1String("disable")) {
        late.disable();
        QVERIFY(!late.isEnabled());
    } else {
        // Reached for "getOutput". With no contents there is no text edit to ask, and the answer
        // is an empty string.
        QCOMPARE(late.getOutput(), QString());
    }
    QCOMPARE(late.widget() != nullptr, builds);
    if (!builds)
        return;

    // Built once, whatever asks again, and as a dock built at once is.
    QWidget *contents = late.widget();
    // Showing again and setting a command are both calls that build. Doing them on a finished dock
    // shows that the contents are neither replaced nor added a second time.
    late.hide();
    late.show();
    late.setCommand(QStringLiteral("bt"));
    QCOMPARE(late.widget(), contents);
    QCOMPARE(late.findChildren<QPlainTextEdit *>().size(), 1);
    QCOMPARE(late.findChildren<QComboBox *>().size(), 1);
    QCOMPARE(late.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(part<QComboBox>(&late)->currentText(), QStringLiteral("bt"));
    // The label tells what was sent, not what is typed, so the "bt" put in the line above leaves
    // it alone.
    if (use == QLatin1String("setCommandText")) {
        QCOMPARE(label(late), QStringLiteral("Command sent to Group All: info frame"));
    } else {
        QCOMPARE(label(late), QStringLiteral("No command sent"));
    }
    // No answer has come in on this dock, so there are no ranks to choose from, even after
    // setCommandText().
    QVERIFY(part<ProcessSpinBox>(&late)->parentWidget()->isHidden());
    QVERIFY(part<QPushButton>(&late)->isDefault());
    QVERIFY(part<QPlainTextEdit>(&late)->isReadOnly());
}

QTEST_MAIN(TestKIVRawCommand)
#include "tst_kivrawcommand.moc"
