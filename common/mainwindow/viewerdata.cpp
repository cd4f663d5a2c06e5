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

bool ViewerProcessData::operator==(const ViewerProcessData &other) const
{
    // Neighbouring histories mostly share their beginning and differ in
    // their latest blocks: compare from the end.
    const int size = m_blocks.size();
    if (size != other.m_blocks.size())
        return false;
    if (size == 0 || &m_blocks.at(0) == &other.m_blocks.at(0))
        return true; // the same shared blocks
    for (int i = size - 1; i >= 0; --i) {
        if (!(m_blocks.at(i) == other.m_blocks.at(i)))
            return false;
    }
    return true;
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
    // The slices of the range: the runs and gaps it covers, cut at its ends.
    struct Slice
    {
        Range<int> span;
        bool wholeRun; // an entire stored run, not a gap or a cut run
    };
    std::vector<Slice> slices;
    int next = range.first;
    for (auto it = runFrom(range.first); it != end() && next < range.end; ++it) {
        const Range<int> run = it.range();
        if (run.first >= range.end)
            break;
        if (run.first > next)
            slices.push_back(Slice {Range<int>(next, run.first), false});
        const int from = std::max(run.first, next);
        const int to = std::min(run.end, range.end);
        slices.push_back(Slice {Range<int>(from, to), from == run.first && to == run.end});
        next = to;
    }
    if (next < range.end)
        slices.push_back(Slice {Range<int>(next, range.end), false});

    // A run between two other slices of the range grows in place: its
    // neighbours get the same block, so runs that differed still differ, and
    // a long job's hundreds of runs cost no map rebuild per block. Runs at
    // the ends may come to equal a run outside the range, gaps may come to
    // equal a neighbour: those go through setRange, which merges them.
    std::vector<Range<int>> merged;
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice &slice = slices[i];
        const bool interior = i > 0 && i + 1 < slices.size();
        ViewerProcessData *history =
            interior && slice.wholeRun ? changeableValueAt(slice.span.first) : nullptr;
        if (history && !history->blocks().isEmpty())
            history->append(block);
        else
            merged.push_back(slice.span);
    }
    for (const Range<int> &span : merged) {
        ViewerProcessData history;
        if (const ViewerProcessData *stored = valueAt(span.first)) {
            history = *stored;
            // Release the map's share first, so that the append below does
            // not copy a long history.
            setRange(span, ViewerProcessData());
        }
        history.append(block);
        setRange(span, history);
    }
}

void ViewerData::appendToPlainTextEdit(int rank, QPlainTextEdit *edit, QTextCursor &cursor) const
{
    if (const ViewerProcessData *data = valueAt(rank))
        data->appendToPlainTextEdit(edit, cursor);
}
