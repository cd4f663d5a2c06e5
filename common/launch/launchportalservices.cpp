// What the launch library gives every portal once it is linked: the service
// proxies (session launch, utilities, debuggers table) with the file facade
// over the utilities proxy, the launch value types on the wire, and the
// utilities Impl in every in-process portal. The portal below names none of
// them; they are installed here as the program starts.
#include "common/launch/debuggers.h"
#include "common/launch/launchvaluetypes.h"
#include "common/launch/portalutils.h"
#include "common/launch/portalutilsimpl.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/systeminfo.h"
#include "common/portal/clientmessage.h"
#include "common/portal/localportal.h"
#include "common/portal/portalservices.h"
#include "profiler/metrics/defaultmetricdefinitionsreaderimpl.h"

// Nothing names this file, so the library's CMakeLists.txt asks the linker
// for this symbol in every program that links the library.
extern "C" {
extern const char strix_launch_portal_services;
const char strix_launch_portal_services = 0;
}

namespace {

class LaunchPortalServices final : public PortalServices
{
public:
    SessionLaunch *createSessionLaunch(Portal *portal) const override
    {
        return new SessionLaunch(portal, nullptr);
    }
    PortalUtils *createUtils(Portal *portal) const override
    {
        return new PortalUtils(portal, nullptr);
    }
    Debuggers *createDebuggers(Portal *portal) const override
    {
        return new Debuggers(portal, nullptr);
    }
    void destroy(SessionLaunch *sessionLaunch, PortalUtils *utils,
                 Debuggers *debuggers) const override
    {
        delete sessionLaunch;
        delete utils;
        delete debuggers;
    }

    bool hasBackendSupport(PortalUtils *utils, const QString &tool) const override
    {
        const Maybe<SystemInfo> info = utils->getSystemInfo();
        if (!info.isValid() || info.value().isDefinedQ_OS_MACOS()
            || info.value().isDefinedQ_OS_WIN())
            return false;
        if (tool == QLatin1String("lum") || tool == QLatin1String("yardstick"))
            return info.value().hasLUMBackend();
        return true;
    }

    Maybe<FileSystemError> removeFile(PortalUtils *utils, const QString &filePath) const override
    {
        return utils->removeFile(filePath);
    }
    Maybe<FileSystemError> renameFile(PortalUtils *utils, const QString &srcFilePath,
                                      const QString &destFilePath, bool overwrite) const override
    {
        return utils->renameFile(srcFilePath, destFilePath, overwrite);
    }
    Maybe<FileOperation> readFile(PortalUtils *utils, const QString &filePath,
                                  bool text) const override
    {
        return utils->readFile(filePath, text);
    }
    Maybe<FileSystemError> writeTextFile(PortalUtils *utils, const QString &filePath,
                                         const QString &data) const override
    {
        return utils->writeTextFile(filePath, data);
    }
    Maybe<FileSystemError> writeBinaryFile(PortalUtils *utils, const QString &filePath,
                                           const QByteArray &data) const override
    {
        return utils->writeBinaryFile(filePath, data);
    }
    Maybe<FileOperation> createTempFile(PortalUtils *utils, const QString &pattern) const override
    {
        return utils->createTempFile(pattern);
    }
    Maybe<FileSystemError> makeDirectory(PortalUtils *utils, const QString &fullPath) const override
    {
        return utils->makeDirectory(fullPath);
    }
    Maybe<FileSystemError> removeDirectory(PortalUtils *utils, const QString &path) const override
    {
        return utils->removeDirectory(path);
    }
    Maybe<FileSystemError> copyFile(PortalUtils *utils, const QString &source,
                                    const QString &dest) const override
    {
        return utils->copyFile(source, dest);
    }
};

const bool sInstalled = [] {
    static const LaunchPortalServices services;
    PortalServices::install(&services);
    ClientMessage::addValueTypes(&launch::registerValueTypes);
    LocalPortal::registerImplClass<portal::internal::PortalUtilsImpl>(
        "portal::internal::PortalUtilsImpl");
    // The profiler's default catalogue reader, behind the proxy of this library.
    DefaultMetricDefinitionsReaderImpl::registerMetaTypes();
    LocalPortal::registerImplClass<DefaultMetricDefinitionsReaderImpl>(
        "DefaultMetricDefinitionsReaderImpl");
    return true;
}();

} // namespace
