// A portal's service proxies and the file facade over its utilities proxy.
#include "portal.h"

void Portal::initObjects()
{
    initObjectsExcludingSessionLaunch();
}

void Portal::initObjectsExcludingSessionLaunch()
{
    mObjectsCreated = true;
}

void Portal::cleanupObjects()
{
    mObjectsCreated = false;
}

bool Portal::hasBackendSupport(const QString &) const
{
    return false;
}

int Portal::removeFile(const QString &)
{
    return FileSystemError::NoAnswer;
}

int Portal::renameFile(const QString &, const QString &, bool)
{
    return FileSystemError::NoAnswer;
}

int Portal::readTextFile(const QString &, QString &buffer, QString *)
{
    buffer.clear();
    return FileSystemError::NoAnswer;
}

int Portal::readBinaryFile(const QString &, QByteArray &buffer, QString *)
{
    buffer.clear();
    return FileSystemError::NoAnswer;
}

int Portal::writeTextFile(const QString &, const QString &, QString *errorBuffer)
{
    if (errorBuffer)
        errorBuffer->clear();
    return FileSystemError::NoAnswer;
}

int Portal::writeBinaryFile(const QString &, const QByteArray &, QString *errorBuffer)
{
    if (errorBuffer)
        errorBuffer->clear();
    return FileSystemError::NoAnswer;
}

int Portal::createTempFile(QString &tmpfile, const QString &)
{
    tmpfile.clear();
    return FileSystemError::NoAnswer;
}

int Portal::makeDirectory(const QString &)
{
    return FileSystemError::NoAnswer;
}

int Portal::removeDirectory(const QString &)
{
    return FileSystemError::NoAnswer;
}

int Portal::copyFile(const QString &, const QString &)
{
    return FileSystemError::NoAnswer;
}
