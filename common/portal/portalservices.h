#pragma once

#include "fileoperation.h"
#include "filesystemerror.h"
#include "maybe.h"

class Debuggers;
class Portal;
class PortalUtils;
class QByteArray;
class QString;
class SessionLaunch;

// How a portal makes its service proxies (the session launch, the utilities
// object, the debuggers table) and asks the utilities object for its file
// facade. The proxies are classes of the launch library, which is built on
// the portal: it installs its services as the program starts, so that every
// portal of a program that links it has them. A portal of a program without
// it has no service proxies, and its file facade answers
// FileSystemError::NoAnswer.
class PortalServices
{
public:
    virtual ~PortalServices();

    // The installed services; null until some are installed.
    static const PortalServices *installed();
    static void install(const PortalServices *services);

    virtual SessionLaunch *createSessionLaunch(Portal *portal) const = 0;
    virtual PortalUtils *createUtils(Portal *portal) const = 0;
    virtual Debuggers *createDebuggers(Portal *portal) const = 0;
    // Deletes the proxies made here; any of them may be null.
    virtual void destroy(SessionLaunch *sessionLaunch, PortalUtils *utils,
                         Debuggers *debuggers) const = 0;

    // Whether the utilities object's host can run the back end of a tool
    // (Portal::hasBackendSupport).
    virtual bool hasBackendSupport(PortalUtils *utils, const QString &tool) const = 0;

    // The utilities object's file operations, as the file facade calls them.
    virtual Maybe<FileSystemError> removeFile(PortalUtils *utils,
                                              const QString &filePath) const = 0;
    virtual Maybe<FileSystemError> renameFile(PortalUtils *utils, const QString &srcFilePath,
                                              const QString &destFilePath,
                                              bool overwrite) const = 0;
    virtual Maybe<FileOperation> readFile(PortalUtils *utils, const QString &filePath,
                                          bool text) const = 0;
    virtual Maybe<FileSystemError> writeTextFile(PortalUtils *utils, const QString &filePath,
                                                 const QString &data) const = 0;
    virtual Maybe<FileSystemError> writeBinaryFile(PortalUtils *utils, const QString &filePath,
                                                   const QByteArray &data) const = 0;
    virtual Maybe<FileOperation> createTempFile(PortalUtils *utils,
                                                const QString &pattern) const = 0;
    virtual Maybe<FileSystemError> makeDirectory(PortalUtils *utils,
                                                 const QString &fullPath) const = 0;
    virtual Maybe<FileSystemError> removeDirectory(PortalUtils *utils,
                                                   const QString &path) const = 0;
    virtual Maybe<FileSystemError> copyFile(PortalUtils *utils, const QString &source,
                                            const QString &dest) const = 0;
};
