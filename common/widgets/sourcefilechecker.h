#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class FilesResponse;

// Knows, from the back end's file list, which sources build which binary, and
// tells whether a source was modified after a binary built from it. Nothing
// is cached: each question asks the portal that reads the sources again.
class SourceFileChecker
{
public:
    // A null response changes nothing.
    void updateSourceFiles(const FilesResponse *files);
    // True, with binaryName set to the file name of the first binary (in path
    // order) that lists source and is older than it. Paths compare exactly.
    bool isSourceFileNewerThanBinary(const QString &source, QString &binaryName) const;

private:
    QMap<QString, QStringList> sourcesByBinary;
};
