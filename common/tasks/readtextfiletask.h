#pragma once

#include "common/tasks/backgroundtask.h"

// Reads one text file on the host the task runs on, as the portal's text
// read does (the same decoding and the same error codes), so that a large
// file is read away from the GUI thread. The text is handed over as
// partial results, pieces of at most PieceSize characters in order, so that
// no single delivery (over the wire from a remote host, too) holds the
// receiver up for long; concatenated they give the file's text. The result
// is a "FileOperation": on success its value is the text's length in
// characters, so that the receiver can tell it has every piece; otherwise
// the code and message of the failure, and no pieces came.
class ReadTextFileTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath)

public:
    static constexpr int PieceSize = 256 * 1024;

    Q_INVOKABLE ReadTextFileTask() = default;

    QString filePath() const { return mFilePath; }
    void setFilePath(const QString &path) { mFilePath = path; }

    QVariant doTask() override;

private:
    QString mFilePath;
};
