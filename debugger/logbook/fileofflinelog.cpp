#include "debugger/logbook/fileofflinelog.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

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

void FileOfflineLog::ready()
{
}

void FileOfflineLog::close()
{
    stream.flush();
    file.close();
}

int FileOfflineLog::open()
{
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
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

void FileOfflineLog::flush()
{
    stream.flush();
    file.flush();
}

void FileOfflineLog::remove()
{
    file.remove();
}
