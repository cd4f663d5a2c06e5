/*
 * Opens, flushes and closes the report file behind a text stream, so that subclasses have only to
 * write to the stream. Text passes through two buffers, the stream's and then the file's, so
 * flushing and closing work through them in that order. A name or a pattern has to be set before
 * open(), which attaches the stream and then calls ready(). The two static helpers turn a failed
 * open or a recorded close error into exit status 1.
 */
#include "debugger/logbook/fileofflinelog.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FileOfflineLog::FileOfflineLog(QObject *parent)
    : OfflineLog(parent)
{
}

void FileOfflineLog::setFileName(const QString &name)
{
    file.setFileName(name);
}

QString FileOfflineLog::getFileName() const
{
    return file.fileName();
}

// Takes effect at the next open(), which then names the file itself: getFileName() gives the real
// name only after that.
void FileOfflineLog::setTemporaryPattern(const QString &pattern)
{
    temporaryPattern = pattern;
}

void FileOfflineLog::ready()
{
}

void FileOfflineLog::close()
{
    stream.flush();
    file.close();
}

bool FileOfflineLog::openNew()
{
    static const QString random = QStringLiteral("XXXXXX");
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Only the last six are replaced: for "a.XXXXXX" at is 2, and the name keeps its length.
    const int at = temporaryPattern.lastIndexOf(random);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = temporaryPattern;
        if (at >= 0) {
            for (int i = 0; i < random.size(); ++i)
                name[at + i] = QLatin1Char(
                    letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        }
        file.setFileName(name);
        // Created here or not opened: O_CREAT | O_EXCL, which follows no link.
        if (file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return true;
        struct stat status;
        // lstat looks at a link itself, so a dangling one counts as a taken name and another is
        // tried. When nothing is there, the open failed for some other reason, such as a missing
        // directory, which a new name would not cure.
        if (at < 0 || ::lstat(QFile::encodeName(name).constData(), &status) != 0)
            return false;
    }
    return false;
}

int FileOfflineLog::open()
{
    // A file that is already open is not given a new random name.
    const bool opened = temporaryPattern.isEmpty() || file.isOpen()
                            ? file.open(QIODevice::ReadWrite | QIODevice::Truncate)
                            : openNew();
    if (!opened)
        return int(file.error());
    stream.setDevice(&file);
    ready();
    return 0;
}

bool FileOfflineLog::open(const QString &name)
{
    setFileName(name);
    return open() != int(QFileDevice::NoError);
}

void FileOfflineLog::openOrExit(FileOfflineLog *log)
{
    if (!log || log->open() == int(QFileDevice::NoError))
        return;
    const QString text
        = QCoreApplication::translate("FileOfflineLog",
                                      "Error: Could not open offline log file '%1' for writing: "
                                      "%2.\n")
              .arg(log->getFileName(), log->errorString());
    fputs(text.toLocal8Bit().constData(), stderr);
    fflush(stderr);
    // At once: the report the run was asked for cannot be written.
    std::exit(1);
}

void FileOfflineLog::closeOrExit(FileOfflineLog *log)
{
    if (!log)
        return;
    log->close();
    if (log->closeError().isEmpty())
        return;
    fflush(stderr);
    // A run without a user that lost the report it was asked for failed.
    std::exit(1);
}

void FileOfflineLog::flush()
{
    stream.flush();
    file.flush();
}

bool FileOfflineLog::closeChecked(QString *error)
{
    QString reason;
    const auto failed = [&](const QString &why) {
        if (reason.isEmpty())
            reason = why.isEmpty() ? QCoreApplication::translate("FileOfflineLog", "Write failed")
                                   : why;
    };
    stream.flush();
    const bool streamFailed = stream.status() != QTextStream::Ok;
    // Tried again, what a failed write left gives the system's reason.
    if (!file.flush())
        failed(file.errorString());
    // Read before the file is flushed again, the stream's status still counts here even if that
    // second flush succeeded.
    if (streamFailed)
        failed(file.error() != QFileDevice::NoError ? file.errorString() : QString());
    // Needs the descriptor, so it comes before close(); after an earlier failure it is skipped, as
    // the first reason is the one reported.
    if (reason.isEmpty() && ::fsync(file.handle()) != 0)
        failed(QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed(file.errorString());
    if (error)
        *error = reason;
    return reason.isEmpty();
}

void FileOfflineLog::remove()
{
    file.remove();
}
