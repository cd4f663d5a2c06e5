#pragma once

#include "debugger/logbook/offlinelog.h"

#include <QFile>
#include <QString>
#include <QTextStream>

// The base of the logs that write a report file (the text and HTML
// reports): the file and a text stream on it for the subclass to write to.
// The file has no name until setFileName and is opened, truncated, by one of
// the open operations.
class FileOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit FileOfflineLog(QObject *parent = nullptr);

    virtual void setFileName(const QString &name);
    virtual QString getFileName() const;
    // For a temporary beside a target: open() then makes the file anew
    // under the pattern with its "XXXXXX" (if any) made up at random, and
    // never opens what is already there, such as a file left behind or a
    // link planted under a name that could be guessed.
    void setTemporaryPattern(const QString &pattern);
    // Called once the file is open and the stream attached.
    virtual void ready();
    void close() override;

    // 0 when the file is open, else its QFileDevice::FileError.
    int open();
    // Names the file, then opens it; true when opening FAILED with an error.
    bool open(const QString &name);
    // Opens the log's file or ends the program with status 1 and the reason
    // on standard error; no error but not open returns quietly.
    static void openOrExit(FileOfflineLog *log);
    // Closes the log, which writes its report, or ends the program with
    // status 1 when the report was lost (its reason is printed by close()).
    static void closeOrExit(FileOfflineLog *log);

    // Why the last close() left no new report at the file's name (a write,
    // a store or the rename that failed); empty when it left one, or had
    // nothing to write.
    QString closeError() const { return mCloseError; }

    QString errorString() const { return file.errorString(); }
    bool isOpen() const { return file.isOpen(); }
    void flush();
    void remove();

protected:
    // Flushes the stream and the file, has the system store the data and
    // closes the file: false, with the reason, when this or any write of
    // the stream since the open failed (a full disk), so that a caller
    // keeps the earlier report rather than put a cut one in its place.
    bool closeChecked(QString *error);

    QFile file;
    QTextStream stream;
    // Set by the close() of a subclass that writes its report there.
    QString mCloseError;

private:
    bool openNew();

    QString temporaryPattern;
};
