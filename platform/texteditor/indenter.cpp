/*
 * Derives a line's indentation from the nearest non-blank line above and rewrites the leading
 * white space only where it differs. Several lines must be indented from top to bottom, since each
 * builds on the one before.
 */
#include "indenter.h"

#include "texteditorsettings.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace TextEditor {

bool Indenter::isElectricCharacter(QChar c) const
{
    return c == QLatin1Char('{') || c == QLatin1Char('}');
}

void Indenter::indentBlock(QTextDocument *document, const QTextBlock &block, QChar,
                           const TabSettings &tabSettings)
{
    if (!document || !block.isValid() || block.document() != document)
        return;
    QTextBlock previous = block.previous();
    while (previous.isValid() && previous.text().trimmed().isEmpty())
        previous = previous.previous();
    int column = 0;
    if (previous.isValid()) {
        const QString text = previous.text();
        column = tabSettings.indentationColumn(text);
        // With an indent size of 4, a line at column 4 ending in an opening brace gives 8; a
        // closing brace right below returns to 4.
        if (text.trimmed().endsWith(QLatin1Char('{')))
            column += qMax(1, tabSettings.m_indentSize);
    }
    const QString text = block.text();
    if (text.trimmed().startsWith(QLatin1Char('}')))
        column = qMax(0, column - qMax(1, tabSettings.m_indentSize));

    int leading = 0;
    while (leading < text.size() && text.at(leading).isSpace())
        ++leading;
    const QString wanted = tabSettings.indentationString(column);
    // Avoids an edit, and an undo step, that changes nothing.
    if (text.leftRef(leading) == wanted)
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + leading, QTextCursor::KeepAnchor);
    cursor.insertText(wanted);
}

} // namespace TextEditor
