/*
 * Runs one search step from the editor's cursor, retries from the far end of the document on a
 * miss, and requests highlighting of all matches whether or not the step hits.
 */
#include "basetextfind.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace TextEditor {

BaseTextFind::BaseTextFind(QPlainTextEdit *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
}

bool BaseTextFind::findStep(const QString &text, QTextDocument::FindFlags flags)
{
    if (!m_editor || text.isEmpty())
        return false;
    QTextDocument *document = m_editor->document();
    QTextCursor found = document->find(text, m_editor->textCursor(), flags);
    if (found.isNull()) {
        // A new cursor stands at position 0, right for a forward retry only.
        QTextCursor wrap(document);
        if (flags & QTextDocument::FindBackward)
            wrap.movePosition(QTextCursor::End);
        found = document->find(text, wrap, flags);
    }
    emit highlightAllRequested(text, flags & ~QTextDocument::FindBackward);
    if (found.isNull())
        return false;
    m_editor->setTextCursor(found);
    return true;
}

} // namespace TextEditor
