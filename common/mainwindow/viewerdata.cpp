#include "common/mainwindow/viewerdata.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <vector>

void ViewerDataBlock::insertIntoPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor,
                                              bool newline) const
{
    QTextCharFormat format = edit->currentCharFormat();
    if (colour.isValid())
        format.setForeground(QBrush(colour));
    else
        format.setForeground(edit->palette().brush(QPalette::Text));
    QString shown = text;
    if (shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    if (newline && !shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1Char('\n');
    cursor.insertText(shown, format);
}

void ViewerDataBlock::appendToPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor,
                                            bool newline) const
{
    cursor.movePosition(QTextCursor::End);
    insertIntoPlainTextEdit(edit, cursor, newline);
}

ViewerAllDataBlock &ViewerAllData::append(const CompactSet<int> &ranks, const QString &text,
                                          const QColor &colour)
{
    ViewerAllDataBlock block;
    block.text = text;
    block.colour = colour;
    block.ranks = ranks;
    m_blocks.append(block);
    return m_blocks.last();
}

void ViewerAllData::removeFirstLine()
{
    if (!m_blocks.isEmpty())
        m_blocks.removeFirst();
}

ViewerDataBlock &ViewerProcessData::append(const QString &text, const QColor &colour)
{
    m_blocks.append(ViewerDataBlock {text, colour});
    return m_blocks.last();
}

void ViewerProcessData::appendToPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor) const
{
    for (const ViewerDataBlock &block : m_blocks)
        block.appendToPlainTextEdit(edit, cursor, false);
}

void ViewerData::append(const CompactSet<int> &ranks, const QString &text, const QColor &colour)
{
    append(ranks, ViewerDataBlock {text, colour});
}

void ViewerData::append(const CompactSet<int> &ranks, const ViewerDataBlock &block)
{
    for (const Range<int> range : ranks)
        appendToRange(range, block);
}

void ViewerData::appendToRange(const Range<int> &range, const ViewerDataBlock &block)
{
    // The slices of the range, each with the history it starts from, worked
    // out before the map changes.
    struct Slice
    {
        Range<int> span;
        ViewerProcessData history;
    };
    std::vector<Slice> slices;
    int next = range.first;
    for (auto it = runFrom(range.first); it != end() && next < range.end; ++it) {
        const Range<int> run = it.range();
        if (run.first >= range.end)
            break;
        if (run.first > next)
            slices.push_back(Slice {Range<int>(next, run.first), ViewerProcessData()});
        const int from = std::max(run.first, next);
        const int to = std::min(run.end, range.end);
        slices.push_back(Slice {Range<int>(from, to), it.value()});
        next = to;
    }
    if (next < range.end)
        slices.push_back(Slice {Range<int>(next, range.end), ViewerProcessData()});

    for (Slice &slice : slices) {
        // Release the map's share first, so that the append below does not
        // copy a long history.
        if (!slice.history.blocks().isEmpty())
            setRange(slice.span, ViewerProcessData());
        slice.history.append(block);
        setRange(slice.span, slice.history);
    }
}

void ViewerData::appendToPlainTextEdit(int rank, QPlainTextEdit *edit, QTextCursor &cursor) const
{
    if (const ViewerProcessData *data = valueAt(rank))
        data->appendToPlainTextEdit(edit, cursor);
}
