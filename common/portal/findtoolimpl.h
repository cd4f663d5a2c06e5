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
    void finishFile();

    QStringList m_paths;
    int m_position = 0;
    QString m_expression;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseInsensitive;
    bool m_regularExpression = false;
    QRegularExpression m_compiled;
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
