#include "common/utils/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <limits>

QStringList FileUtil::readLines(QTextStream &stream)
{
    QStringList lines;
    while (!stream.atEnd())
        lines << stream.readLine();
    return lines;
}

QString FileUtil::readAll(QTextStream &stream)
{
    QString text = readLines(stream).join(QLatin1Char('\n'));
    // An empty file still has a text: null is kept for "cannot be opened".
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

bool FileUtil::readAll(const QString &path, QString &text, QString *error)
{
    text = QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QTextStream stream(&file);
    text = readAll(stream);
    return true;
}

QString FileUtil::readAll(const QString &path)
{
    QString text;
    readAll(path, text, nullptr);
    return text;
}

QString FileUtil::quoteCsv(const QString &cell)
{
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FileUtil::toCsv(const QStringList &cells)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString &cell : cells)
        quoted << quoteCsv(cell);
    return quoted.join(QLatin1Char(','));
}

void FileUtil::appendRow(QString &text, const QStringList &row, bool csv)
{
    RowWriter writer(text, csv);
    for (const QString &cell : row)
        writer.cell(cell);
    writer.endRow();
}

void FileUtil::reserveText(QString &text, qsizetype size)
{
    const qsizetype wanted = std::min<qsizetype>(size, std::numeric_limits<int>::max() - 1);
    if (wanted > text.capacity())
        text.reserve(int(wanted));
}

void FileUtil::RowWriter::beginCell()
{
    if (mCsv)
        mText += mFirst ? QLatin1String("\"") : QLatin1String(",\"");
    else if (!mFirst)
        mText += QLatin1Char(',');
    mFirst = false;
    mStart = mText.size();
}

void FileUtil::RowWriter::endCell()
{
    if (!mCsv)
        return;
    const QLatin1Char quote('"');
    const int at = mText.indexOf(quote, mStart);
    if (at >= 0) {
        QString cell = mText.mid(at);
        cell.replace(quote, QLatin1String("\"\""));
        mText.truncate(at);
        mText += cell;
    }
    mText += quote;
}

void FileUtil::RowWriter::cell(const QString &cell)
{
    beginCell();
    mText += cell;
    endCell();
}

void FileUtil::RowWriter::endRow()
{
    mText += QLatin1Char('\n');
    mFirst = true;
}

QString FileUtil::flatten(const QList<QStringList> &rows, bool csv)
{
    QString text;
    // Made once at its size, the fields written in place: the text of a
    // large table is made on the GUI thread. In CSV, room for each quoted
    // cell and its separator; a doubled quote grows the text where there is
    // one.
    qsizetype size = 0;
    for (const QStringList &row : rows) {
        for (const QString &cell : row)
            size += cell.size() + (csv ? 3 : 1);
        ++size;
    }
    text.reserve(int(std::min<qsizetype>(size, std::numeric_limits<int>::max())));
    for (const QStringList &row : rows)
        appendRow(text, row, csv);
    return text;
}

QString FileUtil::toTable(const QList<QStringList> &rows)
{
    QVector<int> widths;
    for (const QStringList &row : rows) {
        if (widths.size() < row.size())
            widths.resize(row.size());
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row.at(c).size()));
    }
    QString text;
    for (const QStringList &row : rows) {
        for (int c = 0; c + 1 < row.size(); ++c) {
            text += row.at(c);
            text += QString(widths[c] - row.at(c).size() + 1, QLatin1Char(' '));
        }
        if (!row.isEmpty())
            text += row.last();
        text += QLatin1Char('\n');
    }
    return text;
}

QString FileUtil::toTable(const QList<QVariant> &rows)
{
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const QVariant &row : rows) {
        QStringList line;
        const QVariantList elements = row.toList();
        for (const QVariant &element : elements)
            line << element.toString();
        cells << line;
    }
    return toTable(cells);
}

bool FileUtil::isPythonSourceCode(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".py"));
}

bool mkdirp(const QString &pathIn)
{
    QString path = pathIn;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir(); // a plain file in the way is a failure, not a directory
    const QString parent = info.path();
    if (parent == path || !mkdirp(parent))
        return false;
    return QDir(parent).mkdir(info.fileName());
}
