// A portal's service proxies and the file facade over its utilities proxy.
#include "portal.h"

#include "fileoperation.h"

#include "common/launch/debuggers.h"
#include "common/launch/maybe.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/systeminfo.h"

namespace {

// The error text of an answer, when the caller wants it.
void setError(QString *errorBuffer, const QString &message)
{
    if (errorBuffer)
        *errorBuffer = message;
}

// The answer of a read into `buffer`: the data on success, else the
// message (when wanted); no answer leaves the error buffer alone.
template<typename Buffer>
int takeRead(const Maybe<FileOperation> &answer, Buffer &buffer, QString *errorBuffer)
{
    if (!answer.isValid())
        return FileSystemError::NoAnswer;
    const FileOperation &operation = answer.value();
    if (operation.code() == FileSystemError::Success)
        buffer = operation.data().value<Buffer>();
    else
        setError(errorBuffer, operation.message());
    return operation.code();
}

} // namespace

void Portal::initObjects()
{
    if (!mObjectsCreated)
        mSessionLaunch = new SessionLaunch(this, nullptr);
    initObjectsExcludingSessionLaunch();
}

void Portal::initObjectsExcludingSessionLaunch()
{
    if (mObjectsCreated)
        return;
    mUtils = new PortalUtils(this, nullptr);
    mDebuggers = new Debuggers(this, nullptr);
    mObjectsCreated = true;
}

void Portal::cleanupObjects()
{
    if (!mObjectsCreated)
        return;
    delete mSessionLaunch;
    mSessionLaunch = nullptr;
    delete mUtils;
    mUtils = nullptr;
    delete mDebuggers;
    mDebuggers = nullptr;
    mObjectsCreated = false;
}

bool Portal::hasBackendSupport(const QString &tool) const
{
    if (!mUtils)
        return false;
    const Maybe<SystemInfo> info = mUtils->getSystemInfo();
    if (!info.isValid() || info.value().isDefinedQ_OS_MACOS() || info.value().isDefinedQ_OS_WIN())
        return false;
    if (tool == QLatin1String("lum") || tool == QLatin1String("yardstick"))
        return info.value().hasLUMBackend();
    return true;
}

int Portal::removeFile(const QString &filePath)
{
    return FileSystemError::unwrap(mUtils ? mUtils->removeFile(filePath) : Maybe<FileSystemError>());
}

int Portal::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite)
{
    return FileSystemError::unwrap(mUtils ? mUtils->renameFile(srcFilePath, destFilePath, overwrite)
                                          : Maybe<FileSystemError>());
}

int Portal::readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer)
{
    buffer.clear();
    return takeRead(mUtils ? mUtils->readFile(filePath, true) : Maybe<FileOperation>(), buffer,
                    errorBuffer);
}

int Portal::readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer)
{
    buffer.clear();
    return takeRead(mUtils ? mUtils->readFile(filePath, false) : Maybe<FileOperation>(), buffer,
                    errorBuffer);
}

int Portal::writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer)
{
    return FileSystemError::unwrap(
        mUtils ? mUtils->writeTextFile(filePath, data) : Maybe<FileSystemError>(), errorBuffer);
}

int Portal::writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer)
{
    return FileSystemError::unwrap(
        mUtils ? mUtils->writeBinaryFile(filePath, data) : Maybe<FileSystemError>(), errorBuffer);
}

int Portal::createTempFile(QString &tmpfile, const QString &pattern)
{
    tmpfile.clear();
    const Maybe<FileOperation> answer =
        mUtils ? mUtils->createTempFile(pattern) : Maybe<FileOperation>();
    if (!answer.isValid())
        return FileSystemError::NoAnswer;
    if (answer.value().code() == FileSystemError::Success)
        tmpfile = answer.value().data().toString();
    return answer.value().code();
}

int Portal::makeDirectory(const QString &fullPath)
{
    return FileSystemError::unwrap(mUtils ? mUtils->makeDirectory(fullPath)
                                          : Maybe<FileSystemError>());
}

int Portal::removeDirectory(const QString &path)
{
    return FileSystemError::unwrap(mUtils ? mUtils->removeDirectory(path)
                                          : Maybe<FileSystemError>());
}

int Portal::copyFile(const QString &source, const QString &dest)
{
    return FileSystemError::unwrap(mUtils ? mUtils->copyFile(source, dest)
                                          : Maybe<FileSystemError>());
}
