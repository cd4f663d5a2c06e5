/*
 * Finds the partner of the bracket next to a text cursor and attaches per-block data to a
 * document's text blocks. The two matchCursor methods differ only in which neighbouring character
 * they test and which way they scan. Both leave the cursor where it was unless the result is
 * Match.
 */
#include "textblockuserdata.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace TextEditor {

namespace {

QChar partnerOf(QChar c)
{
    switch (c.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case ')': return QLatin1Char('(');
    case ']': return QLatin1Char('[');
    case '}': return QLatin1Char('{');
    default: return QChar();
    }
}

bool isOpening(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

bool isClosing(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

// Walks from the bracket at `position` in `step` direction counting nesting
// over every kind of bracket; the first bracket that closes the nesting
// decides. Returns its position, or -1.
int findPartner(const QTextDocument *document, int position, int step)
{
    // The scan starts on the bracket itself, which raises depth to 1. In "([)]" from 0, depth runs
    // 1, 2, 1, 0 and position 3 is returned, though its kind differs.
    int depth = 0;
    // Exclusive bound in either direction, so position 0 is still examined when walking backwards.
    const int end = step > 0 ? document->characterCount() : -1;
    for (int at = position; at != end; at += step) {
        const QChar c = document->characterAt(at);
        const bool opens = step > 0 ? isOpening(c) : isClosing(c);
        const bool closes = step > 0 ? isClosing(c) : isOpening(c);
        if (opens)
            ++depth;
        else if (closes && --depth == 0)
            return at;
    }
    return -1;
}

TextBlockUserData::MatchType match(QTextCursor *cursor, int from, int step)
{
    const QTextDocument *document = cursor->document();
    const QChar bracket = document->characterAt(from);
    if (step > 0 ? !isOpening(bracket) : !isClosing(bracket))
        return TextBlockUserData::NoMatch;
    const int partner = findPartner(document, from, step);
    // An unclosed bracket counts as NoMatch; Mismatch needs a closing bracket of another kind.
    if (partner < 0)
        return TextBlockUserData::NoMatch;
    if (document->characterAt(partner) != partnerOf(bracket))
        return TextBlockUserData::Mismatch;
    // Lands on the far side of the partner; the default move mode also drops any selection.
    cursor->setPosition(step > 0 ? partner + 1 : partner);
    return TextBlockUserData::Match;
}

} // namespace

TextBlockUserData *TextBlockUserData::of(QTextBlock &block)
{
    auto *data = static_cast<TextBlockUserData *>(block.userData());
    if (!data && block.isValid()) {
        data = new TextBlockUserData;
        // The block takes ownership of the object. An invalid block gets none, so the result can
        // be null.
        block.setUserData(data);
    }
    return data;
}

TextBlockUserData *TextBlockUserData::peek(const QTextBlock &block)
{
    return static_cast<TextBlockUserData *>(block.userData());
}

TextBlockUserData::MatchType TextBlockUserData::matchCursorForward(QTextCursor *cursor)
{
    if (!cursor || !cursor->document())
        return NoMatch;
    return match(cursor, cursor->position(), 1);
}

TextBlockUserData::MatchType TextBlockUserData::matchCursorBackward(QTextCursor *cursor)
{
    if (!cursor || !cursor->document() || cursor->position() == 0)
        return NoMatch;
    return match(cursor, cursor->position() - 1, -1);
}

} // namespace TextEditor
