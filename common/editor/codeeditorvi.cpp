// The code editor's answers to the requests of the component's vi
// emulation: ex and window commands, indentation, bracket matching, block
// selection, searching and messages.

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"

#include "debugger/logbook/boxes/offlineboxes.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"
#include "platform/texteditor/indenter.h"
#include "platform/texteditor/textblockuserdata.h"

#include <QTextBlock>
#include <QTextCursor>

using TextEditor::FakeVim::FakeVimHandler;

namespace {

// The command is an abbreviation of the long form no shorter than the short
// one: "spl" is split, "splits" is not.
bool matches(const QString &command, const QLatin1String &shortForm,
             const QLatin1String &longForm)
{
    // Both tests are case-sensitive, which keeps "n" (next) and "N" (Next) apart in
    // handleExCommand.
    return command.startsWith(shortForm) && QString(longForm).startsWith(command);
}

} // namespace

// Needs m_fakeVim and m_baseEditor to exist, and is meant to run once per handler: Qt keeps
// duplicate connections, so a second call would handle each request twice.
void CodeEditor::connectFakeVim()
{
    connect(m_fakeVim, &FakeVimHandler::extraInformationChanged, this,
            &CodeEditor::showExtraInformation);
    connect(m_fakeVim, &FakeVimHandler::commandBufferChanged, this,
            &CodeEditor::updateFakeVimCommandBuffer);
    connect(m_fakeVim, &FakeVimHandler::selectionChanged, this,
            [this](const QList<QTextEdit::ExtraSelection> &selection) {
                m_baseEditor->setExtraSelections(
                    TextEditor::BaseTextEditorWidget::FakeVimSelection, selection);
            });
    // Requests with pointer arguments are answered through them, so these connections must stay
    // direct: a queued slot would write only after the emitter had gone on.
    connect(m_fakeVim, &FakeVimHandler::moveToMatchingParenthesis, this,
            &CodeEditor::moveToMatchingParenthesis);
    connect(m_fakeVim, &FakeVimHandler::indentRegion, this, &CodeEditor::indentRegion);
    connect(m_fakeVim, &FakeVimHandler::checkForElectricCharacter, this,
            &CodeEditor::checkForElectricCharacter);
    connect(m_fakeVim, &FakeVimHandler::requestSetBlockSelection, m_baseEditor,
            &TextEditor::BaseTextEditorWidget::setBlockSelection);
    connect(m_fakeVim, &FakeVimHandler::requestHasBlockSelection, this,
            &CodeEditor::requestHasBlockSelection);
    connect(m_fakeVim, &FakeVimHandler::windowCommandRequested, this,
            &CodeEditor::handleWindowCommand);
    connect(m_fakeVim, &FakeVimHandler::findRequested, this, &CodeEditor::findRequested);
    connect(m_fakeVim, &FakeVimHandler::findNextRequested, TextEditor::FindSystem::instance(),
            &TextEditor::FindSystem::find);
    connect(m_fakeVim, &FakeVimHandler::handleExCommandRequested, this,
            &CodeEditor::handleExCommand);
    // Through the virtual table: derived editors refresh and reload their own way.
    connect(m_fakeVim, &FakeVimHandler::readOnlyDocumentTemporarilyModified, this,
            [this] { refreshMarks(); });
    connect(m_fakeVim, &FakeVimHandler::readOnlyDocumentModified, this, [this] { reload(); });
}

void CodeEditor::showReadOnlyMessage()
{
    m_fakeVim->showMessage(readOnlyMessage());
}

void CodeEditor::showExtraInformation(const QString &text)
{
    OfflineBoxes::infoMsgNonBlock(m_baseEditor, tr("FakeVim Information"), text, QString());
}

void CodeEditor::handleExCommand(bool *handled, const QString &command, bool bang,
                                 const QString &arguments, int count)
{
    // Without a place for the answer the command is not run at all. Otherwise it counts as handled
    // unless a branch below takes that back.
    if (!handled)
        return;
    *handled = true;
    const auto is = [&command](const char *shortForm, const char *longForm) {
        return matches(command, QLatin1String(shortForm), QLatin1String(longForm));
    };

    // "wq" is compared whole because it is no prefix of "write".
    if (is("w", "write") || command == QLatin1String("wq") || is("wa", "wall")) {
        // Files are saved from the editor's own actions, never by vi.
        if (m_baseEditor->isReadOnly())
            showReadOnlyMessage();
    } else if (is("q", "quit")) {
        // The bang becomes the force flag of CodeViewContainer::closeWindow: "q!" closes without
        // the save prompt, "q" asks first.
        emit pleaseCloseMe(bang);
    } else if (is("qa", "qall")) {
        emit pleaseCloseAllEditors(bang);
    } else if (is("sp", "split")) {
        emit splitVertical();
    } else if (is("vs", "vsplit")) {
        emit splitHorizontal();
    } else if (is("mak", "make")) {
        *handled = false;
    } else if (is("se", "set")) {
        if (arguments.isEmpty()) {
            emit showEditorOptions();
        } else if (arguments == QLatin1String("ic") || arguments == QLatin1String("ignorecase")) {
            // The find system is a shared instance, so the case setting reaches beyond this
            // editor.
            TextEditor::FindSystem::instance()->setCaseSensitive(false);
        } else if (arguments == QLatin1String("noic")
                   || arguments == QLatin1String("noignorecase")) {
            TextEditor::FindSystem::instance()->setCaseSensitive(true);
        } else {
            *handled = false;
        }
    } else if (is("n", "next")) {
        emit switchToSiblingEditor(count);
    } else if (is("prev", "previous") || is("N", "Next")) {
        // The sign gives the direction: a count of 2 is sent as -2 here and as 2 for "next".
        emit switchToSiblingEditor(-count);
    } else if (is("bn", "bnext")) {
        emit switchToSiblingEditor(count);
    } else if (is("bp", "bprevious") || is("bN", "bNext")) {
        emit switchToSiblingEditor(-count);
    } else if (is("on", "only")) {
        emit splitNone();
    } else if (command == QLatin1String("AS")) {
        openPairedFile();
    } else if (command == QLatin1String("AV")) {
        emit splitHorizontal();
        openPairedFile();
    } else {
        *handled = false;
    }
}

void CodeEditor::handleWindowCommand(int key)
{
    // Letters come as their character codes, with Control as 256 more.
    const auto is = [key](char letter) {
        // For 'c' this accepts 99, 67 and, with Control, 355. Control is matched on the lower-case
        // code only.
        const int lower = QChar::fromLatin1(letter).toLower().unicode();
        const int upper = QChar::fromLatin1(letter).toUpper().unicode();
        return key == lower || key == upper || key == lower + 256;
    };
    if (is('c'))
        emit pleaseCloseMe(false);
    else if (is('n'))
        emit switchToSiblingEditor(1);
    else if (is('o'))
        emit splitNone();
    else if (is('p'))
        emit switchToSiblingEditor(-1);
    else if (is('s'))
        emit splitHorizontal();
    else if (is('w') || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right
             || key == Qt::Key_Down)
        emit focusOnOtherSplit();
}

// Lines are block numbers counted from 0, and lastLine is included. A null typedChar means no
// character was typed, which changes how blank lines are treated.
void CodeEditor::indentRegion(int firstLine, int lastLine, QChar typedChar)
{
    // Edits through a QTextCursor ignore the widget's read-only flag, so it has to be tested here.
    if (m_baseEditor->isReadOnly()) {
        showReadOnlyMessage();
        return;
    }
    if (lastLine < firstLine)
        return;
    TextEditor::Indenter *indenter = m_baseEditor->indenter();
    QTextDocument *document = m_baseEditor->document();
    const TextEditor::TabSettings tabs = m_baseEditor->tabSettings();
    QTextCursor edit(document);
    // The edit block belongs to the document, so the changes made through other cursors inside it
    // also join into one undo step.
    edit.beginEditBlock();
    for (int number = qMax(0, firstLine); number <= lastLine; ++number) {
        const QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid())
            break;
        if (!typedChar.isNull() || !block.text().simplified().isEmpty()) {
            // Without an indenter, lines with text stay as they are, while whitespace-only lines
            // are still emptied below.
            if (indenter)
                indenter->indentBlock(document, block, typedChar, tabs);
        } else if (!block.text().isEmpty()) {
            QTextCursor blank(block);
            blank.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            blank.removeSelectedText();
        }
    }
    edit.endEditBlock();
}

// Tries forward and then backward. KeepAnchor holds on to the cursor's selection anchor during the
// steps, and each step is undone if its search fails.
void CodeEditor::moveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor)
{
    if (!moved || !forward || !cursor)
        return;
    using Data = TextEditor::TextBlockUserData;
    *moved = false;

    bool undoLeft = false;
    // At the end of a line no character is under the cursor, so it steps back onto the last one.
    // An empty line is excluded, or the step would enter the line above.
    if (cursor->atBlockEnd() && !cursor->block().text().isEmpty()) {
        cursor->movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        undoLeft = true;
    }
    const Data::MatchType forwardMatch = Data::matchCursorForward(cursor);
    if (forwardMatch == Data::Match) {
        *moved = true;
        *forward = true;
        return;
    }
    // Undone before the mismatch return, so that a failed search does not leave the cursor one
    // character off.
    if (undoLeft)
        cursor->movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
    if (forwardMatch == Data::Mismatch)
        return;

    bool undoRight = false;
    // Puts the character under the cursor before it for the backward search. In "f(a)" a cursor at
    // 3 moves to 4, just after the ")". At the line's end the step would enter the next line.
    if (!cursor->atBlockEnd()) {
        cursor->movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        undoRight = true;
    }
    if (Data::matchCursorBackward(cursor) == Data::Match) {
        *moved = true;
        *forward = false;
        return;
    }
    if (undoRight)
        cursor->movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
}

void CodeEditor::checkForElectricCharacter(bool *result, QChar c)
{
    if (!result)
        return;
    // An editor without an indenter has no electric characters, so the answer is false.
    TextEditor::Indenter *indenter = m_baseEditor->indenter();
    *result = indenter && indenter->isElectricCharacter(c);
}

void CodeEditor::requestHasBlockSelection(bool *on)
{
    if (on)
        *on = m_baseEditor->hasBlockSelection();
}

void CodeEditor::findRequested(bool reverse)
{
    TextEditor::FindSystem *find = TextEditor::FindSystem::instance();
    if (!find)
        return;
    // Set before the tool bar opens, so that it opens with vi mode already on.
    find->setViMode(true);
    find->openFindToolBar(reverse ? TextEditor::FindSystem::Backward
                                  : TextEditor::FindSystem::Forward);
}
