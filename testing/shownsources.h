#pragma once

// What a call tree's cells show of the sources: the cells that read
// "source file not found" of a file that does lie on disk, and how many
// read a line of the source shown. Read from every row of the model, open
// in its view or not, as its display role gives the cell's text.

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace shownsources {

struct Cells
{
    // The cells that call a source missing whose file name is among the
    // files laid out.
    QStringList missing;
    // The cells that read one of the source's lines.
    int sourceLines = 0;
};

// The source's lines that hold more than blanks, each trimmed.
inline QSet<QString> linesOf(const QString &path)
{
    QSet<QString> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.insert(line.trimmed());
    return lines;
}

// The cells of the model's rows: `laidOut` names the files (by file name)
// that lie on disk, `lines` the source's lines (linesOf).
inline Cells read(const QAbstractItemModel *model, const QSet<QString> &laidOut,
                  const QSet<QString> &lines)
{
    // The view's own words, in its translation context.
    const QString notFound = QStringLiteral("source file not found: ");
    Cells cells;
    if (!model)
        return cells;
    std::vector<QModelIndex> pending {QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QString text = model->index(row, column, parent).data().toString();
                if (text.startsWith(notFound)
                    && laidOut.contains(QFileInfo(text.mid(notFound.size())).fileName()))
                    cells.missing << text;
                else if (lines.contains(text.trimmed()))
                    ++cells.sourceLines;
            }
            pending.push_back(model->index(row, 0, parent));
        }
    }
    return cells;
}

} // namespace shownsources
