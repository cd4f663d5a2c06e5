/*
 * Turns a file and line into one number and back, using a hash from file name to index for
 * encoding and the list itself for decoding. setFileList() fills both together, and a code has a
 * meaning only with the list it was made from.
 */
#include "fileandlineencoding.h"

void FileAndLineEncoding::setFileList(const QStringList &files)
{
    m_files = files;
    m_indexOfFile.clear();
    m_indexOfFile.reserve(files.size());
    for (int i = 0; i < files.size(); ++i)
        m_indexOfFile.insert(files.at(i), i);
}

bool FileAndLineEncoding::containsFile(const QString &file) const
{
    return m_indexOfFile.contains(file);
}

qint64 FileAndLineEncoding::encodeFileAndLine(const QString &file, int line) const
{
    if (line <= 0)
        return INVALID_LINE_NUMBER;
    const auto found = m_indexOfFile.constFind(file);
    // An index past the packing's room would decode as another file.
    if (found == m_indexOfFile.constEnd() || found.value() >= ENCODING_CONST)
        return FILE_NOT_FOUND;
    return encodeFileAndLine(found.value(), line);
}

qint64 FileAndLineEncoding::encodeFileAndLine(int fileIndex, int line)
{
    return qint64(line) * ENCODING_CONST + fileIndex;
}

QString FileAndLineEncoding::decodeFile(qint64 code) const
{
    return decodeFile(code, m_files);
}

QString FileAndLineEncoding::decodeFile(qint64 code, const QStringList &files)
{
    if (code < 0)
        return QString();
    const qint64 index = code % ENCODING_CONST;
    return index < files.size() ? files.at(int(index)) : QString();
}

int FileAndLineEncoding::decodeLine(qint64 code)
{
    if (code < 0)
        return INVALID_POSITION;
    return int(code / ENCODING_CONST);
}
