/*
 * Checks how disassembled instructions, failures and busy states travel from the actor's signals
 * to the rows, message boxes and cursor of the window. Some tests call the window's slots
 * directly, with no actor, to check formatting and selection. Others let an actor send requests to
 * a scripted back end and follow the answer through to the window. Message boxes are modal, so a
 * handler that reads and closes the box is installed before the step that brings it up. The
 * current process group and the override cursor are application-wide state, which cleanup resets
 * between tests.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/widgets/readonlyselectiontreewidget.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

// The disassembly window over its actor: filled with prepared answers, and
// over the scripted back end.
class TestDisassemblyWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void form();
    void rowsShowTheInstructions_data();
    void rowsShowTheInstructions();
    void currentInstructionIsSelected();
    void failuresAreReported_data();
    void failuresAreReported();
    void answersWithoutInstructionsFail();
    void withoutProcessesAllAreBusy();
    void requestsGoToTheCurrentProcess();
    void busyProcessesRefuseTheLineEdit();
    void busyCursorGoesWithTheActor();
};

namespace {

using Instruction = DisassemblyResponse::Instruction;

// Builds one instruction for the prepared answers. Without operands the field stays null, which is
// the case where a row shows the bare name.
Instruction instruction(quint64 address, const QString &symbol, const QByteArray &bytes,
                        const QString &name, const QString &operands = QString())
{
    Instruction result;
    result.address = address;
    result.symbol = symbol;
    result.bytes = bytes;
    result.name = name;
    result.operands = operands;
    return result;
}

// Finds the tree by object name and type. A renamed widget gives a null pointer here, so the name
// is part of what the tests depend on.
ReadOnlySelectionTreeWidget *tree(DisassemblyWindow &window)
{
    return window.findChild<ReadOnlySelectionTreeWidget *>(
            QStringLiteral("instructionsTreeWidget"));
}

// Collects the four columns in order: address, symbol offset, bytes and instruction text.
QStringList rowTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int column = 0; column < 4; ++column)
        texts << item->text(column);
    return texts;
}

// Four stopped ranks in the current group, rank 1 current.
struct Job
{
    Job()
    {
        all.addProcesses(ranks("0-3"));
        VProcessGroup::setCurrent(&all);
        all.setCurrentProcessByIndex(1);
    }
    SessionFixture fixture {4};
    VProcessGroup all {QStringLiteral("All"), Qt::gray};
};

} // namespace

// Runs after each test, also when a failed check has left the test early, so that neither a group
// nor a cursor reaches the next one.
void TestDisassemblyWindow::cleanup()
{
    VProcessGroup::destroy();
    // Override cursors form a stack, and one restore takes off a single entry, hence the loop
    // until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestDisassemblyWindow::form()
{
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("DisassemblyWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Disassembly"));
    QCOMPARE(window.size(), QSize(720, 512));
    QVERIFY(!(window.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(window.findChild<QLayout *>(QStringLiteral("verticalLayout")));
    auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->text(), QStringLiteral("&Function: "));
    // The buddy is what makes the mnemonic in the label, Alt+F, move the focus to the line edit.
    QCOMPARE(label->buddy(), window.findChild<QLineEdit *>(QStringLiteral("symbolLineEdit")));
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("disassemblePushButton"))->text(),
             QStringLiteral("&Disassemble"));
    ReadOnlySelectionTreeWidget *rows = tree(window);
    QCOMPARE(rows->headerItem()->text(0), QStringLiteral("Address"));
    QCOMPARE(rows->headerItem()->text(3), QStringLiteral("Instruction"));
    QVERIFY(!rows->rootIsDecorated());
    QVERIFY(rows->uniformRowHeights());
    // The tree keeps the user from changing the selection, since the selected row marks the
    // current instruction. currentInstructionIsSelected shows the effect.
    QVERIFY(rows->isSelectionReadOnly());
    QVERIFY(!window.hasDisassembly());
    auto *buttons = window.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->button(QDialogButtonBox::Help)->text(), QStringLiteral("&Help"));
    QCOMPARE(buttons->button(QDialogButtonBox::Close)->text(), QStringLiteral("&Close"));
    QSignalSpy help(&window, &DisassemblyWindow::launchAssistant);
    // Help opens nothing by itself. The window emits a signal that carries the page and its
    // anchor.
    buttons->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/variables_and_data/disassembly.html#disassembly"));
    // A window that was not shown yet also counts as hidden, so it is shown first for the check
    // after Close to mean something.
    window.show();
    buttons->button(QDialogButtonBox::Close)->click();
    QVERIFY(window.isHidden());
}

void TestDisassemblyWindow::rowsShowTheInstructions_data()
{
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QStringList>("row");
    // Bytes become two-digit lowercase hex separated by blanks, and the operands follow the name
    // after a tab. The length is given explicitly with the byte strings, so their size does not
    // hang on a terminating zero.
    QTest::newRow("with operands")
            << quint64(0x401000) << QByteArray("\x55\x48\x89\xe5", 4) << "push" << "%rbp"
            << QStringList {"0x401000", "<+4>", "55 48 89 e5", "push\t%rbp"};
    // The highest 64-bit address must be printed unsigned and in full. With no operands the text
    // ends at the name, without a trailing tab.
    QTest::newRow("without operands")
            << quint64(0xffffffffffffffffULL) << QByteArray("\xc3", 1) << "ret" << QString()
            << QStringList {"0xffffffffffffffff", "<+4>", "c3", "ret"};
    QTest::newRow("without bytes") << quint64(0x10) << QByteArray() << "nop" << QString()
                                   << QStringList {"0x10", "<+4>", "", "nop"};
}

void TestDisassemblyWindow::rowsShowTheInstructions()
{
    QFETCH(quint64, address);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, operands);
    // The window works without an actor, which lets the test feed its slots directly.
    DisassemblyWindow window(nullptr, nullptr);
    window.disassembly({instruction(address, QStringLiteral("<+4>"), bytes, name, operands)});
    QVERIFY(window.hasDisassembly());
    QTEST(rowTexts(tree(window)->topLevelItem(0)), "row");
    // A new symbol empties the rows and shows in the line edit.
    window.symbolChanged(QStringLiteral("'other'"));
    QCOMPARE(tree(window)->topLevelItemCount(), 0);
    QVERIFY(!window.hasDisassembly());
    QCOMPARE(window.symbolText(), QStringLiteral("'other'"));
}

void TestDisassemblyWindow::currentInstructionIsSelected()
{
    DisassemblyWindow window(nullptr, nullptr);
    // The address arrives before there are rows. The window has to remember it and apply it once
    // the instructions are in.
    window.currentInstructionAddressChanged(0x11);
    // Two rows at 0x11: both show, the later one is the one selected.
    window.disassembly({instruction(0x10, "<+0>", "\x90", "nop"),
                        instruction(0x11, "<+1>", "\x90", "nop"),
                        instruction(0x11, "<+1>", "\xc3", "ret")});
    QCOMPARE(tree(window)->topLevelItemCount(), 3);
    // The first selection waits for the event loop.
    QVERIFY(!tree(window)->currentItem());
    QTRY_COMPARE(tree(window)->currentItem(), tree(window)->topLevelItem(2));
    // The highest address stands for no current instruction, the value the actor reports when
    // there is no process. It matches no row here, so the selection is cleared.
    window.currentInstructionAddressChanged(std::numeric_limits<Address>::max());
    QVERIFY(!tree(window)->currentItem());
    window.currentInstructionAddressChanged(0x10);
    // With rows in place the selection follows the address at once, so this comparison does not
    // wait as the first one did.
    QCOMPARE(tree(window)->currentItem(), tree(window)->topLevelItem(0));
    // The user's clicks do not select rows.
    tree(window)->setCurrentItem(tree(window)->topLevelItem(1));
    QVERIFY(!tree(window)->topLevelItem(1)->isSelected());
}

void TestDisassemblyWindow::failuresAreReported_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    // A null error gives a sentence that ends with a full stop. With a message, a colon, an empty
    // line and the message follow instead.
    QTest::newRow("no instructions") << QString() << "Disassembly of 'nosuch' failed.";
    QTest::newRow("with a message")
            << "No symbol." << "Disassembly of 'nosuch' failed:\n\nNo symbol.";
}

void TestDisassemblyWindow::failuresAreReported()
{
    QFETCH(QString, error);
    DisassemblyWindow window(nullptr, nullptr);
    window.disassembly({instruction(0x10, "<+0>", "\x90", "nop")});
    QString title;
    QString text;
    // The box is only read here and compared later. A failing QCOMPARE merely returns from the
    // function it stands in, which inside this lambda would leave the box open.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    window.disassemblyFailed(QStringLiteral("nosuch"), error);
    // The box comes from the event loop, not from inside the answer.
    QVERIFY(title.isEmpty());
    QTRY_COMPARE(title, QStringLiteral("Disassembly Failed"));
    QTEST(text, "text");
}

void TestDisassemblyWindow::answersWithoutInstructionsFail()
{
    DisassemblyActor actor;
    QSignalSpy failed(&actor, &DisassemblyActor::disassemblyFailed);
    QSignalSpy shown(&actor, &DisassemblyActor::disassembly);
    DisassemblyResponse empty;
    // An answer with an empty list and a missing answer are treated alike. Both are reported as a
    // failure with a null error text, which the window words as the short sentence without
    // details.
    actor.disassemblyResponse(nullptr, &empty);
    actor.disassemblyResponse(nullptr, nullptr);
    QCOMPARE(failed.size(), 2);
    QVERIFY(failed.at(0).at(1).toString().isNull());
    QCOMPARE(shown.size(), 0);
    DisassemblyResponse one;
    one.addInstruction(instruction(0x10, "<+0>", "\x90", "nop"));
    actor.disassemblyResponse(nullptr, &one);
    // One instruction is enough for the answer to count as a disassembly, and the failure count is
    // not looked at again.
    QCOMPARE(shown.size(), 1);
}

// There is no job here and so no process to ask. The symbol is still taken over and shown in the
// window, while the request itself ends in the allBusy signal and a message box.
void TestDisassemblyWindow::withoutProcessesAllAreBusy()
{
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    QSignalSpy busy(&actor, &DisassemblyActor::allBusy);
    QString title;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    actor.setSymbolAndQuote(QStringLiteral("main"));
    // The quotes are added by this setter. Text typed into the line edit goes out without them, as
    // requestsGoToTheCurrentProcess shows.
    QCOMPARE(actor.symbol(), QStringLiteral("'main'"));
    QCOMPARE(window.symbolText(), QStringLiteral("'main'"));
    QCOMPARE(busy.size(), 1);
    QTRY_COMPARE(title, QStringLiteral("All Processes Busy|This operation cannot be performed at "
                                       "the moment because all processes are busy."));
    // The spy keeps the address as a QVariant, so the type is registered by name before the spy is
    // created.
    qRegisterMetaType<Address>("Address");
    QSignalSpy address(&actor, &DisassemblyActor::currentInstructionAddressChanged);
    actor.updateValueWatcher();
    QCOMPARE(address.at(0).at(0).value<Address>(), std::numeric_limits<Address>::max());
}

void TestDisassemblyWindow::requestsGoToTheCurrentProcess()
{
    Job job;
    // The script answers with two instructions and copies the uid and the nodes from the command,
    // so that the reply belongs to the request it answers, whichever that is.
    job.fixture.backend.setAnswer(QStringLiteral("disassemble"), [](const auto &command) {
        DisassemblyResponse answer;
        answer.addInstruction(instruction(0x401000, "<+0>", "\x55", "push", "%rbp"));
        answer.addInstruction(instruction(0x401001, "<+1>", "\xc3", "ret"));
        answer.setCommandUid(command.uid);
        answer.setNodeIds(command.nodes);
        return QStringList {answer.toString()};
    });
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    // An empty symbol is sent as it is: the debugger lists where it stands.
    actor.setSymbol(QString());
    QTRY_VERIFY(window.hasDisassembly());
    QList<ScriptedBackend::Sent> sent = job.fixture.backend.sentNamed("disassemble");
    // The group has four ranks, but a single command goes out and it names rank 1 alone, the
    // current process.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("1"));
    QCOMPARE(sent.first().parameters.value("symbol").toString(), QString());
    QCOMPARE(rowTexts(tree(window)->topLevelItem(1)),
             (QStringList {"0x401001", "<+1>", "c3", "ret"}));
    // The answer made the actor idle again: the cursor is the user's.
    QVERIFY(!window.showsBusyCursor());
    QVERIFY(!QApplication::overrideCursor());

    // Typed text goes without quotes, and the line edit keeps it.
    auto *edit = window.findChild<QLineEdit *>(QStringLiteral("symbolLineEdit"));
    edit->setText(QStringLiteral("main"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The old rows must vanish as soon as the new request starts. Otherwise the wait below would
    // be satisfied by the first answer's rows and would prove nothing about the second.
    QCOMPARE(tree(window)->topLevelItemCount(), 0);
    QTRY_VERIFY(window.hasDisassembly());
    // The list fetched earlier is a copy and does not grow with new commands, so it is read again.
    sent = job.fixture.backend.sentNamed("disassemble");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().parameters.value("symbol").toString(), QStringLiteral("main"));
    QCOMPARE(window.symbolText(), QStringLiteral("main"));
}

// Return in the line edit is refused while processes run: a message appears, no command is sent
// and the rows already shown stay. The idle watcher decides this, unlike the actor's own allBusy
// path in withoutProcessesAllAreBusy.
void TestDisassemblyWindow::busyProcessesRefuseTheLineEdit()
{
    Job job;
    IdleWatcher idle;
    OfflineSupport::setIdleWatcher(&idle);
    // Declared after the watcher, so it runs before the watcher is destroyed and the global
    // pointer does not outlive its target.
    const auto unset = qScopeGuard([] { OfflineSupport::setIdleWatcher(nullptr); });
    VProcess::setRunning(ranks("0-3"), true);
    // Makes the watcher take in the new running state now instead of at some later update, so that
    // the check below and the key press see it.
    idle.updateNow();
    QVERIFY(!idle.isIdle());
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    window.disassembly({instruction(0x10, "<+0>", "\x90", "nop")});
    QString text;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    // The box opens and closes within this key press, so the handler has to be installed
    // beforehand and the text can be compared right after, without waiting.
    QTest::keyClick(window.findChild<QLineEdit *>(QStringLiteral("symbolLineEdit")),
                    Qt::Key_Return);
    QCOMPARE(text, QStringLiteral("Processes Busy|This operation cannot be performed at the "
                                  "moment, because there are busy processes. Wait until KIV "
                                  "is idle."));
    QVERIFY(job.fixture.backend.sentNamed("disassemble").isEmpty());
    QVERIFY(window.hasDisassembly());
}

void TestDisassemblyWindow::busyCursorGoesWithTheActor()
{
    Job job;
    // Holding the answer back keeps the request open, which freezes the busy state long enough to
    // look at it.
    job.fixture.backend.setHoldAnswers(true);
    // Allocated on the heap because the test deletes it while the window lives on.
    auto *actor = new DisassemblyActor;
    DisassemblyWindow window(actor, nullptr);
    actor->setSymbol(QStringLiteral("main"));
    QVERIFY(actor->isBusy());
    QVERIFY(window.showsBusyCursor());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The session ends while the request is out: the actor goes without a
    // word of idleness, and the cursor comes back all the same.
    delete actor;
    QVERIFY(!window.showsBusyCursor());
    QVERIFY(!QApplication::overrideCursor());
    // With its actor gone the window must simply return from this call. There is no result to
    // compare, the test passes if nothing is dereferenced.
    window.disassemble();
}

// Creates the QApplication that widgets and override cursors need before the slots run.
QTEST_MAIN(TestDisassemblyWindow)
#include "tst_disassemblywindow.moc"
