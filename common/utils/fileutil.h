#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTextStream;

// Whole-file reading and rows of cells as CSV or an aligned text table.
namespace FileUtil {

// Every line until the end, without line terminators.
QStringList readLines(QTextStream &stream);
// The lines of readLines joined with "\n".
QString readAll(QTextStream &stream);
// Sets text to the file's contents, or to a null string and *error (when
// given) to the reason when the file cannot be opened.
bool readAll(const QString &path, QString &text, QString *error = nullptr);
// The file's contents, or a null string when it cannot be opened.
QString readAll(const QString &path);

// The cell in double quotes, inner double quotes doubled; always quoted.
QString quoteCsv(const QString &cell);
// The cells through quoteCsv, joined with ","; no line terminator.
QString toCsv(const QStringList &cells);
// One "\n"-terminated line per row: CSV, or the cells joined with "," as they are.
QString flatten(const QList<QStringList> &rows, bool csv);
// Appends one row to text as flatten writes it.
void appendRow(QString &text, const QStringList &row, bool csv);

// Makes room in text for size characters in all (at most what a text
// holds), so that a large text is not copied as it grows.
void reserveText(QString &text, qsizetype size);

// Writes one row's cells straight into text as appendRow writes them: each
// cell's text is appended to text() between beginCell and endCell, so a
// large table needs no string per cell.
class RowWriter
{
public:
    RowWriter(QString &text, bool csv) : mText(text), mCsv(csv) {}
    QString &text() { return mText; }
    void beginCell();
    // In CSV, doubles the quotes written since beginCell and closes the cell.
    void endCell();
    // Closes a cell the caller knows to hold no quote.
    void endPlainCell()
    {
        if (mCsv)
            mText += QLatin1Char('"');
    }
    void cell(const QString &cell);
    // Ends the row with "\n"; the next cell begins a new row.
    void endRow();

private:
    QString &mText;
    bool mCsv;
    bool mFirst = true;
    int mStart = 0;
};
// Left-aligned columns one blank apart; the last cell of a row is not padded.
QString toTable(const QList<QStringList> &rows);
// Rows given as variants holding lists; each element in its string form.
QString toTable(const QList<QVariant> &rows);

bool isPythonSourceCode(const QString &fileName);

} // namespace FileUtil

// Creates path and its missing parents. True when path is, or now is, a
// directory; false when it or a parent exists as something else or a
// component cannot be created (components made before that stay).
bool mkdirp(const QString &path);
