#pragma once

#include "common/utils/objectlooker.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace findtool {
class FileScan;
class FileStream;
class Matcher;
class SearchAhead;
struct Hit;
struct ScanBuffer;
} // namespace findtool

// Searches a list of files, line by line, for a text or a regular
// expression on the host that holds them, and reports each matching line
// and the progress. The search advances in steps on later turns of the event
// loop, so the hosting thread stays responsive and a cancel is seen at the
// next step: one step delivers one file, or a slice of a large one, so that
// no step takes long. The files after the one being delivered are searched
// ahead on the thread pool, a bounded window of them; the first file, large
// files and files the pool has not reached are begun by the hosting thread
// itself, which searches a small first block of each (all of a small file),
// and the rest of such a file is searched on a pool thread block by block
// while the hosting thread delivers, so that no step's work grows with a
// file or a line. Lives behind the portal under the class name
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
    // Takes the next file, from the pool or to search here; false while
    // the pool is still searching it (it wakes this object when done).
    bool beginFile();
    // Emits the hits found so far and searches on, until the step's time
    // is used up or the file is done; true while it waits for the stream.
    bool deliver();
    void finishFile();
    void finish();
    void stopSearchAhead();
    void stopStream();
    // Wakes this object from a pool thread.
    std::function<void()> waker();

    QStringList m_paths;
    int m_position = 0;
    std::shared_ptr<const findtool::Matcher> m_matcher;
    std::shared_ptr<findtool::SearchAhead> m_ahead;
    int m_filesSearched = 0;
    int m_linesSearched = 0;
    int m_hits = 0;
    bool m_cancelled = false;
    bool m_stepQueued = false;
    bool m_running = false;
    // Counts init() and start() calls, so that a step sees when a receiver
    // of its signals began another search.
    quint64 m_generation = 0;

    // The file being delivered: begun here (m_scan) and streamed on
    // (m_stream), or searched by the pool.
    bool m_inFile = false;
    bool m_fileDone = false;
    QString m_filePath;
    std::unique_ptr<findtool::ScanBuffer> m_buffer;
    std::unique_ptr<findtool::FileScan> m_scan;
    std::shared_ptr<findtool::FileStream> m_stream;
    std::vector<findtool::Hit> m_found;
    size_t m_delivered = 0;
    // Lines of the file counted so far: up to the last hit emitted, or all
    // those searched once every hit of them is emitted.
    int m_fileLines = 0;
    int m_foundLines = 0;
};
