#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The small text files of reverse connections (request and ready files):
// written through "<path>.tmp" and renamed into place, read line by line.
namespace launch::internal {

extern const QString requestTag;
extern const QString readyTag;
extern const QString readyFilePattern;
extern const QString tempSuffix;

// The version line of both files: this release in its compatibility form,
// "$" and the protocol number 2.
QString requestFileVersion();
// Whether a file's version line is this program's, or the setting
// IGNORE_VERSION_MISMATCH is on.
bool isVersionAccepted(const QString &versionLine);

enum class FileSecrecy {
    // Created with the process's usual permissions.
    Plain,
    // Holds a session cookie: the temporary file is created afresh, readable
    // and writable by its owner only, never through a symbolic link, and
    // removed when the write fails.
    OwnerOnly,
};

// Writes the lines, each followed by "\n", to "<path>.tmp" and renames that
// to the path; the rename does not replace an existing file, and nothing but
// a regular file is written to. True when the file stands complete under its
// name; false at once for an empty path.
bool writeLinesAtomically(const QString &path, const QStringList &lines, FileSecrecy secrecy);

// Reads a file line by line; "end of file" is a line that cannot be read,
// while an empty line is a line. Only a regular file opens; one larger than
// any real request or ready file opens with no lines.
class LineReader
{
public:
    explicit LineReader(const QString &path);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool isOpen() const;
    // False at end of file.
    bool next(QString *line);
    // The host count (its low 16 bits), then that many host names appended
    // to the list. False at end of file or for a count of 0.
    bool nextHostNames(QStringList *hostnames);

private:
    class Private;
    Private *d;
};

} // namespace launch::internal
