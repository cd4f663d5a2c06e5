#pragma once

#include "common/utils/compactmap.h"
#include "common/utils/compactset.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVector>

class QPlainTextEdit;
class QTextCursor;

// One piece of output text with its colour; an invalid colour is the
// edit's normal text colour.
struct ViewerDataBlock
{
    QString text;
    QColor colour;

    bool operator==(const ViewerDataBlock &other) const
    {
        return text == other.text && colour == other.colour;
    }

    // Writes the text at the cursor. A trailing carriage return is dropped
    // (a "\r\n" ending is kept); the flag adds a missing final newline.
    void insertIntoPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor, bool newline) const;
    // The same at the end of the document.
    void appendToPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor, bool newline) const;
};
Q_DECLARE_TYPEINFO(ViewerDataBlock, Q_MOVABLE_TYPE);

// A block with the ranks that printed it (none for front-end text).
struct ViewerAllDataBlock : ViewerDataBlock
{
    CompactSet<int> ranks;
};

// Everything a viewer was given, one block per piece, in arrival order.
class ViewerAllData
{
public:
    ViewerAllDataBlock &append(const CompactSet<int> &ranks, const QString &text,
                               const QColor &colour);
    int lines() const { return int(m_blocks.size()); }
    void removeFirstLine();
    void clear() { m_blocks.clear(); }
    const QList<ViewerAllDataBlock> &blocks() const { return m_blocks; }

private:
    QList<ViewerAllDataBlock> m_blocks;
};

// The output history of one process, or of a range of ranks whose histories
// are equal. Copies share their blocks until one of them changes. The blocks
// lie in one array: a long job keeps a history per run of ranks, and a
// list's allocation per block would dominate appending to all of them.
class ViewerProcessData
{
public:
    ViewerDataBlock &append(const QString &text, const QColor &colour);
    void append(const ViewerDataBlock &block) { m_blocks.append(block); }
    void appendToPlainTextEdit(QPlainTextEdit *edit, QTextCursor &cursor) const;
    const QVector<ViewerDataBlock> &blocks() const { return m_blocks; }

    bool operator==(const ViewerProcessData &other) const;
    bool operator!=(const ViewerProcessData &other) const { return !(*this == other); }

private:
    QVector<ViewerDataBlock> m_blocks;
};

// Output per rank: ranges of ranks with equal histories stored once.
class ViewerData : public CompactMap<int, ViewerProcessData>
{
public:
    void append(const CompactSet<int> &ranks, const QString &text, const QColor &colour);
    void append(const CompactSet<int> &ranks, const ViewerDataBlock &block);
    // Nothing when no range holds the rank.
    void appendToPlainTextEdit(int rank, QPlainTextEdit *edit, QTextCursor &cursor) const;
    void clear() override { CompactMap<int, ViewerProcessData>::clear(); }
    CompactSet<int> processes() const { return keys(); }
    bool contains(int rank) const { return valueAt(rank) != nullptr; }
    // The history of the range holding the rank; null when none does.
    const ViewerProcessData *history(int rank) const { return valueAt(rank); }

private:
    void appendToRange(const Range<int> &range, const ViewerDataBlock &block);
};
