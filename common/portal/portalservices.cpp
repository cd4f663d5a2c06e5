// A portal's service proxies and the file facade over its utilities proxy.
#include "portal.h"

#include "fileoperation.h"
#include "maybe.h"
#include "portalservices.h"

#include <atomic>

namespace {

std::atomic<const PortalServices *> &installedServices()
{
    static std::atomic<const PortalServices *> services {nullptr};
    return services;
}

// Only called with a utilities proxy, which only installed services make.
const PortalServices &services()
{
    return *installedServices().load();
}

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

PortalServices::~PortalServices() = default;

const PortalServices *PortalServices::installed()
{
    return installedServices().load();
}

void PortalServices::install(const PortalServices *services)
{
    installedServices().store(services);
}

void Portal::initObjects()
{
    const PortalServices *made = PortalServices::installed();
    if (!mObjectsCreated && made)
        mSessionLaunch = made->createSessionLaunch(this);
    initObjectsExcludingSessionLaunch();
}

void Portal::initObjectsExcludingSessionLaunch()
{
    const PortalServices *made = PortalServices::installed();
    if (mObjectsCreated || !made)
        return;
    mUtils = made->createUtils(this);
    mDebuggers = made->createDebuggers(this);
    mObjectsCreated = true;
}

void Portal::cleanupObjects()
{
    if (!mObjectsCreated)
        return;
    services().destroy(mSessionLaunch, mUtils, mDebuggers);
    mSessionLaunch = nullptr;
    mUtils = nullptr;
    mDebuggers = nullptr;
    mObjectsCreated = false;
}

bool Portal::hasBackendSupport(const QString &tool) const
{
    return mUtils && services().hasBackendSupport(mUtils, tool);
}

int Portal::removeFile(const QString &filePath)
{
    return FileSystemError::unwrap(mUtils ? services().removeFile(mUtils, filePath)
                                          : Maybe<FileSystemError>());
}

int Portal::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite)
{
    return FileSystemError::unwrap(
        mUtils ? services().renameFile(mUtils, srcFilePath, destFilePath, overwrite)
               : Maybe<FileSystemError>());
}

int Portal::readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer)
{
    buffer.clear();
    return takeRead(mUtils ? services().readFile(mUtils, filePath, true) : Maybe<FileOperation>(),
                    buffer, errorBuffer);
}

int Portal::readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer)
{
    buffer.clear();
    return takeRead(mUtils ? services().readFile(mUtils, filePath, false) : Maybe<FileOperation>(),
                    buffer, errorBuffer);
}

int Portal::writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer)
{
    return FileSystemError::unwrap(mUtils ? services().writeTextFile(mUtils, filePath, data)
                                          : Maybe<FileSystemError>(),
                                   errorBuffer);
}

int Portal::writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer)
{
    return FileSystemError::unwrap(mUtils ? services().writeBinaryFile(mUtils, filePath, data)
                                          : Maybe<FileSystemError>(),
                                   errorBuffer);
}

int Portal::createTempFile(QString &tmpfile, const QString &pattern)
{
    tmpfile.clear();
    const Maybe<FileOperation> answer
        = mUtils ? services().createTempFile(mUtils, pattern) : Maybe<FileOperation>();
    if (!answer.isValid())
        return FileSystemError::NoAnswer;
    if (answer.value().code() == FileSystemError::Success)
        tmpfile = answer.value().data().toString();
    return answer.value().code();
}

int Portal::makeDirectory(const QString &fullPath)
{
    return FileSystemError::unwrap(mUtils ? services().makeDirectory(mUtils, fullPath)
                                          : Maybe<FileSystemError>());
}

int Portal::removeDirectory(const QString &path)
{
    return FileSystemError::unwrap(mUtils ? services().removeDirectory(mUtils, path)
                                          : Maybe<FileSystemError>());
}

int Portal::copyFile(const QString &source, const QString &dest)
{
    return FileSystemError::unwrap(mUtils ? services().copyFile(mUtils, source, dest)
                                          : Maybe<FileSystemError>());
}
