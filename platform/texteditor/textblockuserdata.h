#pragma once

#include <QColor>
#include <QList>
#include <QTextBlockUserData>

class QTextBlock;
class QTextCursor;

namespace TextEditor {

class ITextMark;

// What the editor keeps with each line: its marks (not owned) and whether
// its fold is closed (its highlight colour is in the line's user state). The document moves the
// data with the line as lines above it come and go.
class TextBlockUserData : public QTextBlockUserData
{
public:
    enum MatchType { NoMatch, Match, Mismatch };

    QList<ITextMark *> marks;
    bool folded = false;

    // The line's data, made when it has none.
    static TextBlockUserData *of(QTextBlock &block);
    static TextBlockUserData *peek(const QTextBlock &block);

    // Bracket matching. Forward: the character after the cursor opens a
    // bracket; backward: the character before it closes one. On a match the
    // cursor moves past the partner (forward) or before it (backward).
    static MatchType matchCursorForward(QTextCursor *cursor);
    static MatchType matchCursorBackward(QTextCursor *cursor);
};

} // namespace TextEditor
