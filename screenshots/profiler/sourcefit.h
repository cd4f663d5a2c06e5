#pragma once

#include "screenshots/profiler/windowgrowth.h"

// What a source view lacks to show the lines a picture of it shows whole:
// their ends at the right, and a last line not cut at the bottom.

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// The first block in view.
inline QTextBlock firstBlockInView(QPlainTextEdit *text)
{
    return text->cursorForPosition(QPoint(0, 0)).block();
}

// The last block in view, whole or cut at the bottom.
inline QTextBlock lastBlockInView(QPlainTextEdit *text)
{
    return text->cursorForPosition(QPoint(0, text->viewport()->height() - 1)).block();
}

// Whether the line, counted from 1, is among the lines in view.
inline bool lineInView(QPlainTextEdit *text, int line)
{
    const QTextBlock block = text->document()->findBlockByNumber(line - 1);
    if (!block.isValid() || !block.isVisible())
        return false;
    const int last = lastBlockInView(text).blockNumber();
    return firstBlockInView(text).blockNumber() <= block.blockNumber()
            && block.blockNumber() <= last;
}

// The top of the block in the view's viewport.
inline int blockTopInView(QPlainTextEdit *text, const QTextBlock &block)
{
    return text->cursorRect(QTextCursor(block)).top();
}

// How many pixels wider the view's text must be for the lines in view to
// end inside it, scrolled to their start.
inline int widthMissingForLinesInView(QPlainTextEdit *text)
{
    if (!text)
        return 0;
    const int height = text->viewport()->height();
    const QFontMetricsF metrics(text->font());
    qreal widest = 0;
    for (QTextBlock block = firstBlockInView(text); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        if (blockTopInView(text, block) >= height)
            break;
        const QTextLayout *layout = block.layout();
        const qreal width = layout && layout->lineCount() > 0
                ? layout->lineAt(0).naturalTextWidth()
                : metrics.horizontalAdvance(block.text());
        widest = std::max(widest, width);
    }
    // The document's margins each side, and room for the text cursor.
    const qreal needed = widest + 2 * text->document()->documentMargin()
            + text->cursorWidth() + 1;
    return int(std::ceil(needed)) - text->viewport()->width();
}

// How many pixels taller the view's text must be to show at least `lines`
// lines from its first in view, the last line it shows whole.
inline int heightMissingForLines(QPlainTextEdit *text, int lines)
{
    if (!text)
        return 0;
    const QTextBlock first = firstBlockInView(text);
    if (!first.isValid())
        return 0;
    const QTextLayout *layout = first.layout();
    const int line = layout && layout->lineCount() > 0
            ? int(std::ceil(layout->lineAt(0).height()))
            : text->fontMetrics().lineSpacing();
    if (line <= 0)
        return 0;
    const int top = blockTopInView(text, first);
    const int room = text->viewport()->height() - top;
    const int shown = std::max(lines, (room + line - 1) / line);
    return top + shown * line - text->viewport()->height();
}

// Makes the window wider, and with `lines` above 0 taller, until the view
// shows the lines in view whole; `settle` lets the window lay itself out.
// A few rounds: a scroll bar that goes changes the lines in view.
template <typename Settle>
void fitWindowToSourceLines(QWidget *window, QPlainTextEdit *text, int lines, Settle settle)
{
    if (!text)
        return;
    growWindowUntilWhole(
            window,
            [text, lines] {
                text->horizontalScrollBar()->setValue(0);
                return QSize(widthMissingForLinesInView(text),
                             lines > 0 ? heightMissingForLines(text, lines) : 0);
            },
            settle);
}
