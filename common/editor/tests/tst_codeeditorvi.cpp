/*
 * Checks how a code editor answers the requests of its vi handler. The tests open a fresh editor
 * on a small temporary file, emit the handler's signals by hand as if vi had asked for something,
 * then look at the output arguments, the text and the signals sent back. Results are read straight
 * after the emit, so this depends on the editor's slots running synchronously. The configuration
 * is created before the first editor and dropped after the last test. The find system is one
 * shared instance whose state outlives a single test.
 */
#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using TextEditor::FakeVim::FakeVimHandler;

namespace {

// Replaces the parts of the editor that would reach outside a test: cloning and identifier jumps
// do nothing, while reloads and mark refreshes are counted so that a test can compare the totals.
class ViEditor : public CodeEditor
{
    Q_OBJECT

public:
    ViEditor()
        : CodeEditor(nullptr, true, nullptr, "viEditor", false, nullptr)
    {
        // The tests hold the editor in a unique_ptr. If closing the widget also deleted it, the
        // pointer would delete it a second time.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    CodeEditor *clone(QWidget *) override { return nullptr; }
    int refreshes = 0;
    int reloads = 0;
    // Still calls the base version, so counting does not change what a refresh does.
    void refreshMarks() override
    {
        ++refreshes;
        CodeEditor::refreshMarks();
    }

protected:
    void jumpToIdentifier(const QString &) override {}
    // Unlike refreshMarks, this does not call the base version, so a requested reload leaves the
    // document as it was.
    void reload() override { ++reloads; }
};

// Every signal the editor answers vi with, recorded in order as text.
class Recorder : public QObject
{
public:
    // Passing the recorder as context ends the connections when it is destroyed. The tests declare
    // it after the editor, so it goes first and no lambda can write to a dead log.
    explicit Recorder(CodeEditor *editor)
    {
        connect(editor, &CodeEditor::pleaseCloseMe, this,
                [this](bool force) { log << QStringLiteral("close ") + flag(force); });
        connect(editor, &CodeEditor::pleaseCloseAllEditors, this,
                [this](bool force) { log << QStringLiteral("closeAll ") + flag(force); });
        connect(editor, &CodeEditor::splitVertical, this, [this] { log << "splitVertical"; });
        connect(editor, &CodeEditor::splitHorizontal, this,
                [this] { log << "splitHorizontal"; });
        connect(editor, &CodeEditor::splitNone, this, [this] { log << "splitNone"; });
        connect(editor, &CodeEditor::showEditorOptions, this, [this] { log << "options"; });
        connect(editor, &CodeEditor::focusOnOtherSplit, this, [this] { log << "otherSplit"; });
        connect(editor, &CodeEditor::switchToSiblingEditor, this,
                [this](int step) { log << QStringLiteral("sibling %1").arg(step); });
        // requestJumpTo is overloaded, so the variant taking a single QString has to be picked
        // explicitly.
        connect(editor, qOverload<QString>(&CodeEditor::requestJumpTo), this,
                [this](const QString &path) { log << QStringLiteral("jump ") + path; });
        // The integer argument is left out of the log, so the expected rows pin down the message
        // text only.
        connect(editor, &CodeEditor::updateFakeVimCommandBuffer, this,
                [this](const QString &text, int) { log << QStringLiteral("message ") + text; });
    }
    QStringList log;

private:
    static QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
};

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot with the suffix _data
// fills the table for its namesake, which then runs once per row.
class tst_CodeEditorVi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exCommands_data();
    void exCommands();
    void caseSetting();
    void windowCommands_data();
    void windowCommands();
    void indentBackwardsDoesNothing();
    void indentEmptiesBlankLines();
    void indentTypedCharacter();
    void indentReadOnly();
    void matchingParenthesis_data();
    void matchingParenthesis();
    void otherRequests();

private:
    std::unique_ptr<ViEditor> makeEditor(const QString &text, bool readOnly = false);

    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_CodeEditorVi::initTestCase()
{
    // A failure here stops the run before any test function, so no editor is opened without a
    // usable directory.
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void tst_CodeEditorVi::cleanupTestCase()
{
    // Destroys the configuration while the directory holding its paths still exists, as mDir
    // removes that only when the test object goes.
    mConfig.reset();
}

// Writes the text to disk and opens it through the editor's normal path, handing ownership to the
// caller. Calls share one file name, so a new call overwrites the file of the previous one.
std::unique_ptr<ViEditor> tst_CodeEditorVi::makeEditor(const QString &text, bool readOnly)
{
    const QString path = mDir.filePath(QStringLiteral("vi.c"));
    // Makes a file left by an earlier call writable again before it is truncated. On the first
    // call there is no file yet, and the failed result is ignored.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    // Closing flushes the buffered text, which must be on disk before the editor opens the same
    // path.
    file.close();
    auto editor = std::make_unique<ViEditor>();
    editor->open(path, QString());
    editor->setReadOnly(readOnly);
    // Only the path matters: the AS and AV rows expect it back in the jump request.
    editor->setPairedFile(QStringLiteral("/src/vi.h"));
    return editor;
}

// A row holds the command as vi would pass it, then whether the editor should claim it and the
// exact signals it should send, in order.
void tst_CodeEditorVi::exCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("bang");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("log");
    const QString message = QStringLiteral("message Code viewer is read only");
    // A refused write still counts as handled: the editor answers with a message instead of
    // passing the command back.
    QTest::newRow("wri read-only") << "wri" << false << "" << 1 << true << true
                                   << QStringList {message};
    QTest::newRow("wri writable") << "wri" << false << "" << 1 << false << true << QStringList {};
    QTest::newRow("wq read-only") << "wq" << false << "" << 1 << true << true
                                  << QStringList {message};
    QTest::newRow("wall read-only") << "wall" << false << "" << 1 << true << true
                                    << QStringList {message};
    QTest::newRow("q!") << "q" << true << "" << 1 << false << true
                        << QStringList {"close true"};
    QTest::newRow("quit") << "quit" << false << "" << 1 << false << true
                          << QStringList {"close false"};
    QTest::newRow("qu") << "qu" << false << "" << 1 << false << true
                        << QStringList {"close false"};
    // Abbreviations such as "qu" are accepted, but letters beyond the full word are not. "splits"
    // below checks the same for split.
    QTest::newRow("quitx") << "quitx" << false << "" << 1 << false << false << QStringList {};
    QTest::newRow("qa") << "qa" << false << "" << 1 << false << true
                        << QStringList {"closeAll false"};
    QTest::newRow("qall!") << "qall" << true << "" << 1 << false << true
                           << QStringList {"closeAll true"};
    // The names cross over: vi's split asks for splitVertical, and vs asks for splitHorizontal.
    QTest::newRow("spl") << "spl" << false << "" << 1 << false << true
                         << QStringList {"splitVertical"};
    QTest::newRow("splits") << "splits" << false << "" << 1 << false << false << QStringList {};
    QTest::newRow("vs") << "vs" << false << "" << 1 << false << true
                        << QStringList {"splitHorizontal"};
    QTest::newRow("make") << "make" << false << "" << 1 << false << false << QStringList {};
    QTest::newRow("set") << "set" << false << "" << 1 << false << true << QStringList {"options"};
    // Plain "set" opens the options, but an argument the editor does not know leaves the command
    // unhandled and must not open them.
    QTest::newRow("set ts=4") << "set" << false << "ts=4" << 1 << false << false
                              << QStringList {};
    // The count becomes the step between sibling editors, negative for backward commands: "n" with
    // 2 gives 2, "N" with 2 gives -2, and "bp" with 4 gives -4.
    QTest::newRow("n 2") << "n" << false << "" << 2 << false << true
                         << QStringList {"sibling 2"};
    QTest::newRow("prev") << "prev" << false << "" << 1 << false << true
                          << QStringList {"sibling -1"};
    QTest::newRow("N") << "N" << false << "" << 2 << false << true << QStringList {"sibling -2"};
    QTest::newRow("bn 3") << "bn" << false << "" << 3 << false << true
                          << QStringList {"sibling 3"};
    QTest::newRow("bN 1") << "bN" << false << "" << 1 << false << true
                          << QStringList {"sibling -1"};
    QTest::newRow("bp") << "bp" << false << "" << 4 << false << true
                        << QStringList {"sibling -4"};
    QTest::newRow("only") << "only" << false << "" << 1 << false << true
                          << QStringList {"splitNone"};
    QTest::newRow("AS") << "AS" << false << "" << 1 << false << true
                        << QStringList {"jump /src/vi.h"};
    // Order counts here: the split has to come before the jump.
    QTest::newRow("AV") << "AV" << false << "" << 1 << false << true
                        << QStringList {"splitHorizontal", "jump /src/vi.h"};
    QTest::newRow("case matters") << "Q" << false << "" << 1 << false << false << QStringList {};
    QTest::newRow("unknown") << "frobnicate" << false << "" << 1 << false << false
                             << QStringList {};
}

void tst_CodeEditorVi::exCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, bang);
    QFETCH(QString, arguments);
    QFETCH(int, count);
    QFETCH(bool, readOnly);
    QFETCH(bool, handled);
    QFETCH(QStringList, log);
    auto editor = makeEditor(QStringLiteral("int a;\n"), readOnly);
    Recorder recorder(editor.get());
    // Starts as the opposite of the expected value, so a slot that never writes the flag fails the
    // row, including rows that expect false.
    bool wasHandled = !handled;
    emit editor->fakeVimHandler()->handleExCommandRequested(&wasHandled, command, bang, arguments,
                                                            count);
    QCOMPARE(wasHandled, handled);
    QCOMPARE(recorder.log, log);
    // None of the listed commands may alter the text, whether handled or not.
    QCOMPARE(editor->getBaseEditor()->toPlainText(), QStringLiteral("int a;\n"));
}

void tst_CodeEditorVi::caseSetting()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    TextEditor::FindSystem *find = TextEditor::FindSystem::instance();
    bool handled = false;
    // Sets a known start on the shared find system, so that "ic" has something to switch off.
    // "noignorecase" then has to switch it back on, which covers the short and long spellings.
    find->setCaseSensitive(true);
    emit editor->fakeVimHandler()->handleExCommandRequested(&handled, QStringLiteral("se"), false,
                                                            QStringLiteral("ic"), 1);
    QVERIFY(handled);
    QVERIFY(!find->isCaseSensitive());
    emit editor->fakeVimHandler()->handleExCommandRequested(
        &handled, QStringLiteral("set"), false, QStringLiteral("noignorecase"), 1);
    QVERIFY(handled);
    QVERIFY(find->isCaseSensitive());
}

void tst_CodeEditorVi::windowCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("c") << int('c') << QStringList {"close false"};
    QTest::newRow("C") << int('C') << QStringList {"close false"};
    // The control rows add 256 to the character code, so control c arrives as 99 + 256 = 355.
    QTest::newRow("control c") << int('c') + 256 << QStringList {"close false"};
    QTest::newRow("n") << int('n') << QStringList {"sibling 1"};
    QTest::newRow("o") << int('O') << QStringList {"splitNone"};
    QTest::newRow("p") << int('p') + 256 << QStringList {"sibling -1"};
    QTest::newRow("s") << int('s') << QStringList {"splitHorizontal"};
    QTest::newRow("w") << int('W') << QStringList {"otherSplit"};
    QTest::newRow("left") << int(Qt::Key_Left) << QStringList {"otherSplit"};
    QTest::newRow("down") << int(Qt::Key_Down) << QStringList {"otherSplit"};
    // An empty list means that the key must cause none of the recorded signals.
    QTest::newRow("v") << int('v') << QStringList {};
    // Case matters only with control: plain "c" and "C" both close, while control with a capital C
    // does nothing.
    QTest::newRow("control C") << int('C') + 256 << QStringList {};
}

void tst_CodeEditorVi::windowCommands()
{
    QFETCH(int, key);
    QFETCH(QStringList, log);
    auto editor = makeEditor(QStringLiteral("x\n"));
    Recorder recorder(editor.get());
    emit editor->fakeVimHandler()->windowCommandRequested(key);
    QCOMPARE(recorder.log, log);
}

void tst_CodeEditorVi::indentBackwardsDoesNothing()
{
    const QString text = QStringLiteral("{\nx;\n   \ny;\n}\n");
    auto editor = makeEditor(text);
    emit editor->fakeVimHandler()->indentRegion(4, 2, QChar());
    QCOMPARE(editor->getBaseEditor()->toPlainText(), text);
    QVERIFY(!editor->hasUnsavedChanges());
}

void tst_CodeEditorVi::indentEmptiesBlankLines()
{
    auto editor = makeEditor(QStringLiteral("{\nx;\n   \ny;\n}\n"));
    // Lines count from zero and the last one is included: 0 to 4 runs from the opening to the
    // closing brace. The null character means that no typed key triggered the indent.
    emit editor->fakeVimHandler()->indentRegion(0, 4, QChar());
    const QStringList lines = editor->getBaseEditor()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(2), QString());
    // Checks only that some indent was added, so the test does not depend on its width.
    QVERIFY(lines.at(1).startsWith(QLatin1Char(' ')));
    QCOMPARE(lines.at(1).trimmed(), QStringLiteral("x;"));
    QCOMPARE(lines.at(4), QStringLiteral("}"));
}

void tst_CodeEditorVi::indentTypedCharacter()
{
    auto editor = makeEditor(QStringLiteral("{\n    x;\n    }\n"));
    emit editor->fakeVimHandler()->indentRegion(2, 2, QLatin1Char('}'));
    QCOMPARE(editor->getBaseEditor()->document()->findBlockByNumber(2).text(),
             QStringLiteral("}"));
}

void tst_CodeEditorVi::indentReadOnly()
{
    const QString text = QStringLiteral("{\nx;\n   \n}\n");
    auto editor = makeEditor(text, true);
    Recorder recorder(editor.get());
    // The region contains lines that a writable editor would change. One message is expected for
    // the whole region, not one per line.
    emit editor->fakeVimHandler()->indentRegion(0, 3, QChar());
    QCOMPARE(editor->getBaseEditor()->toPlainText(), text);
    QCOMPARE(recorder.log, QStringList {QStringLiteral("message Code viewer is read only")});
}

void tst_CodeEditorVi::matchingParenthesis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("landed");
    // Positions lie between characters. From 1, just before the opening parenthesis, the cursor
    // goes to 7, just after the closing one at index 6.
    QTest::newRow("opening") << "f(a, b);" << 1 << true << true << 7;
    // Position 4 is the end of the text, just behind the closing parenthesis at index 3. Going
    // backward, the cursor stops at 1, before the opening one.
    QTest::newRow("closing at line end") << "g(x)" << 4 << true << false << 1;
    QTest::newRow("nothing") << "abc" << 1 << false << false << 1;
    QTest::newRow("empty line") << "" << 0 << false << false << 0;
}

void tst_CodeEditorVi::matchingParenthesis()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, moved);
    QFETCH(bool, forward);
    QFETCH(int, landed);
    auto editor = makeEditor(text);
    QTextCursor cursor(editor->getBaseEditor()->document());
    cursor.setPosition(position);
    // Both flags start out wrong, so the slot has to set them. The direction is compared only
    // after a move, as it has no meaning otherwise.
    bool wasMoved = !moved;
    bool wasForward = !forward;
    emit editor->fakeVimHandler()->moveToMatchingParenthesis(&wasMoved, &wasForward, &cursor);
    QCOMPARE(wasMoved, moved);
    if (moved)
        QCOMPARE(wasForward, forward);
    QCOMPARE(cursor.position(), landed);
}

void tst_CodeEditorVi::otherRequests()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    FakeVimHandler *vi = editor->fakeVimHandler();
    bool electric = false;
    emit vi->checkForElectricCharacter(&electric, QLatin1Char('}'));
    QVERIFY(electric);
    // The flag is still true from the brace, so an ordinary letter has to clear it actively.
    emit vi->checkForElectricCharacter(&electric, QLatin1Char('a'));
    QVERIFY(!electric);

    bool block = true;
    emit vi->requestHasBlockSelection(&block);
    QVERIFY(!block);
    // A block selection is kept while there is a selection.
    editor->getBaseEditor()->selectAll();
    emit vi->requestSetBlockSelection(true);
    emit vi->requestHasBlockSelection(&block);
    QVERIFY(block);

    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(editor->getBaseEditor()->document());
    emit vi->selectionChanged({selection});
    QCOMPARE(editor->getBaseEditor()
                 ->extraSelections(TextEditor::BaseTextEditorWidget::FakeVimSelection)
                 .size(),
             1);

    emit vi->readOnlyDocumentTemporarilyModified();
    // The exact count also covers setup: a mark refresh while the editor was being opened would
    // break it.
    QCOMPARE(editor->refreshes, 1);
    emit vi->readOnlyDocumentModified();
    QCOMPARE(editor->reloads, 1);

    // Created only now, so that it counts nothing but the update caused by entering command mode.
    QSignalSpy buffer(editor.get(), &CodeEditor::updateFakeVimCommandBuffer);
    editor->enterFakeVimCommandMode();
    QCOMPARE(buffer.size(), 1);

    emit vi->findRequested(true);
    TextEditor::FindSystem *find = TextEditor::FindSystem::instance();
    QVERIFY(find->isViMode());
    QCOMPARE(find->direction(), TextEditor::FindSystem::Backward);
    // Puts the shared find system back, as the tool bar and vi mode would otherwise stay on after
    // this editor is gone.
    find->closeFindToolBar();
    find->setViMode(false);
}

// Supplies a main function with the application object that widgets need. The moc file is included
// afterwards because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(tst_CodeEditorVi)
#include "tst_codeeditorvi.moc"
