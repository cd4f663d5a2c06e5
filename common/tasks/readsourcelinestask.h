#pragma once

#include "common/tasks/backgroundtask.h"
#include "common/utils/fileandlineencoding.h"

#include <QHash>
#include <QVariantList>
#include <QVector>

// Reads the text of many source lines at once, for the profiler's stack
// views. Positions are (file, line) codes over localFileList; each file is
// read at most once per run. The result map holds "fileList" (the debugger's
// names, unchanged), "encodedPositions" (unchanged) and "sourceLines" (one
// text per position: the line with its white space simplified, "invalid line
// number: N" for a line the file lacks, "cannot read the source file F" for
// a file that is missing or unreadable, empty for an unknown file).
class ReadSourceLinesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList debugFileList READ debugFileList WRITE setDebugFileList)
    Q_PROPERTY(QStringList localFileList READ localFileList WRITE setLocalFileList)
    Q_PROPERTY(QVariantList encodedPositions READ encodedPositions WRITE setEncodedPositions)

public:
    Q_INVOKABLE ReadSourceLinesTask() = default;

    QStringList debugFileList() const { return mDebugFileList; }
    void setDebugFileList(const QStringList &files) { mDebugFileList = files; }
    QStringList localFileList() const { return mEncoding.getFileList(); }
    void setLocalFileList(const QStringList &files) { mEncoding.setFileList(files); }
    QVariantList encodedPositions() const { return mEncodedPositions; }
    void setEncodedPositions(const QVariantList &positions) { mEncodedPositions = positions; }

    QVariant doTask() override;

    // How many files the last run opened (each at most once).
    int filesRead() const { return mFilesRead; }

private:
    struct Lines
    {
        QStringList lines;
        bool readable = false;
    };

    // The file's lines, white space simplified; read on first use.
    const Lines &linesOf(const QString &file);

    QStringList mDebugFileList;
    FileAndLineEncoding mEncoding;
    QVariantList mEncodedPositions;
    QHash<QString, Lines> mCache;
    // Per index of the file list, its entry of the cache: a path is hashed
    // once per file, not once per position.
    QVector<const Lines *> mLinesOfIndex;
    int mFilesRead = 0;
};
