#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Packs a (source file, line) pair into one 64-bit number over a list of
// files: line * 1000000 + the file's index in the list. It is decimal
// packing, so a list may hold at most 1000000 files. Errors are negative
// codes.
class FileAndLineEncoding
{
public:
    static constexpr qint64 ENCODING_CONST = 1000000;
    static constexpr qint64 FILE_NOT_FOUND = -1;
    static constexpr qint64 INVALID_LINE_NUMBER = -2;
    // The line decoded from a negative code.
    static constexpr int INVALID_POSITION = -3;

    // Replaces the list; for a file listed twice the last index counts.
    void setFileList(const QStringList &files);
    QStringList getFileList() const { return m_files; }
    bool containsFile(const QString &file) const;

    // INVALID_LINE_NUMBER for a line of 0 or less, FILE_NOT_FOUND for a file
    // not in the list or listed beyond the first 1000000.
    qint64 encodeFileAndLine(const QString &file, int line) const;
    static qint64 encodeFileAndLine(int fileIndex, int line);

    // The file of a code; empty for a negative code or an index beyond the
    // list.
    QString decodeFile(qint64 code) const;
    static QString decodeFile(qint64 code, const QStringList &files);
    // INVALID_POSITION for a negative code.
    static int decodeLine(qint64 code);

private:
    QStringList m_files;
    QHash<QString, int> m_indexOfFile;
};
