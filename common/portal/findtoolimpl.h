#pragma once

#include "common/utils/objectlooker.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

// Searches a list of files, line by line, for a text or a regular
// expression on the host that holds them, and reports each matching line
// and the progress. The search advances in steps on later turns of the event
// loop, so the hosting thread stays responsive and a cancel is seen at the
// next step: one step searches one file, or a slice of a large one, so that
// no step takes long. Lives behind the portal under the class name
// "FindToolImpl".
class FindToolImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit FindToolImpl(QObject *parent = nullptr);
    ~FindToolImpl() override;

    // A pattern to search a whole chunk of lines with (compiled with
    // MultilineOption), so that a search needs no match per line: it matches
    // wherever the per-line search would match, at the same place, and never
    // across a line feed, so each of its matches points at one line to
    // confirm with the per-line match. Null when that is not sure for the
    // pattern: such patterns are searched line by line.
    static QString chunkPattern(const QString &pattern);

signals:
    // Files searched so far, and the number of files.
    void progress(int filesSearched, int totalFiles);
    // The path as given, the line number from 1, the line without its end.
    void hit(const QString &path, int line, const QString &text);
    void finished(int hits, int linesSearched, int filesSearched);

public slots:
    void init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_);
    void start();
    void cancel();

private slots:
    void next();

private:
    void resetCounters();
    // One step of the search; next() is its queued form.
    void step();
    void queueNext();
    bool openNextFile();
    // Searches whole lines; text ends at a line end or at the end of the file.
    void searchText(const QString &text);
    // The regular expression on each line of text from `from` (a line
    // start); lineNo is the number of the line before it.
    void searchLines(const QString &text, int from, int lineNo);
    void emitIfLineMatches(const QString &text, int start, int end, int lineNo);
    void finishFile();

    QStringList m_paths;
    int m_position = 0;
    QString m_expression;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseInsensitive;
    bool m_regularExpression = false;
    QRegularExpression m_compiled;
    // chunkPattern() compiled; invalid when lines are searched one by one.
    QRegularExpression m_chunkCompiled;
    int m_filesSearched = 0;
    int m_linesSearched = 0;
    int m_hits = 0;
    bool m_cancelled = false;
    bool m_stepQueued = false;

    // The file being searched when it takes more than one step.
    std::unique_ptr<QFile> m_file;
    QString m_filePath;
    QByteArray m_partialLine;
    int m_fileLines = 0;
};
