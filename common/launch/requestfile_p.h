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
    // Holds a session cookie: the temporary file is readable and writable
    // by its owner only, and removed when the write fails.
    OwnerOnly,
};

// Appends the host-name lines: the count in decimal, then one line per name,
// or a single empty line when there is none. False, with a warning and
// nothing appended, for more names than the 16 bits of count a reader takes.
bool appendHostNames(QStringList *lines, const QStringList &hostnames);

// Writes the lines, each followed by "\n", to "<path>.tmp" and renames that
// to the path; the rename does not replace an existing file, and nothing but
// a new file of our own is written to: whatever was left at the temporary
// name is removed first, and the write fails where it cannot be. True when
// the file stands complete under its name; false at once for an empty path.
// Refused, with a warning and nothing touched, when a line would not come
// back unchanged: when it holds a "\n", ends in "\r" (readers drop a "\r"
// in front of the line end) or holds what the locale's codec, which reader
// and writer both use, cannot encode.
bool writeLinesAtomically(const QString &path, const QStringList &lines, FileSecrecy secrecy);

// Reads a file line by line with a text stream in the locale's codec, as
// the writer writes; a line ends at "\n", and a "\r" in front of it is
// dropped; "end of file" is a line that cannot be read, while an empty line
// is a line. Only a regular file opens; one larger than any real request or
// ready file opens with no lines.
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
